// meshtool: inspects the runtime meshes of a ".db" scene ("info") and draws them as a
// wireframe into a PNG ("wire").
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "host/Png.h"
#include "image/Draw.h"
#include "image/MipImage.h"
#include "meshdraw/WireFrame.h"
#include "render3d/DbScene.h"
#include "render3d/FastSqrt.h"
#include "render3d/MeshBuilder.h"

using namespace Vorngen;

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480;
// Marks the end of the float arrays. Read as a float it is a NaN, which equals nothing, not even
// itself, so the checks in Info compare bits.
constexpr uint32_t kAllBits = 0xFFFFFFFFu;

const char kUsage[] =
    "usage: meshtool info FILE.db\n"
    "       meshtool wire FILE.db OUT.png\n"
    "info: counts, blocks and terminators of each mesh as the mesh builder makes it; wire: the\n"
    "meshes as a white wireframe on a 640x480 PNG\n";

bool Load(const char* path, DbScene& scene) {
  std::string bytes;
  if (!tools::ReadInputFile("meshtool", path, bytes)) return false;
  std::istringstream in(std::move(bytes));
  try {
    // The scene reader reports bad data by throwing; it is caught here so that the message can
    // name the file.
    scene.Load(in);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "meshtool: %s: %s\n", path, e.what());
    return false;
  }
  return true;
}

// Every mesh of the scene built for drawing (build flags 3), in key order; refused ones are null.
std::map<std::string, std::unique_ptr<CRenderMesh>> BuildAll(const DbScene& scene) {
  std::map<std::string, std::unique_ptr<CRenderMesh>> meshes;
  for (const auto& [key, source] : scene.meshes) {
    auto mesh = std::make_unique<CRenderMesh>();
    // A refused mesh keeps its key with a null pointer, so Info and Wire can still name it. Both
    // must test the pointer before use.
    meshes[key] =
        MeshBuilder(source, *mesh, kBuildFaceData | kBuildTextureData) ? std::move(mesh) : nullptr;
  }
  return meshes;
}

const char* Ends(bool terminated) { return terminated ? "yes" : "no"; }

// Returns 0 even when meshes are refused or terminators are absent: both are findings to print,
// not failures of the tool.
int Info(const DbScene& scene) {
  for (const auto& [key, mesh] : BuildAll(scene)) {
    if (!mesh) {
      std::printf("%s: refused\n", key.c_str());
      continue;
    }
    const C3DMesh& m = *mesh;
    std::printf(
        "%s: %u vertices, %u faces, %u corners, %u split vertices, %u normals, %u materials\n",
        key.c_str(), m.vertexCount, m.faceCount, m.cornerCount, m.splitVertexCount, m.normalCount,
        m.materialCount);
    // These counts are the raw list sizes, so a terminating block is counted too.
    std::printf("  blocks: %zu vertex, %zu face\n", m.vertexBlocks.size(), m.faceBlocks.size());
    // The array must hold one element more than the count, the last one being the terminator: 8
    // vertices need 9 entries, with the mark in entry 8. The size is tested first so that the
    // index is in range.
    const bool vertices = m.vertices.size() == m.vertexCount + 1 &&
                          FloatBits(m.vertices[m.vertexCount].x) == kAllBits;
    const bool planes = m.facePlanes.size() == m.faceCount + 1 &&
                        FloatBits(m.facePlanes[m.faceCount].normal.x) == kAllBits;
    const bool indices =
        m.faceIndices.size() == m.cornerCount + 1 && m.faceIndices[m.cornerCount] == 0xFFFF;
    // A mesh without split vertices needs no corner normals and so counts as terminated.
    const bool normals = m.splitVertexCount == 0 || (m.cornerNormals.size() == m.cornerCount + 1 &&
                                                     m.cornerNormals[m.cornerCount] == 0xFFFF);
    // No block count is kept to compare with, so the last block of each list is examined; an empty
    // list gives "no" before end()[-1] can be reached.
    const bool blocks = !m.vertexBlocks.empty() && !m.faceBlocks.empty() &&
                        FloatBits(m.vertexBlocks.end()[-1].v[0]) == kAllBits &&
                        FloatBits(m.faceBlocks.end()[-1].v[0]) == kAllBits;
    std::printf(
        "  terminators: vertices %s, face planes %s, face indices %s, corner normals %s, "
        "blocks %s\n",
        Ends(vertices), Ends(planes), Ends(indices), Ends(normals), Ends(blocks));
  }
  return 0;
}

// A camera that sees the sphere (centre, radius) whole, looking along a fixed diagonal.
CCamera FramingCamera(const C3DVector& centre, float radius) {
  CCamera camera;
  const float fov = 1.0f;
  camera.SetFov(fov, int(kWidth), int(kHeight), int(kWidth), int(kHeight));
  camera.SetCenter(C2DVector(kWidth / 2.0f, kHeight / 2.0f));
  camera.SetViewport(CIntRect(0, 0, kWidth - 1, kHeight - 1));
  // A radius of zero would put the camera on the centre with its near and far planes almost
  // together, so 1 stands in for it.
  const float r = radius > 0.0f ? radius : 1.0f;
  // A sphere touches a cone of half angle fov / 2 from r / sin(fov / 2) away; the factor 1.2
  // leaves a margin. With r = 1 the distance is 1.2 / 0.479, about 2.5.
  const float distance = 1.2f * r / std::sin(fov * 0.5f);
  // The planes lie two radii either side of the centre, so the sphere fits between them: for r = 1
  // they are at about 0.5 and 4.5. The floor of 0.01 keeps the near plane in front of the camera
  // for tiny scenes.
  camera.SetNear(std::max(0.01f, distance - 2.0f * r));
  camera.SetFar(distance + 2.0f * r);
  const C3DVector forward = NormalizeVector(C3DVector(1.0f, 0.7f, 2.0f));
  // The axis is perpendicular to both z and the view direction, and acos(forward.z) is the angle
  // between them. A forward parallel to z would give a zero cross product, which has no direction
  // to normalize.
  const C3DVector axis = NormalizeVector(CrossProduct(C3DVector(0, 0, 1), forward));
  camera.Frame().SetOrientation(CFrame::Root(), CQuaternion(axis, std::acos(forward.z)));
  camera.Frame().SetPosition(CFrame::Root(), centre - forward * distance);
  return camera;
}

int Wire(const DbScene& scene, const char* outPath) {
  auto meshes = BuildAll(scene);
  // The sphere around every mesh's bounds, drawn where the meshes are defined.
  bool any = false;
  C3DVector lo, hi;
  for (const auto& [key, mesh] : meshes) {
    if (!mesh) {
      std::fprintf(stderr, "meshtool: mesh %s refused\n", key.c_str());
      continue;
    }
    const COrientedBox& b = mesh->bounds;
    // Takes the larger of the stored radius and the length of the extents: 1, 2 and 2 give 3. A
    // sphere looks the same from every side, so the box's orientation can be ignored.
    const float r =
        std::max(b.radius, std::sqrt(b.extent[0] * b.extent[0] + b.extent[1] * b.extent[1] +
                                     b.extent[2] * b.extent[2]));
    for (int i = 0; i < 3; ++i) {
      // The first accepted mesh sets the limits and later ones widen them; starting from a fixed
      // point such as the origin would draw that point into the picture.
      lo[i] = any ? std::min(lo[i], b.centre[i] - r) : b.centre[i] - r;
      hi[i] = any ? std::max(hi[i], b.centre[i] + r) : b.centre[i] + r;
    }
    any = true;
  }
  // Half the diagonal is the radius of the sphere through the box's corners: a 2 x 2 x 1 box has
  // diagonal 3 and radius 1.5.
  CCamera camera = FramingCamera((lo + hi) * 0.5f, (hi - lo).Length() * 0.5f);
  CMipImage image(kWidth, kHeight, CPixelFormat(154));
  ClearImage(image, CColor(0xFF000000u));
  CFrame frame;
  for (const auto& [key, mesh] : meshes)
    if (mesh) DrawMeshWireFull(&image, camera, frame, *mesh, CColor(0xFFFFFFFFu));
  // The pixels are read between Lock and Unlock, so the result is kept and looked at only after
  // unlocking, and both outcomes release the image.
  image.Lock(0);
  const bool written = host::WritePng(outPath, reinterpret_cast<const uint32_t*>(image.pixels),
                                      static_cast<int>(kWidth), static_cast<int>(kHeight),
                                      static_cast<int>(image.RowStride()));
  image.Unlock();
  if (!written) {
    std::fprintf(stderr, "meshtool: cannot write %s\n", outPath);
    return 1;
  }
  return 0;
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("meshtool", kUsage);
  if (!args.Parse(argc, argv, {})) return args.Status();
  const std::vector<std::string>& o = args.Operands();
  const std::string command = o.empty() ? "" : o[0];
  // The operand count includes the command word, so a surplus operand leads to the usage text too.
  const bool info = command == "info" && o.size() == 2;
  const bool wire = command == "wire" && o.size() == 3;
  if (!info && !wire) return args.Usage();
  // Checked before the scene is loaded, so a wrong output name is reported without reading the
  // input.
  if (wire && !tools::HasExtension(o[2], ".png"))
    return args.Bad(o[2] + ": wire writes PNG pictures (.png)");
  DbScene scene;
  if (!Load(o[1].c_str(), scene)) return 1;
  return info ? Info(scene) : Wire(scene, o[2].c_str());
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("meshtool", argc, argv, Run); }
