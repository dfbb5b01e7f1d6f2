// The K6-3D family's working record: the triangle's three edges, the hand-over from the triangle
// routine to the set-up, the row pointers, the fixed-point steps and the span's pixel range.
#pragma once

#include <cstdint>

#include "raster/RasterState.h"
#include "raster/SpanContext.h"

namespace Vorngen {

struct K63DSpanState {
  RasterEdge edgeLong;   // top to bottom
  RasterEdge edgeUpper;  // top to middle; middle to bottom for a flat top or a lower part alone
  RasterEdge edgeLower;  // middle to bottom, the second part
  // Edges of the first part, as the triangle routine hands them to the set-up.
  RasterEdge* leftEdge = nullptr;
  RasterEdge* rightEdge = nullptr;
  // Null for one part; else the new left edge of the second part, or the left edge itself when
  // it continues and the right edge is replaced by nextRightEdge.
  RasterEdge* pendingEdge = nullptr;
  RasterEdge* nextRightEdge = nullptr;
  int32_t firstRow = 0;
  int32_t firstPartEnd = 0;
  int32_t rowsLeft = 0;
  uint8_t* rowStart = nullptr;       // current row of the colour target
  uint8_t* depthRowStart = nullptr;  // current row of the depth image
  // Linear steps: trunc(dudx) << 6 and trunc(dvdx) << 6, doubled for a pair of pixels.
  uint32_t uStep = 0, vStep = 0;
  uint32_t uStep2[2] = {}, vStep2[2] = {};
  // Shade step in 16 bits, and twice it in every lane for a pair of pixels.
  uint16_t shadeStep = 0;
  uint16_t shadeStep2[4] = {};
  uint32_t depthStep = 0;  // 1.31 depth per pixel
  // The span call: pixels xStart to xEnd - 1 with the row's left edge.
  int32_t xStart = 0, xEnd = 0;
  const RasterEdge* spanEdge = nullptr;
};

// The family's one record (the routines are not re-entrant).
K63DSpanState& TheK63DSpanState();

// From the gradients in the context (fDuDx, fDvDx, fDzDx, fDiDx): the 32-pixel steps of a
// FastPerspective state in the context and the fixed-point steps in the record. The set-ups
// call it once per triangle.
void DeriveStepsK63D(SpanContext& context, K63DSpanState& state, RasterStateMask mask);

}  // namespace Vorngen
