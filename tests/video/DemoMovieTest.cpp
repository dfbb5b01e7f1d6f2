// The demo's movie as a new game starts it: on the generated data root with the movie, headless
// on the stepped audio device, the movie plays over the panorama with its subtitles and ends with
// "End".
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/DemoMovieWriter.h"
#include "core/HeadlessEngineFixture.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectInput.h"
#include "display/DirectX.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "engine/VideoLink.h"
#include "game/GameCore.h"
#include "host/MemoryDisplay.h"
#include "image/PixelFormat.h"
#include "platform/Task.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"
#include "support/TempDir.h"
#include "ui/LayoutCell.h"
#include "ui/Menu.h"
#include "ui/MsgBox.h"
#include "ui/Page.h"
#include "ui/items/ButtonItem.h"
#include "ui/items/InputItems.h"
#include "ui/items/TxtItem.h"
#include "video/HnmMovie.h"
#include "video/VideoItem.h"

namespace {

using namespace Vorngen;

class DemoMovie : public coretest::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    ASSERT_TRUE(authoring::WriteDemoMovie(root));
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {}));
  }
  // One scheduler pass a frame period later, with that period's sound mixed.
  void Pass() {
    clock.Advance(40);
    audio.Step(48000 / 25);
    RunTaskPass();
  }
  // Pixels of the back buffer's rectangle that are not black.
  int Ink(int left, int top, int right, int bottom) {
    BackBufferSurface.LockWithFlags(CImage::kLockRead, 0);
    int ink = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const uint8_t* p = BackBufferSurface.Row(y) + x * BackBufferSurface.BytesPerPixel();
        ink += (p[0] | p[1]) != 0;
      }
    BackBufferSurface.flags &= CImage::kUnlockMask;
    BackBufferSurface.Unlock();
    return ink;
  }

  void TearDown() override {
    if (CCore::PeekInstance()) DestroyEngine();  // a test that stopped early
    HeadlessEngineTest::TearDown();
  }
  // The main menu's new game, at once (the logos skipped): its button's handler leaves the menu
  // for the panorama and starts the movie.
  void StartANewGame() {
    auto* game = CGameCore::Get();
    ASSERT_NE(game, nullptr);
    game->SetIntroVideosLeft(-1);
    for (int pass = 0; pass < 100 && !ShownMainMenu(); ++pass) Pass();
    ASSERT_NE(ShownMainMenu(), nullptr) << Log();
    ASSERT_EQ(
        game->GetScriptManager().DoString("MENUSINTERFACE2.ActionNotify(\"Jouer\", \"Clic\")"), 0);
  }
  // Passes until the new game's movie has played and its item is gone, the menu kept down; each
  // new frame (frame 0 is presented in the sound's pre-roll: they are counted from the first
  // buffer played on) is handed to the check. The frames shown.
  int PlayMovie(const std::function<void(CVideoItem&, CMovie&)>& check = {}) {
    CCore* core = CCore::GetInstance();
    int frames = 0, lastFrame = -1;
    bool sawVideo = false;
    for (int pass = 0; pass < 200; ++pass) {
      Pass();
      auto* item = dynamic_cast<CVideoItem*>(core->GetVideoItem());
      if (!item) {
        if (sawVideo) break;
        continue;
      }
      sawVideo = true;
      EXPECT_FALSE(core->IsMenuDisplayed());
      CMovie* movie = item->GetMovie();
      EXPECT_NE(movie, nullptr);
      if (movie && movie->GetCurrentFrame() != lastFrame && movie->GetCurrentFrame() > 1) {
        lastFrame = movie->GetCurrentFrame();
        ++frames;
        if (check) check(*item, *movie);
      }
    }
    EXPECT_TRUE(sawVideo);
    return frames;
  }
  // The mouse on a pixel of the game screen, the left button pressed and released.
  void Click(int x, int y) {
    InputState.mouseX = x;
    InputState.mouseY = y;
    Pass();
    display->SetMouseButton(0, true);
    Pass();
    Pass();
    display->SetMouseButton(0, false);
    Pass();
    Pass();
  }

  testsupport::FakeClock clock;
  testsupport::SteppedAudio audio{48000};
};

TEST_F(DemoMovie, PlaysOnANewGameWithItsSubtitlesThenEnds) {
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  StartANewGame();
  int subtitled = 0;
  const int frames = PlayMovie([&](CVideoItem& item, CMovie& movie) {
    ASSERT_EQ(movie.GetWidth(), authoring::kDemoMovieWidth);
    // The picture centred on the 640x480 screen: (160, 120) to (479, 359), black around it.
    EXPECT_GT(Ink(160, 120, 480, 360), 320 * 240 / 2) << movie.GetCurrentFrame();
    EXPECT_EQ(Ink(0, 0, 640, 100), 0) << movie.GetCurrentFrame();
    const float t = movie.GetCurrentTime();
    if ((t > 0.3f && t < 1.3f) || (t > 1.7f && t < 2.7f)) {
      ASSERT_NE(item.GetSubtitleText(), nullptr);
      const std::string text = item.GetSubtitleText()->GetText();
      EXPECT_TRUE(text == "Le soleil se couche sur le phare." || text == "La nuit tombe.")
          << t << ": " << text;
      ++subtitled;
      // The white text is drawn over the movie near the bottom of the screen.
      EXPECT_GT(Ink(0, 360, 640, 460), 0) << t;
    }
  });
  EXPECT_GT(frames, 50);
  EXPECT_GT(subtitled, 30);
  EXPECT_EQ(core->GetVideoItem(), nullptr);  // "End" sent and the item deleted
  EXPECT_FALSE(core->IsVideoPlaying());
  DestroyEngine();
}

// When the movie ends the quay, where a new game starts, is current; the engine's menu, shown by
// the main script's ShowMenu(), has its main page: its button drawn over the menu's picture, a key
// typed into its list shown beside it, and a click on the button logged by the page's script,
// which leaves the menu for the panorama; a message box then shows its picture and buttons.
TEST_F(DemoMovie, AfterTheMovieTheEnginesMenuPageListAndButtonAnswer) {
  ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  StartANewGame();
  InputState.mouseX = InputState.mouseY = 0;
  EXPECT_GT(PlayMovie(), 50);
  for (int pass = 0; pass < 3; ++pass) Pass();
  EXPECT_STREQ(core->GetCurSceneName(), "Quai");
  ASSERT_EQ(core->GetScriptManager().DoString("ShowMenu()"), 0);
  for (int pass = 0; pass < 3; ++pass) Pass();
  CPage* page = MainMenuPage();
  ASSERT_NE(page, nullptr) << Log();
  CItem* button = page->FindItemPtr("Jouer");
  auto* list = dynamic_cast<CListBoxItem*>(page->FindItemPtr("Lieux"));
  auto* choice = dynamic_cast<CTxtItem*>(page->FindItemPtr("Choix"));
  ASSERT_TRUE(button && list && choice) << Log();
  EXPECT_EQ(button->GetKind(), kItemButton);
  EXPECT_STREQ(choice->GetText(), "Choix : La lanterne");

  // The button's first frame inside its border, the menu's picture beside it.
  ASSERT_NE(static_cast<CButtonItem*>(button)->GetSprite(), nullptr);
  const SpriteZone zone = static_cast<CButtonItem*>(button)->GetSprite()->GetZone();
  EXPECT_EQ(zone.w, authoring::kDemoButtonWidth);
  EXPECT_EQ(zone.h, authoring::kDemoButtonHeight);
  const int middle = zone.y + zone.h / 2;
  EXPECT_TRUE(PixelIs(zone.x + 5, middle, authoring::kDemoButtonColors[0]));
  EXPECT_FALSE(PixelIs(zone.x - 5, middle, authoring::kDemoButtonColors[0]));

  // Down typed into the list, which has the keys: its next line is chosen and shown.
  EXPECT_TRUE(list->IsFocused());
  display->PressKey(208);
  Pass();
  display->ReleaseKey(208);
  Pass();
  Pass();
  EXPECT_EQ(list->GetPos(), 1);
  EXPECT_STREQ(choice->GetText(), "Choix : La salle");

  Click(zone.x + zone.w / 2, middle);
  EXPECT_FALSE(core->IsMenuDisplayed());
  EXPECT_STREQ(core->GetCurSceneName(), "Quai");

  ASSERT_EQ(core->GetScriptManager().DoString("ShowMessageHBox(1, nil, 4, 1, 1)"), 0);
  Pass();
  ASSERT_NE(CMsgBox::GetBoxCell(), nullptr);
  ASSERT_NE(CMsgBox::GetButton(1), nullptr);
  ASSERT_NE(CMsgBox::GetButton(2), nullptr);
  const CCompositeCell* box = CMsgBox::GetBoxCell();  // its picture inside its border
  EXPECT_TRUE(PixelIs(static_cast<int>(box->m_x * 640) + 6, static_cast<int>(box->m_y * 480) + 6,
                      0xFFE8DCB0u))
      << box->m_x << " " << box->m_y << " " << box->m_width << " " << box->m_height;
  DestroyEngine();
  const std::string log = Log();
  EXPECT_NE(log.find(authoring::kDemoMenuPlayLog), std::string::npos) << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

}  // namespace
