// Untextured plain-C spans: flat fill, depth-only fills and the shadow test.
#pragma once

#include "raster/SpanContext.h"

namespace Vorngen {

void FlatC(SpanContext& context);
void Zi32FlatC(SpanContext& context);
void Zi32b15C(SpanContext& context);
void Zi32b32C(SpanContext& context);
void ShadowFlatC(SpanContext& context);

}  // namespace Vorngen
