// Pixel-format table, identification and description, colour packing and pixel conversion.
#include "image/PixelFormat.h"

#include <cstdio>
#include <iterator>

#include "image/Color.h"

namespace Vorngen {
namespace {

// Describes pixel layouts as flags plus channel masks and moves colours between them.
// Identification compares a format with the rows of one constant table, while packing and
// conversion work from the masks alone once the flags allow it. Both rest on MaskShift and
// MaskWidth, which turn a mask into a position and a size. Depth, stencil and luminance borrow the
// alpha, red and blue masks, so the same channel arithmetic serves them in ConvertPixel.
constexpr uint32_t kRgb = kPixelRgb;
constexpr uint32_t kRgba = kPixelRgb | kPixelAlpha;
constexpr uint32_t kPal = kPixelPaletted;
constexpr uint32_t kLum = kPixelLuminance;
constexpr uint32_t kLumA = kPixelLuminance | kPixelAlpha;
constexpr uint32_t kDepth = kPixelDepth;
// The integer bit is all that separates z16, z24 and z32 from d16, d24 and d32, whose sizes and
// masks are the same.
constexpr uint32_t kZ = kPixelDepth | kPixelInteger;
constexpr uint32_t kSten = kPixelStencil;
constexpr uint32_t kDepthSten = kPixelDepth | kPixelStencil;

// The first character lands in the lowest byte: D, X, T, 1 give 0x31545844. Characters must be
// below 128, because a negative char would spread its sign over the higher bytes.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
         static_cast<uint32_t>(d) << 24;
}

// Rows: id, name, {bits, flags, fourCC, red, green, blue, alpha}. The order is part of the
// contract: lookups take the first matching row.
constexpr PixelFormatRow kTable[] = {
    {128, "unknown", {0, 0, 0, 0, 0, 0, 0}},
    {129, "palette1", {1, kPal, 0, 0, 0, 0, 0}},
    {130, "palette2", {2, kPal, 0, 0, 0, 0, 0}},
    {131, "palette4", {4, kPal, 0, 0, 0, 0, 0}},
    {132, "palette8", {8, kPal, 0, 0, 0, 0, 0}},
    {133, "palette16", {16, kPal, 0, 0, 0, 0, 0}},
    {134, "r3g3b2", {8, kRgb, 0, 0xE0, 0x1C, 0x03, 0}},
    {135, "b3g3r2", {8, kRgb, 0, 0x03, 0x1C, 0xE0, 0}},
    {136, "r5g5b5", {16, kRgb, 0, 0x7C00, 0x03E0, 0x001F, 0}},
    {137, "b5g5r5", {16, kRgb, 0, 0x001F, 0x03E0, 0x7C00, 0}},
    {138, "r5g6b5", {16, kRgb, 0, 0xF800, 0x07E0, 0x001F, 0}},
    {139, "b5g6r5", {16, kRgb, 0, 0x001F, 0x07E0, 0xF800, 0}},
    {140, "a4r4g4b4", {16, kRgba, 0, 0x0F00, 0x00F0, 0x000F, 0xF000}},
    {141, "r4g4b4a4", {16, kRgba, 0, 0xF000, 0x0F00, 0x00F0, 0x000F}},
    {142, "a1r5g5b5", {16, kRgba, 0, 0x7C00, 0x03E0, 0x001F, 0x8000}},
    {148, "r8g8b8", {24, kRgb, 0, 0x00FF0000, 0x0000FF00, 0x000000FF, 0}},
    {149, "b8g8r8", {24, kRgb, 0, 0x000000FF, 0x0000FF00, 0x00FF0000, 0}},
    {150, "x8r8g8b8", {32, kRgb, 0, 0x00FF0000, 0x0000FF00, 0x000000FF, 0}},
    {151, "x8b8g8r8", {32, kRgb, 0, 0x000000FF, 0x0000FF00, 0x00FF0000, 0}},
    {152, "r8g8b8x8", {32, kRgb, 0, 0xFF000000, 0x00FF0000, 0x0000FF00, 0}},
    {153, "b8g8r8x8", {32, kRgb, 0, 0x0000FF00, 0x00FF0000, 0xFF000000, 0}},
    {154, "a8r8g8b8", {32, kRgba, 0, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}},
    {155, "a8b8g8r8", {32, kRgba, 0, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}},
    {156, "r8g8b8a8", {32, kRgba, 0, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}},
    {157, "b8g8r8a8", {32, kRgba, 0, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF}},
    {158, "l8", {8, kLum, 0, 0, 0, 0xFF, 0}},
    {159, "a8l8", {16, kLumA, 0, 0, 0, 0x00FF, 0xFF00}},
    {160, "l8a8", {16, kLumA, 0, 0, 0, 0xFF00, 0x00FF}},
    {161, "d16", {16, kDepth, 0, 0, 0, 0, 0xFFFF}},
    {162, "d24", {24, kDepth, 0, 0, 0, 0, 0x00FFFFFF}},
    {163, "d24x8", {32, kDepth, 0, 0, 0, 0, 0xFFFFFF00}},
    {164, "x8d24", {32, kDepth, 0, 0, 0, 0, 0x00FFFFFF}},
    {165, "d32", {32, kDepth, 0, 0, 0, 0, 0xFFFFFFFF}},
    {166, "z16", {16, kZ, 0, 0, 0, 0, 0xFFFF}},
    {167, "z24", {24, kZ, 0, 0, 0, 0, 0x00FFFFFF}},
    {168, "z32", {32, kZ, 0, 0, 0, 0, 0xFFFFFFFF}},
    {169, "s8", {8, kSten, 0, 0xFF, 0, 0, 0}},
    {170, "s16", {16, kSten, 0, 0xFFFF, 0, 0, 0}},
    {171, "s24", {24, kSten, 0, 0x00FFFFFF, 0, 0, 0}},
    {172, "s32", {32, kSten, 0, 0xFFFFFFFF, 0, 0, 0}},
    {175, "d24s8", {32, kDepthSten, 0, 0x000000FF, 0, 0, 0xFFFFFF00}},
    {176, "s8d24", {32, kDepthSten, 0, 0xFF000000, 0, 0, 0x00FFFFFF}},
    {174, "s1d15", {16, kDepthSten, 0, 0x8000, 0, 0, 0x7FFF}},
    {173, "d15s1", {16, kDepthSten, 0, 0x0001, 0, 0, 0xFFFE}},
    {177, "dxt1", {0, kPixelFourCC, FourCC('D', 'X', 'T', '1'), 0, 0, 0, 0}},
    {178, "dxt2", {0, kPixelFourCC, FourCC('D', 'X', 'T', '2'), 0, 0, 0, 0}},
    {179, "dxt3", {0, kPixelFourCC, FourCC('D', 'X', 'T', '3'), 0, 0, 0, 0}},
    {180, "dxt4", {0, kPixelFourCC, FourCC('D', 'X', 'T', '4'), 0, 0, 0, 0}},
    {181, "dxt5", {0, kPixelFourCC, FourCC('D', 'X', 'T', '5'), 0, 0, 0, 0}},
};

// The index of a word is the bit number of its flag, so the order must follow PixelFormatFlags:
// paletted is entry 6 for 0x40. The trailing spaces separate the joined words.
const char* const kFlagWords[] = {"rgb ",        "yuv ",     "alpha ",    "depth ",
                                  "compressed ", "fourcc ",  "paletted ", "intensity ",
                                  "luminance ",  "stencil ", "bump ",     "integer "};

const PixelFormatRow* FindRow(const CPixelFormat& format) {
  for (const PixelFormatRow& row : kTable)
    if (row.format == format) return &row;
  return nullptr;
}

// Aligns an 8-bit channel on the top of a mask and places it there.
uint32_t PackChannel(uint32_t channel, uint32_t mask) {
  int width = MaskWidth(mask);
  if (width == 0) return 0;
  // Narrow fields keep the top bits: 200 in mask 0xF800 becomes 200 >> 3 = 25, stored as 0xC800.
  // Fields wider than 8 bits are filled from the top with zeros below, so 255 in 10 bits gives
  // 0x3FC.
  uint32_t aligned = width <= 8 ? channel >> (8 - width) : channel << (width - 8);
  return aligned << MaskShift(mask);
}

uint32_t ConvertChannel(uint32_t value, uint32_t sourceMask, uint32_t destinationMask) {
  if (sourceMask == 0 || destinationMask == 0) return 0;
  // Distance from the source field's top to the top of a destination field placed at bit 0;
  // negative means shifting left. Red from 0xF800 to 0x00FF0000 gives 11 + 5 - 8 = 8, so 0xF800
  // becomes 0xF8 and then 0xF80000. Blue from 0x001F to 0xFF gives -3, and 0x1F becomes 0xF8, not
  // 0xFF, since the new low bits stay zero.
  int d = MaskShift(sourceMask) + MaskWidth(sourceMask) - MaskWidth(destinationMask);
  uint32_t v = value & sourceMask;
  v = d >= 0 ? v >> d : v << -d;
  return (v << MaskShift(destinationMask)) & destinationMask;
}

}  // namespace

CPixelFormat::CPixelFormat(int id) {
  // The id has to be searched for, not used as an index: the ids jump from 142 to 148, and 173 to
  // 176 are not in ascending order.
  for (const PixelFormatRow& row : kTable) {
    if (row.id == id) {
      *this = row.format;
      return;
    }
  }
}

int CPixelFormat::GetId() const {
  const PixelFormatRow* row = FindRow(*this);
  // An empty format matches the first row and an unlisted one matches none, yet both give
  // kFormatUnknown.
  return row ? row->id : kFormatUnknown;
}

std::string CPixelFormat::GetDescription() const {
  if (const PixelFormatRow* row = FindRow(*this)) return row->name;
  char text[1024];
  // Only formats without a table row get here, so dxt1 to dxt5 are normally described by name. The
  // code is printed lowest byte first, the order in which FourCC stores it.
  if (flags & kPixelFourCC) {
    std::snprintf(text, sizeof text, "%s : bpp %d, fourCC %c%c%c%c, r %x, g %x, b %x, a %x",
                  kTable[0].name, static_cast<int>(bitsPerPixel), static_cast<char>(fourCC),
                  static_cast<char>(fourCC >> 8), static_cast<char>(fourCC >> 16),
                  static_cast<char>(fourCC >> 24), redMask, greenMask, blueMask, alphaMask);
    return text;
  }
  std::string words;
  for (size_t bit = 0; bit < std::size(kFlagWords); ++bit)
    if (flags & (1u << bit)) words += kFlagWords[bit];
  // The first table row supplies the leading word, so it must remain the unknown row. Flags 0x5
  // read as "rgb alpha (5)".
  std::snprintf(text, sizeof text, "%s : %s(%x), bpp %d, r %x, g %x, b %x, a %x", kTable[0].name,
                words.c_str(), flags, static_cast<int>(bitsPerPixel), redMask, greenMask, blueMask,
                alphaMask);
  return text;
}

const PixelFormatRow* PixelFormatTable(int* count) {
  // The count may be null when the caller needs only the rows, which are static and must not be
  // freed.
  if (count) *count = static_cast<int>(std::size(kTable));
  return kTable;
}

int MaskWidth(uint32_t mask) {
  if (mask == 0) return 0;
  // Bringing the lowest set bit down to bit 0 lets the loop stop at the first gap: 0x07E0 becomes
  // 0x3F and counts 6, while 0x0F0F counts 4.
  mask >>= MaskShift(mask);
  int width = 0;
  while (mask & 1) {
    ++width;
    mask >>= 1;
  }
  return width;
}

// The zero test is needed because __builtin_ctz is undefined for 0.
int MaskShift(uint32_t mask) { return mask == 0 ? 0 : __builtin_ctz(mask); }

uint32_t PackColor(const CPixelFormat& format, const CColor& color) {
  if (format.flags & kPixelPaletted) return color.value;
  // Plain luminance, depth, stencil and fourCC formats stop here. The a8l8 and l8a8 rows pass
  // through their alpha flag, and their luminance then comes from the colour's blue channel.
  if (!(format.flags & (kPixelRgb | kPixelAlpha))) return 0;
  return PackChannel(color.Alpha(), format.alphaMask) | PackChannel(color.Red(), format.redMask) |
         PackChannel(color.Green(), format.greenMask) | PackChannel(color.Blue(), format.blueMask);
}

// Flags are not consulted: a channel missing on either side gives 0, so r5g6b5 to a8r8g8b8 leaves
// alpha 0. Going from d24s8 to s8d24, 0x12345678 becomes 0x78123456.
uint32_t ConvertPixel(const CPixelFormat& destination, const CPixelFormat& source, uint32_t value) {
  return ConvertChannel(value, source.redMask, destination.redMask) |
         ConvertChannel(value, source.greenMask, destination.greenMask) |
         ConvertChannel(value, source.blueMask, destination.blueMask) |
         ConvertChannel(value, source.alphaMask, destination.alphaMask);
}

}  // namespace Vorngen
