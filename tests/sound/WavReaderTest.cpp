// Tests of the WAV reader: loose and archived files, the "fmt " record of any length, the
// formats it refuses, a data size beyond the file, and its seek origins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "authoring/WavWriter.h"
#include "sound/Sound.h"
#include "sound/WavReader.h"
#include "support/LogCapture.h"

using namespace Vorngen;
using authoring::BuildWav;
using authoring::WavFixture;

namespace {

// The fields start at zero so that an open that fails without writing its outputs still gives
// defined values to compare.
struct Opened {
  int result = 0;
  uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
};

// The state must already have its files pointer, as the name is looked up through it. The file
// stays open in the state on success, and the caller ends with WavClose.
Opened Open(WavReaderState& s, const char* name) {
  Opened o;
  o.result = WavOpen(name, &o.bytes, &o.rate, &o.bits, &o.channels, &s);
  return o;
}

class WavReaderTest : public ::testing::TestWithParam<bool> {
 protected:
  // Adds the file loose or archived as the parameter says, and mounts the tree.
  void Mount(const std::vector<std::pair<std::string, std::string>>& named) {
    for (const auto& [name, bytes] : named) tree.Add(name, bytes, GetParam());
    ASSERT_TRUE(tree.Mount());
    // Must run before any Open on state. The state borrows the tree's file manager; tree is
    // declared first and so destroyed last, which keeps the pointer valid for the life of state.
    state.files = &tree.files;
  }
  soundtest::SoundFileTree tree;
  WavReaderState state;
};

TEST_P(WavReaderTest, ReadsTheDataAfterOtherChunks) {
  WavFixture w;
  w.channels = 2;
  w.samplesPerSec = 22050;
  w.chunks = {{"LIST", "INFOabcde"}, {"fact", "1234"}};  // an odd chunk and its pad byte
  w.pcm = authoring::SineS16(22050, 2, 300, 440, 0.5);
  Mount({{"wav\\door.wav", BuildWav(w)}});
  // The name is found although its case differs from the stored one, loose or archived.
  const Opened o = Open(state, "WAV\\DOOR.WAV");
  ASSERT_EQ(o.result, 1);
  // 300 frames of 2 channels and 2 bytes make 1200 bytes.
  EXPECT_EQ(o.bytes, 1200u);
  EXPECT_EQ(o.rate, 22050u);
  EXPECT_EQ(o.bits, 16u);
  EXPECT_EQ(o.channels, 2u);
  const int start = WavSeek(0, 2, &state);
  // RIFF header 12, "fmt " 8 + 16 = 24, "LIST" 8 + 9 + 1 pad = 18, "fact" 8 + 4 = 12 and the
  // "data" header 8: the samples start at 74. Without the pad byte the next chunk would be looked
  // for one byte too early.
  EXPECT_EQ(start, 12 + 24 + 18 + 12 + 8);
  std::string data(1200, '\0');
  ASSERT_EQ(WavRead(data.data(), 1200, &state), 1);
  EXPECT_EQ(data, w.pcm);
  EXPECT_EQ(WavRead(data.data(), 1, &state), 0);  // past the end: not exactly one byte
  // Origin 1 counts from the start of the file, 2 from the current position and 4 from the end; 0
  // and 3 are refused with -1. Four bytes before the end is 74 + 1196 = 1270.
  EXPECT_EQ(WavSeek(start, 1, &state), start);
  EXPECT_EQ(WavSeek(-4, 4, &state), start + 1196);
  EXPECT_EQ(WavSeek(0, 3, &state), -1);
  EXPECT_EQ(WavSeek(0, 0, &state), -1);
  EXPECT_EQ(WavClose(&state), 1);
  // A read after the close fails instead of reaching the old file.
  EXPECT_EQ(WavRead(data.data(), 4, &state), 0);
}

// The format tag is not examined; the "fmt " chunk is read up to 24 bytes and the rest
// skipped (a 40-byte extensible record once overran the 24-byte format buffer).
TEST_P(WavReaderTest, AcceptsAnyTagAndFormatChunksOf16BytesOrMore) {
  struct Case {
    const char* name;
    uint16_t tag;
    uint32_t formatSize;
  };
  // The sizes cover a plain record, one with 2 more bytes, one longer than the 24 bytes kept,
  // whose last 16 are skipped, and an odd one of 17 that needs a pad byte before "data".
  const Case cases[] = {
      {"a.wav", 1, 16}, {"b.wav", 0x55, 18}, {"c.wav", 0xFFFE, 40}, {"d.wav", 2, 17}};
  std::vector<std::pair<std::string, std::string>> files;
  for (const Case& c : cases) {
    WavFixture w;
    w.formatTag = c.tag;
    w.bitsPerSample = 8;
    w.samplesPerSec = 11025;
    w.formatBytes = c.formatSize;
    w.pcm = "\x80\x81\x82\x7F";
    files.push_back({c.name, BuildWav(w)});
  }
  Mount(files);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WavReaderState s;
    s.files = &tree.files;
    const Opened o = Open(s, c.name);
    ASSERT_EQ(o.result, 1);
    EXPECT_EQ(o.bits, 8u);
    EXPECT_EQ(o.channels, 1u);
    EXPECT_EQ(o.rate, 11025u);
    EXPECT_EQ(o.bytes, 4u);
    // The tag is kept as the file gives it, so other code can still look at it after the open.
    EXPECT_EQ(s.info.format.tag, c.tag);
    char data[4];
    ASSERT_EQ(WavRead(data, 4, &s), 1);
    EXPECT_EQ(std::string(data, 4), "\x80\x81\x82\x7F");
    WavClose(&s);
  }
}

TEST_P(WavReaderTest, RefusesDamagedFilesAndFormatsItCannotPlay) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* log;
  };
  // Starts from a valid file with 4 bytes of samples and applies one change, so each case has a
  // single reason to be refused.
  auto spec = [](auto change) {
    WavFixture w;
    w.pcm = "abcd";
    change(w);
    return BuildWav(w);
  };
  std::string notWave = spec([](WavFixture&) {});
  // Offset 8 holds the form type: the file remains a RIFF file but is no longer a WAVE one.
  notWave.replace(8, 4, "AVI ");
  std::string shortFormat = spec([](WavFixture&) {});
  // After 20 bytes of headers, 10 of the 16 bytes of the record remain.
  shortFormat.resize(30);  // inside the "fmt " record
  const Case cases[] = {
      {"empty.wav", spec([](WavFixture& w) { w.pcm.clear(); }), "chunk \"data\" vide"},
      {"nodata.wav", spec([](WavFixture& w) { w.omitData = true; }), "chunk \"data\" introuvable"},
      {"fmt14.wav", spec([](WavFixture& w) { w.formatBytes = 14; }), "trop court"},
      {"cut.wav", shortFormat, "trop court"},
      {"avi.wav", notWave, "pas un fichier RIFF WAVE"},
      {"tiny.wav", "RIFF", "pas un fichier RIFF WAVE"},
      {"mono0.wav", spec([](WavFixture& w) { w.channels = 0; }), "format non lisible"},
      {"three.wav", spec([](WavFixture& w) { w.channels = 3; }), "format non lisible"},
      {"bits24.wav", spec([](WavFixture& w) { w.bitsPerSample = 24; }),
       "format non lisible : 24 bits, 1 voie(s), 22050 Hz (la bibliotheque joue du PCM de 8 ou 16 "
       "bits, 1 ou 2 voies, 100 a 100000 Hz)"},
      {"float.wav", spec([](WavFixture& w) {
         w.formatTag = 3;
         w.bitsPerSample = 32;
       }),
       "32 bits en virgule flottante"},
      {"rate50.wav", spec([](WavFixture& w) { w.samplesPerSec = 50; }), "50 Hz"},
      {"bits0.wav", spec([](WavFixture& w) { w.bitsPerSample = 0; }), "format non lisible"},
      {"rate0.wav", spec([](WavFixture& w) { w.samplesPerSec = 0; }), "format non lisible"},
  };
  std::vector<std::pair<std::string, std::string>> files;
  for (const Case& c : cases) files.push_back({c.name, c.bytes});
  Mount(files);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::LogCapture log;
    WavReaderState s;
    s.files = &tree.files;
    EXPECT_EQ(Open(s, c.name).result, 0);
    // Every refusal names the procedure and the file before its reason, which lets a log line be
    // traced to a file. The file must be closed again as well, since the caller does not call
    // WavClose after a failed open.
    EXPECT_TRUE(log.Contains(std::string("Erreur( WavOpen ) : ") + c.name)) << log.Text();
    EXPECT_TRUE(log.Contains(c.log)) << log.Text();
    EXPECT_FALSE(s.file.IsOpen());
  }
  EXPECT_EQ(Open(state, "missing.wav").result, 0);
  // One variable can take all four outputs, because a null state makes the open fail. Given a null
  // state the four procedures return 0, and that includes the seek, which otherwise reports
  // failure with -1.
  uint32_t x;
  EXPECT_EQ(WavOpen("empty.wav", &x, &x, &x, &x, nullptr), 0);
  EXPECT_EQ(WavRead(&x, 4, nullptr), 0);
  EXPECT_EQ(WavSeek(0, 1, nullptr), 0);
  EXPECT_EQ(WavClose(nullptr), 0);
}

// A data size beyond the file (a truncated file, or a size never written) is bounded by the
// bytes the file holds.
TEST_P(WavReaderTest, DataSizeIsBoundedByTheFile) {
  // The declared size is 64 bits wide so that 0xFFFFFFFF arrives as a positive number.
  auto spec = [](int64_t declared) {
    WavFixture w;
    w.pcm = std::string(100, 'x');
    w.declaredDataBytes = declared;
    return BuildWav(w);
  };
  Mount({{"long.wav", spec(1000000)}, {"huge.wav", spec(0xFFFFFFFF)}});
  for (const char* name : {"long.wav", "huge.wav"}) {
    SCOPED_TRACE(name);
    WavReaderState s;
    s.files = &tree.files;
    const Opened o = Open(s, name);
    ASSERT_EQ(o.result, 1);
    // Both files hold 100 bytes of samples, so the reader reports 100. Read as a signed 32-bit
    // number 0xFFFFFFFF would be -1, which makes it a case of its own beside the merely large
    // size.
    EXPECT_EQ(o.bytes, 100u);
    WavClose(&s);
  }
}

// The "FAST" procedure reads the file named dir\name.FAST+ext through the file manager, keeps
// the disk offset at the file position and refuses writes.
TEST_P(WavReaderTest, TheFastProcedureReadsGameFilesThroughMmio) {
  const std::string bytes = "RIFF0123456789abcdef";
  Mount({{"wav\\door.wav", bytes}});
  // Holds a use of the procedure until the end of the test. Without it the lookup below finds
  // nothing and the ".FAST+" name cannot be opened.
  CFastIOUse use;
  // MMIO_FINDPROC looks the procedure up and installs nothing.
  ASSERT_EQ(host::mmioInstallIOProc(kFastIOCode, nullptr, host::MMIO_FINDPROC), &FastIOProc);
  host::MMIOINFO info;
  // This field hands the procedure the file manager in which it looks the name up.
  info.pInfoObject = &tree.files;
  host::HMMIO file = host::mmioOpen("WAV\\Door.FAST+wav", &info, host::MMIO_READ);
  ASSERT_NE(file, nullptr);
  char read[8] = {};
  ASSERT_EQ(host::mmioRead(file, read, 8), 8);
  EXPECT_EQ(std::string(read, 8), bytes.substr(0, 8));
  host::MMIOINFO now;
  host::mmioGetInfo(file, &now, 0);
  EXPECT_EQ(now.lDiskOffset, 8);
  // The file has 20 bytes, so 4 before the end is 16. The read of 8 then gives the 4 that are
  // left, "cdef", and the next one gives 0: a short read at the end is a count and not an error.
  EXPECT_EQ(host::mmioSeek(file, -4, host::MMIO_SEEK_END), 16);
  EXPECT_EQ(host::mmioRead(file, read, 8), 4);
  EXPECT_EQ(std::string(read, 4), "cdef");
  EXPECT_EQ(host::mmioRead(file, read, 8), 0);
  EXPECT_EQ(host::mmioSeek(file, 0, 3), -1);
  EXPECT_EQ(host::mmioSeek(file, 2, host::MMIO_SEEK_SET), 2);
  host::mmioGetInfo(file, &now, 0);
  EXPECT_EQ(now.lDiskOffset, 2);
  // The write messages go straight to the procedure, which tests its own refusal and not that of
  // the mmio layer for a file opened for reading.
  EXPECT_EQ(FastIOProc(&now, host::MMIOM_WRITE, read, 4, 0), -1);
  EXPECT_EQ(FastIOProc(&now, host::MMIOM_WRITEFLUSH, nullptr, 0, 0), -1);
  EXPECT_EQ(host::mmioClose(file, 0), host::MMSYSERR_NOERROR);

  // The structure was used for the first open, so it is reset and given its file manager again
  // before the failing one. The error code is then read from this same structure, as there is no
  // handle to ask.
  info = host::MMIOINFO();
  info.pInfoObject = &tree.files;
  EXPECT_EQ(host::mmioOpen("wav\\window.FAST+wav", &info, host::MMIO_READ), nullptr);
  EXPECT_EQ(info.wErrorRet, host::MMIOERR_CANNOTOPEN);
}

INSTANTIATE_TEST_SUITE_P(LooseAndArchived, WavReaderTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Archived" : "Loose"; });

// The first use installs the procedure and the last one removes it; a sound object holds one for
// its life and an open WAV file one more.
TEST(FastIOProc, TheUseCountInstallsAndRemovesTheProcedure) {
  // Looks the procedure up by its code, so the checks see the real registration and not just the
  // counter.
  auto installed = [] {
    return host::mmioInstallIOProc(kFastIOCode, nullptr, host::MMIO_FINDPROC) == &FastIOProc;
  };
  const int before = GetFastIOUseCount();
  // The rest of the test reckons from zero, so it stops here if something still holds a use.
  ASSERT_EQ(before, 0);
  EXPECT_FALSE(installed());
  InstallFastIOProc();
  InstallFastIOProc();
  EXPECT_TRUE(installed());
  RemoveFastIOProc();
  // Two installs need two removals: the count goes 2, 1, 0 and the procedure goes away at 0.
  EXPECT_TRUE(installed());
  RemoveFastIOProc();
  EXPECT_FALSE(installed());
  RemoveFastIOProc();  // no use left: nothing to remove
  EXPECT_EQ(GetFastIOUseCount(), 0);
  {
    CSound sound;
    EXPECT_EQ(GetFastIOUseCount(), 1);
    EXPECT_TRUE(installed());
    soundtest::SoundFileTree tree;
    authoring::WavFixture w;
    w.pcm = "abcd";
    tree.Add("a.wav", BuildWav(w), false);
    ASSERT_TRUE(tree.Mount());
    WavReaderState s;
    s.files = &tree.files;
    ASSERT_EQ(Open(s, "a.wav").result, 1);
    // One use belongs to the sound object and one to the open file. WavClose gives back the second
    // and the end of the block, which destroys the sound, the first.
    EXPECT_EQ(GetFastIOUseCount(), 2);
    WavClose(&s);
    EXPECT_EQ(GetFastIOUseCount(), 1);
  }
  EXPECT_FALSE(installed());
}

// Names that select a procedure, and back.
TEST(FastIOProc, NamesCarryTheProcedureCodeBeforeTheExtension) {
  // The code goes in after the last dot of the file part: "door.old.WAV" keeps ".old", and the dot
  // in "a.b/c" belongs to the directory. A name without an extension ends in ".FAST+", and going
  // back removes that dot too.
  const struct {
    const char* path;
    const char* fast;
  } cases[] = {{"wav\\door.wav", "wav\\door.FAST+wav"},
               {"door", "door.FAST+"},
               {"C:snd.d\\door.old.WAV", "C:snd.d\\door.old.FAST+WAV"},
               {"a.b/c", "a.b/c.FAST+"}};
  for (const auto& c : cases) {
    EXPECT_EQ(host::mmioProcName(c.path, kFastIOCode), c.fast);
    EXPECT_EQ(host::mmioRealName(c.fast), c.path);
  }
  // A plus sign alone does not select a procedure. Without a code and a dot before it the name is
  // an ordinary one and comes back whole.
  EXPECT_EQ(host::mmioRealName("wav\\a+b.wav"), "wav\\a+b.wav");
}

}  // namespace
