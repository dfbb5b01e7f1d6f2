// What every plain-C span shares: unaligned pixel access and the start value of a quantity.
#pragma once

#include <cstdint>
#include <cstring>

#include "raster/SpanContext.h"

namespace Vorngen {

inline uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void Store16(uint8_t* p, uint32_t v) {
  const uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(p, &w, 2);
}
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
// Three bytes in the order blue, green, red.
inline void Store24(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
}

// Distance from the left edge to the centre of the span's first pixel.
inline float SpanPrestep(const SpanContext& c) {
  return static_cast<float>(c.nSpanStartC + 1) - c.pEdgeLeftC->fX;
}

// Shade factor of a mono shade: 0 to 31 whatever the shade (a negative or overlarge one
// would select a palette row outside the table).
inline uint32_t ShadeFactor(int32_t shade) {
  if (shade < 0) return 0;
  const int32_t k = shade >> 10;
  return k > 31 ? 31u : static_cast<uint32_t>(k);
}

// The texel at a masked, shifted index of the bound texture (1, 2 or 4 bytes a texel).
template <int TexelBytes>
inline uint32_t FetchTexel(const SpanContext& c, uint64_t index) {
  if constexpr (TexelBytes == 1)
    return c.pTexels[index];
  else if constexpr (TexelBytes == 2)
    return Load16(c.pTexels + 2 * index);
  else
    return Load32(c.pTexels + 4 * index);
}

}  // namespace Vorngen
