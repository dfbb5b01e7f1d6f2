// Sprite objects on a hardware core over the OpenGL device (offscreen llvmpipe): a layer of SPR
// sprites (one past 256 pixels drawn in several tiles, holes, translucent levels, sprites cut by
// the screen's edges, zones small enough for each work texture) drawn through the device matches
// the software path on 16- and 32-bit screens, and the device takes positions in the interface
// camera's pixels. Tolerance, per channel: on 32 bits a mean difference of at most 0.1 levels
// and no pixel off by more than 8 (the translucent blends round where the software truncates);
// on 16 bits a mean of at most 0.6 and at most 4% of the pixels off by more than 8 (the device
// rounds the textures' 8-bit channels to r5g6b5 where the library truncates them, and a 5-bit
// step is 8 or 9 levels). Both pictures are written when they differ more.
#include <gtest/gtest.h>

#include "SpriteFixtures.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "host/MemoryDisplay.h"
#include "support/GlTest.h"
#include "support/SurfacePicture.h"
#include "world/SpriteObject.h"

namespace {

using namespace worldtest;

constexpr int kWidth = 640, kHeight = 480;  // the game size without a resolution option
struct Tolerance {
  double mean, share;
};
constexpr Tolerance kTolerance32{0.1, 0.0}, kTolerance16{0.6, 0.04};

class SpriteObjectDevice : public WorldTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    auto memory = std::make_unique<host::CMemoryDisplay>();
    display = memory.get();
    previous = host::SetDisplay(std::move(memory));
    display->SetDesktopBitsPerPixel(GetParam());
    dir.Write("config.ini", std::string("[OPTION]\nbUseHardware=1\nbUse32BitsScreen=") +
                                (GetParam() == 32 ? "1" : "0") + "\n");
    std::string why;
    std::unique_ptr<host::CGlContext> gl = testsupport::OpenTestGlContext(why);
    if (!gl) GTEST_SKIP() << "no offscreen OpenGL 3.3 context: " << why;
    display->SetGlContext(std::move(gl));
    ASSERT_TRUE(core->CreateWindow());
    ASSERT_TRUE(core->IsHardware());
    ASSERT_EQ(static_cast<int>(BackBufferSurface.format.bitsPerPixel), GetParam());
    ASSERT_EQ(static_cast<int>(BackBufferSurface.width), kWidth);
    core->InitTextures();
    core->SetupCameras();
    ui.SetScreenSize(kWidth, kHeight);  // sets the interface camera
    // Software drawing goes into the back buffer, the device's tiles into their textures.
    library.Start(SpriteFormatBlock(BackBufferSurface.format));
  }
  void TearDown() override {
    core->GetWindow().Close();
    DispatchTask().Stop();
    ReleaseDirectXObjects();
    SetActivationCallback(CWindowCallbackPtr());
    host::SetDisplay(std::move(previous));
  }

  // Loads a sprite of one frame: that picture at that offset.
  void LoadSprite(CSpriteObject& sprite, const std::string& name,
                  const authoring::SpritePicture& picture, int dx, int dy) {
    authoring::SprFixture f;
    f.frames.push_back({picture, dx, dy});
    ASSERT_TRUE(files.Add("spr\\" + name + ".spr", authoring::BuildSpr(f)));
    ASSERT_TRUE(sprite.Load(("spr\\" + name + ".spr").c_str()));
  }
  std::vector<uint32_t> Picture() {
    return testsupport::ReadPicture(BackBufferSurface, kWidth, kHeight);
  }

  SpriteLibrary library;
  CInterface ui;
  host::CMemoryDisplay* display = nullptr;
  std::unique_ptr<host::CHostDisplay> previous;
};

TEST_P(SpriteObjectDevice, LayerMatchesTheSoftwarePath) {
  // Pattern pictures change colour at every pixel (a shifted texel shows) and have transparent
  // runs in most rows.
  CSpriteObject big, holes, small, edge;
  LoadSprite(big, "big", authoring::PatternPicture(300, 280, 1), -40, 230);  // 260 x 250 shown
  LoadSprite(holes, "holes", authoring::PatternPicture(90, 70, 2), 300, 40);
  LoadSprite(small, "small", authoring::PatternPicture(12, 10, 3), 0, 0);  // the 16 texture
  LoadSprite(edge, "edge", authoring::PatternPicture(120, 90, 4), 0, 0);   // 60 x 60 shown
  struct Draw {
    CSpriteObject* sprite;
    int x, y, level;
  };
  const Draw layer[] = {{&big, 0, 0, 31},      {&holes, 0, 0, 31},     {&small, 20, 20, 31},
                        {&edge, 580, -30, 31}, {&holes, 60, -100, 20}, {&small, 200, 330, 0},
                        {&edge, -70, 150, 30}};
  auto drawLayer = [&] {
    for (const Draw& d : layer) {
      d.sprite->SetAlpha(d.level);
      EXPECT_EQ(d.sprite->Draw(BackBufferSurface, d.x, d.y, 0, false), 0);
    }
  };
  const std::vector<uint32_t> start = testsupport::GradientPicture(kWidth, kHeight, 11);
  testsupport::WritePicture(BackBufferSurface, start, kWidth);
  core->SetHardware(false);
  drawLayer();
  const std::vector<uint32_t> software = Picture();
  ASSERT_NE(software, start) << "the software path drew nothing";
  testsupport::WritePicture(BackBufferSurface, start, kWidth);
  core->SetHardware(true);
  drawLayer();
  const std::vector<uint32_t> device = Picture();
  const Tolerance& t = GetParam() == 32 ? kTolerance32 : kTolerance16;
  EXPECT_EQ(testsupport::MatchPictures("sprites-" + std::to_string(GetParam()), device, software,
                                       kWidth, kHeight, t.mean, t.share),
            "");
}

TEST_P(SpriteObjectDevice, PositionsAreInTheInterfaceCamerasPixelsButNotForDirectDraws) {
  // An interface of half the game size: the frame is put at half the position in its pixels,
  // and the game camera shows it twice as large, its corners half an interface pixel up-left.
  // DrawDirect draws in software, in game pixels, on a hardware core too.
  ui.SetScreenSize(kWidth / 2, kHeight / 2);
  CSpriteObject sprite;
  // Channels that r5g6b5 keeps exactly, by truncation and by rounding.
  constexpr uint32_t kColor = 0x31C352u, kBackground = 0x102031u;
  LoadSprite(sprite, "square", SolidPicture(8, 8, 0xFF000000u | kColor), 0, 0);
  SpriteZone zone;
  sprite.GetZone(BackBufferSurface, 100, 60, 0, &zone);
  EXPECT_EQ(zone.x, 50);
  EXPECT_EQ(zone.y, 30);
  EXPECT_EQ(zone.w, 8);
  EXPECT_EQ(zone.h, 8);

  testsupport::WritePicture(
      BackBufferSurface, std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, kBackground),
      kWidth);
  EXPECT_EQ(sprite.Draw(BackBufferSurface, 100, 60, 0, false), 0);
  EXPECT_EQ(sprite.DrawDirect(300, 200, 0), 0);
  const std::vector<uint32_t> picture = Picture();
  // Pixels whose centres lie on the quad's edges may fall either side.
  for (int y = 56; y < 80; ++y)
    for (int x = 96; x < 120; ++x) {
      const bool inside = x >= 100 && x < 115 && y >= 60 && y < 75;
      const bool outside = x < 99 || x > 115 || y < 59 || y > 75;
      if (!inside && !outside) continue;
      ASSERT_EQ(picture[static_cast<size_t>(y) * kWidth + x], inside ? kColor : kBackground)
          << x << "," << y;
    }
  for (int y = 198; y < 210; ++y)
    for (int x = 298; x < 310; ++x) {
      const bool inside = x >= 300 && x < 308 && y >= 200 && y < 208;
      ASSERT_EQ(picture[static_cast<size_t>(y) * kWidth + x], inside ? kColor : kBackground)
          << x << "," << y;
    }
}

// With the core's sprite tint on, an opaque sprite adds twice its colour times the tint to the
// screen; a translucent level blends as without the tint; software drawing ignores it.
TEST_P(SpriteObjectDevice, TintedSpritesAddTwiceTheirColorTimesTheTint) {
  constexpr uint32_t kColor = 0x604020u, kBackground = 0x102030u;
  // Tint factors of about 0.5, 1 and 1.5: 0x30, 0x40 and 0x30 added.
  constexpr uint32_t kTint = 0xFF4080C0u, kTinted = 0x406060u;
  CSpriteObject sprite;
  LoadSprite(sprite, "tinted", SolidPicture(8, 8, 0xFF000000u | kColor), 0, 0);
  auto draw = [&](bool hardware, int level) {
    testsupport::WritePicture(
        BackBufferSurface,
        std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, kBackground), kWidth);
    core->SetHardware(hardware);
    sprite.SetAlpha(level);
    EXPECT_EQ(sprite.Draw(BackBufferSurface, 100, 60, 0, false), 0);
    return Picture();
  };
  const std::vector<uint32_t> translucent = draw(true, 20), software = draw(false, 31);
  core->SetSpriteTint(true, kTint);
  const std::vector<uint32_t> tinted = draw(true, 31);
  // Within a step of r5g6b5 on 16 bits, of rounding on 32.
  const int slack = GetParam() == 16 ? 9 : 2;
  for (int y = 61; y < 67; ++y)
    for (int x = 101; x < 107; ++x)
      for (int shift = 0; shift < 24; shift += 8) {
        const int got = int(tinted[size_t(y) * kWidth + x] >> shift & 0xFF);
        const int want = int(kTinted >> shift & 0xFF);
        ASSERT_LE(std::abs(got - want), slack) << x << "," << y << " channel " << shift / 8;
      }
  EXPECT_EQ(tinted[0], translucent[0]);  // the background
  EXPECT_EQ(draw(true, 20), translucent);
  EXPECT_EQ(draw(false, 31), software);
  core->SetSpriteTint(false, 0);
}

INSTANTIATE_TEST_SUITE_P(ScreenBits, SpriteObjectDevice, ::testing::Values(16, 32));

}  // namespace
