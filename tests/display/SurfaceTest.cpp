// DirectDraw surfaces and palettes: pixel-format translation, creation, the lock protocol,
// mip levels, clears and blits.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DisplayFixture.h"
#include "host/MemoryDisplay.h"
#include "image/ImageCopy.h"
#include "image/TextureImage.h"
#include "platform/Exception.h"

namespace displaytest {
namespace {

using Surfaces = DisplayTest;

// Reads one pixel of any size up to 4 bytes. The value starts at 0 and only the pixel's own bytes
// are copied, so a 16-bit pixel arrives in the low half with zeros above it. The copy also avoids
// unaligned reads for 3-byte pixels. A surface must be locked when this is called, as its pixels
// are reached through the lock.
uint32_t ReadPixel(const CImage& image, int x, int y) {
  uint32_t v = 0;
  std::memcpy(&v, image.Row(y) + x * image.BytesPerPixel(), image.BytesPerPixel());
  return v;
}

// Stores the low bytes of the value and drops the rest, so 0xFFFFFFFF written to a 16-bit image
// becomes 0xFFFF. Neighbouring pixels are not touched.
void WritePixel(CImage& image, int x, int y, uint32_t v) {
  std::memcpy(image.Row(y) + x * image.BytesPerPixel(), &v, image.BytesPerPixel());
}

// Locks for the duration of a block, the way a software routine does.
// Every pixel of a frame that differs from the one shown before lies in the span told for its row
// (nothing to check without a frame before or without spans told).
::testing::AssertionResult ChangesTold(const std::vector<uint8_t>& frame,
                                       const std::vector<uint8_t>& before,
                                       const std::vector<host::RowSpan>& told, int width,
                                       int height, int bytes) {
  if (before.empty() || told.empty()) return ::testing::AssertionSuccess();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const size_t at = (static_cast<size_t>(y) * width + x) * bytes;
      // A span includes its left end and excludes its right end: {10, 11} covers column 10 alone.
      // Pixels are compared byte by byte, so unused bits count as changes too.
      if (std::memcmp(&frame[at], &before[at], bytes) != 0 &&
          (x < told[y].left || x >= told[y].right))
        return ::testing::AssertionFailure()
               << "(" << x << ", " << y << ") changed outside what was told";
    }
  return ::testing::AssertionSuccess();
}

// Holds an image locked at one mip level for the life of the object. The destructor unlocks on
// every way out of the block, including the return of a failed ASSERT. The image is kept by
// reference and must outlive the lock.
struct Locked {
  Locked(CImage& i, uint32_t bits, int level = 0) : image(i) { image.LockWithFlags(bits, level); }
  ~Locked() {
    // The flag bits of the lock are cleared before Unlock. Code below that locks by hand repeats
    // the same two steps.
    image.flags &= CImage::kUnlockMask;
    image.Unlock();
  }
  CImage& image;
};

TEST(PixelFormatTranslation, TableFormatsSurviveTheRoundTripExceptThoseDirectDrawCannotSay) {
  for (int id = kFormatPalette1; id <= kFormatDxt5; ++id) {
    CPixelFormat f(id);
    if (f.GetId() != id) continue;  // ids without a row
    CPixelFormat back = FromDDPixelFormat(ToDDPixelFormat(f));
    // 16-bit palettes have no DirectDraw index flag; the integer flag is not carried; stencil
    // formats without depth lose their size.
    bool lossy = id == kFormatPalette16 || f.Has(kPixelInteger) ||
                 (f.Has(kPixelStencil) && !f.Has(kPixelDepth));
    // The comparison works in both directions: a format outside the exceptions must survive, and
    // one listed as lossy must really come back different. The list therefore has to be updated
    // when the translation learns to carry more.
    EXPECT_EQ(back == f, !lossy) << f.GetDescription();
  }
}

TEST(PixelFormatTranslation, DepthStencilAndPaletteFieldsFollowDirectDrawsLayout) {
  DDPIXELFORMAT d = ToDDPixelFormat(CPixelFormat(kFormatD24S8));
  EXPECT_EQ(d.dwFlags, DDPF_ZBUFFER | DDPF_STENCILBUFFER);
  EXPECT_EQ(d.dwZBufferBitDepth, 32u) << "the stored size, which the bit count shares";
  EXPECT_EQ(d.dwZBitMask, 0xFFFFFF00u);
  EXPECT_EQ(d.dwStencilBitDepth, 8u);
  EXPECT_EQ(d.dwStencilBitMask, 0xFFu);

  DDPIXELFORMAT p = ToDDPixelFormat(CPixelFormat(kFormatPalette4));
  EXPECT_EQ(p.dwFlags, DDPF_RGB | DDPF_PALETTEINDEXED4);
  EXPECT_EQ(p.dwRGBBitCount, 4u);

  DDPIXELFORMAT indexed;
  indexed.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
  indexed.dwRGBBitCount = 8;
  // These masks have no meaning beside an index flag. They are set so that the checks below can
  // prove the translation drops them and does not take them for channels.
  indexed.dwRBitMask = 0xE0;
  indexed.dwRGBAlphaBitMask = 0x1F;
  CPixelFormat f = FromDDPixelFormat(indexed);
  EXPECT_EQ(f.flags, static_cast<uint32_t>(kPixelPaletted));
  EXPECT_EQ(f.bitsPerPixel, 8u);
  EXPECT_EQ(f.redMask | f.alphaMask, 0u);

  DDPIXELFORMAT zpixels;
  zpixels.dwFlags = DDPF_RGB | DDPF_ZPIXELS;
  zpixels.dwRGBBitCount = 16;
  // Depth passed as pixel values has no channel of its own here: all 16 bits come back as the
  // alpha mask.
  EXPECT_EQ(FromDDPixelFormat(zpixels).alphaMask, 0xFFFFu);
}

TEST_F(Surfaces, WithoutDirectDrawInitializeLeavesTheSurfaceEmpty) {
  // No display driver has been selected at this point, unlike in the tests below, so there is no
  // DirectDraw object to create the surface with. The result is an empty surface, not an
  // exception.
  CDirectDrawSurface s(64, 64, CPixelFormat(kFormatR5G6B5), 0);
  EXPECT_EQ(s.GetSurface(), nullptr);
  EXPECT_EQ(s.pitch, 0);
}

TEST_F(Surfaces, MipChainCountsTheBitsOfTheSmallerSideAndEachLevelLocksAtItsSize) {
  SelectDisplayDriver();
  CDirectDrawSurface one(256, 128, CPixelFormat(kFormatR5G6B5), 0x1);
  EXPECT_EQ(one.mipCount, 1u);
  // This differs from the surface above in the 0x100000 bit alone, and that bit gives it the
  // chain. The smaller side, 128, takes 8 bits to write, hence 8 levels, from 256 x 128 down to 2
  // x 1.
  CDirectDrawSurface chain(256, 128, CPixelFormat(kFormatR5G6B5), 0x100001);
  ASSERT_EQ(chain.mipCount, 8u);
  EXPECT_EQ(chain.flags, 0x100001u | CImage::kOwnsPixels);
  std::vector<uint8_t*> starts;
  for (int level = 0; level < 8; ++level) {
    Locked lock(chain, CImage::kLockWrite, level);
    EXPECT_EQ(chain.width, 256u >> level);
    EXPECT_EQ(chain.height, 128u >> level);
    // The pitch of an image counts pixels, not bytes, so for these 16-bit levels it equals the
    // width.
    EXPECT_EQ(chain.pitch, static_cast<int>(256u >> level));
    // Each level gets its own mark, and the marks are read back only after all of them are
    // written. If two levels shared memory, the later mark would have replaced the earlier one.
    WritePixel(chain, 0, 0, 0x1000u + level);
    starts.push_back(chain.pixels);
  }
  // The lock showed the size of its level in width and height. Unlocking must bring back the size
  // of the top level.
  EXPECT_EQ(chain.width, 256u);
  EXPECT_EQ(chain.height, 128u);
  for (int level = 0; level < 8; ++level) {
    Locked lock(chain, CImage::kLockRead, level);
    EXPECT_EQ(ReadPixel(chain, 0, 0), 0x1000u + level) << "levels are separate memory";
  }
}

TEST_F(Surfaces, DepthFormatsKeepTheirStoredSizeAndLockWithTheSurfacesPitch) {
  SelectDisplayDriver();
  int count = 0;
  const PixelFormatRow* rows = PixelFormatTable(&count);
  for (int i = 0; i < count; ++i) {
    const CPixelFormat& requested = rows[i].format;
    if (!requested.Has(kPixelDepth)) continue;
    SCOPED_TRACE(rows[i].name);
    CDirectDrawSurface s(5, 3, requested, 0);  // an odd width shows a pitch that drifts
    ASSERT_NE(s.GetSurface(), nullptr);
    DDSURFACEDESC2 desc;
    ASSERT_EQ(s.GetSurface()->GetSurfaceDesc(&desc), DD_OK);
    EXPECT_EQ(s.format.bitsPerPixel, requested.bitsPerPixel);
    // lPitch is in bytes and has no padding: 5 pixels of 16 bits take 10 bytes. RowStride, also in
    // bytes, has to agree with it before and during the lock.
    EXPECT_EQ(desc.lPitch, static_cast<LONG>(5 * requested.bitsPerPixel / 8));
    EXPECT_EQ(s.RowStride(), desc.lPitch);
    Locked lock(s, CImage::kLockWrite);
    EXPECT_EQ(s.width, 5u);
    EXPECT_EQ(s.height, 3u);
    EXPECT_EQ(s.RowStride(), desc.lPitch);
    // the image's last pixel is the surface's last pixel
    WritePixel(s, 4, 2, 0xFFFFFFFFu);
    size_t bytes = requested.bitsPerPixel / 8;
    // The address is worked out from the surface's own memory: two full rows, then four pixels. A
    // wrong pitch or pixel size in the image would have put the bytes written above somewhere
    // else.
    const uint8_t* last = s.GetSurface()->Memory() + 2 * desc.lPitch + 4 * bytes;
    for (size_t b = 0; b < bytes; ++b) EXPECT_EQ(last[b], 0xFF) << b;
  }
}

TEST_F(Surfaces, CompressedFormatsAreTexturesOfOneLevelLockedByLinearSize) {
  SelectDisplayDriver();
  CDirectDrawSurface s(64, 32, CPixelFormat(kFormatDxt1), 0);
  ASSERT_NE(s.GetSurface(), nullptr);
  DWORD caps = s.GetSurface()->Caps();
  EXPECT_TRUE(caps & DDSCAPS_TEXTURE);
  EXPECT_TRUE(caps & DDSCAPS_MIPMAP);
  EXPECT_TRUE(caps & DDSCAPS_COMPLEX);
  EXPECT_FALSE(caps & DDSCAPS_ALLOCONLOAD);
  EXPECT_EQ(s.mipCount, 1u);
  EXPECT_EQ(s.format, CPixelFormat(kFormatDxt1));
  Locked lock(s, CImage::kLockWrite);
  // For a compressed format the pitch is the size in bytes of the whole level, not of one row: 16
  // x 8 blocks of 8 bytes are 1024.
  EXPECT_EQ(s.pitch, 16 * 8 * 8) << "blocks of 4x4 pixels, 8 bytes each";
  EXPECT_EQ(s.width, 64u);
  EXPECT_EQ(s.height, 32u);
}

TEST_F(Surfaces, ATextureThatRefusesDirectLocksIsLockedThroughACopyLoadedBackOnUnlock) {
  SelectDisplayDriver();
  // The refusal is set before the surface is created, because the kSurfaceLockCopy flag is
  // expected as soon as the constructor returns.
  GetDirectDraw()->SetTextureLocksRefusedForTest(true);
  CDirectDrawSurface s(64, 64, CPixelFormat(kFormatR5G6B5), 0x100001);
  ASSERT_TRUE(s.flags & kSurfaceLockCopy);
  {
    // Locks the smaller level on purpose: the copy must have the size of level 1, and it must be
    // loaded back to that level and not to the top one.
    Locked lock(s, CImage::kLockWrite, 1);
    EXPECT_EQ(s.width, 32u);
    EXPECT_EQ(s.height, 32u);
    WritePixel(s, 31, 31, 0xBEEF);
  }
  EXPECT_EQ(s.width, 64u);
  EXPECT_EQ(s.height, 64u);
  // The copy went to level 1 of the real surface.
  DDSCAPS2 caps;
  // Asking the top surface for an attached mipmap yields the next smaller level, here the 32 x 32
  // one.
  caps.dwCaps = DDSCAPS_MIPMAP;
  IDirectDrawSurface4* level1 = nullptr;
  ASSERT_EQ(s.GetSurface()->GetAttachedSurface(&caps, &level1), DD_OK);
  uint16_t v = 0;
  std::memcpy(&v, level1->Memory() + 31 * level1->Pitch() + 31 * 2, 2);
  // GetAttachedSurface hands out a counted reference, so it must be given back. The pixel has
  // already been copied into v.
  level1->Release();
  EXPECT_EQ(v, 0xBEEF);
}

TEST_F(Surfaces, AWrappedSurfaceIsNotOwnedAndStaysAliveAfterDestroy) {
  SelectDisplayDriver();
  CDirectDrawSurface owner(32, 16, CPixelFormat(kFormatX8R8G8B8), 0x2);
  IDirectDrawSurface4* raw = owner.GetSurface();
  DWORD refs = raw->RefCount();
  {
    // Wrapping reads the size and the format from the surface. The flags stay 0, without the owner
    // bit, and the pitch is 32 pixels and not 128 bytes.
    CDirectDrawSurface wrap(raw);
    EXPECT_EQ(wrap.flags, 0u);
    EXPECT_EQ(wrap.width, 32u);
    EXPECT_EQ(wrap.pitch, 32);
    EXPECT_EQ(wrap.format, CPixelFormat(kFormatX8R8G8B8));
  }
  // Whatever references the wrapper took, it gave back when it was destroyed, and the owner's
  // surface is still there to ask.
  EXPECT_EQ(raw->RefCount(), refs);
}

TEST_F(Surfaces, PalettesOfTwoFourSixteenAndTwoHundredFiftySixEntries) {
  SelectDisplayDriver();
  struct Case {
    unsigned count;
    DWORD caps;
  } cases[] = {{2, DDPCAPS_1BIT}, {4, DDPCAPS_2BIT}, {16, DDPCAPS_4BIT}, {256, DDPCAPS_8BIT}};
  for (const Case& c : cases) {
    CDirectDrawPalette palette;
    palette.Initialize(c.count);
    ASSERT_NE(palette.GetDirectDrawPalette(), nullptr) << c.count;
    EXPECT_TRUE(palette.GetDirectDrawPalette()->Caps() & c.caps);
    EXPECT_EQ(palette.GetDirectDrawPalette()->Count(), static_cast<int>(c.count));
    EXPECT_EQ(palette.width, c.count);
    EXPECT_EQ(palette.format, CPixelFormat(kFormatX8B8G8R8));
    // Entries are x8b8g8r8 pixels, uploaded on Unlock.
    WritePixel(palette, 1, 0, 0x00332211);
    // Unlock is the step that sends the entries to DirectDraw. In x8b8g8r8 red is the lowest byte,
    // so 0x00332211 reads back as red 0x11, green 0x22 and blue 0x33.
    palette.Unlock();
    PALETTEENTRY e;
    palette.GetDirectDrawPalette()->GetEntries(0, 1, 1, &e);
    EXPECT_EQ(e.peRed, 0x11);
    EXPECT_EQ(e.peGreen, 0x22);
    EXPECT_EQ(e.peBlue, 0x33);
  }
  CDirectDrawPalette empty;
  // Zero entries quietly make no palette, while an unsupported count such as 3 raises an exception
  // that carries the count as its code.
  empty.Initialize(0);
  EXPECT_EQ(empty.GetDirectDrawPalette(), nullptr);
  CDirectDrawPalette odd;
  try {
    odd.Initialize(3);
    FAIL() << "3 entries must raise";
  } catch (const CDirectDrawException& e) {
    EXPECT_EQ(e.Code(), 3);
    EXPECT_STREQ(e.what(), "");
  }
}

TEST_F(Surfaces, PalettedSurfacesGetAPaletteOfTheirDepth) {
  SelectDisplayDriver();
  CDirectDrawSurface s(16, 16, CPixelFormat(kFormatPalette8), 0);
  ASSERT_NE(s.Palette().GetDirectDrawPalette(), nullptr);
  EXPECT_EQ(s.Palette().width, 256u);
  // The palette has to be attached to the DirectDraw surface itself, not merely kept beside it,
  // for blits and display to find it.
  EXPECT_EQ(s.GetSurface()->GetPaletteObject(), s.Palette().GetDirectDrawPalette());
}

// Clearing a locked surface fills what the lock shows (here mip level 1), not the surface
// behind it; unlocked, DirectDraw fills the top level.
TEST_F(Surfaces, ClearsFillTheLockedLevelInSoftwareAndTheSurfaceOtherwise) {
  SelectDisplayDriver();
  CDirectDrawSurface s(8, 8, CPixelFormat(kFormatR5G6B5), 0x100001);
  // With no lock held this fills the 8 x 8 top level with blue. The clear under the lock below
  // fills the 4 x 4 level 1 with red. Each is then read at its last pixel, so a clear that went to
  // the wrong level or stopped short would show.
  Clear(s, CColor(0xFF0000FF));
  {
    Locked lock(s, CImage::kLockWrite, 1);
    Clear(s, CColor(0xFFFF0000));
  }
  {
    Locked lock(s, CImage::kLockRead, 0);
    EXPECT_EQ(ReadPixel(s, 7, 7), 0x001Fu);
  }
  {
    Locked lock(s, CImage::kLockRead, 1);
    EXPECT_EQ(ReadPixel(s, 3, 3), 0xF800u);
  }
}

// A clear of the whole surface shows in whatever uses the surface next, and no more where an
// opaque picture covering the whole surface is drawn first.
TEST_F(Surfaces, AWholeClearShowsInEveryLaterUseUnlessAPictureCoversItAll) {
  // Four distinct values, so that a failure tells what was seen: kOld means the clear was lost,
  // kClear that the picture did not land, and kKey that a key pixel was copied.
  static constexpr uint32_t kOld = 0x111111, kClear = 0x00C0FFEE, kPicture = 0x00ABCDEF,
                            kKey = 0x000001;
  SelectDisplayDriver();
  // 2 x 2, kKey at (0, 0), kPicture elsewhere; the key is its source colour key.
  CDirectDrawSurface picture(2, 2, CPixelFormat(kFormatX8R8G8B8), 0x2);
  {
    Locked lock(picture, CImage::kLockWrite);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) WritePixel(picture, x, y, x + y == 0 ? kKey : kPicture);
  }
  DDCOLORKEY key{kKey, kKey};
  ASSERT_EQ(picture.GetSurface()->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  // These are DirectDraw rectangles with exclusive right and bottom edges, unlike CIntRect: corner
  // covers columns and rows 2 and 3. The rectangle named outside exceeds the 2 x 2 picture and
  // must be refused as a source.
  RECT all{0, 0, 4, 4}, corner{2, 2, 4, 4}, outside{0, 0, 9, 9};
  using Pixels = std::vector<uint32_t>;  // 4 x 4, rows top first
  const Pixels cleared(16, kClear);
  Pixels pictureOverAll(16, kPicture);
  for (int i : {0, 1, 4, 5}) pictureOverAll[i] = kKey;  // the key pixel enlarged twice
  // Same picture, but its key pixels are skipped, so the four pixels at the top left keep the
  // clear. A keyed picture therefore does not count as covering the surface.
  Pixels keyedOverAll = pictureOverAll;
  for (int i : {0, 1, 4, 5}) keyedOverAll[i] = kClear;
  Pixels inCorner = cleared;
  // Index y * 4 + x makes 10, 11, 14 and 15 the square from (2, 2) to (3, 3). The key pixel lands
  // at 10, because this blit does not ask for colour keying.
  for (int i : {10, 11, 14, 15}) inCorner[i] = kPicture;
  inCorner[10] = kKey;
  struct Case {
    const char* what;
    std::function<void(CDirectDrawSurface&)> after;  // what follows the clear
    Pixels expect;
  } cases[] = {
      {"read through a lock", [](CDirectDrawSurface&) {}, cleared},
      {"a device context's pixels",
       [](CDirectDrawSurface& s) {
         HDC dc = s.GetDC();
         // Writes the fourth pixel of the top row, index 3 at 4 bytes per pixel. The other pixels
         // must already hold the clear when the context is handed out, or the result would mix
         // with old contents.
         std::memcpy(dc->pixels + 3 * 4, &kPicture, 4);  // drawn through the context
         s.ReleaseDC(dc);
       },
       [&] {
         Pixels p = cleared;
         p[3] = kPicture;
         return p;
       }()},
      {"a picture in a corner",
       [&](CDirectDrawSurface& s) {
         ASSERT_EQ(s.GetSurface()->Blt(&corner, picture.GetSurface(), nullptr, DDBLT_WAIT, nullptr),
                   DD_OK);
       },
       inCorner},
      {"a keyed picture over it all",
       [&](CDirectDrawSurface& s) {
         ASSERT_EQ(s.GetSurface()->Blt(nullptr, picture.GetSurface(), nullptr,
                                       DDBLT_KEYSRC | DDBLT_WAIT, nullptr),
                   DD_OK);
       },
       keyedOverAll},
      {"an opaque picture over it all",
       [&](CDirectDrawSurface& s) {
         ASSERT_EQ(s.GetSurface()->Blt(&all, picture.GetSurface(), nullptr, DDBLT_WAIT, nullptr),
                   DD_OK);
       },
       pictureOverAll},
      {"a picture refused for its rectangle",
       [&](CDirectDrawSurface& s) {
         // The blit looks as if it covered the whole destination, but it fails. The clear before
         // it must still take effect, so it may not be dropped until the blit is known to be
         // valid.
         ASSERT_EQ(
             s.GetSurface()->Blt(nullptr, picture.GetSurface(), &outside, DDBLT_WAIT, nullptr),
             DDERR_INVALIDRECT);
       },
       cleared},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh surface full of kOld, so that a clear that did not reach the memory
    // is visible and no case inherits pixels from another.
    CDirectDrawSurface s(4, 4, CPixelFormat(kFormatX8R8G8B8), 0x2);
    {
      Locked lock(s, CImage::kLockWrite);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) WritePixel(s, x, y, kOld);
    }
    Clear(s, CColor(kClear));
    c.after(s);
    Locked lock(s, CImage::kLockRead);
    Pixels seen;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) seen.push_back(ReadPixel(s, x, y));
    EXPECT_EQ(seen, c.expect) << c.what;
  }

  // Copied whole to another surface, the clear is what the other surface gets.
  CDirectDrawSurface source(4, 4, CPixelFormat(kFormatX8R8G8B8), 0x2),
      copy(4, 4, CPixelFormat(kFormatX8R8G8B8), 0x2);
  Clear(source, CColor(kClear));
  // The source has been cleared and not otherwise used before this copy, so the copy itself must
  // bring the clear along.
  Blit(copy, source, DDBLT_WAIT);
  {
    Locked lock(copy, CImage::kLockRead);
    EXPECT_EQ(ReadPixel(copy, 0, 0), kClear);
    EXPECT_EQ(ReadPixel(copy, 3, 3), kClear);
  }

  // Cleared while its memory is held, the surface keeps what is written there afterwards.
  CDirectDrawSurface held(4, 4, CPixelFormat(kFormatX8R8G8B8), 0x2);
  DDSURFACEDESC2 desc;
  ASSERT_EQ(held.GetSurface()->Lock(nullptr, &desc, 0, nullptr), DD_OK);
  DDBLTFX fx;
  fx.dwFillColor = kClear;
  // Fills while the caller still holds the pointer from Lock. The fill has to reach the memory at
  // once: one carried out at Unlock or later would wipe out the pixel written on the next line.
  ASSERT_EQ(held.GetSurface()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  static_cast<uint32_t*>(desc.lpSurface)[0] = kPicture;
  ASSERT_EQ(held.GetSurface()->Unlock(nullptr), DD_OK);
  Locked lock(held, CImage::kLockRead);
  EXPECT_EQ(ReadPixel(held, 0, 0), kPicture);
  EXPECT_EQ(ReadPixel(held, 1, 0), kClear);
}

// The window presents a cleared back buffer as cleared, and a back buffer covered by a picture
// as the picture.
TEST_F(Surfaces, TheWindowPresentsAClearAndAPictureOverAClear) {
  CDirectDrawWindow& w = OpenWindow(640, 480, kFormatX8R8G8B8, 0);
  CDirectDrawSurface picture(64, 48, CPixelFormat(kFormatX8R8G8B8), 0x2);
  Clear(picture, CColor(0x00ABCDEF));
  Clear(BackBufferSurface, CColor(0xFF0000FF));
  w.Flip();
  EXPECT_EQ(display->LastFrame().Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(display->LastFrame().Pixel(639, 479), 0x0000FFu);
  Clear(BackBufferSurface, CColor(0xFFFF0000));
  // The 64 x 48 picture is stretched ten times each way and covers the whole back buffer, so
  // nothing of the red clear may remain. Opposite corners are checked for that.
  Blit(BackBufferSurface, picture, DDBLT_WAIT);
  w.Flip();
  EXPECT_EQ(display->LastFrame().Pixel(0, 0), 0xABCDEFu);
  EXPECT_EQ(display->LastFrame().Pixel(639, 479), 0xABCDEFu);
  // A clear after a frame that showed a picture: the window must not go on presenting the picture.
  Clear(BackBufferSurface, CColor(0xFF00FF00));
  w.Flip();
  EXPECT_EQ(display->LastFrame().Pixel(320, 240), 0x00FF00u);
}

// Frames of a background copied whole, then drawn on in each way there is, then copied alone:
// each frame is the pixels drawn, the background coming back whole where a drawing was (the
// copy again restores what was drawn over), and every pixel that differs from the frame before
// lies in the span told to the window for its row.
TEST_F(Surfaces, EveryDrawingShowsInTheNextFrameAndInWhatTheWindowIsTold) {
  CDirectDrawWindow& w = OpenWindow(640, 480, kFormatR5G6B5, 0);
  const CPixelFormat format = BackBufferSurface.format;
  const int bytes = static_cast<int>(BackBufferSurface.BytesPerPixel());
  CDirectDrawSurface background(640, 480, format, 0x2), picture(8, 8, format, 0x2);
  // Fills a surface with a pattern in which neighbours differ, so a shifted or partial copy is
  // noticed. Multiplying by an odd number keeps values apart that differ in their low 16 bits.
  // Painting the background with seed 7 in place of 0 therefore changes every one of its 16-bit
  // pixels.
  auto paint = [&](CDirectDrawSurface& s, uint32_t seed) {
    Locked lock(s, CImage::kLockWrite);
    for (int y = 0; y < static_cast<int>(s.height); ++y)
      for (int x = 0; x < static_cast<int>(s.width); ++x)
        WritePixel(s, x, y, (x * 7 + y * 131 + seed) * 2654435761u);
  };
  paint(background, 0);
  paint(picture, 99);
  // Gathers the background row by row without any padding, the layout in which the frame's pixels
  // are compared with it.
  auto backgroundPixels = [&] {
    Locked lock(background, CImage::kLockRead);
    std::vector<uint8_t> p;
    for (int y = 0; y < 480; ++y)
      p.insert(p.end(), background.Row(y), background.Row(y) + 640 * bytes);
    return p;
  };
  // The frame shown, and the first pixel that changed from the one before outside the spans.
  std::vector<uint8_t> shown;
  // Presents the back buffer and checks the told spans against the frame before, which then gives
  // way to the new one. The first call has no earlier frame and checks nothing. A failed ASSERT
  // leaves just this lambda, so the loops go on with the older frame still in shown.
  auto flip = [&](const char* what) {
    w.Flip();
    const host::CMemoryDisplay::Frame& frame = display->LastFrame();
    const std::vector<host::RowSpan>& told = display->LastChanges();
    ASSERT_TRUE(ChangesTold(frame.pixels, shown, told, 640, 480, bytes)) << what;
    shown = frame.pixels;
  };
  struct Case {
    const char* what;
    std::function<void()> draw;
  } cases[] = {
      {"nothing", [] {}},
      {"a rectangle cleared",
       [&] { Clear(BackBufferSurface, CIntRect(100, 50, 120, 60), CColor(0xFF00FF00)); }},
      {"a picture copied into a rectangle",
       [&] {
         Blit(BackBufferSurface, CIntRect(300, 400, 307, 407), picture, CIntRect(0, 0, 7, 7),
              DDBLT_WAIT);
       }},
      {"a pixel written through a lock",
       [&] {
         Locked lock(BackBufferSurface, CImage::kLockWrite);
         WritePixel(BackBufferSurface, 639, 479, 0x1234);
       }},
      {"a pixel written through a lock bounded on unlocking",
       [&] {
         // Locked by hand, because Locked would end with a plain Unlock. UnlockDrawn names the
         // area written, with exclusive right and bottom: (10, 470, 11, 471) is a single pixel.
         BackBufferSurface.LockWithFlags(CImage::kLockWrite, 0);
         WritePixel(BackBufferSurface, 10, 470, 0x4321);
         BackBufferSurface.flags &= CImage::kUnlockMask;
         BackBufferSurface.UnlockDrawn(10, 470, 11, 471);
       }},
      {"a pixel written through a device context",
       [&] {
         HDC dc = BackBufferSurface.GetDC();
         // Set here because the pixel is written straight through the context's pointer and not by
         // a text call. The write goes to column 5 of row 200.
         dc->drawnOutsideText = true;
         std::memset(dc->pixels + 200 * dc->pitchBytes + 5 * bytes, 0x5A, bytes);
         BackBufferSurface.ReleaseDC(dc);
       }},
      {"the background itself drawn on", [&] { paint(background, 7); }},
  };
  for (const Case& c : cases) {
    // Each case makes two frames: background plus drawing, then background alone. The second shows
    // whether the copy restores everything the drawing changed, including areas that a cheaper
    // partial copy might skip.
    Blit(BackBufferSurface, background, DDBLT_WAIT);
    c.draw();
    flip(c.what);
    Blit(BackBufferSurface, background, DDBLT_WAIT);
    flip(c.what);
    EXPECT_TRUE(display->LastFrame().pixels == backgroundPixels())
        << c.what << ": the background copied again is the whole frame";
    // ChangesTold accepts an empty list without looking at a pixel. This check makes sure that the
    // window really was told spans and that the comparison had something to test.
    EXPECT_FALSE(display->LastChanges().empty()) << "the window is told the changes";
  }
  // Each drawing, sure to change a pixel, shows in its frame.
  for (const Case& c : cases) {
    // Skips two cases by their place in the table: 0 draws nothing, and 6 paints the background
    // with seed 7, which it already has since the loop above. Both indices must be adjusted when
    // cases are added or moved.
    if (c.what == cases[0].what || c.what == cases[6].what) continue;
    Blit(BackBufferSurface, background, DDBLT_WAIT);
    flip(c.what);
    // The frame of the background alone, taken as a copy because flip replaces shown with the next
    // frame.
    const std::vector<uint8_t> before = shown;
    Blit(BackBufferSurface, background, DDBLT_WAIT);
    c.draw();
    flip(c.what);
    EXPECT_NE(shown, before) << c.what << " shows";
  }
}

// Frames as a menu draws them: the back buffer cleared, a picture smaller than the screen copied
// into its middle, then drawn on in each way there is. Each frame holds what its drawings make
// from nothing (the model below), whether the frame before drew the same or not, and every pixel
// that differs from the frame before lies in the span told to the window for its row.
TEST_F(Surfaces, FramesOfAClearAndAPictureInTheMiddleShowWhatEachFrameDraws) {
  constexpr int kW = 640, kH = 480;
  CDirectDrawWindow& w = OpenWindow(kW, kH, kFormatX8R8G8B8, 0);
  const CPixelFormat format = BackBufferSurface.format;
  // The pattern as a function of position and seed, so that the model can work out any pixel
  // without reading a surface back. The mask clears the top byte, which x8r8g8b8 does not use.
  auto value = [](int x, int y, uint32_t seed) {
    return ((x * 7 + y * 131 + seed) * 2654435761u) & 0xFFFFFFu;
  };
  CDirectDrawSurface picture(320, 240, format, 0x2), small(8, 8, format, 0x2);
  auto paint = [&](CDirectDrawSurface& s, uint32_t seed) {
    Locked lock(s, CImage::kLockWrite);
    for (int y = 0; y < static_cast<int>(s.height); ++y)
      for (int x = 0; x < static_cast<int>(s.width); ++x) WritePixel(s, x, y, value(x, y, seed));
  };
  paint(small, 99);
  // What the frame should hold: x8r8g8b8 pixels, the x byte 0.
  std::vector<uint32_t> model(kW * kH);
  // Draws into the model with exclusive right and bottom, unlike CIntRect. A clear of (300, 200,
  // 320, 210) is therefore matched by fill(300, 200, 321, 211).
  auto fill = [&](int left, int top, int right, int bottom, uint32_t v) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) model[y * kW + x] = v;
  };
  uint32_t clearColor = 0x000080, pictureSeed = 0;
  // Draws the start of a frame on the back buffer and in the model together. It resets the whole
  // model, so anything an earlier case added is gone and must be gone from the screen too.
  auto drawBase = [&] {
    paint(picture, pictureSeed);  // the same pixels again unless the seed moved
    Clear(BackBufferSurface, CColor(0xFF000000 | clearColor));
    // The picture is centred: (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120. Inclusive bounds
    // then end at 479 and 359, the same size as the source, so nothing is stretched.
    Blit(BackBufferSurface, CIntRect(160, 120, 479, 359), picture, CIntRect(0, 0, 319, 239),
         DDBLT_WAIT);
    fill(0, 0, kW, kH, clearColor);
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) model[(y + 120) * kW + x + 160] = value(x, y, pictureSeed);
  };
  std::vector<uint8_t> shown;
  auto flip = [&](const std::string& what) {
    w.Flip();
    const host::CMemoryDisplay::Frame& frame = display->LastFrame();
    const std::vector<host::RowSpan>& told = display->LastChanges();
    // Counts the wrong pixels so that at most three are reported per frame. A broken frame could
    // otherwise produce some 300,000 messages.
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if ((frame.Pixel(x, y) & 0xFFFFFFu) != model[y * kW + x] && wrong++ < 3)
          ADD_FAILURE() << what << ": (" << x << ", " << y << ") holds " << std::hex
                        << frame.Pixel(x, y) << ", not " << model[y * kW + x];
    // Checked apart from the model: a frame may hold the right pixels and still have told the
    // window too small an area.
    ASSERT_TRUE(ChangesTold(frame.pixels, shown, told, kW, kH, 4)) << what;
    shown = frame.pixels;
  };
  struct Case {
    const char* what;
    std::function<void()> draw;
  } cases[] = {
      {"nothing", [] {}},
      {"a rectangle cleared inside the picture",
       [&] {
         Clear(BackBufferSurface, CIntRect(300, 200, 320, 210), CColor(0xFF00FF00));
         fill(300, 200, 321, 211, 0x00FF00);
       }},
      {"a rectangle cleared across the picture's edge",
       [&] {
         // Columns 100 to 200 straddle the picture's left edge at 160, so the drawing changes
         // cleared pixels and picture pixels at once.
         Clear(BackBufferSurface, CIntRect(100, 300, 200, 310), CColor(0xFFFF0000));
         fill(100, 300, 201, 311, 0xFF0000);
       }},
      {"a picture copied across the picture's corner",
       [&] {
         // Columns 155 to 162 and rows 115 to 122 enclose the picture's top left corner at (160,
         // 120).
         Blit(BackBufferSurface, CIntRect(155, 115, 162, 122), small, CIntRect(0, 0, 7, 7),
              DDBLT_WAIT);
         for (int y = 0; y < 8; ++y)
           for (int x = 0; x < 8; ++x) model[(y + 115) * kW + x + 155] = value(x, y, 99);
       }},
      {"a picture stretched to twice its size",
       [&] {
         // 16 x 16 pixels are filled from 8 x 8, so each source pixel appears as a 2 x 2 block.
         // The model gets the same by halving x and y.
         Blit(BackBufferSurface, CIntRect(10, 400, 25, 415), small, CIntRect(0, 0, 7, 7),
              DDBLT_WAIT);
         for (int y = 0; y < 16; ++y)
           for (int x = 0; x < 16; ++x) model[(y + 400) * kW + x + 10] = value(x / 2, y / 2, 99);
       }},
      {"a pixel written through a lock",
       [&] {
         Locked lock(BackBufferSurface, CImage::kLockWrite);
         WritePixel(BackBufferSurface, 5, 5, 0x123456);
         model[5 * kW + 5] = 0x123456;
       }},
      {"a pixel written through a lock bounded on unlocking",
       [&] {
         BackBufferSurface.LockWithFlags(CImage::kLockWrite, 0);
         WritePixel(BackBufferSurface, 400, 300, 0x654321);
         BackBufferSurface.flags &= CImage::kUnlockMask;
         // Tells that one pixel was drawn, inside the picture. The model is changed at the same
         // place, and the next bare frame must show the picture's own pixel there again.
         BackBufferSurface.UnlockDrawn(400, 300, 401, 301);
         model[300 * kW + 400] = 0x654321;
       }},
      {"a pixel written through a device context",
       [&] {
         HDC dc = BackBufferSurface.GetDC();
         dc->drawnOutsideText = true;
         const uint32_t v = 0x5A5A5A;
         // The last pixel of the frame, (639, 479), where a span or a row count that is one too
         // short would miss it.
         std::memcpy(dc->pixels + 479 * dc->pitchBytes + 639 * 4, &v, 4);
         BackBufferSurface.ReleaseDC(dc);
         model[479 * kW + 639] = v;
       }},
  };
  for (const Case& c : cases) {
    // Frames with and without the drawing alternate, twice over. Each drawing must appear over a
    // bare frame and vanish from the following one, although clear and picture are the same every
    // time.
    for (int round = 0; round < 2; ++round) {
      drawBase();
      c.draw();
      flip(std::string(c.what) + ", drawn");
      drawBase();
      flip(std::string(c.what) + ", then not");
    }
  }
  // The picture drawn again, and the clear in a colour of its own: the next frame shows each.
  drawBase();
  flip("before the changes");
  // A new seed changes the picture's pixels while its place, its size and the clear stay the same.
  // Reusing the earlier frame on those grounds alone would show the old picture.
  pictureSeed = 5;
  drawBase();
  flip("the picture drawn again");
  // Now the clear changes and the picture does not, so the border around the picture has to be
  // told and shown anew.
  clearColor = 0x008000;
  drawBase();
  flip("another clear colour");
}

TEST_F(Surfaces, RectangleClearUsesInclusiveBoundsAndIsClippedToTheSurface) {
  SelectDisplayDriver();
  // Both ways of clearing are held to the same result: DirectDraw's fill without a lock, and the
  // software fill when the surface is locked.
  for (bool locked : {false, true}) {
    CDirectDrawSurface s(6, 4, CPixelFormat(kFormatX8R8G8B8), 0x2);
    Clear(s, CColor(0));
    auto fill = [&](const CIntRect& r) {
      if (!locked) return Clear(s, r, CColor(0x00ABCDEF));
      Locked lock(s, CImage::kLockWrite);
      Clear(s, r, CColor(0x00ABCDEF));
    };
    // Both corners belong to the rectangle, so this fills four pixels, (1, 1) to (2, 2).
    fill(CIntRect(1, 1, 2, 2));
    fill(CIntRect(5, -3, 9, 0));  // only (5, 0) is inside
    fill(CIntRect(7, 7, 9, 9));   // nothing is inside
    Locked lock(s, CImage::kLockRead);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        bool inside = (x >= 1 && x <= 2 && y >= 1 && y <= 2) || (x == 5 && y == 0);
        EXPECT_EQ(ReadPixel(s, x, y), inside ? 0xABCDEFu : 0u)
            << (locked ? "locked " : "") << x << "," << y;
      }
  }
}

TEST_F(Surfaces, WholeBlitOfALockedSourceIsTheFormatConvertingCopy) {
  SelectDisplayDriver();
  CDirectDrawSurface source(4, 4, CPixelFormat(kFormatR5G6B5), 0x100001);
  {
    Locked lock(source, CImage::kLockWrite, 0);
    Clear(source, CColor(0xFF00FF00));
  }
  {
    // Level 1 gets white and level 0 green, so the colour that arrives tells which level the blit
    // read.
    Locked lock(source, CImage::kLockWrite, 1);
    Clear(source, CColor(0xFFFFFFFF));
  }
  CDirectDrawSurface dest(4, 4, CPixelFormat(kFormatX8R8G8B8), 0x2);
  Clear(dest, CColor(0));
  {
    // Locked at level 1, the source shows 2 x 2 white pixels: they land top-left.
    Locked lock(source, CImage::kLockRead, 1);
    Blit(dest, source, DDBLT_WAIT);
  }
  Locked lock(dest, CImage::kLockRead);
  // White in r5g6b5 widens to F8, FC, F8: the 5 and 6 bits move to the top of each byte and the
  // low bits stay 0. Pixel (2, 2) keeps the clear, since the 2 x 2 level is copied without
  // stretching.
  EXPECT_EQ(ReadPixel(dest, 1, 1), 0xF8FCF8u);
  EXPECT_EQ(ReadPixel(dest, 2, 2), 0u);
}

// The rectangle blit stretches and converts the same way whether DirectDraw or the software
// path of a locked image does it.
TEST_F(Surfaces, RectangleBlitStretchesAndConvertsTheSameWayOnBothPaths) {
  SelectDisplayDriver();
  CDirectDrawSurface source(4, 2, CPixelFormat(kFormatR5G6B5), 0x2);
  {
    Locked lock(source, CImage::kLockWrite);
    // Gives each source pixel its own number, y * 4 + x + 1, in the red bits, so the value found
    // at a destination pixel tells which source pixel it came from.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) WritePixel(source, x, y, 0x0800u * (y * 4 + x + 1));
  }
  // Rectangles include both corners. In the shrinking case 4 x 2 becomes 2 x 1, and each pixel is
  // taken at its centre: the first reads column 0.5 * 2 = 1 in row 0.5 * 2 = 1, which is index 5,
  // and the second reads column 3, index 7.
  struct Case {
    const char* what;
    CIntRect to;
    CIntRect from;
    std::vector<std::pair<std::pair<int, int>, int>> expect;  // (x, y) -> source index, -1 none
  } cases[] = {
      {"enlarged twice",
       CIntRect(0, 0, 7, 3),
       CIntRect(0, 0, 3, 1),
       {{{0, 0}, 0}, {{1, 1}, 0}, {{2, 0}, 1}, {{7, 3}, 7}, {{6, 2}, 7}, {{0, 2}, 4}}},
      {"shrunk to pixel centres",
       CIntRect(2, 1, 3, 1),
       CIntRect(0, 0, 3, 1),
       {{{2, 1}, 5}, {{3, 1}, 7}, {{1, 1}, -1}, {{2, 0}, -1}}},
      {"sub-rectangle, same size",
       CIntRect(5, 2, 6, 2),
       CIntRect(1, 1, 2, 1),
       {{{5, 2}, 5}, {{6, 2}, 6}, {{4, 2}, -1}, {{7, 2}, -1}}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> results[2];
    for (int locked = 0; locked < 2; ++locked) {
      CDirectDrawSurface dest(8, 4, CPixelFormat(kFormatX8R8G8B8), 0x2);
      // A background that no source pixel can produce, so that writing outside the target
      // rectangle is seen. The table marks such places with -1.
      Clear(dest, CColor(0x00123456));
      if (locked) {
        Locked lock(dest, CImage::kLockWrite);
        Blit(dest, c.to, source, c.from, DDBLT_WAIT);
      } else {
        Blit(dest, c.to, source, c.from, DDBLT_WAIT);
      }
      Locked lock(dest, CImage::kLockRead);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) results[locked].push_back(ReadPixel(dest, x, y));
      for (const auto& [at, index] : c.expect) {
        // r5g6b5 value 0x0800 * n widened to x8r8g8b8, low bits 0.
        uint32_t v = 0x0800u * (index + 1);
        uint32_t want = index < 0
                            ? 0x123456u
                            : ((v >> 11) & 0x1F) << 19 | ((v >> 5) & 0x3F) << 10 | (v & 0x1F) << 3;
        EXPECT_EQ(ReadPixel(dest, at.first, at.second), want)
            << c.what << (locked ? " locked" : "") << " at " << at.first << "," << at.second;
      }
    }
    // Compares all 32 pixels of both results, including those the table does not list.
    EXPECT_EQ(results[0], results[1]) << c.what;
  }
}

TEST_F(Surfaces, BlitConvertsChannelsWithAndWithoutAlphaOnBothPaths) {
  SelectDisplayDriver();
  // Bits that do not fit are cut off, not rounded: 0x12, 0x34 and 0x56 become 2, 0x0D and 0x0A,
  // which pack to 0x11AA. A one-bit alpha widens to 0x80, not 0xFF, and a source without alpha
  // gives 0. For b8g8r8 red and blue change places.
  struct Case {
    int from;
    uint32_t value;
    int to;
    uint32_t expected;
  } cases[] = {
      {kFormatA8R8G8B8, 0xFF123456, kFormatR5G6B5, 0x11AA},  // alpha has nowhere to go
      {kFormatR5G6B5, 0xFFFF, kFormatA8R8G8B8, 0x00F8FCF8},  // nor does it come from anywhere
      {kFormatA1R5G5B5, 0xFC00, kFormatA8R8G8B8, 0x80F80000},
      {kFormatX8R8G8B8, 0x00FF8000, kFormatB8G8R8, 0x0080FF},
  };
  for (const Case& c : cases) {
    for (bool locked : {false, true}) {
      CDirectDrawSurface source(2, 2, CPixelFormat(c.from), 0x2);
      CDirectDrawSurface dest(4, 4, CPixelFormat(c.to), 0x2);
      {
        Locked lock(source, CImage::kLockWrite);
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < 2; ++x) WritePixel(source, x, y, c.value);
      }
      // The lock is taken by hand because it depends on the case, and a Locked object would end
      // with its block, before the blit.
      if (locked) dest.LockWithFlags(CImage::kLockWrite, 0);
      Blit(dest, CIntRect(0, 0, 3, 3), source, CIntRect(0, 0, 1, 1), DDBLT_WAIT);
      if (locked) {
        dest.flags &= CImage::kUnlockMask;
        dest.Unlock();
      }
      Locked lock(dest, CImage::kLockRead);
      EXPECT_EQ(ReadPixel(dest, 3, 3), c.expected) << c.from << " to " << c.to << locked;
    }
  }
}

TEST_F(Surfaces, BlitOutsideTheSurfacesRaisesOnBothPaths) {
  SelectDisplayDriver();
  CDirectDrawSurface a(4, 4, CPixelFormat(kFormatR5G6B5), 0x2);
  CDirectDrawSurface b(4, 4, CPixelFormat(kFormatR5G6B5), 0x2);
  for (bool locked : {false, true}) {
    if (locked) a.LockWithFlags(CImage::kLockWrite, 0);
    try {
      // The right bound 4 is inclusive, so the target is five columns wide on a surface of four.
      // That one column is enough to raise, and nothing is clipped as it is for clears.
      Blit(a, CIntRect(0, 0, 4, 3), b, CIntRect(0, 0, 3, 3), DDBLT_WAIT);
      ADD_FAILURE() << "no exception";
    } catch (const CDirectDrawException& e) {
      EXPECT_EQ(e.Code(), DDERR_INVALIDRECT);
      EXPECT_NE(std::string(e.what()).find("Blit"), std::string::npos) << e.what();
    }
    // The exception leaves the surface locked, so the lock taken before the try is ended here on
    // both outcomes.
    if (locked) {
      a.flags &= CImage::kUnlockMask;
      a.Unlock();
    }
  }
}

TEST_F(Surfaces, DeviceContextHoldsTheSurfaceLockedUntilReleased) {
  SelectDisplayDriver();
  CDirectDrawSurface s(10, 5, CPixelFormat(kFormatR5G6B5), 0x2);
  HDC dc = s.GetDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->width, 10);
  EXPECT_EQ(dc->pitchBytes, 20);
  EXPECT_TRUE(s.GetSurface()->IsLocked());
  // The refused second request must not disturb the first context: it can still be released below,
  // and that release ends the lock.
  EXPECT_THROW(s.GetDC(), CDirectDrawException) << "one context at a time";
  s.ReleaseDC(dc);
  EXPECT_FALSE(s.GetSurface()->IsLocked());
  // The context is gone after its release, so giving it back a second time raises.
  EXPECT_THROW(s.ReleaseDC(dc), CDirectDrawException);
}

TEST_F(Surfaces, TextureImageMakesItsSurfacePartOnFirstUse) {
  SelectDisplayDriver();
  CTextureImage texture;
  // SurfacePart just looks and gives null until Surface has made the part. Code that must not
  // create one by accident can therefore ask this way.
  EXPECT_EQ(texture.SurfacePart(), nullptr);
  CDirectDrawSurface& part = texture.Surface();
  EXPECT_EQ(texture.SurfacePart(), &part);
  // The part starts without a DirectDraw surface. Initialize creates it, which needs the driver
  // selected above.
  part.Initialize(16, 16, CPixelFormat(kFormatA8R8G8B8), 0x11);
  EXPECT_NE(part.GetSurface(), nullptr);
}

}  // namespace
}  // namespace displaytest
