// Window output of images through a bitmap header, reading of those bitmaps, and the block-mask
// overlay.
#include "image/WindowOutput.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Vorngen {

// Passes images to a window as a bitmap header with rows of pixels, turns such bitmaps into 32-bit
// pixels, and darkens masked parts of a 16-bit image. The two show functions differ in where the
// header comes from, and both end in Show, which locks the image around the window's DrawBitmap.
// DecodeBitmap takes the same header, colour table, rows and stride, but writes to plain memory.
// DrawBlockMaskOverlay is independent of the bitmap path and changes its destination in place. No
// state is kept between calls.
CWindowOutput::~CWindowOutput() = default;

// Writes only the area common to bitmap and output; the rest of out keeps its content. rowStride
// counts bytes, outPitch counts 32-bit pixels.
bool DecodeBitmap(const CBitmapHeader& header, const uint32_t* colorTable, const uint8_t* rows,
                  intptr_t rowStride, int width, int height, uint32_t* out, size_t outPitch) {
  const int bytes = header.bitCount / 8;
  if (!rows || bytes < 1 || bytes > 4 || header.compression != 0) return false;
  // Widened before abs, because the lowest 32-bit value has no positive counterpart in 32 bits.
  const int64_t rowCount = std::abs(int64_t{header.height});
  width = static_cast<int>(std::min<int64_t>(std::abs(int64_t{header.width}), width));
  height = static_cast<int>(std::min<int64_t>(rowCount, height));
  for (int y = 0; y < height; ++y) {
    // A bottom-up bitmap gives its first row to the last line of the picture.
    const int64_t sourceRow = header.height < 0 ? y : rowCount - 1 - y;
    const uint8_t* p = rows + sourceRow * rowStride;
    uint32_t* line = out + static_cast<size_t>(y) * outPitch;
    for (int x = 0; x < width; ++x, p += bytes) {
      uint32_t v = 0;
      // Fills the low bytes of a zeroed value on a little-endian machine, so 24-bit bytes B, G, R
      // become 0xRRGGBB.
      std::memcpy(&v, p, bytes);
      switch (bytes) {
        case 1:
          // A given table needs 256 entries, as the index is not checked. Without one the byte
          // becomes a grey: 0x80 gives 0x808080.
          line[x] = colorTable ? colorTable[v] & 0xFFFFFF : v * 0x010101;
          break;
        case 2: {
          // Two-byte pixels are read as 5-5-5, and the low three bits of each channel stay 0, so
          // 31 becomes 248.
          uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
          line[x] = (r << 3) << 16 | (g << 3) << 8 | (b << 3);
          break;
        }
        default:
          line[x] = v & 0xFFFFFF;
          break;
      }
    }
  }
  return true;
}

namespace {

void Show(CWindowOutput& window, CImage& image, const CBitmapHeader& header,
          const uint32_t* colors) {
  CImageLockScope locks;
  // The lock comes before the pixel test and the header's use; an image still without pixels is
  // silently not drawn.
  locks.Add(image, CImage::kLockRead);
  if (!image.pixels) return;
  window.DrawBitmap(header, colors, image.pixels, image.RowStride());
}

}  // namespace

void ShowImageInWindow(CWindowOutput& window, CImage& image) {
  CBitmapHeader header;
  header.width = static_cast<int32_t>(image.width);
  // A negative height marks the rows as top-down, as DecodeBitmap also reads it.
  header.height = -static_cast<int32_t>(image.height);
  header.bitCount = static_cast<uint16_t>(image.format.bitsPerPixel / 8 * 8);
  Show(window, image, header, nullptr);
}

void ShowDibImageInWindow(CWindowOutput& window, CImage& image,
                          const CBitmapDescription& description) {
  Show(window, image, description.header, description.colors);
}

void DrawBlockMaskOverlay(CImage& destination, CImage& valueMap, const CBlockMask& mask) {
  CImageLockScope locks;
  locks.Add(destination, CImage::kLockWrite | CImage::kLockHeld);
  locks.Add(valueMap, CImage::kLockRead);
  if (!destination.pixels || !valueMap.pixels || !mask.rowMasks) return;
  if (destination.format.bitsPerPixel != 16 || valueMap.format.bitsPerPixel != 16) return;
  if (valueMap.width == 0 || valueMap.height == 0 || mask.pixelsPerBit <= 0 || mask.columns <= 0)
    return;

  // Destination pixels per value-map cell: 640 pixels over 64 cells give 10.
  const float sx = static_cast<float>(destination.width) / static_cast<float>(valueMap.width);
  const float sy = static_cast<float>(destination.height) / static_cast<float>(valueMap.height);
  const int64_t lastColumn = int64_t{destination.width} - 1;
  const int64_t lastRow = int64_t{destination.height} - 1;
  const uint32_t r = destination.format.redMask, g = destination.format.greenMask;
  // Clears the bit that each channel's shift drops into its lower neighbour. With masks 0xF800 and
  // 0x07E0 the result is 0x7BEF; blue is taken to be the low five bits.
  const uint16_t halfMask = static_cast<uint16_t>(((r >> 1) & r) | ((g >> 1) & g) | 0x000F);
  const int64_t d = mask.pixelsPerBit, e = mask.columns;

  // Halves one cell's pixels, clipped to the destination. Ending just before the next cell's start
  // keeps neighbours from overlapping and being halved twice: with sx 2.5, x 0 covers 0 to 1 and x
  // 2.5 covers 2 to 4.
  auto shade = [&](float x, int64_t y0, int64_t y1) {
    int64_t x0 = static_cast<int64_t>(x), x1 = static_cast<int64_t>(x + sx) - 1;
    x1 = std::min(x1, lastColumn);
    y1 = std::min(y1, lastRow);
    for (int64_t y = std::max<int64_t>(y0, 0); y <= y1; ++y) {
      uint8_t* row = destination.Row(static_cast<int>(y));
      for (int64_t px = std::max<int64_t>(x0, 0); px <= x1; ++px) {
        uint16_t p;
        std::memcpy(&p, row + 2 * px, 2);
        p = static_cast<uint16_t>((p >> 1) & halfMask);
        std::memcpy(row + 2 * px, &p, 2);
      }
    }
  };

  const int64_t first = std::max<int64_t>(mask.firstRow, 0);
  const int64_t last = std::min<int64_t>(mask.lastRow, int64_t{valueMap.height} - 1);
  for (int64_t i = first; i <= last; ++i) {
    const uint8_t* values = valueMap.Row(static_cast<int>(i));
    const float y0f = static_cast<float>(i) * sy;
    const int64_t y0 = static_cast<int64_t>(y0f), y1 = static_cast<int64_t>(y0f + sy) - 1;
    // Indexed by value-map row, so the array must reach the last row of the clipped range.
    const uint64_t bits = mask.rowMasks[i];
    int v = 0;
    while (v < 64 && v < e) {
      if (!(bits >> v & 1)) {
        ++v;
        continue;
      }
      // Joins adjacent set bits into one run. Bit 0 is the rightmost block: with 10 columns of 4
      // cells, bits 0 and 1 give cells 32 to 39.
      int c = 0;
      while (v + c < 64 && v + c < e && (bits >> (v + c) & 1)) ++c;
      // The run covers value-map columns d * (e - v - c) to d * (e - v) - 1.
      const int64_t begin = d * (e - v - c), end = d * (e - v);
      float x = static_cast<float>(begin) * sx;
      float shadedEnd = 0.0f;
      bool shaded = false;
      uint16_t previous = kEmptyValue;
      for (int64_t col = begin; col < end; ++col, x += sx) {
        if (col >= valueMap.width) break;
        uint16_t value;
        std::memcpy(&value, values + 2 * col, 2);
        // Skips a cell only if it and the one before are empty, so shading runs one cell past a
        // value: in empty, empty, 5, empty, empty, the third and fourth are shaded.
        if (!(value == kEmptyValue && previous == kEmptyValue)) {
          shade(x, y0, y1);
          shadedEnd = x + sx;
          shaded = true;
        }
        previous = value;
      }
      // At the right edge of the masked area one more cell closes the shading.
      if (v == 0 && shaded) shade(shadedEnd, y0, y1);
      v += c;
    }
  }
}

}  // namespace Vorngen
