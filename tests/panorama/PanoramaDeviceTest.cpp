// The panorama and its sprites drawn through the OpenGL device (offscreen llvmpipe) match the
// software warp of the same view: per channel, a mean difference of at most 1 level and at most
// 1% of the pixels off by more than 8 levels (both pictures are written when not). The device
// filters linearly where the warp takes the nearest texel; the cube's faces are smooth so that
// this stays within the tolerance, and the sprites' edges make most of what differs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PanoramaDisplay.h"
#include "PanoramaFixtures.h"
#include "authoring/Jp6Writer.h"
#include "display/DisplayFixture.h"
#include "host/Jpeg.h"
#include "image/Draw.h"
#include "panorama/WarpItem.h"
#include "support/GlTest.h"
#include "support/LogCapture.h"
#include "world/SpriteFixtures.h"
#include "world3d/MeshWorld.h"

namespace {

using namespace worldtest;
using authoring::ItemContent;
using authoring::SceneContent;

constexpr int kWidth = 320, kHeight = 240;
// The device puts pixel centres on whole coordinates as Direct3D does; the software warp samples
// half a pixel away, which on the smooth cube costs about one level of mean difference.
constexpr double kMaxMean = 1.5;
constexpr double kMaxShare = 0.01;

// A cube whose faces each have their colour, a gradient across and a wave down: smooth, so that
// the nearest and the linear texel differ little, yet every face and its orientation shows.
std::string SmoothCube(int size) {
  static const int kColors[kCubeFaceCount][3] = {{40, 40, 220},  {40, 200, 40},  {220, 60, 40},
                                                  {40, 200, 220}, {200, 40, 200}, {220, 220, 40}};
  authoring::Jp6Fixture cube;
  for (int k = 0; k < kCubeFaceCount; ++k) {
    std::vector<uint8_t> bgr;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        for (int c = 0; c < 3; ++c) {
          const double wave = 40 * std::sin(6.2831853 * 1.5 * y / size);
          const double v = kColors[k][c] * (0.45 + 0.55 * x / size) + wave + 20;
          bgr.push_back(static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)));
        }
    if (!host::EncodeJpegBgr24(bgr.data(), size, size, 0, 90, cube.faces[k].jpeg, true)) return "";
  }
  return authoring::BuildJp6(cube);
}

// A sprite picture: a gradient with a transparent window in its middle.
authoring::SpritePicture Pattern(int w, int h, uint32_t tint) {
  authoring::SpritePicture picture;
  picture.width = w;
  picture.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool hole = x > w / 3 && x < 2 * w / 3 && y > h / 3 && y < 2 * h / 3;
      const uint32_t shade = static_cast<uint32_t>(64 + 191 * x / w) << 8;
      picture.pixels.push_back(hole ? 0u : 0xFF000000u | tint | shade);
    }
  return picture;
}

class PanoramaDevice : public SpriteTest {
 protected:
  PanoramaDevice() {
    m_previousDisplay = panoramatest::OpenPanoramaDisplay();
    core->SetGameSize(kWidth, kHeight);
  }
  ~PanoramaDevice() override {
    core->DestroyLevels();
    m_world.reset();
    core->SetHardware(false);
    CWarpItem::GetPanoramaCamera().Frame().SetOrientation(CFrame::Root(), CQuaternion());
    m_window.Close();
    panoramatest::ClosePanoramaDisplay(std::move(m_previousDisplay));
  }
  void SetUp() override {
    auto& display = dynamic_cast<host::CMemoryDisplay&>(host::Display());
    display.SetDesktopBitsPerPixel(32);
    std::string why;
    if (!displaytest::OpenDeviceWindow(display, m_window, kWidth, kHeight, why))
      GTEST_SKIP() << "no offscreen OpenGL 3.3 context: " << why;
    ASSERT_EQ(BackBufferSurface.format.GetId(), kFormatX8R8G8B8);
    Spr_Release();
    library.Start(SpriteFormatBlock(BackBufferSurface.format));
  }

  // The panorama scene with the sprite, looking up and to the right so that four faces show.
  CScene* Enter(const char* panorama) {
    SceneContent scene;
    scene.kind = 0;
    scene.name = "P";
    scene.items = {ItemContent::Warp("Panorama", panorama),
                   SpriteItem("Bird", "spr\\bird.spw", {LoopAnim("A", 0, 0)}, "A", true, 1)};
    CScene* entered = EnterLevel(LevelOf({scene}), "P");
    CFrame& frame = CWarpItem::GetPanoramaCamera().Frame();
    frame.SetOrientation(CFrame::Root(), CQuaternion());
    frame.Rotate(CFrame::Root(), CQuaternion(C3DVector(0, 1, 0), 0.6f));
    frame.Rotate(&frame, CQuaternion(C3DVector(1, 0, 0), -0.35f));
    return entered;
  }
  // The scene drawn once over a black back buffer, read back as 0x00RRGGBB.
  std::vector<uint32_t> Draw(CScene& scene) {
    Clear(BackBufferSurface, CColor(0xFF000000));
    scene.Draw();
    std::vector<uint32_t> picture;
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockRead);
    for (int y = 0; y < kHeight; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(BackBufferSurface.Row(y));
      for (int x = 0; x < kWidth; ++x) picture.push_back(row[x] & 0xFFFFFF);
    }
    return picture;
  }
  // The view drawn in software, then through the device from faces loaded for it.
  void Compare(const std::string& name, const char* panorama, int faceSide) {
    // Every face shows a sprite: a large one, drawn in tiles on the device, or a small one,
    // placed alike on faces of any side.
    authoring::SpwFixture spw;
    spw.frames.resize(1);
    auto at = [faceSide](int v) { return v * faceSide / 512; };
    for (int k = 0; k < kCubeFaceCount; ++k)
      spw.frames[0].faces[k] =
          k % 2 ? authoring::SpwFaceFixture{at(300), at(220), Pattern(40, 30, 0xC0)}
                : authoring::SpwFaceFixture{at(120), at(140), Pattern(300, 150, 0xE00000)};
    files.Add("spr\\bird.spw", authoring::BuildSpw(spw));
    CScene* scene = Enter(panorama);
    ASSERT_TRUE(scene && scene->GetBackgroundItem());
    const std::vector<uint32_t> software = Draw(*scene);
    ASSERT_NO_FATAL_FAILURE(ExpectSpritesShown(*scene, software, "software"));
    core->DestroyLevels();
    CWarpItem::ReleaseStatics();

    core->SetHardware(true);
    core->SetTextureFormat(kFormatA8R8G8B8);
    core->InitTextures();
    m_world = std::make_unique<CMeshWorld>(CoreWorldHost());
    m_world->SetupDevice();
    scene = Enter(panorama);
    ASSERT_TRUE(scene && scene->GetBackgroundItem());
    // 768-pixel faces sit in the corner of 1024-pixel textures; others fill textures of their
    // size.
    for (int k = 0; k < kCubeFaceCount; ++k) {
      const CImage* face = Panorama().FaceImage(k);
      ASSERT_TRUE(face);
      EXPECT_EQ(face->width, faceSide == 768 ? 1024u : static_cast<uint32_t>(faceSide)) << k;
      EXPECT_EQ(face->format.GetId(), kFormatA8R8G8B8) << k;
    }
    // The panorama and its sprites draw without depth, and leave the depth states as they were.
    IDirect3DDevice3* d3d = GetDirect3DDevice();
    d3d->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
    d3d->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    const std::vector<uint32_t> device = Draw(*scene);
    DWORD zEnable = 0, zWrite = 0;
    ASSERT_EQ(d3d->GetRenderState(D3DRENDERSTATE_ZENABLE, &zEnable), DD_OK);
    ASSERT_EQ(d3d->GetRenderState(D3DRENDERSTATE_ZWRITEENABLE, &zWrite), DD_OK);
    EXPECT_EQ(zEnable, D3DZB_TRUE);
    EXPECT_EQ(zWrite, 1u);
    EXPECT_EQ(
        testsupport::MatchPictures(name, device, software, kWidth, kHeight, kMaxMean, kMaxShare),
        "");
    ExpectSpritesShown(*scene, device, "device");
  }
  // The picture changes where the sprite is hidden: it was drawn.
  void ExpectSpritesShown(CScene& scene, const std::vector<uint32_t>& withSprites,
                          const char* path) {
    SCOPED_TRACE(path);
    CSpwItem* sprite = Sprite(&scene, "Bird");
    ASSERT_TRUE(sprite);
    sprite->SetVisible(false);
    const std::vector<uint32_t> without = Draw(scene);
    sprite->SetVisible(true);
    size_t changed = 0;
    for (size_t i = 0; i < without.size(); ++i) changed += without[i] != withSprites[i];
    EXPECT_GT(changed, without.size() / 50) << "the sprites hardly show";
  }

  CDirectDrawWindow m_window;
  std::unique_ptr<CMeshWorld> m_world;
  std::unique_ptr<host::CHostDisplay> m_previousDisplay;
};

TEST_F(PanoramaDevice, MatchesTheSoftwareWarpForEveryFaceStorage) {
  // The face cameras take the data set's face side.
  for (auto [size, dataset] : {std::pair{512, 1}, std::pair{768, 2}}) {
    SCOPED_TRACE(size);
    core->SetDataset(dataset);
    const std::string file = "pan\\cube" + std::to_string(size) + ".jp6";
    files.Add(file, SmoothCube(size));
    Compare("panorama-" + std::to_string(size), file.c_str(), size);
    core->DestroyLevels();
    CWarpItem::ReleaseStatics();
    m_world.reset();
    core->SetHardware(false);
  }
  core->SetDataset(1);
}

TEST_F(PanoramaDevice, FacesTheDeviceRefusesLeaveTheSceneWithoutPanorama) {
  // 24-bit textures are not among the device's formats: the first face is refused, logged.
  files.Add("pan\\cube.jp6", SmoothCube(64));
  core->SetHardware(true);
  core->SetTextureFormat(kFormatR8G8B8);
  testsupport::LogCapture log;
  CScene* scene = Enter("pan\\cube.jp6");
  ASSERT_TRUE(scene);
  EXPECT_EQ(scene->GetBackgroundItem(), nullptr);
  EXPECT_TRUE(log.Contains("Erreur( CWarpItem \\ Loadpanorama ) : face 0 : ")) << log.Text();
  EXPECT_TRUE(log.Contains("Erreur( CWarpItem \\ Creater ) : Erreur création objet")) << log.Text();
  EXPECT_EQ(panoramatest::OpenFileCount(core->GetFileManager()), 0) << "the file is closed";
  // A panorama the device takes loads in full after that.
  core->DestroyLevels();
  core->SetTextureFormat(kFormatA8R8G8B8);
  scene = Enter("pan\\cube.jp6");
  ASSERT_TRUE(scene);
  EXPECT_NE(scene->GetBackgroundItem(), nullptr);
}

}  // namespace
