// The panorama item's fixture: a test core with the world's loaders and the panorama item
// installed, a generated JP6 cube served as "pan\\cube.jp6", a memory back buffer, and the
// panorama scene entered from a level.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "PanoramaDisplay.h"
#include "authoring/Jp6Writer.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "display/InputState.h"
#include "host/MemoryDisplay.h"
#include "panorama/WarpItem.h"
#include "world/WorldFixtures.h"

namespace panoramatest {

using namespace worldtest;
using authoring::ItemContent;
using authoring::SceneContent;

constexpr int kWidth = 160, kHeight = 120;

class WarpItemTest : public WorldTest {
 protected:
  WarpItemTest() {
    m_previousDisplay = panoramatest::OpenPanoramaDisplay();
    core->SetGameSize(kWidth, kHeight);
    files.Add("pan\\cube.jp6", authoring::BuildJp6(authoring::CubeFixture(64)));
  }
  ~WarpItemTest() override {
    m_level.reset();
    CWarpItem::SetCameraScreen(0, 1, 0, 1);
    CWarpItem::SetCameraDeadScreen(0, 1, 0, 1);
    // The steering settings and effects are shared by every panorama: put them back.
    CWarpItem::StopShake();
    CWarpItem::StopRool();
    CWarpItem::StopMouseDelay();
    CWarpItem::StopSpaceMovement();
    CWarpItem::LockCamera(false);
    CWarpItem::SetCenteredLook(false);
    CWarpItem::SetSpeed(1.0f);
    CWarpItem::SetMouseVelocity(2.0f);
    CWarpItem::SetSmoothViewTime(6000);
    CWarpItem::SetProjectionCenter(0.5f, 0.5f);
    CWarpItem::GetPanoramaViewFrame().SetOrientation(CFrame::Root(), CQuaternion());
    CWarpItem::GetPanoramaViewFrame().SetPosition(CFrame::Root(), C3DVector(0, 0, 0));
    CWarpItem::GetPanoramaCamera().Frame().SetOrientation(CFrame::Root(), CQuaternion());
    InputState = CInputState();
    panoramatest::ClosePanoramaDisplay(std::move(m_previousDisplay));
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

  // The panorama scene "P"; a scripted one has the recording script of table "P".
  CScene* Enter(const std::string& file, bool scripted = false) {
    SceneContent scene;
    scene.kind = 0;
    scene.name = "P";
    scene.items = {ItemContent::Warp("Panorama", file)};
    if (scripted) {
      scene.script = "scp\\p.scp";
      core->scriptFiles.files[scene.script] = RecordingScript("P");
    }
    m_level = Load(LevelOf({scene}));
    if (!m_level || !m_level->SetCurDecor("D") || !m_level->SetCurScene("P")) return nullptr;
    return m_level->GetCurScenePtr();
  }

  std::unique_ptr<CLevel> m_level;
  std::unique_ptr<host::CHostDisplay> m_previousDisplay;
};

}  // namespace panoramatest
