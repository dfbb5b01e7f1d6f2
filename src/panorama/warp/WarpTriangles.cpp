// Polygon and triangle-scan routines of every warp family: vertex preparation, the fan from
// slot 0, edge set-up with each family's rows and arithmetic, gradients, the two-part row walk
// and the region walk that draws only marked tiles.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <utility>

#include "panorama/warp/WarpState.h"
#include "raster/RoundingGuard.h"
#include "raster/Truncate.h"
#include "raster/k63d/Arithmetic.h"

namespace Vorngen {
namespace {

// Turns a polygon's vertices into rows of span calls for four arithmetic families, chosen by
// template parameter. A polygon routine rewrites the vertices in place, cuts them into a fan and,
// per triangle, fills the shared edges, picks the left and right ones and calls pfnSetup. A scan
// routine takes those edges from TheWarpState, derives the horizontal gradients and walks down the
// rows, calling pfnSpan. The scan steps the edges and the context's line pointers in place, so one
// triangle's set-up serves one scan.
enum Family { kPlain, kP5, kPII, kK63D };

// Plain arithmetic is single precision; the Pentium families compute in double precision
// rounded toward zero (their x87 setting); the 3DNow! family in single precision with the
// 14-bit reciprocal estimate.
template <int F>
struct Arith {
  using R = std::conditional_t<F == kP5 || F == kPII, double, float>;
  static R Recip(R x) {
    if constexpr (F == kK63D)
      return ReciprocalK63D(x);
    else
      return R(1) / x;
  }
};

// The rounding mode a family computes in, for the length of its polygon routine only.
template <int F>
struct ModeScope {};
template <>
struct ModeScope<kP5> : RoundTowardZero {};
template <>
struct ModeScope<kPII> : RoundTowardZero {};
template <>
struct ModeScope<kK63D> : RoundToNearestScope {};

template <int F>
void Prepare(const SpanContext& c, RasterVertex& v) {
  using R = typename Arith<F>::R;
  // The half pixel lets plain truncation pick rows and columns by their centres: y 10.3 becomes
  // 10.8 and starts at row 10 (centre 10.5), while 10.6 becomes 11.1 and starts at row 11. In
  // these shifted coordinates the centre of row r lies at r + 1.
  v.fX = static_cast<float>(R(v.fX) + R(0.5));
  v.fY = static_cast<float>(R(v.fY) + R(0.5));
  // Texture coordinates times fRhw change linearly across the screen, which the edge and span
  // steps rely on. The product replaces the input, so a vertex must pass through here once only.
  v.fU = static_cast<float>(R(v.fU) * R(c.fTexScaleU) * R(v.fRhw));
  v.fV = static_cast<float>(R(v.fV) * R(c.fTexScaleV) * R(v.fRhw));
}

// Rows of an edge from a to b (a above): the plain family draws the last clip row by the edges
// that reach it, the others by the edges that pass it.
template <int F>
bool EdgeRows(const SpanContext& c, float ay, float by, int& first, int& end) {
  const int y0 = TruncLow32(ay), y1 = TruncLow32(by);
  if (y0 == y1) return false;
  const int lastRow = c.nClipBottomEnd - 1;
  if constexpr (F == kPlain) {
    // With nClipBottomEnd 100, an edge covering rows 98 to 99 gets end 100 here and draws row 99
    // too, where the other families stop at 99. An edge starting at row 99 draws nothing here.
    if (y0 >= lastRow || y1 <= c.nClipTop) return false;
    end = y1 >= lastRow ? c.nClipBottomEnd : y1;
  } else {
    end = std::min(y1, c.nClipBottomEnd);
  }
  first = std::max(y0, c.nClipTop);
  return first < end;
}

template <int F>
void SetupEdge(const SpanContext& c, const RasterVertex* a, const RasterVertex* b, WarpEdge& e,
               bool xOnly) {
  using R = typename Arith<F>::R;
  // Set before the early return, because the edges are reused from triangle to triangle and the
  // other fields would still hold the last one's values.
  e.dxdy = kWarpNoRows;
  if (b->fY < a->fY) std::swap(a, b);
  int first = 0, end = 0;
  if (!EdgeRows<F>(c, a->fY, b->fY, first, end)) return;
  // The difference cannot be zero: EdgeRows has rejected edges whose ends truncate to the same
  // row.
  const R inv = Arith<F>::Recip(R(b->fY) - R(a->fY));
  const R dxdy = (R(b->fX) - R(a->fX)) * inv;
  e.firstRow = first;
  e.endRow = end;
  e.dxdy = static_cast<float>(dxdy);
  // Distance from the upper vertex to the centre of the first row. For a shifted y of 10.8 and row
  // 10 it is 0.2; if clipping moves the first row to 50 it is 40.2, so skipped rows need no
  // stepping.
  const R p = R(first + 1) - R(a->fY);
  e.x = static_cast<float>(R(a->fX) + dxdy * p);
  if (xOnly) return;
  auto step = [&](float top, float bottom, float& value, float& slope) {
    const R s = (R(bottom) - R(top)) * inv;
    slope = static_cast<float>(s);
    value = static_cast<float>(R(top) + s * p);
  };
  step(a->fRhw, b->fRhw, e.w, e.dwdy);
  step(a->fU, b->fU, e.uw, e.duwdy);
  step(a->fV, b->fV, e.vw, e.dvwdy);
}

bool NoRows(const WarpEdge& e) { return e.dxdy == kWarpNoRows; }

template <int F>
void DrawTriangle(SpanContext& c, const RasterVertex* t, const RasterVertex* m,
                  const RasterVertex* b) {
  WarpSpanState& s = TheWarpState();
  if (m->fY < t->fY) std::swap(t, m);
  if (b->fY < m->fY) std::swap(m, b);
  if (m->fY < t->fY) std::swap(t, m);
  // Of two vertices on one row the left one is the top (or the bottom).
  if (t->fY == m->fY && m->fX < t->fX) std::swap(t, m);
  if (m->fY == b->fY && m->fX < b->fX) std::swap(m, b);
  WarpEdge& e1 = s.edges[0];
  WarpEdge& e2 = s.edges[1];
  WarpEdge& e3 = s.edges[2];
  // The edge from top to bottom spans the rows of both others, so without rows of its own there is
  // nothing to draw.
  SetupEdge<F>(c, t, b, e1, false);
  if (NoRows(e1)) return;
  SetupEdge<F>(c, t, m, e2, false);
  s.secondLeft = s.secondRight = nullptr;
  if (NoRows(e2)) {
    SetupEdge<F>(c, m, b, e3, false);
    if (NoRows(e3)) return;
    // The upper short edge has no rows, so the long edge and the lower one start on the same row
    // and their x values can be compared. In the other case both edges leave the same vertex and
    // the slopes decide.
    const bool longLeft = e1.x < e3.x;
    s.firstLeft = longLeft ? &e1 : &e3;
    s.firstRight = longLeft ? &e3 : &e1;
  } else {
    const bool longLeft = e1.dxdy < e2.dxdy;
    s.firstLeft = longLeft ? &e1 : &e2;
    s.firstRight = longLeft ? &e2 : &e1;
    // A middle vertex to the right of both others makes this a right edge, of which the scan needs
    // only x: the gradients come from the first pair.
    SetupEdge<F>(c, m, b, e3, m->fX > t->fX && m->fX > b->fX);
    if (!NoRows(e3)) {
      // The edge of the first pair that reaches further down carries on, and the third edge
      // replaces the finished one on its side.
      if (s.firstLeft->endRow > s.firstRight->endRow) {
        s.secondLeft = s.firstLeft;
        s.secondRight = &e3;
      } else {
        s.secondLeft = &e3;
        s.secondRight = s.firstRight;
      }
    }
  }
  c.pLineC = c.pTarget + static_cast<intptr_t>(c.nTargetPitch) * s.firstLeft->firstRow;
  c.pZLineC =
      c.pZBuffer ? c.pZBuffer + static_cast<intptr_t>(c.nZPitch) * s.firstLeft->firstRow : nullptr;
  if (c.pfnSetup) c.pfnSetup(c);
}

template <int F>
void Polygon(SpanContext& c) {
  // Held until return, so the rounding mode also applies to whatever pfnSetup runs.
  [[maybe_unused]] ModeScope<F> mode;
  const int n = VertexCount(c);
  if (n < 3) return;
  // All vertices are prepared before the fan, since triangles share them: five vertices give
  // 0-1-2, 0-2-3 and 0-3-4.
  for (int k = 0; k < n; ++k) Prepare<F>(c, c.aVertex[k]);
  for (int k = 2; k < n; ++k) DrawTriangle<F>(c, &c.aVertex[0], &c.aVertex[k - 1], &c.aVertex[k]);
}

// The span calls of one row: x0 .. x1, or for a region scan the marked tiles within it.
template <bool Region>
void RowSpans(SpanContext& c, int row, int x0, int x1) {
  if constexpr (!Region) {
    c.nSpanStartC = x0;
    c.nSpanEndC = x1;
    c.pfnSpan(c);
  } else {
    const WarpSpanState& s = TheWarpState();
    if (!s.regionRows || row < 0 || row >= s.regionRowCount) return;
    const uint64_t mask = s.regionRows[row];
    const int shift = s.tileShift;
    // Bit 63 is the leftmost tile. With tileShift 3, x0 5 and x1 30 the tiles are 0 to 3; if only
    // 1 and 2 are marked, one span 8 to 24 results. The limit of 63 keeps the mask shift in range.
    const int t0 = std::min(x0 >> shift, 63), t1 = std::min((x1 - 1) >> shift, 63);
    int t = t0;
    while (t <= t1) {
      while (t <= t1 && !(mask >> (63 - t) & 1)) ++t;
      if (t > t1) break;
      int e = t;
      while (e + 1 <= t1 && (mask >> (63 - (e + 1)) & 1)) ++e;
      c.nSpanStartC = std::max(x0, t << shift);
      c.nSpanEndC = std::min(x1, (e + 1) << shift);
      // Columns beyond tile 63 end up here with an empty span: at tileShift 3, x0 600 meets an end
      // of at most 512.
      if (c.nSpanStartC < c.nSpanEndC) c.pfnSpan(c);
      t = e + 1;
    }
  }
}

template <int F, bool Region>
void Scan(SpanContext& c) {
  using R = typename Arith<F>::R;
  WarpSpanState& s = TheWarpState();
  if (!c.pfnSpan || !s.firstLeft || !s.firstRight) return;
  WarpEdge* left = s.firstLeft;
  WarpEdge* right = s.firstRight;
  s.spanEdge = left;
  // From one row to the next the edges part by the difference of their slopes, and w by the
  // difference of its steps: slopes 2 and -1 with dwdy 0.5 and 0.2 give 0.3 / 3 = 0.1 per pixel.
  // This holds for the whole triangle, so the second part reuses it.
  const R k = Arith<F>::Recip(R(right->dxdy) - R(left->dxdy));
  s.dwdx = static_cast<float>((R(right->dwdy) - R(left->dwdy)) * k);
  s.duwdx = static_cast<float>((R(right->duwdy) - R(left->duwdy)) * k);
  s.dvwdx = static_cast<float>((R(right->dvwdy) - R(left->dvwdy)) * k);
  s.dwdx32 = static_cast<float>(R(s.dwdx) * 32);
  s.duwdx32 = static_cast<float>(R(s.duwdx) * 32);
  s.dvwdx32 = static_cast<float>(R(s.dvwdx) * 32);
  const bool zRows = c.pZLineC && (F != kPlain || (c.mState & 6) != 0);
  const int clipLeft = TruncLow32(c.fClipLeft);
  auto rows = [&](int from, int to) {
    for (int row = from; row < to; ++row) {
      const int x0 = std::max(clipLeft, TruncLow32(left->x));
      const int x1 = std::min(TruncLow32(right->x), c.nClipRightEnd);
      if (x0 < x1) RowSpans<Region>(c, row, x0, x1);
      // Stepped for empty rows as well, or later rows would land on the wrong line.
      c.pLineC += c.nTargetPitch;
      if (zRows) c.pZLineC += c.nZPitch;
      right->x = static_cast<float>(R(right->x) + R(right->dxdy));
      left->x = static_cast<float>(R(left->x) + R(left->dxdy));
      left->w = static_cast<float>(R(left->w) + R(left->dwdy));
      left->uw = static_cast<float>(R(left->uw) + R(left->duwdy));
      left->vw = static_cast<float>(R(left->vw) + R(left->dvwdy));
    }
  };
  const int stop = std::min(left->endRow, right->endRow);
  rows(left->firstRow, stop);
  // The edge that carries on already stands at row stop, and the third edge was set up to begin
  // there. spanEdge must follow the new left edge.
  if (s.secondLeft) {
    left = s.secondLeft;
    right = s.secondRight;
    s.spanEdge = left;
    rows(stop, left->endRow);
  }
}

}  // namespace

void WarpPolygonC(SpanContext& c) { Polygon<kPlain>(c); }
void WarpPolygonP5(SpanContext& c) { Polygon<kP5>(c); }
void WarpPolygonPII(SpanContext& c) { Polygon<kPII>(c); }
void WarpPolygonK63D(SpanContext& c) { Polygon<kK63D>(c); }
void WarpScanC(SpanContext& c) { Scan<kPlain, false>(c); }
void WarpScanP5(SpanContext& c) { Scan<kP5, false>(c); }
void WarpScanPII(SpanContext& c) { Scan<kPII, false>(c); }
void WarpScanK63D(SpanContext& c) { Scan<kK63D, false>(c); }
void WarpScanRegionP5(SpanContext& c) { Scan<kP5, true>(c); }
void WarpScanRegionPII(SpanContext& c) { Scan<kPII, true>(c); }
void WarpScanRegionK63D(SpanContext& c) { Scan<kK63D, true>(c); }

// One set for the whole process, so two triangles cannot be in work at the same time.
WarpSpanState& TheWarpState() {
  static WarpSpanState state;
  return state;
}

}  // namespace Vorngen
