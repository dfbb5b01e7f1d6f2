// meshtool: the info lines of a cube and its wireframe picture, pinned by a hash of the pixels.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "authoring/DbFileWriter.h"
#include "authoring/MeshFixtures.h"
#include "support/TempDir.h"

namespace {

uint32_t U32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
         uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}

// The unfiltered scanlines of a PNG whose chunks check out; empty otherwise.
std::string Scanlines(const std::string& png, uint32_t& width, uint32_t& height) {
  if (png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)) != 0) return {};
  std::string idat;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = U32(png, at);
    const std::string type = png.substr(at + 4, 4);
    const std::string data = png.substr(at + 8, length);
    const uint32_t crc =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4));
    if (crc != U32(png, at + 8 + length)) return {};
    if (type == "IHDR") {
      width = U32(data, 0);
      height = U32(data, 4);
    }
    if (type == "IDAT") idat += data;
    at += 12 + length;
  }
  std::string raw(size_t(height) * (1 + 3 * size_t(width)), '\0');
  uLongf size = uLongf(raw.size());
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                 reinterpret_cast<const Bytef*>(idat.data()), uLong(idat.size())) != Z_OK ||
      size != raw.size())
    return {};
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
  std::ifstream in(png, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  uint32_t width = 0, height = 0;
  const std::string raw = Scanlines(bytes.str(), width, height);
  ASSERT_FALSE(raw.empty());
  EXPECT_EQ(width, 640u);
  EXPECT_EQ(height, 480u);
  size_t white = 0;
  for (unsigned char c : raw) white += c == 0xFF;
  EXPECT_GT(white, 3000u);  // nine visible edges and the diagonals of three faces
  EXPECT_EQ(Fnv1a(raw), 8714127655737095356ull);  // regenerate only on purpose
}
