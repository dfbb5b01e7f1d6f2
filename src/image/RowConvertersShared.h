// Row walk and per-pixel arithmetic shared by the plain and SSE2 row converters, and the set of
// converters built on one form's vector heads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "image/FrameKernelsShared.h"
#include "image/RowConverters.h"

namespace Vorngen::rowconverters {

using framekernels::DitherChannel;
using framekernels::kDither;

// Calls row(source row, destination row, y) for each row; the source rows are packed, the
// destination rows |pitch| apart, bottom-up from row height - 1 when the pitch is negative.
template <int SourceUnits, typename S, typename D, typename Row>
void WalkRows(const S* s, D* d, int width, int height, int pitch, Row row) {
  if (!s || !d || width <= 0 || height <= 0) return;
  if (pitch < 0) d += static_cast<ptrdiff_t>(height - 1) * -static_cast<ptrdiff_t>(pitch);
  const ptrdiff_t sourceStep = static_cast<ptrdiff_t>(width) * SourceUnits;
  for (int y = 0; y < height; ++y, s += sourceStep, d += pitch) row(s, d, y);
}

inline uint32_t Spread565(uint32_t p) {
  return (p & 31) << 3 | ((p >> 5) & 63) << 10 | ((p >> 11) & 31) << 19;
}

inline uint32_t Load24(const uint8_t* s) {
  return static_cast<uint32_t>(s[0] | s[1] << 8 | s[2] << 16);
}

// The dithered 16-bit pixel of channels b, g, r with one entry of the dither table.
inline uint16_t Dither16(uint32_t p, const uint8_t* t, bool g6) {
  const uint32_t b = DitherChannel(p & 255, t[0]);
  const uint32_t g = DitherChannel((p >> 8) & 255, t[1]);
  const uint32_t r = DitherChannel((p >> 16) & 255, t[2]);
  return static_cast<uint16_t>(g6 ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                  : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
}

// Every converter of one form. Steps provides the vector heads of a row, each returning how many
// leading pixels it converted (the rest is done here pixel by pixel):
//   Copy32(s, d, n), Spread565(s, d, n), Copy24(s, d, n),
//   Dither32(s, d, n, row, g6), Dither24(s, d, n, row, g6, columnMask).
template <typename Steps>
struct RowConverterForm {
  static void Copy32(const uint32_t* source, uint32_t* destination, int width, int height,
                     int pitch) {
    WalkRows<1>(source, destination, width, height, pitch,
                [width](const uint32_t* s, uint32_t* d, int) {
                  for (int x = Steps::Copy32(s, d, width); x < width; ++x)
                    d[x] = s[x] | 0xFF000000u;
                });
  }

  static void Copy16(const uint16_t* source, uint16_t* destination, int width, int height,
                     int pitch) {
    WalkRows<1>(source, destination, width, height, pitch,
                [width](const uint16_t* s, uint16_t* d, int) {
                  std::memcpy(d, s, static_cast<size_t>(width) * sizeof(uint16_t));
                });
  }

  static void From565(const uint16_t* source, uint32_t* destination, int width, int height,
                      int pitch) {
    WalkRows<1>(source, destination, width, height, pitch,
                [width](const uint16_t* s, uint32_t* d, int) {
                  for (int x = Steps::Spread565(s, d, width); x < width; ++x)
                    d[x] = Spread565(s[x]);
                });
  }

  template <bool G6>
  static void Dither32(const uint32_t* source, uint16_t* destination, int width, int height,
                       int pitch) {
    WalkRows<1>(source, destination, width, height, pitch,
                [width, height](const uint32_t* s, uint16_t* d, int y) {
                  const int row = (height - y) & 3;
                  for (int x = Steps::Dither32(s, d, width, row, G6); x < width; ++x)
                    d[x] = Dither16(s[x], kDither[row][x & 3], G6);
                });
  }

  static void From24(const uint8_t* source, uint32_t* destination, int width, int height,
                     int pitch) {
    WalkRows<3>(source, destination, width, height, pitch,
                [width](const uint8_t* s, uint32_t* d, int) {
                  for (int x = Steps::Copy24(s, d, width); x < width; ++x)
                    d[x] = Load24(s + 3 * x) | 0xFF000000u;
                });
  }

  // Columns is 4 for the 555 converter and 2 for the 565 one.
  template <bool G6, int Columns>
  static void Dither24(const uint8_t* source, uint16_t* destination, int width, int height,
                       int pitch) {
    WalkRows<3>(source, destination, width, height, pitch,
                [width, height](const uint8_t* s, uint16_t* d, int y) {
                  const int row = (height - y) & 3;
                  for (int x = Steps::Dither24(s, d, width, row, G6, Columns - 1); x < width; ++x)
                    d[x] = Dither16(Load24(s + 3 * x), kDither[row][x & (Columns - 1)], G6);
                });
  }
};

template <typename Steps>
constexpr RowConverters MakeRowConverters() {
  using F = RowConverterForm<Steps>;
  return {.copyRows32 = F::Copy32,
          .copyRows16 = F::Copy16,
          .convert565To32 = F::From565,
          .convert32To555Dither = F::template Dither32<false>,
          .convert32To565Dither = F::template Dither32<true>,
          .convert24To32 = F::From24,
          .convert24To555Dither = F::template Dither24<false, 4>,
          .convert24To565Dither = F::template Dither24<true, 2>};
}

}  // namespace Vorngen::rowconverters
