#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "K63DFixture.h"
#include "raster/Truncate.h"
#include "raster/k63d/Arithmetic.h"
#include "raster/k63d/FlatSpansK63D.h"
#include "raster/k63d/TrianglesK63D.h"
#include "raster/triangles/PlainTriangles.h"

using namespace Vorngen;
using rastertest::CanaryImage;
using rastertest::CodedTexture;
using rastertest::Row;
using rastertest::RowIndex;
using rastertest::Scene;

namespace {

constexpr uint32_t kK63DFeatures = 0x80800011;  // the word OMBRA_CPU_FEATURES forces for tests
constexpr uint32_t kZi32 = rsZi32 | rsZBuffer | rsInterpolateZ;
constexpr uint32_t kPerspective = rsFastPerspective | rsInterpolateZ;

struct Corner {
  float x, y;
};

TEST(ReciprocalK63D, EstimateHoldsFourteenBits) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  std::uniform_int_distribution<int> exponent(-120, 120);
  for (int i = 0; i < 20000; ++i) {
    const float x = std::ldexp(mantissa(rng), exponent(rng)) * (i & 1 ? -1.0f : 1.0f);
    const double error = std::fabs(double{ReciprocalK63D(x)} * x - 1.0);
    ASSERT_LE(error, std::ldexp(1.0, -kK63DReciprocalBits)) << x;
  }
  EXPECT_EQ(ReciprocalK63D(2.0f), 0.5f);
  EXPECT_NE(ReciprocalK63D(3.0f), 1.0f / 3.0f);  // an estimate, not the division
}

// A zero or non-finite divisor (a vertex at rhw 0) gives infinity, which truncates to
// 0x80000000 as the plain family's division does.
TEST(ReciprocalK63D, ZeroAndNonFiniteGiveInfinity) {
  for (float x : {0.0f, -0.0f, 1e-40f, INFINITY, -INFINITY, NAN}) {
    EXPECT_EQ(ReciprocalK63D(x), INFINITY) << x;
    EXPECT_EQ(TruncToU32(ReciprocalK63D(x)), 0x80000000u) << x;
  }
  EXPECT_EQ(ScaleBy2Pow31K63D(0.5f), 1073741824.0f);
  EXPECT_EQ(TruncToU32(ScaleBy2Pow31K63D(0.0f)), 0u);
}

// The target kind each row serves and a scene that lets it draw.
struct FamilyScene : Scene {
  explicit FamilyScene(const SpanVariant& row)
      : Scene(16, 16, TargetFormat(row), (row.mask & rsZi32b15) ? kFormatZ16 : kFormatZ32,
              kProcessorPlainC) {
    r.SetProcessorKind(kK63DFeatures);
    if (row.mask & rsShadowMap16)
      r.SetTexture(&map);
    else if (row.mask & rsTexture8)
      coded.Bind(r);
    else if (row.mask & rsTexture32)
      r.SetTexture(&texture32);
    else
      r.SetTexture(&texture16);
  }
  static int TargetFormat(const SpanVariant& row) {
    switch (TargetOf(row.format)) {
      case kTarget24:
        return kFormatR8G8B8;
      case kTarget32:
        return kFormatX8R8G8B8;
      case kTargetShadow:
        return kFormatA4R4G4B4;
      default:
        return kFormatR5G6B5;
    }
  }
  CanaryImage map{8, 8, CPixelFormat(kFormatZ16)};
  CanaryImage texture16{8, 8, CPixelFormat(kFormatR5G6B5)};
  CanaryImage texture32{8, 8, CPixelFormat(kFormatA8R8G8B8)};
  CodedTexture coded;
};

TEST(K63DSelection, ForcedKindInstallsEveryRowOfTheFamily) {
  for (int i = 134; i <= 272; ++i) {
    const SpanVariant& row = SpanTable[i];
    FamilyScene s(row);
    s.r.SetState(row.mask & ~rsAdaptive);
    EXPECT_EQ(SpanRowIndex(s.r.GetVariant()), i) << row.name;
    EXPECT_NE(row.triangle, &EdgeWalkerC) << row.name;
    EXPECT_NE(row.setup, &TriangleSetupC) << row.name;
  }
  // A depth-only request takes the depth mode (0x106 by default): the family's 32-bit pass.
  FamilyScene s(SpanTable[135]);
  s.r.SetState(rsInterpolateZ | rsZBuffer);
  EXPECT_STREQ(s.ctx.pszVariantName, "Zi32b32AsmMMX3");
  EXPECT_EQ(SpanRowIndex(s.r.GetVariant()), 135);
}

TEST(K63DSelection, EachRowUsesThePairItsStateNeeds) {
  const struct {
    const char* row;
    TriangleRoutine triangle;
    SetupRoutine setup;
    SpanRoutine span;
  } cases[] = {
      {"Zi32b15AsmMMX3", &EdgeWalkerK63DDepth, &TriangleSetupK63DDepth, &Zi32b15K63D},
      {"Zi32b32AsmMMX3", &EdgeWalkerK63DDepth, &TriangleSetupK63DDepth, &Zi32b32K63D},
      {"ShadowFlatK63D", &EdgeWalkerK63DShadow, &TriangleSetupK63DShadow, &ShadowFlatK63D},
      {"Texture8Linear1516K63D", &EdgeWalkerK63DLinear, &TriangleSetupK63DLinear, nullptr},
      {"Zi32Texture8LinearAddTransparency1516K63D", &EdgeWalkerK63DLinearZ,
       &TriangleSetupK63DLinearZ, nullptr},
      {"Texture16LinearGouraudmonoOpacity1516K63D", &EdgeWalkerK63DLinearGouraud,
       &TriangleSetupK63DLinearGouraud, nullptr},
      {"Zi32Texture32LinearGouraudmono24AsmK63D", &EdgeWalkerK63DLinearGouraudZ,
       &TriangleSetupK63DLinearGouraudZ, nullptr},
      {"Texture8FastPerspectiveDestSubSrcVarTransparency1516K63D", &EdgeWalkerK63DPerspective,
       &TriangleSetupK63DPerspective, nullptr},
      {"Zi32Texture16FastPerspectiveSrcSubDestVarTransparency1516K6", &EdgeWalkerK63DPerspectiveZ,
       &TriangleSetupK63DPerspectiveZ, nullptr},
      {"Texture32FastPerspectiveOpacityGouraudmono32AsmK63D", &EdgeWalkerK63DPerspectiveGouraud,
       &TriangleSetupK63DPerspectiveGouraud, nullptr},
      {"Zi32Texture8FastPerspectiveVarTransparencyOpacityGoudm156K6",
       &EdgeWalkerK63DPerspectiveGouraudZ, &TriangleSetupK63DPerspectiveGouraudZ, nullptr},
  };
  for (const auto& c : cases) {
    const SpanVariant& row = Row(c.row);
    EXPECT_EQ(row.triangle, c.triangle) << c.row;
    EXPECT_EQ(row.setup, c.setup) << c.row;
    if (c.span) {
      EXPECT_EQ(row.span, c.span) << c.row;
    }
  }
}

// Draws one triangle with the installed triangle routine itself (not the adaptive entry, which
// would hand narrow FastPerspective triangles to the Linear twin).
struct Vertex3 {
  float x, y, rhw, u, v, shade;
};
void DrawDirect(Scene& s, const Vertex3 (&t)[3]) {
  s.Begin();
  for (const Vertex3& k : t) s.Vertex(k.x, k.y, k.rhw, k.u, k.v, k.shade);
  s.ctx.pfnTriangle(s.ctx);
}

// Horizontal distance from the centre of pixel (px, py) to the nearest edge crossing its row.
double DistanceToAnEdge(const Vertex3 (&t)[3], int px, int py) {
  const double xc = px + 0.5, yc = py + 0.5;
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const Vertex3& a = t[i];
    const Vertex3& b = t[(i + 1) % 3];
    if (a.y == b.y || yc < std::min(a.y, b.y) || yc > std::max(a.y, b.y)) continue;
    const double x = a.x + (double{b.x} - a.x) * (yc - a.y) / (double{b.y} - a.y);
    best = std::min(best, std::fabs(xc - x));
  }
  return best;
}

// The edge x of the family carries the reciprocal's relative error 2^-14 times the edge's x
// extent (at most 96 pixels here) plus single-precision steps over 60 rows: any pixel drawn by
// one family and not the other has its centre within 2^-7 pixels of an edge.
constexpr double kEdgeError = 96.0 / 16384 + 60 * std::ldexp(1.0, -17);

TEST(K63DTriangles, CoverageEqualsThePlainFamilysAwayFromTheEdges) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-16, 80), y(-8, 52);
  CanaryImage white(4, 4, CPixelFormat(kFormatR5G6B5));
  white.Fill(0xFFFF);
  int drawn = 0, differing = 0;
  for (int i = 0; i < 150; ++i) {
    Vertex3 t[3];
    for (Vertex3& k : t) k = {x(rng), y(rng), 0.5f, 0, 0, 1};
    std::vector<uint32_t> pixels[2];
    for (uint32_t kind : {kProcessorPlainC, kProcessorK63D}) {
      Scene s(64, 48, kFormatR5G6B5, kFormatZ32, kind);
      s.r.SetTexture(&white);
      s.r.SetState(rsTextured);
      DrawDirect(s, t);
      ASSERT_TRUE(s.target.CanariesIntact());
      for (int py = 0; py < 48; ++py)
        for (int px = 0; px < 64; ++px)
          pixels[kind == kProcessorK63D].push_back(s.target.Get(px, py));
    }
    for (int p = 0; p < 64 * 48; ++p) {
      drawn += pixels[0][p] != 0;
      if (pixels[0][p] == pixels[1][p]) continue;
      ++differing;
      EXPECT_LE(DistanceToAnEdge(t, p % 64, p / 64), kEdgeError)
          << i << " at " << p % 64 << "," << p / 64;
    }
  }
  EXPECT_GT(drawn, 20000);
  EXPECT_LT(differing, drawn / 1000);
}

// Texels and shades: the coded texture names the texel column and row and the shade factor of
// every pixel. Texture coordinates span at most 3 texture widths (48 texels) and shades 32767;
// the reciprocal's 2^-14 and single precision move them by at most 48 x 2^-12 texels and
// 32767 x 2^-12 shade units (8, against factor steps of 1024), and with 1/w between 0.8 and 1
// the FastPerspective end point (the last pixel instead of the one after it) moves them by less
// than a texel: a pixel's texel differs by at most one column and one row, its shade factor by
// at most one, its depth by at most 2^-11 of the 1.31 scale, and fewer than 1 in 20 differ.
TEST(K63DTriangles, TexelsAndShadesDifferOnlyByTheEstimatesError) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(-8, 72), y(-4, 52), uv(-1, 2), rhw(0.8f, 1.0f),
      shade(0, 1);
  for (uint32_t state :
       {0u, uint32_t{rsGouraudmono}, kPerspective, kPerspective | rsGouraudmono, kZi32,
        kZi32 | rsGouraudmono, kZi32 | kPerspective, kZi32 | kPerspective | rsGouraudmono}) {
    state |= rsTextured | rsTexture8;
    int compared = 0, differing = 0;
    for (int i = 0; i < 40; ++i) {
      Vertex3 t[3];
      for (Vertex3& k : t) k = {x(rng), y(rng), rhw(rng), uv(rng), uv(rng), shade(rng)};
      std::vector<uint32_t> pixels[2], depths[2];
      for (uint32_t kind : {kProcessorPlainC, kProcessorK63D}) {
        Scene s(64, 48, kFormatR5G6B5, kFormatZ32, kind);
        CodedTexture coded;
        coded.Bind(s.r);
        s.target.Fill(0xFFFF);
        s.r.SetState(state);
        ASSERT_NE(SpanRowIndex(s.r.GetVariant()), 0) << std::hex << state;
        ASSERT_EQ(ProcessorOf(s.r.GetVariant()->format), kind) << std::hex << state;
        DrawDirect(s, t);
        ASSERT_TRUE(s.target.CanariesIntact() && s.depth.CanariesIntact());
        for (int py = 0; py < 48; ++py)
          for (int px = 0; px < 64; ++px) {
            pixels[kind == kProcessorK63D].push_back(s.target.Get(px, py));
            depths[kind == kProcessorK63D].push_back(s.depth.Get(px, py));
          }
      }
      for (size_t p = 0; p < pixels[0].size(); ++p) {
        const uint32_t a = pixels[0][p], b = pixels[1][p];
        if (a == 0xFFFF || b == 0xFFFF) continue;  // an edge pixel, see the coverage test
        ++compared;
        differing += a != b;
        auto near = [](uint32_t p, uint32_t q, uint32_t wrap) {
          const uint32_t d = (p - q) & (wrap - 1);
          return d <= 1 || d == wrap - 1;
        };
        EXPECT_TRUE(near(a & 15, b & 15, 16)) << std::hex << a << " " << b;
        EXPECT_TRUE(near(a >> 4 & 15, b >> 4 & 15, 16)) << std::hex << a << " " << b;
        EXPECT_LE(std::abs(int(a >> 8) - int(b >> 8)), 1) << std::hex << a << " " << b;
        if (state & rsZBuffer) {
          EXPECT_LE(std::fabs(double(depths[0][p]) - double(depths[1][p])), std::ldexp(1.0, 20));
        }
      }
    }
    EXPECT_GT(compared, 10000) << std::hex << state;
    EXPECT_LT(differing, compared / 20) << std::hex << state;
  }
}

std::vector<std::string> Coverage(const CanaryImage& image) {
  std::vector<std::string> rows;
  for (uint32_t y = 0; y < image.height; ++y) {
    std::string row;
    for (uint32_t x = 0; x < image.width; ++x)
      row += image.Get(static_cast<int>(x), static_cast<int>(y)) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Parts and clipping: every case draws exactly the plain family's pixels, on the expected rows.
TEST(K63DTriangles, PartsAndClipRowsAsThePlainFamily) {
  const struct {
    const char* what;
    Corner a, b, c;
    int clipTop, clipBottom;  // inclusive rows
    int firstRow, lastRow;    // -1: nothing drawn
  } cases[] = {
      {"middle on clipTop", {2, 1.2f}, {14, 5.2f}, {5, 14.7f}, 5, 15, 5, 13},
      {"middle above clipTop", {2, 1.2f}, {14, 3.5f}, {5, 14.7f}, 5, 15, 5, 13},
      {"middle at clipBottomEnd", {2, 1.2f}, {14, 9.6f}, {5, 14.7f}, 0, 9, 2, 9},
      {"middle below clipBottomEnd", {2, 1.2f}, {14, 12.5f}, {5, 14.7f}, 0, 9, 2, 9},
      {"flat top", {2, 2.5f}, {13, 2.5f}, {7, 13.5f}, 0, 15, 3, 12},
      {"flat top by row only", {2, 2.1f}, {13, 2.4f}, {7, 13.5f}, 0, 15, 2, 12},
      {"flat bottom", {7, 1.5f}, {2, 12.5f}, {14, 12.5f}, 0, 15, 2, 12},
      // The corner with the smaller x ends the steeper edge: the slopes order the edges.
      {"flat bottom by row only", {0, 0}, {10, 5.5f}, {10.5f, 6.4f}, 0, 15, 1, 5},
      {"three on one row", {1, 4.1f}, {9, 4.2f}, {14, 4.45f}, 0, 15, -1, -1},
      {"top on the last clip row", {2, 8.6f}, {14, 8.7f}, {6, 15}, 0, 9, 9, 9},
      {"wholly above", {2, 0.1f}, {14, 2.2f}, {6, 3.9f}, 4, 15, -1, -1},
      {"wholly below", {2, 10.1f}, {14, 12.2f}, {6, 13.9f}, 0, 9, -1, -1},
  };
  CanaryImage white(4, 4, CPixelFormat(kFormatR5G6B5));
  white.Fill(0xFFFF);
  for (const auto& c : cases) {
    std::vector<std::string> coverage[2];
    for (uint32_t kind : {kProcessorPlainC, kProcessorK63D}) {
      Scene s(16, 16, kFormatR5G6B5, kFormatZ32, kind);
      s.r.SetClipRect(CIntRect(0, c.clipTop, 15, c.clipBottom));
      s.r.SetTexture(&white);
      s.r.SetState(rsTextured);
      // Every corner order.
      const Corner k[3] = {c.a, c.b, c.c};
      for (int order = 0; order < 6; ++order) {
        const int i = order % 3, j = (i + 1 + order / 3) % 3, l = 3 - i - j;
        s.target.Fill(0);
        s.Begin();
        for (int n : {i, j, l}) s.Vertex(k[n].x, k[n].y);
        s.ctx.pfnTriangle(s.ctx);
        if (order == 0) coverage[kind == kProcessorK63D] = Coverage(s.target);
        EXPECT_EQ(Coverage(s.target), coverage[kind == kProcessorK63D]) << c.what << " " << order;
      }
    }
    EXPECT_EQ(coverage[1], coverage[0]) << c.what;
    int first = -1, last = -1;
    for (int y = 0; y < 16; ++y)
      if (coverage[1][y].find('#') != std::string::npos) {
        if (first < 0) first = y;
        last = y;
      }
    EXPECT_EQ(first, c.firstRow) << c.what;
    EXPECT_EQ(last, c.lastRow) << c.what;
  }
}

TEST(K63DTriangles, FanOfNSlotsDrawsNMinusTwoTriangles) {
  static int setups;
  struct Counting {
    static void Setup(SpanContext& c) {
      ++setups;
      TriangleSetupK63DLinear(c);
    }
  };
  for (int n : {3, 4, 9}) {
    Scene s(32, 32, kFormatR5G6B5, kFormatZ32, kProcessorK63D);
    CanaryImage white(4, 4, CPixelFormat(kFormatR5G6B5));
    s.r.SetTexture(&white);
    InstallForeignRoutines(s.ctx, &s, rsTextured, 0x0610, &EdgeWalkerK63DLinear, &Counting::Setup,
                           Row("Texture16Linear1516K63D").span, "counting");
    setups = 0;
    s.Begin();
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n;
      s.Vertex(static_cast<float>(16 + 14 * std::cos(a)),
               static_cast<float>(16 + 14 * std::sin(a)));
    }
    s.ctx.pfnTriangle(s.ctx);
    EXPECT_EQ(setups, n - 2) << n;
  }
}

// Shades above 1 and below 0 (and NaN) are prepared as 32767 and 0, so no palette row or shade
// factor outside its range is read: rows 34 and 3 of the coded palette.
TEST(K63DTriangles, VertexShadesAreClampedToTheShadeRange) {
  const struct {
    float shade, prepared;
    uint32_t paletteRow;
  } cases[] = {{1.5f, 32767, 34}, {1.0f, 32767, 34}, {-0.5f, 0, 3}, {NAN, 0, 3}};
  for (const auto& c : cases) {
    Scene s(16, 16, kFormatR5G6B5, kFormatZ32, kProcessorK63D);
    CodedTexture coded;
    coded.Bind(s.r);
    s.r.SetState(rsTextured | rsTexture8 | rsGouraudmono);
    ASSERT_STREQ(s.ctx.pszVariantName, "Texture8LinearGouraudmono1516K63D");
    const Vertex3 t[3] = {
        {1, 1, 0.5f, 0, 0, c.shade}, {14, 2, 0.5f, 0, 0, c.shade}, {3, 14, 0.5f, 0, 0, c.shade}};
    DrawDirect(s, t);
    EXPECT_EQ(s.ctx.aVertex[0].fBlue, c.prepared) << c.shade;
    EXPECT_EQ(s.target.Get(5, 5) >> 8, c.paletteRow) << c.shade;
  }
}

// The family changes no floating-point mode the caller sees, and its results do not depend on
// the mode the caller left in force (it rounds to nearest inside, as 3DNow! does).
TEST(K63DTriangles, CallersRoundingModeIsKeptAndDoesNotMatter) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> x(-8, 72), y(-4, 52), uv(-1, 2), rhw(0.5f, 1.0f);
  std::vector<uint32_t> nearest;
  for (int mode : {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD}) {
    std::mt19937 local = rng;
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 30; ++i) {
      Vertex3 t[3];
      for (Vertex3& k : t) k = {x(local), y(local), rhw(local), uv(local), uv(local), 1};
      Scene s(64, 48, kFormatR5G6B5, kFormatZ32, kProcessorK63D);
      CodedTexture coded;
      coded.Bind(s.r);
      s.r.SetState(rsTextured | rsTexture8 | kZi32 | kPerspective);
      std::fesetround(mode);
      DrawDirect(s, t);
      const int after = std::fegetround();
      std::fesetround(FE_TONEAREST);
      ASSERT_EQ(after, mode);
      for (int py = 0; py < 48; ++py)
        for (int px = 0; px < 64; ++px) {
          pixels.push_back(s.target.Get(px, py));
          pixels.push_back(s.depth.Get(px, py));
        }
    }
    if (mode == FE_TONEAREST)
      nearest = pixels;
    else
      EXPECT_TRUE(pixels == nearest) << mode;
  }
}

// A vertex at rhw 0 makes the perspective divisor's estimate infinite: coordinates truncate to
// 0x80000000 and the texel index stays masked into the texture.
TEST(K63DTriangles, VertexAtRhwZeroReadsInsideTheTexture) {
  for (uint32_t state : {kPerspective, kPerspective | kZi32}) {
    Scene s(32, 32, kFormatR5G6B5, kFormatZ32, kProcessorK63D);
    CanaryImage texture(8, 8, CPixelFormat(kFormatR5G6B5));
    texture.Fill(0x1234);
    s.r.SetTexture(&texture);
    s.r.SetState(rsTextured | state);
    const Vertex3 t[3] = {{1, 1, 0, 0.5f, 0.5f, 1}, {30, 3, 0, 3, 1, 1}, {4, 30, 0.5f, 1, 7, 1}};
    DrawDirect(s, t);
    EXPECT_EQ(s.target.Get(8, 8), 0x1234u);
    EXPECT_TRUE(s.target.CanariesIntact() && s.depth.CanariesIntact() && texture.CanariesIntact());
  }
}

// The family's depth-only passes replace an equal depth (the plain ones need a nearer one).
TEST(K63DDepthSpans, EqualDepthIsWritten) {
  const struct {
    int depthFormat;
    RasterStateMask state;
    uint32_t stored, written;
  } cases[] = {
      {kFormatZ32, rsZi32 | rsZBuffer | rsInterpolateZ, 1000, 1000},
      {kFormatZ32, rsZi32 | rsZBuffer | rsInterpolateZ, 999, 1000},
      {kFormatZ32, rsZi32 | rsZBuffer | rsInterpolateZ, 1001, 1001},
      {kFormatZ16, rsZi32b15 | rsZBuffer | rsInterpolateZ, 0x1234, 0x1234},
      {kFormatZ16, rsZi32b15 | rsZBuffer | rsInterpolateZ, 0x1233, 0x1234},
      {kFormatZ16, rsZi32b15 | rsZBuffer | rsInterpolateZ, 0x1235, 0x1235},
  };
  for (const auto& c : cases) {
    Scene s(4, 1, kFormatR5G6B5, c.depthFormat, kProcessorK63D);
    s.r.SetState(c.state);
    ASSERT_EQ(ProcessorOf(s.r.GetVariant()->format), kProcessorK63D);
    s.depth.Fill(c.stored);
    s.ctx.fDzDx = 0;
    const float z = c.depthFormat == kFormatZ16 ? float(0x12340000) : 1000.0f;
    RasterEdge e;
    e.fX = 2;
    e.fZ = z;
    rastertest::SpanK63D(s, s.ctx.pfnSpan, c.state, 0, 1, 3, e);
    EXPECT_EQ(s.depth.Get(1, 0), c.written) << c.stored;
    EXPECT_EQ(s.depth.Get(2, 0), c.written) << c.stored;
    EXPECT_EQ(s.depth.Get(3, 0), c.stored) << c.stored;
    EXPECT_EQ(s.target.Get(1, 0), 0u);
    EXPECT_TRUE(s.depth.CanariesIntact());
  }
}

// Shadow pass: receiver depth 2^30 gives w = 2147483520 / 2^30 (just under 2), the projection
// maps pixel (x, y) to map column 2x and row 2y (offsets of half a texel keep the truncation off
// the texel boundaries).
class ShadowK63D : public ::testing::Test {
 protected:
  ShadowK63D() {
    s.depth.Fill(0x40000000);
    map.Fill(0xFFFF);
    s.r.SetTexture(&map);
    s.r.SetColor(CColor(0xFFFFFFFF));
    p.s[0] = 1;
    p.t[1] = 1;
    p.q[2] = 0.5f;
    p.offsetS = p.offsetT = 0.5f;
  }
  void Draw() {
    s.r.SetShadowProjection(p);
    s.r.SetState(0x10117);
    ASSERT_STREQ(s.ctx.pszVariantName, "ShadowFlatK63D");
    s.Begin();
    s.Vertex(0, 0);
    s.Vertex(8, 0);
    s.Vertex(8, 4);
    s.Vertex(0, 4);
    s.r.DrawPolygon();
  }
  std::string Shadowed() const {
    std::string out;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) out += s.target.Get(x, y) ? '#' : '.';
    return out;
  }
  Scene s{8, 4, kFormatA4R4G4B4, kFormatZ32, kProcessorK63D};
  CanaryImage map{4, 4, CPixelFormat(kFormatZ16)};
  ShadowProjection p;
};

TEST_F(ShadowK63D, ShadowsInsideTheMapAndOnlyReadsDepth) {
  s.depth.Set(1, 1, 0);  // a stored depth of 0 is never shadowed
  Draw();
  EXPECT_EQ(Shadowed(),
            "##......"
            "#......."
            "........"
            "........");
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s.depth.Get(x, y), x == 1 && y == 1 ? 0u : 0x40000000u);
  EXPECT_TRUE(s.target.CanariesIntact() && map.CanariesIntact());
}

// A map whose width is not a power of two (its rows are, as the row shift needs): points past
// its right or bottom edge are unshadowed, those inside it are tested.
TEST_F(ShadowK63D, PointsOutsideTheMapAreUnshadowed) {
  CanaryImage odd(6, 6, CPixelFormat(kFormatZ16), 5);  // rows of 16 values
  odd.Fill(0xFFFF);
  s.r.SetTexture(&odd);
  p.s[0] = 0.5f;  // column x, row 2y
  Draw();
  EXPECT_EQ(Shadowed(),
            "######.."
            "######.."
            "######.."
            "........");
  EXPECT_TRUE(odd.CanariesIntact());
}

TEST_F(ShadowK63D, BiasAndDepthDecideTheShadow) {
  map.Fill(32767 + 100);  // d = trunc(q x 32767) = 32767 for q = 1
  const struct {
    int32_t bias;
    bool shadowed;
  } cases[] = {{99, true}, {100, false}, {-5, true}};
  for (const auto& c : cases) {
    s.target.Fill(0);
    p.bias = c.bias;
    Draw();
    EXPECT_EQ(s.target.Get(0, 0) != 0, c.shadowed) << c.bias;
  }
}

}  // namespace
