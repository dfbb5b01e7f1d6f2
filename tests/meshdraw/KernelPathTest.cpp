// The processor-specific mesh paths against the plain stages: seeded meshes through BeginMesh
// on both, each on the path its feature word chooses, agreeing within the differences each path
// is allowed; the paths' boundary rules; empty and one-element meshes; the scoped control word.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <random>

#include "meshdraw/FpuControl.h"
#include "meshdraw/MeshFixtures.h"
#include "meshdraw/MeshKernels.h"
#include "meshdraw/MeshRenderer.h"
#include "meshdraw/OcclusionMap.h"
#include "platform/CpuInfo.h"
#include "support/LogCapture.h"

using namespace meshtest;

namespace {

constexpr DrawFlags kPipeline = kDrawTransform | kDrawBoxTest;

// Forces a feature word for the life of the guard.
struct ForcedCpu {
  explicit ForcedCpu(uint32_t f) : saved(CpuFeatureFlags) { CpuFeatureFlags = f; }
  ~ForcedCpu() { CpuFeatureFlags = saved; }
  uint32_t saved;
};

DbMesh RandomMesh(uint32_t seed, size_t vertices, size_t faces, float size) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> coord(-size, size);
  std::uniform_int_distribution<int> index(0, int(vertices) - 1);
  std::vector<C3DVector> v(vertices);
  for (C3DVector& p : v) p = C3DVector(coord(rng), coord(rng), coord(rng));
  std::vector<uint16_t> corners;
  while (corners.size() < 3 * faces) {
    const uint16_t a = uint16_t(index(rng)), b = uint16_t(index(rng)), c = uint16_t(index(rng));
    if (a == b || b == c || a == c) continue;
    corners.insert(corners.end(), {a, b, c});
  }
  return Triangles(v, corners);
}

struct Scene {
  const char* name;
  uint32_t seed;
  size_t vertices, faces;
  float size;
  C3DVector position;
  float angle, scale;
  bool backOnly = false;  // a strip of triangles all turned away from the eye
};

DbMesh BackFacesMesh(size_t faces) {
  std::vector<C3DVector> v;
  std::vector<uint16_t> corners;
  for (size_t i = 0; i <= faces + 1; ++i) v.push_back(C3DVector(float(i / 2), float(i % 2), 0));
  for (size_t f = 0; f < faces; ++f) {
    const uint16_t a = uint16_t(f), b = uint16_t(f + 1), c = uint16_t(f + 2);
    if (f % 2)
      corners.insert(corners.end(), {a, b, c});
    else
      corners.insert(corners.end(), {a, c, b});
  }
  return Triangles(v, corners);
}

const Scene kScenes[] = {
    {"all inside", 1, 37, 50, 3.0f, C3DVector(0, 0, 60), 0.3f, 1.0f},
    {"crossing near", 2, 61, 90, 4.0f, C3DVector(0.5f, 0, 1.5f), 0.7f, 1.0f},
    {"crossing far", 3, 29, 40, 30.0f, C3DVector(0, 0, 995), 1.1f, 2.0f},
    {"crossing the sides", 4, 100, 150, 40.0f, C3DVector(30, -20, 60), 2.0f, 1.5f},
    {"wholly outside", 5, 16, 20, 2.0f, C3DVector(5000, 0, 60), 0.0f, 1.0f},
    {"round the eye", 6, 64, 120, 8.0f, C3DVector(0, 0, 0), 0.4f, 1.0f},
    {"one block", 7, 5, 3, 1.0f, C3DVector(0, 0, 20), 0.2f, 0.75f},
    {"left of the screen", 8, 30, 40, 3.0f, C3DVector(-40, 0, 60), 0.9f, 1.0f},
    {"back faces only", 0, 0, 21, 0.0f, C3DVector(-5, 0, 30), 0.0f, 1.0f, true},
};

struct Result {
  std::vector<C3DVector4> view, normals;  // normals: the face normals of the camera-space sets
  std::vector<CScreenVertex> screen;
  std::vector<uint8_t> codes, faces;
  uint32_t codeOr = 0, codeAnd = 0;
  DrawFlags flags = 0;
  MeshPath path = MeshPath::Plain;  // the stages the renderer took
};

// What a scene draws beside BeginMesh on one frame: the two-frame stage, a frame list, the
// occlusion map (box test, then the path's per-face pass).
struct Variant {
  const char* name;
  DrawFlags extra;
  enum Kind { OneFrame, TwoFrames, FrameList } kind;
  bool occlusion;
};

// The per-face occlusion pass of the path the features choose.
void OccludeFacesOnPath(uint32_t features, CMeshRenderer& r, CCamera& camera,
                        const CRenderMesh& mesh) {
  if (features & kCpuSse)
    OccludeFacesSSE(r, camera, mesh);
  else if (features & kCpuCmov)
    OccludeFacesP6(r, camera, mesh);
  else
    r.OccludeFaces(camera, mesh);
}

// The left half of a 640 x 480 screen hidden at every depth beyond z = 1, the right half open.
struct HalfMap {
  HalfMap() : map(64) {
    map.SetScreenSize(640, 480);
    auto* t = reinterpret_cast<uint16_t*>(map.m_LevelPixels[0]);
    for (uint32_t y = 0; y < map.m_Size; ++y)
      for (uint32_t x = 0; x < map.m_Size; ++x)
        t[y * map.m_Size + x] = x < map.m_Size / 2 ? 32767 : 0;
    map.BuildPyramid();
  }
  COcclusionMap map;
};

template <class Begin>
Result DrawWith(uint32_t features, CRenderMesh& mesh, COcclusionMap* map, Begin begin) {
  ForcedCpu cpu(features);
  CMeshRenderer r(2048, 2048, 4);
  r.m_OcclusionMap = map;
  for (auto& v : r.m_ViewVertices) v = C3DVector4{-7.0f, -7.0f, -7.0f, 0.0f};
  for (auto& n : r.m_FaceNormals) n = C3DVector4{-5.0f, -5.0f, -5.0f, 3.0f};
  Result out;
  begin(r);
  out.codeOr = r.m_CodeOr;
  out.codeAnd = r.m_CodeAnd;
  out.path = MeshPath(r.m_KernelPath);
  out.view.assign(r.m_ViewVertices.begin(), r.m_ViewVertices.begin() + mesh.vertexCount);
  out.screen.assign(r.m_ScreenVertices.begin(), r.m_ScreenVertices.begin() + mesh.vertexCount);
  out.codes.assign(r.m_VertexCodes.begin(), r.m_VertexCodes.begin() + mesh.vertexCount);
  out.faces.assign(r.m_FaceFlags.begin(), r.m_FaceFlags.begin() + mesh.faceCount);
  out.normals.assign(r.m_FaceNormals.begin(), r.m_FaceNormals.begin() + mesh.faceCount);
  return out;
}

Result Draw(uint32_t features, CCamera& camera, CFrame& frame, CRenderMesh& mesh, DrawFlags flags) {
  return DrawWith(features, mesh, nullptr,
                  [&](CMeshRenderer& r) { r.BeginMesh(camera, frame, mesh, flags); });
}

bool Near(float a, float b, float scale, float rel) {
  return std::fabs(a - b) <= rel * (std::fabs(scale) + 1.0f);
}

// Distance of a camera-space point from the nearest plane that could flip a code under
// rounding, relative to its size.
bool NearAPlane(const CCamera& c, const C3DVector4& v) {
  const float e = 1e-3f * (std::fabs(v.x) + std::fabs(v.y) + std::fabs(v.z) + 1.0f);
  return std::fabs(v.z - c.Near()) < e || std::fabs(v.z - c.Far()) < e ||
         std::fabs(v.x - v.z * c.LeftSlope()) < e || std::fabs(v.x - v.z * c.RightSlope()) < e ||
         std::fabs(v.y - v.z * c.TopSlope()) < e || std::fabs(v.y - v.z * c.BottomSlope()) < e;
}

// The plain and the path's results of one scene, within the path's stated differences: view
// and screen vertices within the reciprocal's error, codes equal for every vertex in front of
// the eye and off the planes, the same used vertices, face bytes equal but for bit 0x80.
// pathResult, when given, receives the path's result.
void ExpectAgrees(uint32_t features, float rel, const Scene& s, const Variant& variant = {},
                  Result* pathResult = nullptr) {
  SCOPED_TRACE(s.name);
  SCOPED_TRACE(variant.name ? variant.name : "one frame");
  CCamera camera = ScreenCamera();
  CRenderMesh mesh;
  Build(s.backOnly ? BackFacesMesh(s.faces) : RandomMesh(s.seed, s.vertices, s.faces, s.size),
        mesh);
  const CQuaternion turn(C3DVector(0.3f, 1, 0.2f), s.angle);
  CFrame frame(CFrame::Root(), s.position, turn, s.scale);
  // Two frames: odd vertices follow the parent, even ones a child turned and moved from it.
  CFrame child(&frame, C3DVector(0.5f, -0.25f, 0.75f), CQuaternion(C3DVector(1, 0, 0), 0.5f), 1.0f);
  // Frame lists: an empty first run, then three frames with runs of their own.
  CFrame second(CFrame::Root(), s.position + C3DVector(1, 0, 0), turn, s.scale);
  CFrame third(CFrame::Root(), s.position - C3DVector(0, 1, 0.5f), CQuaternion(), s.scale);
  const std::vector<CFrame*> frames = {&child, &frame, &second, &third};
  if (variant.kind == Variant::TwoFrames) {
    mesh.vertexMarks.insert(mesh.vertexMarks.begin(), mesh.vertexCount, uint8_t(0));
    for (size_t i = 1; i < mesh.vertexCount; i += 2) mesh.vertexMarks[i] = 1;
  }
  if (variant.kind == Variant::FrameList) {
    const uint16_t n = uint16_t(mesh.vertexCount), a = n / 3, b = n / 4;
    for (uint16_t c : {uint16_t(0), a, b, uint16_t(n - a - b)}) mesh.nodeVertexCounts.push_back(c);
  }
  HalfMap half;
  COcclusionMap* map = variant.occlusion ? &half.map : nullptr;
  const DrawFlags flags = kPipeline | variant.extra;
  const bool faceOcclusion = (features & kCpuSse) || !(features & kCpu3DNow);  // 3DNow! has none
  auto draw = [&](uint32_t f) {
    return DrawWith(f, mesh, map, [&](CMeshRenderer& r) {
      if (variant.kind == Variant::FrameList)
        r.BeginMeshFrames(camera, frames, mesh, flags);
      else
        r.BeginMesh(camera, variant.kind == Variant::TwoFrames ? child : frame, mesh, flags);
      if (map && faceOcclusion && !r.Rejected()) OccludeFacesOnPath(f, r, camera, mesh);
    });
  };
  const Result plain = draw(0);
  const Result path = draw(features);
  if (pathResult) *pathResult = path;
  // Each feature word takes its own stages, whose reciprocal estimates show in the projection.
  const bool viewVertices =
      variant.kind != Variant::OneFrame || (variant.extra & kDrawCameraSpace) != 0;
  const MeshPath expected = (features & kCpuSse) ? viewVertices ? MeshPath::SseView : MeshPath::Sse
                            : (features & kCpu3DNow) ? MeshPath::K3D
                                                     : MeshPath::P6;
  ASSERT_EQ(plain.path, MeshPath::Plain);
  ASSERT_EQ(path.path, expected);
  const int estimateBits = (features & kCpuSse) ? 12 : (features & kCpu3DNow) ? 14 : 0;
  for (size_t i = 0; estimateBits && i < mesh.vertexCount; ++i)
    if ((path.codes[i] & 0x90) == kVertexUsed) {
      EXPECT_EQ(path.screen[i].rhw, CutMantissa(path.screen[i].rhw, estimateBits)) << i;
    }
  ASSERT_EQ(plain.codeAnd & kRejectCode ? 1 : 0, path.codeAnd & kRejectCode ? 1 : 0);
  if (plain.codeAnd & kRejectCode) return;
  const bool inside = plain.codeOr == 0;
  EXPECT_EQ(inside, path.codeOr == 0);
  // A face with a vertex behind the eye or on a plane may be culled on one side only: the
  // paths give such vertices more plane bits.
  std::vector<bool> faceTie(mesh.faceCount), vertexTie(mesh.vertexCount);
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    for (int k = 0; k < 3; ++k) {
      const C3DVector4& v = plain.view[mesh.faceIndices[3 * f + k]];
      faceTie[f] = faceTie[f] || (!inside && (v.z <= 0.0f || NearAPlane(camera, v)));
    }
    // The per-face occlusion passes differ on clipped faces and faces off the viewport.
    faceTie[f] = faceTie[f] || (map && (plain.faces[f] & kRejectCode));
    if (faceTie[f])
      for (int k = 0; k < 3; ++k) vertexTie[mesh.faceIndices[3 * f + k]] = true;
  }
  for (size_t i = 0; i < mesh.vertexCount; ++i) {
    SCOPED_TRACE(i);
    const C3DVector4& pv = plain.view[i];
    const float size = std::fabs(pv.x) + std::fabs(pv.y) + std::fabs(pv.z);
    if (!inside && (plain.codes[i] & path.codes[i] & kVertexUsed)) {
      EXPECT_TRUE(Near(path.view[i].x, pv.x, size, rel));
      EXPECT_TRUE(Near(path.view[i].y, pv.y, size, rel));
      EXPECT_TRUE(Near(path.view[i].z, pv.z, size, rel));
    }
    if (pv.z > 0.0f && !NearAPlane(camera, pv)) {
      if (!inside) {
        EXPECT_EQ(plain.codes[i] & 0x3F, path.codes[i] & 0x3F);
      }
    }
    if (!vertexTie[i]) {
      EXPECT_EQ(plain.codes[i] & kVertexUsed, path.codes[i] & kVertexUsed);
    }
    if ((plain.codes[i] & 0x90) == kVertexUsed && (path.codes[i] & 0x90) == kVertexUsed) {
      const CScreenVertex &a = plain.screen[i], &b = path.screen[i];
      const float screenSize =
          std::fabs(a.x - camera.CenterX()) + std::fabs(a.y - camera.CenterY());
      EXPECT_TRUE(Near(b.x, a.x, screenSize, 4 * rel)) << a.x << " " << b.x;
      EXPECT_TRUE(Near(b.y, a.y, screenSize, 4 * rel)) << a.y << " " << b.y;
      EXPECT_TRUE(Near(b.rhw, a.rhw, a.rhw, 2 * rel));
      EXPECT_TRUE(Near(b.z, a.z, std::fabs(camera.DepthA()) + std::fabs(camera.DepthB()), 4 * rel));
    }
  }
  for (size_t f = 0; f < mesh.faceCount; ++f) {
    if (faceTie[f]) continue;
    EXPECT_EQ(plain.faces[f] & 0x7F, path.faces[f] & 0x7F) << "face " << f;
    if (!(path.faces[f] & kFaceCulled)) {
      EXPECT_NE(inside ? 0x80 : path.faces[f] & 0x80, 0);
    }
  }
}

}  // namespace

TEST(SsePathTest, SeededMeshesAgreeWithThePlainStages) {
  for (const Scene& s : kScenes) ExpectAgrees(kCpuSse, 1.5f / 4096.0f, s);
}

TEST(P6PathTest, SeededMeshesAgreeWithThePlainStages) {
  for (const Scene& s : kScenes) ExpectAgrees(kCpuCmov, 1.0f / (1 << 20), s);
}

TEST(K3DPathTest, SeededMeshesAgreeWithThePlainStages) {
  for (const Scene& s : kScenes) ExpectAgrees(kCpu3DNow, 1.0f / (1 << 13), s);
}

// The SSE sets' results bit for bit (view and screen vertices, codes, face bytes and normals), for
// every scene and variant: the vector forms of the stages compute what the lane-by-lane ones did.
TEST(SsePathTest, ResultsAreKnownBitForBit) {
  const Variant variants[] = {
      {"blocks", 0, Variant::OneFrame, false},
      {"camera space", kDrawCameraSpace, Variant::OneFrame, false},
      {"two frames", kDrawCameraSpace | kDrawTwoFrames, Variant::TwoFrames, false},
      {"frame list", 0, Variant::FrameList, false},
      {"occlusion map", kDrawOcclusion, Variant::OneFrame, true},
      {"occlusion map, camera space", kDrawOcclusion | kDrawCameraSpace, Variant::OneFrame, true},
  };
  uint64_t h = 14695981039346656037ull;
  auto add = [&h](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const uint8_t*>(p)[i]) * 1099511628211ull;
  };
  for (const Variant& v : variants)
    for (const Scene& s : kScenes) {
      Result r;
      ExpectAgrees(kCpuSse, 1.5f / 4096.0f, s, v, &r);
      add(r.view.data(), r.view.size() * sizeof(C3DVector4));
      add(r.screen.data(), r.screen.size() * sizeof(CScreenVertex));
      add(r.codes.data(), r.codes.size());
      add(r.faces.data(), r.faces.size());
      add(r.normals.data(), r.normals.size() * sizeof(C3DVector4));
      add(&r.codeOr, sizeof r.codeOr);
      add(&r.codeAnd, sizeof r.codeAnd);
    }
  EXPECT_EQ(h, 0x74C7599FC2EA5581u);
}

// Camera-space, two-frame and frame-list meshes, and the occlusion map on and off, on every
// path (the camera-space set on SSE processors).
TEST(KernelPathTest, SceneVariantsAgreeWithThePlainStages) {
  const Variant variants[] = {
      {"camera space", kDrawCameraSpace, Variant::OneFrame, false},
      {"two frames", kDrawCameraSpace | kDrawTwoFrames, Variant::TwoFrames, false},
      {"frame list", 0, Variant::FrameList, false},
      {"occlusion map", kDrawOcclusion, Variant::OneFrame, true},
      {"occlusion map, camera space", kDrawOcclusion | kDrawCameraSpace, Variant::OneFrame, true},
  };
  const struct {
    uint32_t features;
    float rel;
  } paths[] = {
      {kCpuSse, 1.5f / 4096.0f}, {kCpu3DNow, 1.0f / (1 << 13)}, {kCpuCmov, 1.0f / (1 << 20)}};
  for (const auto& p : paths) {
    SCOPED_TRACE(p.features);
    for (const Variant& v : variants)
      for (const Scene& s : kScenes) ExpectAgrees(p.features, p.rel, s, v);
  }
}

TEST(P6PathTest, ClipCodesTestEveryPlaneOnItsOwn) {
  CCamera camera = ScreenCamera();
  const float r = camera.RightSlope();
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    C3DVector p;
    uint32_t code;
  };
  const Case cases[] = {
      {"on the near plane", C3DVector(0, 0, 1), 0x00},
      {"on the far plane", C3DVector(0, 0, 1000), 0x00},
      {"on the right plane", C3DVector(2 * r, 0, 2), 0x00},
      {"behind the eye", C3DVector(0, 0, -1), 0x1F},
      {"not a number", C3DVector(nan, nan, nan), 0x2C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRenderMesh mesh;
    Build(Triangles({c.p, C3DVector(0, 0, 5), C3DVector(1, 0, 5)}, {0, 1, 2}), mesh);
    CFrame frame;
    CMeshRenderer renderer(2048, 2048, 4);
    ResetKernelStateP6();
    const uint32_t codes = renderer.TransformClipVerticesP6(camera, frame, mesh, 0, 1);
    EXPECT_EQ(renderer.m_VertexCodes[0], c.code);
    EXPECT_EQ(codes, c.code | (c.code << 8));
  }
}

// Every plane on its own on the SSE path, the camera-space SSE set and the 3DNow! path: 3DNow!
// counts a vertex on the far plane as outside it; the camera-space set also the right and
// bottom planes, and gives a coordinate that is not a number the far, right and bottom bits.
TEST(SsePathTest, ClipCodesTestEveryPlaneOnItsOwn) {
  CCamera camera = ScreenCamera();
  const float r = camera.RightSlope(), b = camera.BottomSlope();
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    C3DVector p;
    uint8_t sse, plain, sseView, k3d;
  };
  const Case cases[] = {
      {"on the near plane", C3DVector(0, 0, 1), 0x00, 0x00, 0x00, 0x00},
      {"on the far plane", C3DVector(0, 0, 1000), 0x00, 0x00, 0x20, 0x20},
      {"on the right plane", C3DVector(2 * r, 0, 2), 0x00, 0x00, 0x04, 0x00},
      {"on the bottom plane", C3DVector(0, 2 * b, 2), 0x00, 0x00, 0x08, 0x00},
      {"behind the eye", C3DVector(0, 0, -1), 0x1F, 0x13, 0x1F, 0x1F},
      {"not a number", C3DVector(nan, nan, nan), 0x13, 0x00, 0x2C, 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRenderMesh mesh;
    Build(Triangles({c.p, C3DVector(0, 0, 5), C3DVector(1, 0, 5), C3DVector(0, 1, 5)}, {1, 2, 3}),
          mesh);
    CFrame frame;
    ForcedCpu cpu(kCpuSse);
    CMeshRenderer renderer(2048, 2048, 4);
    ScopedSseControl control(kKernelSseControl);
    ResetKernelStateSSE();
    renderer.TransformClipBlocksSSE(camera, frame, mesh);
    EXPECT_EQ(renderer.m_VertexCodes[0], c.sse);
    // Filler lanes repeat vertex 3, whose code is 0.
    EXPECT_EQ(renderer.m_CodeOr, c.sse);
    CMeshRenderer plain(2048, 2048, 4);
    plain.CullAndTransform(camera, frame, mesh, kDrawTransform);
    if (c.p.x == c.p.x) {
      EXPECT_EQ(plain.m_VertexCodes[0], c.plain);
    }
    ResetKernelStateSSE();
    EXPECT_EQ(TransformClipVerticesSSE(renderer, camera, frame, mesh, 0, 1),
              c.sseView | (c.sseView << 8));
    EXPECT_EQ(renderer.m_VertexCodes[0], c.sseView);
    ResetKernelState3DNow();
    EXPECT_EQ(TransformClipVertices3DNow(renderer, camera, frame, mesh, 0, 1),
              c.k3d | (c.k3d << 8));
  }
}

TEST(SsePathTest, BoxTouchingAPlaneTakesThePathsRule) {
  CCamera camera = ScreenCamera();
  struct Case {
    const char* what;
    float z;  // centre of a unit cube (half-extent 1)
    uint32_t sse;
  };
  const Case cases[] = {
      {"outside the near plane, touching it", 0.0f, kClipNear},
      {"inside the near plane, touching it", 2.0f, 0},
      {"beyond the far plane, touching it", 1001.0f, kClipFar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRenderMesh mesh;
    Build(Triangles({C3DVector(-1, -1, -1), C3DVector(1, 1, 1), C3DVector(1, -1, 1)}, {0, 1, 2}),
          mesh);
    CFrame frame(CFrame::Root(), C3DVector(0, 0, c.z), CQuaternion(), 1.0f);
    ForcedCpu cpu(kCpuSse);
    CMeshRenderer renderer(2048, 2048, 4);
    ResetKernelStateSSE();
    EXPECT_EQ(renderer.TestBoxSSE(camera, frame, mesh) & 0x70, c.sse);  // the sides are crossed
  }
}

// The camera-space bounds stage of a mesh without the camera-space bit: the box rejects a mesh
// outside a plane, the box occlusion test one hidden by the map, and a mesh inside every plane
// is transformed with its codes cleared. With the bit every vertex is coded and nothing is
// rejected before.
TEST(SsePathTest, CameraSpaceBoundsStageTestsTheBoxWithoutTheCameraSpaceBit) {
  CCamera camera = ScreenCamera();
  CRenderMesh mesh;
  Build(RandomMesh(11, 13, 20, 2.0f), mesh);
  // Centres a quarter of the screen left and right of the middle, 100 units away.
  const float quarter = 160.0f * 100.0f / camera.ScaleX();
  struct Case {
    const char* what;
    C3DVector position;
    DrawFlags flags;
    bool rejected;     // before any vertex is transformed
    uint32_t codeAnd;  // when transformed
  };
  const Case cases[] = {
      {"inside", C3DVector(0, 0, 40), kPipeline, false, 0},
      {"inside, camera space", C3DVector(0, 0, 40), kPipeline | kDrawCameraSpace, false, 0},
      {"right of the screen", C3DVector(5000, 0, 60), kPipeline, true, 0},
      {"right of the screen, camera space", C3DVector(5000, 0, 60), kPipeline | kDrawCameraSpace,
       false, kClipRight},
      {"hidden by the map", C3DVector(-quarter, 0, 100), kPipeline | kDrawOcclusion, true, 0},
      {"open on the map", C3DVector(quarter, 0, 100), kPipeline | kDrawOcclusion, false, 0},
      {"hidden by the map, camera space", C3DVector(-quarter, 0, 100),
       kPipeline | kDrawOcclusion | kDrawCameraSpace, false, 0},
  };
  HalfMap half;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CFrame frame(CFrame::Root(), c.position, CQuaternion(C3DVector(0.3f, 1, 0.2f), 0.4f), 1.0f);
    ScopedSseControl control(kKernelSseControl);
    CMeshRenderer coded(2048, 2048, 4), r(2048, 2048, 4);  // every vertex coded, the stage
    ResetKernelStateSSE();
    TransformClipVerticesSSE(coded, camera, frame, mesh, 0, mesh.vertexCount);
    r.m_OcclusionMap = &half.map;
    for (auto& v : r.m_ViewVertices) v = C3DVector4{-7.0f, -7.0f, -7.0f, 0.0f};
    for (auto& n : r.m_FaceNormals) n = C3DVector4{-5.0f, -5.0f, -5.0f, 3.0f};
    for (size_t i = 0; i < mesh.vertexCount; ++i) r.m_VertexCodes[i] = 0xFF;
    ResetKernelStateSSE();
    DrawFlags flags = c.flags;
    CullAndTransformViewSSE(r, camera, frame, mesh, flags);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(r.m_ViewVertices[0].x == -7.0f, c.rejected);  // nothing transformed
    if (c.rejected) {
      EXPECT_EQ(r.m_CodeAnd, uint32_t(kRejectCode));
      continue;
    }
    EXPECT_EQ(r.m_CodeAnd, c.codeAnd);
    for (size_t i = 0; i < mesh.vertexCount; ++i) {
      SCOPED_TRACE(i);
      const C3DVector4 &a = coded.m_ViewVertices[i], &b = r.m_ViewVertices[i];
      EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z);
      EXPECT_EQ(r.m_VertexCodes[i], coded.m_VertexCodes[i]);
    }
  }
}

TEST(SsePathTest, MeshInsideEveryPlaneIsProjectedInTheBoundsStage) {
  CCamera camera = ScreenCamera();
  CRenderMesh mesh;
  Build(RandomMesh(11, 13, 20, 2.0f), mesh);
  CFrame frame(CFrame::Root(), C3DVector(0, 0, 40), CQuaternion(), 1.0f);
  ForcedCpu cpu(kCpuSse);
  CMeshRenderer renderer(2048, 2048, 4);
  for (auto& v : renderer.m_ViewVertices) v = C3DVector4{-7.0f, -7.0f, -7.0f, 0.0f};
  renderer.BeginMesh(camera, frame, mesh, kPipeline);
  EXPECT_EQ(renderer.m_CodeOr, 0u);
  EXPECT_EQ(renderer.m_ProjectedVertexCount, 0u);
  for (size_t f = 0; f < mesh.faceCount; ++f)
    EXPECT_TRUE(renderer.m_FaceFlags[f] == 0 || renderer.m_FaceFlags[f] == kFaceCulled);
  for (size_t i = 0; i < mesh.vertexCount; ++i) EXPECT_EQ(renderer.m_ViewVertices[i].x, -7.0f);
}

TEST(KernelPathTest, ControlWordIsTheCallersAfterEveryMesh) {
  CCamera camera = ScreenCamera();
  CRenderMesh mesh;
  Build(RandomMesh(12, 20, 30, 4.0f), mesh);
  CFrame frame(CFrame::Root(), C3DVector(0, 0, 2), CQuaternion(), 1.0f);
  for (uint32_t features : {kCpuSse, kCpu3DNow, kCpuCmov}) {
    ForcedCpu cpu(features);
    CMeshRenderer renderer(2048, 2048, 4);
    const uint32_t before = _mm_getcsr();
    renderer.BeginMesh(camera, frame, mesh, kPipeline | kDrawOcclusion);
    EXPECT_EQ(_mm_getcsr(), before);
  }
}

TEST(KernelPathTest, SmallMeshesReadNothingOutsideTheirArrays) {
  CCamera camera = ScreenCamera();
  const std::vector<C3DVector> one = {C3DVector(0, 0, 5)};
  const std::vector<C3DVector> three = {C3DVector(0, 0, 5), C3DVector(1, 0, 5), C3DVector(0, 1, 5)};
  struct Case {
    const char* what;
    DbMesh mesh;
  };
  const Case cases[] = {
      {"no vertex", Triangles({}, {})},
      {"one vertex, no face", Triangles(one, {})},
      {"one face", Triangles(three, {0, 2, 1})},
  };
  for (uint32_t features : {kCpuSse, kCpu3DNow, kCpuCmov}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      CRenderMesh mesh;
      Build(c.mesh, mesh);
      for (size_t k = 0; k < 3 * mesh.faceCount; ++k) mesh.cornerNormals.push_back(0);
      mesh.cornerNormals.push_back(0xFFFF);
      mesh.nodeVertexCounts.push_back(uint16_t(mesh.vertexCount));
      for (DrawFlags extra : {DrawFlags(0), DrawFlags(kDrawCameraSpace),
                              DrawFlags(kDrawCameraSpace | kDrawTwoFrames)}) {
        for (float z : {5.0f, 0.5f}) {
          CFrame frame(CFrame::Root(), C3DVector(0, 0, z - 5), CQuaternion(), 1.0f);
          ForcedCpu cpu(features);
          CMeshRenderer renderer(2048, 2048, 4);
          renderer.BeginMesh(camera, frame, mesh, kPipeline | extra);
          if (mesh.vertexCount == 0) {
            EXPECT_TRUE(renderer.Rejected());
          }
          renderer.RebuildVertexNormalsForPath(mesh);
          renderer.BeginMeshFrames(camera, {&frame}, mesh, kPipeline);
          renderer.RebuildVertexNormalsForPath(mesh);
        }
      }
    }
  }
}

TEST(KernelPathTest, MeshWithoutItsTerminatorsTakesThePlainStages) {
  CCamera camera = ScreenCamera();
  CRenderMesh mesh;
  Build(RandomMesh(13, 10, 8, 1.0f), mesh);
  mesh.faceIndices[3 * mesh.faceCount] = 0;  // a hand-built mesh without the 0xFFFF entry
  mesh.vertexBlocks.clear();
  CFrame frame(CFrame::Root(), C3DVector(0, 0, 1.2f), CQuaternion(), 1.0f);
  const Result plain = Draw(0, camera, frame, mesh, kPipeline);
  for (uint32_t features : {kCpuSse, kCpu3DNow, kCpuCmov}) {
    SCOPED_TRACE(features);
    testsupport::LogCapture log;
    const Result path = Draw(features, camera, frame, mesh, kPipeline);
    EXPECT_EQ(path.codes, plain.codes);
    EXPECT_EQ(path.faces, plain.faces);
  }
}

namespace {

// The processor paths a test runs on, with and without the camera-space bit.
const struct PathCase {
  const char* name;
  uint32_t features;
  DrawFlags extra;
} kPathCases[] = {
    {"SSE", kCpuSse, 0},      {"SSE camera space", kCpuSse, kDrawCameraSpace},
    {"3DNow!", kCpu3DNow, 0}, {"3DNow! camera space", kCpu3DNow, kDrawCameraSpace},
    {"P6", kCpuCmov, 0},      {"P6 camera space", kCpuCmov, kDrawCameraSpace},
};

bool Finite(const CScreenVertex& s) {
  return std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z) && std::isfinite(s.rhw);
}

}  // namespace

TEST(KernelPathTest, ZeroReciprocalsGiveNoInfinities) {
  CCamera camera = ScreenCamera();
  // Vertex 0 lies on the eye plane (z = 0) in the block and the pair of used vertices; face 1
  // is degenerate (a zero-length normal) and names normal slot 0 alone.
  CRenderMesh mesh;
  Build(Triangles({C3DVector(0.5f, 0.5f, 0), C3DVector(0, 0, 5), C3DVector(0, 1, 5),
                   C3DVector(1, 0, 5), C3DVector(2, 2, 6)},
                  {1, 2, 3, 4, 4, 4}),
        mesh);
  for (uint16_t slot : {1, 2, 3, 0, 0, 0, 0xFFFF}) mesh.cornerNormals.push_back(slot);
  struct Scale {
    const char* what;
    float camera, mesh, z;  // the mesh frame's distance
  };
  for (const Scale& scale : {Scale{"unit scales", 1, 1, 0}, Scale{"zero camera scale", 0, 1, 0},
                             Scale{"zero mesh scale", 1, 0, 5}}) {
    SCOPED_TRACE(scale.what);
    for (const PathCase& p : kPathCases) {
      SCOPED_TRACE(p.name);
      CCamera scaled = camera;
      scaled.Frame().SetScale(CFrame::Root(), scale.camera);
      CFrame frame(CFrame::Root(), C3DVector(0, 0, scale.z), CQuaternion(), scale.mesh);
      ForcedCpu cpu(p.features);
      CMeshRenderer r(2048, 2048, 4);
      r.BeginMesh(scaled, frame, mesh, kPipeline | p.extra);
      ASSERT_FALSE(r.Rejected());
      for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(Finite(r.m_ScreenVertices[i])) << i;
      if (!(p.extra & kDrawCameraSpace)) continue;  // the face normals come from camera space
      r.RebuildVertexNormalsForPath(mesh);
      for (size_t s = 0; s < 4; ++s) {
        const CNormalSlot& n = r.m_VertexNormals[s];
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) << s;
      }
      EXPECT_EQ(r.m_VertexNormals[0].x, 0.0f);
      EXPECT_EQ(r.m_VertexNormals[0].z, 0.0f);
    }
  }
}

TEST(P6PathTest, ProjectionOfAVertexOnTheEyePlaneIsFinite) {
  CCamera camera = ScreenCamera();
  CRenderMesh mesh;
  Build(Triangles({C3DVector(1, 1, 0), C3DVector(0, 0, 5), C3DVector(1, 0, 5)}, {0, 1, 2}), mesh);
  CMeshRenderer r(2048, 2048, 4);
  r.m_ViewVertices[0] = C3DVector4{1, 1, 0, 0};
  r.m_VertexCodes[0] = kVertexUsed;  // a used vertex on the eye plane, as a hand-built code
  r.ProjectPerspectiveP6(camera, mesh);
  EXPECT_TRUE(Finite(r.m_ScreenVertices[0]));
  EXPECT_EQ(r.m_ScreenVertices[0].rhw, 0.0f);
}

// A camera-space face with n . a = 0: back-facing on the plain path, front-facing on the P6
// path, and on the 3DNow! path and the SSE set by the sign of the zero.
TEST(KernelPathTest, FacesThroughTheEyeTakeThePathsRule) {
  CCamera camera = ScreenCamera();
  CRenderMesh mesh;
  Build(Triangles({C3DVector(), C3DVector(0, 1, -1), C3DVector(1, -1, 0)}, {0, 1, 2}), mesh);
  struct Case {
    const char* what;
    C3DVector b, c;            // a is the eye itself, so n . a is a zero of n's signs
    bool plain, p6, k3d, sse;  // front-facing
  };
  const Case cases[] = {
      {"normal (-1, -1, -1): n . a = -0", C3DVector(0, 1, -1), C3DVector(1, -1, 0), false, true,
       true, true},
      {"normal (1, 1, 1): n . a = +0", C3DVector(1, -1, 0), C3DVector(0, 1, -1), false, true, false,
       false},
  };
  using Pass = void (*)(CMeshRenderer&, CCamera&, const CRenderMesh&);
  const Pass plainPass = [](CMeshRenderer& r, CCamera& c, const CRenderMesh& m) {
    r.ClassifyFacesView(c, m);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::pair<Pass, bool> passes[] = {{plainPass, c.plain},
                                            {ClassifyFacesViewP6, c.p6},
                                            {ClassifyFacesView3DNow, c.k3d},
                                            {ClassifyFacesViewSSE, c.sse}};
    for (const auto& [pass, front] : passes) {
      CMeshRenderer r(2048, 2048, 4);
      r.m_ViewVertices[1] = C3DVector4{c.b.x, c.b.y, c.b.z, 0};
      r.m_ViewVertices[2] = C3DVector4{c.c.x, c.c.y, c.c.z, 0};
      pass(r, camera, mesh);
      EXPECT_EQ(r.m_FaceFlags[0], front ? kVertexUsed : kFaceCulled);
      if (pass == ClassifyFacesView3DNow) {
        EXPECT_EQ(r.m_FaceNormals[0].w, r.m_FaceNormals[0].z);
      }
    }
  }
}

// The normal rebuild of every path: a slot named twice by a face receives its normal twice, a
// culled face with a used corner adds to all three of its slots, one without adds nothing.
TEST(KernelPathTest, NormalRebuildOfThePaths) {
  CRenderMesh mesh;
  Build(Triangles({C3DVector(0, 0, 5), C3DVector(1, 0, 5), C3DVector(0, 1, 5), C3DVector(5, 5, 9),
                   C3DVector(6, 5, 9), C3DVector(5, 6, 9)},
                  {0, 1, 2, 0, 2, 1, 3, 4, 5}),
        mesh);
  for (uint16_t slot : {0, 0, 1, 0, 3, 4, 5, 5, 5, 0xFFFF}) mesh.cornerNormals.push_back(slot);
  using Rebuild = void (*)(CMeshRenderer&, const CRenderMesh&);
  const Rebuild rebuilds[] = {RebuildVertexNormalsP6, RebuildVertexNormals3DNow,
                              RebuildVertexNormalsSSE};
  for (Rebuild rebuild : rebuilds) {
    CMeshRenderer r(2048, 2048, 4);
    r.EnsureCapacity(mesh);
    r.m_FaceNormals[0] = C3DVector4{0, 0, -2, 0};  // front face, slot 0 at two corners
    r.m_FaceNormals[1] = C3DVector4{0, 3, 0, 0};   // culled, with used corners
    r.m_FaceNormals[2] = C3DVector4{4, 0, 0, 0};   // culled, no used corner
    r.m_FaceFlags[0] = kVertexUsed;
    r.m_FaceFlags[1] = r.m_FaceFlags[2] = kFaceCulled;
    for (int v : {0, 1, 2}) r.m_VertexCodes[v] = kVertexUsed;
    rebuild(r, mesh);
    // Slot 0: 2 (0, 0, -1) + (0, 1, 0), normalised; slot 1: (0, 0, -1).
    EXPECT_NEAR(r.m_VertexNormals[0].z, -0.8944f, 1e-3f);
    EXPECT_NEAR(r.m_VertexNormals[0].y, 0.4472f, 1e-3f);
    EXPECT_NEAR(r.m_VertexNormals[1].z, -1.0f, 1e-3f);
    for (int s : {3, 4}) EXPECT_NEAR(r.m_VertexNormals[s].y, 1.0f, 1e-3f) << s;
    EXPECT_EQ(r.m_VertexNormals[5].marker, 0u);
    EXPECT_EQ(r.m_VertexNormals[5].x, 0.0f);
    EXPECT_EQ(r.m_VertexNormals[0].marker, 0xFFFFFFFFu);
  }
}

// Frame lists whose counts pass the vertex count, fall short of it or lack a frame are
// rejected on every path, as on the plain one, without reading past the arrays.
TEST(KernelPathTest, FrameListsWhoseCountsDoNotMatchAreRejected) {
  CCamera camera = ScreenCamera();
  CFrame a(CFrame::Root(), C3DVector(0, 0, 10), CQuaternion(), 1.0f);
  CFrame b(CFrame::Root(), C3DVector(1, 0, 10), CQuaternion(), 1.0f);
  struct Case {
    const char* what;
    std::vector<uint16_t> counts;
    std::vector<CFrame*> frames;
    bool rejected;
  };
  const Case cases[] = {
      {"matching, first count 0", {0, 3, 2}, {&a, &a, &b}, false},
      {"passing the vertex count", {3, 60000}, {&a, &b}, true},
      {"short of it", {2, 1}, {&a, &b}, true},
      {"all zero", {0, 0}, {&a, &b}, true},
      {"a frame missing", {3, 2}, {&a}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRenderMesh mesh;
    Build(RandomMesh(14, 5, 4, 1.0f), mesh);
    for (uint16_t n : c.counts) mesh.nodeVertexCounts.push_back(n);
    for (uint32_t features : {0u, kCpuSse, kCpu3DNow, kCpuCmov}) {
      SCOPED_TRACE(features);
      testsupport::LogCapture log;
      ForcedCpu cpu(features);
      CMeshRenderer r(2048, 2048, 4);
      r.BeginMeshFrames(camera, c.frames, mesh, kPipeline);
      EXPECT_EQ(r.Rejected(), c.rejected);
    }
  }
}

// The per-face occlusion passes: P6 tests faces flagged far-clipped only and culls faces off
// the viewport under its x87 word, then gives the caller's word back; SSE skips far-clipped
// faces and leaves faces off the viewport as they are.
TEST(KernelPathTest, PerFaceOcclusionOfTheP6AndSsePaths) {
  CCamera camera = ScreenCamera();
  CRenderMesh mesh;
  Build(Triangles({C3DVector(0, 0, 5), C3DVector(1, 0, 5), C3DVector(0, 1, 5)},
                  {0, 1, 2, 0, 1, 2, 0, 1, 2}),
        mesh);
  COcclusionMap open(64);
  open.SetScreenSize(640, 480);
  auto* t = reinterpret_cast<uint16_t*>(open.m_LevelPixels[0]);
  std::fill(t, t + 64 * 64, uint16_t(0));
  open.BuildPyramid();
  struct Case {
    const char* what;
    float x;       // screen x of every vertex
    uint8_t flag;  // face byte before the pass
    uint8_t p6, sse;
  };
  const Case cases[] = {
      {"on screen", 100, 0x80, 0x80, 0x80},
      {"off the viewport", -50, 0x81, kFaceCulled, 0x81},
      {"far-clipped, off the viewport", -50, 0xA1, kFaceCulled, 0xA1},
      {"near-clipped", -50, 0x91, 0x91, 0x91},
  };
  using Pass = void (*)(CMeshRenderer&, CCamera&, const CRenderMesh&);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [pass, expected] : {std::pair<Pass, uint8_t>{OccludeFacesP6, c.p6},
                                         std::pair<Pass, uint8_t>{OccludeFacesSSE, c.sse}}) {
      CMeshRenderer r(2048, 2048, 4);
      r.m_OcclusionMap = &open;
      r.m_CodeOr = 0x01;  // the mesh crosses a side: the viewport test runs
      for (int v = 0; v < 3; ++v) r.m_ScreenVertices[v] = CScreenVertex{c.x, 50.0f + v, 0.5f, 0.2f};
      r.m_FaceFlags[0] = c.flag;
      const uint16_t before = X87ControlWord();
      SetX87ControlWord(0x037F);
      pass(r, camera, mesh);
      EXPECT_EQ(X87ControlWord(), 0x037F);
      SetX87ControlWord(before);
      EXPECT_EQ(r.m_FaceFlags[0], expected);
    }
  }
}

// The camera-space set projects vertex pairs whole: with an odd count the slot after the last
// vertex is written, and a pair without a drawn vertex is not.
TEST(SsePathTest, CameraSpaceProjectionWorksOnVertexPairs) {
  CCamera camera = ScreenCamera();
  CRenderMesh mesh;
  Build(Triangles({C3DVector(0, 0, 5), C3DVector(1, 0, 5), C3DVector(0, 1, 5), C3DVector(2, 2, 8),
                   C3DVector(3, 2, 8)},
                  {0, 1, 2, 4, 4, 4}),
        mesh);
  CMeshRenderer r(2048, 2048, 4);
  for (int v = 0; v < 6; ++v) r.m_ViewVertices[v] = C3DVector4{0, 0, 4, 0};
  r.m_ViewVertices[0].z = r.m_ViewVertices[4].z = 2.0f;
  const uint8_t codes[] = {0x80, 0, 0, 0, 0x80, 0};
  std::copy(codes, codes + 6, r.m_VertexCodes.data());
  for (int v = 0; v < 6; ++v) r.m_ScreenVertices[v].rhw = -1.0f;
  {
    ScopedSseControl control(kKernelSseControl);
    ProjectPerspectiveViewSSE(r, camera, mesh);
  }
  const float rhw[] = {0.5f, 0.25f, -1.0f, -1.0f, 0.5f, 0.25f};
  for (int v = 0; v < 6; ++v) EXPECT_NEAR(r.m_ScreenVertices[v].rhw, rhw[v], 1e-3f) << v;
}

// The 3DNow! bounds stage runs untimed; its frame-list transform is timed.
TEST(K3DPathTest, TransformTimerStaysForMeshesOfBeginMesh) {
  CCamera camera = ScreenCamera();
  CRenderMesh mesh;
  Build(RandomMesh(15, 600, 900, 4.0f), mesh);
  mesh.nodeVertexCounts.push_back(uint16_t(mesh.vertexCount));
  CFrame frame(CFrame::Root(), C3DVector(0, 0, 2), CQuaternion(), 1.0f);
  ForcedCpu cpu(kCpu3DNow);
  CMeshRenderer r(2048, 2048, 4);
  for (float z : {2.0f, 60.0f}) {  // crossing the near plane, then inside every plane
    frame.SetPosition(CFrame::Root(), C3DVector(0, 0, z));
    r.BeginMesh(camera, frame, mesh, kPipeline);
    EXPECT_FALSE(r.Rejected());
    EXPECT_EQ(r.m_Timers[kTimerTransform].total, 0.0);
  }
  r.BeginMeshFrames(camera, {&frame}, mesh, kPipeline);
  EXPECT_GT(r.m_Timers[kTimerTransform].total, 0.0);
}
