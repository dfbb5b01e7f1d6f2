#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "host/PresentRows.h"

namespace {

TEST(PresentRows, Widen565RepeatsTheTopBitsBelow) {
  const uint16_t pixels[] = {0xFFFF, 0x0000, 0xF800, 0x07E0, 0x001F, 0x0821};
  const uint32_t widened[] = {0x00FFFFFF, 0, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x00080408};
  uint32_t out[6];
  host::Widen565RowPlain(pixels, out, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], widened[i]) << i;
}

// Random rows of odd and even lengths: the SSE2 steps, and the plain form they give way to,
// give the plain pixels and write no further.
TEST(PresentRows, Sse2WidenEqualsThePlainOne) {
  std::mt19937 rng(5);
  for (bool sse2 : {true, false}) {
    host::UseSse2PresentRows(sse2);
    for (int count : {0, 1, 7, 8, 9, 31, 640, 1283}) {
      std::vector<uint16_t> row(count);
      for (uint16_t& v : row) v = static_cast<uint16_t>(rng());
      std::vector<uint32_t> plain(count + 4, 0xA5A5A5A5), simd = plain;
      host::Widen565RowPlain(row.data(), plain.data(), count);
      host::Widen565Row(row.data(), simd.data(), count);
      EXPECT_EQ(simd, plain) << count << " sse2 " << sse2;
    }
  }
  host::UseSse2PresentRows(true);
}

}  // namespace
