// Little-endian fields of outside data: loads from bytes the caller has bounded, and a reader
// over a byte span whose every read is bounded by the span.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Reads a borrowed span from its start. A read that runs past the end reads nothing, returns 0
// (or false, or null), leaves the position where it was and sets the failed flag, which then
// sticks: every later read fails too, so a run of reads can be checked once at its end.
class CByteReader {
 public:
  CByteReader() = default;
  CByteReader(const void* data, size_t size)
      : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

  uint8_t U8() {
    const uint8_t* p = Take(1);
    return p ? p[0] : 0;
  }
  uint16_t U16() {
    const uint8_t* p = Take(2);
    return p ? Le16(p) : 0;
  }
  uint32_t U32() {
    const uint8_t* p = Take(4);
    return p ? Le32(p) : 0;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() { return std::bit_cast<float>(U32()); }

  // The next n bytes in the span, moving past them; null when fewer remain.
  const uint8_t* Take(size_t n) {
    if (m_failed || n > m_size - m_at) {
      m_failed = true;
      return nullptr;
    }
    const uint8_t* p = m_data + m_at;
    m_at += n;
    return p;
  }
  // Copies the next n bytes; when fewer remain, zeroes the n bytes of out instead.
  bool Bytes(void* out, size_t n) {
    const uint8_t* p = Take(n);
    if (n == 0) return p != nullptr;
    if (p)
      std::memcpy(out, p, n);
    else
      std::memset(out, 0, n);
    return p != nullptr;
  }
  bool Skip(size_t n) { return Take(n) != nullptr; }
  // Moves to an offset from the start of the span; the end itself is a valid position.
  bool Seek(size_t position) {
    if (m_failed || position > m_size) {
      m_failed = true;
      return false;
    }
    m_at = position;
    return true;
  }

  const uint8_t* Data() const { return m_data; }
  size_t Size() const { return m_size; }
  size_t Position() const { return m_at; }
  size_t Remaining() const { return m_size - m_at; }
  bool Failed() const { return m_failed; }

 private:
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_at = 0;
  bool m_failed = false;
};

}  // namespace host
