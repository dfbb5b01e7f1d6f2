// Where the game's screens put things, in pixels of the 640 x 480 game screen: a cell's
// rectangle, an item's laid-out rectangle, the rectangle a sprite's picture is drawn in, and the
// back buffer's pixels inside a rectangle.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "display/DirectDrawWindow.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"

namespace drawn {

// Right and bottom excluded.
struct Rect {
  int left, top, right, bottom;
  // An empty rectangle (a picture drawn wholly off the screen has one) is inside nothing.
  bool Inside(const Rect& outer) const {
    return left < right && top < bottom && left >= outer.left && top >= outer.top &&
           right <= outer.right && bottom <= outer.bottom;
  }
  bool Overlaps(const Rect& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  // Grown by that many pixels on each side (a fraction's pixel is rounded or truncated).
  Rect Around(int by) const { return {left - by, top - by, right + by, bottom + by}; }
};
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "(" << r.left << ", " << r.top << " to " << r.right << ", " << r.bottom << ")";
}

constexpr Rect kScreen{0, 0, 640, 480};

inline Rect FromFractions(float x, float y, float width, float height) {
  return {static_cast<int>(x * 640 + 0.5f), static_cast<int>(y * 480 + 0.5f),
          static_cast<int>((x + width) * 640 + 0.5f), static_cast<int>((y + height) * 480 + 0.5f)};
}
inline Rect Place(const Vorngen::CLayoutCell& cell) {
  return FromFractions(cell.m_x, cell.m_y, cell.m_width, cell.m_height);
}
inline Rect Place(const Vorngen::CItem& item) {
  return FromFractions(item.GetX(), item.GetY(), item.GetWidth(), item.GetHeight());
}
// The picture of the sprite's current frame.
inline Rect Drawn(const Vorngen::CSprItem& sprite) {
  const Vorngen::SpriteZone zone = sprite.GetZone();
  return {zone.x, zone.y, zone.x + zone.w, zone.y + zone.h};
}
// The picture of the cell's sprite, or of its button's sprite, when it holds one, else the cell's
// rectangle.
inline Rect Drawn(Vorngen::CLayoutCell& cell) {
  Vorngen::CItem* item = cell.GetItem();
  auto* sprite = dynamic_cast<Vorngen::CSprItem*>(item);
  if (auto* button = dynamic_cast<Vorngen::CButtonBase*>(item)) sprite = button->GetSprite();
  return sprite ? Drawn(*sprite) : Place(cell);
}
// The cells of the column whose pictures leave it (by more than the pixel a fraction's rounding
// gives) or cover one another, as lines naming them; `covered` gives what a cell's item covers
// when drawn.
inline std::string Crowded(const Vorngen::CCompositeCell& column,
                           const std::function<Rect(Vorngen::CLayoutCell&)>& covered) {
  std::ostringstream out;
  const Rect page = Place(column).Around(1);
  std::vector<Rect> rects;
  for (Vorngen::CLayoutCell* cell : column.GetChildren()) rects.push_back(covered(*cell));
  const auto& cells = column.GetChildren();
  for (size_t i = 0; i < cells.size(); ++i) {
    if (!rects[i].Inside(page))
      out << cells[i]->m_name << " " << rects[i] << " leaves " << page << "\n";
    for (size_t j = i + 1; j < cells.size(); ++j)
      if (rects[i].Overlaps(rects[j]))
        out << cells[i]->m_name << " " << rects[i] << " over " << cells[j]->m_name << " "
            << rects[j] << "\n";
  }
  return out.str();
}
// Every frame's picture that leaves the rectangle, as "frame: rectangle" lines; the sprite is
// left on the frame it showed.
inline std::string FramesOutside(Vorngen::CSprItem& sprite, const Rect& outer) {
  std::string outside;
  const int shown = sprite.m_curFrame;
  for (int frame = 0; frame < sprite.m_frameCount; ++frame) {
    sprite.m_curFrame = frame;
    const Rect r = Drawn(sprite);
    if (!r.Inside(outer)) {
      std::ostringstream line;
      line << frame << ": " << r << "\n";
      outside += line.str();
    }
  }
  sprite.m_curFrame = shown;
  return outside;
}

// The back buffer's pixels inside the rectangle (clipped to the buffer), as the display holds
// them.
inline std::vector<uint32_t> Grab(const Rect& r) {
  using Vorngen::BackBufferSurface;
  std::vector<uint32_t> pixels;
  BackBufferSurface.LockWithFlags(Vorngen::CImage::kLockRead, 0);
  const int bytes = static_cast<int>(BackBufferSurface.BytesPerPixel());
  const int width = static_cast<int>(BackBufferSurface.width);
  const int height = static_cast<int>(BackBufferSurface.height);
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x) {
      const uint8_t* p = BackBufferSurface.Row(y) + x * bytes;
      pixels.push_back(bytes == 2 ? p[0] | p[1] << 8 : p[0] | p[1] << 8 | p[2] << 16);
    }
  BackBufferSurface.flags &= Vorngen::CImage::kUnlockMask;
  BackBufferSurface.Unlock();
  return pixels;
}

// The smallest rectangle holding every pixel of `where` that differs between two grabs of it, or
// an empty one when none differs.
inline Rect Changed(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after,
                    const Rect& where) {
  Rect box{where.right, where.bottom, where.left, where.top};
  const int width = where.right - where.left;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    const int x = where.left + static_cast<int>(i) % width;
    const int y = where.top + static_cast<int>(i) / width;
    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
           std::max(box.bottom, y + 1)};
  }
  return box.left < box.right ? box : Rect{0, 0, 0, 0};
}

}  // namespace drawn
