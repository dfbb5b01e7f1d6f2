// An 8-bit palette texture as the Texture8 spans read it: 35 palette rows of 256 target pixels
// in one block directly in front of the texels.
#pragma once

#include <cstdint>

#include "image/Color.h"
#include "image/MipImage.h"
#include "image/PixelFormat.h"

namespace Vorngen {

class Rasterizer;

// Row 0 holds each colour packed in the target's 16-bit layout; rows 1 and 2 repeat row 0;
// row 3 + k holds row 0 at shade factor k (0 to 31): k / 32 of each channel, truncated to whole
// channel units, exactly as the Texture16 spans shade a texel. The rows follow the target's
// layout: Bind rebuilds them when the target's format changed since they were built.
class CPaletteTexture {
 public:
  static constexpr int kRows = 35;

  // width x height one-byte texels (zero) and 256 colours (black beyond `count`); false, with
  // a logged error, when the block cannot be had.
  bool Create(uint32_t width, uint32_t height, const CColor* colors, int count);

  uint8_t* Texels() { return m_image.pixels; }
  CMipImage& Image() { return m_image; }
  CImage& Palette() { return m_image.Palette(); }
  const CPixelFormat& Layout() const { return m_layout; }

  // Fills the rows for a 16-bit RGB layout; other layouts keep the rows as they are (no
  // Texture8 variant draws into them).
  void BuildRows(const CPixelFormat& layout);
  // Rebuilds the rows for the rasteriser's target when its layout differs, then binds the
  // texels as the texture and the rows as the palette.
  void Bind(Rasterizer& rasterizer);

 private:
  CMipImage m_image;
  CColor m_colors[256];
  CPixelFormat m_layout;  // what the rows were built for; empty before the first build
};

}  // namespace Vorngen
