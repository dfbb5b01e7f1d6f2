// The vector forms of the sprite library's translucent rows, written once over a register
// width `F` (SSE2 or AVX2 operations). Everything here has internal linkage: each form's file
// compiles it for its own instruction set.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "sprite/SprLocal.h"

namespace sprlib {
namespace {

// Destination rows lie a pitch apart, each too short for the hardware to prefetch: a row ahead
// is asked for while one is blended (16-bit rows, shorter, this many ahead; 32-bit ones the
// next: the distances measured best).
constexpr size_t kAhead16 = 4;

// The plain form: pixel by pixel, the arithmetic every form gives.
template <class T>
inline T BlendPixel(T s, T d, uint32_t w, const uint32_t masks[3]) {
  uint32_t out = d & ~(masks[0] | masks[1] | masks[2]);
  for (int c = 0; c < 3; ++c) {
    const uint64_t m = masks[c];
    out |= static_cast<uint32_t>((((s & m) * w + (d & m) * (32 - w)) >> 5) & m);
  }
  return static_cast<T>(out);
}
template <class T>
inline void BlendPlain(const T* s, const uint8_t* opaque, T* d, size_t n, uint32_t w,
                       const Target& t) {
  for (size_t k = 0; k < n; ++k)
    if (opaque[k]) d[k] = BlendPixel<T>(s[k], d[k], w, t.masks);
}

// How a channel of a 16-bit pixel is mixed in a 16-bit lane. Per channel the plain form's
// (s * w + d * (32 - w)) >> 5 is d + ((s - d) * w >> 5) with an arithmetic shift (d * 32 is a
// multiple of 32), so each channel gives the change it makes to d, in its place, and the changes
// are added to d (the bits outside the channels stay). The difference is taken where the channel
// lies when it sits at bit 0 (kLow) or below bit 11 (kInPlace: the high half of the product with
// w << (11 - low) is the change moved down to bit 0), after moving it down to bit 0 when it
// reaches the top bit (kTop, the red of 565), else moved down and masked (kMoved, the red of
// 555). Channels are at most 8 bits wide, so (s - d) * w fits a signed 16-bit lane.
enum ChannelKind : int { kLow, kInPlace, kTop, kMoved, kChannelKinds };

struct Channel16 {
  int kind;
  int low;         // the mask's lowest bit
  uint16_t value;  // the mask moved down to bit 0
  uint16_t mask;
};
inline Channel16 ChannelOf(uint32_t m) {
  const int low = m ? __builtin_ctz(m) : 0;
  const int kind = low == 0                  ? kLow
                   : low >= 2 && m < 0x800u  ? kInPlace
                   : (m & 0x8000)            ? kTop
                                             : kMoved;
  return {kind, low, static_cast<uint16_t>(m >> low), static_cast<uint16_t>(m)};
}
// The multiplier of a channel's difference: w, w << (11 - low) for kInPlace (at most 2^14),
// w << (low - 5) for kTop (at most 2^15: the low 16 bits of the product are right either way).
inline uint16_t Multiplier(const Channel16& c, uint32_t w) {
  return static_cast<uint16_t>(c.kind == kInPlace ? w << (11 - c.low)
                               : c.kind == kTop   ? w << (c.low - 5)
                                                  : w);
}

// The change one channel makes to the 16-bit lanes d, blended with s at weight w (the channel's
// multiplier mul), in its place in the pixel; c: the channel's value, mask, shift count.
template <class F, int Kind>
inline typename F::V ChannelChange(typename F::V s, typename F::V d, typename F::V mul,
                                   const typename F::V (&c)[3]) {
  const auto& [value, mask, low] = c;
  if (Kind == kLow)
    return F::template Srai16<5>(F::Mul16(F::Sub16(F::And(s, mask), F::And(d, mask)), mul));
  const __m128i count = F::Low(low);
  if (Kind == kInPlace)
    return F::Sll16(F::MulHi16(F::Sub16(F::And(s, mask), F::And(d, mask)), mul), count);
  if (Kind == kTop)  // (x >> 5) << low as (x << (low - 5)) & mask, low >= 8: mul is w << (low - 5)
    return F::And(F::Mul16(F::Sub16(F::Srl16(s, count), F::Srl16(d, count)), mul), mask);
  const auto a = F::And(F::Srl16(s, count), value), b = F::And(F::Srl16(d, count), value);
  return F::Sll16(F::template Srai16<5>(F::Mul16(F::Sub16(a, b), mul)), count);
}

// 16-bit pixels, channel by channel in 16-bit lanes (channels of kinds K0 <= K1 <= K2), no
// change on transparent pixels.
template <class F, int K0, int K1, int K2>
void Blend16(const BlendRect& r, const Target& t, const int (&order)[3]) {
  using V = typename F::V;
  constexpr size_t kStep = F::kBytes / 2;
  V c[3][3], mul[3];  // by kind order: value, mask, shift count (in its low 64 bits); multiplier
  for (int i = 0; i < 3; ++i) {
    const Channel16 ch = ChannelOf(t.masks[order[i]]);
    c[i][0] = F::Set16(ch.value);
    c[i][1] = F::Set16(ch.mask);
    c[i][2] = F::Count(ch.low);
    mul[i] = F::Set16(Multiplier(ch, r.weight));
  }
  for (size_t y = 0; y < r.rows; ++y) {
    const auto* s = static_cast<const uint16_t*>(r.source) + y * r.sourcePitch;
    const uint8_t* opaque = r.opaque + y * r.sourcePitch;
    auto* d = static_cast<uint16_t*>(r.destination) + y * r.destinationPitch;
    const size_t width = r.width, pitch = r.destinationPitch;
    size_t k = 0;
    for (; k + kStep <= width; k += kStep) {
      _mm_prefetch(reinterpret_cast<const char*>(d + kAhead16 * pitch + k), _MM_HINT_T0);
      const V sv = F::Load(s + k), dv = F::Load(d + k);
      const V change = F::Add16(
          F::Add16(ChannelChange<F, K0>(sv, dv, mul[0], c[0]),
                   ChannelChange<F, K1>(sv, dv, mul[1], c[1])),
          ChannelChange<F, K2>(sv, dv, mul[2], c[2]));
      F::Store(d + k, F::Add16(dv, F::And(change, F::Flags16(opaque + k))));
    }
    BlendPlain(s + k, opaque + k, d + k, width - k, r.weight, t);
  }
}

// Blend16 for the target's channel kinds: only the sorted kind triples are made.
using Blend16Fn = void (*)(const BlendRect&, const Target&, const int (&)[3]);
template <class F, size_t I>
constexpr Blend16Fn Blend16Entry() {
  constexpr int k0 = I / 16, k1 = I / 4 % 4, k2 = I % 4;
  if constexpr (k0 <= k1 && k1 <= k2)
    return &Blend16<F, k0, k1, k2>;
  else
    return nullptr;
}
template <class F>
void Blend16Kinds(const BlendRect& r, const Target& t) {
  static constexpr auto kTable = []<size_t... I>(std::index_sequence<I...>) {
    return std::array<Blend16Fn, sizeof...(I)>{Blend16Entry<F, I>()...};
  }
  (std::make_index_sequence<kChannelKinds * kChannelKinds * kChannelKinds>());
  int order[3] = {0, 1, 2}, kinds[3];
  for (int i = 0; i < 3; ++i) kinds[i] = ChannelOf(t.masks[i]).kind;
  std::sort(order, order + 3, [&](int a, int b) { return kinds[a] < kinds[b]; });
  kTable[(kinds[order[0]] * 4 + kinds[order[1]]) * 4 + kinds[order[2]]](r, t, order);
}

// 32-bit pixels of byte channels (the SSE2 form): the even and the odd bytes mixed in 16-bit
// lanes, the other bytes kept.
template <class F>
void Blend32(const BlendRect& r, const Target& t) {
  using V = typename F::V;
  constexpr size_t kStep = F::kBytes / 4;
  const V even = F::Set32(0x00FF00FFu);
  const V mask = F::Set32(t.masks[0] | t.masks[1] | t.masks[2]);
  const V weight = F::Set16(static_cast<uint16_t>(r.weight)), full = F::Set16(32);
  for (size_t y = 0; y < r.rows; ++y) {
    const auto* s = static_cast<const uint32_t*>(r.source) + y * r.sourcePitch;
    const uint8_t* opaque = r.opaque + y * r.sourcePitch;
    auto* d = static_cast<uint32_t*>(r.destination) + y * r.destinationPitch;
    const size_t width = r.width;
    size_t k = 0;
    for (; k + kStep <= width; k += kStep) {
      _mm_prefetch(reinterpret_cast<const char*>(d + r.destinationPitch + k), _MM_HINT_T0);
      const V sv = F::Load(s + k), dv = F::Load(d + k);
      const V wa = F::And(F::Flags32(opaque + k), weight), wb = F::Sub16(full, wa);
      const V lo = F::Add16(F::Mul16(F::And(sv, even), wa), F::Mul16(F::And(dv, even), wb));
      const V hi = F::Add16(F::Mul16(F::template Srli16<8>(sv), wa),
                            F::Mul16(F::template Srli16<8>(dv), wb));
      const V mixed = F::Or(F::And(F::template Srli16<5>(lo), even),
                            F::AndNot(even, F::template Slli16<3>(hi)));
      F::Store(d + k, F::Or(F::And(mixed, mask), F::AndNot(mask, dv)));
    }
    BlendPlain(s + k, opaque + k, d + k, width - k, r.weight, t);
  }
}

}  // namespace

// The forms' entry points.
void Blend16Sse2(const BlendRect& rect, const Target& t);
void Blend32Sse2(const BlendRect& rect, const Target& t);
void Blend16Avx2(const BlendRect& rect, const Target& t);
void Blend32Avx2(const BlendRect& rect, const Target& t);

}  // namespace sprlib
