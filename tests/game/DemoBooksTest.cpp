// The sample game's journal and ideogram book reached by a recorded input sequence in the radio
// room: the keeper's notebook on the wall opens the journal, whose pages are turned, his book of
// signs the ideogram book, turned as well; each is left by the HUD's back-to-game button, and the
// game then ends with status 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/GameChild.h"
#include "display/InputState.h"
#include "game/DemoRecording.h"
#include "game/GameScreenFixture.h"
#include "game/screens/BookPages.h"
#include "game/stores/IdeogramBook.h"
#include "game/stores/Journal.h"
#include "script/ScriptManager.h"

namespace {

using namespace Vorngen;

class DemoBooks : public screentest::GameScreenTest {
 protected:
  // A click at the point: the move there, the press and the release, from the time on.
  void Click(int x, int y, uint32_t& time) {
    recording.Click(x, y, time, 200);
    time += 1000;
  }
  // The centre of a cell of the 1024 x 768 design on the game screen.
  void ClickDesign(float x, float y, float width, float height, uint32_t& time) {
    Click(static_cast<int>(DesignX(x + width / 2) * game->GetGameWidth()),
          static_cast<int>(DesignY(y + height / 2) * game->GetGameHeight()), time);
  }

  demotest::DemoRecording recording;
};

TEST_F(DemoBooks, ARecordedSequenceOpensAndPagesThroughTheJournalAndTheBook) {
  // The sequence is listed now and written once the places are known.
  demotest::DemoRecording::Declare(root, "Livres.rec");
  Start();
  // The way down to the radio room notes its entries in the journal; the signs of the entrance
  // are learnt (the ideograms puzzle teaches them in the full game).
  for (const char* scene : {"Salle", "Escalier", "Entree", "Radio"}) {
    ASSERT_EQ(
        game->GetScriptManager().DoString(
            ("SetStateLevel(\"Demo\", \"Phare\", \"" + std::string(scene) + "\", \"\")").c_str()),
        0);
    RunPasses(clock, 3);
    ASSERT_STREQ(game->GetCurSceneName(), scene);
  }
  game->GetIdeogramBook().ResetIdeogramBook();  // as a new game does
  for (int ideogram = 0; ideogram < 7; ++ideogram) game->GetIdeogramBook().LearnIdeogram(ideogram);
  int backX, backY;
  Centre(*hud->GetHudCell("BackToGame"), backX, backY);
  uint32_t time = 100;
  Click(60, 250, time);                 // the notebook: the journal
  ClickDesign(433, 682, 28, 27, time);  // its first page
  ClickDesign(518, 682, 27, 27, time);  // the next
  ClickDesign(433, 682, 28, 27, time);  // the first again
  ClickDesign(558, 682, 27, 27, time);  // the last
  Click(backX, backY, time);            // back to the room
  Click(150, 250, time);                // the book of signs
  ClickDesign(235, 666, 28, 27, time);  // its first page
  ClickDesign(719, 666, 28, 27, time);  // the next
  Click(backX, backY, time);
  recording.End(time);
  recording.Write(dir, "Livres.rec");
  InputState.mouseX = InputState.mouseY = 0;
  ASSERT_EQ(demotest::DemoRecording::Play("Livres.rec"), 0);
  std::vector<int> journalPages, bookPages;
  for (int pass = 0; pass < 600; ++pass) {
    RunPasses(clock, 1);
    const std::string puzzle = Puzzle();
    std::vector<int>& pages = puzzle == "Journal" ? journalPages : bookPages;
    const int page = puzzle == "Journal"      ? game->GetJournal().CurrentPage()
                     : puzzle == "Ideogramme" ? game->GetIdeogramBook().CurrentPage()
                                              : 0;
    if (page && (pages.empty() || pages.back() != page)) pages.push_back(page);
  }
  EXPECT_EQ(Puzzle(), "");
  EXPECT_STREQ(game->GetCurSceneName(), "Radio");
  // Every kind of entry is in the journal, the call noted last; it opened on its last spread.
  const std::vector<CNewsEntry>& entries = game->GetJournal().Entries();
  ASSERT_EQ(entries.size(), 8u);
  for (int kind = kNewsText; kind <= kNewsSprite; ++kind)
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [kind](const CNewsEntry& e) {
      return e.kind == kind;
    })) << kind;
  EXPECT_EQ(entries.back().id, 3007);
  const int journalCount = game->GetJournal().PageCount();
  ASSERT_GE(journalCount, 2);
  EXPECT_EQ(journalPages, (std::vector<int>{journalCount, 1, 2, 1, journalCount}));
  EXPECT_EQ(bookPages, (std::vector<int>{3, 1, 2}));
  {
    coretest::CExitRecorder exit;
    game->Quit();
    RunPasses(clock, 1);
    EXPECT_EQ(exit.code(), 0);
  }
  Vorngen::DestroyEngine();
  const std::string log = Log();
  EXPECT_TRUE(InOrder(log, {"Radio : ouvre Journal", "Journal : ouvert", "Journal : ferme",
                            "Radio : ouvre Ideogramme", "Livre : ouvert", "Livre : ferme"}))
      << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
}

}  // namespace
