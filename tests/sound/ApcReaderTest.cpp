// Tests of the APC reader: samples decoded whole and streams decoded per read, loose and
// archived, with the header's sizes checked against the file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "authoring/ApcWriter.h"
#include "sound/ApcReader.h"
#include "support/LogCapture.h"

using namespace Vorngen;

namespace {

// Runs the APC sample and stream readers over generated files, once loose and once from an
// archive. A test adds any extra files to the tree, mounts it, points a reader state at the tree's
// files and opens by name. A successful open fills the fixture's shared bytes, rate, bits and
// channels, so they describe the latest sound opened. Expected PCM is a whole decode of the same
// APC, which keeps comparisons exact although ADPCM is lossy.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The samples count covers all channels: 5000 stereo frames need 10000. AdpcmDecodeAll is given no
// output size, so too small a count would let it write past the vector.
std::vector<int16_t> DecodeAll(const std::vector<uint8_t>& apc, size_t samples) {
  std::vector<int16_t> pcm(samples);
  EXPECT_EQ(AdpcmDecodeAll(apc.data(), apc.size(), pcm.data()), kAdpcmOk);
  return pcm;
}

class ApcReaderTest : public ::testing::TestWithParam<bool> {
 protected:
  // Both sounds come to 20000 bytes of PCM and 5000 data bytes after the 32-byte header: 10000
  // mono frames, or 5000 stereo frames of two samples. They are added but not yet mounted, so a
  // test can still add its own files.
  void SetUp() override {
    AdpcmInit(kAdpcmLibraryVersion);
    monoPcm = soundtest::Sine(10000, 1, 22050, 440, 0.5);
    stereoPcm = soundtest::Sine(5000, 2, 22050, 300, 0.4);
    mono = authoring::BuildApc(monoPcm, 1, 22050);
    stereo = authoring::BuildApc(stereoPcm, 2, 44100);
    Add("snd\\mono.apc", Bytes(mono));
    Add("snd\\stereo.apc", Bytes(stereo));
  }
  void Add(const std::string& name, const std::string& bytes) { tree.Add(name, bytes, GetParam()); }
  void Mount() { ASSERT_TRUE(tree.Mount()); }

  soundtest::SoundFileTree tree;
  std::vector<int16_t> monoPcm, stereoPcm;
  std::vector<uint8_t> mono, stereo;
  uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
};

TEST_P(ApcReaderTest, SampleDecodesTheWholeFile) {
  Mount();
  struct Case {
    const char* name;
    const std::vector<uint8_t>* apc;
    uint32_t bytes, rate, channels;
  };
  // The upper-case name has to find the file added in lower case. The stereo tone was generated at
  // 22050 Hz but encoded with 44100, so the rate expected here can come only from the header.
  const Case cases[] = {{"SND\\MONO.APC", &mono, 20000, 22050, 1},
                        {"snd\\stereo.apc", &stereo, 20000, 44100, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApcSampleState s;
    s.files = &tree.files;
    ASSERT_EQ(ApcSampleOpen(c.name, &bytes, &rate, &bits, &channels, &s), 1);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(bits, 16u);
    EXPECT_EQ(channels, c.channels);
    std::vector<int16_t> pcm(bytes / 2);
    EXPECT_EQ(ApcSampleRead(pcm.data(), bytes - 2, &s), 0);  // only the whole PCM
    ASSERT_EQ(ApcSampleRead(pcm.data(), bytes, &s), 1);
    EXPECT_EQ(pcm, DecodeAll(*c.apc, bytes / 2));
    EXPECT_EQ(ApcSampleClose(&s), 1);
    EXPECT_EQ(ApcSampleRead(pcm.data(), bytes, &s), 0);
  }
}

// The header's frame count is checked against the file and the PCM limit before anything is
// allocated or decoded.
TEST_P(ApcReaderTest, OpensRefuseHeadersTheFileDoesNotBackUp) {
  std::vector<uint8_t> cut = mono;
  // One missing byte is enough: the header still announces 10000 frames, which need 5000 data
  // bytes, and 4999 are left.
  cut.resize(cut.size() - 1);
  std::vector<uint8_t> overflow = mono;
  const int32_t frames = 0x7FFFFFFF;  // x 2 overflows int32
  std::memcpy(overflow.data() + 12, &frames, 4);
  std::vector<uint8_t> version = mono;
  // Index 11 is the last character of the version, so 1.20 becomes 1.21 while the signature before
  // it stays valid.
  version[11] = '1';
  Add("cut.apc", Bytes(cut));
  Add("overflow.apc", Bytes(overflow));
  Add("version.apc", Bytes(version));
  Add("short.apc", "VORN_APC1.20");
  Mount();
  struct Case {
    const char* name;
    const char* log;
  };
  const Case cases[] = {{"cut.apc", "donnees plus courtes"},
                        {"overflow.apc", "File is not a valid APC file."},
                        {"version.apc", "Invalid APC file version."},
                        {"short.apc", "File is not a valid APC file."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::LogCapture log;
    ApcSampleState sample;
    sample.files = &tree.files;
    EXPECT_EQ(ApcSampleOpen(c.name, &bytes, &rate, &bits, &channels, &sample), 0);
    EXPECT_FALSE(sample.file.IsOpen());
    ApcStreamState stream;
    stream.files = &tree.files;
    EXPECT_EQ(ApcStreamOpen(c.name, &bytes, &rate, &bits, &channels, &stream), 0);
    EXPECT_FALSE(stream.file.IsOpen());
    EXPECT_TRUE(log.Contains(c.log)) << log.Text();
  }
  ApcSampleState s;
  s.files = &tree.files;
  EXPECT_EQ(ApcSampleOpen("missing.apc", &bytes, &rate, &bits, &channels, &s), 0);
  EXPECT_EQ(ApcSampleOpen("cut.apc", &bytes, &rate, &bits, &channels, nullptr), 0);
  EXPECT_EQ(ApcSampleClose(nullptr), 0);
  EXPECT_EQ(ApcStreamClose(nullptr), 0);
}

// A sample takes four bits, so reading 16384 PCM bytes, or 8192 samples, consumes 4096 file bytes
// in both cases and moves the position from 32 to 4128. That is 8192 mono or 4096 stereo frames.
// Both files hold 10000 data bytes, so the read ends well inside them.
TEST_P(ApcReaderTest, StreamDecodesTwoMonoOrOneStereoFrameFromEachByte) {
  Add("long.apc", Bytes(authoring::BuildApc(soundtest::Sine(20000, 1, 22050, 440, 0.5), 1, 22050)));
  Add("longstereo.apc",
      Bytes(authoring::BuildApc(soundtest::Sine(10000, 2, 22050, 440, 0.5), 2, 22050)));
  Mount();
  struct Case {
    const char* name;
    int frames;
    int channels;
  };
  for (const Case& c : {Case{"long.apc", 8192, 1}, Case{"longstereo.apc", 4096, 2}}) {
    SCOPED_TRACE(c.name);
    ApcStreamState s;
    s.files = &tree.files;
    ASSERT_EQ(ApcStreamOpen(c.name, &bytes, &rate, &bits, &channels, &s), 1);
    // Offset 0 with origin 2 moves nothing and returns the current position. Origin 3, tried at
    // the end, is refused with -1.
    EXPECT_EQ(ApcStreamSeek(0, 2, &s), 32);
    std::vector<int16_t> pcm(8192);
    ASSERT_EQ(ApcStreamRead(pcm.data(), 16384, &s), 1);
    EXPECT_EQ(ApcStreamSeek(0, 2, &s), 32 + 4096);
    EXPECT_EQ(s.decoder.frames - s.decoder.framesLeft, c.frames);
    // The same samples as decoding the file at once.
    ApcSampleState whole;
    whole.files = &tree.files;
    ASSERT_EQ(ApcSampleOpen(c.name, &bytes, &rate, &bits, &channels, &whole), 1);
    std::vector<int16_t> all(bytes / 2);
    ASSERT_EQ(ApcSampleRead(all.data(), bytes, &whole), 1);
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), all.begin()));
    EXPECT_EQ(ApcStreamSeek(0, 3, &s), -1);
  }
}

// After the last frame the next read starts from the header's predictors; a rewind to the data
// start plays the sound again. A read the file cannot fill fails (it once decoded bytes never
// read).
TEST_P(ApcReaderTest, StreamRestartsAfterItsLastFrameAndFailsShortReads) {
  Mount();
  ApcStreamState s;
  s.files = &tree.files;
  ASSERT_EQ(ApcStreamOpen("snd\\mono.apc", &bytes, &rate, &bits, &channels, &s), 1);
  std::vector<int16_t> first(bytes / 2), again(bytes / 2);
  // 8000 bytes are 4000 samples, hence the offset of the second read. The two pieces match the
  // whole decode only if the decoder's state carries over from one read to the next.
  ASSERT_EQ(ApcStreamRead(first.data(), 8000, &s), 1);
  ASSERT_EQ(ApcStreamRead(first.data() + 4000, bytes - 8000, &s), 1);
  EXPECT_EQ(first, DecodeAll(mono, bytes / 2));
  EXPECT_TRUE(s.needsInit);
  EXPECT_EQ(ApcStreamRead(again.data(), 400, &s), 0);  // the file is at its end
  EXPECT_EQ(ApcStreamSeek(32, 1, &s), 32);
  ASSERT_EQ(ApcStreamRead(again.data(), bytes, &s), 1);
  EXPECT_EQ(again, first);
  EXPECT_EQ(ApcStreamSeek(32, 1, &s), 32);
  EXPECT_EQ(ApcStreamRead(again.data(), bytes + 4, &s), 0);  // more frames than the sound has
  EXPECT_EQ(ApcStreamRead(nullptr, 4, &s), 0);
  EXPECT_EQ(ApcStreamClose(&s), 1);
  EXPECT_EQ(ApcStreamRead(again.data(), 4, &s), 0);
}

// Bool() yields false and true, which the fixture passes to the tree as the archived choice; the
// lambda turns them into readable test name suffixes.
INSTANTIATE_TEST_SUITE_P(LooseAndArchived, ApcReaderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Archived" : "Loose"; });

}  // namespace
