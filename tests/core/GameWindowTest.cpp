// On an X server (run under xvfb-run): the game, started as its executable starts it on the demo
// data root (with its start-up movie and without), meets its window as a person does. A close
// request sent as soon as the window can be found by its name ends the game in order with
// status 0, and so does the window destroyed by another client, at once or while the game runs;
// the window can be found by name only once it is mapped, since a window manager closes only
// the windows it manages. The executable itself, its window destroyed at points along its start
// and its run, ends in order with status 0 every time, X errors written and survived.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "GameExecutable.h"
#include "HeadlessEngineFixture.h"
#include "Startup.h"
#include "authoring/DemoMovieWriter.h"
#include "host/Display.h"
#include "platform/Application.h"
#include "platform/Quit.h"
#include "support/ChildProcess.h"
#include "support/XClient.h"

namespace {

using namespace Vorngen;

constexpr const char* kTitle = "Ombra";  // the demo's text 1300

class GameWindow : public coretest::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
  }
  // The game in a window of the X server, as the executable runs it.
  void RunGameOnX() {
    SetExitFunction(nullptr);
    ResetQuitForTest();
    host::SetDisplay(host::CreateSdlDisplay());
    RegisterStartupCallbacks(exe);
    char name[] = "ombra";
    char* argv[] = {name, nullptr};
    ProgramEntry(1, argv);
  }
};

TEST_F(GameWindow, ClosedOrDestroyedRightAfterStartTheGameEndsInOrder) {
  struct Case {
    const char* what;
    bool movie;
    bool destroy;
    bool running;  // sent once the engine is created and runs frames, not at once
  } cases[] = {
      {"close request", false, false, false},
      {"close request during the start-up movie", true, false, false},
      {"window destroyed", false, true, false},
      {"window destroyed while the game runs", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.movie) {
      std::string error;
      ASSERT_TRUE(authoring::WriteDemoMovie(root, &error)) << error;
    }
    std::filesystem::remove(dir.Path() / "bin" / "report.log");
    testsupport::ChildProcess game([&] { RunGameOnX(); });
    testsupport::XClient x;
    ASSERT_TRUE(x.IsOpen());
    const unsigned long window = x.WaitForWindow(kTitle, 60000);
    ASSERT_NE(window, 0u) << game.Errors();
    EXPECT_TRUE(x.IsMapped(window)) << "named before it is mapped";
    if (c.running) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (Log().find("Moteur créé") == std::string::npos &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    if (c.destroy)
      x.Destroy(window);
    else
      x.RequestClose(window);
    EXPECT_EQ(game.Wait(60000), 0) << game.Errors();
    EXPECT_EQ(game.Errors().find("Sanitizer"), std::string::npos) << game.Errors();
    EXPECT_TRUE(InOrder(Log(), {"Moteur créé", "Modules fermés", "Niveaux détruits",
                                "Items détruits", "Gestionnaires détruits", "Moteur détruit"}))
        << Log();
  }
}

TEST_F(GameWindow, TheExecutableEndsInOrderWhenAnotherClientDestroysItsWindow) {
  ASSERT_TRUE(coretest::PlaceGameExecutable(exe));
  struct Case {
    const char* what;
    const char* logged;  // destroyed once the log shows this, or at once
    int afterMs;         // and this long after
  } cases[] = {
      {"at once", nullptr, 0},
      {"while the engine is created", "Gestionnaire de font créé", 0},
      {"as the engine is created", "Moteur créé", 0},
      {"on the first frames", "Moteur créé", 100},
      {"while the game runs", "Moteur créé", 1500},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", round " << round);
      std::filesystem::remove(dir.Path() / "bin" / "report.log");
      auto game = coretest::StartGameExecutable(
          exe, {{"SDL_VIDEODRIVER", "x11"}, {"SDL_AUDIODRIVER", "dummy"}});
      testsupport::XClient x;
      ASSERT_TRUE(x.IsOpen());
      const unsigned long window = x.WaitForWindow(kTitle, 60000);
      ASSERT_NE(window, 0u) << game->Errors();
      if (c.logged) {
        ASSERT_TRUE(
            coretest::WaitUntil([&] { return Log().find(c.logged) != std::string::npos; }, 60000));
      }
      // The moment of the destruction within the run, not a wait for a condition.
      std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
      x.Destroy(window);
      EXPECT_EQ(game->Wait(60000), 0) << game->Errors();
      EXPECT_EQ(game->Errors().find("X Error of failed request"), std::string::npos)
          << "Xlib's own handler, which ends the process: " << game->Errors();
      EXPECT_TRUE(InOrder(Log(), {"Modules fermés", "Niveaux détruits", "Items détruits",
                                  "Gestionnaires détruits", "Moteur détruit"}))
          << Log();
    }
  }
}

}  // namespace
