// The K6-3D family's numbers: the emulated 3DNow! reciprocal estimate, the exponent increment
// that scales by 2^31, 16-bit saturating lanes, the sub-span tables and the rounding scope.
#pragma once

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>

namespace Vorngen {

// Correct bits of the reciprocal estimate: |ReciprocalK63D(x) * x - 1| <= 2^-14.
constexpr int kK63DReciprocalBits = 14;

// The 3DNow! reciprocal estimate without its refinement step: 1/x rounded to 14 significant
// bits. A zero, denormal or non-finite divisor gives +infinity, which the truncating helper turns
// into 0x80000000 as the plain family's division by zero does.
inline float ReciprocalK63D(float x) {
  if (!std::isfinite(x) || std::fabs(x) < 1.17549435e-38f) return INFINITY;
  int exponent = 0;
  const double mantissa = std::frexp(1.0 / double{x}, &exponent);  // 0.5 <= |mantissa| < 1
  const double rounded = std::round(mantissa * (1 << kK63DReciprocalBits));
  return static_cast<float>(std::ldexp(rounded, exponent - kK63DReciprocalBits));
}

// x * 2^31 by adding 31 to the exponent field (0x0F800000 to the bits): exact for normal values
// below 2^97; zero becomes 2^-96, which truncates to 0.
inline float ScaleBy2Pow31K63D(float x) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(x) + 0x0F800000u);
}

// Signed 16-bit saturation and the saturating lane addition.
constexpr int16_t Saturate16(int32_t v) {
  return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}
constexpr int16_t AddSaturate16(int16_t a, uint16_t b) {
  return Saturate16(int32_t{a} + int32_t{static_cast<int16_t>(b)});
}

// SubSpanLength[i] = i and SubSpanReciprocal[i] = 1/i rounded to single precision (0 for i = 0);
// the perspective spans read entries 1 to 30.
struct SubSpanTablesK63D {
  float length[64];
  float reciprocal[64];
};
constexpr SubSpanTablesK63D MakeSubSpanTablesK63D() {
  SubSpanTablesK63D t{};
  for (int i = 0; i < 64; ++i) {
    t.length[i] = static_cast<float>(i);
    t.reciprocal[i] = i == 0 ? 0.0f : static_cast<float>(1.0 / i);
  }
  return t;
}
inline constexpr SubSpanTablesK63D kSubSpanK63D = MakeSubSpanTablesK63D();

// The family's arithmetic rounds to nearest, as 3DNow! does, whatever mode the caller left in
// force; the caller's mode is restored on leaving.
class RoundToNearestScope {
 public:
  RoundToNearestScope() : m_saved(std::fegetround()) {
    if (m_saved != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  }
  ~RoundToNearestScope() {
    if (m_saved != FE_TONEAREST) std::fesetround(m_saved);
  }
  RoundToNearestScope(const RoundToNearestScope&) = delete;
  RoundToNearestScope& operator=(const RoundToNearestScope&) = delete;

 private:
  int m_saved;
};

}  // namespace Vorngen
