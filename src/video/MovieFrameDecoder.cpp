// The "IX" frame decoder: set-up, the payload's four streams, the displacement tables, the block
// trees of key and delta frames and the 56 copy routines.
#include "video/MovieFrameDecoder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "host/ByteReader.h"
#include "platform/DebugLog.h"

namespace Vorngen {
namespace {

// Piece shapes in the order of the copy-routine groups.
enum Shape { k8x8, k4x8, k8x4, k4x4, k2x4, k4x2, k2x2, kShapes };
// Both arrays are indexed by Shape, so their order must follow the enum's.
constexpr int kShapeWidth[kShapes] = {8, 4, 8, 4, 2, 4, 2};
constexpr int kShapeHeight[kShapes] = {8, 8, 4, 4, 4, 2, 2};

struct SpiralTable {
  std::array<MovieFrameDecoder::Displacement, 4096> entries;
  // A square spiral filled from entry 4095 at (32, 32) inwards.
  SpiralTable() {
    int x = 32, y = 32, i = 4095;
    // One turn of the spiral per run: four sides of `run` entries, then a step of one pixel
    // inwards on both axes. 4 * (63 + 61 + ... + 1) = 4096, so the table is exactly filled. The
    // last turn starts at (1, 1) and gives entry 3 = (1, 1), 2 = (0, 1), 1 = (0, 0) and 0 = (1,
    // 0).
    for (int run = 63; run > 0; run -= 2, --x, --y) {
      constexpr int kSteps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
      for (const auto& step : kSteps)
        for (int k = 0; k < run; ++k, x += step[0], y += step[1]) entries[i--] = {x, y};
    }
  }
};
const SpiralTable& Spiral() {
  static const SpiralTable table;
  return table;
}

// Destination pixel (x, y) of a W x H piece takes source pixel (x', y') of the region.
template <int W, int H, int O>
constexpr std::pair<int, int> Source(int x, int y) {
  // 0 to 3 mirror within the same shape; 4 to 7 swap the axes, so x' runs to H - 1 and y' to W -
  // 1. With W = 8, H = 4 and O = 5, pixel (0, 0) takes (0, 7) and pixel (7, 3) takes (3, 0).
  switch (O) {
    case 0:
      return {x, y};
    case 1:
      return {W - 1 - x, y};
    case 2:
      return {x, H - 1 - y};
    case 3:
      return {W - 1 - x, H - 1 - y};
    case 4:
      return {H - 1 - y, W - 1 - x};
    case 5:
      return {y, W - 1 - x};
    case 6:
      return {H - 1 - y, x};
    default:
      return {y, x};
  }
}

template <typename T>
using CopyFn = void (*)(const T* source, T* destination, ptrdiff_t pitch);

// Pixels are copied one by one in row order, so a source that overlaps the piece is read as the
// copy goes (no result is prescribed for it) without undefined behaviour.
template <typename T, int S, int O>
void CopyPiece(const T* source, T* destination, ptrdiff_t pitch) {
  constexpr int W = kShapeWidth[S], H = kShapeHeight[S];
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const auto [sx, sy] = Source<W, H, O>(x, y);
      destination[y * pitch + x] = source[sy * pitch + sx];
    }
}

// Shape and orientation are template arguments, so the choice is made once per piece by table
// lookup and not per pixel.
template <typename T, int S, size_t... O>
constexpr std::array<CopyFn<T>, 8> CopyGroup(std::index_sequence<O...>) {
  return {CopyPiece<T, S, static_cast<int>(O)>...};
}
template <typename T, size_t... S>
constexpr std::array<std::array<CopyFn<T>, 8>, kShapes> CopyTable(std::index_sequence<S...>) {
  return {CopyGroup<T, static_cast<int>(S)>(std::make_index_sequence<8>())...};
}
// 7 groups of 8: one routine per shape and orientation.
template <typename T>
constexpr auto kCopies = CopyTable<T>(std::make_index_sequence<kShapes>());

}  // namespace

MovieFrameDecoder::Displacement MovieFrameDecoder::SpiralEntry(int index) {
  return Spiral().entries[static_cast<size_t>(index & 4095)];
}
// A 64 x 64 window counted back from its bottom-right corner: dx and dy run from 31 down to -32.
// Entry 0 is (31, 31), entry 65 is (30, 30), entry 4095 is (-32, -32).
MovieFrameDecoder::Displacement MovieFrameDecoder::NearEntry(int index) {
  index &= 4095;
  return {31 - index % 64, 31 - index / 64};
}
// 128 wide and 32 high: dx runs from 63 to -64 and dy from 6 to -25, so it reaches mostly upwards,
// where the current frame is already decoded. Entry 130 is (61, 5).
MovieFrameDecoder::Displacement MovieFrameDecoder::FarEntry(int index) {
  index &= 4095;
  return {63 - index % 128, 6 - index / 128};
}

bool MovieFrameDecoder::Init(int depth, int height, int width) {
  // Cleared first so that a refused size leaves the decoder unprepared; IxDecodeFrame tests this
  // field and would otherwise go on with an earlier set-up.
  m_depth = 0;
  // Run steps by whole blocks and Copy does not test the destination, so a size that is no
  // multiple of 8 would let edge blocks write outside the picture.
  if (width <= 0 || height <= 0 || width % 8 || height % 8 || width > kMaxWidth ||
      height > kMaxHeight) {
    LogMessage("Décodeur IX : taille %dx%d refusée (multiples de 8, %d de large au plus)\n", width,
               height, kMaxWidth);
    return false;
  }
  m_depth = depth;
  m_width = width;
  m_height = height;
  // Builds the shared table now, so that motion copies only look it up.
  Spiral();
  return true;
}

// Only the first fault of a frame is logged. Nothing is thrown: the block in hand runs to its end
// with Copy and Dct doing nothing, then Run stops.
void MovieFrameDecoder::Fail(const char* what) {
  if (!m_failed) LogMessage("Décodeur IX : image refusée, %s\n", what);
  m_failed = true;
}

bool MovieFrameDecoder::Bit() {
  if (m_modeBits == 0) {
    // IxDecodeFrame admits no offset past the length and the position moves only after this test,
    // so the unsigned difference cannot wrap.
    if (m_modeEnd - m_modePos < 4) {
      Fail("bits de mode épuisés");
      return false;
    }
    m_modeWord = host::Le32(m_payload + m_modePos);
    m_modePos += 4;
    m_modeBits = 32;
  }
  // Bits are spent from 31 down to 0: after the decrement m_modeBits is the number of the bit to
  // return.
  --m_modeBits;
  return (m_modeWord >> m_modeBits) & 1;
}

uint32_t MovieFrameDecoder::Bits(int count) {
  uint32_t v = 0;
  // The first bit read ends up highest: 1 then 0 gives 2. A short stream yields zeros, which look
  // like a valid code, so only m_failed tells the two apart.
  for (int i = 0; i < count; ++i) v = v << 1 | (Bit() ? 1 : 0);
  return v;
}

uint16_t MovieFrameDecoder::CopyWord() {
  if (m_copyEnd - m_copyPos < 2) {
    Fail("mots de copie épuisés");
    return 0;
  }
  const uint16_t w = host::Le16(m_payload + m_copyPos);
  m_copyPos += 2;
  return w;
}

// 12-bit numbers packed two to three bytes; the second of a triple serves the next motion copy.
int MovieFrameDecoder::MotionIndex() {
  // -1 marks that no number is kept, since 0 is a valid index.
  if (m_keptMotion >= 0) {
    const int v = m_keptMotion;
    m_keptMotion = -1;
    return v;
  }
  if (m_motionEnd - m_motionPos < 3) {
    Fail("indices de mouvement épuisés");
    return 0;
  }
  const uint8_t* p = m_payload + m_motionPos;
  m_motionPos += 3;
  // Bytes 0x21, 0x43, 0x65 return 0x321 now and 0x654 at the next call.
  m_keptMotion = p[1] >> 4 | p[2] << 4;
  return p[0] | (p[1] & 15) << 8;
}

// The block trees of one pixel size. Positions are absolute pixels; (bx, by) is the 8x8 block.
template <typename T>
struct MovieFrameDecoder::Tree {
  MovieFrameDecoder& d;
  // Null in key frames, whose methods pass key = true and so never select it.
  const T* reference;
  T* destination;
  int width, height;
  // Set by Run. Large and Small measure their source from this corner, whereas Motion measures
  // from the piece itself.
  int bx = 0, by = 0;

  // The region of the source frame at (sx, sy), oriented into the piece at (x, y).
  void Copy(const T* frame, int sx, int sy, Shape s, int t, int x, int y) {
    // A reader that ran short returned 0, which would otherwise be used here as a genuine word or
    // index.
    if (d.m_failed) return;
    // Orientations 4 to 7 read a region with its sides swapped: an 8x4 piece then takes a source 4
    // wide and 8 high.
    const int w = t < 4 ? kShapeWidth[s] : kShapeHeight[s];
    const int h = t < 4 ? kShapeHeight[s] : kShapeWidth[s];
    if (sx < 0 || sy < 0 || sx + w > width || sy + h > height) {
      d.Fail("source de copie hors de l'image");
      return;
    }
    kCopies<T>[s][t](frame + static_cast<ptrdiff_t>(sy) * width + sx,
                     destination + static_cast<ptrdiff_t>(y) * width + x, width);
  }

  void Motion(Shape s, int x, int y) {
    const Displacement m = SpiralEntry(d.MotionIndex());
    Copy(reference, x + m.dx, y + m.dy, s, 0, x, y);
  }
  void Same(Shape s, int x, int y) { Copy(reference, x, y, s, 0, x, y); }

  // Large copy word: F, X (8 bits), Y (7 bits). In key frames the source is the current frame and
  // F is the low bit of the orientation.
  void Large(Shape s, int x, int y, int t, bool key) {
    const uint16_t word = d.CopyWord();
    const int f = word >> 15, cx = (word >> 7) & 255, cy = word & 127;
    const bool current = key || f;
    // The mode stream gave two bits and F adds the third: 2 with F set is orientation 5.
    if (key) t = t * 2 + f;
    // +128 to -127 columns from the block, wrapped once around the width: at width 640, bx = 600
    // and cx = 0 give 728, then 88. A region straddling the right edge is still refused by Copy.
    int column = bx + 128 - cx;
    if (column < 0)
      column += width;
    else if (column >= width)
      column -= width;
    // Reference rows start from 64 below the block's top to 63 above it. In the current frame an
    // 8x8 source starts no lower than the block itself, while smaller pieces may start up to 4
    // rows into it, where parts may already be drawn.
    const int row = !current ? by + 64 - cy : s == k8x8 ? by - cy : by + 4 - cy;
    Copy(current ? destination : reference, column, row, s, t, x, y);
  }

  // Small copy word: F, orientation (3 bits), V (12 bits) into the near table (reference) or the
  // far table (current frame; always in key frames).
  void Small(Shape s, int x, int y, bool key) {
    const uint16_t word = d.CopyWord();
    // In key frames the top bit has no effect.
    const bool current = key || (word >> 15);
    const Displacement m = current ? FarEntry(word & 4095) : NearEntry(word & 4095);
    Copy(current ? destination : reference, bx + m.dx, by + m.dy, s, (word >> 12) & 7, x, y);
  }

  void Dct() {
    // In KeyBlock a mode stream that ends after code 3 reads as a 0 bit and leads here, so the
    // mark must be tested first.
    if (!d.m_failed) d.DecodeDctBlock(destination + static_cast<ptrdiff_t>(by) * width + bx);
  }

  // Delta frames.
  void DeltaCell(int x, int y) {
    if (!d.Bit())
      Motion(k2x2, x, y);
    else if (!d.Bit())
      Small(k2x2, x, y, false);
    else
      Same(k2x2, x, y);
  }
  // Codes: 0 motion, 10 small copy, 110 unchanged, 111 two cells.
  void DeltaStrip(Shape s, int x, int y) {
    if (!d.Bit()) return Motion(s, x, y);
    if (!d.Bit()) return Small(s, x, y, false);
    if (!d.Bit()) return Same(s, x, y);
    DeltaCell(x, y);
    if (s == k4x2)
      DeltaCell(x + 2, y);
    else
      DeltaCell(x, y + 2);
  }
  void DeltaQuadrant(int q) {
    // Quadrants count 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    const int x = bx + 4 * (q % 2), y = by + 4 * (q / 2);
    if (!d.Bit()) {
      if (!d.Bit()) return Motion(k4x4, x, y);
      return Large(k4x4, x, y, static_cast<int>(d.Bits(3)), false);
    }
    const uint32_t code = d.Bits(2);
    if (code == 0) return Same(k4x4, x, y);
    if (code == 1) {
      DeltaStrip(k4x2, x, y);
      DeltaStrip(k4x2, x, y + 2);
    } else if (code == 2) {
      DeltaStrip(k2x4, x, y);
      DeltaStrip(k2x4, x + 2, y);
    } else {
      for (int j = 0; j < 4; ++j) DeltaCell(x + 2 * (j % 2), y + 2 * (j / 2));
    }
  }
  void DeltaHalf(Shape s, int h) {
    const int x = s == k8x4 ? bx : bx + 4 * h, y = s == k8x4 ? by + 4 * h : by;
    switch (d.Bits(2)) {
      case 0:
        return Motion(s, x, y);
      case 1:
        return Large(s, x, y, static_cast<int>(d.Bits(3)), false);
      case 2:
        // The upper half holds quadrants 0 and 1, the lower 2 and 3; the left half holds 0 and 2,
        // the right 1 and 3.
        if (s == k8x4) {
          DeltaQuadrant(2 * h);
          DeltaQuadrant(2 * h + 1);
        } else {
          DeltaQuadrant(h);
          DeltaQuadrant(h + 2);
        }
        return;
      default:
        return Same(s, x, y);
    }
  }
  // Codes: 00 motion, 010 large copy, 011 transform, 100 two 8x4 halves, 101 two 4x8 halves, 110
  // unchanged, 1110 four quadrants. The parts draw on the same streams, so changing their order
  // would misread the rest of the frame.
  void DeltaBlock() {
    if (!d.Bit()) {
      if (!d.Bit()) return Motion(k8x8, bx, by);
      if (!d.Bit()) return Large(k8x8, bx, by, static_cast<int>(d.Bits(3)), false);
      return Dct();
    }
    if (!d.Bit()) {
      const Shape s = d.Bit() ? k4x8 : k8x4;
      DeltaHalf(s, 0);
      DeltaHalf(s, 1);
      return;
    }
    if (!d.Bit()) return Same(k8x8, bx, by);
    if (d.Bit()) return d.Fail("code de bloc 1111");
    for (int q = 0; q < 4; ++q) DeltaQuadrant(q);
  }

  // Key frames: every copy reads the current frame.
  void KeyCell(int x, int y) { Small(k2x2, x, y, true); }
  // A clear bit copies the strip whole; a set bit splits it into cells, which read no mode bits of
  // their own.
  void KeyStrip(Shape s, int x, int y) {
    if (!d.Bit()) return Small(s, x, y, true);
    KeyCell(x, y);
    if (s == k4x2)
      KeyCell(x + 2, y);
    else
      KeyCell(x, y + 2);
  }
  void KeyQuadrant(int q) {
    const int x = bx + 4 * (q % 2), y = by + 4 * (q / 2);
    switch (d.Bits(2)) {
      case 0:
        return Large(k4x4, x, y, static_cast<int>(d.Bits(2)), true);
      case 1:
        KeyStrip(k4x2, x, y);
        KeyStrip(k4x2, x, y + 2);
        return;
      case 2:
        KeyStrip(k2x4, x, y);
        KeyStrip(k2x4, x + 2, y);
        return;
      default:
        for (int j = 0; j < 4; ++j) KeyCell(x + 2 * (j % 2), y + 2 * (j / 2));
    }
  }
  void KeyHalf(Shape s, int h) {
    const int x = s == k8x4 ? bx : bx + 4 * h, y = s == k8x4 ? by + 4 * h : by;
    // The opposite sense to KeyStrip: here a set bit copies the half whole and a clear one splits
    // it.
    if (d.Bit()) return Large(s, x, y, static_cast<int>(d.Bits(2)), true);
    if (s == k8x4) {
      KeyQuadrant(2 * h);
      KeyQuadrant(2 * h + 1);
    } else {
      KeyQuadrant(h);
      KeyQuadrant(h + 2);
    }
  }
  void KeyBlock() {
    switch (d.Bits(2)) {
      case 0:
        KeyHalf(k8x4, 0);
        KeyHalf(k8x4, 1);
        return;
      case 1:
        KeyHalf(k4x8, 0);
        KeyHalf(k4x8, 1);
        return;
      case 2:
        for (int q = 0; q < 4; ++q) KeyQuadrant(q);
        return;
      default:
        // A third bit follows code 3: 110 is a transform block, 111 a whole copy with two
        // orientation bits.
        if (!d.Bit()) return Dct();
        Large(k8x8, bx, by, static_cast<int>(d.Bits(2)), true);
    }
  }

  // Raster order; stops at the first block that fails.
  template <typename Block>
  void Run(Block block) {
    // The loops run on the members because the block methods read them. The order matters, as
    // later blocks copy from earlier ones of the same frame.
    for (by = 0; by < height && !d.m_failed; by += 8)
      for (bx = 0; bx < width && !d.m_failed; bx += 8) (this->*block)();
  }
};

template <typename T>
void MovieFrameDecoder::DecodeDelta() {
  Tree<T> tree{*this, static_cast<const T*>(m_reference), static_cast<T*>(m_destination), m_width,
               m_height};
  tree.Run(&Tree<T>::DeltaBlock);
}

template <typename T>
void MovieFrameDecoder::DecodeKey() {
  Tree<T> tree{*this, nullptr, static_cast<T*>(m_destination), m_width, m_height};
  tree.Run(&Tree<T>::KeyBlock);
}

bool MovieFrameDecoder::IxDecodeFrame(const uint8_t* payload, size_t length, const void* reference,
                                      void* destination) {
  m_failed = false;
  if (!m_depth || !destination) {
    LogMessage("Décodeur IX : décodage sans préparation ni image de destination\n");
    return false;
  }
  if (!payload || length < kHeaderSize) {
    LogMessage("Décodeur IX : image de %zu octets, en-tête incomplet\n", payload ? length : 0);
    return false;
  }
  // The sign gives the frame type and the magnitude the quality: -75 is a key frame at 75. In 64
  // bits, negating the lowest 32-bit value does not overflow.
  const int64_t word = static_cast<int32_t>(host::Le32(payload));
  const bool key = word < 0;
  uint32_t offset[5];
  for (int i = 0; i < 5; ++i) offset[i] = host::Le32(payload + 4 + 4 * i);
  // An offset equal to the length is accepted: it stands for an empty stream, which fails only if
  // something is read from it.
  for (uint32_t o : offset)
    if (o > length) {
      LogMessage("Décodeur IX : flux à l'octet %u d'une image de %zu octets\n", o, length);
      return false;
    }
  if (offset[4] < offset[3]) {
    LogMessage("Décodeur IX : fin des coefficients (%u) avant leur début (%u)\n", offset[4],
               offset[3]);
    return false;
  }
  if (!key && !reference) {
    LogMessage("Décodeur IX : image delta sans image de référence\n");
    return false;
  }
  // Nothing has been written yet, so a frame refused above leaves the destination untouched.
  m_payload = payload;
  m_modePos = offset[0];
  m_copyPos = offset[1];
  m_motionPos = offset[2];
  // These three streams are bounded by the payload's end, not by the next stream's start; only the
  // coefficients have an end in the header.
  m_modeEnd = m_copyEnd = m_motionEnd = length;
  // Drops the bits and the kept index left by the previous frame, which would otherwise be read as
  // part of this one.
  m_modeBits = 0;
  m_keptMotion = -1;
  // Positions count 4-bit units; doubling a large offset in 32 bits would overflow.
  m_nibblePos = uint64_t{offset[3]} * 2;
  m_nibbleEnd = uint64_t{offset[4]} * 2;
  m_reference = reference;
  m_destination = destination;
  const int64_t quality = key ? -word : word;
  // Capped before the narrowing to int, as the magnitude can reach 2147483648. This must come
  // before SetSlots, which copies these quantisers.
  IxSetQuality(static_cast<int>(std::min<int64_t>(quality, 100)), m_quant);
  SetSlots();

  // Copies move whole pixels, so 15 and 16 bits share one instantiation and differ only in what
  // DecodeDctBlock writes.
  if (m_depth == 32) {
    key ? DecodeKey<uint32_t>() : DecodeDelta<uint32_t>();
  } else {
    key ? DecodeKey<uint16_t>() : DecodeDelta<uint16_t>();
  }
  return !m_failed;
}

}  // namespace Vorngen
