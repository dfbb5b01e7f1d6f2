// The Rasterizer: image, clip and colour bindings into the span context, the processor kind,
// the start index of the span table, and the selection and installation of a row.
#include "raster/Rasterizer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "image/Image.h"
#include "platform/CpuInfo.h"
#include "platform/DebugLog.h"
#include "raster/Truncate.h"

namespace Vorngen {
namespace {

// First row of each processor byte; kSpanTableSize where there is none. Shared by every
// Rasterizer and rebuilt by each construction.
std::array<int, 256> g_startIndex;

// Rows are indexed by their whole processor byte: one that names two processors is entered under
// the combined value, not under each of them.
void BuildStartIndex() {
  g_startIndex.fill(kSpanTableSize);
  for (int i = 0; i < kSpanTableSize; ++i) {
    int& entry = g_startIndex[ProcessorOf(SpanTable[i].format)];
    if (entry == kSpanTableSize) entry = i;
  }
  // A request without a processor finds no start row here and so goes straight to the plain C scan
  // of SelectVariant.
  g_startIndex[0] = kSpanTableSize;
}

// The state must match exactly apart from rsAdaptive, while the format only has to be contained in
// the row's: a request 0x0404 is served by a row 0x0604. The first match wins, so the table's
// order decides between rows that both serve.
const SpanVariant* Scan(int start, RasterStateMask state, SpanFormat format) {
  for (int i = start; i < kSpanTableSize; ++i) {
    const SpanVariant& row = SpanTable[i];
    if ((row.mask & ~rsAdaptive) == state && (row.format & format) == format) return &row;
  }
  return nullptr;
}

// The routines step rows forward from the first pixel: a negative (bottom-up) pitch, or one
// shorter than the width, would lead them off the image.
bool RowsAddressable(const CImage& image, const char* role) {
  // Computed in 64 bits because the product may exceed 32; the limit below is what lets RowBytes
  // narrow the same product to int32_t.
  const int64_t rowBytes = int64_t{image.pitch} * image.BytesPerPixel();
  if (image.pitch >= 0 && static_cast<uint32_t>(image.pitch) >= image.width &&
      rowBytes <= INT32_MAX)
    return true;
  LogMessage("Rasterizer : %s refusée (pas de %d pixels pour une largeur de %u)\n", role,
             image.pitch, image.width);
  return false;
}

// Channel fields of the two 16-bit target layouts.
struct Layout16 {
  uint32_t code, red, aboveRed, green, aboveGreen, channelMasks, satGuards;
};
constexpr Layout16 k565 = {kTargetR5G6B5, 0xf800,     0xffff0000, 0x07e0,
                           0xfffff800,    0x07e0f81f, 0xf80000e0};
constexpr Layout16 k555 = {kTargetR5G5B5, 0x7c00,     0xffff8000, 0x03e0,
                           0xfffffc00,    0x03e07c1f, 0xfc0080e0};

int32_t RowBytes(const CImage& image) {
  return static_cast<int32_t>(int64_t{image.pitch} * image.BytesPerPixel());
}

// Counts the shifts until v is empty: 300 gives 8, and 0 gives -1.
int FloorLog2(uint32_t v) {
  int n = -1;
  while (v) {
    v >>= 1;
    ++n;
  }
  return n;
}

// Needs v > 0, since zero would shift by -1; BindTexture turns away empty images before it calls
// this. 256 gives 8 and 300 gives 9.
int CeilLog2(uint32_t v) {
  const int n = FloorLog2(v);
  return (uint32_t{1} << n) == v ? n : n + 1;
}

}  // namespace

// The order of the tests decides: 3DNow! wins over everything else, and SSE is accepted without
// looking at CMOV. SSE and CMOV count only together with MMX.
uint32_t ProcessorKindFromFeatures(uint32_t features) {
  if (features & kCpu3DNow) return kProcessorK63D;
  if (features & kCpuMmx) {
    if (features & kCpuSse) return kProcessorSse;
    return (features & kCpuCmov) ? kProcessorPentiumII : kProcessorMmx;
  }
  return (features & kCpuFpu) ? kProcessorFpu : kProcessorPlainC;
}

uint32_t FeaturesForProcessorKind(uint32_t kind) {
  switch (kind) {
    case kProcessorFpu:
      return kCpuFpu;
    case kProcessorMmx:
      return kCpuFpu | kCpuMmx;
    case kProcessorPentiumII:
      return kCpuFpu | kCpuMmx | kCpuCmov;
    case kProcessorK63D:
      return kCpuFpu | kCpuMmx | kCpu3DNow;
    case kProcessorSse:
      return kCpuFpu | kCpuMmx | kCpuCmov | kCpuSse;
    // Plain C needs no feature, and a word of 0 leads back to it.
    default:
      return 0;
  }
}

Rasterizer::Rasterizer(SpanContext& context) : m_ctx(context) {
  // The context outlives any Rasterizer: drop what an earlier one bound.
  m_ctx.pTargetImage = nullptr;
  m_ctx.pTarget = m_ctx.pZBuffer = nullptr;
  m_ctx.nTargetPitch = m_ctx.nZPitch = 0;
  m_ctx.pTexels = nullptr;
  m_ctx.pPaletteTable = m_ctx.pPaletteTableB = nullptr;
  m_ctx.nTargetCode = 0;
  m_ctx.nZBytes = m_ctx.nTexelBytes = m_ctx.nPaletteRows = 0;
  m_ctx.bShadowMap = false;
  // With no target bound this empties the clip.
  UpdateClip();
  ResetSelection();
}

void Rasterizer::ResetSelection() {
  mAllowed = 0;
  nRequestFormat = 0;
  mZMode = 0;
  // The all-ones values stand for no installed state; together with m_stale they keep
  // SelectVariant from returning early below.
  m_ctx.mState = m_ctx.nFormat = 0xffffffff;
  BuildStartIndex();
  SetProcessorKind(CpuFeatureFlags);
  m_stale = true;
  SelectVariant(rsWireframe, MakeSpanFormat(kProcessorPlainC, kTargetR5G5B5));
}

// Replaces only the processor byte of the request and keeps the target code. Nothing is installed
// here: the new kind takes effect at the next SetState. The depth mode is 0x106 for every kind,
// which DepthFormatOfMode maps to z32.
void Rasterizer::SetProcessorKind(uint32_t features) {
  mZMode = rsZi32 | rsZBuffer | rsInterpolateZ;
  nRequestFormat = (nRequestFormat & ~0xffu) | ProcessorKindFromFeatures(features);
}

void Rasterizer::SelectVariant(RasterStateMask mask, SpanFormat format) {
  // The comparison is with what Install recorded, not with the last request. A mask that was
  // completed with the depth mode, or a format that fell back to plain C, therefore differs and is
  // scanned again. The pInstaller test catches another Rasterizer that has used the same context
  // since.
  if (!m_stale && m_ctx.pInstaller == this && mask == m_ctx.mState && format == m_ctx.nFormat)
    return;
  const RasterStateMask adaptive = mask & rsAdaptive;
  RasterStateMask state = mask & ~rsAdaptive;
  // A depth request that names no depth format takes the current mode, so 0x6 becomes 0x106; one
  // that carries a bit of the format group is left as it is.
  if ((mask & (rsDepthFormatGroup | rsInterpolateZ | rsZBuffer)) == (rsInterpolateZ | rsZBuffer))
    state |= mZMode;
  // Row 0 is the answer whenever a resource is missing or no row matches, so there is always
  // something to install.
  const SpanVariant* chosen = &SpanTable[0];
  if (!(state & kResourceBits & ~mAllowed) && ResourceKindsServe(m_ctx, state)) {
    const SpanVariant* found = Scan(g_startIndex[ProcessorOf(format)], state, format);
    if (!found) {
      // The second scan keeps the target code and changes only the processor. The altered format
      // is also what Install records.
      format = (format & 0xff00) | kProcessorPlainC;
      found = Scan(0, state, format);
    }
    if (found) chosen = found;
  }
  // The requested state is recorded even when row 0 stands in for it, so repeating the request
  // costs no scan until NoteResources sees a change. rsAdaptive survives only if the chosen row
  // has it, because DrawPolygon goes by this bit.
  Install(*chosen, state | (adaptive & chosen->mask & rsAdaptive), format);
  m_stale = false;
}

void Rasterizer::Install(const SpanVariant& row, RasterStateMask state, SpanFormat format) {
  pVariant = &row;
  m_ctx.pfnTriangle = row.triangle;
  m_ctx.pfnSetup = row.setup;
  m_ctx.pfnSpan = row.span;
  m_ctx.mState = state;
  m_ctx.nFormat = format;
  m_ctx.pszVariantName = row.name;
  m_ctx.pInstaller = this;
  // nFormat holds the format passed in, whereas this holds all targets the row can serve, such as
  // 0x06 for both 16-bit layouts.
  m_ctx.nRowTargets = TargetOf(row.format);
}

// The code also enters the request word, so a new kind of target makes the next SetState choose
// again; the routines installed until then stay in place.
void Rasterizer::SetTargetCode(uint32_t code) {
  nRequestFormat = (nRequestFormat & ~0xff00u) | code << 8;
  m_ctx.nTargetCode = code;
}

void Rasterizer::SetTarget(CImage* image) {
  if (image && !RowsAddressable(*image, "cible")) image = nullptr;
  m_ctx.pTargetImage = image;
  if (!image) {
    SetTargetCode(kTargetNone);
    m_ctx.pTarget = nullptr;
    m_ctx.nTargetPitch = 0;
    UpdateClip();
    return;
  }
  const CPixelFormat& format = image->format;
  // The ARGB values are kept in the Rasterizer so that colour and key can be packed anew for each
  // target. A byte key is a palette index and has no target format, so it is left alone.
  m_ctx.nColor = PackColor(format, nColorArgb);
  if (!m_keyIsByte) m_ctx.nColorKey = PackColor(format, nColorKeyArgb);
  auto spread = [&](uint32_t masks, uint32_t guards) {
    m_ctx.qChannelMasks[0] = m_ctx.qChannelMasks[1] = masks;
    m_ctx.qSatGuards[0] = m_ctx.qSatGuards[1] = guards;
  };
  static const CPixelFormat r5g6b5(kFormatR5G6B5), r5g5b5(kFormatR5G5B5), z16(kFormatZ16);
  switch (format.bitsPerPixel) {
    case 8:
      SetTargetCode(kTarget8);
      break;
    case 16:
      if (format == r5g6b5 || format == r5g5b5 || format == z16) {
        // A z16 target takes the 5-5-5 code and masks, as only r5g6b5 selects the other set.
        const Layout16& l = format == r5g6b5 ? k565 : k555;
        SetTargetCode(l.code);
        spread(l.channelMasks, l.satGuards);
        m_ctx.mTargetRed = l.red;
        m_ctx.mTargetAboveRed = l.aboveRed;
        m_ctx.mTargetGreen = l.green;
        m_ctx.mTargetAboveGreen = l.aboveGreen;
      } else {
        // Only the code is set; the channel masks keep the values of the target bound before.
        SetTargetCode(kTargetShadow);
      }
      break;
    case 24:
      SetTargetCode(kTarget24);
      spread(0x00ff00ff, 0xf80000e0);
      break;
    case 32:
      SetTargetCode(kTarget32);
      spread(0x00ff00ff, 0xf80000e0);
      break;
    default:
      break;
  }
  m_ctx.pTarget = image->pixels;
  m_ctx.nTargetPitch = RowBytes(*image);
  UpdateClip();
}

void Rasterizer::SetZBuffer(CImage* image) {
  if (image && !RowsAddressable(*image, "image de profondeur")) image = nullptr;
  pZBufferImage = image;
  if (image) {
    // Allowed for any accepted depth image; its entry size is noted separately, as 0 when it is
    // neither 16 nor 32 bits deep.
    mAllowed |= rsInterpolateZ | rsZBuffer;
    const uint32_t bits = image->format.bitsPerPixel;
    m_ctx.nZBytes = bits == 16 ? 2 : bits == 32 ? 4 : 0;
    m_ctx.pZBuffer = image->pixels;
    m_ctx.nZPitch = RowBytes(*image);
  } else {
    mAllowed &= ~(rsInterpolateZ | rsZBuffer);
    m_ctx.nZBytes = 0;
    m_ctx.pZBuffer = nullptr;
    m_ctx.nZPitch = 0;
  }
  UpdateClip();
  NoteResources();
}

// Everything the previous texture allowed is withdrawn first, so a texture that BindTexture
// refuses leaves none bound. pTextureImage still points to the refused image, and SetColorKey
// packs with its format. rsTexture8 is not touched, as it belongs to SetPalette.
void Rasterizer::SetTexture(CImage* image) {
  pTextureImage = image;
  mAllowed &= ~(rsTextured | rsShadowMap16 | rsShadowMap32 | rsTexture32);
  m_ctx.pTexels = nullptr;
  m_ctx.nTexelBytes = 0;
  m_ctx.bShadowMap = false;
  if (image) BindTexture(*image);
  NoteResources();
}

void Rasterizer::BindTexture(CImage& image) {
  const CPixelFormat& format = image.format;
  const uint32_t bytes = format.bitsPerPixel / 8;
  if (image.width == 0 || image.height == 0 || bytes == 0 || !RowsAddressable(image, "texture")) {
    LogMessage("Rasterizer : texture refusée (%ux%u, %u bits)\n", image.width, image.height,
               format.bitsPerPixel);
    return;
  }
  m_ctx.nTexPitch = image.pitch;
  m_ctx.nTexWidth = static_cast<int32_t>(std::min<uint32_t>(image.width, INT32_MAX));
  m_ctx.nTexHeight = static_cast<int32_t>(std::min<uint32_t>(image.height, INT32_MAX));
  // For a pitch of 256 two-byte texels this is 8 + 1 = 9, the shift for rows of 512 bytes. The sum
  // is exact only when both factors are powers of two.
  m_ctx.nTexRowShift = FloorLog2(static_cast<uint32_t>(image.pitch)) + FloorLog2(bytes);
  // For a size that is a power of two these are the bits no inside coordinate has: a width of 64
  // gives 0xffffffc0.
  m_ctx.mTexOutsideU = ~(image.width - 1);
  m_ctx.mTexOutsideV = ~(image.height - 1);

  const int wb = CeilLog2(image.width), hb = CeilLog2(image.height);
  // A texel address is one 32-bit word with the row in the top hb bits and the column below it.
  // For 256 x 128 texels wb = 8 and hb = 7: the V mask is 0xfe000000, the U mask 0x01ffffff, and a
  // right shift by 32 - 15 = 17 leaves the 15-bit texel index. The limit of 26 keeps the shift
  // counts of the scales from going negative.
  if (hb + wb <= 26) {
    m_ctx.fTexScaleV =
        static_cast<float>(uint32_t{1} << (26 - hb)) * static_cast<float>(image.height);
    m_ctx.fTexScaleU =
        static_cast<float>(uint32_t{1} << (26 - hb - wb)) * static_cast<float>(image.width);
    m_ctx.qWrapMaskU[0] = m_ctx.qWrapMaskU[1] = 0xffffffffu >> hb;
    m_ctx.qWrapMaskV[0] = m_ctx.qWrapMaskV[1] = ~(0xffffffffu >> hb);
    m_ctx.nTexelShift[0] = static_cast<uint32_t>(32 - hb - wb);
    m_ctx.nTexelShift[1] = 0;
  }

  static const CPixelFormat z16(kFormatZ16), z32(kFormatZ32);
  if (format == z16 || format == z32) {
    // A shadow map is read by row and column, each checked against the map.
    mAllowed |= format == z16 ? rsShadowMap16 : rsShadowMap32;
    // nTexelBytes stays 0 and rsTextured stays off, so a depth image cannot satisfy a request for
    // a textured row. The size limits below do not apply to it.
    m_ctx.bShadowMap = format == z16;
    m_ctx.pTexels = image.pixels;
    return;
  }
  if (hb + wb > 26) {
    LogMessage("Rasterizer : texture refusée (%ux%u : plus de 2^26 texels)\n", image.width,
               image.height);
    return;
  }
  if (bytes > 4) {
    LogMessage("Rasterizer : texture de %u bits refusée\n", format.bitsPerPixel);
    return;
  }
  // The spans address 2^hb rows of 2^wb texels whatever the pitch.
  if (uint64_t{static_cast<uint32_t>(image.pitch)} * image.height < (uint64_t{1} << (hb + wb))) {
    // An image of 100 x 100 with a pitch of 128 holds 12800 texels, fewer than the 128 x 128 =
    // 16384 the spans may address, and is refused here.
    LogMessage(
        "Rasterizer : texture refusée (%ux%u, pas %d : moins de 2^%d lignes de 2^%d texels)\n",
        image.width, image.height, image.pitch, hb, wb);
    return;
  }
  mAllowed |= rsTextured | (bytes * 8 > 16 ? uint32_t{rsTexture32} : 0u);
  m_ctx.nTexelBytes = static_cast<int32_t>(bytes);
  m_ctx.pTexels = image.pixels;
  if (bytes == 3) {
    // The spans read four bytes a texel: the 2^hb rows of 2^wb texels they address are copied
    // as 0x00RRGGBB, which a key packed in the texture's format matches.
    const size_t count = size_t{1} << (hb + wb);
    // The size check above guarantees that the image holds this many texels, so the copy runs
    // straight through its memory without regard to rows. The Rasterizer owns the copy, and
    // pTexels points into it until another texture is bound.
    m_texels32.resize(count);
    const uint8_t* p = image.pixels;
    for (size_t i = 0; i < count; ++i, p += 3)
      m_texels32[i] = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    m_ctx.nTexelBytes = 4;
    m_ctx.pTexels = reinterpret_cast<const uint8_t*>(m_texels32.data());
  }
}

void Rasterizer::SetPalette(CImage* image) {
  if (image) {
    const uint64_t entries =
        uint64_t{static_cast<uint32_t>(std::max(image->pitch, 0))} * image->height;
    if (image->format.bitsPerPixel != 16 || !RowsAddressable(*image, "palette") || entries < 256 ||
        !image->pixels) {
      LogMessage("Rasterizer : palette refusée (%ux%u, %u bits)\n", image->width, image->height,
                 image->format.bitsPerPixel);
      // A refused palette continues as a null one, so it also unbinds the palette set before.
      image = nullptr;
    }
  }
  pPaletteImage = image;
  if (image) {
    // Counted in rows of 256 entries whatever the image's own width: a pitch of 256 and a height
    // of 35 give 35.
    const uint64_t rows = uint64_t{static_cast<uint32_t>(image->pitch)} * image->height / 256;
    mAllowed |= rsTexture8;
    m_ctx.nPaletteWidth = static_cast<int32_t>(std::min<uint32_t>(image->width, INT32_MAX));
    m_ctx.pPaletteTable = image->pixels;
    // 1536 bytes are three rows of 256 two-byte entries, so the second table starts at row 3, the
    // first shade row of a CPaletteTexture.
    m_ctx.pPaletteTableB = rows >= 3 ? image->pixels + 1536 : nullptr;
    m_ctx.nPaletteRows = static_cast<int32_t>(std::min<uint64_t>(rows, INT32_MAX));
  } else {
    mAllowed &= ~rsTexture8;
    m_ctx.pPaletteTable = m_ctx.pPaletteTableB = nullptr;
    m_ctx.nPaletteRows = 0;
  }
  NoteResources();
}

// Packs what the selection depends on into one word: allowed bits in 0 to 31, then the depth entry
// size, the texel size, the shadow map flag and, from bit 41, the palette rows. Swapping an image
// for another of the same kind leaves the word equal and keeps the installed row. Row counts above
// 35 count as 35.
void Rasterizer::NoteResources() {
  const uint64_t now = uint64_t{mAllowed} | uint64_t(m_ctx.nZBytes) << 32 |
                       uint64_t(m_ctx.nTexelBytes) << 36 | uint64_t{m_ctx.bShadowMap} << 40 |
                       uint64_t(std::min(m_ctx.nPaletteRows, 35)) << 41;
  if (now != m_resources) {
    m_resources = now;
    m_stale = true;
  }
}

void Rasterizer::SetClipRect(const CIntRect& rect) {
  rcClip = rect;
  UpdateClip();
}

// The rectangle's right and bottom are inclusive, while the context receives ends one past them: 0
// to 799 on a target 640 wide becomes 0 to 639 and an end of 640. The 64-bit arithmetic keeps the
// additions from overflowing at extreme rectangles. It must run again after any change of target,
// depth image or rectangle.
void Rasterizer::UpdateClip() {
  int64_t left = rcClip.left, top = rcClip.top, right = rcClip.right, bottom = rcClip.bottom;
  auto inside = [&](const CImage& image) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, std::min<int64_t>(image.width, INT32_MAX) - 1);
    bottom = std::min<int64_t>(bottom, std::min<int64_t>(image.height, INT32_MAX) - 1);
  };
  const CImage* target = m_ctx.pTargetImage;
  if (target) inside(*target);
  if (pZBufferImage) inside(*pZBufferImage);
  // Measured from the clipped left edge, so the limit cuts on the right: with left = 0 the last
  // column is at most 4095.
  right = std::min<int64_t>(right, left + kMaxClipWidth - 1);
  SpanContext& c = m_ctx;
  c.fFltMax = 3.4028235e38f;
  if (!target || left > right || top > bottom) {
    // An empty clip is written as all zeros, so that start and end coincide in both directions.
    c.nClipTop = c.nClipBottomEnd = c.nClipLeft = c.nClipRightEnd = 0;
    c.fClipLeft = c.fClipRightEnd = c.fClipLeftNeg = c.fClipRightEndB = c.fClipBottomEnd = 0;
    return;
  }
  c.nClipTop = static_cast<int32_t>(top);
  c.nClipBottomEnd = static_cast<int32_t>(bottom + 1);
  c.nClipLeft = static_cast<int32_t>(left);
  c.nClipRightEnd = static_cast<int32_t>(right + 1);
  c.fClipLeft = static_cast<float>(left);
  c.fClipRightEnd = c.fClipRightEndB = static_cast<float>(right + 1);
  c.fClipBottomEnd = static_cast<float>(bottom + 1);
  c.fClipLeftNeg = -static_cast<float>(left);
}

void Rasterizer::SetColor(CColor color) {
  nColorArgb = color.value;
  if (m_ctx.pTargetImage) m_ctx.nColor = PackColor(m_ctx.pTargetImage->format, color);
}

// The last call decides the format: a later SetTarget packs the key for the target again, and
// SetTexture does not repack it. A key meant for the texture is therefore set after both. Without
// a texture only the ARGB value is stored.
void Rasterizer::SetColorKey(CColor key) {
  nColorKeyArgb = key.value;
  m_keyIsByte = false;
  if (pTextureImage) m_ctx.nColorKey = PackColor(pTextureImage->format, key);
}

void Rasterizer::SetColorKeyByte(int value) {
  const uint32_t b = static_cast<uint32_t>(value) & 0xff;
  // The byte is repeated in all four channels for GetColorKey, 0x12 giving 0x12121212; the spans'
  // key is the byte alone.
  nColorKeyArgb = b * 0x01010101u;
  m_ctx.nColorKey = b;
  m_keyIsByte = true;
}

// Factors are held in units of 1/32 and truncated: 0.7 gives 22, which GetShadeColor returns as
// 0.6875. Blue and red alternate in one set of four lanes, and green fills the odd lanes of the
// other.
void Rasterizer::SetShadeColor(C3DColor color) {
  SpanContext& c = m_ctx;
  c.nShadeR = static_cast<uint16_t>(TruncToInt(color.r * 32.0f));
  c.nShadeG = static_cast<uint16_t>(TruncToInt(color.g * 32.0f));
  c.nShadeB = static_cast<uint16_t>(TruncToInt(color.b * 32.0f));
  c.qShadeRB[0] = c.qShadeRB[2] = c.nShadeB;
  c.qShadeRB[1] = c.qShadeRB[3] = c.nShadeR;
  c.qShadeG[0] = c.qShadeG[2] = 0;
  c.qShadeG[1] = c.qShadeG[3] = c.nShadeG;
}

C3DColor Rasterizer::GetShadeColor() const {
  return C3DColor(m_ctx.nShadeR / 32.0f, m_ctx.nShadeG / 32.0f, m_ctx.nShadeB / 32.0f, 0.0f);
}

void Rasterizer::SetShadowProjection(const ShadowProjection& p) {
  SpanContext& c = m_ctx;
  c.fShadowSDx = p.s[0];
  c.fShadowSDy = p.s[1];
  c.fShadowS0 = p.s[2];
  c.fShadowSOfs = p.s[3];
  c.fShadowTDx = p.t[0];
  c.fShadowTDy = p.t[1];
  c.fShadowT0 = p.t[2];
  c.fShadowTOfs = p.t[3];
  c.fShadowQDx = p.q[0];
  c.fShadowQDy = p.q[1];
  c.fShadowQ0 = p.q[2];
  c.fShadowQOfs = p.q[3];
  c.fShadowMinS = p.minS;
  c.fShadowMaxS = p.maxS;
  c.fShadowMinT = p.minT;
  c.fShadowMaxT = p.maxT;
  c.fShadowOfsS = p.offsetS;
  c.fShadowOfsT = p.offsetT;
  c.nShadowBias = p.bias;
}

// Pixel pointers and pitches are read again, in case an image got new memory since it was bound.
// Its format is not looked at, so a changed format needs a new SetTarget or SetZBuffer.
void Rasterizer::BeginFrame(int) {
  bFrameActive = 1;
  if (const CImage* target = m_ctx.pTargetImage) {
    m_ctx.pTarget = target->pixels;
    m_ctx.nTargetPitch = RowBytes(*target);
  }
  if (pZBufferImage) {
    m_ctx.pZBuffer = pZBufferImage->pixels;
    m_ctx.nZPitch = RowBytes(*pZBufferImage);
  }
  UpdateClip();
}

// Meaningful only once a Rasterizer has been constructed, since that fills the index.
int Rasterizer::StartRow(uint32_t processorByte) { return g_startIndex[processorByte & 0xff]; }

CPixelFormat Rasterizer::GetZBufferFormat() const { return DepthFormatOfMode(mZMode); }

// The whole mode must match: a single additional bit gives the empty format.
CPixelFormat DepthFormatOfMode(RasterStateMask mode) {
  switch (mode) {
    case 0x86:
    case 0x806:
    case 0x1006:
      return CPixelFormat(kFormatZ16);
    case 0x106:
      return CPixelFormat(kFormatZ32);
    case 0x206:
      return CPixelFormat(kFormatD16);
    case 0x406:
      return CPixelFormat(kFormatD32);
    default:
      return CPixelFormat();
  }
}

void Rasterizer::DrawTriangleAdaptive() {
  const SpanVariant* row = pVariant;
  // Someone else's routines, or a row without a Linear twin: draw with what is installed.
  if (m_ctx.pInstaller != this || !row || !(row->mask & rsAdaptive) || row == SpanTable.data()) {
    if (m_ctx.pfnTriangle) m_ctx.pfnTriangle(m_ctx);
    return;
  }
  const RasterVertex* v = m_ctx.aVertex;
  // The distances are truncated first, so 32.9 still counts as near and 33.0 does not. Only the
  // first three vertices are looked at, even when the fan has more.
  if (TruncToInt(std::fabs(v[0].fX - v[1].fX)) > 32 ||
      TruncToInt(std::fabs(v[0].fX - v[2].fX)) > 32) {
    m_ctx.pfnTriangle(m_ctx);
    return;
  }
  // Relies on the table keeping each adaptive row directly behind its twin; the test for the first
  // row above keeps this index inside the table.
  const SpanVariant& twin = row[-1];
  Install(twin, twin.mask, twin.format);
  twin.triangle(m_ctx);
  // Puts the adaptive row back for the next polygon. The context now holds the row's own mask and
  // format rather than the request's, so a following SelectVariant may scan again.
  Install(*row, row->mask, row->format);
}

void Rasterizer::DrawPolygon() {
  // Fewer than three vertices make no triangle, and nothing is drawn.
  if (VertexCount(m_ctx) < 3) return;
  if (m_ctx.mState & rsAdaptive)
    DrawTriangleAdaptive();
  else if (m_ctx.pfnTriangle)
    m_ctx.pfnTriangle(m_ctx);
}

}  // namespace Vorngen
