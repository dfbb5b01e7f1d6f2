// The warp renderer: the state of the panorama's software drawing. It binds the target, the
// textures, the clip or a region mask, knows the processor kind, and installs the polygon,
// triangle-scan and span routines of the variant that serves what is bound, in the span
// context it shares with the software rasteriser.
#pragma once

#include <cstdint>

#include "panorama/DirtyRegionMask.h"
#include "panorama/warp/WarpState.h"
#include "render3d/IntRect.h"

namespace Vorngen {

class CImage;

// Bits of the mode word.
enum WarpModeFlags : uint32_t {
  kWarpZBuffer = 0x06,
  kWarpTexture = 0x08,
  kWarpDepth16 = 0x10,
  kWarpTarget = 0x20,
  kWarpDepthOther = 0x2000,
  kWarpTextureDeep = 0x4000,
};
constexpr uint32_t kWarpCategoryMask = 0xE03E;
constexpr uint32_t kWarpColor16 = 0x28;
constexpr uint32_t kWarpColor32 = 0x4028;
constexpr uint32_t kWarpDepthCategory = 0x2006;

// Request bits of SelectVariant.
constexpr uint32_t kWarpBilinear = 0x20000;
constexpr uint32_t kWarpAltDepth = 0x20000000;
// What the cube draw asks for: neither.
constexpr uint32_t kWarpCubeRequest = 0x8020000A;

// Processor kinds, byte 0 of the format word.
enum WarpProcessorKind : uint32_t {
  kWarpPlain = 1,
  kWarpPentium = 2,
  kWarpPentiumMmx = 4,
  kWarpPentiumII = 8,
  kWarpK63D = 16,
  kWarpAthlon = 64,
  kWarpPentium4 = 128,
};

// Target kinds, byte 1 of the format word.
enum WarpTargetKind : uint32_t {
  kWarpTarget8 = 1,
  kWarpTarget555 = 2,
  kWarpTarget565 = 4,
  kWarpTarget24 = 8,
  kWarpTarget32 = 0x10,
};

class WarpRenderer {
 public:
  // Kind from CpuFeatureFlags, unless forced by ForceProcessorKind.
  WarpRenderer();
  explicit WarpRenderer(uint32_t processorKind);
  WarpRenderer(const WarpRenderer&) = delete;
  WarpRenderer& operator=(const WarpRenderer&) = delete;

  // The kind a feature word gives (3DNow!, MMX with conditional moves and SSE2, FPU).
  static uint32_t DetectProcessorKind(uint32_t features);
  // Sets byte 0 of the format word from a feature word.
  void SetProcessorFeatures(uint32_t features);
  // The form of the word families' copy runs: 0 plain, 1 SSE2; by default the one the feature
  // word picks. Every form draws the same.
  void SetRowForm(int form);

  // The clip is intersected with the bound target (or with the target bound later); turns
  // region drawing off.
  void SetClipRect(const CIntRect& rect);
  const CIntRect& GetClipRect() const { return m_clip; }
  // Copies the mask; its bounding box becomes the clip and region drawing is on.
  void SetRegionMask(const DirtyRegionMask& mask);
  bool IsRegionActive() const { return m_regionActive; }

  void SetTarget(CImage* target);
  CImage* GetTarget() const;
  void SetZBuffer(CImage* zBuffer);
  CImage* GetZBuffer() const { return m_zBuffer; }
  void SetTexture(CImage* texture);
  CImage* GetTexture() const { return m_texture; }
  void SetDepthTexture(CImage* texture);
  CImage* GetDepthTexture() const { return m_depthTexture; }
  // The depth planes and bias of the depth spans (the panorama never draws depth).
  void SetDepthPlanes(const WarpDepthPlane& plane32, const WarpDepthPlane& plane16, int bias);

  // Takes the pixel pointers of the bound target and z-buffer, which must be locked.
  void BeginFrame(int unused);
  void EndFrame();
  bool IsActive() const { return m_active; }

  // Installs the variant for the mode category, processor kind and request; a category that
  // does not draw leaves the polygon routine null.
  void SelectVariant(uint32_t request);

  // Draws the polygon in the context's vertex slots (at least three) with the polygon routine
  // this renderer installed; nothing when it installed none or the rasteriser selected since.
  void DrawPolygon();

  uint32_t GetMode() const { return m_mode; }
  uint32_t GetFormat() const { return m_format; }
  uint32_t GetProcessorKind() const { return m_format & 0xFF; }
  uint32_t GetTargetKind() const { return (m_format >> 8) & 0xFF; }
  uint32_t clipCodes = 0;  // written by the cube draw per face; read by nothing here

 private:
  void ApplyClip();
  void PublishImages();

  bool m_active = false;
  CImage* m_target = nullptr;
  CImage* m_zBuffer = nullptr;
  CImage* m_texture = nullptr;
  CImage* m_depthTexture = nullptr;
  CIntRect m_requestedClip;
  CIntRect m_clip;
  DirtyRegionMask m_region;
  bool m_regionActive = false;
  uint32_t m_mode = 0;
  uint32_t m_format = 0;
  const WarpRowKernels* m_rows = nullptr;
};

}  // namespace Vorngen
