/*
 * Checks how images lay out their memory, who frees it and what a lock changes while it is held.
 * Cases build an image, then compare addresses, pitch and flags with values worked out by hand.
 * Pitches count pixels and may be negative, while offsets from LevelStart count bytes. Lock makes
 * the image describe one mip level and Unlock puts the base level back, so the level tests call
 * them in pairs.
 */
#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "image/MipImage.h"
#include "image/Palette.h"
#include "image/TextureImage.h"
#include "support/LogCapture.h"

using namespace Vorngen;
using imagetest::RecordingImage;

namespace {

TEST(ImageSetup, PitchRulesAndReset) {
  // A pitch of 0 becomes the width. Any other pitch is kept for a single level, sign included, but
  // with several levels the width replaces it: 700 stays 700 with one level and turns into 640
  // with three.
  struct Case {
    int pitch;
    uint32_t mips;
    int expected;
  } cases[] = {{0, 1, 640}, {-640, 1, -640}, {700, 1, 700}, {700, 3, 640}, {-640, 2, 640}};
  for (const Case& c : cases) {
    CMipImage image;
    image.pixels = reinterpret_cast<uint8_t*>(&image);  // Setup must clear it
    image.Setup(640, 480, CPixelFormat(kFormatR5G6B5), c.pitch, 0x40000001, c.mips);
    EXPECT_EQ(image.pitch, c.expected) << c.pitch << " " << c.mips;
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.flags, 0x40000001u);
  }
  CMipImage image;
  image.Setup(32, 16, CPixelFormat(kFormatA8R8G8B8), 0, 0x70000000, 2);
  // Reset clears flags and pitch only; size, level count and format survive it.
  image.Reset();
  EXPECT_EQ(image.flags, 0u);
  EXPECT_EQ(image.pitch, 0);
  EXPECT_EQ(image.width, 32u);
  EXPECT_EQ(image.height, 16u);
  EXPECT_EQ(image.mipCount, 2u);
  EXPECT_EQ(image.format, CPixelFormat(kFormatA8R8G8B8));
}

TEST(ImageLock, LockWithFlagsKeepsOnlyTheLockBits) {
  RecordingImage image(4, 4, CPixelFormat(kFormatR5G6B5));
  uint32_t before = image.flags;
  // Bit 0 of the argument lies outside the top four bits, so it must not reach the flags; the 3 in
  // the top nibble must.
  image.LockWithFlags(0x30000001, 0);
  EXPECT_EQ(image.flags, before | 0x30000000u);
  ASSERT_EQ(image.events.size(), 1u);
}

TEST(ImageLock, ScopeLocksAnyNumberOfUnlockedImagesAndUnlocksInTheSameOrder) {
  std::vector<std::string> order;
  // All images write to one shared log, which shows the order across images; the events list of a
  // RecordingImage covers just its own calls. The log is held by reference, so it has to outlive
  // them.
  struct Ordered : RecordingImage {
    Ordered(std::vector<std::string>& o, const char* n)
        : RecordingImage(2, 2, CPixelFormat(kFormatR5G6B5)), log(o), name(n) {}
    void Lock(int level) override {
      log.push_back(std::string("lock ") + name);
      RecordingImage::Lock(level);
    }
    void Unlock() override {
      log.push_back(std::string("unlock ") + name);
      RecordingImage::Unlock();
    }
    std::vector<std::string>& log;
    const char* name;
  };
  Ordered destination(order, "d"), source(order, "s"), held(order, "h");
  Ordered more[] = {{order, "1"}, {order, "2"}, {order, "3"}, {order, "4"}};
  // An image that is already marked as locked must be skipped by the scope, so "h" appears nowhere
  // in the expected log and its flag is still set at the end.
  held.flags |= CImage::kLockHeld;  // the caller's lock
  {
    // The inner block ends the scope before the log is compared; the unlocks happen in its
    // destructor.
    CImageLockScope scope;
    scope.Add(destination, CImage::kLockWrite);
    scope.Add(source, CImage::kLockRead);
    scope.Add(held, CImage::kLockRead);
    for (Ordered& image : more) scope.Add(image, CImage::kLockRead);
    EXPECT_EQ(destination.flags & CImage::kLockBits, CImage::kLockWrite);
    EXPECT_EQ(source.flags & CImage::kLockBits, CImage::kLockRead);
    for (Ordered& image : more) EXPECT_EQ(image.flags & CImage::kLockBits, CImage::kLockRead);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"lock d", "lock s", "lock 1", "lock 2", "lock 3",
                                             "lock 4", "unlock d", "unlock s", "unlock 1",
                                             "unlock 2", "unlock 3", "unlock 4"}));
  // After the scope the lock bits are gone and ownership is the one flag left.
  EXPECT_EQ(destination.flags, CImage::kOwnsPixels);
  for (Ordered& image : more) EXPECT_EQ(image.flags, CImage::kOwnsPixels);
  EXPECT_EQ(held.flags, CImage::kOwnsPixels | CImage::kLockHeld);
}

TEST(MipImage, ChainBlockHoldsEveryLevelAfterAnAlignedStart) {
  CMipImage image(256, 256, CPixelFormat(kFormatA8R8G8B8), 0, 9);
  ASSERT_NE(image.pixels, nullptr);
  // The nine levels hold 87381 pixels of 4 bytes, 349524 bytes in all. The other 63 bytes leave
  // room to move the start up to a multiple of 64.
  EXPECT_EQ(image.BlockBytes(), 349587u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image.pixels) % 64, 0u);
  EXPECT_EQ(image.pixels, image.LevelStart());
  image.Lock(0);
  EXPECT_EQ(image.pixels, image.LevelStart());
  image.Unlock();
  // the last level ends inside the block
  image.Lock(8);
  EXPECT_EQ(image.width, 1u);
  // The 1x1 level is the last 4 bytes of the chain: 349524 - 4 = 349520.
  EXPECT_EQ(image.pixels, image.LevelStart() + 349520);
  image.Unlock();
}

TEST(MipImage, LockSelectsALevelAndUnlockRestores) {
  CMipImage image(64, 64, CPixelFormat(kFormatA8R8G8B8), 0, 6);
  uint8_t* start = image.LevelStart();
  image.Lock(3);
  // Level 3 follows 64x64, 32x32 and 16x16 pixels of 4 bytes each. Its pitch is its own width, 8,
  // not that of the base level.
  EXPECT_EQ(image.pixels, start + 16384 + 4096 + 1024);
  EXPECT_EQ(image.width, 8u);
  EXPECT_EQ(image.height, 8u);
  EXPECT_EQ(image.pitch, 8);
  image.Unlock();
  EXPECT_EQ(image.pixels, start);
  EXPECT_EQ(image.width, 64u);
  EXPECT_EQ(image.height, 64u);

  CMipImage single(10, 10, CPixelFormat(kFormatR5G6B5), 12, 1);
  uint8_t* p = single.pixels;
  // With a single level the level number has no effect, so the padded pitch of 12 survives the
  // lock.
  single.Lock(5);
  EXPECT_EQ(single.pixels, p);
  EXPECT_EQ(single.width, 10u);
  EXPECT_EQ(single.pitch, 12);
  single.Unlock();
  EXPECT_EQ(single.pixels, p);

  // a level the chain does not hold changes nothing
  image.Lock(6);
  EXPECT_EQ(image.pixels, start);
  EXPECT_EQ(image.width, 64u);
  image.Unlock();
}

TEST(MipImage, NegativePitchStoresTheTopRowLast) {
  CMipImage image(5, 4, CPixelFormat(kFormatR5G6B5), -8, 1);
  // Rows take 8 * 2 = 16 bytes, and row 0 starts three rows above the block start, at byte 48.
  // Each later row lies 16 bytes lower, so row 3 sits at the start itself.
  EXPECT_EQ(image.pixels, image.LevelStart() + 8 * 2 * 3);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(image.Row(r), image.pixels - r * 16);
  imagetest::SetPixel(image, 4, 3, 0xBEEF);  // the first row in memory, addressable
  EXPECT_EQ(imagetest::GetPixel(image, 4, 3), 0xBEEFu);
}

TEST(MipImage, CreateReplacesDestroyForgets) {
  CMipImage image(8, 8, CPixelFormat(kFormatR5G6B5));
  image.Palette().Create(16, 1, CPixelFormat(kFormatX8R8G8B8));
  uint8_t* entries = image.Palette().pixels;
  ASSERT_TRUE(image.Create(16, 4, CPixelFormat(kFormatA8R8G8B8)));
  EXPECT_EQ(image.width, 16u);
  EXPECT_EQ(image.Palette().pixels, entries);  // the palette member keeps its content
  // Destroy drops the pixels, pitch, flags and palette, yet the size of the last Create stays
  // readable.
  image.Destroy();
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.pitch, 0);
  EXPECT_EQ(image.flags, 0u);
  EXPECT_EQ(image.width, 16u);
  EXPECT_EQ(image.height, 4u);
  EXPECT_EQ(image.Palette().pixels, nullptr);
}

TEST(MipImage, PaletteFormKeepsEntriesThenPixelsInOneBlock) {
  CMipImage image(10, 3, CPixelFormat(kFormatPalette8), 256, 1, CPixelFormat(kFormatX8R8G8B8));
  const CPalette& palette = image.Palette();
  ASSERT_NE(image.pixels, nullptr);
  // 256 entries of 4 bytes take 1024 bytes and the 10x3 one-byte indices follow directly. The
  // total is exact, with no spare bytes for alignment as in a chain.
  EXPECT_EQ(image.pixels, palette.pixels + 1024);
  EXPECT_EQ(image.BlockBytes(), 1024u + 30u);
  EXPECT_EQ(palette.width, 256u);
  EXPECT_EQ(palette.flags, 0u);  // shows the block without owning it
  EXPECT_EQ(image.pitch, 10);
  // re-creating as a chain drops the palette that pointed into the old block
  image.Create(4, 4, CPixelFormat(kFormatR5G6B5));
  EXPECT_EQ(image.Palette().pixels, nullptr);
}

TEST(MipImage, HugeBlocksAreRefused) {
  testsupport::LogCapture log;
  CMipImage image;
  // This needs about 17 billion bytes, more than 32 bits can count. Refusal means a false result,
  // null pixels and a log entry.
  EXPECT_FALSE(image.Create(65535, 65535, CPixelFormat(kFormatA8R8G8B8)));
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_TRUE(log.Contains("CMipImage"));
  EXPECT_FALSE(
      image.Create(0x7FFFFFFF, 0xFFFFFFFF, CPixelFormat(32, 0, 0, 0, 0, 0, 0), -0x7FFFFFFF, 40));
  // Locking and unlocking must still be possible after a refused Create, with the pixels staying
  // null.
  image.Lock(3);
  EXPECT_EQ(image.pixels, nullptr);
  image.Unlock();
}

TEST(Palette, OwnershipDecidesWhatIsFreed) {
  uint32_t foreign[4] = {1, 2, 3, 4};
  {
    // Flags of 0 mark entries that belong to someone else. The array is on the stack, so freeing
    // it in Create or in the destructor would be an error.
    CPalette attached(4, 1, CPixelFormat(kFormatX8R8G8B8), foreign);
    EXPECT_EQ(attached.flags, 0u);
    attached.Lock(0);
    EXPECT_EQ(attached.pixels, reinterpret_cast<uint8_t*>(foreign));
    attached.Unlock();
    attached.Create(8, 1, CPixelFormat(kFormatX8R8G8B8));  // foreign entries stay alive
    EXPECT_EQ(attached.flags, CImage::kOwnsPixels);
    attached.Attach(4, 1, CPixelFormat(kFormatX8R8G8B8), foreign);  // frees the owned ones
  }
  EXPECT_EQ(foreign[3], 4u);  // never freed: the sanitizer would object otherwise
  CPalette owned(256, 1, CPixelFormat(kFormatR5G6B5));
  EXPECT_EQ(owned.pitch, 256);
  owned.Destroy();
  EXPECT_EQ(owned.pixels, nullptr);
  EXPECT_EQ(owned.flags, 0u);
}

TEST(TextureImage, StartsEmptyAndOwnsTheSurfacePartItIsGiven) {
  CTextureImage texture;
  EXPECT_EQ(texture.SurfacePart(), nullptr);
  EXPECT_EQ(texture.MipImage().pixels, nullptr);
  texture.MipImage().Create(32, 32, CPixelFormat(kFormatR5G6B5), 64, 1);
  EXPECT_EQ(texture.MipImage().pitch, 64);
  // The unique_ptr hands the part over, so the texture is its sole owner from here on.
  texture.SetSurfacePart(std::make_unique<CMipImage>(4, 4, CPixelFormat(kFormatR5G6B5)));
  EXPECT_NE(texture.SurfacePart(), nullptr);
}

}  // namespace
