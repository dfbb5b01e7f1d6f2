// The transform-coded blocks of the "IX" frame decoder: dequantisation tables, the 4-bit
// coefficient codes, the integer inverse DCT and the colour output at 15, 16 and 32 bits.
#include <algorithm>
#include <cstdint>

#include "video/MovieFrameDecoder.h"

namespace Vorngen {
namespace {

// Example quantisation tables of JPEG (luminance, chrominance), natural order.
constexpr uint8_t kLuminance[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                    58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                    22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                    77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                    103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
constexpr uint8_t kChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// AAN scale factors round(16384 c(u) c(v)), c(0) = 1, c(k) = sqrt(2) cos(k pi / 16).
constexpr uint16_t kAan[64] = {
    16384, 22725, 21407, 19266, 16384, 12873, 8867,  4520,  22725, 31521, 29692, 26722, 22725,
    17855, 12299, 6270,  21407, 29692, 27969, 25172, 21407, 16819, 11585, 5906,  19266, 26722,
    25172, 22654, 19266, 15137, 10426, 5315,  16384, 22725, 21407, 19266, 16384, 12873, 8867,
    4520,  12873, 17855, 16819, 15137, 12873, 10114, 6967,  3552,  8867,  12299, 11585, 10426,
    8867,  6967,  4799,  2446,  4520,  6270,  5906,  5315,  4520,  3552,  2446,  1247};

// Colour-difference tables for v in -256..511: RT(v) = (16v + 8) / 10, GT(v) = v / 3.
struct ColourTables {
  int16_t rt[768], gt[768];
  constexpr ColourTables() : rt(), gt() {
    for (int v = -256; v < 512; ++v) {
      rt[v + 256] = static_cast<int16_t>((16 * v + 8) / 10);
      gt[v + 256] = static_cast<int16_t>(v / 3);
    }
  }
};
constexpr ColourTables kColour;

inline int Index(int v) { return std::clamp(v, -256, 511) + 256; }
inline int Byte(int v) { return std::clamp(v, 0, 255); }

// One line of the AAN inverse DCT; inputs and outputs `stride` apart.
inline void Line(int32_t* p, int stride) {
  const int32_t r0 = p[0], r1 = p[stride], r2 = p[2 * stride], r3 = p[3 * stride],
                r4 = p[4 * stride], r5 = p[5 * stride], r6 = p[6 * stride], r7 = p[7 * stride];
  const int32_t p10 = r0 + r4, p11 = r0 - r4, p13 = r2 + r6;
  const int32_t p12 = ((3 * (r2 - r6)) >> 1) - p13;
  const int32_t p0 = p10 + p13, p3 = p10 - p13, p1 = p11 + p12, p2 = p11 - p12;
  const int32_t z13 = r5 + r3, z10 = r5 - r3, z11 = r1 + r7, z12 = r1 - r7;
  const int32_t p7 = z11 + z13;
  const int32_t q11 = (3 * (z11 - z13)) >> 1;
  const int32_t z5 = 30 * (z10 + z12);
  const int32_t q10 = (17 * z12 - z5) >> 4;
  const int32_t q12 = (z5 - 40 * z10) >> 4;
  const int32_t p6 = q12 - p7, p5 = q11 - p6, p4 = q10 + p5;
  p[0] = p0 + p7;
  p[7 * stride] = p0 - p7;
  p[stride] = p1 + p6;
  p[6 * stride] = p1 - p6;
  p[2 * stride] = p2 + p5;
  p[5 * stride] = p2 - p5;
  p[4 * stride] = p3 + p4;
  p[3 * stride] = p3 - p4;
}

int HighestBit(uint8_t bits) {
  int i = -1;
  for (; bits; bits >>= 1) ++i;
  return i;
}

// Converts the three transformed blocks to pixels at the depth.
template <int Depth, typename T>
void StoreBlock(const int32_t (*c)[64], T* destination, int pitch) {
  for (int y = 0; y < 8; ++y, destination += pitch)
    for (int x = 0; x < 8; ++x) {
      const int i = y * 8 + x;
      const int32_t cb = c[1][i], cr = c[2][i];
      const int l = (c[0][i] >> 4) + 128;
      const int rt = kColour.rt[Index(cr >> 4)], gt = kColour.gt[Index(cb >> 4)];
      const int r = Byte(l + rt), g = Byte(l - (rt >> 1) - gt), b = Byte(l + (cb >> 3));
      if constexpr (Depth == 32)
        destination[x] = static_cast<T>(b | g << 8 | r << 16);
      else if constexpr (Depth == 16)
        destination[x] = static_cast<T>((r >> 3) << 11 | std::min(g >> 2, 62) << 5 | b >> 3);
      else
        destination[x] = static_cast<T>((r >> 3) << 10 | std::min(g >> 3, 30) << 5 | b >> 3);
    }
}

}  // namespace

void MovieFrameDecoder::IxSetQuality(int quality, int32_t tables[3][64]) {
  const int q = std::clamp(quality, 1, 100);
  const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
  for (int p = 0; p < 64; ++p) {
    const int n = MovieFrameDecoder::kZigzag[p];
    for (int c = 0; c < 3; ++c) {
      const int base = c == 0 ? kLuminance[n] : kChrominance[n];
      const int e = std::clamp((base * scale + 50) / 100, 8, 255);
      tables[c][p] = (e * kAan[n]) >> 13;
    }
  }
}

void MovieFrameDecoder::IxInverseDct(int32_t block[64], uint16_t mask) {
  if ((mask & ~0x0101) == 0) {
    std::fill(block + 1, block + 64, block[0]);
    return;
  }
  const uint8_t rows = static_cast<uint8_t>(mask >> 8), columns = static_cast<uint8_t>(mask);
  const bool rowsFirst = static_cast<int8_t>(rows) < static_cast<int8_t>(columns);
  const uint8_t first = rowsFirst ? rows : columns;
  // A line of the first direction is 8 values `along` apart; lines are `across` apart.
  const int along = rowsFirst ? 1 : 8, across = rowsFirst ? 8 : 1;
  for (int i = 0; i <= HighestBit(first); ++i) Line(block + i * across, along);
  for (int i = 0; i < 8; ++i) {
    int32_t* line = block + i * along;
    if (first == 1)
      for (int k = 1; k < 8; ++k) line[k * across] = line[0];
    else
      Line(line, across);
  }
}

int MovieFrameDecoder::Nibble() {
  if (m_nibblePos >= m_nibbleEnd) {
    Fail("coefficients épuisés");
    return 0;
  }
  const uint8_t byte = m_payload[m_nibblePos >> 1];
  const int v = (m_nibblePos & 1) ? byte >> 4 : byte & 15;
  ++m_nibblePos;
  return v;
}

// One component block: an explicit value at position 0, then codes until a code 0 or a value
// code that leaves the position at exactly 64.
bool MovieFrameDecoder::ReadComponent(int32_t* block, const int32_t* quant, uint16_t& mask) {
  int pos = 0;
  auto put = [&](int v) {
    if (pos >= 64) {
      Fail("coefficient au-delà du 64e");
      return;
    }
    const int n = MovieFrameDecoder::kZigzag[pos];
    block[n] = v * quant[pos];
    mask |= static_cast<uint16_t>(1 << (8 + n / 8) | 1 << (n % 8));
    ++pos;
  };
  auto zeros = [&](int n) { pos = std::min(pos + n, 65); };
  auto small = [](int bits) { return bits == 0 ? 1 : bits == 1 ? 2 : bits == 2 ? -2 : -1; };
  auto value = [](int nibble) { return nibble < 8 ? nibble + 1 : nibble - 16; };
  auto explicitValue = [&] {
    const int h = Nibble();
    put(static_cast<int8_t>(h << 4 | Nibble()));
  };

  explicitValue();
  while (!m_failed) {
    const int code = Nibble();
    switch (code) {
      case 0:
        return !m_failed;
      case 1:
        zeros(5);
        continue;
      case 14:
        zeros(1);
        continue;
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
        zeros(code / 2);
        put(code & 1 ? -1 : 1);
        break;
      case 8:
      case 9: {
        const int a = Nibble();
        zeros((a >> 2) + 1);
        if (code == 9) {
          for (int k = 0; k <= (a & 3); ++k) put(value(Nibble()));
        } else {
          const int count = 2 + (a & 3);
          for (int k = 0; k < count; k += 2) {
            const int b = Nibble();
            put(small(b >> 2));
            if (k + 1 < count) put(small(b & 3));
          }
        }
        break;
      }
      case 10: {
        const int b = Nibble();
        put(small(b >> 2));
        put(small(b & 3));
        break;
      }
      case 11:
      case 12:
      case 13:
        for (int k = 10; k < code; ++k) put(value(Nibble()));
        break;
      default:
        explicitValue();
        break;
    }
    if (pos == 64) break;
  }
  return !m_failed;
}

template <typename T>
void MovieFrameDecoder::DecodeDctBlock(T* destination) {
  uint16_t masks[3] = {0, 0, 0};
  for (int c = 0; c < 3; ++c) {
    std::fill(m_coefficients[c], m_coefficients[c] + 64, 0);
    if (!ReadComponent(m_coefficients[c], m_quant[c], masks[c])) return;
  }
  for (int c = 0; c < 3; ++c) IxInverseDct(m_coefficients[c], masks[c]);
  if (m_depth == 32)
    StoreBlock<32>(m_coefficients, destination, m_width);
  else if (m_depth == 16)
    StoreBlock<16>(m_coefficients, destination, m_width);
  else
    StoreBlock<15>(m_coefficients, destination, m_width);
}

template void MovieFrameDecoder::DecodeDctBlock<uint16_t>(uint16_t*);
template void MovieFrameDecoder::DecodeDctBlock<uint32_t>(uint32_t*);

}  // namespace Vorngen
