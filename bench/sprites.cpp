// Sprite library benchmarks: a 128x128 SPR frame drawn opaque and translucent into 640x480x16
// and 1024x768x32 surfaces (argument 0 and 1; the frame stays decoded in the library's cache
// after the first draw, as in the game), beside a keyed BlitImageRect and a memcpy of the same
// bytes between page-aligned buffers; SPW face painting with the decoded-face cache warm and
// flushed before each draw.
// Counter "frames": frames drawn per second (k/s: per millisecond).
// bench-libs: sprite authoring image
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "FormsAndReferences.h"
#include "authoring/SpriteWriter.h"
#include "image/BlitRect.h"
#include "image/MipImage.h"
#include "sprite/Spr.h"

using namespace Vorngen;

namespace {

constexpr int kSide = 128;

struct Screen {
  int width, height, bytes;
  SprFormat format;
  int imageFormat;
};
constexpr Screen kScreens[] = {{640, 480, 2, {0, 11, 3, 5, 2, 0, 3}, kFormatR5G6B5},
                               {1024, 768, 4, {2, 16, 0, 8, 0, 0, 0}, kFormatX8R8G8B8}};

struct Memory {
  std::string file;
  size_t at = 0;
};
uint32_t Open(const char*, void* c) {
  static_cast<Memory*>(c)->at = 0;
  return 1;
}
int32_t Read(uint32_t, void* buffer, int32_t size, void* c) {
  auto* m = static_cast<Memory*>(c);
  const size_t n = std::min(m->file.size() - m->at, static_cast<size_t>(size));
  m->file.copy(static_cast<char*>(buffer), n, m->at);
  m->at += n;
  return static_cast<int32_t>(n);
}
void Close(uint32_t, void*) {}

// A loaded 128x128 frame (SPR) or face 0 zone (SPW) of the test pattern, the library started
// for the screen's format.
std::vector<uint8_t> LoadSprite(const Screen& screen, bool spw) {
  static Memory memory;
  Spr_Init(kSprLibVersion, &screen.format, 0);
  Spr_FileFonction(&Open, &Read, &Close, &memory);
  const authoring::SpritePicture picture = authoring::PatternPicture(kSide, kSide, 1);
  if (spw) {
    authoring::SpwFixture f;
    f.frames.resize(1);
    f.frames[0].faces[0] = {100, 100, picture};
    memory.file = authoring::BuildSpw(f);
  } else {
    authoring::SprFixture f;
    f.frames.push_back({picture, 0, 0});
    memory.file = authoring::BuildSpr(f);
  }
  std::vector<uint8_t> data(memory.file.size());
  const int32_t size = static_cast<int32_t>(data.size());
  if ((spw ? Spw_Load("s", data.data(), size) : Spr_Load("s", data.data(), size)) != 0)
    data.clear();
  return data;
}

// Frames per second: "k/s" reads as frames per millisecond.
void FramesPerMs(benchmark::State& state) {
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SprAff(benchmark::State& state) {
  const Screen& screen = kScreens[state.range(0)];
  std::vector<uint8_t> sprite = LoadSprite(screen, false);
  std::vector<uint32_t> pixels(static_cast<size_t>(screen.width) * screen.height);
  const SprSurface surface{pixels.data(), screen.width, 0, screen.height, 0, screen.width};
  for (auto _ : state) {
    Spr_Aff(sprite.data(), &surface, 200, 150, 0);
    benchmark::ClobberMemory();
  }
  FramesPerMs(state);
  Spr_Release();
}

void BM_SprAffTrs(benchmark::State& state) {
  const Screen& screen = kScreens[state.range(0)];
  std::vector<uint8_t> sprite = LoadSprite(screen, false);
  std::vector<uint32_t> pixels(static_cast<size_t>(screen.width) * screen.height, 0x12345678);
  const SprSurface surface{pixels.data(), screen.width, 0, screen.height, 0, screen.width};
  for (auto _ : state) {
    Spr_AffTrs(sprite.data(), &surface, 200, 150, 0, 15);
    benchmark::ClobberMemory();
  }
  FramesPerMs(state);
  Spr_Release();
}

// The reference: a keyed rectangle copy of the same 128x128 area between images of the format.
void BM_BlitImageRect128(benchmark::State& state) {
  const Screen& screen = kScreens[state.range(0)];
  CMipImage target(screen.width, screen.height, CPixelFormat(screen.imageFormat));
  CMipImage source(kSide, kSide, CPixelFormat(screen.imageFormat));
  std::memset(source.pixels, 0x5A, static_cast<size_t>(kSide) * kSide * screen.bytes);
  const CIntRect to(200, 150, 200 + kSide - 1, 150 + kSide - 1), from(0, 0, kSide - 1, kSide - 1);
  for (auto _ : state) {
    BlitImageRect(target, to, source, from, CColor(0));
    benchmark::ClobberMemory();
  }
  FramesPerMs(state);
}

void BM_Memcpy128(benchmark::State& state) {
  benchsupport::Memcpy(state, static_cast<size_t>(kSide) * kSide * kScreens[state.range(0)].bytes);
  FramesPerMs(state);
}

// Face 0 of an SPW into a 512x512 face image of the screen's format.
void SpwFace(benchmark::State& state, bool flush) {
  const Screen& screen = kScreens[state.range(0)];
  std::vector<uint8_t> sprite = LoadSprite(screen, true);
  std::vector<uint32_t> face(512 * 512);
  const SprSurface surface{face.data(), 512, 0, 512, 0, 512};
  Spw_Aff(sprite.data(), &surface, 0, 0);
  for (auto _ : state) {
    if (flush) Spw_FlushComp();
    Spw_Aff(sprite.data(), &surface, 0, 0);
    benchmark::ClobberMemory();
  }
  FramesPerMs(state);
  Spr_Release();
}
void BM_SpwAffWarm(benchmark::State& state) { SpwFace(state, false); }
void BM_SpwAffFlushed(benchmark::State& state) { SpwFace(state, true); }

}  // namespace

BENCHMARK(BM_SprAff)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SprAffTrs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlitImageRect128)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy128)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpwAffWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpwAffFlushed)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
