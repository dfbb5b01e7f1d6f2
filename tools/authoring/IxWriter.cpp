// Writer of "IX" frame payloads.
#include "authoring/IxWriter.h"

#include <algorithm>

namespace authoring {

// Gathers mode bits, copy words, motion indices and nibbles in separate streams, which Finish
// joins behind a header of offsets. Calls for different streams may interleave freely, but within
// one stream the order of calls is the order in the payload. Component turns a block of
// coefficients into nibbles.
void IxStreamWriter::Bits(uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) {
    // A full count of 32 means no word is open; a new one is added only when a bit arrives, so no
    // empty word trails the stream.
    if (m_modeBits == 32) m_modeWords.push_back(0);
    --m_modeBits;
    m_modeWords.back() |= ((value >> i) & 1u) << m_modeBits;
    if (m_modeBits == 0) m_modeBits = 32;
  }
}

void IxStreamWriter::CopyWord(uint16_t word) {
  m_copyWords.push_back(static_cast<uint8_t>(word));
  m_copyWords.push_back(static_cast<uint8_t>(word >> 8));
}

void IxStreamWriter::MotionIndex(int index) { m_motion.push_back(index & 4095); }

void IxStreamWriter::Nibble(int value) { m_nibbles.push_back(static_cast<uint8_t>(value & 15)); }

void IxStreamWriter::Component(const int values[64]) {
  auto clampValue = [](int v) { return std::clamp(v, -128, 127); };
  auto explicitValue = [&](int v) {
    const uint8_t b = static_cast<uint8_t>(static_cast<int8_t>(clampValue(v)));
    Nibble(b >> 4);
    Nibble(b & 15);
  };
  // Zero has no nibble form: 1 to 8 become 0 to 7, and -8 to -1 become 8 to 15.
  auto isNibbleValue = [](int v) { return v != 0 && v >= -8 && v <= 8; };
  explicitValue(values[0]);
  int pos = 1;
  while (true) {
    int next = pos;
    while (next < 64 && values[next] == 0) ++next;
    if (next == 64) {
      Nibble(0);
      return;
    }
    int zeros = next - pos;
    const int v = clampValue(values[next]);
    // Zeros and value share one nibble here: two zeros, then -1, give 2 * 2 + 1 = 5. Without a
    // zero before it the result would be 0 or 1, which are other codes.
    if ((v == 1 || v == -1) && zeros >= 1 && zeros <= 3) {
      Nibble(2 * zeros + (v < 0));
      pos = next + 1;
    } else {
      // Code 1 skips five zeros and code 14 one, so seven zeros become 1, 14, 14.
      for (; zeros >= 5; zeros -= 5) Nibble(1);
      for (; zeros > 0; --zeros) Nibble(14);
      // up to three nibble values in a row, else one explicit value
      int run = 0;
      while (run < 3 && next + run < 64 && isNibbleValue(values[next + run])) ++run;
      if (run == 0) {
        Nibble(15);
        explicitValue(v);
        run = 1;
      } else {
        // Codes 11 to 13 announce one to three values: 3, -2 is written as 12, 2, 14.
        Nibble(10 + run);
        for (int k = 0; k < run; ++k) {
          const int w = values[next + k];
          Nibble(w > 0 ? w - 1 : w + 16);
        }
      }
      pos = next + run;
    }
    if (pos == 64) return;  // the component ends without a code 0
  }
}

std::vector<uint8_t> IxStreamWriter::Finish(int32_t frameWord) const {
  std::vector<uint8_t> out(24, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, static_cast<uint32_t>(frameWord));
  // Each offset is the payload's size just before its stream is appended; the fifth marks the end.
  put32(4, static_cast<uint32_t>(out.size()));
  for (uint32_t w : m_modeWords)
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  put32(8, static_cast<uint32_t>(out.size()));
  out.insert(out.end(), m_copyWords.begin(), m_copyWords.end());
  put32(12, static_cast<uint32_t>(out.size()));
  for (size_t i = 0; i < m_motion.size(); i += 2) {
    // Two 12-bit indices share three bytes: 0x123 and 0x456 give 23 61 45 in hex. An odd last
    // index is paired with 0.
    const int a = m_motion[i], b = i + 1 < m_motion.size() ? m_motion[i + 1] : 0;
    out.push_back(static_cast<uint8_t>(a));
    out.push_back(static_cast<uint8_t>((a >> 8) | (b & 15) << 4));
    out.push_back(static_cast<uint8_t>(b >> 4));
  }
  put32(16, static_cast<uint32_t>(out.size()));
  for (size_t i = 0; i < m_nibbles.size(); i += 2)
    out.push_back(static_cast<uint8_t>(m_nibbles[i] |
                                       (i + 1 < m_nibbles.size() ? m_nibbles[i + 1] : 0) << 4));
  put32(20, static_cast<uint32_t>(out.size()));
  return out;
}

}  // namespace authoring
