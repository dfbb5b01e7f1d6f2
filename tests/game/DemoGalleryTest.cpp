// The sample game played headless: the quay and the burnt letter's close-up mark their media as
// seen; then by a recorded input sequence the main menu's "Bonus" opens the media gallery on
// them, a page is turned, the letter shown full size and left, and the back button leads to the
// menu again; the game ends with status 0.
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
#include "game/MainInterface.h"
#include "game/screens/BonusScreen.h"
#include "game/screens/MenuScreen.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"

namespace {

using namespace Vorngen;

using demotest::Point;

class DemoGallery : public demotest::DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    demotest::DemoRecording::Declare(root, "Galerie.rec");
  }
  CMenuInterface* Menu() const {
    auto* menu = dynamic_cast<CMenuInterface*>(CCore::GetInstance()->GetCurInterface());
    return menu && menu->IsMenuShown() ? menu : nullptr;
  }
  std::string Scene() const {
    const char* name = CCore::GetInstance()->GetCurSceneName();
    return name ? name : "";
  }
  static std::vector<std::string> ListLines(CGameCore* game) {
    std::ifstream in(game->SeenMediaFile(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static Point Centre(const CLayoutCell& cell) {
    CCore* core = CCore::GetInstance();
    return {static_cast<int>((cell.m_x + cell.m_width / 2) * core->GetGameWidth()),
            static_cast<int>((cell.m_y + cell.m_height / 2) * core->GetGameHeight())};
  }
  // Writes a sequence that clicks each point in turn, one click every `gap` ms after `start`
  // (the button pressed 200 ms after the move, released 200 ms later), and plays it.
  void PlayClicks(const std::vector<Point>& points, uint32_t start, uint32_t gap) {
    demotest::DemoRecording recording;
    recording.Clicks(points, start, gap, 200);
    recording.Write(dir, "Galerie.rec");
    InputState.mouseX = InputState.mouseY = 0;
    ASSERT_EQ(demotest::DemoRecording::Play("Galerie.rec"), 0);
  }
};

TEST_F(DemoGallery, RecordedInputPagesTheGalleryAndShowsAPictureFullSize) {
  ASSERT_TRUE(CreateEngine(exe));
  CGameCore* game = CGameCore::Get();
  game->SetIntroVideosLeft(-1);
  for (int i = 0; i < 200 && !Menu(); ++i) Pass();
  ASSERT_NE(Menu(), nullptr) << Log();
  for (int i = 0; i < 200 && game->IsTransitionRunning(); ++i) Pass();
  // The opening movie's line as the new game writes it, seen eight times with as many numbers;
  // then the quay marks its sea and the burnt letter's close-up its letter, the tenth media,
  // alone on the second page.
  for (int n = 1; n <= 8; ++n)
    game->OnCommand("MediaView",
                    ("Video Hnm\\Demo.hnm Jpg\\MV_film.jpg " + std::to_string(n)).c_str());
  game->CloseActiveModule();
  for (int i = 0; i < 5; ++i) Pass();
  ASSERT_EQ(game->GetScriptManager().DoString("SetStateLevel(\"Demo\", \"Phare\", \"Quai\", \"\")"),
            0);
  for (int i = 0; i < 40 && Scene() != "Quai"; ++i) Pass();
  ASSERT_EQ(Scene(), "Quai") << Log();
  ASSERT_EQ(game->GetScriptManager().DoString("StartPuzzle(\"ZoomPapierBrule\")"), 0);
  for (int i = 0; i < 5; ++i) Pass();
  EXPECT_EQ(Puzzle(), "ZoomPapierBrule");
  game->CloseActiveModule();
  for (int i = 0; i < 5; ++i) Pass();
  const std::vector<std::string> lines = ListLines(game);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[8], "Sound Snd\\mer.ogg Jpg\\MV_mer.jpg 3");
  EXPECT_EQ(lines[9], "Picture Jpg\\MV_lettre.jpg Jpg\\MV_lettre_v.jpg 2");
  ASSERT_NE(game->CreateModule("Menus"), nullptr);
  for (int i = 0; i < 200 && !Menu(); ++i) Pass();
  ASSERT_NE(Menu(), nullptr) << Log();
  for (int i = 0; i < 200 && game->IsTransitionRunning(); ++i) Pass();

  CLayoutCell* bonus = Menu()->GetMenuCell()->FindCell("Bonus");
  ASSERT_NE(bonus, nullptr);
  CLayoutCell* back = CMainInterface::Get()->GetHudCell("BackToGame");
  ASSERT_NE(back, nullptr);
  // The cells of a 1024 x 768 design on the 640 x 480 screen: "Next", the first thumbnail.
  const Point next{332, 434}, first{143, 72}, picture{320, 175};
  PlayClicks({Centre(*bonus), next, first, picture, Centre(*back)}, 100, 1500);
  bool started = false;
  std::vector<uint32_t> pages;
  std::string fullSize;
  size_t records = 0;
  for (int pass = 0; pass < 600; ++pass) {
    Pass();
    const bool playing = game->GetInputRecorder()->IsPlaying();
    started = started || playing;
    if (auto* gallery = dynamic_cast<CMediaViewerInterface*>(game->GetCurInterface())) {
      records = gallery->GetRecords().size();
      if (gallery->IsGridMode() && (pages.empty() || pages.back() != gallery->GetPage()))
        pages.push_back(gallery->GetPage());
      if (auto* shown = dynamic_cast<CJpegItem*>(gallery->GetFullScreenCell()->GetItem()))
        fullSize = shown->GetFileName();
    }
    if (started && !playing) break;
  }
  EXPECT_TRUE(started);
  for (int i = 0; i < 200 && !Menu(); ++i) Pass();
  EXPECT_EQ(records, 10u);
  EXPECT_EQ(pages, (std::vector<uint32_t>{0, 1})) << Log();
  EXPECT_EQ(fullSize, "Jpg\\MV_lettre.jpg");
  EXPECT_EQ(Puzzle(), "Menus");
  EXPECT_NE(Menu(), nullptr);
  {
    coretest::CExitRecorder exit;
    game->Quit();
    Pass();
    EXPECT_EQ(exit.code(), 0);
  }
  DestroyEngine();
  const std::string log = Log();
  EXPECT_TRUE(InOrder(log, {"Galerie : ouverte", "Galerie : fermee"})) << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

}  // namespace
