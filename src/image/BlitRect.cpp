// Keyed rectangle blit: clipping of both rectangles and the copy loops per pixel size.
#include "image/BlitRect.h"

#include <algorithm>
#include <cstring>

namespace Vorngen {
namespace {

// Copies one image rectangle onto another pixel by pixel, leaving out the pixels that match a
// colour key. BlitImageRect locks both images, checks their formats, takes the common size of the
// two rectangles and has Overlap reduce each axis to the offsets valid in both images. Copy then
// runs over those spans with no bounds checks of its own, its pixel type chosen by the bit depth.
struct Span {
  int64_t first, last;  // offsets from the rectangles' corners, [first, last)
};

// The offsets i in [0, n) for which both corner + i lie inside their image.
Span Overlap(int64_t n, int64_t destinationCorner, int64_t destinationSize, int64_t sourceCorner,
             int64_t sourceSize) {
  Span s;
  // Negative corners raise the start. With n 10, destination corner -3 in a size of 100 and source
  // corner 0 in a size of 8, first is 3 and last is min(10, 103, 8) = 8, so offsets 3 to 7 remain.
  s.first = std::max<int64_t>({0, -destinationCorner, -sourceCorner});
  s.last = std::min<int64_t>({n, destinationSize - destinationCorner, sourceSize - sourceCorner});
  return s;
}

template <typename T>
void Copy(CImage& d, int dx, int dy, const CImage& s, int sx, int sy, Span cols, Span rows, T key) {
  int64_t n = cols.last - cols.first;
  for (int64_t j = rows.first; j < rows.last; ++j) {
    uint8_t* dp = d.Row(static_cast<int>(dy + j)) + (dx + cols.first) * sizeof(T);
    const uint8_t* sp = s.Row(static_cast<int>(sy + j)) + (sx + cols.first) * sizeof(T);
    for (int64_t i = 0; i < n; ++i, dp += sizeof(T), sp += sizeof(T)) {
      T v;
      std::memcpy(&v, sp, sizeof v);
      if (v != key) std::memcpy(dp, &v, sizeof v);
    }
  }
}

}  // namespace

bool BlitImageRect(CImage& d, const CIntRect& dr, CImage& s, const CIntRect& sr,
                   const CColor& key) {
  CImageLockScope locks;
  locks.Add(d, CImage::kLockWrite);
  locks.Add(s, CImage::kLockRead);
  if (!d.format.Has(kPixelRgb) || !s.format.Has(kPixelRgb) || d.format != s.format) return false;
  uint32_t bits = s.format.bitsPerPixel;
  if ((bits != 16 && bits != 32) || !d.pixels || !s.pixels) return false;

  // Right and bottom are inclusive, hence the + 1; 64-bit arithmetic keeps extreme corners from
  // overflowing.
  int64_t cols =
      std::min<int64_t>(int64_t{dr.right} - dr.left + 1, int64_t{sr.right} - sr.left + 1);
  int64_t rows =
      std::min<int64_t>(int64_t{dr.bottom} - dr.top + 1, int64_t{sr.bottom} - sr.top + 1);
  if (cols <= 0 || rows <= 0) return true;
  Span c = Overlap(cols, dr.left, d.width, sr.left, s.width);
  Span r = Overlap(rows, dr.top, d.height, sr.top, s.height);
  if (c.first >= c.last || r.first >= r.last) return true;

  uint32_t packed = PackColor(s.format, key);
  if (bits == 16)
    Copy<uint16_t>(d, dr.left, dr.top, s, sr.left, sr.top, c, r, static_cast<uint16_t>(packed));
  else
    Copy<uint32_t>(d, dr.left, dr.top, s, sr.left, sr.top, c, r, packed);
  return true;
}

}  // namespace Vorngen
