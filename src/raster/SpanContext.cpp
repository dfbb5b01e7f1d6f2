// The process's span context, the vertex count and the checks of the bound images.
#include "raster/SpanContext.h"

#include <cstdint>

#include "raster/RasterState.h"

namespace Vorngen {

// A function-local static, so the context is built on the first call and each caller shares that
// one object. Nothing here serialises later access to it.
SpanContext& TheSpanContext() {
  static SpanContext context;
  return context;
}

int VertexCount(const SpanContext& c) {
  // The cursor may lie outside the slots, so addresses are compared as integers.
  const auto first = reinterpret_cast<uintptr_t>(c.aVertex);
  const auto end = reinterpret_cast<uintptr_t>(c.pVertexEnd);
  if (end <= first) return 0;
  // Slots are 36 bytes: a cursor 108 bytes on gives 3, and a partial slot is dropped.
  const uintptr_t count = (end - first) / sizeof(RasterVertex);
  return count > kMaxRasterVertices ? kMaxRasterVertices : static_cast<int>(count);
}

bool ResourceKindsServe(const SpanContext& c, uint32_t state) {
  if (state & rsZBuffer) {
    // A depth state that names neither format leaves 0 here and is refused.
    const int need = (state & rsZi32b15) ? 2 : (state & rsZi32) ? 4 : 0;
    if (need == 0 || c.nZBytes != need) return false;
  }
  if (state & rsTextured) {
    const int need = (state & rsTexture8) ? 1 : (state & rsTexture32) ? 4 : 2;
    if (c.nTexelBytes != need) return false;
  }
  if ((state & rsTexture8) && c.nPaletteRows < ((state & rsGouraudmono) ? 35 : 1)) return false;
  if ((state & rsShadowMap16) && !c.bShadowMap) return false;
  return true;
}

bool BoundResourcesServe(const SpanContext& c, uint32_t state) {
  if (c.nClipTop >= c.nClipBottomEnd || c.nClipLeft >= c.nClipRightEnd) return false;
  // Codes are tested as bits. An unbound target has code 0, which matches no routine.
  if (!c.pTarget || !(c.nTargetCode & c.nRowTargets)) return false;
  if ((state & rsZBuffer) && !c.pZBuffer) return false;
  if ((state & (rsTextured | rsShadowMap16)) && !c.pTexels) return false;
  if ((state & rsTexture8) && !c.pPaletteTable) return false;
  return ResourceKindsServe(c, state);
}

void InstallForeignRoutines(SpanContext& c, const void* installer, uint32_t state, uint32_t format,
                            TriangleRoutine triangle, SetupRoutine setup, SpanRoutine span,
                            const char* name) {
  c.pInstaller = installer;
  c.mState = state;
  c.nFormat = format;
  c.pfnTriangle = triangle;
  c.pfnSetup = setup;
  c.pfnSpan = span;
  c.pszVariantName = name;
  // The served targets must change together with the routines, because BoundResourcesServe
  // compares the bound image with this field.
  c.nRowTargets = TargetOf(format);
}

}  // namespace Vorngen
