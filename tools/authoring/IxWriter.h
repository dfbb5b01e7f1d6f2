// Writer of "IX" frame payloads: the mode bits, copy words, motion indices and coefficient
// nibbles as the frame decoder reads them, and the 24-byte header that points at them.
#pragma once

#include <cstdint>
#include <vector>

namespace authoring {

class IxStreamWriter {
 public:
  // Mode bits, the highest of `count` first (32-bit words filled from bit 31 down).
  void Bits(uint32_t value, int count);
  void CopyWord(uint16_t word);
  // 12-bit motion indices, two to three bytes.
  void MotionIndex(int index);
  // One coefficient nibble as it stands (low nibble of a byte first).
  void Nibble(int value);
  // One component block: values[p] is the coded value at zig-zag position p (values[0] in
  // -128..127, the others clamped to it), written with the codes 0, 1, 2-7, 11-13, 14 and 15.
  void Component(const int values[64]);

  // The payload: frameWord (negative: key frame; its absolute value is the quality), the five
  // stream offsets, then the streams in the order mode bits, copy words, motion indices,
  // coefficients. An unfinished mode word and motion pair are written out.
  std::vector<uint8_t> Finish(int32_t frameWord) const;

 private:
  std::vector<uint32_t> m_modeWords;
  int m_modeBits = 32;  // bits left in the last word
  std::vector<uint8_t> m_copyWords;
  std::vector<int> m_motion;
  std::vector<uint8_t> m_nibbles;
};

}  // namespace authoring
