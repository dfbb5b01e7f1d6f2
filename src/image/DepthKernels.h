// Depth-map kernels of the occlusion map: the min/max pyramid, clearing the map, and the 4 x 4
// minimum reduction of a 32-bit depth buffer, each in plain and SSE2 forms.
#pragma once

#include <cstdint>

#include "image/MipImage.h"

namespace Vorngen {

// Pyramid entry: bits 0-15 the largest depth of the base square it covers, bits 16-31 the
// complement of the smallest. Level k of L = log2(n) holds (n >> (k + 1))^2 entries row by row,
// all levels one after another from the start of level 0.
//
// The plain kernel compares unsigned, the MMX-style kernels signed: they agree for depths
// 0..32767. The SSE2 kernels need n to be a power of two of at least 16.
void DepthPyramidPlain(const uint16_t* base, uint32_t* pyramid, uint32_t levels, uint32_t n);
void DepthPyramidMMX(const uint16_t* base, uint32_t* pyramid, uint32_t levels, uint32_t n,
                     uint32_t baseBytes);
void DepthPyramidMMXExt(const uint16_t* base, uint32_t* pyramid, uint32_t levels, uint32_t n,
                        uint32_t baseBytes);

// Image forms: base n x n 16-bit values (one level, pitch n), pyramid n/2 x n/2 32-bit entries
// with log2(n) levels. Images that do not have that shape are left alone (logged).
void BuildPyramidPlain(CMipImage& base, CMipImage& pyramid, uint32_t n);
void BuildPyramidMMX(CMipImage& base, CMipImage& pyramid, uint32_t n);
void BuildPyramidMMXExt(CMipImage& base, CMipImage& pyramid, uint32_t n);
// Chooses by CpuFeatureFlags: MMX extensions, else MMX, else plain.
void BuildPyramid(CMipImage& base, CMipImage& pyramid, uint32_t n);

// Zeroes the n x n base values and nothing else: 16-byte or 8-byte streaming stores, or
// ClearImage. ClearDepthMap chooses by CpuFeatureFlags: SSE, else MMX extensions, else plain.
void ClearDepthMapSSE(CMipImage& base, uint32_t n);
void ClearDepthMapMMXExt(CMipImage& base, uint32_t n);
void ClearDepthMapPlain(CMipImage& base, uint32_t n);
void ClearDepthMap(CMipImage& base, uint32_t n);

// 4 x 4 minimum of the upper 16 bits of 32-bit depths (each saturated to 32767) into a square
// map of m x m values, m = destinationRowBytes / 2; the source must hold 4m rows of
// sourceRowBytes = 16m bytes. Strides are in bytes.
void DepthMin4x4Plain(const uint8_t* source, int sourceStride, int sourceRowBytes,
                      uint8_t* destination, int destinationStride, int destinationRowBytes);
void DepthMin4x4MMX(const uint8_t* source, int sourceStride, int sourceRowBytes,
                    uint8_t* destination, int destinationStride, int destinationRowBytes);
void DepthMin4x4MMXExt(const uint8_t* source, int sourceStride, int sourceRowBytes,
                       uint8_t* destination, int destinationStride, int destinationRowBytes);

}  // namespace Vorngen
