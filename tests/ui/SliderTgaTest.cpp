// Vertical slider drags and TGA picture items: one level a pixel, the knob only, "Scroll" on
// every frame of a drag; TGA pictures stretched into place, the checkerboard of a missing file.
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "authoring/TgaWriter.h"
#include "render3d/Camera.h"
#include "support/LogCapture.h"
#include "ui/items/GamePixels.h"
#include "ui/items/VerticalSliderItem.h"
#include "world/TgaItem.h"

namespace uitest {
namespace {

using testsupport::LogCapture;

// A slider with its knob at level 0 is set up before each test, and the mouse is then moved frame
// by frame. The track covers x 100 to 139 and y 100 to 299.
class VerticalSliderTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    AddSprite("spr\\knob.spr", {{20, 10}});
    // A track 200 pixels high at (100, 100), 40 wide: the knob starts at level 100, its bottom.
    ASSERT_TRUE(
        slider.Create("V", "spr\\knob.spr", 100 / 640.0f, 100 / 480.0f, 40 / 640.0f, 200 / 480.0f));
    slider.SetScriptHandle(Script());
    slider.SetNotify(true, &user);
    slider.SetLevel(0.0f);
    // A frame with the mouse away lets the knob settle at level 0. The journal is emptied after
    // it, so the tests see just their own notifications.
    Frame(slider, 0, 0, false);
    core->journal.clear();
  }
  // The knob's pixel position.
  int KnobX() { return items::Pixels(640, slider.GetKnob().GetX()); }
  int KnobY() { return items::Pixels(480, slider.GetKnob().GetY()); }

  CVerticalSliderItem slider;
  int user = 0;
};

// The 20 pixel knob is centred in the 40 pixel track: 100 + (40 - 20) / 2 = 110. Its top is 100 +
// level * 200 / 100, so level 50 puts it at 200.
TEST_F(VerticalSliderTest, KnobSitsCentredAtTheLevel) {
  EXPECT_EQ(KnobX(), 110);
  EXPECT_EQ(KnobY(), 100);
  slider.SetLevel(50.0f);
  Frame(slider, 0, 0, false);
  EXPECT_EQ(KnobY(), 200);
}

// The level follows the distance from the point where the knob was grabbed, not from the previous
// frame. After the clamp at y 300, going back to 164 gives 164 - 104 = 60; adding up the moves
// would give 100 - 136, clamped to 0. "Scroll" is told even when the mouse has not moved.
TEST_F(VerticalSliderTest, DragMovesTheLevelOneUnitAPixelAndClamps) {
  Frame(slider, 115, 104, true);  // grab the knob
  EXPECT_TRUE(slider.IsDragging());
  EXPECT_FALSE(core->GetInputState().IsActive());  // the cursor hides during the drag
  struct Step {
    int y;
    float level;
  };
  const Step steps[] = {{114, 10.0f}, {114, 10.0f},  {104, 0.0f},
                        {50, 0.0f},   {300, 100.0f}, {164, 60.0f}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.y);
    Frame(slider, 115, s.y, true);
    EXPECT_FLOAT_EQ(slider.GetLevel(), s.level);
    EXPECT_EQ(Take("notify"), std::vector<std::string>{"notify V Scroll"});
  }
  // Level 60 is 120 pixels down the 200 pixel track, so the knob moves two pixels for each pixel
  // of the mouse.
  EXPECT_EQ(KnobY(), 100 + 120);
  Frame(slider, 115, 164, false);
  EXPECT_FALSE(slider.IsDragging());
  EXPECT_TRUE(core->GetInputState().IsActive());
  EXPECT_TRUE(Take("notify").empty());
}

// The press at x 102 is inside the track but short of the knob, which begins at x 110. It starts
// no drag, and the level stays 0.
TEST_F(VerticalSliderTest, TheTrackBesideTheKnobIsNotGrabbed) {
  Frame(slider, 102, 104, true);  // inside the track, left of the knob
  Frame(slider, 115, 180, true);  // over the knob only after the press
  EXPECT_FALSE(slider.IsDragging());
  EXPECT_FLOAT_EQ(slider.GetLevel(), 0.0f);
  EXPECT_TRUE(Take("notify").empty());
}

// The slider cannot work without its knob, so a missing knob sprite makes Create fail as a whole.
TEST_F(WidgetTest, VerticalSliderFailsWithoutItsKnob) {
  CVerticalSliderItem slider;
  EXPECT_FALSE(slider.Create("V", "spr\\none.spr", 0, 0, 0.1f, 0.5f));
}

// Single-colour pictures are enough here: the tests look at where the picture ends and at how its
// colour survives the surface's 16 bits.
class TgaItemTest : public WidgetTest {
 protected:
  // A true-colour (type 2, 32 bits) or colour-mapped (type 1) picture of one colour.
  void AddTga(const std::string& name, int w, int h, bool mapped, uint32_t argb) {
    authoring::TgaFixture f;
    f.width = static_cast<uint16_t>(w);
    f.height = static_cast<uint16_t>(h);
    if (mapped) {
      f.imageType = 1;
      f.pixelDepth = 8;
      f.colorMapType = 1;
      f.colorMapLength = 2;
      f.colorMapEntrySize = 32;
      // The pixels all use index 1. Entry 0 is black, so a wrong lookup would look like nothing
      // drawn.
      f.colorMap = {0xFF000000, argb};
      f.pixels.assign(static_cast<size_t>(w) * h, 1);
    } else {
      f.pixels.assign(static_cast<size_t>(w) * h, argb);
    }
    ASSERT_TRUE(files->Add(name, authoring::BuildTga(f)));
  }
};

// Five bits a colour turn 0xFF into 0xF8. The 320 wide viewport doubles the width, 320 to 519,
// while the height stays 20 pixels because the viewport's height is still 480.
TEST_F(TgaItemTest, PictureIsStretchedOverItsColumns) {
  AddTga("tga\\bar.tga", 100, 20, false, 0x80FF0000);  // alpha dropped in r5g6b5
  AddTga("tga\\map.tga", 100, 20, true, 0xFF00FF00);   // a1r5g5b5: five bits of green
  struct Case {
    const char* file;
    int viewWidth;
    int left, right, top, bottom;
    uint32_t color;  // through the surface's 16 bits
  };
  const Case cases[] = {
      {"tga\\bar.tga", 640, 320, 419, 240, 259, 0xF80000},
      {"tga\\map.tga", 640, 320, 419, 240, 259, 0x00F800},
      {"tga\\bar.tga", 320, 320, 519, 240, 259, 0xF80000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.viewWidth));
    core->GetInterfaceCamera().SetViewport(CIntRect(0, 0, c.viewWidth - 1, 479));
    CTgaItem item;
    // The key colour occurs in neither picture, so the whole rectangle is expected to be filled.
    const CColor key(0xFFFF00FF);
    ASSERT_TRUE(item.Create("T", c.file, nullptr, 0.5f, 0.5f, &key));
    EXPECT_TRUE(item.IsLoaded());
    // The item's width stays 100/640 in the narrow viewport as well; just the drawing is
    // stretched.
    EXPECT_FLOAT_EQ(item.GetWidth(), 100 / 640.0f);
    ClearScreen();
    item.Draw();
    EXPECT_EQ(Pixel(c.left, c.top), c.color);
    EXPECT_EQ(Pixel(c.right, c.bottom), c.color);
    EXPECT_EQ(Pixel(c.left - 1, c.top), 0u);
    EXPECT_EQ(Pixel(c.right + 1, c.top), 0u);
    EXPECT_EQ(Pixel(c.left, c.top - 1), 0u);
    EXPECT_EQ(Pixel(c.left, c.bottom + 1), 0u);
  }
}

// Unlike the JPEG item, Create succeeds here and the 32 x 32 checkerboard really is drawn. Its
// squares are 2 pixels wide, and column 32 is the first one outside it.
TEST_F(TgaItemTest, MissingOrEmptyFileGivesTheCheckerboard) {
  ASSERT_TRUE(files->Add("tga\\bad.tga", "not a picture at all"));
  for (const char* file : {"", "tga\\none.tga", "tga\\bad.tga"}) {
    SCOPED_TRACE(file);
    CTgaItem item;
    ASSERT_TRUE(item.Create("T", file, nullptr, 0.0f, 0.0f, nullptr));
    CDirectDrawSurface& picture = item.GetPicture();
    ASSERT_EQ(picture.width, 32u);
    ASSERT_EQ(picture.height, 32u);
    EXPECT_FLOAT_EQ(item.GetWidth(), 32 / 640.0f);
    core->GetInterfaceCamera().SetViewport(CIntRect(0, 0, 639, 479));
    ClearScreen();
    item.Draw();
    EXPECT_NE(Pixel(0, 0), Pixel(2, 0));
    EXPECT_EQ(Pixel(0, 0), Pixel(2, 2));
    EXPECT_EQ(Pixel(32, 0), 0u);
  }
}

TEST_F(TgaItemTest, CoreMaskIsATgaItem) {
  AddTga("tga\\mask.tga", 64, 48, false, 0xFFFFFFFF);
  EXPECT_FALSE(core->CreateMask("tga\\mask.tga"));  // no factory installed
  InstallTgaItemFactory();
  ASSERT_TRUE(core->CreateMask("tga\\mask.tga"));
  ASSERT_NE(core->GetMask(), nullptr);
  EXPECT_FLOAT_EQ(core->GetMask()->GetWidth(), 64 / 640.0f);
  // The mask goes first and the factory after it. The factory is set by a free function and would
  // otherwise outlast the test.
  core->DestroyMask();
  SetTgaItemFactory(nullptr);
}

}  // namespace
}  // namespace uitest
