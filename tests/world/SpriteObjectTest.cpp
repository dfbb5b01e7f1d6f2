// Sprite objects over generated SPR files: drawing into 15-, 16- and 32-bit surfaces, opaque and
// translucent, within the surface; hits on opaque pixels only; frame indices past the frames;
// alpha levels; loading refusals (empty, too large) and long paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "SpriteFixtures.h"
#include "image/MipImage.h"
#include "sprite/SpriteFixtures.h"
#include "support/LogCapture.h"
#include "world/SpriteObject.h"

namespace {

using namespace worldtest;
using testsupport::LogCapture;

// The background is a raw pixel value that Fill stores unconverted at each depth, so it has to fit
// in 16 bits. The sprite colour is 8-bit RGB and goes through Pack before it is compared with a
// surface.
constexpr uint32_t kColor = 0x204080, kBackground = 0x1F;
constexpr int kWidth = 32, kHeight = 16, kPitch = 40;  // pixels past the width are a canary

// The block starts the sprite library and formatId creates the surface. Both must describe the
// same channel layout, or the colour packed with the block would not match the pixels read back.
struct Target {
  const char* name;
  SprFormat block;
  int formatId;
};
const Target kTargets[] = {{"555", {1, 10, 3, 5, 3, 0, 3}, kFormatR5G5B5},
                           {"565", {0, 11, 3, 5, 2, 0, 3}, kFormatR5G6B5},
                           {"8888", {2, 16, 0, 8, 0, 0, 0}, kFormatX8R8G8B8}};

// Returns the value as stored, in the surface's own packing, not as RGB. x is not checked against
// the width, which lets the tests read the columns from 32 to 39 as well.
uint32_t Pixel(CMipImage& image, int x, int y) {
  image.LockWithFlags(CImage::kLockRead, 0);
  const uint8_t* row = image.Row(y);
  const uint32_t value = image.BytesPerPixel() == 2 ? reinterpret_cast<const uint16_t*>(row)[x]
                                                    : reinterpret_cast<const uint32_t*>(row)[x];
  image.flags &= CImage::kUnlockMask;
  image.Unlock();
  return value;
}

// Covers the full pitch, so a write past the visible width shows up as a changed value. 16-bit
// surfaces keep the low half of the value.
void Fill(CMipImage& image, uint32_t value) {
  image.LockWithFlags(CImage::kLockWrite, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kPitch; ++x) {
      uint8_t* row = image.Row(y);
      if (image.BytesPerPixel() == 2)
        reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(value);
      else
        reinterpret_cast<uint32_t*>(row)[x] = value;
    }
  image.flags &= CImage::kUnlockMask;
  image.Unlock();
}

class SpriteObjectTest : public SpriteTest {
 protected:
  SpriteObjectTest() {
    // One frame of 8 x 4 at (28, 2) with a hole at its (1, 1); the right half lies past the
    // surface's width. A second frame of 2 x 2 at the origin.
    authoring::SprFixture f;
    // On the surface the frame spans x 28 to 35 and the hole falls on (29, 3). Columns 32 to 35
    // are inside the 40-pixel pitch, so a draw that failed to clip would damage the canary and not
    // some other memory.
    f.frames.push_back({SolidPicture(8, 4, 0xFF000000u | kColor, {{1, 1}}), 28, 2});
    f.frames.push_back({SolidPicture(2, 2, 0xFFFFFFFFu), 0, 0});
    files.Add("spr\\obj.spr", authoring::BuildSpr(f));
    // Present but zero bytes long, which makes it a different case from a missing file.
    files.Add("spr\\empty.spr", "");
  }
};

TEST_F(SpriteObjectTest, DrawsIntoEachSurfaceFormatOpaqueAndTranslucentWithinTheSurface) {
  for (const Target& t : kTargets) {
    SCOPED_TRACE(t.name);
    // The library is restarted in the target's format before the load, and each format gets a
    // newly loaded sprite.
    library.Start(t.block);
    CSpriteObject sprite;
    ASSERT_TRUE(sprite.Load("spr\\obj.spr"));
    EXPECT_EQ(sprite.GetFrameCount(), 2);
    CMipImage image;
    ASSERT_TRUE(image.Create(kWidth, kHeight, CPixelFormat(t.formatId), kPitch));
    const uint32_t src = sprtest::Pack(t.block, kColor);
    // 31 must give the packed colour exactly. 30 is the highest level that blends and 0 the
    // lowest, and 0 is still expected to go through the blend formula. The level is set after the
    // load because loading resets it.
    for (int level : {31, 30, 0}) {
      SCOPED_TRACE(level);
      Fill(image, kBackground);
      sprite.SetAlpha(level);
      EXPECT_EQ(sprite.Draw(image, 0, 0, 0, false), 0);
      // Pixel locks the surface again for each read, so Draw must not leave it locked.
      EXPECT_FALSE(image.IsLocked());
      const uint32_t painted =
          level == 31 ? src : sprtest::BlendRef(t.block, src, kBackground, level);
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kPitch; ++x) {
          const bool inside = x >= 28 && x < kWidth && y >= 2 && y < 6 && !(x == 29 && y == 3);
          ASSERT_EQ(Pixel(image, x, y), inside ? painted : kBackground) << x << "," << y;
        }
    }
  }
}

TEST_F(SpriteObjectTest, HitsOnlyOpaquePixelsAndFramesPastTheCountDoNothing) {
  CSpriteObject sprite;
  ASSERT_TRUE(sprite.Load("spr\\obj.spr"));
  CMipImage image;
  ASSERT_TRUE(image.Create(kWidth, kHeight, CPixelFormat(kFormatR5G6B5), kPitch));
  // The arguments are the point, then the position the sprite is drawn at, then the frame. The
  // point (30, 2) is the frame's own pixel (2, 0).
  EXPECT_TRUE(sprite.Collision(image, 30, 2, 0, 0, 0));
  EXPECT_FALSE(sprite.Collision(image, 29, 3, 0, 0, 0));  // the hole
  EXPECT_FALSE(sprite.Collision(image, 27, 2, 0, 0, 0));
  // Drawn at (-10, -1), the point (20, 1) becomes (30, 2) once the position is subtracted, the
  // same opaque pixel as in the first check.
  EXPECT_TRUE(sprite.Collision(image, 20, 1, -10, -1, 0));  // drawn elsewhere
  EXPECT_TRUE(sprite.Collision(image, 1, 1, 0, 0, 1));
  // Index 2 equals the frame count, so it is the first one out of range. Negative indices are
  // refused in the same way.
  EXPECT_FALSE(sprite.Collision(image, 1, 1, 0, 0, 2));
  EXPECT_FALSE(sprite.Collision(image, 1, 1, 0, 0, -1));

  Fill(image, kBackground);
  // A frame index out of range makes Draw return 2 and leave the surface untouched, padding
  // included.
  EXPECT_EQ(sprite.Draw(image, 0, 0, 2, false), 2);
  EXPECT_EQ(sprite.Draw(image, 0, 0, -1, false), 2);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kPitch; ++x) ASSERT_EQ(Pixel(image, x, y), kBackground);

  SpriteZone zone;
  sprite.GetZone(image, 0, 0, 0, &zone);
  EXPECT_EQ(zone.x, 28);
  EXPECT_EQ(zone.y, 2);
  EXPECT_EQ(zone.w, 8);  // never clipped to the surface
  EXPECT_EQ(zone.h, 4);

  CSpriteObject empty;
  // A sprite that was never loaded returns 0, the same as a successful draw, even though it has no
  // frame 0. The return value alone does not prove that anything was painted.
  EXPECT_EQ(empty.Draw(image, 0, 0, 0, false), 0);
  EXPECT_FALSE(empty.Collision(image, 1, 1, 0, 0, 0));
}

TEST_F(SpriteObjectTest, AlphaLevelsOutsideZeroToThirtyOneAreIgnored) {
  CSpriteObject sprite;
  EXPECT_EQ(sprite.GetAlpha(), 31);
  // 12 is neither the default nor an end of the range, so clamping a bad level to 0 or 31 would be
  // caught as well as accepting it.
  sprite.SetAlpha(12);
  for (int level : {32, -1, 1000}) {
    sprite.SetAlpha(level);
    EXPECT_EQ(sprite.GetAlpha(), 12) << level;
  }
  sprite.SetAlpha(0);
  EXPECT_EQ(sprite.GetAlpha(), 0);
  ASSERT_TRUE(sprite.Load("spr\\obj.spr"));
  EXPECT_EQ(sprite.GetAlpha(), 31);  // every load makes it opaque again
}

TEST_F(SpriteObjectTest, EmptyTooLargeOrMissingFilesFailBeforeTheLibraryAndKeepTheObject) {
  CSpriteObject sprite;
  ASSERT_TRUE(sprite.Load("spr\\obj.spr"));
  // A file just past the cap, made sparse on disk.
  files.Add("spr\\huge.spr", "x");
  std::filesystem::path huge;
  // The file is looked up by name, so the test does not depend on where the fixture puts it under
  // the directory.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
    if (entry.path().filename() == "huge.spr") huge = entry.path();
  ASSERT_FALSE(huge.empty());
  std::filesystem::resize_file(huge, static_cast<uintmax_t>(kMaxSpriteFileBytes) + 1);
  LogCapture log;
  // The counter must not move over the next four loads, which shows that each was refused before
  // the library was asked.
  const int loads = SpriteLibrary::libraryLoads;
  EXPECT_FALSE(sprite.Load("spr\\empty.spr"));
  EXPECT_FALSE(sprite.Load("spr\\huge.spr"));
  EXPECT_FALSE(sprite.Load("spr\\missing.spr"));
  EXPECT_FALSE(sprite.Load(nullptr));
  EXPECT_EQ(SpriteLibrary::libraryLoads, loads);
  EXPECT_TRUE(log.Contains("trop grand"));
  // A refusal at this stage leaves the earlier sprite usable, with its path and both frames.
  EXPECT_EQ(sprite.GetPath(), "spr\\obj.spr");
  EXPECT_EQ(sprite.GetFrameCount(), 2);
  // A file the library refuses empties the object.
  files.Add("spr\\bad.spr", "not a sprite file");
  // Here the bytes do reach the library, and the old sprite is already gone when it refuses them.
  // A failed load therefore keeps the object or empties it depending on where it fails.
  EXPECT_FALSE(sprite.Load("spr\\bad.spr"));
  EXPECT_EQ(sprite.GetFrameCount(), 0);
  EXPECT_EQ(sprite.GetData(), nullptr);
}

TEST_F(SpriteObjectTest, PathsAreKeptWholeUpToTheLongestDataNameAndRefusedPastIt) {
  std::string path = "spr";
  for (int i = 0; i < 4; ++i) path += "\\" + std::string(60, static_cast<char>('a' + i));
  // The 5 stands for the backslash and \".spr\". The path is 3 + 4 * 61 = 247 characters long
  // before this line, so the filler of kMaxDataName - 252 brings it to the limit exactly.
  path += "\\" + std::string(kMaxDataName - path.size() - 5, 'z') + ".spr";
  ASSERT_EQ(path.size(), kMaxDataName);
  ASSERT_TRUE(files.Add(path, SprFrames(3)));
  CSpriteObject sprite;
  ASSERT_TRUE(sprite.Load(path.c_str()));
  EXPECT_EQ(sprite.GetPath(), path);
  EXPECT_EQ(sprite.GetFrameCount(), 3);
  // One more z before the extension makes the name a single character too long. The refusal must
  // leave the loaded path as it was.
  const std::string longer = path.substr(0, path.size() - 4) + "z.spr";
  EXPECT_FALSE(sprite.Load(longer.c_str()));
  EXPECT_EQ(sprite.GetPath(), path);
}

}  // namespace
