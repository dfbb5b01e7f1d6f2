// The panorama item: loaded from a level over a generated JP6 file, activated with its scene,
// drawn into the back buffer of the memory display through the world's panorama.
#include "WarpItemFixture.h"

namespace {

using namespace panoramatest;

TEST_F(WarpItemTest, LoadsActivatesAndDrawsTheCubeInEachScreenFormat) {
  for (int formatId : {kFormatR5G6B5, kFormatX8R8G8B8, kFormatR5G5B5}) {
    SCOPED_TRACE(formatId);
    MakeBackBuffer(formatId);
    CScene* scene = Enter("pan\\cube.jp6");
    ASSERT_TRUE(scene);
    CItem* item = scene->GetBackgroundItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->GetKind(), kItemWarp);
    EXPECT_EQ(item->GetName(), "Panorama");
    EXPECT_TRUE(Panorama().IsPanorama(item));
    EXPECT_EQ(&Panorama().Camera(), &CWarpItem::GetPanoramaCamera());
    EXPECT_FALSE(item->HitTest(10, 10));
    scene->Draw();
    EXPECT_GT(LitShare(), 0.99);

    // Hidden, it leaves the back buffer alone.
    MakeBackBuffer(formatId);
    item->SetVisible(false);
    item->Draw();
    EXPECT_EQ(LitShare(), 0.0);
    m_level.reset();
  }
}

TEST_F(WarpItemTest, APanoramaThatCannotBeReadLeavesTheSceneWithoutBackground) {
  MakeBackBuffer(kFormatR5G6B5);
  files.Add("pan\\bad.jp6", "not a panorama");
  for (const char* file : {"pan\\missing.jp6", "pan\\bad.jp6", ""}) {
    SCOPED_TRACE(file);
    CScene* scene = Enter(file);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->GetBackgroundItem(), nullptr);
    m_level.reset();
  }
}

TEST_F(WarpItemTest, FaceCamerasTakeTheFaceSideOfTheDataSet) {
  MakeBackBuffer(kFormatR5G6B5);
  for (auto [dataset, side] : {std::pair{1, 512}, std::pair{2, 768}, std::pair{3, 1024}}) {
    core->SetDataset(dataset);
    ASSERT_TRUE(Enter("pan\\cube.jp6"));
    const CIntRect& viewport = Panorama().SelectFace(0).Viewport();
    EXPECT_EQ(viewport.right, side - 1) << dataset;
    EXPECT_EQ(viewport.bottom, side - 1) << dataset;
    m_level.reset();  // the item's release deletes the face cameras
  }
  core->SetDataset(1);
}

// Mouse past the dead screen: the region's cursor, the excess and pan rates growing with it.
TEST_F(WarpItemTest, EdgePanningTurnsTheViewByTheMousesExcessPastTheDeadScreen) {
  MakeBackBuffer(kFormatR5G6B5);
  for (int i = 0; i <= 8; ++i) core->Cursor(i, ("spr\\c" + std::to_string(i) + ".spr").c_str());
  CWarpItem::SetCameraScreen(0, 1, 0, 1);
  CWarpItem::SetCameraDeadScreen(0.1f, 0.9f, 0.1f, 0.9f);
  CScene* scene = Enter("pan\\cube.jp6");
  ASSERT_TRUE(scene);
  auto* item = static_cast<CWarpItem*>(scene->GetBackgroundItem());
  ASSERT_TRUE(item);
  const float speed = 100 * 3.1415927f * 0.5f * 0.001f;  // 100 ms at edge speed 1
  const struct {
    int x, y, cursor;
    float excessX, excessY;
  } cases[] = {
      {80, 60, 8, 0, 0},
      {16, 60, 8, 0, 0},
      {0, 60, 7, -0.1f, 0},
      {159, 60, 3, 0.09375f, 0},
      {80, 0, 1, 0, -0.1f},
      {80, 119, 5, 0, 0.0916667f},
      {0, 0, 0, -0.1f, -0.1f},
      {159, 0, 2, 0.09375f, -0.1f},
      {0, 119, 6, -0.1f, 0.0916667f},
      {159, 119, 4, 0.09375f, 0.0916667f},
  };
  int32_t time = 1000;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    InputState.mouseX = c.x;
    InputState.mouseY = c.y;
    item->Update(time);
    time += 100;
    const CQuaternion before =
        CWarpItem::GetPanoramaCamera().Frame().GetOrientation(CFrame::Root());
    item->Update(time);
    EXPECT_EQ(core->GetCurrentCursor(), c.cursor);
    EXPECT_NEAR(item->GetEdgeExcessX(), c.excessX, 1e-5f);
    EXPECT_NEAR(item->GetEdgeExcessY(), c.excessY, 1e-5f);
    const bool pans = c.excessX != 0 || c.excessY != 0;
    EXPECT_NEAR(item->GetYawStep(), pans ? speed / 0.1f * c.excessX : 0.0f, 1e-5f);
    EXPECT_NEAR(item->GetPitchStep(), pans ? speed / 0.1f * c.excessY : 0.0f, 1e-5f);
    const CQuaternion after = CWarpItem::GetPanoramaCamera().Frame().GetOrientation(CFrame::Root());
    if (pans) {
      EXPECT_NE(after.y + after.x, before.y + before.x) << "the camera follows the look";
    }
  }

  // A dead screen reaching the left edge gives no pan, but the cursor still shows the region.
  CWarpItem::SetCameraDeadScreen(0, 0.9f, 0.1f, 0.9f);
  InputState.mouseX = 159;
  InputState.mouseY = 60;
  item->Update(time += 100);
  EXPECT_EQ(core->GetCurrentCursor(), 3);
  EXPECT_EQ(item->GetYawStep(), 0.0f);
  // Outside the camera screen nothing changes.
  CWarpItem::SetCameraScreen(0, 0.5f, 0, 1);
  core->SetCursor(8);
  item->Update(time += 100);
  EXPECT_EQ(core->GetCurrentCursor(), 8);
}

}  // namespace
