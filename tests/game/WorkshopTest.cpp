// The assembly workshop as the game opens it over the HUD, headless on the core data root with
// the objects' global sprites and texts added: taking and putting down, combinations and their
// flights, storing the pile, leaving mid-flight, its commands and its mouse events.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/SpriteWriter.h"
#include "authoring/StringFileWriter.h"
#include "core/GameChild.h"
#include "core/HeadlessEngineFixture.h"
#include "core/files/StringManager.h"
#include "core/save/InputRecorder.h"
#include "core/save/SaveManager.h"
#include "display/InputState.h"
#include "game/CombiManager.h"
#include "game/DemoRecording.h"
#include "game/GameCore.h"
#include "game/Inventory.h"
#include "game/MainInterface.h"
#include "game/Workshop.h"
#include "script/ScriptManager.h"
#include "support/FakeClock.h"
#include "support/ToolRun.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/TxtItem.h"

namespace fs = std::filesystem;

namespace {

using namespace Vorngen;

std::string Sprite(int frames) {
  authoring::SprFixture fixture;
  for (int i = 0; i < frames; ++i) {
    authoring::SprFrameFixture frame;
    frame.picture.width = 8;
    frame.picture.height = 8;
    frame.picture.pixels.assign(64, 0xFF204060u + static_cast<uint32_t>(i));
    fixture.frames.push_back(frame);
  }
  return authoring::BuildSpr(fixture);
}

// The scene where the game starts and the workshop's two scripts: what they hear is logged.
std::string LoggingScript(const char* table, const char* what) {
  return std::string(table) + " = {}\nfunction " + table + ".Initialize() end\nfunction " + table +
         ".UnInitialize() end\nfunction " + table +
         ".ActionNotify(name, event, data, value)\n  Log(\"" + what +
         " \" .. name .. \" \" .. event .. \"\\n\")\nend\n";
}

// Text ids the workshop shows, each its own text.
const std::vector<std::tuple<int, std::string>> kTexts = {
    {91, "Rien"},          {92, "Assemblage"},        {102, "Pas ici"}, {1299, "Onglet plein"},
    {2157, "Trop de"},     {3784, "Bienvenue"},       {74, "Nouveaux"}, {76, "Onglet"},
    {80, "Zone"},          {87, "Demonter"},          {1295, "Ranger"}, {2964, "Avatar"},
    {2319, "Marque deux"}, {2973, "Rien a demonter"}, {94, "Resultat"},
};

class WorkshopTest : public coretest::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    Write("Scp\\Lanterne.scp", LoggingScript("LANTERNE", "Scene"));
    Write("Scp\\Interface\\Atelier.scp", LoggingScript("ATELIER", "Module"));
    Write("Scp\\Interface\\AtelierInterface.scp", LoggingScript("ATELIERINTERFACE", "Workshop"));
    Write("Spr\\I_atelier_legerete.SPR", Sprite(1));
  }
  void TearDown() override {
    DestroyEngine();
    HeadlessEngineTest::TearDown();
  }
  // A game file, loose, which the install list takes (and no archive's) from the root.
  void Write(const std::string& name, const std::string& bytes) { PutLooseFile(name, bytes); }
  // The game in its first scene with the objects known, the inventory empty.
  void Start() {
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
    ASSERT_TRUE(CreateEngine(exe));
    game = CGameCore::Get();
    hud = CMainInterface::Get();
    ASSERT_NE(hud, nullptr);
    LeaveTheMainMenu(clock);
    RunPasses(clock, 30);
    ASSERT_STREQ(game->GetCurSceneName(), "Lanterne");
    authoring::CStringFileWriter writer;
    for (const auto& [id, text] : kTexts) writer.Add(id, text, "");
    int nameId = 5000;
    for (const char* object :
         {"SangleCourte", "SangleMoyenne", "SangleLongue", "PetitCouteau", "ChapeauOrsolt",
          "BidonDeLumen", "Vis 5 2", "Pile", "PlantDeGladiata", "PlantDeVoracia", "PlantDeMephitia",
          "PlantDeStrangulica"}) {
      writer.Add(nameId, std::string("nom de ") + object, "");
      auto* item = new CSprItem();
      item->Setup(object, 0.25f, 0.5f, 0.0f, 0.0f);
      item->SetDescriptionId(0, nameId++);
      game->AddItem(item);
      ASSERT_TRUE(hud->AddObject(item));
    }
    writer.Add(9003, "Bonsoir", "Snd\\horloge.wav");
    const std::string bytes = writer.Build();
    ASSERT_TRUE(game->GetStringManager().LoadFromMemory(bytes.data(), bytes.size()));
  }
  // Opens the workshop as the HUD does and runs until it is up.
  void Open() {
    game->CreateModule("Atelier");
    Pass(2);
    workshop = dynamic_cast<CAtelierInterface*>(game->GetCurInterface());
    ASSERT_NE(workshop, nullptr) << Log();
  }
  bool IsOpen() const { return dynamic_cast<CAtelierInterface*>(game->GetCurInterface()); }
  void Pass(int passes = 1) { RunPasses(clock, passes); }
  // Frames until the condition holds; false when it never does.
  bool RunUntil(const std::function<bool()>& done, int passes = 400) {
    for (int i = 0; i < passes && !done(); ++i) Pass();
    return done();
  }
  CInventoryState& S() { return CInventoryState::Instance(); }
  // An empty inventory for the next case.
  void Reset() {
    for (InventoryTab& tab : S().tabs) tab.clear();
    S().caph.clear();
    DiscardHandObject();
    S().performedRules.clear();
  }
  InventoryTab& Tab() { return S().tabs[static_cast<size_t>(S().currentTab)]; }
  CInventoryObject& At(int c, int r) { return Tab()[{c, r}]; }
  bool Has(int c, int r) { return Tab().count({c, r}) != 0; }
  CLayoutCell* Grid(int c, int r) { return S().gridCells[{c, r}].Get(); }
  CLayoutCell* Caph() { return S().caphCells[0].Get(); }
  CLayoutCell* Pane(int i) { return S().paneCells[static_cast<size_t>(i)].Get(); }
  CLayoutCell* Cell(const char* name) { return workshop->FindWorkshopCell(name); }
  void Click(CLayoutCell* cell, int button = 1) {
    ASSERT_NE(cell, nullptr);
    workshop->OnItemEvent(cell, kItemEventClic, button);
  }
  void Release(CLayoutCell* cell) {
    ASSERT_NE(cell, nullptr);
    workshop->OnItemEvent(cell, kItemEventRelease, 1);
  }
  std::string Send(const char* command, const char* argument = "") {
    const char* answer = workshop->OnCommand(command, argument);
    return answer ? answer : "(none)";
  }
  // The HUD's active text area.
  std::string Shown() {
    CLayoutCell* area = hud->GetActiveTextArea();
    auto* text = area ? dynamic_cast<CTxtItem*>(area->GetItem()) : nullptr;
    return text && text->GetText() ? text->GetText() : "";
  }
  // Puts objects in the current tab at those places.
  void Place(std::initializer_list<std::tuple<int, int, const char*>> objects) {
    for (const auto& [c, r, name] : objects) Tab()[{c, r}] = CInventoryObject(name);
  }
  static size_t Count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }
  std::string CaphNames() {
    std::string names;
    for (const CInventoryObject& o : S().caph) names += o.name + ";";
    return names;
  }

  testsupport::FakeClock clock;
  CGameCore* game = nullptr;
  CMainInterface* hud = nullptr;
  CAtelierInterface* workshop = nullptr;
};

// ---- opening ----

// The HUD's right click opens the workshop over it; its cells show the current tab and the pile,
// the first opening shows the help text and later ones a blank area.
TEST_F(WorkshopTest, OpeningShowsTheTabAndThePileAndTheHelpOnlyTheFirstTime) {
  Start();
  Place({{0, 0, "SangleCourte"}});
  AddObjectToCaph("Pile", -1);
  game->ButtonDown[1] = true;
  game->ButtonDownBefore[1] = false;
  hud->Update(17);
  game->ButtonDown[1] = false;
  Pass(2);
  workshop = dynamic_cast<CAtelierInterface*>(game->GetCurInterface());
  ASSERT_NE(workshop, nullptr) << Log();
  EXPECT_EQ(game->GetActiveModule()->GetTypeName(), "Atelier");
  EXPECT_EQ(Grid(0, 0)->m_name, "objinv(SangleCourte 0 0)");
  EXPECT_EQ(Grid(5, 2)->m_name, "voidinv(5 2)");
  EXPECT_EQ(Caph()->m_name, "objcaph(Pile 0)");
  EXPECT_EQ(S().caphCells[1].Get()->m_name, "voidcaph(1)");
  EXPECT_EQ(Shown(), "Bienvenue");
  EXPECT_EQ(Send("QuitAtelier"), "(none)");
  Pass(2);
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(game->GetCurInterface(), hud);
  Open();
  EXPECT_EQ(Shown(), " ");
}

// ---- taking and putting down ----

// Objects go from the grid and the pile into the hand and from the hand into empty places; the
// pile takes nothing from the hand. Places are the cells' own, whatever the object's name.
TEST_F(WorkshopTest, DragAndDropBetweenTheInventoryAndTheHand) {
  Start();
  Place({{0, 0, "SangleCourte"}, {1, 0, "Vis 5 2"}});
  AddObjectToCaph("Pile", 7);
  Open();
  struct Step {
    const char* what;
    std::function<CLayoutCell*()> cell;
    const char* hand;             // the hand after the click
    const char* cellName;         // the clicked cell's name after it
    const char* shown = nullptr;  // the HUD's text after it, when it matters
  };
  const Step steps[] = {
      {"grid to hand", [&] { return Grid(0, 0); }, "SangleCourte", "voidinv(0 0)"},
      {"hand to grid", [&] { return Grid(2, 1); }, "", "objinv(SangleCourte 2 1)"},
      {"pile to hand", [&] { return Caph(); }, "Pile", "voidcaph(0)"},
      {"the pile refuses the hand", [&] { return Caph(); }, "Pile", "voidcaph(0)", "Pas ici"},
      {"hand to another place", [&] { return Grid(4, 2); }, "", "objinv(Pile 4 2)"},
      {"a name with numbers", [&] { return Grid(1, 0); }, "Vis 5 2", "voidinv(1 0)"},
      {"put back", [&] { return Grid(1, 0); }, "", "objinv(Vis 5 2 1 0)"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    CLayoutCell* cell = step.cell();
    Click(cell);
    Pass();
    EXPECT_EQ(S().hand.name, step.hand);
    EXPECT_EQ(cell->m_name, step.cellName);
    EXPECT_EQ(S().dragged != nullptr, S().hand.name != "");
    EXPECT_EQ(game->GetCarriedItem() != nullptr, S().hand.name != "");
    if (step.shown) {
      EXPECT_EQ(Shown(), step.shown);
    }
  }
  EXPECT_EQ(At(2, 1).name, "SangleCourte");
  EXPECT_EQ(At(4, 2).name, "Pile");
  EXPECT_EQ(At(4, 2).serial, 7);  // the object keeps its serial through the hand
  EXPECT_EQ(At(1, 0).name, "Vis 5 2");
  EXPECT_FALSE(Has(5, 2));  // the name's numbers are no place
  EXPECT_TRUE(At(0, 0).name.empty());
  EXPECT_TRUE(S().caph.empty());
}

// A cell without an item (its object has no global sprite) and a pane cell without an object
// take nothing into the hand.
TEST_F(WorkshopTest, ACellWithoutAnItemGivesNothing) {
  Start();
  Place({{3, 1, "SansSprite"}});
  Open();
  EXPECT_EQ(Grid(3, 1)->m_name, "objinv(SansSprite 3 1)");
  EXPECT_EQ(Grid(3, 1)->GetItem(), nullptr);
  Click(Grid(3, 1));
  Click(Pane(0));
  Pass();
  EXPECT_TRUE(S().hand.name.empty());
  EXPECT_EQ(At(3, 1).name, "SansSprite");
}

// ---- combinations ----

// A pair that a rule takes flies into the pane, completes, shows its result and sends it to the
// pile; a pair no rule takes stays where it was.
TEST_F(WorkshopTest, AValidAndAnInvalidCombination) {
  Start();
  Place({{0, 0, "SangleMoyenne"}, {1, 0, "PetitCouteau"}});
  AddObjectToCaph("SangleCourte", -1);
  Open();
  CCombiManager* combis = hud->GetCombiManager();

  // Invalid: no rule takes the pair.
  Click(Caph());
  Click(Grid(1, 0));
  EXPECT_EQ(workshop->GetLastSound(), "AT_MarchePas");
  EXPECT_EQ(Shown(), "Rien");
  EXPECT_EQ(S().hand.name, "SangleCourte");
  EXPECT_EQ(Grid(1, 0)->m_name, "objinv(PetitCouteau 1 0)");
  EXPECT_EQ(S().currentCombiSerial, -1);
  EXPECT_EQ(workshop->GetCombiState(), CAtelierInterface::kIdle);

  // Valid: the pair flies in, the workshop ignores clicks meanwhile.
  Click(Grid(0, 0));
  EXPECT_EQ(workshop->GetCombiState(), CAtelierInterface::kFlyingIn);
  EXPECT_FALSE(workshop->IsInteractive());
  EXPECT_EQ(Send("IsAtelierBusy"), "1");
  EXPECT_TRUE(S().hand.name.empty());
  EXPECT_EQ(Grid(0, 0)->m_name, "voidinv(0 0)");
  EXPECT_FALSE(Has(0, 0));
  EXPECT_EQ(workshop->GetFlightCount(), 2u);
  Click(Grid(1, 0));
  EXPECT_TRUE(S().hand.name.empty());  // ignored
  EXPECT_TRUE(Send("IsAtelierBusy") == "1");

  // Landed and complete: the result shows in the pane, then goes to the pile.
  ASSERT_TRUE(RunUntil([&] { return workshop->GetCombiState() == CAtelierInterface::kShowing; }));
  EXPECT_EQ(Pane(0)->m_name, "objcmb(SangleCourte 0)");
  EXPECT_EQ(Pane(1)->m_name, "objcmb(SangleMoyenne 1)");
  EXPECT_EQ(Pane(2)->m_name, "objcmb(SangleLongue 2)");
  EXPECT_EQ(Pane(3)->m_name, "voidcmb(3)");
  EXPECT_EQ(S().performedRules.count("Combi001"), 1u);
  EXPECT_EQ(game->GetCombiHistory().Records().size(), 1u);
  EXPECT_TRUE(Cell("Bricolage")->m_visible);
  EXPECT_TRUE(S().caph.empty());
  clock.Advance(3100);
  ASSERT_TRUE(RunUntil([&] { return workshop->GetCombiState() == CAtelierInterface::kIdle; }));
  EXPECT_EQ(CaphNames(), "SangleLongue;");
  EXPECT_GE(S().caph.front().serial, 0);  // the combination's serial
  EXPECT_EQ(combis->GetFirstCombiSerial(), -1);
  EXPECT_EQ(S().currentCombiSerial, -1);
  EXPECT_TRUE(workshop->IsInteractive());
  EXPECT_EQ(Send("IsAtelierBusy"), "0");
  for (int i = 0; i < kWorkshopPaneCells; ++i)
    EXPECT_EQ(Pane(i)->m_name, "voidcmb(" + std::to_string(i) + ")");
  EXPECT_EQ(CountOwnedObjects("SangleCourte") + CountOwnedObjects("SangleMoyenne"), 0);
}

// Taking a placed object back makes its cell known; the last one deletes the combination.
TEST_F(WorkshopTest, TakingThePlacedObjectsBackDeletesTheCombination) {
  Start();
  Place({{0, 0, "PlantDeGladiata"}, {1, 0, "PlantDeVoracia"}});
  Open();
  CCombiManager* combis = hud->GetCombiManager();
  Click(Grid(0, 0));
  Click(Grid(1, 0));
  ASSERT_TRUE(RunUntil([&] { return workshop->IsInteractive(); }));
  ASSERT_NE(S().currentCombiSerial, -1);
  EXPECT_EQ(workshop->GetLastSound(), "AT_Daccord");
  Pass();
  ASSERT_EQ(Pane(0)->m_name, "objcmb(PlantDeGladiata 0)");
  Click(Pane(0));
  EXPECT_EQ(S().hand.name, "PlantDeGladiata");
  EXPECT_EQ(Pane(0)->m_name, "knowncmb(PlantDeGladiata 0)");
  Click(Grid(0, 0));  // put down
  Pass();
  Click(Pane(1));
  EXPECT_EQ(S().hand.name, "PlantDeVoracia");
  EXPECT_EQ(S().currentCombiSerial, combis->GetFirstCombiSerial());
  EXPECT_EQ(combis->GetFirstCombiSerial(), -1);
}

// Two combinations under way: the pane shows the newest, "Up" and "Down" step between them.
TEST_F(WorkshopTest, UpAndDownBrowseTheCombinationsUnderWay) {
  Start();
  Place({{0, 0, "PlantDeGladiata"},
         {1, 0, "PlantDeVoracia"},
         {2, 0, "PlantDeMephitia"},
         {3, 0, "PlantDeStrangulica"}});
  Open();
  CCombiManager* combis = hud->GetCombiManager();
  for (const int first : {0, 2}) {
    Click(Grid(first, 0));
    Click(Grid(first + 1, 0));
    ASSERT_EQ(workshop->GetCombiState(), CAtelierInterface::kFlyingIn) << Shown() << S().hand.name;
    ASSERT_TRUE(RunUntil([&] { return workshop->IsInteractive(); }));
  }
  const int32_t older = combis->GetFirstCombiSerial();
  const int32_t newer = combis->GetNextCombiSerial(older);
  ASSERT_NE(newer, -1);
  Pass();
  EXPECT_EQ(S().currentCombiSerial, newer);
  EXPECT_EQ(Pane(0)->m_name, "objcmb(PlantDeMephitia 0)");
  EXPECT_TRUE(Cell("Up")->m_visible);
  EXPECT_FALSE(Cell("Down")->m_visible);
  Release(Cell("Up"));
  Pass();
  EXPECT_EQ(S().currentCombiSerial, older);
  EXPECT_EQ(Pane(0)->m_name, "objcmb(PlantDeGladiata 0)");
  EXPECT_FALSE(Cell("Up")->m_visible);
  EXPECT_TRUE(Cell("Down")->m_visible);
  Release(Cell("Down"));
  EXPECT_EQ(S().currentCombiSerial, newer);
}

// Completing a rule whose result the player holds three copies of is refused, two are fine.
TEST_F(WorkshopTest, AResultHeldThreeTimesIsRefused) {
  Start();
  for (const int held : {3, 2}) {
    SCOPED_TRACE(held);
    Place({{0, 0, "SangleMoyenne"}});
    for (int i = 0; i < held; ++i) Tab()[{5, i}] = CInventoryObject("SangleLongue");
    AddObjectToCaph("SangleCourte", -1);
    Open();
    Click(Caph());
    Click(Grid(0, 0));
    if (held == 3) {
      EXPECT_EQ(Shown(), "Trop de nom de SangleLongue");
      EXPECT_EQ(S().hand.name, "SangleCourte");
      EXPECT_EQ(hud->GetCombiManager()->GetFirstCombiSerial(), -1);
    } else {
      EXPECT_EQ(workshop->GetCombiState(), CAtelierInterface::kFlyingIn);
    }
    Send("QuitAtelier");
    Pass(2);
    Reset();
  }
}

// The combination that opens its close-up asks for the screen; without its row nothing opens,
// the log says so, and the workshop takes the HUD back and goes on.
TEST_F(WorkshopTest, TheCloseUpCombinationAsksForItsScreen) {
  Start();
  Place({{0, 0, "ChapeauOrsolt"}});
  AddObjectToCaph("PetitCouteau", -1);
  Open();
  Click(Caph());
  Click(Grid(0, 0));
  // The close-up opens over the workshop; closed, it gives the workshop back.
  ASSERT_TRUE(RunUntil([&] {
    return game->GetActiveModule() && game->GetActiveModule()->GetTypeName() == "QZ8Zoomer";
  }));
  game->CloseActiveModule();
  ASSERT_TRUE(RunUntil([&] { return IsOpen(); }));
  clock.Advance(3100);
  ASSERT_TRUE(RunUntil([&] {
    return S().currentCombiSerial == -1 && workshop->GetCombiState() == CAtelierInterface::kIdle;
  }));
  EXPECT_TRUE(IsOpen());
  EXPECT_EQ(CaphNames(), "PetitCouteau;");  // the kept knife is back, the hat is gone
  EXPECT_EQ(CountOwnedObjects("ChapeauOrsolt"), 0);
}

// ---- storing the pile ----

TEST_F(WorkshopTest, StoreAllFillsTheFreePlacesInOrderThenSaysTheTabIsFull) {
  Start();
  for (int r = 0; r < kInventoryRows; ++r)
    for (int c = 0; c < kInventoryColumns; ++c) Tab()[{c, r}] = CInventoryObject("Pile");
  for (const auto& place : {InventoryCell{4, 0}, InventoryCell{1, 1}, InventoryCell{0, 2}})
    Tab().erase(place);
  for (const char* name : {"A", "B", "C", "D", "E"}) AddObjectToCaph(name, -1);  // E in front
  Open();
  Release(Cell("StoreAll"));
  EXPECT_EQ(workshop->GetLastSound(), "AT_ClickMenu");
  EXPECT_EQ(At(4, 0).name, "E");
  EXPECT_EQ(At(1, 1).name, "D");
  EXPECT_EQ(At(0, 2).name, "C");
  EXPECT_EQ(Grid(1, 1)->m_name, "objinv(D 1 1)");
  EXPECT_EQ(CaphNames(), "B;A;");
  EXPECT_EQ(Caph()->m_name, "objcaph(B 0)");
  EXPECT_EQ(Shown(), "Onglet plein");
}

// ---- leaving ----

// Leaving at any moment of a combination loses nothing: objects flying in complete it, results
// shown or flying reach the pile.
TEST_F(WorkshopTest, QuittingMidFlightLosesNothing) {
  struct Case {
    const char* what;
    std::function<bool(CAtelierInterface&)> when;
  };
  const Case cases[] = {
      {"flying into the pane", [](CAtelierInterface& w) { return w.GetFlightCount() == 2; }},
      {"results shown",
       [](CAtelierInterface& w) { return w.GetCombiState() == CAtelierInterface::kShowing; }},
      {"results flying",
       [](CAtelierInterface& w) {
         return w.GetCombiState() == CAtelierInterface::kLanding && w.GetFlightCount() > 0;
       }},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Place({{0, 0, "SangleMoyenne"}});
    AddObjectToCaph("SangleCourte", -1);
    Open();
    Click(Caph());
    Click(Grid(0, 0));
    ASSERT_TRUE(RunUntil([&] {
      if (workshop->GetCombiState() == CAtelierInterface::kShowing && !c.when(*workshop))
        clock.Advance(3100);
      return c.when(*workshop);
    }));
    Send("QuitAtelier");
    Pass(2);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(CaphNames(), "SangleLongue;");
    EXPECT_EQ(hud->GetCombiManager()->GetFirstCombiSerial(), -1);
    EXPECT_EQ(S().performedRules.count("Combi001"), 1u);
    Reset();
  }
}

// Leaving with the object the workshop was opened with says nothing to the scene; leaving with
// another, or empty-handed after carrying one in, tells it the hand changed. The hand stays.
TEST_F(WorkshopTest, LeavingTellsTheSceneOnlyOfAChangedHand) {
  Start();
  Place({{0, 0, "Pile"}});
  PutObjectInHand(CInventoryObject("SangleCourte"));
  struct Case {
    const char* what;
    std::function<void()> act;
    bool told;
  };
  const Case cases[] = {
      {"same object", [] {}, false},
      {"put down", [&] { Click(Grid(2, 2)); }, true},
      {"another object", [&] { Click(Grid(0, 0)); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    const std::string hand = S().hand.name;
    c.act();
    const size_t before = Count(Log(), "ObjectInHandChanged");
    Click(Cell("Avatar"), 2);  // the right click leaves
    Pass(3);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(Count(Log(), "ObjectInHandChanged") - before, c.told ? 1u : 0u);
  }
  EXPECT_EQ(S().hand.name, "Pile");
  EXPECT_EQ(hud->GetDragged(), S().dragged.get());
}

// ---- commands ----

TEST_F(WorkshopTest, EveryWorkshopCommand) {
  Start();
  Open();
  PutObjectInHand(CInventoryObject("BidonDeLumen"));
  struct Case {
    const char* command;
    const char* argument;
    const char* answer;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"IsInAtelier", "", "1", {}},
      {"isatelierbusy", "", "0", {}},
      {"HasDraggedItem", "", "1", {}},
      {"IsDraggedItem", "BidonDeLumen", "1", {}},
      {"IsDraggedItem", "bidondelumen", "0", {}},
      {"IsDraggedItemAObjectOfClass", "@BidonsVidables", "1", {}},
      {"IsDraggedItemAObjectOfClass", "@Fruits", "0", {}},
      {"SetAvatar", "3", "(none)", [&] { EXPECT_EQ(workshop->GetAvatarFrame(), 3); }},
      {"SetAvatar", "7", "(none)", [&] { EXPECT_EQ(workshop->GetAvatarFrame(), 0); }},
      {"SetMark2", "5", "(none)",
       [&] {
         EXPECT_EQ(workshop->GetMark(1), 5);
         EXPECT_TRUE(Cell("WMark2")->m_active);
         ASSERT_NE(Cell("WMark2")->GetItem(), nullptr);
         EXPECT_EQ(Cell("WMark2")->GetItem()->GetName(), "SPR_Mark5");
       }},
      {"SetMark2", "0", "(none)",
       [&] {
         EXPECT_FALSE(Cell("WMark2")->m_active);
         EXPECT_EQ(Cell("WMark2")->GetItem(), nullptr);
       }},
      {"SayObjective", "", "(none)", [&] { EXPECT_EQ(workshop->GetVoiceTextId(), 3782); }},
      {"DisableEnquete", "", "(none)",
       [&] {
         EXPECT_FALSE(Cell("Enquete")->m_visible);
         EXPECT_TRUE(Cell("Menu")->m_visible);
       }},
      {"DisableMenuButtons", "", "(none)",
       [&] {
         for (const char* name : {"Menu", "Journal", "Bricolage", "Ideogramme", "Enquete"})
           EXPECT_FALSE(Cell(name)->m_visible) << name;
       }},
      {"IsInQCM", "", "0", {}},  // a HUD command, answered by the HUD
      {"NoSuchCommand", "", "(none)", {}},
      {"LeaveDraggedItem", "", "1",  // the HUD's own answer, forwarded
       [&] {
         EXPECT_TRUE(S().hand.name.empty());
         EXPECT_EQ(S().dragged, nullptr);
         EXPECT_EQ(workshop->GetCursorIndex(), CAtelierInterface::kDefaultCursor);
       }},
      {"HasDraggedItem", "", "0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.argument);
    EXPECT_EQ(Send(c.command, c.argument), c.answer);
    if (c.check) c.check();
  }
  // The objectives the player is told: the priority one wins, then the objective, then 3782.
  SetObjectiveId(12);
  Send("SayObjective");
  EXPECT_EQ(workshop->GetVoiceTextId(), 12);
  SetPriorityObjectiveId(40);
  Send("SayObjective");
  EXPECT_EQ(workshop->GetVoiceTextId(), 40);
  EXPECT_EQ(workshop->GetVoiceSpeaker(), "Player");
  Pass();
  EXPECT_EQ(workshop->GetVoiceTextId(), -1);  // sent to the HUD's script
}

// A voice-over locks the workshop until "EndVoixOff"; an outcome's voice goes on to the outcome.
TEST_F(WorkshopTest, EndVoixOffReleasesTheWorkshopOrGoesOnWithTheOutcome) {
  Start();
  Open();
  workshop->PlayDialog("Player", -2, 3782, nullptr, nullptr);
  EXPECT_EQ(workshop->GetCombiState(), CAtelierInterface::kVoice);
  EXPECT_FALSE(workshop->IsInteractive());
  Send("EndVoixOff");
  EXPECT_EQ(workshop->GetCombiState(), CAtelierInterface::kIdle);
  EXPECT_TRUE(workshop->IsInteractive());
  Send("EndVoixOff");  // nothing in the idle state
  EXPECT_EQ(workshop->GetCombiState(), CAtelierInterface::kIdle);
}

// Unmounting empties what can be emptied; the new object need not have a sprite of its own.
TEST_F(WorkshopTest, UnmountEmptiesTheHandObjectOrRefuses) {
  Start();
  Open();
  Click(workshop->GetUnmountCell());
  EXPECT_EQ(workshop->GetLastSound(), "AT_MarchePas");
  PutObjectInHand(CInventoryObject("BidonDeLumen", 3));
  Click(workshop->GetUnmountCell());
  EXPECT_EQ(S().hand.name, "BidonVide");  // no global sprite: an empty dragged item
  EXPECT_NE(S().hand.serial, 3);
  ASSERT_NE(S().dragged, nullptr);
  EXPECT_EQ(workshop->GetLastSound(), "AT_PrendreItem");
  PutObjectInHand(CInventoryObject("Pile"));
  Click(workshop->GetUnmountCell());
  EXPECT_EQ(S().hand.name, "Pile");
  EXPECT_EQ(workshop->GetLastSound(), "AT_MarchePas");
  EXPECT_EQ(Shown(), "Rien a demonter");
}

// ---- mouse events ----

TEST_F(WorkshopTest, EnterAndLeaveShowTheCellsTextsAndCursors) {
  Start();
  Place({{0, 0, "Pile"}});
  AddObjectToCaph("Pile", -1);
  Open();
  Send("SetMark2", "2");
  struct Case {
    std::function<CLayoutCell*()> cell;
    const char* text;  // shown on entering, null for none
    int enterCursor;
  };
  const int plain = CAtelierInterface::kDefaultCursor;
  const Case cases[] = {
      {[&] { return Cell("WOnglet3"); }, "Onglet", plain},
      {[&] { return Caph(); }, "Nouveaux", CAtelierInterface::kHoverCursor},
      {[&] { return Grid(0, 0); }, nullptr, CAtelierInterface::kHoverCursor},
      {[&] { return Cell("Unmount"); }, "Demonter", plain},
      {[&] { return Cell("StoreAll"); }, "Ranger", plain},
      {[&] { return Cell("Avatar"); }, "Avatar", CAtelierInterface::kAvatarCursor},
      {[&] { return Cell("WMark2"); }, "Marque deux", plain},
  };
  for (const Case& c : cases) {
    CLayoutCell* cell = c.cell();
    ASSERT_NE(cell, nullptr);
    SCOPED_TRACE(cell->m_name);
    hud->DisplayTextString(" ", CColor(0xFFFFFFFFu), 2);
    workshop->OnItemEvent(cell, kItemEventEnter, 0);
    EXPECT_EQ(Shown(), c.text ? c.text : " ");
    EXPECT_EQ(workshop->GetCursorIndex(), c.enterCursor);
    workshop->OnItemEvent(cell, kItemEventLeave, 0);
    EXPECT_EQ(Shown(), " ");
    EXPECT_EQ(workshop->GetCursorIndex(), plain);
  }
  // With an object in hand the texts stay and the cursor carries it.
  Click(Grid(0, 0));
  workshop->OnItemEvent(Cell("StoreAll"), kItemEventEnter, 0);
  EXPECT_NE(Shown(), "Ranger");
  EXPECT_EQ(workshop->GetCursorIndex(), CAtelierInterface::kCarryCursor);
}

// Clicks by cell: a tab switches the grid, the HUD's back button and the right click leave, but
// not while the HUD plays a dialogue.
TEST_F(WorkshopTest, ClicksSwitchTabsAndLeaveUnlessADialoguePlays) {
  Start();
  S().tabs[4][{2, 1}] = CInventoryObject("Pile");
  Open();
  Click(Cell("WOnglet4"));
  EXPECT_EQ(S().currentTab, 4);
  EXPECT_EQ(Grid(2, 1)->m_name, "objinv(Pile 2 1)");
  Click(Cell("WOnglet4"));  // the current tab again: nothing
  EXPECT_EQ(Grid(2, 1)->m_name, "objinv(Pile 2 1)");
  ASSERT_TRUE(hud->PlayDialog("Gardien", 0, 9003, nullptr, hud->GetOwnSoundManager()));
  Click(Cell("Avatar"), 2);
  Release(hud->GetHudCell("BackToGame"));
  Pass(2);
  EXPECT_TRUE(IsOpen());
  hud->EndDialog();
  Release(hud->GetHudCell("BackToGame"));
  Pass(2);
  EXPECT_FALSE(IsOpen());
}

// ---- the sample game ----

// The sample game's keeper's room: a recorded sequence takes the objects of its two places, opens
// the workshop with a right click, stores the new objects, buckles the two straps together and
// leaves; a save made after holds the combination among those performed and the long strap.
class WorkshopDemo : public demotest::DemoTest {};

TEST_F(WorkshopDemo, ARecordedSequencePicksUpAssemblesAndLeaves) {
  demotest::DemoRecording::Declare(root, "Atelier.rec");
  ASSERT_TRUE(CreateEngine(exe));
  CGameCore* game = CGameCore::Get();
  LeaveTheMainMenu(clock);
  RunPasses(clock, 10);
  ASSERT_EQ(
      game->GetScriptManager().DoString("SetStateLevel(\"Demo\", \"Phare\", \"Salle\", \"\")"), 0);
  auto inSalle = [&] {
    const char* scene = game->GetCurSceneName();
    return scene && std::string(scene) == "Salle";
  };
  for (int i = 0; i < 100 && !inSalle(); ++i) RunPasses(clock, 1);
  ASSERT_STREQ(game->GetCurSceneName(), "Salle") << Log();
  CMainInterface* hud = CMainInterface::Get();
  // The room's objects come through the HUD's command.
  bool adds = false;
  for (const HudCommandRow& row : HudCommandRows())
    adds = adds || std::string(row.name) == "AddItemToInventory";
  if (!adds) GTEST_SKIP() << "the HUD has no AddItemToInventory command";

  // Points of the 640 x 480 screen: the two places, then the workshop's cells (1024 x 768).
  auto design = [](int x, int y) { return std::pair{x * 640 / 1024, y * 480 / 768}; };
  auto grid = [&](int c, int r) { return design(170 + 117 * c + 51, 64 + 116 * r + 51); };
  const std::pair<int, int> points[] = {{195, 397}, {45, 360},  {320, 240}, design(952, 251),
                                        grid(4, 0), grid(2, 0), grid(2, 0)};
  // To each point: move, press, release; the buttons: 1 left, 2 right.
  const struct {
    int point, buttons, at;
  } steps[] = {{0, 1, 300},  {1, 1, 1300}, {2, 2, 2300}, {3, 1, 3800},
               {4, 1, 4800}, {5, 1, 5800}, {6, 2, 13000}};
  demotest::DemoRecording recording;
  for (const auto& step : steps) {
    const auto [x, y] = points[step.point];
    recording.Click(x, y, static_cast<uint32_t>(step.at - 200), 200, step.buttons);
  }
  recording.End(14000);
  recording.Write(dir, "Atelier.rec");
  InputState.mouseX = InputState.mouseY = 0;
  ASSERT_EQ(demotest::DemoRecording::Play("Atelier.rec"), 0);
  bool opened = false;
  for (int i = 0; i < 1000; ++i) {
    RunPasses(clock, 1);
    opened = opened || dynamic_cast<CAtelierInterface*>(game->GetCurInterface());
  }
  EXPECT_TRUE(opened) << Log();
  EXPECT_EQ(game->GetCurInterface(), hud);
  CInventoryState& s = CInventoryState::Instance();
  EXPECT_EQ(s.performedRules.count("Combi001"), 1u) << Log();
  EXPECT_EQ(CountOwnedObjects("SangleLongue"), 1);
  EXPECT_EQ(CountOwnedObjects("SangleCourte") + CountOwnedObjects("SangleMoyenne"), 0);

  ASSERT_TRUE(game->GetSaveManager()->Save(1, "Atelier", 0)) << Log();
  const std::string save = game->GetSaveManager()->ProfileFolder() + "/Save.001";
  const testsupport::ToolRun dump = testsupport::RunTool("savetool", "dump '" + save + "'");
  EXPECT_EQ(dump.status, 0) << dump.output;
  for (const char* line : {"  performed \"Combi001\"", "\"SangleLongue\""})
    EXPECT_NE(dump.output.find(line), std::string::npos) << line << dump.output;
  DestroyEngine();
  const std::string log = Log();
  EXPECT_TRUE(InOrder(log, {"Salle : pris SangleCourte", "Salle : pris SangleMoyenne"})) << log;
}

}  // namespace
