// APC writer over the codec's encoder.
#include "authoring/ApcWriter.h"

#include "sound/Adpcm.h"

namespace authoring {

std::vector<uint8_t> BuildApc(const std::vector<int16_t>& samples, int channels, int rate) {
  using namespace Vorngen;
  AdpcmInit(kAdpcmLibraryVersion);
  const int stereo = channels == 2 ? 1 : 0;
  const size_t frames = samples.size() / static_cast<size_t>(stereo ? 2 : 1);
  const int32_t pcmBytes = static_cast<int32_t>(frames * (stereo ? 4 : 2));
  int32_t size = 0;
  if (AdpcmGetEncodedSize(pcmBytes, &size, stereo) != kAdpcmOk) return {};
  std::vector<uint8_t> out(static_cast<size_t>(size));
  if (AdpcmEncode(samples.data(), pcmBytes, out.data(), size, rate, stereo) != kAdpcmOk) return {};
  out.resize(kApcHeaderSize + ApcDataSize(static_cast<int32_t>(frames), stereo != 0));
  return out;
}

}  // namespace authoring
