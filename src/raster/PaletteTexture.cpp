// The palette texture: its block of palette rows and texels, and the rows for a target layout.
#include "raster/PaletteTexture.h"

#include <cstring>

#include "raster/Rasterizer.h"
#include "raster/spans/PixelModes.h"
#include "raster/spans/SpanAccess.h"

namespace Vorngen {

bool CPaletteTexture::Create(uint32_t width, uint32_t height, const CColor* colors, int count) {
  for (int i = 0; i < 256; ++i) m_colors[i] = colors && i < count ? colors[i] : CColor(0);
  // Emptied before the allocation, so a failed creation does not leave the layout of an earlier
  // palette behind.
  m_layout = CPixelFormat();
  if (!m_image.CreateWithPalette(width, height, CPixelFormat(kFormatPalette8), 256, kRows,
                                 CPixelFormat(kFormatR5G6B5)))
    return false;
  std::memset(m_image.pixels, 0, size_t{width} * height);
  BuildRows(CPixelFormat(kFormatR5G6B5));
  return true;
}

void CPaletteTexture::BuildRows(const CPixelFormat& layout) {
  CImage& palette = m_image.Palette();
  if (!palette.pixels || layout.bitsPerPixel != 16 || !layout.Has(kPixelRgb)) return;
  uint8_t* rows = palette.pixels;
  for (int i = 0; i < 256; ++i) {
    const uint32_t color = PackColor(layout, m_colors[i]);
    for (int row = 0; row < 3; ++row) Store16(rows + 2 * (row * 256 + i), color);
    // Entry i of shade row k starts at byte 2 * ((3 + k) * 256 + i): entry 5 at k = 2 lies at 2 *
    // 1285 = 2570.
    for (uint32_t k = 0; k < 32; ++k)
      Store16(rows + 2 * ((3 + k) * 256 + i),
              ShadePixel16(color, k, layout.redMask, layout.greenMask));
  }
  // The same memory is attached again under the new layout, so that the palette image's format
  // agrees with its entries.
  m_image.Palette().Attach(256, kRows, layout, rows);
  m_layout = layout;
}

void CPaletteTexture::Bind(Rasterizer& rasterizer) {
  // For a target that is not 16-bit RGB, BuildRows returns without touching m_layout, so the
  // formats still differ at the next Bind and the call is repeated.
  if (const CImage* target = rasterizer.GetTarget(); target && target->format != m_layout)
    BuildRows(target->format);
  rasterizer.SetTexture(&m_image);
  rasterizer.SetPalette(&m_image.Palette());
}

}  // namespace Vorngen
