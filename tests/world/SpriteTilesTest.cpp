// Work-texture arithmetic of the hardware sprite paths: texture sides, object and face tiles,
// and the margin that keeps face zones off the face edges.
#include <gtest/gtest.h>

#include <vector>

#include "world/SpriteTiles.h"

namespace {

using namespace Vorngen;

// Keeps the tiles in the order they are visited, so the tests can check the order as well as the
// sizes.
std::vector<SpriteTile> ObjectTiles(const SpriteTile& zone) {
  std::vector<SpriteTile> tiles;
  ForEachObjectTile(zone, [&tiles](const SpriteTile& t) { tiles.push_back(t); });
  return tiles;
}

// The flags are appended, not reset, so a caller that reuses the vector has to clear it between
// calls. A flag is false when the zone goes through whole.
std::vector<SpriteTile> FaceTiles(const SpriteTile& zone, std::vector<bool>* tiled = nullptr) {
  std::vector<SpriteTile> tiles;
  ForEachFaceTile(zone, [&](const SpriteTile& t, bool isTile) {
    tiles.push_back(t);
    if (tiled) tiled->push_back(isTile);
  });
  return tiles;
}

// The clip is independent of the zone and defaults to a 640 x 480 screen. Its right and bottom are
// exclusive: a tile at x with 127 columns has its clip end at x + 127.
SpriteTile Zone(int x, int y, int w, int h, int left = 0, int top = 0, int right = 640,
                int bottom = 480) {
  SpriteTile z;
  z.x = x, z.y = y, z.w = w, z.h = h;
  z.clipLeft = left, z.clipTop = top, z.clipRight = right, z.clipBottom = bottom;
  return z;
}

TEST(SpriteTiles, TextureSideIsTheSmallestStrictlyLargerThanTheZone) {
  // A zone as large as a power of two moves up to the next side, 16 to 32 for example, so at least
  // one row and one column of texels stay free. The smallest side is 16.
  const struct {
    int m, side;
  } cases[] = {{1, 16}, {15, 16}, {16, 32}, {31, 32}, {32, 64}, {63, 64}, {64, 128}, {127, 128}};
  for (const auto& c : cases) EXPECT_EQ(WorkTextureSide(c.m), c.side) << c.m;
}

TEST(SpriteTiles, ObjectZonesOfOneHundredTwentyEightOrMoreAreCutIntoColumnsOf128) {
  ASSERT_EQ(ObjectTiles(Zone(5, 6, 16, 16)).size(), 1u);
  EXPECT_EQ(WorkTextureSide(16), 32);
  // Exactly 128 still fits one column. The cut starts to produce a second tile at 129.
  const auto wide = ObjectTiles(Zone(10, 20, 128, 40));
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(wide[0].w, 128);
  EXPECT_EQ(wide[0].h, 40);
  // 300 splits into 128 + 128 + 44. With the clip ending at 200, the tiles' right clips are 138,
  // 200 and 200. The third tile starts at 266, so its clip has left past right, yet it is still
  // delivered and the visitor has to cope with it.
  const auto three = ObjectTiles(Zone(10, 20, 300, 100, 0, 0, 200, 480));
  ASSERT_EQ(three.size(), 3u);
  const int widths[] = {128, 128, 44}, xs[] = {10, 138, 266};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(three[i].w, widths[i]);
    EXPECT_EQ(three[i].x, xs[i]);
    EXPECT_EQ(three[i].h, 100);
    EXPECT_EQ(three[i].clipLeft, xs[i]);
    EXPECT_EQ(three[i].clipRight, std::min(200, xs[i] + 128));
  }
  // Two columns, 128 and 1 wide, times three rows, 128, 128 and 1 high. Indices 0 to 2 go down the
  // first column and index 3 starts the second.
  const auto grid = ObjectTiles(Zone(0, 0, 129, 257));
  ASSERT_EQ(grid.size(), 6u);  // column by column
  EXPECT_EQ(grid[1].y, 128);
  EXPECT_EQ(grid[2].h, 1);
  EXPECT_EQ(grid[3].x, 128);
  EXPECT_TRUE(ObjectTiles(Zone(0, 0, 0, 5)).empty());
}

TEST(SpriteTiles, FaceZonesPastOneHundredTwentySevenAreTiledOver127) {
  std::vector<bool> tiled;
  const auto small = FaceTiles(Zone(3, 4, 16, 10), &tiled);
  ASSERT_EQ(small.size(), 1u);
  EXPECT_FALSE(tiled[0]);
  EXPECT_EQ(WorkTextureSide(16), 32);
  EXPECT_EQ(WorkTextureSide(15), 16);
  ASSERT_EQ(FaceTiles(Zone(0, 0, 127, 20)).size(), 1u);
  EXPECT_EQ(WorkTextureSide(127), 128);
  tiled.clear();
  // The step is 127 because a work texture must be strictly larger than its tile: 127 fits the 128
  // texture. 300 gives 127 + 127 + 46 and 130 gives 127 + 3, again column by column.
  const auto big = FaceTiles(Zone(100, 50, 300, 130), &tiled);
  ASSERT_EQ(big.size(), 6u);
  const int ws[] = {127, 127, 46}, hs[] = {127, 3};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) {
      const SpriteTile& t = big[static_cast<size_t>(i * 2 + j)];
      EXPECT_TRUE(tiled[static_cast<size_t>(i * 2 + j)]);
      EXPECT_EQ(t.x, 100 + 127 * i);
      EXPECT_EQ(t.y, 50 + 127 * j);
      EXPECT_EQ(t.w, ws[i]);
      EXPECT_EQ(t.h, hs[j]);
      EXPECT_LE(std::max(t.w, t.h), 127);
      EXPECT_EQ(t.clipLeft, t.x);
      // The clip spans a full step even for a narrower last tile. The third column starts at 354
      // and is 46 wide, so it ends at 400 while its clip reaches 481.
      EXPECT_EQ(t.clipRight, t.x + 127);
      EXPECT_EQ(t.clipBottom, t.y + 127);
    }
}

TEST(SpriteTiles, FaceZonesKeepTheDataSetMarginFromTheEdges) {
  EXPECT_EQ(FaceSideOfDataset(1), 512);
  EXPECT_EQ(FaceSideOfDataset(2), 768);
  EXPECT_EQ(FaceSideOfDataset(3), 1024);
  // On a 1024 face the left margin is 2 pixels: x moves from 0 to 2 and the width drops from 20 to
  // 18, which keeps the right end at 20. The zone and its clip are changed in place.
  SpriteTile left = Zone(0, 10, 20, 5, 0, 10, 20, 15);
  ASSERT_TRUE(ClipFaceZone(left, 1024));
  EXPECT_EQ(left.x, 2);
  EXPECT_EQ(left.w, 18);
  EXPECT_EQ(left.clipLeft, 2);
  // On a 512 face the zone would run to 520 and 525. Both ends are pulled back to 511, leaving 11
  // columns and 6 rows.
  SpriteTile edge = Zone(500, 505, 20, 20, 500, 505, 520, 525);
  ASSERT_TRUE(ClipFaceZone(edge, 512));
  EXPECT_EQ(edge.w, 11);  // up to 511, one pixel off the edge
  EXPECT_EQ(edge.h, 6);
  EXPECT_EQ(edge.clipRight, 511);
  EXPECT_EQ(edge.clipBottom, 511);
  // A start at 767 on a 768 face already lies in the margin, so nothing remains and the result is
  // false.
  SpriteTile gone = Zone(767, 0, 5, 5);
  EXPECT_FALSE(ClipFaceZone(gone, 768));
}

}  // namespace
