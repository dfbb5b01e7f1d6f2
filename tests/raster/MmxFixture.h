// Helpers for the generated families: a span called through the working store's handover, and
// the rows of a state for the MMX and Pentium II kinds.
#pragma once

#include "RasterFixture.h"
#include "raster/RoundingGuard.h"
#include "raster/WorkingStore.h"

namespace rastertest {

// A left edge whose values hold at the centre of pixel x0 (no prestep).
inline RasterEdge EdgeAtPixel(int x0, float z = 0, float u = 0, float v = 0, float shade = 0) {
  RasterEdge e;
  e.fX = static_cast<float>(x0 + 1);
  e.fZ = z;
  e.fU = u;
  e.fV = v;
  e.fI = shade;
  return e;
}

// Gradients and integer steps of a triangle with constant attributes.
inline void ConstantGradients(SpanContext& c) {
  c.fDuDx = c.fDvDx = c.fDzDx = c.fDiDx = 0;
  c.fDuDx32 = c.fDvDx32 = c.fDzDx32 = 0;
  WorkingStore& w = TheWorkingStore();
  w.qDuvDx[0] = w.qDuvDx[1] = w.qDu2[0] = w.qDu2[1] = w.qDv2[0] = w.qDv2[1] = 0;
  w.nDiDx = 0;
  for (uint16_t& lane : w.qDi2) lane = 0;
  w.nDzDx = 0;
}

// Calls a span of the generated families on line y from x0 to x1 (end exclusive), under the
// rounding mode the triangle routines set.
inline void CallSpan(Scene& s, SpanRoutine span, int y, int x0, int x1, RasterEdge& edge) {
  WorkingStore& w = TheWorkingStore();
  w.pEdgeLeft = w.pEdgeRight = &edge;
  w.nSpanStart = x0;
  w.nSpanEnd = x1;
  w.pLine = s.target.Row(y);
  w.pZLine = s.depth.Row(y);
  const RoundTowardZero rounding;
  span(s.ctx);
}

}  // namespace rastertest
