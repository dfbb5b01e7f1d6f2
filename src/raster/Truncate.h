// The rasteriser's float-to-integer conversions: truncation toward zero, as a 32-bit or a
// 64-bit integer store makes it.
#pragma once

#include <cstdint>

namespace Vorngen {

// Truncates toward zero; NaN, infinities and values whose integer part lies outside the signed
// 32-bit range give 0x80000000, as the processor's 32-bit store does. Never a plain cast: an
// out-of-range cast is undefined.
constexpr int32_t TruncToInt(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Truncates toward zero and keeps the low 32 bits of the 64-bit integer part, as the
// processor's 64-bit store does (coordinates that wrap past 2^31); NaN, infinities and values
// outside the 64-bit range give 0x80000000.
constexpr int32_t TruncLow32(double value) {
  if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0)) return INT32_MIN;
  const int64_t whole = static_cast<int64_t>(value);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

// The 32-bit store's conversion, read as an unsigned 32-bit value (depths, texture words).
constexpr uint32_t TruncToU32(double value) { return static_cast<uint32_t>(TruncToInt(value)); }

}  // namespace Vorngen
