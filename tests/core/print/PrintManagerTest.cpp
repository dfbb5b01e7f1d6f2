// Print jobs end to end: cards, chapters, the whole database and screenshots written as PDF,
// their pages, texts and pictures, and where the documents go.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "core/DataBase.h"
#include "core/print/PrintManager.h"
#include "host/Jpeg.h"
#include "image/MipImage.h"
#include "support/LogCapture.h"
#include "support/PdfProbe.h"
#include "support/TempDir.h"

namespace Vorngen {
namespace {

// The engine as print jobs and the database see it: strings, files, a window image.
class FixtureServices : public CPrintServices, public CDataBaseServices {
 public:
  // One object serves both interfaces: the print manager and the database get the same pointer in
  // SetUp, so both see the same strings, and the job reads its cards from this db.
  CDataBase* GetDataBase() override { return &db; }
  // An id missing from the map gives null, not an empty text. Id 0 is not in the map, so a card
  // field left at 0 means "no text".
  const char* GetString(int id) override {
    auto found = strings.find(id);
    return found != strings.end() ? found->second.c_str() : nullptr;
  }
  // The lookup is an exact match, case and backslash included, and bytes stays as it was when the
  // name is unknown.
  bool ReadFile(const char* name, std::vector<uint8_t>& bytes) override {
    auto found = files.find(name);
    if (found == files.end()) return false;
    bytes = found->second;
    return true;
  }
  CImage* GetWindowImage() override { return window; }
  int GetCodePage() override { return 1252; }
  // Scripts are stubs: each gets handle 1 and creation reports success, so nothing here depends on
  // a script engine.
  int NewScriptHandle() override { return 1; }
  bool CreateScript(int, const char*) override { return true; }
  void InitializeScript(int) override {}
  bool DestroyScript(int) override { return true; }

  CDataBase db;
  std::map<int, std::string> strings;
  std::map<std::string, std::vector<uint8_t>> files;
  // Not owned. A test that points this at a local image must set it back to null before the image
  // goes out of scope.
  CImage* window = nullptr;
};

// A JPEG of width x height: the top half red, the bottom half blue.
std::vector<uint8_t> RedOverBlue(int width, int height) {
  // The cast widens the product to size_t before the multiplications; 60 x 40 gives 7200 bytes.
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
      // Bytes are in blue, green, red order here, the reverse of the rendered pages the colour
      // checks read. With height 40, rows 0 to 19 get 255 in p[2] (red) and rows 20 to 39 get 255
      // in p[0] (blue).
      p[0] = y < height / 2 ? 0 : 255;
      p[1] = 0;
      p[2] = y < height / 2 ? 255 : 0;
    }
  }
  std::vector<uint8_t> jpeg;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
  // function returns a vector.
  EXPECT_TRUE(host::EncodeJpegBgr24(pixels.data(), width, height, 0, 95, jpeg, true));
  return jpeg;
}

// Words(0, 3) gives "mot0 mot1 mot2 ", with a blank after the last word too. The running numbers
// let a test prove order as well as presence.
std::string Words(int from, int count) {
  std::string text;
  for (int i = from; i < from + count; ++i) text += "mot" + std::to_string(i) + " ";
  return text;
}

// These checks take rendered pixels in red, green, blue order. The bounds are loose because JPEG
// coding and page rendering both shift colours a little.
bool IsRed(const uint8_t* p) { return p[0] > 180 && p[1] < 80 && p[2] < 80; }
bool IsBlue(const uint8_t* p) { return p[0] < 80 && p[1] < 80 && p[2] > 180; }
bool IsWhite(const uint8_t* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }
// Each channel must lie within 13 of the level, so level 76 accepts 63 to 89.
bool IsGrey(const uint8_t* p, int level) {
  return std::abs(p[0] - level) < 14 && std::abs(p[1] - level) < 14 && std::abs(p[2] - level) < 14;
}

// Rows of the centre column whose pixel is not white: [first, last], or {-1, -1}.
std::pair<int, int> ColoredRows(const testsupport::RgbImage& page, int x) {
  // The scan skips three rows at the top and bottom so that the page frame is not taken for
  // content. A row counts if its pixel is strongly coloured or has red below 200, which lets dark
  // grey pictures count while a pale grey such as 210, 210, 210 is ignored. Only the outermost
  // rows are kept, so gaps between them do not show.
  int first = -1;
  int last = -1;
  for (int y = 3; y < page.height - 3; ++y) {
    const uint8_t* p = page.Pixel(x, y);
    if (!IsWhite(p) && (std::abs(p[0] - p[2]) > 60 || p[0] < 200)) {
      if (first < 0) first = y;
      last = y;
    }
  }
  return {first, last};
}

// Runs a real print manager and database over the fixture services, with the spooler's commands
// faked and its output sent to a temporary folder. Jobs are judged from the outside: by the log,
// the saved PDF and the recorded commands. The manager is declared after the log, folder and
// services, so it is destroyed before them.
class PrintManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.db.SetServices(&services);
    manager.SetServices(&services);
    manager.Spooler().SetOutputFolder((dir.Path() / "prints").string());
    // No real command runs. Each argv is recorded, "lpstat" gets the canned reply and other
    // commands get a successful lp answer. The lambda reads the lpstat member when called, so a
    // test can still change the reply after SetUp.
    manager.Spooler().SetCommandRunner([this](const std::vector<std::string>& argv) {
      calls.push_back(argv);
      if (argv[0] == "lpstat") return lpstat;
      return host::CommandResult{true, 0, "request id is Office-3 (1 file(s))"};
    });
    // Texts are single bytes in code page 1252, where \xE9 is é and \xEA is ê. Text taken back
    // from a PDF is UTF-8, so the tests look for \xC3\xA9 and \xC3\xAA instead.
    services.strings = {
        {1, "Faune"},
        {2, "Flore"},
        {11, "Oiseaux"},
        {12, "Poissons"},
        {13, "Arbres"},
        {21, "Le H\xE9ron"},
        {22, "Vu au bord de l'eau, voir @300[le ch\xEAne]."},
        {23, "Pattes longues"},
        {24, "Photo du h\xE9ron"},
        {31, "La Truite"},
        {32, "Vit en eau vive."},
        {41, "Le Milan"},
        {42, "Plane longtemps."},
        {51, "Le Ch\xEAne"},
        {52, "Arbre des for\xEAts."},
    };
    services.files["pict\\heron.jpg"] = RedOverBlue(60, 40);
    // Insertion order differs from handle order on purpose of the tests below: chapter 7 goes in
    // before 3, and subchapter 71 before 70. Adding them sorted would hide which order a print job
    // follows.
    ASSERT_TRUE(services.db.AddChapter(7, 1));
    ASSERT_TRUE(services.db.AddChapter(3, 2));
    ASSERT_TRUE(services.db.AddSubChapter(7, 71, 11));
    ASSERT_TRUE(services.db.AddSubChapter(7, 70, 12));
    ASSERT_TRUE(services.db.AddSubChapter(3, 30, 13));
    // Card 100 is the only one with a picture. The others pass 0 and an empty name, and card 101
    // shares subchapter 71 with card 100 so that one card there prints without headings.
    AddCard(100, 7, 71, 21, 22, 23, 24, "pict\\heron.jpg");
    AddCard(101, 7, 71, 41, 42, 0, 0, "");
    AddCard(200, 7, 70, 31, 32, 0, 0, "");
    AddCard(300, 3, 30, 51, 52, 0, 0, "");
  }

  void AddCard(int handle, int chapter, int sub, int title, int text, int pictureText, int caption,
               const char* file) {
    // A failed ASSERT in here leaves only this helper, but a fatal failure raised during SetUp
    // still keeps gtest from running the test body.
    CDataBaseCard card;
    card.linkFlag = 1;
    card.chapter = chapter;
    card.subChapter = sub;
    card.title = title;
    card.text = text;
    card.pictureText = pictureText;
    card.pictureCaption = caption;
    card.pictureFile = file;
    ASSERT_TRUE(services.db.AddCard(handle, &card));
  }

  // The file the last job saved, from the log.
  std::string SavedPath() const {
    const std::string& text = log.Text();
    const std::string marker = "enregistré dans ";
    // Searching from the end picks the latest job when the log holds several.
    size_t at = text.rfind(marker);
    if (at == std::string::npos) return {};
    at += marker.size();
    // If the line has no newline after it, the count becomes huge and substr stops at the end of
    // the text.
    return text.substr(at, text.find('\n', at) - at);
  }
  int SavedFiles() const {
    int n = 0;
    // With an error code the iterator does not throw on a missing folder; the loop then runs zero
    // times and the count is 0, which is what a job that saved nothing should show.
    std::error_code error;
    for (auto& e : std::filesystem::directory_iterator(dir.Path() / "prints", error)) {
      (void)e;
      ++n;
    }
    return n;
  }
  std::string Saved(int& pages) {
    std::string path = SavedPath();
    // A job that saved nothing gives -1 pages, so a page expectation fails plainly instead of
    // probing an empty path.
    pages = path.empty() ? -1 : testsupport::PdfPageCount(path);
    return path;
  }

  testsupport::LogCapture log;
  testsupport::TempDir dir;
  FixtureServices services;
  CPrintManager manager;
  std::vector<std::vector<std::string>> calls;
  // The default reply names no printer, which sends a job down the path that saves its document as
  // a file.
  host::CommandResult lpstat{true, 0, "no system default destination\n"};
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and that must be the
// test itself.
#define REQUIRE_PDF_TOOLS() \
  if (!testsupport::HavePdfTools()) GTEST_SKIP() << "poppler tools missing"

TEST_F(PrintManagerTest, ACardPrintsItsHeadingsTitleAndBodyOnOnePage) {
  REQUIRE_PDF_TOOLS();
  // The body carries link markup. "@300[le chêne]" must print as "le chêne" and "[sic]" as "sic",
  // with brackets, @ and number gone.
  ASSERT_TRUE(manager.PrintCard("Faune", "Oiseaux", "Le H\xE9ron",
                                "Vu au bord de l'eau, voir @300[le ch\xEAne] [sic].", nullptr,
                                nullptr, nullptr));
  EXPECT_TRUE(log.Contains("CPrintManager \\ CreatePrinter : Aucune imprimante par défaut !"));
  int pages = 0;
  std::string path = Saved(pages);
  ASSERT_FALSE(path.empty()) << log.Text();
  EXPECT_EQ(pages, 1);
  std::string text = testsupport::PdfText(path, 1, 1);
  size_t heading = text.find("Faune");
  size_t sub = text.find("Oiseaux");
  size_t title = text.find("Le H\xC3\xA9ron");
  size_t body = text.find("Vu au bord de l'eau, voir le ch\xC3\xAAne sic.");
  EXPECT_NE(heading, std::string::npos) << text;
  EXPECT_NE(body, std::string::npos) << text;
  // Missing headings fail here as well: find returns npos, the largest size_t, which cannot be
  // less than the offset that follows.
  EXPECT_LT(heading, sub);
  EXPECT_LT(sub, title);
  EXPECT_LT(title, body);
  EXPECT_EQ(text.find('@'), std::string::npos);
  EXPECT_EQ(text.find("300"), std::string::npos);
}

TEST_F(PrintManagerTest, ALongBodyGoesOnOverPagesWithoutLosingAWord) {
  REQUIRE_PDF_TOOLS();
  const int count = 1500;
  std::string body = Words(0, count);
  ASSERT_TRUE(
      manager.PrintCard(nullptr, nullptr, "Titre", body.c_str(), nullptr, nullptr, nullptr));
  int pages = 0;
  std::string path = Saved(pages);
  EXPECT_GT(pages, 1);
  EXPECT_LE(pages, CPrintManager::kMaxBodyPages);
  std::string text = testsupport::PdfText(path);
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    std::string word = "mot" + std::to_string(i);
    // Searching on from the previous hit checks order and loss together. If mot1 were lost, the
    // search would land on mot10, then mot20, and so on up to mot1490 for mot149, after which
    // mot150 would not be found.
    size_t found = text.find(word, at);
    ASSERT_NE(found, std::string::npos) << word;
    at = found + word.size();
  }
  EXPECT_FALSE(log.Contains("coupé")) << "nothing was left out";
}

TEST_F(PrintManagerTest, ABodyBeyondTenPagesIsCutAndTheCutLogged) {
  REQUIRE_PDF_TOOLS();
  // Far more text than the page limit holds. The job still succeeds: a cut body is reported in the
  // log, not through the return value.
  std::string body = Words(0, 9000);
  ASSERT_TRUE(
      manager.PrintCard(nullptr, nullptr, "Titre", body.c_str(), nullptr, nullptr, nullptr));
  int pages = 0;
  Saved(pages);
  EXPECT_EQ(pages, CPrintManager::kMaxBodyPages);
  EXPECT_TRUE(log.Contains("CPrintManager \\ PrintCardPages : Texte coupé après 10 page(s)"))
      << log.Text();
}

TEST_F(PrintManagerTest, ABodyWithoutBlanksIsCutInsideItsWordInsteadOfOverflowing) {
  REQUIRE_PDF_TOOLS();
  // With no blank anywhere, line breaking has no word end to use and must split between letters.
  std::string word;
  for (int i = 0; i < 9000; ++i) word += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(
      manager.PrintCard(nullptr, nullptr, "TITRE", word.c_str(), nullptr, nullptr, nullptr));
  int pages = 0;
  std::string path = Saved(pages);
  EXPECT_GT(pages, 1);
  std::string text = testsupport::PdfText(path);
  std::string letters;
  for (char c : text) {
    // Keeping only lower-case letters drops line ends and page breaks; the title is in capitals so
    // that it adds nothing to the result.
    if (c >= 'a' && c <= 'z') letters += c;
  }
  // A plain comparison keeps a failure from dumping two strings of 9000 letters; the sizes show
  // how much was lost.
  EXPECT_TRUE(letters == word) << "printed " << letters.size() << " of " << word.size();
}

TEST_F(PrintManagerTest, APictureCardIsUprightAndCentred) {
  REQUIRE_PDF_TOOLS();
  // Without title and body, the caption and file alone still make a page.
  ASSERT_TRUE(manager.PrintCard(nullptr, nullptr, nullptr, nullptr, "Pattes longues",
                                "Photo du h\xE9ron", "pict\\heron.jpg"));
  int pages = 0;
  std::string path = Saved(pages);
  EXPECT_EQ(pages, 1);
  std::string text = testsupport::PdfText(path);
  EXPECT_NE(text.find("Pattes longues"), std::string::npos);
  EXPECT_NE(text.find("Photo du h\xC3\xA9ron"), std::string::npos);
  testsupport::RgbImage page;
  ASSERT_TRUE(testsupport::RenderPdfPage(path, 1, 20, page));
  auto [first, last] = ColoredRows(page, page.width / 2);
  ASSERT_GT(first, 0);
  // Sampling three rows inside each edge avoids rows blended with the white page. Red above blue
  // proves the picture is not upside down.
  EXPECT_TRUE(IsRed(page.Pixel(page.width / 2, first + 3)));
  EXPECT_TRUE(IsBlue(page.Pixel(page.width / 2, last - 3)));
  // A picture wider than the page area fills its width and keeps its aspect (3:2).
  int left = 3;  // inside the page frame
  while (left < page.width && IsWhite(page.Pixel(left, (first + last) / 2))) ++left;
  // Mirrors the left start: both scans begin three pixels in from their edge.
  int right = page.width - 4;
  while (right > 0 && IsWhite(page.Pixel(right, (first + last) / 2))) --right;
  // On a page 500 pixels wide the picture should span about 480, and by its 60 x 40 shape be about
  // 320 high. The tolerance of 3 covers rounding in the rendering.
  EXPECT_NEAR(right - left, page.width * 0.96, 3);
  EXPECT_NEAR(last - first, (right - left) * 2 / 3, 3);
  // Centred: the space above the picture equals the space below its text line and caption,
  // two line steps of 16/1000 of the page each.
  int below = page.height - 1 - last;
  // On a page 500 rows high the two text lines take 16 rows, so 116 rows under the picture go with
  // about 100 above it.
  EXPECT_NEAR(first, below - page.height * 32 / 1000, 3);
}

TEST_F(PrintManagerTest, GreyscaleTurnsThePictureGrey) {
  REQUIRE_PDF_TOOLS();
  manager.SetGreyscale(true);
  ASSERT_TRUE(manager.PrintCard(nullptr, nullptr, "Titre", "Texte.", nullptr, "L\xE9gende",
                                "pict\\heron.jpg"));
  int pages = 0;
  std::string path = Saved(pages);
  testsupport::RgbImage page;
  ASSERT_TRUE(testsupport::RenderPdfPage(path, 1, 20, page));
  auto [first, last] = ColoredRows(page, page.width / 2);
  ASSERT_GT(first, 0);
  // Weighting full red by 0.299 gives 76, and full blue by 0.114 gives 29, so the halves stay
  // distinguishable in grey.
  EXPECT_TRUE(IsGrey(page.Pixel(page.width / 2, first + 3), 76));  // was red
  EXPECT_TRUE(IsGrey(page.Pixel(page.width / 2, last - 3), 29));   // was blue
}

TEST_F(PrintManagerTest, CardsThatCannotPrintPrintNothing) {
  // Begins like a JPEG but ends at once, so reading succeeds and decoding fails.
  services.files["pict\\bad.jpg"] = {0xFF, 0xD8, 0xFF, 0x00, 0x01};
  struct Case {
    const char* title;
    const char* body;
    const char* caption;
    const char* file;
    const char* log;
  } cases[] = {
      {nullptr, "body only", nullptr, "pict\\heron.jpg", "Document vide"},
      {"title only", nullptr, "caption only", nullptr, "Document vide"},
      {nullptr, nullptr, "Photo", "pict\\missing.jpg",
       "Impossible de lire l'image pict\\missing.jpg"},
      {"Titre", "Texte", "Photo", "pict\\bad.jpg", "Jpg "},
  };
  // A card needs a title with a body, or a caption with a file. The first two cases have one piece
  // of each pair and end up empty. The last has a complete text, yet its broken picture fails the
  // whole job.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    // Contains looks at the whole log, so messages of the previous case have to go first.
    log.Clear();
    EXPECT_FALSE(manager.PrintCard(nullptr, nullptr, c.title, c.body, nullptr, c.caption, c.file));
    EXPECT_TRUE(log.Contains(c.log)) << log.Text();
    EXPECT_EQ(SavedFiles(), 0);
  }
}

TEST_F(PrintManagerTest, AChapterPrintsItsCardsBySubchapterHandle) {
  REQUIRE_PDF_TOOLS();
  // Chapter 7 gives three pages: card 200 from subchapter 70, then 100 and 101 from 71.
  ASSERT_TRUE(manager.PrintChapter(7, true));
  int pages = 0;
  std::string path = Saved(pages);
  ASSERT_EQ(pages, 3);
  // Subchapter 70 comes before 71; the first card of each carries the headings.
  std::string first = testsupport::PdfText(path, 1, 1);
  std::string second = testsupport::PdfText(path, 2, 2);
  std::string third = testsupport::PdfText(path, 3, 3);
  EXPECT_NE(first.find("Faune"), std::string::npos);
  EXPECT_NE(first.find("Poissons"), std::string::npos);
  EXPECT_NE(first.find("La Truite"), std::string::npos);
  EXPECT_NE(second.find("Oiseaux"), std::string::npos);
  EXPECT_NE(second.find("Le H\xC3\xA9ron"), std::string::npos);
  EXPECT_NE(second.find("Photo du h\xC3\xA9ron"), std::string::npos) << "with its picture";
  EXPECT_NE(third.find("Le Milan"), std::string::npos);
  EXPECT_EQ(third.find("Faune"), std::string::npos);
  EXPECT_EQ(third.find("Oiseaux"), std::string::npos);

  // Clearing also keeps SavedPath from returning the previous job's file if this one saves
  // nothing.
  log.Clear();
  // Leaving pictures out removes the caption too but not the page, since card 100 still has its
  // text.
  ASSERT_TRUE(manager.PrintChapter(7, false));
  Saved(pages);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(testsupport::PdfText(SavedPath()).find("Photo du"), std::string::npos);

  log.Clear();
  // Chapter 9 does not exist, so there is no page to print and the job fails as an empty document.
  EXPECT_FALSE(manager.PrintChapter(9, true));
  EXPECT_TRUE(log.Contains("Document vide"));
}

TEST_F(PrintManagerTest, TheWholeDatabaseIsOneDocumentInChapterOrder) {
  REQUIRE_PDF_TOOLS();
  ASSERT_TRUE(manager.PrintDatabase(true));
  int pages = 0;
  std::string path = Saved(pages);
  // Three pages for chapter 7 and one for chapter 3: chapters come in the order they were added,
  // unlike subchapters.
  EXPECT_EQ(pages, 4);
  EXPECT_NE(testsupport::PdfText(path, 1, 1).find("Faune"), std::string::npos);
  EXPECT_NE(testsupport::PdfText(path, 4, 4).find("Flore"), std::string::npos);
  EXPECT_NE(testsupport::PdfText(path, 4, 4).find("Le Ch\xC3\xAAne"), std::string::npos);
  // A single file shows that the chapters share one document.
  EXPECT_EQ(SavedFiles(), 1);
}

TEST_F(PrintManagerTest, ACardByHandlePrintsWhatItsModeAsks) {
  REQUIRE_PDF_TOOLS();
  struct Case {
    int mode;
    bool title, chapter, caption;
  } cases[] = {{0, true, true, false}, {1, false, false, true}, {2, true, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    log.Clear();
    ASSERT_TRUE(manager.PrintCardByHandle(100, c.mode));
    std::string text = testsupport::PdfText(SavedPath());
    // Comparing the search result with a flag checks presence and absence in the same line.
    EXPECT_EQ(text.find("Le H\xC3\xA9ron") != std::string::npos, c.title);
    EXPECT_EQ(text.find("Oiseaux") != std::string::npos, c.chapter);
    EXPECT_EQ(text.find("Faune") != std::string::npos, c.chapter);
    EXPECT_EQ(text.find("Photo du h\xC3\xA9ron") != std::string::npos, c.caption);
  }
  EXPECT_FALSE(manager.PrintCardByHandle(999, 2));
}

TEST_F(PrintManagerTest, AScreenshotFillsThePageUpright) {
  REQUIRE_PDF_TOOLS();
  struct Case {
    int format;
    bool greyscale;
  } cases[] = {{kFormatX8R8G8B8, false}, {kFormatR5G6B5, false}, {kFormatX8R8G8B8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CMipImage window(64, 48, CPixelFormat(c.format));
    window.LockWithFlags(CImage::kLockWrite, 0);
    for (uint32_t y = 0; y < window.height; ++y) {
      for (uint32_t x = 0; x < window.width; ++x) {
        uint32_t value = y < 24 ? PackColor(window.format, CColor(255, 0, 0, 255))
                                : PackColor(window.format, CColor(0, 0, 255, 255));
        // Copies as many low-order bytes of the packed colour as the format has, 4 or 2, which
        // relies on a little-endian machine.
        std::memcpy(window.Row(static_cast<int>(y)) + x * window.BytesPerPixel(), &value,
                    window.BytesPerPixel());
      }
    }
    window.Unlock();
    window.flags &= CImage::kUnlockMask;
    services.window = &window;
    // Set on each pass, because the manager keeps the setting between jobs.
    manager.SetGreyscale(c.greyscale);
    log.Clear();
    ASSERT_TRUE(manager.PrintScreenshot()) << log.Text();
    int pages = 0;
    std::string path = Saved(pages);
    EXPECT_EQ(pages, 1);
    testsupport::RgbImage page;
    ASSERT_TRUE(testsupport::RenderPdfPage(path, 1, 20, page));
    // Wider than the page: full width, 3/4 of it high, centred.
    auto [first, last] = ColoredRows(page, page.width / 2);
    // The 64 x 48 image is 4:3, so a page 500 pixels wide shows it about 375 rows high.
    EXPECT_NEAR(last - first, page.width * 3 / 4, 3);
    EXPECT_NEAR(first, page.height - last, 3);
    const uint8_t* top = page.Pixel(page.width / 2, first + 5);
    const uint8_t* bottom = page.Pixel(page.width / 2, last - 5);
    EXPECT_TRUE(c.greyscale ? IsGrey(top, 76) : IsRed(top));
    EXPECT_TRUE(c.greyscale ? IsGrey(bottom, 29) : IsBlue(bottom));
    // The image dies at the end of this pass, so the pointer must not outlive it.
    services.window = nullptr;
  }
  EXPECT_FALSE(manager.PrintScreenshot()) << "no window";
}

TEST_F(PrintManagerTest, WithADefaultPrinterEachJobIsOneSubmission) {
  // Naming a default destination switches the job from saving a file to submitting it with lp.
  lpstat = {true, 0, "system default destination: Office\n"};
  manager.SetPrintQuality(CPrintManager::QualityFromScript(0));
  ASSERT_TRUE(manager.PrintDatabase(true));
  // One query and one submission for four pages; a submission per card or chapter would show up as
  // more calls.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"lpstat", "-d"}));
  const std::vector<std::string>& lp = calls[1];
  ASSERT_EQ(lp.size(), 8u);
  // The last argument is left out of the comparison; lp takes the file to print after its options.
  EXPECT_EQ(std::vector<std::string>(lp.begin(), lp.end() - 1),
            (std::vector<std::string>{"lp", "-d", "Office", "-t", "PrintDatabase", "-o",
                                      "print-quality=5"}));
  EXPECT_TRUE(log.Contains("Document de 4 page(s) envoyé à l'imprimante Office")) << log.Text();
  EXPECT_FALSE(log.Contains("Aucune imprimante"));
  EXPECT_EQ(SavedFiles(), 0);
  EXPECT_EQ(manager.PrinterDC()->Printer(), "Office") << "the device stays open";
}

TEST_F(PrintManagerTest, AnOutputFolderThatCannotBeMadeFailsTheJob) {
  std::filesystem::create_directories(dir.Path());
  // A plain file now stands where a parent folder is needed, so "taken/prints" cannot be created.
  FILE* f = std::fopen((dir.Path() / "taken").c_str(), "w");
  std::fclose(f);
  manager.Spooler().SetOutputFolder((dir.Path() / "taken" / "prints").string());
  EXPECT_FALSE(manager.PrintCard(nullptr, nullptr, "T", "B", nullptr, nullptr, nullptr));
  EXPECT_TRUE(log.Contains("Impossible d'ouvrir l'imprimante par défaut !"));
  // After a failed start no device is kept, in contrast to a successful job, which leaves it open.
  EXPECT_EQ(manager.PrinterDC(), nullptr);
}

}  // namespace
}  // namespace Vorngen
