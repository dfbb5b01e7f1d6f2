// Helpers of the K6-3D family's tests: calling one of its spans with the record's pixel range,
// and a palette texture whose pixels tell which texel and which shade row they came from.
#pragma once

#include <cstdint>

#include "RasterFixture.h"
#include "image/MipImage.h"
#include "raster/k63d/SpanStateK63D.h"

namespace rastertest {

// Calls a span of the family on row y from x0 to x1 (end exclusive) with the given left edge,
// the fixed steps derived from the context's gradients for the state.
inline void SpanK63D(Scene& s, SpanRoutine span, RasterStateMask state, int y, int x0, int x1,
                     const RasterEdge& edge) {
  K63DSpanState& st = TheK63DSpanState();
  DeriveStepsK63D(s.ctx, st, state);
  st.xStart = x0;
  st.xEnd = x1;
  st.spanEdge = &edge;
  st.rowStart = s.target.Row(y);
  st.depthRowStart = s.depth.Row(y);
  span(s.ctx);
  st.spanEdge = nullptr;
}

// A 16 x 16 palette texture whose texel (column, row) holds the index column | row << 4, with
// 35 palette rows whose entry (row r, index i) is (r << 8) | i: a drawn pixel names its texel
// and, with Gouraudmono, its shade factor (r - 3).
struct CodedTexture {
  CodedTexture() {
    for (int i = 0; i < 256; ++i) image.pixels[i] = static_cast<uint8_t>(i);
    for (uint32_t r = 0; r < 35; ++r)
      for (uint32_t i = 0; i < 256; ++i)
        palette.Set(static_cast<int>(i), static_cast<int>(r), r << 8 | i);
  }
  void Bind(Rasterizer& r) {
    r.SetTexture(&image);
    r.SetPalette(&palette);
  }
  Vorngen::CMipImage image{16, 16, Vorngen::CPixelFormat(Vorngen::kFormatPalette8)};
  CanaryImage palette{256, 35, Vorngen::CPixelFormat(Vorngen::kFormatR5G6B5), 0};
};

}  // namespace rastertest
