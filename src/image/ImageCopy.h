// Format-converting copy of a whole image: same-format rows, direct colour, palettes, depth.
#pragma once

#include <cstdint>

#include "image/Image.h"

namespace Vorngen {

// Whole-image conversions over the top-left overlap of the two images; they lock and unlock
// each image that the caller has not locked (destination first). Unsupported pairs of formats
// leave the destination unchanged.
void CopyImage(CImage& destination, CImage& source);
void CopyImageKeyed(CImage& destination, CImage& source, uint32_t keyValue);
void CopyPalettedImage(CImage& destination, CImage& source, CImage& palette);
void CopyPalettedImageKeyed(CImage& destination, CImage& source, CImage& palette,
                            uint32_t keyIndex);

// The conversion proper, on locked images. For rgb sources the key is a raw source pixel value;
// for paletted sources it is an index.
void ConvertImage(CImage& destination, CImage& source, CImage* palette, bool keyed,
                  uint32_t keyValue);
// Float depth ("d" formats, 32 bits) into integer z formats or the 16-bit floating "d16".
// Depths outside [0, 1] are clamped.
void ConvertDepthImage(CImage& destination, CImage& source);

// One float depth in the 16-bit floating encoding: 5-bit exponent, 11-bit mantissa.
uint16_t EncodeDepth16(float depth);

}  // namespace Vorngen
