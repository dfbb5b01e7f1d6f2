// PCM mixing for the voices: resampling by linear interpolation, gains, looping, one template
// per sample layout.
#include <algorithm>

#include "host/Audio.h"
#include "host/ByteReader.h"

namespace host {
namespace {

// Reads PCM at a given step and adds it, resampled and scaled by the gains, to a float stereo
// accumulator. MixPcm picks the instance for the sample layout, or with both gains at 0 only moves
// the position. MixLayout works in runs that stop before the last source frame, so the end and the
// wrap are handled one output frame at a time.
template <int Bits>
inline float Sample(const uint8_t* p) {
  if constexpr (Bits == 8) {
    // Unsigned bytes centre on 128: 0 gives -32768, 128 gives 0 and 255 gives 32512.
    return float((int(p[0]) - 128) * 256);
  } else {
    return float(int16_t(Le16(p)));
  }
}

template <int Bits, int Channels>
int MixLayout(const uint8_t* data, uint32_t frameCount, uint64_t& position, uint64_t step,
              bool loop, float gainLeft, float gainRight, float* acc, int frames) {
  constexpr int kBlock = Bits / 8 * Channels;
  // At 0, mono reads the same sample for both sides.
  constexpr int kSecond = Channels == 2 ? Bits / 8 : 0;
  const uint64_t end = uint64_t(frameCount) << 32;
  uint64_t pos = position;
  int produced = 0;
  while (produced < frames) {
    if (pos >= end) {
      if (!loop) break;
      pos %= end;
    }
    // Frames until the data's last frame, where the next sample comes from the wrap.
    uint64_t lastStart = end - (uint64_t(1) << 32);
    int run = frames - produced;
    if (pos < lastStart && step > 0) {
      // Rounded up: from 0 in 4 frames at step 1.5, lastStart is 3 and fit is 2, giving reads at 0
      // and 1.5 before pos reaches 3.
      uint64_t fit = (lastStart - pos + step - 1) / step;
      if (fit < uint64_t(run)) run = int(fit);
    } else {
      run = 1;
    }
    for (int i = 0; i < run; ++i) {
      uint32_t index = uint32_t(pos >> 32);
      float frac = float(uint32_t(pos)) * (1.0f / 4294967296.0f);
      const uint8_t* p = data + size_t(index) * kBlock;
      const uint8_t* q = p + kBlock;
      // The last frame blends towards the first when looping and otherwise holds its own value.
      if (index + 1 >= frameCount) q = loop ? data : p;
      float l0 = Sample<Bits>(p), l1 = Sample<Bits>(q);
      float r0 = Sample<Bits>(p + kSecond), r1 = Sample<Bits>(q + kSecond);
      float* out = acc + 2 * (produced + i);
      out[0] += (l0 + (l1 - l0) * frac) * gainLeft;
      out[1] += (r0 + (r1 - r0) * frac) * gainRight;
      pos += step;
    }
    produced += run;
  }
  // A looping position may stay past the end here; the next call wraps it.
  if (!loop && pos > end) pos = end;
  position = pos;
  return produced;
}

}  // namespace

int MixPcm(const uint8_t* data, uint32_t frameCount, PcmLayout layout, uint64_t& position,
           uint64_t step, bool loop, float gainLeft, float gainRight, float* accumulator,
           int frames) {
  if (frameCount == 0 || frames <= 0) return 0;
  const uint64_t end = uint64_t(frameCount) << 32;
  if (gainLeft == 0.0f && gainRight == 0.0f) {
    uint64_t pos = position;
    if (pos >= end && loop) pos %= end;
    // Output frames left, rounded up: 10 source frames at step 1.5 give 7.
    uint64_t room = pos < end ? (end - pos + step - 1) / std::max<uint64_t>(step, 1) : 0;
    if (loop || room >= uint64_t(frames)) {
      pos += step * uint64_t(frames);
      position = loop ? pos % end : pos;
      return frames;
    }
    position = end;
    return int(room);
  }
  const bool stereo = layout.channels == 2;
  if (layout.bits == 8)
    return stereo ? MixLayout<8, 2>(data, frameCount, position, step, loop, gainLeft, gainRight,
                                    accumulator, frames)
                  : MixLayout<8, 1>(data, frameCount, position, step, loop, gainLeft, gainRight,
                                    accumulator, frames);
  return stereo ? MixLayout<16, 2>(data, frameCount, position, step, loop, gainLeft, gainRight,
                                   accumulator, frames)
                : MixLayout<16, 1>(data, frameCount, position, step, loop, gainLeft, gainRight,
                                   accumulator, frames);
}

}  // namespace host
