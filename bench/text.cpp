// Interface text: laying a paragraph out and drawing it through the font manager, beside the
// text device's bare extent and drawing of the same bytes; the cost of switching fonts in a
// double-byte code page (the ABC table of 65536 codes is filled again at each change).
// bench-libs: uitext display image host platform
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "display/DirectDrawSurface.h"
#include "display/DirectX.h"
#include "host/Display.h"
#include "host/MemoryDisplay.h"
#include "ui/FontManager.h"
#include "ui/GameFonts.h"
#include "ui/RectList.h"

using namespace Vorngen;

namespace {

const char* kParagraph =
    "Au fond du jardin, derriere le vieux puits, une porte basse donnait sur un escalier de "
    "pierre. Personne ne se souvenait de l'avoir vue ouverte : les cles avaient disparu avec le "
    "dernier jardinier, et la mousse avait recouvert la serrure. Ce soir-la pourtant, une lueur "
    "passait sous le battant, et l'on entendait, tres loin, comme le bruit d'une horloge.\r\n"
    "Il fallait descendre.";

struct Bench {
  Bench() {
    host::SetDisplay(std::make_unique<host::CMemoryDisplay>());
    for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it)
      if (it->name == "display") CDirectDraw::Driver(*it);
    surface = std::make_unique<CDirectDrawSurface>(640, 480, CPixelFormat(kFormatX8R8G8B8), 2);
  }
  std::unique_ptr<CDirectDrawSurface> surface;
  CFontManager fonts{[](int& w, int& h) { w = 640, h = 480; }};
};

Bench& Shared(int charset) {
  static Bench ansi, japanese;
  Bench& b = charset ? japanese : ansi;
  if (b.fonts.GetFontCount() == 0) b.fonts.Create(kGameFontCount, kGameFonts, charset);
  return b;
}

void BM_LayoutLines(benchmark::State& state) {
  Bench& b = Shared(0);
  CRectList lines;
  for (auto _ : state) {
    lines.Clear();
    benchmark::DoNotOptimize(
        b.fonts.LayoutLines(300, b.surface.get(), kParagraph, 0, 4, 0, false, &lines));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::strlen(kParagraph)));
}
BENCHMARK(BM_LayoutLines);

// Reference: one extent of the whole text on the device.
void BM_ExtentReference(benchmark::State& state) {
  Bench& b = Shared(0);
  HDC dc = b.surface->GetDC();
  dc->text.SelectFont(b.fonts.GetFont(0));
  const int length = static_cast<int>(std::strlen(kParagraph));
  for (auto _ : state) {
    int cx = 0, cy = 0;
    dc->text.GetTextExtent(kParagraph, length, cx, cy);
    benchmark::DoNotOptimize(cx);
  }
  b.surface->ReleaseDC(dc);
  state.SetBytesProcessed(state.iterations() * length);
}
BENCHMARK(BM_ExtentReference);

void BM_DrawText(benchmark::State& state) {
  Bench& b = Shared(0);
  const CColor white(0xFFFFFFFF);
  for (auto _ : state)
    b.fonts.DrawText(b.surface.get(), kParagraph, 0, &white, 10, 10, 300, 400, 4, 0, false);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::strlen(kParagraph)));
}
BENCHMARK(BM_DrawText);

// Reference: the device draws the same bytes as one run (clipped at the surface's edge).
void BM_ExtTextOutReference(benchmark::State& state) {
  Bench& b = Shared(0);
  HDC dc = b.surface->GetDC();
  dc->text.SelectFont(b.fonts.GetFont(0));
  dc->text.SetBkMode(host::kTransparent);
  const int length = static_cast<int>(std::strlen(kParagraph));
  for (auto _ : state) dc->text.ExtTextOut(10, 10, 0, kParagraph, length, nullptr);
  b.surface->ReleaseDC(dc);
  state.SetBytesProcessed(state.iterations() * length);
}
BENCHMARK(BM_ExtTextOutReference);

// Two fonts drawn in turn in Shift-JIS, as an interface with a title and a body does.
void BM_DrawTextSwitchingJapaneseFonts(benchmark::State& state) {
  Bench& b = Shared(128);
  const std::string text = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8e\x9a\x82\xc5\x82\xb7";
  const CColor white(0xFFFFFFFF);
  uint8_t font = 0;
  for (auto _ : state) {
    b.fonts.DrawText(b.surface.get(), text.c_str(), font, &white, 10, 10, 300, 400, 4, 0, false);
    font ^= 1;
  }
}
BENCHMARK(BM_DrawTextSwitchingJapaneseFonts);

}  // namespace
