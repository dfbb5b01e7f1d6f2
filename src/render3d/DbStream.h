// Typed little-endian reads and writes of the ".db" format; every read is bounds-checked.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "host/ByteReader.h"
#include "render3d/Geometry.h"
#include "render3d/Quaternion.h"

namespace Vorngen {

static_assert(std::endian::native == std::endian::little, "the .db layout is little-endian");
static_assert(sizeof(C3DVector) == 12 && sizeof(CQuaternion) == 16 && sizeof(C3DPlane) == 16);

// Reads from the current position of a stream. A read that the stream cannot deliver, or a
// count larger than the bytes left, logs the reason and throws CException.
class DbStreamReader {
 public:
  explicit DbStreamReader(std::istream& in);

  uint8_t U8() { return Pod<uint8_t>(); }
  int8_t I8() { return Pod<int8_t>(); }
  uint16_t U16() {
    uint8_t b[2];
    Read(b, sizeof b);
    return host::Le16(b);
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    uint8_t b[4];
    Read(b, sizeof b);
    return host::Le32(b);
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() { return std::bit_cast<float>(U32()); }
  uint64_t Value8() { return Pod<uint64_t>(); }
  C3DVector Vector() { return Pod<C3DVector>(); }
  CQuaternion Quaternion() { return Pod<CQuaternion>(); }
  C3DPlane Plane() { return Pod<C3DPlane>(); }
  void Value36(uint32_t words[9]) { Read(words, 36); }
  std::string Text();
  COrientedBox OrientedBox();
  CAxisBox AxisBox();
  void HeaderWord() { Skip(4); }
  void Skip(uint64_t bytes);

  // A u32 count, then count fixed-size elements read as one block.
  template <class T>
  void List(std::vector<T>& out) {
    static_assert(std::is_trivially_copyable_v<T>);
    const uint32_t count = U32();
    ReadBlock(out, count);
  }
  template <class T>
  void SkipList() {
    const uint32_t count = U32();
    if (count > Remaining() / sizeof(T)) Fail("liste tronquée");
    Skip(uint64_t(count) * sizeof(T));
  }
  void TextList(std::vector<std::string>& out);
  // A u32 count checked against the bytes left for elements of at least minSize bytes.
  uint32_t Count(size_t minSize);

  uint64_t Remaining() const { return m_remaining; }
  [[noreturn]] void Fail(const char* what);

 private:
  template <class T>
  T Pod() {
    T v;
    Read(&v, sizeof v);
    return v;
  }
  template <class T>
  void ReadBlock(std::vector<T>& out, uint32_t count) {
    if (m_sizeKnown) {
      if (count > m_remaining / sizeof(T)) Fail("liste plus longue que le fichier");
      out.resize(count);
      if (count) Read(out.data(), size_t(count) * sizeof(T));
      return;
    }
    // Unknown size: grow by chunks so a false count cannot allocate much before it fails.
    out.clear();
    constexpr uint32_t kChunk = 65536;
    for (uint32_t done = 0; done < count;) {
      const uint32_t n = count - done < kChunk ? count - done : kChunk;
      out.resize(size_t(done) + n);
      Read(out.data() + done, size_t(n) * sizeof(T));
      done += n;
    }
  }
  void Read(void* dst, size_t bytes);

  std::istream& m_in;
  uint64_t m_remaining = 0;
  bool m_sizeKnown = false;
};

class DbStreamWriter {
 public:
  explicit DbStreamWriter(std::ostream& out) : m_out(out) {}

  void U8(uint8_t v) { Pod(v); }
  void I8(int8_t v) { Pod(v); }
  void U16(uint16_t v) { Pod(v); }
  void I16(int16_t v) { Pod(v); }
  void U32(uint32_t v) { Pod(v); }
  void I32(int32_t v) { Pod(v); }
  void F32(float v) { Pod(v); }
  void Value8(uint64_t v) { Pod(v); }
  void Vector(const C3DVector& v) { Pod(v); }
  void Quaternion(const CQuaternion& q) { Pod(q); }
  void Plane(const C3DPlane& p) { Pod(p); }
  void Value36(const uint32_t words[9]) { Write(words, 36); }
  // The characters and one NUL byte.
  void Text(const std::string& s);
  void OrientedBox(const COrientedBox& b);
  void AxisBox(const CAxisBox& b);
  void HeaderWord(uint32_t v = 255) { U32(v); }

  template <class T>
  void List(const std::vector<T>& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    U32(uint32_t(v.size()));
    if (!v.empty()) Write(v.data(), v.size() * sizeof(T));
  }
  void TextList(const std::vector<std::string>& v);
  void Write(const void* src, size_t bytes);

 private:
  template <class T>
  void Pod(const T& v) {
    Write(&v, sizeof v);
  }
  std::ostream& m_out;
};

}  // namespace Vorngen
