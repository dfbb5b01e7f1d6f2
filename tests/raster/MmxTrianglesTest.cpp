#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "MmxFixture.h"
#include "image/MipImage.h"
#include "image/Palette.h"
#include "raster/MmxFamily.h"

using namespace Vorngen;
using rastertest::CanaryImage;
using rastertest::Row;
using rastertest::Scene;

namespace {

struct Corner {
  float x, y, rhw = 0.5f, u = 0, v = 0, shade = 1;
};

// What a set-up routine hands to one span call.
struct SpanCall {
  int64_t line, zLine;
  int32_t xStart, xEnd;
  float fX, fZ, fU, fV, fI, duDx, dvDx, dzDx, diDx, shadowS;
  uint32_t duv0, duv1, dzDx32, diDx16;
  bool operator==(const SpanCall& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

std::vector<SpanCall> g_calls;
int g_roundingInSpan = -1;

void LogGenerated(SpanContext& c) {
  const WorkingStore& w = TheWorkingStore();
  const RasterEdge& e = *w.pEdgeLeft;
  SpanCall call;
  std::memset(&call, 0, sizeof call);
  call.line = c.pTarget && w.pLine ? (w.pLine - c.pTarget) : -1;
  call.zLine = w.pZLine - c.pZBuffer;
  call.xStart = w.nSpanStart;
  call.xEnd = w.nSpanEnd;
  call.fX = e.fX;
  call.fZ = e.fZ;
  call.fU = e.fU;
  call.fV = e.fV;
  call.fI = e.fI;
  call.duDx = c.fDuDx;
  call.dvDx = c.fDvDx;
  call.dzDx = c.fDzDx;
  call.diDx = c.fDiDx;
  call.shadowS = c.fShadowSLine;
  call.duv0 = w.qDuvDx[0];
  call.duv1 = w.qDuvDx[1];
  call.dzDx32 = static_cast<uint32_t>(w.nDzDx);
  call.diDx16 = w.nDiDx;
  g_calls.push_back(call);
  g_roundingInSpan = std::fegetround();
}

// Plain-C spans: only the segment and its line.
void LogPlain(SpanContext& c) {
  SpanCall call;
  std::memset(&call, 0, sizeof call);
  call.line = c.pLineC - c.pTarget;
  call.xStart = c.nSpanStartC;
  call.xEnd = c.nSpanEndC;
  g_calls.push_back(call);
}

void Write(Scene& s, const std::vector<Corner>& corners) {
  s.Begin();
  for (const Corner& k : corners) s.Vertex(k.x, k.y, k.rhw, k.u, k.v, k.shade);
}

// Draws the polygon with the row of a state for a processor kind, logging the span calls.
std::vector<SpanCall> Calls(Scene& s, uint32_t kind, RasterStateMask state,
                            const std::vector<Corner>& corners) {
  s.r.SetProcessorKind(FeaturesForProcessorKind(kind));
  s.r.SetState(state);
  s.ctx.pfnSpan = kind == kProcessorPlainC ? &LogPlain : &LogGenerated;
  Write(s, corners);
  g_calls.clear();
  s.ctx.pfnTriangle(s.ctx);
  return g_calls;
}

// Pixels covered, counted, from logged calls.
// Depth-only rows walk the depth image alone: their line is the depth line.
std::map<std::pair<int, int>, int> Coverage(const std::vector<SpanCall>& calls, int pitch,
                                            int zPitch = 0) {
  std::map<std::pair<int, int>, int> pixels;
  for (const SpanCall& c : calls) {
    const int line = static_cast<int>(zPitch ? c.zLine / zPitch : c.line / pitch);
    for (int x = c.xStart; x < c.xEnd; ++x) ++pixels[{line, x}];
  }
  return pixels;
}

// The centre of a pixel lies on (within rounding of) an edge between two corners.
bool NearAnEdge(const std::vector<Corner>& corners, int x, int y) {
  const double px = x + 0.5, py = y + 0.5;
  for (size_t i = 0; i < corners.size(); ++i)
    for (size_t j = i + 1; j < corners.size(); ++j) {
      const double dx = corners[j].x - corners[i].x, dy = corners[j].y - corners[i].y;
      const double length = std::hypot(dx, dy);
      if (length == 0) continue;
      const double distance =
          std::fabs(dx * (py - corners[i].y) - dy * (px - corners[i].x)) / length;
      if (distance < 2e-3) return true;
    }
  return false;
}

float Eighth(std::mt19937& random, int lo, int hi) {
  return static_cast<float>(std::uniform_int_distribution<int>(lo * 8, hi * 8)(random)) / 8;
}

std::vector<Corner> SeededPolygon(std::mt19937& random, int i) {
  std::uniform_real_distribution<float> unit(0.05f, 1.0f);
  auto corner = [&](float x, float y) {
    return Corner{x, y, unit(random), unit(random), unit(random), unit(random)};
  };
  std::vector<Corner> out;
  if (i % 50 == 0) {  // a fan of 64 around a centre
    const float cx = Eighth(random, 10, 86), cy = Eighth(random, 10, 54);
    for (int k = 0; k < 64; ++k) {
      const double a = 6.283185307179586 * k / 64;
      out.push_back(corner(std::round((cx + 30 * std::cos(a)) * 8) / 8,
                           std::round((cy + 25 * std::sin(a)) * 8) / 8));
    }
  } else if (i % 5 == 1) {  // a sliver: the third corner close to the line of the first two
    const Corner a = corner(Eighth(random, -10, 106), Eighth(random, -10, 74));
    const Corner b = corner(Eighth(random, -10, 106), Eighth(random, -10, 74));
    const float t = unit(random);
    out = {a, b,
           corner(std::round((a.x + t * (b.x - a.x)) * 8 + 1) / 8,
                  std::round((a.y + t * (b.y - a.y)) * 8) / 8)};
  } else {
    for (int k = 0; k < 3; ++k)
      out.push_back(corner(Eighth(random, -20, 116), Eighth(random, -20, 84)));
  }
  return out;
}

// The MMX and Pentium II pairs hand the same segments, addresses, edge values and steps to
// every span call; the segments cover what the plain-C family covers, apart from pixels whose
// centre lies on an edge.
TEST(MmxTriangles, SeededTrianglesGiveIdenticalSpanCallsInBothFamilies) {
  const struct {
    RasterStateMask state;
    int target, depth;
    uint32_t mmx, pentium;
  } configs[] = {
      {rsTextured, kFormatR5G6B5, kFormatZ32, kProcessorMmx, kProcessorPentiumII},
      {rsTextured | rsFastPerspective | rsZBuffer | rsInterpolateZ | rsGouraudmono, kFormatR5G5B5,
       kFormatZ32, kProcessorMmx, kProcessorPentiumII},
      {rsTextured | rsZBuffer | rsInterpolateZ | rsGouraudmono, kFormatR5G6B5, kFormatZ32,
       kProcessorMmx, kProcessorPentiumII},
      {rsZi32b15 | rsZBuffer | rsInterpolateZ, kFormatZ16, kFormatZ16, kProcessorMmx,
       kProcessorSse},
  };
  CMipImage texture(16, 16, CPixelFormat(kFormatR5G6B5));
  for (const auto& config : configs) {
    Scene s(96, 64, config.target, config.depth);
    s.r.SetTexture(&texture);
    std::mt19937 random(config.state);
    int triangles = 0, calls = 0, edgePixels = 0;
    for (int i = 0; triangles < 10000; ++i) {
      s.r.SetClipRect(i % 2 ? CIntRect(0, 0, 95, 63) : CIntRect(9, 5, 80, 50));
      const std::vector<Corner> polygon = SeededPolygon(random, i);
      triangles += static_cast<int>(polygon.size()) - 2;
      const auto mmx = Calls(s, config.mmx, config.state, polygon);
      const auto pentium = Calls(s, config.pentium, config.state, polygon);
      ASSERT_EQ(mmx.size(), pentium.size()) << config.state << " polygon " << i;
      for (size_t k = 0; k < mmx.size(); ++k)
        ASSERT_TRUE(mmx[k] == pentium[k]) << config.state << " polygon " << i << " call " << k;
      calls += static_cast<int>(mmx.size());
      const auto plain = Calls(s, kProcessorPlainC, config.state, polygon);
      const int pitch = s.ctx.nTargetPitch;
      const bool depthOnly = !(config.state & rsTextured);
      auto a = Coverage(mmx, pitch, depthOnly ? s.ctx.nZPitch : 0), b = Coverage(plain, pitch);
      for (const auto& [pixel, count] : a)
        if (b[pixel] != count) {
          ++edgePixels;
          ASSERT_TRUE(NearAnEdge(polygon, pixel.second, pixel.first))
              << config.state << " polygon " << i << " pixel " << pixel.second << ","
              << pixel.first;
        }
      for (const auto& [pixel, count] : b) {
        if (count && !a.count(pixel)) {
          ++edgePixels;
          ASSERT_TRUE(NearAnEdge(polygon, pixel.second, pixel.first))
              << config.state << " polygon " << i << " pixel " << pixel.second << ","
              << pixel.first;
        }
      }
    }
    EXPECT_GT(calls, 50000) << config.state;
    EXPECT_LT(edgePixels, calls / 20) << config.state;
  }
}

// The set-up routine's integer steps for the worked gradients.
TEST(MmxTriangles, SetupStepsOfWorkedGradients) {
  const struct {
    float duDy, diDy;
    uint32_t du, du2;
    uint16_t di, di2;
  } cases[] = {
      {2.9f, -3.7f, 128, 256, 0xfffd, 0xfffa},
      {-2.9f, 3.7f, uint32_t(-128), uint32_t(-256), 3, 6},
  };
  for (const auto& k : cases) {
    for (uint32_t kind : {kProcessorMmx, kProcessorPentiumII}) {
      Scene s(8, 8, kFormatR5G6B5, kFormatZ32, kind);
      CMipImage texture(4, 4, CPixelFormat(kFormatR5G6B5));
      s.r.SetTexture(&texture);
      s.r.SetState(rsTextured | rsGouraudmono);
      WorkingStore& w = TheWorkingStore();
      RasterEdge left, right;
      left.nFirstLine = right.nFirstLine = 2;
      left.nEndLine = right.nEndLine = 3;
      left.fX = 1;
      right.fX = 5;
      right.fDxDy = 1;  // the width grows by one pixel per line
      right.fDuDy = k.duDy;
      right.fDiDy = k.diDy;
      w.pEdgeLeft = &left;
      w.pEdgeRight = &right;
      w.pEdgeLeftLower = nullptr;
      w.nPartEnd = 3;
      w.pLine = s.target.Row(2);
      s.ctx.pfnSpan = &LogGenerated;
      g_calls.clear();
      s.ctx.pfnSetup(s.ctx);
      ASSERT_EQ(g_calls.size(), 1u);
      EXPECT_EQ(w.qDuvDx[0], k.du);
      EXPECT_EQ(w.qDu2[0], k.du2);
      EXPECT_EQ(w.qDu2[1], k.du2);
      EXPECT_EQ(w.nDiDx, k.di);
      for (uint16_t lane : w.qDi2) EXPECT_EQ(lane, k.di2);
      EXPECT_EQ(s.ctx.fDuDx, k.duDy);
    }
  }
  Scene s(8, 8, kFormatR5G6B5, kFormatZ32, kProcessorPentiumII);
  CMipImage texture(4, 4, CPixelFormat(kFormatR5G6B5));
  s.r.SetTexture(&texture);
  s.r.SetState(rsTextured | rsFastPerspective | rsInterpolateZ);
  s.ctx.pfnSpan = &LogGenerated;
  Write(s, {{0, 0, 0.3f, 0, 0}, {7.3f, 1.1f, 0.9f, 0.7f, 0.2f}, {2.1f, 7.9f, 0.6f, 0.1f, 0.9f}});
  s.ctx.pfnTriangle(s.ctx);
  EXPECT_EQ(s.ctx.fDuDx32, 32 * s.ctx.fDuDx);
  EXPECT_EQ(s.ctx.fDvDx32, 32 * s.ctx.fDvDx);
  EXPECT_EQ(s.ctx.fDzDx32, 32 * s.ctx.fDzDx);
}

// The depth stored is trunc(2^31 / w): 1/w = 1 gives 0x80000000. The Linear pairs scale the
// slots' 1/w in place, FastPerspective leaves it; each slot of a fan is prepared once.
TEST(MmxTriangles, DepthOfTheVertexReciprocal) {
  for (RasterStateMask state : {rsTextured | rsZBuffer | rsInterpolateZ,
                                rsTextured | rsZBuffer | rsInterpolateZ | rsFastPerspective}) {
    for (float rhw : {1.0f, 0.5f, 0.0f}) {
      Scene s(8, 8, kFormatR5G6B5, kFormatZ32, kProcessorPentiumII);
      CMipImage texture(4, 4, CPixelFormat(kFormatR5G6B5));
      s.r.SetTexture(&texture);
      s.r.SetState(state);
      std::vector<Corner> fan;
      for (int k = 0; k < 64; ++k) fan.push_back({k % 2 ? 7.5f : 0.0f, k / 8.0f, rhw});
      fan[1] = {7.5f, 0, rhw};
      Write(s, fan);
      s.ctx.pfnTriangle(s.ctx);
      const uint32_t expected = rhw == 1 ? 0x80000000u : rhw == 0.5f ? 0x40000000u : 0u;
      EXPECT_EQ(s.depth.Get(3, 3), expected) << state << " " << rhw;
      const bool linear = !(state & rsFastPerspective);
      for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(s.ctx.aVertex[k].fX, fan[k].x + 0.5f) << k;
        EXPECT_EQ(s.ctx.aVertex[k].fRhw, linear ? AddExponent31(rhw) : rhw) << k;
      }
    }
  }
}

// Every triangle call sets round-toward-zero for its spans and gives the caller's mode back.
TEST(MmxTriangles, RoundingModeIsScopedToTheCall) {
  Scene s(16, 16, kFormatR5G6B5, kFormatZ32, kProcessorMmx);
  CMipImage texture(4, 4, CPixelFormat(kFormatR5G6B5));
  s.r.SetTexture(&texture);
  s.r.SetState(rsTextured);
  for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD}) {
    std::fesetround(mode);
    g_roundingInSpan = -1;
    Write(s, {{1, 1}, {14, 3}, {5, 14}});
    s.ctx.pfnSpan = &LogGenerated;
    s.ctx.pfnTriangle(s.ctx);
    EXPECT_EQ(g_roundingInSpan, FE_TOWARDZERO);
    EXPECT_EQ(std::fegetround(), mode);
  }
  std::fesetround(FE_TONEAREST);
}

// An empty band of clip rows draws nothing, however far the triangle reaches above and below.
TEST(MmxTriangles, EmptyClipBandDrawsNothing) {
  for (uint32_t kind : {kProcessorMmx, kProcessorPentiumII}) {
    Scene s(16, 16, kFormatR5G6B5, kFormatZ32, kind);
    CMipImage texture(4, 4, CPixelFormat(kFormatR5G6B5));
    s.r.SetTexture(&texture);
    s.r.SetState(rsTextured);
    for (auto [top, bottomEnd] : {std::pair{5, 5}, {9, 4}}) {
      s.ctx.nClipTop = top;
      s.ctx.nClipBottomEnd = bottomEnd;
      Write(s, {{1, -10}, {14, 30}, {2, 8}});
      s.ctx.pfnSpan = &LogGenerated;
      g_calls.clear();
      s.ctx.pfnTriangle(s.ctx);
      EXPECT_TRUE(g_calls.empty()) << kind << " " << top;
    }
  }
}

// Rows that write 4-byte depth elements, and the shadow rows that read them, never draw into a
// 16-bit depth image: not when selected, nor when one is bound after the selection.
TEST(MmxTriangles, DepthRowsNeedA32BitDepthImage) {
  for (uint32_t kind : {kProcessorMmx, kProcessorPentiumII, kProcessorSse}) {
    Scene s(16, 16, kFormatR5G6B5, kFormatZ16, kind);
    CMipImage texture(4, 4, CPixelFormat(kFormatR5G6B5));
    s.r.SetTexture(&texture);
    s.r.SetState(rsTextured | rsZBuffer | rsInterpolateZ);
    EXPECT_STREQ(s.ctx.pszVariantName, "wireframe") << kind;

    CanaryImage depth32(16, 16, CPixelFormat(kFormatZ32));
    s.r.SetZBuffer(&depth32);
    s.r.BeginFrame();
    s.r.SetState(rsTextured | rsZBuffer | rsInterpolateZ);
    EXPECT_NE(std::string(s.ctx.pszVariantName).find("Zi32Texture16Linear1516"), std::string::npos);
    s.r.SetZBuffer(&s.depth);  // 16-bit, the installed row unchanged
    s.r.BeginFrame();
    s.depth.Fill(0);
    Write(s, {{1, 1}, {14, 3}, {5, 14}});
    s.ctx.pfnTriangle(s.ctx);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(s.target.Get(x, y) | s.depth.Get(x, y), 0u);
    EXPECT_TRUE(s.depth.CanariesIntact());
  }
}

// The shadow rows draw only with a 32-bit depth image and a power-of-two shadow map.
TEST(MmxTriangles, ShadowRowsNeedAPowerOfTwoMap) {
  const struct {
    uint32_t width, height;
    bool paints;
  } maps[] = {{16, 8, true}, {12, 8, false}, {16, 6, false}};
  for (uint32_t kind : {kProcessorPentiumII, kProcessorSse}) {
    for (const auto& m : maps) {
      Scene s(16, 16, kFormatA4R4G4B4, kFormatZ32, kind);
      CMipImage map(m.width, m.height, CPixelFormat(kFormatZ16));
      std::memset(map.pixels, 0xFF, size_t{m.width} * m.height * 2);
      s.r.SetTexture(&map);
      s.r.SetColor(CColor(0xFFFFFFFF));
      ShadowProjection p;
      p.q[2] = 0.5f;  // Q = 1 over depth 2^30
      s.r.SetShadowProjection(p);
      s.depth.Fill(0x40000000);
      s.r.SetState(rsShadow | rsZi32 | rsShadowMap16 | rsZBuffer | rsInterpolateZ | rsFlat);
      EXPECT_STREQ(s.ctx.pszVariantName,
                   kind == kProcessorSse ? "ShadowFlatP!!!" : "ShadowFlatPII");
      Write(s, {{0, 0}, {15, 0}, {0, 15}});
      s.ctx.pfnTriangle(s.ctx);
      EXPECT_EQ(s.target.Get(1, 1) != 0, m.paints) << m.width << "x" << m.height;
    }
  }
}

// In a triangle whose long edge is on the right, the lower part's lines carry their own shadow
// line values.
TEST(MmxTriangles, ShadowLineValuesFollowTheLines) {
  Scene s(16, 16, kFormatA4R4G4B4, kFormatZ32, kProcessorSse);
  CMipImage map(16, 16, CPixelFormat(kFormatZ16));
  s.r.SetTexture(&map);
  ShadowProjection p;
  p.s[1] = 1;  // S line value = line
  s.r.SetShadowProjection(p);
  s.r.SetState(rsShadow | rsZi32 | rsShadowMap16 | rsZBuffer | rsInterpolateZ | rsFlat);
  s.ctx.pfnSpan = &LogGenerated;
  g_calls.clear();
  Write(s, {{14, 0}, {1, 6}, {15, 15}});
  s.ctx.pfnTriangle(s.ctx);
  ASSERT_EQ(g_calls.size(), 15u);
  for (const SpanCall& c : g_calls) EXPECT_EQ(c.shadowS, float(c.line / s.ctx.nTargetPitch));
}

// Corners that are not numbers, infinite or far outside leave every segment inside the clip
// columns and every write inside the images.
TEST(MmxTriangles, WildCornersStayInsideTheClip) {
  const float nan = std::nanf(""), inf = INFINITY;
  const std::vector<Corner> polygons[] = {
      {{nan, 2}, {10, 5}, {3, 12}},     {{inf, 2}, {10, 5}, {3, 12}},
      {{2, nan}, {10, 5}, {3, 12}},     {{-1e30f, 2}, {1e30f, 5}, {3, 12}},
      {{3e9f, 0}, {-3e9f, 15}, {4, 9}}, {{2, -inf}, {10, inf}, {3, 12}},
  };
  for (uint32_t kind : {kProcessorMmx, kProcessorPentiumII}) {
    for (RasterStateMask state :
         {rsTextured | rsZBuffer | rsInterpolateZ | rsGouraudmono,
          rsTextured | rsZBuffer | rsInterpolateZ | rsFastPerspective | rsOpacity}) {
      Scene s(16, 16, kFormatR5G6B5, kFormatZ32, kind);
      CMipImage texture(4, 4, CPixelFormat(kFormatR5G6B5));
      s.r.SetTexture(&texture);
      s.r.SetClipRect(CIntRect(2, 1, 12, 13));
      s.r.SetState(state);
      const SpanRoutine span = s.ctx.pfnSpan;
      for (const auto& polygon : polygons) {
        s.r.SetState(state);
        s.ctx.pfnSpan = &LogGenerated;
        Write(s, polygon);
        g_calls.clear();
        s.ctx.pfnTriangle(s.ctx);
        for (const SpanCall& c : g_calls) {
          EXPECT_GE(c.xStart, 2);
          EXPECT_LE(c.xEnd, 13);
        }
        s.ctx.pfnSpan = span;
        Write(s, polygon);
        s.ctx.pfnTriangle(s.ctx);
      }
      EXPECT_TRUE(s.target.CanariesIntact() && s.depth.CanariesIntact());
    }
  }
}

// The Pentium II and SSE depth-only rows clamp a left edge at 2^31 or beyond, or one that is not
// a number, to the clip columns on the integer.
TEST(MmxTriangles, DepthOnlyRowsClampFarLeftEdges) {
  const float nan = std::nanf("");
  const std::vector<Corner> polygons[] = {
      {{3e9f, 0}, {3e9f, 15}, {2.5e9f, 9}, {-3e9f, 15}},
      {{5e9f, 0}, {6e9f, 15}, {-5e9f, 15}},
      {{nan, 2}, {10, 5}, {3, 12}},
      {{1e20f, 1}, {1e20f, 14}, {-1e20f, 14}},
  };
  for (int target : {kFormatZ16, kFormatR5G6B5}) {
    Scene s(16, 16, target, kFormatZ32, kProcessorSse);
    s.r.SetClipRect(CIntRect(2, 1, 12, 13));
    const RasterStateMask state = rsZBuffer | rsInterpolateZ | rsZi32;
    s.r.SetState(state);
    ASSERT_EQ(s.ctx.pfnSetup, &MmxSetup<kPairII | kPairDepthOnly>) << target;
    const SpanRoutine span = s.ctx.pfnSpan;
    for (const auto& polygon : polygons) {
      s.ctx.pfnSpan = &LogGenerated;
      Write(s, polygon);
      g_calls.clear();
      s.ctx.pfnTriangle(s.ctx);
      for (const SpanCall& c : g_calls) {
        EXPECT_GE(c.xStart, 2) << target;
        EXPECT_LE(c.xEnd, 13) << target;
      }
      s.ctx.pfnSpan = span;
      Write(s, polygon);
      s.ctx.pfnTriangle(s.ctx);
    }
    EXPECT_TRUE(s.depth.CanariesIntact()) << target;
  }
}

// A right edge at 2^32 + 512 converts to 0x80000000 and ends every segment before it starts; it
// does not wrap to column 512 and fill the lines to the clip.
TEST(MmxTriangles, EdgesBeyondTheIntegerRangeDrawNothing) {
  const float far = 4294967808.0f;  // 2^32 + 512
  const struct {
    uint32_t kind;
    int target;
    RasterStateMask state;
  } cases[] = {
      {kProcessorSse, kFormatZ16, rsZBuffer | rsInterpolateZ | rsZi32},
      {kProcessorMmx, kFormatR5G6B5, rsTextured | rsZBuffer | rsInterpolateZ | rsZi32},
      {kProcessorPentiumII, kFormatR5G6B5, rsTextured | rsZBuffer | rsInterpolateZ | rsZi32},
      {kProcessorPlainC, kFormatR5G6B5, rsTextured | rsZBuffer | rsInterpolateZ | rsZi32},
  };
  for (const auto& c : cases) {
    Scene s(16, 16, c.target, kFormatZ32, c.kind);
    CMipImage texture(4, 4, CPixelFormat(kFormatR5G6B5));
    std::memset(texture.pixels, 0xFF, 4 * 4 * 2);
    s.r.SetTexture(&texture);
    s.r.SetState(c.state);
    s.depth.Fill(0);
    Write(s, {{far, 0}, {far, 15}, {-3e9f, 15}});
    s.r.DrawPolygon();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(s.target.Get(x, y) | s.depth.Get(x, y), 0u)
            << s.ctx.pszVariantName << " " << x << "," << y;
  }
}

// 24-bit texels are not read as 4-byte texels: such a texture is converted at binding, so the
// generated Texture32 rows draw it exactly as the same colours given as 32-bit texels.
TEST(MmxTriangles, TwentyFourBitTexturesDrawAsTheirThirtyTwoBitColors) {
  CanaryImage texture24(4, 4, CPixelFormat(kFormatR8G8B8), 0);
  CanaryImage texture32(4, 4, CPixelFormat(kFormatX8R8G8B8), 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint32_t color =
          0x102030u * static_cast<uint32_t>(x + 1) + 0x0C0B0Au * static_cast<uint32_t>(y);
      texture24.Set(x, y, color);
      texture32.Set(x, y, color);
    }
  std::vector<uint32_t> drawn[2];
  CanaryImage* textures[2] = {&texture24, &texture32};
  for (int k = 0; k < 2; ++k) {
    Scene s(8, 8, kFormatR8G8B8, kFormatZ32, kProcessorPentiumII);
    s.r.SetTexture(textures[k]);
    s.r.SetState(rsTextured | rsTexture32);
    EXPECT_STREQ(s.ctx.pszVariantName, "Texture32Linear24AsmPII");
    Write(s, {{0, 0, 0.5f, 0, 0}, {7.5f, 0.5f, 0.5f, 1, 0}, {1, 7.5f, 0.5f, 0, 1}});
    s.ctx.pfnTriangle(s.ctx);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) drawn[k].push_back(s.target.Get(x, y));
    EXPECT_TRUE(s.target.CanariesIntact());
  }
  EXPECT_EQ(drawn[0], drawn[1]);
  EXPECT_NE(std::count(drawn[1].begin(), drawn[1].end(), 0u), 64);
}

}  // namespace

namespace {

// Every depth-testing row of the MMX and Pentium II families (textured, keyed, shaded, blended
// and depth-only), each installed by its state on its processor kind and target, draws a quad of
// depth z over a depth image holding z - 1, z and z + 1: an equal or farther stored depth is
// drawn, a nearer one is not; the opaque and depth-only rows then store z, the blended ones
// leave the depth image as it was. (A depth-only row storing z over an equal z changes nothing,
// so only its nearer and farther cases show.)
TEST(MmxTriangles, EqualDepthIsDrawnByEveryDepthRow) {
  std::vector<std::string> missed;
  bool reached[2] = {false, false};  // MMX, Pentium II
  for (const SpanVariant& row : SpanTable) {
    const uint32_t processor = ProcessorOf(row.format);
    if (processor & kProcessorK63D) continue;
    if (!(processor & (kProcessorMmx | kProcessorPentiumII))) continue;
    if (!(row.mask & rsZBuffer) || (row.mask & rsShadow)) continue;
    SCOPED_TRACE(row.name);
    const bool mmx = processor == kProcessorMmx, depthOnly = !(row.mask & rsTextured);
    // The depth-only rows of the Pentium II family serve processors with SSE.
    const uint32_t kind = mmx ? kProcessorMmx : depthOnly ? kProcessorSse : kProcessorPentiumII;
    const uint32_t target = TargetOf(row.format);
    const int targetFormat = target & kTarget32       ? kFormatX8R8G8B8
                             : target & kTarget24     ? kFormatR8G8B8
                             : target & kTargetR5G6B5 ? kFormatR5G6B5
                                                      : kFormatR5G5B5;
    const bool z16 = (row.mask & rsZi32b15) != 0;
    const uint32_t z = z16 ? 0x4000 : 0x40000000;  // a quad at 1/w = 0.5
    const bool blended = (row.mask & kBlendBits) != 0;
    for (int offset : {-1, 0, 1}) {
      SCOPED_TRACE(offset);
      Scene s(8, 4, targetFormat, z16 ? kFormatZ16 : kFormatZ32, kind);
      const bool wide = targetFormat == kFormatX8R8G8B8 || targetFormat == kFormatR8G8B8;
      CanaryImage texel(1, 1,
                        CPixelFormat((row.mask & rsTexture8)    ? kFormatPalette8
                                     : (row.mask & rsTexture32) ? kFormatA8R8G8B8
                                                                : targetFormat));
      texel.Set(0, 0, (row.mask & rsTexture8) ? 0 : 0xFFFFFFFF);
      CPalette palette(256, 35, CPixelFormat(wide ? kFormatR5G6B5 : targetFormat));
      for (int i = 0; i < 256 * 35; ++i) std::memset(palette.pixels + 2 * i, 0xFF, 2);
      if (!depthOnly) {
        s.r.SetTexture(&texel);
        if (row.mask & rsTexture8) s.r.SetPalette(&palette);
        s.r.SetShadeColor(C3DColor(0.5f, 0.5f, 0.5f, 0));
      }
      s.r.SetState(row.mask & ~rsAdaptive);
      if (s.r.GetVariant() != &row) {
        if (offset == 0) missed.push_back(row.name);
        continue;
      }
      reached[mmx ? 0 : 1] = true;
      s.ctx.nColorKey = (row.mask & rsTexture8) ? 1 : 0x1234;  // no texel is the key
      const uint32_t fill = wide ? 0x404040 : 0x4208;
      s.target.Fill(fill);
      const uint32_t stored = z + uint32_t(offset);
      s.depth.Fill(stored);
      s.Begin();
      s.Vertex(0, 0);
      s.Vertex(8, 0);
      s.Vertex(8, 4);
      s.Vertex(0, 4);
      s.ctx.pfnTriangle(s.ctx);  // the row's own routines, small as the quad is
      const bool drawn = stored <= z;
      for (int y = 1; y < 3; ++y)
        for (int x = 2; x < 6; ++x) {
          if (!depthOnly) {
            EXPECT_EQ(s.target.Get(x, y) != fill, drawn) << x << "," << y;
          }
          EXPECT_EQ(s.depth.Get(x, y), drawn && !blended ? z : stored) << x << "," << y;
        }
      if (depthOnly) {
        EXPECT_EQ(s.target.Get(3, 1), fill);
      }
      EXPECT_TRUE(s.target.CanariesIntact() && s.depth.CanariesIntact());
    }
  }
  EXPECT_TRUE(reached[0] && reached[1]);
  for (const std::string& name : missed) ADD_FAILURE() << "not installed: " << name;
}

}  // namespace
