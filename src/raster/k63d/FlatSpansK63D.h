// The K6-3D family's untextured spans: the shadow test and the two depth-only passes.
#pragma once

#include "raster/SpanContext.h"

namespace Vorngen {

// Row "ShadowFlatK63D": flat colour where the shadow map shadows the pixel.
void ShadowFlatK63D(SpanContext& context);
// Rows "Zi32b15AsmMMX3" and "Zi32b32AsmMMX3" of the family: depth-only passes that replace a
// stored depth by a nearer or equal one.
void Zi32b15K63D(SpanContext& context);
void Zi32b32K63D(SpanContext& context);

}  // namespace Vorngen
