// The sample game's comic strip played headless by recorded input: a click on the strip pinned
// in the keeper's room opens it, its timed panels play, a click moves on from the panel that
// waits, the spoken last panel ends it; the room logs "ComicsEnd" and nothing is logged as an
// error.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/GameChild.h"
#include "core/HeadlessEngineFixture.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/DemoRecording.h"
#include "game/GameCore.h"
#include "game/screens/ComicsScreen.h"
#include "game/screens/JournalScreen.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace {

using namespace Vorngen;

class DemoComics : public demotest::SoundDemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    demotest::DemoRecording::Declare(root, "BD.rec");
  }
  // The recording of left clicks at (x, y) in game pixels, each pressed at its time and released
  // 100 ms later, the mouse moved by differences from the first.
  void WriteClicks(const std::vector<std::pair<int, int>>& at, const std::vector<uint32_t>& times,
                   uint32_t end) {
    demotest::DemoRecording recording(at.front().first, at.front().second);
    for (size_t i = 0; i < at.size(); ++i)
      recording.Click(at[i].first, at[i].second, times[i] - 100, 100);
    recording.End(end);
    recording.Write(dir, "BD.rec");
    InputState.mouseX = at.front().first;
    InputState.mouseY = at.front().second;
  }
};

TEST_F(DemoComics, TheKeepersStripPlaysToItsEndFromTheRoom) {
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  LeaveTheMainMenu(clock);
  for (int i = 0; i < 30; ++i) Pass();
  ASSERT_EQ(
      core->GetScriptManager().DoString("SetStateLevel(\"Demo\", \"Phare\", \"Salle\", \"\")"), 0);
  for (int i = 0; i < 10; ++i) Pass();
  ASSERT_STREQ(core->GetCurSceneName(), "Salle");
  // The strip on the wall; after the two timed panels, a click on the one that waits.
  const uint32_t end = 18000;
  WriteClicks({{325, 145}, {320, 240}}, {200, 10500}, end);
  ASSERT_EQ(demotest::DemoRecording::Play("BD.rec"), 0);
  bool opened = false;
  for (uint32_t t = 0; t < end + 1000; t += 40) {
    Pass();
    CScriptedObject* module = core->GetActiveModule();
    if (module && module->GetTypeName() == "Comics") opened = true;
  }
  EXPECT_TRUE(opened);
  EXPECT_EQ(core->GetActiveModule(), nullptr);
  EXPECT_STREQ(core->GetCurSceneName(), "Salle");
  {
    coretest::CExitRecorder exit;
    ASSERT_EQ(core->GetScriptManager().DoString("ExitGame()"), 0);
    for (int pass = 0; pass < 100 && exit.code() == -1; ++pass) Pass();
    EXPECT_EQ(exit.code(), 0);
  }
  DestroyEngine();
  const std::string log = Log();
  EXPECT_TRUE(
      InOrder(log, {"Salle : la bande dessinee du gardien", "BD : fin de Scp\\Bd\\Gardien.scp",
                    "Salle : bande dessinee lue (Scp\\Bd\\Gardien.scp)"}))
      << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

// The keeper's strip noted in the journal at the entrance opens from the journal with its four
// panels, the first one showing.
TEST_F(DemoComics, TheStripOpenedFromTheJournalHasItsPanels) {
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  LeaveTheMainMenu(clock);
  ASSERT_EQ(
      core->GetScriptManager().DoString("SetStateLevel(\"Demo\", \"Phare\", \"Entree\", \"\")"), 0);
  for (int i = 0; i < 10; ++i) Pass();
  ASSERT_STREQ(core->GetCurSceneName(), "Entree");
  ASSERT_EQ(core->GetScriptManager().DoString("StartPuzzle(\"Journal\")"), 0);
  for (int i = 0; i < 5; ++i) Pass();
  auto* journal = dynamic_cast<CJournalInterface*>(core->GetCurInterface());
  ASSERT_NE(journal, nullptr) << Log();
  CLayoutCell* strip = nullptr;
  for (int k = 0; k < 2; ++k)
    for (CLayoutCell* cell : journal->GetColumn(k)->GetChildren())
      if (cell->m_name.rfind("JournalWCom", 0) == 0) strip = cell;
  ASSERT_NE(strip, nullptr) << "no comic entry on the journal's spread";
  journal->OnItemEvent(strip, kItemEventClic, 1);
  for (int i = 0; i < 5; ++i) Pass();
  auto* comics = dynamic_cast<CComicsInterface*>(core->GetCurInterface());
  ASSERT_NE(comics, nullptr) << Log();
  ASSERT_NE(comics->GetStrip(), nullptr) << Log();
  EXPECT_EQ(comics->GetStrip()->m_frameCount, 4);
  EXPECT_EQ(comics->GetCurrentPanel(), 0);
  EXPECT_TRUE(comics->IsRunning());
  DestroyEngine();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

}  // namespace
