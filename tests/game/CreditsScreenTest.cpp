// The credits opened in the game: the pages its script adds, their timing after each transition,
// the score page, the keys and the button that end it, and the score file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "display/InputState.h"
#include "display/KeyNames.h"
#include "game/GameScreenFixture.h"
#include "game/MainInterface.h"
#include "game/screens/CreditsScreen.h"
#include "script/ScriptManager.h"
#include "support/FileSizeLimit.h"
#include "support/LogCapture.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/items/TxtItem.h"

namespace {

using namespace Vorngen;

class CreditsScreen : public screentest::GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    // The score page, then a page in the right column for 3 s, then one of the default time.
    AddScript("Scp\\Interface\\Credits.scp", "CREDITS",
              "SendCommandInterface(\"AddCredit\", \"Jpg\\\\score.jpg 1585 0 500\") "
              "SendCommandInterface(\"AddCredit\", \"Jpg\\\\un.jpg 23 1 3000\") "
              "SendCommandInterface(\"AddCredit\", \"Jpg\\\\deux.jpg 24 0 -1\")");
    AddScript("Scp\\Interface\\CreditsInterface.scp", "CREDITSINTERFACE");
  }
  CCreditsInterface* OpenCredits(const char* displayScore) {
    game->GetScriptManager().DoString(displayScore);
    screen = Open<CCreditsInterface>("Credits");
    return screen;
  }
  // Game time passes in frames of 100 ms.
  void Run(int ms) {
    for (int t = 0; t < ms; t += 100) {
      clock.Advance(100);
      RunTaskPass();
    }
  }
  // Runs until the page's transition has ended.
  void RunTransition() {
    for (int i = 0; i < 100 && game->IsTransitionRunning(); ++i) Run(100);
    Run(100);
  }
  std::string Picture() const {
    return screen->GetBackground() ? screen->GetBackground()->GetFileName() : "";
  }
  std::string Text() const {
    return screen->GetText() && screen->GetText()->GetText() ? screen->GetText()->GetText() : "";
  }
  void Hold(bool down) {
    display->SetMouseButton(0, down);
    Run(100);
  }

  CCreditsInterface* screen = nullptr;
};

// The pages the module script adds, in order; -1 gives the default time; a line of fewer fields
// or with a picture name longer than 63 characters is refused with a logged error.
TEST_F(CreditsScreen, AddCreditReadsItsFourFields) {
  Start();
  ASSERT_NE(OpenCredits("bDisplayScore = 1"), nullptr) << Log();
  EXPECT_EQ(Puzzle(), "Credits");
  struct Case {
    std::string line;
    bool added;
  };
  const std::string longest(63, 'p'), tooLong(64, 'p');
  for (const Case& c : {Case{"a.jpg 25", false}, Case{"", false}, Case{"a.jpg x 0 100", false},
                        Case{tooLong + " 25 0 100", false}, Case{longest + " 25 0 100", true}})
    EXPECT_EQ(screen->AddCredit(c.line.c_str()), c.added) << c.line;
  const auto& pages = screen->GetCredits();
  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pages[0].picture, "Jpg\\score.jpg");
  EXPECT_EQ(pages[0].textId, 1585);
  EXPECT_EQ(pages[1].layout, 1);
  EXPECT_EQ(pages[1].durationMs, 3000);
  EXPECT_EQ(pages[2].durationMs, 8000);
  EXPECT_EQ(pages[3].picture, longest);
  EXPECT_NE(Log().find("Erreur( CCreditsInterface \\ AddCredit )"), std::string::npos);
}

// The string of the score page is a format for one integer only: the first integer conversion
// takes the QI, "%%" is a percent sign, anything else stays as written.
TEST_F(CreditsScreen, TheScoreTextTakesOneInteger) {
  struct Case {
    const char* text;
    const char* shown;
  };
  for (const Case& c :
       {Case{"QI : %d", "QI : 57"}, Case{"%d%%", "57%"}, Case{"%5d.", "   57."},
        Case{"%-4d|", "57  |"}, Case{"%s et %d", "%s et 57"}, Case{"%d puis %d", "57 puis %d"},
        Case{"%n%p %x", "%n%p %x"}, Case{"fin %", "fin %"}, Case{"", ""}})
    EXPECT_EQ(CCreditsInterface::FormatOneInteger(c.text, 57), c.shown) << c.text;
  EXPECT_EQ(CCreditsInterface::FormatOneInteger(nullptr, 57), "");
}

// With the score shown: the score page first, with the QI, for 8000 ms after its transition
// whatever its own time, not ended by the button; then each page for its own time, where holding
// and releasing the button ends the screen.
TEST_F(CreditsScreen, WithTheScoreThePagesFollowEachOther) {
  Start();
  CMainInterface::Get()->SetQI(57);
  ASSERT_NE(OpenCredits("bDisplayScore = 1"), nullptr);
  EXPECT_FALSE(game->GetInputState().IsActive());
  Run(100);
  EXPECT_EQ(Picture(), "Jpg\\score.jpg");
  EXPECT_EQ(Text(), "Votre QI : 57 points. Bravo, gardien !");
  ASSERT_NE(screen->GetTextCell(), nullptr);
  EXPECT_FLOAT_EQ(screen->GetTextCell()->m_x, 0.1f);
  EXPECT_FLOAT_EQ(screen->GetTextCell()->m_width, 0.8f);
  RunTransition();
  Hold(true);  // the score page cannot be left
  Hold(false);
  EXPECT_FALSE(screen->IsQuitPending());
  Run(7000);
  EXPECT_EQ(Picture(), "Jpg\\score.jpg");  // 8000 ms, not its own 500
  Run(1200);
  EXPECT_EQ(Picture(), "Jpg\\un.jpg");
  EXPECT_FLOAT_EQ(screen->GetTextCell()->m_x, 0.53f);
  EXPECT_EQ(Text(), "Ombra, un jeu de d\xE9monstration");  // in code page 1252
  RunTransition();
  Run(2500);
  EXPECT_EQ(Picture(), "Jpg\\un.jpg");
  Run(700);
  EXPECT_EQ(Picture(), "Jpg\\deux.jpg");
  EXPECT_FLOAT_EQ(screen->GetTextCell()->m_x, 0.03f);
  Hold(true);
  EXPECT_TRUE(screen->IsQuitPending());
  EXPECT_EQ(Puzzle(), "Credits");  // held: it waits
  Hold(false);
  Run(100);
  EXPECT_EQ(Puzzle(), "");
  EXPECT_TRUE(game->GetInputState().IsActive());
}

// Without the score the first record is never shown and the first page shown can be ended at
// once; after the last page's time the screen closes once no quit key is held.
TEST_F(CreditsScreen, WithoutTheScoreTheFirstRecordIsSkipped) {
  Start();
  for (const char* score : {"bDisplayScore = nil", "bDisplayScore = 2"}) {
    SCOPED_TRACE(score);
    ASSERT_NE(OpenCredits(score), nullptr);
    Run(100);
    EXPECT_EQ(Picture(), "Jpg\\un.jpg");
    InputState.keys[KeyCodeOf(57)] = 1;  // Space
    Run(100);
    EXPECT_TRUE(screen->IsQuitPending());
    InputState.keys[KeyCodeOf(57)] = 0;
    Run(200);
    EXPECT_EQ(Puzzle(), "");
  }
  ASSERT_NE(OpenCredits("bDisplayScore = 0"), nullptr);
  Run(100);
  RunTransition();
  Run(8100);
  EXPECT_EQ(Picture(), "Jpg\\deux.jpg");
  RunTransition();
  InputState.keys[KeyCodeOf(1)] = 1;  // Escape, held as the last page's time runs out
  Run(8100);
  EXPECT_TRUE(screen->IsQuitPending());
  EXPECT_EQ(Puzzle(), "Credits");
  InputState.keys[KeyCodeOf(1)] = 0;
  Run(200);
  EXPECT_EQ(Puzzle(), "");
}

// "SaveScore" writes the 26-byte mark, twice as once, in the first profile's folder whatever the
// profile in play.
TEST_F(CreditsScreen, SaveScoreWritesTheMarkInTheFirstProfile) {
  Start();
  ASSERT_TRUE(game->CreateProfile("Profile2"));
  ASSERT_TRUE(game->SetProfile("Profile2"));
  ASSERT_NE(OpenCredits("bDisplayScore = 1"), nullptr);
  const std::filesystem::path file =
      std::filesystem::path(game->ProfileFolder("Profile1")) / "score.dat";
  std::string expected;
  for (char c : std::string("Orvane Feltor")) expected += std::string{c, '\0'};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Answer(screen->OnCommand("savescore", "")), "(null)");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 26u);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(game->ProfileFolder("Profile2")) /
                                       "score.dat"));
  EXPECT_EQ(Answer(screen->OnCommand("QuitCredits", "")), "(null)");
  Run(100);
  EXPECT_EQ(Puzzle(), "");
}

// On a full disk "SaveScore" answers "0" and logs why; the file is left as it was: the mark
// when it was there, none (not an empty one) when it was not.
TEST_F(CreditsScreen, SaveScoreOnAFullDiskKeepsTheFileAsItWasAndAnswersZero) {
  Start();
  ASSERT_NE(OpenCredits("bDisplayScore = 1"), nullptr);
  const std::filesystem::path folder = game->ProfileFolder("Profile1");
  const std::filesystem::path file = folder / "score.dat";
  ASSERT_EQ(Answer(screen->OnCommand("SaveScore", "")), "(null)");
  std::ifstream in(file, std::ios::binary);
  const std::string mark(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(mark.size(), 26u);
  for (const bool present : {true, false}) {
    if (!present) std::filesystem::remove(file);
    std::string answer, said;
    {
      testsupport::DebugChannelCapture log;
      testsupport::FileSizeLimit full(8);
      answer = Answer(screen->OnCommand("SaveScore", ""));
      said = log.Text();
    }
    EXPECT_EQ(answer, "0") << present;
    EXPECT_NE(said.find("SaveScore ) : écriture impossible de " + file.string() + " (" +
                        std::strerror(EFBIG) + ")"),
              std::string::npos)
        << said;
    EXPECT_EQ(std::filesystem::exists(file), present);
    if (present) {
      std::ifstream again(file, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), mark);
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
  }
}

}  // namespace
