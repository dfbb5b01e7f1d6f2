// sprtool: packing PNG and TGA frames into SPR and SPW files, and their description.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "SpriteFixtures.h"
#include "authoring/TgaWriter.h"
#include "host/PngRgba.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

using namespace sprtest;
using testsupport::RunTool;
using testsupport::ToolRun;

namespace {

// A w x h picture whose first column is transparent (alpha 0x40) and the rest opaque.
std::vector<uint32_t> Frame(int w, int h, uint32_t color) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  // i % w is 0 at the start of each row. Alpha 0x40 is 64, below the 128 from which a pixel counts
  // as opaque. The colour is ORed in, so its top byte must be zero.
  for (int i = 0; i < w * h; ++i) p[i] = (i % w == 0 ? 0x40000000u : 0xFF000000u) | color;
  return p;
}

std::string WritePng(const testsupport::TempDir& dir, const char* name, int w, int h,
                     uint32_t color) {
  const std::string path = (dir.Path() / name).string();
  // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void. On failure
  // the path is still returned and the tool run that follows fails as well.
  EXPECT_TRUE(host::WritePngArgb(path, Frame(w, h, color).data(), w, h));
  return path;
}

bool Has(const ToolRun& r, const std::string& text) {
  return r.output.find(text) != std::string::npos;
}

// Based on SpriteTest so that a file packed by the tool can be loaded and drawn by the library in
// the same test.
class SprTool : public SpriteTest {
 protected:
  std::string ReadFile(const std::string& path) {
    // Binary mode keeps the bytes as written on every platform. A file that cannot be opened gives
    // an empty string, which then fails at the load.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Each test gets its own directory, so names such as t.spr can be used again from test to test.
  testsupport::TempDir dir;
};

TEST_F(SprTool, PacksPngFramesThatInfoListsAndTheLibraryDraws) {
  const std::string a = WritePng(dir, "a.png", 16, 12, 0x102030);
  const std::string b = WritePng(dir, "b.png", 5, 7, 0x0000FF);
  const std::string out = (dir.Path() / "t.spr").string();
  // --offset applies to the picture after it: a.png keeps 0,0 and b.png gets 3,-2, as the listing
  // below shows.
  ToolRun pack = RunTool("sprtool", "pack " + a + " --offset 3,-2 " + b + " -o " + out);
  ASSERT_EQ(pack.status, 0) << pack.output;
  ToolRun info = RunTool("sprtool", "info " + out);
  EXPECT_EQ(info.status, 0) << info.output;
  EXPECT_EQ(info.output,
            "SPR, direct colour, 2 frames\n"
            "frame 0: 16x12, offset 0,0\n"
            "frame 1: 5x7, offset 3,-2\n");
  // The PNG's alpha made the first column transparent.
  Loaded sprite = Load("t.spr", ReadFile(out), false);
  ASSERT_EQ(sprite.result, kSprOk);
  const int32_t column0[2] = {0, 4}, column1[2] = {1, 4};
  EXPECT_EQ(Spr_Collision(sprite.data(), column0, 0, 0, 0), 0);
  EXPECT_EQ(Spr_Collision(sprite.data(), column1, 0, 0, 0), 1);
  // A surface of one pixel is enough. Drawn at x -1, it shows picture column 1 of row 0, the first
  // opaque one; at 0 it would meet the transparent column and stay 0.
  uint32_t pixel = 0;
  const SprSurface surface{&pixel, 1, 0, 1, 0, 1};
  ASSERT_EQ(Spr_Aff(sprite.data(), &surface, -1, 0, 0), kSprOk);
  EXPECT_EQ(pixel, 0x102030u);
}

TEST_F(SprTool, PacksTgaFramesIndexed) {
  authoring::TgaFixture tga;
  tga.width = 4;
  tga.height = 3;
  // The pixel count must match the size set above: 4 x 3 = 12 values.
  tga.pixels = Frame(4, 3, 0xABCDEF);
  const std::string path = dir.Write("f.tga", authoring::BuildTga(tga)).string();
  const std::string out = (dir.Path() / "t.spr").string();
  // The same picture is given twice and must still come out as two frames, not be merged into one.
  ToolRun pack = RunTool("sprtool", "pack --indexed " + path + " " + path + " -o " + out);
  ASSERT_EQ(pack.status, 0) << pack.output;
  ToolRun info = RunTool("sprtool", "info " + out);
  EXPECT_EQ(info.output,
            "SPR, indexed colour, 2 frames\n"
            "frame 0: 4x3, offset 0,0\n"
            "frame 1: 4x3, offset 0,0\n");
}

TEST_F(SprTool, PacksPanoramaFramesWithTheirFacePlacements) {
  const std::string a = WritePng(dir, "a.png", 16, 12, 0x102030);
  const std::string b = WritePng(dir, "b.png", 5, 7, 0x0000FF);
  // The extension is in capitals on purpose of the check: the listing must still say SPW.
  const std::string out = (dir.Path() / "t.SPW").string();
  // --face and --at describe the picture that follows. --join keeps the next picture in the same
  // frame, so faces 1 and 2 make up frame 0; the last picture has no --join and starts frame 1.
  // Its --at is left out and falls back to 0,0 instead of keeping the earlier 0,30.
  ToolRun pack =
      RunTool("sprtool", "pack --face 1 --at 500,30 " + a + " --join --face 2 --at 0,30 " + b +
                             " --face 5 " + b + " -o " + out);
  ASSERT_EQ(pack.status, 0) << pack.output;
  ToolRun info = RunTool("sprtool", "info " + out);
  EXPECT_EQ(info.status, 0) << info.output;
  // The whole text is compared, so all six faces must be listed for each frame, in order, with the
  // unused ones marked empty.
  EXPECT_EQ(info.output,
            "SPW, direct colour, 2 frames\n"
            "frame 0:\n"
            "  face 0: empty\n"
            "  face 1: zone 500,30 16x12\n"
            "  face 2: zone 0,30 5x7\n"
            "  face 3: empty\n"
            "  face 4: empty\n"
            "  face 5: empty\n"
            "frame 1:\n"
            "  face 0: empty\n"
            "  face 1: empty\n"
            "  face 2: empty\n"
            "  face 3: empty\n"
            "  face 4: empty\n"
            "  face 5: zone 0,0 5x7\n");
}

TEST_F(SprTool, RefusesDamagedFilesAndIncompleteFrames) {
  const std::string a = WritePng(dir, "a.png", 4, 4, 0x102030);
  authoring::SprFixture fixture;
  fixture.frames.push_back({authoring::PatternPicture(6, 6, 1), 0, 0});
  fixture.damage = authoring::SpriteDamage::kRowPastBlock;
  const std::string damaged = dir.Write("d.spr", authoring::BuildSpr(fixture)).string();
  ToolRun info = RunTool("sprtool", "info " + damaged);
  // Status 1 means an input file could not be used; status 2, further down, means the command line
  // itself was wrong.
  EXPECT_EQ(info.status, 1);
  EXPECT_TRUE(Has(info, "refused by the sprite library (damaged")) << info.output;
  EXPECT_FALSE(Has(info, "endommagé")) << info.output;  // the library's log stays off stderr

  const std::string spw = (dir.Path() / "t.spw").string();
  EXPECT_EQ(RunTool("sprtool", "pack " + a + " -o " + spw).status, 2);  // no --face
  // Both pictures name a face here, which leaves --offset as the reason for the refusal: panorama
  // pictures are placed with --at.
  EXPECT_EQ(RunTool("sprtool", "pack --face 1 " + a + " --offset 1,1 --face 2 " + a + " -o " + spw)
                .status,
            2);
  ToolRun missing = RunTool("sprtool", "pack " + (dir.Path() / "none.png").string() + " -o " +
                                           (dir.Path() / "t.spr").string());
  EXPECT_EQ(missing.status, 1);
  // The message has to name the file, so that the user of a long command can tell which input was
  // missing.
  EXPECT_TRUE(Has(missing, "none.png")) << missing.output;
}

}  // namespace
