// K6-3D triangle routines and set-ups: vertex preparation, corner order by row, edges built with
// the reciprocal estimate in single precision, gradients, and the walk of both parts.
#include "raster/k63d/TrianglesK63D.h"

#include <algorithm>
#include <cmath>

#include "raster/RasterState.h"
#include "raster/Truncate.h"
#include "raster/k63d/Arithmetic.h"
#include "raster/k63d/SpanStateK63D.h"

namespace Vorngen {
namespace {

// What a pair carries and walks.
enum PairBits : unsigned {
  kTex = 0x1,          // u and v
  kPersp = 0x2,        // u and v premultiplied by z; z carried unscaled
  kCarryZ = 0x4,       // z on the edges
  kScaledZ = 0x8,      // vertex z times 2^31
  kDepthRow = 0x10,    // the depth row is walked
  kGouraud = 0x20,     // the mono shade
  kShadowRows = 0x40,  // shadow projection accumulators
  kNoColorRow = 0x80,
};
constexpr unsigned kPairPerspective = kTex | kPersp | kCarryZ;
constexpr unsigned kPairLinear = kTex;
constexpr unsigned kPairLinearZ = kTex | kCarryZ | kScaledZ | kDepthRow;
constexpr unsigned kPairShadow = kDepthRow | kShadowRows;
constexpr unsigned kPairDepth = kCarryZ | kScaledZ | kDepthRow | kNoColorRow;

template <unsigned P>
void PrepareVertex(const SpanContext& c, RasterVertex& v) {
  v.fX += 0.5f;
  v.fY += 0.5f;
  if constexpr ((P & kTex) != 0) {
    v.fU *= c.fTexScaleU;
    v.fV *= c.fTexScaleV;
    if constexpr ((P & kPersp) != 0) {
      v.fU *= v.fRhw;
      v.fV *= v.fRhw;
    }
  }
  if constexpr ((P & kScaledZ) != 0) v.fRhw = ScaleBy2Pow31K63D(v.fRhw);
  if constexpr ((P & kGouraud) != 0) {
    // A shade outside 0..1 (NaN included) would select a palette row or factor out of range.
    const float shade = v.fBlue > 1.0f ? 1.0f : v.fBlue > 0.0f ? v.fBlue : 0.0f;
    v.fBlue = shade * 32767.0f;
  }
}

// Edge from the upper corner a to the lower corner b over rows first to end - 1, sampled on the
// centre line of each row.
template <unsigned P>
void BuildEdge(RasterEdge& e, const RasterVertex& a, const RasterVertex& b, int first, int end,
               bool positionOnly) {
  e.nFirstLine = first;
  e.nEndLine = end;
  const float r = ReciprocalK63D(b.fY - a.fY);
  const float t = static_cast<float>(first + 1) - a.fY;
  e.fDxDy = (b.fX - a.fX) * r;
  e.fX = a.fX + e.fDxDy * t;
  if (positionOnly) return;
  if constexpr ((P & kCarryZ) != 0) {
    e.fDzDy = (b.fRhw - a.fRhw) * r;
    e.fZ = a.fRhw + e.fDzDy * t;
  }
  if constexpr ((P & kTex) != 0) {
    e.fDuDy = (b.fU - a.fU) * r;
    e.fU = a.fU + e.fDuDy * t;
    e.fDvDy = (b.fV - a.fV) * r;
    e.fV = a.fV + e.fDvDy * t;
  }
  if constexpr ((P & kGouraud) != 0) {
    e.fDiDy = (b.fBlue - a.fBlue) * r;
    e.fI = a.fBlue + e.fDiDy * t;
  }
}

bool FiniteCorner(const RasterVertex& v) { return std::isfinite(v.fX) && std::isfinite(v.fY); }

// Names the corners top, middle and bottom by row, builds the edges of the triangle's one or two
// parts with vertical clipping, and calls the set-up.
template <unsigned P>
void DrawTriangle(SpanContext& c, K63DSpanState& st, const RasterVertex* a, const RasterVertex* b,
                  const RasterVertex* d) {
  if (!FiniteCorner(*a) || !FiniteCorner(*b) || !FiniteCorner(*d)) return;
  struct Corner {
    const RasterVertex* v;
    int row;
  } k[3] = {{a, TruncToInt(a->fY)}, {b, TruncToInt(b->fY)}, {d, TruncToInt(d->fY)}};
  if (k[1].row < k[0].row) std::swap(k[0], k[1]);
  if (k[2].row < k[1].row) std::swap(k[1], k[2]);
  if (k[1].row < k[0].row) std::swap(k[0], k[1]);
  const RasterVertex& top = *k[0].v;
  const RasterVertex& mid = *k[1].v;
  const RasterVertex& bottom = *k[2].v;
  const int topRow = k[0].row, midRow = k[1].row, bottomRow = k[2].row;
  if (topRow == bottomRow) return;
  if (topRow >= c.nClipBottomEnd || bottomRow <= c.nClipTop) return;
  const int first = std::max(topRow, c.nClipTop);
  const int end = std::min(bottomRow, c.nClipBottomEnd);

  st.pendingEdge = st.nextRightEdge = nullptr;
  st.firstRow = first;
  st.firstPartEnd = end;
  RasterEdge* left;
  RasterEdge* right;
  if (topRow == midRow || midRow <= c.nClipTop) {
    // Flat top, or the lower part alone: both edges end at the bottom corner, so their order on
    // the first row holds on every row.
    BuildEdge<P>(st.edgeLong, top, bottom, first, end, false);
    BuildEdge<P>(st.edgeUpper, mid, bottom, first, end, false);
    const bool longLeft = st.edgeLong.fX < st.edgeUpper.fX;
    left = longLeft ? &st.edgeLong : &st.edgeUpper;
    right = longLeft ? &st.edgeUpper : &st.edgeLong;
  } else {
    // Both edges of the first part leave the top corner: the smaller slope is the left edge.
    // This also orders a flat bottom whose lower corners share the row but not the y.
    const int midEnd = std::min(midRow, c.nClipBottomEnd);
    BuildEdge<P>(st.edgeLong, top, bottom, first, end, false);
    BuildEdge<P>(st.edgeUpper, top, mid, first, midEnd, false);
    const bool longLeft = st.edgeLong.fDxDy < st.edgeUpper.fDxDy;
    left = longLeft ? &st.edgeLong : &st.edgeUpper;
    right = longLeft ? &st.edgeUpper : &st.edgeLong;
    st.firstPartEnd = midEnd;
    // A lower part unless the bottom is flat or the middle corner is at or below the clip.
    if (midRow < bottomRow && midEnd < c.nClipBottomEnd) {
      BuildEdge<P>(st.edgeLower, mid, bottom, midRow, end, longLeft);
      st.pendingEdge = longLeft ? &st.edgeLong : &st.edgeLower;
      st.nextRightEdge = longLeft ? &st.edgeLower : nullptr;
    }
  }
  st.leftEdge = left;
  st.rightEdge = right;
  st.rowStart = (P & kNoColorRow) ? nullptr : c.pTarget + intptr_t{first} * c.nTargetPitch;
  st.depthRowStart = (P & kDepthRow) ? c.pZBuffer + intptr_t{first} * c.nZPitch : nullptr;
  c.pfnSetup(c);
  st.leftEdge = st.rightEdge = st.pendingEdge = st.nextRightEdge = nullptr;
}

template <unsigned P>
void EdgeWalker(SpanContext& c) {
  const RoundToNearestScope rounding;
  K63DSpanState& st = TheK63DSpanState();
  const int count = VertexCount(c);
  RasterVertex* v = c.aVertex;
  PrepareVertex<P>(c, v[0]);
  PrepareVertex<P>(c, v[1]);
  if (count < 3) return;
  const bool drawable = BoundResourcesServe(c, c.mState) && c.pfnSetup && c.pfnSpan;
  for (int i = 2; i < count; ++i) {
    PrepareVertex<P>(c, v[i]);
    if (drawable) DrawTriangle<P>(c, st, &v[0], &v[i - 1], &v[i]);
  }
}

// Rows from..to - 1 with the given edges; only the left edge's attributes advance.
template <unsigned P>
void WalkRows(SpanContext& c, K63DSpanState& st, int from, int to, RasterEdge* left,
              RasterEdge* right) {
  st.rowsLeft = to - from;
  for (int y = from; y < to; ++y, --st.rowsLeft) {
    // Rows come from clipped corner rows; the row address is taken from the row number and the
    // range from the integer clip, so no edge value, however odd, moves a span off the images.
    if (y >= c.nClipTop && y < c.nClipBottomEnd) {
      // One minimum for both bounds, the left one negated.
      const float xr = right->fX >= c.fClipRightEnd ? c.fClipRightEnd : right->fX;
      const float negLeft = -left->fX >= c.fClipLeftNeg ? c.fClipLeftNeg : -left->fX;
      st.xStart = std::max(TruncToInt(-negLeft), c.nClipLeft);
      st.xEnd = std::min(TruncToInt(xr), c.nClipRightEnd);
      if (st.xStart < st.xEnd) {
        if constexpr ((P & kNoColorRow) == 0)
          st.rowStart = c.pTarget + intptr_t{y} * c.nTargetPitch;
        if constexpr ((P & kDepthRow) != 0) st.depthRowStart = c.pZBuffer + intptr_t{y} * c.nZPitch;
        st.spanEdge = left;
        c.pfnSpan(c);
      }
    }
    if constexpr ((P & kShadowRows) != 0) {
      c.fShadowSLine += c.fShadowSDy;
      c.fShadowTLine += c.fShadowTDy;
      c.fShadowQLine += c.fShadowQDy;
    }
    right->fX += right->fDxDy;
    left->fX += left->fDxDy;
    if constexpr ((P & kCarryZ) != 0) left->fZ += left->fDzDy;
    if constexpr ((P & kTex) != 0) {
      left->fU += left->fDuDy;
      left->fV += left->fDvDy;
    }
    if constexpr ((P & kGouraud) != 0) left->fI += left->fDiDy;
  }
}

template <unsigned P>
void TriangleSetup(SpanContext& c) {
  K63DSpanState& st = TheK63DSpanState();
  RasterEdge* left = st.leftEdge;
  RasterEdge* right = st.rightEdge;
  if (!left || !right) return;  // not called by a triangle routine of the family
  const float g = ReciprocalK63D(right->fDxDy - left->fDxDy);
  if constexpr ((P & kTex) != 0) {
    c.fDuDx = (right->fDuDy - left->fDuDy) * g;
    c.fDvDx = (right->fDvDy - left->fDvDy) * g;
  }
  if constexpr ((P & kCarryZ) != 0) c.fDzDx = (right->fDzDy - left->fDzDy) * g;
  if constexpr ((P & kGouraud) != 0) c.fDiDx = (right->fDiDy - left->fDiDy) * g;
  if constexpr ((P & kShadowRows) != 0) {
    const float y = static_cast<float>(st.firstRow);
    c.fShadowSLine = y * c.fShadowSDy + c.fShadowS0;
    c.fShadowTLine = y * c.fShadowTDy + c.fShadowT0;
    c.fShadowQLine = y * c.fShadowQDy + c.fShadowQ0;
  }
  if constexpr ((P & kShadowRows) == 0) DeriveStepsK63D(c, st, c.mState);

  WalkRows<P>(c, st, st.firstRow, st.firstPartEnd, left, right);
  RasterEdge* pending = st.pendingEdge;
  if (!pending) return;
  st.pendingEdge = nullptr;
  if (pending == left)
    right = st.nextRightEdge;  // the left edge continues
  else
    left = pending;  // the right edge continues
  WalkRows<P>(c, st, st.firstPartEnd, right->nEndLine, left, right);
}

}  // namespace

K63DSpanState& TheK63DSpanState() {
  static K63DSpanState state;
  return state;
}

void DeriveStepsK63D(SpanContext& c, K63DSpanState& st, RasterStateMask mask) {
  const bool perspective =
      (mask & (rsFastPerspective | rsInterpolateZ)) == (rsFastPerspective | rsInterpolateZ);
  if (perspective) {
    c.fDuDx32 = c.fDuDx * 32.0f;
    c.fDvDx32 = c.fDvDx * 32.0f;
    c.fDzDx32 = c.fDzDx * 32.0f;
    st.depthStep = TruncToU32(ScaleBy2Pow31K63D(c.fDzDx));
  } else {
    st.uStep = TruncToU32(c.fDuDx) << 6;
    st.vStep = TruncToU32(c.fDvDx) << 6;
    st.depthStep = TruncToU32(c.fDzDx);
  }
  st.uStep2[0] = st.uStep2[1] = 2 * st.uStep;
  st.vStep2[0] = st.vStep2[1] = 2 * st.vStep;
  st.shadeStep = static_cast<uint16_t>(TruncToU32(c.fDiDx));
  for (uint16_t& lane : st.shadeStep2) lane = static_cast<uint16_t>(2 * st.shadeStep);
}

#define K63D_PAIR(Name, Bits)                                        \
  void EdgeWalkerK63D##Name(SpanContext& c) { EdgeWalker<Bits>(c); } \
  void TriangleSetupK63D##Name(SpanContext& c) { TriangleSetup<Bits>(c); }
K63D_PAIR(Perspective, kPairPerspective)
K63D_PAIR(PerspectiveZ, kPairPerspective | kDepthRow)
K63D_PAIR(PerspectiveGouraud, kPairPerspective | kGouraud)
K63D_PAIR(PerspectiveGouraudZ, kPairPerspective | kGouraud | kDepthRow)
K63D_PAIR(Linear, kPairLinear)
K63D_PAIR(LinearZ, kPairLinearZ)
K63D_PAIR(LinearGouraud, kPairLinear | kGouraud)
K63D_PAIR(LinearGouraudZ, kPairLinearZ | kGouraud)
K63D_PAIR(Shadow, kPairShadow)
K63D_PAIR(Depth, kPairDepth)
#undef K63D_PAIR

}  // namespace Vorngen
