// 3D foundations and toolbox: frame updates, clip codes, key tracks, ".db" loading, geometry.
// bench-libs: render3d authoring platform host
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <vector>

#include "authoring/DbFileWriter.h"
#include "render3d/Camera.h"
#include "render3d/DbScene.h"
#include "render3d/KeyTrack.h"

using namespace Vorngen;

namespace {

// A chain of n frames; the top one moves every iteration, the bottom one is brought up to date.
void BM_FrameUpdateDeep(benchmark::State& state) {
  std::vector<std::unique_ptr<CFrame>> chain;
  CFrame* parent = CFrame::Root();
  for (int i = 0; i < state.range(0); ++i) {
    chain.push_back(std::make_unique<CFrame>(parent, C3DVector(1, 0, 0),
                                             CQuaternion(C3DVector(0, 1, 0), 0.01f), 1.001f));
    parent = chain.back().get();
  }
  for (auto _ : state) {
    chain.front()->Move(CFrame::Root(), C3DVector(0, 0, 0.001f));
    chain.back()->UpdateWorld();
    benchmark::DoNotOptimize(chain.back()->WorldPosition());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameUpdateDeep)->Arg(8)->Arg(64)->Arg(512);

// One parent with n children; the parent moves, every child is brought up to date.
void BM_FrameUpdateWide(benchmark::State& state) {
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

CCamera ScreenCamera() {
  CCamera c;
  c.SetCenter(C2DVector(320, 240));
  c.SetViewport(CIntRect(0, 0, 639, 479));
  return c;
}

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
    t += 0.37f;
    if (t > end) t = 0;
  }
}
BENCHMARK(BM_KeyTrackSample)->Arg(4)->Arg(256);

void BM_SplineKeyTrackSample(benchmark::State& state) {
  DbAnimation a;
  for (uint32_t i = 0; i < 64; ++i) {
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
    if (t > 128) t = 0;
  }
}
BENCHMARK(BM_SplineKeyTrackSample);

// A scene of one large mesh and many small records.
std::string LargeDbFile() {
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
    n.parentName = i ? "node" + std::to_string(i / 2) : "";
  }
  return authoring::WriteDbFile(s);
}

void BM_DbLoad(benchmark::State& state) {
  const std::string bytes = LargeDbFile();
  for (auto _ : state) {
    std::istringstream in(bytes);
    DbScene s;
    s.Load(in);
    benchmark::DoNotOptimize(s.meshes.size());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}
BENCHMARK(BM_DbLoad);

}  // namespace
