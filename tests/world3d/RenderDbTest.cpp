// render_db: the reference scene (textured, lit, translucent and near-clipped faces) drawn on
// the software path at two sizes into 16- and 32-bit back buffers, pinned by the pixels' hash;
// each processor family's picture against the plain one within a tolerance; drawn through the
// OpenGL device (offscreen llvmpipe) it matches the software picture within
// the tolerance below (both pictures are written when it does not).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "authoring/DbFileWriter.h"
#include "authoring/WorldScene.h"
#include "host/Png.h"
#include "support/GlTest.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace {

// Device against software, per channel: mean absolute difference, and share of pixels off by
// more than 8 levels. The device filters the magnified texture linearly where the software path
// takes the nearest texel, so every checker edge is a band of differing pixels (measured on
// llvmpipe: means up to 3.3, shares up to 0.15; an unlit or untextured picture is off by a mean
// of 15 or more).
constexpr double kDeviceMaxMean = 4.0;
constexpr double kDeviceMaxShare = 0.18;

// A processor family against the plain one, per channel: mean absolute difference and share of
// pixels off by more than 8 levels. The families differ by rounding along some edges (measured:
// means up to 0.017, shares up to 0.0003).
constexpr double kFamilyMaxMean = 0.1;
constexpr double kFamilyMaxShare = 0.002;

struct RenderDb : ::testing::Test {
  RenderDb() {
    dir.Write("db/world.db", authoring::WriteDbFile(authoring::WorldReferenceScene()));
    dir.Write("tga/world.tga", authoring::WorldReferenceTexture());
  }
  // The plain processor paths by default: the hashes do not depend on the machine's features.
  testsupport::ToolRun Run(const std::string& arguments, const char* features = "0x1") {
    return testsupport::RunTool("render_db", arguments,
                                std::string("OMBRA_CPU_FEATURES=") + features);
  }
  std::string Path(const char* name) const { return (dir.Path() / name).string(); }
  testsupport::TempDir dir;
};

}  // namespace

TEST_F(RenderDb, TheReferenceSceneMatchesItsHashes) {
  struct Case {
    const char* size;
    int bits;
    const char* line;
  } cases[] = {
      {"640x480", 16, "640x480 16 bits hash 6fd83c99de7b54ad"},
      {"640x480", 32, "640x480 32 bits hash 1c1f1fbb439a9627"},
      {"1024x768", 16, "1024x768 16 bits hash a00ee4935b172cae"},
      {"1024x768", 32, "1024x768 32 bits hash 6be8566e2deeb8ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const testsupport::ToolRun run = Run(Path("db/world.db") + " " + Path("out.png") + " --size " +
                                         c.size + " --bits " + std::to_string(c.bits));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, std::string(c.line) + "\n");
  }
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(host::ReadPng(Path("out.png"), pixels, width, height));
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
}

// Each processor family (its mesh-renderer path with its rasteriser family) draws the reference
// scene as the plain one does, within the differences of its reciprocal estimates and rounding.
TEST_F(RenderDb, EveryProcessorFamilyDrawsTheSceneAsThePlainOneDoes) {
  const struct {
    const char* name;
    const char* features;
  } families[] = {
      {"mmx", "0x00800001"},         // MMX rasteriser, plain mesh stages
      {"pentium-ii", "0x00808001"},  // Pentium II rasteriser, P6 mesh stages
      {"k6-3d", "0x80800001"},       // K6-3D rasteriser, 3DNow! mesh stages
      {"sse", "0x02C08001"},         // Pentium II rasteriser with SSE rows, SSE mesh stages
  };
  for (int bits : {16, 32}) {
    const std::string options = " --bits " + std::to_string(bits);
    const testsupport::ToolRun plainRun =
        Run(Path("db/world.db") + " " + Path("plain.png") + options);
    ASSERT_EQ(plainRun.status, 0) << plainRun.output;
    std::vector<uint32_t> plain;
    int width = 0, height = 0;
    ASSERT_TRUE(host::ReadPng(Path("plain.png"), plain, width, height));
    for (const auto& f : families) {
      SCOPED_TRACE(std::string(f.name) + " " + std::to_string(bits));
      const std::string out = Path("family.png");
      const testsupport::ToolRun run = Run(Path("db/world.db") + " " + out + options, f.features);
      ASSERT_EQ(run.status, 0) << run.output;
      EXPECT_NE(run.output, plainRun.output) << "the family drew the plain picture";
      std::vector<uint32_t> picture;
      ASSERT_TRUE(host::ReadPng(out, picture, width, height));
      EXPECT_EQ(testsupport::MatchPictures(
                    std::string("family-") + f.name + "-" + std::to_string(bits), picture, plain,
                    width, height, kFamilyMaxMean, kFamilyMaxShare),
                "");
    }
  }
}

TEST_F(RenderDb, ATgaByExtensionAndADamagedSceneRefused) {
  testsupport::ToolRun run = Run(Path("db/world.db") + " " + Path("out.tga") + " --size 64x48");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(dir.Read("out.tga").size(), 18u + 64u * 48u * 2u);
  // Any other extension than the two it writes is refused before anything is drawn.
  for (const char* name : {"out.bmp", "out.jpg", "out"}) {
    SCOPED_TRACE(name);
    run = Run(Path("db/world.db") + " " + Path(name));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(Path(name) + ": render_db writes PNG (.png) or TGA (.tga) pictures"),
              std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(Path(name)));
  }
  dir.Write("db/cut.db", authoring::WriteDbFile(authoring::WorldReferenceScene()).substr(0, 300));
  // Refused with the reason in English, the engine's log (in French) kept off standard error.
  const struct {
    const char* scene;
    const char* reason;
  } refused[] = {{"db/cut.db", "the engine refuses the scene: Load, invalid .db file"},
                 {"db/none.db", "none.db: No such file or directory"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.scene);
    run = Run(Path(c.scene) + " " + Path("cut.png"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Erreur"), std::string::npos) << run.output;
  }
}

TEST_F(RenderDb, TheDeviceDrawsTheReferenceSceneAsTheSoftwarePathDoes) {
  { OPEN_GL_CONTEXT_OR_SKIP(context); }
  // Without texel alpha the device lights the textured faces as the software path does.
  dir.Write("tga/world.tga", authoring::WorldReferenceTexture(24));
  for (int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    std::vector<uint32_t> pictures[2];
    for (int gl = 0; gl < 2; ++gl) {
      const std::string out = Path(gl ? "device.png" : "software.png");
      const testsupport::ToolRun run = Run(Path("db/world.db") + " " + out + " --bits " +
                                           std::to_string(bits) + (gl ? " --device gl" : ""));
      ASSERT_EQ(run.status, 0) << run.output;
      int width = 0, height = 0;
      ASSERT_TRUE(host::ReadPng(out, pictures[gl], width, height));
      ASSERT_EQ(width, 640);
      ASSERT_EQ(height, 480);
    }
    EXPECT_NE(pictures[1], std::vector<uint32_t>(pictures[1].size(), pictures[1][0]))
        << "the device drew nothing";
    EXPECT_EQ(testsupport::MatchPictures("world-" + std::to_string(bits), pictures[1], pictures[0],
                                         640, 480, kDeviceMaxMean, kDeviceMaxShare),
              "");
  }
}
