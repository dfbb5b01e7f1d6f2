// XviD (MPEG-4) frames for fixtures, tools and benchmarks: pictures encoded by xvidcore at a fixed
// quantiser, each frame a complete "XV" payload (the first one with its VOL header).
#pragma once

#include <cstdint>
#include <vector>

namespace authoring {

class XvidClipEncoder {
 public:
  // Every frame a key frame when keyEvery is 1; quantiser 2 (best) to 31.
  XvidClipEncoder(int width, int height, int quantiser = 4, int keyEvery = 0);
  ~XvidClipEncoder();
  XvidClipEncoder(const XvidClipEncoder&) = delete;
  XvidClipEncoder& operator=(const XvidClipEncoder&) = delete;

  bool Valid() const { return m_handle != nullptr; }
  // One picture of width x height 0x00RRGGBB pixels; empty when the encoder fails.
  std::vector<uint8_t> Encode(const uint32_t* picture);

 private:
  void* m_handle = nullptr;
  int m_width, m_height, m_quantiser;
};

}  // namespace authoring
