// Rectangle copy with stretching and format conversion, and rectangle fill.
#include "display/StretchBlit.h"

#include <cstring>
#include <vector>

#include "image/Draw.h"

namespace {

// Copies a rectangle of pixels into another of any size, taking the nearest source pixel and
// converting by channel masks where the formats differ, and fills rectangles with one value. Both
// work on views and check rectangles and pixel sizes before they write. A copy first saves the
// source if the rectangles overlap, then goes through the destination row by row, moving whole
// rows where format and width agree.
struct Channel {
  uint32_t sourceMask = 0;
  int rightShift = 0;  // negative: shift left
  int destShift = 0;
  uint32_t destMask = 0;
};

int Width(uint32_t mask) {
  // A zero mask would keep the next loop running for ever.
  if (!mask) return 0;
  while (!(mask & 1)) mask >>= 1;
  int n = 0;
  while (mask & 1) {
    mask >>= 1;
    ++n;
  }
  return n;
}

int Shift(uint32_t mask) {
  if (!mask) return 0;
  int n = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++n;
  }
  return n;
}

// A channel missing on either side contributes nothing.
Channel MakeChannel(uint32_t sourceMask, uint32_t destMask) {
  Channel c;
  if (!sourceMask || !destMask) return c;
  c.sourceMask = sourceMask;
  // Lines up the top bits of both channels. Red from 0xF800 to 0xFF0000 gives 11 + 5 - 8 = 8, so
  // 0xF800 becomes 0xF8 and then 0xF80000; blue from 0x1F to 0xFF gives -3, a left shift.
  c.rightShift = Shift(sourceMask) + Width(sourceMask) - Width(destMask);
  c.destShift = Shift(destMask);
  c.destMask = destMask;
  return c;
}

inline uint32_t Convert(const Channel* channels, uint32_t value) {
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    const Channel& c = channels[i];
    uint32_t v = value & c.sourceMask;
    v = c.rightShift >= 0 ? v >> c.rightShift : v << -c.rightShift;
    out |= (v << c.destShift) & c.destMask;
  }
  return out;
}

inline uint32_t Read(const uint8_t* p, int bytes) {
  switch (bytes) {
    case 1:
      return p[0];
    case 2: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 3:
      return p[0] | p[1] << 8 | p[2] << 16;
    default: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

inline void Write(uint8_t* p, int bytes, uint32_t v) {
  switch (bytes) {
    case 1:
      p[0] = static_cast<uint8_t>(v);
      break;
    case 2: {
      uint16_t w = static_cast<uint16_t>(v);
      std::memcpy(p, &w, 2);
      break;
    }
    // Three single bytes, since a four-byte write would spill into the next pixel.
    case 3:
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      p[2] = static_cast<uint8_t>(v >> 16);
      break;
    default:
      std::memcpy(p, &v, 4);
      break;
  }
}

// Palette formats have no masks and so match at equal size; their indices are then copied
// unchanged.
bool SameFormat(const PixelView& a, const PixelView& b) {
  return a.bytesPerPixel == b.bytesPerPixel && a.red == b.red && a.green == b.green &&
         a.blue == b.blue && a.alpha == b.alpha;
}

bool HasChannels(const PixelView& v) { return v.red | v.green | v.blue | v.alpha; }

// Right and bottom are exclusive, so rectangles that only share an edge do not overlap.
bool Overlap(const PixelView& a, const RECT& ra, const PixelView& b, const RECT& rb) {
  if (a.pixels != b.pixels) return false;
  return ra.left < rb.right && rb.left < ra.right && ra.top < rb.bottom && rb.top < ra.bottom;
}

}  // namespace

PixelView ViewOf(uint8_t* pixels, int width, int height, int pitchBytes,
                 const DDPIXELFORMAT& format) {
  PixelView v;
  v.pixels = pixels;
  v.width = width;
  v.height = height;
  v.pitchBytes = pitchBytes;
  bool fourcc = (format.dwFlags & DDPF_FOURCC) != 0;
  int bits = static_cast<int>(format.dwRGBBitCount);
  // 0 marks a format that cannot be copied or filled here.
  v.bytesPerPixel = !fourcc && bits >= 8 && bits <= 32 && bits % 8 == 0 ? bits / 8 : 0;
  if (format.dwFlags & DDPF_RGB && !(format.dwFlags & kDDPFPaletteIndexed)) {
    v.red = format.dwRBitMask;
    v.green = format.dwGBitMask;
    v.blue = format.dwBBitMask;
  }
  if (format.dwFlags & DDPF_ALPHAPIXELS) v.alpha = format.dwRGBAlphaBitMask;
  return v;
}

// Empty and inverted rectangles fail too, so StretchRect never divides by a zero width or height.
bool RectInside(const RECT& r, const PixelView& v) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= v.width &&
         r.bottom <= v.height;
}

HRESULT StretchRect(const PixelView& dest, const RECT& destRect, const PixelView& source,
                    const RECT& sourceRect) {
  if (!RectInside(destRect, dest) || !RectInside(sourceRect, source)) return DDERR_INVALIDRECT;
  if (!dest.bytesPerPixel || !source.bytesPerPixel) return DDERR_INVALIDPIXELFORMAT;
  bool same = SameFormat(dest, source);
  if (!same && (!HasChannels(dest) || !HasChannels(source))) return DDERR_INVALIDPIXELFORMAT;

  PixelView from = source;
  RECT fromRect = sourceRect;
  // Declared outside the block because from.pixels may point into it until the last row is
  // written.
  std::vector<uint8_t> copy;
  if (Overlap(dest, destRect, source, sourceRect)) {
    int w = sourceRect.right - sourceRect.left;
    int h = sourceRect.bottom - sourceRect.top;
    int rowBytes = w * source.bytesPerPixel;
    copy.resize(static_cast<size_t>(rowBytes) * h);
    for (int y = 0; y < h; ++y)
      std::memcpy(copy.data() + static_cast<size_t>(rowBytes) * y,
                  source.pixels + static_cast<ptrdiff_t>(sourceRect.top + y) * source.pitchBytes +
                      sourceRect.left * source.bytesPerPixel,
                  rowBytes);
    from.pixels = copy.data();
    from.width = w;
    from.height = h;
    from.pitchBytes = rowBytes;
    fromRect = RECT{0, 0, w, h};
  }

  Channel channels[4];
  if (!same) {
    channels[0] = MakeChannel(from.red, dest.red);
    channels[1] = MakeChannel(from.green, dest.green);
    channels[2] = MakeChannel(from.blue, dest.blue);
    channels[3] = MakeChannel(from.alpha, dest.alpha);
  }
  const int dw = destRect.right - destRect.left, dh = destRect.bottom - destRect.top;
  const int sw = fromRect.right - fromRect.left, sh = fromRect.bottom - fromRect.top;
  const int db = dest.bytesPerPixel, sb = from.bytesPerPixel;
  // Two rows stretched to four read rows 0, 0, 1, 1; four shrunk to two read rows 1 and 3.
  for (int y = 0; y < dh; ++y) {
    // Nearest source pixel of each destination pixel's centre.
    int sy = fromRect.top + static_cast<int>((2LL * y + 1) * sh / (2LL * dh));
    const uint8_t* srow = from.pixels + static_cast<ptrdiff_t>(sy) * from.pitchBytes;
    uint8_t* drow = dest.pixels + static_cast<ptrdiff_t>(destRect.top + y) * dest.pitchBytes +
                    destRect.left * db;
    if (same && dw == sw) {
      std::memmove(drow, srow + fromRect.left * sb, static_cast<size_t>(dw) * db);
      continue;
    }
    // Source column advances by sw / dw per destination pixel, starting half a step in.
    int64_t step2 = 2LL * sw, den = 2LL * dw, acc = sw;  // acc / den is the fraction
    // The remainder is carried on, so no rounding error builds up. With sw 3 and dw 2, den is 4
    // and acc 3: column 0, rest 3; adding 6 gives 9, so the next column is 2, rest 1.
    int sx = fromRect.left + static_cast<int>(acc / den);
    acc %= den;
    for (int x = 0; x < dw; ++x) {
      uint32_t v = Read(srow + sx * sb, sb);
      Write(drow + x * db, db, same ? v : Convert(channels, v));
      acc += step2;
      sx += static_cast<int>(acc / den);
      acc %= den;
    }
  }
  return DD_OK;
}

// The value is written without conversion, so it must already be in the view's pixel format. Rows
// are filled one by one because the pitch may exceed the rectangle's width.
HRESULT FillPixels(const PixelView& view, const RECT& rect, uint32_t value) {
  if (!RectInside(rect, view)) return DDERR_INVALIDRECT;
  if (!view.bytesPerPixel) return DDERR_INVALIDPIXELFORMAT;
  const int b = view.bytesPerPixel;
  const int w = rect.right - rect.left;
  for (int y = rect.top; y < rect.bottom; ++y)
    Vorngen::FillPixelRun(view.pixels + static_cast<ptrdiff_t>(y) * view.pitchBytes + rect.left * b,
                          static_cast<size_t>(w), b, value);
  return DD_OK;
}
