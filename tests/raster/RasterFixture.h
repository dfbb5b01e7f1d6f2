// Test scene of the rasteriser: a Rasterizer on a context of its own, with canary-bordered
// target and depth images bound, and helpers to feed vertices and call single spans.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "CanaryImage.h"
#include "raster/Rasterizer.h"
#include "raster/SpanTable.h"

namespace rastertest {

using namespace Vorngen;

inline const SpanVariant& Row(std::string_view name) {
  for (const SpanVariant& row : SpanTable)
    if (name == row.name) return row;
  ADD_FAILURE() << "no row " << name;
  return SpanTable[0];
}
inline int RowIndex(std::string_view name) { return SpanRowIndex(&Row(name)); }

struct Scene {
  Scene(uint32_t width, uint32_t height, int targetFormat, int depthFormat = kFormatZ32,
        uint32_t kind = kProcessorPlainC)
      : target(width, height, CPixelFormat(targetFormat)),
        depth(width, height, CPixelFormat(depthFormat)) {
    r.SetProcessorKind(FeaturesForProcessorKind(kind));
    r.SetClipRect(CIntRect(0, 0, static_cast<int>(width) - 1, static_cast<int>(height) - 1));
    r.SetTarget(&target);
    r.SetZBuffer(&depth);
    r.BeginFrame();
  }

  void Begin() { ctx.pVertexEnd = ctx.aVertex; }
  void Vertex(float x, float y, float rhw = 0.5f, float u = 0, float v = 0, float shade = 1) {
    RasterVertex& s = *ctx.pVertexEnd++;
    s = RasterVertex{};
    s.fX = x;
    s.fY = y;
    s.fRhw = rhw;
    s.fU = u;
    s.fV = v;
    s.fBlue = shade;
  }
  // Calls a span routine on line y from x0 to x1 (end exclusive) with the given left edge.
  void Span(SpanRoutine span, int y, int x0, int x1, RasterEdge& edge) {
    ctx.pLineC = target.Row(y);
    ctx.pZLineC = depth.Row(y);
    ctx.pEdgeLeftC = &edge;
    ctx.nSpanStartC = x0;
    ctx.nSpanEndC = x1;
    span(ctx);
  }

  SpanContext ctx;
  Rasterizer r{ctx};
  CanaryImage target;
  CanaryImage depth;
};

}  // namespace rastertest
