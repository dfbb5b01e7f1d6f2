// Byte streams that game save records are written to and read from, with their int32 and name
// codecs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Destination of save records. Write either stores all bytes or fails.
class CSaveWriter {
 public:
  virtual ~CSaveWriter() = default;
  virtual bool Write(const void* data, size_t size) = 0;
};

// Source of save records. Read either fills all bytes or fails; Remaining bounds every count read.
class CSaveReader {
 public:
  virtual ~CSaveReader() = default;
  virtual bool Read(void* data, size_t size) = 0;
  virtual size_t Remaining() const = 0;
};

// Appends to a byte vector it owns.
class CBufferSaveWriter : public CSaveWriter {
 public:
  bool Write(const void* data, size_t size) override;
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// Reads from a borrowed byte range; fails without moving when a read would pass the end.
class CBufferSaveReader : public CSaveReader {
 public:
  CBufferSaveReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  explicit CBufferSaveReader(const std::vector<uint8_t>& bytes)
      : CBufferSaveReader(bytes.data(), bytes.size()) {}
  bool Read(void* data, size_t size) override;
  size_t Remaining() const override { return m_size - m_position; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
};

// Longest name a save record holds.
constexpr size_t kMaxSavedNameLength = 255;

// Little-endian 32-bit integers.
bool WriteInt32(CSaveWriter& file, int32_t value);
bool WriteUInt32(CSaveWriter& file, uint32_t value);
bool ReadInt32(CSaveReader& file, int32_t& value);
bool ReadUInt32(CSaveReader& file, uint32_t& value);

// Entry counts: an int32 (negative refused) or a uint32, refused with a logged error naming `who`
// when the remaining bytes cannot hold that many entries of at least `minEntryBytes` each.
bool ReadInt32Count(CSaveReader& file, size_t minEntryBytes, const char* who, size_t& count);
bool ReadUInt32Count(CSaveReader& file, size_t minEntryBytes, const char* who, size_t& count);

// A name: int32 length (0..255), then the bytes without terminator. Writing a longer name fails
// and logs; reading refuses a length outside 0..255 with a logged error and keeps the bytes up to
// the first zero byte.
bool WriteName(CSaveWriter& file, const std::string& name);
bool ReadName(CSaveReader& file, std::string& name);
