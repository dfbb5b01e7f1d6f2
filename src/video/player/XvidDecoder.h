// One xvidcore decoder: pictures of an expected size decoded into caller rows of 32, 16 or 15
// bits; a stream whose size differs from the expected one is refused before anything is written,
// and so is every frame after it until a VOL of the expected size comes. xvidcore reads a few
// bytes past the data it decodes: each frame goes to it from a copy followed by zeroed padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vorngen {

class CXvidDecoder {
 public:
  // The zeroed bytes the library may read past a frame's data.
  static constexpr size_t kInputPadding = 64;

  CXvidDecoder() = default;
  ~CXvidDecoder();
  CXvidDecoder(const CXvidDecoder&) = delete;
  CXvidDecoder& operator=(const CXvidDecoder&) = delete;

  // Makes the decoder (the library is initialised once per process); false when it cannot.
  bool Create(int width, int height);
  bool IsCreated() const { return m_handle != nullptr; }
  // Decodes one frame's data into width x height pixels of `depth` bits (32: B,G,R,A bytes;
  // 16: R5G6B5; 15: R5G5B5) pitchBytes apart. False (logged) for a stream the library refuses,
  // a size other than the expected one, data before a VOL of that size, or data that gives no
  // picture.
  bool Decode(const uint8_t* data, size_t size, int depth, void* destination, int pitchBytes);

 private:
  void* m_handle = nullptr;
  int m_width = 0;
  int m_height = 0;
  bool m_sized = false;           // a VOL of the expected size has been decoded
  std::vector<uint8_t> m_padded;  // the frame being decoded, then kInputPadding zeroes
};

}  // namespace Vorngen
