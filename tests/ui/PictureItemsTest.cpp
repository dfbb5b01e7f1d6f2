// Sprite, JPEG and surface-view items: animation, SpriteNotify, sizes and zones, duplicates that
// outlive their original, the reload after a display reset; JPEG pictures blitted or stretched,
// the checkerboard of a missing file, "Focus" and "Clic".
#include <memory>
#include <string>
#include <vector>

#include "WidgetFixture.h"
#include "core/save/SaveManager.h"
#include "host/Jpeg.h"
#include "render3d/Camera.h"
#include "support/LogCapture.h"
#include "ui/JpegItem.h"
#include "ui/SprItem.h"
#include "ui/items/SurfaceViewItem.h"

namespace uitest {
namespace {

using testsupport::LogCapture;

// Sprites are built in memory with known frame sizes, so widths, zones and pixel edges can be
// worked out by hand. The tests create an item from such a file, drive it with the fixture's clock
// and mouse, then check its frame, the journal of script calls or the pixels on the screen.
class SpriteItemTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The four frames differ in size so that a wrong current frame shows up in the width or
    // height. The widest is frame 1 with 30 pixels, the tallest frame 3 with 40.
    AddSprite("spr\\four.spr", {{10, 20}, {30, 12}, {16, 16}, {8, 40}});
    AddSprite("spr\\one.spr", {{32, 32}});
  }
};

struct AnimationCase {
  const char* name;
  const char* file;
  int period;
  bool loop;
  bool reverse;
  std::vector<int> frames;  // the current frame after each 20 ms update
};

// The first update leaves the item on frame 0 and starts its clock; later ones add 20 ms, and time
// left over from a step is carried on. With period 7 the second update makes two steps (14 ms, 6
// left), the third makes three out of 26 ms (2 + 3 wraps to 1, 5 left) and the fourth three out of
// 25 ms, back to 0.
TEST_F(SpriteItemTest, AnimationStepsLoopsAndStops) {
  const AnimationCase cases[] = {
      {"forwards, looping", "spr\\four.spr", 40, true, false, {0, 0, 1, 1, 2, 2, 3, 3, 0}},
      {"every update", "spr\\four.spr", 20, true, false, {0, 1, 2, 3, 0, 1}},
      {"several frames an update", "spr\\four.spr", 7, true, false, {0, 2, 1, 0}},
      {"no loop stops on the last", "spr\\four.spr", 20, false, false, {0, 1, 2, 3, 3, 3}},
      {"reversed, looping", "spr\\four.spr", 20, true, true, {0, 3, 2, 1, 0, 3}},
      {"reversed, no loop stops on the first", "spr\\four.spr", 20, false, true, {0, 0, 0}},
      {"period 0", "spr\\four.spr", 0, true, false, {0, 0, 0}},
      {"one frame", "spr\\one.spr", 20, true, false, {0, 0, 0}},
  };
  for (const AnimationCase& c : cases) {
    SCOPED_TRACE(c.name);
    CSprItem item;
    ASSERT_TRUE(item.Create("S", c.file, c.period, 0.1f, 0.1f, 640, 480, false, false));
    item.m_loop = c.loop;
    item.m_reverse = c.reverse;
    std::vector<int> frames;
    // The length of the expected list sets how many updates run. The fixture's time runs on from
    // case to case, yet the new item of the next case still has to begin at frame 0.
    for (size_t i = 0; i < c.frames.size(); ++i) {
      item.Update(time += 20);
      frames.push_back(item.m_curFrame);
    }
    EXPECT_EQ(frames, c.frames);
  }
}

TEST_F(SpriteItemTest, CreateTakesFrameSizesAndRefusesAMissingFile) {
  CSprItem item;
  ASSERT_TRUE(item.Create("S", "spr\\four.spr", 50, 0.25f, 0.5f, 320, 240, false, false));
  EXPECT_EQ(item.m_frameCount, 4);
  EXPECT_TRUE(item.m_animated);
  EXPECT_EQ(item.m_countdown, -1);
  // Sizes are fractions of the 320 x 240 given to Create, so frame 0 is 10/320 wide and 20/240
  // high. The zone further down is in pixels of a 640 x 480 screen instead: the position 0.25, 0.5
  // becomes 160, 240.
  EXPECT_FLOAT_EQ(item.GetWidth(), 10.0f / 320);
  EXPECT_FLOAT_EQ(item.GetHeight(), 20.0f / 240);
  // The two maxima come from different frames, the width from frame 1 and the height from frame 3,
  // so they describe no single frame.
  EXPECT_FLOAT_EQ(item.GetMaxWidth(), 30.0f / 320);
  EXPECT_FLOAT_EQ(item.GetMaxHeight(), 40.0f / 240);
  item.m_curFrame = 1;
  EXPECT_FLOAT_EQ(item.GetWidth(), 30.0f / 320);
  // Index 4 is one past the last frame. The width is then 0 rather than a read beyond the frame
  // list.
  item.m_curFrame = 4;
  EXPECT_EQ(item.GetWidth(), 0.0f);
  // The zone of the current frame at the rounded pixel position.
  item.m_curFrame = 1;
  const SpriteZone zone = item.GetZone();
  EXPECT_EQ(zone.x, 160);
  EXPECT_EQ(zone.y, 240);
  EXPECT_EQ(zone.w, 30);
  EXPECT_EQ(zone.h, 12);

  LogCapture log;
  CSprItem missing;
  EXPECT_FALSE(missing.Create("M", "spr\\none.spr", 50, 0, 0, 640, 480, false, false));
  EXPECT_TRUE(log.Contains("Erreur( CSprItem \\ Create ) : Erreur creation sprite !"));
  // After a failed Create the item must still answer queries: it has no sprite, and its width is
  // 0.
  EXPECT_EQ(missing.GetSprite(), nullptr);
  EXPECT_EQ(missing.GetWidth(), 0.0f);
}

// Right and bottom are the position plus the size of the current frame. The frame is changed
// before SetPosition, so the second group of checks covers both changes together and not a frame
// change by itself.
TEST_F(SpriteItemTest, ZoneRectangleFollowsTheFrame) {
  CSprItem item;
  ASSERT_TRUE(item.Create("S", "spr\\four.spr", 0, 0.5f, 0.5f, 640, 480, false, true));
  EXPECT_FLOAT_EQ(item.GetLeft(), 0.5f);
  EXPECT_FLOAT_EQ(item.GetRight(), 0.5f + 10.0f / 640);
  EXPECT_FLOAT_EQ(item.GetBottom(), 0.5f + 20.0f / 480);
  item.m_curFrame = 3;
  item.SetPosition(0.25f, 0.25f);
  EXPECT_FLOAT_EQ(item.GetLeft(), 0.25f);
  EXPECT_FLOAT_EQ(item.GetRight(), 0.25f + 8.0f / 640);
  EXPECT_FLOAT_EQ(item.GetBottom(), 0.25f + 40.0f / 480);
}

// The sprite covers x 64 to 95 and y 48 to 79, so x 70 is over it and x 300 is not. The first
// digit of a note tells that the mouse is over the sprite, the second that a press has just begun:
// holding the button gives "10" again, and leaving gives a single "00", even with the button down.
TEST_F(SpriteItemTest, SpriteNotifyClickOncePerPressAndLeaveOnce) {
  CSprItem item;
  ASSERT_TRUE(item.Create("Lamp", "spr\\one.spr", 0, 0.1f, 0.1f, 640, 480, false, false));
  item.SetScriptHandle(Script());
  item.SetNotify(true, nullptr);
  // Entries made while the item was set up would otherwise count as notes of the first step, which
  // expects none.
  core->journal.clear();
  struct Step {
    int x;
    bool left;
    std::vector<std::string> notes;
  };
  const Step steps[] = {
      {300, false, {}},
      {70, false, {"lua sprite Lamp 10"}},
      {70, true, {"lua sprite Lamp 11"}},
      {70, true, {"lua sprite Lamp 10"}},
      {70, false, {"lua sprite Lamp 10"}},
      {70, true, {"lua sprite Lamp 11"}},
      {300, true, {"lua sprite Lamp 00"}},
      {300, false, {}},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    Frame(item, steps[i].x, 60, steps[i].left);
    EXPECT_EQ(Take("lua "), steps[i].notes);
    // A press over the sprite is used up; one elsewhere stays.
    EXPECT_EQ(core->ButtonDown(0), steps[i].left && steps[i].x == 300);
  }
}

TEST_F(SpriteItemTest, PixelHitTestAsksTheFrame) {
  authoring::SprFixture fixture;
  authoring::SprFrameFixture frame;
  frame.picture.width = frame.picture.height = 8;
  frame.picture.pixels.assign(64, 0xFFFFFFFF);
  for (int x = 0; x < 8; ++x) frame.picture.pixels[x] = 0;  // a transparent top row
  fixture.frames.push_back(frame);
  ASSERT_TRUE(files->Add("spr\\hole.spr", authoring::BuildSpr(fixture)));
  CSprItem item;
  ASSERT_TRUE(item.Create("H", "spr\\hole.spr", 0, 0.5f, 0.5f, 640, 480, false, false));
  // The item stands at pixel 320, 240, so this point is column 2 of row 0, in the transparent row.
  // The plain test goes by the rectangle and accepts it; with the pixel test on it is refused, and
  // row 3 of the same column is accepted.
  EXPECT_TRUE(item.HitTest(322 / 640.0f, 240 / 480.0f));
  item.m_pixelHitTest = true;
  EXPECT_FALSE(item.HitTest(322 / 640.0f, 240 / 480.0f));
  EXPECT_TRUE(item.HitTest(322 / 640.0f, 243 / 480.0f));
}

// The copy takes over the sprite, the current frame and the script handle, but starts with its own
// defaults for looping and the pixel hit test. Two updates bring the original to frame 1, as the
// first one just starts the clock.
TEST_F(SpriteItemTest, DuplicateSharesTheSpriteAndOutlivesItsOriginal) {
  auto original = std::make_unique<CSprItem>();
  ASSERT_TRUE(original->Create("A", "spr\\four.spr", 20, 0.1f, 0.1f, 640, 480, false, false));
  original->SetScriptHandle(Script());
  original->SetNotify(true, nullptr);
  original->m_loop = false;
  original->m_pixelHitTest = true;
  original->Update(time += 20);
  original->Update(time += 20);
  // Duplicate returns a plain pointer that the caller owns, hence the unique_ptr around it.
  std::unique_ptr<CSprItem> copy(original->Duplicate("B", 0.5f, 0.5f));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetName(), "B");
  EXPECT_EQ(copy->m_curFrame, 1);
  EXPECT_EQ(copy->GetSprite(), original->GetSprite());
  EXPECT_TRUE(copy->IsShared());
  EXPECT_EQ(copy->GetScriptHandle(), original->GetScriptHandle());
  EXPECT_TRUE(copy->m_loop);  // not copied
  EXPECT_FALSE(copy->m_pixelHitTest);
  EXPECT_FLOAT_EQ(copy->GetX(), 0.5f);

  // The shared sprite must survive the item that loaded it. The checks below read its frame count
  // and size and draw it through the copy alone.
  original.reset();
  ASSERT_NE(copy->GetSprite(), nullptr);
  EXPECT_EQ(copy->GetSprite()->GetFrameCount(), 4);
  EXPECT_FLOAT_EQ(copy->GetWidth(), 30.0f / 640);
  ClearScreen();
  copy->Draw();
  EXPECT_NE(Pixel(321, 241), 0u);
  // The copy steps on at its very first update, where a newly created item would stay on its
  // frame. It therefore took over the original's clock as well as its frame.
  copy->Update(time += 20);
  EXPECT_EQ(copy->m_curFrame, 2);

  // After a display reset the copy holds a sprite of its own.
  copy->ReleaseSurfaces();
  EXPECT_EQ(copy->GetSprite(), nullptr);
  // Refresh loads the sprite from its file again instead of looking for the former partner, so the
  // copy stops being shared.
  copy->Refresh();
  ASSERT_NE(copy->GetSprite(), nullptr);
  EXPECT_FALSE(copy->IsShared());
  EXPECT_EQ(copy->GetSprite()->GetFrameCount(), 4);
}

// The position 100.4, 50.6 rounds to pixel 100, 51, so the 10 x 20 frame fills columns 100 to 109
// and rows 51 to 70. The black pixels checked lie just outside its left, right and top edges;
// cutting the fraction off would start it at row 50.
TEST_F(SpriteItemTest, DrawsTheCurrentFrameAtTheRoundedPixel) {
  CSprItem item;
  ASSERT_TRUE(
      item.Create("S", "spr\\four.spr", 0, 100.4f / 640, 50.6f / 480, 640, 480, false, false));
  ClearScreen();
  item.Draw();
  EXPECT_EQ(Pixel(99, 51), 0u);
  EXPECT_EQ(Pixel(100, 51), 0x102030u);
  EXPECT_EQ(Pixel(109, 70), 0x102030u);
  EXPECT_EQ(Pixel(110, 51), 0u);
  EXPECT_EQ(Pixel(100, 50), 0u);
  item.SetVisible(false);
  ClearScreen();
  item.Draw();
  EXPECT_EQ(Pixel(100, 51), 0u);
}

// Frame 0 is 10 x 20 pixels at (100, 51): rows above the top clip, from the bottom clip on and
// columns from the right clip on are not drawn, also after a display reset; a clip past the
// screen's edge stops at the edge.
TEST_F(SpriteItemTest, ClipRowsAndColumnBoundTheDrawing) {
  CSprItem item;
  ASSERT_TRUE(
      item.Create("S", "spr\\four.spr", 0, 100.0f / 640, 51.0f / 480, 640, 480, false, false));
  item.SetClipTop(60);
  item.SetClipBottom(65);
  item.SetClipRight(105);
  // The second pass runs after the surfaces were released and loaded again. It fails if the reload
  // loses the clip values, which are set just once before the loop.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ClearScreen();
    item.Draw();
    EXPECT_EQ(Pixel(100, 59), 0u);
    EXPECT_EQ(Pixel(100, 60), 0x102030u);
    EXPECT_EQ(Pixel(104, 64), 0x102030u);
    EXPECT_EQ(Pixel(100, 65), 0u);
    EXPECT_EQ(Pixel(105, 62), 0u);
    item.ReleaseSurfaces();
    item.Refresh();
  }
  item.SetPosition(100.0f / 640, 470.0f / 480);  // rows 470 to 489, past the bottom
  // These clips lie outside the screen and have to be brought back to it. The frame has rows down
  // to 489, but the last one that exists on the screen is 479.
  item.SetClipTop(-7);
  item.SetClipBottom(100000);
  item.SetClipRight(100000);
  ClearScreen();
  item.Draw();
  EXPECT_EQ(Pixel(100, 470), 0x102030u);
  EXPECT_EQ(Pixel(109, 479), 0x102030u);
}

TEST_F(SpriteItemTest, CoreCursorsAreCursorItems) {
  InstallCursorItemFactory();
  ASSERT_TRUE(core->Cursor(8, "spr\\four.spr"));
  // The cast proves that the core made the cursor through the installed factory, which therefore
  // has to be set before Cursor is called.
  auto* cursor = dynamic_cast<CCursorItem*>(core->GetCursorSlot(8)->item);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->m_frameCount, 4);
  EXPECT_EQ(cursor->m_framePeriod, 66);
  EXPECT_FALSE(core->Cursor(9, "spr\\none.spr"));
  // The factory is set by a free function and not on the core, so it would outlast this test if it
  // were not taken out again.
  SetCursorItemFactory(nullptr);
}

// The JPEG files are encoded on the spot from a computed pattern, so no picture files are needed.
// The viewport set here decides how far a picture is stretched when it is drawn.
class JpegItemTest : public WidgetTest {
 protected:
  // A picture of w x h whose colour varies with the position, as a JPEG file.
  void AddJpeg(const std::string& name, int w, int h) {
    std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = &bgr[(static_cast<size_t>(y) * w + x) * 3];
        // Blue grows to the right and green downwards, so a shifted or mirrored picture gives
        // other pixels. Dividing by the size keeps the value within a byte: x 639 of 640 gives
        // 254.
        p[0] = static_cast<uint8_t>(x * 255 / w);
        p[1] = static_cast<uint8_t>(y * 255 / h);
        // Red changes between squares of 8 pixels. Neither value is 0, which keeps drawn pixels
        // apart from the cleared screen even in the corner, where blue and green are 0.
        p[2] = static_cast<uint8_t>(((x / 8 + y / 8) & 1) ? 220 : 40);
      }
    std::vector<uint8_t> jpeg;
    // A failed ASSERT in this helper leaves the helper and not the test that called it, so the
    // test then goes on without the file.
    ASSERT_TRUE(host::EncodeJpegBgr24(bgr.data(), w, h, 0, 90, jpeg, true));
    ASSERT_TRUE(files->Add(name, std::string(jpeg.begin(), jpeg.end())));
  }
  void SetViewport(int width, int height) {
    // The rectangle's right and bottom are inclusive, hence the minus one.
    core->GetInterfaceCamera().SetViewport(CIntRect(0, 0, width - 1, height - 1));
  }
};

// A 640 x 480 picture at 0, 0 counts as full screen and is copied pixel for pixel. If the 320 x
// 240 viewport were applied, the picture would come out at twice its size.
TEST_F(JpegItemTest, FullScreenPictureIsBlittedUnscaled) {
  AddJpeg("jpg\\full.jpg", 640, 480);
  SetViewport(320, 240);  // not used by the blit
  CJpegItem item;
  ASSERT_TRUE(item.Create("F", "jpg\\full.jpg", nullptr, 0.0f, 0.0f));
  EXPECT_TRUE(item.IsFullScreen());
  EXPECT_FLOAT_EQ(item.GetWidth(), 1.0f);
  ClearScreen();
  item.Draw();
  CDirectDrawSurface& picture = item.GetPicture();
  // The rows are read while the surface is locked. A sample of each seventh row and fifth column
  // is compared without the top byte; the hash afterwards covers the whole screen.
  picture.Lock(0);
  bool same = true;
  for (int y = 0; y < 480 && same; y += 7)
    for (int x = 0; x < 640 && same; x += 5)
      same = Pixel(x, y) == (reinterpret_cast<const uint32_t*>(picture.Row(y))[x] & 0xFFFFFF);
  picture.Unlock();
  EXPECT_TRUE(same);
  // The hash pins the exact pixels, so a change in the JPEG encoder or decoder alters it just as a
  // change in the drawing does.
  EXPECT_EQ(ScreenHash(), 17647641584390139077ull);
}

// A smaller viewport enlarges the picture but does not move it. At 320 x 240 the 64 x 48 picture
// becomes 128 x 96, from 160, 120 to 287, 215, while its corner stays at 0.25 of 640 x 480. The
// large picture moved to x 320 is cut at the right edge of the screen.
TEST_F(JpegItemTest, OtherPicturesAreStretchedIntoTheirRectangle) {
  AddJpeg("jpg\\small.jpg", 64, 48);
  AddJpeg("jpg\\full.jpg", 640, 480);
  struct Case {
    const char* name;
    const char* file;
    float x, y;
    int viewWidth, viewHeight;
    int left, top, right, bottom;  // the drawn rectangle, inclusive
    uint64_t hash;
  };
  const Case cases[] = {
      {"unscaled viewport", "jpg\\small.jpg", 0.25f, 0.25f, 640, 480, 160, 120, 223, 167,
       8647571781560555702ull},
      {"half viewport", "jpg\\small.jpg", 0.25f, 0.25f, 320, 240, 160, 120, 287, 215,
       15710657721392007079ull},
      {"full picture moved", "jpg\\full.jpg", 0.5f, 0.0f, 640, 480, 320, 0, 639, 479,
       9419092462603240150ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetViewport(c.viewWidth, c.viewHeight);
    CJpegItem item;
    ASSERT_TRUE(item.Create("P", c.file, nullptr, c.x, c.y, 0.0f, 0.0f));
    EXPECT_FALSE(item.IsFullScreen());
    ClearScreen();
    item.Draw();
    // One lit pixel of the two is enough, because blue and green are near 0 in the picture's top
    // left corner and leave little more than a dark red.
    EXPECT_NE(Pixel(c.left, c.top) | Pixel(c.left + 1, c.top + 1), 0u);
    EXPECT_NE(Pixel(c.right, c.bottom), 0u);
    // A side is checked for spilled pixels where the screen goes on beyond it. For the moved full
    // picture that leaves the left side alone.
    if (c.left > 0) {
      EXPECT_EQ(Pixel(c.left - 1, c.top), 0u);
    }
    if (c.top > 0) {
      EXPECT_EQ(Pixel(c.left, c.top - 1), 0u);
    }
    if (c.right < 639) {
      EXPECT_EQ(Pixel(c.right + 1, c.bottom), 0u);
    }
    if (c.bottom < 479) {
      EXPECT_EQ(Pixel(c.right, c.bottom + 1), 0u);
    }
    EXPECT_EQ(ScreenHash(), c.hash);
  }
  // A picture wholly off the screen draws nothing.
  SetViewport(640, 480);
  // The position 1.0 is pixel 640, the first column past the right edge.
  CJpegItem away;
  ASSERT_TRUE(away.Create("A", "jpg\\small.jpg", nullptr, 1.0f, 0.0f));
  ClearScreen();
  away.Draw();
  EXPECT_EQ(ScreenHash(), []() {
    ClearScreen();
    return ScreenHash();
  }());
}

// Create reports failure and logs it, yet leaves a 32 x 32 picture behind. A caller must go by the
// result or IsCreated, not by whether there is a picture.
TEST_F(JpegItemTest, MissingOrDamagedFileLeavesACheckerboard) {
  ASSERT_TRUE(files->Add("jpg\\bad.jpg", "not a picture"));
  for (const char* file : {"jpg\\none.jpg", "jpg\\bad.jpg", ""}) {
    SCOPED_TRACE(file);
    LogCapture log;
    CJpegItem item;
    EXPECT_FALSE(item.Create("X", file, nullptr, 0.0f, 0.0f));
    EXPECT_TRUE(log.Contains("Erreur( CJpegItem \\ Create ) : Erreur lecture image de fond !"));
    EXPECT_FALSE(item.IsCreated());
    CDirectDrawSurface& picture = item.GetPicture();
    ASSERT_EQ(picture.width, 32u);
    ASSERT_EQ(picture.height, 32u);
    picture.Lock(0);
    auto at = [&](int x, int y) {
      return reinterpret_cast<const uint32_t*>(picture.Row(y))[x] & 0xFFFFFF;
    };
    // The squares are 2 pixels wide: 0, 0 and 1, 1 share one, a step of 2 along one axis changes
    // the colour, and a step of 2 along both brings it back.
    EXPECT_EQ(at(0, 0), at(1, 1));
    EXPECT_NE(at(0, 0), at(2, 0));
    EXPECT_NE(at(0, 0), at(0, 2));
    EXPECT_EQ(at(0, 0), at(2, 2));
    picture.Unlock();
    ClearScreen();
    item.Draw();  // not created: nothing
    EXPECT_EQ(Pixel(0, 0), 0u);
  }
}

// The picture covers pixels 160, 120 to 223, 167. Unlike a sprite's click, "Clic" comes again on
// each frame the button is held over it, while "Focus" comes when the mouse arrives with the
// button up.
TEST_F(JpegItemTest, FocusOnceAndClicOnEveryHeldFrame) {
  AddJpeg("jpg\\small.jpg", 64, 48);
  CJpegItem item;
  ASSERT_TRUE(item.Create("P", "jpg\\small.jpg", nullptr, 0.25f, 0.25f));
  item.SetScriptHandle(Script());
  int user = 0;
  item.SetNotify(true, &user);
  core->journal.clear();
  Frame(item, 10, 10, true);
  EXPECT_TRUE(Take("notify").empty());
  Frame(item, 170, 130, false);
  EXPECT_EQ(Take("notify"), std::vector<std::string>{"notify P Focus"});
  Frame(item, 170, 130, true);
  Frame(item, 171, 131, true);
  EXPECT_EQ(Take("notify"), (std::vector<std::string>{"notify P Clic", "notify P Clic"}));
  Frame(item, 10, 10, false);
  Frame(item, 170, 130, true);
  // This covers the last two frames: leaving tells nothing, and coming back with the button
  // already down gives "Clic" without a "Focus".
  EXPECT_EQ(Take("notify"), std::vector<std::string>{"notify P Clic"});
}

TEST_F(JpegItemTest, RefreshReloadsAtTheSavedPosition) {
  AddJpeg("jpg\\small.jpg", 64, 48);
  CJpegItem item;
  ASSERT_TRUE(item.Create("P", "jpg\\small.jpg", nullptr, 0.25f, 0.5f));
  item.ReleaseSurfaces();
  // Releasing clears the live position, so Refresh can put it back only from a copy saved
  // beforehand.
  EXPECT_EQ(item.GetX(), 0.0f);
  item.Refresh();
  EXPECT_TRUE(item.IsCreated());
  EXPECT_FLOAT_EQ(item.GetX(), 0.25f);
  EXPECT_FLOAT_EQ(item.GetY(), 0.5f);
  EXPECT_EQ(item.GetPictureWidth(), 64);
}

TEST_F(WidgetTest, SurfaceViewNeedsTheSaveManager) {
  core->SetSaveManager(nullptr);
  CSurfaceViewItem none;
  EXPECT_FALSE(none.Create("S", 0.1f, 0.1f));
  CSaveManager manager;
  core->SetSaveManager(&manager);
  CSurfaceViewItem item;
  ASSERT_TRUE(item.Create("S", 0.1f, 0.1f));
  EXPECT_FLOAT_EQ(item.GetWidth(), manager.GetThumbnailWidth() / 640.0f);
  item.Draw();  // no thumbnail loaded: nothing
  // The core keeps a pointer to the local manager, so it has to be cleared before the manager goes
  // out of scope.
  core->SetSaveManager(nullptr);
}

}  // namespace
}  // namespace uitest
