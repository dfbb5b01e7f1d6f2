// Sprite sound sets: the level-file block and its periods, registration with the scene and the
// decor's manager, the 3D record, and the triggers by period and chance.
#include <gtest/gtest.h>

#include <cstring>

#include "SpriteFixtures.h"
#include "support/LogCapture.h"

namespace {

using namespace worldtest;
using testsupport::LogCapture;

// Fields go out in the order volume, pitch, chance, nearest and farthest distance, period, count:
// seven of four bytes, so names start at byte 28. Each name is a length and its bytes, with no
// terminator. Passing count changes only the number written, so a block can claim more names than
// it holds.
std::string Block(int32_t period, int32_t chance, const std::vector<std::string>& names,
                  std::optional<int32_t> count = std::nullopt) {
  std::string b;
  auto put = [&b](const void* p, size_t n) { b.append(static_cast<const char*>(p), n); };
  const int32_t volume = 80, pitch = -2;
  const float minD = 50.0f, maxD = 700.0f;
  put(&volume, 4);
  put(&pitch, 4);
  put(&chance, 4);
  put(&minD, 4);
  put(&maxD, 4);
  put(&period, 4);
  const int32_t n = count.value_or(static_cast<int32_t>(names.size()));
  put(&n, 4);
  for (const std::string& name : names) {
    const int32_t length = static_cast<int32_t>(name.size());
    put(&length, 4);
    b += name;
  }
  return b;
}

// The 3D link is set globally, outside the fixture, so the destructor must take it back before the
// member it points to goes away.
class SpwSoundSetTest : public WorldTest {
 protected:
  SpwSoundSetTest() { SetSpriteSound3D(&link); }
  ~SpwSoundSetTest() override { SetSpriteSound3D(nullptr); }

  // Reads a block written to a file of its own.
  bool Read(CSpwSoundSet& set, const std::string& bytes) {
    // The counter gives each block a fresh name, so a test can read several blocks without reusing
    // a file.
    const std::string name = "snd\\set" + std::to_string(m_files++) + ".bin";
    EXPECT_TRUE(files.Add(name, bytes));
    FileHandle handle = 0;
    EXPECT_TRUE(core->GetFileManager().Open(handle, name.c_str(), "rb"));
    const bool read = set.Read(handle);
    core->GetFileManager().Close(handle);
    return read;
  }
  // One update at that time, with only what it did in the journal.
  void At(CSpwSoundSet& set, uint32_t now) {
    // Clearing first means Plays() counts the latest update only, and that fixed positions such as
    // journal[2] refer to it.
    core->journal.clear();
    set.Update(sounds, C3DVector(1, 2, 3), now);
  }
  int Plays() const {
    return static_cast<int>(
        std::count_if(core->journal.begin(), core->journal.end(),
                      [](const std::string& e) { return e.rfind("play3d", 0) == 0; }));
  }

  RecordingSound3D link;
  // Its constructor writes "sounds made" to the journal, so tests that compare the whole journal
  // clear it first. IsSndPlaying() reads the playing set, and tests empty that set to make a sound
  // end.
  RecordingSounds sounds;
  int m_files = 0;
};

TEST_F(SpwSoundSetTest, FilePeriodsGivePeriodPlayOnceAndEndless) {
  // File values -2, -1 and 0 all give period 0, so only the two flags tell them apart. Other
  // values, even the negative -7, are kept as they are.
  const struct {
    int32_t file, period;
    bool playOnce, endless;
  } cases[] = {{-2, 0, false, false},
               {-1, 0, true, true},
               {0, 0, false, true},
               {5, 5, false, true},
               {-7, -7, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    CSpwSoundSet set;
    ASSERT_TRUE(Read(set, Block(c.file, 100, {"b.wav", "a.wav"})));
    EXPECT_EQ(set.GetPeriod(), c.period);
    EXPECT_EQ(set.IsPlayOnce(), c.playOnce);
    EXPECT_EQ(set.IsEndlessAllowed(), c.endless);
    EXPECT_EQ(set.GetLastTime(), CSpwSoundSet::kArmed);
    ASSERT_EQ(set.GetSoundNames().size(), 2u);
    // The block lists b.wav first, so finding a.wav at the front shows that names are kept in key
    // order, not file order.
    EXPECT_EQ(set.GetSoundNames().begin()->first, "a.wav");
  }
}

TEST_F(SpwSoundSetTest, NameCountsBeyondTheFileAndCutBlocksAreRefused) {
  LogCapture log;
  CSpwSoundSet huge;
  // One name is present but 0x40000000 are claimed. At four length bytes each that is 2^32 bytes,
  // which wraps to 0 in 32-bit arithmetic.
  EXPECT_FALSE(Read(huge, Block(0, 100, {"a.wav"}, 0x40000000)));
  EXPECT_TRUE(huge.GetSoundNames().empty());
  EXPECT_NE(log.Text().find("nombre de sons invalide"), std::string::npos);
  CSpwSoundSet negative;
  EXPECT_FALSE(Read(negative, Block(0, 100, {}, -1)));
  const std::string whole = Block(0, 100, {"a.wav", "b.wav"});
  // The cuts fall inside the volume, just before the period at byte 20, and on the last letter of
  // b.wav: the whole block is 28 + 2 * (4 + 5) = 46 bytes, cut to 45.
  for (size_t cut : {size_t(3), size_t(20), whole.size() - 1}) {
    CSpwSoundSet set;
    EXPECT_FALSE(Read(set, whole.substr(0, cut))) << cut;
  }
}

TEST_F(SpwSoundSetTest, RegisterRecordsSceneNamesAndCreatesMissingSounds) {
  CScene scene;
  // With a.wav already known to the manager, Register() may create only b.wav, yet both names must
  // reach the scene.
  sounds.sounds.insert("a.wav");
  CSpwSoundSet set;
  ASSERT_TRUE(Read(set, Block(0, 100, {"a.wav", "b.wav"})));
  core->journal.clear();
  set.Register(scene, sounds);
  EXPECT_EQ(scene.SceneSoundNames().count("a.wav"), 1u);
  EXPECT_EQ(scene.SceneSoundNames().count("b.wav"), 1u);
  EXPECT_EQ(core->journal, (Journal{"create b.wav 3"}));
  set.Init3D();
  EXPECT_TRUE(Has("init3d"));
  EXPECT_TRUE(Has("cone 0 0"));
}

TEST_F(SpwSoundSetTest, ChanceHundredPeriodFiveRepeatsFiveSecondsAfterEachEnd) {
  CSpwSoundSet set;
  ASSERT_TRUE(Read(set, Block(5, 100, {"a.wav"})));
  set.Init3D();
  // Volume and pitch are applied before the sound starts, and the update that starts it also
  // places it.
  At(set, 1000);
  EXPECT_EQ(core->journal,
            (Journal{"volume a.wav 80", "pitch a.wav -2", "play3d a.wav 1 0 @1,2,3 [50-700]",
                     "update3d a.wav @1,2,3 [50-700]"}));
  At(set, 2000);  // still playing: it follows the sprite, nothing new starts
  EXPECT_EQ(core->journal, (Journal{"update3d a.wav @1,2,3 [50-700]"}));
  sounds.playing.clear();
  At(set, 3000);  // the end is seen: the period counts from here
  // Times are in milliseconds and the period in seconds: 3000 + 5 * 1000 = 8000, so 7999 is one
  // short.
  At(set, 7999);
  EXPECT_EQ(Plays(), 0);
  At(set, 8000);
  EXPECT_EQ(Plays(), 1);
}

TEST_F(SpwSoundSetTest, PeriodZeroLoopsOneSoundWithoutEndAtFullChance) {
  CSpwSoundSet set;
  ASSERT_TRUE(Read(set, Block(0, 100, {"a.wav", "b.wav"})));
  At(set, 10);
  EXPECT_EQ(Plays(), 1);
  // Entry 2 follows volume and pitch. Either name may have been picked, so only the "-1 1" is
  // checked, where a timed set has "1 0".
  EXPECT_NE(core->journal[2].find(" -1 1 "), std::string::npos) << core->journal[2];
  for (uint32_t t = 20; t < 100; t += 10) {
    At(set, t);
    EXPECT_EQ(Plays(), 0);  // no two sounds of a set overlap
  }
}

TEST_F(SpwSoundSetTest, PeriodMinusTwoRollsAgainAsSoonAsTheSoundEnds) {
  CSpwSoundSet set;
  ASSERT_TRUE(Read(set, Block(-2, 100, {"a.wav"})));
  // Updates come one millisecond apart, so the same update that finds the sound ended must also
  // start the next one.
  for (int pass = 0; pass < 3; ++pass) {
    At(set, 100 + pass);
    ASSERT_EQ(Plays(), 1) << pass;
    EXPECT_EQ(core->journal[2], "play3d a.wav 1 0 @1,2,3 [50-700]");
    sounds.playing.clear();
  }
}

TEST_F(SpwSoundSetTest, PlayOnceSetsPlayOncePerArmingAndStaySilentAfterAFailedRoll) {
  CSpwSoundSet set;
  ASSERT_TRUE(Read(set, Block(-1, 50, {"a.wav"})));
  // At chance 50 the outcome depends on the generator, so it is seeded right before the update
  // that rolls.
  host::Srand(SeedForRoll(false));
  At(set, 100);
  EXPECT_EQ(Plays(), 0);
  for (uint32_t t = 200; t < 2000; t += 300) At(set, t);
  EXPECT_EQ(Plays(), 0);
  // The failed roll used up the arming; without this call the winning seed below would change
  // nothing.
  set.Rearm();
  host::Srand(SeedForRoll(true));
  At(set, 3000);
  EXPECT_EQ(Plays(), 1);
  sounds.playing.clear();
  At(set, 4000);
  At(set, 90000);
  EXPECT_EQ(Plays(), 0);
  // Stopping a set arms it again.
  sounds.playing.insert("a.wav");
  set.StopSounds(sounds);
  EXPECT_EQ(set.GetLastTime(), CSpwSoundSet::kArmed);
  sounds.playing.clear();
}

TEST_F(SpwSoundSetTest, ChanceZeroPlaysOnlyOnARollOfZeroAndNamelessSetsNeverPlay) {
  for (bool zero : {false, true}) {
    CSpwSoundSet set;
    ASSERT_TRUE(Read(set, Block(0, 0, {"a.wav"})));
    // A roll of 0 still passes a chance of 0, so the comparison has to include equality.
    host::Srand(SeedForRoll(zero));
    At(set, 50);
    EXPECT_EQ(Plays(), zero ? 1 : 0) << zero;
    sounds.playing.clear();
  }
  CSpwSoundSet empty;
  ASSERT_TRUE(Read(empty, Block(0, 100, {})));
  At(empty, 50);
  EXPECT_EQ(Plays(), 0);
  // A count of zero is valid, unlike -1. The set leaves the armed state even though it has no name
  // to play.
  EXPECT_EQ(empty.GetLastTime(), CSpwSoundSet::kTriggered);
}

}  // namespace
