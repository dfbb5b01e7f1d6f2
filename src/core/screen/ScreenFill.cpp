// Screen fill: work surface, the 16-bit tables and the 16- and 32-bit passes in their plain, SSE2
// and (16-bit) AVX2 forms.
#include "core/screen/ScreenFill.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "core/screen/DeviceQuad.h"
#include "core/screen/ScreenSettings.h"
#include "display/DirectDrawWindow.h"
#include "platform/CpuInfo.h"

namespace Vorngen {

namespace {

// Brightens the whole screen by adding one colour to each pixel, with every channel stopping at
// its maximum. Create stores the colour; Draw then either adds a quad through the device or runs a
// pass over the pixels, in the back buffer itself or in m_work. The 16-bit passes share these
// static tables and g_layout, which have to match the pixel format before a pass runs. The plain
// form and the row ends read the tables, while the vector forms choose their bit positions by
// g_layout.
uint32_t g_blue[32][256];
uint32_t g_green[32][256];
uint32_t g_red[32][256];
int g_layout = 0;

uint32_t Saturate(uint32_t value, uint32_t top) { return value < top ? value : top; }

}  // namespace

CScreenFill::~CScreenFill() { Release(); }

void CScreenFill::BuildTables(int layout) {
  // An unknown layout leaves the tables and g_layout as they were.
  if (layout != kFillLayout555 && layout != kFillLayout565) return;
  // The first index is the 5-bit amount, the second a byte cut from the pixel. Each entry is the
  // raised channel already shifted into place, so three lookups make up a pixel.
  for (uint32_t i = 0; i < 32; ++i) {
    for (uint32_t j = 0; j < 256; ++j) {
      // The byte also carries three bits of green, which the mask drops. Amount 10 on blue 25
      // gives 35, held at 31.
      g_blue[i][j] = Saturate(i + (j & 31), 31);
      if (layout == kFillLayout565) {
        // Green has six bits here, so the amount counts double: amount 10 on green 50 gives 70,
        // held at 63.
        g_green[i][j] = Saturate(2 * i + (j & 63), 63) << 5;
        // The index is the pixel's high byte, where red starts at bit 3; in 555 it starts at bit
        // 2, hence the other shift below.
        g_red[i][j] = Saturate(i + ((j >> 3) & 31), 31) << 11;
      } else {
        g_green[i][j] = Saturate(i + (j & 31), 31) << 5;
        g_red[i][j] = Saturate(i + ((j >> 2) & 31), 31) << 10;
      }
    }
  }
  // Has to change together with the tables, since the vector forms take their channel positions
  // from it.
  g_layout = layout;
}

int CScreenFill::TablesLayout() { return g_layout; }

namespace {

uint16_t* Row16(uint8_t* pixels, uint32_t y, int pitch) {
  // The pitch counts pixels, so it is doubled for bytes. The signed type lets a negative pitch
  // step backwards.
  return reinterpret_cast<uint16_t*>(pixels + static_cast<intptr_t>(y) * pitch * 2);
}

// A channel of eight pixels (Bits wide at bit At) raised by an amount (at the top of a word) with
// saturation: moved to the top of the word, where the saturating add stops at all ones, and back.
template <int At, int Bits>
__m128i RaiseField(__m128i p, __m128i amount) {
  // The shift that brings the channel's highest bit to bit 15. It also pushes the channels above
  // out of the word.
  constexpr int kUp = 16 - At - Bits;
  const __m128i top = _mm_set1_epi16(static_cast<short>(0xFFFF << (16 - Bits)));
  // Green 50 of a 565 pixel becomes 50 << 10 = 51200. Amount 10 arrives as 20480, the sum stops at
  // 65535, the mask leaves 64512, and the shift back gives 63 << 5. A channel at bit 0 needs no
  // masks: the left shift fills with zeros, and the right shift drops what the add left below.
  __m128i v = _mm_slli_epi16(p, kUp);
  if (At > 0) v = _mm_and_si128(v, top);  // the channels below
  v = _mm_adds_epu16(v, amount);
  if (At > 0) v = _mm_and_si128(v, top);  // the ones a saturated add leaves below
  return _mm_srli_epi16(v, kUp);
}

// The same steps for sixteen pixels. The attribute enables AVX2 for this function alone, so it may
// run only on a processor that has it.
template <int At, int Bits>
__attribute__((target("avx2"))) __m256i RaiseField(__m256i p, __m256i amount) {
  constexpr int kUp = 16 - At - Bits;
  const __m256i top = _mm256_set1_epi16(static_cast<short>(0xFFFF << (16 - Bits)));
  __m256i v = _mm256_slli_epi16(p, kUp);
  if (At > 0) v = _mm256_and_si256(v, top);
  v = _mm256_adds_epu16(v, amount);
  if (At > 0) v = _mm256_and_si256(v, top);
  return _mm256_srli_epi16(v, kUp);
}

// The amounts at the top of a word: x5 << 11 for every channel (green of R5G6B5 gains twice the
// amount on its 6-bit scale, which is the same at the top).
uint16_t OnTop(int amount5) { return static_cast<uint16_t>((amount5 & 31) << 11); }

// The pixels a row's vector steps leave, through the tables.
void FillTail16(uint16_t* row, uint32_t from, uint32_t width, const uint32_t* red,
                const uint32_t* green, const uint32_t* blue) {
  for (uint32_t x = from; x < width; ++x) {
    const uint32_t p = row[x];
    // The entries occupy separate bits, so adding them carries nothing over. In 565, pixel 0x8410
    // has red 16, green 32 and blue 16; amounts of 1 make them 17, 34 and 17, which is 0x8C51.
    row[x] = static_cast<uint16_t>(blue[p & 0xFF] + red[p >> 8] + green[(p >> 5) & 0xFF]);
  }
}

}  // namespace

void CScreenFill::FillPass16Plain(uint8_t* pixels, int r5, int g5, int b5, uint32_t width,
                                  uint32_t height, int pitch) {
  // The masks keep the amounts within the 32 table rows.
  const uint32_t* blue = g_blue[b5 & 31];
  const uint32_t* green = g_green[g5 & 31];
  const uint32_t* red = g_red[r5 & 31];
  for (uint32_t y = 0; y < height; ++y) {
    FillTail16(Row16(pixels, y, pitch), 0, width, red, green, blue);
  }
}

namespace {

template <bool G6>
void FillRows16Sse2(uint8_t* pixels, int r5, int g5, int b5, uint32_t width, uint32_t height,
                    int pitch) {
  constexpr int kRedAt = G6 ? 11 : 10, kGreenBits = G6 ? 6 : 5;
  const __m128i red = _mm_set1_epi16(static_cast<short>(OnTop(r5)));
  const __m128i green = _mm_set1_epi16(static_cast<short>(OnTop(g5)));
  const __m128i blue = _mm_set1_epi16(static_cast<short>(OnTop(b5)));
  for (uint32_t y = 0; y < height; ++y) {
    uint16_t* row = Row16(pixels, y, pitch);
    uint32_t x = 0;
    // Only whole groups of eight are handled here: with width 19, x stops at 16 and the tail does
    // the last three pixels.
    for (; x + 8 <= width; x += 8) {
      __m128i* at = reinterpret_cast<__m128i*>(row + x);
      const __m128i p = _mm_loadu_si128(at);
      // Each raised field is zero outside its own bits, so the three can be joined with or. Bit 15
      // of a 555 pixel comes out 0, as it does from the tables.
      _mm_storeu_si128(at, _mm_or_si128(_mm_or_si128(RaiseField<kRedAt, 5>(p, red),
                                                     RaiseField<5, kGreenBits>(p, green)),
                                        RaiseField<0, 5>(p, blue)));
    }
    // The tables have to be built for the layout G6 stands for, or the row's end would differ from
    // the rest. The callers see to that by choosing G6 from g_layout.
    FillTail16(row, x, width, g_red[r5 & 31], g_green[g5 & 31], g_blue[b5 & 31]);
  }
}

template <bool G6>
__attribute__((target("avx2"))) void FillRows16Avx2(uint8_t* pixels, int r5, int g5, int b5,
                                                    uint32_t width, uint32_t height, int pitch) {
  constexpr int kRedAt = G6 ? 11 : 10, kGreenBits = G6 ? 6 : 5;
  const __m256i red = _mm256_set1_epi16(static_cast<short>(OnTop(r5)));
  const __m256i green = _mm256_set1_epi16(static_cast<short>(OnTop(g5)));
  const __m256i blue = _mm256_set1_epi16(static_cast<short>(OnTop(b5)));
  for (uint32_t y = 0; y < height; ++y) {
    uint16_t* row = Row16(pixels, y, pitch);
    uint32_t x = 0;
    // Sixteen pixels a step, so up to fifteen are left for the tables.
    for (; x + 16 <= width; x += 16) {
      __m256i* at = reinterpret_cast<__m256i*>(row + x);
      const __m256i p = _mm256_loadu_si256(at);
      _mm256_storeu_si256(at, _mm256_or_si256(_mm256_or_si256(RaiseField<kRedAt, 5>(p, red),
                                                              RaiseField<5, kGreenBits>(p, green)),
                                              RaiseField<0, 5>(p, blue)));
    }
    FillTail16(row, x, width, g_red[r5 & 31], g_green[g5 & 31], g_blue[b5 & 31]);
  }
}

}  // namespace

void CScreenFill::FillPass16Sse2(uint8_t* pixels, int r5, int g5, int b5, uint32_t width,
                                 uint32_t height, int pitch) {
  if (g_layout == kFillLayout565)
    return FillRows16Sse2<true>(pixels, r5, g5, b5, width, height, pitch);
  if (g_layout == kFillLayout555)
    return FillRows16Sse2<false>(pixels, r5, g5, b5, width, height, pitch);
  FillPass16Plain(pixels, r5, g5, b5, width, height, pitch);
}

void CScreenFill::FillPass16Avx2(uint8_t* pixels, int r5, int g5, int b5, uint32_t width,
                                 uint32_t height, int pitch) {
  // The same value describes the tables and picks the template, which keeps vector steps and row
  // ends in one layout.
  if (g_layout == kFillLayout565)
    return FillRows16Avx2<true>(pixels, r5, g5, b5, width, height, pitch);
  if (g_layout == kFillLayout555)
    return FillRows16Avx2<false>(pixels, r5, g5, b5, width, height, pitch);
  FillPass16Plain(pixels, r5, g5, b5, width, height, pitch);
}

void CScreenFill::FillPass16(uint8_t* pixels, int r5, int g5, int b5, uint32_t width,
                             uint32_t height, int pitch) {
  // The widest form the processor has is taken; all three give the same pixels, so the choice
  // affects speed only.
  if ((CpuFeatureFlags & kCpuAvx2) != 0) {
    FillPass16Avx2(pixels, r5, g5, b5, width, height, pitch);
  } else if ((CpuFeatureFlags & kCpuSse2) != 0) {
    FillPass16Sse2(pixels, r5, g5, b5, width, height, pitch);
  } else {
    FillPass16Plain(pixels, r5, g5, b5, width, height, pitch);
  }
}

void CScreenFill::FillPass32Plain(uint8_t* pixels, int r5, int g5, int b5, uint32_t width,
                                  uint32_t height, int pitch) {
  // In memory order: blue, green, red, and a fourth byte that gains nothing. A 5-bit amount counts
  // eight on this scale, so the most that can be added is 31 * 8 = 248.
  const uint32_t add[4] = {static_cast<uint32_t>(b5 & 31) * 8, static_cast<uint32_t>(g5 & 31) * 8,
                           static_cast<uint32_t>(r5 & 31) * 8, 0};
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = pixels + static_cast<intptr_t>(y) * pitch * 4;
    for (uint32_t x = 0; x < width * 4; ++x) {
      // The low two bits of the byte index pick the channel. 240 plus 24 is held at 255.
      row[x] = static_cast<uint8_t>(Saturate(row[x] + add[x & 3], 255));
    }
  }
}

void CScreenFill::FillPass32Sse2(uint8_t* pixels, int r5, int g5, int b5, uint32_t width,
                                 uint32_t height, int pitch) {
  // The plain form's four bytes packed into one little-endian word: each amount is shifted by 3
  // for the times eight, plus 0, 8 or 16 for its byte. The top byte stays 0.
  const uint32_t pattern = static_cast<uint32_t>(b5 & 31) << 3 |
                           static_cast<uint32_t>(g5 & 31) << 11 |
                           static_cast<uint32_t>(r5 & 31) << 19;
  const __m128i add = _mm_set1_epi32(static_cast<int>(pattern));
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = pixels + static_cast<intptr_t>(y) * pitch * 4;
    uint32_t x = 0;
    for (; x + 4 <= width; x += 4) {
      __m128i* at = reinterpret_cast<__m128i*>(row + x * 4);
      _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), add));
    }
    if (x < width) {
      // The last pixels of the row, through a register-sized copy.
      alignas(16) uint8_t tail[16] = {};
      // With width 6, two pixels remain and 8 bytes are copied each way. A full 16-byte store
      // would write beyond the row.
      const size_t bytes = (width - x) * 4;
      std::memcpy(tail, row + x * 4, bytes);
      _mm_store_si128(reinterpret_cast<__m128i*>(tail),
                      _mm_adds_epu8(_mm_load_si128(reinterpret_cast<__m128i*>(tail)), add));
      std::memcpy(row + x * 4, tail, bytes);
    }
  }
}

void CScreenFill::FillPass32(uint8_t* pixels, int r5, int g5, int b5, uint32_t width,
                             uint32_t height, int pitch) {
  if ((CpuFeatureFlags & kCpuSse2) != 0) {
    FillPass32Sse2(pixels, r5, g5, b5, width, height, pitch);
  } else {
    FillPass32Plain(pixels, r5, g5, b5, width, height, pitch);
  }
}

bool CScreenFill::CreateWorkSurface() {
  const ScreenSettings settings = CurrentScreenSettings();
  if (settings.gameWidth <= 0 || settings.gameHeight <= 0) return false;
  m_work.Initialize(static_cast<unsigned>(settings.gameWidth),
                    static_cast<unsigned>(settings.gameHeight), settings.screenFormat,
                    kSurfaceSystemMemory);
  return m_work.pitch != 0;
}

bool CScreenFill::Create(const CColor& color) {
  Release();
  m_color = color;
  // Drawing through the device needs neither the work surface nor the tables.
  if (CurrentScreenSettings().hardware) return true;
  // The result can be ignored, because Draw tries again while the surface is missing.
  CreateWorkSurface();
  // Built ahead for 565; Draw rebuilds them if the back buffer turns out to be 555.
  BuildTables(kFillLayout565);
  return true;
}

void CScreenFill::Release() { m_work.Destroy(); }

void CScreenFill::DrawThroughDevice() {
  // The device path does not use the work surface. Draw makes a new one if the setting goes back
  // to software.
  if (m_work.pitch != 0) m_work.Destroy();
  IDirect3DDevice3* device = GetDirect3DDevice();
  if (!device) return;
  // White times the diffuse colour leaves the diffuse colour. The object has to live until the
  // batch is flushed, since its destructor releases the texture.
  CColorTexture white(CPixelFormat(kFormatA4R4G4B4), 0xFFFFFFFF);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
  // One times source plus one times destination adds the colour to the picture, as the software
  // passes do. Depth writes are off, so the quad leaves the depth buffer alone.
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  CVertexBatch& batch = SharedBatch();
  batch.m_Device = device;
  batch.m_UseConstantColor = batch.m_UseConstantAlpha = true;
  batch.SetConstantColor(m_color.value);
  device->SetTexture(0, white.Handle());
  batch.m_ClipFlags = 0;
  device->BeginScene();
  const ScreenSettings settings = CurrentScreenSettings();
  AddScreenQuad(batch, 0.0f, 0.0f, static_cast<float>(settings.gameWidth),
                static_cast<float>(settings.gameHeight), 0.5f, 0.5f, m_color.value);
  // Direct3D accepts drawing only between BeginScene and EndScene, so the batch must be emptied
  // here.
  batch.Flush();
  device->EndScene();
  // Blending is switched off and depth writes on, whatever they were before; the other states stay
  // as set above.
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
}

void CScreenFill::Draw() {
  if (CurrentScreenSettings().hardware) return DrawThroughDevice();
  if (m_work.pitch == 0 && !CreateWorkSurface()) return;
  CDirectDrawSurface& back = BackBufferSurface;
  if (back.pitch == 0) return;
  // A copy to the work surface and back is a plain copy when both have one size and format: the
  // pass then runs on the back buffer itself, with the same pixels as a result.
  const bool inPlace =
      back.width == m_work.width && back.height == m_work.height && back.format == m_work.format;
  if (!inPlace) Blit(m_work, back, DDBLT_WAIT);
  CDirectDrawSurface& target = inPlace ? back : m_work;

  // The passes take 5-bit amounts: 200 becomes 25, and a component below 8 adds nothing.
  const int r5 = static_cast<int>(m_color.Red() >> 3);
  const int g5 = static_cast<int>(m_color.Green() >> 3);
  const int b5 = static_cast<int>(m_color.Blue() >> 3);
  // The smaller of the two sizes keeps the pass inside both surfaces.
  const uint32_t width = std::min(back.width, m_work.width);
  const uint32_t height = std::min(back.height, m_work.height);
  const uint32_t bits = back.format.bitsPerPixel;
  {
    CImageLockScope lock;
    lock.Add(target, CImage::kLockReadWrite);
    const bool sameDepth = target.pixels && target.format.bitsPerPixel == bits;
    // Clearing the low three bits lets depths of 16 to 23 take the 16-bit pass. Other depths
    // except 32 are left unfilled.
    if (sameDepth && (bits & ~7u) == 16) {
      const int layout = MaskWidth(back.format.greenMask) == 5 ? kFillLayout555 : kFillLayout565;
      // The tables hold 3 * 8192 entries, so they are rebuilt only when the layout changes.
      if (g_layout != layout) BuildTables(layout);
      FillPass16(target.pixels, r5, g5, b5, width, height, target.pitch);
    } else if (sameDepth && bits == 32) {
      FillPass32(target.pixels, r5, g5, b5, width, height, target.pitch);
    }
  }
  if (!inPlace) Blit(back, m_work, DDBLT_WAIT);
}

}  // namespace Vorngen
