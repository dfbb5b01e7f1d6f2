// Dirty-region masks: tile runs, rectangles and polygons scanned row by row.
#include "panorama/DirtyRegionMask.h"

#include <algorithm>
#include <cmath>

namespace Vorngen {

// Records which tiles of each pixel row were painted, along with a bounding box in pixels. Init
// sizes the rows and must run before anything is marked. Rectangles and polygons are clipped,
// turned into runs of tile bits by TileRun and merged into the rows with OR, so overlapping shapes
// do no harm. GrowBox keeps the box around all marked rows, and Clear relies on it to zero just
// those.
void DirtyRegionMask::Init(uint32_t width, uint32_t height) {
  m_rows.assign(height, 0);
  m_top = INT_MAX;
  m_bottom = INT_MIN;
  m_right = INT_MIN;
  m_left = INT_MAX;
  m_dirty = false;
  // Rounded up, then raised to a power of two: a width of 640 needs 10 pixels a tile and gets 16.
  const uint32_t need = (width + kTilesPerRow - 1) / kTilesPerRow;
  m_tileWidth = 1;
  while (m_tileWidth < need) m_tileWidth <<= 1;
  m_lastColumn = static_cast<int>(width) - 1;
}

uint64_t DirtyRegionMask::TileRun(int a, int b) {
  // The signed shift copies the top bit down. For a = 2, b = 4 it gives three leading ones, which
  // the unsigned shift moves to tiles 2 to 4. It needs 0 <= a <= b <= 63.
  const uint64_t lead = static_cast<uint64_t>(INT64_MIN >> (b - a));  // b - a + 1 leading ones
  return lead >> a;
}

void DirtyRegionMask::GrowBox(int top, int bottom, int left, int right) {
  m_top = std::min(m_top, top);
  m_bottom = std::max(m_bottom, bottom);
  m_left = std::min(m_left, left);
  m_right = std::max(m_right, right);
  m_dirty = true;
}

void DirtyRegionMask::AddRect(const CIntRect& rect) {
  const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, RowCount() - 1);
  const int left = std::max(rect.left, 0), right = std::min(rect.right, m_lastColumn);
  // A rectangle wholly outside leaves both the box and the dirty flag untouched.
  if (top > bottom || left > right) return;
  GrowBox(top, bottom, left, right);
  // With 16-pixel tiles, columns 20 to 50 give tiles 1 to 3.
  const int a = std::min(left / static_cast<int>(m_tileWidth), kTilesPerRow - 1);
  const int b = std::min(right / static_cast<int>(m_tileWidth), kTilesPerRow - 1);
  const uint64_t run = TileRun(a, b);
  for (int y = top; y <= bottom; ++y) m_rows[y] |= run;
}

// The row must be valid; the ends may come in either order. They are clamped before the division,
// so the cast never sees a negative value.
void DirtyRegionMask::MarkSpan(int y, float x0, float x1) {
  if (x0 > x1) std::swap(x0, x1);
  if (x1 < 0.0f || x0 > static_cast<float>(m_lastColumn)) return;
  x0 = std::max(x0, 0.0f);
  x1 = std::min(x1, static_cast<float>(m_lastColumn));
  const float tile = static_cast<float>(m_tileWidth);
  const int a = std::min(static_cast<int>(x0 / tile), kTilesPerRow - 1);
  const int b = std::min(static_cast<int>(x1 / tile), kTilesPerRow - 1);
  m_rows[y] |= TileRun(a, b);
}

void DirtyRegionMask::AddPolygon(const CIntPoint* p, int n) {
  if (!p || n < 3) return;
  if (n > 3) {
    int top = 0;
    for (int i = 1; i < n; ++i)
      if (p[i].y < p[top].y) top = i;
    // Walking from a topmost point, a shape that runs down and back up changes direction once.
    // Heights 0, 5, 2, 6 change three times and are split. Flat edges have no direction and are
    // passed over.
    int direction = 0, changes = 0;
    for (int k = 0; k < n; ++k) {
      const CIntPoint& a = p[(top + k) % n];
      const CIntPoint& b = p[(top + k + 1) % n];
      if (a.y == b.y) continue;
      const int d = b.y > a.y ? 1 : -1;
      if (direction != 0 && d != direction) ++changes;
      direction = d;
    }
    if (changes > 1) {
      for (int k = 1; k + 1 < n; ++k) {
        const CIntPoint triangle[3] = {p[0], p[k], p[k + 1]};
        // Three points skip the direction test, so the recursion goes one level deep.
        AddPolygon(triangle, 3);
      }
      return;
    }
  }
  AddMonotonePolygon(p, n);
}

void DirtyRegionMask::AddMonotonePolygon(const CIntPoint* p, int n) {
  if (!p || n < 3 || m_rows.empty()) return;
  int minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (int i = 1; i < n; ++i) {
    minX = std::min(minX, p[i].x), maxX = std::max(maxX, p[i].x);
    minY = std::min(minY, p[i].y), maxY = std::max(maxY, p[i].y);
  }
  if (minY >= RowCount() || minX >= m_lastColumn || maxY <= 0 || maxX <= 0) return;
  m_dirty = true;
  const int first = std::max(minY, 0), last = std::min(maxY, RowCount() - 1);
  // Each row takes the span between the leftmost and rightmost crossing of the edges, which
  // for a polygon running down both sides of its top point is the span between the chains.
  for (int y = first; y <= last; ++y) {
    // Starts as an empty span; it stays empty, with x0 > x1, if no edge meets the row.
    float x0 = INFINITY, x1 = -INFINITY;
    for (int i = 0; i < n; ++i) {
      const CIntPoint& a = p[i];
      const CIntPoint& b = p[(i + 1) % n];
      if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y)) continue;
      // A flat edge gives both its ends, since the slope below would divide by zero.
      if (a.y == b.y) {
        x0 = std::min({x0, float(a.x), float(b.x)});
        x1 = std::max({x1, float(a.x), float(b.x)});
        continue;
      }
      // For an edge from (10, 0) to (20, 5) the slope is 2, so row 3 is crossed at x = 16.
      const float slope = float(b.x - a.x) / float(b.y - a.y);
      const float x = float(a.x) + slope * float(y - a.y);
      x0 = std::min(x0, x), x1 = std::max(x1, x);
    }
    if (x0 <= x1) MarkSpan(y, x0, x1);
  }
  GrowBox(first, last, std::max(minX, 0), std::min(maxX, m_lastColumn));
}

void DirtyRegionMask::Clear() {
  // The vector keeps its size, so marking can go on without another Init.
  if (m_dirty && m_top <= m_bottom)
    std::fill(m_rows.begin() + m_top, m_rows.begin() + m_bottom + 1, 0);
  m_dirty = false;
  m_top = INT_MAX;
  m_bottom = INT_MIN;
  m_right = INT_MIN;
  m_left = INT_MAX;
}

}  // namespace Vorngen
