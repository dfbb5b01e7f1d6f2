// Scene ambience: reading, names in lower case by the code page, chances and periods under the
// program's random sequence, and one owner per sound between a decor and its scene.
#include <gtest/gtest.h>

#include "WorldFixtures.h"
#include "host/Random.h"

namespace {

using namespace worldtest;
using authoring::AmbientSoundContent;

// Writes small ambience blocks, reads them back and drives Start, Update and Stop against a
// recording sound player, then judges the result by the text entries left in the core's journal.
// Seeding the program's generator makes the draws repeatable, and time is the plain number handed
// to Update. A static registry tracks which ambience governs a started sound, so with shared names
// the order in which ambiences start and stop matters.
class Ambience : public WorldTest {
 protected:
  // An ambience read from a block of those sounds.
  std::unique_ptr<CSceneAmbience> Read(const std::vector<AmbientSoundContent>& sounds) {
    // Gives a fresh name per call, so that two ambiences alive in one test do not share a file.
    static int n = 0;
    const std::string name = "amb\\" + std::to_string(++n) + ".bin";
    EXPECT_TRUE(files.Add(name, authoring::WriteAmbienceBlock(sounds)));
    FileHandle file = 0;
    EXPECT_TRUE(core->GetFileManager().Open(file, name.c_str(), "rb"));
    auto ambience = std::make_unique<CSceneAmbience>();
    EXPECT_TRUE(ambience->Read(file));
    core->GetFileManager().Close(file);
    return ambience;
  }
  // How many of the updates at 0, step, 2 step ... play the sound.
  int Plays(CSceneAmbience& ambience, int updates, int step) {
    core->journal.clear();
    for (int i = 0; i < updates; ++i) ambience.Update(&sounds, i * step);
    int plays = 0;
    for (const std::string& entry : core->journal) plays += entry.rfind("play ", 0) == 0;
    return plays;
  }

  RecordingSounds sounds;
};

TEST_F(Ambience, NamesAreLowerCasedThroughTheCodePageAndFieldsKept) {
  auto ambience = Read({{"\xC9T\xC9.WAV", 40, -30, 2, 55, 3}, {"b.wav"}});
  ASSERT_EQ(ambience->GetSounds().size(), 2u);
  const AmbientSound& first = ambience->GetSounds().at(0);
  EXPECT_EQ(first.name, "\xE9t\xE9.wav");
  EXPECT_EQ(first.volume, 40);
  EXPECT_EQ(first.panning, -30);
  EXPECT_EQ(first.pitch, 2);
  EXPECT_EQ(first.chance, 55);
  EXPECT_EQ(first.period, 3);
  EXPECT_EQ(ambience->GetSounds().at(1).chance, 100);
}

TEST_F(Ambience, CutBlocksFailAndLeaveTheAmbienceEmpty) {
  const std::string block = authoring::WriteAmbienceBlock({{"a.wav"}, {"b.wav"}});
  // Tries each shorter length from 0 up. A cut inside the second sound must also discard the
  // first, which was read whole.
  for (size_t n = 0; n < block.size(); ++n) {
    ASSERT_TRUE(files.Add("amb\\cut.bin", block.substr(0, n)));
    FileHandle file = 0;
    ASSERT_TRUE(core->GetFileManager().Open(file, "amb\\cut.bin", "rb"));
    CSceneAmbience ambience;
    EXPECT_FALSE(ambience.Read(file)) << n;
    EXPECT_TRUE(ambience.GetSounds().empty());
    core->GetFileManager().Close(file);
  }
}

TEST_F(Ambience, EmptyAmbienceDoesNothing) {
  auto ambience = Read({});
  core->journal.clear();
  ambience->Start(&sounds);
  ambience->Update(&sounds, 0);
  ambience->Stop(&sounds);
  EXPECT_TRUE(core->journal.empty());
  EXPECT_EQ(CAmbienceRegistry::Size(), 0u);
}

TEST_F(Ambience, ChancesAndPeriodsFollowTheRandomSequence) {
  // A draw of 0 to 100 plays when it is at most the chance: 100 plays at each draw, 0 about once
  // in 101, -1 never. With period 3 and steps of 500 ms a wait runs from 0 to 3000 and the next
  // starts at 3500, so one update in seven draws, 57 in 400. The case of 31 updates 100 ms apart
  // reaches 3000 at its last one and draws once.
  const struct {
    int32_t chance;
    int32_t period;
    int updates;
    int step;
  } cases[] = {{100, 0, 10, 20},  {0, 0, 2020, 20},  {30, 0, 1010, 20},
               {50, 3, 400, 500}, {100, 3, 31, 100}, {-1, 0, 500, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chance << " " << c.period);
    auto ambience = Read({{"a.wav", 100, 0, 0, c.chance, c.period}});
    ambience->Start(&sounds);
    // Seeded after Start, so that the draws compared begin with the updates.
    host::Srand(1234);
    const int plays = Plays(*ambience, c.updates, c.step);
    // The same draws, made here: rand() % 101 <= chance once per trigger time.
    host::Srand(1234);
    int expected = 0;
    int32_t last = -1;
    for (int i = 0; i < c.updates; ++i) {
      const int32_t now = i * c.step;
      if (last == -1) last = now;
      if (now - last < c.period * 1000) continue;
      expected += host::Rand() % 101 <= c.chance;
      last = -1;
    }
    EXPECT_EQ(plays, expected);
    ambience->Stop(&sounds);
  }
}

TEST_F(Ambience, ChanceZeroPlaysAboutOnceInAHundredAndOneAndPeriodsAreMet) {
  auto rare = Read({{"a.wav", 100, 0, 0, 0, 0}});
  rare->Start(&sounds);
  host::Srand(99);
  // 10100 updates at 1 in 101 give about 100 plays; the bounds leave room for the spread.
  const int plays = Plays(*rare, 10100, 20);
  EXPECT_GT(plays, 60);
  EXPECT_LT(plays, 140);
  rare->Stop(&sounds);

  // Period 3: the wait starts at the first silent frame, then 3000 ms pass before the draw.
  auto slow = Read({{"b.wav", 100, 0, 0, 100, 3}});
  slow->Start(&sounds);
  core->journal.clear();
  slow->Update(&sounds, 1000);
  slow->Update(&sounds, 3999);
  EXPECT_TRUE(core->journal.empty());
  slow->Update(&sounds, 4000);
  EXPECT_TRUE(Has("play b.wav 1 0"));
  core->journal.clear();
  sounds.playing.insert("b.wav");
  // A sound that is playing does not start the wait: begun at 9000 it would end at 12000, and the
  // update at 12499 would play. It starts at 9500 and ends at 12500.
  slow->Update(&sounds, 9000);
  sounds.playing.clear();
  slow->Update(&sounds, 9500);
  slow->Update(&sounds, 12499);
  EXPECT_TRUE(core->journal.empty());
  slow->Update(&sounds, 12500);
  EXPECT_TRUE(Has("play b.wav 1 0"));
  // Chance 100 and period 0 loops at once.
  auto loop = Read({{"c.wav", 100, 0, 0, 100, 0}});
  loop->Start(&sounds);
  loop->Update(&sounds, 0);
  EXPECT_TRUE(Has("play c.wav -1 1"));
  loop->Stop(&sounds);
  slow->Stop(&sounds);
}

TEST_F(Ambience, SharedSoundsAreGovernedByTheLatestOwnerAndKeptByTheirMaker) {
  // The two spellings of the name meet as one sound, because Read lowers their case.
  auto decor = Read({{"Vent.wav", 100, 0, 0, 100, 0}});
  auto scene = Read({{"vent.wav", 50, 0, 0, 100, 7}, {"pluie.wav", 100, 0, 0, 100, 0}});
  decor->Start(&sounds);
  scene->Start(&sounds);
  EXPECT_EQ(CAmbienceRegistry::Top("vent.wav"), scene.get());
  core->journal.clear();
  decor->Update(&sounds, 0);
  EXPECT_FALSE(Has("play vent.wav -1 1"));  // the scene owns it now
  scene->Update(&sounds, 0);
  EXPECT_FALSE(Has("play vent.wav 1 0"));  // the scene's period of 7 s runs
  EXPECT_TRUE(Has("play pluie.wav -1 1"));
  core->journal.clear();
  // Stop hands the shared sound back to the decor, which then loops it again by its own chance and
  // period.
  scene->Stop(&sounds);
  EXPECT_TRUE(Has("destroy pluie.wav"));
  EXPECT_FALSE(Has("destroy vent.wav"));  // made by the decor's ambience
  EXPECT_EQ(CAmbienceRegistry::Top("vent.wav"), decor.get());
  EXPECT_FALSE(CAmbienceRegistry::Has("pluie.wav"));
  decor->Update(&sounds, 100);
  EXPECT_TRUE(Has("play vent.wav -1 1"));
  decor->Stop(&sounds);
  EXPECT_TRUE(Has("destroy vent.wav"));
  EXPECT_EQ(CAmbienceRegistry::Size(), 0u);
}

TEST_F(Ambience, DeletedAmbienceLeavesTheRegistry) {
  auto ambience = Read({{"a.wav"}});
  ambience->Start(&sounds);
  EXPECT_TRUE(CAmbienceRegistry::Has("a.wav"));
  // Deleted without a Stop: the destructor itself must take the name out, or the registry would
  // keep a pointer to a dead ambience.
  ambience.reset();
  EXPECT_FALSE(CAmbienceRegistry::Has("a.wav"));
}

}  // namespace
