// soundtool: WAV files through the sound library, APC and Ogg Vorbis files through their readers.
//   soundtool info FILE                   format, channels, rate, bits, frames and duration
//   soundtool play FILE.wav [--volume N]  plays it (volume 0..100) and returns at its end
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "host/Clock.h"
#include "host/MemoryDisplay.h"
#include "sound/Adpcm.h"
#include "sound/SoundReader.h"
#include "sound/library/SoundInternal.h"
#include "sound/library/SoundManager.h"

namespace {

// Describes a sound file, or plays a WAV file and waits for its end. Info chooses a reader by the
// file's first bytes, not by its extension: coded files go to CodedInfo, the rest to the sound
// library's wave reader, and both report through PrintInfo. Play takes the library through a fixed
// order of calls: initialise, open the device, set the parameters, open the stream, wait, close.
const char kUsage[] =
    "usage: soundtool info FILE (WAV, APC or Ogg Vorbis)\n"
    "       soundtool play FILE.wav [--volume N]\n"
    "info: format, channels, rate, bits, frames and duration; play: through the sound library,\n"
    "at a volume from 0 to 100 (100 by default)\n";

void PrintInfo(const char* format, uint32_t channels, uint32_t rate, uint32_t bits,
               uint32_t frames) {
  std::printf("format: %s\n", format);
  std::printf("channels: %u\n", channels);
  std::printf("rate: %u Hz\n", rate);
  std::printf("bits: %u\n", bits);
  std::printf("frames: %u\n", frames);
  // Divided as doubles to keep the fraction: 33075 frames at 22050 Hz last 1.500 s.
  std::printf("duration: %.3f s\n", double(frames) / double(rate));
}

// An APC or Ogg Vorbis file, as the engine's readers see it.
int CodedInfo(const char* path, const std::vector<uint8_t>& bytes) {
  Vorngen::SoundFileDescription info;
  std::string why;
  if (!Vorngen::DescribeSoundFile(path, bytes.data(), bytes.size(), info, why)) {
    std::fprintf(stderr, "soundtool: %s: %s\n", path, why.c_str());
    return 1;
  }
  // Frames are the decoded bytes over the size of one frame: 176400 bytes in two channels of 16
  // bits make 176400 / 4 = 44100.
  PrintInfo(info.format, info.channels, info.rate, info.bits,
            info.pcmBytes / (info.channels * (info.bits / 8)));
  return 0;
}

int Info(const char* path) {
  std::vector<uint8_t> file;
  if (!tools::ReadInputFile("soundtool", path, file)) return 1;
  // Each signature is compared only when the file is long enough to hold it; a shorter file falls
  // through to the wave reader.
  if (file.size() >= 4 && (std::memcmp(file.data(), "OggS", 4) == 0 ||
                           (file.size() >= 8 && std::memcmp(file.data(), "VORN_APC", 8) == 0)))
    return CodedInfo(path, file);
  CSoundManager manager;
  soundlib::WaveFileReader* reader = soundlib::NewWaveReader(&manager);
  uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
  const bool ok = soundlib::WaveFileInfo(path, &bytes, &rate, &bits, &channels, reader) != 0;
  const uint16_t tag = soundlib::WaveFileFormatTag(reader);
  const char* why = ok ? nullptr : soundlib::WaveFileRefusal(reader);
  // Copied into a string before the reader is deleted, since the text may belong to the reader.
  const std::string refusal = why ? why : "not a readable WAV file";
  soundlib::DeleteWaveReader(reader);
  // The reader refuses what the library does not play, so the frame size is never 0.
  if (!ok) {
    std::fprintf(stderr, "soundtool: %s: %s\n", path, refusal.c_str());
    return 1;
  }
  const uint32_t frame = bits / 8 * channels;
  // Tag 1 is plain PCM in the WAV format; other tags are shown by number.
  const std::string format =
      std::string(tag == 1 ? "PCM" : "not PCM") + " (" + std::to_string(tag) + ")";
  PrintInfo(format.c_str(), channels, rate, bits, bytes / frame);
  return 0;
}

int Play(const char* path, int volume) {
  if (!tools::CheckInputFile("soundtool", path)) return 1;
  CSoundManager manager;
  host::CMemoryDisplay window;  // DirectSound wants a window; this program has none
  // The short circuit matters: the device is opened only once the library is initialised, and
  // either failure is described by the same error text.
  if (!manager.Initialize(kSoundLibraryVersion, false) ||
      !manager.Open(&window, manager.GetDevice(0), kSoundOpen2D)) {
    std::fprintf(stderr, "soundtool: %s\n", manager.GetErrorText().c_str());
    return 1;
  }
  manager.SetPlayParams(0, volume, 0, 0);
  SoundStream* stream = nullptr;
  // No separate start call follows; the stream is simply polled until it stops playing.
  if (!manager.OpenStreamFile(path, kStreamDefaults, &stream)) {
    std::fprintf(stderr, "soundtool: %s: %s\n", path, manager.GetErrorText().c_str());
    return 1;
  }
  while (manager.IsStreamPlaying(stream)) host::Sleep(10);
  host::Sleep(100);  // what the device still holds
  manager.CloseStream(stream);
  manager.Close();
  return 0;
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("soundtool", kUsage);
  if (!args.Parse(argc, argv, {{"--volume", tools::OptionSpec::kValue}})) return args.Status();
  // Done before either command, so the ADPCM code is ready whichever reader is used.
  Vorngen::AdpcmInit(Vorngen::kAdpcmLibraryVersion);
  const std::vector<std::string>& o = args.Operands();
  const std::string command = o.empty() ? "" : o[0];
  // Handled ahead of the option check below because play is the one command that takes --volume.
  if (command == "play") {
    int volume = 100;
    if (!args.Number("--volume", 0, 100, volume)) return 2;
    if (o.size() != 2) return args.Usage();
    return Play(o[1].c_str(), volume);
  }
  if (!args.OnlyOptions(command, {})) return 2;
  if (command == "info" && o.size() == 2) return Info(o[1].c_str());
  return args.Usage();
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("soundtool", argc, argv, Run); }
