// The 3D world's reference scene and the file host of the tools and tests.
#include "authoring/WorldScene.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "authoring/DbFileWriter.h"
#include "authoring/MeshFixtures.h"
#include "authoring/TgaWriter.h"
#include "host/Paths.h"

namespace authoring {

using namespace Vorngen;

namespace {

// Builds a small fixed scene of textured cubes and one light, draws the matching texture as TGA
// bytes, and serves both through a world host. Meshes, materials and nodes refer to each other by
// name, so the strings have to agree across the helpers' calls. AddReferenceScene puts the
// finished bytes into the host's file map, and OpenStream looks there before it tries the folder.
// Each stream handed out has to come back through CloseStream, which frees it and keeps the open
// count right.
uint32_t FloatBits(float f) {
  uint32_t u;
  // Copying the bytes keeps the bit pattern without breaking the aliasing rules: 1.0f becomes
  // 0x3F800000.
  std::memcpy(&u, &f, 4);
  return u;
}

// A cube with one texture-coordinate pair per corner and the given material.
DbMesh TexturedCube(const std::string& name, float half, const std::string& material) {
  DbMesh m = CubeDbMesh(half);
  m.name = name;
  m.materialNames = {material};
  // The pairs cycle by corner number: corner 0 gets (0, 0), 1 gets (1, 0), 2 gets (0, 1), and 3
  // starts again.
  for (uint32_t c = 0; c < m.cornerCount; ++c)
    m.texCoords0.push_back(DbPair{FloatBits(float(c % 3 == 1)), FloatBits(float(c % 3 == 2))});
  return m;
}

DbMaterial Material(const std::string& name, uint32_t diffuse, uint32_t constant, uint32_t flags,
                    float transparency) {
  DbMaterial m;
  m.name = name;
  m.textureName = kWorldTextureName;
  m.colour0 = 0xFF404040;
  m.colour1 = diffuse;
  m.colour2 = 0xFF202020;
  m.colour3 = constant;
  m.flags = flags;
  m.transparency = transparency;
  m.materialValue = 8.0f;
  return m;
}

DbNode Node(const std::string& name, const std::string& mesh, const std::string& parent,
            const C3DVector& position, const CQuaternion& orientation) {
  DbNode n;
  n.name = name;
  n.meshName = mesh;
  n.parentName = parent;
  n.position = position;
  n.orientation = orientation;
  return n;
}

}  // namespace

DbScene WorldReferenceScene() {
  DbScene s;
  s.version = DbScene::kLatestVersion;
  s.meshes["crate"] = TexturedCube("crate", 6.0f, "crate");
  s.meshes["lid"] = TexturedCube("lid", 2.0f, "crate");
  s.meshes["glass"] = TexturedCube("glass", 4.0f, "glass");
  s.meshes["near"] = TexturedCube("near", 4.0f, "crate");
  s.materials["crate"] = Material("crate", 0xFFE0D0C0, 0xFF000000, 0, 0.0f);
  s.materials["glass"] = Material("glass", 0xFF80C0FF, 0x8060A0FF, 0x2000000, 0.5f);
  s.nodes["Crate"] = Node("Crate", "crate", "", C3DVector(-2.0f, 1.0f, 40.0f),
                          CQuaternion(C3DVector(0.6f, 0.8f, 0.0f), 35.0f));
  // The parent is given by its node name, "Crate"; "crate" in lower case is the mesh and the
  // material.
  s.nodes["Lid"] = Node("Lid", "lid", "Crate", C3DVector(0.0f, -8.0f, 0.0f), CQuaternion());
  s.nodes["Glass"] = Node("Glass", "glass", "", C3DVector(-4.0f, 0.0f, 26.0f),
                          CQuaternion(C3DVector(0.0f, 1.0f, 0.0f), 20.0f));
  s.nodes["Near"] = Node("Near", "near", "", C3DVector(5.0f, 3.5f, 8.0f),
                         CQuaternion(C3DVector(0.2f, 1.0f, 0.0f), 40.0f));
  DbLight sun;
  sun.name = "Sun";
  sun.flags = 2;  // directional
  sun.ambient = 0xFF606060;
  sun.diffuse = 0xFFFFFFFF;
  sun.specular = 0xFF000000;
  sun.intensity = 1.0f;
  sun.orientation = CQuaternion(C3DVector(1.0f, 0.3f, 0.0f), 150.0f);
  s.lights["Sun"] = sun;
  return s;
}

std::string WorldReferenceTexture(int pixelDepth) {
  TgaFixture t;
  t.width = t.height = 32;
  t.pixelDepth = uint8_t(pixelDepth);
  // Squares of 8 pixels alternate between a plain colour and a gradient. At (8, 0) the sum is 1,
  // giving 0xFFE0C040; at (16, 0) it is 2, giving 0xFF8000A0. The largest product, 31 * 8 = 248,
  // still fits its colour byte.
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 32; ++x)
      t.pixels.push_back(((x / 8 + y / 8) % 2) ? 0xFFE0C040u
                                               : 0xFF000000u | (x * 8) << 16 | (y * 8) << 8 | 0xA0);
  return BuildTga(t);
}

CWorldFileHost::CWorldFileHost(int w, int h, int bitsPerPixel) : width(w), height(h) {
  // Every depth other than 32 gets the 5-6-5 format, and TextureFormat() follows this choice.
  backBuffer.Create(uint32_t(w), uint32_t(h),
                    CPixelFormat(bitsPerPixel == 32 ? kFormatX8R8G8B8 : kFormatR5G6B5));
}

void CWorldFileHost::AddReferenceScene() {
  files[kWorldSceneFile] = WriteDbFile(WorldReferenceScene());
  files[kWorldTextureFile] = WorldReferenceTexture();
}

std::istream* CWorldFileHost::OpenStream(const std::string& name) {
  auto it = files.find(name);
  if (it != files.end()) {
    ++openStreams;
    // The stream holds its own copy of the bytes, so the map entry may change while it is open.
    return new std::istringstream(it->second, std::ios::in | std::ios::binary);
  }
  std::string path;
  if (folder.empty() || !host::ResolveDataPath(folder, name, path)) return nullptr;
  auto file = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
  // The count goes up only after this test; a file that did not open is freed by the unique_ptr.
  if (!*file) return nullptr;
  ++openStreams;
  return file.release();
}

void CWorldFileHost::CloseStream(std::istream* stream) {
  // A null from a failed OpenStream may be passed here; it was never counted, so the count must
  // not drop.
  if (!stream) return;
  --openStreams;
  delete stream;
}

}  // namespace authoring
