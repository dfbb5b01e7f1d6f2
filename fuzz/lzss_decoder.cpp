// Fuzz harness: the LZSS decoder, one-shot and streaming (small pieces, seeks), on any bytes.
// fuzz-libs: core
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/files/Lzss.h"
#include "driver/FuzzSeeds.h"

using namespace Vorngen;

namespace {

constexpr int kMaxOutput = 1 << 20;

// Plays a file in memory for the codec's callbacks. The position never exceeds the size, which
// keeps the subtraction in Fill from wrapping.
struct Source {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t buffer[64];
  // Hands out at most 64 bytes at a time, whatever count asks for: 100 bytes of input come as 64,
  // then 36, then 0 at the end. The returned buffer is overwritten by the next call.
  static uint8_t* Fill(int count, void* user, int* done) {
    auto* s = static_cast<Source*>(user);
    size_t n = std::min({static_cast<size_t>(count), sizeof s->buffer, s->size - s->at});
    if (n) std::memcpy(s->buffer, s->data + s->at, n);
    s->at += n;
    *done = static_cast<int>(n);
    return s->buffer;
  }
  // Clamps to the end of the data; a negative position becomes a huge size_t and lands there too.
  static bool Seek(int position, void* user) {
    auto* s = static_cast<Source*>(user);
    s->at = std::min(static_cast<size_t>(position), s->size);
    return true;
  }
};

std::vector<uint8_t> Compressed(const std::vector<uint8_t>& in) {
  CLzssStream codec;
  codec.Init(kLzssCheckValue);
  std::vector<uint8_t> out(LzssCompressBound(in.size()));
  int n = LzssCompress(codec, in.data(), out.data(), static_cast<int>(in.size()), out.size());
  if (n < 0) std::abort();
  out.resize(static_cast<size_t>(n));
  return out;
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  std::vector<uint8_t> text;
  // The nine-letter phrase moves up one letter every 97 bytes, so long matches are broken now and
  // then: byte 97 is 'b' + 1, 'c'.
  for (int i = 0; i < 600; ++i) text.push_back(static_cast<uint8_t>("abcabcabd"[i % 9] + i / 97));
  seeds.push_back(Compressed(text));
  seeds.push_back(Compressed(std::vector<uint8_t>(300, 7)));
  // Past the first ring's worth: repeats 1 to 40 bytes back, and further.
  std::vector<uint8_t> long_text;
  for (int i = 0; long_text.size() < 6000; ++i) {
    // Some repeats overlap themselves: i = 40 gives a distance of 1 and a run of 3, so one byte is
    // copied three times.
    int back = 1 + (i * 7) % 40;
    for (int j = 0; j < 1 + i % 19; ++j)
      long_text.push_back(long_text.size() > static_cast<size_t>(back)
                              ? long_text[long_text.size() - back]
                              : static_cast<uint8_t>(i));
    long_text.push_back(static_cast<uint8_t>(i * 31));
  }
  seeds.push_back(Compressed(long_text));
  seeds.push_back({0xF6, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});  // stored, 10 bytes
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CLzssStream codec;
  if (codec.Init(kLzssCheckValue) != 0) return 0;
  int length = LzssGetSize(data, size);
  // The declared length comes from the input, so it is clamped before allocating: a negative one
  // gives 0, a huge one 1 MiB.
  std::vector<uint8_t> out(static_cast<size_t>(std::clamp(length, 0, kMaxOutput)));
  int whole = LzssDecompress(codec, data, size, out.data(), out.size());
  if (whole > static_cast<int>(out.size())) std::abort();

  Source source{data, size, 0, {}};
  if (codec.SetCallbacks(&Source::Fill, &Source::Seek, 32, &source) != 0) std::abort();
  int total = codec.Open(1);
  if (total < 0) return 0;
  std::vector<uint8_t> piece(4096);
  int64_t delivered = 0;
  for (int round = 0; round < 64 && delivered < kMaxOutput; ++round) {
    // Request sizes vary from 1 to 4096 and so fit the piece buffer: 1, 978, 1955, and at round 5,
    // 790.
    int want = 1 + static_cast<int>((round * 977) % 4096);
    int before = codec.Tell();
    int left = codec.Read(piece.data(), want);
    if (left < 0) break;
    int got = codec.Tell() - before;
    if (got != want - left || got < 0) std::abort();  // the count not delivered is exact
    delivered += got;
    if (codec.Tell() > total) std::abort();
    if (left > 0) break;
  }
  // Compared only if the one-shot pass succeeded and its possibly clamped buffer covers all that
  // was streamed.
  if (whole >= 0 && codec.Tell() > 0 && static_cast<size_t>(codec.Tell()) <= out.size()) {
    // Streaming and one-shot decoding agree on what both delivered.
    int position = codec.Seek(0, 0);
    if (position == 0) {
      std::vector<uint8_t> again(out.size());
      int n = std::min(static_cast<int>(again.size()), 8192);
      // A short or failed read proves nothing, so only a full one is compared.
      if (codec.Read(again.data(), n) == 0 && std::memcmp(again.data(), out.data(), n) != 0)
        std::abort();
    }
  }
  codec.Seek(3, 2);
  codec.Close();
  return 0;
}
