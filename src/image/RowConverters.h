// Frame row converters: packed source rows into a destination with its own pitch, converting
// 32-bit, 24-bit and 16-bit pixels on the way (the 16-bit targets through a 4x4 ordered dither).
#pragma once

#include <cstdint>

namespace Vorngen {

// Every converter takes (source, destination, width in pixels, height in rows, destination pitch
// in destination pixels). Source rows are packed (width x source bytes per pixel) and read
// top-down, never beyond the end of the last row. A negative pitch stores the picture upside
// down: the first source row goes to destination row height - 1, |pitch| pixels a row. Any width
// is converted whole; the vector forms finish a row that is not a whole number of steps pixel
// by pixel, with the same results.
//
// Pixels: 32-bit words 0xAARRGGBB, 24-bit bytes blue, green, red, R5G6B5 and R5G5B5 words.
// Dither: source row n (counted from the bottom, 1 for the last row) uses row n & 3 of the table,
// pixel i its column i & 3 (i & 1 for Convert24To565Dither); each channel becomes
// max(0, min(255, v + offset) - 3) before it is cut to 5 or 6 bits.
struct RowConverters {
  // alpha forced to 255
  void (*copyRows32)(const uint32_t* source, uint32_t* destination, int width, int height,
                     int pitch);
  void (*copyRows16)(const uint16_t* source, uint16_t* destination, int width, int height,
                     int pitch);
  // channels << 3 (green << 2), low bits 0, alpha 0
  void (*convert565To32)(const uint16_t* source, uint32_t* destination, int width, int height,
                         int pitch);
  void (*convert32To555Dither)(const uint32_t* source, uint16_t* destination, int width, int height,
                               int pitch);
  void (*convert32To565Dither)(const uint32_t* source, uint16_t* destination, int width, int height,
                               int pitch);
  // alpha 255
  void (*convert24To32)(const uint8_t* source, uint32_t* destination, int width, int height,
                        int pitch);
  void (*convert24To555Dither)(const uint8_t* source, uint16_t* destination, int width, int height,
                               int pitch);
  void (*convert24To565Dither)(const uint8_t* source, uint16_t* destination, int width, int height,
                               int pitch);
};

const RowConverters& PlainRowConverters();
const RowConverters& SimdRowConverters();
// Only for a processor with kCpuAvx2.
const RowConverters& Avx2RowConverters();
// The form the entry points use (CpuFeatureFlags): AVX2 with kCpuAvx2, else SSE2 with kCpuMmx,
// else plain.
const RowConverters& ActiveRowConverters();

void CopyRows32(const uint32_t* source, uint32_t* destination, int width, int height, int pitch);
void CopyRows16(const uint16_t* source, uint16_t* destination, int width, int height, int pitch);
void Convert565To32(const uint16_t* source, uint32_t* destination, int width, int height,
                    int pitch);
void Convert32To555Dither(const uint32_t* source, uint16_t* destination, int width, int height,
                          int pitch);
void Convert32To565Dither(const uint32_t* source, uint16_t* destination, int width, int height,
                          int pitch);
void Convert24To32(const uint8_t* source, uint32_t* destination, int width, int height, int pitch);
void Convert24To555Dither(const uint8_t* source, uint16_t* destination, int width, int height,
                          int pitch);
void Convert24To565Dither(const uint8_t* source, uint16_t* destination, int width, int height,
                          int pitch);

class CImage;

// Converts a locked 24-bit image into a locked image of the same size by the width of the
// destination's green mask (5: 555 dithered, 6: 565 dithered, 8: 32-bit); other widths leave the
// destination as it was.
void Convert24ToImage(const CImage& source, CImage& destination);

}  // namespace Vorngen
