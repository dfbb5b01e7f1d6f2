// The vector forms of the "IX" inverse transform, both bit-identical to the line-by-line one,
// and the AVX2 form of the colour output, bit-identical to the SSE2 one.
#pragma once

#include <cstdint>

namespace Vorngen::ixdct {

// Both passes over a whole 8x8 block (natural order): rows then columns when rowsFirst, else
// columns then rows; lines of the first pass past `last` keep their values.
void TransformSse2(int32_t* block, bool rowsFirst, int last);
void TransformAvx2(int32_t* block, bool rowsFirst, int last);

// The three transformed blocks (natural order) to eight rows of pixels `pitch` pixels apart, at
// 32 (B,G,R,0 bytes), 16 (R5G6B5) or 15 (R5G5B5) bits.
template <int Depth>
void StoreBlockAvx2(const int32_t* luminance, const int32_t* blue, const int32_t* red,
                    void* destination, int pitch);

}  // namespace Vorngen::ixdct
