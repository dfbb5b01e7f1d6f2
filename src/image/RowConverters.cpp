// Frame row converter entry points: the choice of form.
#include "image/RowConverters.h"

#include "image/Image.h"
#include "image/PixelFormat.h"
#include "platform/CpuInfo.h"

namespace Vorngen {

// Sends frame rows to the converter set that suits the processor. Each entry point asks for the
// active set again and forwards its arguments unchanged, so the feature word must be filled in
// before the first call that should benefit. Convert24ToImage sits on top and picks the 24-bit
// entry point from the destination's format.
const RowConverters& ActiveRowConverters() {
  // AVX2 is tested first, since a processor with both flags would otherwise get the narrower form.
  if (CpuFeatureFlags & kCpuAvx2) return Avx2RowConverters();
  return (CpuFeatureFlags & kCpuMmx) ? SimdRowConverters() : PlainRowConverters();
}

void CopyRows32(const uint32_t* s, uint32_t* d, int width, int height, int pitch) {
  ActiveRowConverters().copyRows32(s, d, width, height, pitch);
}
void CopyRows16(const uint16_t* s, uint16_t* d, int width, int height, int pitch) {
  ActiveRowConverters().copyRows16(s, d, width, height, pitch);
}
void Convert565To32(const uint16_t* s, uint32_t* d, int width, int height, int pitch) {
  ActiveRowConverters().convert565To32(s, d, width, height, pitch);
}
void Convert32To555Dither(const uint32_t* s, uint16_t* d, int width, int height, int pitch) {
  ActiveRowConverters().convert32To555Dither(s, d, width, height, pitch);
}
void Convert32To565Dither(const uint32_t* s, uint16_t* d, int width, int height, int pitch) {
  ActiveRowConverters().convert32To565Dither(s, d, width, height, pitch);
}
void Convert24To32(const uint8_t* s, uint32_t* d, int width, int height, int pitch) {
  ActiveRowConverters().convert24To32(s, d, width, height, pitch);
}
void Convert24To555Dither(const uint8_t* s, uint16_t* d, int width, int height, int pitch) {
  ActiveRowConverters().convert24To555Dither(s, d, width, height, pitch);
}
// Uses dither columns 0 and 1 only, unlike the 32-bit source version with its four.
void Convert24To565Dither(const uint8_t* s, uint16_t* d, int width, int height, int pitch) {
  ActiveRowConverters().convert24To565Dither(s, d, width, height, pitch);
}

void Convert24ToImage(const CImage& source, CImage& destination) {
  const int width = static_cast<int>(source.width), height = static_cast<int>(source.height);
  // Green alone tells 555 from 565, as red and blue have 5 bits in both. Channel order is not
  // checked, so the destination needs red above green above blue, and four bytes per pixel for
  // width 8.
  switch (MaskWidth(destination.format.greenMask)) {
    case 5:
      Convert24To555Dither(source.pixels, reinterpret_cast<uint16_t*>(destination.pixels), width,
                           height, destination.pitch);
      break;
    case 6:
      Convert24To565Dither(source.pixels, reinterpret_cast<uint16_t*>(destination.pixels), width,
                           height, destination.pitch);
      break;
    case 8:
      Convert24To32(source.pixels, reinterpret_cast<uint32_t*>(destination.pixels), width, height,
                    destination.pitch);
      break;
    default:
      break;
  }
}

}  // namespace Vorngen
