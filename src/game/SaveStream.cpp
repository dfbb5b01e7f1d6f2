// Save byte streams over memory buffers and the int32 and name codecs.
#include "game/SaveStream.h"

#include <cstring>

#include "platform/DebugLog.h"

bool CBufferSaveWriter::Write(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  m_bytes.insert(m_bytes.end(), bytes, bytes + size);
  return true;
}

bool CBufferSaveReader::Read(void* data, size_t size) {
  if (size > Remaining()) return false;
  if (size != 0) std::memcpy(data, m_data + m_position, size);
  m_position += size;
  return true;
}

bool WriteUInt32(CSaveWriter& file, uint32_t value) {
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return file.Write(bytes, sizeof bytes);
}

bool WriteInt32(CSaveWriter& file, int32_t value) {
  return WriteUInt32(file, static_cast<uint32_t>(value));
}

bool ReadUInt32(CSaveReader& file, uint32_t& value) {
  uint8_t bytes[4];
  if (!file.Read(bytes, sizeof bytes)) return false;
  value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return true;
}

bool ReadInt32(CSaveReader& file, int32_t& value) {
  uint32_t raw;
  if (!ReadUInt32(file, raw)) return false;
  value = static_cast<int32_t>(raw);
  return true;
}

namespace {

bool CheckCount(const CSaveReader& file, uint64_t value, size_t minEntryBytes, const char* who,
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

bool ReadInt32Count(CSaveReader& file, size_t minEntryBytes, const char* who, size_t& count) {
  int32_t value;
  if (!ReadInt32(file, value)) return false;
  if (value < 0) {
    LogMessage("Erreur( %s ) : nombre d'entrees invalide (%d) !", who, value);
    return false;
  }
  return CheckCount(file, static_cast<uint64_t>(value), minEntryBytes, who, count);
}

bool ReadUInt32Count(CSaveReader& file, size_t minEntryBytes, const char* who, size_t& count) {
  uint32_t value;
  return ReadUInt32(file, value) && CheckCount(file, value, minEntryBytes, who, count);
}

bool WriteName(CSaveWriter& file, const std::string& name) {
  if (name.size() > kMaxSavedNameLength) {
    LogMessage("Erreur( WriteName ) : nom trop long pour la sauvegarde (%zu octets) : '%.32s...' !",
               name.size(), name.c_str());
    return false;
  }
  return WriteInt32(file, static_cast<int32_t>(name.size())) &&
         (name.empty() || file.Write(name.data(), name.size()));
}

bool ReadName(CSaveReader& file, std::string& name) {
  int32_t length;
  if (!ReadInt32(file, length)) return false;
  if (length < 0 || static_cast<size_t>(length) > kMaxSavedNameLength) {
    LogMessage("Erreur( ReadName ) : longueur de nom invalide (%d) !", length);
    return false;
  }
  char buffer[kMaxSavedNameLength];
  if (!file.Read(buffer, static_cast<size_t>(length))) return false;
  name.assign(buffer, strnlen(buffer, static_cast<size_t>(length)));
  return true;
}
