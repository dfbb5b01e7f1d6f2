// PNG files of 32-bit pixels (0x00RRGGBB in native order, alpha ignored), through cairo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Writes width x height pixels, rows pitchBytes apart; false when the file cannot be written.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height,
              int pitchBytes);
// Reads a PNG into rows of width pixels (0x00RRGGBB); false when it cannot be read
// (missing, not a PNG, damaged).
bool ReadPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height);

}  // namespace host
