// Frame scalers and blenders on raw pixel buffers: 5/4 and 8/5 enlargements of 640-wide frames,
// clipped rectangle copies, run-length overlays, global and per-pixel alpha blends, dithering.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vorngen {

// Pitches are in pixels. Sources are packed rows (640 pixels for the scalers, 1920 bytes for the
// 24-bit ones) unless said otherwise; destination rows are stepped by the pitch. Pixels: R5G5B5
// (top bit clear), R5G6B5, 24-bit B,G,R bytes, 32-bit B,G,R bytes and a fourth byte.
//
// Each kernel has a plain form, an SSE2 form and an AVX2 form with identical results; the entry
// points below take the form the processor's feature word (CpuFeatureFlags) allows.

constexpr int kScalerSourceWidth = 640;
constexpr int kFrameRows = 480;

// Parameter block of the clipped rectangle copies; clip right and bottom are exclusive.
struct BlitRectParams {
  const void* sourcePixels = nullptr;
  int32_t sourceWidth = 0;  // also the source pitch
  int32_t sourceHeight = 0;
  int32_t destinationPitch = 0;
  int32_t x = 0, y = 0;  // top-left of the source rectangle
  int32_t w = 0, h = 0;
  int32_t clipLeft = 0, clipTop = 0;
  int32_t clipRight = 0, clipBottom = 0;
};

// The two 32 x 256 tables of the 16-bit overlay, indexed [alpha][byte]: high[a][hi] + low[a][lo]
// is a destination pixel scaled by about (31 - a) / 32.
struct OverlayTables {
  uint32_t high[32][256];
  uint32_t low[32][256];
};

// One form of every kernel. The given-rows scalers take the number of source rows and handle
// whole groups of 4 (5/4) or 5 (8/5) rows; the frame forms handle 480 rows.
struct FrameKernels {
  void (*scale555x125)(const uint16_t* source, uint16_t* destination, int rows, int pitch);
  void (*scale565x125)(const uint16_t* source, uint16_t* destination, int rows, int pitch);
  void (*scale555x160)(const uint16_t* source, uint16_t* destination, int rows, int pitch);
  void (*scale565x160)(const uint16_t* source, uint16_t* destination, int rows, int pitch);
  void (*scale32x125)(const uint32_t* source, uint32_t* destination, int rows, int pitch);
  void (*scale32x160)(const uint32_t* source, uint32_t* destination, int rows, int pitch);
  void (*scale24To565x125)(const uint8_t* source, uint16_t* destination, int rows, int pitch);
  void (*scale24To32x125)(const uint8_t* source, uint32_t* destination, int rows, int pitch);

  void (*blendRows32)(const uint32_t* source, uint32_t* destination, int factor, int width,
                      int height, int pitch);
  void (*blendRows565)(const uint16_t* source, uint16_t* destination, int factor, int width,
                       int height, int pitch);
  void (*blendRows555)(const uint16_t* source, uint16_t* destination, int factor, int width,
                       int height, int pitch);
  void (*blendRowInto32)(const uint32_t* source, const uint32_t* base, uint32_t* out, int width,
                         int factor);
  void (*blendRowInto565)(const uint16_t* source, const uint16_t* base, uint16_t* out, int width,
                          int factor);
  void (*blendRowInto555)(const uint16_t* source, const uint16_t* base, uint16_t* out, int width,
                          int factor);
  void (*blendAlpha32)(const uint32_t* source, uint32_t* destination, int width, int height,
                       int pitch);
  void (*blendAlpha32To565)(const uint32_t* source, uint16_t* destination, int width, int height,
                            int pitch);
  void (*dither32To555)(const uint32_t* source, uint16_t* destination, int width, int height,
                        int pitch);
  void (*dither32To565)(const uint32_t* source, uint16_t* destination, int width, int height,
                        int pitch);

  void (*drawRleOverlay32)(const uint32_t* overlay, uint32_t* destination, const uint8_t* runs,
                           size_t runBytes, int width, int height, int pitch);
};

const FrameKernels& PlainFrameKernels();
const FrameKernels& SimdFrameKernels();
// SSE2 kernels where AVX2 gains too little; only for a processor with kCpuAvx2.
const FrameKernels& Avx2FrameKernels();
// The form the entry points use: AVX2 with kCpuAvx2, else SSE2 with kCpuMmx, else plain.
const FrameKernels& ActiveFrameKernels();

// Scalers of the HNM movie.
void Scale555x125(const uint16_t* source, uint16_t* destination, int rows, int pitch);
void Scale565x125(const uint16_t* source, uint16_t* destination, int rows, int pitch);
void Scale555x160(const uint16_t* source, uint16_t* destination, int rows, int pitch);
void Scale565x160(const uint16_t* source, uint16_t* destination, int rows, int pitch);
void Scale32x125(const uint32_t* source, uint32_t* destination, int rows, int pitch);
void Scale32x160(const uint32_t* source, uint32_t* destination, int rows, int pitch);
void Scale24To565x125(const uint8_t* source, uint16_t* destination, int rows, int pitch);
void Scale24To32x125(const uint8_t* source, uint32_t* destination, int rows, int pitch);
void Scale555x125Frame(const uint16_t* source, uint16_t* destination, int pitch);
void Scale565x125Frame(const uint16_t* source, uint16_t* destination, int pitch);
void Scale555x160Frame(const uint16_t* source, uint16_t* destination, int pitch);
void Scale565x160Frame(const uint16_t* source, uint16_t* destination, int pitch);

// Scalers of the movie player: the same results. The kernels keep no state between calls, so
// the two sets may run at the same time on different threads.
void PlayerScale555x125(const uint16_t* source, uint16_t* destination, int rows, int pitch);
void PlayerScale565x125(const uint16_t* source, uint16_t* destination, int rows, int pitch);
void PlayerScale555x160(const uint16_t* source, uint16_t* destination, int rows, int pitch);
void PlayerScale565x160(const uint16_t* source, uint16_t* destination, int rows, int pitch);
void PlayerScale32x125(const uint32_t* source, uint32_t* destination, int rows, int pitch);
void PlayerScale32x160(const uint32_t* source, uint32_t* destination, int rows, int pitch);
void PlayerScale555x125Frame(const uint16_t* source, uint16_t* destination, int pitch);
void PlayerScale565x125Frame(const uint16_t* source, uint16_t* destination, int pitch);
void PlayerScale555x160Frame(const uint16_t* source, uint16_t* destination, int pitch);
void PlayerScale565x160Frame(const uint16_t* source, uint16_t* destination, int pitch);

// Movie player copies and overlays. The copies clip the rectangle to the source and to the clip
// area of the destination; a width or height of 0 or less copies nothing. The overlays walk
// (count - 1, alpha 0..31) byte pairs over width x height pixels, consuming one packed overlay
// pixel per pixel; runs beyond the pixels or beyond runBytes are not read.
void BlitRectClipped32(const BlitRectParams& params, int x, int y, uint32_t* destination);
void BlitRectClipped16(const BlitRectParams& params, int x, int y, uint16_t* destination);
void DrawRleOverlay16(const uint16_t* overlay, uint16_t* destination, const uint8_t* runs,
                      size_t runBytes, int width, int height, int pitch,
                      const OverlayTables& tables);
void DrawRleOverlay32(const uint32_t* overlay, uint32_t* destination, const uint8_t* runs,
                      size_t runBytes, int width, int height, int pitch);

// Blenders. Two-pixel kernels handle width / 2 pairs a row, the dithering ones width / 4 groups;
// the destination then moves on by pitch - width pixels, the packed source continues.
void BlendRows32(const uint32_t* source, uint32_t* destination, int factor, int width, int height,
                 int pitch);
void BlendRows565(const uint16_t* source, uint16_t* destination, int factor, int width, int height,
                  int pitch);
void BlendRows555(const uint16_t* source, uint16_t* destination, int factor, int width, int height,
                  int pitch);
void BlendAlpha32(const uint32_t* source, uint32_t* destination, int width, int height, int pitch);
void BlendAlpha32To565(const uint32_t* source, uint16_t* destination, int width, int height,
                       int pitch);
// One row of BlendRows32, BlendRows565 or BlendRows555 from a base row: out gets base blended
// towards source for the width / 2 pairs, and base's odd last pixel; out may be base.
void BlendRowInto32(const uint32_t* source, const uint32_t* base, uint32_t* out, int width,
                    int factor);
void BlendRowInto565(const uint16_t* source, const uint16_t* base, uint16_t* out, int width,
                     int factor);
void BlendRowInto555(const uint16_t* source, const uint16_t* base, uint16_t* out, int width,
                     int factor);
void Dither32To555(const uint32_t* source, uint16_t* destination, int width, int height, int pitch);
void Dither32To565(const uint32_t* source, uint16_t* destination, int width, int height, int pitch);

}  // namespace Vorngen
