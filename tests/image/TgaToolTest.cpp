/*
 * Runs the tgatool program on files in a temporary directory and judges it by its exit status, its
 * printed text and the files it leaves. Paletted supplies a small colour-mapped picture. Convert
 * wraps a whole conversion: it writes a fixture, runs the tool and reads the result back through
 * TgaReader, so tests can compare plain a8r8g8b8 values. Tests that must tell standard output from
 * standard error use RunToolStreams.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "authoring/TgaWriter.h"
#include "image/TgaReader.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

using namespace Vorngen;
using testsupport::RunTool;
using testsupport::ToolRun;

namespace {

// The two rows mirror each other, 0 1 2 above 2 1 0, so a picture turned upside down does not
// compare equal. Tests change single fields of the returned copy.
authoring::TgaFixture Paletted() {
  authoring::TgaFixture f;
  f.imageType = 9;
  f.pixelDepth = 8;
  f.width = 3;
  f.height = 2;
  f.topDown = false;
  f.colorMapType = 1;
  f.colorMapLength = 3;
  f.colorMapEntrySize = 24;
  f.colorMap = {0x000000, 0xFF0000, 0x00FF00};
  f.pixels = {0, 1, 2, 2, 1, 0};
  return f;
}

TEST(Tgatool, InfoPrintsSizeDepthAndType) {
  testsupport::TempDir dir;
  auto path = dir.Write("p.tga", authoring::BuildTga(Paletted()));
  ToolRun r = RunTool("tgatool", "info " + path.string());
  EXPECT_EQ(r.status, 0) << r.output;
  // Each text includes its line end, so "width 3" cannot match a longer number such as 30.
  for (const char* line : {"width 3\n", "height 2\n", "depth 8\n",
                           "type 9 (colour-mapped, "
                           "run-length)\n",
                           "rows bottom-up\n"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << " in " << r.output;
}

struct Converted {
  TgaHeader header{};
  std::vector<uint32_t> pixels;  // top row first; empty when the conversion failed
};

// tgatool convert of the fixture, read back as a8r8g8b8.
Converted Convert(const authoring::TgaFixture& f) {
  testsupport::TempDir dir;
  auto in = dir.Write("in.tga", authoring::BuildTga(f));
  auto out = dir.Path() / "out.tga";
  ToolRun r = RunTool("tgatool", "convert " + in.string() + " " + out.string());
  // A fatal ASSERT cannot be used in a function that returns a value, so the status is tested
  // again below before the output is read.
  EXPECT_EQ(r.status, 0) << r.output;
  Converted c;
  std::istringstream bytes(dir.Read("out.tga"));
  // ReadPixels does not convert formats, so output that is not 32-bit is refused here and leaves
  // the pixel list empty.
  CMipImage image(f.width, f.height, CPixelFormat(kFormatA8R8G8B8));
  if (r.status != 0 || !TgaReader::ReadHeader(bytes, c.header) ||
      !TgaReader::ReadPixels(bytes, c.header, image))
    return c;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) c.pixels.push_back(imagetest::GetPixel(image, x, y));
  return c;
}

TEST(Tgatool, ConvertWritesUncompressed32BitTopRowFirst) {
  Converted c = Convert(Paletted());
  EXPECT_EQ(c.header.imageType, 2);
  EXPECT_EQ(c.header.pixelDepth, 32);
  EXPECT_EQ(c.header.descriptor, 0x20);
  // The 24-bit map entries have no alpha and come out opaque: 0xFF0000 becomes 0xFFFF0000. The
  // bottom-up input must also arrive with its top row first.
  EXPECT_EQ(c.pixels, (std::vector<uint32_t>{0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00,
                                             0xFFFF0000, 0xFF000000}));
}

TEST(Tgatool, ConvertKeepsTheAlphaOfA32BitColorMap) {
  authoring::TgaFixture f = Paletted();
  f.imageType = 1;
  f.colorMapEntrySize = 32;
  f.colorMap = {0x00000000, 0x80FF0000, 0xFF00FF00};
  f.pixels = {0, 1, 2, 2, 1, 3};  // index 3 is past the map
  // An index past the map gives opaque black. Entry 0 is transparent black in this map, so the
  // last pixel shows that index 3 did not simply fall back to entry 0.
  EXPECT_EQ(Convert(f).pixels, (std::vector<uint32_t>{0x00000000, 0x80FF0000, 0xFF00FF00,
                                                      0xFF00FF00, 0x80FF0000, 0xFF000000}));
}

TEST(Tgatool, RefusesFilesItCannotRead) {
  testsupport::TempDir dir;
  // Eighteen zero bytes are a complete header of type 0, which means the file holds no image.
  auto bad = dir.Write("bad.tga", std::string(18, '\0'));
  auto cut = authoring::BuildTga(Paletted());
  auto truncated = dir.Write("cut.tga", cut.substr(0, cut.size() - 2));
  struct Case {
    std::string arguments;
  } cases[] = {{"info " + bad.string()},
               {"convert " + bad.string() + " " + (dir.Path() / "x.tga").string()},
               {"convert " + truncated.string() + " " + (dir.Path() / "y.tga").string()},
               {"info " + (dir.Path() / "missing.tga").string()},
               {"frobnicate"}};
  for (const Case& c : cases) {
    ToolRun r = RunTool("tgatool", c.arguments);
    EXPECT_NE(r.status, 0) << c.arguments;
    EXPECT_FALSE(r.output.empty()) << c.arguments;
  }
}

// A cut file is refused by info as by convert and the engine's reader, with the reader's reason
// in English (its log line, in French, stays off standard error).
TEST(Tgatool, InfoAndConvertRefuseACutFileWithOneReason) {
  testsupport::TempDir dir;
  authoring::TgaFixture f;
  f.width = 4;
  f.height = 3;
  f.pixels.assign(12, 0x102030);
  const std::string whole = authoring::BuildTga(f);
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"pixels cut", whole.substr(0, whole.size() - 5),
       "the file is cut short: it ends before the pixels its header declares"},
      {"header cut", whole.substr(0, 10), "the header is cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = dir.Write("cut.tga", c.bytes).string();
    // The whole of standard error is compared with this text, so a log line that leaked into it
    // would fail the test.
    const std::string message =
        "tgatool: " + in + ": not a TGA file the reader accepts: " + c.reason + "\n";
    std::istringstream engine(c.bytes);
    CMipImage image, palette;
    EXPECT_FALSE(TgaReader::LoadImage(engine, image, palette));
    for (const std::string& arguments :
         {"info " + in, "convert " + in + " " + (dir.Path() / "out.tga").string()}) {
      const testsupport::ToolStreams run = testsupport::RunToolStreams("tgatool", arguments);
      EXPECT_EQ(run.status, 1) << arguments;
      EXPECT_EQ(run.err, message) << arguments;
      EXPECT_EQ(run.out, "") << arguments;
    }
  }
  // Checked after the loop, because output left by either of the two convert runs would still be
  // there.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out.tga"));
}

// convert writes TGA files: a name that says another format is refused, nothing written.
TEST(Tgatool, ConvertRefusesAnOutputNameOfAnotherFormat) {
  testsupport::TempDir dir;
  const std::string in = dir.Write("in.tga", authoring::BuildTga(Paletted())).string();
  for (const char* name : {"out.png", "out.bmp", "out"}) {
    SCOPED_TRACE(name);
    const std::string out = (dir.Path() / name).string();
    const testsupport::ToolStreams run =
        testsupport::RunToolStreams("tgatool", "convert " + in + " " + out);
    // A wrong output name gives status 2, while an input file that cannot be read gives 1.
    EXPECT_EQ(run.status, 2);
    // A search that must match at position 0 tests only how the message starts, so more text may
    // follow.
    EXPECT_EQ(run.err.rfind("tgatool: " + out + ": convert writes TGA files (.tga)\n", 0), 0u)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  // The same input converts under an upper-case extension: case is ignored, and the refusals above
  // were due to the name alone.
  EXPECT_EQ(RunTool("tgatool", "convert " + in + " " + (dir.Path() / "OUT.TGA").string()).status,
            0);
}

}  // namespace
