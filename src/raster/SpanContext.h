// The rasteriser's shared registers: vertex slots, edge records, the routine slots, and every
// field the triangle, set-up and span routines read or hand to one another.
#pragma once

#include <cstdint>

namespace Vorngen {

class CImage;

constexpr int kMaxRasterVertices = 64;
// FastPerspective spans hold at most 128 runs of 32 pixels.
constexpr int kMaxClipWidth = 4096;

// One vertex slot: screen position with the reciprocal depth, texture coordinates, shade.
struct RasterVertex {
  float fX = 0, fY = 0;
  float fRhw = 0;  // 1/w: the depth source and the perspective divisor
  float fU = 0, fV = 0;
  float fRed = 0, fGreen = 0;
  float fBlue = 0;  // also the mono shade, 0 to 1
  float fAlpha = 0;
};
static_assert(sizeof(RasterVertex) == 36);

// One triangle edge, stepped once per scan line.
struct RasterEdge {
  int32_t nFirstLine = 0;  // after clipping to the top
  int32_t nEndLine = 0;    // exclusive, after clipping to the bottom
  float fX = 0;            // at the centre of the current line, 0.5 bias included
  float fZ = 0;
  float fDxDy = 0;  // FLT_MAX marks an empty edge
  float fDzDy = 0;
  float fU = 0, fV = 0;
  float fDuDy = 0, fDvDy = 0;
  float fI = 0;  // mono shade, 0 to 32767
  float fIG = 0, fIB = 0, fIA = 0;
  float fDiDy = 0;
  float fDgDy = 0, fDbDy = 0, fDaDy = 0;
};
static_assert(sizeof(RasterEdge) == 72);

struct SpanContext;
// The three routine kinds take the context and return nothing; everything else they need
// and hand over sits in the context.
using TriangleRoutine = void (*)(SpanContext&);
using SetupRoutine = void (*)(SpanContext&);
using SpanRoutine = void (*)(SpanContext&);

// Older parts of the engine call this record SpanState or RasterSpanState and an edge
// SpanEdge. Their field names map as follows:
//   stateMask mState, formatIndex nFormat, triangleRoutine/setupRoutine/spanRoutine
//   pfnTriangle/pfnSetup/pfnSpan, variantName pszVariantName, vertexCursor pVertexEnd,
//   targetImage pTargetImage, targetBits pTarget, targetRowBytes nTargetPitch, depthBits
//   pZBuffer, depthRowBytes nZPitch, flatColour nColor, keyColour nColorKey, paletteTable
//   pPaletteTable, redMask mTargetRed, greenMask mTargetGreen, redHighBits mTargetAboveRed,
//   greenHighBits mTargetAboveGreen, pairMask qChannelMasks, saturationFill qSatGuards,
//   shadeFactorR/G/B nShadeR/G/B, shadeFactorPairs qShadeRB and qShadeG, clipTop nClipTop,
//   clipBottomEnd nClipBottomEnd, clipLeftF fClipLeft, clipRightEnd nClipRightEnd,
//   clipRightEndF fClipRightEnd, clipLeftNegF fClipLeftNeg, texels pTexels, texScaleU/V
//   fTexScaleU/V, texMaskU/V qWrapMaskU/V, texIndexShift nTexelShift, texPitch nTexPitch,
//   texWidth/texHeight nTexWidth/nTexHeight, texRowShift nTexRowShift;
//   shadowX {x coefficient, y coefficient, constant, translation} = fShadowSDx, fShadowSDy,
//   fShadowS0, fShadowSOfs; shadowY the same with T, shadowW with Q; shadowRowX/Y/W
//   fShadowSLine/TLine/QLine; shadowBounds fShadowMinS, fShadowMaxS, fShadowMinT, fShadowMaxT;
//   shadowMapOffset fShadowOfsS, fShadowOfsT; shadowBias nShadowBias;
//   leftEdge/rightEdge pEdgeLeftUpperC/pEdgeRightUpperC, lowerLeftEdge/lowerRightEdge
//   pEdgeLeftLowerC/pEdgeRightLowerC, spanEdge pEdgeLeftC, rowBits pLineC, depthRow pZLineC,
//   xStart nSpanStartC, xEnd nSpanEndC, dudx/dvdx/dzdx/dsdx fDuDx/fDvDx/fDzDx/fDiDx, the x32
//   steps fDuDx32/fDvDx32/fDzDx32, dudxFixed/dvdxFixed nDuDxFixC/nDvDxFixC, dzdxFixed nDzDxC,
//   dsdxFixed nDiDxC.
//   SpanEdge: yFirst nFirstLine, yEnd nEndLine, x fX, z fZ, dxdy fDxDy, dzdy fDzDy, u fU,
//   v fV, dudy fDuDy, dvdy fDvDy, shade fI, dshadedy fDiDy.
//   RasterVertex: x fX, y fY, z fRhw, u fU, v fV, c0..c3 fRed, fGreen, fBlue, fAlpha.
struct SpanContext {
  // Selection of the installed variant.
  uint32_t mState = 0;
  uint32_t nFormat = 0;
  TriangleRoutine pfnTriangle = nullptr;
  SetupRoutine pfnSetup = nullptr;
  SpanRoutine pfnSpan = nullptr;
  const char* pszVariantName = nullptr;
  // Who installed the routines: the Rasterizer that selected them, or a foreign installer.
  const void* pInstaller = nullptr;

  // Vertex stream of the polygon being drawn.
  RasterVertex aVertex[kMaxRasterVertices];
  RasterVertex* pVertexEnd = aVertex;

  // Clip: the inclusive rectangle as first and end lines and columns.
  int32_t nClipTop = 0;
  int32_t nClipBottomEnd = 0;
  int32_t nClipLeft = 0;
  int32_t nClipRightEnd = 0;
  float fClipLeft = 0;
  float fClipRightEnd = 0;
  float fClipLeftNeg = 0;
  float fClipRightEndB = 0;
  float fClipBottomEnd = 0;
  float fFltMax = 0;

  // Colour and depth images.
  CImage* pTargetImage = nullptr;
  uint8_t* pTarget = nullptr;
  int32_t nTargetPitch = 0;  // bytes
  uint8_t* pZBuffer = nullptr;
  int32_t nZPitch = 0;  // bytes

  // Channel layout of a 15/16-bit target.
  uint32_t mTargetRed = 0;
  uint32_t mTargetGreen = 0;
  uint32_t mTargetAboveRed = 0;
  uint32_t mTargetAboveGreen = 0;
  uint32_t qChannelMasks[2] = {};
  uint32_t qSatGuards[2] = {};

  // Colours.
  uint32_t nColor = 0;     // flat colour as a target pixel
  uint32_t nColorKey = 0;  // key as a texel value, or the key byte of palette textures
  uint16_t nShadeR = 0, nShadeG = 0, nShadeB = 0;  // 32 = 1.0
  uint16_t qShadeRB[4] = {};
  uint16_t qShadeG[4] = {};

  // Texture addressing.
  const uint8_t* pTexels = nullptr;
  int32_t nTexWidth = 0;
  int32_t nTexHeight = 0;
  int32_t nTexPitch = 0;  // texels
  int32_t nTexRowShift = 0;
  float fTexScaleU = 0;
  float fTexScaleV = 0;
  uint32_t nTexelShift[2] = {};
  uint32_t qWrapMaskU[2] = {};
  uint32_t qWrapMaskV[2] = {};
  uint32_t mTexOutsideU = 0;
  uint32_t mTexOutsideV = 0;

  // Palette rows of 256 target pixels.
  const uint8_t* pPaletteTable = nullptr;
  const uint8_t* pPaletteTableB = nullptr;
  int32_t nPaletteWidth = 0;

  // Per-triangle gradients along a line.
  float fDuDx = 0, fDvDx = 0, fDzDx = 0, fDiDx = 0;
  float fDuDx32 = 0, fDvDx32 = 0, fDzDx32 = 0;

  // Shadow projection: per-pixel and per-line coefficients, constants, translations.
  float fShadowQDx = 0, fShadowSDx = 0, fShadowTDx = 0;
  float fShadowQDy = 0, fShadowSDy = 0, fShadowTDy = 0;
  float fShadowQ0 = 0, fShadowS0 = 0, fShadowT0 = 0;
  float fShadowQOfs = 0, fShadowSOfs = 0, fShadowTOfs = 0;
  float fShadowQLine = 0, fShadowSLine = 0, fShadowTLine = 0;
  float fShadowMinS = 0, fShadowMaxS = 0, fShadowMinT = 0, fShadowMaxT = 0;
  float fShadowOfsS = 0, fShadowOfsT = 0;
  int32_t nShadowBias = 0;

  // What the bound images are, recorded when they are bound: the routines draw only when these
  // match the installed state (see BoundResourcesServe).
  uint32_t nTargetCode = 0;  // target code of the colour image, 0 when none
  uint32_t nRowTargets = 0;  // target codes the installed routines serve
  int32_t nZBytes = 0;       // 2 or 4 for a usable depth image, else 0
  int32_t nTexelBytes = 0;   // 1, 2 or 4 for a texture usable for texturing, else 0
  bool bShadowMap = false;   // a usable "z16" shadow map is bound
  int32_t nPaletteRows = 0;  // rows of 256 entries in the bound palette

  // Working fields of the plain-C family.
  uint8_t* pLineC = nullptr;
  uint8_t* pZLineC = nullptr;
  RasterEdge* pEdgeLeftUpperC = nullptr;
  RasterEdge* pEdgeRightUpperC = nullptr;
  RasterEdge* pEdgeLeftLowerC = nullptr;
  RasterEdge* pEdgeRightLowerC = nullptr;
  RasterEdge* pEdgeLeftC = nullptr;
  int32_t nSpanStartC = 0;
  int32_t nSpanEndC = 0;
  int32_t nDuDxFixC = 0;
  int32_t nDvDxFixC = 0;
  int32_t nDiDxC = 0;
  int32_t nDzDxC = 0;
  float fDgDxC = 0, fDbDxC = 0;
};

// The process's one context, zero-initialised.
SpanContext& TheSpanContext();

// Vertices between the first slot and pVertexEnd, 0 to 64 (a cursor outside the slots counts
// as none or all).
int VertexCount(const SpanContext& context);

// True when the bound images are of the kinds a state reads: depth values of its depth format,
// texels of its texel size, enough palette rows, a shadow map.
bool ResourceKindsServe(const SpanContext& context, uint32_t state);
// The same, and the clip is not empty and the target, depth, texel and palette addresses that
// the state reads are set, for a target the installed routines serve.
bool BoundResourcesServe(const SpanContext& context, uint32_t state);

// Puts routines that no Rasterizer selected into the slots (the panorama warp renderer's own),
// with the state and format word they draw; every Rasterizer then takes its selection as stale
// and installs its choice again at its next SetState.
void InstallForeignRoutines(SpanContext& context, const void* installer, uint32_t state,
                            uint32_t format, TriangleRoutine triangle, SetupRoutine setup,
                            SpanRoutine span, const char* name);

}  // namespace Vorngen
