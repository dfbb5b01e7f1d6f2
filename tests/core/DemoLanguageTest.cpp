// The demo's string tables: French by default and English for the English languages, the English
// table translating every entry of the French one; the game played in English shows no French.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "HeadlessEngineFixture.h"
#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "core/files/StringManager.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "game/DemoRecording.h"
#include "ui/Interface.h"
#include "ui/LayoutCell.h"
#include "ui/items/ButtonItem.h"
#include "ui/items/LinkTextItem.h"
#include "ui/items/TxtItem.h"
#include "world/Scene.h"

namespace {

using namespace Vorngen;

// The texts of a string table's source by id (comments and blank lines left out).
std::map<std::string, std::string> SourceTexts(const std::string& relative) {
  std::ifstream in(authoring::DemoSourceFolder() + "/" + relative);
  std::map<std::string, std::string> texts;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const size_t sound = line.find('\t');
    const size_t text = sound == std::string::npos ? sound : line.find('\t', sound + 1);
    texts[line.substr(0, sound)] = text == std::string::npos ? "" : line.substr(text + 1);
  }
  return texts;
}

std::set<std::string> Ids(const std::map<std::string, std::string>& texts) {
  std::set<std::string> ids;
  for (const auto& [id, text] : texts) ids.insert(id);
  return ids;
}

// The lower-case words of a text, letters a to z only (an accented letter ends a word).
std::set<std::string> Words(const std::string& text) {
  std::set<std::string> words;
  std::string word;
  for (const char c : text + " ") {
    if (std::isalpha(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      words.insert(word);
      word.clear();
    }
  }
  return words;
}

TEST(DemoStrings, TheEnglishTableTranslatesEveryFrenchEntry) {
  const auto french = SourceTexts(authoring::kMainStringSource);
  const auto english = SourceTexts(authoring::kEnglishStringSource);
  ASSERT_FALSE(french.empty());
  EXPECT_EQ(Ids(english), Ids(french));
  // Names and words the two languages share; every other English text is a translation.
  const std::set<std::string> same = {"1", "12", "17", "33", "70", "72", "1300"};
  for (const auto& [id, text] : english) {
    const auto it = french.find(id);
    if (it != french.end() && !same.count(id)) EXPECT_NE(text, it->second) << id;
    for (const char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << id << ": " << text;
  }
}

struct LanguageCase {
  const char* loc;  // null: no LOC option
  const char* play;
  const char* quit;
};

void PrintTo(const LanguageCase& c, std::ostream* out) { *out << (c.loc ? c.loc : "no LOC"); }

class DemoLanguage : public coretest::HeadlessEngineTest,
                     public ::testing::WithParamInterface<LanguageCase> {};

// The game started with each language reads the main string file of that language's folder,
// the common (French) one when the language has none.
TEST_P(DemoLanguage, TheGameReadsTheTextsOfItsLanguage) {
  const LanguageCase& c = GetParam();
  std::map<std::string, std::string> options = {{"LOG", "1"}};
  if (c.loc) options["LOC"] = c.loc;
  ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, options));
  ASSERT_TRUE(CreateEngine(exe)) << Log();
  const CStringManager& strings = CCore::GetInstance()->GetStringManager();
  EXPECT_STREQ(strings.GetString(3), c.play);
  EXPECT_STREQ(strings.GetString(4), c.quit);
  DestroyEngine();
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoLanguage,
                         ::testing::Values(LanguageCase{nullptr, "Jouer", "Quitter le phare ?"},
                                           LanguageCase{"FR", "Jouer", "Quitter le phare ?"},
                                           LanguageCase{"UK", "Play", "Leave the lighthouse?"},
                                           LanguageCase{"US", "Play", "Leave the lighthouse?"},
                                           LanguageCase{"GE", "Jouer", "Quitter le phare ?"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& info) {
                           return std::string(info.param.loc ? info.param.loc : "Default");
                         });

// The sample game started in English: every text it shows, on every menu page, place and
// screen, with the mouse over each thing that takes clicks, is English.
class DemoInEnglish : public demotest::DemoTest {
 protected:
  void SetUp() override {
    DemoTest::SetUp();
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}, {"LOC", "UK"}}));
    demotest::DemoRecording::Declare(root, "Survol.rec");
    // Words of the French table that no English text has: "phare", "oui", "formule" and the like.
    for (const auto& [id, text] : SourceTexts(authoring::kMainStringSource))
      for (const std::string& word : Words(text)) m_french.insert(word);
    for (const auto& [id, text] : SourceTexts(authoring::kEnglishStringSource))
      for (const std::string& word : Words(text)) m_french.erase(word);
  }

  // A text is French when it has a letter outside ASCII or a word only the French table has.
  std::string FrenchIn(const std::string& text) const {
    for (const char c : text)
      if (static_cast<unsigned char>(c) >= 0x80) return "an accented letter";
    for (const std::string& word : Words(text))
      if (m_french.count(word)) return "'" + word + "'";
    return "";
  }

  void AddText(const char* text, const std::string& where) {
    if (text && *text) m_shown.insert({text, where});
  }
  void AddItem(CItem* item, const std::string& where) {
    if (!item || !item->IsVisible()) return;
    if (auto* text = dynamic_cast<CTxtItem*>(item)) AddText(text->GetText(), where);
    if (auto* links = dynamic_cast<CLinkTextItem*>(item))
      AddText(links->GetTextItem().GetText(), where);
    if (auto* button = dynamic_cast<CButtonBase*>(item)) {
      if (button->GetText()) AddText(button->GetText()->GetText(), where);
      if (button->GetTooltip() && button->IsTooltipShown())
        AddText(button->GetTooltip()->GetText(), where);
    }
  }
  // The drawn cells of a tree (an active cell draws its item when the item is visible), each
  // with its item's texts; `visit` sees each cell.
  void Walk(CLayoutCell* cell, const std::string& where,
            const std::function<void(CLayoutCell*)>& visit = nullptr) {
    if (!cell || !cell->m_active) return;
    AddItem(cell->GetItem(), where);
    if (visit) visit(cell);
    if (auto* composite = dynamic_cast<CCompositeCell*>(cell))
      for (CLayoutCell* child : composite->GetChildren()) Walk(child, where, visit);
  }
  // Every text shown now: the current interface's, the HUD's and the place's.
  void Collect(const std::string& where) {
    CCore* core = CCore::GetInstance();
    if (core->GetCurInterface()) Walk(core->GetCurInterface()->GetRootCell(), where);
    if (core->GetMainInterface()) Walk(core->GetMainInterface()->GetRootCell(), where);
    if (CScene* scene = core->PeekCurScene())
      for (const auto& record : scene->GetRecords())
        AddItem(record->item, where);
  }
  // The mouse moved over each point in turn, the texts collected at every frame.
  void Hover(const std::vector<demotest::Point>& points, const std::string& where) {
    demotest::DemoRecording recording(InputState.mouseX, InputState.mouseY);
    uint32_t time = 0;
    for (const demotest::Point& p : points) recording.Move(p.x, p.y, time += 200);
    recording.End(time + 400);
    recording.Write(dir, "Survol.rec");
    CCore* core = CCore::GetInstance();
    ASSERT_EQ(demotest::DemoRecording::Play("Survol.rec"), 0);
    Pass();
    for (int i = 0; i < 5000 && core->GetInputRecorder()->IsPlaying(); ++i) {
      Collect(where);
      Pass();
    }
    Collect(where);
  }
  // The screen opened over the place and its texts with the mouse over each cell it shows.
  void VisitScreen(const std::string& screen) {
    CCore* core = CCore::GetInstance();
    ASSERT_EQ(core->GetScriptManager().DoString(("StartPuzzle(\"" + screen + "\")").c_str()), 0);
    for (int i = 0; i < 30 && Puzzle() != screen; ++i) Pass();
    ASSERT_EQ(Puzzle(), screen) << Log();
    Pass(10);
    std::vector<demotest::Point> cells;
    Walk(core->GetCurInterface()->GetRootCell(), screen, [&](CLayoutCell* cell) {
      cells.push_back({static_cast<int>((cell->m_x + cell->m_width / 2) * 640),
                       static_cast<int>((cell->m_y + cell->m_height / 2) * 480)});
    });
    Hover(cells, screen);
    ASSERT_EQ(core->GetScriptManager().DoString("StopPuzzle()"), 0);
    for (int i = 0; i < 60 && !Puzzle().empty(); ++i) Pass();
  }
  // The place and its texts with the mouse over a grid of the screen.
  void VisitPlace(const std::string& place) {
    CCore* core = CCore::GetInstance();
    const std::string go = "SetStateLevel(\"Demo\", \"Phare\", \"" + place + "\", \"\")";
    ASSERT_EQ(core->GetScriptManager().DoString(go.c_str()), 0);
    Pass(40);
    ASSERT_STREQ(core->GetCurSceneName(), place.c_str());
    std::vector<demotest::Point> grid;
    for (int y = 20; y < 480; y += 40)
      for (int x = 20; x < 640; x += 40) grid.push_back({x, y});
    Hover(grid, place);
  }

  std::set<std::string> m_french;
  std::set<std::pair<std::string, std::string>> m_shown;  // text, where it was seen
};

TEST_F(DemoInEnglish, EveryMenuPagePlaceAndScreenShowsEnglishOnly) {
  ASSERT_TRUE(CreateEngine(exe)) << Log();
  CCore* core = CCore::GetInstance();
  for (int i = 0; i < 300 && Puzzle() != "Menus"; ++i) Pass();
  ASSERT_EQ(Puzzle(), "Menus") << Log();
  // The main menu's pages: main, new game, options, load, credits.
  for (int page = 1; page <= 5; ++page) {
    const std::string open = "MENUSINTERFACE2.GotoPage(" + std::to_string(page) + ")";
    ASSERT_EQ(core->GetScriptManager().DoString(open.c_str()), 0);
    Pass(10);
    VisitScreen("Menus");
    ASSERT_EQ(core->GetScriptManager().DoString("StopPuzzle()"), 0);
    Pass(10);
  }
  ASSERT_EQ(core->GetScriptManager().DoString("bInGame = 1"), 0);
  for (const char* place : {"Quai", "Entree", "Cave", "Escalier", "Salle", "Radio", "Lanterne"})
    VisitPlace(place);
  const struct {
    const char* place;
    std::vector<const char*> screens;
  } visits[] = {
      {"Quai", {"Distributeur"}},
      {"Entree", {"Ideogrammes", "PorteNez"}},
      {"Cave", {"Robinet", "Balance"}},
      {"Salle", {"ClavierNumerique", "Polygones", "ZoomPapierBrule", "ZoomLivresFormules"}},
      {"Radio", {"Journal", "Ideogramme", "Enquete", "CombiHistory"}},
      {"Lanterne", {"EducateurHarmonique", "BoitierDeCommande", "LongueVue"}},
  };
  for (const auto& visit : visits) {
    VisitPlace(visit.place);
    for (const char* screen : visit.screens) VisitScreen(screen);
  }
  DestroyEngine();
  ASSERT_GT(m_shown.size(), 20u);
  for (const auto& [text, where] : m_shown)
    EXPECT_EQ(FrenchIn(text), "") << where << ": \"" << text << "\"";
}

}  // namespace
