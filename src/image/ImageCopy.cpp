// Format-converting copy: dispatch, channel mapping per pair of pixel sizes, palettes and depth.
#include "image/ImageCopy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/ImageCopyRows.h"

namespace Vorngen {
namespace {

// Pixel access at one width; 24-bit pixels are three bytes, low byte first.
template <int Bits>
struct Pixel;
template <>
struct Pixel<8> {
  static uint32_t Get(const uint8_t* p) { return *p; }
  static void Put(uint8_t* p, uint32_t v) { *p = static_cast<uint8_t>(v); }
};
// The copy through memcpy works at any byte address, so rows need no 2-byte alignment; the value
// is in the machine's own byte order.
template <>
struct Pixel<16> {
  static uint32_t Get(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
  }
  static void Put(uint8_t* p, uint32_t v) {
    uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
  }
};
// Put stores three bytes rather than four, so it never spills into the next pixel or past the last
// pixel of a row.
template <>
struct Pixel<24> {
  static uint32_t Get(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16; }
  static void Put(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
  }
};
template <>
struct Pixel<32> {
  static uint32_t Get(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  static void Put(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
};

// One channel: the distance between the tops of the two fields, worked out once per call.
struct ChannelMap {
  uint32_t sourceMask = 0;
  uint32_t destinationMask = 0;
  int right = 0;  // shift right by this much (left by -right when negative)

  ChannelMap() = default;
  // Fields are lined up by their top bits, so a wider destination gets zeros below, not repeated
  // bits. For green from mask 0x7E0 to 0xFF00 the tops are 11 and 16, right is -5, and full green
  // 0x7E0 becomes 0xFC00. If either mask is 0, both stay 0 and Map gives 0.
  ChannelMap(uint32_t s, uint32_t d) {
    if (s == 0 || d == 0) return;
    sourceMask = s;
    destinationMask = d;
    right = (MaskShift(s) + MaskWidth(s)) - (MaskShift(d) + MaskWidth(d));
  }
  // Masking before the shift keeps neighbouring channels out; masking after it drops the low bits
  // a narrower field cannot hold. From 0xFF00 to 0x7E0, 0xFF00 >> 5 is 0x7F8, which is cut to
  // 0x7E0.
  uint32_t Map(uint32_t v) const {
    v &= sourceMask;
    return (right >= 0 ? v >> right : v << -right) & destinationMask;
  }
};

struct FormatMap {
  ChannelMap red, green, blue, alpha;
  uint32_t opaque = 0;  // the destination's whole alpha mask

  // The destination comes first here but second in ChannelMap, so mind the order when adding a
  // channel.
  FormatMap(const CPixelFormat& d, const CPixelFormat& s)
      : red(s.redMask, d.redMask),
        green(s.greenMask, d.greenMask),
        blue(s.blueMask, d.blueMask),
        alpha(s.alphaMask, d.alphaMask),
        opaque(d.alphaMask) {}
  uint32_t Rgb(uint32_t v) const { return red.Map(v) | green.Map(v) | blue.Map(v); }
};

using imagecopy::AlphaRule;

struct Region {
  uint32_t width, height;
};

// Limits the loops to pixels present in both images; destination pixels beyond the overlap keep
// their values.
Region Overlap(const CImage& d, const CImage& s) {
  return {std::min(d.width, s.width), std::min(d.height, s.height)};
}

// Pixel by pixel, after the vector steps of the row (head) where there are some.
template <int SrcBits, int DstBits, AlphaRule Rule>
void ConvertDirect(CImage& d, const CImage& s, const FormatMap& map, uint32_t key, Region r,
                   imagecopy::RowHead head) {
  constexpr int sb = SrcBits / 8, db = DstBits / 8;
  for (uint32_t y = 0; y < r.height; ++y) {
    const uint8_t* sp = s.Row(static_cast<int>(y));
    uint8_t* dp = d.Row(static_cast<int>(y));
    uint32_t x = 0;
    // Without a head, x stays 0 and the loop below does the whole row. With eight-pixel steps and
    // a width of 21, the head returns 16, both pointers advance 16 pixels and the loop does the
    // last 5. Both ways must give the same value for a pixel, or a row would change look at the
    // seam.
    if (head) {
      x = static_cast<uint32_t>(head(sp, dp, static_cast<int>(r.width), key, map.opaque));
      sp += x * sb;
      dp += x * db;
    }
    for (; x < r.width; ++x, sp += sb, dp += db) {
      uint32_t v = Pixel<SrcBits>::Get(sp);
      uint32_t out;
      if constexpr (Rule == AlphaRule::kMapAlpha) {
        out = map.Rgb(v) | map.alpha.Map(v);
      } else if constexpr (Rule == AlphaRule::kNoAlpha) {
        out = map.Rgb(v);
      } else if constexpr (Rule == AlphaRule::kKeyedOpaque) {
        // The key is compared with the whole raw pixel, unused bits included: a 32-bit key with a
        // zero top byte misses a pixel whose top byte is 0xFF. A match writes 0, which clears the
        // alpha along with the colour.
        out = v == key ? 0 : map.Rgb(v) | map.opaque;
      } else {
        // When the destination has no alpha mask, opaque is 0 and this leaves just the colour.
        out = map.Rgb(v) | map.opaque;
      }
      Pixel<DstBits>::Put(dp, out);
    }
  }
}

template <int SrcBits, int DstBits, AlphaRule Rule>
void ConvertDirectWith(CImage& d, const CImage& s, const FormatMap& map, uint32_t key, Region r) {
  imagecopy::RowHead head = nullptr;
  // The other size pairs drop the lookup at compile time and keep a null head. For these two,
  // FindRowHead can still return null, for instance for a channel layout its steps do not cover.
  if constexpr ((SrcBits == 16 && DstBits == 32) || (SrcBits == 32 && DstBits == 16))
    head = imagecopy::FindRowHead(d.format, s.format, Rule, imagecopy::ActiveRowForm());
  ConvertDirect<SrcBits, DstBits, Rule>(d, s, map, key, r, head);
}

template <int SrcBits, int DstBits>
void ConvertDirectRule(CImage& d, const CImage& s, bool keyed, uint32_t key, Region r) {
  FormatMap map(d.format, s.format);
  bool srcAlpha = s.format.Has(kPixelAlpha), dstAlpha = d.format.Has(kPixelAlpha);
  // Alpha in the source outranks the key: either of the first two rules ignores keyed and key. The
  // key is tested just for sources without the alpha flag.
  if (srcAlpha && dstAlpha)
    ConvertDirectWith<SrcBits, DstBits, AlphaRule::kMapAlpha>(d, s, map, key, r);
  else if (srcAlpha)
    ConvertDirectWith<SrcBits, DstBits, AlphaRule::kNoAlpha>(d, s, map, key, r);
  else if (keyed)
    ConvertDirectWith<SrcBits, DstBits, AlphaRule::kKeyedOpaque>(d, s, map, key, r);
  else
    ConvertDirectWith<SrcBits, DstBits, AlphaRule::kOpaque>(d, s, map, key, r);
}

template <int SrcBits>
void ConvertDirectTo(CImage& d, const CImage& s, bool keyed, uint32_t key, Region r) {
  switch (d.format.bitsPerPixel) {
    case 8:
      return ConvertDirectRule<SrcBits, 8>(d, s, keyed, key, r);
    case 16:
      return ConvertDirectRule<SrcBits, 16>(d, s, keyed, key, r);
    case 24:
      return ConvertDirectRule<SrcBits, 24>(d, s, keyed, key, r);
    case 32:
      return ConvertDirectRule<SrcBits, 32>(d, s, keyed, key, r);
    default:
      return;
  }
}

// This switch and the one in ConvertDirectTo turn the two run-time pixel sizes into template
// arguments, so the pixel loop never branches on size. A size without a case returns before
// anything is written.
void ConvertDirectColor(CImage& d, const CImage& s, bool keyed, uint32_t key) {
  Region r = Overlap(d, s);
  switch (s.format.bitsPerPixel) {
    case 8:
      return ConvertDirectTo<8>(d, s, keyed, key, r);
    case 16:
      return ConvertDirectTo<16>(d, s, keyed, key, r);
    case 24:
      return ConvertDirectTo<24>(d, s, keyed, key, r);
    case 32:
      return ConvertDirectTo<32>(d, s, keyed, key, r);
    default:
      return;
  }
}

// Paletted sources: 8-bit indices into row 0 of the palette image. Entries beyond the palette's
// width read as 0, so a short palette is never overread.
enum class PaletteRule { kRaw, kNoAlpha, kKeyedOpaque };

template <int PalBits, int DstBits, PaletteRule Rule>
void ConvertIndexed(CImage& d, const CImage& s, const uint32_t* entries, const FormatMap& map,
                    uint32_t key, Region r) {
  constexpr int db = DstBits / 8;
  // Holds finished destination values, so the mapping runs 256 times per call instead of once per
  // pixel. An 8-bit index cannot reach past the table.
  uint32_t lut[256];
  // The key is matched against the index i, not the entry's colour, so two indices with the same
  // colour can give different results.
  for (int i = 0; i < 256; ++i) {
    uint32_t e = entries[i];
    if constexpr (Rule == PaletteRule::kRaw)
      lut[i] = e;
    else if constexpr (Rule == PaletteRule::kNoAlpha)
      lut[i] = map.Rgb(e);
    else
      lut[i] = static_cast<uint32_t>(i) == key ? 0 : map.Rgb(e) | map.opaque;
  }
  for (uint32_t y = 0; y < r.height; ++y) {
    const uint8_t* sp = s.Row(static_cast<int>(y));
    uint8_t* dp = d.Row(static_cast<int>(y));
    for (uint32_t x = 0; x < r.width; ++x, dp += db) Pixel<DstBits>::Put(dp, lut[sp[x]]);
  }
}

template <int PalBits, int DstBits>
void ConvertIndexedRule(CImage& d, const CImage& s, const CImage& pal, const uint32_t* entries,
                        bool keyed, uint32_t key, Region r) {
  // The colours come from the palette, so the map is built from its format; the format of s
  // describes the indices.
  FormatMap map(d.format, pal.format);
  // Entries already in the destination's format are stored as they are, alpha bits included.
  if (d.format == pal.format && !keyed)
    ConvertIndexed<PalBits, DstBits, PaletteRule::kRaw>(d, s, entries, map, key, r);
  else if (s.format.Has(kPixelAlpha) && keyed)
    ConvertIndexed<PalBits, DstBits, PaletteRule::kNoAlpha>(d, s, entries, map, key, r);
  else
    ConvertIndexed<PalBits, DstBits, PaletteRule::kKeyedOpaque>(d, s, entries, map, key, r);
}

template <int PalBits>
void ReadEntries(const CImage& pal, uint32_t* entries) {
  // Clearing first also covers a palette without pixels, whose 256 entries then all read as 0.
  std::fill(entries, entries + 256, 0u);
  if (!pal.pixels) return;
  uint32_t n = std::min<uint32_t>(pal.width, 256);
  // The product is taken before the division: entry 3 of a 24-bit palette is at 3 * 24 / 8 = byte
  // 9. Entries stay in the palette's own format until ConvertIndexed maps them.
  for (uint32_t i = 0; i < n; ++i) entries[i] = Pixel<PalBits>::Get(pal.pixels + i * PalBits / 8);
}

template <int PalBits>
void ConvertIndexedTo(CImage& d, const CImage& s, const CImage& pal, bool keyed, uint32_t key) {
  Region r = Overlap(d, s);
  uint32_t entries[256];
  ReadEntries<PalBits>(pal, entries);
  switch (d.format.bitsPerPixel) {
    case 8:
      return ConvertIndexedRule<PalBits, 8>(d, s, pal, entries, keyed, key, r);
    case 16:
      return ConvertIndexedRule<PalBits, 16>(d, s, pal, entries, keyed, key, r);
    case 24:
      return ConvertIndexedRule<PalBits, 24>(d, s, pal, entries, keyed, key, r);
    case 32:
      return ConvertIndexedRule<PalBits, 32>(d, s, pal, entries, keyed, key, r);
    default:
      return;
  }
}

void ConvertPaletted(CImage& d, const CImage& s, const CImage& pal, bool keyed, uint32_t key) {
  // The row loop reads one byte per index, so paletted sources of another size are left alone.
  if (s.format.bitsPerPixel != 8) return;
  switch (pal.format.bitsPerPixel) {
    case 16:
      return ConvertIndexedTo<16>(d, s, pal, keyed, key);
    case 24:
      return ConvertIndexedTo<24>(d, s, pal, keyed, key);
    case 32:
      return ConvertIndexedTo<32>(d, s, pal, keyed, key);
    default:
      return;
  }
}

void CopySameFormat(CImage& d, const CImage& s) {
  Region r = Overlap(d, s);
  size_t rowBytes = size_t{r.width} * s.BytesPerPixel();
  if (rowBytes == 0 || r.height == 0) return;
  // Pitch counts pixels here. When both pitches equal the copied width, the rows lie end to end
  // with no gaps and one move does the whole block. A wider or negative pitch takes the row loop,
  // which leaves the pixels between rows untouched.
  if (d.pitch == static_cast<int>(r.width) && s.pitch == static_cast<int>(r.width)) {
    std::memmove(d.pixels, s.pixels, rowBytes * r.height);
    return;
  }
  for (uint32_t y = 0; y < r.height; ++y)
    std::memmove(d.Row(static_cast<int>(y)), s.Row(static_cast<int>(y)), rowBytes);
}

// A depth scaled to an unsigned 32-bit range, clamped; NaN counts as 0.
uint32_t ScaleDepth(float depth, double scale, double top) {
  double v = static_cast<double>(depth) * scale;
  // Written as a negated test so that NaN, which fails every ordered comparison, leaves here with
  // zero and the negatives. This and the next test must precede the cast, since converting a
  // double outside the integer's range is undefined.
  if (!(v > 0.0)) return 0;
  if (v >= top) return static_cast<uint32_t>(top);
  return static_cast<uint32_t>(v);
}

// Stores the position of the highest set bit as the exponent and the 11 bits below it as the
// mantissa, cutting lower bits. Depth 0.75 scales to 0x60000000: e is 30, m is 0xC00, its leading
// one is masked off to leave 0x400, and the result is 0xF400. Zero returns early because
// __builtin_clz(0) is undefined.
uint16_t EncodeScaled(uint32_t w) {
  if (w == 0) return 0;
  int e = 31 - __builtin_clz(w);
  uint32_t m = e >= 11 ? (w >> (e - 11)) : (w << (11 - e));
  return static_cast<uint16_t>(e << 11 | (m & 0x7FF));
}

}  // namespace

uint16_t EncodeDepth16(float depth) {
  return EncodeScaled(ScaleDepth(depth, 2147483648.0, 4294967295.0));
}

void ConvertDepthImage(CImage& d, CImage& s) {
  // Repeats the null checks of ConvertImage because this function can also be called directly.
  if (s.format.bitsPerPixel != 32 || !d.pixels || !s.pixels) return;
  bool dstInteger = d.format.Has(kPixelInteger), srcInteger = s.format.Has(kPixelInteger);
  Region r = Overlap(d, s);
  // Walks the overlap and hands each source float to write, which does its own addressing in dp
  // because the destination pixel size differs by case.
  auto each = [&](auto write) {
    for (uint32_t y = 0; y < r.height; ++y) {
      const uint8_t* sp = s.Row(static_cast<int>(y));
      uint8_t* dp = d.Row(static_cast<int>(y));
      for (uint32_t x = 0; x < r.width; ++x) {
        float depth;
        std::memcpy(&depth, sp + 4 * x, 4);
        write(dp, x, depth);
      }
    }
  };
  if (dstInteger && srcInteger) return;
  if (dstInteger) {
    if (d.format.bitsPerPixel == 32)
      each([](uint8_t* dp, uint32_t x, float v) {
        Pixel<32>::Put(dp + 4 * x, ScaleDepth(v, 2147483648.0, 4294967295.0));
      });
    else if (d.format.bitsPerPixel == 16)
      each([](uint8_t* dp, uint32_t x, float v) {
        // The fraction is cut, not rounded: 0.5 gives 32767.5 and is stored as 32767.
        Pixel<16>::Put(dp + 2 * x, ScaleDepth(v, 65535.0, 65535.0));
      });
    return;
  }
  if (d.format.bitsPerPixel == 16)
    each([](uint8_t* dp, uint32_t x, float v) { Pixel<16>::Put(dp + 2 * x, EncodeDepth16(v)); });
}

// The first matching case wins, so the order matters. Equal formats without a key are copied as
// bytes, whatever they hold; with a key they must go on to the conversions that can test it. An
// rgb source is taken before the palette is looked at, so a palette passed with it goes unused. If
// no case matches, the destination is unchanged.
void ConvertImage(CImage& d, CImage& s, CImage* palette, bool keyed, uint32_t key) {
  if (!d.pixels || !s.pixels) return;
  if (d.format == s.format && !keyed) return CopySameFormat(d, s);
  if (d.format.Has(kPixelRgb) && s.format.Has(kPixelRgb))
    return ConvertDirectColor(d, s, keyed, key);
  if (palette && palette->format.Has(kPixelRgb) && s.format.Has(kPixelPaletted) &&
      d.format.Has(kPixelRgb))
    return ConvertPaletted(d, s, *palette, keyed, key);
  if (d.format.Has(kPixelDepth) && s.format.Has(kPixelDepth)) return ConvertDepthImage(d, s);
}

namespace {

void LockedCopy(CImage& d, CImage& s, CImage* palette, bool keyed, uint32_t key) {
  // The scope must outlive ConvertImage, as the pixel pointers are used there; the locks end when
  // it is destroyed on return.
  CImageLockScope locks;
  locks.Add(d, CImage::kLockWrite);
  locks.Add(s, CImage::kLockRead);
  if (palette) locks.Add(*palette, CImage::kLockRead);
  ConvertImage(d, s, palette, keyed, key);
}

}  // namespace

void CopyImage(CImage& d, CImage& s) { LockedCopy(d, s, nullptr, false, 0); }
void CopyImageKeyed(CImage& d, CImage& s, uint32_t key) { LockedCopy(d, s, nullptr, true, key); }
void CopyPalettedImage(CImage& d, CImage& s, CImage& pal) { LockedCopy(d, s, &pal, false, 0); }
void CopyPalettedImageKeyed(CImage& d, CImage& s, CImage& pal, uint32_t key) {
  LockedCopy(d, s, &pal, true, key);
}

}  // namespace Vorngen
