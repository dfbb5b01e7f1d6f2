// Tests of the reader sets and the choice of a reader: extensions, the Ogg fallback of a WAV
// that is missing, and stream callbacks that keep working while another thread closes files.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "SoundFixtures.h"
#include "authoring/ApcWriter.h"
#include "authoring/OggWriter.h"
#include "authoring/WavWriter.h"
#include "sound/ApcReader.h"
#include "sound/OggReader.h"
#include "sound/SoundReader.h"
#include "sound/WavReader.h"

using namespace Vorngen;

namespace {

// The cases fix three rules: case does not matter ("b.OgG" is Ogg), a dot in a directory is not an
// extension ("dir.wav\\noext" has none), and the whole extension must match ("x.wave" is not WAV).
// An empty or null name gives kReaderNone.
TEST(SoundReaderTest, ReaderTypeComesFromTheExtensionOfTheFilePart) {
  const std::pair<const char*, int> cases[] = {
      {"voice.WAV", kReaderWav},  {"snd\\a.apc", kReaderApc},      {"ogg/b.OgG", kReaderOgg},
      {"voice.mp3", kReaderNone}, {"dir.wav\\noext", kReaderNone}, {"", kReaderNone},
      {"x.wave", kReaderNone}};
  for (const auto& [name, type] : cases) EXPECT_EQ(ReaderTypeFromName(name), type) << name;
  EXPECT_EQ(ReaderTypeFromName(nullptr), kReaderNone);
}

// The fallback drops the drive and directories, with either slash, and puts the base name under
// ogg\: "wav\\voix\\a12.wav" becomes "ogg\\a12.ogg". In "d.x\\noext" the dot belongs to the
// directory, so ".ogg" is appended to the name and nothing is cut.
TEST(SoundReaderTest, OggFallbackKeepsOnlyTheBaseName) {
  const std::pair<const char*, const char*> cases[] = {{"wav\\voix\\a12.wav", "ogg\\a12.ogg"},
                                                       {"C:\\music\\theme.wav", "ogg\\theme.ogg"},
                                                       {"theme.wav", "ogg\\theme.ogg"},
                                                       {"music/theme.WAV", "ogg\\theme.ogg"},
                                                       {"d.x\\noext", "ogg\\noext.ogg"}};
  for (const auto& [from, to] : cases) EXPECT_EQ(OggFallbackName(from), to) << from;
}

// A caller can tell from a null seek that a set is for whole samples. WAV and Ogg share procedures
// between the two sets, while APC has a separate read for each. A type without readers gives a
// null set, so the result must be checked before use.
TEST(SoundReaderTest, SetsByTypeOnlyStreamsSeek) {
  for (int type : {kReaderWav, kReaderApc, kReaderOgg}) {
    SCOPED_TRACE(type);
    ASSERT_NE(SampleReaders(type), nullptr);
    ASSERT_NE(StreamReaders(type), nullptr);
    EXPECT_EQ(SampleReaders(type)->seek, nullptr);
    EXPECT_NE(StreamReaders(type)->seek, nullptr);
  }
  EXPECT_EQ(SampleReaders(kReaderWav)->open, StreamReaders(kReaderWav)->open);
  EXPECT_EQ(SampleReaders(kReaderOgg)->read, StreamReaders(kReaderOgg)->read);
  EXPECT_EQ(SampleReaders(kReaderApc)->read, &ApcSampleRead);
  EXPECT_EQ(StreamReaders(kReaderApc)->read, &ApcStreamRead);
  EXPECT_EQ(SampleReaders(kReaderNone), nullptr);
  EXPECT_EQ(StreamReaders(4), nullptr);
}

// The parameter is the last argument of each Add: true puts the file in an archive, false leaves
// it loose on disk. Every test of the class runs once each way and must give the same results.
class SoundFileChoiceTest : public ::testing::TestWithParam<bool> {
 protected:
  soundtest::SoundFileTree tree;
};

TEST_P(SoundFileChoiceTest, MissingWavFallsBackToItsOgg) {
  authoring::WavFixture wav;
  wav.pcm = "abcd";
  // a11 exists as a WAV and a12 only as an Ogg, so one mounted tree covers both the kept name and
  // the fallback.
  tree.Add("wav\\voix\\a11.wav", authoring::BuildWav(wav), GetParam());
  tree.Add("ogg\\a12.ogg", authoring::BuildOgg(soundtest::Sine(2205, 1, 22050, 440, 0.5), 1, 22050),
           GetParam());
  ASSERT_TRUE(tree.Mount());
  std::string name = "wav\\voix\\a12.wav";
  // The name is passed by reference and rewritten when the fallback is taken, so the returned type
  // and the name must be used together: the Ogg reader is opened below with the new name.
  ASSERT_EQ(ResolveSoundFile(tree.files, name), kReaderOgg);
  EXPECT_EQ(name, "ogg\\a12.ogg");
  OggReaderState ogg;
  // The state must know its file manager before open, since the name is looked up there.
  ogg.files = &tree.files;
  uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
  const SoundReaderSet* set = SampleReaders(kReaderOgg);
  ASSERT_EQ(set->open(name.c_str(), &bytes, &rate, &bits, &channels, &ogg), 1);
  // 2205 mono frames of 16 bits make 2205 * 2 = 4410 bytes; the size reported is that of the
  // decoded samples, not of the Ogg file.
  EXPECT_EQ(bytes, 4410u);
  EXPECT_EQ(set->close(&ogg), 1);

  name = "wav\\voix\\a11.wav";  // present: kept
  EXPECT_EQ(ResolveSoundFile(tree.files, name), kReaderWav);
  EXPECT_EQ(name, "wav\\voix\\a11.wav");
  name = "snd\\x.apc";  // not looked for
  EXPECT_EQ(ResolveSoundFile(tree.files, name), kReaderApc);
  name = "voice.mp3";
  EXPECT_EQ(ResolveSoundFile(tree.files, name), kReaderNone);
  EXPECT_EQ(name, "voice.mp3");
}

// A refill thread seeks, tells and reads by handle under the file table's lock while the main
// thread closes every file (the disc prompt does so): the calls fail cleanly from then on.
TEST_P(SoundFileChoiceTest, StreamCallbacksSurviveCloseAllExceptOnAnotherThread) {
  AdpcmInit(kAdpcmLibraryVersion);
  authoring::WavFixture wav;
  // At 16 bytes a read this lasts 2500 rounds. Running out before the close would do no harm,
  // because failures are counted only in rounds that start after it.
  wav.pcm = std::string(40000, 'w');
  tree.Add("s.wav", authoring::BuildWav(wav), GetParam());
  const std::vector<uint8_t> apc =
      authoring::BuildApc(soundtest::Sine(80000, 1, 22050, 440, .5), 1, 22050);
  tree.Add("s.apc", std::string(apc.begin(), apc.end()), GetParam());
  tree.Add("s.ogg", authoring::BuildOgg(soundtest::Sine(22050, 1, 22050, 440, 0.5), 1, 22050),
           GetParam());
  ASSERT_TRUE(tree.Mount());
  WavReaderState w;
  ApcStreamState a;
  OggReaderState o;
  // One file manager serves the three streams, so a single CloseAllExcept reaches every one of
  // them.
  w.files = a.files = o.files = &tree.files;
  struct Stream {
    const char* name;
    const SoundReaderSet* set;
    // The callbacks take an untyped state, so each entry must pair a set with the state type of
    // its own reader; the compiler cannot catch a mismatch.
    void* state;
  };
  const Stream streams[] = {{"s.wav", StreamReaders(kReaderWav), &w},
                            {"s.apc", StreamReaders(kReaderApc), &a},
                            {"s.ogg", StreamReaders(kReaderOgg), &o}};
  for (const Stream& s : streams) {
    uint32_t bytes, rate, bits, channels;
    ASSERT_EQ(s.set->open(s.name, &bytes, &rate, &bits, &channels, s.state), 1) << s.name;
  }
  // The refill thread runs before and after the close; the Ogg decoder may still hold
  // decoded pages, the other two read the file at every call.
  std::atomic<bool> closed{false};
  std::atomic<int> rounds{0};
  // These two are plain ints because the refill thread alone touches them until join(), after
  // which the main thread may read them.
  int roundsAfterClose = 0, failedAfterClose = 0;
  std::thread refill([&] {
    std::vector<char> buffer(64);
    // The loop ends only after 50 rounds that saw the flag set, so the main thread must set closed
    // before it joins or the join would wait forever.
    while (roundsAfterClose < 50) {
      // The flag is read before the calls. A round that the close overtakes halfway may fail in
      // part, and it is left out of the count.
      const bool wasClosed = closed;
      int failed = 0;
      for (const Stream& s : streams) {
        // Origin 2 is the current position, so a seek of 0 is a tell and moves nothing.
        s.set->seek(0, 2, s.state);
        if (!s.set->read(buffer.data(), 16, s.state) && s.set != StreamReaders(kReaderOgg))
          ++failed;
      }
      if (wasClosed) {
        ++roundsAfterClose;
        // The two expected failures are the WAV and the APC reads; an Ogg read may still succeed
        // from pages already decoded and is not counted.
        if (failed == 2) ++failedAfterClose;
      }
      ++rounds;
    }
  });
  while (rounds < 20) std::this_thread::yield();
  // The close waits for 20 rounds so that it lands while the callbacks are running. The flag
  // follows it, so a round that sees the flag set finds the files already closed.
  tree.files.CloseAllExcept(0);
  closed = true;
  refill.join();
  EXPECT_EQ(failedAfterClose, roundsAfterClose);
  for (const Stream& s : streams) {
    // A tell on a closed file gives -1, yet close still returns 1: the reader state has to be
    // released even when its file has gone.
    EXPECT_EQ(s.set->seek(0, 2, s.state), -1) << s.name;
    EXPECT_EQ(s.set->close(s.state), 1) << s.name;
  }
}

INSTANTIATE_TEST_SUITE_P(LooseAndArchived, SoundFileChoiceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Archived" : "Loose"; });

}  // namespace
