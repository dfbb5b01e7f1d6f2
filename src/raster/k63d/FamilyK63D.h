// The routines of a K6-3D row: the triangle and set-up pair its state needs, and its span.
#pragma once

#include "raster/RasterState.h"
#include "raster/SpanContext.h"
#include "raster/SpanTable.h"
#include "raster/k63d/FlatSpansK63D.h"
#include "raster/k63d/TexturedSpansK63D.h"
#include "raster/k63d/TrianglesK63D.h"

namespace Vorngen {

struct RoutinesK63D {
  TriangleRoutine triangle;
  SetupRoutine setup;
  SpanRoutine span;
};

// Mask without the adaptive bit. The textured pair follows FastPerspective, Gouraudmono and the
// depth test; texel kind and blend live in the span alone.
template <uint32_t Target, RasterStateMask Mask>
constexpr RoutinesK63D RowRoutinesK63D() {
  constexpr RasterStateMask depthOnly = rsZBuffer | rsInterpolateZ;
  constexpr bool perspective = (Mask & rsFastPerspective) != 0;
  constexpr bool shade = (Mask & rsGouraudmono) != 0;
  constexpr bool z = (Mask & rsZBuffer) != 0;
  if constexpr (Mask == (rsZi32b15 | depthOnly))
    return {&EdgeWalkerK63DDepth, &TriangleSetupK63DDepth, &Zi32b15K63D};
  else if constexpr (Mask == (rsZi32 | depthOnly))
    return {&EdgeWalkerK63DDepth, &TriangleSetupK63DDepth, &Zi32b32K63D};
  else if constexpr ((Mask & rsShadow) != 0)
    return {&EdgeWalkerK63DShadow, &TriangleSetupK63DShadow, &ShadowFlatK63D};
  else {
    constexpr SpanRoutine span = &TexturedSpanK63D<Mask, Target>::Draw;
    if constexpr (perspective && shade && z)
      return {&EdgeWalkerK63DPerspectiveGouraudZ, &TriangleSetupK63DPerspectiveGouraudZ, span};
    else if constexpr (perspective && shade)
      return {&EdgeWalkerK63DPerspectiveGouraud, &TriangleSetupK63DPerspectiveGouraud, span};
    else if constexpr (perspective && z)
      return {&EdgeWalkerK63DPerspectiveZ, &TriangleSetupK63DPerspectiveZ, span};
    else if constexpr (perspective)
      return {&EdgeWalkerK63DPerspective, &TriangleSetupK63DPerspective, span};
    else if constexpr (shade && z)
      return {&EdgeWalkerK63DLinearGouraudZ, &TriangleSetupK63DLinearGouraudZ, span};
    else if constexpr (shade)
      return {&EdgeWalkerK63DLinearGouraud, &TriangleSetupK63DLinearGouraud, span};
    else if constexpr (z)
      return {&EdgeWalkerK63DLinearZ, &TriangleSetupK63DLinearZ, span};
    else
      return {&EdgeWalkerK63DLinear, &TriangleSetupK63DLinear, span};
  }
}

// A row of the family with its routines.
template <uint32_t Target, RasterStateMask Mask>
constexpr SpanVariant RowK63D(SpanFormat format, RasterStateMask mask, const char* name) {
  constexpr RoutinesK63D k = RowRoutinesK63D<Target, Mask>();
  return {format, mask, k.triangle, k.setup, k.span, name};
}

}  // namespace Vorngen
