// Plain-C triangle routine: vertex preparation, corner order, edges with vertical clipping,
// gradients and the row walk that hands each clipped row to the span routine.
#include "raster/triangles/PlainTriangles.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "raster/RasterState.h"
#include "raster/Truncate.h"

namespace Vorngen {
namespace {

// Draws a fan of filled triangles row by row. EdgeWalkerC prepares the vertex slots in place and
// passes each triangle to DrawTriangleC, which sorts the corners, builds up to three clipped
// edges, leaves pointers to them in the context and calls the installed set-up routine.
// TriangleSetupC turns the upper pair of edges into per-pixel gradients, and WalkRowsC then steps
// the edges down the rows and calls the span routine. The context carries everything between these
// stages, so they must run in this order.
constexpr float k2Pow31 = 2147483648.0f;

// Both bits are needed: with rsFastPerspective alone the vertex is handled as affine.
bool IsPerspective(uint32_t state) {
  return (state & (rsFastPerspective | rsInterpolateZ)) == (rsFastPerspective | rsInterpolateZ);
}

// Must run once per slot and draw, since a second pass would shift and scale the vertex again.
void PrepareVertex(const SpanContext& c, RasterVertex& v) {
  // With this half added, truncation rounds to the nearest pixel: x = 10.4 gives 10 and x = 10.6
  // gives 11.
  v.fX += 0.5f;
  v.fY += 0.5f;
  v.fU *= c.fTexScaleU;
  v.fV *= c.fTexScaleV;
  if (IsPerspective(c.mState)) {
    // Texture coordinates times fRhw change linearly across the screen, so constant steps can
    // interpolate them.
    v.fU *= v.fRhw;
    v.fV *= v.fRhw;
  } else {
    // Scaled here, affine depth needs no further factor in TriangleSetupC; perspective fRhw stays
    // unscaled and gets k2Pow31 there.
    v.fRhw *= k2Pow31;
  }
  if (c.mState & rsGouraudmono) {
    // A shade outside 0..1 (NaN included) would select a palette row outside the table.
    if (!(v.fBlue > 0.0f)) v.fBlue = 0.0f;
    if (v.fBlue > 1.0f) v.fBlue = 1.0f;
    v.fRed *= 32767.0f;
    v.fGreen *= 32767.0f;
    v.fBlue *= 32767.0f;
    v.fAlpha *= 32767.0f;
  }
}

bool FiniteCorner(const RasterVertex& v) { return std::isfinite(v.fX) && std::isfinite(v.fY); }

// The pointers lead to edge records on EdgeWalkerC's stack, so they must not outlive that call.
void ClearHandover(SpanContext& c) {
  c.pEdgeLeftUpperC = c.pEdgeRightUpperC = nullptr;
  c.pEdgeLeftLowerC = c.pEdgeRightLowerC = nullptr;
  c.pEdgeLeftC = nullptr;
}

// Orders the corners, builds the edges of the triangle's one or two parts and calls the set-up.
void DrawTriangleC(SpanContext& c, const RasterVertex* a, const RasterVertex* b,
                   const RasterVertex* d, RasterEdge (&edges)[3]) {
  if (!FiniteCorner(*a) || !FiniteCorner(*b) || !FiniteCorner(*d)) return;
  const RasterVertex* top = a;
  const RasterVertex* mid = b;
  const RasterVertex* bottom = d;
  // Three exchanges sort by height; the third is needed because the second may bring the smallest
  // y into mid. Heights 5, 3, 1 become 3, 5, 1, then 3, 1, 5, then 1, 3, 5.
  if (mid->fY < top->fY) std::swap(top, mid);
  if (bottom->fY < mid->fY) std::swap(mid, bottom);
  if (mid->fY < top->fY) std::swap(top, mid);
  // On equal heights the left corner becomes top, or the right one becomes mid, which puts the
  // long edge on the left.
  if (top->fY == mid->fY && mid->fX < top->fX) std::swap(top, mid);
  if (mid->fY == bottom->fY && mid->fX < bottom->fX) std::swap(mid, bottom);

  RasterEdge& longEdge = edges[0];
  RasterEdge& upper = edges[1];
  RasterEdge& lower = edges[2];
  // The records are reused along the fan, and SetupEdgeC leaves some fields unset, so old values
  // must go first.
  longEdge = upper = lower = RasterEdge{};
  if (!SetupEdgeC(c, *top, *bottom, longEdge, false)) return;
  if (!SetupEdgeC(c, *top, *mid, upper, false)) {
    if (!SetupEdgeC(c, *mid, *bottom, lower, false)) return;
    // Without an upper edge, the long and lower edges start on the same row, so their x there
    // tells left from right.
    const bool longLeft = longEdge.fX < lower.fX;
    c.pEdgeLeftUpperC = longLeft ? &longEdge : &lower;
    c.pEdgeRightUpperC = longLeft ? &lower : &longEdge;
    c.pEdgeLeftLowerC = c.pEdgeRightLowerC = nullptr;
  } else {
    // Both edges leave the same corner, so the smaller slope lies on the left.
    const bool longLeft = longEdge.fDxDy < upper.fDxDy;
    RasterEdge* left = longLeft ? &longEdge : &upper;
    RasterEdge* right = longLeft ? &upper : &longEdge;
    c.pEdgeLeftUpperC = left;
    c.pEdgeRightUpperC = right;
    // A mid corner right of both others makes the lower edge a right edge, from which the row walk
    // takes nothing but x.
    const bool positionOnly = mid->fX > top->fX && mid->fX > bottom->fX;
    if (!SetupEdgeC(c, *mid, *bottom, lower, positionOnly)) {
      c.pEdgeLeftLowerC = c.pEdgeRightLowerC = nullptr;
    } else if (left->nEndLine > right->nEndLine) {
      c.pEdgeLeftLowerC = left;
      c.pEdgeRightLowerC = &lower;
    } else {
      c.pEdgeLeftLowerC = &lower;
      c.pEdgeRightLowerC = right;
    }
  }
  c.pfnSetup(c);
}

}  // namespace

bool SetupEdgeC(const SpanContext& c, const RasterVertex& a, const RasterVertex& b, RasterEdge& e,
                bool positionOnly) {
  e.fDxDy = FLT_MAX;
  // Rows run from the truncated top up to, but not including, the truncated bottom: 3.2 to 7.9
  // covers rows 3 to 6, and an edge starting at 7.9 begins with row 7.
  if (TruncToInt(a.fY) == TruncToInt(b.fY)) return false;
  const RasterVertex& top = b.fY < a.fY ? b : a;
  const RasterVertex& bottom = b.fY < a.fY ? a : b;
  const int yTop = TruncToInt(top.fY);
  if (yTop >= c.nClipBottomEnd) return false;
  const int yBottom = TruncToInt(bottom.fY);
  if (yBottom <= c.nClipTop) return false;
  e.nEndLine = std::min(yBottom, c.nClipBottomEnd);
  e.nFirstLine = std::max(yTop, c.nClipTop);
  const float invDy = 1.0f / (bottom.fY - top.fY);
  // Distance from the top corner to the first sampled line. With top y 3.2 it is 0.8 for row 3;
  // with the clip starting at row 10 it is 7.8, which carries the values past the hidden rows.
  const float prestep = static_cast<float>(e.nFirstLine + 1) - top.fY;
  e.fDxDy = (bottom.fX - top.fX) * invDy;
  e.fX = top.fX + e.fDxDy * prestep;
  if (positionOnly) return true;
  if (c.mState & rsInterpolateZ) {
    e.fDzDy = (bottom.fRhw - top.fRhw) * invDy;
    e.fZ = top.fRhw + e.fDzDy * prestep;
  }
  if (c.mState & rsTextured) {
    e.fDuDy = (bottom.fU - top.fU) * invDy;
    e.fU = top.fU + e.fDuDy * prestep;
    e.fDvDy = (bottom.fV - top.fV) * invDy;
    e.fV = top.fV + e.fDvDy * prestep;
  }
  if (c.mState & rsGouraudmono) {
    e.fDiDy = (bottom.fBlue - top.fBlue) * invDy;
    e.fI = top.fBlue + e.fDiDy * prestep;
  }
  return true;
}

void EdgeWalkerC(SpanContext& c) {
  const int count = VertexCount(c);
  RasterVertex* v = c.aVertex;
  PrepareVertex(c, v[0]);
  PrepareVertex(c, v[1]);
  if (count < 3) return;
  const bool drawable = BoundResourcesServe(c, c.mState) && c.pfnSetup && c.pfnSpan;
  RasterEdge edges[3];
  for (int i = 2; i < count; ++i) {
    PrepareVertex(c, v[i]);
    // Slot 0 belongs to each triangle: five slots give 0-1-2, 0-2-3 and 0-3-4.
    if (drawable) DrawTriangleC(c, &v[0], &v[i - 1], &v[i], edges);
  }
  ClearHandover(c);
}

void TriangleSetupC(SpanContext& c) {
  RasterEdge* left = c.pEdgeLeftUpperC;
  RasterEdge* right = c.pEdgeRightUpperC;
  const uint32_t state = c.mState;
  // Per row the gap between the edges changes by the difference of their slopes, and an
  // interpolated value by the difference of its row steps; the quotient is the step per pixel.
  // Slopes -1 and 1 with fDuDy 0 and 4 give g = 0.5 and fDuDx = 2.
  const float g = 1.0f / (right->fDxDy - left->fDxDy);
  if (state & rsInterpolateZ) {
    c.fDzDx = g * (right->fDzDy - left->fDzDy);
    c.fDzDx32 = c.fDzDx * 32.0f;
    c.nDzDxC = TruncToInt(IsPerspective(state) ? c.fDzDx * k2Pow31 : c.fDzDx);
  }
  if (state & rsTextured) {
    c.fDuDx = g * (right->fDuDy - left->fDuDy);
    c.fDvDx = g * (right->fDvDy - left->fDvDy);
    if (IsPerspective(state)) {
      c.fDuDx32 = c.fDuDx * 32.0f;
      c.fDvDx32 = c.fDvDx * 32.0f;
    } else {
      // The shift multiplies by 64 and is done unsigned, as left-shifting a negative signed value
      // was undefined before C++20.
      c.nDuDxFixC = static_cast<int32_t>(TruncToU32(c.fDuDx) << 6);
      c.nDvDxFixC = static_cast<int32_t>(TruncToU32(c.fDvDx) << 6);
    }
  }
  if (state & rsGouraudmono) {
    c.fDiDx = g * (right->fDiDy - left->fDiDy);
    c.nDiDxC = TruncToInt(c.fDiDx);
  }
  if (state & rsShadow) {
    // Evaluated once at the first visible row; WalkRowsC keeps adding the row steps through both
    // parts.
    const float y = static_cast<float>(left->nFirstLine);
    c.fShadowSLine = y * c.fShadowSDy + c.fShadowS0;
    c.fShadowTLine = y * c.fShadowTDy + c.fShadowT0;
    c.fShadowQLine = y * c.fShadowQDy + c.fShadowQ0;
  }
  const int partEnd = std::min(left->nEndLine, right->nEndLine);
  c.pEdgeLeftC = left;
  WalkRowsC(c, left->nFirstLine, partEnd, left, right);
  if (RasterEdge* lowerLeft = c.pEdgeLeftLowerC) {
    c.pEdgeLeftC = lowerLeft;
    // The first walk has already moved the long edge to partEnd, where the new lower edge starts,
    // so the two walks cannot be exchanged.
    WalkRowsC(c, partEnd, lowerLeft->nEndLine, lowerLeft, c.pEdgeRightLowerC);
  }
}

void WalkRowsC(SpanContext& c, int firstRow, int endRow, RasterEdge* left, RasterEdge* right) {
  // The row address is taken from the row number, and rows stay inside the clip, so no edge
  // record, however odd, can move a span off the images.
  firstRow = std::max(firstRow, c.nClipTop);
  endRow = std::min(endRow, c.nClipBottomEnd);
  const uint32_t state = c.mState;
  const int clipLeft = TruncToInt(c.fClipLeft);
  for (int y = firstRow; y < endRow; ++y) {
    c.pLineC = c.pTarget + static_cast<intptr_t>(y) * c.nTargetPitch;
    c.pZLineC = c.pZBuffer ? c.pZBuffer + static_cast<intptr_t>(y) * c.nZPitch : nullptr;
    // The end pixel is excluded: edges at 4.7 and 9.3 draw pixels 4 to 8, and a neighbour starting
    // at 9.3 begins with 9.
    c.nSpanStartC = std::max(clipLeft, TruncToInt(left->fX));
    c.nSpanEndC = std::min(TruncToInt(right->fX), c.nClipRightEnd);
    if (c.nSpanStartC < c.nSpanEndC) c.pfnSpan(c);
    // The edges advance even when the span was empty, or later rows would use the wrong x.
    right->fX += right->fDxDy;
    left->fX += left->fDxDy;
    if (state & rsInterpolateZ) left->fZ += left->fDzDy;
    if (state & rsTextured) {
      left->fU += left->fDuDy;
      left->fV += left->fDvDy;
    }
    if (state & rsGouraudmono) left->fI += left->fDiDy;
    if (state & rsShadow) {
      c.fShadowSLine += c.fShadowSDy;
      c.fShadowTLine += c.fShadowTDy;
      c.fShadowQLine += c.fShadowQDy;
    }
  }
}

}  // namespace Vorngen
