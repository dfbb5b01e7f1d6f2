// textrender: the line rectangles it prints and the picture it writes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "image/TgaReader.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace uitest {
namespace {

using testsupport::RunTool;
using testsupport::ToolRun;

TEST(TextRenderTool, PrintsTheLinesAndWritesThePicture) {
  testsupport::TempDir dir;
  const std::string out = (dir.Path() / "t.tga").string();
  ToolRun r =
      RunTool("textrender", "--font 6 --width 200 --bits 16 " + out + " 'Deux lignes\\nde texte'");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("font 6 (Liberation Sans, 37) lines 2 height 75"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("line 1: 0,38 "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" at byte 13"), std::string::npos) << r.output;
  std::ifstream in(out, std::ios::binary);
  Vorngen::TgaHeader header;
  ASSERT_TRUE(Vorngen::TgaReader::ReadHeader(in, header));
  EXPECT_EQ(header.width, 200);
  EXPECT_EQ(header.height, 77);

  const std::string sjis = dir.Write("jp.txt", "\x93\xfa\x96\x7b\x8c\xea").string();
  r = RunTool("textrender", "--charset 128 --file " + sjis + " " + out);
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("lines 1 height 16"), std::string::npos) << r.output;

  for (const char* bad : {"", "--font 10 x.tga a", "--bits 24 x.tga a", "x.tga", "x.tga a b",
                          "--file missing.txt x.tga"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(RunTool("textrender", bad, "cd " + dir.Path().string() + " &&").status, 0);
  }
}

}  // namespace
}  // namespace uitest
