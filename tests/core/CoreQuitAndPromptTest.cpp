// The quit key, the disc prompt and the display restore after a lost full-screen display.
#include <gtest/gtest.h>

#include "CoreFakes.h"
#include "core/files/FileManager.h"
#include "display/DirectX.h"
#include "host/MemoryDisplay.h"
#include "platform/Application.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectInput.h"
#include "display/InputState.h"
#include "display/KeyNames.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

namespace {

using namespace coretest;

int g_exitCode = -1;
void RecordExit(int code) { g_exitCode = code; }

class CoreQuitAndPrompt : public CoreTest {
 protected:
  CoreQuitAndPrompt() {
    ResetInputForTest();
    g_exitCode = -1;
    m_previousExit = SetExitFunction(&RecordExit);
  }
  ~CoreQuitAndPrompt() override {
    SetExitFunction(m_previousExit);
    ResetInputForTest();
  }

 private:
  ExitFunction m_previousExit;
};

TEST_F(CoreQuitAndPrompt, AltF4EndsTheProgramAndF4AloneDoesNot) {
  struct Case {
    bool alt;
    int released;
    int exitCode;
  };
  const Case cases[] = {{false, 62, -1}, {true, 61, -1}, {true, 62, 0}};
  for (const Case& c : cases) {
    g_exitCode = -1;
    ResetInputForTest();
    if (c.alt) InputState.keys[KeyCodeOf(122)] = 1;
    InputState.lastKey = KeyCodeOf(c.released);
    CCore::QuitKeyCallback();
    EXPECT_EQ(g_exitCode, c.exitCode) << c.alt << " " << c.released;
  }
}

TEST_F(CoreQuitAndPrompt, DeveloperModeNeverPrompts) {
  core->SetDevMode(true);
  core->mediaDrive = 5;
  EXPECT_FALSE(CCore::OnMediaMissing(1, core));
  EXPECT_FALSE(Logged("find disc 2"));
}

TEST_F(CoreQuitAndPrompt, DriveFoundAtOnceIsRecorded) {
  core->mediaDrive = 4;
  EXPECT_TRUE(CCore::OnMediaMissing(1, core));
  EXPECT_TRUE(Logged("find disc 2"));
  EXPECT_EQ(core->GetFileManager().GetDiscDrive(1), 4);
}

TEST_F(CoreQuitAndPrompt, PromptWithoutWindowOrAnswerGivesUp) {
  // Headless, the box answers Cancel: the game is asked to exit and the file is not found.
  testsupport::LogCapture log;
  EXPECT_FALSE(CCore::OnMediaMissing(2, core));
  EXPECT_EQ(core->GetFileManager().GetDiscDrive(2), kNoDrive);
  // A later prompt is not blocked by the one that gave up.
  core->mediaDrive = 6;
  EXPECT_TRUE(CCore::OnMediaMissing(2, core));
  EXPECT_EQ(core->GetFileManager().GetDiscDrive(2), 6);
}

TEST_F(CoreQuitAndPrompt, ClosingTheWindowCancelsTheWindowedPrompt) {
  auto memory = std::make_unique<host::CMemoryDisplay>();
  host::CMemoryDisplay* display = memory.get();
  std::unique_ptr<host::CHostDisplay> previous = host::SetDisplay(std::move(memory));
  testsupport::FakeClock clock;  // the prompt's pauses are not slept
  ASSERT_TRUE(core->CreateWindow());
  int asked = 0;
  core->findDrive = [&](int) {
    if (++asked == 2) display->PostEvent(host::WindowEventKind::Quit);  // the user closes it
    return asked >= 5 ? 7 : 0;  // a prompt that does not listen to the window ends here
  };
  EXPECT_FALSE(CCore::OnMediaMissing(1, core));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(core->GetFileManager().GetDiscDrive(1), kNoDrive);
  EXPECT_TRUE(core->GetWindow().quitPosted);  // the dispatch task ends the program next

  // A later prompt is not blocked by the cancelled one: it waits for its disc.
  core->GetWindow().quitPosted = false;
  asked = 0;
  core->findDrive = [&](int) { return ++asked >= 3 ? 6 : 0; };
  EXPECT_TRUE(CCore::OnMediaMissing(1, core));
  EXPECT_EQ(core->GetFileManager().GetDiscDrive(1), 6);

  core->GetWindow().Close();
  DispatchTask().Stop();
  ReleaseDirectXObjects();
  SetActivationCallback(CWindowCallbackPtr());
  host::SetDisplay(std::move(previous));
}

TEST_F(CoreQuitAndPrompt, LostFullScreenDisplayQueuesOneResetThatKeepsTheWindow) {
  core->SetFullScreen(true);
  core->DisplayRestoreCallback();  // the window cannot render: it was never opened
  EXPECT_EQ(core->GetQueuedCommandCount(), 1u);
  core->RunFrame();
  EXPECT_EQ(core->GetQueuedCommandCount(), 0u);
  EXPECT_FALSE(core->GetWindow().opened);
  core->SetFullScreen(false);
  core->DisplayRestoreCallback();
  EXPECT_EQ(core->GetQueuedCommandCount(), 0u);
}

}  // namespace
