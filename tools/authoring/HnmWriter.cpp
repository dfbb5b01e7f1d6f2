// Fixture writer of HNM movie files.
#include "authoring/HnmWriter.h"

#include <algorithm>
#include <cmath>

#include "host/ByteReader.h"

namespace authoring {
namespace {

// Lays a movie description out as bytes: a 64-byte header, then for each frame a size word and its
// chunks, numbers stored low byte first. For sound, HnmSoundBlockSize gives the bytes per frame
// and AddHnmSound spreads the stream over frames already present, so it has to run before
// BuildHnm.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  Put16(out, at, v & 0xFFFF);
  Put16(out, at + 2, v >> 16);
}

constexpr size_t kApcHeader = 32;
constexpr size_t kLeadBlocks = 32;

}  // namespace

std::vector<uint8_t> BuildHnm(const HnmMovieSpec& movie) {
  std::vector<uint8_t> out(64, 0);
  out[4] = movie.jpegRgb;
  out[5] = movie.trackCount;
  out[6] = movie.hasSound;
  Put16(out, 8, movie.width);
  Put16(out, 10, movie.height);
  Put16(out, 16,
        movie.frameCount >= 0 ? static_cast<uint32_t>(movie.frameCount)
                              : static_cast<uint32_t>(movie.frames.size()));
  Put16(out, 24, movie.rateDivisor);
  for (const HnmFrameSpec& frame : movie.frames) {
    const size_t start = out.size();
    out.resize(start + 4);
    for (const HnmChunkSpec& c : frame.chunks) {
      // The stored length n counts the 8-byte chunk header but not the padding: a payload of 5
      // gives n = 13, r = 16 and 3 zero bytes.
      const size_t n = 8 + c.payload.size(), r = (n + 3) & ~size_t{3};
      const size_t at = out.size();
      out.resize(at + r, 0);
      Put32(out, at, static_cast<uint32_t>(n));
      for (size_t i = 0; i < 2 && i < c.tag.size(); ++i) out[at + 4 + i] = c.tag[i];
      out[at + 6] = c.instance;
      out[at + 7] = static_cast<uint8_t>(c.paddingByte >= 0 ? c.paddingByte : r - n);
      std::copy(c.payload.begin(), c.payload.end(), out.begin() + static_cast<long>(at + 8));
    }
    // Filled in last because the size, which includes this word and the padding, is known only
    // now.
    Put32(out, start, static_cast<uint32_t>(out.size() - start) & 0xFFFFFF);
  }
  return out;
}

size_t HnmSoundBlockSize(const std::vector<uint8_t>& apc, uint16_t rateDivisor) {
  if (apc.size() < kApcHeader) return 0;
  // The divisor is a frame's duration in 200ths of a second, so 8 gives 25 frames a second; 0
  // falls back to 15.
  const double fps = rateDivisor ? 200.0 / rateDivisor : 15.0;
  const uint32_t rate = host::Le32(apc.data() + 16);
  const int channels = (host::Le32(apc.data() + 28) & 1) ? 2 : 1;
  // 11025 Hz mono at 25 frames a second is 220.5 bytes, stored as 221.
  return static_cast<size_t>(std::ceil(rate * channels / (2.0 * fps)));
}

void AddHnmSound(HnmMovieSpec& movie, const std::vector<uint8_t>& apc, size_t blockSize,
                 uint8_t instance, const std::string& tag) {
  if (apc.size() < kApcHeader || blockSize == 0 || movie.frames.empty()) return;
  movie.hasSound = 1;
  const size_t data = apc.size() - kApcHeader;
  // Bytes [from, from + count) of the data, padded with zeros.
  auto slice = [&](size_t from, size_t count, std::vector<uint8_t>& to) {
    for (size_t i = 0; i < count; ++i)
      to.push_back(from + i < data ? apc[kApcHeader + from + i] : 0);
  };
  HnmChunkSpec first{tag, instance, {}, -1};
  first.payload.assign(apc.begin(), apc.begin() + kApcHeader);
  slice(0, kLeadBlocks * blockSize, first.payload);
  movie.frames[0].chunks.push_back(first);
  for (size_t f = 1; f < movie.frames.size(); ++f) {
    // Frame 0 took blocks 0 to 31, so frame 1 starts at block 32, byte 7072 for blocks of 221.
    const size_t from = (kLeadBlocks + f - 1) * blockSize;
    if (from >= data) break;
    HnmChunkSpec block{tag, instance, {}, -1};
    slice(from, blockSize, block.payload);
    movie.frames[f].chunks.push_back(block);
  }
}

}  // namespace authoring
