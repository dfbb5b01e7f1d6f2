// Frame kernel entry points: the choice of form, the clipped copies and the 16-bit overlay.
#include "image/FrameKernels.h"

#include "image/FrameKernelsShared.h"
#include "platform/CpuInfo.h"

namespace Vorngen {

using namespace framekernels;

// Each kernel call reads the processor's feature word through this function and jumps through the
// table it returns, so no choice is stored here. The scalers, the blenders, the dithering and the
// 32-bit overlay differ by processor; the rectangle copies and the 16-bit overlay are worked out
// in this code and are the same everywhere. The frame scalers fix the row count, and the player's
// scalers pass through to the movie's.
const FrameKernels& ActiveFrameKernels() {
  // Tested first because a word with both bits set would otherwise stop at the SSE2 table.
  if (CpuFeatureFlags & kCpuAvx2) return Avx2FrameKernels();
  return (CpuFeatureFlags & kCpuMmx) ? SimdFrameKernels() : PlainFrameKernels();
}

// Works in groups of 4 source rows to 5 output rows: 10 rows give 2 groups, so 8 are read and 10
// written. Each output row is 800 pixels wide.
void Scale555x125(const uint16_t* s, uint16_t* d, int rows, int pitch) {
  ActiveFrameKernels().scale555x125(s, d, rows, pitch);
}
void Scale565x125(const uint16_t* s, uint16_t* d, int rows, int pitch) {
  ActiveFrameKernels().scale565x125(s, d, rows, pitch);
}
// Groups of 5 source rows become 8 output rows, 1024 pixels wide.
void Scale555x160(const uint16_t* s, uint16_t* d, int rows, int pitch) {
  ActiveFrameKernels().scale555x160(s, d, rows, pitch);
}
void Scale565x160(const uint16_t* s, uint16_t* d, int rows, int pitch) {
  ActiveFrameKernels().scale565x160(s, d, rows, pitch);
}
void Scale32x125(const uint32_t* s, uint32_t* d, int rows, int pitch) {
  ActiveFrameKernels().scale32x125(s, d, rows, pitch);
}
void Scale32x160(const uint32_t* s, uint32_t* d, int rows, int pitch) {
  ActiveFrameKernels().scale32x160(s, d, rows, pitch);
}
// The source is counted in bytes, but the pitch still counts 16-bit destination pixels.
void Scale24To565x125(const uint8_t* s, uint16_t* d, int rows, int pitch) {
  ActiveFrameKernels().scale24To565x125(s, d, rows, pitch);
}
void Scale24To32x125(const uint8_t* s, uint32_t* d, int rows, int pitch) {
  ActiveFrameKernels().scale24To32x125(s, d, rows, pitch);
}
// 480 divides evenly by 4, so no source row is left over and 600 rows are written.
void Scale555x125Frame(const uint16_t* s, uint16_t* d, int pitch) {
  Scale555x125(s, d, kFrameRows, pitch);
}
void Scale565x125Frame(const uint16_t* s, uint16_t* d, int pitch) {
  Scale565x125(s, d, kFrameRows, pitch);
}
// 480 rows make 96 groups of 5, hence 768 output rows.
void Scale555x160Frame(const uint16_t* s, uint16_t* d, int pitch) {
  Scale555x160(s, d, kFrameRows, pitch);
}
void Scale565x160Frame(const uint16_t* s, uint16_t* d, int pitch) {
  Scale565x160(s, d, kFrameRows, pitch);
}

// Shares the movie's kernel, so a change to that one reaches the player too.
void PlayerScale555x125(const uint16_t* s, uint16_t* d, int rows, int pitch) {
  Scale555x125(s, d, rows, pitch);
}
void PlayerScale565x125(const uint16_t* s, uint16_t* d, int rows, int pitch) {
  Scale565x125(s, d, rows, pitch);
}
void PlayerScale555x160(const uint16_t* s, uint16_t* d, int rows, int pitch) {
  Scale555x160(s, d, rows, pitch);
}
void PlayerScale565x160(const uint16_t* s, uint16_t* d, int rows, int pitch) {
  Scale565x160(s, d, rows, pitch);
}
void PlayerScale32x125(const uint32_t* s, uint32_t* d, int rows, int pitch) {
  Scale32x125(s, d, rows, pitch);
}
void PlayerScale32x160(const uint32_t* s, uint32_t* d, int rows, int pitch) {
  Scale32x160(s, d, rows, pitch);
}
void PlayerScale555x125Frame(const uint16_t* s, uint16_t* d, int pitch) {
  Scale555x125Frame(s, d, pitch);
}
void PlayerScale565x125Frame(const uint16_t* s, uint16_t* d, int pitch) {
  Scale565x125Frame(s, d, pitch);
}
void PlayerScale555x160Frame(const uint16_t* s, uint16_t* d, int pitch) {
  Scale555x160Frame(s, d, pitch);
}
void PlayerScale565x160Frame(const uint16_t* s, uint16_t* d, int pitch) {
  Scale565x160Frame(s, d, pitch);
}

namespace {

// T only sets the pixel size; bits are copied unchanged. Source and destination must not overlap,
// because memcpy does the rows.
template <typename T>
void BlitRectClipped(const BlitRectParams& p, int x, int y, T* destination) {
  ClippedRect c;
  if (!destination || !ClipBlitRect(p, x, y, c)) return;
  const T* source = static_cast<const T*>(p.sourcePixels);
  // The 64-bit j widens the row products. With c.Y = 2, j = 1, a pitch of 800 and c.X = 5, the row
  // starts at pixel 2405.
  for (int64_t j = 0; j < c.h; ++j)
    std::memcpy(destination + (c.Y + j) * p.destinationPitch + c.X,
                source + (c.y + j) * p.sourceWidth + c.x, static_cast<size_t>(c.w) * sizeof(T));
}

}  // namespace

void BlitRectClipped32(const BlitRectParams& p, int x, int y, uint32_t* destination) {
  BlitRectClipped(p, x, y, destination);
}

// Serves R5G5B5 and R5G6B5 alike, since no channel is touched.
void BlitRectClipped16(const BlitRectParams& p, int x, int y, uint16_t* destination) {
  BlitRectClipped(p, x, y, destination);
}

// Overlay pixels are added unscaled, so they must already carry their own share of the mix.
void DrawRleOverlay16(const uint16_t* overlay, uint16_t* d, const uint8_t* runs, size_t runBytes,
                      int width, int height, int pitch, const OverlayTables& tables) {
  DrawOverlay(overlay, d, runs, runBytes, width, height, pitch,
              [&](const uint16_t* s, uint16_t* o, int n, int a) {
                // The tables scale a pixel by its two bytes without unpacking channels: 0x1234
                // uses high[a][0x12] and low[a][0x34]. The sums must fit their channels, as a
                // carry would spill into the next one.
                for (int i = 0; i < n; ++i)
                  o[i] = static_cast<uint16_t>(s[i] + tables.high[a][o[i] >> 8] +
                                               tables.low[a][o[i] & 255]);
              });
}

void DrawRleOverlay32(const uint32_t* overlay, uint32_t* d, const uint8_t* runs, size_t runBytes,
                      int width, int height, int pitch) {
  ActiveFrameKernels().drawRleOverlay32(overlay, d, runs, runBytes, width, height, pitch);
}

// The factor is in 256ths: base 100, source 200 and f = 64 give (100 * 192 + 200 * 64) >> 8 = 125.
void BlendRows32(const uint32_t* s, uint32_t* d, int f, int w, int h, int p) {
  ActiveFrameKernels().blendRows32(s, d, f, w, h, p);
}
// Green loses its lowest bit in blended pixels, so even a factor of 0 turns green 63 into 62.
void BlendRows565(const uint16_t* s, uint16_t* d, int f, int w, int h, int p) {
  ActiveFrameKernels().blendRows565(s, d, f, w, h, p);
}
void BlendRows555(const uint16_t* s, uint16_t* d, int f, int w, int h, int p) {
  ActiveFrameKernels().blendRows555(s, d, f, w, h, p);
}
// Width comes before factor here, the reverse of BlendRows32; both are int, so a swap compiles
// silently.
void BlendRowInto32(const uint32_t* s, const uint32_t* b, uint32_t* o, int w, int f) {
  ActiveFrameKernels().blendRowInto32(s, b, o, w, f);
}
void BlendRowInto565(const uint16_t* s, const uint16_t* b, uint16_t* o, int w, int f) {
  ActiveFrameKernels().blendRowInto565(s, b, o, w, f);
}
void BlendRowInto555(const uint16_t* s, const uint16_t* b, uint16_t* o, int w, int f) {
  ActiveFrameKernels().blendRowInto555(s, b, o, w, f);
}
void BlendAlpha32(const uint32_t* s, uint32_t* d, int w, int h, int p) {
  ActiveFrameKernels().blendAlpha32(s, d, w, h, p);
}
void BlendAlpha32To565(const uint32_t* s, uint16_t* d, int w, int h, int p) {
  ActiveFrameKernels().blendAlpha32To565(s, d, w, h, p);
}
// Keep w a multiple of 4, the group size, so that whole rows are covered.
void Dither32To555(const uint32_t* s, uint16_t* d, int w, int h, int p) {
  ActiveFrameKernels().dither32To555(s, d, w, h, p);
}
void Dither32To565(const uint32_t* s, uint16_t* d, int w, int h, int p) {
  ActiveFrameKernels().dither32To565(s, d, w, h, p);
}

}  // namespace Vorngen
