// The HUD's command handler: each command's effect on the HUD, the ideogram book and the
// inventory, its result text, and its malformed forms (missing parts keep their defaults, colour
// parts clamped, flags on '1' only, names in any case).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "HudTestFixture.h"
#include "authoring/OggWriter.h"
#include "authoring/WavWriter.h"
#include "game/hud/HudCells.h"
#include "game/inventory/Inventory.h"
#include "game/stores/IdeogramBook.h"
#include "ui/items/TxtItem.h"

namespace {

using namespace Vorngen;

// The id under which StartWithTexts registers "Phare". Command arguments spell it out as the
// literal "9001", so a new value here must also be put into those strings.
constexpr int kText = 9001;

// The engine is not started in SetUp: a test calls StartEngine, StartWithTexts or StartInScene
// itself, which leaves it room to add files first, as the voice test does. Commands then go
// through Run, and the other helpers read the HUD back, so a test can check the returned text and
// the visible effect separately.
class HudCommandsTest : public hudtest::HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    AddFile("Spr\\I_Atelier_sablier_fond.SPR", hudtest::Sprite(1, 105, 139, 919, 296));
    // The height of 92 enters the expected hourglass clip in the level test, where a quarter level
    // leaves 92 / 4 = 23 rows.
    AddFile("Spr\\I_Atelier_sablier_barre.SPR", hudtest::Sprite(1, 20, 92, 942, 316));
    AddFile("Spr\\I_Atelier_Altimetre_fond.SPR", hudtest::Sprite(1, 105, 139, 919, 296));
    AddFile("SPR\\I_Atelier_Altimetre_slider.SPR", hudtest::Sprite(1, 20, 6));
    AddFile("Spr\\I_Atelier_vitesse_fond.SPR", hudtest::Sprite(1, 105, 139, 919, 442));
    // The ten frames matter to the capsule speed test, which takes 9 as the last valid frame and
    // 10 as the first one refused.
    AddFile("SPR\\I_Atelier_vitesse_aiguille.SPR", hudtest::Sprite(10, 95, 120, 924, 447));
  }
  void StartWithTexts() {
    StartEngine();
    // The words are all different, so an expected line such as "Prendre Phare" shows which ids a
    // command combined.
    AddStrings({{kText, "Phare", ""},
                {742, "Pris", ""},
                {2160, "Utilise", ""},
                {2151, "Prendre", ""},
                {2157, "Inutile", ""},
                {2099, "Inconnu", ""},
                {3834, "Ideogramme", ""},
                {3848, "Nouveau", ""},
                {CIdeogramBook::GetIdeogramTextId(3), "Lune", ""},
                {CIdeogramBook::GetIdeogramTextId(4), "Soleil", ""}});
  }
  // The command's result, "(none)" for no result.
  std::string Run(const char* command, const char* args = "") {
    // A null result becomes "(none)", which keeps "no result" distinct from "0" and from an empty
    // text. The returned string is a copy, so a later command cannot change it.
    const char* result = hud->OnCommand(command, args);
    return result ? result : "(none)";
  }
  // Does not look at whether the area is active, so the text of a hidden area can be read too, as
  // after "ClearText". Null when there is no area or its item is not a text.
  CTxtItem* AreaText() const {
    CLayoutCell* area = hud->GetActiveTextArea();
    return area ? dynamic_cast<CTxtItem*>(area->GetItem()) : nullptr;
  }
  // The info line's text and colour while it is shown.
  std::optional<std::pair<std::string, uint32_t>> Info() const {
    CLayoutCell* info = hud->GetHudCell("TxtInfo");
    // A missing cell, an inactive cell and an item that is not a text all give nullopt, so one
    // comparison covers visibility, text and colour.
    auto* text = info && info->m_active ? dynamic_cast<CTxtItem*>(info->GetItem()) : nullptr;
    if (!text) return std::nullopt;
    return std::make_pair(std::string(text->GetText()), text->GetColor());
  }
  // The cell must exist, as the pointer is used without a check; a misspelt name would crash the
  // test and not fail it.
  bool Active(const char* cell) const { return hud->GetHudCell(cell)->m_active; }
  // Null when the cell's item is not a sprite. The cell itself must exist.
  CSprItem* SpriteOf(const char* cell) const {
    return dynamic_cast<CSprItem*>(hud->GetHudCell(cell)->GetItem());
  }
};

TEST_F(HudCommandsTest, NamesMatchInAnyCaseAndAnUnknownNameGivesNoResult) {
  StartEngine();
  for (const char* name : {"IsInQCM", "isinqcm", "ISINQCM"}) EXPECT_EQ(Run(name), "0") << name;
  hud->SetQcm(true);
  EXPECT_EQ(Run("isInQcm"), "1");
  EXPECT_EQ(Run("NoSuchCommand"), "(none)");
  // Called directly because Run would turn the null result into "(none)".
  EXPECT_EQ(hud->OnCommand(nullptr, ""), nullptr);
  EXPECT_EQ(Run("SetProgressBarRange", "0 100"), "(none)");
  // A null argument pointer is accepted by a command that needs no arguments. The std::string on
  // the right makes this compare characters; two char pointers would compare addresses.
  EXPECT_EQ(hud->OnCommand("IsInQCM", nullptr), std::string("1"));
}

// Id, colour parts R G B A: each missing one keeps its default (255, 255, 255, 0); a part above
// 255, or negative, is 255; reading stops at the first part that is not a number.
TEST_F(HudCommandsTest, TextAndInfoCommandsPackTheirColorPartsWithDefaults) {
  StartWithTexts();
  struct Case {
    const char* args;
    uint32_t color;
  };
  // The colour is packed as A, R, G, B from the top byte down, so "1 2 3 4" gives 0x04010203. In
  // "300 -5 10" the first two parts become FF, blue is 0A and the missing alpha stays 00. In "12 x
  // 7" red is 0C, reading stops at x, and the 7 is never used. Leading blanks and tabs between the
  // parts are skipped.
  const Case cases[] = {
      {"9001", 0x00FFFFFFu},
      {"9001 1 2 3 4", 0x04010203u},
      {"9001 300 -5 10", 0x00FFFF0Au},
      {"9001 12 x 7", 0x000CFFFFu},
      {"  9001\t0 0 0 -1", 0xFF000000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Run("DisplayText", c.args), "1");
    ASSERT_NE(AreaText(), nullptr);
    EXPECT_STREQ(AreaText()->GetText(), "Phare");
    EXPECT_EQ(AreaText()->GetColor(), c.color);
    EXPECT_EQ(AreaText()->GetJustifyV(), 2);

    EXPECT_EQ(Run("DisplayInfo", c.args), "1");
    EXPECT_EQ(Info(), std::make_pair(std::string("Phare"), c.color));
    // Follows "DisplayInfo" with the same arguments, so the added "Prendre " can only come from
    // this command; the colour rules are the same.
    EXPECT_EQ(Run("DisplayTakeInfo", c.args), "1");
    EXPECT_EQ(Info(), std::make_pair(std::string("Prendre Phare"), c.color));
  }
  // The id -1 (also when missing) hides the info line.
  for (const char* args : {"-1", ""}) {
    // Shows the line again in each round, so that nullopt afterwards proves this argument hid it
    // and not the one before.
    Run("DisplayInfo", "9001");
    EXPECT_EQ(Run("DisplayInfo", args), "1");
    EXPECT_EQ(Info(), std::nullopt) << args;
  }
}

TEST_F(HudCommandsTest, LiteralTextsAndTheirClearing) {
  StartWithTexts();
  // The double space must survive: the argument is taken whole as the text, not split into words.
  EXPECT_EQ(Run("DisplayText2", "Le  gardien dort."), "1");
  EXPECT_STREQ(AreaText()->GetText(), "Le  gardien dort.");
  EXPECT_EQ(AreaText()->GetColor(), 0x00FFFFFFu);
  EXPECT_TRUE(hud->GetActiveTextArea()->m_active);
  EXPECT_EQ(Run("ClearText"), "1");
  // Checks only that the old text is gone; what the area holds after clearing is left open.
  EXPECT_STRNE(AreaText()->GetText(), "Le  gardien dort.");
  EXPECT_FALSE(hud->GetActiveTextArea()->m_active);

  EXPECT_EQ(Run("DisplayTextInfo", "Une  lampe"), "1");
  EXPECT_EQ(Info(), std::make_pair(std::string("Une  lampe"), 0x00FFFFFFu));
  EXPECT_EQ(Run("DisplayUselessManip", "Cle"), "1");
  // The argument "Cle" does not appear in the line: only text 2157 and a space are shown.
  EXPECT_EQ(Info(), std::make_pair(std::string("Inutile "), 0x00FFFFFFu));
  EXPECT_EQ(Run("ClearInfo"), "1");
  EXPECT_EQ(Info(), std::nullopt);
}

// Only the text id given, the message goes after 3 ms, not 3 s; the duration and the colour
// follow the id when given.
TEST_F(HudCommandsTest, TimedMessageAndInfoLastThreeMillisecondsByDefault) {
  StartWithTexts();
  EXPECT_EQ(Run("DisplayTimedMessage", "9001"), "1");
  EXPECT_STREQ(AreaText()->GetText(), "Phare");
  EXPECT_EQ(AreaText()->GetColor(), 0x00FFFFFFu);
  // At exactly 3 ms the text is still shown, and at 4 ms it is gone, so the duration must be
  // exceeded, not just reached. The update call after each clock step is what applies the expiry.
  clock.Advance(3);
  hud->UpdateTimedText();
  EXPECT_TRUE(hud->GetActiveTextArea()->m_active);
  clock.Advance(1);
  hud->UpdateTimedText();
  EXPECT_FALSE(hud->GetActiveTextArea()->m_active);

  EXPECT_EQ(Run("DisplayTimedMessage", "9001 3000 1 2 3 4"), "1");
  EXPECT_EQ(AreaText()->GetColor(), 0x04010203u);
  // After 2000 of the 3000 ms the text must still be there; with the default duration it would be
  // long gone.
  clock.Advance(2000);
  hud->UpdateTimedText();
  EXPECT_TRUE(hud->GetActiveTextArea()->m_active);

  EXPECT_EQ(Run("DisplayTimedInfo", "9001"), "1");
  EXPECT_EQ(Info(), std::make_pair(std::string("Phare"), 0x00FFFFFFu));
  clock.Advance(4);
  hud->UpdateTimedInfo();
  EXPECT_EQ(Info(), std::nullopt);
  // The first number after the id is the duration, then come R, G, B and A: 500 ms, and 0 255 0
  // 255 packs to 0xFF00FF00.
  EXPECT_EQ(Run("DisplayTimedInfo", "9001 500 0 255 0 255"), "1");
  clock.Advance(400);
  hud->UpdateTimedInfo();
  EXPECT_EQ(Info(), std::make_pair(std::string("Phare"), 0xFF00FF00u));
}

// The taken object's text stays through "ClearInfo"; another info text replaces it, and then
// "ClearInfo" clears.
TEST_F(HudCommandsTest, ClearInfoKeepsATakenObjectsText) {
  StartWithTexts();
  EXPECT_EQ(Run("DisplayTakenObject"), "(none)");
  EXPECT_TRUE(hud->GetTaken()->m_active);
  EXPECT_FALSE(hud->GetTaken()->IsHoldMode());
  // No object has been taken in this test, so the line is just text 742 and a space. Its alpha is
  // FF, whereas the plain info commands default to 00.
  EXPECT_EQ(Info(), std::make_pair(std::string("Pris "), 0xFFFFFFFFu));
  EXPECT_EQ(Run("ClearInfo"), "1");
  EXPECT_EQ(Info(), std::make_pair(std::string("Pris "), 0xFFFFFFFFu));
  EXPECT_EQ(Run("DisplayUsedObject"), "(none)");
  EXPECT_EQ(Info(), std::make_pair(std::string("Utilise "), 0xFFFFFFFFu));
  // Replacing the object's text also ends its protection, which is why the same "ClearInfo" that
  // had no effect above now hides the line.
  Run("DisplayInfo", "9001");
  Run("ClearInfo");
  EXPECT_EQ(Info(), std::nullopt);
}

// After any "DisplayDialog" a newly selected text area is shown, even after "DisplayDialog 0".
TEST_F(HudCommandsTest, DisplayDialogHidesNowButALaterSelectionShows) {
  StartEngine();
  Run("DisplayText2", "Bonjour");
  // The area can be active while this flag is still off. They are two separate states:
  // "DisplayDialog 0" turns the area off and yet sets the flag.
  ASSERT_FALSE(hud->IsTextAreaShown());
  EXPECT_EQ(Run("DisplayDialog", "0"), "(none)");
  EXPECT_FALSE(hud->GetActiveTextArea()->m_active);
  EXPECT_TRUE(hud->IsTextAreaShown());
  // The flag set above makes the newly selected area active, while the previous one, area 0, is
  // left hidden.
  hud->SelectTextArea(1);
  EXPECT_EQ(hud->GetActiveTextArea(), hud->GetDialogueArea(1));
  EXPECT_TRUE(hud->GetActiveTextArea()->m_active);
  EXPECT_FALSE(hud->GetDialogueArea(0)->m_active);
  Run("DisplayDialog", "1");
  EXPECT_TRUE(hud->GetActiveTextArea()->m_active);
}

// A flag is on when its first character is '1'.
TEST_F(HudCommandsTest, DisplayFlagsSwitchTheirCells) {
  StartEngine();
  struct Row {
    const char* command;
    const char* cell;
  };
  // "DisplayJump" has two rows because it switches two cells, and each is checked by itself.
  const Row rows[] = {{"DisplayJump", "Jump"},
                      {"DisplayJump", "JumpClic"},
                      {"DisplayBidon", "Bidon"},
                      {"DisplaySablier", "Sablier"},
                      {"DisplayAltimetre", "Altimetre"},
                      {"DisplayCapsuleSpeed", "CapsuleSpeed"},
                      {"DisplayArgent", "Argent"},
                      {"DisplayQI", "QI"},
                      {"DisplayBackToGame", "BackToGame"}};
  struct Arg {
    const char* text;
    bool on;
  };
  // The order of the arguments matters. The empty one follows "10", so it proves that a missing
  // flag switches off and does not keep the state. "yes" and " 1" show that nothing else switches
  // on; the leading blank is not skipped here, unlike in the numeric commands.
  for (const Row& row : rows)
    for (const Arg& arg : {Arg{"1", true}, Arg{"0", false}, Arg{"10", true}, Arg{"", false},
                           Arg{"yes", false}, Arg{" 1", false}}) {
      SCOPED_TRACE(std::string(row.command) + " '" + arg.text + "'");
      EXPECT_EQ(Run(row.command, arg.text), "(none)");
      EXPECT_EQ(Active(row.cell), arg.on);
    }
  Run("DisplayJump", "1");
  EXPECT_TRUE(hud->GetJumpCursor()->IsVisible());
  Run("DisplayQI", "1");
  // The QI cell has a visible state besides the active one, and showing it must set both.
  EXPECT_TRUE(hud->GetHudCell("QI")->m_visible);
  Run("HighlightQI", "1");
  EXPECT_TRUE(SpriteOf("QI")->m_animated);
  Run("HighlightQI", "0");
  EXPECT_FALSE(SpriteOf("QI")->m_animated);
  // Switching the highlight off also goes back to the first frame, so the sprite does not stop in
  // the middle of its animation.
  EXPECT_EQ(SpriteOf("QI")->m_curFrame, 0);
}

TEST_F(HudCommandsTest, MoneyAndQICommands) {
  StartEngine();
  auto money = [&] { return Digits({"Argent1", "Argent2", "Argent3", "Argent4"}); };
  Run("SetArgent", "42");
  EXPECT_EQ(hud->GetArgent(), 42);
  EXPECT_EQ(money(), "0042");
  for (const char* malformed : {"", "abc"}) Run("SetArgent", malformed);
  EXPECT_EQ(hud->GetArgent(), 42);  // a number that must be given
  // The gain waits although no "DisplayArgent 1" came before, unlike "AddQI", which applies at
  // once while its counter is hidden.
  Run("AddArgent", "8");
  EXPECT_EQ(hud->GetArgent(), 42);  // pending
  Run("DisplayArgent", "0");        // applied at once
  EXPECT_EQ(hud->GetArgent(), 50);
  Run("AddArgent", "5");
  // If the gain of 5 survived, the update after 3000 ms would give 12 and not 7.
  Run("SetArgent", "7");  // drops the pending gain
  clock.Advance(3000);
  hud->UpdateArgentCounter();
  EXPECT_EQ(hud->GetArgent(), 7);

  Run("SetQI", "7");
  EXPECT_EQ(Digits({"QICent", "QIDiz", "QIUnit"}), "007");
  Run("AddQI", "3");  // hidden: at once
  EXPECT_EQ(hud->GetQI(), 10);
  Run("AddQI", "");
  EXPECT_EQ(hud->GetQI(), 10);
}

// "DisplayQI 0" during the animation stops it without applying the pending amount; the next
// "AddQI" with the counter shown applies both together.
TEST_F(HudCommandsTest, HidingTheQIKeepsItsPendingAmountForTheNextGain) {
  StartEngine();
  Run("DisplayQI", "1");
  Run("AddQI", "5");
  Run("DisplayQI", "0");
  // The wait is longer than the 1001 ms that complete the animation further down, so a total of 0
  // here means it was stopped, not merely unfinished.
  clock.Advance(1500);
  hud->UpdateQICounter();
  EXPECT_EQ(hud->GetQI(), 0);
  Run("DisplayQI", "1");
  Run("AddQI", "7");
  clock.Advance(1001);
  hud->UpdateQICounter();
  // 5 kept from the first gain plus 7 from the second.
  EXPECT_EQ(hud->GetQI(), 12);
}

TEST_F(HudCommandsTest, JumpCommandsKeepWhatIsMissingAndTellWhereTheCursorIs) {
  StartEngine();
  auto* bar = SpriteOf("JumpClic");
  ASSERT_NE(bar, nullptr);
  Run("SetJump", "10 90");
  // The second part, the upper bound, sets the clip: 90 percent of 98 is 88.2, cut to 88, so the
  // top is 322.
  EXPECT_EQ(bar->GetClipTop(), 312 + 98 - 88);
  EXPECT_EQ(hud->GetJumpPeriod(), 5000);
  Run("SetJump", "");
  EXPECT_EQ(bar->GetClipTop(), 312 + 98 - 88);
  // A bound of -1 keeps the old one, so 10 and 90 still hold and only the period changes, from
  // 5000 to 1000 ms.
  Run("SetJump", "-1 -1 1000");
  EXPECT_EQ(hud->GetJumpPeriod(), 1000);
  EXPECT_EQ(Run("IsJumpOK"), "-1");  // armed, no value yet
  const int t0 = 50000;
  hud->UpdateJumpGauge(t0);
  EXPECT_EQ(Run("IsJumpOK"), "-1");  // 0, below 10
  // No period is given, so the 1000 ms set before stay in force for the steps below.
  Run("SetJump", "40 60");
  hud->UpdateJumpGauge(t0);
  struct Step {
    int at;
    const char* ok;
  };
  // The results fit a gauge that rises from 0 to 100 over the period: 30 is below 40 and gives
  // "-1", 50 and 60 lie within the bounds, upper one included, and give "0", and 95 is above 60
  // and gives "1".
  for (const Step& s : {Step{300, "-1"}, Step{500, "0"}, Step{600, "0"}, Step{950, "1"}}) {
    SCOPED_TRACE(s.at);
    hud->UpdateJumpGauge(t0 + s.at);
    EXPECT_EQ(Run("IsJumpOK"), s.ok);
  }
}

TEST_F(HudCommandsTest, LevelCommandsMoveTheirBarsAndCursors) {
  StartEngine();
  CLayoutCell* cell = hud->GetHudCell("BidonLevel");
  // The child must be placed before m_placedY is read, as the expected clip is counted from that
  // position. The value is a fraction of the 768 pixel screen height.
  static_cast<CCompositeCell*>(hud->GetHudCell("Bidon"))->PlaceChild(cell);
  const int top = static_cast<int>(cell->m_placedY * 768);
  Run("SetBidonMaxLevel", "200");
  Run("SetBidonLevel", "100");
  // Level 100 of 200 is half, so the clip starts 45 pixels below the top. The empty argument that
  // follows must leave it there, not reset the level to 0.
  EXPECT_EQ(SpriteOf("BidonLevel")->GetClipTop(), top + 45);
  Run("SetBidonLevel", "");
  EXPECT_EQ(SpriteOf("BidonLevel")->GetClipTop(), top + 45);

  CLayoutCell* sablier = hud->GetHudCell("SablierLevel");
  static_cast<CCompositeCell*>(hud->GetHudCell("Sablier"))->PlaceChild(sablier);
  const int sablierTop = static_cast<int>(sablier->m_placedY * 768);
  Run("SetSablierMaxLevel", "4");
  Run("SetSablierLevel", "1");
  // Level 1 of 4 keeps the lowest 23 of the 92 rows, so the clip starts 69 pixels below the top.
  EXPECT_EQ(SpriteOf("SablierLevel")->GetClipTop(), sablierTop + 92 - 23);

  Vorngen::CItem* cursor = hud->GetHudCell("AltimetreCursor")->GetItem();
  ASSERT_NE(cursor, nullptr);
  Run("SetAltimetreLevel", "500");
  // A higher level moves the cursor up, towards smaller y: 396 - 500 * 0.081 = 355.5. The
  // tolerance absorbs float rounding.
  EXPECT_NEAR(cursor->GetY() * 768, 396.0 - 500 * 0.081, 1e-3);
  Run("SetAltimetreMaxLevel", "1");  // not used by the display
  EXPECT_NEAR(cursor->GetY() * 768, 396.0 - 500 * 0.081, 1e-3);
}

TEST_F(HudCommandsTest, CapsuleSpeedTakesOnlyAFrameTheNeedleHas) {
  StartEngine();
  CSprItem* needle = SpriteOf("CapsuleSpeedCursor");
  ASSERT_NE(needle, nullptr);
  ASSERT_EQ(needle->m_frameCount, 10);
  struct Case {
    const char* args;
    int frame;
  };
  // The cases build on each other: -1 and 10 are refused and keep frame 4, and the empty argument
  // keeps 9. The final "0" shows that frame 0 can be set, so a missing number is not read as 0.
  for (const Case& c :
       {Case{"4", 4}, Case{"-1", 4}, Case{"10", 4}, Case{"9", 9}, Case{"", 9}, Case{"0", 0}}) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(Run("SetCapsuleSpeed", c.args), "(none)");
    EXPECT_EQ(needle->m_curFrame, c.frame);
  }
}

TEST_F(HudCommandsTest, RetortPricesNeedAnIdAndDefaultToMinusOne) {
  StartEngine();
  Run("SetRetortPrice", "-1 20");
  Run("SetRetortPrice", "");
  EXPECT_TRUE(hud->RetortPrices().empty());
  Run("SetRetortPrice", "500 20");
  Run("SetRetortPrice", "501");
  Run("SetRetortPrice", "500 35");
  // The second price for 500 replaces the first, and 501 came without a price, so it gets -1. The
  // two calls without a valid id left no entry.
  EXPECT_EQ(hud->RetortPrices(), (std::map<int32_t, int32_t>{{500, 35}, {501, -1}}));
}

TEST_F(HudCommandsTest, IdeogramCommandsLearnAskAndShow) {
  StartWithTexts();
  CIdeogramBook& book = game->GetIdeogramBook();
  EXPECT_EQ(Run("IsKnownIdeogram", "3"), "0");
  EXPECT_EQ(Run("AddKnownIdeogram", "3"), "1");
  // The answer is "1" even without an index, so the result alone does not tell whether something
  // was learnt.
  EXPECT_EQ(Run("AddKnownIdeogram", ""), "1");
  EXPECT_EQ(Run("IsKnownIdeogram", "3"), "1");
  EXPECT_EQ(Run("IsKnownIdeogram", "4"), "0");
  EXPECT_EQ(Run("IsKnownIdeogram", ""), "0");
  EXPECT_EQ(Run("IsKnownIdeogram", "99"), "0");
  EXPECT_TRUE(book.IsIdeogramKnown(3));
  EXPECT_FALSE(book.IsIdeogramKnown(0));  // nothing learnt for the missing index

  struct Case {
    const char* command;
    const char* args;
    std::optional<std::pair<std::string, uint32_t>> info;
  };
  // Index 3 was learnt above and shows its name. Index 4 has a name but is not known, so
  // "DisplayIdeogram" gives the same text as for 99, while "DisplayNewIdeogram" shows the name
  // without asking whether it is known.
  const Case cases[] = {
      {"DisplayIdeogram", "3", std::make_pair("Ideogramme Lune", 0x00FFFFFFu)},
      {"DisplayIdeogram", "4", std::make_pair("Inconnu", 0x00FFFFFFu)},
      {"DisplayIdeogram", "99", std::make_pair("Inconnu", 0x00FFFFFFu)},
      {"DisplayIdeogram", "-1", std::nullopt},
      {"DisplayNewIdeogram", "4", std::make_pair("Nouveau\r\nSoleil", 0x00FF0000u)},
      {"DisplayNewIdeogram", "-1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    // Puts "Phare" in the line first, so a command that did nothing would be caught by the
    // comparison.
    Run("DisplayInfo", "9001");
    EXPECT_EQ(Run(c.command, c.args), "1");
    EXPECT_EQ(Info(), c.info);
  }
  // No text for the index: the line stays as it was.
  Run("DisplayInfo", "9001");
  EXPECT_EQ(Run("DisplayNewIdeogram", "99"), "1");
  EXPECT_EQ(Info(), std::make_pair(std::string("Phare"), 0x00FFFFFFu));

  // Makes sure that the size of 5 below comes from the command and was not there before.
  ASSERT_NE(book.Entries().size(), 5u);
  EXPECT_EQ(Run("FillIdeogramBook"), "1");
  EXPECT_EQ(book.Entries().size(), 5u);
  EXPECT_TRUE(book.IsIdeogramKnown(3));  // the table stays
}

TEST_F(HudCommandsTest, InventoryQueriesCountFlagsAndObjectives) {
  StartEngine();
  // The question is asked before each object is added, so the answer is "0" with 0, 1 and 2 shells
  // and turns to "1" only with the third.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Run("HasEnoughItem", "Coquillage"), "0");
    AddObjectToCaph("Coquillage", -1);
  }
  EXPECT_EQ(Run("HasEnoughItem", "Coquillage"), "1");
  EXPECT_EQ(Run("HasEnoughItem", "coquillage"), "0");  // object names compare exactly

  struct Flag {
    const char* command;
    const char* flag;
  };
  for (const Flag& f :
       {Flag{"KlipsoAlreadyDone", "Combi130"}, Flag{"XulkadirAlreadyDone", "Combi116"},
        Flag{"ChlorureDeSodiumAlreadyOwned", "ChlorureDeSodiumAlreadyOwned"}}) {
    SCOPED_TRACE(f.command);
    EXPECT_EQ(Run(f.command), "0");
    // A flag that is set to something other than 1 does not count, so the commands test for the
    // value 1 and not for nonzero.
    SetInventoryFlag(f.flag, 2);
    EXPECT_EQ(Run(f.command), "0");
    SetInventoryFlag(f.flag, 1);
    EXPECT_EQ(Run(f.command), "1");
  }

  EXPECT_EQ(Run("SetObjective", "12"), "1");
  EXPECT_EQ(GetObjectiveId(), 12);
  // A negative number removes the objective only when it matches the current one: -13 leaves 12
  // alone, and -12 below clears it to -1.
  Run("SetObjective", "-13");
  EXPECT_EQ(GetObjectiveId(), 12);
  Run("SetObjective", "");
  EXPECT_EQ(GetObjectiveId(), 12);
  Run("SetObjective", "-12");
  EXPECT_EQ(GetObjectiveId(), -1);
  EXPECT_EQ(Run("SetPriorityObjective", "30"), "1");
  EXPECT_EQ(GetPriorityObjectiveId(), 30);

  // The class comes first, with its @, then the object. Both must be given, and the class name
  // compares with its case, as object names do.
  EXPECT_EQ(Run("IsObjectOfClass", "@BidonsPleins BidonDAcide"), "1");
  for (const char* args : {"@BidonsPleins Coquillage", "@bidonspleins BidonDAcide",
                           "@Personne BidonDAcide", "@BidonsPleins", ""})
    EXPECT_EQ(Run("IsObjectOfClass", args), "0") << args;
  EXPECT_EQ(Run("LeaveDraggedItem"), "1");
}

TEST_F(HudCommandsTest, ProgressBarStepsTheHourglassSpriteAndCloseSetsTheCursor) {
  StartEngine();
  // The command looks for an item of this name in the game, so the item is created here but added
  // only after the first call, which must do nothing.
  auto* sablier = NewHudSprite("SprSablier", "Spr\\I_Argent1.spr", -1, 0.0f, 0.0f);
  ASSERT_NE(sablier, nullptr);
  ASSERT_EQ(sablier->m_frameCount, 10);
  EXPECT_EQ(Run("UpdateProgressBar"), "(none)");  // none yet: nothing
  game->AddItem(sablier);
  // Starting at frame 8 of 10 lets two updates cover both a plain step and the wrap from 9 to 0.
  sablier->m_curFrame = 8;
  Run("UpdateProgressBar");
  EXPECT_EQ(sablier->m_curFrame, 9);
  Run("UpdateProgressBar");
  EXPECT_EQ(sablier->m_curFrame, 0);
  EXPECT_EQ(Run("CloseProgressBar"), "(none)");
  EXPECT_EQ(game->GetCurrentCursor(), 9);
}

TEST_F(HudCommandsTest, OpenInventoryPutsTheHudAwayAndAsksForTheWorkshop) {
  StartWithTexts();
  // Both texts are put up first, so the checks after the command see them being cleared.
  Run("DisplayText2", "Bonjour");
  Run("DisplayInfo", "9001");
  EXPECT_EQ(Run("OpenInventory"), "(none)");
  EXPECT_EQ(Info(), std::nullopt);
  EXPECT_FALSE(hud->GetActiveTextArea()->m_active);
  // The cells themselves remain and only their items are gone, so the HUD can still be asked for
  // them.
  EXPECT_EQ(hud->GetTaken()->GetItem(), nullptr);
  EXPECT_EQ(hud->GetInHand()->GetItem(), nullptr);
  EXPECT_TRUE(OpenedWorkshop()) << Log();
}

TEST_F(HudCommandsTest, LookAtTurnsToTheNamedItemOfTheScene) {
  StartInScene();
  Run("ImmediateLookAt", "Personne");
  // A name that is not in the scene leaves the view untouched, so the value checked below can come
  // only from the second command.
  EXPECT_EQ(hud->GetLookAtView().fov, 0.0f);
  EXPECT_EQ(Run("LookAt", "Mouette"), "(none)");
  EXPECT_FLOAT_EQ(hud->GetLookAtView().fov, 1.3264503f);
}

// "1" only while a reply plays whose voice, in the reply's sound manager, is in a silent run: the
// babble voice written silent here, a voice of its own that speaks.
TEST_F(HudCommandsTest, IsVoiceSilentAsksThePlayingReplysSound) {
  authoring::WavFixture quiet;
  // The sample data is all zero, so the voice is one silent run from its start.
  quiet.pcm.assign(2 * 4000, '\0');
  // The string below names this file as "BLABLA.WAV", and the other voice as plain "Voix", without
  // folder or extension, so both lookups are exercised. The files are added before the engine
  // starts.
  AddFile("wav\\Blabla.wav", authoring::BuildWav(quiet));
  std::vector<int16_t> loud(8000);
  for (size_t i = 0; i < loud.size(); ++i)
    loud[i] = static_cast<int16_t>(16000 * std::sin(static_cast<double>(i) * 0.125));
  AddFile("OGG\\Voix.ogg", authoring::BuildOgg(loud, 1, 22050));
  StartEngine();
  AddStrings({{9101, "Chut", "BLABLA.WAV"}, {9102, "Bonjour", "Voix"}});
  EXPECT_EQ(Run("IsVoiceSilent"), "0");  // no reply
  CSoundManagerEx* sounds = hud->GetOwnSoundManager();
  // An ASSERT, because the answer is also "0" when no reply plays: a failed start of the second
  // reply would otherwise pass unnoticed.
  ASSERT_TRUE(hud->PlayDialog("Gardien", 0, 9101, nullptr, sounds));
  EXPECT_EQ(Run("IsVoiceSilent"), "1");
  // Ends the silent reply before the speaking one starts, so the next answer concerns the new
  // voice alone.
  hud->EndDialog();
  ASSERT_TRUE(hud->PlayDialog("Gardien", 0, 9102, nullptr, sounds));
  EXPECT_EQ(Run("IsVoiceSilent"), "0");
  hud->EndDialog();
  EXPECT_EQ(Run("IsVoiceSilent"), "0");
}

}  // namespace
