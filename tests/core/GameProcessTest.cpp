// The game's executable started as a player starts it, headless, on the demo data root: what
// it leaves on stderr, and a second game started on the same data root.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "GameExecutable.h"
#include "HeadlessEngineFixture.h"

namespace {

using coretest::Environment;
using coretest::StartGameExecutable;
using coretest::WaitUntil;

constexpr int kTermStatus = 128 + SIGTERM;
constexpr int kKillStatus = 128 + SIGKILL;
constexpr int kStartMs = 120000;

class GameProcess : public coretest::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
    ASSERT_TRUE(coretest::PlaceGameExecutable(exe));
  }
  // Started with the headless drivers unless the environment names others; the log of an
  // earlier start removed first.
  std::unique_ptr<testsupport::ChildProcess> Start(Environment environment = {}) {
    environment.insert(environment.begin(),
                       {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
    std::filesystem::remove(dir.Path() / "bin" / "report.log");
    return StartGameExecutable(exe, environment);
  }
  bool Created() const {
    return WaitUntil([&] { return Log().find("Moteur créé") != std::string::npos; }, kStartMs);
  }
  static const std::vector<std::string>& ShutdownLines() {
    static const std::vector<std::string> lines = {"Moteur créé", "Modules fermés",
                                                   "Niveaux détruits", "Moteur détruit"};
    return lines;
  }
};

// Without a sound device (a driver that is missing, or ALSA on a device that does not exist)
// the game plays silently: the reasons and ALSA's own complaints go to the debug log, stderr
// stays empty.
TEST_F(GameProcess, WithoutASoundDeviceStderrStaysEmptyAndTheLogTellsWhy) {
  struct Case {
    const char* what;
    Environment environment;
  } cases[] = {
      {"a driver SDL lacks", {{"SDL_AUDIODRIVER", "nosuchdriver"}}},
      {"ALSA on a missing device", {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "nosuchcard"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto game = Start(c.environment);
    ASSERT_TRUE(Created()) << game->Errors();
    game->Signal(SIGTERM);
    EXPECT_EQ(game->Wait(60000), kTermStatus) << game->Errors();
    EXPECT_EQ(game->Errors(), "");
    const std::string log = Log();
    EXPECT_NE(log.find("Audio: no sound device could be opened; sound plays silently"),
              std::string::npos)
        << log;
    EXPECT_TRUE(InOrder(log, ShutdownLines())) << log;
  }
}

// One game at a time on a data root: a second start is refused, naming the profiles' folder,
// before it writes anything (the first game's log goes on whole); the first game's end, and
// the kernel when a game is killed, let the next one start.
TEST_F(GameProcess, ASecondGameOnTheSameDataRootIsRefusedUntilTheFirstEnds) {
  const std::string users = (dir.Path() / "Users").string();
  auto first = Start();
  ASSERT_TRUE(Created()) << first->Errors();
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir.Path() / "Users" / "Profile1"); },
                        kStartMs));
  const std::string firstLog = Log();

  auto second =
      StartGameExecutable(exe, {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}});
  EXPECT_EQ(second->Wait(kStartMs), 1);
  EXPECT_EQ(second->Errors().rfind("ombra: " + users + ": déjà utilisé par le jeu lancé", 0), 0u)
      << second->Errors();
  EXPECT_EQ(Log().compare(0, firstLog.size(), firstLog), 0) << "the first game's log kept";

  first->Signal(SIGTERM);
  EXPECT_EQ(first->Wait(60000), kTermStatus) << first->Errors();
  EXPECT_TRUE(InOrder(Log(), ShutdownLines())) << Log();

  auto third = Start();
  ASSERT_TRUE(Created()) << third->Errors();
  third->Signal(SIGKILL);
  EXPECT_EQ(third->Wait(60000), kKillStatus);

  auto fourth = Start();
  ASSERT_TRUE(Created()) << "a killed game's lock stays behind: " << fourth->Errors();
  fourth->Signal(SIGTERM);
  EXPECT_EQ(fourth->Wait(60000), kTermStatus) << fourth->Errors();
}

}  // namespace
