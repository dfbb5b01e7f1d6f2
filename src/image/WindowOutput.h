// Showing an image in a window's client area, and the block-mask overlay on 16-bit images.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/Image.h"

namespace Vorngen {

// Header of a device-independent bitmap (the 40-byte BITMAPINFOHEADER fields).
struct CBitmapHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;  // negative: rows top-down
  uint16_t planes = 1;
  uint16_t bitCount = 0;
  uint32_t compression = 0;  // 0: uncompressed rgb
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 1;
  int32_t yPelsPerMeter = 1;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
};

// A bitmap description with its colour table (entries 0x00RRGGBB), as an image kind that carries
// a ready one keeps it.
struct CBitmapDescription {
  CBitmapHeader header;
  uint32_t colors[256] = {};
};

// What a window offers to show bitmaps: CHostWindowOutput (display/) over the program's window,
// CMemoryWindowOutput in memory.
class CWindowOutput {
 public:
  virtual ~CWindowOutput();
  // Draws |height| rows of `width` pixels at the top-left of the client area, one bitmap pixel
  // per window pixel. Rows start rowStride bytes apart, the first one at `rows`; 16-bit pixels are
  // x1r5g5b5, 24-bit b,g,r, 32-bit b,g,r,x, 8-bit indices into the colour table (null: none).
  virtual void DrawBitmap(const CBitmapHeader& header, const uint32_t* colorTable,
                          const uint8_t* rows, intptr_t rowStride) = 0;
};

// Reads the top-left width x height pixels of a bitmap given as DrawBitmap receives it into
// 0x00RRGGBB pixels, rows outPitch pixels apart; 8-bit pixels without a colour table show as
// grey. False, writing nothing, for a layout it cannot read.
bool DecodeBitmap(const CBitmapHeader& header, const uint32_t* colorTable, const uint8_t* rows,
                  intptr_t rowStride, int width, int height, uint32_t* out, size_t outPitch);

// Shows the image at the top-left corner of the window, locking it for reading when needed.
void ShowImageInWindow(CWindowOutput& window, CImage& image);
// The same with a ready bitmap description, used unchanged.
void ShowDibImageInWindow(CWindowOutput& window, CImage& image,
                          const CBitmapDescription& description);

// Rows of 64-bit masks over a 16-bit value map: bit k of a row stands for mask column
// columns - 1 - k, each column covering pixelsPerBit value-map pixels.
struct CBlockMask {
  const uint64_t* rowMasks = nullptr;  // indexed by row number
  int32_t firstRow = 0;                // inclusive
  int32_t lastRow = -1;                // inclusive
  int32_t pixelsPerBit = 1;
  int32_t columns = 0;
};

// Value-map pixels holding this value are empty.
constexpr uint16_t kEmptyValue = 4095;

// Halves the pixels of the destination cells that the mask marks over non-empty values. Rows and
// columns that fall outside the value map, the mask or the destination are skipped.
void DrawBlockMaskOverlay(CImage& destination, CImage& valueMap, const CBlockMask& mask);

}  // namespace Vorngen
