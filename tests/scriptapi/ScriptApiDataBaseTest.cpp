// The documentary database and printing called from Lua on a headless core: a database script
// fills it, the hand-registered functions browse it, and a card printed from a script is a PDF.
#include <gtest/gtest.h>

#include "ScriptApiFixture.h"
#include "authoring/StringFileWriter.h"
#include "core/DataBase.h"
#include "core/files/StringManager.h"
#include "core/print/PrintManager.h"
#include "support/PdfProbe.h"

namespace scriptapitest {
namespace {

// Tests the documentary database, printing and the document viewer through Lua calls. The
// constructor loads a small string table and registers a script in memory, but creates no
// database: a test that needs one calls CreateDatabase, which runs BASE.Initialize and so the Add
// functions. Titles and texts are given there as string ids, and the browsing functions return the
// strings themselves. The strings and the script must therefore be in place before CreateDatabase
// is called.
class ScriptApiDataBase : public ScriptApiTest {
 protected:
  ScriptApiDataBase() {
    authoring::CStringFileWriter writer;
    // Ids 1 and 2 title the chapters, 11 and 12 the subchapters, 21 to 24 belong to card 100, and
    // 31 and 32 to card 101. Card 101 passes 0 for its last two ids, which GetCard gives back as
    // empty strings.
    for (auto [id, text] :
         std::initializer_list<std::pair<int, const char*>>{{1, "Oiseaux"},
                                                            {2, "Poissons"},
                                                            {11, "Rapaces"},
                                                            {12, "Echassiers"},
                                                            {21, "Le Heron cendre"},
                                                            {22, "Un grand echassier gris."},
                                                            {23, "Au bord de l'eau"},
                                                            {24, "Planche 3"},
                                                            {31, "Le Milan"},
                                                            {32, "Plane."}}) {
      writer.Add(id, text);
    }
    std::string bytes = writer.Build();
    EXPECT_TRUE(core->GetStringManager().LoadFromMemory(bytes.data(), bytes.size()));
    // Chapter 9 is never added, so the last AddCard is refused, and its result stays in the global
    // Refused for the test to read.
    core->scriptFiles.files["Scp\\Base.scp"] = R"LUA(
      BASE = {}
      function BASE.Initialize()
        AddChapter(7, 1)
        AddChapter(8, 2)
        AddSubChapter(7, 71, 11)
        AddSubChapter(7, 72, 12)
        AddCard(7, 72, 100, 21, 22, "pict\\heron.jpg", 23, 24)
        AddCard(7, 72, 101, 31, 32, nil, 0, 0)
        Refused = AddCard(9, 91, 102, 31, 32, "x.jpg", 0, 0)
      end
    )LUA";
  }
};

TEST_F(ScriptApiDataBase, AScriptFillsTheDatabaseAndScriptsBrowseIt) {
  EXPECT_EQ(Eval("CreateDatabase('Scp\\\\Base.scp')"), "0");
  EXPECT_EQ(Eval("Refused"), "-1");
  EXPECT_EQ(Eval("CreateDatabase(nil)"), "-1");
  EXPECT_EQ(Eval("CreateDatabase('Scp\\\\Base.scp')"), "0");
  EXPECT_NE(core->GetDataBase().GetCardByHandle(101), nullptr);
  // The script passed nil as this card's picture, which is stored as an empty name.
  EXPECT_EQ(core->GetDataBase().GetCardByHandle(101)->pictureFile, "");
  EXPECT_EQ(Eval("AddSubChapter(9, 91, 1)"), "-1");

  struct Case {
    const char* code;
    std::vector<std::string> results;
  };
  // SetCurChapter takes an index from 0 and answers the chapter's handle, the list of its
  // subchapters and the first one's handle: index 0 gives 7 and 71. Lists hold one
  // "@handle[title]" line per entry. In the SetCard case, the card after 100 is 101. The card
  // before it is also 101, because GetNextCard leaves 100 current and stepping back from the first
  // card wraps round to the last.
  const Case cases[] = {
      {"return SetCurChapter(0)", {"7", "'@71[Rapaces]\r\n@72[Echassiers]\r\n'", "71"}},
      {"return SetCurChapter(1, 0)", {"7", "'@71[Rapaces]\r\n@72[Echassiers]\r\n'", "71"}},
      {"return SetCurChapter(2)", {"-1"}},  // the number of chapters
      {"return SetCurChapter()", {"-1"}},   // too few arguments: nothing below them is read
      {"return SetCurSubChapter(7, 72)", {"0", "'@100[Le Heron cendre]\r\n@101[Le Milan]\r\n'"}},
      {"return SetCurSubChapter(7, 79)", {"-1"}},
      {"return SetCurSubChapter(72)", {"-1"}},
      {"return GetCard(100)",
       {"0", "'Un grand echassier gris.'", "'Le Heron cendre'", "'pict\\heron.jpg'",
        "'Au bord de l'eau'", "'Planche 3'"}},
      {"return GetCard(101)", {"0", "'Plane.'", "'Le Milan'", "''", "''", "''"}},
      {"return GetCard(55)", {"-1"}},
      {"return GetCard()", {"-1"}},
      {"return SetCard(100), GetNextCard(), GetPrevCard()", {"0", "101", "101"}},
      {"return SetCard(55)", {"-1"}},
      {"return DestroyDatabase(), GetCard(100)", {"0", "-1"}},
  };
  // One argument is too few: nothing is looked up, the current subchapter stays.
  EXPECT_EQ(Run("return SetCurChapter(0)").back(), "71");
  EXPECT_EQ(Run("return SetCurSubChapter(72)"), std::vector<std::string>{"-1"});
  // SetCurChapter(0) made 71, the first subchapter, current.
  EXPECT_EQ(core->GetDataBase().GetCurSubChapterHandle(), 71);
  // The cases share one database and must keep their order: the last one destroys it, which is why
  // its GetCard(100) fails although the card was found earlier.
  for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.results) << c.code;
  EXPECT_EQ(Eval("GetPrevCard()"), "-1");
}

// Without a print manager every job and setting answers -1; SetQuality stores the driver codes.
TEST_F(ScriptApiDataBase, PrintSettingsNeedAPrintManager) {
  // Makes sure that no manager exists, whatever the core started with.
  core->DestroyPrintManager();
  for (const char* code :
       {"PrintScreenshot()", "PrintDatabase(1)", "PrintChapter(7, 0)", "PrintCard(100, 2)",
        "SetGreyscale(1)", "GetGreyscale()", "SetQuality(1)", "GetQuality()"})
    EXPECT_EQ(Eval(code), "-1") << code;
  EXPECT_EQ(Eval("CreatePrintManager()"), "0");
  ASSERT_NE(core->GetPrintManager(), nullptr);
  struct Case {
    const char* code;
    const char* result;
  };
  // Each setting is read back right after it is set, so the order matters. Quality 7 reads back as
  // 3, while 0 and 2 come back unchanged; greyscale 2 reads back as 1. PrintCard still fails with
  // a manager present, as this test creates no database.
  for (const Case& c :
       {Case{"SetQuality(7)", "0"}, Case{"GetQuality()", "3"}, Case{"SetQuality(0)", "0"},
        Case{"GetQuality()", "0"}, Case{"SetQuality(2)", "0"}, Case{"GetQuality()", "2"},
        Case{"SetGreyscale(2)", "0"}, Case{"GetGreyscale()", "1"}, Case{"SetGreyscale(0)", "0"},
        Case{"GetGreyscale()", "0"}, Case{"PrintCard(55, 0)", "-1"}})
    EXPECT_EQ(Eval(c.code), c.result) << c.code;
  // Scripts read the last quality set as 2, but the manager holds it as -2.
  EXPECT_EQ(core->GetPrintManager()->GetPrintQuality(), -2);
  EXPECT_EQ(Eval("DestroyPrintManager()"), "0");
  EXPECT_EQ(core->GetPrintManager(), nullptr);
}

TEST_F(ScriptApiDataBase, PrintCardFromAScriptWritesAPdfWithTheTitle) {
  if (!testsupport::HavePdfTools()) GTEST_SKIP() << "poppler tools missing";
  ASSERT_EQ(Eval("CreateDatabase('Scp\\\\Base.scp')"), "0");
  ASSERT_EQ(Eval("CreatePrintManager()"), "0");
  CPrintManager* printer = core->GetPrintManager();
  printer->Spooler().SetOutputFolder((dir.Path() / "prints").string());
  // Stands in for the system's print commands: each one gets this canned answer that there is no
  // default printer, so the test doesn't depend on the machine's printers. The card then ends up
  // as a PDF in the folder set above.
  printer->Spooler().SetCommandRunner([](const std::vector<std::string>&) {
    return host::CommandResult{true, 0, "no system default destination\n"};
  });
  // Drops earlier messages, so the path found below belongs to this print.
  log.Clear();
  ASSERT_EQ(Eval("PrintCard(101, 0)"), "0");
  const std::string marker = "enregistré dans ";
  // The PDF's path is known only from the log: it runs from the end of the last marker to the end
  // of that line, or to the end of the log if no line break follows.
  size_t at = log.Text().rfind(marker);
  ASSERT_NE(at, std::string::npos) << log.Text();
  at += marker.size();
  const std::string pdf = log.Text().substr(at, log.Text().find('\n', at) - at);
  ASSERT_GE(testsupport::PdfPageCount(pdf), 1);
  const std::string page = testsupport::PdfText(pdf, 1, 1);
  EXPECT_NE(page.find("Le Milan"), std::string::npos) << page;
  // The page names the card's chapter as well: card 101 is in chapter 7, titled by string 1.
  EXPECT_NE(page.find("Oiseaux"), std::string::npos) << page;
}

// The level names are matched exactly; a request only opens or closes the interface's viewer.
TEST_F(ScriptApiDataBase, ShowBaseDocOpensTheCurrentInterfacesViewerAtANamedLevel) {
  EXPECT_EQ(Eval("ShowBaseDoc('CARD', 5)"), "-1");  // no current interface
  EXPECT_EQ(Eval("CloseBaseDoc()"), "-1");
  coretest::FakeInterface ui(core->journal, "ui");
  core->SetInterfaces(&ui, &ui);
  struct Case {
    const char* call;
    const char* result;
    int level;  // -1: the viewer stays closed
  };
  const Case cases[] = {
      {"ShowBaseDoc('INDEX', 4)", "0", 0},      {"ShowBaseDoc('CHAPTER', 4)", "0", 1},
      {"ShowBaseDoc('SUBCHAPTER', 4)", "0", 2}, {"ShowBaseDoc('CARD', 4)", "0", 3},
      {"ShowBaseDoc('card', 4)", "-1", -1},     {"ShowBaseDoc('PAGE', 4)", "-1", -1},
      {"ShowBaseDoc(nil, 4)", "-1", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Closing first keeps the cases apart: without it, the viewer opened by 'CARD' would still be
    // open when 'card' is expected to leave it closed. On the first pass nothing is open yet, and
    // closing still answers 0.
    EXPECT_EQ(Eval("CloseBaseDoc()"), "0");
    EXPECT_FALSE(ui.IsViewerOpen());
    EXPECT_EQ(Eval(c.call), c.result);
    EXPECT_EQ(ui.IsViewerOpen(), c.level >= 0);
    if (c.level >= 0) {
      EXPECT_EQ(ui.GetViewerLevel(), c.level);
      EXPECT_EQ(ui.GetViewerHandle(), 4);
    }
  }
  // The interface is a local that dies before the fixture's core, so the core must let go of it
  // here.
  core->SetInterfaces(nullptr, nullptr);
}

}  // namespace
}  // namespace scriptapitest
