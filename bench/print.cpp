// Printing paths: JPEG decoding to B,G,R rows, cutting a long card body into pages, card fonts.
// bench-libs: core host
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/print/PrintManager.h"
#include "host/Jpeg.h"

namespace {

std::vector<uint8_t> Picture(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7) ^ (i >> 9));
  std::vector<uint8_t> jpeg;
  host::EncodeJpegBgr24(pixels.data(), width, height, 0, 85, jpeg);
  return jpeg;
}

void BM_DecodeJpegBgr24(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  std::vector<uint8_t> jpeg = Picture(side, side);
  std::vector<uint8_t> out;
  int w = 0;
  int h = 0;
  for (auto _ : state) {
    host::DecodeJpegBgr24(jpeg.data(), jpeg.size(), w, h, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{side} * side * 3);
}
BENCHMARK(BM_DecodeJpegBgr24)->Arg(256)->Arg(1024);

// A body of ten full pages cut the way a card job cuts it.
void BM_FitTenPages(benchmark::State& state) {
  host::CPrintSpooler spooler;
  host::CPrintDevice dc(spooler, "", {});
  auto font = host::CPrintFont::Create("Arial", dc.Height() * 20 / 1000, 400);
  std::string body;
  for (int i = 0; body.size() < 30000; ++i) body += "mot" + std::to_string(i) + " et encore ";
  const int mx = dc.Width() * 20 / 1000;
  const int my = dc.Height() * 20 / 1000;
  const host::PrintRect area{mx, my, dc.Width() - mx, dc.Height() - my};
  for (auto _ : state) {
    std::string_view remaining = body;
    for (int page = 0; page < Vorngen::CPrintManager::kMaxBodyPages && !remaining.empty(); ++page) {
      size_t length = 0;
      size_t rest = 0;
      Vorngen::CPrintManager::FitText(remaining, dc, area, font.get(), length, rest);
      remaining =
          rest == Vorngen::CPrintManager::kNoRest ? std::string_view() : remaining.substr(rest);
    }
    benchmark::DoNotOptimize(remaining.data());
  }
}
BENCHMARK(BM_FitTenPages)->Unit(benchmark::kMillisecond);

// The six fonts a card job sets up for each card.
void BM_CardFonts(benchmark::State& state) {
  for (auto _ : state) {
    for (int height : {126, 98, 91, 70, 49, 49}) {
      auto font = host::CPrintFont::Create("Arial", height, 400);
      benchmark::DoNotOptimize(font.get());
    }
  }
}
BENCHMARK(BM_CardFonts)->Unit(benchmark::kMicrosecond);

}  // namespace
