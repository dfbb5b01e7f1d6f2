// Table-driven square root and reciprocal square root (16 of 23 mantissa bits, no division).
#pragma once

#include <cstdint>
#include <cstring>

namespace Vorngen {

constexpr int kFastSqrtEntries = 4096;
extern uint16_t FastSqrtTable[kFastSqrtEntries];
extern uint16_t FastInvSqrtTable[kFastSqrtEntries];

// Fills both tables; done once at start-up, harmless to call again.
void InitFastSqrtTables();

inline uint32_t FloatBits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}
inline float BitsFloat(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// Positive arguments; 0 gives 0.
inline float FastSqrt(float v) {
  const uint32_t b = FloatBits(v);
  if (b == 0) return 0.0f;
  const uint32_t e = ((b + 0x3F800000u) >> 1) & 0x7F800000u;
  return BitsFloat(e | (uint32_t(FastSqrtTable[(b >> 12) & 0xFFF]) << 7));
}

// Positive arguments.
inline float FastInvSqrt(float v) {
  const uint32_t b = FloatBits(v);
  const uint32_t e = (0x5F000000u - ((b >> 23) << 22)) & 0xFF800000u;
  return BitsFloat(e | (uint32_t(FastInvSqrtTable[(b >> 12) & 0xFFF]) << 7));
}

}  // namespace Vorngen
