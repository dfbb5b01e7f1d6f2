// The vector forms of the "IX" inverse transform, both bit-identical to the line-by-line one.
#pragma once

#include <cstdint>

namespace Vorngen::ixdct {

// Both passes over a whole 8x8 block (natural order): rows then columns when rowsFirst, else
// columns then rows; lines of the first pass past `last` keep their values.
void TransformSse2(int32_t* block, bool rowsFirst, int last);
void TransformAvx2(int32_t* block, bool rowsFirst, int last);

}  // namespace Vorngen::ixdct
