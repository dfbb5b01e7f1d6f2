// Tests of jp6tool: a file made from six JPEG faces, and its dump.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "PanoramaFixtures.h"
#include "panorama/Jp6Loader.h"
#include "support/ToolRun.h"

using namespace Vorngen;
using testsupport::RunTool;

namespace {

// Runs the jp6tool program and checks it against the engine's own CJP6Loader. The first test makes
// a file, reads its dump and loads the six faces back; the second checks the exit statuses and
// message for bad input. The last builds one altered file per case, records what the loader makes
// of it, then expects the dump to agree. Files the loader opens lie below CMN/CMN of a data root,
// so the tool reaches them by path and the loader by their declared name.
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
  // Each search starts where the previous face was found, so the six must appear in this order. A
  // missing face leaves npos, which makes the later searches fail too.
  for (int cube : {1, 3, 0, 4, 5, 2}) {
    at = dump.output.find("cube face " + std::to_string(cube) + ",", at);
    EXPECT_NE(at, std::string::npos) << cube << "\n" << dump.output;
  }
  EXPECT_NE(dump.output.find("chunk \"JPG\""), std::string::npos);

  // The tool wrote the file itself, so only its name has to be declared before the loader can open
  // it.
  root.Declare("t.jp6");
  CJP6Loader loader(root.files);
  loader.CheckVersion("v2.00.00");
  ASSERT_TRUE(loader.Open("t.jp6"));
  for (int k = 0; k < kJp6FaceCount; ++k) {
    CMipImage face;
    // 24-bit pixels, so that the bytes can be compared directly with the decoded JPEG.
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
  // Status 2 stands for a wrong command line, 1 for input that cannot be used.
  EXPECT_EQ(RunTool("jp6tool", "make x").status, 2);
  EXPECT_EQ(RunTool("jp6tool", "dump " + dir.Write("n.jp6", "JP5\0").string()).status, 1);
}

// A file the engine's loader refuses, at its header or at a face, fails the dump with the
// loader's own reason; one it reads passes, in every layout.
TEST(Jp6tool, DumpFailsWithTheEnginesReasonWhenTheLoaderRefusesTheFile) {
  struct Case {
    const char* what;
    // Changes the fixture before the file is built from it.
    std::function<void(authoring::Jp6Fixture&)> edit;
    bool refused;
  } cases[] = {
      {"chunked", [](authoring::Jp6Fixture&) {}, false},
      {"bare", [](authoring::Jp6Fixture& f) { f.format = kJp6FormatBare; }, false},
      {"old", [](authoring::Jp6Fixture& f) { f.format = kJp6FormatOld; }, false},
      {"format 0",
       [](authoring::Jp6Fixture& f) { f.editHeader = [](JP6Header& h) { h.format = 0; }; }, true},
      {"offset past the end",
       [](authoring::Jp6Fixture& f) {
         // Still positive as a signed 32-bit number, but far beyond the end of so small a file.
         f.editHeader = [](JP6Header& h) { h.entries[3].offset = 0x7FFFFFF0; };
       },
       true},
      {"old layout offsets out of order",
       [](authoring::Jp6Fixture& f) {
         f.format = kJp6FormatOld;
         f.editHeader = [](JP6Header& h) { std::swap(h.entries[1].offset, h.entries[2].offset); };
       },
       true},
      {"face JPEG smaller than the header's size",
       [](authoring::Jp6Fixture& f) {
         f.faces[4].jpeg = authoring::CubeFaceJpeg(4, 8);
         // The header states 16x16 while face 4 holds only 8x8 pixels.
         f.faceWidth = f.faceHeight = 16;
       },
       true},
      {"face chunk tagged ZBF", [](authoring::Jp6Fixture& f) { f.faces[2].jpegTag = "ZBF"; }, true},
      {"bare face that is not a JPEG",
       [](authoring::Jp6Fixture& f) {
         f.format = kJp6FormatBare;
         // 200 bytes of value 9 lack the FF D8 that starts a JPEG stream.
         f.faces[5].jpeg.assign(200, 9);
       },
       true},
  };
  panoramatest::DataRoot root;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh fixture for each case, so no edit carries over to the next.
    authoring::Jp6Fixture f = authoring::CubeFixture(16);
    c.edit(f);
    root.Put("t.jp6", authoring::BuildJp6(f));
    // What the engine makes of the same bytes.
    std::string refusal;
    {
      CJP6Loader loader(root.files);
      loader.CheckVersion("v2.00.00");
      CMipImage face;
      panoramatest::MakeImage(face, 16, 16, kFormatR8G8B8);
      bool read = loader.Open("t.jp6");
      // Stops at the first failure, so the refusal read below belongs to the step that failed.
      for (int k = 0; read && k < kJp6FaceCount; ++k) read = loader.ReadFace(face);
      refusal = loader.GetRefusal();
      // Checks the table's expectation against the engine before the tool is judged by it.
      EXPECT_EQ(read, !c.refused);
    }
    auto dump = RunTool("jp6tool", "dump " + (root.dir.Path() / "CMN/CMN/t.jp6").string());
    if (!c.refused) {
      EXPECT_EQ(dump.status, 0) << dump.output;
      EXPECT_EQ(dump.output.find("refuses"), std::string::npos) << dump.output;
      continue;
    }
    // An empty reason would reduce the last search to a bare line break, which nearly any output
    // contains.
    ASSERT_FALSE(refusal.empty());
    EXPECT_EQ(dump.status, 1) << dump.output;
    EXPECT_NE(dump.output.find("the engine refuses it: "), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find(refusal + "\n"), std::string::npos) << refusal << "\n"
                                                                   << dump.output;
  }
}

}  // namespace
