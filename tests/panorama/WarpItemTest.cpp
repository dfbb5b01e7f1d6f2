// The panorama item: loaded from a level over a generated JP6 file, activated with its scene,
// drawn into the back buffer of the memory display through the world's panorama.
#include <functional>
#include <string>
#include <vector>

#include "PanoramaFixtures.h"
#include "WarpItemFixture.h"
#include "image/RowConverters.h"
#include "panorama/WarpCube.h"
#include "panorama/warp/WarpRenderer.h"
#include "support/LogCapture.h"

namespace {

using namespace panoramatest;

// The back buffer's bytes.
std::vector<uint8_t> ScreenBytes(CImage& screen) {
  screen.LockWithFlags(CImage::kLockRead, 0);
  std::vector<uint8_t> bytes(screen.pixels, screen.pixels + screen.RowStride() * screen.height);
  screen.flags &= CImage::kUnlockMask;
  screen.Unlock();
  return bytes;
}

// The panorama in each screen format is the picture of the cube's faces, each decoded and
// converted to the format here by the converter of that format, drawn by a warp renderer of
// its own through the panorama camera.
TEST_F(WarpItemTest, LoadsActivatesAndDrawsTheCubeInEachScreenFormat) {
  using Converter = void (*)(const uint8_t*, CImage&);
  const struct {
    int formatId;
    Converter convert;
  } cases[] = {
      {kFormatR5G6B5,
       [](const uint8_t* bgr, CImage& face) {
         Convert24To565Dither(bgr, reinterpret_cast<uint16_t*>(face.pixels), 64, 64, face.pitch);
       }},
      {kFormatX8R8G8B8,
       [](const uint8_t* bgr, CImage& face) {
         Convert24To32(bgr, reinterpret_cast<uint32_t*>(face.pixels), 64, 64, face.pitch);
       }},
      {kFormatR5G5B5,
       [](const uint8_t* bgr, CImage& face) {
         Convert24To555Dither(bgr, reinterpret_cast<uint16_t*>(face.pixels), 64, 64, face.pitch);
       }},
  };
  const authoring::Jp6Fixture cube = authoring::CubeFixture(64);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formatId);
    MakeBackBuffer(c.formatId);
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
    const std::vector<uint8_t> drawn = ScreenBytes(BackBufferSurface);

    CMipImage faces[CWarpItem::kFaces];
    CImage* table[CWarpItem::kFaces];
    for (int k = 0; k < CWarpItem::kFaces; ++k) {
      faces[k].Create(64, 64, CPixelFormat(c.formatId), 64 + 32);
      faces[k].Lock(0);
      c.convert(Decoded(cube.faces[k].jpeg).data(), faces[k]);
      faces[k].flags &= CImage::kUnlockMask;
      faces[k].Unlock();
      table[k] = &faces[k];
    }
    MakeBackBuffer(c.formatId);
    WarpCube referenceCube;
    WarpRenderer renderer;
    DrawCubeFrame(referenceCube, renderer, CWarpItem::GetPanoramaCamera(), table, BackBufferSurface,
                  CIntRect(0, 0, kWidth - 1, kHeight - 1));
    EXPECT_TRUE(drawn == ScreenBytes(BackBufferSurface)) << "the picture differs";
    EXPECT_GT(LitShare(), 0.99);

    // Hidden, it leaves the back buffer alone.
    MakeBackBuffer(c.formatId);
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

// A face the loader cannot read makes no panorama (its picture would be stale or unset), and
// the file is closed.
TEST_F(WarpItemTest, AFaceThatCannotBeReadMakesNoPanorama) {
  MakeBackBuffer(kFormatR5G6B5);
  const struct {
    const char* file;
    std::function<void(authoring::Jp6Fixture&)> damage;
    const char* reason;
  } cases[] = {
      {"pan\\small.jp6",
       [](authoring::Jp6Fixture& f) {
         f.faces[3].jpeg = authoring::CubeFaceJpeg(3, 32);
         f.faceWidth = f.faceHeight = 64;
       },
       "face 3 : the face's JPEG is 32x32, the header's face size 64x64\n"},
      {"pan\\tag.jp6", [](authoring::Jp6Fixture& f) { f.faces[5].jpegTag = "ZBF"; },
       "face 5 : the face chunk is tagged \"ZBF\", not \"JPG\"\n"},
  };
  // A panorama of the same face size first: the faces are not made anew for the next ones.
  ASSERT_TRUE(Enter("pan\\cube.jp6"));
  ASSERT_TRUE(m_level->GetCurScenePtr()->GetBackgroundItem());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    authoring::Jp6Fixture f = authoring::CubeFixture(64);
    c.damage(f);
    files.Add(c.file, authoring::BuildJp6(f));
    testsupport::LogCapture log;
    CScene* scene = Enter(c.file);
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->GetBackgroundItem(), nullptr);
    EXPECT_TRUE(log.Contains(std::string("Erreur( CWarpItem \\ Loadpanorama ) : ") + c.reason))
        << log.Text();
    EXPECT_EQ(OpenFileCount(core->GetFileManager()), 0);
    m_level.reset();
  }
}

// Faces of another height but the same width are made anew: converting taller faces into the
// old ones would write past them, shorter ones would leave their old rows below.
TEST_F(WarpItemTest, FacesOfAnotherHeightAreMadeAnew) {
  MakeBackBuffer(kFormatX8R8G8B8);
  CScene* scene = Enter("pan\\cube.jp6");
  ASSERT_TRUE(scene);
  auto* item = static_cast<CWarpItem*>(scene->GetBackgroundItem());
  ASSERT_TRUE(item);
  for (int height : {96, 32}) {
    SCOPED_TRACE(height);
    std::vector<uint8_t> bgr(64 * height * 3);
    for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<uint8_t>(i * 13 / 7);
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(host::EncodeJpegBgr24(bgr.data(), 64, height, 0, 90, jpeg, true));
    authoring::Jp6Fixture f;
    for (auto& face : f.faces) face.jpeg = jpeg;
    const std::string file = "pan\\h" + std::to_string(height) + ".jp6";
    files.Add(file, authoring::BuildJp6(f));
    ASSERT_TRUE(item->Create("Panorama", file.c_str(), 0, 0, kWidth, kHeight));
    const std::vector<uint8_t> expected = Decoded(jpeg);
    for (int k = 0; k < CWarpItem::kFaces; ++k) {
      CImage* face = Panorama().FaceImage(k);
      ASSERT_TRUE(face);
      EXPECT_EQ(face->width, 64u);
      ASSERT_EQ(face->height, static_cast<uint32_t>(height));
      face->LockWithFlags(CImage::kLockRead, 0);
      const uint8_t* last = face->Row(height - 1) + 4 * 63;
      const uint8_t* source = &expected[(static_cast<size_t>(height - 1) * 64 + 63) * 3];
      EXPECT_EQ(last[0], source[0]);
      EXPECT_EQ(last[2], source[2]);
      face->flags &= CImage::kUnlockMask;
      face->Unlock();
    }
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

  // An asymmetric dead screen, x 0.25 to 0.5, y 0.125 to 0.75: the excess is measured from the
  // border passed, and the rate scales by the left and top borders on every side.
  CWarpItem::SetCameraDeadScreen(0.25f, 0.5f, 0.125f, 0.75f);
  const struct {
    int x, y, cursor;
    float excessX, excessY, yawSpeeds, pitchSpeeds;  // steps in units of speed
  } asymmetric[] = {
      {40, 60, 8, 0, 0, 0, 0},                               // u 0.25: on the left border
      {80, 90, 8, 0, 0, 0, 0},                               // u 0.5, w 0.75: on the far borders
      {0, 60, 7, -0.25f, 0, -1.0f, 0},                       // u 0
      {100, 60, 3, 0.125f, 0, 0.5f, 0},                      // u 0.625, right of the middle
      {159, 60, 3, 0.49375f, 0, 1.975f, 0},                  // u 0.99375
      {60, 0, 1, 0, -0.125f, 0, -1.0f},                      // w 0
      {60, 119, 5, 0, 0.2416667f, 0, 1.9333333f},            // w 0.9916667
      {100, 10, 2, 0.125f, -0.0416667f, 0.5f, -0.3333333f},  // w 0.0833333
      {20, 100, 6, -0.125f, 0.0833333f, -0.5f, 0.6666667f},  // u 0.125, w 0.8333333
      {0, 0, 0, -0.25f, -0.125f, -1.0f, -1.0f},
      {159, 119, 4, 0.49375f, 0.2416667f, 1.975f, 1.9333333f},
  };
  for (const auto& c : asymmetric) {
    SCOPED_TRACE(testing::Message() << "asymmetric " << c.x << "," << c.y);
    CWarpItem::GetPanoramaViewFrame().SetOrientation(CFrame::Root(), CQuaternion());
    InputState.mouseX = c.x;
    InputState.mouseY = c.y;
    item->Update(time);
    time += 100;
    item->Update(time);
    EXPECT_EQ(core->GetCurrentCursor(), c.cursor);
    EXPECT_NEAR(item->GetEdgeExcessX(), c.excessX, 1e-5f);
    EXPECT_NEAR(item->GetEdgeExcessY(), c.excessY, 1e-5f);
    if (c.cursor == 8) {
      EXPECT_EQ(CWarpItem::GetPanoramaViewFrame().GetOrientation(CFrame::Root()), CQuaternion());
      continue;
    }
    EXPECT_NEAR(item->GetYawStep(), c.yawSpeeds * speed, 1e-5f);
    EXPECT_NEAR(item->GetPitchStep(), c.pitchSpeeds * speed, 1e-5f);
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
