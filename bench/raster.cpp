// Software rasteriser benchmarks: nanoseconds per pixel of single spans next to a memcpy of the
// same target bytes, and textured depth-tested triangles next to the same triangles drawn by
// Mesa's llvmpipe (one thread and default threads) and softpipe in an offscreen EGL context.
// Without an EGL context the Mesa rows are skipped. Triangle rows on both sides are wall time and
// clear the depth buffer (to 0, the far value of the GEQUAL test) before each batch; neither
// clears the colour.
// bench-libs: raster host EGL OpenGL
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GlDraw.h"
#include "OffscreenGl.h"
#include "image/MipImage.h"
#include "raster/PaletteTexture.h"
#include "raster/Rasterizer.h"
#include "raster/RoundingGuard.h"
#include "raster/Truncate.h"
#include "raster/WorkingStore.h"
#include "raster/k63d/SpanStateK63D.h"

using namespace Vorngen;

namespace {

// One size serves both sides of the triangle comparison: the Scene images, the depth clears, the
// line wrap of the spans, the layout of Batch and the GL target all take it from here.
constexpr int kWidth = 640, kHeight = 480;

// Exact match by a linear walk of SpanTable. A name the table lacks ends the whole run through
// abort, so a misspelt row can't be timed as something else. Callers look the row up before their
// timed loop.
const SpanVariant& Row(const char* name) {
  for (const SpanVariant& row : SpanTable)
    if (std::strcmp(row.name, name) == 0) return row;
  std::abort();
}

// Target, depth image and textures bound to a Rasterizer of its own context.
struct Scene {
  // The member initialisers have built the images before this body runs, so the pointers handed to
  // the rasteriser refer to finished objects.
  Scene() {
    rasterizer.SetProcessorKind(FeaturesForProcessorKind(kProcessorPlainC));
    rasterizer.SetClipRect(CIntRect(0, 0, kWidth - 1, kHeight - 1));
    rasterizer.SetTarget(&target);
    rasterizer.SetZBuffer(&depth);
    rasterizer.SetShadeColor(C3DColor(0.5f, 0.75f, 0.25f, 0));
    // The product wraps modulo 2^32 and the cast keeps its bits 7 to 22, a scattered but
    // repeatable pattern: texel 1 is 2654435761 >> 7 = 20737779, stored as 28403. BuildPipeline
    // uses the same formula, so the GL texture gets the same texels.
    for (uint32_t i = 0; i < 64 * 64; ++i) {
      reinterpret_cast<uint16_t*>(texture16.pixels)[i] =
          static_cast<uint16_t>(i * 2654435761u >> 7);
      // The 4096 steps pass over the 256 colours 16 times, so entry k keeps the value of the last
      // pass, i = 3840 + k. The product can exceed 24 bits, but the OR holds the top byte at 0xFF.
      texture8Colors[i % 256] = CColor(0xFF000000 | i * 40503u);
    }
    texture8.Create(64, 64, texture8Colors, 256);
    // Seven is odd, so 256 consecutive texels use every palette index once; texel 37 gets 259 mod
    // 256 = 3.
    for (uint32_t i = 0; i < 64 * 64; ++i) texture8.Texels()[i] = static_cast<uint8_t>(i * 7);
    std::memset(depth.pixels, 0, size_t{kWidth} * kHeight * 4);
    rasterizer.BeginFrame();
  }
  // A static Scene keeps the texture of the previous run, so each run has to choose again. It does
  // so before SpanStart, which scales its coordinates by fTexScaleU and fTexScaleV of the context.
  void UseTexture(bool palette) {
    if (palette)
      texture8.Bind(rasterizer);
    else
      rasterizer.SetTexture(&texture16);
  }

  // Has to stay above rasterizer: members are initialised in declaration order, and the rasteriser
  // is constructed from this context.
  SpanContext ctx;
  Rasterizer rasterizer{ctx};
  CMipImage target{kWidth, kHeight, CPixelFormat(kFormatR5G6B5)};
  CMipImage depth{kWidth, kHeight, CPixelFormat(kFormatZ32)};
  CMipImage texture16{64, 64, CPixelFormat(kFormatR5G6B5)};
  CColor texture8Colors[256];
  CPaletteTexture texture8;
};

// Time per pixel (printed with its unit, for example "1.38ns").
void TimePerPixel(benchmark::State& state, int64_t pixels) {
  // The library multiplies the value by the iteration count, divides by the time and then inverts.
  // With 640 pixels, a million iterations in 0.64 s are 1e9 pixels a second, shown as 1 ns.
  state.counters["per_pixel"] = benchmark::Counter(
      static_cast<double>(pixels),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * pixels);
}

// The left edge and gradients every span benchmark starts from.
RasterEdge SpanStart(SpanContext& c) {
  // The gradients are fractions of the texture scale, so over 640 pixels u advances by 0.7 * 640 /
  // 64 = 7 times fTexScaleU and v by 2 times fTexScaleV. The intensity falls from 30000 by 20 a
  // pixel to 17200, so it stays positive over the longest span.
  RasterEdge edge;
  edge.fX = 1;
  edge.fU = 0.3f * c.fTexScaleU;
  edge.fV = 0.6f * c.fTexScaleV;
  edge.fZ = 0.5f;
  edge.fI = 30000;
  c.fDuDx = 0.7f * c.fTexScaleU / 64;
  c.fDvDx = 0.2f * c.fTexScaleV / 64;
  c.fDzDx = 1e-5f;
  c.fDiDx = -20;
  return edge;
}

// One span of state.range(0) pixels per iteration, on the 480 lines in turn. The generated
// families take it through their working store, under the rounding their triangles set.
void Span(benchmark::State& state, const char* rowName, bool palette, bool generated = false) {
  // Built on first use and then shared by the runs of every benchmark that goes through Span;
  // SpanK63D and Triangles keep scenes of their own.
  static Scene scene;
  scene.UseTexture(palette);
  SpanContext& c = scene.ctx;
  WorkingStore& w = TheWorkingStore();
  const SpanVariant& row = Row(rowName);
  const int n = static_cast<int>(state.range(0));
  RasterEdge edge = SpanStart(c);
  // The span is called directly, without DrawPolygon, so the steps it may read are filled in by
  // hand here. They derive from the gradients SpanStart has just written and must follow it.
  c.fDuDx32 = 32 * c.fDuDx;
  c.fDvDx32 = 32 * c.fDvDx;
  c.fDzDx32 = 32 * c.fDzDx;
  // The fraction is cut off before the shift, so the low six bits are zero: a gradient of 716.8
  // becomes 716 and then 45824.
  c.nDuDxFixC = static_cast<int32_t>(TruncToU32(c.fDuDx) << 6);
  c.nDvDxFixC = static_cast<int32_t>(TruncToU32(c.fDvDx) << 6);
  c.nDzDxC = 1000;
  c.nDiDxC = -20;
  c.pEdgeLeftC = &edge;
  c.nSpanStartC = 0;
  c.nSpanEndC = n;
  // The working store repeats the context's steps, with the double steps written to both halves of
  // a pair. Unsigned arithmetic wraps, so a negative step keeps its bit pattern: -20 is stored in
  // 16 bits as 65516, and its double, -40, as 65496.
  w.qDuvDx[0] = static_cast<uint32_t>(c.nDuDxFixC);
  w.qDuvDx[1] = static_cast<uint32_t>(c.nDvDxFixC);
  w.qDu2[0] = w.qDu2[1] = 2 * w.qDuvDx[0];
  w.qDv2[0] = w.qDv2[1] = 2 * w.qDuvDx[1];
  w.nDzDx = c.nDzDxC;
  w.nDiDx = static_cast<uint16_t>(c.nDiDxC);
  for (uint16_t& lane : w.qDi2) lane = static_cast<uint16_t>(2 * c.nDiDxC);
  w.pEdgeLeft = w.pEdgeRight = &edge;
  w.nSpanStart = 0;
  w.nSpanEnd = n;
  // The optional lets the rounding object outlive the if and cover the whole timed loop, while the
  // other rows run without it. It comes after the setup, so the steps above are computed under the
  // caller's rounding.
  std::optional<RoundTowardZero> rounding;
  if (generated) rounding.emplace();
  int y = 0;
  for (auto _ : state) {
    // Both records get the line pointers, so one loop serves the rows that read the context and
    // those that read the working store.
    c.pLineC = w.pLine = scene.target.Row(y);
    c.pZLineC = w.pZLine = scene.depth.Row(y);
    row.span(c);
    y = y == kHeight - 1 ? 0 : y + 1;
    benchmark::ClobberMemory();
  }
  TimePerPixel(state, n);
}
void GeneratedSpan(benchmark::State& state, const char* rowName, bool palette) {
  Span(state, rowName, palette, true);
}

// The same span of a K6-3D row: its pixel range and fixed steps live in the family's record.
void SpanK63D(benchmark::State& state, const char* rowName, bool palette) {
  // Separate from the scene in Span, so neither function changes the other's context.
  static Scene scene;
  scene.UseTexture(palette);
  SpanContext& c = scene.ctx;
  const SpanVariant& row = Row(rowName);
  const int n = static_cast<int>(state.range(0));
  RasterEdge edge = SpanStart(c);
  K63DSpanState& st = TheK63DSpanState();
  // Takes the gradients from the context, so it has to come after SpanStart.
  DeriveStepsK63D(c, st, row.mask);
  st.xStart = 0;
  st.xEnd = n;
  st.spanEdge = &edge;
  int y = 0;
  for (auto _ : state) {
    st.rowStart = scene.target.Row(y);
    st.depthRowStart = scene.depth.Row(y);
    row.span(c);
    y = y == kHeight - 1 ? 0 : y + 1;
    benchmark::ClobberMemory();
  }
  // The edge is a local of this function while the record outlives it, so the pointer is dropped
  // before returning.
  st.spanEdge = nullptr;
  TimePerPixel(state, n);
}

// The flag has to agree with the row: the Texture8 rows get the palette texture, the Texture16 and
// Texture1516 rows the 16-bit one.
void BM_SpanTexture16Linear(benchmark::State& s) { Span(s, "Texture1516Linear1516C", false); }
void BM_SpanTexture16FastPerspectiveZi32(benchmark::State& s) {
  Span(s, "Zi32Texture1516FastPerspective1516C", false);
}
void BM_SpanTexture8Gouraudmono(benchmark::State& s) {
  Span(s, "Texture8LinearGouraudmono1516C", true);
}
void BM_SpanAddTransparency(benchmark::State& s) {
  Span(s, "Texture1516LinearAddTransparency1516C", false);
}
void BM_SpanVarTransparency(benchmark::State& s) {
  Span(s, "Texture8LinearVarTransparencyGouraudmono1516C", true);
}
// The reference: the target bytes of the span copied by memcpy.
void BM_SpanMemcpy(benchmark::State& state) {
  // Two bytes for each RGB565 pixel, so 640 pixels copy 1280 bytes.
  const size_t bytes = static_cast<size_t>(state.range(0)) * 2;
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  TimePerPixel(state, state.range(0));
}
void BM_SpanTexture16LinearMX(benchmark::State& s) {
  GeneratedSpan(s, "Texture16Linear1516MX", false);
}
void BM_SpanTexture16FastPerspectiveZi32MX(benchmark::State& s) {
  GeneratedSpan(s, "Zi32Texture16FastPerspective1516MX", false);
}
void BM_SpanTexture8GouraudmonoMX(benchmark::State& s) {
  GeneratedSpan(s, "Texture8LinearGouraudmono1516MX", true);
}
void BM_SpanAddTransparencyMX(benchmark::State& s) {
  GeneratedSpan(s, "Texture16LinearAddTransparency1516MX", false);
}
void BM_SpanAddVarTransparencyMX(benchmark::State& s) {
  GeneratedSpan(s, "Texture16LinearAddVarTransparency1516MX", false);
}
void BM_SpanVarTransparencyMX(benchmark::State& s) {
  GeneratedSpan(s, "Texture8LinearVarTransparencyGouraudmono1516MX", true);
}
BENCHMARK(BM_SpanTexture16Linear)->Arg(8)->Arg(32)->Arg(640);
BENCHMARK(BM_SpanTexture16LinearMX)->Arg(8)->Arg(32)->Arg(640);
BENCHMARK(BM_SpanTexture16FastPerspectiveZi32MX)->Arg(8)->Arg(32)->Arg(640);
BENCHMARK(BM_SpanTexture8GouraudmonoMX)->Arg(8)->Arg(32)->Arg(640);
BENCHMARK(BM_SpanAddTransparencyMX)->Arg(8)->Arg(32)->Arg(640);
BENCHMARK(BM_SpanAddVarTransparencyMX)->Arg(8)->Arg(32)->Arg(640);
BENCHMARK(BM_SpanVarTransparencyMX)->Arg(8)->Arg(32)->Arg(640);
BENCHMARK(BM_SpanTexture16FastPerspectiveZi32)->Arg(8)->Arg(32)->Arg(640);
BENCHMARK(BM_SpanTexture8Gouraudmono)->Arg(8)->Arg(32)->Arg(640);
BENCHMARK(BM_SpanAddTransparency)->Arg(8)->Arg(32)->Arg(640);
BENCHMARK(BM_SpanVarTransparency)->Arg(8)->Arg(32)->Arg(640);
// Passed to Apply so that the captured K6-3D rows run at the same three lengths as the others.
void SpanLengths(benchmark::internal::Benchmark* b) { b->Arg(8)->Arg(32)->Arg(640); }
// The second macro argument just names the case in the output; the row name and texture flag after
// it are what SpanK63D receives.
BENCHMARK_CAPTURE(SpanK63D, Texture16Linear, "Texture16Linear1516K63D", false)->Apply(SpanLengths);
BENCHMARK_CAPTURE(SpanK63D, Texture16FastPerspectiveZi32, "Zi32Texture16FastPerspective1516K63D",
                  false)
    ->Apply(SpanLengths);
BENCHMARK_CAPTURE(SpanK63D, Texture8Gouraudmono, "Texture8LinearGouraudmono1516K63D", true)
    ->Apply(SpanLengths);
BENCHMARK_CAPTURE(SpanK63D, AddTransparency, "Texture16LinearAddTransparency1516K63D", false)
    ->Apply(SpanLengths);
BENCHMARK_CAPTURE(SpanK63D, VarTransparency, "Texture8LinearVarTransparencyGouraudmono1516K63D",
                  true)
    ->Apply(SpanLengths);
BENCHMARK(BM_SpanMemcpy)->Arg(8)->Arg(32)->Arg(640);

// A batch of right triangles of `area` pixels spread over the target, with texture
// coordinates running once over the texture.
struct Triangle {
  float x[3], y[3], u[3], v[3];
};
// Dividing by the area keeps the nominal pixel count of a batch equal for the sizes used: 16384
// triangles of 16 pixels, 1024 of 256 or 64 of 4096.
constexpr int kBatchPixels = 1 << 18;

std::vector<Triangle> Batch(int area) {
  // A right triangle with equal legs has the area leg * leg / 2, hence the root: 4096 pixels give
  // legs of about 90.5.
  const float leg = std::sqrt(2.0f * static_cast<float>(area));
  const int count = kBatchPixels / area;
  // For legs of 90.5 this is 638 / 91.5, cut to 6. The lower bound of 1 keeps the modulo and the
  // division below from dividing by zero when a leg is wider than the target.
  const int perRow = std::max(1, static_cast<int>((kWidth - 2) / (leg + 1)));
  std::vector<Triangle> batch;
  for (int i = 0; i < count; ++i) {
    const float x0 = 1 + static_cast<float>(i % perRow) * (leg + 1);
    const float y0 = 1 + std::fmod(static_cast<float>(i / perRow) * (leg + 1), kHeight - leg - 2);
    batch.push_back({{x0, x0 + leg, x0}, {y0, y0, y0 + leg}, {0, 1, 0}, {0, 0, 1}});
  }
  return batch;
}

// Pixels are the nominal area times the count, not those actually written, so both renderers are
// measured against the same figure.
void PixelCounters(benchmark::State& state, size_t triangles, int area) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * triangles));
  state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(triangles) * area * 1e-6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// Textured, depth-tested triangles through the row a processor kind selects.
void Triangles(benchmark::State& state, uint32_t kind) {
  static Scene scene;
  scene.UseTexture(false);
  const int area = static_cast<int>(state.range(0));
  const std::vector<Triangle> batch = Batch(area);
  Rasterizer& r = scene.rasterizer;
  // The scene is shared by the processor kinds, so the kind and the state are set again for each
  // run. The label is read afterwards, when the context reflects that choice.
  r.SetProcessorKind(FeaturesForProcessorKind(kind));
  r.SetState(rsTextured | rsFastPerspective | rsInterpolateZ | rsZBuffer | rsZi32);
  state.SetLabel(scene.ctx.pszVariantName);
  SpanContext& c = scene.ctx;
  for (auto _ : state) {
    std::memset(scene.depth.pixels, 0, size_t{kWidth} * kHeight * 4);  // as glClear(DEPTH)
    for (const Triangle& t : batch) {
      // Starts the vertex list over, so each DrawPolygon gets three corners and not those of
      // earlier triangles as well.
      c.pVertexEnd = c.aVertex;
      for (int k = 0; k < 3; ++k) {
        RasterVertex& v = *c.pVertexEnd++;
        v.fX = t.x[k];
        v.fY = t.y[k];
        // Equal at all corners, so perspective leaves u and v linear across the triangle, as w = 1
        // does on the GL side.
        v.fRhw = 0.5f;
        v.fU = t.u[k];
        v.fV = t.v[k];
      }
      r.DrawPolygon();
    }
    benchmark::ClobberMemory();
  }
  PixelCounters(state, batch.size(), area);
}
void BM_TrianglesRasterizer(benchmark::State& s) { Triangles(s, kProcessorPlainC); }
void BM_TrianglesRasterizerMMX(benchmark::State& s) { Triangles(s, kProcessorMmx); }
void BM_TrianglesRasterizerPentiumII(benchmark::State& s) { Triangles(s, kProcessorPentiumII); }
// The K6-3D family, emulated: small triangles go to its Linear twin through the adaptive entry.
void BM_TrianglesRasterizerK63D(benchmark::State& s) { Triangles(s, kProcessorK63D); }
BENCHMARK(BM_TrianglesRasterizer)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();
BENCHMARK(BM_TrianglesRasterizerMMX)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();
BENCHMARK(BM_TrianglesRasterizerPentiumII)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();
BENCHMARK(BM_TrianglesRasterizerK63D)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();

// Mesa in an offscreen EGL context: GL 3.3 core, a 640 x 480 RGB565 framebuffer object with a
// 24-bit depth buffer (test GEQUAL, as ours), a nearest-filtered 64 x 64 RGB565 texture.
class MesaContext {
 public:
  // Switches to the driver ("llvmpipe", "softpipe") with the given LP_NUM_THREADS (null:
  // default); false when no context comes up.
  static MesaContext* Use(const char* driver, const char* threads) {
    static MesaContext current;
    const std::string key = std::string(driver) + "/" + (threads ? threads : "");
    // The key, such as "llvmpipe/1", is stored before Open, so a failed setup is remembered too
    // and later runs with it return null without another attempt. The old context is closed first,
    // as the members describe one context at a time.
    if (current.m_key != key) {
      current.Close();
      current.m_key = key;
      current.m_ready = current.Open(driver, threads);
    }
    return current.m_ready ? &current : nullptr;
  }
  const std::string& Renderer() const { return m_renderer; }

  void Upload(const std::vector<Triangle>& batch) {
    std::vector<float> data;
    for (const Triangle& t : batch)
      for (int k = 0; k < 3; ++k) {
        // Pixels become clip coordinates with y turned over, since GL counts it upwards: (160,
        // 120) becomes (-0.5, 0.5).
        data.push_back(t.x[k] / (kWidth / 2.0f) - 1);
        data.push_back(1 - t.y[k] / (kHeight / 2.0f));
        data.push_back(t.u[k]);
        data.push_back(t.v[k]);
      }
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    m_vertices = static_cast<GLsizei>(batch.size() * 3);
  }
  void Draw() {
    glClear(GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, m_vertices);
    // Waits for the drawing to end; without it the loop could time little more than the queuing of
    // commands.
    glFinish();
  }

 private:
  bool Open(const char* driver, const char* threads) {
    // Comes first because the GL calls after it need a current context.
    if (!m_mesa.Open(driver, threads)) return false;
    m_renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return BuildPipeline();
  }

  // Leaves the program, texture and vertex array bound, so Draw needs no setup of its own. A false
  // return makes Use report the context as unavailable.
  bool BuildPipeline() {
    if (!BuildGlTarget(kWidth, kHeight)) return false;

    const char* vertexSource =
        "#version 330 core\n"
        "layout(location = 0) in vec2 position;\n"
        "layout(location = 1) in vec2 uv;\n"
        "out vec2 texel;\n"
        "void main() { texel = uv; gl_Position = vec4(position, 0.0, 1.0); }\n";
    const char* fragmentSource =
        "#version 330 core\n"
        "in vec2 texel;\n"
        "uniform sampler2D image;\n"
        "out vec4 colour;\n"
        "void main() { colour = texture(image, texel); }\n";
    const GLuint program = UseGlProgram(vertexSource, fragmentSource);
    if (!program) return false;

    std::vector<uint16_t> texels(64 * 64);
    for (uint32_t i = 0; i < texels.size(); ++i)
      texels[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, 64, 64, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                 texels.data());
    // The default minifying filter needs mipmaps, and with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    GLuint array = 0;
    glGenVertexArrays(1, &array);
    // The core profile needs a bound vertex array before attributes are described. The attributes
    // remember the buffer bound below, so Upload can refill it without describing them again.
    glBindVertexArray(array);
    glGenBuffers(1, &m_buffer);
    glBindBuffer(GL_ARRAY_BUFFER, m_buffer);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnable(GL_DEPTH_TEST);
    // The vertex shader's z of 0 maps to a depth of 0.5, which passes against the cleared 0.
    // Overlapping triangles have equal depth and pass as well.
    glDepthFunc(GL_GEQUAL);
    glClearDepth(0.0);
    // GL keeps an error until it is read, so this one check covers the calls above.
    return glGetError() == GL_NO_ERROR;
  }

  void Close() {
    m_mesa.Close();
    m_ready = false;
  }

  std::string m_key;
  bool m_ready = false;
  std::string m_renderer;
  OffscreenGl m_mesa;
  GLuint m_buffer = 0;
  GLsizei m_vertices = 0;
};

void Mesa(benchmark::State& state, const char* driver, const char* threads) {
  MesaContext* mesa = MesaContext::Use(driver, threads);
  if (!mesa) {
    state.SkipWithError("no EGL context");
    // After SkipWithError the loop ends without running its body.
    for (auto _ : state) {
    }
    return;
  }
  const int area = static_cast<int>(state.range(0));
  const std::vector<Triangle> batch = Batch(area);
  mesa->Upload(batch);
  state.SetLabel(mesa->Renderer() + (threads ? std::string(" LP_NUM_THREADS=") + threads : ""));
  for (auto _ : state) mesa->Draw();
  PixelCounters(state, batch.size(), area);
}
void BM_TrianglesLlvmpipeOneThread(benchmark::State& s) { Mesa(s, "llvmpipe", "1"); }
void BM_TrianglesLlvmpipe(benchmark::State& s) { Mesa(s, "llvmpipe", nullptr); }
void BM_TrianglesSoftpipe(benchmark::State& s) { Mesa(s, "softpipe", nullptr); }
// Wall time, because the CPU time of the calling thread would leave out work done on llvmpipe's
// own threads.
BENCHMARK(BM_TrianglesLlvmpipeOneThread)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();
BENCHMARK(BM_TrianglesLlvmpipe)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();
BENCHMARK(BM_TrianglesSoftpipe)->Arg(16)->Arg(256)->Arg(4096)->UseRealTime();

}  // namespace
