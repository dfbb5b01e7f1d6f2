// The face pixel backup: tile runs of the dirty rows copied out and back.
#include "panorama/PanoramaBackup.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "image/Image.h"

namespace Vorngen {

// Calls copy(pixel address, bytes) for every run of marked tiles, face by face, row by row,
// runs from the least significant bit up, each clamped to its image.
template <typename Copy>
void CPanoramaBackup::WalkRuns(const DirtyRegionMask masks[kFaceCount], Copy copy) {
  for (int k = 0; k < kFaceCount; ++k) {
    const DirtyRegionMask& mask = masks[k];
    CImage* image = faces[k];
    if (!mask.IsDirty() || !image || !image->pixels) continue;
    const int bytes = static_cast<int>(image->BytesPerPixel());
    const int width = static_cast<int>(image->width);
    const int bottom = std::min(mask.Bottom(), std::min(mask.RowCount(), int(image->height)) - 1);
    const int tile = static_cast<int>(mask.TileWidth());
    for (int y = std::max(mask.Top(), 0); y <= bottom; ++y) {
      uint64_t row = mask.Rows()[y];
      int t = 0;
      while (row) {
        const int skip = std::countr_zero(row);
        row >>= skip;
        t += skip;
        const int e = std::countr_one(row);
        row = e == 64 ? 0 : row >> e;
        const int x = (64 - e - t) * tile;
        const int length = std::min(e * tile, width - x);
        t += e;
        if (length > 0) copy(image->Row(y) + static_cast<size_t>(x) * bytes, length * bytes);
      }
    }
  }
}

void CPanoramaBackup::Save(const DirtyRegionMask masks[kFaceCount]) {
  if (m_saved.empty()) m_saved.resize(kGrowStep);
  size_t offset = 0;
  WalkRuns(masks, [&](uint8_t* pixels, int length) {
    const size_t end = offset + static_cast<size_t>(length);
    if (m_saved.size() < end)
      m_saved.resize(m_saved.size() + (end - m_saved.size()) / kGrowStep * kGrowStep + kGrowStep);
    std::memcpy(m_saved.data() + offset, pixels, static_cast<size_t>(length));
    offset = end;
  });
}

void CPanoramaBackup::Restore(const DirtyRegionMask masks[kFaceCount]) {
  if (m_saved.empty()) return;
  size_t offset = 0;
  WalkRuns(masks, [&](uint8_t* pixels, int length) {
    if (offset + static_cast<size_t>(length) > m_saved.size()) return;
    std::memcpy(pixels, m_saved.data() + offset, static_cast<size_t>(length));
    offset += static_cast<size_t>(length);
  });
}

}  // namespace Vorngen
