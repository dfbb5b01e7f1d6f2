// The whole sample game played headless by recorded input, as a player plays it: from the main
// menu through a new game, the opening movie, the quay, the entrance, the cellar, the keeper's
// room, the radio room and the lamp room to the closing movie and the credits, saving on the way
// in one process, which then ends, and loading the save in a new one, which finishes the game
// from there. Each stage is one input recorder sequence, written once the places it clicks are
// on the screen (a puzzle's drawn question is read off its screen as a player reads it); the
// scripts log the story, which must be told in order without an error.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/DemoMovieWriter.h"
#include "authoring/TextSource.h"
#include "core/GameChild.h"
#include "core/save/InputRecorder.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/DemoGameState.h"
#include "game/DemoRecording.h"
#include "game/DemoStages.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/PolygonesShapes.h"
#include "game/hud/HudCells.h"
#include "game/inventory/Inventory.h"
#include "game/screens/BalanceScreen.h"
#include "game/screens/ClavierNumeriqueScreen.h"
#include "game/screens/CreditsScreen.h"
#include "game/screens/EducateurHarmoniqueScreen.h"
#include "game/screens/IdeogramBookScreen.h"
#include "game/screens/JournalScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/PolygonesScreen.h"
#include "game/stores/Journal.h"
#include "image/Image.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "ui/LayoutCell.h"
#include "ui/items/LinkTextItem.h"
#include "ui/items/TxtItem.h"
#include "world/Scene.h"

namespace authoring {
// The screen as the test's name gives it.
void PrintTo(const DemoScreen& screen, std::ostream* out) {
  *out << screen.width << "x" << screen.height;
}
}  // namespace authoring

namespace {

using namespace Vorngen;
namespace fs = std::filesystem;

using demotest::Point;
constexpr Point kMiddle{320, 240};  // where a panorama's view stays still
constexpr uint8_t kEscape = 1;      // the engine's key number of Escape
// The "yes" button of the vending machine's box and of the quit box.
constexpr Point kYes{static_cast<int>((0.279296875f + 0.2109375f / 2) * 640),
                     static_cast<int>((0.5950521f + 0.07421875f / 2) * 480)};

// A text as the game shows it: in code page 1252, as the French table holds it.
std::string Shown(const char* utf8) {
  std::string text;
  EXPECT_TRUE(authoring::Utf8TextToCodePage(utf8, 1252, text, nullptr)) << utf8;
  return text;
}

// A point of the 1024 x 768 design: the centre of its rectangle on the 640 x 480 screen.
Point Design(int x, int y, int width, int height) {
  return {(x + width / 2) * 640 / 1024, (y + height / 2) * 480 / 768};
}

// The centre of a cell on the game screen.
Point Centre(const CLayoutCell& cell) {
  return {static_cast<int>((cell.m_x + cell.m_width / 2) * 640),
          static_cast<int>((cell.m_y + cell.m_height / 2) * 480)};
}

// One recorded input sequence: clicks, drags and keys, each step a time after the one before.
class Sequence {
 public:
  explicit Sequence(Point from) : m_recording(from.x, from.y), m_at(from) {}
  // Moves there, presses two frames later (before a panorama's view follows the mouse), releases.
  Sequence& Click(Point p, uint32_t after = 600, int buttons = 1) {
    MoveTo(p, after);
    m_recording.Move(p.x, p.y, m_time += 80, buttons);
    m_recording.Move(p.x, p.y, m_time += 120);
    return *this;
  }
  Sequence& RightClick(Point p, uint32_t after = 600) { return Click(p, after, 2); }
  // Presses at one point and releases at the other, the button held on the way.
  Sequence& Drag(Point from, Point to, uint32_t after = 600) {
    MoveTo(from, after);
    m_recording.Move(from.x, from.y, m_time += 40, 1);
    m_recording.Move(to.x, to.y, m_time += 200, 1);
    m_recording.Move(to.x, to.y, m_time += 200);
    m_at = to;
    return *this;
  }
  Sequence& Key(uint8_t key, uint32_t after = 600) {
    m_recording.Key(key, true, m_time += after);
    m_recording.Key(key, false, m_time += 80);
    return *this;
  }
  Sequence& MoveTo(Point p, uint32_t after) {
    m_recording.Move(p.x, p.y, m_time += after);
    m_at = p;
    return *this;
  }
  Sequence& Wait(uint32_t ms) {
    m_time += ms;
    return *this;
  }
  // The recording with its end.
  demotest::DemoRecording Recording() const {
    demotest::DemoRecording recording = m_recording;
    recording.End(m_time + 100);
    return recording;
  }

 private:
  demotest::DemoRecording m_recording;
  Point m_at;
  uint32_t m_time = 0;
};

// Played on the 640 x 480 screen the tests' other games use, and on the 1024 x 768 one in 32 bits
// ./play starts on, with the pictures drawn for it; each has its stored frames.
class DemoPlaythrough : public demotest::SoundDemoTest,
                        public ::testing::WithParamInterface<authoring::DemoScreen> {
 protected:
  DemoPlaythrough() { demoScreen = GetParam(); }
  // The stored frames of the screen played on, of the first process (ToTheSave) or the second.
  static std::string FramesFile(bool toTheSave) {
    std::string stored = PLAYTHROUGH_FRAMES;
    const std::string suffix = std::string(toTheSave ? "ToTheSave" : "") +
                               (GetParam().width == 640 ? "" : "-" + std::to_string(GetParam().width));
    stored.replace(stored.rfind(".txt"), 4, suffix + ".txt");
    return stored;
  }
  // The names of the frames' pictures in the update mode begin with the process's number, after
  // the screen's width for another screen than 640 x 480.
  static std::string Pictures(const char* process) {
    return (GetParam().width == 640 ? "" : std::to_string(GetParam().width) + "-") + process;
  }
  void SetUp() override {
    SoundDemoTest::SetUp();
    ASSERT_TRUE(authoring::WriteDemoMovie(root));
    // Every stage's sequence is written to this file, listed now.
    demotest::DemoRecording::Declare(root, "Partie.rec");
  }
  // Each frame of the game, then the look at the screen once it has stood.
  void Pass() {
    SoundDemoTest::Pass();
    stages.AfterFrame();
  }
  bool PassUntil(const std::function<bool()>& done, int passes = 500) {
    for (int i = 0; i < passes; ++i) {
      if (done()) return true;
      Pass();
    }
    return done();
  }
  // Plays the sequence to its end, then lets the game settle.
  void Play(const Sequence& sequence, int settle = 25) {
    sequence.Recording().Write(dir, "Partie.rec");
    CCore* core = CCore::GetInstance();
    ASSERT_EQ(demotest::DemoRecording::Play("Partie.rec"), 0);
    Pass();
    ASSERT_TRUE(core->GetInputRecorder()->IsPlaying()) << Log();
    PassUntil([&] { return !core->GetInputRecorder()->IsPlaying(); }, 5000);
    for (int i = 0; i < settle; ++i) Pass();
  }
  // A sequence from where the mouse is (the game centres it when a screen closes).
  static Sequence From() {
    return Sequence(demotest::PlayedScreen::Of(InputState.mouseX, InputState.mouseY));
  }
  // The mouse put at a point, as the game finds it when it starts.
  static void PutMouse(Point p) {
    InputState.mouseX = demotest::PlayedScreen::X(p.x);
    InputState.mouseY = demotest::PlayedScreen::Y(p.y);
  }
  static std::string Scene() {
    const char* scene = CCore::GetInstance()->GetCurSceneName();
    return scene ? scene : "";
  }
  // The scene is shown and answers the mouse: no movie, transition or screen over it.
  bool InScene(const std::string& name) {
    CCore* core = CCore::GetInstance();
    return Scene() == name && !core->GetVideoItem() && !core->IsTransitionRunning() &&
           Puzzle().empty() && core->GetCurInterface() == core->GetMainInterface();
  }
  void WaitForScene(const std::string& name) {
    ASSERT_TRUE(PassUntil([&] { return InScene(name); }, 1500))
        << "waiting for " << name << " in " << Scene() << " under " << Puzzle() << "\n"
        << Log();
    for (int i = 0; i < 5; ++i) Pass();
  }
  void WaitForPuzzle(const std::string& name) {
    ASSERT_TRUE(PassUntil([&] { return Puzzle() == name; }, 200)) << name << "\n" << Log();
    for (int i = 0; i < 5; ++i) Pass();
  }
  CMenuInterface* Menu() const {
    auto* menu = dynamic_cast<CMenuInterface*>(CCore::GetInstance()->GetCurInterface());
    return menu && menu->IsMenuShown() ? menu : nullptr;
  }
  Point MenuCell(const char* name) const {
    const CLayoutCell* cell = Menu() ? Menu()->GetMenuCell()->FindCell(name) : nullptr;
    EXPECT_NE(cell, nullptr) << name;
    return cell ? Centre(*cell) : kMiddle;
  }
  Point Hud(const char* name) const {
    const CLayoutCell* cell = CMainInterface::Get()->GetHudCell(name);
    EXPECT_NE(cell, nullptr) << name;
    return cell ? Centre(*cell) : kMiddle;
  }
  // The first process: from the main menu to the save made in the radio room.
  void PlayToTheSave();
  // Opens the menu over the game with Escape.
  void OpenMenu() {
    Play(From().Key(kEscape));
    ASSERT_TRUE(PassUntil([&] { return Menu() != nullptr; })) << Log();
    for (int i = 0; i < 10; ++i) Pass();
  }
  // What the first process saw once it had saved, for the second to find after its load.
  std::string SavedStateFile() const { return (dir.Path() / "saved-state.txt").string(); }
  // The info line's text while it shows, "(hidden)" otherwise.
  static std::string Info() {
    CLayoutCell* info = CMainInterface::Get()->GetHudCell("TxtInfo");
    auto* text = info && info->m_active ? dynamic_cast<CTxtItem*>(info->GetItem()) : nullptr;
    return text && text->GetText() ? text->GetText() : "(hidden)";
  }
  // The info line's text once the mouse has stood over the point.
  std::string InfoOver(Point p) {
    Play(From().MoveTo(p, 300), 5);
    return Info();
  }
  // The HUD's text area's text while it shows, "(hidden)" otherwise.
  static std::string HudText() {
    CLayoutCell* area = CMainInterface::Get()->GetActiveTextArea();
    auto* text = area && area->m_active ? dynamic_cast<CTxtItem*>(area->GetItem()) : nullptr;
    return text && text->GetText() ? text->GetText() : "(hidden)";
  }
  // The texts of the two page columns of the journal or the book of signs, current.
  template <typename Book>
  static std::set<std::string> PageTexts() {
    auto* book = dynamic_cast<Book*>(CCore::GetInstance()->GetCurInterface());
    std::set<std::string> texts;
    for (int k = 0; book && k < 2; ++k)
      for (CLayoutCell* cell : book->GetColumn(k)->GetChildren())
        if (auto* text = cell->m_active ? dynamic_cast<CTxtItem*>(cell->GetItem()) : nullptr)
          if (text->GetText()) texts.insert(text->GetText());
    return texts;
  }
  // The story's score (nQI), -1 before the first QI is given.
  static int Score() {
    float qi = -1;
    CScriptFunction::GetGlobalFloat("nQI", qi);
    return static_cast<int>(qi);
  }
  static bool Owned(const char* object) { return IsObjectOwned(object, false); }
  // Colours of a grid of the back buffer's pixels: a drawn place has many, a blank screen one.
  static size_t Colors() {
    BackBufferSurface.LockWithFlags(CImage::kLockRead, 0);
    std::set<uint32_t> colors;
    const int bytes = BackBufferSurface.BytesPerPixel();
    const CCore* core = CCore::GetInstance();
    for (int y = 8; y < core->GetGameHeight(); y += 16 * core->GetGameHeight() / 480)
      for (int x = 8; x < core->GetGameWidth(); x += 16 * core->GetGameWidth() / 640) {
        const uint8_t* p = BackBufferSurface.Row(y) + x * bytes;
        colors.insert(bytes == 2 ? p[0] | p[1] << 8 : p[0] | p[1] << 8 | p[2] << 16);
      }
    BackBufferSurface.flags &= CImage::kUnlockMask;
    BackBufferSurface.Unlock();
    return colors.size();
  }

  demotest::CStageWatch stages{FramesFile(false)};
};

void DemoPlaythrough::PlayToTheSave() {
  // This process's stages have their own stored file; the load's process compares the rest.
  stages.StoreIn(FramesFile(true), Pictures("1-"));
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  CGameCore* game = CGameCore::Get();
  PutMouse(kMiddle);
  game->SetIntroVideosLeft(-1);  // the logos are the menu test's
  ASSERT_TRUE(PassUntil([&] { return Menu() != nullptr; }, 300)) << Log();
  for (int i = 0; i < 10; ++i) Pass();
  const size_t menuColors = Colors();
  EXPECT_GT(menuColors, 8u);

  // A new game: the avatar page, then the game; the opening movie plays and the boat lands.
  Play(From().Click(MenuCell("NouvellePartie")));
  ASSERT_TRUE(PassUntil([&] { return Menu() && Menu()->GetPage() == 2; })) << Log();
  for (int i = 0; i < 10; ++i) Pass();
  Play(From().Click(MenuCell("Avatar2")).Click(MenuCell("Jouer")).MoveTo(kMiddle, 100), 5);
  bool movie = false;
  PassUntil([&] {
    movie = movie || core->GetVideoItem();
    return InScene("Quai");
  });
  EXPECT_TRUE(movie);
  WaitForScene("Quai");
  EXPECT_GT(Colors(), 20u) << "the quay's panorama";

  // The quay: a rope from the vending machine (30 of the 50 coins, yes in its box).
  Play(From().Click({540, 350}).MoveTo(kMiddle, 0));
  WaitForPuzzle("Distributeur");
  const Point rope{static_cast<int>((0.166015625f + 0.099609375f / 2) * 640),
                   static_cast<int>((0.0833333358f + 0.1328125f / 2) * 480)};
  Play(From().Click(rope).Click(kYes).Click(Hud("BackToGame"), 800));
  WaitForScene("Quai");
  EXPECT_EQ(game->GetDistribCatalogue().GetDistribObjectStock("Corde"), 0) << Log();
  EXPECT_TRUE(Owned("Corde"));
  EXPECT_EQ(CMainInterface::Get()->GetArgent(), 20);  // 50 coins less the rope's 30

  // Into the lighthouse: the entrance. The carved symbols first (8, 14, 7), then the lever door
  // (its sequence of levers), which leads down to the cellar.
  Play(From().Click({320, 415}).MoveTo(kMiddle, 0));
  WaitForScene("Entree");
  // The carved symbols, and their panel, tell where the keeper carved the three to press.
  const std::string carved = Shown(
      "Les signes gravés. Le gardien en a gravé trois ailleurs : le coffre, la cave, la radio.");
  EXPECT_EQ(InfoOver({130, 190}), carved);
  Play(From().Click({130, 190}), 5);
  WaitForPuzzle("Ideogrammes");
  EXPECT_EQ(Info(), carved);
  Sequence symbols = From();
  for (int k : {8, 14, 7}) symbols.Click(Design(427 + 62 * (k % 4), 213 + 71 * (k / 4), 56, 50));
  Play(symbols.Wait(1500), 40);
  WaitForScene("Entree");
  // the three symbols found go to the book of signs: earth, see, death
  for (int sign : {11, 13, 5}) EXPECT_TRUE(game->GetIdeogramBook().IsIdeogramKnown(sign)) << sign;
  EXPECT_EQ(Score(), 10);
  // The lever door tells where its sequence is written.
  EXPECT_EQ(InfoOver({320, 270}),
            Shown("La porte de la cave, fermée par deux leviers. Le gardien en "
                  "avait écrit la suite dans une lettre."));
  Sequence door = From().Click({320, 270}, 300);
  const Point left{313, 199}, right{373, 199};
  for (const Point& lever : {left, left, right, right, left, right, right}) door.Click(lever, 700);
  Play(door.Wait(1500), 40);
  WaitForScene("Entree");
  EXPECT_EQ(Score(), 20);
  Play(From().Click({320, 270}));
  WaitForScene("Cave");

  // The cellar: the fuel taps, first with one wrong tap of four, which opens nothing, then the
  // right ones (0, 6, 11, 13); then the balance, whose light canister the player finds by
  // weighing it against another.
  // Each tells what it asks: the taps where their setting is written, the balance its aim.
  EXPECT_EQ(InfoOver({250, 200}), Shown("Les robinets du carburant. Le gardien notait leur réglage "
                                        "dans ses livres de formules."));
  EXPECT_EQ(InfoOver({470, 245}), Shown("La balance : un des neuf bidons est plus léger que les "
                                        "autres ; pesez-les pour le trouver."));
  const auto tap = [](int k) { return Design(399 + 70 * (k % 4), 138 + 80 * (k / 4), 62, 56); };
  Sequence wrongTaps = From().Click({250, 200});
  for (int k : {0, 6, 11, 12}) wrongTaps.Click(tap(k));
  Play(wrongTaps.Wait(1500), 40);
  ASSERT_EQ(Puzzle(), "Robinet") << Log();
  EXPECT_EQ(Score(), 20);
  Sequence taps = From();
  for (int k : {0, 6, 11, 13}) taps.Click(tap(k));
  Play(taps.Wait(1500), 40);
  WaitForScene("Cave");
  float fuel = 0;
  EXPECT_TRUE(CScriptFunction::GetGlobalFloat("nCarburant", fuel) && fuel == 1.0f);
  EXPECT_EQ(Score(), 30);
  Play(From().Click({470, 245}));
  WaitForPuzzle("Balance");
  auto* balance = dynamic_cast<CBalanceInterface*>(core->GetCurInterface());
  ASSERT_NE(balance, nullptr) << Log();
  int light = 0;
  for (int i = 0; i < CBalanceInterface::kIsotopes; ++i)
    if (balance->GetIsotope(i).light) light = i;
  const int other = light == 0 ? 1 : 0;
  auto slot = [](int j) { return Design(125 + 83 * j, 20, 66, 66); };
  // The balance's screen says how to read it.
  Play(From().MoveTo(Design(426, 222, 140, 140), 300), 5);
  EXPECT_EQ(HudText(), Shown("L'écran de la balance : vert, le plateau de gauche est le plus léger "
                             "; rouge, celui de droite ; jaune, ils s'équilibrent."));
  Play(From()
           .Drag(slot(other), Design(170, 250, 210, 90))
           .Drag(slot(light), Design(632, 250, 191, 90))
           .Click(Design(466, 443, 96, 52)),
       10);
  ASSERT_TRUE(PassUntil([&] { return Puzzle().empty(); }, 200)) << Log();
  EXPECT_EQ(Score(), 50);

  // Up through the entrance and the stairs to the keeper's room.
  Play(From().Click({80, 300}));
  WaitForScene("Entree");
  Play(From().Click({320, 450}));
  WaitForScene("Escalier");
  Play(From().Click({320, 440}));
  WaitForScene("Salle");

  // The keeper's room: its 42 coins counted in after the rope's purchase; the shell named on
  // the info line, taken, and the chest's objects; the workshop buckles two straps.
  EXPECT_EQ(CMainInterface::Get()->GetArgent(), 62);
  Play(From().MoveTo({205, 280}, 300), 5);
  EXPECT_EQ(Info(), "La radio");
  Play(From().MoveTo({195, 397}, 300), 5);
  EXPECT_EQ(Info(), "Un coquillage");
  Play(From().Click({195, 397}), 5);
  EXPECT_EQ(Info(), "Vous prenez un coquillage");
  Play(From().Click({45, 360}, 1000));
  for (const char* object :
       {"Coquillage", "SangleCourte", "PetitCouteau", "SangleMoyenne", "ChapeauOrsolt"})
    EXPECT_TRUE(Owned(object)) << object;
  const auto grid = [](int c, int r) { return Design(170 + 117 * c, 64 + 116 * r, 102, 102); };
  Play(From()
           .RightClick(kMiddle, 800)
           .Click(Design(952 - 51, 251 - 51, 102, 102), 1500)
           .Click(grid(4, 0))
           .Click(grid(2, 0))
           .RightClick(grid(2, 0), 7000),
       40);
  ASSERT_TRUE(PassUntil([&] { return core->GetCurInterface() == core->GetMainInterface(); }))
      << Log();
  EXPECT_EQ(CInventoryState::Instance().performedRules.count("Combi001"), 1u) << Log();
  EXPECT_TRUE(Owned("SangleLongue"));
  EXPECT_FALSE(Owned("SangleCourte"));

  // The safe: the two questions read off its screen, answered in bars and dots; the room's info
  // line sends the player to the book of signs for the rule.
  WaitForScene("Salle");
  EXPECT_EQ(InfoOver({300, 280}),
            Shown("Le coffre du gardien : deux chiffres à traduire ; le livre "
                  "des signes dit comment."));
  Play(From().Click({300, 280}));
  WaitForPuzzle("ClavierNumerique");
  auto* keypad = dynamic_cast<CClavierNumeriqueInterface*>(core->GetCurInterface());
  ASSERT_NE(keypad, nullptr);
  Play(From().MoveTo(Design(426, 426, 56, 56), 300), 5);  // the clear key
  EXPECT_EQ(Info(), "Effacer");
  Sequence safe = From();
  auto type = [&safe](int value) {
    for (int i = 0; i < value / 5; ++i) safe.Click(Design(545, 378, 86, 33), 300);  // bar
    for (int i = 0; i < value % 5; ++i) safe.Click(Design(436, 372, 41, 40), 300);  // dot
  };
  type(keypad->GetFirstExpected());
  safe.Click(Design(430, 305, 56, 50), 300);  // the second answer's field
  type(keypad->GetSecondExpected());
  safe.Click(Design(547, 429, 83, 48), 300);  // validate
  Play(safe.Wait(1600), 40);
  WaitForScene("Salle");
  EXPECT_EQ(Score(), 70);

  // The shapes box, whose rule the info line tells over it and on its close-up: each question
  // answered as it shows.
  const std::string shapes = Shown(
      "Formes : chacune vaut son nombre de côtés ; vert ajoute, rouge "
      "retire, bleu multiplie, jaune divise. Pressez la forme du "
      "résultat.");
  EXPECT_EQ(InfoOver({300, 375}), shapes);
  Play(From().Click({300, 375}));
  WaitForPuzzle("Polygones");
  EXPECT_EQ(Info(), shapes);
  for (int answer = 0; answer < 5 && !Puzzle().empty(); ++answer) {
    auto* module = dynamic_cast<CPolygonesModule*>(core->GetActiveModule());
    ASSERT_NE(module, nullptr);
    const int result = module->GetScreen()->GetQuestion().result;
    ASSERT_TRUE(result >= 3 && result <= 12) << result;
    const int shape = demotest::kShapeOfNumber[result];
    Play(From().Click(Design(376 + 58 * (shape % 5), shape < 5 ? 115 : 220, 52, 60)), 5);
    PassUntil([&] { return !module->GetScreen()->IsAnswerPending(); }, 40);
  }
  WaitForScene("Salle");
  EXPECT_EQ(Score(), 80);

  // The burnt letter paged on to the lever door's sequence, the formula books and their hot
  // spots, which name their formulas on the info line: the light's, the taps'.
  Play(From().Click({45, 270}).Click(Hud("TxtDown"), 1500));
  EXPECT_EQ(HudText(), Shown("\"...la porte de la cave : deux fois le levier de gauche, deux fois "
                             "celui de droite, une fois à gauche, puis deux fois à droite...\""));
  Play(From().Click(Hud("BackToGame"), 1000).Click({120, 270}, 1000));
  EXPECT_EQ(HudText(), Shown("Les livres de formules du gardien. Passez la souris sur une formule "
                             "pour la lire."));
  Play(From().MoveTo(Design(630, 406, 28, 41), 1000));
  EXPECT_EQ(Info(), Shown("Carburant : un robinet par rangée, de haut en bas le 1er, le 3e, le 4e, "
                          "puis le 2e."));
  Play(From().MoveTo({87, 104}, 1000));
  EXPECT_EQ(Info(), Shown("Formule de la lumière : du carburant, le miroir, puis le boîtier."));
  Play(From().Click(Hud("BackToGame"), 300));
  WaitForScene("Salle");

  // The keeper's comic strip on the wall: two timed panels, a click on the one that waits, the
  // voice-over of the last.
  Play(From().Click({325, 145}).Wait(10300).Click(kMiddle).Wait(7000), 25);
  WaitForScene("Salle");

  // The radio room: the coast station's call, each line skipped by a click, the subjects and
  // the answer chosen in the multiple-choice area.
  Play(From().Click({205, 280}));
  WaitForScene("Radio");
  const auto line = demotest::DialogueLine;
  const Point aside{100, 120};
  Play(From().Click({320, 250}), 10);
  Play(From().Click(line(0)).Click(aside, 800).Click(aside, 800).Click(aside, 800), 10);
  Play(From().Click(line(0)).Click(aside, 800).Click(aside, 800).Click(aside, 800), 10);
  Play(From().Click(line(0)), 60);
  EXPECT_NE(Log().find("Radio : fin de la conversation"), std::string::npos) << Log();

  // The notebook (the journal, paged: its first page tells where the three signs to press are
  // carved), the book of signs (its first page: the safe's figures and rule, the foghorn's
  // moons), the board and the history.
  Play(From().Click({60, 250}).Click(Design(433, 682, 28, 27), 1500));
  EXPECT_EQ(
      PageTexts<CJournalInterface>().count(Shown(
          "À l'entrée, seize signes gravés dans la pierre. Le gardien savait lesquels presser "
          "et dans quel ordre ; pour ne pas l'oublier, il a gravé ces trois signes ailleurs "
          "dans le phare : le premier sur son coffre, le deuxième sur un tonneau de la cave, "
          "le troisième sur le tableau de la radio.")),
      1u);
  Play(From()
           .Click(Design(518, 682, 27, 27))
           .Click(Hud("BackToGame"))
           .Click({150, 250}, 1000)
           .Click(Design(235, 666, 28, 27), 1500));
  const std::set<std::string> book = PageTexts<CIdeogrammeInterface>();
  for (const char* page :
       {"Les chiffres du coffre : un point vaut un, une barre cinq ; sans rien, zéro.",
        "Sous chaque chiffre du coffre, inscrivez celui qui vient deux plus loin ; après dix-neuf "
        "vient zéro.",
        "La corne : chaque lune chante la note d'un signe ; pressez le signe qui chante la même."})
    EXPECT_EQ(book.count(Shown(page)), 1u) << page;
  Play(From()
           .Click(Design(719, 666, 28, 27), 1000)
           .Click(Hud("BackToGame"))
           .Click({530, 145}, 1000)
           .Click({616, 425}, 1500)
           .Click({530, 245}, 1000)
           .Click({616, 425}, 1500),
       40);
  WaitForScene("Radio");

  // Saved from the menu Escape opens; this process then ends.
  OpenMenu();
  Play(From().Click(MenuCell("Sauvegarder")));
  WaitForScene("Radio");
  EXPECT_EQ(Info(), Shown("Sauvegardé"));  // told on the info line, back in the game
  ASSERT_GT(game->GetJournal().Entries().size(), 3u);
  ASSERT_TRUE(fs::is_regular_file(game->GetSaveManager()->ProfileFolder() + "/Save.001")) << Log();
  demotest::WriteText(SavedStateFile(), demotest::GameState());
  DestroyEngine();
  ExpectNoClippedSample();
  EXPECT_TRUE(stages.FramesAsStored());
}

TEST_P(DemoPlaythrough, FromTheMenuToTheCreditsSavingAndLoadingOnTheWay) {
  ASSERT_TRUE(demotest::InAProcessOfItsOwn([this] { PlayToTheSave(); }));
  stages.StoreIn(FramesFile(false), Pictures("2-"));
  const std::string firstLog = Log();
  const std::string saved = demotest::ReadText(SavedStateFile());
  ASSERT_NE(saved.find("scene Radio\n"), std::string::npos) << saved;

  // A new process: the main menu, and the save loaded from it, brings back the game that was
  // saved: the radio room, the lever door open, the fuel up, the money, the journal, the
  // inventory.
  ASSERT_TRUE(CreateEngine(exe));
  CCore* core = CCore::GetInstance();
  CGameCore* game = CGameCore::Get();
  PutMouse(kMiddle);
  game->SetIntroVideosLeft(-1);
  ASSERT_TRUE(PassUntil([&] { return Menu() != nullptr; }, 300)) << Log();
  for (int i = 0; i < 10; ++i) Pass();
  EXPECT_NE(demotest::GameState(), saved);
  Play(From().Click(MenuCell("Charger")));
  ASSERT_TRUE(PassUntil([&] { return Menu() && Menu()->GetPage() == 4; })) << Log();
  for (int i = 0; i < 10; ++i) Pass();
  const CLayoutCell* list = Menu()->GetMenuCell()->FindCell("Liste");
  ASSERT_NE(list, nullptr);
  Play(From()
           .Click({static_cast<int>((list->m_x + list->m_width / 2) * 640),
                   static_cast<int>(list->m_y * 480) + 8})
           .Click(MenuCell("ChargerPartie")));
  WaitForScene("Radio");
  EXPECT_EQ(demotest::GameState(), saved) << Log();
  for (const char* variable : {"bPorteNezOuverte 1\n", "nCarburant 1\n"})
    EXPECT_NE(saved.find(variable), std::string::npos) << saved;

  // Up to the lamp room: the foghorn's educator (each moon to its sign), the card of the
  // lighthouse printed, the control box's needles set, the lamp lit.
  Play(From().Click({320, 450}));
  WaitForScene("Salle");
  Play(From().Click({460, 270}));
  WaitForScene("Escalier");
  Play(From().Click({320, 60}).MoveTo(kMiddle, 0));
  WaitForScene("Lanterne");
  CLinkTextItem* card = nullptr;
  CItem* lens = nullptr;  // the lamp's lens, which shines once the lamp is lit
  for (const auto& record : core->GetCurScenePtr()->GetRecords()) {
    if (record->name == "Journal") card = dynamic_cast<CLinkTextItem*>(record->item);
    if (record->name == "Lumiere") lens = record->item;
  }
  ASSERT_NE(lens, nullptr);
  EXPECT_FALSE(lens->IsVisible());
  ASSERT_TRUE(card && card->GetLinks().size() == 1u);
  const CLinkTextItem::Link& link = card->GetLinks()[0];
  const Point onLink = demotest::PlayedScreen::Of(
      static_cast<int>(card->GetX() * core->GetGameWidth() + 0.5f) + (link.left + link.right) / 2,
      static_cast<int>(card->GetY() * core->GetGameHeight() + 0.5f) +
          (link.top + link.bottom) / 2);
  Play(From().Click(onLink).MoveTo(kMiddle, 0));
  fs::path printed;
  if (fs::is_directory(dir.Path() / "prints"))
    for (const auto& entry : fs::directory_iterator(dir.Path() / "prints")) printed = entry.path();
  EXPECT_EQ(printed.extension(), ".pdf") << Log();
  EXPECT_EQ(InfoOver({320, 400}), Shown("La corne de brume. Le livre des signes dit comment "
                                        "l'accorder."));
  Play(From().Click({320, 400}).MoveTo(kMiddle, 0));  // once the card's line is gone
  WaitForPuzzle("EducateurHarmonique");
  auto* educator = dynamic_cast<CEducateurHarmoniqueInterface*>(core->GetCurInterface());
  ASSERT_NE(educator, nullptr);
  Sequence moons = From();
  for (int k = 0; k < 16; ++k)
    moons.Click(Centre(*educator->GetLunarCell(k)), 300)
        .Click(Centre(*educator->GetIdeogramCell(educator->GetPairing(k))), 300);
  Play(moons, 40);
  WaitForScene("Lanterne");
  EXPECT_EQ(Score(), 120);  // the educator's 40 for a first board without an error

  // The control box's label, on the info line over the box and on its close-up.
  EXPECT_EQ(InfoOver({410, 330}),
            Shown("Le boîtier de la lampe. Une étiquette : aiguille gauche sur 7, aiguille "
                  "droite sur 4."));
  Play(From().Click({410, 330}).MoveTo(kMiddle, 0));
  WaitForPuzzle("BoitierDeCommande");
  EXPECT_EQ(Info(), Shown("Étiquette du boîtier : pour la lumière, aiguille gauche sur 7, aiguille "
                          "droite sur 4."));
  Sequence box = From();
  for (int i = 0; i < 7; ++i) box.Click(Design(284, 484, 70, 34), 300);
  for (int i = 0; i < 4; ++i) box.Click(Design(758, 484, 70, 34), 300);
  Play(box.Wait(3000).Click(Hud("BackToGame"), 500), 20);
  WaitForScene("Lanterne");
  EXPECT_NE(Log().find("Lanterne : la lampe est rallumee"), std::string::npos) << Log();
  EXPECT_TRUE(lens->IsVisible());
  EXPECT_EQ(game->GetJournal().Entries().back().id, 7003);  // the lamp shines again
  EXPECT_EQ(Score(), 130);

  // The telescope finds the keeper's boat: the closing movie, then the credits with the score.
  Play(From().Click({230, 330}).MoveTo(kMiddle, 0));
  WaitForPuzzle("LongueVue");
  Play(From().Wait(6000).Click(Hud("BackToGame")), 5);
  ASSERT_TRUE(PassUntil([&] { return core->GetVideoItem() != nullptr; }, 100)) << Log();
  ASSERT_TRUE(PassUntil([&] { return Puzzle() == "Credits"; }, 300)) << Log();
  for (int i = 0; i < 20; ++i) Pass();
  EXPECT_GT(Colors(), 2u) << "the credits' picture";
  auto* credits = dynamic_cast<CCreditsInterface*>(core->GetCurInterface());
  ASSERT_TRUE(credits && credits->GetText() && credits->GetText()->GetText()) << Log();
  EXPECT_STREQ(credits->GetText()->GetText(), "Votre QI : 130 points. Bravo, gardien !");
  // Past the score page, a click ends the credits, which lead back to the main menu.
  Play(From().Wait(11000).Click(kMiddle), 10);
  ASSERT_TRUE(PassUntil([&] { return Puzzle() == "Menus" && Menu(); }, 2000)) << Log();
  EXPECT_EQ(Menu()->GetPage(), 1);
  EXPECT_TRUE(fs::exists(fs::path(game->ProfileFolder("Profile1")) / "score.dat"));

  // The media gallery holds what was seen, in the order it was first seen: the burnt letter
  // shown full size, then back to the grid and to the menu.
  std::vector<std::string> media;
  {
    std::ifstream in(game->SeenMediaFile(), std::ios::binary);
    for (std::string text; std::getline(in, text);) media.push_back(text.substr(0, text.find(' ')));
  }
  EXPECT_EQ(media, (std::vector<std::string>{"Video", "Sound", "Picture", "Bd", "Video"}));
  for (int i = 0; i < 10; ++i) Pass();
  Play(From().Click(MenuCell("Bonus")));
  WaitForPuzzle("MediaViewer");
  Play(From()
           .Click(Design(666, 19, 256, 192))
           .Click(Design(0, 0, 1024, 560), 1000)
           .Click(Hud("BackToGame"), 1000));
  ASSERT_TRUE(PassUntil([&] { return Menu() != nullptr; })) << Log();
  for (int i = 0; i < 10; ++i) Pass();

  // The options page, looked at (its checks and its picture) and left by its back button.
  Play(From().Click(MenuCell("Options")));
  ASSERT_TRUE(PassUntil([&] { return Menu() && Menu()->GetPage() == 3; })) << Log();
  for (int i = 0; i < 10; ++i) Pass();
  Play(From().Click(MenuCell("Retour")));
  ASSERT_TRUE(PassUntil([&] { return Menu() && Menu()->GetPage() == 1; })) << Log();
  for (int i = 0; i < 10; ++i) Pass();

  // Quit from the menu, answering yes.
  {
    coretest::CExitRecorder exit;
    Play(From().Click(MenuCell("Quitter")), 10);
    ASSERT_EQ(Puzzle(), "MsgBox");
    Play(From().Click(kYes), 10);
    EXPECT_EQ(exit.code(), 0);
  }
  EXPECT_TRUE(stages.FramesAsStored());
  DestroyEngine();
  const std::string log = firstLog + Log();
  EXPECT_TRUE(InOrder(log, {"Menu : Jouer",
                            "Distributeur : achat pour 30, reste 20",
                            "Quai : fin Distributeur",
                            "Entree : fin de Ideogrammes",
                            "Scene PorteNez EndPuzzle",
                            "Cave : fin de Robinet",
                            "Cave : fin Balance",
                            "Salle : pris SangleCourte",
                            "Salle : pris SangleMoyenne",
                            "Salle : fin de ClavierNumerique",
                            "Enigme : Polygones terminee",
                            "Salle : ZoomPapierBrule",
                            "Salle : ZoomLivresFormules",
                            "Salle : bande dessinee lue (Scp\\Bd\\Gardien.scp)",
                            "Radio : appel de la station",
                            "Radio : fin de la conversation",
                            "Radio : ouvre Journal",
                            "Radio : ouvre Ideogramme",
                            "Menu : partie sauvegardee 1",
                            "Lanterne : fiche 3 imprimee",
                            "Lanterne : ouvre EducateurHarmonique",
                            "Enigme : EducateurHarmonique terminee",
                            "Lanterne : ouvre BoitierDeCommande",
                            "Lanterne : la lampe est rallumee",
                            "Lanterne : ouvre LongueVue",
                            "Lanterne : le bateau du gardien est en vue",
                            "Lanterne : fin du film",
                            "Generique : score enregistre",
                            "Generique : fin",
                            "Galerie : ouverte",
                            "Galerie : fermee",
                            "Menu : Oui"}))
      << log;
  EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
  ExpectNoClippedSample();
}

INSTANTIATE_TEST_SUITE_P(Screens, DemoPlaythrough,
                         ::testing::Values(authoring::DemoScreen{640, 480},
                                           authoring::DemoScreen{1024, 768}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

}  // namespace
