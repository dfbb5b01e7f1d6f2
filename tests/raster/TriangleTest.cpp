/*
 * Draws small polygons through the renderer and checks which pixels, depth values and vertex slots
 * come out. Most tests build a Scene, choose a state, send corners with Begin and Vertex, call
 * DrawPolygon and then read the target image back. The fill rule is tested against exact masks, by
 * additive drawing and by rectangle limits, while a scene with counting callbacks shows how often
 * setup and spans run. The counters are shared globals, so they belong to the latest counting
 * scene. The final test sends wild vertices through the span table and relies on the canaries
 * around the images.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "RasterFixture.h"
#include "raster/PaletteTexture.h"
#include "raster/triangles/PlainTriangles.h"

using namespace Vorngen;
using rastertest::CanaryImage;
using rastertest::Scene;

namespace {

struct Corner {
  float x, y;
};

// White packs to a nonzero pixel in the target, so any pixel drawn in this state differs from the
// zero background that the coverage checks count as undrawn.
void Flat(Scene& s) {
  s.r.SetColor(CColor(0xFFFFFFFF));
  s.r.SetState(rsFlat);
}

// Sends only positions; the other vertex values keep the defaults of Vertex. The caller must have
// set the state and clip first, since the polygon is drawn before this returns.
void Draw(Scene& s, std::initializer_list<Corner> corners) {
  s.Begin();
  for (const Corner& c : corners) s.Vertex(c.x, c.y);
  s.r.DrawPolygon();
}

// Turns each image row into a string with '#' for a nonzero pixel, so a failed comparison prints
// the shape. It tells drawn from undrawn only if the image started at zero and the colour is
// nonzero.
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

// Rows whose centre lies in (top, bottom] and pixels whose centre lies in (left, right]: the
// expected masks come from exact arithmetic on that rule.
TEST(EdgeWalker, FillRuleCoverageOn16x16) {
  // In the second triangle corners and edges pass through pixel centres. Row 1 has its centre on
  // the top edge, 1.5, and stays empty. Row 2 has its centre at 2.5, where the span is (2.5,
  // 11.5], giving pixels 3 to 11. Row 11 would span (2.5, 2.5] and is empty too.
  const struct {
    Corner a, b, c;
    std::vector<std::string> mask;
  } cases[] = {
      {{1, 1},
       {14, 4},
       {4, 13},
       {"................", ".##.............", ".#######........", "..##########....",
        "..###########...", "..##########....", "..#########.....", "...#######......",
        "...######.......", "...#####........", "...####.........", "....##..........",
        "....#...........", "................", "................", "................"}},
      {{2.5f, 1.5f},
       {12.5f, 1.5f},
       {2.5f, 11.5f},
       {"................", "................", "...#########....", "...########.....",
        "...#######......", "...######.......", "...#####........", "...####.........",
        "...###..........", "...##...........", "...#............", "................",
        "................", "................", "................", "................"}},
  };
  for (const auto& c : cases) {
    // Every corner order draws the same pixels.
    for (int order = 0; order < 3; ++order) {
      Scene s(16, 16, kFormatR5G6B5);
      Flat(s);
      const Corner k[3] = {c.a, c.b, c.c};
      // Rotates the corners, so each one in turn is sent first while the winding stays the same.
      Draw(s, {k[order], k[(order + 1) % 3], k[(order + 2) % 3]});
      EXPECT_EQ(Coverage(s.target), c.mask) << "order " << order;
      EXPECT_TRUE(s.target.CanariesIntact());
    }
  }
}

// Adding a texel of 1 shows every pixel that two triangles with a common edge both drew.
TEST(EdgeWalker, TrianglesSharingAnEdgeTouchNoPixelTwice) {
  // Each outer entry is one shape, whose polygons are all drawn into the same target. In the last
  // shape three triangles meet at (8.5, 8.5), the exact centre of pixel (8, 8), which must still
  // be drawn exactly once.
  const std::vector<std::vector<Corner>> polygons[] = {
      {{{1.3f, 1.7f}, {14.2f, 2.1f}, {13.6f, 14.4f}, {2.2f, 12.9f}}},  // one fan of two
      {{{0, 0}, {15, 3}, {4, 15}}, {{15, 3}, {16, 16}, {4, 15}}},      // two polygons
      {{{3.5f, 0.5f}, {8.5f, 8.5f}, {0.5f, 15.5f}},
       {{3.5f, 0.5f}, {15.5f, 7.5f}, {8.5f, 8.5f}},
       {{8.5f, 8.5f}, {15.5f, 7.5f}, {0.5f, 15.5f}}},  // edges through pixel centres
  };
  for (const auto& shape : polygons) {
    Scene s(16, 16, kFormatR5G6B5);
    CanaryImage texel(1, 1, CPixelFormat(kFormatR5G6B5));
    texel.Set(0, 0, 0x0001);
    s.r.SetTexture(&texel);
    s.r.SetState(rsTextured | rsAddTransparency);
    // The counting works only with an additive span: an opaque one would leave 1 however often a
    // pixel was drawn, hiding an overlap.
    ASSERT_STREQ(s.ctx.pszVariantName, "Texture1516LinearAddTransparency1516C");
    for (const auto& polygon : shape) {
      s.Begin();
      for (const Corner& c : polygon) s.Vertex(c.x, c.y);
      s.r.DrawPolygon();
    }
    int drawn = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        EXPECT_LE(s.target.Get(x, y), 1u) << x << "," << y;
        drawn += s.target.Get(x, y) == 1;
      }
    // An empty target would pass the overlap check, so a minimum area and a known inner pixel are
    // required as well.
    EXPECT_GT(drawn, 100);
    EXPECT_EQ(s.target.Get(8, 8), 1u);
    EXPECT_TRUE(s.target.CanariesIntact());
  }
}

// The callbacks are plain functions that receive only the context, so their counts live in
// globals.
int g_setups = 0;
int g_spans = 0;
// Forwards to the real setup after counting, so the walker goes on with the values it normally
// gets. CountSpan, in contrast, draws nothing.
void CountSetup(SpanContext& c) {
  ++g_setups;
  TriangleSetupC(c);
}
void CountSpan(SpanContext&) { ++g_spans; }

// Keeps the real edge walker but puts the counting setup and span around it. Construction resets
// both counts, so use one such scene at a time and read the counts before making the next.
struct Counting : Scene {
  explicit Counting(int size) : Scene(size, size, kFormatR5G6B5) {
    InstallForeignRoutines(ctx, this, rsFlat, 0x0601, &EdgeWalkerC, &CountSetup, &CountSpan,
                           "counting");
    g_setups = g_spans = 0;
  }
};

TEST(EdgeWalker, PolygonIsDrawnAsAFan) {
  // A fan of n corners has n - 2 triangles, so 64 corners give 62. The circle of radius 30 around
  // (32, 32) stays inside the 64 x 64 target, so no triangle is lost to clipping.
  const struct { int vertices, triangles; } cases[] = {{3, 1}, {4, 2}, {64, 62}};
  for (const auto& c : cases) {
    Counting s(64);
    s.Begin();
    for (int i = 0; i < c.vertices; ++i) {
      const double a = 2 * M_PI * i / c.vertices;
      s.Vertex(static_cast<float>(32 + 30 * std::cos(a)),
               static_cast<float>(32 + 30 * std::sin(a)));
    }
    s.r.DrawPolygon();
    EXPECT_EQ(g_setups, c.triangles) << c.vertices;
  }
}

TEST(EdgeWalker, TwoVerticesDrawNothing) {
  Counting s(16);
  s.Begin();
  s.Vertex(1, 1);
  s.Vertex(9, 9);
  s.r.DrawPolygon();  // the producer's step draws nothing and leaves the slots
  EXPECT_EQ(s.ctx.aVertex[0].fX, 1.0f);
  EdgeWalkerC(s.ctx);  // the triangle routine itself prepares slots 0 and 1 all the same
  EXPECT_EQ(g_setups, 0);
  EXPECT_EQ(s.ctx.aVertex[0].fX, 1.5f);
  EXPECT_EQ(s.ctx.aVertex[1].fY, 9.5f);
}

TEST(EdgeWalker, TrianglesOutsideTheClip) {
  // The clip includes its last row and column, 4 to 11 here. Triangles wholly above or below are
  // dropped before setup: "above" ends at 3.4, short of row 4's centre at 4.5. Those to the left
  // or right still cost one setup, and only their spans turn out empty.
  const struct {
    const char* where;
    Corner a, b, c;
    int setups;
    bool spans;
  } cases[] = {
      {"above", {2, 0}, {14, 1}, {8, 3.4f}, 0, false},
      {"below", {2, 12}, {14, 13}, {8, 15}, 0, false},
      {"left", {0, 2}, {3, 8}, {0, 14}, 1, false},
      {"right", {12, 2}, {15, 8}, {12, 14}, 1, false},
      {"across", {0, 0}, {15, 2}, {3, 15}, 1, true},
  };
  for (const auto& c : cases) {
    Counting s(16);
    s.r.SetClipRect(CIntRect(4, 4, 11, 11));
    Draw(s, {c.a, c.b, c.c});
    EXPECT_EQ(g_setups, c.setups) << c.where;
    EXPECT_EQ(g_spans > 0, c.spans) << c.where;
  }
}

// The first and last pixel and line drawn by an axis-aligned rectangle.
TEST(EdgeWalker, PixelCentresOnTheBoundaries) {
  // A centre on the left or top edge is out and one on the right or bottom edge is in: 10.5 to
  // 20.5 draws pixels 11 to 20, while 10.4 to 20.4 draws 10 to 19, because 10.5 now lies inside
  // and 20.5 outside.
  const struct {
    float left, top, right, bottom;
    CIntRect clip;
    int firstX, lastX, firstY, lastY;
  } cases[] = {
      {10.5f, 10.5f, 20.5f, 15.5f, CIntRect(0, 0, 31, 31), 11, 20, 11, 15},
      {10.4f, 10.4f, 20.4f, 15.4f, CIntRect(0, 0, 31, 31), 10, 19, 10, 14},
      {3, 2.5f, 9, 5.5f, CIntRect(0, 0, 31, 31), 3, 8, 3, 5},
      {-1.2f, 1, 6, 4, CIntRect(0, 0, 31, 31), 0, 5, 1, 3},
      {1, 2, 6, 8.6f, CIntRect(0, 0, 31, 9), 1, 5, 2, 8},   // ends on the line before the last
      {1, 8.6f, 6, 12, CIntRect(0, 0, 31, 9), 1, 5, 9, 9},  // starts on the last clip line
  };
  for (const auto& c : cases) {
    Scene s(32, 32, kFormatR5G6B5);
    s.r.SetClipRect(c.clip);
    Flat(s);
    Draw(s, {{c.left, c.top}, {c.right, c.top}, {c.right, c.bottom}, {c.left, c.bottom}});
    // The start values lie outside the image on the wrong side, so a rectangle that draws nothing
    // fails all four checks.
    int firstX = 99, lastX = -1, firstY = 99, lastY = -1;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        if (s.target.Get(x, y)) {
          firstX = std::min(firstX, x);
          lastX = std::max(lastX, x);
          firstY = std::min(firstY, y);
          lastY = std::max(lastY, y);
        }
    EXPECT_EQ(firstX, c.firstX) << c.left;
    EXPECT_EQ(lastX, c.lastX) << c.right;
    EXPECT_EQ(firstY, c.firstY) << c.top;
    EXPECT_EQ(lastY, c.lastY) << c.bottom;
  }
}

TEST(EdgeWalker, PreparesTheSlotsInPlace) {
  Scene s(16, 16, kFormatR5G6B5);
  CanaryImage texture(4, 8, CPixelFormat(kFormatR5G6B5));
  s.r.SetTexture(&texture);
  const float scaleU = s.ctx.fTexScaleU, scaleV = s.ctx.fTexScaleV;
  // With perspective, u and v are also multiplied by the vertex's 1/w of 0.25, and fRhw is kept.
  // Without it, u and v are only scaled and fRhw becomes a depth, 0.25 x 2^31. Both ways x and y
  // move by half a pixel.
  for (bool perspective : {false, true}) {
    s.r.SetState(rsTextured | (perspective ? rsFastPerspective | rsInterpolateZ : 0u));
    s.Begin();
    s.Vertex(1, 2, 0.25f, 0.5f, 0.75f);
    s.Vertex(9, 3, 0.25f, 0.5f, 0.75f);
    s.Vertex(4, 9, 0.25f, 0.5f, 0.75f);
    s.r.DrawPolygon();
    for (int i = 0; i < 3; ++i) {
      const RasterVertex& v = s.ctx.aVertex[i];
      EXPECT_EQ(v.fU, 0.5f * scaleU * (perspective ? 0.25f : 1.0f)) << perspective;
      EXPECT_EQ(v.fV, 0.75f * scaleV * (perspective ? 0.25f : 1.0f)) << perspective;
      EXPECT_EQ(v.fRhw, perspective ? 0.25f : 0.25f * 2147483648.0f) << perspective;
    }
    EXPECT_EQ(s.ctx.aVertex[0].fX, 1.5f);
    EXPECT_EQ(s.ctx.aVertex[2].fY, 9.5f);
  }
}

// Shades outside 0..1 are drawn as 0 and 1: a palette texture's rows 3 and 34, and never a row
// outside its 35.
TEST(EdgeWalker, MonoShadeIsClampedToItsRange) {
  const CColor white(0xFFFFFFFF);
  CPaletteTexture texture;
  ASSERT_TRUE(texture.Create(4, 4, &white, 1));
  // A shade of 1.5 is prepared as 32767, whose factor 32767 >> 10 = 31 picks row 3 + 31 = 34,
  // white at 31/32. Negative and NaN shades become 0 and pick row 3, which is black.
  const struct {
    float shade, prepared;
    uint32_t pixel;
  } cases[] = {{1.5f, 32767, 0xF7BE}, {-0.5f, 0, 0}, {std::nanf(""), 0, 0}};
  for (const auto& c : cases) {
    Scene s(16, 16, kFormatR5G6B5);
    // The black result is 0, so the background must be nonzero to tell a black pixel from one
    // never drawn.
    s.target.Fill(0x1234);
    texture.Bind(s.r);
    s.r.SetState(rsTextured | rsTexture8 | rsGouraudmono);
    ASSERT_STREQ(s.ctx.pszVariantName, "Texture8LinearGouraudmono1516C");
    s.Begin();
    s.Vertex(1, 1, 0.5f, 0, 0, c.shade);
    s.Vertex(14, 2, 0.5f, 0, 0, c.shade);
    s.Vertex(3, 14, 0.5f, 0, 0, c.shade);
    s.r.DrawPolygon();
    EXPECT_EQ(s.ctx.aVertex[0].fBlue, c.prepared) << c.shade;
    EXPECT_EQ(s.target.Get(5, 5), c.pixel) << c.shade;
  }
}

TEST(Wireframe, OutlinesTheFanInWhiteWithTruncatedCorners) {
  Scene s(16, 16, kFormatR5G6B5);
  s.r.SetClipRect(CIntRect(0, 0, 15, 7));
  s.r.SetState(rsTextured);  // no texture bound: the outline
  ASSERT_STREQ(s.ctx.pszVariantName, "wireframe");
  // Corners truncate to (2, 2), (10, 2) and (2, 12), so the top edge covers columns 2 to 10 of row
  // 2. The left edge runs down column 2 until the clip ends it at row 7.
  Draw(s, {{2.9f, 2.9f}, {10.9f, 2.2f}, {2.5f, 12}});
  EXPECT_EQ(s.target.Get(2, 2), 0xFFFFu);
  EXPECT_EQ(s.target.Get(10, 2), 0xFFFFu);
  EXPECT_EQ(s.target.Get(6, 2), 0xFFFFu);
  EXPECT_EQ(s.target.Get(2, 7), 0xFFFFu);
  EXPECT_EQ(s.target.Get(11, 2), 0u);
  for (int y = 8; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(s.target.Get(x, y), 0u);  // clipped
  EXPECT_EQ(s.ctx.aVertex[0].fX, 2.9f);                              // the slots are not prepared
}

// Every row the selection can install, fed with random, huge, infinite and NaN vertices, writes
// nothing outside its target and depth images.
TEST(EdgeWalker, WildVerticesStayInsideTheImages) {
  // The fixed seed makes a failure repeat on the next run of the same build. Three of the sixteen
  // cases below give NaN, infinite or huge values, the rest an ordinary number in the range asked
  // for.
  std::mt19937 rng(20);
  auto value = [&](float low, float high) {
    switch (rng() % 16) {
      case 0:
        return std::numeric_limits<float>::quiet_NaN();
      case 1:
        return (rng() & 1) ? INFINITY : -INFINITY;
      case 2:
        return (rng() & 1) ? 1e30f : -3e9f;
      default:
        return std::uniform_real_distribution<float>(low, high)(rng);
    }
  };
  const struct {
    uint32_t code;
    int format, kind;
  } targets[] = {{kTargetR5G6B5, kFormatR5G6B5, 0},
                 {kTarget24, kFormatR8G8B8, 0},
                 {kTarget32, kFormatX8R8G8B8, 0},
                 {kTargetShadow, kFormatA4R4G4B4, 0}};
  CanaryImage texture8(16, 8, CPixelFormat(kFormatPalette8));
  CanaryImage texture16(8, 16, CPixelFormat(kFormatR5G6B5)),
      texture32(8, 8, CPixelFormat(kFormatA8R8G8B8));
  CanaryImage map(8, 8, CPixelFormat(kFormatZ16));
  CPaletteTexture palette;
  ASSERT_TRUE(palette.Create(2, 2, nullptr, 0));
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) map.Set(x, y, 0xFFFF);
  ShadowProjection projection;
  projection.s[0] = projection.t[1] = projection.q[2] = 1;
  projection.minS = projection.minT = -50;
  projection.maxS = projection.maxT = 50;
  int installed = 0;
  for (const auto& t : targets) {
    for (int depthBits : {16, 32}) {
      Scene s(24, 20, t.format, depthBits == 16 ? kFormatZ16 : kFormatZ32);
      s.r.SetPalette(&palette.Palette());
      s.r.SetShadowProjection(projection);
      s.r.SetShadeColor(C3DColor(0.7f, 1.0f, 0.2f, 0));
      for (int i = 0; i < kSpanTableSize; ++i) {
        const SpanVariant& row = SpanTable[i];
        // A row's format can name several targets as bits; rows that cannot draw on this one are
        // skipped.
        if (!(TargetOf(row.format) & t.code)) continue;
        const uint32_t m = row.mask;
        // The bound texture must have the texel size the row reads. Untextured rows get the 16-bit
        // one as well.
        s.r.SetTexture((m & rsShadowMap16) ? &map
                       : (m & rsTexture8)  ? &texture8
                       : (m & rsTexture32) ? &texture32
                                           : &texture16);
        // Reduces the processor bits to one kind where 0x20 or 0x08 is set, the higher winning:
        // 0x28 becomes 0x20 and 0x09 becomes 0x08.
        uint32_t kind = ProcessorOf(row.format) & 0x3d;
        if (kind & 0x20) kind = 0x20;
        if (kind & 0x08) kind = 0x08;
        s.r.SelectVariant(m, MakeSpanFormat(kind, t.code));
        // Rows without a depth buffer fit both depth images; of the others, rsZi32b15 rows need
        // the 16-bit one and the rest the 32-bit one. On a mismatch the identity check is skipped,
        // but whatever was selected is still drawn and checked for stray writes.
        const bool depthFits = !(m & rsZBuffer) || ((m & rsZi32b15) != 0) == (depthBits == 16);
        if (depthFits) {
          EXPECT_EQ(s.r.GetVariant()->mask & ~rsAdaptive, m & ~rsAdaptive) << row.name;
          ++installed;
        }
        for (int p = 0; p < 6; ++p) {
          s.Begin();
          // Gives 3 to 8 corners, so fans of one to six triangles are drawn.
          const int corners = 3 + static_cast<int>(rng() % 6);
          for (int k = 0; k < corners; ++k)
            s.Vertex(value(-30, 50), value(-30, 50), value(-0.5f, 1.5f), value(-4, 4), value(-4, 4),
                     value(-1, 2));
          s.r.DrawPolygon();
        }
        // Stops at the first damaged canary, because the images are shared by the following rows,
        // which would otherwise be blamed for it.
        ASSERT_TRUE(s.target.CanariesIntact()) << row.name;
        ASSERT_TRUE(s.depth.CanariesIntact()) << row.name;
      }
    }
  }
  // Guards against a selection or filter change that would quietly leave the loop with few rows to
  // test.
  EXPECT_GT(installed, 500);
}

}  // namespace
