// Work-texture arithmetic of the hardware sprite paths: the square texture that holds a zone,
// the cutting of larger zones into tiles, and the margin that keeps a face zone off the face
// edges. Pure functions; the drawing through a render device comes with the 3D world.
#pragma once

#include <algorithm>

namespace Vorngen {

// A tile or zone in pixels, with its clip (right and bottom exclusive).
struct SpriteTile {
  int x = 0, y = 0, w = 0, h = 0;
  int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

// The side of the smallest work texture holding a zone whose larger side is m (16 to 128; a
// zone of 128 or more is tiled over the 128 texture).
inline int WorkTextureSide(int m) { return m < 16 ? 16 : m < 32 ? 32 : m < 64 ? 64 : 128; }

// Cuts a zone into tiles of side x side from its top-left corner, column by column (the last
// ones smaller); clip(tile) sets each tile's clip, then visit(tile) takes it.
template <class Clip, class Visit>
void CutZone(const SpriteTile& zone, int side, Clip clip, Visit visit) {
  for (int i = 0; i * side < zone.w; ++i)
    for (int j = 0; j * side < zone.h; ++j) {
      SpriteTile t;
      t.x = zone.x + side * i;
      t.y = zone.y + side * j;
      t.w = std::min(zone.w - side * i, side);
      t.h = std::min(zone.h - side * j, side);
      clip(t);
      visit(t);
    }
}

// Sprite objects: a zone of 128 pixels or more in either direction is cut into tiles of 128,
// each clipped to the zone's clip and to 128 pixels from its own clip corner. Calls
// tile(SpriteTile) for each tile of non-zero size.
template <class Visit>
void ForEachObjectTile(const SpriteTile& zone, Visit tile) {
  constexpr int kSide = 128;
  if (zone.w <= 0 || zone.h <= 0) return;
  if (std::max(zone.w, zone.h) < kSide) {
    tile(zone);
    return;
  }
  CutZone(
      zone, kSide,
      [&zone](SpriteTile& t) {
        t.clipLeft = std::max(zone.clipLeft, t.x);
        t.clipTop = std::max(zone.clipTop, t.y);
        t.clipRight = std::min(zone.clipRight, t.clipLeft + kSide);
        t.clipBottom = std::min(zone.clipBottom, t.clipTop + kSide);
      },
      tile);
}

// Animated sprites on a face: a zone larger than 127 pixels in either direction is cut into
// tiles of 127, each clipped to 127 pixels from its own corner; a smaller zone is one tile with
// the face clip. Calls tile(SpriteTile, tiled).
template <class Visit>
void ForEachFaceTile(const SpriteTile& zone, Visit tile) {
  constexpr int kSide = 127;
  if (zone.w <= 0 || zone.h <= 0) return;
  if (std::max(zone.w, zone.h) <= kSide) {
    tile(zone, false);
    return;
  }
  CutZone(
      zone, kSide,
      [](SpriteTile& t) {
        t.clipLeft = t.x;
        t.clipTop = t.y;
        t.clipRight = t.x + kSide;
        t.clipBottom = t.y + kSide;
      },
      [&tile](const SpriteTile& t) { tile(t, true); });
}

// The face-camera side of the data set: 768 for 2, 1024 for 3, otherwise 512.
inline int FaceSideOfDataset(int dataset) { return dataset == 2 ? 768 : dataset == 3 ? 1024 : 512; }

// Keeps a face zone side / 512 pixels away from the face edges, moving its clip with it;
// false when nothing of it remains.
inline bool ClipFaceZone(SpriteTile& zone, int side) {
  const int margin = side / 512;
  if (zone.x < margin) {
    const int d = margin - zone.x;
    zone.x += d;
    zone.w -= d;
    zone.clipLeft += d;
  }
  if (zone.y < margin) {
    const int d = margin - zone.y;
    zone.y += d;
    zone.h -= d;
    zone.clipTop += d;
  }
  if (zone.x + zone.w > side - margin) {
    const int d = zone.x + zone.w - (side - margin);
    zone.w -= d;
    zone.clipRight -= d;
  }
  if (zone.y + zone.h > side - margin) {
    const int d = zone.y + zone.h - (side - margin);
    zone.h -= d;
    zone.clipBottom -= d;
  }
  return zone.w >= 1 && zone.h >= 1;
}

}  // namespace Vorngen
