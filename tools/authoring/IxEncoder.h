// A simple "IX" frame encoder for fixtures, tools and benchmarks: per 8x8 block it takes a
// same-position copy, a motion copy, an oriented copy or a transform-coded block, whichever
// first comes close enough to the picture. Valid and deterministic, not tuned.
#pragma once

#include <cstdint>
#include <vector>

#include "video/MovieFrameDecoder.h"

namespace authoring {

// Encodes a picture of width x height 0x00RRGGBB pixels (multiples of 8, width <= 1024). With
// no reference it is a key frame (transform-coded blocks, and copies of identical blocks to the
// left or above); with one (the previous picture as decoded at 32 bits) a delta frame.
std::vector<uint8_t> EncodeIxFrame(const uint32_t* picture, int width, int height,
                                   const uint32_t* reference, int quality);

// Encodes a clip: the first picture as a key frame, every later one as a delta frame against
// the previous one as the decoder gives it back.
class IxClipEncoder {
 public:
  IxClipEncoder(int width, int height, int quality);
  // False when the size is refused by the decoder's set-up.
  bool Valid() const { return m_valid; }
  std::vector<uint8_t> Encode(const uint32_t* picture);
  // The last picture as decoded at 32 bits.
  const std::vector<uint32_t>& Decoded() const { return m_decoded; }

 private:
  int m_width, m_height, m_quality;
  bool m_valid;
  bool m_first = true;
  Vorngen::MovieFrameDecoder m_decoder;
  std::vector<uint32_t> m_decoded, m_previous;
};

// Peak signal-to-noise ratio of two 0x00RRGGBB pictures over the three channels, in dB
// (a large value for equal pictures).
double PicturePsnr(const uint32_t* a, const uint32_t* b, size_t pixels);

}  // namespace authoring
