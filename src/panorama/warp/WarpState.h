// The warp routines' shared values beside the rasteriser's span context: what the warp renderer
// prepares for them (pitch word, word shift, colour masks, depth texture, region values, depth
// planes) and what the polygon routines hand to the scans and spans (edges, rows, points).
#pragma once

#include <cstdint>

#include "raster/SpanContext.h"

namespace Vorngen {

struct WarpRowKernels;

// One triangle edge between two rows; the values are those at the centre of the current row.
struct WarpEdge {
  int32_t firstRow = 0;
  int32_t endRow = 0;  // the row after the last one
  float x = 0;
  float w = 0;
  float dxdy = 0;  // 3.4028235e38 marks an edge without rows
  float dwdy = 0;
  float uw = 0;
  float vw = 0;
  float duwdy = 0;
  float dvwdy = 0;
};

constexpr float kWarpNoRows = 3.4028235e38f;

// A plane 1 / z = A u + B v + C over the texture coordinates of a depth texture.
struct WarpDepthPlane {
  float a = 0, b = 0, c = 0;
};

struct WarpSpanState {
  // Prepared by the renderer's bindings.
  uint16_t pitchWord[4] = {};  // 1, pitch, 1, pitch
  int32_t lastRowOffset = 0;   // (height - 1) * pitch, in texels
  int32_t wordShift = 0;
  const uint8_t* depthTexels = nullptr;
  int32_t depthWidth = 0, depthHeight = 0, depthPitch = 0;
  uint32_t blueMaskPair = 0;
  uint32_t greenMaskPair = 0;
  uint32_t redShift = 0;
  const uint64_t* regionRows = nullptr;
  int32_t regionRowCount = 0;
  int32_t halfRowOffset = 0;
  int32_t tileShift = 0;
  uint32_t tileAlignMask = 0;
  // Depth planes of 32-bit and of 16-bit z-buffers and the 16-bit depth bias; set by the caller
  // of a depth draw (WarpRenderer::SetDepthPlanes).
  WarpDepthPlane depthPlane32;
  WarpDepthPlane depthPlane16;
  int32_t depthBias = 0;
  // The form of the word walk's copy runs (null: plain); published by the renderer.
  const WarpRowKernels* rows = nullptr;

  // Handed from the polygon routine to the triangle scan and the spans.
  WarpEdge edges[3];
  WarpEdge* firstLeft = nullptr;
  WarpEdge* firstRight = nullptr;
  WarpEdge* secondLeft = nullptr;  // null: no second part
  WarpEdge* secondRight = nullptr;
  WarpEdge* spanEdge = nullptr;  // the left edge of the current row
  // Horizontal gradients (dw/dx, d(u*w)/dx, d(v*w)/dx) and 32 times them.
  float dwdx = 0, duwdx = 0, dvwdx = 0;
  float dwdx32 = 0, duwdx32 = 0, dvwdx32 = 0;
};

// The process's one set, zero-initialised.
WarpSpanState& TheWarpState();

// The routines of the plain family.
void WarpPolygonC(SpanContext& context);
void WarpScanC(SpanContext& context);
void WarpSpan16C(SpanContext& context);
void WarpSpan24C(SpanContext& context);
void WarpSpan32C(SpanContext& context);
void WarpSpan16BilinearC(SpanContext& context);
void WarpSpan24BilinearC(SpanContext& context);
void WarpSpan32BilinearC(SpanContext& context);
void WarpSpanZ16C(SpanContext& context);
void WarpSpanZ32C(SpanContext& context);

// The processor families: Pentium, MMX (Pentium MMX, Pentium II and III, Pentium 4), 3DNow!
// (K6-3D, Athlon), the SSE2 depth span; portable code with the families' arithmetic.
void WarpPolygonP5(SpanContext& context);
void WarpPolygonPII(SpanContext& context);
void WarpPolygonK63D(SpanContext& context);
void WarpScanP5(SpanContext& context);
void WarpScanPII(SpanContext& context);
void WarpScanK63D(SpanContext& context);
void WarpScanRegionP5(SpanContext& context);
void WarpScanRegionPII(SpanContext& context);
void WarpScanRegionK63D(SpanContext& context);
void WarpSpan16P5(SpanContext& context);
void WarpSpan16MMX(SpanContext& context);
void WarpSpan24MMX(SpanContext& context);
void WarpSpan32MMX(SpanContext& context);
void WarpSpan16BilinearMMX(SpanContext& context);
void WarpSpan24BilinearMMX(SpanContext& context);
void WarpSpan32BilinearMMX(SpanContext& context);
void WarpSpanZ16MMX(SpanContext& context);
void WarpSpanZ32MMX(SpanContext& context);
void WarpSpanZ32AltMMX(SpanContext& context);
void WarpSpanZ16SSE2(SpanContext& context);
void WarpSpan16K63D(SpanContext& context);
void WarpSpan24K63D(SpanContext& context);
void WarpSpan32K63D(SpanContext& context);
void WarpSpanZ16K63D(SpanContext& context);
void WarpSpanZ32K63D(SpanContext& context);

}  // namespace Vorngen
