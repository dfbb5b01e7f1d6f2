// Print jobs over the engine's own managers: pictures read through the file manager, texts
// from the string manager, cards without a picture or without some texts, and screenshots of
// the display's back buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "authoring/StringFileWriter.h"
#include "core/DataBase.h"
#include "core/files/FileManager.h"
#include "core/print/PrintServices.h"
#include "core/files/StringManager.h"
#include "display/DisplayFixture.h"
#include "host/Jpeg.h"
#include "host/Paths.h"
#include "support/LogCapture.h"
#include "support/PdfProbe.h"
#include "support/TempDir.h"

namespace Vorngen {
namespace {

// The least a file manager needs from its owner: development mode on, and version numbers ignored.
struct DevOwner : IFileManagerOwner {
  bool IsDevelopmentMode() const override { return true; }
  void SetGameVersion(int, int, int) override {}
};

// The database reaches its texts through the same string manager.
struct DataBaseStrings : CDataBaseServices {
  explicit DataBaseStrings(CStringManager& s) : strings(s) {}
  const char* GetString(int id) override { return strings.GetString(id); }
  int NewScriptHandle() override { return 1; }
  bool CreateScript(int, const char*) override { return true; }
  void InitializeScript(int) override {}
  bool DestroyScript(int) override { return true; }
  // Held by reference, so the string manager must be declared before this object and outlive it.
  CStringManager& strings;
};

// Ties real managers together: a JPEG on disk goes through the file manager, and texts built in
// memory go through one string manager shared by database and print services. Member order
// matters, since the services take the addresses of the managers above them and the print manager
// is destroyed before what it uses.
class PrintServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The path cache is shared by the process while each test has its own folder, so lookups from
    // an earlier test must not carry over.
    host::FlushPathCache();
    // Owner, root, language and quality are set before the install list is read and before a file
    // is asked for.
    files.SetOwner(&owner);
    files.SetRoot((dir.Path() / "root").string().c_str());
    files.SetLanguageIndex(0);
    files.SetQualityIndex(kQualityMedium);
    ASSERT_TRUE(files.ReadInstallList(nullptr));
    // An even grey is enough, as these tests compare the file's bytes and not its colours.
    std::vector<uint8_t> pixels(32 * 16 * 3, 200);
    ASSERT_TRUE(host::EncodeJpegBgr24(pixels.data(), 32, 16, 0, 90, jpeg));
    // The name on disk mixes cases while the cards ask for "pict\\heron.jpg", so finding it
    // depends on a lookup that ignores case.
    dir.Write("root/cmn/Cmn/Pict/Heron.JPG", std::string(jpeg.begin(), jpeg.end()));

    authoring::CStringFileWriter writer;
    for (auto [id, text] :
         std::initializer_list<std::pair<int, const char*>>{{1, "Faune"},
                                                            {11, "Oiseaux"},
                                                            {21, "Le Heron"},
                                                            {22, "Au bord de l'eau."},
                                                            {23, "Pattes longues"},
                                                            {24, "Photo"},
                                                            {31, "Le Milan"},
                                                            {32, "Plane."},
                                                            {33, ""}}) {
      writer.Add(id, text);
    }
    std::string bytes = writer.Build();
    ASSERT_TRUE(strings.LoadFromMemory(bytes.data(), bytes.size()));

    db.SetServices(&dbStrings);
    ASSERT_TRUE(db.AddChapter(7, 1));
    ASSERT_TRUE(db.AddSubChapter(7, 71, 11));
    // The positional values are link flag, chapter, subchapter, title, text, picture text, caption
    // and file.
    CDataBaseCard heron{1, 7, 71, 21, 22, 23, 24, "pict\\heron.jpg"};
    CDataBaseCard milan{1, 7, 71, 31, 32, 0, 0, ""};  // no picture, no picture texts
    ASSERT_TRUE(db.AddCard(100, &heron));
    ASSERT_TRUE(db.AddCard(101, &milan));

    manager.SetServices(&services);
    manager.Spooler().SetOutputFolder((dir.Path() / "prints").string());
    // The reply names no default printer, so documents are saved and can be opened by the tests.
    manager.Spooler().SetCommandRunner([](const std::vector<std::string>&) {
      return host::CommandResult{true, 0, "no system default destination\n"};
    });
  }
  void TearDown() override {
    // Runs while the temporary folder still exists; the flush then drops paths that are about to
    // vanish.
    files.Reset();
    host::FlushPathCache();
  }
  std::string SavedPath() const {
    const std::string marker = "enregistré dans ";
    size_t at = log.Text().rfind(marker);
    // No saved document gives an empty path; otherwise the last one logged counts.
    if (at == std::string::npos) return {};
    at += marker.size();
    return log.Text().substr(at, log.Text().find('\n', at) - at);
  }

  testsupport::LogCapture log;
  testsupport::TempDir dir;
  DevOwner owner;
  CFileManager files;
  CStringManager strings;
  DataBaseStrings dbStrings{strings};
  CDataBase db;
  CEnginePrintServices services{&db, &strings, &files, 1252};
  CPrintManager manager;
  std::vector<uint8_t> jpeg;
};

TEST_F(PrintServicesTest, GameFilesAreReadWholeWithinTheirLimit) {
  std::vector<uint8_t> bytes;
  // Upper case with a backslash here and a forward slash below reach the same file.
  ASSERT_TRUE(ReadGameFile(files, "PICT\\heron.jpg", bytes, 1 << 20));
  EXPECT_EQ(bytes, jpeg);
  EXPECT_TRUE(services.ReadFile("pict/heron.jpg", bytes));
  // One byte under the file's size is refused, and the buffer filled by the earlier reads comes
  // back empty. A limit equal to the size is accepted, so the bound is inclusive.
  EXPECT_FALSE(ReadGameFile(files, "pict\\heron.jpg", bytes, jpeg.size() - 1));
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(ReadGameFile(files, "pict\\heron.jpg", bytes, jpeg.size()));
  EXPECT_FALSE(ReadGameFile(files, "pict\\absent.jpg", bytes, 1 << 20));
  EXPECT_FALSE(ReadGameFile(files, nullptr, bytes, 1 << 20));
}

TEST_F(PrintServicesTest, TextsThatAreNotLoadedAreNoText) {
  EXPECT_STREQ(services.GetString(21), "Le Heron");
  EXPECT_STREQ(services.GetString(33), "") << "a loaded empty text stays a text";
  // Null tells "no such text" apart from the loaded but empty text 33, and id 0 counts as absent.
  EXPECT_EQ(services.GetString(0), nullptr);
  EXPECT_EQ(services.GetString(999), nullptr);
  EXPECT_EQ(services.GetWindowImage(), nullptr) << "no display";
  EXPECT_EQ(services.GetDataBase(), &db);
  // Without managers the services answer with null or false. Code page 1251 differs from the
  // fixture's 1252 to show that the value is passed through.
  CEnginePrintServices none(nullptr, nullptr, nullptr, 1251);
  std::vector<uint8_t> bytes;
  EXPECT_EQ(none.GetString(21), nullptr);
  EXPECT_FALSE(none.ReadFile("pict\\heron.jpg", bytes));
  EXPECT_EQ(none.GetCodePage(), 1251);
}

TEST_F(PrintServicesTest, WithPicturesACardWithoutOneStillPrintsItsText) {
  if (!testsupport::HavePdfTools()) GTEST_SKIP() << "poppler tools missing";
  // Asks for pictures although card 101 has none: it must still give its own page after card
  // 100's.
  ASSERT_TRUE(manager.PrintChapter(7, true));
  std::string path = SavedPath();
  ASSERT_EQ(testsupport::PdfPageCount(path), 2) << log.Text();
  EXPECT_NE(testsupport::PdfText(path, 1, 1).find("Photo"), std::string::npos);
  EXPECT_NE(testsupport::PdfText(path, 2, 2).find("Le Milan"), std::string::npos);

  log.Clear();
  ASSERT_TRUE(manager.PrintCardByHandle(101, 2));
  EXPECT_EQ(testsupport::PdfPageCount(SavedPath()), 1);
  // An empty file name has to be skipped before loading; the log was cleared above, so this covers
  // only the single-card job.
  EXPECT_FALSE(log.Contains("LoadPicture"));
}

// With a display: the screenshot is the back buffer, whatever its format.
class PrintScreenshotTest : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    SelectDisplayDriver();
    manager.SetServices(&services);
    manager.Spooler().SetOutputFolder((dir.Path() / "prints").string());
    manager.Spooler().SetCommandRunner([](const std::vector<std::string>&) {
      return host::CommandResult{true, 0, "no system default destination\n"};
    });
  }
  void TearDown() override {
    // Also covers a test that left early through a failed ASSERT: the shared surface is released
    // before the display is torn down.
    BackBufferSurface.Destroy();
    DisplayTest::TearDown();
  }

  testsupport::LogCapture log;
  testsupport::TempDir dir;
  // A screenshot needs no database, texts or files, so those managers are null.
  CEnginePrintServices services{nullptr, nullptr, nullptr, 1252};
  CPrintManager manager;
};

TEST_F(PrintScreenshotTest, TheBackBufferPrintsUpright) {
  if (!testsupport::HavePdfTools()) GTEST_SKIP() << "poppler tools missing";
  // Has to come before the loop, while the surface is not yet initialized.
  EXPECT_FALSE(manager.PrintScreenshot()) << "no back buffer yet";
  // One format with four bytes per pixel and one with two, so the conversion to the page is
  // checked for both.
  for (int format : {kFormatX8R8G8B8, kFormatR5G6B5}) {
    SCOPED_TRACE(format);
    BackBufferSurface.Initialize(40, 30, CPixelFormat(format), kSurfaceSystemMemory);
    {
      // The lock lives only in this block, so it is released before the surface is printed.
      CImageLockScope lock;
      lock.Add(BackBufferSurface, CImage::kLockWrite);
      const uint32_t red = PackColor(BackBufferSurface.format, CColor(255, 0, 0, 255));
      const uint32_t blue = PackColor(BackBufferSurface.format, CColor(0, 0, 255, 255));
      for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
          // Rows 0 to 14 are red and 15 to 29 blue, which puts the seam at the middle of the page.
          const uint32_t v = y < 15 ? red : blue;
          std::memcpy(BackBufferSurface.Row(y) + x * BackBufferSurface.BytesPerPixel(), &v,
                      BackBufferSurface.BytesPerPixel());
        }
      }
    }
    // The services hand out the surface itself, not a copy.
    ASSERT_EQ(services.GetWindowImage(), &BackBufferSurface);
    log.Clear();
    ASSERT_TRUE(manager.PrintScreenshot()) << log.Text();
    const std::string marker = "enregistré dans ";
    size_t at = log.Text().rfind(marker);
    ASSERT_NE(at, std::string::npos);
    at += marker.size();
    std::string path = log.Text().substr(at, log.Text().find('\n', at) - at);
    testsupport::RgbImage page;
    ASSERT_TRUE(testsupport::RenderPdfPage(path, 1, 20, page));
    // Samples 20 rows either side of the middle, clear of the seam. Red above and blue below means
    // upright.
    const uint8_t* top = page.Pixel(page.width / 2, page.height / 2 - 20);
    const uint8_t* bottom = page.Pixel(page.width / 2, page.height / 2 + 20);
    EXPECT_GT(top[0], 180);
    EXPECT_LT(top[2], 80);
    EXPECT_LT(bottom[0], 80);
    EXPECT_GT(bottom[2], 180);
    BackBufferSurface.Destroy();
  }
}

}  // namespace
}  // namespace Vorngen
