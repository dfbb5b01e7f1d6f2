// The game's save record codecs: unsigned integers, bounded entry counts and names.
#include "game/SaveStream.h"

#include <cstring>

#include "platform/DebugLog.h"

namespace Vorngen {

// The cast to signed keeps all 32 bits: 4294967295 is written as -1, and ReadSaveUInt32 casts it
// back to 4294967295.
bool WriteSaveUInt32(CSaveOutput& file, uint32_t value) {
  return WriteSaveInt32(file, static_cast<int32_t>(value));
}

bool ReadSaveUInt32(CSaveInput& file, uint32_t& value) {
  int32_t raw;
  if (!ReadSaveInt32(file, raw)) return false;
  value = static_cast<uint32_t>(raw);
  return true;
}

namespace {

// Divides the bytes left instead of multiplying the count, so a huge count cannot overflow the
// test. With 10 bytes left and entries of 4 bytes, a count of 2 passes and 3 is refused.
// minEntryBytes must not be 0, and count is written only on success.
bool CheckCount(const CSaveInput& file, uint64_t value, size_t minEntryBytes, const char* who,
                size_t& count) {
  if (value > file.Remaining() / minEntryBytes) {
    LogMessage("Erreur( %s ) : nombre d'entrees invalide (%llu) !", who,
               static_cast<unsigned long long>(value));
    return false;
  }
  count = static_cast<size_t>(value);
  return true;
}

}  // namespace

bool ReadInt32Count(CSaveInput& file, size_t minEntryBytes, const char* who, size_t& count) {
  int32_t value;
  if (!ReadSaveInt32(file, value)) return false;
  // Tested before the cast below, which would turn -1 into a huge unsigned number and log that
  // instead of the value read.
  if (value < 0) {
    LogMessage("Erreur( %s ) : nombre d'entrees invalide (%d) !", who, value);
    return false;
  }
  return CheckCount(file, static_cast<uint64_t>(value), minEntryBytes, who, count);
}

bool ReadUInt32Count(CSaveInput& file, size_t minEntryBytes, const char* who, size_t& count) {
  uint32_t value;
  return ReadSaveUInt32(file, value) && CheckCount(file, value, minEntryBytes, who, count);
}

bool WriteName(CSaveOutput& file, const std::string& name) {
  if (name.size() > kMaxSavedNameLength) {
    LogMessage("Erreur( WriteName ) : nom trop long pour la sauvegarde (%zu octets) : '%.32s...' !",
               name.size(), name.c_str());
    return false;
  }
  return WriteSaveText(file, name, kMaxSavedNameLength);
}

bool ReadName(CSaveInput& file, std::string& name) {
  std::string read;
  if (!ReadSaveText(file, read, "nom", kMaxSavedNameLength)) return false;
  // The text went into a local first, so a failed read leaves name as it was. strnlen stops at the
  // first zero byte and never looks past the length read.
  name.assign(read.c_str(), strnlen(read.c_str(), read.size()));
  return true;
}

}  // namespace Vorngen
