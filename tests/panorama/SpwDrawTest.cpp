// Panorama sprites in software: the tiles marked on the faces shown, the painting into the face
// images and their restore after a panorama frame, and hits through the face under the mouse.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "PanoramaDisplay.h"
#include "authoring/Jp6Writer.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "host/MemoryDisplay.h"
#include "panorama/DirtyRegionMask.h"
#include "panorama/WarpItem.h"
#include "world/SpriteFixtures.h"

namespace {

using namespace worldtest;
using authoring::ItemContent;
using authoring::SceneContent;

constexpr int kWidth = 160, kHeight = 120, kFace = 512;  // the face cameras' side

// Each test enters a level through EnterWithSprite, runs part or all of a frame, then compares
// snapshots from Faces() and BackBuffer() or reads the warp item's masks. The sprite file holds
// three frames, so a test picks its case by frame number alone.
class SpwDrawTest : public SpriteTest {
 protected:
  SpwDrawTest() {
    // The display in place before is kept, because the destructor has to hand it back.
    m_previousDisplay = panoramatest::OpenPanoramaDisplay();
    core->SetGameSize(kWidth, kHeight);
    files.Add("pan\\cube.jp6", authoring::BuildJp6(authoring::CubeFixture(kFace)));
    files.Add("pan\\small.jp6", authoring::BuildJp6(authoring::CubeFixture(64)));
    BackBufferSurface.Initialize(kWidth, kHeight, CPixelFormat(kFormatR5G6B5),
                                 kSurfaceSystemMemory);
    // Frame 0 covers the middle of every face; frame 1 only a corner of face 2; frame 2 runs
    // past the bottom of 64-pixel faces.
    authoring::SpwFixture spw;
    // Faces that are not assigned below keep their default, empty picture; frame 1 relies on this
    // for five of its six faces.
    spw.frames.resize(3);
    // The zone covers rows 50 to 79, so on a 64-pixel face rows 50 to 63 can be painted and 64 to
    // 79 cannot.
    for (auto& face : spw.frames[2].faces) face = {10, 50, SolidPicture(10, 30, 0xFF0000FFu)};
    // Columns 200 to 299 and rows 210 to 299 contain the face's middle (256, 256), which the hit
    // test needs.
    for (auto& face : spw.frames[0].faces) face = {200, 210, SolidPicture(100, 90, 0xFFFF0000u)};
    spw.frames[1].faces[2] = {0, 0, SolidPicture(3, 3, 0xFF00FF00u)};
    files.Add("spr\\abcd.spw", authoring::BuildSpw(spw));
  }
  ~SpwDrawTest() override {
    // The levels go first, while the panorama display their scenes were entered with is still
    // open.
    core->DestroyLevels();
    panoramatest::ClosePanoramaDisplay(std::move(m_previousDisplay));
  }

  // A panorama scene with the sprite playing frame `frame` and staying there.
  CScene* EnterWithSprite(int frame, const char* panorama = "pan\\cube.jp6") {
    authoring::SpwAnimationContent still = LoopAnim("A", frame, frame);
    SceneContent scene;
    scene.kind = 0;
    scene.name = "P";
    scene.items = {ItemContent::Warp("Panorama", panorama),
                   SpriteItem("Spr", "spr\\abcd.spw", {still}, "A", true, 1)};
    return EnterLevel(LevelOf({scene}), "P");
  }
  // The cast is unchecked: it holds for scenes from EnterWithSprite, whose background is the warp
  // item.
  CWarpItem* Warp(CScene* scene) { return static_cast<CWarpItem*>(scene->GetBackgroundItem()); }

  // The bytes of the six face images.
  std::vector<std::vector<uint8_t>> Faces() {
    std::vector<std::vector<uint8_t>> faces;
    // A face without an image or with zero width still adds an empty entry, so index k is face k
    // in each snapshot.
    for (int k = 0; k < kCubeFaceCount; ++k) {
      CImage* image = Panorama().FaceImage(k);
      std::vector<uint8_t> bytes;
      if (image && image->width) {
        image->LockWithFlags(CImage::kLockRead, 0);
        // A face image left by an earlier panorama may have a size but no pixels.
        for (uint32_t y = 0; image->Row(0) && y < image->height; ++y) {
          // Only width times pixel size is copied from each row, so padding between rows can't
          // make two snapshots differ.
          const uint8_t* row = image->Row(static_cast<int>(y));
          bytes.insert(bytes.end(), row, row + image->width * image->BytesPerPixel());
        }
        image->flags &= CImage::kUnlockMask;
        image->Unlock();
      }
      faces.push_back(std::move(bytes));
    }
    return faces;
  }
  std::vector<uint8_t> BackBuffer() {
    BackBufferSurface.LockWithFlags(CImage::kLockRead, 0);
    std::vector<uint8_t> bytes;
    for (int y = 0; y < kHeight; ++y)
      bytes.insert(bytes.end(), BackBufferSurface.Row(y),
                   BackBufferSurface.Row(y) + kWidth * BackBufferSurface.BytesPerPixel());
    BackBufferSurface.flags &= CImage::kUnlockMask;
    BackBufferSurface.Unlock();
    return bytes;
  }

  std::unique_ptr<host::CHostDisplay> m_previousDisplay;
};

TEST_F(SpwDrawTest, MarksExactlyTheZoneTilesOfTheFacesShown) {
  // The face rectangles are set by hand here, with no frame drawn, so exactly faces 1 and 4 count
  // as shown.
  CScene* scene = EnterWithSprite(0);
  ASSERT_TRUE(scene);
  CSpwItem* sprite = Sprite(scene, "Spr");
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->GetLayer(), 0);
  CWarpItem* warp = Warp(scene);
  for (int k = 0; k < kCubeFaceCount; ++k)
    warp->SetFaceRect(
        k, k == 1 || k == 4 ? CClipRect(CIntRect(0, 0, kFace - 1, kFace - 1), true) : CClipRect());
  sprite->PreDraw();
  // Columns 200 to 299 are tiles 12 to 18 of 16 pixels; rows 210 to 299.
  for (int k = 0; k < kCubeFaceCount; ++k) {
    SCOPED_TRACE(k);
    const DirtyRegionMask& mask = warp->FaceMasks()[k];
    const bool shown = k == 1 || k == 4;
    EXPECT_EQ(mask.IsDirty(), shown);
    for (int y = 0; y < mask.RowCount(); ++y)
      ASSERT_EQ(mask.Rows()[static_cast<size_t>(y)],
                shown && y >= 210 && y <= 299 ? DirtyRegionMask::TileRun(12, 18) : 0u)
          << y;
  }
  // A face rectangle cuts the zone: only what lies inside is marked.
  for (int k = 0; k < kCubeFaceCount; ++k) warp->FaceMasks()[k].Clear();
  // The masks were cleared first, or the earlier marks would remain. Column 250 falls in tile 15
  // (250 / 16), so the run shrinks from 12-18 to 15-18; the bottom bound 220 is inclusive, so row
  // 221 stays empty.
  warp->SetFaceRect(1, CClipRect(CIntRect(250, 0, 511, 220), true));
  sprite->PreDraw();
  const DirtyRegionMask& cut = warp->FaceMasks()[1];
  EXPECT_EQ(cut.Rows()[210], DirtyRegionMask::TileRun(15, 18));
  EXPECT_EQ(cut.Rows()[221], 0u);
}

TEST_F(SpwDrawTest, APanoramaFrameWithPaintedSpritesRestoresTheFacesByteForByte) {
  CScene* scene = EnterWithSprite(0);
  ASSERT_TRUE(scene);
  CSpwItem* sprite = Sprite(scene, "Spr");
  ASSERT_TRUE(sprite);
  const auto before = Faces();
  // Without pixels here, the comparisons below would hold for empty snapshots and prove nothing.
  ASSERT_FALSE(before[0].empty());
  scene->Draw();
  EXPECT_EQ(Faces(), before);
  const std::vector<uint8_t> withSprite = BackBuffer();
  // The second frame is drawn without the sprite. Since the faces are equal after both frames, a
  // differing back buffer shows that the sprite was in them while they were warped.
  sprite->StopAnimQuiet();
  scene->Draw();
  EXPECT_EQ(Faces(), before);
  EXPECT_NE(BackBuffer(), withSprite) << "the sprite was painted into the warped faces";
  for (int k = 0; k < kCubeFaceCount; ++k) EXPECT_FALSE(Warp(scene)->FaceMasks()[k].IsDirty());
}

TEST_F(SpwDrawTest, PaintingStaysInsideFaceImagesSmallerThanTheFaceCameras) {
  CScene* scene = EnterWithSprite(2, "pan\\small.jp6");
  ASSERT_TRUE(scene);
  const auto before = Faces();
  // 8192 bytes: the faces are 64 pixels a side at two bytes each, while the rectangles set below
  // still use the 512-pixel scale.
  ASSERT_EQ(before[0].size(), 64u * 64u * 2u);
  for (int k = 0; k < kCubeFaceCount; ++k)
    Warp(scene)->SetFaceRect(k, CClipRect(CIntRect(0, 0, kFace - 1, kFace - 1), true));
  CSpwItem* sprite = Sprite(scene, "Spr");
  ASSERT_TRUE(sprite);
  // The order matters: PreDraw marks the tiles, SaveFaces keeps the pixels before Draw paints over
  // them, and RestoreFaces puts them back. The faces are unlocked between steps, as Faces() takes
  // its own lock.
  sprite->PreDraw();
  Panorama().LockFaces();
  Panorama().SaveFaces(Warp(scene));
  Panorama().UnlockFaces();
  sprite->Draw();  // rows 64 to 79 of the zone lie past the images
  // The rows that fit must have changed, otherwise the restore check below would pass without any
  // painting.
  EXPECT_NE(Faces(), before);
  Panorama().LockFaces();
  Panorama().RestoreFaces(Warp(scene));
  Panorama().UnlockFaces();
  EXPECT_EQ(Faces(), before);
}

TEST_F(SpwDrawTest, HitsTheFramesOpaquePixelsOnTheFaceUnderTheMouse) {
  CScene* scene = EnterWithSprite(0);
  ASSERT_TRUE(scene);
  CSpwItem* sprite = Sprite(scene, "Spr");
  ASSERT_TRUE(sprite);
  int face = -1, x = 0, y = 0;
  // Whichever face the screen's centre lands on will do, since frame 0 has the same zone on all of
  // them.
  ASSERT_TRUE(Panorama().ProjectPoint(kWidth / 2, kHeight / 2, face, x, y));
  EXPECT_TRUE(sprite->HitTestSprite(kWidth / 2, kHeight / 2)) << face << ": " << x << "," << y;
  ASSERT_TRUE(sprite->PlayAnim("A", -1, true));
  sprite->SetAnimFrame("A", 1);  // nothing but a corner of face 2
  EXPECT_FALSE(sprite->HitTestSprite(kWidth / 2, kHeight / 2));
  // Back to the frame that was hit before, so that the miss below can only come from the sprite
  // being hidden.
  sprite->SetAnimFrame("A", 0);
  sprite->SetVisible(false);
  EXPECT_FALSE(sprite->HitTestSprite(kWidth / 2, kHeight / 2));
}

TEST_F(SpwDrawTest, WithoutAPanoramaNothingIsMarkedOrPainted) {
  // The sprite is used directly, outside any scene, and has no background to mark or paint.
  CSpwSprite sprite;
  ASSERT_TRUE(sprite.Load("spr\\abcd.spw"));
  EXPECT_EQ(sprite.GetFrameCount(), 3u);
  EXPECT_FALSE(sprite.SetBackground(nullptr));
  const auto before = Faces();
  sprite.MarkFaces(0);
  sprite.Draw(0);
  EXPECT_EQ(Faces(), before);
  EXPECT_FALSE(sprite.Collision(kWidth / 2, kHeight / 2, 0));
  // The same object is loaded again: a failed load must also drop the data and file name of the
  // earlier good one.
  files.Add("spr\\empty.spw", "");
  EXPECT_FALSE(sprite.Load("spr\\empty.spw"));
  EXPECT_FALSE(sprite.HasData());
  EXPECT_EQ(sprite.GetFileName(), "");
}

}  // namespace
