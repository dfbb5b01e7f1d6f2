// The generated MMX and Pentium II routine families (with the SSE shadow span): sixteen
// triangle and set-up pairs for textured rows, the depth-only and shadow pairs, the 15/16-bit
// and 24/32-bit spans, the depth-only spans and the two shadow spans; and the choice of a row's
// routines from its format word and mask.
#pragma once

#include <cstdint>

#include "raster/RasterState.h"
#include "raster/SpanContext.h"

namespace Vorngen {

// What a triangle and set-up pair interpolates, and its family.
enum MmxPairBits : uint32_t {
  kPairII = 0x1,  // Pentium II: conditional moves and float comparisons; else MMX
  kPairZi32 = 0x2,
  kPairPerspective = 0x4,
  kPairGouraud = 0x8,
  kPairDepthOnly = 0x10,
  kPairShadow = 0x20,
};

// Prepares the vertex slots in place and draws the fan through the installed set-up routine,
// with the rounding mode set toward zero for the length of the call.
template <uint32_t Pair>
void MmxTriangle(SpanContext& context);
// Gradients and steps of the triangle, then the scan lines of its one or two parts.
template <uint32_t Pair>
void MmxSetup(SpanContext& context);

// Textured spans: Texture8 and Texture16 on 15/16-bit targets (Target kTarget1516), Texture32
// on 24- and 32-bit targets.
template <RasterStateMask Mask, uint32_t Target>
void MmxSpan(SpanContext& context);
void SpanDepth16(SpanContext& context);
void SpanDepth32(SpanContext& context);
void SpanShadowFlatII(SpanContext& context);
void SpanShadowFlatSSE(SpanContext& context);

constexpr bool IsMmxFamilyFormat(SpanFormat format) {
  const uint32_t p = ProcessorOf(format);
  return p == kProcessorMmx || p == (kProcessorPentiumII | kProcessorSse) ||
         p == kProcessorPentiumII || p == kProcessorSse;
}

constexpr uint32_t MmxPairOf(SpanFormat format, RasterStateMask mask) {
  uint32_t pair = ProcessorOf(format) == kProcessorMmx ? 0u : uint32_t{kPairII};
  if (mask & rsShadow) return pair | kPairShadow;
  if (!(mask & rsTextured)) return pair | kPairDepthOnly;
  if (mask & rsZi32) pair |= kPairZi32;
  if (mask & rsFastPerspective) pair |= kPairPerspective;
  if (mask & rsGouraudmono) pair |= kPairGouraud;
  return pair;
}

// The three routines of a row of the family (Mask without rsAdaptive).
template <SpanFormat Format, RasterStateMask Mask>
struct MmxFamilyRoutines {
  static constexpr TriangleRoutine triangle = &MmxTriangle<MmxPairOf(Format, Mask)>;
  static constexpr SetupRoutine setup = &MmxSetup<MmxPairOf(Format, Mask)>;
  static constexpr SpanRoutine Span() {
    if constexpr ((Mask & rsShadow) != 0)
      return ProcessorOf(Format) == kProcessorSse ? &SpanShadowFlatSSE : &SpanShadowFlatII;
    else if constexpr (!(Mask & rsTextured))
      return (Mask & rsZi32b15) ? &SpanDepth16 : &SpanDepth32;
    else if constexpr (TargetOf(Format) == kTarget1516)
      return &MmxSpan<Mask, kTarget1516>;
    else
      return &MmxSpan<Mask, TargetOf(Format)>;
  }
  static constexpr SpanRoutine span = Span();
};

}  // namespace Vorngen
