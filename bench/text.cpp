// Interface text: laying a paragraph out and drawing it through the font manager, beside the
// text device's bare extent of the same bytes and its drawing of the same lines; the cost of
// switching fonts in a double-byte code page; and a 20-line justified paragraph laid out and
// drawn each frame on a 1024x768 screen at 16 and 32 bits as a share of a 60 Hz frame (layout
// alone, warm and cold glyph caches), beside a copy of the frame; the rectangles of 400 links in
// a 4000-word text, beside the same text laid out without links.
// bench-libs: text display image host platform
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "display/DirectDrawSurface.h"
#include "display/DirectX.h"
#include "host/Display.h"
#include "host/MemoryDisplay.h"
#include "text/FontManager.h"
#include "text/GameFonts.h"
#include "text/RectList.h"

using namespace Vorngen;

namespace {

const char* kParagraph =
    "Au fond du jardin, derriere le vieux puits, une porte basse donnait sur un escalier de "
    "pierre. Personne ne se souvenait de l'avoir vue ouverte : les cles avaient disparu avec le "
    "dernier jardinier, et la mousse avait recouvert la serrure. Ce soir-la pourtant, une lueur "
    "passait sous le battant, et l'on entendait, tres loin, comme le bruit d'une horloge.\r\n"
    "Il fallait descendre.";

// One memory display and its driver for every surface of the program.
void InstallDisplay() {
  static const bool installed = [] {
    host::SetDisplay(std::make_unique<host::CMemoryDisplay>());
    for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it)
      if (it->name == "display") CDirectDraw::Driver(*it);
    return true;
  }();
  (void)installed;
}

struct Bench {
  Bench() {
    InstallDisplay();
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

constexpr int kDrawX = 10, kDrawY = 10, kDrawWidth = 300;

// The paragraph's lines as DrawText lays them out (positions from the text's corner).
CRectList ParagraphLines(Bench& b) {
  CRectList lines;
  b.fonts.LayoutLines(kDrawWidth, b.surface.get(), kParagraph, 0, 4, 0, false, &lines);
  return lines;
}

void BM_DrawText(benchmark::State& state) {
  Bench& b = Shared(0);
  const unsigned lines = ParagraphLines(b).GetCount();
  const CColor white(0xFFFFFFFF);
  for (auto _ : state)
    b.fonts.DrawText(b.surface.get(), kParagraph, 0, &white, kDrawX, kDrawY, kDrawWidth, 400, 4, 0,
                     false);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::strlen(kParagraph)));
  state.SetLabel("DrawText: lays the paragraph out in " + std::to_string(lines) +
                 " lines 300 px wide and draws them");
}
BENCHMARK(BM_DrawText);

// Reference: the device draws the same lines at the same places, the bytes of each line (its
// trailing spaces and line break left out) as one run; the lines are laid out before timing.
void BM_ExtTextOutReference(benchmark::State& state) {
  Bench& b = Shared(0);
  const CRectList lines = ParagraphLines(b);
  struct Run {
    int x, y, start, length;
  };
  std::vector<Run> runs;
  const int length = static_cast<int>(std::strlen(kParagraph));
  for (unsigned i = 0; i < lines.GetCount(); ++i) {
    RECT r;
    int start = 0, end = length;
    lines.GetRect(i, &r);
    lines.GetValue(i, &start);
    if (i + 1 < lines.GetCount()) lines.GetValue(i + 1, &end);
    while (end > start && std::strchr(" \r\n", kParagraph[end - 1])) --end;
    runs.push_back({kDrawX + r.left, kDrawY + r.top, start, end - start});
  }
  HDC dc = b.surface->GetDC();
  dc->text.SelectFont(b.fonts.GetFont(0));
  dc->text.SetBkMode(host::kTransparent);
  for (auto _ : state)
    for (const Run& run : runs)
      dc->text.ExtTextOut(run.x, run.y, 0, kParagraph + run.start, run.length, nullptr);
  b.surface->ReleaseDC(dc);
  state.SetBytesProcessed(state.iterations() * length);
  state.SetLabel("ref: the same " + std::to_string(runs.size()) +
                 " lines, one ExtTextOut each (laid out before timing)");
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

// ---- a justified paragraph per frame on 1024x768 ----

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kParagraphWidth = 900, kParagraphLines = 20;
constexpr double kFrameSeconds = 1.0 / 60;

const char* const kWords[] = {
    "Au",      "fond",     "du",        "jardin,", "derriere",  "le",      "vieux",     "puits,",
    "une",     "porte",    "basse",     "donnait", "sur",       "un",      "escalier",  "de",
    "pierre.", "Personne", "ne",        "se",      "souvenait", "l'avoir", "vue",       "ouverte :",
    "les",     "cles",     "avaient",   "disparu", "avec",      "dernier", "jardinier", "et",
    "la",      "mousse",   "recouvert", "serrure."};

struct Frame {
  explicit Frame(int bits) {
    InstallDisplay();
    surface = std::make_unique<CDirectDrawSurface>(
        kScreenWidth, kScreenHeight, CPixelFormat(bits == 16 ? kFormatR5G6B5 : kFormatX8R8G8B8), 2);
    fonts.Create(kGameFontCount, kGameFonts, 0);
    // Words are added while the paragraph holds no more than 20 lines at the first font.
    for (size_t i = 0;; ++i) {
      const std::string longer =
          paragraph + (paragraph.empty() ? "" : " ") + kWords[i % std::size(kWords)];
      fonts.LayoutLines(kParagraphWidth, surface.get(), longer.c_str(), 0, kJustifyFull, 0, false,
                        nullptr);
      if (fonts.lineCount > kParagraphLines) break;
      paragraph = longer;
    }
    fonts.LayoutLines(kParagraphWidth, surface.get(), paragraph.c_str(), 0, kJustifyFull, 0, false,
                      nullptr);
    lineCount = fonts.lineCount;
  }
  // Lays the paragraph out into its lines and draws it, as a text item does each frame.
  void LayOutAndDraw() {
    lines.Clear();
    fonts.LayoutLines(kParagraphWidth, surface.get(), paragraph.c_str(), 0, kJustifyFull, 0, false,
                      &lines);
    const CColor white(0xFFFFFFFF);
    fonts.lineList = &lines;
    fonts.DrawText(surface.get(), paragraph.c_str(), 0, &white, 60, 200, kParagraphWidth, 400,
                   kJustifyFull, 0, false);
    fonts.lineList = nullptr;
  }

  std::unique_ptr<CDirectDrawSurface> surface;
  CFontManager fonts{[](int& w, int& h) { w = kScreenWidth, h = kScreenHeight; }};
  std::string paragraph;
  int lineCount = 0;
  CRectList lines;
};

Frame& SharedFrame(int bits) {
  static Frame frame16(16), frame32(32);
  return bits == 16 ? frame16 : frame32;
}

// Times body (the frame's work) in every iteration, before (not timed) running setup, and
// reports the average as a percentage of a 60 Hz frame.
template <class Body, class Setup>
void PerFrame(benchmark::State& state, Body body, Setup setup) {
  std::chrono::steady_clock::duration spent{};
  for (auto _ : state) {
    state.PauseTiming();
    setup();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    body();
    spent += std::chrono::steady_clock::now() - start;
  }
  const double seconds = std::chrono::duration<double>(spent).count();
  state.counters["frame_percent"] = 100.0 * seconds / double(state.iterations()) / kFrameSeconds;
}
template <class Body>
void PerFrame(benchmark::State& state, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["frame_percent"] = 100.0 * seconds / double(state.iterations()) / kFrameSeconds;
}

void BM_JustifiedParagraphFrame(benchmark::State& state) {
  Frame& f = SharedFrame(static_cast<int>(state.range(0)));
  if (f.lineCount != kParagraphLines) state.SkipWithError("the paragraph is not 20 lines");
  PerFrame(state, [&] { f.LayOutAndDraw(); });
}
BENCHMARK(BM_JustifiedParagraphFrame)->Arg(16)->Arg(32)->UseRealTime();

void BM_JustifiedParagraphLayoutOnly(benchmark::State& state) {
  Frame& f = SharedFrame(static_cast<int>(state.range(0)));
  PerFrame(state, [&] {
    f.lines.Clear();
    f.fonts.LayoutLines(kParagraphWidth, f.surface.get(), f.paragraph.c_str(), 0, kJustifyFull, 0,
                        false, &f.lines);
  });
}
BENCHMARK(BM_JustifiedParagraphLayoutOnly)->Arg(32)->UseRealTime();

// Each frame with fonts made just before it (not timed): every glyph is rendered and the width
// table made again.
void BM_JustifiedParagraphColdGlyphCache(benchmark::State& state) {
  Frame& f = SharedFrame(static_cast<int>(state.range(0)));
  PerFrame(
      state, [&] { f.LayOutAndDraw(); },
      [&] {
        f.fonts.DeleteFonts();
        f.fonts.Create(kGameFontCount, kGameFonts, 0);
      });
}
BENCHMARK(BM_JustifiedParagraphColdGlyphCache)->Arg(16)->Arg(32)->UseRealTime();

// Reference: one copy of the whole 1024x768 frame at that depth.
void BM_FrameCopyReference(benchmark::State& state) {
  const size_t bytes = size_t{kScreenWidth} * kScreenHeight * (state.range(0) / 8);
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  PerFrame(state, [&] {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_FrameCopyReference)->Arg(16)->Arg(32)->UseRealTime();

// ---- a long text with links: the link rectangles beside the same layout without them ----

// 4000 words; with links, every tenth word is one.
struct LinkedText {
  LinkedText() {
    for (int i = 0; i < 4000; ++i) {
      if (i) text += ' ';
      if (i % 10 == 3) starts.push_back(text.size());
      text += kWords[static_cast<size_t>(i) % std::size(kWords)];
    }
  }
  std::string text;
  std::vector<size_t> starts;
};

void BM_LongTextZoneRects(benchmark::State& state) {
  Bench& b = Shared(0);
  static const LinkedText linked;
  const bool links = state.range(0) != 0;
  std::vector<TextZone> zones;
  for (auto _ : state) {
    CFontManager::ClearZones(zones);
    zones.resize(links ? linked.starts.size() : 0);
    for (size_t i = 0; i < zones.size(); ++i) {
      zones[i].text = linked.text.c_str() + linked.starts[i];
      zones[i].length = 4;
      zones[i].value = static_cast<int>(i);
    }
    int rect[4] = {0, 0, 600, 1 << 20};  // tall enough for every line
    benchmark::DoNotOptimize(b.fonts.ComputeZoneRects(rect, b.surface.get(), linked.text.c_str(),
                                                      zones, 0, 4, 0, false));
  }
  state.SetLabel(links ? "400 links" : "reference: no links");
}
BENCHMARK(BM_LongTextZoneRects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
