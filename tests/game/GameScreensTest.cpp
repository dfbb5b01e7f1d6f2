// The screen pattern and the screens of the game started headless on the demo data root: the
// life cycle of a screen (order of creation, a failed creation, the puzzle end, the back-to-game
// button), the main menu's commands, its volume slider and release, and the message box over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/SpriteWriter.h"
#include "core/HeadlessEngineFixture.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/MsgBoxScreen.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"
#include "ui/items/TxtItem.h"

namespace {

using namespace Vorngen;

// A screen that answers "Probe" and holds a "BackToGame" cell in place of the HUD's.
class CProbeInterface : public CScreenInterface {
 public:
  CProbeInterface(int width, int height, const ScreenInterfaceSpec& spec)
      : CScreenInterface(width, height, spec) {}
  ~CProbeInterface() override { CProbeInterface::Release(); }
  const char* OnCommand(const char* command, const char*) override {
    return std::string(command) == "Probe" ? "probe" : nullptr;
  }
  CLayoutCell* back = nullptr;

 protected:
  bool BuildScreen() override {
    back = new CLayoutCell("BackToGame", 0.9f, 0.9f, 0.1f, 0.1f, 0, -1, true, false);
    m_rootCell->AddCell(back);
    return true;
  }
};

class CProbeModule : public CScreenModule {
 public:
  CProbeModule(const ScreenModuleSpec& module, const ScreenInterfaceSpec& screen)
      : CScreenModule(module), m_screenSpec(screen) {}
  CProbeInterface* Screen() const { return static_cast<CProbeInterface*>(GetInterface()); }

 protected:
  std::unique_ptr<CScreenInterface> MakeInterface(int width, int height) override {
    return std::make_unique<CProbeInterface>(width, height, m_screenSpec);
  }

 private:
  ScreenInterfaceSpec m_screenSpec;
};

class GameScreens : public coretest::HeadlessEngineTest {
 protected:
  void TearDown() override {
    if (CCore::PeekInstance()) DestroyEngine();
    HeadlessEngineTest::TearDown();
  }
  // Files added to the root before the engine reads its install list.
  void AddFile(const std::string& name, const std::string& bytes) { PutLooseFile(name, bytes); }
  // The game started without its logos, on the main menu once it is shown.
  void Start() {
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
    ASSERT_TRUE(CreateEngine(exe));
    game = CGameCore::Get();
    ASSERT_NE(game, nullptr);
    game->SetIntroVideosLeft(-1);
    for (int i = 0; i < 100 && !ShownMainMenu(); ++i) Pass();
    ASSERT_NE(ShownMainMenu(), nullptr) << Log();
    menu = ShownMainMenu();
  }
  void Pass(int passes = 1) {
    for (int i = 0; i < passes; ++i) {
      clock.Advance(17);
      RunTaskPass();
    }
  }
  std::string Puzzle() const {
    CScriptedObject* module = game->GetActiveModule();
    return module ? module->GetTypeName() : "";
  }
  std::string Global(const char* name) const {
    std::string value;
    CScriptFunction::GetGlobalString(name, value);
    return value;
  }
  std::string Send(const char* command, const char* arguments) const {
    const char* result = menu->OnCommand(command, arguments);
    return result ? result : "(none)";
  }
  CLayoutCell* Cell(const char* name) const { return menu->GetMenuCell()->FindCell(name); }
  static CSprItem* Sprite(CLayoutCell* cell) {
    CItem* item = cell ? cell->GetItem() : nullptr;
    if (!item) return nullptr;
    if (item->GetKind() == kItemSprite) return static_cast<CSprItem*>(item);
    return static_cast<CButtonBase*>(item)->GetSprite();
  }
  // An opaque sprite of that many frames, each 20 x 20, in the root.
  void AddSprite(const char* name, int frames) {
    authoring::SprFixture sprite;
    for (int f = 0; f < frames; ++f)
      sprite.frames.push_back(
          {{20, 20, std::vector<uint32_t>(400, 0xFF000000u | static_cast<uint32_t>(f * 20))}});
    AddFile(name, authoring::BuildSpr(sprite));
  }

  testsupport::FakeClock clock;
  CGameCore* game = nullptr;
  CMenuInterface* menu = nullptr;
};

// A script's table with its Initialize (running the code) and UnInitialize handlers.
std::string ProbeScript(const std::string& table, const std::string& initialize = "") {
  return table + " = {}\nfunction " + table + ".Initialize() " + initialize + " end\nfunction " +
         table + ".UnInitialize() end\n";
}

ScreenModuleSpec ProbeSpec(bool currentFirst, const char* moduleScript = "Scp\\Probe.scp",
                           const char* interfaceScript = "Scp\\ProbeInterface.scp") {
  ScreenModuleSpec spec{"Probe", moduleScript, interfaceScript};
  spec.currentFirst = currentFirst;
  return spec;
}

// ---- life cycle ----

// Order A makes the interface current before its Create, so its script's Initialize already
// reaches it; order B after, so that Initialize still reaches the interface under the screen.
// The module script's Initialize runs last and reaches the screen in both. Closing the screen
// makes the interface under it current again.
TEST_F(GameScreens, InterfaceOrderDecidesWhatTheInterfaceScriptSeesAtItsInitialize) {
  AddFile("Scp\\Probe.scp",
          ProbeScript("PROBE", "gModuleSaw = SendCommandInterface(\"Probe\", \"\")"));
  AddFile("Scp\\ProbeInterface.scp",
          ProbeScript("PROBEINTERFACE", "gInterfaceSaw = SendCommandInterface(\"Probe\", \"\")"));
  Start();
  for (const bool orderA : {true, false}) {
    SCOPED_TRACE(orderA ? "order A" : "order B");
    CInterface* under = game->GetCurInterface();
    game->GetScriptManager().DoString("gInterfaceSaw = \"\" gModuleSaw = \"\"");
    auto* module = new CProbeModule(ProbeSpec(orderA), {});
    game->RunModule(module);
    Pass();
    EXPECT_EQ(Puzzle(), "Probe");
    EXPECT_EQ(game->GetCurInterface(), module->Screen());
    EXPECT_EQ(module->GetPreviousInterface(), under);
    EXPECT_EQ(Global("gInterfaceSaw"), orderA ? "probe" : "");
    EXPECT_EQ(Global("gModuleSaw"), "probe");
    game->CloseModule();
    Pass();
    EXPECT_EQ(Puzzle(), "Menus");  // the menu under it is back
    EXPECT_EQ(game->GetCurInterface(), under);
  }
}

// A screen whose interface or module script cannot be made, or whose module script's Initialize
// fails, does not stay up: the core closes it and the interface under it is current again.
TEST_F(GameScreens, AScreenThatCannotBeCreatedIsClosed) {
  AddFile("Scp\\Probe.scp", ProbeScript("PROBE"));
  AddFile("Scp\\ProbeBad.scp", ProbeScript("PROBEBAD", "error(\"x\")"));
  AddFile("Scp\\ProbeInterface.scp", ProbeScript("PROBEINTERFACE"));
  Start();
  struct Case {
    const char* moduleScript;
    const char* interfaceScript;
  };
  for (const Case& c : {Case{"Scp\\Probe.scp", "Scp\\Missing.scp"},
                        Case{"Scp\\Missing.scp", "Scp\\ProbeInterface.scp"},
                        Case{"Scp\\ProbeBad.scp", "Scp\\ProbeInterface.scp"}}) {
    SCOPED_TRACE(std::string(c.moduleScript) + " " + c.interfaceScript);
    CInterface* under = game->GetCurInterface();
    for (const bool orderA : {true, false}) {
      game->RunModule(new CProbeModule(ProbeSpec(orderA, c.moduleScript, c.interfaceScript), {}));
      Pass(2);
      EXPECT_EQ(Puzzle(), "Menus");
      EXPECT_EQ(game->GetCurInterface(), under);
      EXPECT_TRUE(game->GetModuleStack().empty());
    }
  }
}

// The back-to-game button: a left release leaves the screen, reporting "EndPuzzle" with the
// screen's type name to the current scene's script first when the screen reports its end that
// way; a right release or a click does not leave. EndPuzzle itself reaches the scene at once.
TEST_F(GameScreens, BackToGameAndEndPuzzleReachTheScenesScript) {
  AddFile("Scp\\Probe.scp", ProbeScript("PROBE"));
  AddFile("Scp\\ProbeInterface.scp", ProbeScript("PROBEINTERFACE"));
  PutLooseFile(
      "Scp\\Lanterne.scp",
      ProbeScript("LANTERNE") +
          "function LANTERNE.ActionNotify(name, event, data, value)\n"
          "  if event == \"EndPuzzle\" then Log(\"Fin \" .. name .. \" \" .. value .. \"\\n\") "
          "end\nend\n");
  Start();
  game->CloseActiveModule();  // the game's world, where puzzles open
  Pass();
  ASSERT_STREQ(game->GetCurSceneName(), "Lanterne");
  struct Case {
    bool endsPuzzle;
    int code, button;
    bool leaves, notified;
  };
  int endings = 0;
  for (const Case& c : {Case{true, kItemEventRelease, 1, true, true},
                        Case{false, kItemEventRelease, 1, true, false},
                        Case{true, kItemEventRelease, 2, false, false},
                        Case{true, kItemEventClic, 1, false, false}}) {
    SCOPED_TRACE(testing::Message() << c.endsPuzzle << " " << c.code << " " << c.button);
    ScreenInterfaceSpec spec;
    spec.backToGame = true;
    spec.endsPuzzleOnBack = c.endsPuzzle;
    auto* module = new CProbeModule(ProbeSpec(true), spec);
    game->RunModule(module);
    Pass();
    ASSERT_EQ(Puzzle(), "Probe");
    module->Screen()->OnItemEvent(module->Screen()->back, c.code, c.button);
    if (c.notified) ++endings;
    std::string log = Log();
    size_t count = 0;
    for (size_t at = log.find("Fin Probe 1"); at != std::string::npos;
         at = log.find("Fin Probe 1", at + 1))
      ++count;
    EXPECT_EQ(count, static_cast<size_t>(endings));
    Pass();
    EXPECT_EQ(Puzzle(), c.leaves ? "" : "Probe");
    if (!c.leaves) {
      CScreenInterface::EndPuzzle("Probe");  // reported at once, closed at the next step
      ++endings;
      EXPECT_NE(Log().find("Fin Probe 1"), std::string::npos);
      Pass();
      EXPECT_EQ(Puzzle(), "");
    }
    EXPECT_EQ(game->GetCurInterface(), game->GetMainInterface());
  }
}

// ---- the message box ----

// The box opens over the menu, which stays stacked under it and no longer takes clicks; a left
// release on a button tells the menu's script, whose "no" closes the box and brings the menu back.
TEST_F(GameScreens, MessageBoxStacksOverTheMenuAndGivesItBackOnNo) {
  Start();
  struct Case {
    const char* ids;
    bool first, third, text;
  };
  for (const Case& c :
       {Case{"12 -1 -1 -1", false, false, true}, Case{"4 185 186 186", true, true, true},
        Case{"-1 185 -1 -1", true, false, false}}) {
    SCOPED_TRACE(c.ids);
    EXPECT_EQ(std::string(game->OnCommand("MsgBox", c.ids)), "1");
    Pass();
    auto* box = dynamic_cast<CMsgBoxInterface*>(game->GetCurInterface());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Puzzle(), "MsgBox");
    ASSERT_EQ(game->GetModuleStack().size(), 2u);
    EXPECT_EQ(game->GetModuleStack()[1], menu);
    EXPECT_NE(box->GetPopupCell(), nullptr);
    EXPECT_EQ(box->GetFirstButtonCell() != nullptr, c.first);
    EXPECT_EQ(box->GetThirdButtonCell() != nullptr, c.third);
    EXPECT_EQ(box->GetTextCell() != nullptr, c.text);
    CScriptManager& scripts = game->GetScriptManager();
    const size_t queued = scripts.QueuedActionNotifies();
    menu->OnItemEvent(Cell("Quitter"), kItemEventRelease, 1);  // not current: ignored
    EXPECT_EQ(scripts.QueuedActionNotifies(), queued);
    if (c.third) {
      box->OnItemEvent(box->GetThirdButtonCell(), kItemEventRelease, 2);  // right: ignored
      EXPECT_EQ(scripts.QueuedActionNotifies(), queued);
      box->OnItemEvent(box->GetThirdButtonCell(), kItemEventRelease, 1);
      EXPECT_EQ(scripts.QueuedActionNotifies(), queued + 1);
    } else {
      game->CloseModule();
    }
    Pass(3);
    EXPECT_EQ(Puzzle(), "Menus");
    EXPECT_EQ(game->GetCurInterface(), menu);
    EXPECT_TRUE(game->GetModuleStack().empty());
  }
}

// ---- the menu's commands ----

TEST_F(GameScreens, ArgumentsSplitAtEveryRunOfBlanks) {
  struct Case {
    const char* arguments;
    std::vector<std::string> tokens;
  };
  for (const Case& c :
       {Case{"", {""}}, Case{"a", {"a"}}, Case{"a b", {"a", "b"}}, Case{"a   b", {"a", "b"}},
        Case{"a b ", {"a", "b", ""}}, Case{" a", {"", "a"}}, Case{"a\tb", {"a\tb"}}})
    EXPECT_EQ(CMenuInterface::SplitArguments(c.arguments), c.tokens) << c.arguments;
}

// Each command with its exact token count adds its cell; a count one off either way, a blank at
// the end, an unknown alignment, or an item that cannot be made adds none.
TEST_F(GameScreens, MenuCommandsRefuseMalformedArgumentsAndBrokenItems) {
  AddSprite("Spr\\Huit.spr", 8);
  Start();
  struct Case {
    const char* command;
    const char* arguments;
    const char* cell;
    bool made;
  };
  const Case cases[] = {
      {"AddBouton2", "B1 Spr\\Huit.spr 10 100 100 0 1 -1 0 0", "B1", true},
      {"AddBouton2", "B2 Spr\\Huit.spr 10 100 100 0 1 -1 0", "B2", false},
      {"AddBouton2", "B3 Spr\\Huit.spr 10 100 100 0 1 -1 0 0 0", "B3", false},
      {"AddBouton2", "B4 Spr\\Huit.spr 10 100 100 0 1 -1 0 0 ", "B4", false},
      {"AddBouton2", "B5 Spr\\Absent.spr 10 100 100 0 1 -1 0 0", "B5", false},
      {"addbouton", "B6 Spr\\Huit.spr 10 100 100 0 15 640 480 0 -1", "B6", true},
      {"AddBouton3", "B7 Spr\\Huit.spr 10 10 40 40 10 -1 1 10 10 40 40", "B7", true},
      {"AddText", "T1 1 0 10 10 1 2 3 HA_LEFT VA_TOP 0", "T1", true},
      {"AddText", "T2 1 0 10 10 1 2 3 HA_MIDDLE VA_TOP 0", "T2", false},
      {"AddText", "T3 1 0 10 10 1 2 3 ha_left VA_TOP 0", "T3", false},
      {"AddText", "T4 1 0 10 10 1 2 3 HA_LEFT VA_UP 0", "T4", false},
      {"AddSprite", "S1 Spr\\Huit.spr 0 10 10 640 480 1 -1", "S1", true},
      {"AddSprite", "S2 Spr\\Absent.spr 0 10 10 640 480 1 -1", "S2", false},
      {"AddSpritePlaced", "S3 Spr\\Huit.spr 0 10 10 20 20 1 -1", "S3", true},
      {"AddAnimSprite", "S4 Spr\\Huit.spr 10 10 1", "S4", true},
      {"AddAnimSprite", "S5 Spr\\Absent.spr 10 10 1", "S5", false},
      {"AddImage", "I1 Jpg\\menu.jpg 10 10", "I1", true},
      {"AddImage", "I2 Jpg\\absent.jpg 10 10", "I2", false},
      {"SaveItem", "V1 10 10", "V1", true},
      {"SaveItem", "V2 10", "V2", false},
      {"AddList", "L1 Spr\\Huit.spr 0 10 10 200 100", "L1", true},
      {"AddList2", "L2 0 10 10 200 100", "L2", true},
      {"AddList2", "L3 0 10 10 200", "L3", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Send(c.command, c.arguments), "(none)") << c.command << " " << c.arguments;
    EXPECT_EQ(Cell(c.cell) != nullptr, c.made) << c.command << " " << c.arguments;
  }
  EXPECT_EQ(Send("NoSuchCommand", "B1"), "(none)");
  EXPECT_EQ(Send("ISMENUREADY", ""), "1");
  // The back button's sprite starts on its fifth frame.
  Send("AddBouton2", "Retour Spr\\Huit.spr 10 100 100 0 1 -1 0 0");
  ASSERT_NE(Sprite(Cell("Retour")), nullptr);
  EXPECT_EQ(Sprite(Cell("Retour"))->m_curFrame, 4);
  // Hit-testable by the "active" token.
  EXPECT_TRUE(Cell("B1")->m_visible);
  Send("AddBouton2", "B8 Spr\\Huit.spr 10 100 100 0 0 -1 0 0");
  EXPECT_FALSE(Cell("B8")->m_visible);
  // A background that cannot be read keeps the one there is.
  Send("SetBackGround", "Jpg\\menu.jpg");
  CItem* background = menu->GetMenuCell()->GetItem();
  ASSERT_NE(background, nullptr);
  Send("SetBackGround", "Jpg\\absent.jpg");
  EXPECT_EQ(menu->GetMenuCell()->GetItem(), background);
}

// Texts: colour components above 255 or negative become 255; ChgText and ChgString find their
// cell by its exact name.
TEST_F(GameScreens, MenuTextsTakeTheirColorTextAndWord) {
  Start();
  Send("AddText", "Legende 1 0 10 10 300 -1 7 HA_CENTER VA_BOTTOM 1");
  auto* text = static_cast<CTxtItem*>(Cell("Legende")->GetItem());
  EXPECT_EQ(text->GetColor(), 0xFFFFFF07u);
  EXPECT_EQ(text->GetJustifyH(), 2);
  EXPECT_EQ(text->GetJustifyV(), 1);
  EXPECT_TRUE(Cell("Legende")->m_visible);
  EXPECT_STREQ(text->GetText(), "Ombra");
  Send("ChgText", "Legende 3");
  EXPECT_STREQ(text->GetText(), "Jouer");
  Send("ChgString", "legende Mot");  // exact names only
  EXPECT_STREQ(text->GetText(), "Jouer");
  Send("ChgString", "Legende Mot");
  EXPECT_STREQ(text->GetText(), "Mot");
  // Arguments have no length limit.
  const std::string word(300, 'x');
  Send("ChgString", ("Legende " + word).c_str());
  EXPECT_EQ(text->GetText(), word);
}

// Sprite animations by any letter case of the cell's name; playing answers "1" only between the
// first and the last frame.
TEST_F(GameScreens, AnimatedSpritesPlayStopAndTellWhetherTheyPlay) {
  AddSprite("Spr\\Huit.spr", 8);
  Start();
  Send("AddSprite", "Anim Spr\\Huit.spr 40 10 10 640 480 1 -1");
  CSprItem* sprite = Sprite(Cell("Anim"));
  ASSERT_NE(sprite, nullptr);
  for (const auto& [frame, playing] : {std::pair{0, "0"}, {3, "1"}, {7, "0"}}) {
    sprite->m_curFrame = frame;
    EXPECT_EQ(Send("IsAnimSpritePlaying", "ANIM"), playing) << frame;
  }
  EXPECT_EQ(Send("IsAnimSpritePlaying", "Nothing"), "0");
  Send("StopAnimSprite", "anim");
  EXPECT_FALSE(sprite->m_animated);
  EXPECT_EQ(sprite->m_curFrame, 0);
  EXPECT_FALSE(Cell("Anim")->m_active);
  Send("PlayAnimSprite", "Anim");
  EXPECT_TRUE(sprite->m_animated);
  EXPECT_TRUE(Cell("Anim")->m_active);
}

// Highlighting shows frame 2 on the other avatars (frame 3, not hit-testable, when blocking
// them), frame 0 on the chosen one, and the chosen one's frame on the large avatar; selecting
// keeps its number.
TEST_F(GameScreens, AvatarsHighlightAndSelect) {
  AddSprite("Spr\\Huit.spr", 8);
  Start();
  for (const char* name : {"Avatar1", "Avatar2", "Avatar3", "AvatarZoom"})
    Send("AddSprite", (std::string(name) + " Spr\\Huit.spr 0 10 10 640 480 1 -1").c_str());
  struct Case {
    const char* command;
    int others;
    bool othersHit;
  };
  for (const Case& c :
       {Case{"HighlightAvatar", 2, true}, Case{"HighlightAvatarBlockOthers", 3, false}}) {
    SCOPED_TRACE(c.command);
    Send(c.command, "Avatar3");
    for (const char* other : {"Avatar1", "Avatar2"}) {
      EXPECT_EQ(Sprite(Cell(other))->m_curFrame, c.others) << other;
      EXPECT_EQ(Cell(other)->m_visible, c.othersHit) << other;
    }
    EXPECT_EQ(Sprite(Cell("Avatar3"))->m_curFrame, 0);
    EXPECT_TRUE(Cell("Avatar3")->m_visible);
    EXPECT_EQ(Sprite(Cell("AvatarZoom"))->m_curFrame, 2);
  }
  Send("HighlightAvatar", "Avatar9");  // no such cell: the others change, nothing else
  EXPECT_EQ(Sprite(Cell("Avatar1"))->m_curFrame, 2);
  EXPECT_EQ(Sprite(Cell("AvatarZoom"))->m_curFrame, 2);
  Send("HighlightAvatar", "Avatar3");
  Send("SelectAvatar", "Avatar2");
  EXPECT_EQ(menu->GetSelectedAvatar(), 2);
  Send("SelectAvatar", "avatar3");
  EXPECT_EQ(menu->GetSelectedAvatar(), 2);
  // The mouse over an avatar shows frame 1, leaving it frame 2; an avatar at frame 0 stays.
  menu->OnItemEvent(Cell("Avatar1"), kItemEventEnter, 0);
  EXPECT_EQ(Sprite(Cell("Avatar1"))->m_curFrame, 1);
  menu->OnItemEvent(Cell("Avatar1"), kItemEventLeave, 0);
  EXPECT_EQ(Sprite(Cell("Avatar1"))->m_curFrame, 2);
  menu->OnItemEvent(Cell("Avatar3"), kItemEventEnter, 0);
  EXPECT_EQ(Sprite(Cell("Avatar3"))->m_curFrame, 0);
}

// While the menu opens, its second-kind buttons run their opening frames (4 to the last) without
// their labels, a disabled one shows its frame 2, and the mouse is off; once shown the buttons
// show frame 0 and their labels, the mouse is back and the scripts are told.
TEST_F(GameScreens, TheOpeningAnimatesTheButtonsThenShowsTheMenu) {
  AddSprite("Spr\\Huit.spr", 8);
  PutLooseFile(
      "Scp\\Interface\\Menus.scp",
      ProbeScript("MENUS",
                  "SendCommandInterface(\"AddBouton2\", \"Anime Spr\\\\Huit.spr 10 100 100 0 1 "
                  "-1 0 0\") SendCommandInterface(\"AddBouton2\", \"Eteint "
                  "Spr\\\\Huit.spr 10 100 200 0 0 -1 0 0\")"));
  ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {}));
  ASSERT_TRUE(CreateEngine(exe));
  game = CGameCore::Get();
  game->SetIntroVideosLeft(-1);
  Pass();
  menu = dynamic_cast<CMenuInterface*>(game->GetCurInterface());
  ASSERT_NE(menu, nullptr);
  auto* anime = static_cast<CButtonItem2*>(Cell("Anime")->GetItem());
  auto* eteint = static_cast<CButtonItem2*>(Cell("Eteint")->GetItem());
  std::vector<int> frames;
  for (int i = 0; i < 100 && !menu->IsMenuShown(); ++i) {
    EXPECT_FALSE(game->GetInputState().IsActive());
    if (frames.empty() || frames.back() != anime->GetSprite()->m_curFrame)
      frames.push_back(anime->GetSprite()->m_curFrame);
    if (anime->GetSprite()->m_curFrame >= 4) {
      EXPECT_FALSE(anime->GetText()->IsVisible());
      EXPECT_EQ(eteint->GetSprite()->m_curFrame, 2);
    }
    Pass();
  }
  ASSERT_TRUE(menu->IsMenuShown());
  EXPECT_TRUE(std::is_sorted(frames.begin() + 1, frames.end())) << testing::PrintToString(frames);
  EXPECT_EQ(frames.back(), 7) << testing::PrintToString(frames);
  EXPECT_EQ(anime->GetSprite()->m_curFrame, 0);
  EXPECT_TRUE(anime->GetText()->IsVisible());
  EXPECT_TRUE(game->GetInputState().IsActive());
  EXPECT_EQ(Global("bTempMenuDisplayed"), "1");
}

// Commands sent before the menu cell exists are refused, not run on a missing cell.
TEST_F(GameScreens, CommandsBeforeTheMenuCellIsMadeAreRefused) {
  Start();
  CMenuInterface bare(640, 480);
  EXPECT_EQ(bare.OnCommand("AddText", "T 1 0 10 10 1 2 3 HA_LEFT VA_TOP 0"), nullptr);
  EXPECT_EQ(bare.OnCommand("IsMenuReady", ""), nullptr);
  EXPECT_EQ(bare.OnCommand("SetBackGround", "Jpg\\menu.jpg"), nullptr);
  EXPECT_EQ(bare.GetMenuCell(), nullptr);
}

// Every list the menu made leaves the core's global item list when the menu closes, whatever
// its cell's name.
TEST_F(GameScreens, ClosingTheMenuTakesEveryListOutOfTheGlobalItems) {
  Start();
  Send("AddList", "Liste Spr\\bouton.spr 0 10 10 200 100");
  Send("AddList2", "Autre 0 10 120 200 100");
  ASSERT_NE(game->FindItem("LST_Liste"), nullptr);
  ASSERT_NE(game->FindItem("LST_Autre"), nullptr);
  game->CloseModule();
  Pass();
  EXPECT_EQ(game->GetActiveModule(), nullptr);
  EXPECT_EQ(game->FindItem("LST_Liste"), nullptr);
  EXPECT_EQ(game->FindItem("LST_Autre"), nullptr);
}

// The master volume: the profile's "nVolume" in hundredths, the full volume when the key is
// missing; the thumb sits on the slider at the volume.
TEST_F(GameScreens, TheMasterVolumeComesFromTheProfileOrIsFull) {
  Start();
  struct Case {
    const char* value;  // null: no key
    float volume;
  };
  for (const Case& c : {Case{"37", 0.37f}, Case{nullptr, 1.0f}, Case{"0", 0.0f}}) {
    SCOPED_TRACE(c.value ? c.value : "(none)");
    const std::string options = (dir.Path() / "Users" / "Profile1" / "config.ini").string();
    std::ofstream(options, std::ios::trunc)
        << "[OPTIONS]\n"
        << (c.value ? std::string("nVolume=") + c.value + "\n" : "");
    game->CloseModule();
    game->CreateModule("Menus");
    for (int i = 0; i < 100 && !(Pass(), ShownMainMenu()); ++i) {
    }
    menu = ShownMainMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(menu->GetMasterVolume(), c.volume);
    Send("AddSprite", "VolumeBT Spr\\bouton.spr 0 10 10 640 480 1 -1");
    EXPECT_FLOAT_EQ(Cell("VolumeBT")->m_x,
                    menu->GetSliderStart() + c.volume * menu->GetSliderSpan());
  }
}

// Dragging the volume thumb pins the mouse to the slider's line and ends on any release, also
// one away from the thumb; on the options page the volume is saved into the profile.
TEST_F(GameScreens, VolumeDragPinsTheMouseAndEndsOnAnyRelease) {
  Start();
  Send("SetMenu", "3");
  Send("AddSprite", "VolumeBT Spr\\bouton.spr 0 500 200 640 480 1 -1");
  CLayoutCell* thumb = Cell("VolumeBT");
  InputState.mouseX = static_cast<int>((thumb->m_x + 0.002f) * game->GetGameWidth());
  InputState.mouseY = static_cast<int>((thumb->m_y + thumb->m_height / 2) * game->GetGameHeight());
  const int dragY = InputState.mouseY;
  Pass();
  display->SetMouseButton(0, true);
  Pass();
  ASSERT_TRUE(menu->IsVolumeDragging());
  InputState.mouseX = 5000;
  InputState.mouseY = 3;
  Pass();
  EXPECT_EQ(InputState.mouseX, CMenuInterface::kSliderLeftPx + CMenuInterface::kSliderSpanPx);
  EXPECT_EQ(InputState.mouseY, dragY);
  EXPECT_FLOAT_EQ(menu->GetMasterVolume(), 1.0f);
  InputState.mouseX = 0;
  Pass();
  EXPECT_EQ(InputState.mouseX, CMenuInterface::kSliderLeftPx);
  EXPECT_FLOAT_EQ(menu->GetMasterVolume(), 0.0f);
  // The thumb no longer hit-testable: the release away from it still ends the drag.
  Send("EnableItem", "VolumeBT 0");
  display->SetMouseButton(0, false);
  Pass(2);
  EXPECT_FALSE(menu->IsVolumeDragging());
  std::string saved;
  EXPECT_TRUE(game->ReadProfileKey("Profile1", "nVolume", saved));
  EXPECT_EQ(saved, "0");
}

// The volume saved on release is in hundredths, rounded half up: the thumb dragged to a mouse x
// of the slider (420 to 620 pixels of the 640-pixel screen) gives (x - 420) / 200.
TEST_F(GameScreens, TheSavedVolumeIsInHundredthsRoundedHalfUp) {
  Start();
  ASSERT_EQ(game->GetGameWidth(), 640);
  Send("SetMenu", "3");
  Send("AddSprite", "VolumeBT Spr\\bouton.spr 0 500 200 640 480 1 -1");
  struct Case {
    int x;
    const char* saved;
  };
  for (const Case& c :
       {Case{445, "13"}, {495, "38"}, {545, "63"}, {494, "37"}, {420, "0"}, {620, "100"}}) {
    SCOPED_TRACE(c.x);
    CLayoutCell* thumb = Cell("VolumeBT");
    InputState.mouseX = static_cast<int>((thumb->m_x + 0.002f) * game->GetGameWidth());
    InputState.mouseY =
        static_cast<int>((thumb->m_y + thumb->m_height / 2) * game->GetGameHeight());
    Pass();
    display->SetMouseButton(0, true);
    Pass();
    ASSERT_TRUE(menu->IsVolumeDragging());
    InputState.mouseX = c.x;
    Pass();
    display->SetMouseButton(0, false);
    Pass(2);
    ASSERT_FALSE(menu->IsVolumeDragging());
    std::string saved;
    EXPECT_TRUE(game->ReadProfileKey("Profile1", "nVolume", saved));
    EXPECT_EQ(saved, c.saved);
  }
}

// "IsMenuReady" answers "0" while the menu opens and "1" once it is shown, in any letter case.
TEST_F(GameScreens, TheMenuIsReadyOnlyOnceShown) {
  Start();
  EXPECT_EQ(Send("IsMenuReady", ""), "1");
  EXPECT_EQ(Send("ismenuready", ""), "1");
  game->CloseModule();
  game->CreateModule("Menus");
  Pass();
  menu = dynamic_cast<CMenuInterface*>(game->GetCurInterface());
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(menu->IsMenuShown());
  int opening = 0;
  for (; opening < 100 && !menu->IsMenuShown(); ++opening) {
    EXPECT_EQ(Send("IsMenuReady", ""), "0");
    Pass();
  }
  EXPECT_GT(opening, 0);
  ASSERT_TRUE(menu->IsMenuShown());
  EXPECT_EQ(Send("IsMenuReady", ""), "1");
}

}  // namespace
