// Pixel-format descriptions: the format table, identification, colour packing, pixel conversion.
#pragma once

#include <cstdint>
#include <string>

#include "image/Color.h"

namespace Vorngen {

// Bits of CPixelFormat::flags.
enum PixelFormatFlags : uint32_t {
  kPixelRgb = 0x1,
  kPixelYuv = 0x2,
  kPixelAlpha = 0x4,
  kPixelDepth = 0x8,  // depth bits in the alpha mask
  kPixelCompressed = 0x10,
  kPixelFourCC = 0x20,
  kPixelPaletted = 0x40,
  kPixelIntensity = 0x80,
  kPixelLuminance = 0x100,  // luminance bits in the blue mask
  kPixelStencil = 0x200,    // stencil bits in the red mask
  kPixelBump = 0x400,
  kPixelInteger = 0x800,  // integer depth (the z formats); depth without it is floating
};

// Numbers of the table formats.
enum PixelFormatId : int {
  kFormatUnknown = 128,
  kFormatPalette1 = 129,
  kFormatPalette2 = 130,
  kFormatPalette4 = 131,
  kFormatPalette8 = 132,
  kFormatPalette16 = 133,
  kFormatR3G3B2 = 134,
  kFormatB3G3R2 = 135,
  kFormatR5G5B5 = 136,
  kFormatB5G5R5 = 137,
  kFormatR5G6B5 = 138,
  kFormatB5G6R5 = 139,
  kFormatA4R4G4B4 = 140,
  kFormatR4G4B4A4 = 141,
  kFormatA1R5G5B5 = 142,
  kFormatR8G8B8 = 148,
  kFormatB8G8R8 = 149,
  kFormatX8R8G8B8 = 150,
  kFormatX8B8G8R8 = 151,
  kFormatR8G8B8X8 = 152,
  kFormatB8G8R8X8 = 153,
  kFormatA8R8G8B8 = 154,
  kFormatA8B8G8R8 = 155,
  kFormatR8G8B8A8 = 156,
  kFormatB8G8R8A8 = 157,
  kFormatL8 = 158,
  kFormatA8L8 = 159,
  kFormatL8A8 = 160,
  kFormatD16 = 161,
  kFormatD24 = 162,
  kFormatD24X8 = 163,
  kFormatX8D24 = 164,
  kFormatD32 = 165,
  kFormatZ16 = 166,
  kFormatZ24 = 167,
  kFormatZ32 = 168,
  kFormatS8 = 169,
  kFormatS16 = 170,
  kFormatS24 = 171,
  kFormatS32 = 172,
  kFormatD15S1 = 173,
  kFormatS1D15 = 174,
  kFormatD24S8 = 175,
  kFormatS8D24 = 176,
  kFormatDxt1 = 177,
  kFormatDxt2 = 178,
  kFormatDxt3 = 179,
  kFormatDxt4 = 180,
  kFormatDxt5 = 181,
};

class CPixelFormat {
 public:
  constexpr CPixelFormat() = default;
  // The format of a table row; an id that no row carries leaves the format empty.
  explicit CPixelFormat(int id);
  constexpr CPixelFormat(uint32_t bits, uint32_t flagWord, uint32_t fourCCCode, uint32_t red,
                         uint32_t green, uint32_t blue, uint32_t alpha)
      : flags(flagWord),
        bitsPerPixel(bits),
        fourCC(fourCCCode),
        redMask(red),
        greenMask(green),
        blueMask(blue),
        alphaMask(alpha) {}

  bool operator==(const CPixelFormat& o) const {
    return flags == o.flags && bitsPerPixel == o.bitsPerPixel && fourCC == o.fourCC &&
           redMask == o.redMask && greenMask == o.greenMask && blueMask == o.blueMask &&
           alphaMask == o.alphaMask;
  }
  bool operator!=(const CPixelFormat& o) const { return !(*this == o); }

  // Id of the first table row equal in all seven fields; kFormatUnknown when none is.
  int GetId() const;
  // The row's name, or a composed description of the fields.
  std::string GetDescription() const;

  uint32_t BytesPerPixel() const { return bitsPerPixel / 8; }
  bool Has(uint32_t flag) const { return (flags & flag) != 0; }

  uint32_t flags = 0;
  uint32_t bitsPerPixel = 0;
  uint32_t fourCC = 0;  // first character in the lowest byte
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
  uint32_t alphaMask = 0;
};

// One row of the format table.
struct PixelFormatRow {
  int id;
  const char* name;
  CPixelFormat format;
};
// The rows in table order.
const PixelFormatRow* PixelFormatTable(int* count);

// Width of the lowest run of set bits (0 for an empty mask).
int MaskWidth(uint32_t mask);
// Number of zero bits below the lowest set bit (0 for an empty mask).
int MaskShift(uint32_t mask);

// The pixel value of a colour in a format: paletted formats take the value as an index, rgb and
// alpha formats keep the top bits of each channel, every other format gives 0.
uint32_t PackColor(const CPixelFormat& format, const CColor& color);
// A pixel value re-expressed in another format, each channel aligned on the top of its field.
uint32_t ConvertPixel(const CPixelFormat& destination, const CPixelFormat& source, uint32_t value);

}  // namespace Vorngen
