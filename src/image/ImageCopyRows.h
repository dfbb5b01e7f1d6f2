// Vector steps of ConvertImage's 16 <-> 32-bit rows: R5G6B5, X1R5G5B5 and A1R5G5B5 to and from
// 32-bit pixels with blue, green and red bytes from the lowest and an optional alpha byte.
#pragma once

#include <cstdint>

#include "image/PixelFormat.h"

namespace Vorngen::imagecopy {

// How a direct-colour conversion treats alpha and the key; chosen once per call.
enum class AlphaRule { kMapAlpha, kNoAlpha, kKeyedOpaque, kOpaque };

// Converts the leading pixels of a row in whole vector steps and returns how many it did; the
// caller converts the rest one pixel at a time. The key is a raw source pixel value (kKeyedOpaque
// turns those pixels into 0); opaque is the destination's alpha mask.
using RowHead = int (*)(const uint8_t* source, uint8_t* destination, int count, uint32_t key,
                        uint32_t opaque);

// Forms of the vector steps.
enum class RowForm { kPlain, kSse2, kAvx2 };

// The steps for a pair of formats and a rule in one form; null for the plain form and for the
// pairs these steps do not cover.
RowHead FindRowHead(const CPixelFormat& destination, const CPixelFormat& source, AlphaRule rule,
                    RowForm form);
// The form the feature word allows: AVX2 with kCpuAvx2, else SSE2 with kCpuSse2, else plain.
RowForm ActiveRowForm();

}  // namespace Vorngen::imagecopy
