// soundtool: the information of WAV files, and playing one through the library to SDL's disk
// audio driver, where the file it writes holds the tone at the volume asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/ApcWriter.h"
#include "authoring/OggWriter.h"
#include "authoring/WavWriter.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace {

using testsupport::ToolRun;

// environment: variables ("NAME=VALUE ...") for the tool's run.
ToolRun Soundtool(const std::string& arguments, const std::string& environment = "") {
  return testsupport::RunTool("soundtool", arguments, environment);
}

// The exit status separates the outcomes: 0 for a file that was read, 1 for one that is damaged or
// missing, 2 for a command without its file argument. The duration is frames over rate, 22050 /
// 44100 = 0.500 s.
TEST(Soundtool, InfoPrintsTheFormatAndRefusesDamagedFiles) {
  testsupport::TempDir dir;
  authoring::WavFixture wav;
  wav.channels = 2;
  wav.samplesPerSec = 44100;
  wav.pcm = authoring::SineS16(44100, 2, 22050, 440, 0.5);
  ToolRun r = Soundtool("info " + dir.Write("t.wav", authoring::BuildWav(wav)).string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output,
            "format: PCM (1)\nchannels: 2\nrate: 44100 Hz\nbits: 16\nframes: 22050\n"
            "duration: 0.500 s\n");
  // The RIFF header takes 12 bytes and the chunk header 8, so a cut at 30 leaves 10 of the 16
  // bytes of the "fmt " record.
  std::string damaged = authoring::BuildWav(wav).substr(0, 30);
  r = Soundtool("info " + dir.Write("d.wav", damaged).string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("d.wav: \"fmt \" chunk cut short"), std::string::npos) << r.output;
  r = Soundtool("info " + (dir.Path() / "none.wav").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("none.wav: No such file or directory"), std::string::npos) << r.output;
  EXPECT_EQ(Soundtool("info").status, 2);
}

// What the library does not play is refused with what it plays, in the tool's own words.
TEST(Soundtool, InfoRefusesFormatsTheLibraryDoesNotPlay) {
  testsupport::TempDir dir;
  const struct {
    const char* file;
    uint16_t tag, channels, bits;
    uint32_t rate;
    // Holds just the part of the message that differs; the sentence on what the library plays is
    // common to the cases and added in the check. The count also selects the wording: "1 channel"
    // but "2 channels".
    const char* why;
  } cases[] = {
      {"b24.wav", 1, 2, 24, 44100, "24-bit samples, 2 channels, 44100 Hz"},
      {"b32.wav", 1, 1, 32, 44100, "32-bit samples, 1 channel, 44100 Hz"},
      {"float.wav", 3, 2, 32, 48000, "32-bit floating-point samples, 2 channels, 48000 Hz"},
      {"many.wav", 1, 65535, 16, 22050, "16-bit samples, 65535 channels, 22050 Hz"},
      {"slow.wav", 1, 1, 16, 50, "16-bit samples, 1 channel, 50 Hz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    authoring::WavFixture wav;
    wav.formatTag = c.tag;
    wav.channels = c.channels;
    wav.bitsPerSample = c.bits;
    wav.samplesPerSec = c.rate;
    // 262140 bytes hold at least one whole frame in every case, even the widest: 65535 channels of
    // 2 bytes make 131070 bytes a frame, so two fit. The refusal therefore comes from the format
    // and not from a lack of data.
    wav.pcm = std::string(4 * 65535, '\x11');
    const ToolRun r = Soundtool("info " + dir.Write(c.file, authoring::BuildWav(wav)).string());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(std::string(c.file) + ": " + c.why +
                            ": the sound library plays PCM of 8 or 16 bits, 1 or 2 channels, "
                            "100 to 100000 Hz\n"),
              std::string::npos)
        << r.output;
  }
}

TEST(Soundtool, InfoReadsApcAndOggThroughTheEngineReaders) {
  testsupport::TempDir dir;
  // The same 22050 values serve both formats: as stereo at 22050 Hz they are 11025 frames, as mono
  // at 44100 Hz 22050 frames, and each lasts 0.500 s.
  std::vector<int16_t> samples(2 * 11025);
  // A sawtooth from -1000 to 999. The subtraction is unsigned and wraps for small remainders; the
  // cast to int16_t brings the negative value back, so i = 0 gives -1000 and i = 54 gives 1998 -
  // 1000 = 998.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 37) % 2000 - 1000);
  const std::vector<uint8_t> apc = authoring::BuildApc(samples, 2, 22050);
  ToolRun r = Soundtool("info " + dir.Write("t.apc", std::string(apc.begin(), apc.end())).string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output,
            "format: APC\nchannels: 2\nrate: 22050 Hz\nbits: 16\nframes: 11025\n"
            "duration: 0.500 s\n");
  r = Soundtool("info " + dir.Write("t.ogg", authoring::BuildOgg(samples, 1, 44100)).string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output,
            "format: Ogg Vorbis\nchannels: 1\nrate: 44100 Hz\nbits: 16\nframes: 22050\n"
            "duration: 0.500 s\n");
  r = Soundtool("info " +
                dir.Write("cut.apc", std::string(apc.begin(), apc.begin() + 40)).string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("shorter than the header announces"), std::string::npos) << r.output;
}

// RMS of the left channel from the first to the last sample above the noise floor.
double ToneRms(const std::string& raw, size_t* frames) {
  // The raw bytes are taken as interleaved stereo of 16 bits, which puts the left channel at the
  // even indexes. An odd last byte is dropped by the division.
  std::vector<int16_t> samples(raw.size() / 2);
  std::memcpy(samples.data(), raw.data(), samples.size() * 2);
  size_t first = 0, last = 0;
  bool seen = false;
  for (size_t i = 0; i < samples.size(); i += 2) {
    // Silence before and after the tone stays under 200 and is left out, as it would lower the
    // RMS. Quiet samples at the zero crossings inside the tone do not split it, because last
    // simply moves on to the next loud one.
    if (std::abs(samples[i]) > 200) {
      if (!seen) first = i;
      last = i;
      seen = true;
    }
  }
  // Without a tone *frames is not written, so the caller has to set it beforehand.
  if (!seen) return 0;
  double sum = 0;
  for (size_t i = first; i <= last; i += 2) sum += double(samples[i]) * samples[i];
  *frames = (last - first) / 2 + 1;
  return std::sqrt(sum / double(*frames));
}

// Plays the same file at full and at half volume and compares the RMS of the two recordings. The
// first run checks the absolute level, the second the ratio, which does not depend on the tone's
// amplitude.
TEST(Soundtool, PlayGoesThroughTheDiskDriverAtTheVolumeAsked) {
  testsupport::TempDir dir;
  authoring::WavFixture wav;
  wav.pcm = authoring::SineS16(22050, 1, 11025, 441, 0.5);  // half a second
  std::string path = dir.Write("tone.wav", authoring::BuildWav(wav)).string();
  double rms[2];
  for (int i = 0; i < 2; ++i) {
    const int volume = i == 0 ? 100 : 50;
    // Each volume records to its own file, so the second run cannot be measured on what the first
    // one left.
    std::string raw = (dir.Path() / ("out" + std::to_string(volume) + ".raw")).string();
    ToolRun r = Soundtool("play " + path + " --volume " + std::to_string(volume),
                          "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw);
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(raw, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t frames = 0;
    rms[i] = ToneRms(bytes, &frames);
    // 11025 frames at 22050 Hz become 24000 at 48000 Hz. The margin allows for the quiet edges
    // that ToneRms leaves out and for the resampling.
    EXPECT_NEAR(double(frames), 24000, 100);  // half a second at the device's 48 kHz
  }
  // A sine's RMS is its peak over the square root of 2: 16383.5 / 1.414 is about 11585.
  EXPECT_NEAR(rms[0], 0.5 * 32767 / std::sqrt(2.0), 100);
  // Half the amplitude is 20 * log10(0.5) = -6.02 dB, so the volume must act as a linear factor on
  // the samples.
  EXPECT_NEAR(20 * std::log10(rms[1] / rms[0]), -6.02, 0.05);
}

}  // namespace
