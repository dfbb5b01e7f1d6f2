// Row 0's triangle routine: the outline of every triangle of the fan, in white.
#include "image/Draw.h"
#include "raster/Truncate.h"
#include "raster/triangles/PlainTriangles.h"

namespace Vorngen {
namespace {

// Draws three clipped lines per fan triangle straight into the target image, bypassing the set-up
// and span routines. Corners are truncated as they stand, without the half pixel that EdgeWalkerC
// adds, and edges shared by neighbouring triangles are drawn twice.
CIntPoint Corner(const RasterVertex& v) { return CIntPoint(TruncToInt(v.fX), TruncToInt(v.fY)); }

}  // namespace

void WireframeC(SpanContext& c) {
  const int count = VertexCount(c);
  CImage* target = c.pTargetImage;
  if (count < 3 || !target || !target->pixels) return;
  if (c.nClipTop >= c.nClipBottomEnd || c.nClipLeft >= c.nClipRightEnd) return;
  // The context's right and bottom ends are exclusive, so one is subtracted to name the last
  // column and row.
  const CIntRect clip(TruncToInt(c.fClipLeft), c.nClipTop, c.nClipRightEnd - 1,
                      c.nClipBottomEnd - 1);
  const CColor white(0xFFFFFFFF);
  const CIntPoint first = Corner(c.aVertex[0]);
  for (int i = 2; i < count; ++i) {
    const CIntPoint previous = Corner(c.aVertex[i - 1]);
    const CIntPoint newest = Corner(c.aVertex[i]);
    DrawLineClipped(*target, first, previous, clip, white);
    DrawLineClipped(*target, previous, newest, clip, white);
    DrawLineClipped(*target, newest, first, clip, white);
  }
}

}  // namespace Vorngen
