// Triangle and set-up routines of the MMX and Pentium II families: vertex preparation, the
// thirteen corner orders, vertical clipping, edge records, the left/right choice, gradients and
// integer steps, and the scan-line walk that hands each clipped segment to the span routine.
// Arithmetic is carried in double precision and stored as floats, all rounded toward zero.
#include <cassert>
#include <cstdint>
#include <cstring>

#include "raster/MmxFamily.h"
#include "raster/RoundingGuard.h"
#include "raster/Truncate.h"
#include "raster/WorkingStore.h"

namespace Vorngen {
namespace {

template <uint32_t Pair>
struct Traits {
  static constexpr bool kII = Pair & kPairII;
  static constexpr bool kZi32 = Pair & kPairZi32;
  static constexpr bool kPerspective = Pair & kPairPerspective;
  static constexpr bool kGouraud = Pair & kPairGouraud;
  static constexpr bool kDepthOnly = Pair & kPairDepthOnly;
  static constexpr bool kShadow = Pair & kPairShadow;
  static constexpr bool kTextured = !kDepthOnly && !kShadow;
  // The vertex 1/w scaled by 2^31 in place: the depth of the Linear and depth-only pairs.
  static constexpr bool kScaledDepth = kDepthOnly || (kZi32 && !kPerspective);
  static constexpr bool kEdgeZ = kDepthOnly || kZi32 || kPerspective;
  static constexpr bool kDepthLine = kDepthOnly || kZi32 || kShadow;
};

// Float ordering of the MMX members: the bit patterns as sign-and-magnitude integers.
int32_t OrderKey(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  const int32_t magnitude = static_cast<int32_t>(bits & 0x7fffffffu);
  return (bits & 0x80000000u) ? -magnitude : magnitude;
}

// -1, 0 or 1 as a is below, equal to or above b, by the family's comparison.
template <bool II>
int Compare(float a, float b) {
  if constexpr (II) {
    return a > b ? 1 : (a < b ? -1 : 0);
  } else {
    const int32_t ka = OrderKey(a), kb = OrderKey(b);
    return ka > kb ? 1 : (ka < kb ? -1 : 0);
  }
}

float Sum(float a, float b) { return static_cast<float>(double{a} + double{b}); }

template <uint32_t Pair>
void Prepare(const SpanContext& c, RasterVertex& v) {
  using T = Traits<Pair>;
  v.fX = Sum(v.fX, 0.5f);
  v.fY = Sum(v.fY, 0.5f);
  if constexpr (T::kTextured) {
    if constexpr (T::kPerspective) {
      v.fU = static_cast<float>(double{v.fU} * c.fTexScaleU * v.fRhw);
      v.fV = static_cast<float>(double{v.fV} * c.fTexScaleV * v.fRhw);
    } else {
      v.fU = static_cast<float>(double{v.fU} * c.fTexScaleU);
      v.fV = static_cast<float>(double{v.fV} * c.fTexScaleV);
    }
  }
  if constexpr (T::kScaledDepth) v.fRhw = AddExponent31(v.fRhw);
  if constexpr (T::kGouraud) {
    const double shade = v.fBlue > 1.0f ? 1.0 : double{v.fBlue};
    v.fBlue = static_cast<float>(shade * 32767.0);
  }
}

// One interpolated quantity of an edge: its step per line and its value at the first line's
// centre, made from the unrounded step.
void Interpolate(float top, float bottom, double r, double prestep, float& value, float& step) {
  const double s = (double{bottom} - top) * r;
  step = static_cast<float>(s);
  value = static_cast<float>(top + s * prestep);
}

// The edge from the upper corner p to the lower corner q for lines first to end - 1; an x-only
// edge gets its lines and x alone.
template <uint32_t Pair>
void BuildEdge(const RasterVertex& p, const RasterVertex& q, int first, int end, bool xOnly,
               RasterEdge& e) {
  using T = Traits<Pair>;
  e.nFirstLine = first;
  e.nEndLine = end;
  const double r = 1.0 / (double{q.fY} - p.fY);
  const double prestep = static_cast<double>(static_cast<float>(first + 1)) - p.fY;
  Interpolate(p.fX, q.fX, r, prestep, e.fX, e.fDxDy);
  if (xOnly) return;
  if constexpr (T::kEdgeZ) Interpolate(p.fRhw, q.fRhw, r, prestep, e.fZ, e.fDzDy);
  if constexpr (T::kTextured) {
    Interpolate(p.fU, q.fU, r, prestep, e.fU, e.fDuDy);
    Interpolate(p.fV, q.fV, r, prestep, e.fV, e.fDvDy);
  }
  if constexpr (T::kGouraud) Interpolate(p.fBlue, q.fBlue, r, prestep, e.fI, e.fDiDy);
}

struct Corners {
  const RasterVertex* top;
  const RasterVertex* mid;  // general shape: the middle corner
  const RasterVertex* bottom;
  const RasterVertex* other;  // flat shapes: the later corner of the shared line
  int topLine, midLine, bottomLine;
  enum Shape { kNone, kGeneral, kFlatTop, kFlatBottom } shape;
};

// The thirteen orders of three corners by line; of two corners on one line the earlier slot
// comes first.
Corners Classify(const RasterVertex& a, const RasterVertex& b, const RasterVertex& d, int ya,
                 int yb, int yd) {
  auto general = [](const RasterVertex& t, int yt, const RasterVertex& m, int ym,
                    const RasterVertex& o,
                    int yo) { return Corners{&t, &m, &o, nullptr, yt, ym, yo, Corners::kGeneral}; };
  // Flat top: first and second share the top line, third is the bottom.
  auto flatTop = [](const RasterVertex& e, const RasterVertex& l, int yt, const RasterVertex& o,
                    int yo) { return Corners{&e, nullptr, &o, &l, yt, yt, yo, Corners::kFlatTop}; };
  // Flat bottom: the top, then the earlier and the later of the bottom line.
  auto flatBottom = [](const RasterVertex& t, int yt, const RasterVertex& e, const RasterVertex& l,
                       int yo) {
    return Corners{&t, nullptr, &e, &l, yt, yo, yo, Corners::kFlatBottom};
  };
  if (ya < yb) {
    if (yb < yd) return general(a, ya, b, yb, d, yd);
    if (yb == yd) return flatBottom(a, ya, b, d, yb);
    if (ya < yd) return general(a, ya, d, yd, b, yb);
    if (ya == yd) return flatTop(a, d, ya, b, yb);
    return general(d, yd, a, ya, b, yb);
  }
  if (ya == yb) {
    if (yb < yd) return flatTop(a, b, ya, d, yd);
    if (yb == yd) return Corners{nullptr, nullptr, nullptr, nullptr, 0, 0, 0, Corners::kNone};
    return flatBottom(d, yd, a, b, ya);
  }
  if (yb < yd) {
    if (ya < yd) return general(b, yb, a, ya, d, yd);
    if (ya == yd) return flatBottom(b, yb, a, d, ya);
    return general(b, yb, d, yd, a, ya);
  }
  if (yb == yd) return flatTop(b, d, yb, a, ya);
  return general(d, yd, b, yb, a, ya);
}

// True when edge a lies right of edge b by the primary comparison, falling back on the other
// quantity when the primary ones are equal; equal in both, a is taken as the left edge.
template <bool II>
bool RightOf(float primaryA, float primaryB, float fallbackA, float fallbackB) {
  const int first = Compare<II>(primaryA, primaryB);
  if (first != 0) return first > 0;
  return Compare<II>(fallbackA, fallbackB) > 0;
}

template <uint32_t Pair>
void DrawOne(SpanContext& c, WorkingStore& s, const RasterVertex& a, const RasterVertex& b,
             const RasterVertex& d) {
  using T = Traits<Pair>;
  const Corners k = Classify(a, b, d, s.nY0, s.nY1, s.nY2);
  if (k.shape == Corners::kNone) return;
  if (k.topLine >= c.nClipBottomEnd || k.bottomLine <= c.nClipTop) return;
  const int first = k.topLine > c.nClipTop ? k.topLine : c.nClipTop;
  const int end = k.bottomLine < c.nClipBottomEnd ? k.bottomLine : c.nClipBottomEnd;
  RasterEdge& longEdge = s.edgeLong;
  RasterEdge& upper = s.edgeUpper;
  RasterEdge& lower = s.edgeLower;
  bool longRight = false;
  int partEnd = end;
  s.pEdgeLeftLower = s.pEdgeRightLower = nullptr;
  switch (k.shape) {
    case Corners::kGeneral: {
      const int mid = k.midLine < c.nClipBottomEnd ? k.midLine : c.nClipBottomEnd;
      if (mid > c.nClipTop) {
        BuildEdge<Pair>(*k.top, *k.bottom, first, end, false, longEdge);
        BuildEdge<Pair>(*k.top, *k.mid, first, mid, false, upper);
        longRight = Compare<T::kII>(longEdge.fDxDy, upper.fDxDy) > 0;
        partEnd = mid;
        if (mid != c.nClipBottomEnd) {
          BuildEdge<Pair>(*k.mid, *k.bottom, mid, end, !longRight, lower);
          s.pEdgeLeftLower = longRight ? &lower : &longEdge;
          s.pEdgeRightLower = longRight ? &longEdge : &lower;
        }
      } else {
        BuildEdge<Pair>(*k.top, *k.bottom, first, end, false, longEdge);
        BuildEdge<Pair>(*k.mid, *k.bottom, first, end, false, upper);
        // Both edges end at the bottom corner: the one further right has the smaller slope.
        if constexpr (T::kII)
          longRight = RightOf<true>(upper.fDxDy, longEdge.fDxDy, longEdge.fX, upper.fX);
        else
          longRight = RightOf<false>(longEdge.fX, upper.fX, upper.fDxDy, longEdge.fDxDy);
      }
      break;
    }
    case Corners::kFlatTop:
      BuildEdge<Pair>(*k.top, *k.bottom, first, end, false, upper);
      BuildEdge<Pair>(*k.other, *k.bottom, first, end, false, longEdge);
      longRight = RightOf<T::kII>(longEdge.fX, upper.fX, longEdge.fDxDy, upper.fDxDy);
      break;
    case Corners::kFlatBottom:
      // Both edges start at the top corner: the steeper one to the right is the right edge. The
      // x of the two lower corners would mislead when one of them lies a fraction of a line
      // below the other.
      BuildEdge<Pair>(*k.top, *k.bottom, first, end, false, longEdge);
      BuildEdge<Pair>(*k.top, *k.other, first, end, false, upper);
      longRight = RightOf<T::kII>(longEdge.fDxDy, upper.fDxDy, k.bottom->fX, k.other->fX);
      break;
    case Corners::kNone:
      return;
  }
  s.pEdgeLeft = longRight ? &upper : &longEdge;
  s.pEdgeRight = longRight ? &longEdge : &upper;
  s.nPartEnd = partEnd;
  if constexpr (!T::kDepthOnly) s.pLine = c.pTarget + intptr_t{first} * c.nTargetPitch;
  if constexpr (T::kDepthLine) s.pZLine = c.pZBuffer + intptr_t{first} * c.nZPitch;
  c.pfnSetup(c);
}

bool IsPowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// The bound images are what the installed state reads, and the clip band is not empty.
template <uint32_t Pair>
bool Drawable(const SpanContext& c) {
  if (!c.pfnSetup || !c.pfnSpan || !BoundResourcesServe(c, c.mState)) return false;
  if (c.nClipTop >= c.nClipBottomEnd || c.nClipLeft >= c.nClipRightEnd) return false;
  if constexpr (Traits<Pair>::kShadow) {
    // The shadow map is addressed by masks and a row shift.
    if (!IsPowerOfTwo(c.nTexWidth) || !IsPowerOfTwo(c.nTexHeight) || !IsPowerOfTwo(c.nTexPitch) ||
        c.nTexPitch < c.nTexWidth)
      return false;
  }
  return true;
}

template <uint32_t Pair>
void StepLeft(RasterEdge& e) {
  using T = Traits<Pair>;
  e.fX = Sum(e.fX, e.fDxDy);
  if constexpr (T::kEdgeZ) e.fZ = Sum(e.fZ, e.fDzDy);
  if constexpr (T::kTextured) {
    e.fU = Sum(e.fU, e.fDuDy);
    e.fV = Sum(e.fV, e.fDvDy);
  }
  if constexpr (T::kGouraud) e.fI = Sum(e.fI, e.fDiDy);
}

}  // namespace

template <uint32_t Pair>
void MmxTriangle(SpanContext& c) {
  const RoundTowardZero rounding;
  const int count = VertexCount(c);
  if (count < 3) return;
  WorkingStore& s = TheWorkingStore();
  const bool drawable = Drawable<Pair>(c);
  RasterVertex* v = c.aVertex;
  Prepare<Pair>(c, v[0]);
  Prepare<Pair>(c, v[1]);
  s.nY0 = TruncToInt(v[0].fY);
  s.nY1 = TruncToInt(v[1].fY);
  for (int i = 2; i < count; ++i) {
    Prepare<Pair>(c, v[i]);
    s.nY2 = TruncToInt(v[i].fY);
    if (drawable) DrawOne<Pair>(c, s, v[0], v[i - 1], v[i]);
    s.nY1 = s.nY2;
  }
}

template <uint32_t Pair>
void MmxSetup(SpanContext& c) {
  using T = Traits<Pair>;
  WorkingStore& s = TheWorkingStore();
  assert(c.nClipRightEnd - c.nClipLeft <= kMaxClipWidth);
  RasterEdge* left = s.pEdgeLeft;
  RasterEdge* right = s.pEdgeRight;
  if constexpr (T::kDepthOnly) {
    c.fDzDx = static_cast<float>((double{right->fDzDy} - left->fDzDy) /
                                 (double{right->fDxDy} - left->fDxDy));
    s.nDzDx = TruncToInt(c.fDzDx);
  } else if constexpr (T::kShadow) {
    const double line = left->nFirstLine;
    c.fShadowQLine = static_cast<float>(line * c.fShadowQDy + c.fShadowQ0);
    c.fShadowSLine = static_cast<float>(line * c.fShadowSDy + c.fShadowS0);
    c.fShadowTLine = static_cast<float>(line * c.fShadowTDy + c.fShadowT0);
  } else {
    const double r = 1.0 / (double{right->fDxDy} - left->fDxDy);
    const double du = (double{right->fDuDy} - left->fDuDy) * r;
    const double dv = (double{right->fDvDy} - left->fDvDy) * r;
    c.fDuDx = static_cast<float>(du);
    c.fDvDx = static_cast<float>(dv);
    if constexpr (T::kPerspective) {
      const double dz = (double{right->fDzDy} - left->fDzDy) * r;
      c.fDzDx = static_cast<float>(dz);
      c.fDuDx32 = static_cast<float>(du * 32.0);
      c.fDvDx32 = static_cast<float>(dv * 32.0);
      c.fDzDx32 = static_cast<float>(dz * 32.0);
      if constexpr (T::kZi32) s.nDzDx = TruncToInt(dz * 2147483648.0);
    } else {
      s.qDuvDx[0] = TruncToU32(du) << 6;
      s.qDuvDx[1] = TruncToU32(dv) << 6;
      s.qDu2[0] = s.qDu2[1] = s.qDuvDx[0] * 2;
      s.qDv2[0] = s.qDv2[1] = s.qDuvDx[1] * 2;
      if constexpr (T::kZi32) {
        const double dz = (double{right->fDzDy} - left->fDzDy) * r;
        c.fDzDx = static_cast<float>(dz);
        s.nDzDx = TruncToInt(dz);
      }
    }
    if constexpr (T::kGouraud) {
      const double di = (double{right->fDiDy} - left->fDiDy) * r;
      c.fDiDx = static_cast<float>(di);
      s.nDiDx = static_cast<uint16_t>(TruncToU32(di));
      const uint16_t twice = static_cast<uint16_t>(s.nDiDx * 2u);
      for (uint16_t& lane : s.qDi2) lane = twice;
    }
  }

  s.nLinesLeft = s.nPartEnd - left->nFirstLine;
  for (;;) {
    while (s.nLinesLeft > 0) {
      int32_t xStart = TruncToInt(left->fX);
      if (xStart < c.nClipLeft) xStart = c.nClipLeft;
      int32_t xEnd = TruncToInt(right->fX);
      if (xEnd > c.nClipRightEnd) xEnd = c.nClipRightEnd;
      s.nSpanStart = xStart;
      s.nSpanEnd = xEnd;
      s.pEdgeLeft = left;
      s.pEdgeRight = right;
      if (xStart < xEnd) c.pfnSpan(c);
      if constexpr (!T::kDepthOnly) s.pLine += c.nTargetPitch;
      if constexpr (T::kDepthLine) s.pZLine += c.nZPitch;
      if constexpr (T::kShadow) {
        c.fShadowQLine = Sum(c.fShadowQLine, c.fShadowQDy);
        c.fShadowSLine = Sum(c.fShadowSLine, c.fShadowSDy);
        c.fShadowTLine = Sum(c.fShadowTLine, c.fShadowTDy);
      }
      if (--s.nLinesLeft == 0) break;
      StepLeft<Pair>(*left);
      right->fX = Sum(right->fX, right->fDxDy);
    }
    right->fX = Sum(right->fX, right->fDxDy);
    if (!s.pEdgeLeftLower) return;
    if (s.pEdgeLeftLower == left) StepLeft<Pair>(*left);
    left = s.pEdgeLeftLower;
    right = s.pEdgeRightLower;
    s.pEdgeLeftLower = nullptr;
    s.nLinesLeft = right->nEndLine - s.nPartEnd;
  }
}

#define OMBRA_MMX_PAIR(pair)                     \
  template void MmxTriangle<pair>(SpanContext&); \
  template void MmxSetup<pair>(SpanContext&);
#define OMBRA_MMX_TEXTURED_PAIRS(family)                                                         \
  OMBRA_MMX_PAIR(family)                                                                         \
  OMBRA_MMX_PAIR(family | kPairPerspective)                                                      \
  OMBRA_MMX_PAIR(family | kPairGouraud) OMBRA_MMX_PAIR(family | kPairPerspective | kPairGouraud) \
      OMBRA_MMX_PAIR(family | kPairZi32) OMBRA_MMX_PAIR(family | kPairZi32 | kPairPerspective)   \
          OMBRA_MMX_PAIR(family | kPairZi32 | kPairGouraud)                                      \
              OMBRA_MMX_PAIR(family | kPairZi32 | kPairPerspective | kPairGouraud)
OMBRA_MMX_TEXTURED_PAIRS(0u)
OMBRA_MMX_TEXTURED_PAIRS(kPairII)
OMBRA_MMX_PAIR(kPairDepthOnly)
OMBRA_MMX_PAIR(kPairII | kPairDepthOnly)
OMBRA_MMX_PAIR(kPairII | kPairShadow)
#undef OMBRA_MMX_TEXTURED_PAIRS
#undef OMBRA_MMX_PAIR

}  // namespace Vorngen
