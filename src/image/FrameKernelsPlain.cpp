// Plain forms of the frame scalers, blenders, dithering and the 32-bit overlay.
#include "image/FrameKernels.h"
#include "image/FrameKernelsShared.h"

namespace Vorngen {
namespace {

using namespace framekernels;

// Pixel by pixel: the vector heads do nothing and leave every pixel to the shared loops.
struct PlainSteps {
  // VerticalPass copies single-source rows itself, so only taps with two weights arrive here. With
  // weights 1 and 3 and shift 2, channel values 10 and 20 give (10 + 60) >> 2 = 17.
  static void MixRow16(const Layout16& l, const Tap& t, const uint16_t* p, const uint16_t* q,
                       uint16_t* o, int width) {
    for (int x = 0; x < width; ++x) o[x] = Mix16(l, p[x], q[x], t);
  }

  static void MixRow32(const Tap& t, const uint32_t* p, const uint32_t* q, uint32_t* o, int width) {
    for (int x = 0; x < width; ++x) o[x] = Mix32(p[x], q[x], t);
  }

  static void Horizontal16(const Layout16& l, const Ratio& r, const uint16_t* s, uint16_t* o) {
    // The qualifier is needed: an unqualified name would find this member first and recurse
    // forever.
    framekernels::Horizontal16(l, r, s, o);
  }

  static void Horizontal32(const Ratio& r, const uint32_t* s, uint32_t* o) {
    framekernels::Horizontal32(r, s, o);
  }

  // Returning 0 makes the caller's per-pixel loop start at x = 0.
  static int Blend32Head(const uint32_t*, const uint32_t*, uint32_t*, int, uint32_t) { return 0; }
  static int Blend16Head(const uint16_t*, const uint16_t*, uint16_t*, int, uint32_t, bool) {
    return 0;
  }
  static int Alpha32Head(const uint32_t*, uint32_t*, int) { return 0; }
  static int Alpha32To565Head(const uint32_t*, uint16_t*, int) { return 0; }

  static void Dither(const uint32_t* source, uint16_t* destination, int width, int height,
                     int pitch, bool g6) {
    // Only whole groups of four are dithered: at width 10, n is 8, the last two destination pixels
    // stay untouched and the source advances by 8.
    ForEachRow<4>(source, destination, width, height, pitch,
                  [&](const uint32_t* s, uint16_t* d, int n, int y) {
                    // Counts rows left, so height 6 uses table rows 2, 1, 0, 3, 2, 1.
                    const int row = (height - y) & 3;
                    for (int x = 0; x < n; ++x) {
                      const uint8_t* t = kDither[row][x & 3];
                      uint32_t b = DitherChannel(s[x] & 255, t[0]);
                      uint32_t g = DitherChannel((s[x] >> 8) & 255, t[1]);
                      uint32_t r = DitherChannel((s[x] >> 16) & 255, t[2]);
                      // Green keeps six bits here, unlike in Pack16. White stays full: 255 clamps,
                      // drops to 252, and yields 31 or 63.
                      d[x] = static_cast<uint16_t>(g6 ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                                      : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
                    }
                  });
  }
};

// Built at compile time, so it is ready before any dynamic initialization.
constexpr FrameKernels kPlain = MakeFrameKernels<PlainSteps>();

}  // namespace

const FrameKernels& PlainFrameKernels() { return kPlain; }

}  // namespace Vorngen
