// The private working store of the generated routine families (MMX, Pentium II, K6-3D): the
// three edge records of the triangle being drawn, the scan-line handover from set-up to span,
// the per-triangle integer steps and the FastPerspective run tables.
#pragma once

#include <cstdint>
#include <cstring>

#include "raster/SpanContext.h"

namespace Vorngen {

// Runs of one FastPerspective span: a run is 32 pixels, the table holds 128 of them.
constexpr int kRunLength = 32;
constexpr int kRunTableSize = kMaxClipWidth / kRunLength;

struct WorkingStore {
  // Edges of the triangle: top to bottom, the short edge of the first part, middle to bottom.
  RasterEdge edgeLong, edgeUpper, edgeLower;
  // Edges of the second part; pEdgeLeftLower is empty when there is none.
  RasterEdge* pEdgeLeftLower = nullptr;
  RasterEdge* pEdgeRightLower = nullptr;
  // Edges of the part being walked, positioned at the current line.
  RasterEdge* pEdgeLeft = nullptr;
  RasterEdge* pEdgeRight = nullptr;

  uint8_t* pLine = nullptr;   // target pixel 0 of the current line
  uint8_t* pZLine = nullptr;  // depth element 0 of the current line
  int32_t nSpanStart = 0;     // clipped segment of the current line, end exclusive
  int32_t nSpanEnd = 0;
  int32_t nPartEnd = 0;  // end line of the first part
  int32_t nLinesLeft = 0;
  int32_t nY0 = 0, nY1 = 0, nY2 = 0;  // lines of the three corners of the current triangle

  // Integer steps along a line, prepared once per triangle.
  uint32_t qDuvDx[2] = {};  // trunc(du/dx) << 6, trunc(dv/dx) << 6
  uint32_t qDu2[2] = {};    // twice the u step, both halves
  uint32_t qDv2[2] = {};
  uint16_t qDi2[4] = {};  // twice the intensity step, every lane
  uint16_t nDiDx = 0;
  int32_t nDzDx = 0;

  // Exact texel coordinates (u, v) at the first pixel of each run of a FastPerspective span.
  int32_t aRunTable[kRunTableSize][2] = {};
};

// The process's one store, zero-initialised; nothing in it lives from one triangle to the next.
WorkingStore& TheWorkingStore();

// Run-length tables of the last FastPerspective run, indexed by its length L (1 to 64): L - 1,
// and 1 / (L - 1) with 0 for L = 1.
struct RunTables {
  float minusOne[65];
  float reciprocal[65];
};
extern const RunTables kRunTables;

// Multiplies a positive float by 2^31 by adding 31 to its exponent field (0x0f800000 added to
// its bit pattern): exact, and 0 stays a tiny value that truncates to 0.
inline float AddExponent31(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  bits += 0x0f800000u;
  std::memcpy(&f, &bits, 4);
  return f;
}

}  // namespace Vorngen
