// A simple "IX" frame encoder: block choices, the forward DCT matched to the decoder's inverse
// transform and colour conversion, and the clip loop.
#include "authoring/IxEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "authoring/IxWriter.h"

namespace authoring {
namespace {

using Vorngen::MovieFrameDecoder;

constexpr int kMotionCandidates = 81;  // the spiral's centre, displacements up to about 4

int Channel(uint32_t p, int k) { return static_cast<int>((p >> (8 * k)) & 255); }

struct Frame {
  const uint32_t* pixels;
  int width, height;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Source offset of destination pixel (x, y) of an 8x8 piece under orientation t.
std::pair<int, int> Oriented(int t, int x, int y) {
  switch (t) {
    case 0:
      return {x, y};
    case 1:
      return {7 - x, y};
    case 2:
      return {x, 7 - y};
    case 3:
      return {7 - x, 7 - y};
    case 4:
      return {7 - y, 7 - x};
    case 5:
      return {y, 7 - x};
    case 6:
      return {7 - y, x};
    default:
      return {y, x};
  }
}

// Sum of squared channel differences between the 8x8 block of `picture` at (bx, by) and the
// region of `source` at (sx, sy) under orientation t; the largest value when the region leaves
// the frame.
int64_t BlockError(const Frame& picture, int bx, int by, const Frame& source, int sx, int sy,
                   int t) {
  if (sx < 0 || sy < 0 || sx + 8 > source.width || sy + 8 > source.height) return INT64_MAX;
  int64_t error = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const auto [ox, oy] = Oriented(t, x, y);
      const uint32_t a = picture.At(bx + x, by + y), b = source.At(sx + ox, sy + oy);
      for (int k = 0; k < 3; ++k) {
        const int d = Channel(a, k) - Channel(b, k);
        error += d * d;
      }
    }
  return error;
}

// The DCT's cosines cos((2x + 1) u pi / 16), its normalisation and the decoder's AAN factors.
struct Basis {
  double cosine[8][8], c[8], aan[64];
  Basis() {
    const double pi = std::acos(-1.0);
    for (int u = 0; u < 8; ++u) {
      c[u] = u == 0 ? std::sqrt(0.5) : 1.0;
      for (int x = 0; x < 8; ++x) cosine[u][x] = std::cos((2 * x + 1) * u * pi / 16);
    }
    auto scale = [&](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * pi / 16); };
    for (int n = 0; n < 64; ++n) aan[n] = std::round(16384 * scale(n / 8) * scale(n % 8));
  }
};

// The coded values of the three components of a block, matched to the decoder: Y, Cb, Cr from
// R = Y + 1.6 Cr, G = Y - 0.8 Cr - Cb / 3, B = Y + 2 Cb, then the DCT quantised by the frame's
// dequantisation factors.
void CodeBlock(const Frame& picture, int bx, int by, const int32_t quant[3][64],
               int values[3][64]) {
  double samples[3][64];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t p = picture.At(bx + x, by + y);
      const double r = Channel(p, 2), g = Channel(p, 1), b = Channel(p, 0);
      const double l = 0.3 * r + 0.6 * g + 0.1 * b;
      samples[0][y * 8 + x] = l - 128 + 0.5;  // the decoder's shifts round down
      samples[1][y * 8 + x] = (b - l) / 2;
      samples[2][y * 8 + x] = (r - l) / 1.6;
    }
  static const Basis basis;
  for (int comp = 0; comp < 3; ++comp) {
    // separable: rows (horizontal frequency u), then columns (vertical frequency v)
    double rows[64];
    for (int y = 0; y < 8; ++y)
      for (int u = 0; u < 8; ++u) {
        double f = 0;
        for (int x = 0; x < 8; ++x) f += samples[comp][y * 8 + x] * basis.cosine[u][x];
        rows[y * 8 + u] = f;
      }
    for (int p = 0; p < 64; ++p) {
      const int n = MovieFrameDecoder::kZigzag[p], v = n / 8, u = n % 8;
      double f = 0;
      for (int y = 0; y < 8; ++y) f += rows[y * 8 + u] * basis.cosine[v][y];
      f *= basis.c[u] * basis.c[v] / 4;
      // the decoder multiplies by quant[p] and expects 2 F a / 16384 at the transform's input
      const double scaled = 2 * f * basis.aan[n] / 16384;
      values[comp][p] =
          std::clamp(static_cast<int>(std::lround(scaled / quant[comp][p])), -128, 127);
    }
  }
}

}  // namespace

std::vector<uint8_t> EncodeIxFrame(const uint32_t* picture, int width, int height,
                                   const uint32_t* reference, int quality) {
  quality = std::clamp(quality, 1, 100);
  int32_t quant[3][64];
  MovieFrameDecoder::IxSetQuality(quality, quant);
  const int64_t limit = static_cast<int64_t>(64 * 3 * (101 - quality) / 2);  // copies close enough
  const Frame source{picture, width, height};
  const Frame previous{reference, width, height};
  IxStreamWriter w;
  auto dct = [&](int bx, int by) {
    int values[3][64];
    CodeBlock(source, bx, by, quant, values);
    for (auto& component : values) w.Component(component);
  };
  for (int by = 0; by < height; by += 8)
    for (int bx = 0; bx < width; bx += 8) {
      if (!reference) {
        // an identical block to the left or above, under any orientation
        bool copied = false;
        for (int t = 0; t < 8 && !copied; ++t)
          for (int candidate = 0; candidate < 2 && !copied; ++candidate) {
            const int sx = candidate == 0 ? bx - 8 : bx, sy = candidate == 0 ? by : by - 8;
            if (BlockError(source, bx, by, source, sx, sy, t) != 0) continue;
            w.Bits(0b111, 3);
            w.Bits(static_cast<uint32_t>(t >> 1), 2);
            const int x = bx + 128 - sx, y = by - sy;
            w.CopyWord(static_cast<uint16_t>((t & 1) << 15 | x << 7 | y));
            copied = true;
          }
        if (!copied) {
          w.Bits(0b110, 3);
          dct(bx, by);
        }
        continue;
      }
      if (BlockError(source, bx, by, previous, bx, by, 0) <= limit) {
        w.Bits(0b110, 3);
        continue;
      }
      int best = -1;
      int64_t bestError = INT64_MAX;
      for (int i = 0; i < kMotionCandidates; ++i) {
        const auto m = MovieFrameDecoder::SpiralEntry(i);
        const int64_t e = BlockError(source, bx, by, previous, bx + m.dx, by + m.dy, 0);
        if (e < bestError) bestError = e, best = i;
      }
      if (bestError <= limit) {
        w.Bits(0b00, 2);
        w.MotionIndex(best);
        continue;
      }
      int orientation = -1;
      for (int t = 1; t < 8 && orientation < 0; ++t)
        if (BlockError(source, bx, by, previous, bx, by, t) <= limit) orientation = t;
      if (orientation > 0) {
        w.Bits(0b010, 3);
        w.Bits(static_cast<uint32_t>(orientation), 3);
        w.CopyWord(static_cast<uint16_t>(128 << 7 | 64));
        continue;
      }
      w.Bits(0b011, 3);
      dct(bx, by);
    }
  return w.Finish(reference ? quality : -quality);
}

IxClipEncoder::IxClipEncoder(int width, int height, int quality)
    : m_width(width), m_height(height), m_quality(quality) {
  m_valid = m_decoder.IxInit32(height, width);
  if (m_valid) m_decoded.assign(static_cast<size_t>(width) * height, 0);
}

std::vector<uint8_t> IxClipEncoder::Encode(const uint32_t* picture) {
  if (!m_valid) return {};
  m_previous.swap(m_decoded);
  m_decoded.assign(static_cast<size_t>(m_width) * m_height, 0);
  std::vector<uint8_t> payload =
      EncodeIxFrame(picture, m_width, m_height, m_first ? nullptr : m_previous.data(), m_quality);
  m_decoder.IxDecodeFrame(payload.data(), payload.size(), m_first ? nullptr : m_previous.data(),
                          m_decoded.data());
  m_first = false;
  return payload;
}

double PicturePsnr(const uint32_t* a, const uint32_t* b, size_t pixels) {
  double sum = 0;
  for (size_t i = 0; i < pixels; ++i)
    for (int k = 0; k < 3; ++k) {
      const double d = Channel(a[i], k) - Channel(b[i], k);
      sum += d * d;
    }
  if (sum == 0) return 99.0;
  const double mse = sum / (3.0 * static_cast<double>(pixels));
  return 10 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace authoring
