// The assembly workshop as the game opens it over the HUD, headless on the core data root with
// the objects' global sprites and texts added: taking and putting down, combinations and their
// flights, storing the pile, leaving mid-flight, its commands and its mouse events.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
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
#include "game/DemoRecording.h"
#include "game/DrawnRects.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "game/screens/AtelierScreen.h"
#include "host/Clock.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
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
    {2319, "Marque deux"}, {2973, "Rien a demonter"}, {94, "Resultat"}, {100, "Demonte : "},
    {101, "Pieces : "},
};

class WorkshopTest : public coretest::HeadlessEngineTest {
 protected:
  static constexpr int kLongDescription = 9100;  // twelve lines
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    Write("Scp\\Lanterne.scp", LoggingScript("LANTERNE", "Scene"));
    Write("Scp\\Interface\\Atelier.scp", LoggingScript("ATELIER", "Module"));
    Write("Scp\\Interface\\AtelierInterface.scp", LoggingScript("ATELIERINTERFACE", "Workshop"));
    Write("Spr\\I_atelier_legerete.SPR", Sprite(1));
    Write("spr\\I_atelier_onglets.spr", Sprite(2 * kInventoryTabs));
    Write("Spr\\I_Formule.spr", Sprite(2));
    Write("Spr\\I_Interrogation.spr", Sprite(1));
    Write("Spr\\O_Caillou.spr", Sprite(3));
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
         {"SangleCourte",      "SangleMoyenne",   "SangleLongue",    "PetitCouteau",
          "ChapeauOrsolt",     "BidonDeLumen",    "Vis 5 2",         "Pile",
          "PlantDeGladiata",   "PlantDeVoracia",  "PlantDeMephitia", "PlantDeStrangulica",
          "BidonDAcide",       "ConqueBouchee",   "ConqueDeBelbaab", "BidonVide",
          "GluanceDYrshnouff", "FluteEndommagee", "Roseaux",         "Flute",
          "CartouchesDeFusil", "PoudreAFusil"}) {
      writer.Add(nameId, std::string("nom de ") + object, "");
      auto* item = new CSprItem();
      item->Setup(object, 0.25f, 0.5f, 0.0f, 0.0f);
      item->SetDescriptionId(0, nameId++);
      game->AddItem(item);
      ASSERT_TRUE(hud->AddObject(item));
    }
    // An object whose global sprite has three frames, with a long description.
    auto* pebble = new CSprItem();
    ASSERT_TRUE(
        pebble->Create("Caillou", "Spr\\O_Caillou.spr", -1, 0.25f, 0.5f, 1024, 768, true, false));
    pebble->SetDescriptionId(0, nameId);
    pebble->SetDescriptionId(1, kLongDescription);
    writer.Add(nameId, "nom de Caillou", "");
    std::string lines = "ligne 1";
    for (int i = 2; i <= 12; ++i) lines += "\r\nligne " + std::to_string(i);
    writer.Add(kLongDescription, lines, "");
    game->AddItem(pebble);
    ASSERT_TRUE(hud->AddObject(pebble));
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
  static int Frame(CLayoutCell* cell) {
    auto* sprite = cell ? dynamic_cast<CSprItem*>(cell->GetItem()) : nullptr;
    return sprite ? sprite->m_curFrame : -1;
  }
  CTxtItem* HudText() {
    CLayoutCell* area = hud->GetActiveTextArea();
    return area ? dynamic_cast<CTxtItem*>(area->GetItem()) : nullptr;
  }
  // The pair in (0, 0) and (1, 0) combined, and the combination on show with its timer set.
  void CombineAndWaitForTheShow() {
    Click(Grid(0, 0));
    Click(Grid(1, 0));
    ASSERT_EQ(workshop->GetCombiState(), CAtelierInterface::kFlyingIn) << Shown();
    ASSERT_TRUE(RunUntil([&] { return workshop->GetCombiState() == CAtelierInterface::kShowing; }));
  }
  // A frame exactly 3000 ms after the timer was armed keeps the show, one a millisecond later
  // (whose state the caller checks) ends it.
  void StepPastThreeSeconds(uint32_t armed, const std::function<int32_t()>& state,
                            int32_t showing) {
    clock.Advance(armed + 3000 - host::TimeGetTime());
    workshop->Update(0);
    EXPECT_EQ(state(), showing);
    clock.Advance(1);
    workshop->Update(0);
  }
  // The journal that the workshop's button opened, closed again; the workshop takes the HUD back.
  void BackFromTheJournal() {
    auto active = [&] {
      return game->GetActiveModule() ? game->GetActiveModule()->GetTypeName() : std::string();
    };
    ASSERT_TRUE(RunUntil([&] { return active() == "Journal"; })) << Log();
    game->CloseActiveModule();
    ASSERT_TRUE(RunUntil([&] { return IsOpen() && active() == "Atelier"; }));
    Pass(3);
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
  game->SetButtonDown(1, true);
  game->SetButtonDownBefore(1, false);
  hud->Update(17);
  game->ClearButtonDown(1);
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
    EXPECT_EQ(workshop->GetCursorIndex(), S().hand.name.empty() ? 8 : 15);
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
  EXPECT_FALSE(Cell("Bricolage")->m_visible);  // no rule performed yet

  // Invalid: no rule takes the pair.
  Click(Caph());
  Click(Grid(1, 0));
  EXPECT_EQ(workshop->GetLastSound(), "AT_MarchePas");
  EXPECT_EQ(Shown(), "Rien");
  EXPECT_EQ(S().hand.name, "SangleCourte");
  EXPECT_EQ(Grid(1, 0)->m_name, "objinv(PetitCouteau 1 0)");
  EXPECT_EQ(S().currentCombiSerial, -1);
  EXPECT_EQ(workshop->GetCombiState(), CAtelierInterface::kIdle);
  EXPECT_FALSE(Cell("Bricolage")->m_visible);

  // Valid: the pair flies in, the workshop ignores clicks meanwhile.
  Click(Grid(0, 0));
  EXPECT_EQ(workshop->GetCursorIndex(), CAtelierInterface::kDefaultCursor);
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
  // A later opening finds the button enabled.
  Send("QuitAtelier");
  Pass(2);
  Open();
  EXPECT_TRUE(Cell("Bricolage")->m_visible);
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

// ---- frames, flights and timings ----

// The current tab shows frame 2k of the tabs' sprite, the others 2k + 1; the pile shows its newest
// object at frame 0 over the next three at frame 1, and only its top takes the mouse.
TEST_F(WorkshopTest, TabAndPileFrames) {
  Start();
  for (int i = 0; i < 5; ++i) AddObjectToCaph("Caillou", i);
  Open();
  auto tab = [&](int k) { return Cell(("WOnglet" + std::to_string(k)).c_str()); };
  auto expectTabs = [&](int current) {
    for (int k = 0; k < kInventoryTabs; ++k)
      EXPECT_EQ(Frame(tab(k)), k == current ? 2 * k : 2 * k + 1) << "tab " << k;
  };
  expectTabs(0);
  Click(tab(7));
  expectTabs(7);
  Send("QuitAtelier");
  Pass(2);
  Open();
  expectTabs(7);
  for (int k = 0; k < kWorkshopCaphCells; ++k) {
    SCOPED_TRACE(k);
    CLayoutCell* cell = S().caphCells[static_cast<size_t>(k)].Get();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->m_name, "objcaph(Caillou " + std::to_string(k) + ")");
    EXPECT_EQ(Frame(cell), k == 0 ? 0 : 1);
    EXPECT_EQ(cell->m_visible, k == 0);
  }
}

// A shell or a flute made by a combination flies to the avatar, whose arrival the workshop's
// script hears as "AvatarUpdate"; the other results go to the pile.
TEST_F(WorkshopTest, TheShellAndTheFluteFlyToTheAvatar) {
  struct Case {
    const char* rule;
    std::vector<const char*> operands;
    const char* avatar;
    const char* pile;
  };
  const Case cases[] = {
      {"Combi016", {"BidonDAcide", "ConqueBouchee"}, "ConqueDeBelbaab", "BidonVide;"},
      {"Combi085",
       {"GluanceDYrshnouff", "FluteEndommagee", "Roseaux"},
       "Flute",
       "GluanceDYrshnouff;"},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    SetInventoryFlag(c.rule, 1);  // its voice-over already heard
    for (size_t i = 0; i < c.operands.size(); ++i)
      Tab()[{static_cast<int>(i), 0}] = CInventoryObject(c.operands[i]);
    Open();
    Click(Grid(0, 0));
    Click(Grid(1, 0));
    ASSERT_TRUE(RunUntil([&] {
      return workshop->IsInteractive() || workshop->GetCombiState() == CAtelierInterface::kShowing;
    }));
    if (c.operands.size() == 3) {
      Click(Grid(2, 0));
      Click(Pane(2));
    }
    ASSERT_TRUE(RunUntil([&] { return workshop->GetCombiState() == CAtelierInterface::kShowing; }));
    const std::string arrival = std::string("Workshop ") + c.avatar + " AvatarUpdate";
    const size_t heard = Count(Log(), arrival);
    clock.Advance(3100);
    ASSERT_TRUE(RunUntil([&] {
      return workshop->GetCombiState() == CAtelierInterface::kIdle && S().currentCombiSerial == -1;
    }));
    EXPECT_EQ(CaphNames(), c.pile);
    EXPECT_EQ(CountOwnedObjects(c.avatar), 0);
    EXPECT_EQ(Count(Log(), arrival) - heard, 1u);
    Send("QuitAtelier");
    Pass(2);
    Reset();
  }
}

// The result stays on show until more than 3000 ms have passed since the timer was armed, or
// while the left button is down; the armed timer alone keeps the workshop busy.
TEST_F(WorkshopTest, TheResultShowsForThreeSecondsOrUntilTheLeftButton) {
  Start();
  for (const bool button : {false, true}) {
    SCOPED_TRACE(button ? "left button" : "time");
    Place({{0, 0, "SangleCourte"}, {1, 0, "SangleMoyenne"}});
    Open();
    Click(Grid(0, 0));
    Click(Grid(1, 0));
    ASSERT_TRUE(RunUntil([&] {
      return workshop->GetCombiState() == CAtelierInterface::kIdle && workshop->GetCombiTimer() > 0;
    }));
    EXPECT_EQ(Send("IsAtelierBusy"), "1");
    const uint32_t armed = static_cast<uint32_t>(workshop->GetCombiTimer());
    workshop->Update(0);
    ASSERT_EQ(workshop->GetCombiState(), CAtelierInterface::kShowing);
    if (button) {
      game->SetButtonDown(0, true);
      workshop->Update(0);
      game->ClearButtonDown(0);
    } else {
      StepPastThreeSeconds(
          armed, [&] { return workshop->GetCombiState(); }, CAtelierInterface::kShowing);
    }
    EXPECT_EQ(workshop->GetCombiState(), CAtelierInterface::kResultsLeave);
    EXPECT_EQ(workshop->GetCombiTimer(), -1);
    ASSERT_TRUE(RunUntil([&] { return workshop->GetCombiState() == CAtelierInterface::kIdle; }));
    EXPECT_EQ(Send("IsAtelierBusy"), "0");
    EXPECT_EQ(CaphNames(), "SangleLongue;");
    Send("QuitAtelier");
    Pass(2);
    Reset();
  }
}

// ---- the HUD over the workshop ----

// A long text of the object in hand scrolled down starts at its first line again after leaving
// the workshop, after a sub-screen, and once the hand is empty.
TEST_F(WorkshopTest, TheInfoTextScrollGoesBackToTheTop) {
  struct Case {
    const char* what;
    std::function<void()> act;
    bool subScreen = false;
  };
  const Case cases[] = {
      {"left and opened again",
       [&] {
         Send("QuitAtelier");
         Pass(2);
         Open();
       }},
      {"a sub-screen", [&] { Release(Cell("Journal")); }, true},
      {"put down", [&] { Click(Grid(5, 2)); }},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutObjectInHand(CInventoryObject("Caillou"));
    Open();
    Pass();
    ASSERT_NE(HudText(), nullptr);
    ASSERT_TRUE(hud->GetHudCell("TxtDown")->m_visible) << Shown();
    Release(hud->GetHudCell("TxtDown"));
    ASSERT_EQ(HudText()->GetFirstLine(), 6);
    EXPECT_TRUE(hud->GetHudCell("TxtUp")->m_visible);
    c.act();
    EXPECT_EQ(HudText()->GetFirstLine(), 0);
    if (c.subScreen) {
      ASSERT_NO_FATAL_FAILURE(BackFromTheJournal());
    }
    Pass(3);
    EXPECT_EQ(HudText()->GetFirstLine(), 0);
    EXPECT_FALSE(hud->GetHudCell("TxtUp")->m_visible);
    Send("QuitAtelier");
    Pass(2);
    Reset();
  }
}

// While the workshop is up the 3D sound effects are muted; its script's Initialize runs twice,
// the first time before the help text is shown.
TEST_F(WorkshopTest, OpeningMutesThe3dEffectsAndInitializesTheScriptAroundTheHelp) {
  Write("Scp\\Interface\\AtelierInterface.scp",
        "ATELIERINTERFACE = {}\nnInits = 0\nfunction ATELIERINTERFACE.Initialize()\n"
        "  nInits = nInits + 1\n  Log(\"Workshop Initialize \" .. nInits .. \"\\n\")\n"
        "  if nInits == 1 then SendCommandInterface(\"DisplayText\", \"9003\") end\nend\n"
        "function ATELIERINTERFACE.UnInitialize() end\n");
  Start();
  CSoundManagerEx* sounds = game->GetSoundManager();
  ASSERT_NE(sounds, nullptr);
  Open();
  EXPECT_FLOAT_EQ(sounds->GetSfx3dVolume(), 0.0f);
  EXPECT_EQ(Count(Log(), "Workshop Initialize"), 2u) << Log();
  EXPECT_EQ(Shown(), "Bienvenue");  // the help came after the first Initialize's text
  Send("QuitAtelier");
  Pass(2);
  EXPECT_FALSE(IsOpen());
  EXPECT_FLOAT_EQ(sounds->GetSfx3dVolume(), 100.0f);
}

// The HUD's jump gauge keeps running while the workshop is up.
TEST_F(WorkshopTest, TheJumpGaugeRunsInTheWorkshop) {
  Start();
  hud->DisplayJump(true);
  Open();
  hud->SetJump(-1, -1, 1000);
  ASSERT_EQ(hud->GetJumpValue(), -1);  // armed
  Pass();
  EXPECT_EQ(hud->GetJumpValue(), 0);
  Pass(20);  // 340 ms of its 1000 ms period
  EXPECT_GT(hud->GetJumpValue(), 0);
  EXPECT_LT(hud->GetJumpValue(), 100);
}

// Back from a sub-screen, the HUD's cells are set as at the opening and the moon money shows
// as its script global says.
TEST_F(WorkshopTest, BackFromASubScreenTheHudIsSetAsAtTheOpening) {
  Start();
  Open();
  const std::vector<std::pair<CLayoutCell*, bool>> cells = {
      {hud->GetHudCell("TxtInfo"), false}, {hud->GetHudCell("TxtUp"), true},
      {hud->GetHudCell("TxtDown"), true},  {hud->GetHudCell("FondDuTexte"), true},
      {hud->GetActiveTextArea(), true},    {hud->GetHudCell("InHand"), false},
      {hud->GetHudCell("Taken"), false},   {hud->GetHudCell("BackToGame"), true},
  };
  auto expectCells = [&] {
    for (const auto& [cell, active] : cells) {
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->m_active, active) << cell->m_name;
    }
  };
  expectCells();
  ASSERT_EQ(game->GetScriptManager().DoString("bArgentLunaireDevoile = 1"), 0);
  Release(Cell("Journal"));
  ASSERT_NO_FATAL_FAILURE(BackFromTheJournal());
  expectCells();
  ASSERT_NE(hud->GetHudCell("Argent"), nullptr);
  EXPECT_TRUE(hud->GetHudCell("Argent")->m_active);
}

// ---- decompositions ----

// The key takes apart an object that a combination made: the pane shows that combination, the
// parts fly to the pile after more than 3000 ms and the made object is gone.
TEST_F(WorkshopTest, TheKeyTakesAMadeObjectApart) {
  Start();
  Place({{0, 0, "SangleCourte"}, {1, 0, "SangleMoyenne"}});
  At(0, 0).serial = 41;
  At(1, 0).serial = 42;
  Open();
  CCombiManager* combis = hud->GetCombiManager();
  CombineAndWaitForTheShow();
  clock.Advance(3100);
  ASSERT_TRUE(RunUntil([&] { return workshop->GetCombiState() == CAtelierInterface::kIdle; }));
  ASSERT_EQ(CaphNames(), "SangleLongue;");
  Click(Caph());
  ASSERT_EQ(S().hand.name, "SangleLongue");
  Click(workshop->GetUnmountCell());
  EXPECT_TRUE(S().hand.name.empty());
  EXPECT_EQ(S().dragged, nullptr);
  EXPECT_EQ(workshop->GetCursorIndex(), CAtelierInterface::kDefaultCursor);
  EXPECT_EQ(workshop->GetLastSound(), "AT_Demontage");
  const int32_t serial = S().currentDecompositionSerial;
  ASSERT_NE(serial, -1);
  ASSERT_NE(combis->GetCombiInstance(serial), nullptr);
  EXPECT_EQ(combis->GetCombiId(serial), "Combi001");
  EXPECT_FALSE(workshop->IsInteractive());
  EXPECT_EQ(workshop->GetDecompositionState(), CAtelierInterface::kDecompIdle);
  EXPECT_EQ(Send("IsAtelierBusy"), "1");  // its timer alone
  const uint32_t armed = static_cast<uint32_t>(workshop->GetDecompositionTimer());
  workshop->Update(0);
  ASSERT_EQ(workshop->GetDecompositionState(), CAtelierInterface::kDecompShowing);
  const char* panes[] = {"objdecmb(SangleCourte 0)", "objdecmb(SangleMoyenne 1)",
                         "objdecmb(SangleLongue 2)", "voiddecmb(3)", "voiddecmb(4)"};
  for (int i = 0; i < kWorkshopPaneCells; ++i) EXPECT_EQ(Pane(i)->m_name, panes[i]);
  const int signs[] = {0, 1, -1, -1};  // plus, equals, nothing past the end
  for (int i = 0; i < kWorkshopPunctuationCells; ++i)
    EXPECT_EQ(Frame(S().punctuationCells[static_cast<size_t>(i)].Get()), signs[i]) << i;
  EXPECT_EQ(Send("IsAtelierBusy"), "1");
  StepPastThreeSeconds(
      armed, [&] { return workshop->GetDecompositionState(); }, CAtelierInterface::kDecompShowing);
  EXPECT_EQ(workshop->GetDecompositionState(), CAtelierInterface::kDecompPartsLeave);
  ASSERT_TRUE(RunUntil([&] { return S().currentDecompositionSerial == -1; }));
  EXPECT_EQ(workshop->GetDecompositionState(), CAtelierInterface::kDecompIdle);
  EXPECT_TRUE(workshop->IsInteractive());
  EXPECT_EQ(Send("IsAtelierBusy"), "0");
  EXPECT_EQ(combis->GetFirstCombiSerial(), -1);
  EXPECT_EQ(
      Shown(),
      "Demonte : nom de SangleLongue\r\nPieces : nom de SangleCourte ; nom de SangleMoyenne\r\n");
  // The straps are back with their own serials; the long one is gone.
  std::map<std::string, int32_t> pile;
  for (const CInventoryObject& o : S().caph) pile[o.name] = o.serial;
  EXPECT_EQ(pile, (std::map<std::string, int32_t>{{"SangleCourte", 41}, {"SangleMoyenne", 42}}));
  EXPECT_EQ(CountOwnedObjects("SangleLongue"), 0);
  Pass();
  for (int i = 0; i < kWorkshopPaneCells; ++i)
    EXPECT_EQ(Pane(i)->m_name, "voidcmb(" + std::to_string(i) + ")");
}

// An object no combination made, one made with a kept tool, and one of two results stay in the
// hand with text 2973; a made object found on its own comes apart by its rule. Leaving while
// the parts are on show sends them to the pile.
TEST_F(WorkshopTest, WhatTheKeyTakesApartAndWhatItRefuses) {
  struct Case {
    const char* object;
    bool apart;
  };
  const Case cases[] = {
      {"Caillou", false},
      {"PoudreAFusil", false},  // the knife was kept
      {"BidonVide", false},     // made beside the cotton powder
      {"SangleLongue", true},
  };
  Start();
  CCombiManager* combis = hud->GetCombiManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    PutObjectInHand(CInventoryObject(c.object));
    Open();
    Click(workshop->GetUnmountCell());
    if (!c.apart) {
      EXPECT_EQ(S().hand.name, c.object);
      EXPECT_EQ(Shown(), "Rien a demonter");
      EXPECT_EQ(workshop->GetLastSound(), "AT_MarchePas");
      EXPECT_EQ(S().currentDecompositionSerial, -1);
      EXPECT_EQ(combis->GetFirstCombiSerial(), -1);
      Send("QuitAtelier");
    } else {
      EXPECT_NE(S().currentDecompositionSerial, -1);
      Pass();
      EXPECT_EQ(Pane(0)->m_name, "objdecmb(SangleCourte 0)");
      Send("QuitAtelier");
      std::multiset<std::string> pile;
      for (const CInventoryObject& o : S().caph) pile.insert(o.name);
      EXPECT_EQ(pile, (std::multiset<std::string>{"SangleCourte", "SangleMoyenne"}));
      EXPECT_EQ(S().currentDecompositionSerial, -1);
      EXPECT_EQ(combis->GetFirstCombiSerial(), -1);
    }
    Pass(2);
    EXPECT_FALSE(IsOpen());
    Reset();
  }
}

// The decomposition's cells name their object on entering, a result in red; they take no click,
// and the key does nothing while a decomposition is shown.
TEST_F(WorkshopTest, TheDecompositionCellsNameTheirObjects) {
  Start();
  Open();
  CCombiManager* combis = hud->GetCombiManager();
  int32_t serial = -1;
  ASSERT_TRUE(combis->DecomposeObject(CInventoryObject("SangleLongue"), serial));
  CCombiInstance* shown = combis->GetCombiInstance(serial);
  ASSERT_NE(shown, nullptr);
  shown->combi.operands[1].state = kCombiStateKnown;
  shown->combi.results[0].state = kCombiStateKnown;
  S().currentDecompositionSerial = serial;
  Pass();
  ASSERT_TRUE(workshop->IsInteractive());
  struct Case {
    int pane;
    const char* name;
    const char* text;
    uint32_t color;
  };
  const Case cases[] = {
      {0, "objdecmb(SangleCourte 0)", "nom de SangleCourte", 0xFFFFFFFFu},
      {1, "knowndecmb(SangleMoyenne 1)", "nom de SangleMoyenne", 0xFFFFFFFFu},
      {2, "knowndecmb(SangleLongue 2)", "nom de SangleLongue", 0xFFFF0000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Pane(c.pane)->m_name, c.name);
    workshop->OnItemEvent(Pane(c.pane), kItemEventEnter, 0);
    EXPECT_EQ(Shown(), c.text);
    EXPECT_EQ(HudText()->GetColor(), c.color);
    workshop->OnItemEvent(Pane(c.pane), kItemEventLeave, 0);
    EXPECT_EQ(Shown(), " ");
    Click(Pane(c.pane));
    EXPECT_TRUE(S().hand.name.empty());
  }
  PutObjectInHand(CInventoryObject("SangleLongue"));
  Click(Pane(0));
  Click(workshop->GetUnmountCell());
  EXPECT_EQ(S().hand.name, "SangleLongue");
  EXPECT_EQ(S().currentDecompositionSerial, serial);
  EXPECT_EQ(Pane(0)->m_name, "objdecmb(SangleCourte 0)");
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
class WorkshopDemo : public demotest::DemoTest {
 protected:
  // A click of the left (1) or the right (2) button at a point of the 640 x 480 screen.
  struct Step {
    std::pair<int, int> point;
    int buttons;
    int at;
  };
  // A point of the workshop's 1024 x 768 design on the screen.
  static std::pair<int, int> Design(int x, int y) { return {x * 640 / 1024, y * 480 / 768}; }
  static std::pair<int, int> Grid(int c, int r) {
    return Design(170 + 117 * c + 51, 64 + 116 * r + 51);
  }
  // The clicks that take the objects of the room's two places, open the workshop, store the
  // new objects and buckle the short strap onto the middle one.
  static std::vector<Step> Buckle() {
    return {{{195, 397}, 1, 300},        {{45, 360}, 1, 1300},  {{320, 240}, 2, 2300},
            {Design(952, 251), 1, 3800}, {Grid(4, 0), 1, 4800}, {Grid(2, 0), 1, 5800}};
  }
  // The game in the keeper's room, whose objects come through the HUD's command.
  void EnterTheRoom() {
    demotest::DemoRecording::Declare(root, "Atelier.rec");
    ASSERT_TRUE(CreateEngine(exe));
    game = CGameCore::Get();
    LeaveTheMainMenu(clock);
    RunPasses(clock, 10);
    ASSERT_EQ(
        game->GetScriptManager().DoString("SetStateLevel(\"Demo\", \"Phare\", \"Salle\", \"\")"),
        0);
    auto inSalle = [&] {
      const char* scene = game->GetCurSceneName();
      return scene && std::string(scene) == "Salle";
    };
    for (int i = 0; i < 100 && !inSalle(); ++i) RunPasses(clock, 1);
    ASSERT_STREQ(game->GetCurSceneName(), "Salle") << Log();
    bool adds = false;
    for (const HudCommandRow& row : HudCommandRows())
      adds = adds || std::string(row.name) == "AddItemToInventory";
    ASSERT_TRUE(adds) << "the HUD has no AddItemToInventory command";
  }
  // Plays the clicks (each a move, a press and a release 200 ms apart) by recorded input for
  // `passes` frames; whether the workshop was open meanwhile.
  bool Play(const std::vector<Step>& steps, uint32_t end, int passes) {
    demotest::DemoRecording recording;
    for (const Step& step : steps)
      recording.Click(step.point.first, step.point.second, static_cast<uint32_t>(step.at - 200),
                      200, step.buttons);
    recording.End(end);
    recording.Write(dir, "Atelier.rec");
    InputState.mouseX = InputState.mouseY = 0;
    EXPECT_EQ(demotest::DemoRecording::Play("Atelier.rec"), 0);
    bool opened = false;
    for (int i = 0; i < passes; ++i) {
      RunPasses(clock, 1);
      opened = opened || dynamic_cast<CAtelierInterface*>(game->GetCurInterface());
    }
    return opened;
  }

  CGameCore* game = nullptr;
};

TEST_F(WorkshopDemo, ARecordedSequencePicksUpAssemblesAndLeaves) {
  ASSERT_NO_FATAL_FAILURE(EnterTheRoom());
  CMainInterface* hud = CMainInterface::Get();
  std::vector<Step> steps = Buckle();
  steps.push_back({Grid(2, 0), 2, 13000});  // leaves
  const bool opened = Play(steps, 14000, 1000);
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

// Open on the objects taken in the room, the workshop draws each of its pictures inside the cell
// that takes its clicks: the buttons, the tabs, the avatar, the key, the arrows, the shutter over
// the pane, and the objects in the inventory's row and on the pile.
TEST_F(WorkshopDemo, EachPictureIsDrawnInsideItsCell) {
  ASSERT_NO_FATAL_FAILURE(EnterTheRoom());
  CMainInterface* hud = CMainInterface::Get();
  std::vector<Step> steps = Buckle();
  steps.resize(3);  // the shell and the chest taken, the workshop opened
  EXPECT_TRUE(Play(steps, 3000, 200)) << Log();
  auto* workshop = dynamic_cast<CAtelierInterface*>(game->GetCurInterface());
  ASSERT_NE(workshop, nullptr) << Log();
  int pictures = 0, objects = 0;
  for (CLayoutCell* cell : workshop->GetRootCell()->GetChildren()) {
    CItem* item = cell->m_active ? cell->GetItem() : nullptr;
    auto* button = dynamic_cast<CButtonBase*>(item);
    if (!item || hud->GetHudCell(cell->m_name.c_str()) == cell ||
        !(dynamic_cast<CSprItem*>(item) || (button && button->GetSprite())))
      continue;
    ++pictures;
    objects += cell->m_name.rfind("obj", 0) == 0;
    const drawn::Rect picture = drawn::Drawn(*cell), place = drawn::Place(*cell);
    EXPECT_TRUE(picture.Inside(place)) << cell->m_name << " " << picture << " in " << place;
  }
  // Its own: 7 buttons, 12 tabs, 2 arrows, the avatar, the key, the objectives' frame and the
  // shutter; and the four objects on top of the pile.
  EXPECT_EQ(pictures - objects, 25);
  EXPECT_EQ(objects, 4);
}

// The long strap buckled in the workshop, taken from the pile and put on the key, comes apart
// into the two straps, which land on the pile.
TEST_F(WorkshopDemo, ARecordedSequenceBucklesThenTakesTheLongStrapApart) {
  ASSERT_NO_FATAL_FAILURE(EnterTheRoom());
  std::vector<Step> steps = Buckle();
  steps.push_back({Design(954, 124), 1, 12000});  // the long strap from the pile
  steps.push_back({Design(183, 505), 1, 13000});  // onto the key
  steps.push_back({Grid(2, 0), 2, 19000});        // leaves
  EXPECT_TRUE(Play(steps, 20000, 1300)) << Log();
  EXPECT_EQ(game->GetCurInterface(), CMainInterface::Get());
  CInventoryState& s = CInventoryState::Instance();
  EXPECT_EQ(s.performedRules.count("Combi001"), 1u) << Log();
  EXPECT_EQ(CountOwnedObjects("SangleLongue"), 0) << Log();
  std::multiset<std::string> pile;
  for (const CInventoryObject& o : s.caph) pile.insert(o.name);
  EXPECT_EQ(pile, (std::multiset<std::string>{"SangleCourte", "SangleMoyenne"})) << Log();
  EXPECT_EQ(CountOwnedObjects("SangleCourte") + CountOwnedObjects("SangleMoyenne"), 2);
  EXPECT_EQ(s.currentDecompositionSerial, -1);
  EXPECT_TRUE(s.hand.name.empty());
}

}  // namespace
