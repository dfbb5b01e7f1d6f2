// Drawing primitives: pixel writers per layout, fills, lines with their clipping, text, squares.
#include "image/Draw.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "image/BitmapFont.h"
#include "platform/CpuInfo.h"

namespace Vorngen {
namespace {

// Writes pixel values of one layout; Bytes is 1, 2, 3 or 4.
template <int Bytes>
struct Writer {
  // x counts pixels, not bytes, and is not checked: callers clip first.
  static void Put(uint8_t* row, int64_t x, uint32_t v) {
    uint8_t* p = row + x * Bytes;
    if constexpr (Bytes == 3) {
      // Two bytes and then one, since a 4-byte store would spill into the first byte of the next
      // pixel.
      uint16_t low = static_cast<uint16_t>(v);
      std::memcpy(p, &low, 2);
      p[2] = static_cast<uint8_t>(v >> 16);
    } else {
      std::memcpy(p, &v, Bytes);  // little-endian: the low bytes of the value
    }
  }
};

// Bytes per pixel of the layout, or 0 when the format is not drawn.
int LayoutBytes(const CPixelFormat& f) {
  // The paletted flag is tested first because such images are drawn at 8 and 16 bits only, while
  // the switch below would also accept 24 and 32.
  if (f.flags & kPixelPaletted) return f.bitsPerPixel == 8 ? 1 : f.bitsPerPixel == 16 ? 2 : 0;
  switch (f.bitsPerPixel) {
    case 8:
      return 1;
    case 16:
      return 2;
    case 24:
      return 3;
    case 32:
      return 4;
    default:
      return 0;
  }
}

// Runs fn with the writer of the image's layout; nothing for layouts that are not drawn.
template <typename Fn>
void WithWriter(const CImage& image, Fn fn) {
  // fn is a generic callable, instantiated once for each writer, so the layout is decided once per
  // drawing and not once per pixel.
  switch (LayoutBytes(image.format)) {
    case 1:
      return fn(Writer<1>());
    case 2:
      return fn(Writer<2>());
    case 3:
      return fn(Writer<3>());
    case 4:
      return fn(Writer<4>());
    default:
      return;
  }
}

// All four edges are inclusive, hence the - 1. A width of 0 gives a right edge of -1, left of the
// left edge, which ClipToImage reports as empty. The cap keeps the casts within int.
CIntRect ImageRect(const CImage& image) {
  return CIntRect(0, 0, static_cast<int>(std::min<uint32_t>(image.width, 0x7FFFFFFF)) - 1,
                  static_cast<int>(std::min<uint32_t>(image.height, 0x7FFFFFFF)) - 1);
}

// The part of r inside the image; false when nothing is.
bool ClipToImage(const CImage& image, const CIntRect& r, CIntRect& out) {
  // An image without pixels counts as nothing to draw, so a caller that gets true may write
  // through Row.
  if (!image.pixels) return false;
  CIntRect i = ImageRect(image);
  out.left = std::max(r.left, i.left);
  out.top = std::max(r.top, i.top);
  out.right = std::min(r.right, i.right);
  out.bottom = std::min(r.bottom, i.bottom);
  return out.left <= out.right && out.top <= out.bottom;
}

bool Inside(const CIntRect& r, int64_t x, int64_t y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Each bit stands for one edge the point lies beyond. If the codes of two points share a bit, both
// lie beyond the same edge, and the segment between them cannot touch the rectangle.
int Outcode(const CIntRect& r, int x, int y) {
  int code = 0;
  if (x > r.right) code |= 1;
  if (x < r.left) code |= 2;
  if (y < r.top) code |= 4;
  if (y > r.bottom) code |= 8;
  return code;
}

// Moves the end point E onto the rectangle along the line from B.
bool Cross(const CIntRect& r, int& ex, int& ey, int bx, int by) {
  // Subtracted in 64 bits, because the difference of two distant ints can overflow an int.
  const double dx = static_cast<float>(int64_t{ex} - bx);
  const double dy = static_cast<float>(int64_t{ey} - by);
  bool moved = false;
  int nx = ex, ny = ey;
  bool vertical = ex > r.right || ex < r.left;
  if (vertical && dx != 0.0) {
    int e = ex > r.right ? r.right : r.left;
    // The height at which the line meets the vertical edge, rounded by adding one half and
    // truncating. From B (0, 0) to E (20, 10) with a right edge of 9: 0.5 * 9 + 0.5 = 5, so E
    // becomes (9, 5). A height outside the rectangle is refused, and the horizontal edge may still
    // give a crossing.
    double yc = std::trunc((dy / dx) * (static_cast<double>(e) - bx) + by + 0.5);
    if (yc >= r.top && yc <= r.bottom) {
      nx = e;
      ny = static_cast<int>(yc);
      moved = true;
    }
  }
  // Tried even after a vertical hit; when both crossings are on the rectangle, this one wins.
  bool horizontal = ey > r.bottom || ey < r.top;
  if (horizontal && dy != 0.0) {
    int f = ey > r.bottom ? r.bottom : r.top;
    double xc = std::trunc((dx / dy) * (static_cast<double>(f) - by) + bx + 0.5);
    if (xc >= r.left && xc <= r.right) {
      nx = static_cast<int>(xc);
      ny = f;
      moved = true;
    }
  }
  // The line misses the rectangle on the edges tried; E keeps its value.
  if (!moved) return false;
  ex = nx;
  ey = ny;
  return true;
}

// Walks the longer axis one pixel at a time, from its lower to its higher end, so a line covers
// the same pixels whichever end is given first. Nothing is clipped here: both ends must already
// lie in the image, and then so does every pixel between them.
template <typename W>
void Bresenham(CImage& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t v) {
  int64_t ax = std::llabs(x1 - x0), ay = std::llabs(y1 - y0);
  if (ax < ay) {
    if (y1 < y0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    // err holds the doubled distance from the midpoint between two columns, so whole numbers
    // suffice; at 0 or above the line moves one column over.
    int64_t d1 = 2 * ax, d2 = 2 * ax - 2 * ay, err = 2 * ax - ay, sx = x0 < x1 ? 1 : -1;
    W::Put(image.Row(static_cast<int>(y0)), x0, v);
    int64_t x = x0;
    for (int64_t y = y0 + 1; y <= y1; ++y) {
      if (err < 0) {
        err += d1;
      } else {
        err += d2;
        x += sx;
      }
      W::Put(image.Row(static_cast<int>(y)), x, v);
    }
  } else {
    if (x1 < x0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    // For (0, 0) to (4, 2): d1 = 4, d2 = -4 and err starts at 0. The pixels are (0, 0), (1, 1),
    // (2, 1), (3, 2) and (4, 2), with err going -4, 0, -4, 0.
    int64_t d1 = 2 * ay, d2 = 2 * ay - 2 * ax, err = 2 * ay - ax, sy = y0 < y1 ? 1 : -1;
    W::Put(image.Row(static_cast<int>(y0)), x0, v);
    int64_t y = y0;
    for (int64_t x = x0 + 1; x <= x1; ++x) {
      if (err < 0) {
        err += d1;
      } else {
        err += d2;
        y += sy;
      }
      W::Put(image.Row(static_cast<int>(y)), x, v);
    }
  }
}

// Fills the rectangle (already inside the image): the first row as a pixel run, the others as
// copies of it.
void FillClipped(CImage& image, const CIntRect& r, uint32_t v, int bytes) {
  // The rectangle must not be empty, since its first row is written without a test.
  uint8_t* first = image.Row(r.top) + int64_t{r.left} * bytes;
  const size_t width = static_cast<size_t>(int64_t{r.right} - r.left + 1);
  FillPixelRun(first, width, bytes, v);
  for (int y = r.top + 1; y <= r.bottom; ++y)
    std::memcpy(image.Row(y) + int64_t{r.left} * bytes, first, width * bytes);
}

}  // namespace

void FillPixelRunPlain(uint8_t* row, size_t count, int bytesPerPixel, uint32_t value) {
  auto run = [&](auto w) {
    for (size_t x = 0; x < count; ++x) w.Put(row, static_cast<int64_t>(x), value);
  };
  if (bytesPerPixel == 1) run(Writer<1>());
  if (bytesPerPixel == 2) run(Writer<2>());
  if (bytesPerPixel == 3) run(Writer<3>());
  if (bytesPerPixel == 4) run(Writer<4>());
}

void FillPixelRunSse2(uint8_t* row, size_t count, int bytesPerPixel, uint32_t value) {
  // Also guards the doubling loop below, which would never end if it started from 0.
  if (bytesPerPixel < 1 || bytesPerPixel > 4) return;
  alignas(16) uint8_t pattern[48];
  // Four bytes are copied whatever the pixel size; the doubling overwrites those past the first
  // pixel. With 3 bytes the copies go to offsets 3, 6, 12 and 24, and the last one fills the
  // pattern to exactly 48.
  std::memcpy(pattern, &value, 4);
  for (int n = bytesPerPixel; n < 48; n *= 2)
    std::memcpy(pattern + n, pattern, std::min(n, 48 - n));
  const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern));
  const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 16));
  const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern + 32));
  const size_t bytes = count * static_cast<size_t>(bytesPerPixel);
  size_t i = 0;
  for (; i + 48 <= bytes; i += 48) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i + 32), c);
  }
  // Fewer than 48 bytes remain, and i stands at the start of a pixel, so the tail begins again at
  // the head of the pattern.
  std::memcpy(row + i, pattern, bytes - i);
}

void FillPixelRun(uint8_t* row, size_t count, int bytesPerPixel, uint32_t value) {
  if (CpuFeatureFlags & kCpuSse2) return FillPixelRunSse2(row, count, bytesPerPixel, value);
  FillPixelRunPlain(row, count, bytesPerPixel, value);
}

void FillRect(CImage& image, const CIntRect& rect, const CColor& color) {
  CImageLockScope locks;
  // The lock is requested before ClipToImage, because that function tests image.pixels.
  locks.Add(image, CImage::kLockWrite);
  CIntRect r;
  if (!ClipToImage(image, rect, r)) return;
  const int bytes = LayoutBytes(image.format);
  if (bytes) FillClipped(image, r, PackColor(image.format, color), bytes);
}

void ClearImage(CImage& image, const CColor& color) {
  CImageLockScope locks;
  locks.Add(image, CImage::kLockWrite);
  if (!image.pixels) return;
  // One memset needs rows that follow each other without gaps. This path does not ask LayoutBytes,
  // so it also zeroes formats that FillRect leaves undrawn.
  if (color.value == 0 && image.pitch == static_cast<int>(image.width)) {
    std::memset(image.pixels, 0, size_t{image.width} * image.height * image.BytesPerPixel());
    return;
  }
  FillRect(image, ImageRect(image), color);
}

void PlotPixelClipped(CImage& image, const CIntPoint& p, const CIntRect& clip,
                      const CColor& color) {
  CIntRect r;
  // The point is tested against the clip already cut to the image, so a clip reaching beyond the
  // image cannot let an outside row through.
  if (!ClipToImage(image, clip, r) || !Inside(r, p.x, p.y)) return;
  uint32_t v = PackColor(image.format, color);
  WithWriter(image, [&](auto w) { w.Put(image.Row(p.y), p.x, v); });
}

void PlotPixel(CImage& image, const CIntPoint& p, const CColor& color) {
  PlotPixelClipped(image, p, ImageRect(image), color);
}

// Returns false when nothing remains, in which case the end points may already have been moved.
bool ClipLine(const CIntRect& r, int& x0, int& y0, int& x1, int& y1) {
  int c0 = Outcode(r, x0, y0), c1 = Outcode(r, x1, y1);
  if (c0 == 0 && c1 == 0) return true;
  if (c0 & c1) return false;
  // Entered whenever the second end is outside. In a rectangle from 0 to 9, the segment (-5, 4) to
  // (20, 4) first becomes (-5, 4) to (9, 4); the last line then moves the other end to (0, 4).
  if (c0 == 0 || c1 != 0) {
    if (!Cross(r, x1, y1, x0, y0)) return false;
    if (c0 == 0) return true;
  }
  return Cross(r, x0, y0, x1, y1);
}

void DrawLineClipped(CImage& image, const CIntPoint& from, const CIntPoint& to,
                     const CIntRect& clip, const CColor& color) {
  CIntRect r;
  if (!ClipToImage(image, clip, r)) return;
  uint32_t v = PackColor(image.format, color);
  int x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
  if (!ClipLine(r, x0, y0, x1, y1)) return;
  WithWriter(image, [&](auto w) { Bresenham<decltype(w)>(image, x0, y0, x1, y1, v); });
}

void DrawLine(CImage& image, const CIntPoint& from, const CIntPoint& to, const CColor& color) {
  DrawLineClipped(image, from, to, ImageRect(image), color);
}

// Each side is clipped on its own, so a frame partly outside the clip shows just the sides that
// reach into it. The right and bottom edges are drawn as part of the rectangle.
void DrawRectFrameClipped(CImage& image, const CIntRect& rect, const CIntRect& clip,
                          const CColor& color) {
  DrawLineClipped(image, {rect.left, rect.bottom}, {rect.right, rect.bottom}, clip, color);
  DrawLineClipped(image, {rect.right, rect.bottom}, {rect.right, rect.top}, clip, color);
  DrawLineClipped(image, {rect.right, rect.top}, {rect.left, rect.top}, clip, color);
  DrawLineClipped(image, {rect.left, rect.top}, {rect.left, rect.bottom}, clip, color);
}

void DrawRectFrame(CImage& image, const CIntRect& rect, const CColor& color) {
  DrawRectFrameClipped(image, rect, ImageRect(image), color);
}

void FillCheckerboardRect(CImage& image, unsigned size, const CIntRect& rect) {
  CIntRect r;
  if (!ClipToImage(image, rect, r)) return;
  if (size == 0) size = 1;
  uint32_t black = PackColor(image.format, CColor(0xFF000000));
  uint32_t white = PackColor(image.format, CColor(0xFFFFFFFF));
  WithWriter(image, [&](auto w) {
    for (int64_t y = r.top; y <= r.bottom; ++y) {
      uint8_t* row = image.Row(static_cast<int>(y));
      // Squares are counted from the unclipped rectangle, so clipping does not shift the pattern.
      // y is never above rect.top here, which keeps the difference from going negative before the
      // unsigned cast.
      uint64_t j = static_cast<uint64_t>(y - rect.top) / size;
      for (int64_t x = r.left; x <= r.right; ++x) {
        uint64_t i = static_cast<uint64_t>(x - rect.left) / size;
        // With size 8, the pixel 9 to the right of and 3 below the corner has i = 1 and j = 0; the
        // odd sum makes it black.
        w.Put(row, x, ((i + j) & 1) ? black : white);
      }
    }
  });
}

void FillCheckerboard(CImage& image, unsigned size) {
  FillCheckerboardRect(image, size, ImageRect(image));
}

void DrawBitmapTextClipped(CImage& image, const CIntPoint& point, const char* text,
                           const CIntRect& clip, const CColor& color) {
  CIntRect r;
  if (!text || !ClipToImage(image, clip, r)) return;
  uint32_t v = PackColor(image.format, color);
  const BitmapFontState& font = BitmapFont();
  const int w = font.cellWidth, h = font.cellHeight;
  WithWriter(image, [&](auto writer) {
    int64_t x = point.x;
    // Read as unsigned char, so codes above 127 index forward into the glyph table and not before
    // it.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c, x += w) {
      const uint8_t* glyph = font.glyphs + *c * kBitmapGlyphBytes;
      for (int row = 0; row < h; ++row) {
        int64_t py = int64_t{point.y} + row;
        if (py < r.top || py > r.bottom) continue;
        uint8_t bits = glyph[row];
        // A glyph row is one byte, so a cell wider than 8 leaves its remaining columns unpainted.
        for (int k = 0; k < w && k < 8; ++k) {
          // Bit 0 is the rightmost column: in a cell 8 wide it lands on x + 8 and bit 7 on x + 1.
          // The 64-bit position cannot wrap for text that starts near the int limit.
          int64_t px = x + w - k;
          if ((bits >> k & 1) && px >= r.left && px <= r.right)
            writer.Put(image.Row(static_cast<int>(py)), px, v);
        }
      }
    }
  });
}

void DrawBitmapText(CImage& image, const CIntPoint& point, const char* text, const CColor& color) {
  DrawBitmapTextClipped(image, point, text, ImageRect(image), color);
}

}  // namespace Vorngen
