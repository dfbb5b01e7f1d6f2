// Pixels of the sprite library: the checked sheet's tables, the target formats, decoding runs
// into spans of target pixels (and into whole rows for blending), and painting spans opaque or
// as texture texels and whole rows blended.
#include <algorithm>
#include <cstring>

#include "sprite/SprLocal.h"

namespace sprlib {
namespace {

// Turns run-coded sprite blocks into pixels of a chosen target format and copies or blends them
// onto a surface. OpenSheet reads the header, SprFrame or SpwFace finds the block, Decode converts
// its rows through the lookup tables of a Target, and PaintDecoded paints the part inside the
// rectangle made by Visible. Blending needs FillRows between decoding and painting. The targets
// are shared by the whole process: the screen one has no layout until SetScreenTarget succeeds,
// while the two texture ones are filled on first use.
void Fill(Target& t, int bytes, const uint8_t shift[3], const uint8_t loss[3], uint32_t opaque) {
  t.bytes = bytes;
  uint32_t* tables[3] = {t.red, t.green, t.blue};
  for (int c = 0; c < 3; ++c) {
    // Each table moves one 8-bit channel into its place, so a pixel is three lookups joined by OR.
    // With loss 3 and shift 10, red 200 becomes 25, then 25600 (0x6400).
    for (uint32_t v = 0; v < 256; ++v) tables[c][v] = (v >> loss[c]) << shift[c];
    t.masks[c] = (0xFFu >> loss[c]) << shift[c];
  }
  t.opaqueBits = opaque;
}

// The screen format (from Spr_Init) and the two texture formats (a1r5g5b5, a8r8g8b8).
struct TargetTable {
  // Zeroed, so the screen target starts with bytes at 0, which means that no format is set.
  Target targets[3] = {};
  TargetTable() {
    const uint8_t shift16[3] = {10, 5, 0}, loss16[3] = {3, 3, 3};
    const uint8_t shift32[3] = {16, 8, 0}, loss32[3] = {0, 0, 0};
    Fill(targets[kTargetTexture16], 2, shift16, loss16, 0x8000u);
    Fill(targets[kTargetTexture32], 4, shift32, loss32, 0xFF000000u);
  }
};
TargetTable& Table() {
  static TargetTable table;
  return table;
}

// Each row is reached through 32-bit offsets at the start of the block, counted from the block
// itself. A control byte holds the run's length less one in its low 7 bits (4 means 5 pixels, 128
// is the longest run) and a flag for opaque; only opaque runs are followed by pixel data. The runs
// of a row must add up to the width, because x is tested only between runs.
template <class T, bool kIndexed>
void DecodeRows(const Sheet& sheet, const Block& block, const Target& t, Decoded& out,
                std::vector<T>& pixels) {
  const uint32_t pixelBytes = kIndexed ? 1 : 3;
  // Room for every pixel of the rows (kept between decodes), cut to the opaque ones after.
  const size_t most = static_cast<size_t>(block.width) * out.rows;
  if (pixels.size() < most) pixels.resize(most);
  T* const first = pixels.data();
  T* write = first;
  for (int r = 0; r < out.rows; ++r) {
    out.rowSpans[r] = static_cast<uint32_t>(out.spans.size());
    const uint8_t* p = block.data + host::Le32(block.data + 4 * (out.firstRow + r));
    for (int x = 0; x < block.width;) {
      const uint8_t c = *p++;
      const int n = (c & 0x7F) + 1;
      if (c & sprfile::kOpaqueRun) {
        // Long opaque stretches come as several runs: 128 pixels at x 0 and 72 at x 128 become one
        // span of 200. The test against rowSpans[r] keeps a row's first run from joining a span of
        // the row above.
        if (out.spans.size() > out.rowSpans[r] && out.spans.back().x + out.spans.back().n == x)
          out.spans.back().n = static_cast<uint16_t>(out.spans.back().n + n);
        else
          out.spans.push_back({static_cast<uint16_t>(x), static_cast<uint16_t>(n),
                               static_cast<uint32_t>(write - first)});
        for (int i = 0; i < n; ++i, p += pixelBytes) {
          const uint8_t* bgr = kIndexed ? sheet.palette + 4u * p[0] : p;
          *write++ =
              static_cast<T>(t.red[bgr[2]] | t.green[bgr[1]] | t.blue[bgr[0]] | t.opaqueBits);
        }
      }
      x += n;
    }
  }
  // The extra index closes the last row: row r owns the spans from rowSpans[r] up to rowSpans[r +
  // 1], and the two are equal when it has no opaque pixel.
  out.rowSpans[out.rows] = static_cast<uint32_t>(out.spans.size());
  pixels.resize(static_cast<size_t>(write - first));
}

template <class T>
void PaintRows(const Decoded& d, const std::vector<T>& pixels, const Target& target,
               const SprSurface& surface, const Rect& visible, int64_t left, int64_t top,
               Paint paint, int alpha) {
  T* base = static_cast<T*>(surface.pixels);
  // The pitch counts pixels, not bytes, since it is added to a T pointer.
  const int64_t pitch = surface.pitch;
  if (paint == Paint::kBlend) {
    // Skips what is clipped away: with width 100, firstRow 0, left -10, top -2 and a visible
    // corner at 0, 0, the start is 2 * 100 + 10 = 210.
    const size_t at =
        static_cast<size_t>((visible.top - top - d.firstRow) * d.width + (visible.left - left));
    BlendRows({d.rowPixels.data() + at * sizeof(T), d.rowOpaque.data() + at,
               static_cast<size_t>(d.width), base + visible.top * pitch + visible.left,
               static_cast<size_t>(pitch), static_cast<size_t>(visible.right - visible.left),
               static_cast<size_t>(visible.bottom - visible.top), static_cast<uint32_t>(alpha) + 1},
              target);
    return;
  }
  for (int64_t sy = visible.top; sy < visible.bottom; ++sy) {
    const int64_t r = sy - top - d.firstRow;
    T* row;
    int64_t originX = 0;
    // In a texture the corner of the visible rectangle lands on texel 0, 0, not at its surface
    // position.
    if (paint == Paint::kTexture) {
      row = base + (sy - visible.top) * pitch;
      originX = visible.left;
      // Only opaque spans are copied below, so the gaps need clearing here; in opaque mode they
      // keep what the surface held.
      std::memset(row, 0, static_cast<size_t>(visible.right - visible.left) * sizeof(T));
    } else {
      row = base + sy * pitch;
    }
    for (uint32_t i = d.rowSpans[r]; i < d.rowSpans[r + 1]; ++i) {
      const Span& span = d.spans[i];
      const int64_t x0 = left + span.x, x1 = x0 + span.n;
      // Spans of a row are stored from left to right, so the later ones lie outside too.
      if (x0 >= visible.right) break;
      // A span covering 5 to 15 in a visible range of 8 to 12 is cut to 8 to 12, and its source
      // starts 3 pixels in.
      const int64_t c0 = std::max(x0, visible.left), c1 = std::min(x1, visible.right);
      if (c1 <= c0) continue;
      const T* src = pixels.data() + span.at + (c0 - x0);
      T* dst = row + (c0 - originX);
      const size_t count = static_cast<size_t>(c1 - c0);
      std::memcpy(dst, src, count * sizeof(T));
    }
  }
}

}  // namespace

const Target& GetTarget(TargetKind kind) { return Table().targets[kind]; }

// All checks come before Fill, so a refused format leaves the previous one in force. Pictures
// already decoded keep their old layout.
bool SetScreenTarget(const SprFormat& f) {
  const int bits = f.code == 2 ? 32 : f.code <= 1 ? 16 : 0;
  if (!bits) return false;
  const uint8_t shift[3] = {f.redShift, f.greenShift, f.blueShift};
  const uint8_t loss[3] = {f.redLoss, f.greenLoss, f.blueLoss};
  uint64_t used = 0;
  for (int c = 0; c < 3; ++c) {
    // A channel must keep at least one bit and fit the pixel: shift 11 with loss 3 ends at bit 16,
    // which a 16-bit format just allows.
    if (loss[c] > 7 || shift[c] + (8 - loss[c]) > bits) return false;
    const uint64_t mask = ((uint64_t{1} << (8 - loss[c])) - 1) << shift[c];
    // Overlapping channels would mix when the table values are joined by OR.
    if (used & mask) return false;
    used |= mask;
  }
  Fill(Table().targets[kTargetScreen], bits / 8, shift, loss, 0);
  return true;
}

void ResetScreenTarget() { Table().targets[kTargetScreen].bytes = 0; }

TargetKind TextureTarget(const Sheet& sheet) {
  return sheet.textureMode == 16   ? kTargetTexture16
         : sheet.textureMode == 32 ? kTargetTexture32
                                   : kTargetScreen;
}

// The sheet keeps pointers into the sprite's memory, which must outlive it. A zero serial word is
// refused even when the magic matches.
bool OpenSheet(const void* sprite, Sheet& sheet) {
  if (!sprite) return false;
  const auto* b = static_cast<const uint8_t*>(sprite);
  const bool spr = std::memcmp(b, sprfile::kSprMagic, 4) == 0;
  const bool spw = std::memcmp(b, sprfile::kSpwMagic, 4) == 0;
  if (!spr && !spw) return false;
  sheet.serial = host::Le32(b + sprfile::kLibraryWordsAt);
  if (!sheet.serial) return false;
  sheet.base = b;
  sheet.spw = spw;
  sheet.color = static_cast<uint16_t>(host::Le16(b + 6));
  sheet.frames = host::Le32(b + sprfile::kFrameCountAt);
  sheet.textureMode = host::Le32(b + sprfile::kLibraryWordsAt + 4);
  sheet.pixelBytes = sprfile::PixelBytes(sheet.color);
  // A null palette is also how Decode knows that the pixels carry their own three colour bytes.
  sheet.palette = sheet.color == sprfile::kColorIndexed ? b + sprfile::kHeaderSize : nullptr;
  return true;
}

bool SprFrame(const Sheet& sheet, int frame, Block& block, int32_t& dx, int32_t& dy) {
  if (sheet.spw || frame < 0 || static_cast<uint32_t>(frame) >= sheet.frames) return false;
  const uint8_t* e = sheet.base + sprfile::FrameTableAt(sheet.color) +
                     static_cast<size_t>(frame) * sprfile::kFrameEntrySize;
  block = {sheet.base + host::Le32(e + 12), static_cast<int>(host::Le16(e)),
           static_cast<int>(host::Le16(e + 2))};
  dx = static_cast<int32_t>(host::Le32(e + 4));
  dy = static_cast<int32_t>(host::Le32(e + 8));
  return true;
}

// The table holds the faces of a frame side by side, so the entry index is frame * kFaceCount +
// face.
bool SpwFace(const Sheet& sheet, int frame, int face, Block& block, int32_t& x, int32_t& y) {
  if (!sheet.spw || frame < 0 || static_cast<uint32_t>(frame) >= sheet.frames || face < 0 ||
      face >= sprfile::kFaceCount)
    return false;
  const uint8_t* e =
      sheet.base + sprfile::FrameTableAt(sheet.color) +
      (static_cast<size_t>(frame) * sprfile::kFaceCount + face) * sprfile::kFaceEntrySize;
  x = static_cast<int32_t>(host::Le16(e));
  y = static_cast<int32_t>(host::Le16(e + 2));
  block = {sheet.base + host::Le32(e + 8), static_cast<int>(host::Le16(e + 4)),
           static_cast<int>(host::Le16(e + 6))};
  // An empty face is still a success: its zero size makes the visible rectangle empty and OpaqueAt
  // false, so the null data is not read.
  if (block.width == 0 || block.height == 0) block = {nullptr, 0, 0};
  return true;
}

// Counts capacity rather than size, because that is the memory the vectors really hold.
size_t Decoded::Footprint() const {
  return sizeof(Decoded) + rowSpans.capacity() * sizeof(uint32_t) +
         spans.capacity() * sizeof(Span) + pixels16.capacity() * 2 + pixels32.capacity() * 4 +
         rowPixels.capacity() + rowOpaque.capacity();
}

// Spreads the spans over full rows, with 0 in the gaps and 0xFF in rowOpaque where a pixel counts,
// so that blending can walk plain rectangles.
void FillRows(Decoded& d) {
  const size_t width = static_cast<size_t>(d.width), bytes = static_cast<size_t>(d.bytes);
  d.rowPixels.assign(width * d.rows * bytes, 0);
  d.rowOpaque.assign(width * d.rows, 0);
  const uint8_t* pixels = d.bytes == 2 ? reinterpret_cast<const uint8_t*>(d.pixels16.data())
                                       : reinterpret_cast<const uint8_t*>(d.pixels32.data());
  for (int r = 0; r < d.rows; ++r)
    for (uint32_t i = d.rowSpans[r]; i < d.rowSpans[r + 1]; ++i) {
      const Span& span = d.spans[i];
      const size_t at = r * width + span.x;
      std::memcpy(&d.rowPixels[at * bytes], pixels + size_t{span.at} * bytes, span.n * bytes);
      std::memset(&d.rowOpaque[at], 0xFF, span.n);
    }
}

// Converts the rows from firstRow on, which must lie inside the block, and reuses the buffers of
// out. The target must have a format, as anything but 2 bytes is decoded as 4.
void Decode(const Sheet& sheet, const Block& block, const Target& t, int firstRow, int rows,
            Decoded& out) {
  out.width = block.width;
  out.height = block.height;
  out.firstRow = firstRow;
  out.rows = rows;
  out.bytes = t.bytes;
  out.rowSpans.resize(static_cast<size_t>(rows) + 1);
  out.spans.clear();
  const bool indexed = sheet.palette != nullptr;
  if (t.bytes == 2)
    out.pixels32.clear();
  else
    out.pixels16.clear();
  if (t.bytes == 2)
    indexed ? DecodeRows<uint16_t, true>(sheet, block, t, out, out.pixels16)
            : DecodeRows<uint16_t, false>(sheet, block, t, out, out.pixels16);
  else
    indexed ? DecodeRows<uint32_t, true>(sheet, block, t, out, out.pixels32)
            : DecodeRows<uint32_t, false>(sheet, block, t, out, out.pixels32);
}

// The result may be inverted when nothing shows: left 700 against clipRight 640 gives 700 to 640.
// Callers therefore test Empty before using it.
Rect Visible(const SprSurface& s, int64_t left, int64_t top, int width, int height) {
  Rect r;
  r.left = std::max<int64_t>(left, s.clipLeft);
  r.top = std::max<int64_t>(top, s.clipTop);
  r.right = std::min<int64_t>(left + width, s.clipRight);
  r.bottom = std::min<int64_t>(top + height, s.clipBottom);
  return r;
}

void WriteZone(const Rect& r, SprZone* zone) {
  if (r.Empty()) {
    *zone = {0, 0, 0, 0};
    return;
  }
  *zone = {static_cast<int32_t>(r.left), static_cast<int32_t>(r.top),
           static_cast<int32_t>(r.right - r.left), static_cast<int32_t>(r.bottom - r.top)};
}

void PaintDecoded(const Decoded& d, const Target& target, const SprSurface& surface,
                  const Rect& visible, int64_t left, int64_t top, Paint paint, int alpha) {
  if (visible.Empty() || !surface.pixels) return;
  if (paint == Paint::kBlend && d.rowOpaque.empty()) return;
  // The decoded size, not the target's, tells which of the two pixel vectors was filled.
  if (d.bytes == 2)
    PaintRows<uint16_t>(d, d.pixels16, target, surface, visible, left, top, paint, alpha);
  else
    PaintRows<uint32_t>(d, d.pixels32, target, surface, visible, left, top, paint, alpha);
}

// Walks one row's runs without decoding colours. With 5 transparent then 10 opaque pixels, x 7
// passes the first run and falls in the second, giving true.
bool OpaqueAt(const Sheet& sheet, const Block& block, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= block.width || y >= block.height) return false;
  const uint8_t* p = block.data + host::Le32(block.data + 4 * y);
  for (int64_t covered = 0;;) {
    const uint8_t c = *p++;
    const int n = (c & 0x7F) + 1;
    if (x < covered + n) return (c & sprfile::kOpaqueRun) != 0;
    covered += n;
    // Transparent runs have no data to step over.
    if (c & sprfile::kOpaqueRun) p += static_cast<size_t>(n) * sheet.pixelBytes;
  }
}

}  // namespace sprlib
