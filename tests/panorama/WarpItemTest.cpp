// The panorama item: loaded from a level over a generated JP6 file, activated with its scene,
// drawn into the back buffer of the memory display through the world's panorama.
#include <gtest/gtest.h>

#include <algorithm>

#include "authoring/Jp6Writer.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "display/InputState.h"
#include "host/MemoryDisplay.h"
#include "panorama/WarpItem.h"
#include "world/WorldFixtures.h"

namespace {

using namespace worldtest;
using authoring::ItemContent;
using authoring::SceneContent;

constexpr int kWidth = 160, kHeight = 120;

class WarpItemTest : public WorldTest {
 protected:
  WarpItemTest() {
    m_previousDisplay = host::SetDisplay(std::make_unique<host::CMemoryDisplay>());
    for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it)
      if (it->name == "display") CDirectDraw::Driver(*it);
    InstallPanoramaItem();
    EXPECT_TRUE(CWarpItem::RegisterLoader());
    core->SetGameSize(kWidth, kHeight);
    files.Add("pan\\cube.jp6", authoring::BuildJp6(authoring::CubeFixture(64)));
  }
  ~WarpItemTest() override {
    m_level.reset();
    CWarpItem::SetCameraScreen(0, 1, 0, 1);
    CWarpItem::SetCameraDeadScreen(0, 1, 0, 1);
    InputState = CInputState();
    CWarpItem::ReleaseStatics();
    UninstallPanoramaItem();
    BackBufferSurface.Destroy();
    ReleaseDirectXObjects();
    host::SetDisplay(std::move(m_previousDisplay));
  }

  void MakeBackBuffer(int formatId) {
    BackBufferSurface.Initialize(kWidth, kHeight, CPixelFormat(formatId), kSurfaceSystemMemory);
    BackBufferSurface.LockWithFlags(CImage::kLockWrite, 0);
    for (uint32_t y = 0; y < kHeight; ++y)
      std::fill_n(BackBufferSurface.Row(static_cast<int>(y)), BackBufferSurface.RowStride(), 0);
    BackBufferSurface.flags &= CImage::kUnlockMask;
    BackBufferSurface.Unlock();
  }
  // The share of back-buffer pixels that are not black.
  double LitShare() {
    BackBufferSurface.LockWithFlags(CImage::kLockRead, 0);
    const int bpp = BackBufferSurface.BytesPerPixel();
    int lit = 0;
    for (uint32_t y = 0; y < kHeight; ++y) {
      const uint8_t* row = BackBufferSurface.Row(static_cast<int>(y));
      for (uint32_t x = 0; x < kWidth; ++x)
        lit += std::any_of(row + x * bpp, row + (x + 1) * bpp, [](uint8_t b) { return b != 0; });
    }
    BackBufferSurface.flags &= CImage::kUnlockMask;
    BackBufferSurface.Unlock();
    return double(lit) / (kWidth * kHeight);
  }

  CScene* Enter(const std::string& file) {
    SceneContent scene;
    scene.kind = 0;
    scene.name = "P";
    scene.items = {ItemContent::Warp("Panorama", file)};
    m_level = Load(LevelOf({scene}));
    if (!m_level || !m_level->SetCurDecor("D") || !m_level->SetCurScene("P")) return nullptr;
    return m_level->GetCurScenePtr();
  }

  std::unique_ptr<CLevel> m_level;
  std::unique_ptr<host::CHostDisplay> m_previousDisplay;
};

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
