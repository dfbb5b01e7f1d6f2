// PNG files with their alpha, through libpng: pixels 0xAARRGGBB (native order), top row first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Largest width and height read.
constexpr int kPngMaxSide = 16384;

// Reads any PNG (every colour type and depth, converted); false with the reason in `error` when
// the file is missing, not a PNG, damaged or larger than kPngMaxSide on a side.
bool ReadPngArgb(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height,
                 std::string& error);
// Writes width x height pixels as an 8-bit RGBA PNG; false when it cannot be written.
bool WritePngArgb(const std::string& path, const uint32_t* pixels, int width, int height);

}  // namespace host
