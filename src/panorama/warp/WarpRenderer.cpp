// The warp renderer: bindings published in the span context, the clip, and the variant table.
#include "panorama/warp/WarpRenderer.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "image/Image.h"
#include "panorama/warp/WarpRows.h"
#include "platform/CpuInfo.h"
#include "raster/SpanContext.h"

namespace Vorngen {
namespace {

// Lowest set bit up: the number of contiguous set bits of a mask.
uint32_t MaskBits(uint32_t mask) {
  // Shifting by countr_zero of 0, which is 32, would be undefined, so an empty mask leaves here.
  if (!mask) return 0;
  // For the mask 0x07E0 the shift by 5 gives 0x3F, whose six trailing ones are the result.
  return static_cast<uint32_t>(std::countr_one(mask >> std::countr_zero(mask)));
}

// The smallest k with 1 << k at least n: 256 gives 8, 257 gives 9, and both 0 and 1 give 0. The
// 64-bit shift lets k reach 32, so the loop also ends for n above 2^31.
int CeilLog2(uint32_t n) {
  int k = 0;
  while ((uint64_t{1} << k) < n) ++k;
  return k;
}

uint32_t BitsRoundedDown(const CImage& image) { return image.format.bitsPerPixel & ~7u; }

struct Variant {
  SpanRoutine polygon;
  SpanRoutine scan;
  SpanRoutine span;
  const char* name;
};

struct Family {
  SpanRoutine polygon, scan, regionScan;
};
constexpr Family kPlainFamily{&WarpPolygonC, &WarpScanC, &WarpScanC};
constexpr Family kP5Family{&WarpPolygonP5, &WarpScanP5, &WarpScanRegionP5};
constexpr Family kPIIFamily{&WarpPolygonPII, &WarpScanPII, &WarpScanRegionPII};
constexpr Family kK6Family{&WarpPolygonK63D, &WarpScanK63D, &WarpScanRegionK63D};

struct Choice {
  uint32_t kind;
  uint32_t category;
  bool bilinear, target32, z32, alt, region;
};

// The region scan needs both flags: a colour variant passes depth as false and keeps the ordinary
// scan even while a region mask is active.
Variant Make(const Family& f, bool depth, bool region, SpanRoutine span, const char* name) {
  return {f.polygon, depth && region ? f.regionScan : f.scan, span, name};
}

Variant PlainVariant(const Choice& q) {
  const Family& f = kPlainFamily;
  if (q.category == kWarpColor16)
    return Make(f, false, false, q.bilinear ? &WarpSpan16BilinearC : &WarpSpan16C, "warpC");
  if (q.category == kWarpColor32) {
    if (q.bilinear)
      return q.target32 ? Make(f, false, false, &WarpSpan32BilinearC, "warp32BFC")
                        : Make(f, false, false, &WarpSpan24BilinearC, "warp24BFC");
    return q.target32 ? Make(f, false, false, &WarpSpan32C, "warp32C")
                      : Make(f, false, false, &WarpSpan24C, "warp24C");
  }
  return Make(f, true, false, q.z32 ? &WarpSpanZ32C : &WarpSpanZ16C, "warpZC");
}

// The MMX spans on 24- and 32-bit targets, shared by the Pentium II class and the Athlon's
// filtered rows.
Variant Color32PII(const Choice& q) {
  const Family& f = kPIIFamily;
  if (q.bilinear)
    return q.target32 ? Make(f, false, false, &WarpSpan32BilinearMMX, "warp32BFPII")
                      : Make(f, false, false, &WarpSpan24BilinearMMX, "warp24BFPII");
  return q.target32 ? Make(f, false, false, &WarpSpan32MMX, "warp32PII")
                    : Make(f, false, false, &WarpSpan24MMX, "warp24PII");
}

// Reads neither bilinear nor alt, so a filtered request on a K63D kind draws with the copying
// spans.
Variant K6Variant(const Choice& q) {
  const Family& f = kK6Family;
  if (q.category == kWarpColor16) return Make(f, false, false, &WarpSpan16K63D, "warpK63D");
  if (q.category == kWarpColor32)
    return q.target32 ? Make(f, false, false, &WarpSpan32K63D, "warp32K63D")
                      : Make(f, false, false, &WarpSpan24K63D, "warp24K63D");
  return Make(f, true, q.region, q.z32 ? &WarpSpanZ32K63D : &WarpSpanZ16K63D, "warpZK63D");
}

Variant SelectFrom(const Choice& q) {
  switch (q.kind) {
    case kWarpPentium:
      // Only the 16-bit copy has a Pentium span; a bilinear request gets it too, since the
      // category alone is tested here.
      if (q.category == kWarpColor16)
        return Make(kP5Family, false, false, &WarpSpan16P5, "warpP5");
      return PlainVariant(q);
    case kWarpPentiumMmx: {
      const Family& f = kP5Family;
      if (q.category == kWarpColor16) return Make(f, false, false, &WarpSpan16MMX, "warpMMX");
      if (q.category == kWarpDepthCategory)
        return Make(f, true, q.region, q.z32 ? &WarpSpanZ32MMX : &WarpSpanZ16MMX, "warpZMMX");
      // Textures of this kind are bound for the word spans, which use MMX alone; the Pentium
      // polygon routine needs no conditional moves.
      if (q.bilinear)
        return q.target32 ? Make(f, false, false, &WarpSpan32BilinearMMX, "warp32BFMMX")
                          : Make(f, false, false, &WarpSpan24BilinearMMX, "warp24BFMMX");
      return q.target32 ? Make(f, false, false, &WarpSpan32MMX, "warp32MMX")
                        : Make(f, false, false, &WarpSpan24MMX, "warp24MMX");
    }
    case kWarpPentiumII:
    case kWarpPentium4: {
      const Family& f = kPIIFamily;
      const bool p4 = q.kind == kWarpPentium4;
      if (q.category == kWarpColor16) {
        if (q.bilinear)
          return Make(f, false, false, &WarpSpan16BilinearMMX, p4 ? "warpBFPII" : "warp16BFPII");
        return Make(f, false, false, &WarpSpan16MMX, p4 ? "warpPII" : "warp16PII");
      }
      if (q.category == kWarpColor32) return Color32PII(q);
      // The alternative depth span exists for 32-bit z-buffers alone; with 16 bits the request bit
      // has no effect.
      if (q.z32)
        return Make(f, true, q.region, q.alt ? &WarpSpanZ32AltMMX : &WarpSpanZ32MMX, "warpZPII");
      return p4 ? Make(f, true, q.region, &WarpSpanZ16SSE2, "warpZPIV")
                : Make(f, true, q.region, &WarpSpanZ16MMX, "warpZPII");
    }
    case kWarpK63D:
      return K6Variant(q);
    case kWarpAthlon:
      // K6Variant chooses no bilinear spans, so both filtered colour cases are taken out before
      // falling back on it.
      if (q.bilinear && q.category == kWarpColor16)
        return Make(kPIIFamily, false, false, &WarpSpan16BilinearMMX, "warpBFPII(OnK7)");
      if (q.bilinear && q.category == kWarpColor32) return Color32PII(q);
      return K6Variant(q);
    default:
      return PlainVariant(q);
  }
}

}  // namespace

// The order of the tests carries the result, because later ones assume the earlier ones failed: an
// MMX processor without conditional moves is sorted out before SSE2 is looked at, and 3DNow! wins
// over whatever MMX bits stand beside it.
uint32_t WarpRenderer::DetectProcessorKind(uint32_t f) {
  if ((f & kCpu3DNow) && (f & kCpuCmov)) return kWarpAthlon;
  if (f & kCpu3DNow) return kWarpK63D;
  if ((f & kCpuMmx) && !(f & kCpuCmov)) return kWarpPentiumMmx;
  if ((f & kCpuMmx) && (f & kCpuSse2)) return kWarpPentium4;
  if (f & kCpuMmx) return kWarpPentiumII;
  if (f & kCpuFpu) return kWarpPentium;
  return kWarpPlain;
}

WarpRenderer::WarpRenderer() : WarpRenderer(DetectProcessorKind(CpuFeatureFlags)) {}

WarpRenderer::WarpRenderer(uint32_t processorKind) {
  SpanContext& c = TheSpanContext();
  c.mState = 0xFFFFFFFF;
  c.nFormat = 0xFFFFFFFF;
  m_format = processorKind & 0xFF;
  // The row form follows the machine's own feature word even when processorKind was forced to
  // something else.
  m_rows = &WarpRowsFor(CpuFeatureFlags);
}

// Touches byte 0 alone. The texture scales and the installed routines were derived from the old
// kind, so textures need binding and a variant needs selecting again after a change.
void WarpRenderer::SetProcessorFeatures(uint32_t features) {
  m_format = (m_format & ~0xFFu) | DetectProcessorKind(features);
}

void WarpRenderer::SetRowForm(int form) { m_rows = form >= 1 ? &Sse2WarpRows() : &PlainWarpRows(); }

// Works from m_requestedClip, which stays untouched, so a clip cut down by a small target opens
// again when a larger one is bound. Left, top, right and bottom are inclusive; the context gets
// exclusive ends. With a 640 pixel wide target a requested right of 1000 becomes 639 and
// nClipRightEnd 640.
void WarpRenderer::ApplyClip() {
  CIntRect r = m_requestedClip;
  const CImage* target = m_target;
  // Serves as the size when no target is bound and keeps right + 1 and bottom + 1 far from integer
  // overflow.
  constexpr int kFar = 1 << 30;
  const int width = target ? static_cast<int>(target->width) : kFar;
  const int height = target ? static_cast<int>(target->height) : kFar;
  r.left = std::clamp(r.left, target ? 0 : -kFar, kFar);
  r.top = std::clamp(r.top, target ? 0 : -kFar, kFar);
  r.right = std::clamp(r.right, -kFar, width - 1);
  r.bottom = std::clamp(r.bottom, -kFar, height - 1);
  m_clip = r;
  SpanContext& c = TheSpanContext();
  c.nClipTop = r.top;
  // An empty clip is stored as end equal to start, never below it: a top of 700 on a 480 row
  // target gives bottom 479 and an end of 700.
  c.nClipBottomEnd = std::max(r.bottom + 1, r.top);
  c.fClipBottomEnd = static_cast<float>(c.nClipBottomEnd);
  c.nClipLeft = r.left;
  c.fClipLeft = static_cast<float>(r.left);
  c.nClipRightEnd = std::max(r.right + 1, r.left);
  c.fClipRightEnd = c.fClipRightEndB = static_cast<float>(c.nClipRightEnd);
  c.fClipLeftNeg = -c.fClipLeft;
  c.fFltMax = 3.4028235e38f;
}

void WarpRenderer::SetClipRect(const CIntRect& rect) {
  m_requestedClip = rect;
  m_regionActive = false;
  ApplyClip();
}

void WarpRenderer::SetRegionMask(const DirtyRegionMask& mask) {
  m_region = mask;
  m_regionActive = true;
  m_requestedClip = CIntRect(mask.Left(), mask.Top(), mask.Right(), mask.Bottom());
  ApplyClip();
  WarpSpanState& s = TheWarpState();
  s.regionRows = m_region.Rows().data();
  s.regionRowCount = m_region.RowCount();
  const uint32_t tile = std::max(m_region.TileWidth(), 1u);
  s.halfRowOffset = static_cast<int32_t>((m_region.TileCount() * tile) >> 1);
  // Shift and mask describe the tile only when its width is a power of two: 16 gives a shift of 4
  // and a mask that clears the low four bits.
  s.tileShift = std::bit_width(tile) - 1;
  s.tileAlignMask = ~(tile - 1);
}

void WarpRenderer::SetTarget(CImage* target) {
  SpanContext& c = TheSpanContext();
  m_target = target;
  c.pTargetImage = target;
  if (!target) {
    m_mode &= ~uint32_t{kWarpTarget};
    c.nTargetCode = 0;
    ApplyClip();
    return;
  }
  m_mode |= kWarpTarget;
  WarpSpanState& s = TheWarpState();
  const CPixelFormat& f = target->format;
  uint32_t kind = 0;
  switch (f.bitsPerPixel) {
    case 8:
      kind = kWarpTarget8;
      break;
    case 16:
      kind = f == CPixelFormat(kFormatR5G6B5) ? kWarpTarget565 : kWarpTarget555;
      s.blueMaskPair = f.blueMask | f.blueMask << 16;
      s.greenMaskPair = f.greenMask | f.greenMask << 16;
      // Red begins above green and blue: 6 + 5 = 11 for r5g6b5, 5 + 5 = 10 with a five-bit green.
      s.redShift = MaskBits(f.greenMask) + MaskBits(f.blueMask);
      break;
    case 24:
    case 32:
      kind = f.bitsPerPixel == 24 ? kWarpTarget24 : kWarpTarget32;
      s.blueMaskPair = s.greenMaskPair = 0x00FF00FF;
      break;
    default:
      break;
  }
  if (kind) m_format = (m_format & ~0xFF00u) | kind << 8;
  c.nTargetCode = kind;
  ApplyClip();
}

CImage* WarpRenderer::GetTarget() const { return m_target; }

void WarpRenderer::SetZBuffer(CImage* zBuffer) {
  m_zBuffer = zBuffer;
  if (zBuffer)
    m_mode |= kWarpZBuffer;
  else
    m_mode &= ~uint32_t{kWarpZBuffer};
}

void WarpRenderer::SetTexture(CImage* texture) {
  m_texture = texture;
  if (!texture) {
    m_mode &= ~uint32_t{kWarpTexture};
    return;
  }
  m_mode |= kWarpTexture;
  if (BitsRoundedDown(*texture) > 16)
    m_mode |= kWarpTextureDeep;
  else
    m_mode &= ~uint32_t{kWarpTextureDeep};
  SpanContext& c = TheSpanContext();
  WarpSpanState& s = TheWarpState();
  c.pTexels = texture->pixels;
  c.nTexWidth = static_cast<int32_t>(texture->width);
  c.nTexHeight = static_cast<int32_t>(texture->height);
  c.nTexPitch = texture->pitch;
  c.nTexelBytes = static_cast<int32_t>(texture->BytesPerPixel());
  s.lastRowOffset = (c.nTexHeight - 1) * c.nTexPitch;
  const uint32_t kind = GetProcessorKind();
  // The plain walk reads 24.8 coordinates, so a texel is 256. The word walk doubles a coordinate
  // and keeps its upper 16 bits, so a texel is 2^21: column 3 is 6291456, doubled and shifted it
  // is 192, and 192 >> 6 is 3.
  if (kind == kWarpPlain || kind == kWarpPentium) {
    c.fTexScaleU = static_cast<float>(texture->width) * 256.0f;
    c.fTexScaleV = static_cast<float>(texture->height) * 256.0f;
  } else {
    c.fTexScaleU = static_cast<float>(texture->width) * 2097152.0f;
    c.fTexScaleV = static_cast<float>(texture->height) * 2097152.0f;
    s.wordShift = 6;
  }
  const uint16_t pitch = static_cast<uint16_t>(texture->pitch);
  s.pitchWord[0] = s.pitchWord[2] = 1;
  s.pitchWord[1] = s.pitchWord[3] = pitch;
}

// Shares the scales, wordShift and pitchWord with SetTexture, so whichever of the two ran last
// decides them.
void WarpRenderer::SetDepthTexture(CImage* texture) {
  m_depthTexture = texture;
  if (!texture) {
    m_mode &= ~uint32_t{kWarpDepth16 | kWarpDepthOther};
    return;
  }
  m_mode |= BitsRoundedDown(*texture) == 16 ? kWarpDepth16 : kWarpDepthOther;
  SpanContext& c = TheSpanContext();
  WarpSpanState& s = TheWarpState();
  s.depthTexels = texture->pixels;
  s.depthWidth = static_cast<int32_t>(texture->width);
  s.depthHeight = static_cast<int32_t>(texture->height);
  s.depthPitch = texture->pitch;
  const int lw = CeilLog2(texture->width), lh = CeilLog2(texture->height);
  const uint32_t kind = GetProcessorKind();
  if (kind == kWarpPlain || kind == kWarpPentium) {
    c.fTexScaleU = static_cast<float>(texture->width) * 256.0f;
    c.fTexScaleV = static_cast<float>(texture->height) * 256.0f;
  } else {
    // The factor spreads the width, rounded up to a power of two, over the whole 16-bit word. For
    // 256 columns lw is 8 and a texel is 2^23, which the word walk turns into 256, so the shift is
    // 16 - 8 = 8.
    c.fTexScaleU =
        static_cast<float>(texture->width) * static_cast<float>(uint64_t{1} << (31 - lw));
    c.fTexScaleV =
        static_cast<float>(texture->height) * static_cast<float>(uint64_t{1} << (31 - lh));
    // Taken from the width but applied to both coordinates, which agrees with the height scale
    // when lh equals lw.
    s.wordShift = 16 - lw;
  }
  const uint16_t pitch = static_cast<uint16_t>(texture->pitch);
  s.pitchWord[0] = s.pitchWord[2] = 1;
  s.pitchWord[1] = s.pitchWord[3] = pitch;
}

// DepthAt takes plane32 for the 32-bit z-buffer spans and plane16 for the 16-bit ones; the bias is
// added in the 16-bit writes alone.
void WarpRenderer::SetDepthPlanes(const WarpDepthPlane& plane32, const WarpDepthPlane& plane16,
                                  int bias) {
  WarpSpanState& s = TheWarpState();
  s.depthPlane32 = plane32;
  s.depthPlane16 = plane16;
  s.depthBias = bias;
}

// Reads the pixel pointers afresh at each call, so an image whose pixels have moved is followed.
// An unbound target becomes a null pTarget, on which DrawPolygon gives up.
void WarpRenderer::PublishImages() {
  SpanContext& c = TheSpanContext();
  c.pTargetImage = m_target;
  c.pTarget = m_target ? m_target->pixels : nullptr;
  c.nTargetPitch = m_target ? static_cast<int32_t>(m_target->RowStride()) : 0;
  c.pZBuffer = m_zBuffer ? m_zBuffer->pixels : nullptr;
  c.nZPitch = m_zBuffer ? static_cast<int32_t>(m_zBuffer->RowStride()) : 0;
  TheWarpState().rows = m_rows;
}

void WarpRenderer::BeginFrame(int) {
  m_active = true;
  PublishImages();
}

void WarpRenderer::EndFrame() { m_active = false; }

// Decides from what is bound now. A later change of target depth, z-buffer depth, texture
// category, region state or processor kind needs another call.
void WarpRenderer::SelectVariant(uint32_t request) {
  SpanContext& c = TheSpanContext();
  // The mask includes the target and texture bits, so the depth category, 0x2006, matches only
  // with neither of them bound, and a 16-bit depth texture matches nothing.
  const uint32_t category = m_mode & kWarpCategoryMask;
  if (category != kWarpColor16 && category != kWarpColor32 && category != kWarpDepthCategory) {
    c.pfnTriangle = nullptr;
    c.pInstaller = this;
    return;
  }
  const CImage* target = m_target;
  Choice q{GetProcessorKind(),
           category,
           (request & kWarpBilinear) != 0,
           target && target->format.bitsPerPixel == 32,
           m_zBuffer && m_zBuffer->format.bitsPerPixel == 32,
           (request & kWarpAltDepth) != 0,
           m_regionActive};
  const Variant v = SelectFrom(q);
  InstallForeignRoutines(c, this, m_mode, m_format, v.polygon, v.scan, v.span, v.name);
}

void WarpRenderer::DrawPolygon() {
  SpanContext& c = TheSpanContext();
  // Another installer may have put its own routine in the shared context; calling it with this
  // renderer's state would mix the two.
  if (c.pInstaller != this || !c.pfnTriangle || VertexCount(c) < 3) return;
  // The span context is shared with the rasteriser: this renderer's images and clip again.
  PublishImages();
  ApplyClip();
  if (!c.pTarget || c.nClipTop >= c.nClipBottomEnd || c.nClipLeft >= c.nClipRightEnd) return;
  c.pfnTriangle(c);
}

}  // namespace Vorngen
