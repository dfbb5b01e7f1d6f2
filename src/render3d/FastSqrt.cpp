// The two lookup tables of the fast square root, filled during static initialisation.
#include "render3d/FastSqrt.h"

#include <cmath>

namespace Vorngen {

uint16_t FastSqrtTable[kFastSqrtEntries];
uint16_t FastInvSqrtTable[kFastSqrtEntries];

void InitFastSqrtTables() {
  for (uint32_t i = 0; i < kFastSqrtEntries; ++i) {
    const uint32_t bits = i < 2048 ? (0x40000000u | (i << 12)) : (0x3F800000u | ((i - 2048) << 12));
    const float value = BitsFloat(bits);
    const float root = std::sqrt(value);
    FastSqrtTable[i] = uint16_t((FloatBits(root) >> 7) & 0xFFFF);
    FastInvSqrtTable[i] = uint16_t((FloatBits(1.0f / root) >> 7) & 0xFFFF);
  }
  // 1.0 would need the exponent of the next binade: read it as 0.99999237 instead.
  FastInvSqrtTable[2048] = 0xFFFF;
}

namespace {
struct FastSqrtInit {
  FastSqrtInit() { InitFastSqrtTables(); }
} s_fastSqrtInit;
}  // namespace

}  // namespace Vorngen
