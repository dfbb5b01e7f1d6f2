// The input files of the tools: a path that names a folder, or that cannot be opened or read, is
// refused with "TOOL: PATH: REASON" on standard error ("is a folder", or the system's reason).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr size_t kMaxInputBytes = size_t{1} << 30;

// Whether the path names a file that opens for reading, for a tool that hands the path on.
bool CheckInputFile(const char* tool, const std::string& path);

// The whole file; a file larger than maxBytes is refused too.
bool ReadInputFile(const char* tool, const std::string& path, std::string& bytes,
                   size_t maxBytes = kMaxInputBytes);
bool ReadInputFile(const char* tool, const std::string& path, std::vector<uint8_t>& bytes,
                   size_t maxBytes = kMaxInputBytes);

}  // namespace tools
