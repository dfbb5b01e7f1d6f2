// The span variant table: the 518 ways to fill a triangle, each with its three routines.
#pragma once

#include <array>
#include <cstdint>

#include "raster/RasterState.h"
#include "raster/SpanContext.h"

namespace Vorngen {

struct SpanVariant {
  SpanFormat format;     // processor byte and target code this row serves
  RasterStateMask mask;  // the state it draws
  TriangleRoutine triangle;
  SetupRoutine setup;  // empty for row 0
  SpanRoutine span;    // empty for row 0
  const char* name;
};

constexpr int kSpanTableSize = 518;
// The rows in order; the selection scans them and the adaptive draw steps to the row before.
extern const std::array<SpanVariant, kSpanTableSize> SpanTable;

inline int SpanRowIndex(const SpanVariant* row) { return static_cast<int>(row - SpanTable.data()); }

}  // namespace Vorngen
