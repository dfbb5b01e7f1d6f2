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
#include "platform/DebugLog.h"
#include "sound/Adpcm.h"
#include "sound/OggReader.h"
#include "sound/WavReader.h"

using namespace Vorngen;

namespace {

bool LogOn() { return true; }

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

bool StartsWith(const std::vector<uint8_t>& bytes, const char* magic) {
  const size_t n = std::strlen(magic);
  return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

struct Info {
  const char* format;
  uint32_t channels, rate, bits, pcmBytes;
};

// The header of an APC file whose data is all there.
bool ApcInfo(const std::vector<uint8_t>& bytes, Info& info, std::string& why) {
  int32_t pcmBytes = 0, rate = 0, stereo = 0;
  const int code = bytes.size() < kApcHeaderSize
                       ? kAdpcmNotApc
                       : AdpcmReadHeader(bytes.data(), &pcmBytes, &rate, &stereo);
  if (code != kAdpcmOk) {
    AdpcmGetErrorText(code, &why);
    return false;
  }
  info = {"APC", stereo ? 2u : 1u, static_cast<uint32_t>(rate), 16,
          static_cast<uint32_t>(pcmBytes)};
  if (bytes.size() - kApcHeaderSize < ApcDataSize(pcmBytes / (stereo ? 4 : 2), stereo != 0)) {
    why = "the data is shorter than the header announces";
    return false;
  }
  return true;
}

bool ReadInfo(const char* path, const std::vector<uint8_t>& bytes, Info& info, std::string& why) {
  CMemorySource source(bytes.data(), bytes.size());
  if (StartsWith(bytes, "RIFF")) {
    WavInfo wav;
    if (!ReadWavHeader(source, wav, path)) return why = "not a WAV file the reader accepts", false;
    info = {"WAV", wav.format.channels, wav.format.rate, wav.format.bits, wav.dataSize};
    return true;
  }
  if (StartsWith(bytes, "VORN_APC")) return ApcInfo(bytes, info, why);
  if (StartsWith(bytes, "OggS")) {
    OggVorbis_File decoder{};
    info = {"Ogg Vorbis", 0, 0, 16, 0};
    if (!OpenOggDecoder(&source, &decoder, info.pcmBytes, info.rate, info.channels, path))
      return why = "not an Ogg Vorbis file the reader accepts", false;
    ov_clear(&decoder);
    return true;
  }
  why = "neither WAV, APC nor Ogg Vorbis";
  return false;
}

int InfoCommand(const char* path) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) {
    std::fprintf(stderr, "apctool: cannot read %s\n", path);
    return 1;
  }
  Info info{};
  std::string why;
  if (!ReadInfo(path, bytes, info, why)) {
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
  if (!ReadWavHeader(source, wav, in) || wav.format.bits != 16) {
    std::fprintf(stderr, "apctool: %s is not a 16-bit WAV file the reader accepts\n", in);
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

void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A plain 16-bit PCM WAV file.
std::string PcmWav(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate) {
  const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
  std::string s = "RIFF";
  Put32(s, 36 + data);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, channels);
  Put32(s, rate);
  Put32(s, rate * channels * 2);
  Put16(s, channels * 2);
  Put16(s, 16);
  s += "data";
  Put32(s, data);
  for (int16_t v : samples) Put16(s, static_cast<uint16_t>(v));
  return s;
}

int DecodeCommand(const char* in, const char* out) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(in, bytes)) {
    std::fprintf(stderr, "apctool: cannot read %s\n", in);
    return 1;
  }
  Info info{};
  std::string why;
  if (!ApcInfo(bytes, info, why)) {
    std::fprintf(stderr, "apctool: %s: %s\n", in, why.c_str());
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
  SetLogFlagReader(&LogOn);
  AdpcmInit(kAdpcmLibraryVersion);
  if (argc == 3 && std::strcmp(argv[1], "info") == 0) return InfoCommand(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "encode") == 0) return EncodeCommand(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "decode") == 0) return DecodeCommand(argv[2], argv[3]);
  return Usage();
}
