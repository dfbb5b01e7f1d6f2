// Plain-C triangle routine, set-up and row walk shared by every plain-C span variant, and the
// wireframe triangle routine of row 0.
#pragma once

#include "raster/SpanContext.h"

namespace Vorngen {

// Draws the fan of the filled vertex slots: prepares each slot in place, orders, clips and
// builds the edges of each triangle and calls the installed set-up routine.
void EdgeWalkerC(SpanContext& context);
// Gradients of the triangle from its upper edges, then the rows of both parts.
void TriangleSetupC(SpanContext& context);
// Rows firstRow to endRow - 1 with the given edges (kept inside the clip rows).
void WalkRowsC(SpanContext& context, int firstRow, int endRow, RasterEdge* left, RasterEdge* right);
// Fills the edge from two prepared vertices (either order); false when the edge is empty.
bool SetupEdgeC(const SpanContext& context, const RasterVertex& a, const RasterVertex& b,
                RasterEdge& edge, bool positionOnly);

// Outlines each triangle of the fan in white, clipped; the slots are not rewritten.
void WireframeC(SpanContext& context);

}  // namespace Vorngen
