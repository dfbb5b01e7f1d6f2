// meshtool: the info lines of a cube and its wireframe picture, pinned by a hash of the pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "authoring/DbFileWriter.h"
#include "authoring/MeshFixtures.h"
#include "host/Png.h"
#include "support/TempDir.h"

namespace {

// The picture's rows as unfiltered PNG scanlines (a zero filter byte, then R, G, B per pixel);
// empty when the file cannot be read.
std::string Scanlines(const std::string& path, int& width, int& height) {
  std::vector<uint32_t> pixels;
  if (!host::ReadPng(path, pixels, width, height)) return {};
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
      raw.push_back(char(p >> 16));
      raw.push_back(char(p >> 8));
      raw.push_back(char(p));
    }
  }
  return raw;
}

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string RunMeshTool(const std::string& arguments) {
  const char* bin = std::getenv("ENGINE_BIN_DIR");
  EXPECT_NE(bin, nullptr);
  testsupport::TempDir out;
  const std::string file = (out.Path() / "out.txt").string();
  EXPECT_EQ(std::system((std::string(bin) + "/meshtool " + arguments + " > " + file).c_str()), 0);
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(MeshToolTest, InfoAndWireframeOfACube) {
  testsupport::TempDir dir;
  const auto db = dir.Write(
      "cube.db", authoring::WriteDbFile(authoring::SceneWithMesh(authoring::CubeDbMesh())));
  EXPECT_EQ(RunMeshTool("info " + db.string()),
            "cube: 8 vertices, 12 faces, 36 corners, 24 split vertices, 24 normals, 1 materials\n"
            "  blocks: 3 vertex, 4 face\n"
            "  terminators: vertices yes, face planes yes, face indices yes, corner normals yes, "
            "blocks yes\n");

  const auto png = dir.Path() / "cube.png";
  RunMeshTool("wire " + db.string() + " " + png.string());
  int width = 0, height = 0;
  const std::string raw = Scanlines(png.string(), width, height);
  ASSERT_FALSE(raw.empty());
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  size_t white = 0;
  for (unsigned char c : raw) white += c == 0xFF;
  EXPECT_GT(white, 3000u);  // nine visible edges and the diagonals of three faces
  EXPECT_EQ(Fnv1a(raw), 8714127655737095356ull);  // regenerate only on purpose
}
