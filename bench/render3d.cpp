// 3D foundations and toolbox: frame updates, clip codes, key tracks, ".db" loading, geometry.
// bench-libs: render3d authoring platform host
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "authoring/DbFileWriter.h"
#include "render3d/BoundingBoxes.h"
#include "render3d/BoxTests.h"
#include "render3d/Camera.h"
#include "render3d/CollisionTree.h"
#include "render3d/DbScene.h"
#include "render3d/Distance.h"
#include "render3d/Intersection.h"
#include "render3d/KeyTrack.h"
#include "render3d/SweepTests.h"

using namespace Vorngen;

namespace {

// A chain of n frames; the top one moves every iteration, the bottom one is brought up to date.
void BM_FrameUpdateDeep(benchmark::State& state) {
  // Children refer to their parent by address, so the frames live behind unique_ptr and stay put
  // while the vector grows. The count must be at least 1, as front and back are used below.
  std::vector<std::unique_ptr<CFrame>> chain;
  CFrame* parent = CFrame::Root();
  for (int i = 0; i < state.range(0); ++i) {
    // The small scale keeps the compounded value moderate: 1.001 to the power 512 is about 1.67.
    chain.push_back(std::make_unique<CFrame>(parent, C3DVector(1, 0, 0),
                                             CQuaternion(C3DVector(0, 1, 0), 0.01f), 1.001f));
    parent = chain.back().get();
  }
  for (auto _ : state) {
    // Moving the top on each pass gives the update at the bottom new work to do; without the move
    // it could find its world values still current.
    chain.front()->Move(CFrame::Root(), C3DVector(0, 0, 0.001f));
    chain.back()->UpdateWorld();
    benchmark::DoNotOptimize(chain.back()->WorldPosition());
  }
  // Counts one item for each frame of the chain, so the rates of different depths can be compared.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUpdateDeep)->Arg(8)->Arg(64)->Arg(512);

// One parent with n children; the parent moves, every child is brought up to date.
void BM_FrameUpdateWide(benchmark::State& state) {
  // Declared before the children, so it is destroyed after them.
  CFrame parent(CFrame::Root(), C3DVector(), CQuaternion(), 1);
  std::vector<std::unique_ptr<CFrame>> children;
  for (int i = 0; i < state.range(0); ++i)
    children.push_back(
        std::make_unique<CFrame>(&parent, C3DVector(float(i), 0, 0), CQuaternion(), 1));
  for (auto _ : state) {
    parent.Move(CFrame::Root(), C3DVector(0, 0.001f, 0));
    for (auto& c : children) c->UpdateWorld();
    benchmark::DoNotOptimize(children.back()->WorldPosition());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUpdateWide)->Arg(64)->Arg(1024);

// Destroying 32,000 frames from the top, after their world values were read: a chain (arg 1),
// where each frame hands its child to its parent, against as many siblings (arg 0, reference).
void BM_FrameTeardown(benchmark::State& state) {
  constexpr int kFrames = 32000;
  std::vector<std::unique_ptr<CFrame>> frames;
  for (auto _ : state) {
    // Building the frames and reading the world values is kept out of the measured time.
    state.PauseTiming();
    CFrame* parent = CFrame::Root();
    for (int i = 0; i < kFrames; ++i) {
      frames.push_back(std::make_unique<CFrame>(parent, C3DVector(1, 0, 0), CQuaternion(), 1));
      // With arg 1 the new frame becomes the next parent, which makes a chain; otherwise the
      // parent stays the root and the frames are siblings.
      if (state.range(0) == 1) parent = frames.back().get();
    }
    frames.back()->UpdateWorld();
    state.ResumeTiming();
    // The explicit resets fix the order from first to last, so in the chain each parent goes while
    // its child still exists. Leaving it to clear would rest on the vector's own order of
    // destruction.
    for (auto& f : frames) f.reset();
    // Removes the null pointers left by the resets, so the next pass starts from an empty vector.
    frames.clear();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_FrameTeardown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The viewport's corners are inclusive, so 0 to 639 and 0 to 479 describe a 640 x 480 screen.
// Settings not made here keep the camera's defaults.
CCamera ScreenCamera() {
  CCamera c;
  c.SetCenter(C2DVector(320, 240));
  c.SetViewport(CIntRect(0, 0, 639, 479));
  return c;
}

// A fixed scatter, the same on each run: x lies in -100 to 99, y in -80 to 79 and z in -20 to 279.
// Point 10 is (70, 30, -10). The first 20 of each 300 points have a negative z, so the clip tests
// meet both signs.
std::vector<C3DVector> Points(int n) {
  std::vector<C3DVector> p;
  for (int i = 0; i < n; ++i)
    p.emplace_back(float((i * 37) % 200 - 100), float((i * 91) % 160 - 80), float(i % 300) - 20);
  return p;
}

void BM_CameraClipCodePoint(benchmark::State& state) {
  const CCamera c = ScreenCamera();
  const std::vector<C3DVector> pts = Points(1024);
  for (auto _ : state)
    for (const C3DVector& p : pts) benchmark::DoNotOptimize(c.ClipCode(p));
  state.SetItemsProcessed(state.iterations() * int64_t(pts.size()));
}
BENCHMARK(BM_CameraClipCodePoint);

void BM_CameraClipCodeSphere(benchmark::State& state) {
  const CCamera c = ScreenCamera();
  const std::vector<C3DVector> pts = Points(1024);
  for (auto _ : state)
    for (const C3DVector& p : pts) benchmark::DoNotOptimize(c.ClipCodeSphere(p, 5.0f));
  state.SetItemsProcessed(state.iterations() * int64_t(pts.size()));
}
BENCHMARK(BM_CameraClipCodeSphere);

void BM_CameraClipCodeOrientedBox(benchmark::State& state) {
  CCamera c = ScreenCamera();
  CFrame f(CFrame::Root(), C3DVector(0, 0, 50), CQuaternion(C3DVector(1, 1, 0), 0.4f), 1.5f);
  // Computed once, before the loop, so the timing covers building the box and testing it but not
  // combining the two frames.
  const C3DTransform t = C3DTransform::FromFrames(c.Frame(), f, C3DTransform::kFull);
  const std::vector<C3DVector> pts = Points(1024);
  for (auto _ : state)
    for (const C3DVector& p : pts) {
      const COrientedBox b(p, C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 2, 3, 4);
      benchmark::DoNotOptimize(c.ClipCodeOrientedBox(t, b));
    }
  state.SetItemsProcessed(state.iterations() * int64_t(pts.size()));
}
BENCHMARK(BM_CameraClipCodeOrientedBox);

void BM_KeyTrackSample(benchmark::State& state) {
  DbAnimation a;
  // Keys stand two time units apart: four keys lie at 0, 2, 4 and 6. The sampling below runs on to
  // twice the count, here 8, so it also asks for times after the last key.
  for (uint32_t i = 0; i < uint32_t(state.range(0)); ++i) {
    a.linearPositionKeys.push_back({i * 2, C3DVector(float(i), 0, 0)});
    a.linearRotationKeys.push_back({i * 2, CQuaternion(C3DVector(0, 1, 0), 0.1f * float(i))});
    a.linearScaleKeys.push_back({i * 2, C3DVector(1, 1, 1)});
  }
  KeyTrack k;
  KeyTrack::BuildFromDb(a, k);
  CFrame f;
  float t = 0;
  const float end = float(state.range(0) * 2);
  for (auto _ : state) {
    KeyTrack::ApplyToFrame(k, t, f, 0);
    // The step is no divisor of the key spacing, so samples fall at changing places between keys;
    // with four keys, t starts over after 22 samples.
    t += 0.37f;
    if (t > end) t = 0;
  }
}
BENCHMARK(BM_KeyTrackSample)->Arg(4)->Arg(256);

void BM_SplineKeyTrackSample(benchmark::State& state) {
  DbAnimation a;
  for (uint32_t i = 0; i < 64; ++i) {
    // The empty braces leave fields of the key blank. ComputeTangents runs once the lists are
    // complete and before BuildFromDb reads them.
    a.positionKeys.push_back({i * 2, C3DVector(float(i), 0, 0), {}, {}, {0, 0, 0, 0.2f, 0.2f}});
    a.rotationKeys.push_back(
        {i * 2, CQuaternion(C3DVector(0, 1, 0), 0.1f * float(i)), {}, {}, 0, {}});
  }
  a.ComputeTangents();
  SplineKeyTrack k;
  SplineKeyTrack::BuildFromDb(a, k);
  CFrame f;
  float t = 0;
  for (auto _ : state) {
    SplineKeyTrack::ApplyToFrame(k, t, f, 0);
    t += 0.37f;
    // 128 is twice the 64 keys, two units past the last key at 126.
    if (t > 128) t = 0;
  }
}
BENCHMARK(BM_SplineKeyTrackSample);

// A scene of one large mesh and many small records.
std::string LargeDbFile() {
  // Starts from the sample scene and adds a mesh whose array sizes fit 20000 triangles: three
  // corners, normals, texture pairs and edge planes for each, and one face plane. The indices are
  // all 1, so the faces have no area; the mesh serves to load, not to be drawn.
  DbScene s = authoring::SampleDbScene();
  DbMesh& m = s.meshes["big"];
  for (int i = 0; i < 20000; ++i) m.vertices.emplace_back(float(i), 0, 0);
  m.faceIndices.assign(60000, 1);
  m.cornerNormals.assign(60000, C3DVector(0, 0, 1));
  m.texCoords0.assign(60000, DbPair{});
  m.facePlanes.assign(20000, C3DPlane());
  m.edgePlanes.assign(60000, C3DPlane());
  for (int i = 0; i < 300; ++i) {
    DbNode& n = s.nodes["node" + std::to_string(i)];
    n.name = "node" + std::to_string(i);
    // Each node after the first names node i / 2 as its parent, so a parent comes before its
    // children: node299 hangs from node149, and that from node74.
    n.parentName = i ? "node" + std::to_string(i / 2) : "";
  }
  return authoring::WriteDbFile(s);
}

void BM_DbLoad(benchmark::State& state) {
  const std::string bytes = LargeDbFile();
  for (auto _ : state) {
    // The stream copies the bytes, and the scene is destroyed at the end of the pass, so both
    // costs are part of the measured load.
    std::istringstream in(bytes);
    DbScene s;
    s.Load(in);
    benchmark::DoNotOptimize(s.meshes.size());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_DbLoad);

}  // namespace

// --- geometry toolbox ---

namespace {

struct Triangle {
  C3DVector a, b, c;
};

std::vector<Triangle> Triangles(int n) {
  std::vector<Triangle> t;
  for (int i = 0; i < n; ++i) {
    // x takes 17 values and y 13, so 221 positions occur before one repeats. The segment in
    // BM_SegmentTriangle is near (0.15, 0.1) at z = 5, so it hits some of these triangles and
    // misses others.
    const float x = float(i % 17) * 0.3f - 2, y = float(i % 13) * 0.25f - 1.5f;
    t.push_back({C3DVector(x, y, 5), C3DVector(x + 1, y, 5.2f), C3DVector(x, y + 1, 4.8f)});
  }
  return t;
}

void BM_SegmentTriangle(benchmark::State& state) {
  const std::vector<Triangle> tris = Triangles(256);
  const C3DVector o(0, 0, 0), e(0.3f, 0.2f, 10);
  for (auto _ : state)
    for (const Triangle& t : tris)
      benchmark::DoNotOptimize(IntersectSegmentTriangle(o, e, t.a, t.b, t.c, 3));
  state.SetItemsProcessed(state.iterations() * int64_t(tris.size()));
}
BENCHMARK(BM_SegmentTriangle);

// A mesh of n triangles: a grid of quads, planes included.
struct GridMesh {
  std::vector<C3DVector> positions;
  std::vector<uint16_t> corners;
  // One face plane for each triangle and three edge planes, stored in corner order: triangle i
  // owns edges 3 * i to 3 * i + 2.
  std::vector<C3DPlane> faces, edges;
  DbMesh db;

  explicit GridMesh(int triangles) {
    // Rounding down and adding one leaves room for the requested count: 256 triangles give a side
    // of 12, and 144 quads hold 288. Indices are 16 bits wide, so (side + 1) squared must not
    // exceed 65536; 65000 triangles need 182 * 182 = 33124 vertices.
    const int side = int(std::sqrt(float(triangles) / 2)) + 1;
    for (int y = 0; y <= side; ++y)
      for (int x = 0; x <= side; ++x)
        positions.emplace_back(float(x), float(y),
                               std::sin(float(x) * 0.3f) * std::cos(float(y) * 0.2f));
    for (int y = 0; y < side && int(corners.size()) < triangles * 3; ++y)
      for (int x = 0; x < side && int(corners.size()) < triangles * 3; ++x) {
        const uint16_t a = uint16_t(y * (side + 1) + x), b = uint16_t(a + 1),
                       c = uint16_t(a + side + 1), d = uint16_t(c + 1);
        // The quad is split along its diagonal from a to d, and both halves turn the same way, so
        // their normals have a positive z.
        const std::array<std::array<uint16_t, 3>, 2> quad = {{{a, b, d}, {a, d, c}}};
        for (const auto& t : quad) {
          // Stops between the halves of a quad when the requested count is odd.
          if (int(corners.size()) >= triangles * 3) break;
          corners.insert(corners.end(), t.begin(), t.end());
        }
      }
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
      const C3DVector v[3] = {positions[corners[i]], positions[corners[i + 1]],
                              positions[corners[i + 2]]};
      const C3DVector n = NormalizeVector(CrossProduct(v[1] - v[0], v[2] - v[0]));
      // The plane is stored as a normal and its dot product with a corner, so a point p of the
      // plane satisfies Dot(n, p) = offset.
      faces.emplace_back(n, C3DVector::Dot(n, v[0]));
      for (int k = 0; k < 3; ++k) {
        // The cross product of the normal and an edge points into the triangle, so inner points
        // lie on the positive side of the three planes. The modulo closes the outline: for k = 2
        // the edge runs from corner 2 back to corner 0.
        const C3DVector e = NormalizeVector(CrossProduct(n, v[(k + 1) % 3] - v[k]));
        edges.emplace_back(e, C3DVector::Dot(e, v[k]));
      }
    }
    // The DbMesh gets its own copies, for BuildMeshCollisionTree.
    db.vertices = positions;
    db.faceIndices = corners;
    db.faceCount = uint32_t(faces.size());
  }
  // The view points into this mesh's vectors and owns nothing, so the mesh has to outlive it and
  // stay unchanged.
  CollisionMeshView View() const {
    CollisionMeshView v;
    v.positions = positions.data();
    v.vertexCount = positions.size();
    v.corners = corners.data();
    v.facePlanes = faces.data();
    v.edgePlanes = edges.data();
    v.triangleCount = faces.size();
    return v;
  }
};

void BM_SphereMeshTriangle(benchmark::State& state) {
  const GridMesh mesh(256);
  const CollisionMeshView view = mesh.View();
  for (auto _ : state)
    for (uint16_t i = 0; i < view.triangleCount; ++i)
      benchmark::DoNotOptimize(
          SphereMeshTriangleContact(C3DVector(4, 4, 0.5f), 1.0f, view, i, 15, 0));
  state.SetItemsProcessed(state.iterations() * int64_t(view.triangleCount));
}
BENCHMARK(BM_SphereMeshTriangle);

void BM_SweptSphereMeshTriangle(benchmark::State& state) {
  const GridMesh mesh(256);
  const CollisionMeshView view = mesh.View();
  for (auto _ : state)
    for (uint16_t i = 0; i < view.triangleCount; ++i)
      benchmark::DoNotOptimize(
          SweptSphereMeshTriangle(C3DVector(4, 4, 3), C3DVector(4.5f, 4.2f, -2), 0.5f, view, i));
  state.SetItemsProcessed(state.iterations() * int64_t(view.triangleCount));
}
BENCHMARK(BM_SweptSphereMeshTriangle);

void BM_OrientedBoxesOverlap(benchmark::State& state) {
  C3DMatrix r;
  r.FromAxisAngle(C3DVector(1, 1, 0), 0.7f);
  const C3DVector a(1, 2, 3), b(2, 1, 0.5f);
  float x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OrientedBoxesOverlap(a, b, r, C3DVector(x, 1, 2)));
    // Changing the offset on each call keeps the work from being computed once and reused, and
    // takes the boxes from close together to well apart.
    x = x > 6 ? 0 : x + 0.01f;
  }
}
BENCHMARK(BM_OrientedBoxesOverlap);

void BM_SegmentOrientedBox(benchmark::State& state) {
  const COrientedBox box(C3DVector(1, 2, 3), C3DVector(1, 0, 0), C3DVector(0, 1, 0),
                         C3DVector(0, 0, 1), 2, 1, 0.5f);
  float x = -3;
  for (auto _ : state) {
    // At x = 0 the midpoint between the two points is (1, 2, 3), the position given to the box;
    // other values of x move the start sideways.
    benchmark::DoNotOptimize(TestSegmentOrientedBox(C3DVector(x, 0, 0), C3DVector(2, 4, 6), box));
    x = x > 3 ? -3 : x + 0.01f;
  }
}
BENCHMARK(BM_SegmentOrientedBox);

void BM_DistanceSegmentSegment(benchmark::State& state) {
  // s and t are handed over unset, as places for results. The first sweep of x starts at 0, later
  // ones at -3.
  float s, t, x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DistanceSegmentSegment({C3DVector(x, 0, 0), C3DVector(2, 1, 0)},
                                                    {C3DVector(0, 3, 1), C3DVector(1, -2, 0.5f)}, s,
                                                    t));
    x = x > 3 ? -3 : x + 0.01f;
  }
}
BENCHMARK(BM_DistanceSegmentSegment);

void BM_DistanceSegmentTriangle(benchmark::State& state) {
  // The triangle lies in the plane z = 0. As x goes from -2 to 6, the point (x, 1, 2) starts
  // beside it, is above it from 0 to 3 and then leaves past the long side, so different closest
  // features come up.
  const C3DTriangle tri{C3DVector(0, 0, 0), C3DVector(4, 0, 0), C3DVector(0, 4, 0)};
  float r, s, t, x = -2;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        DistanceSegmentTriangle({C3DVector(x, 1, 2), C3DVector(1, 1, -1)}, tri, r, s, t));
    x = x > 6 ? -2 : x + 0.01f;
  }
}
BENCHMARK(BM_DistanceSegmentTriangle);

void BM_ClosestPointsSegmentSegment(benchmark::State& state) {
  float x = -2;
  for (auto _ : state) {
    // Uses the same four vectors as BM_DistanceSegmentSegment, but passes them singly and gets its
    // result as the return value.
    benchmark::DoNotOptimize(ClosestPointsSegmentSegment(
        C3DVector(x, 0, 0), C3DVector(2, 1, 0), C3DVector(0, 3, 1), C3DVector(1, -2, 0.5f)));
    x = x > 3 ? -3 : x + 0.01f;
  }
}
BENCHMARK(BM_ClosestPointsSegmentSegment);

void BM_BuildMeshCollisionTree(benchmark::State& state) {
  const GridMesh mesh(int(state.range(0)));
  for (auto _ : state) {
    // A fresh pointer on each pass makes the build start from nothing; freeing the finished tree
    // is part of the measured time.
    std::unique_ptr<CollisionTreeNode> tree;
    BuildMeshCollisionTree(mesh.db, tree, 1);
    benchmark::DoNotOptimize(tree.get());
  }
}
BENCHMARK(BM_BuildMeshCollisionTree)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(65000)
    ->Unit(benchmark::kMillisecond);

void BM_RefitBoxTree(benchmark::State& state) {
  std::vector<CAxisBox> boxes;
  for (int i = 0; i < 4096; ++i) {
    // Boxes of side 0.5 stand on a 64 x 64 grid with gaps of 0.5, so none touch; box 130 is at (2,
    // 2).
    const C3DVector c(float(i % 64), float(i / 64), 0);
    boxes.emplace_back(c, c + C3DVector(0.5f, 0.5f, 0.5f));
  }
  std::unique_ptr<CollisionTreeNode> tree;
  BuildBoxTree(boxes.data(), uint32_t(boxes.size()), tree, 1);
  int i = 0;
  for (auto _ : state) {
    // One box grows a little on each pass and is never reset, so the refit meets a changed box
    // each time.
    boxes[size_t(i)].max.z += 0.001f;
    benchmark::DoNotOptimize(RefitBoxTree(boxes.data(), tree));
    // 97 and 4096 have no common factor, so the walk reaches every box before it repeats, and
    // neighbouring passes change boxes far apart: 0, 97, 194 and, after 4074, 75.
    i = (i + 97) % 4096;
  }
}
BENCHMARK(BM_RefitBoxTree);

// The hull of a mesh's vertices (a mesh of n faces has about n / 2 vertices).
void BM_ConvexHullOfMesh(benchmark::State& state) {
  const GridMesh mesh(int(state.range(0)));
  // The mesh is built once outside the loop; passing the hull's size to DoNotOptimize keeps the
  // result in use.
  for (auto _ : state) benchmark::DoNotOptimize(ConvexHullOfPoints(mesh.positions).size());
}
BENCHMARK(BM_ConvexHullOfMesh)->Arg(1000)->Arg(10000)->Arg(65000)->Unit(benchmark::kMillisecond);

}  // namespace
