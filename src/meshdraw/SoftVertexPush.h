// The software emitters' hand-over to the rasteriser: vertex slots filled in polygon order,
// attributes before the position, and one draw per polygon.
#pragma once

#include "raster/Rasterizer.h"
#include "render3d/3DColor.h"
#include "render3d/Camera.h"

namespace Vorngen {

// The slot the next push fills; null when the cursor is outside the slots.
inline RasterVertex* NextVertexSlot(Rasterizer& r) {
  SpanContext& c = r.Context();
  if (c.pVertexEnd < c.aVertex || c.pVertexEnd >= c.aVertex + kMaxRasterVertices) return nullptr;
  return c.pVertexEnd;
}

inline void ResetVertices(Rasterizer& r) { r.Context().pVertexEnd = r.Context().aVertex; }

// Screen x, y and rhw into the next slot, which the cursor then passes; refused (false) past
// the last slot. The slot's other floats stay as they are.
inline bool PushVertex(Rasterizer& r, const CScreenVertex& v) {
  RasterVertex* slot = NextVertexSlot(r);
  if (!slot) return false;
  slot->fX = v.x;
  slot->fY = v.y;
  slot->fRhw = v.rhw;
  ++r.Context().pVertexEnd;
  return true;
}

// Red, green and blue of the next slot (blue is also the mono shade); alpha is not kept.
inline void SetVertexColor(Rasterizer& r, const C3DColor& c) {
  if (RasterVertex* slot = NextVertexSlot(r)) {
    slot->fRed = c.r;
    slot->fGreen = c.g;
    slot->fBlue = c.b;
  }
}

inline void SetVertexTexCoord(Rasterizer& r, float u, float v) {
  if (RasterVertex* slot = NextVertexSlot(r)) {
    slot->fU = u;
    slot->fV = v;
  }
}

// The pushed polygon as one fan; nothing with fewer than three vertices.
inline void DrawTriangle(Rasterizer& r) { r.DrawPolygon(); }

}  // namespace Vorngen
