// The render-state interface of the software rasteriser: binds images, clip and colours into
// the span context, and selects and installs the span variant for a requested state.
#pragma once

#include <cstdint>
#include <vector>

#include "image/Color.h"
#include "image/PixelFormat.h"
#include "raster/RasterState.h"
#include "raster/SpanContext.h"
#include "raster/SpanTable.h"
#include "render3d/3DColor.h"
#include "render3d/IntRect.h"

namespace Vorngen {

class CImage;

// The light-space projection of a shadow pass. Each row holds the x coefficient, the y
// coefficient, the constant and the translation of one quantity: S gives the map column, T the
// row, Q the divisor.
struct ShadowProjection {
  float s[4] = {}, t[4] = {}, q[4] = {};
  float minS = 0, maxS = 0, minT = 0, maxT = 0;  // open bounds of S/Q and T/Q, as factors of Q
  float offsetS = 0, offsetT = 0;                // added to S/Q and T/Q before truncation
  int32_t bias = 0;                              // depth margin of the test
};

// The processor feature word that makes a Rasterizer choose a kind (the inverse of
// ProcessorKindFromFeatures for the kinds 1, 2, 4, 8, 16 and 32).
uint32_t FeaturesForProcessorKind(uint32_t kind);

// The depth image format a depth mode implies: "z16" for 0x86, 0x806 and 0x1006, "z32" for
// 0x106, "d16" for 0x206, "d32" for 0x406; an empty format (all fields 0) for any other mode.
CPixelFormat DepthFormatOfMode(RasterStateMask mode);

class Rasterizer {
 public:
  // Starts with nothing bound, the processor kind from CpuFeatureFlags and row 0 installed.
  explicit Rasterizer(SpanContext& context = TheSpanContext());
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  void ResetSelection();
  void SetProcessorKind(uint32_t features);
  // Selects the first row serving the state and format word and installs its routines; an
  // unchanged request does nothing.
  void SelectVariant(RasterStateMask mask, SpanFormat format);
  void SetState(RasterStateMask mask) { SelectVariant(mask, nRequestFormat); }

  // Images. An image whose pitch is negative or shorter than its width is refused (logged),
  // as is a texture that cannot be addressed as 2^hb rows of 2^wb texels of 1, 2, 3 or 4 bytes.
  // A 24-bit texture is converted to 32-bit texels (top byte 0) when bound: bind it again after
  // changing its pixels.
  void SetTarget(CImage* image);
  CImage* GetTarget() const { return m_ctx.pTargetImage; }
  void SetZBuffer(CImage* image);
  CImage* GetZBuffer() const { return pZBufferImage; }
  void SetTexture(CImage* image);
  CImage* GetTexture() const { return pTextureImage; }
  // A palette of 16-bit entries in the target's layout, rows of 256 (see CPaletteTexture).
  void SetPalette(CImage* image);
  CImage* GetPalette() const { return pPaletteImage; }

  // The drawn clip is the rectangle inside the target and depth images, at most 4096 wide.
  void SetClipRect(const CIntRect& rect);
  const CIntRect& GetClipRect() const { return rcClip; }

  void SetColor(CColor color);
  CColor GetColor() const { return nColorArgb; }
  // Key in the texture's format (the target's after SetTarget).
  void SetColorKey(CColor key);
  // Key byte of palette textures; kept across SetTarget.
  void SetColorKeyByte(int value);
  CColor GetColorKey() const { return nColorKeyArgb; }
  void SetShadeColor(C3DColor color);
  C3DColor GetShadeColor() const;
  void SetShadowProjection(const ShadowProjection& projection);

  void BeginFrame(int = 0);
  void EndFrame() { bFrameActive = 0; }
  bool IsFrameActive() const { return bFrameActive != 0; }

  // The depth image format the depth mode implies; an empty format for a mode without one.
  CPixelFormat GetZBufferFormat() const;

  // Polygon entry of adaptive states: triangles whose first corners lie within 32 pixels in x
  // are drawn with the row before (the Linear twin).
  void DrawTriangleAdaptive();
  // The producer's draw step: with three or more vertices, the adaptive entry or the installed
  // triangle routine.
  void DrawPolygon();

  // The first row the selection scans for a processor byte; kSpanTableSize when none.
  static int StartRow(uint32_t processorByte);

  const SpanVariant* GetVariant() const { return pVariant; }
  SpanFormat GetRequestFormat() const { return nRequestFormat; }
  RasterStateMask GetAllowed() const { return mAllowed; }
  SpanContext& Context() { return m_ctx; }

 private:
  void BindTexture(CImage& image);
  void Install(const SpanVariant& row, RasterStateMask state, SpanFormat format);
  void UpdateClip();
  void SetTargetCode(uint32_t code);
  // Takes the selection as stale when what the bound images allow has changed.
  void NoteResources();

  SpanContext& m_ctx;
  const SpanVariant* pVariant = nullptr;
  uint8_t bFrameActive = 0;
  CImage* pZBufferImage = nullptr;
  CImage* pTextureImage = nullptr;
  CImage* pPaletteImage = nullptr;
  CIntRect rcClip;
  RasterStateMask mAllowed = 0;
  SpanFormat nRequestFormat = 0;
  RasterStateMask mZMode = 0;
  uint32_t nColorArgb = 0;
  uint32_t nColorKeyArgb = 0;
  bool m_keyIsByte = false;  // the key came from SetColorKeyByte
  bool m_stale = true;       // the next request scans again whatever it is
  uint64_t m_resources = 0;  // what NoteResources last saw

  std::vector<uint32_t> m_texels32;  // the bound 24-bit texture as 32-bit texels
};

}  // namespace Vorngen
