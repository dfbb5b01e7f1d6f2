// The JP6 header's byte layout and the alpha run coding.
#include "panorama/Jp6Format.h"

#include <cstring>

namespace Vorngen {
namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}
uint32_t Get16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

}  // namespace

void SerializeJp6Header(const JP6Header& h, uint8_t out[kJp6HeaderSize]) {
  std::memcpy(out, h.magic, 4);
  Put32(out + 4, h.format);
  Put16(out + 8, h.faceWidth);
  Put16(out + 10, h.faceHeight);
  out[12] = h.bits;
  out[13] = h.faceCount;
  for (int i = 0; i < kJp6FaceCount; ++i) {
    uint8_t* e = out + 14 + 16 * i;
    Put32(e, h.entries[i].first);
    Put32(e + 4, h.entries[i].offset);
    Put32(e + 8, h.entries[i].size);
    Put32(e + 12, h.entries[i].flags);
  }
}

JP6Header ParseJp6Header(const uint8_t in[kJp6HeaderSize]) {
  JP6Header h;
  std::memcpy(h.magic, in, 4);
  h.format = Get32(in + 4);
  h.faceWidth = static_cast<uint16_t>(Get16(in + 8));
  h.faceHeight = static_cast<uint16_t>(Get16(in + 10));
  h.bits = in[12];
  h.faceCount = in[13];
  for (int i = 0; i < kJp6FaceCount; ++i) {
    const uint8_t* e = in + 14 + 16 * i;
    h.entries[i] = {Get32(e), Get32(e + 4), Get32(e + 8), Get32(e + 12)};
  }
  return h;
}

bool HasJp6Magic(const uint8_t* bytes) { return std::memcmp(bytes, "JP6", 3) == 0; }

std::vector<uint8_t> EncodeAlphaRuns(const uint8_t* alpha, size_t count) {
  std::vector<uint8_t> runs;
  for (size_t i = 0; i < count;) {
    size_t n = 1;
    while (i + n < count && n < 256 && alpha[i + n] == alpha[i]) ++n;
    runs.push_back(static_cast<uint8_t>(n - 1));
    runs.push_back(alpha[i]);
    i += n;
  }
  return runs;
}

}  // namespace Vorngen
