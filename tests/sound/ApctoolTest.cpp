// Tests of apctool: a tone through encode and decode, and what info prints of WAV, APC and
// Ogg Vorbis files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "authoring/ApcWriter.h"
#include "authoring/OggWriter.h"
#include "authoring/WavWriter.h"
#include "sound/Adpcm.h"
#include "sound/SoundSource.h"
#include "sound/WavReader.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

using namespace Vorngen;

namespace {

// Drives the apctool command line and judges it by exit status, printed text and the files it
// writes. Inputs are built in memory, written to a temporary directory and passed by path. The
// tests expect status 0 for success, 1 for a file that cannot be read or converted and 2 for an
// unknown command. Has looks for plain substrings, so an expected line that ends in a newline also
// fixes where its value ends.
testsupport::ToolRun Apctool(const std::string& arguments) {
  return testsupport::RunTool("apctool", arguments);
}

bool Has(const std::string& text, const std::string& line) {
  return text.find(line) != std::string::npos;
}

// The WAV fixture's defaults supply 16-bit mono at 22050 Hz, so just the PCM is set. Four bits per
// sample turn 22050 samples into 11025 data bytes after the 32-byte header. The coding is lossy,
// so the result is judged by its signal-to-noise ratio: 30 dB lets the error carry at most a
// thousandth of the tone's power.
TEST(ApctoolTest, HalfScaleSineKeepsThirtyDecibelsThroughEncodeAndDecode) {
  testsupport::TempDir dir;
  const std::vector<int16_t> sine = soundtest::Sine(22050, 1, 22050, 440, 0.5);
  authoring::WavFixture spec;
  spec.pcm = soundtest::PcmBytes(sine);
  const std::string in = dir.Write("tone.wav", authoring::BuildWav(spec)).string();
  const std::string apc = (dir.Path() / "tone.apc").string();
  const std::string out = (dir.Path() / "back.wav").string();
  ASSERT_EQ(Apctool("encode " + in + " " + apc).status, 0);
  ASSERT_EQ(Apctool("decode " + apc + " " + out).status, 0);
  EXPECT_EQ(dir.Read("tone.apc").size(), 32u + 11025u);
  const std::string back = dir.Read("back.wav");
  CMemorySource source(back.data(), back.size());
  WavInfo info;
  ASSERT_TRUE(ReadWavHeader(source, info, "back.wav"));
  EXPECT_EQ(info.format.rate, 22050u);
  EXPECT_EQ(info.format.channels, 1u);
  // Asserted before the copy: decoded has room for sine.size() samples, and a larger dataSize
  // would overrun it.
  ASSERT_EQ(info.dataSize, sine.size() * 2);
  std::vector<int16_t> decoded(sine.size());
  std::memcpy(decoded.data(), back.data() + info.dataStart, info.dataSize);
  EXPECT_GE(soundtest::SnrDb(sine, decoded), 30.0);
}

TEST(ApctoolTest, InfoTellsFormatFramesAndDuration) {
  testsupport::TempDir dir;
  authoring::WavFixture wav;
  wav.bitsPerSample = 8;
  wav.samplesPerSec = 11025;
  // 0x80 is the midpoint of unsigned 8-bit PCM, so this is silence; at one byte a frame, 11025
  // bytes last one second at 11025 Hz.
  wav.pcm = std::string(11025, '\x80');
  const std::vector<uint8_t> apc =
      authoring::BuildApc(soundtest::Sine(22050, 2, 22050, 440, 0.5), 2, 22050);
  struct Case {
    const char* file;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // A frame holds one sample per channel: the stereo APC has 44100 samples but reports 22050
  // frames, and 22050 frames at 22050 Hz last 1.000 s.
  const Case cases[] = {
      {"a.wav",
       authoring::BuildWav(wav),
       {"format WAV\n", "channels 1\n", "bits 8\n", "frames 11025\n", "duration 1.000 s\n"}},
      {"b.apc",
       std::string(apc.begin(), apc.end()),
       {"format APC\n", "channels 2\n", "rate 22050\n", "frames 22050\n", "duration 1.000 s\n"}},
      {"c.ogg",
       authoring::BuildOgg(soundtest::Sine(44100, 2, 44100, 440, 0.5), 2, 44100),
       {"format Ogg Vorbis\n", "channels 2\n", "rate 44100\n", "frames 44100\n",
        "duration 1.000 s\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const testsupport::ToolRun run = Apctool("info " + dir.Write(c.file, c.bytes).string());
    EXPECT_EQ(run.status, 0) << run.output;
    for (const std::string& line : c.lines) EXPECT_TRUE(Has(run.output, line)) << run.output;
  }
}

TEST(ApctoolTest, DamagedFilesAndBadArgumentsFail) {
  testsupport::TempDir dir;
  const std::vector<uint8_t> apc =
      authoring::BuildApc(soundtest::Sine(1000, 1, 22050, 440, 0.5), 1, 22050);
  const std::string cut = dir.Write("cut.apc", std::string(apc.begin(), apc.end() - 10)).string();
  // Has the RIFF and WAVE marks but no format or data chunk, so refusing it takes more than a look
  // at the first twelve bytes.
  const std::string text = dir.Write("t.wav", "RIFF....WAVEnothing").string();
  testsupport::ToolRun run = Apctool("info " + cut);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.output, "shorter than the header announces")) << run.output;
  run = Apctool("decode " + cut + " " + (dir.Path() / "x.wav").string());
  EXPECT_EQ(run.status, 1);
  run = Apctool("encode " + text + " " + (dir.Path() / "x.apc").string());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.output, "is not a 16-bit WAV file")) << run.output;
  // A stereo flag of 2 is neither mono nor stereo: refused, not decoded into a buffer sized for
  // the other reading.
  std::vector<uint8_t> flagged = apc;
  flagged[28] = 2;
  const std::string two =
      dir.Write("two.apc", std::string(flagged.begin(), flagged.end())).string();
  for (const std::string& command : {"info " + two, "decode " + two + " " + two + ".wav"}) {
    SCOPED_TRACE(command);
    run = Apctool(command);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Has(run.output, "File is not a valid APC file.")) << run.output;
  }
  // A refused decode must leave no output file behind.
  EXPECT_FALSE(std::filesystem::exists(two + ".wav"));
  // The tool speaks English only: the engine's French log stays out of its output.
  run = Apctool("encode " +
                dir.Write("b24.wav",
                          [] {
                            // Thirty zero bytes are ten 24-bit mono frames. Channel count and rate
                            // stay at the fixture's defaults, which the message below then
                            // reports.
                            authoring::WavFixture w;
                            w.bitsPerSample = 24;
                            w.pcm = std::string(30, '\0');
                            return authoring::BuildWav(w);
                          }())
                    .string() +
                " " + (dir.Path() / "y.apc").string());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.output, "24-bit samples, 1 channel, 22050 Hz: the sound library plays"))
      << run.output;
  EXPECT_FALSE(Has(run.output, "Erreur")) << run.output;
  EXPECT_EQ(Apctool("info " + (dir.Path() / "none").string()).status, 1);
  EXPECT_EQ(Apctool("frobnicate").status, 2);
}

}  // namespace
