// APC writer over the codec's encoder.
#include "authoring/ApcWriter.h"

#include <cstring>

#include "sound/Adpcm.h"
#include "sound/SoundSource.h"
#include "sound/WavReader.h"

namespace authoring {

// Turns 16-bit PCM, or the bytes of a WAV file, into a complete APC file in memory. ApcFromWav
// checks the header and copies out the samples, then BuildApc has the codec size the buffer,
// encodes into it and cuts it to header plus coded data. An empty vector means refusal.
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

std::vector<uint8_t> ApcFromWav(const std::vector<uint8_t>& bytes, const char* path,
                                std::string& why) {
  using namespace Vorngen;
  CMemorySource source(bytes.data(), bytes.size());
  WavInfo wav;
  why.clear();
  if (!ReadWavHeader(source, wav, path, &why)) {
    // The reader can refuse without giving a reason; callers still get one.
    if (why.empty()) why = "not a WAV file the reader accepts";
    return {};
  }
  if (wav.format.bits != 16) {
    why = std::to_string(wav.format.bits) + "-bit samples; APC is made from 16-bit samples";
    return {};
  }
  // Rounding down to whole frames drops a cut tail: 10 data bytes of stereo are 10 / 4 = 2 frames,
  // so 4 samples or 8 bytes are copied.
  const size_t frameBytes = 2u * wav.format.channels;
  std::vector<int16_t> samples(wav.dataSize / frameBytes * wav.format.channels);
  std::memcpy(samples.data(), bytes.data() + wav.dataStart, samples.size() * 2);
  std::vector<uint8_t> apc =
      BuildApc(samples, wav.format.channels, static_cast<int>(wav.format.rate));
  if (apc.empty()) why = "it holds no whole frame";
  return apc;
}

}  // namespace authoring
