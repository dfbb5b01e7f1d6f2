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
#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "sound/Adpcm.h"
#include "sound/SoundReader.h"

using namespace Vorngen;

namespace {

// Reads a whole sound file into memory, then describes it, codes it or decodes it, according to
// the first operand. Run parses the arguments, starts the codec and picks the command; a command
// returns 0, or 1 after one line on stderr. Encoding goes through ApcFromWav; decoding goes
// through DescribeSoundFile, AdpcmDecodeAll and PcmWav. An output file is opened only after the
// conversion has succeeded, so a refused input leaves an existing output untouched.
const char kUsage[] =
    "usage: apctool info FILE\n"
    "       apctool encode IN.wav OUT.apc\n"
    "       apctool decode IN.apc OUT.wav\n"
    "info: format, channels, rate, bits, frames and duration of a WAV, APC or Ogg Vorbis file;\n"
    "encode and decode: 16-bit PCM to APC (IMA ADPCM) and back\n";

bool ReadFile(const char* path, std::vector<uint8_t>& bytes) {
  return tools::ReadInputFile("apctool", path, bytes);
}

bool WriteFile(const char* path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

int InfoCommand(const char* path) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) return 1;
  SoundFileDescription info{};
  std::string why;
  if (!DescribeSoundFile(path, bytes.data(), bytes.size(), info, why)) {
    std::fprintf(stderr, "apctool: %s: %s\n", path, why.c_str());
    return 1;
  }
  // A frame is one sample for each channel: 176400 bytes of 16-bit stereo make 176400 / (2 * 2) =
  // 44100 frames, which last 1.000 s at a rate of 44100.
  const uint32_t frames = info.pcmBytes / (info.channels * (info.bits / 8));
  std::printf("format %s\nchannels %u\nrate %u\nbits %u\nframes %u\nduration %.3f s\n", info.format,
              info.channels, info.rate, info.bits, frames, static_cast<double>(frames) / info.rate);
  return 0;
}

int EncodeCommand(const char* in, const char* out) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(in, bytes)) return 1;
  std::string why;
  const std::vector<uint8_t> apc = authoring::ApcFromWav(bytes, in, why);
  if (apc.empty()) {
    std::fprintf(stderr, "apctool: %s is not a 16-bit WAV file the reader accepts: %s\n", in,
                 why.c_str());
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
    // WAV samples are stored low byte first: -2 becomes 0xFFFE and is written as FE, FF. The cast
    // to unsigned comes before the shift so that the sign is not carried into the high byte.
    wav.pcm[2 * i] = static_cast<char>(static_cast<uint16_t>(samples[i]) & 0xFF);
    wav.pcm[2 * i + 1] = static_cast<char>(static_cast<uint16_t>(samples[i]) >> 8);
  }
  return authoring::BuildWav(wav);
}

int DecodeCommand(const char* in, const char* out) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(in, bytes)) return 1;
  SoundFileDescription info{};
  std::string why;
  // The format is compared only after the description has succeeded. A readable file of another
  // format leaves `why` empty, and the message then falls back to "not an APC file".
  if (!DescribeSoundFile(in, bytes.data(), bytes.size(), info, why) ||
      std::strcmp(info.format, "APC") != 0) {
    std::fprintf(stderr, "apctool: %s: %s\n", in, why.empty() ? "not an APC file" : why.c_str());
    return 1;
  }
  std::vector<int16_t> samples(info.pcmBytes / 2);
  // The decoder is given no output size, so the buffer sized from pcmBytes must hold what it
  // writes. A file without samples skips the decoder and becomes a WAV with no data.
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

int Run(int argc, char** argv) {
  tools::CToolArgs args("apctool", kUsage);
  if (!args.Parse(argc, argv, {})) return args.Status();
  AdpcmInit(kAdpcmLibraryVersion);
  const std::vector<std::string>& o = args.Operands();
  const std::string command = o.empty() ? "" : o[0];
  // The operand count includes the command word, so info needs two and the others three; a wrong
  // count ends in the usage text like an unknown command.
  if (command == "info" && o.size() == 2) return InfoCommand(o[1].c_str());
  if (command == "encode" && o.size() == 3) return EncodeCommand(o[1].c_str(), o[2].c_str());
  if (command == "decode" && o.size() == 3) return DecodeCommand(o[1].c_str(), o[2].c_str());
  return args.Usage();
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("apctool", argc, argv, Run); }
