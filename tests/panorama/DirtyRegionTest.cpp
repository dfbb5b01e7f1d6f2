// Tests of the face dirty-region masks and the face pixel backup.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PanoramaFixtures.h"
#include "panorama/PanoramaBackup.h"

using namespace Vorngen;

namespace {

TEST(DirtyRegionMask, TileWidthCoversTheFaceWidth) {
  struct Case {
    uint32_t width, tile;
  } cases[] = {{1024, 16}, {4096, 64}, {1000, 16}, {640, 16}, {63, 1}, {1, 1}, {100, 2}, {512, 8}};
  for (const Case& c : cases) {
    DirtyRegionMask mask;
    mask.Init(c.width, 8);
    EXPECT_EQ(mask.TileWidth(), c.tile) << c.width;
    EXPECT_GE(mask.TileWidth() * 64, c.width);
    EXPECT_EQ(mask.LastColumn(), static_cast<int>(c.width) - 1);
    EXPECT_EQ(mask.RowCount(), 8);
  }
}

TEST(DirtyRegionMask, RectanglesMarkTileRunsAndGrowTheBox) {
  DirtyRegionMask mask;
  mask.Init(1024, 1024);
  mask.AddRect(CIntRect(0, 5, 0, 5));
  EXPECT_EQ(mask.Rows()[5], uint64_t{1} << 63);
  mask.AddRect(CIntRect(1023, 6, 1023, 6));
  EXPECT_EQ(mask.Rows()[6], uint64_t{1});
  mask.AddRect(CIntRect(0, 7, 1023, 9));
  EXPECT_EQ(mask.Rows()[8], ~uint64_t{0});
  mask.AddRect(CIntRect(20, 100, 40, 101));  // tiles 1 and 2
  EXPECT_EQ(mask.Rows()[100], uint64_t{3} << 61);
  EXPECT_EQ(mask.Top(), 5);
  EXPECT_EQ(mask.Bottom(), 101);
  EXPECT_EQ(mask.Left(), 0);
  EXPECT_EQ(mask.Right(), 1023);
  EXPECT_TRUE(mask.IsDirty());
  // Rectangles ending on a tile's first pixel take that tile; those starting on a tile's last
  // pixel take that one.
  const struct {
    int left, right;
    uint64_t row;
  } edges[] = {
      {20, 32, uint64_t{3} << 61},    // tiles 1 and 2: pixel 32 opens tile 2
      {0, 16, uint64_t{3} << 62},     // tiles 0 and 1
      {15, 15, uint64_t{1} << 63},    // the last pixel of tile 0
      {15, 16, uint64_t{3} << 62},    // tiles 0 and 1
      {31, 1008, ~uint64_t{0} >> 1},  // tiles 1 to 63: 1008 opens tile 63
  };
  for (int i = 0; i < 5; ++i) {
    mask.AddRect(CIntRect(edges[i].left, 200 + i, edges[i].right, 200 + i));
    EXPECT_EQ(mask.Rows()[200 + i], edges[i].row) << edges[i].left << ".." << edges[i].right;
  }

  mask.Clear();
  EXPECT_FALSE(mask.IsDirty());
  for (uint64_t row : mask.Rows()) ASSERT_EQ(row, 0u);
  mask.Clear();  // not dirty: nothing changes
  EXPECT_EQ(mask.Top(), INT_MAX);
  mask.AddRect(CIntRect(500, 300, 510, 310));
  EXPECT_EQ(mask.Top(), 300);
  EXPECT_EQ(mask.Left(), 500);
}

TEST(DirtyRegionMask, ConcavePolygonIsMarkedAsTwoTriangles) {
  // y falls, rises, falls again from the top point: two triangles around point 0.
  const CIntPoint concave[4] = {{0, 0}, {160, 150}, {16, 40}, {0, 150}};
  DirtyRegionMask split, whole;
  split.Init(1024, 256);
  whole.Init(1024, 256);
  split.AddPolygon(concave, 4);
  const CIntPoint a[3] = {concave[0], concave[1], concave[2]};
  const CIntPoint b[3] = {concave[0], concave[2], concave[3]};
  whole.AddMonotonePolygon(a, 3);
  whole.AddMonotonePolygon(b, 3);
  EXPECT_EQ(split.Rows(), whole.Rows());
  // Row 100 lies in the notch: tiles 0 to 1 of the left triangle and the right triangle's tiles
  // from about x 50 on, but not the tiles in between.
  EXPECT_NE(split.Rows()[100] & (uint64_t{1} << 63), 0u);
  EXPECT_EQ(split.Rows()[100] & (uint64_t{1} << 61), 0u);

  DirtyRegionMask outside;
  outside.Init(64, 64);
  const CIntPoint left[3] = {{-30, 5}, {-10, 5}, {-20, 20}};
  outside.AddPolygon(left, 3);
  EXPECT_FALSE(outside.IsDirty());
  const CIntPoint clipped[3] = {{-30, -30}, {200, 10}, {10, 300}};
  outside.AddPolygon(clipped, 3);
  EXPECT_EQ(outside.Top(), 0);
  EXPECT_EQ(outside.Bottom(), 63);
  EXPECT_EQ(outside.Right(), 63);
}

struct Faces {
  CMipImage images[6];
  explicit Faces(int width, int height, int formatId) {
    for (int k = 0; k < 6; ++k) {
      panoramatest::MakeImage(images[k], width, height, formatId);
      uint8_t* p = images[k].pixels;
      const size_t bytes = images[k].RowStride() * height;
      for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(i * 7 + k);
    }
  }
  void Bind(CPanoramaBackup& backup) {
    for (int k = 0; k < 6; ++k) backup.faces[k] = &images[k];
  }
  std::vector<uint8_t> Snapshot(int k) const { return panoramatest::Pixels(images[k]); }
};

TEST(PanoramaBackup, RestoreUndoesPaintingOverTheMarkedTiles) {
  Faces faces(256, 64, kFormatR5G6B5);
  CPanoramaBackup backup;
  faces.Bind(backup);
  DirtyRegionMask masks[6];
  for (auto& m : masks) m.Init(256, 64);
  masks[1].AddRect(CIntRect(10, 3, 50, 9));
  masks[1].AddRect(CIntRect(100, 20, 112, 20));  // ends on the first pixel of tile 28 (tiles of 4)
  masks[4].AddRect(CIntRect(200, 60, 255, 63));
  masks[4].AddRect(CIntRect(0, 61, 3, 62));
  std::vector<uint8_t> before[6];
  for (int k = 0; k < 6; ++k) before[k] = faces.Snapshot(k);
  backup.Save(masks);
  // Paint inside the marks.
  for (int y = 3; y <= 9; ++y) std::memset(faces.images[1].Row(y) + 10 * 2, 0xEE, 41 * 2);
  for (int y = 60; y <= 63; ++y) std::memset(faces.images[4].Row(y) + 200 * 2, 0x11, 56 * 2);
  std::memset(faces.images[1].Row(20) + 100 * 2, 0x33, 13 * 2);
  backup.Restore(masks);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(faces.Snapshot(k), before[k]) << k;
  EXPECT_EQ(backup.SavedCapacity(), CPanoramaBackup::kGrowStep);
}

TEST(PanoramaBackup, CleanFacesAddNothingAndTheBufferGrowsInSteps) {
  Faces faces(1024, 64, kFormatA8R8G8B8);
  CPanoramaBackup backup;
  faces.Bind(backup);
  DirtyRegionMask masks[6];
  for (auto& m : masks) m.Init(1024, 64);
  masks[5].AddRect(CIntRect(0, 0, 1023, 1));  // 8192 bytes
  backup.Save(masks);
  EXPECT_EQ(backup.SavedCapacity(), 4096u + 4096u + 4096u);
  // A face that is not dirty before it shifts nothing: face 5 restores from offset 0.
  masks[0].Clear();
  std::memset(faces.images[5].Row(0), 0, 1024 * 4 * 2);
  backup.Restore(masks);
  EXPECT_EQ(faces.images[5].Row(1)[4 * 1023], static_cast<uint8_t>((1024 * 4 + 1023 * 4) * 7 + 5));
}

TEST(PanoramaBackup, TileRunsPastTheRightEdgeStopAtTheImage) {
  // 1000 pixels in tiles of 16: the last tile runs 8 pixels past the row, into the padding of
  // rows 1010 pixels apart, which the backup must not touch.
  CMipImage face;
  face.Create(1000, 4, CPixelFormat(kFormatA8R8G8B8), 1010);
  face.Lock(0);
  std::memset(face.pixels, 0x5A, face.RowStride() * 4);
  CPanoramaBackup backup;
  backup.faces[2] = &face;
  DirtyRegionMask masks[6];
  for (auto& m : masks) m.Init(1000, 4);
  masks[2].AddRect(CIntRect(999, 2, 999, 2));
  backup.Save(masks);
  std::memset(face.Row(2) + 992 * 4, 0, 8 * 4);
  std::memset(face.Row(2) + 1000 * 4, 0xAB, 10 * 4);  // padding changed after the save
  backup.Restore(masks);
  EXPECT_EQ(face.Row(2)[999 * 4], 0x5A);
  EXPECT_EQ(face.Row(2)[1000 * 4], 0xAB);
  EXPECT_EQ(face.Row(2)[1007 * 4 + 3], 0xAB);
}

}  // namespace
