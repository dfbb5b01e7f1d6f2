// Dirty regions of a cube face: per pixel row a 64-bit mask of the tiles that sprites painted
// this frame (tile 0, the leftmost, is the most significant bit), with their bounding box.
#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "image/IntPoint.h"
#include "render3d/IntRect.h"

namespace Vorngen {

class DirtyRegionMask {
 public:
  static constexpr int kTilesPerRow = 64;

  // One zeroed row per pixel row; the tile width is the smallest power of two for which 64
  // tiles cover the width (16 for 1024, 1 under 128).
  void Init(uint32_t width, uint32_t height);
  // Marks the tiles under an inclusive rectangle (left, top, right, bottom in face pixels);
  // the part outside the mask is dropped.
  void AddRect(const CIntRect& rect);
  // Marks the tiles under a polygon of face pixels, clipped to the mask. A polygon whose y runs
  // change direction more than once is marked as the triangles (0, k, k + 1).
  void AddPolygon(const CIntPoint* points, int count);
  // The same without the split: the polygon is taken as running down from its top point.
  void AddMonotonePolygon(const CIntPoint* points, int count);
  // Zeroes the marked rows and resets the box.
  void Clear();

  // Tiles a..b (0 to 63) as a row mask.
  static uint64_t TileRun(int a, int b);

  const std::vector<uint64_t>& Rows() const { return m_rows; }
  int Top() const { return m_top; }
  int Bottom() const { return m_bottom; }
  int Right() const { return m_right; }
  int Left() const { return m_left; }
  uint32_t TileWidth() const { return m_tileWidth; }
  int LastColumn() const { return m_lastColumn; }
  int TileCount() const { return m_tileCount; }
  bool IsDirty() const { return m_dirty; }
  int RowCount() const { return static_cast<int>(m_rows.size()); }

 private:
  void MarkSpan(int y, float x0, float x1);
  void GrowBox(int top, int bottom, int left, int right);

  std::vector<uint64_t> m_rows;
  int m_top = INT_MAX;
  int m_bottom = INT_MIN;
  int m_right = INT_MIN;
  int m_left = INT_MAX;
  uint32_t m_tileWidth = 0;
  int m_lastColumn = -1;
  int m_tileCount = kTilesPerRow;
  bool m_dirty = false;
};

}  // namespace Vorngen
