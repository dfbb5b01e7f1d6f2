// Render-state bits, processor kinds, target codes and the format word of span variants.
#pragma once

#include <cstdint>

namespace Vorngen {

// One bit set describes both what a span variant draws and what is requested of the Rasterizer.
using RasterStateMask = uint32_t;
enum RasterStateBits : uint32_t {
  rsFlat = 0x1,
  rsInterpolateZ = 0x2,
  rsZBuffer = 0x4,
  rsTextured = 0x8,
  rsShadowMap16 = 0x10,
  rsUnservable = 0x20,  // no resource allows it
  rsDepthFormatGroup = 0x1fc0,
  rsZi32 = 0x100,
  rsZi32b15 = 0x800,
  rsShadowMap32 = 0x2000,
  rsTexture32 = 0x4000,
  rsTexture8 = 0x8000,
  rsShadow = 0x10000,
  rsWireframe = 0x40000,
  rsGouraudmono = 0x100000,
  rsFastPerspective = 0x200000,
  rsOpacity = 0x400000,
  rsAddTransparency = 0x2000000,
  rsSrcSubDestTransparency = 0x4000000,
  rsDestSubSrcTransparency = 0x8000000,
  rsVarTransparency = 0x10000000,
  rsAdaptive = 0x40000000,
};
// The bits that need a bound resource; the selection checks them against what is allowed.
constexpr RasterStateMask kResourceBits = 0xe03e;
constexpr RasterStateMask kBlendBits =
    rsAddTransparency | rsSrcSubDestTransparency | rsDestSubSrcTransparency | rsVarTransparency;

enum ProcessorKind : uint32_t {
  kProcessorPlainC = 1,
  kProcessorFpu = 2,  // floating-point unit without MMX: always served by plain C
  kProcessorMmx = 4,
  kProcessorPentiumII = 8,
  kProcessorK63D = 16,
  kProcessorSse = 32,
};

// Target codes, bits 8-15 of a format word.
enum TargetCode : uint32_t {
  kTargetNone = 0,
  kTarget8 = 0x01,
  kTargetR5G5B5 = 0x02,
  kTargetR5G6B5 = 0x04,
  kTarget1516 = 0x06,  // what a row serving both 16-bit layouts carries
  kTarget24 = 0x08,
  kTarget32 = 0x10,
  kTargetShadow = 0x20,  // any other 16-bit layout
};

// Format word: processor byte in bits 0-7, target code in bits 8-15. A row serves a request
// whose bits it all carries.
using SpanFormat = uint32_t;
constexpr SpanFormat MakeSpanFormat(uint32_t processor, uint32_t target) {
  return (processor & 0xff) | (target & 0xff) << 8;
}
constexpr uint32_t ProcessorOf(SpanFormat format) { return format & 0xff; }
constexpr uint32_t TargetOf(SpanFormat format) { return (format >> 8) & 0xff; }

// ProcessorKind from a processor feature word (3DNow!, then MMX with SSE or CMOV, then FPU).
uint32_t ProcessorKindFromFeatures(uint32_t features);

}  // namespace Vorngen
