// The game's save record codecs on the core's save streams: unsigned integers, entry counts
// bounded by the bytes left, and names of at most 255 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/save/SaveFile.h"

namespace Vorngen {

// Longest name a save record holds.
constexpr size_t kMaxSavedNameLength = kMaxSaveTextLength;

// Little-endian 32-bit unsigned integers, as the core's int32 codec stores them.
bool WriteSaveUInt32(CSaveOutput& file, uint32_t value);
bool ReadSaveUInt32(CSaveInput& file, uint32_t& value);

// Entry counts: an int32 (negative refused) or a uint32, refused with a logged error naming `who`
// when the remaining bytes cannot hold that many entries of at least `minEntryBytes` each.
bool ReadInt32Count(CSaveInput& file, size_t minEntryBytes, const char* who, size_t& count);
bool ReadUInt32Count(CSaveInput& file, size_t minEntryBytes, const char* who, size_t& count);

// A name: int32 length (0..255), then the bytes without terminator. Writing a longer name fails
// and logs; reading refuses a length outside 0..255 with a logged error and keeps the bytes up to
// the first zero byte.
bool WriteName(CSaveOutput& file, const std::string& name);
bool ReadName(CSaveInput& file, std::string& name);

}  // namespace Vorngen
