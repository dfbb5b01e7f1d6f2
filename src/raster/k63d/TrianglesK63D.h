// The K6-3D family's ten triangle routines and their gradient set-ups.
#pragma once

#include "raster/SpanContext.h"

namespace Vorngen {

// Each triangle routine draws the fan of the filled slots through the set-up of its pair.
void EdgeWalkerK63DPerspective(SpanContext& context);
void EdgeWalkerK63DPerspectiveZ(SpanContext& context);
void EdgeWalkerK63DPerspectiveGouraud(SpanContext& context);
void EdgeWalkerK63DPerspectiveGouraudZ(SpanContext& context);
void EdgeWalkerK63DLinear(SpanContext& context);
void EdgeWalkerK63DLinearZ(SpanContext& context);
void EdgeWalkerK63DLinearGouraud(SpanContext& context);
void EdgeWalkerK63DLinearGouraudZ(SpanContext& context);
void EdgeWalkerK63DShadow(SpanContext& context);
void EdgeWalkerK63DDepth(SpanContext& context);

// Each set-up computes its triangle's gradients and walks its rows through the span routine.
void TriangleSetupK63DPerspective(SpanContext& context);
void TriangleSetupK63DPerspectiveZ(SpanContext& context);
void TriangleSetupK63DPerspectiveGouraud(SpanContext& context);
void TriangleSetupK63DPerspectiveGouraudZ(SpanContext& context);
void TriangleSetupK63DLinear(SpanContext& context);
void TriangleSetupK63DLinearZ(SpanContext& context);
void TriangleSetupK63DLinearGouraud(SpanContext& context);
void TriangleSetupK63DLinearGouraudZ(SpanContext& context);
void TriangleSetupK63DShadow(SpanContext& context);
void TriangleSetupK63DDepth(SpanContext& context);

}  // namespace Vorngen
