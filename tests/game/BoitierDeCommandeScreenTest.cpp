// The control box on the demo data root, with module and interface scripts of the test's own
// (the interface script logs the needle moves it is told): the arrows locked until the scripts
// say the mirror and the light machine are ready, the needles and their bounds, the lamp, the
// character's lines, the commands and the end reported whenever the box is left.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "display/InputState.h"
#include "engine/Core.h"
#include "game/GameScreenFixture.h"
#include "game/MainInterface.h"
#include "game/screens/BoitierDeCommandeScreen.h"
#include "ui/SprItem.h"
#include "world/ZoneItem.h"

namespace {

using namespace Vorngen;

class BoitierScreen : public screentest::GameScreenTest {
 protected:
  void StartWithProbeScripts() {
    PutLooseFile("Scp\\Puzzles\\BoitierDeCommande.scp",
                 "BOITIERDECOMMANDE = {}\nfunction BOITIERDECOMMANDE.Initialize() end\n"
                 "function BOITIERDECOMMANDE.UnInitialize() end\n");
    PutLooseFile("Scp\\Puzzles\\BoitierDeCommandeInterface.scp",
                 "BOITIERDECOMMANDEINTERFACE = {}\n"
                 "function BOITIERDECOMMANDEINTERFACE.Initialize() end\n"
                 "function BOITIERDECOMMANDEINTERFACE.UnInitialize() end\n"
                 "function BOITIERDECOMMANDEINTERFACE.ActionNotify(name, event, data, value)\n"
                 "  Log(\"Sonde \" .. name .. \" \" .. event .. \" \" .. value .. \"\\n\")\n"
                 "end\n");
    Start();
    box = Open<CBoitierDeCommandeInterface>("BoitierDeCommande");
    ASSERT_NE(box, nullptr);
  }
  CLayoutCell* Cell(const char* name) const { return box->GetRootCell()->FindCell(name); }
  void Ready() {
    box->OnCommand("MiroirOK", "");
    box->OnCommand("machinealumenok", "");
  }
  // The box's moves told to its script: "G D" for each pair.
  std::vector<std::string> Moves() const {
    std::vector<std::string> moves;
    const std::string log = Log();
    const std::string g = "Sonde BoitierDeCommande AiguilleG ";
    const std::string d = "Sonde BoitierDeCommande AiguilleD ";
    for (size_t at = log.find(g); at != std::string::npos; at = log.find(g, at + 1)) {
      const size_t end = log.find('\n', at);
      const size_t next = log.find(d, end);
      if (next != end + 1) return {"out of order"};
      moves.push_back(log.substr(at + g.size(), end - at - g.size()) + " " +
                      log.substr(next + d.size(), log.find('\n', next) - next - d.size()));
    }
    return moves;
  }
  bool LampShown(int frame) const {
    CSprItem* lamp = box->GetLampSprite();
    return lamp && lamp->IsVisible() && puzzle::Frame(lamp) == frame;
  }

  CBoitierDeCommandeInterface* box = nullptr;
};

// Before "MiroirOK" an arrow has the character say 2076 at the next frame, before
// "MachineALumenOK" 3905; nothing moves. The line's end told with another id is ignored; with
// the line's own id it ends the dialogue.
TEST_F(BoitierScreen, ArrowsBeforeTheScriptsSayReadyOnlyMakeTheCharacterSpeak) {
  StartWithProbeScripts();
  struct Case {
    const char* command;
    int line;
  };
  for (const Case& c : {Case{"", 2076}, Case{"MiroirOK", 3905}}) {
    SCOPED_TRACE(c.line);
    if (*c.command) box->OnCommand(c.command, "");
    Click(box, Cell("WFlecheD1"));
    EXPECT_EQ(box->GetPendingLine(), c.line);
    EXPECT_EQ(box->GetLeftNeedle(), 0);
    EXPECT_EQ(puzzle::Frame(Cell("WFlecheD1")), 0);
    Pass();
    EXPECT_EQ(box->GetPendingLine(), -1);
    EXPECT_EQ(box->GetCurrentReply(), c.line);
    box->OnCommand("EndOfVoixOff", "1234");
    EXPECT_EQ(box->GetCurrentReply(), c.line);
    box->OnCommand("EndOfVoixOff", std::to_string(c.line).c_str());
    EXPECT_EQ(box->GetCurrentReply(), -1);
  }
  EXPECT_TRUE(Moves().empty());
  EXPECT_FALSE(box->GetLampSprite()->IsVisible());
}

// Ready, seven raises of the left needle and four of the right one are eleven moves told to the
// script; the lamp lights fully and the character says 2034 after the last click. At the bounds
// an arrow only clicks; a needle set beyond them by a command is refused going up and comes
// down by one. Both needles at 0 put the lamp out.
TEST_F(BoitierScreen, ArrowsMoveTheNeedlesBetweenTheirBounds) {
  StartWithProbeScripts();
  Ready();
  const int clicks = Count("HUD : son P_ButtonClick 0");
  for (int i = 0; i < 7; ++i) Click(box, Cell("WFlecheD1"));
  EXPECT_TRUE(LampShown(0));
  for (int i = 0; i < 3; ++i) Click(box, Cell("WFlecheD2"));
  EXPECT_EQ(box->GetPendingLine(), -1);
  box->OnItemEvent(Cell("WFlecheD2"), kItemEventClic, 1);
  EXPECT_EQ(puzzle::Frame(Cell("WFlecheD2")), 1);
  box->OnItemEvent(Cell("WFlecheD2"), kItemEventRelease, 1);
  EXPECT_EQ(puzzle::Frame(Cell("WFlecheD2")), 0);
  EXPECT_EQ(box->GetPendingLine(), 2034);
  EXPECT_EQ(Count("HUD : son P_ButtonClick 0"), clicks + 11);
  std::vector<std::string> expected;
  for (int l = 1; l <= 7; ++l) expected.push_back(std::to_string(l) + " 0");
  for (int r = 1; r <= 4; ++r) expected.push_back("7 " + std::to_string(r));
  EXPECT_EQ(Moves(), expected);
  EXPECT_EQ(box->GetLeftNeedle(), 7);
  EXPECT_EQ(box->GetRightNeedle(), 4);
  EXPECT_EQ(puzzle::Frame(box->GetLeftNeedleSprite()), 7);
  EXPECT_EQ(puzzle::Frame(box->GetRightNeedleSprite()), 4);
  EXPECT_TRUE(LampShown(1));
  Pass();
  EXPECT_EQ(box->GetCurrentReply(), 2034);
  box->OnCommand("EndOfVoixOff", "2034");

  struct Case {
    const char* command;
    const char* value;
    const char* arrow;
    int left, right;
    bool moved;
  };
  for (const Case& c : {Case{"SetAiguilleG", "0", "WFlecheG1", 0, 4, false},
                        Case{"SetAiguilleD", "10", "WFlecheD2", 0, 10, false},
                        Case{"SetAiguilleG", "12", "WFlecheD1", 12, 10, false},
                        Case{"SetAiguilleG", "12", "WFlecheG1", 11, 10, true}}) {
    SCOPED_TRACE(std::string(c.command) + " " + c.value + " " + c.arrow);
    box->OnCommand(c.command, c.value);
    const size_t moves = Moves().size();
    const int before = Count("HUD : son P_ButtonClick 0");
    Click(box, Cell(c.arrow));
    EXPECT_EQ(box->GetLeftNeedle(), c.left);
    EXPECT_EQ(box->GetRightNeedle(), c.right);
    EXPECT_EQ(Moves().size(), moves + (c.moved ? 1 : 0));
    EXPECT_EQ(Count("HUD : son P_ButtonClick 0"), before + 1);
  }
  box->OnCommand("SetAiguilleG", "0");
  EXPECT_TRUE(LampShown(0));
  box->OnCommand("SetAiguilleD", "0");
  EXPECT_FALSE(box->GetLampSprite()->IsVisible());
}

// "DisplayLumen" and "DisplayLave" show their sprites; every command goes on to the HUD, whose
// answer is returned; the information spots show their ideograms.
TEST_F(BoitierScreen, CommandsGoOnToTheHudAndTheSpotsShowIdeograms) {
  StartWithProbeScripts();
  EXPECT_FALSE(box->GetLightSprite()->IsVisible());
  EXPECT_FALSE(box->GetLavaSprite()->IsVisible());
  box->OnCommand("DisplayLumen", "");
  box->OnCommand("DisplayLave", "");
  EXPECT_TRUE(box->GetLightSprite()->IsVisible());
  EXPECT_TRUE(box->GetLavaSprite()->IsVisible());
  const char* hud = CMainInterface::Get()->OnCommand("IsInQCM", "");
  const char* answer = box->OnCommand("IsInQCM", "");
  ASSERT_NE(hud, nullptr);
  ASSERT_NE(answer, nullptr);
  EXPECT_STREQ(answer, hud);
  commands.clear();
  for (const char* spot : {"ID_Lumen", "ID_Feu"}) {
    box->OnItemEvent(Cell(spot), kItemEventEnter, 0);
    box->OnItemEvent(Cell(spot), kItemEventLeave, 0);
  }
  using Commands = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(commands, (Commands{{"DisplayIdeogram", "8 255 255 255 0"},
                                {"DisplayIdeogram", "-1 255 255 255 0"},
                                {"DisplayIdeogram", "15 255 255 255 0"},
                                {"DisplayIdeogram", "-1 255 255 255 0"}}));
  box->OnItemEvent(Cell("WFlecheG1"), kItemEventEnter, 0);
  EXPECT_EQ(box->GetCursorNumber(), 12);
  box->OnItemEvent(Cell("WFlecheG1"), kItemEventLeave, 0);
  EXPECT_EQ(box->GetCursorNumber(), 8);
}

// Leaving by the back-to-game button reports "EndPuzzle" to the scene's script whatever the
// needles show.
TEST_F(BoitierScreen, LeavingAlwaysReportsTheEnd) {
  StartWithProbeScripts();
  CLayoutCell* back = CMainInterface::Get()->GetHudCell("BackToGame");
  ASSERT_NE(back, nullptr);
  Click(box, back);
  EXPECT_EQ(Count("Lanterne : fin de BoitierDeCommande"), 1);
  Pass();
  EXPECT_EQ(Puzzle(), "");
}

// Closed while the character speaks, the box stops the line while its own script still hears of
// the end: the dialogue is over on the HUD (the zones answer the mouse again) and no script is
// missing.
TEST_F(BoitierScreen, ClosedDuringALineTheScriptHearsItsEnd) {
  Start();
  box = Open<CBoitierDeCommandeInterface>("BoitierDeCommande");
  ASSERT_NE(box, nullptr);
  Click(box, Cell("WFlecheD1"));
  Pass();
  ASSERT_NE(box->GetCurrentReply(), CBoitierDeCommandeInterface::kNoLine);
  ASSERT_FALSE(CZoneItem::IsMouseEnabled());
  Click(box, CMainInterface::Get()->GetHudCell("BackToGame"));
  Pass(2);
  EXPECT_EQ(Puzzle(), "");
  EXPECT_TRUE(CZoneItem::IsMouseEnabled());
  EXPECT_EQ(Count("Script introuvable"), 0) << Log();
}

// The mouse moved while the character speaks (the cursor hidden), here onto the back-to-game
// button, stays where it went when the line ends: the next click lands there.
TEST_F(BoitierScreen, TheMouseMovedDuringALineStaysWhereItWent) {
  Start();
  box = Open<CBoitierDeCommandeInterface>("BoitierDeCommande");
  ASSERT_NE(box, nullptr);
  CCore* core = CCore::GetInstance();
  InputState.mouseX = 320;
  InputState.mouseY = 240;
  Click(box, Cell("WFlecheD1"));
  Pass();
  const int line = box->GetCurrentReply();
  ASSERT_NE(line, CBoitierDeCommandeInterface::kNoLine);
  CLayoutCell* back = CMainInterface::Get()->GetHudCell("BackToGame");
  const int x = static_cast<int>((back->m_x + back->m_width / 2) * core->GetGameWidth());
  const int y = static_cast<int>((back->m_y + back->m_height / 2) * core->GetGameHeight());
  InputState.mouseX = x;
  InputState.mouseY = y;
  box->OnCommand("EndOfVoixOff", std::to_string(line).c_str());
  EXPECT_EQ(box->GetCurrentReply(), CBoitierDeCommandeInterface::kNoLine);
  EXPECT_EQ(InputState.mouseX, x);
  EXPECT_EQ(InputState.mouseY, y);
}

}  // namespace
