// Printer device context: fonts, text layout and extents, documents written as PDF, bitmaps,
// and delivery to a printer or to the output folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/PrintDevice.h"
#include "support/PdfProbe.h"
#include "support/TempDir.h"

namespace {

using host::CPrintDevice;
using host::CPrintFont;
using host::PrintDelivery;
using host::PrintRect;

// LayoutText reports lines as begin and end offsets into the text. Cutting those ranges out lets a
// test compare plain strings. The 1252 is the code page the bytes are read in.
std::vector<std::string> Lines(CPrintFont& font, const std::string& text, int width,
                               uint32_t flags) {
  std::vector<host::PrintTextLine> lines;
  host::LayoutText(font, 1252, text, width, flags, lines);
  std::vector<std::string> out;
  for (const host::PrintTextLine& l : lines) out.push_back(text.substr(l.begin, l.end - l.begin));
  return out;
}

TEST(PrintFont, ArialResolvesToLiberationSansSizedByCellHeight) {
  std::unique_ptr<CPrintFont> font = CPrintFont::Create("Arial", 100, 400);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->Family(), "Liberation Sans");
  // The requested size is that of the whole cell, ascent plus descent. With the shares below, a
  // height of 100 gives an ascent of about 81.03.
  EXPECT_EQ(font->Height(), 100);
  // Ascent and descent share the cell height as the font's Windows metrics do (1854 : 434).
  EXPECT_NEAR(font->Ascent(), 100.0 * 1854 / 2288, 0.01);
  // Advances scale linearly with the height. The tolerance of 1e-6 would catch widths rounded to
  // whole device units.
  std::unique_ptr<CPrintFont> twice = CPrintFont::Create("Arial", 200, 400);
  ASSERT_TRUE(twice);
  EXPECT_GT(font->Advance(U'W'), font->Advance(U'i'));
  EXPECT_NEAR(twice->Advance(U'W'), 2 * font->Advance(U'W'), 1e-6);
  // A line break has no width of its own, and a tab counts as one blank instead of moving to a tab
  // stop.
  EXPECT_EQ(font->Advance(U'\n'), 0);
  EXPECT_EQ(font->Advance(U'\t'), font->Advance(U' '));
  std::unique_ptr<CPrintFont> bold = CPrintFont::Create("Arial", 100, 700);
  ASSERT_TRUE(bold);
  // The bold weight comes from another font file, not from the regular face.
  EXPECT_NE(bold->File(), font->File());
  // A height of zero yields a null pointer, so callers have to test the result before using it.
  EXPECT_FALSE(CPrintFont::Create("Arial", 0, 400));
}

TEST(PrintLayout, WrapsAtBlanksAndBreaksOverlongWords) {
  // A fixed-pitch face makes widths a count of characters.
  std::unique_ptr<CPrintFont> font = CPrintFont::Create("Courier New", 50, 400);
  ASSERT_TRUE(font);
  ASSERT_EQ(font->Family(), "Liberation Mono");
  double cell = font->Advance(U'x');
  // Half a cell of slack keeps rounding out of the result: for n = 7 the width is 7.5 cells, which
  // holds "aaa bbb" but not an eighth character.
  auto chars = [&](double n) { return static_cast<int>(n * cell + 0.5 * cell); };
  const uint32_t wrap = host::DT_WORDBREAK;
  // Blanks at a wrap and at the end of the text are dropped, and a tab breaks a line as a blank
  // does. A word too long for the width starts on a new line and is cut where the width runs out,
  // so ten letters at width 4 give 4, 4 and 2. An empty line between two breaks is kept, but a
  // break that ends the text adds none. Without DT_WORDBREAK the width is ignored, and
  // DT_SINGLELINE wins over it and leaves the CR LF inside the line.
  struct Case {
    const char* text;
    double width;
    uint32_t flags;
    std::vector<std::string> lines;
  } cases[] = {
      {"aaa bbb ccc", 7, wrap, {"aaa bbb", "ccc"}},
      {"aaa   bbb", 4, wrap, {"aaa", "bbb"}},
      {"abcdefghij", 4, wrap, {"abcd", "efgh", "ij"}},
      {"aa abcdefghij", 4, wrap, {"aa", "abcd", "efgh", "ij"}},
      {"aaa\tbbb", 5, wrap, {"aaa", "bbb"}},
      {"one\r\ntwo\nthree", 40, wrap, {"one", "two", "three"}},
      {"a\r\n\r\nb", 40, wrap, {"a", "", "b"}},
      {"last\r\n", 40, wrap, {"last"}},
      {"aaa bbb   ", 7, wrap, {"aaa bbb"}},
      {"aaa bbb ccc", 3, 0, {"aaa bbb ccc"}},
      {"one\r\ntwo", 40, host::DT_SINGLELINE | wrap, {"one\r\ntwo"}},
      {"", 10, wrap, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Lines(*font, c.text, chars(c.width), c.flags), c.lines);
  }
  // Width 0 still gives every character a line of its own.
  EXPECT_EQ(Lines(*font, "abc", 0, wrap), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(PrintLayout, CalcRectGivesTheExtent) {
  std::unique_ptr<CPrintFont> font = CPrintFont::Create("Courier New", 50, 400);
  ASSERT_TRUE(font);
  host::CPrintSpooler spooler;
  CPrintDevice device(spooler, "", {});
  device.SelectFont(font.get());
  int cell = static_cast<int>(font->Advance(U'x'));
  // Seven and a half cells make the text wrap into "aaa bbb" and "ccc dd". Two lines of height 50
  // give the returned 100, so the bottom moves from 201 to 300, and the right edge shrinks to the
  // end of the seven-character line.
  PrintRect rect{100, 200, 100 + 7 * cell + cell / 2, 201};
  EXPECT_EQ(device.DrawText("aaa bbb ccc dd", rect, host::DT_CALCRECT | host::DT_WORDBREAK), 100);
  EXPECT_EQ(rect.top, 200);
  EXPECT_EQ(rect.bottom, 300);
  EXPECT_NEAR(rect.right, 100 + 7 * font->Advance(U'x'), 1.0);
  // SelectFont returns the font that was selected before, and null deselects it. The device is
  // given a bare pointer here while the test keeps ownership of the font.
  EXPECT_EQ(device.SelectFont(nullptr), font.get());
  EXPECT_EQ(device.DrawText("text", rect, host::DT_CALCRECT), 0) << "no font selected";
}

TEST(PrintDevice, GeometryFollowsTheQuality) {
  host::CPrintSpooler spooler;
  // The sizes are an A4 sheet in device units, rounded to the nearest: 210 mm / 25.4 * 600 is
  // 4960.6, hence 4961, and 297 mm gives 7015.7, hence 7016. The first setting picks the
  // resolution, and the second, when true, swaps width and height.
  struct Case {
    host::PrintSettings settings;
    int resolution, width, height;
  } cases[] = {
      {{-4, false, false}, 600, 4961, 7016}, {{-3, false, false}, 300, 2480, 3508},
      {{-2, false, false}, 150, 1240, 1754}, {{-1, false, false}, 75, 620, 877},
      {{-3, true, false}, 300, 3508, 2480},
  };
  for (const Case& c : cases) {
    CPrintDevice device(spooler, "", c.settings);
    EXPECT_EQ(device.Resolution(), c.resolution);
    EXPECT_EQ(device.Width(), c.width);
    EXPECT_EQ(device.Height(), c.height);
  }
}

// Sends saved documents to a temporary folder and replaces the command runner, so no print command
// is run. A test sets the answer member to choose how the submission ends, then looks at the
// recorded calls and the files left in the folder.
class PrintDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    spooler.SetOutputFolder((dir.Path() / "prints").string());
    spooler.SetCommandRunner([this](const std::vector<std::string>& argv) {
      calls.push_back(argv);
      // The last argument of a submission is the document. Its first bytes are read during the
      // call because the file is gone once an accepted job returns. The length test passes over
      // short arguments such as "-d".
      if (!argv.empty() && argv.back().size() > 4) {
        std::ifstream in(argv.back(), std::ios::binary);
        // Five zeroed bytes with at most four read leave a terminator for the string assignment.
        char magic[5] = {};
        in.read(magic, 4);
        submittedMagic = magic;
      }
      return answer;
    });
  }
  std::vector<std::filesystem::path> OutputFiles() {
    std::vector<std::filesystem::path> files;
    // With an error code the iterator of a folder that does not exist is simply at its end, so the
    // list is empty instead of an exception being thrown.
    std::error_code error;
    for (auto& e : std::filesystem::directory_iterator(dir.Path() / "prints", error)) {
      files.push_back(e.path());
    }
    return files;
  }

  testsupport::TempDir dir;
  host::CPrintSpooler spooler;
  std::vector<std::vector<std::string>> calls;
  // Started, exit code 0 and the message of lp: a job that is accepted unless a test replaces
  // this.
  host::CommandResult answer{true, 0, "request id is Office-1 (1 file(s))"};
  std::string submittedMagic;
};

TEST_F(PrintDocument, WithoutAPrinterThePdfIsSavedWithItsPages) {
  if (!testsupport::HavePdfTools()) GTEST_SKIP() << "poppler tools missing";
  CPrintDevice device(spooler, "", {-2, false, false});
  std::unique_ptr<CPrintFont> font = CPrintFont::Create("Arial", 60, 400);
  ASSERT_TRUE(font);
  ASSERT_TRUE(device.StartDoc("PrintCard"));
  EXPECT_TRUE(OutputFiles().size() <= 1) << "only the document being written";
  for (int page = 0; page < 3; ++page) {
    ASSERT_TRUE(device.StartPage());
    PrintRect all{0, 0, device.Width(), device.Height()};
    device.FillRect(all, 0xFFFFFF);
    device.FrameRect(all, 0x000000);
    device.SelectFont(font.get());
    PrintRect line{50, 50, device.Width() - 50, 150};
    // The bytes E9, FB and 80 are é, û and the euro sign in code page 1252. The text extracted
    // below must hold the same characters in UTF-8, which shows that the PDF carries real text and
    // not just glyph shapes.
    device.DrawText(page == 0 ? "Cl\xE9 de vo\xFBte \x80" : "suite", line,
                    host::DT_SINGLELINE | host::DT_VCENTER);
    ASSERT_TRUE(device.EndPage());
  }
  PrintDelivery d = device.EndDoc();
  EXPECT_EQ(d.kind, PrintDelivery::Kind::Saved);
  EXPECT_EQ(d.pages, 3);
  EXPECT_TRUE(calls.empty()) << "nothing is submitted";
  ASSERT_EQ(OutputFiles(), std::vector<std::filesystem::path>{d.path}) << "no partial file left";
  EXPECT_EQ(testsupport::PdfPageCount(d.path), 3);
  std::string first = testsupport::PdfText(d.path, 1, 1);
  EXPECT_NE(first.find("Cl\xC3\xA9 de vo\xC3\xBBte \xE2\x82\xAC"), std::string::npos) << first;
  testsupport::RgbImage page;
  ASSERT_TRUE(testsupport::RenderPdfPage(d.path, 1, 30, page));
  // A4 rendered at 30 dots per inch is about 248 by 351 pixels. The tolerance allows for rounding
  // of the page size.
  EXPECT_NEAR(page.width, 210 / 25.4 * 30, 1.5);
  EXPECT_NEAR(page.height, 297 / 25.4 * 30, 1.5);
}

TEST_F(PrintDocument, BitmapsPrintUprightWhateverTheirRows) {
  if (!testsupport::HavePdfTools()) GTEST_SKIP() << "poppler tools missing";
  // 5 x 4 pixels: top two rows red, bottom two blue; rows of 15 or 20 bytes, plus padding.
  const int width = 5;
  const int height = 4;
  struct Case {
    int bytesPerPixel;
    int padding;
    bool bottomUp;
  } cases[] = {{3, 0, false}, {3, 1, true}, {4, 0, false}, {4, 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytesPerPixel) + (c.bottomUp ? " bottom-up" : " top-down"));
    int rowBytes = width * c.bytesPerPixel + c.padding;
    // The filler 0x55 stays in the row padding and in the fourth byte of 32-bit pixels. A wrong
    // pitch, or use of that fourth byte as colour, would disturb the pure red and blue.
    std::vector<uint8_t> block(static_cast<size_t>(rowBytes) * height, 0x55);
    for (int y = 0; y < height; ++y) {
      // In a bottom-up block the top picture row, y = 0, is stored in memory row 3 and y = 3 in
      // row 0.
      int memoryRow = c.bottomUp ? height - 1 - y : y;
      for (int x = 0; x < width; ++x) {
        uint8_t* p = &block[static_cast<size_t>(memoryRow) * rowBytes + x * c.bytesPerPixel];
        // Bytes lie in the order blue, green, red, so the upper rows are 0, 0, 255.
        p[0] = y < 2 ? 0 : 255;
        p[1] = 0;
        p[2] = y < 2 ? 255 : 0;
      }
    }
    host::PrintBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bytesPerPixel = c.bytesPerPixel;
    // The pixel pointer names the top picture row and the pitch leads to the row below it, so a
    // bottom-up block needs a negative pitch and a pointer to its last memory row. With 3 bytes a
    // pixel and 1 of padding a row is 16 bytes: the pointer is block + 48, and three steps of -16
    // reach the start.
    bitmap.pitchBytes = c.bottomUp ? -rowBytes : rowBytes;
    bitmap.pixels =
        c.bottomUp ? block.data() + static_cast<size_t>(height - 1) * rowBytes : block.data();
    CPrintDevice device(spooler, "", {-1, false, false});
    ASSERT_TRUE(device.StartDoc("Screenshot"));
    EXPECT_FALSE(device.StretchBitmap(bitmap, {0, 0, 10, 10})) << "outside a page";
    ASSERT_TRUE(device.StartPage());
    // Four picture rows stretched over 320 units take 80 each, so the colours meet at y = 260. The
    // samples at 150 and 380 lie far from that edge, where smoothing could mix them, and the one
    // at 450 is below the target on white paper.
    PrintRect target{100, 100, 500, 420};
    ASSERT_TRUE(device.StretchBitmap(bitmap, target));
    device.EndPage();
    PrintDelivery d = device.EndDoc();
    ASSERT_EQ(d.kind, PrintDelivery::Kind::Saved);
    testsupport::RgbImage page;
    ASSERT_TRUE(testsupport::RenderPdfPage(d.path, 1, 75, page));  // one pixel per device unit
    const uint8_t* top = page.Pixel(300, 150);
    const uint8_t* bottom = page.Pixel(300, 380);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_LT(bottom[0], 60);
    EXPECT_GT(bottom[2], 200);
    const uint8_t* outside = page.Pixel(300, 450);
    EXPECT_GT(outside[0] + outside[1] + outside[2], 3 * 240);
  }
}

TEST_F(PrintDocument, WithAPrinterOneJobIsSubmittedAndTheFileRemoved) {
  CPrintDevice device(spooler, "Office", {-4, false, false});
  ASSERT_TRUE(device.StartDoc("PrintDatabase"));
  for (int page = 0; page < 2; ++page) {
    device.StartPage();
    device.FillRect({0, 0, 10, 10}, 0);
    device.EndPage();
  }
  PrintDelivery d = device.EndDoc();
  EXPECT_EQ(d.kind, PrintDelivery::Kind::Submitted);
  EXPECT_EQ(d.printer, "Office");
  EXPECT_EQ(d.message, "request id is Office-1 (1 file(s))");
  ASSERT_EQ(calls.size(), 1u);
  const std::vector<std::string>& argv = calls[0];
  // Print options stand between the title and the file name, so just the first five arguments are
  // compared and the file is taken from the end.
  ASSERT_GE(argv.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + 5),
            (std::vector<std::string>{"lp", "-d", "Office", "-t", "PrintDatabase"}));
  EXPECT_EQ(submittedMagic, "%PDF") << "the finished PDF is what gets submitted";
  EXPECT_FALSE(std::filesystem::exists(argv.back())) << "the spooled copy is enough";
  EXPECT_TRUE(OutputFiles().empty());
}

TEST_F(PrintDocument, ARefusedJobIsKeptInTheOutputFolder) {
  // The command did run but ended with exit code 1, which is how lp reports a refusal.
  answer = {true, 1, "lp: Unable to connect"};
  CPrintDevice device(spooler, "Office", {});
  ASSERT_TRUE(device.StartDoc("PrintChapter"));
  device.StartPage();
  device.EndPage();
  PrintDelivery d = device.EndDoc();
  // A refused job counts as saved, with the refused flag and the text of lp telling it apart from
  // a document that had no printer. The PDF must survive, as it is the user's remaining copy.
  EXPECT_EQ(d.kind, PrintDelivery::Kind::Saved);
  EXPECT_TRUE(d.refused);
  EXPECT_EQ(d.message, "lp: Unable to connect");
  EXPECT_EQ(OutputFiles(), std::vector<std::filesystem::path>{d.path});
}

TEST_F(PrintDocument, ADocumentWithoutPagesIsDropped) {
  // Both destinations are tried, because an empty document must neither be submitted nor leave a
  // file behind.
  for (const char* printer : {"", "Office"}) {
    CPrintDevice device(spooler, printer, {});
    ASSERT_TRUE(device.StartDoc("PrintCard"));
    PrintDelivery d = device.EndDoc();
    EXPECT_EQ(d.kind, PrintDelivery::Kind::Nothing);
    EXPECT_EQ(d.pages, 0);
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(OutputFiles().empty());
  CPrintDevice device(spooler, "", {});
  EXPECT_FALSE(device.StartPage()) << "no document";
  // Ending a document that was not started is harmless and reports that nothing was delivered.
  EXPECT_EQ(device.EndDoc().kind, PrintDelivery::Kind::Nothing);
}

TEST_F(PrintDocument, AnOutputFolderThatCannotBeMadeFailsTheDocument) {
  // An ordinary file stands where a parent folder is needed, so the folder below it cannot be
  // created. The temporary stream closes at the end of the statement.
  std::ofstream(dir.Path() / "blocked") << "a file";
  spooler.SetOutputFolder((dir.Path() / "blocked" / "prints").string());
  CPrintDevice device(spooler, "", {});
  EXPECT_FALSE(device.StartDoc("PrintCard"));
  // A failed start must leave the device outside a document.
  EXPECT_FALSE(device.InDocument());
}

}  // namespace
