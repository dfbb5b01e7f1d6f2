// The engine started as the game starts it: on a generated data root, headless, for a number of
// scheduler passes, then shut down; the debug log shows the banner and both orders.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/Core.h"
#include "core/files/StringManager.h"
#include "host/MemoryDisplay.h"
#include "platform/Application.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectInput.h"
#include "display/DirectX.h"
#include "platform/Task.h"
#include "support/FakeClock.h"
#include "support/TempDir.h"

namespace {

using namespace Vorngen;
using testsupport::FakeClock;
using testsupport::TempDir;

class CoreStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTaskSchedulerForTest();
    auto memory = std::make_unique<host::CMemoryDisplay>();
    display = memory.get();
    m_previous = host::SetDisplay(std::move(memory));
    root = (dir.Path() / "datas").string() + "/";
    exe = (dir.Path() / "bin").string();
    ASSERT_TRUE(authoring::WriteCoreDataRoot(root));
  }
  void TearDown() override {
    CCore::SetInstance(nullptr);
    ResetInputForTest();
    ReleaseDirectXObjects();
    SetActivationCallback(CWindowCallbackPtr());
    host::SetDisplay(std::move(m_previous));
  }
  void WriteConfig(const std::map<std::string, std::string>& options) {
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, options));
  }
  // Scheduler passes 16 ms apart: the window's dispatch task and the core's frame task.
  void RunPasses(int passes) {
    for (int i = 0; i < passes; ++i) {
      clock.Advance(16);
      RunTaskPass();
    }
  }
  std::string Log() const {
    std::ifstream in(dir.Path() / "bin" / "report.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Each piece appears, in this order.
  static ::testing::AssertionResult InOrder(const std::string& text,
                                            const std::vector<std::string>& pieces) {
    size_t at = 0;
    for (const std::string& piece : pieces) {
      size_t found = text.find(piece, at);
      if (found == std::string::npos)
        return ::testing::AssertionFailure() << "missing or out of order: " << piece;
      at = found + piece.size();
    }
    return ::testing::AssertionSuccess();
  }

  FakeClock clock;
  TempDir dir;
  std::string root, exe;
  host::CMemoryDisplay* display = nullptr;

 private:
  std::unique_ptr<host::CHostDisplay> m_previous;
};

TEST_F(CoreStartup, RunsFramesAndShutsDownInOrder) {
  WriteConfig({{"LOG", "1"}, {"bScreenResolution", "1"}});
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  ASSERT_TRUE(core->IsCreated());
  EXPECT_EQ(core->GetGameWidth(), 800);
  EXPECT_TRUE(display->IsOpen());
  int major = 0, minor = 0, patch = 0;
  core->GetGameVersion(major, minor, patch);
  EXPECT_EQ(major, 1);
  EXPECT_STREQ(core->GetStringManager().GetString(1), "Ombra");

  const int before = display->PresentCount();
  RunPasses(30);
  EXPECT_EQ(display->PresentCount() - before, 30);
  EXPECT_GT(core->GetFrameTime(), 0);

  DestroyEngine();
  EXPECT_EQ(CCore::PeekInstance(), nullptr);
  EXPECT_GE(clock.SleptMilliseconds(), 2000u);  // the start-up and exit waits, not slept

  const std::string log = Log();
  EXPECT_TRUE(
      InOrder(log, {"//=========================================//", "Ombra", "// Debugging : "}));
  EXPECT_TRUE(InOrder(log, {"Chargeurs d'items enregistrés", "Gestionnaire de fichiers créé",
                            "Gestionnaire de string créé", "Fenêtre 800x600 créée",
                            "Gestionnaire de font créé", "Son initialisé", "Sauvegardes créées",
                            "Script manager créé", "Interface créée", "Moteur créé"}));
  EXPECT_TRUE(InOrder(log, {"Moteur créé", "Modules fermés", "Niveaux détruits", "Items détruits",
                            "Menu, sauvegardes et curseurs détruits", "Gestionnaires détruits",
                            "Interfaces détruites", "Son et monde 3D détruits", "Moteur détruit"}));
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

TEST_F(CoreStartup, FlipsToSkipHoldBackPresentation) {
  WriteConfig({});
  ASSERT_TRUE(CreateEngine(exe));
  RunPasses(1);
  CCore::GetInstance()->SetFlipsToSkip(3);
  const int before = display->PresentCount();
  RunPasses(3);
  EXPECT_EQ(display->PresentCount(), before);
  EXPECT_EQ(CCore::GetInstance()->GetFlipsToSkip(), 0);
  RunPasses(1);
  EXPECT_EQ(display->PresentCount(), before + 1);
  DestroyEngine();
}

TEST_F(CoreStartup, EngineTimeStandsStillWhileInactive) {
  WriteConfig({});
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  RunPasses(5);
  display->PostEvent(host::WindowEventKind::Deactivate);
  RunPasses(1);
  const double stopped = core->GetEngineTime();
  const int frameTime = core->GetFrameTime();
  RunPasses(10);  // no frame runs, and the time does not move
  EXPECT_DOUBLE_EQ(core->GetEngineTime(), stopped);
  EXPECT_EQ(core->GetFrameTime(), frameTime);
  display->PostEvent(host::WindowEventKind::Activate);
  RunPasses(1);  // activated at this pass's time
  clock.Advance(100);
  EXPECT_NEAR(core->GetEngineTime(), stopped + 0.1, 1e-6);
  DestroyEngine();
}

TEST_F(CoreStartup, WithoutAnInstallListCreationFailsAndSaysWhy) {
  WriteConfig({{"LOG", "1"}});
  std::filesystem::remove_all(std::filesystem::path(root) / "CMN" / "CMN" / "INS");
  EXPECT_FALSE(CreateEngine(exe));
  EXPECT_FALSE(CCore::GetInstance()->IsCreated());
  DestroyEngine();
  EXPECT_NE(Log().find("Erreur( CCore \\ Create ) : Erreur création file manager !"),
            std::string::npos);
}

TEST_F(CoreStartup, LogStaysOffUnlessTheOptionIsExactlyOne) {
  WriteConfig({{"LOG", "\"1 \""}});
  ASSERT_TRUE(CreateEngine(exe));
  RunPasses(3);
  DestroyEngine();
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "bin" / "report.log"));
}

TEST_F(CoreStartup, WindowedDesktopDepthIsWrittenBack) {
  display->SetDesktopBitsPerPixel(32);
  WriteConfig({{"bUse32BitsScreen", "0"}});
  ASSERT_TRUE(CreateEngine(exe));
  EXPECT_EQ(CCore::GetInstance()->GetScreenFormat().GetId(), kFormatX8R8G8B8);
  std::string value;
  CCore::GetInstance()->GetOption("bUse32BitsScreen", value);
  EXPECT_EQ(value, "1");
  DestroyEngine();
}

int g_exitCode = -1;
void RecordExit(int code) { g_exitCode = code; }

TEST_F(CoreStartup, QuitEndsTheProgramAtTheNextDispatch) {
  WriteConfig({});
  ASSERT_TRUE(CreateEngine(exe));
  ExitFunction previous = SetExitFunction(&RecordExit);
  g_exitCode = -1;
  CCore::GetInstance()->Quit();
  EXPECT_EQ(g_exitCode, -1);
  RunPasses(1);
  EXPECT_EQ(g_exitCode, 0);
  SetExitFunction(previous);
  DestroyEngine();
}

TEST_F(CoreStartup, SecondCreationIsRefused) {
  WriteConfig({});
  ASSERT_TRUE(CreateEngine(exe));
  CoreCreateParams params;
  EXPECT_FALSE(CCore::GetInstance()->Create(params));
  EXPECT_TRUE(CCore::GetInstance()->IsCreated());
  DestroyEngine();
}

}  // namespace
