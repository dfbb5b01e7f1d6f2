// Sound library WAV loading: the chunks it accepts and refuses, sizes bounded by the file,
// names routed to a big-file archive, and deferred sounds that keep their first archive.
#include <gtest/gtest.h>

#include "authoring/BigFileWriter.h"
#include "authoring/WavWriter.h"
#include "core/files/BigFile.h"
#include "sound/SoundFixture.h"
#include "sound/library/SoundInternal.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using authoring::WavFixture;
using soundtest::SoundLibraryTest;
using Vorngen::CBigFile;
using Vorngen::kBigFileLibraryVersion;

// A valid 16-bit mono tone at 22050 Hz, which the tests then spoil in one respect. Each frame
// takes 2 bytes: the default 2205 frames are 4410 bytes and last 0.1 s.
WavFixture Tone(uint32_t frames = 2205) {
  WavFixture f;
  f.pcm = authoring::SineS16(22050, 1, frames, 440, 0.5);
  return f;
}

class SoundWaveTest : public SoundLibraryTest {
 protected:
  void SetUp() override { Open(kSoundOpen2D | kSoundOpenNoCueThreads); }
  void TearDown() override {
    // The archives are locals of the test bodies and are already destroyed when TearDown runs. The
    // manager has to drop its pointer before the base class shuts it down.
    manager.SetBigFile(nullptr);
    SoundLibraryTest::TearDown();
  }

  // Writing the same name again replaces the file, so a path from an earlier call then leads to
  // the new contents.
  std::string File(const std::string& name, const WavFixture& f) {
    return dir.Write(name, authoring::BuildWav(f)).string();
  }

  std::string BufferBytes(SoundInstance* instance) {
    void *p1, *p2;
    DWORD n1, n2;
    // DSBLOCK_ENTIREBUFFER makes the size argument irrelevant. A lock of the whole buffer from
    // offset 0 does not wrap, so the first part holds all the bytes and the second is empty. The
    // copy is made before Unlock, after which the pointers must not be used.
    EXPECT_EQ(instance->buffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    std::string bytes(static_cast<char*>(p1), n1);
    instance->buffer->Unlock(p1, n1, p2, n2);
    return bytes;
  }

  // Builds the archive on disk and returns its path; the caller opens it with a CBigFile of its
  // own, which must stay alive while the manager uses it. The files are stored uncompressed.
  std::string Archive(const std::string& name,
                      const std::vector<std::pair<std::string, std::string>>& files) {
    authoring::CBigFileWriter writer;
    for (const auto& [path, data] : files)
      EXPECT_TRUE(writer.AddFile(path, data, authoring::Compression::Never));
    std::string path = (dir.Path() / name).string();
    EXPECT_TRUE(writer.Write(path));
    return path;
  }

  testsupport::TempDir dir;
};

TEST_F(SoundWaveTest, FormatChunksOfSixteenToTwentyBytesAndListChunksAreRead) {
  struct Case {
    const char* what;
    WavFixture fixture;
    bool loads;
  };
  std::vector<Case> cases;
  // Each case starts from a fresh tone that loads and makes one change, so a different result can
  // be put down to that change.
  auto add = [&](const char* what, bool loads, auto change) {
    WavFixture f = Tone();
    change(f);
    cases.push_back({what, f, loads});
  };
  add("16-byte format", true, [](WavFixture&) {});
  add("18-byte format", true, [](WavFixture& f) { f.formatBytes = 18; });
  add("20-byte format", true, [](WavFixture& f) { f.formatBytes = 20; });
  add("LIST chunks of odd sizes before the data", true, [](WavFixture& f) {
    // The texts have 5 and 1 bytes. Chunks start at even offsets, so the loader has to step over a
    // pad byte after each odd one to find the "data" chunk.
    f.lists = {"ISFTx", "x"};
  });
  add("odd data size", true, [](WavFixture& f) {
    f.bitsPerSample = 8;
    // 2205 samples of 8 bits give an odd "data" size, which must be kept as it is: rounding it to
    // an even size would fail the length check below.
    f.pcm = authoring::SineU8(22050, 1, 2205, 440, 0.5);
  });
  // This loader differs here from WavOpen, which accepts a 40-byte record. A change made to one
  // reader cannot be assumed to hold for the other.
  add("40-byte extensible format", false, [](WavFixture& f) { f.formatBytes = 40; });
  add("14-byte format", false, [](WavFixture& f) { f.formatBytes = 14; });
  add("data before the format", false, [](WavFixture& f) { f.dataFirst = true; });
  add("empty data", false, [](WavFixture& f) { f.pcm.clear(); });
  add("no channels", false, [](WavFixture& f) { f.channels = 0; });
  for (const Case& c : cases) {
    std::string path = File("case.wav", c.fixture);
    SoundData sound;
    EXPECT_EQ(manager.LoadSoundFile(path.c_str(), &sound, 0), c.loads ? 1 : 0) << c.what;
    if (c.loads) {
      EXPECT_EQ(sound.desc.dwBufferBytes, c.fixture.pcm.size()) << c.what;
      EXPECT_EQ(std::string(reinterpret_cast<char*>(sound.data.get()), c.fixture.pcm.size()),
                c.fixture.pcm)
          << c.what;
      EXPECT_EQ(sound.format->wBitsPerSample, c.fixture.bitsPerSample);
      // The call names a file and passes no reader, so the manager makes one and marks the sound
      // as its owner.
      EXPECT_TRUE(sound.loadFlags & kLoadOwnsReader);
      manager.UnloadSound(&sound);
    } else {
      // A refused load must set an error code and leave the tag at 0, so the SoundData does not
      // pass for a loaded sound.
      EXPECT_NE(manager.GetLastErrorCode(), 0) << c.what;
      EXPECT_EQ(sound.tag, 0u);
    }
  }
  SoundData missing;
  EXPECT_FALSE(manager.LoadSoundFile((dir.Path() / "none.wav").c_str(), &missing, 0));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_USER_INFO);
}

// A format the mixer does not play is refused by the reader, with the reason in the log.
TEST_F(SoundWaveTest, FormatsTheMixerDoesNotPlayAreRefusedAtLoadWithTheirReason) {
  WavFixture f = Tone();
  f.bitsPerSample = 24;
  // 3000 bytes are 1000 whole frames of 3 bytes, which leaves the sample width as the one reason
  // to refuse the file.
  f.pcm.resize(3000);
  testsupport::LogCapture log;
  SoundData sound;
  EXPECT_FALSE(manager.LoadSoundFile(File("b24.wav", f).c_str(), &sound, 0));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_USER_INFO);
  EXPECT_TRUE(
      log.Contains("Erreur( CSoundManager \\ WaveFileInfo ) : format non lisible : 24 bits, "
                   "1 voie(s), 22050 Hz (la bibliotheque joue du PCM de 8 ou 16 bits, 1 ou "
                   "2 voies, 100 a 100000 Hz)"))
      << log.Text();
}

// Sizes come from the file: a huge "fmt " is refused unread, a "data" past the end is cut.
TEST_F(SoundWaveTest, DeclaredSizesAreBoundedByTheFile) {
  WavFixture huge = Tone();
  std::string bytes = authoring::BuildWav(huge);
  // The size field follows the 12-byte RIFF header and the 4-byte chunk name, so it sits at
  // offsets 16 to 19, lowest byte first. The four bytes make 0x7FFFFFFF, the largest positive
  // signed 32-bit value.
  bytes[16] = bytes[17] = bytes[18] = char(0xFF);  // the "fmt " size
  bytes[19] = 0x7F;
  SoundData sound;
  EXPECT_FALSE(manager.LoadSoundFile(dir.Write("huge.wav", bytes).c_str(), &sound, 0));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_USER_INFO);

  WavFixture cut = Tone(1000);
  cut.declaredDataBytes = 0x7FFFFF00;
  ASSERT_TRUE(manager.LoadSoundFile(File("cut.wav", cut).c_str(), &sound, 0));
  // 1000 frames of 2 bytes are really present, so the buffer is 2000 bytes whatever the header
  // declares.
  EXPECT_EQ(sound.desc.dwBufferBytes, 2000u);
  manager.UnloadSound(&sound);
}

TEST_F(SoundWaveTest, NamesGoToTheCurrentArchiveUnderTheirOwnName) {
  WavFixture inArchive = Tone(300);
  std::string archivePath = Archive("a.bf", {{"dir\\name.wav", authoring::BuildWav(inArchive)}});
  CBigFile archive;
  archive.Init(kBigFileLibraryVersion);
  ASSERT_TRUE(archive.OpenArchiveFile(archivePath.c_str(), 0));

  EXPECT_EQ(manager.MakeBigFileName("dir\\name.wav"), "dir\\name.wav");
  ASSERT_TRUE(manager.SetBigFile(&archive));
  // "VBFM+" goes in after the last dot and sends the open to the archive. A name without an
  // extension gets the dot too. Without a current archive the name comes back unchanged, as the
  // check before SetBigFile shows.
  EXPECT_EQ(manager.MakeBigFileName("dir\\name.wav"), "dir\\name.VBFM+wav");
  EXPECT_EQ(manager.MakeBigFileName("C:dir\\noext"), "C:dir\\noext.VBFM+");
  // 304 characters plus the 5 of "VBFM+" make 309: a long name must not be cut to a fixed buffer.
  EXPECT_EQ(manager.MakeBigFileName(std::string(300, 'a').append(".wav").c_str()).size(), 309u);
  SoundData sound;
  ASSERT_TRUE(manager.LoadSoundFile("dir\\name.wav", &sound, 0)) << manager.GetErrorText();
  EXPECT_EQ(sound.name, "dir\\name.VBFM+wav");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(sound.data.get()), 600), inArchive.pcm);
  manager.UnloadSound(&sound);
  // While an archive is set, a name it does not hold is a failed load.
  SoundData absent;
  EXPECT_FALSE(manager.LoadSoundFile("dir\\other.wav", &absent, 0));

  // Without an archive the name is a plain file.
  manager.SetBigFile(nullptr);
  WavFixture plain = Tone(200);
  ASSERT_TRUE(manager.LoadSoundFile(File("plain.wav", plain).c_str(), &sound, 0));
  EXPECT_EQ(sound.desc.dwBufferBytes, 400u);
  manager.UnloadSound(&sound);
}

TEST_F(SoundWaveTest, ADeferredSoundReadsFromItsFirstArchiveAtEachPlay) {
  WavFixture first = Tone(300), second = Tone(300);
  // The same name and length but another tone, so just the bytes in the buffer can tell which
  // archive was read.
  second.pcm = authoring::SineS16(22050, 1, 300, 1000, 0.9);
  CBigFile a, b;
  a.Init(kBigFileLibraryVersion);
  b.Init(kBigFileLibraryVersion);
  ASSERT_TRUE(
      a.OpenArchiveFile(Archive("a.bf", {{"s.wav", authoring::BuildWav(first)}}).c_str(), 0));
  ASSERT_TRUE(
      b.OpenArchiveFile(Archive("b.bf", {{"s.wav", authoring::BuildWav(second)}}).c_str(), 0));
  manager.SetBigFile(&a);
  // The sound is kept in the fixture and not in the test body, so it still exists when TearDown
  // closes the manager with its instances.
  m_sounds.emplace_back();
  SoundData* sound = &m_sounds.back();
  // Archive a is current at this call and the sound has to remember it, because the samples are
  // read at each play, after b has taken its place.
  ASSERT_TRUE(manager.LoadSoundFile("s.wav", sound, kLoadDeferred));
  manager.SetBigFile(&b);
  ASSERT_TRUE(manager.PlaySound2D(sound, 0));
  EXPECT_EQ(BufferBytes(manager.GetInstance(manager.GetLastInstance())), first.pcm);
  // The second play shows that the first did not tie the sound to b. The last check shows that
  // reading from a leaves the manager's current archive as it was.
  ASSERT_TRUE(manager.PlaySound2D(sound, 0));
  EXPECT_EQ(BufferBytes(manager.GetInstance(manager.GetLastInstance())), first.pcm);
  EXPECT_EQ(manager.CurrentBigFile(), &b);
}

TEST_F(SoundWaveTest, TheReaderSeeksFromStartCurrentOrEndOnly) {
  std::string path = File("seek.wav", Tone(500));
  soundlib::WaveFileReader* reader = soundlib::NewWaveReader(&manager);
  uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
  ASSERT_TRUE(soundlib::WaveFileInfo(path.c_str(), &bytes, &rate, &bits, &channels, reader));
  EXPECT_EQ(bytes, 1000u);
  EXPECT_EQ(rate, 22050u);
  // A seek of 0 from the current position is a tell. Opening leaves the file at the first sample:
  // 12 bytes of RIFF header, 24 of "fmt " and 8 of "data" header make 44.
  const int32_t start = soundlib::WaveFileSeek(0, kSeekCurrent, reader);
  EXPECT_EQ(start, 44);
  EXPECT_EQ(soundlib::WaveFileSeek(0, 3, reader), -1);
  // A refused origin must leave the position where it was.
  EXPECT_EQ(soundlib::WaveFileSeek(0, kSeekCurrent, reader), start);
  // Positions count from the start of the file and not of the samples: the end is 44 + 1000 =
  // 1044, and a seek to 10 from the start lands inside the headers.
  EXPECT_EQ(soundlib::WaveFileSeek(0, kSeekEnd, reader), 1044);
  EXPECT_EQ(soundlib::WaveFileSeek(10, kSeekStart, reader), 10);
  char buffer[8];
  EXPECT_TRUE(soundlib::WaveFileRead(buffer, 8, reader));
  soundlib::WaveFileSeek(0, kSeekEnd, reader);
  EXPECT_FALSE(soundlib::WaveFileRead(buffer, 8, reader));
  soundlib::DeleteWaveReader(reader);
}

TEST_F(SoundWaveTest, StreamsAndPlayOnceReadFilesToo) {
  WavFixture longTone;
  longTone.channels = 2;
  // A stereo frame takes 4 bytes, so a ring of 22080 frames is 88320 bytes. More than that in
  // bytesRead below proves that the stream was refilled after its first filling.
  longTone.pcm = authoring::SineS16(22050, 2, 3 * 22080, 440, 0.5);  // three rings
  std::string path = File("long.wav", longTone);
  SoundStream* stream = nullptr;
  ASSERT_TRUE(manager.OpenStreamFile(path.c_str(), 0, &stream)) << manager.GetErrorText();
  ASSERT_NE(stream->ring, nullptr);
  EXPECT_TRUE(stream->flags & kStreamOwnsReader);
  PlayPolled(200);
  EXPECT_GT(stream->bytesRead, 88320u);
  EXPECT_TRUE(manager.CloseStream(stream));
  EXPECT_FALSE(manager.OpenStreamFile((dir.Path() / "none.wav").c_str(), 0, &stream));
  // The pointer still held the closed stream; a failed open must clear it so that it cannot be
  // used by mistake.
  EXPECT_EQ(stream, nullptr);

  // 441 frames last 20 ms. After the polling the instance in slot 0 must be gone without any call
  // to release it, since the caller gets no handle.
  ASSERT_TRUE(manager.PlayFileOnce(File("once.wav", Tone(441)).c_str()));
  EXPECT_NE(manager.GetInstance(0), nullptr);
  PlayPolled(60);
  EXPECT_EQ(manager.GetInstance(0), nullptr);
}

}  // namespace
