// Tests of jp6tool: a file made from six JPEG faces, and its dump.
#include <gtest/gtest.h>

#include <string>

#include "PanoramaFixtures.h"
#include "panorama/Jp6Loader.h"
#include "support/ToolRun.h"

using namespace Vorngen;
using testsupport::RunTool;

namespace {

TEST(Jp6tool, MakeThenDumpShowsFormatSizeAndCubeFacesOfTheEntries) {
  panoramatest::DataRoot root;
  std::string args = "make " + (root.dir.Path() / "CMN/CMN/t.jp6").string();
  for (int k = 0; k < kJp6FaceCount; ++k) {
    const auto jpeg = authoring::CubeFaceJpeg(k, 32);
    args += " " +
            root.dir.Write("f" + std::to_string(k) + ".jpg", std::string(jpeg.begin(), jpeg.end()))
                .string();
  }
  auto made = RunTool("jp6tool", args);
  ASSERT_EQ(made.status, 0) << made.output;
  auto dump = RunTool("jp6tool", "dump " + (root.dir.Path() / "CMN/CMN/t.jp6").string());
  ASSERT_EQ(dump.status, 0) << dump.output;
  EXPECT_NE(dump.output.find("format 0x20001\nface size 32x32\n"), std::string::npos)
      << dump.output;
  size_t at = 0;
  for (int cube : {1, 3, 0, 4, 5, 2}) {
    at = dump.output.find("cube face " + std::to_string(cube) + ",", at);
    EXPECT_NE(at, std::string::npos) << cube << "\n" << dump.output;
  }
  EXPECT_NE(dump.output.find("chunk \"JPG\""), std::string::npos);

  root.Declare("t.jp6");
  CJP6Loader loader(root.files);
  loader.CheckVersion("v2.00.00");
  ASSERT_TRUE(loader.Open("t.jp6"));
  for (int k = 0; k < kJp6FaceCount; ++k) {
    CMipImage face;
    panoramatest::MakeImage(face, 32, 32, kFormatR8G8B8);
    ASSERT_TRUE(loader.ReadFace(face));
    EXPECT_EQ(panoramatest::Pixels(face), panoramatest::Decoded(authoring::CubeFaceJpeg(k, 32)));
  }
}

TEST(Jp6tool, RefusesFacesOfDifferentSizesAndBadUsage) {
  testsupport::TempDir dir;
  std::string args = "make " + (dir.Path() / "t.jp6").string();
  for (int k = 0; k < kJp6FaceCount; ++k) {
    const auto jpeg = authoring::CubeFaceJpeg(k, k == 4 ? 16 : 32);
    args +=
        " " +
        dir.Write("f" + std::to_string(k) + ".jpg", std::string(jpeg.begin(), jpeg.end())).string();
  }
  auto r = RunTool("jp6tool", args);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("f4.jpg is 16x16"), std::string::npos) << r.output;
  EXPECT_EQ(RunTool("jp6tool", "make x").status, 2);
  EXPECT_EQ(RunTool("jp6tool", "dump " + dir.Write("n.jp6", "JP5\0").string()).status, 1);
}

}  // namespace
