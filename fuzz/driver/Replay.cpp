// Replay driver: runs a fuzz harness on its seeds and on deterministic mutations of them,
// so every harness is exercised under the sanitizers by the ordinary test run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "driver/FuzzSeeds.h"

// Defined by the harness linked with this driver; the main below takes the place of libFuzzer's
// own.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
// Makes one to eight edits on a copy, each applied to the result of the one before. Truncation can
// leave nothing, so each case checks the size again: a remainder by zero is undefined.
std::vector<uint8_t> Mutate(const std::vector<uint8_t>& in, std::mt19937& rng) {
  std::vector<uint8_t> out = in;
  int edits = 1 + static_cast<int>(rng() % 8);
  for (int i = 0; i < edits; ++i) {
    switch (rng() % 6) {
      case 0:  // flip bits
        if (!out.empty()) out[rng() % out.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // random byte
        if (!out.empty()) out[rng() % out.size()] = static_cast<uint8_t>(rng());
        break;
      case 2:  // truncate
        if (!out.empty()) out.resize(rng() % out.size());
        break;
      case 3:  // insert bytes
        out.insert(out.begin() + static_cast<long>(out.empty() ? 0 : rng() % out.size()),
                   rng() % 16, static_cast<uint8_t>(rng()));
        break;
      case 4:  // extreme 32-bit value
        if (out.size() >= 4) {
          // The last start is size - 4, so all four bytes fit: with 10 bytes, at runs from 0 to 6.
          size_t at = rng() % (out.size() - 3);
          // Gives 0xFFFFFFFF or one of 0x7FFFFFFF, 0x80000000 and 0x80000001, the values around
          // the signed limit, stored low byte first.
          uint32_t v = (rng() & 1) ? 0xFFFFFFFFu : 0x7FFFFFFFu + (rng() % 3);
          for (int b = 0; b < 4; ++b) out[at + b] = static_cast<uint8_t>(v >> (8 * b));
        }
        break;
      default:  // duplicate a chunk
        if (out.size() > 2) {
          size_t a = rng() % out.size(), n = rng() % (out.size() - a);
          // The chunk is copied out first because a vector may not insert a range of its own
          // elements.
          std::vector<uint8_t> chunk(out.begin() + static_cast<long>(a),
                                     out.begin() + static_cast<long>(a + n));
          out.insert(out.begin() + static_cast<long>(rng() % out.size()), chunk.begin(), chunk.end());
        }
        break;
    }
  }
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  int iterations = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::vector<std::vector<uint8_t>> seeds;
  FuzzSeeds(seeds);
  // The empty input also keeps the list from being empty, which the remainder by seeds.size()
  // below relies on.
  seeds.push_back({});
  for (const auto& s : seeds) LLVMFuzzerTestOneInput(s.data(), s.size());
  // The fixed seed makes a failure repeatable: a run with a higher count begins with the same
  // inputs as a shorter one.
  std::mt19937 rng(12345);
  for (int i = 0; i < iterations; ++i) {
    const auto& base = seeds[static_cast<size_t>(i) % seeds.size()];
    std::vector<uint8_t> input = Mutate(base, rng);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%zu seeds, %d mutations: clean\n", seeds.size(), iterations);
  return 0;
}
