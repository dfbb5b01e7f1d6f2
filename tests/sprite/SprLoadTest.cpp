// Sprite library: start-up, loading through the file callbacks and the container check.
#include <gtest/gtest.h>

#include "SpriteFixtures.h"
#include "support/LogCapture.h"

using namespace sprtest;
using authoring::SpriteDamage;

namespace {

// Builds small SPR and SPW files in memory, loads them through the library's file callbacks and
// checks the result code, then that a refused buffer stays unusable. TwoFrames and TwoSpwFrames
// give the sound files that tests load as they are or damage first. The SprLoad tests run on the
// shared SpriteTest fixture, whose m_files settings shape how reads behave. The SprInit tests have
// no fixture and call Spr_Init and Spr_Release themselves, because the library's state is global
// and outlives a single test.
authoring::SprFixture TwoFrames(bool indexed = false) {
  authoring::SprFixture f;
  f.indexed = indexed;
  f.frames.push_back({authoring::PatternPicture(9, 7, 1), 2, -3});
  f.frames.push_back({authoring::PatternPicture(5, 11, 2), 0, 0});
  return f;
}

// Frame 0 has pictures on two faces and frame 1 on one; the faces not set keep their defaults, so
// filled and unfilled faces occur in both frames. Each entry gives x, y and the picture.
authoring::SpwFixture TwoSpwFrames(bool indexed = false) {
  authoring::SpwFixture f;
  f.indexed = indexed;
  f.frames.resize(2);
  f.frames[0].faces[1] = {500, 20, authoring::PatternPicture(12, 6, 3)};
  f.frames[0].faces[2] = {0, 20, authoring::PatternPicture(4, 6, 4)};
  f.frames[1].faces[5] = {7, 9, authoring::PatternPicture(3, 3, 5)};
  return f;
}

using SprLoad = SpriteTest;

TEST_F(SprLoad, LoadsBothKindsAndReportsFramesAndSizes) {
  for (bool indexed : {false, true}) {
    Loaded spr = Load("a.spr", authoring::BuildSpr(TwoFrames(indexed)), false);
    ASSERT_EQ(spr.result, kSprOk) << indexed;
    EXPECT_EQ(Spr_GetNb(spr.data()), 2);
    int32_t size[2] = {};
    // Spr_Gett writes width, then height: frame 1 is 5x11, and the unequal sides would show a
    // swap.
    ASSERT_EQ(Spr_Gett(spr.data(), 1, size), kSprOk);
    EXPECT_EQ(size[0], 5);
    EXPECT_EQ(size[1], 11);
    EXPECT_EQ(Spr_Gett(spr.data(), 2, size), kSprErrFrame);
    EXPECT_EQ(Spr_Gett(spr.data(), -1, size), kSprErrFrame);

    Loaded spw = Load("a.spw", authoring::BuildSpw(TwoSpwFrames(indexed)), true);
    ASSERT_EQ(spw.result, kSprOk);
    EXPECT_EQ(Spr_GetNb(spw.data()), 2);
  }
}

TEST_F(SprLoad, EachKindIsRefusedByTheOtherLoader) {
  // The last argument of Load picks the SPW loader. Both files are sound, so the refusal comes
  // from their kind alone.
  EXPECT_EQ(Load("a.spr", authoring::BuildSpr(TwoFrames()), true).result, kSprErrDamaged);
  EXPECT_EQ(Load("a.spw", authoring::BuildSpw(TwoSpwFrames()), false).result, kSprErrDamaged);
}

TEST_F(SprLoad, EveryDamagedVariantIsRefusedAndItsBufferUnusable) {
  for (bool indexed : {false, true})
    for (SpriteDamage damage : authoring::kEverySpriteDamage) {
      SCOPED_TRACE(authoring::SpriteDamageName(damage));
      authoring::SprFixture spr = TwoFrames(indexed);
      spr.damage = damage;
      const std::string sprBytes = authoring::BuildSpr(spr);
      // An empty string would also fail to load, and the test would pass without having tried the
      // damage.
      ASSERT_FALSE(sprBytes.empty());
      // Set up before the load so that the message written during it is caught.
      testsupport::LogCapture log;
      Loaded a = Load("d.spr", sprBytes, false);
      EXPECT_EQ(a.result, kSprErrDamaged);
      EXPECT_TRUE(log.Contains("endommagé")) << log.Text();
      EXPECT_EQ(Spr_GetNb(a.data()), 0);

      authoring::SpwFixture spw = TwoSpwFrames(indexed);
      spw.damage = damage;
      Loaded b = Load("d.spw", authoring::BuildSpw(spw), true);
      EXPECT_EQ(b.result, kSprErrDamaged);
      EXPECT_EQ(Spr_GetNb(b.data()), 0);
      SprZone zone;
      SprSurface clip{nullptr, 0, 0, 1000, 0, 1000};
      // The error is about the buffer, not the frame: after a refused load no query gets as far as
      // looking one up.
      EXPECT_EQ(Spw_Getz(b.data(), &clip, 0, 1, &zone), kSprErrSprite);
    }
}

TEST_F(SprLoad, APictureLyingInTheFrameTableIsRefused) {
  // Frame 0 is 8 x 0 with dy 0; frame 1 (1 x 1) is made to start at frame 0's entry, whose
  // bytes read as a valid picture (row offset 8, then dy's first byte: one transparent pixel).
  // Spr_Modoff of frame 0 would then rewrite frame 1's checked runs.
  authoring::SprFixture f;
  f.frames.push_back({{8, 0, {}}, 0, 0});
  f.frames.push_back({authoring::PatternPicture(1, 1, 1), 0, 0});
  std::string file = authoring::BuildSpr(f);
  // The byte writes below index into the file, so an empty one has to stop the test here.
  ASSERT_FALSE(file.empty());
  const size_t table = sprfile::FrameTableAt(sprfile::kColorDirect);
  const size_t entry1 = table + sprfile::kFrameEntrySize;
  // Writes two 32-bit numbers, lowest byte first, into frame 1's entry: at +12 where its picture
  // starts, at +16 how long it is. Frame 1's picture then spans exactly frame 0's entry.
  for (int i = 0; i < 4; ++i) {
    file[entry1 + 12 + i] = static_cast<char>((table >> (8 * i)) & 0xFF);
    file[entry1 + 16 + i] = static_cast<char>((sprfile::kFrameEntrySize >> (8 * i)) & 0xFF);
  }
  EXPECT_EQ(Load("t.spr", file, false).result, kSprErrDamaged);
}

TEST_F(SprLoad, ReadsInChunksAndFailsOnShortOrFailingReads) {
  const std::string file = authoring::BuildSpr(TwoFrames());
  // The load has to gather the file from several short reads. The setting stays on for the rest of
  // this test.
  m_files.chunk = 7;
  EXPECT_EQ(Load("a.spr", file, false).result, kSprOk);
  // A buffer longer than the file is never filled.
  EXPECT_EQ(Load("a.spr", file, false, static_cast<int32_t>(file.size()) + 1).result, kSprErrFile);
  // A buffer shorter than the file does not hold the container.
  EXPECT_EQ(Load("a.spr", file, false, static_cast<int32_t>(file.size()) - 1).result,
            kSprErrDamaged);
  m_files.failReads = true;
  Loaded failed = Load("a.spr", file, false);
  EXPECT_EQ(failed.result, kSprErrFile);
  EXPECT_EQ(Spr_GetNb(failed.data()), 0);
  // Switched back first, so that the kSprErrFile below comes from the missing name and not from
  // failing reads.
  m_files.failReads = false;
  std::vector<uint8_t> buffer(16);
  EXPECT_EQ(Spr_Load("missing.spr", buffer.data(), 16), kSprErrFile);
  EXPECT_EQ(Spr_Load(nullptr, buffer.data(), 16), kSprErrArgument);
  EXPECT_EQ(Spr_Load("a.spr", buffer.data(), 0), kSprErrArgument);
}

TEST_F(SprLoad, ALoadedBufferIsNotTakenForAnotherFileLoadedFromIt) {
  // The file's own library words are ignored: a file claiming to be checked is checked anyway.
  std::string file = authoring::BuildSpr(TwoFrames());
  // Both edits are needed: with this claim alone the load would succeed whether or not the library
  // believed it.
  file[16] = 1;
  file[4] = 9;  // and damaged
  EXPECT_EQ(Load("a.spr", file, false).result, kSprErrDamaged);
}

TEST(SprInit, RefusesOtherVersionsAndFormatsThatDoNotFit) {
  // Red has 8 - 3 = 5 bits from bit 11, green 8 - 2 = 6 from bit 5 and blue 5 from bit 0, which
  // fills 16 bits exactly.
  const SprFormat good{0, 11, 3, 5, 2, 0, 3};
  EXPECT_EQ(Spr_Init(kSprLibVersion, &good, 0), kSprOk);
  EXPECT_EQ(Spr_Init(20000, &good, 0), kSprErrArgument);
  EXPECT_EQ(Spr_Init(kSprLibVersion, nullptr, 0), kSprErrArgument);
  // Each row breaks one rule. Red of 5 bits at 12 would reach bit 16; at 10 it shares bit 10 with
  // green, which spans 5 to 10; dropping all 8 bits leaves a channel with none.
  const SprFormat bad[] = {
      {3, 11, 3, 5, 2, 0, 3},  // unknown code
      {0, 12, 3, 5, 2, 0, 3},  // red past bit 15
      {0, 10, 3, 5, 2, 0, 3},  // red over green
      {2, 16, 8, 8, 0, 0, 0},  // a channel of no bits
  };
  for (const SprFormat& f : bad) EXPECT_EQ(Spr_Init(kSprLibVersion, &f, 0), kSprErrArgument);
  EXPECT_EQ(Spr_FileFonction(nullptr, &MemoryFiles::Read, &MemoryFiles::Close, nullptr),
            kSprErrArgument);
  // The first Spr_Init above succeeded, so the library is released here and not left running for
  // the next test.
  Spr_Release();
}

TEST(SprInit, NothingLoadsBeforeTheFileCallbacksAreGiven) {
  // Callbacks given by an earlier test in the same process would otherwise still be in place and
  // change the answer.
  Spr_Release();
  std::vector<uint8_t> buffer(64);
  EXPECT_EQ(Spr_Load("a.spr", buffer.data(), 64), kSprErrNotReady);
}

}  // namespace
