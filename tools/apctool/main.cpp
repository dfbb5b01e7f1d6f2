// apctool: prints what a WAV, APC or Ogg Vorbis file holds, codes a 16-bit WAV into APC and
// decodes APC back into a 16-bit WAV.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/ApcWriter.h"
#include "authoring/WavWriter.h"
#include "sound/Adpcm.h"
#include "sound/OggReader.h"
#include "sound/SoundReader.h"
#include "sound/WavReader.h"

using namespace Vorngen;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: apctool info FILE\n"
               "       apctool encode IN.wav OUT.apc\n"
               "       apctool decode IN.apc OUT.wav\n");
  return 2;
}

bool ReadFile(const char* path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFile(const char* path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

int InfoCommand(const char* path) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) {
    std::fprintf(stderr, "apctool: cannot read %s\n", path);
    return 1;
  }
  SoundFileDescription info{};
  std::string why;
  if (!DescribeSoundFile(path, bytes.data(), bytes.size(), info, why)) {
    std::fprintf(stderr, "apctool: %s: %s\n", path, why.c_str());
    return 1;
  }
  const uint32_t frames = info.pcmBytes / (info.channels * (info.bits / 8));
  std::printf("format %s\nchannels %u\nrate %u\nbits %u\nframes %u\nduration %.3f s\n", info.format,
              info.channels, info.rate, info.bits, frames, static_cast<double>(frames) / info.rate);
  return 0;
}

int EncodeCommand(const char* in, const char* out) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(in, bytes)) {
    std::fprintf(stderr, "apctool: cannot read %s\n", in);
    return 1;
  }
  CMemorySource source(bytes.data(), bytes.size());
  WavInfo wav;
  std::string why;
  if (!ReadWavHeader(source, wav, in, &why) || wav.format.bits != 16) {
    if (why.empty()) why = std::to_string(wav.format.bits) + "-bit samples";
    std::fprintf(stderr, "apctool: %s is not a 16-bit WAV file the reader accepts: %s\n", in,
                 why.c_str());
    return 1;
  }
  const size_t frameBytes = 2u * wav.format.channels;
  std::vector<int16_t> samples(wav.dataSize / frameBytes * wav.format.channels);
  std::memcpy(samples.data(), bytes.data() + wav.dataStart, samples.size() * 2);
  const std::vector<uint8_t> apc =
      authoring::BuildApc(samples, wav.format.channels, static_cast<int>(wav.format.rate));
  if (apc.empty()) {
    std::fprintf(stderr, "apctool: %s holds no whole frame\n", in);
    return 1;
  }
  if (!WriteFile(out, apc.data(), apc.size())) {
    std::fprintf(stderr, "apctool: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

// A plain 16-bit PCM WAV file.
std::string PcmWav(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate) {
  authoring::WavFixture wav;
  wav.channels = static_cast<uint16_t>(channels);
  wav.samplesPerSec = rate;
  wav.pcm.resize(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    wav.pcm[2 * i] = static_cast<char>(static_cast<uint16_t>(samples[i]) & 0xFF);
    wav.pcm[2 * i + 1] = static_cast<char>(static_cast<uint16_t>(samples[i]) >> 8);
  }
  return authoring::BuildWav(wav);
}

int DecodeCommand(const char* in, const char* out) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(in, bytes)) {
    std::fprintf(stderr, "apctool: cannot read %s\n", in);
    return 1;
  }
  SoundFileDescription info{};
  std::string why;
  if (!DescribeSoundFile(in, bytes.data(), bytes.size(), info, why) ||
      std::strcmp(info.format, "APC") != 0) {
    std::fprintf(stderr, "apctool: %s: %s\n", in, why.empty() ? "not an APC file" : why.c_str());
    return 1;
  }
  std::vector<int16_t> samples(info.pcmBytes / 2);
  if (!samples.empty() && AdpcmDecodeAll(bytes.data(), bytes.size(), samples.data()) != kAdpcmOk) {
    std::fprintf(stderr, "apctool: %s does not decode\n", in);
    return 1;
  }
  const std::string wav = PcmWav(samples, info.channels, info.rate);
  if (!WriteFile(out, wav.data(), wav.size())) {
    std::fprintf(stderr, "apctool: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  AdpcmInit(kAdpcmLibraryVersion);
  if (argc == 3 && std::strcmp(argv[1], "info") == 0) return InfoCommand(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "encode") == 0) return EncodeCommand(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "decode") == 0) return DecodeCommand(argv[2], argv[3]);
  return Usage();
}
