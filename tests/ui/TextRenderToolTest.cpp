// textrender: the line rectangles it prints and the picture it writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "host/Png.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace uitest {
namespace {

using testsupport::RunTool;
using testsupport::ToolRun;

struct Box {
  // Right and bottom edges are exclusive: a box covers x from left up to, but not including, left
  // + width.
  int left, top, width, height;
};

// The "line N: X,Y WxH at byte B" records of the output.
std::vector<Box> PrintedLines(const std::string& output) {
  std::vector<Box> boxes;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    // The index is read only to match the record. Output that does not yield all five numbers,
    // such as the "font" header, is skipped without an error.
    unsigned index = 0;
    Box b{};
    if (std::sscanf(line.c_str(), "line %u: %d,%d %dx%d", &index, &b.left, &b.top, &b.width,
                    &b.height) == 5)
      boxes.push_back(b);
  }
  return boxes;
}

TEST(TextRenderTool, PrintsTheLinesAndWritesThePicture) {
  testsupport::TempDir dir;
  const std::string out = (dir.Path() / "t.png").string();
  // The doubled backslash reaches the tool as a backslash and an "n", which it turns into a line
  // break.
  ToolRun r =
      RunTool("textrender", "--font 6 --width 200 --bits 16 " + out + " 'Deux lignes\\nde texte'");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("font 6 (Liberation Sans, 37) lines 2 height 75"), std::string::npos)
      << r.output;
  // The second line starts one pixel below the first, which is 37 high, and 38 + 37 gives the
  // height of 75. Its byte offset of 13 is the eleven characters of "Deux lignes" plus a two-byte
  // break.
  EXPECT_NE(r.output.find("line 1: 0,38 "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" at byte 13"), std::string::npos) << r.output;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(host::ReadPng(out, pixels, width, height));
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 77);

  // Code page bytes have to come from a file, because text on the command line is taken as UTF-8.
  // These six bytes are three double-byte characters on one line.
  const std::string sjis = dir.Write("jp.txt", "\x93\xfa\x96\x7b\x8c\xea").string();
  r = RunTool("textrender", "--charset 128 --file " + sjis + " " + out);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("lines 1 height 16"), std::string::npos) << r.output;

  // In order: no arguments, a font past 9, an unsupported depth, no text, two texts, a missing
  // input file and a folder that does not exist.
  for (const char* bad : {"", "--font 10 x.png a", "--bits 24 x.png a", "x.png", "x.png a b",
                          "--file missing.txt x.png", "no/such/folder/x.png a"}) {
    SCOPED_TRACE(bad);
    // The command first changes to the temporary directory, so the relative names in the list are
    // looked up there.
    EXPECT_NE(RunTool("textrender", bad, "cd " + dir.Path().string() + " &&").status, 0);
  }
}

// A text typed on the command line is UTF-8; it draws as the same characters in the code page.
TEST(TextRenderTool, CommandLineTextIsUtf8) {
  testsupport::TempDir dir;
  // Some literals are split because a hex escape takes every hex digit that follows: "\xa9e" would
  // be read as a single escape.
  const struct {
    const char* charset;
    const char* utf8;
    const char* codePage;
  } cases[] = {{"0",
                "Entr\xc3\xa9"
                "e \xc3\xa0 c\xc5\x93ur",
                "Entr\xe9"
                "e \xe0 c\x9cur"},
               {"128", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "\x93\xfa\x96\x7b\x8c\xea"},
               {"204", "\xd0\x94\xd0\xb0", "\xc4\xe0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    const std::string typed = (dir.Path() / "typed.png").string();
    const std::string filed = (dir.Path() / "filed.png").string();
    const std::string file = dir.Write("text.txt", c.codePage).string();
    // Both runs share these options and differ only in where the text comes from, so the two
    // pictures can be compared byte for byte.
    const std::string options = "--width 300 --charset " + std::string(c.charset) + " ";
    ASSERT_EQ(RunTool("textrender", options + typed + " '" + c.utf8 + "'").status, 0);
    ASSERT_EQ(RunTool("textrender", options + filed + " --file " + file).status, 0);
    EXPECT_EQ(dir.Read("typed.png"), dir.Read("filed.png"));
  }
  // Bytes that are not UTF-8, and a character the code page lacks, are refused.
  for (const char* bad : {"'caf\xe9'", "--charset 128 '\xc5\x93'"}) {
    // The first text ends in a byte that opens a three-byte sequence with nothing after it. The
    // second is well-formed UTF-8 for a character missing from the Japanese code page, and it is
    // refused with the same message.
    SCOPED_TRACE(bad);
    const ToolRun r =
        RunTool("textrender", "x.png " + std::string(bad), "cd " + dir.Path().string() + " &&");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("not UTF-8"), std::string::npos) << r.output;
  }
}

TEST(TextRenderTool, AllInkOfTheTenFontsLiesInsideTheirLines) {
  testsupport::TempDir dir;
  const std::string paragraph =
      "Au fond du jardin, derriere le vieux puits, une porte basse donnait sur un escalier de "
      "pierre. Personne ne se souvenait de l'avoir vue ouverte : les cles avaient disparu avec "
      "le dernier jardinier !\r\nIl fallait descendre.";
  // The apostrophe in "l'avoir" would close a single-quoted shell argument, so the paragraph is
  // passed by file.
  const std::string file = dir.Write("paragraph.txt", paragraph).string();
  for (int bits : {16, 32}) {
    for (int justify : {0, 3}) {
      // The label joins both settings: 16 bits with justification 3 reads 163.
      SCOPED_TRACE(bits * 10 + justify);
      const std::string out = (dir.Path() / "all.png").string();
      const ToolRun r =
          RunTool("textrender", "--all --width 280 --bits " + std::to_string(bits) + " --justify " +
                                    std::to_string(justify) + " " + out + " --file " + file);
      ASSERT_EQ(r.status, 0) << r.output;
      for (int font = 0; font < 10; ++font)
        EXPECT_NE(r.output.find("font " + std::to_string(font) + " "), std::string::npos);
      const std::vector<Box> boxes = PrintedLines(r.output);
      // With ten fonts this asks for more than three lines a font on average, so the ink checks
      // below have real wrapping to work on.
      ASSERT_GT(boxes.size(), 30u) << r.output;
      std::vector<uint32_t> pixels;
      int width = 0, height = 0;
      ASSERT_TRUE(host::ReadPng(out, pixels, width, height));
      ASSERT_EQ(width, 280);
      std::vector<int> inkPerBox(boxes.size(), 0);
      int outside = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          if (pixels[static_cast<size_t>(y) * width + x] == 0) continue;
          bool inside = false;
          // The search stops at the first box that holds the pixel, so a pixel shared by
          // overlapping boxes is credited to one of them only.
          for (size_t i = 0; i < boxes.size() && !inside; ++i) {
            const Box& b = boxes[i];
            if (x >= b.left && x < b.left + b.width && y >= b.top && y < b.top + b.height) {
              inside = true;
              ++inkPerBox[i];
            }
          }
          // Each stray pixel is counted, but only the first five are reported, which keeps a badly
          // placed line from flooding the output.
          if (!inside && ++outside <= 5)
            ADD_FAILURE() << "ink outside the lines at " << x << "," << y;
        }
      }
      EXPECT_EQ(outside, 0);
      // The reverse check: a box without ink would mean that a printed rectangle does not match
      // where its text was drawn.
      for (size_t i = 0; i < boxes.size(); ++i) EXPECT_GT(inkPerBox[i], 0) << "line " << i;
    }
  }
}

}  // namespace
}  // namespace uitest
