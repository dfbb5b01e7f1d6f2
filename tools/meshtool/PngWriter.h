// Minimal PNG writer over zlib: 8-bit RGB, one IDAT chunk, no filtering.
#pragma once

#include <cstdint>
#include <string>

namespace meshtool {

// The file bytes of a width x height image given as 0xAARRGGBB pixels row by row (alpha is
// dropped); empty when zlib fails.
std::string EncodePng(const uint32_t* pixels, uint32_t width, uint32_t height);

}  // namespace meshtool
