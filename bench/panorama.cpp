// Panorama benchmarks: a full-screen warp of the generated cube at 640x480x16, 1024x768x32 and
// 1280x1024x32 for each processor family, and for the detected family in each form of its
// copy runs, beside a memcpy of the frame; the load of a JP6
// file's six faces beside host::DecodeJpegBgr24 of the same six JPEG streams.
// bench-libs: panorama authoring core image host
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "authoring/Jp6Writer.h"
#include "core/files/FileManager.h"
#include "host/Jpeg.h"
#include "image/MipImage.h"
#include "image/RowConverters.h"
#include "panorama/Jp6Loader.h"
#include "panorama/WarpCube.h"
#include "panorama/warp/WarpRenderer.h"
#include "render3d/Camera.h"

using namespace Vorngen;

namespace {

struct Screen {
  int width, height, bits;
};
constexpr Screen kScreens[] = {{640, 480, 16}, {1024, 768, 32}, {1280, 1024, 32}};
constexpr uint32_t kKinds[] = {kWarpPlain, kWarpPentium, kWarpPentiumMmx, kWarpPentiumII,
                               kWarpK63D,  kWarpAthlon,  kWarpPentium4};

// Faces of 768 pixels in the screen's format, made once per format.
struct Faces {
  CMipImage images[6];
  CImage* table[6];
  explicit Faces(int bits) {
    for (int k = 0; k < 6; ++k) {
      const std::vector<uint8_t> pixels = authoring::CubeFacePixels(k, 768);
      images[k].Create(768, 768, CPixelFormat(bits == 16 ? kFormatR5G6B5 : kFormatA8R8G8B8),
                       768 + 32);
      images[k].Lock(0);
      if (bits == 16)
        Convert24To565Dither(pixels.data(), reinterpret_cast<uint16_t*>(images[k].pixels), 768, 768,
                             images[k].pitch);
      else
        Convert24To32(pixels.data(), reinterpret_cast<uint32_t*>(images[k].pixels), 768, 768,
                      images[k].pitch);
      images[k].Unlock();
      table[k] = &images[k];
    }
  }
};

Faces& FacesOf(int bits) {
  static Faces f16(16), f32(32);
  return bits == 16 ? f16 : f32;
}

// A view across a cube edge and corner, so that three faces share the screen.
void DrawView(benchmark::State& state, const Screen& s, WarpRenderer& renderer) {
  Faces& faces = FacesOf(s.bits);
  CMipImage target(s.width, s.height, CPixelFormat(s.bits == 16 ? kFormatR5G6B5 : kFormatX8R8G8B8));
  CCamera camera;
  camera.SetCenter(C2DVector(s.width * 0.5f, s.height * 0.5f));
  camera.SetViewport(CIntRect(0, 0, s.width - 1, s.height - 1));
  camera.SetFov(76.0f * 3.1415927f / 180.0f, s.width, s.height, s.width, s.height);
  camera.Frame().SetOrientation(CFrame::Root(), CQuaternion(C3DVector(0, 1, 0), 0.7f) *
                                                    CQuaternion(C3DVector(1, 0, 0), 0.3f));
  WarpCube cube;
  const CIntRect clip(0, 0, s.width - 1, s.height - 1);
  for (auto _ : state) {
    DrawCubeFrame(cube, renderer, camera, faces.table, target, clip);
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(s.width) + "x" + std::to_string(s.height) + "x" +
                 std::to_string(s.bits) + " " + TheSpanContext().pszVariantName);
}

void BM_Warp(benchmark::State& state) {
  WarpRenderer renderer(kKinds[state.range(1)]);
  DrawView(state, kScreens[state.range(0)], renderer);
}
BENCHMARK(BM_Warp)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4, 5, 6}})->Unit(benchmark::kMillisecond);

// The family this processor picks, with each form of the word families' copy runs (0 plain,
// 1 SSE2).
void BM_WarpDetectedFamilyRowForm(benchmark::State& state) {
  WarpRenderer renderer;
  renderer.SetRowForm(static_cast<int>(state.range(1)));
  DrawView(state, kScreens[state.range(0)], renderer);
}
BENCHMARK(BM_WarpDetectedFamilyRowForm)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The reference: one memcpy of the frame.
void BM_WarpFrameMemcpy(benchmark::State& state) {
  const Screen& s = kScreens[state.range(0)];
  const size_t bytes = size_t(s.width) * s.height * s.bits / 8;
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetLabel(std::to_string(s.width) + "x" + std::to_string(s.height) + "x" +
                 std::to_string(s.bits));
}
BENCHMARK(BM_WarpFrameMemcpy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A data root holding a JP6 file of the generated cube with 768-pixel faces.
struct LoadFixture {
  std::string root;
  CFileManager files;
  authoring::Jp6Fixture fixture = authoring::CubeFixture(768);
  LoadFixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ombra-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern;
    std::filesystem::create_directories(root + "/CMN/CMN");
    const std::string bytes = authoring::BuildJp6(fixture);
    FILE* f = std::fopen((root + "/CMN/CMN/cube.jp6").c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    files.SetRoot(root.c_str());
    files.SetMediaCallback([](int, void*) { return false; }, nullptr);
    files.AddFile("cube.jp6", kLocationHardDisk, false);
  }
  ~LoadFixture() { std::filesystem::remove_all(root); }
};

void BM_PanoramaLoad(benchmark::State& state) {
  static LoadFixture fixture;
  CMipImage face(768, 768, CPixelFormat(kFormatR8G8B8));
  face.Lock(0);
  for (auto _ : state) {
    CJP6Loader loader(fixture.files);
    loader.CheckVersion("v2.00.00");
    if (!loader.Open("cube.jp6")) state.SkipWithError("open failed");
    for (int k = 0; k < 6; ++k) loader.ReadFace(face);
    loader.Close();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PanoramaLoad)->Unit(benchmark::kMillisecond);

// The reference: the six JPEG streams decoded from memory.
void BM_PanoramaLoadDecodeJpeg(benchmark::State& state) {
  static LoadFixture fixture;
  std::vector<uint8_t> out;
  for (auto _ : state) {
    for (int k = 0; k < 6; ++k) {
      const std::vector<uint8_t>& jpeg = fixture.fixture.faces[k].jpeg;
      int w = 0, h = 0;
      host::DecodeJpegBgr24(jpeg.data(), jpeg.size(), w, h, out);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PanoramaLoadDecodeJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
