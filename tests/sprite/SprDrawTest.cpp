// Sprite library: SPR frames drawn into 555, 565 and 8888 surfaces (opaque, translucent, as
// texture texels), their zones, collisions and offsets.
#include <gtest/gtest.h>

#include <random>

#include "SpriteFixtures.h"
#include "platform/CpuInfo.h"

using namespace sprtest;

namespace {

// Draws frames with the sprite library into memory surfaces and compares the result pixel by pixel
// with values worked out from the source picture through Pack and BlendRef. Tests serialise a
// fixture with BuildSpr, load the bytes with Load, then call the Spr_ functions on the loaded
// buffer; those that vary the surface format call Init before loading. The processor-form tests
// also overwrite CpuFeatureFlags, a global the whole process shares, so they put the detected
// value back straight after the draw. Zone, collision and offset tests need no pixels and pass a
// clip with a null pointer.
constexpr uint32_t kBackground = 0x1234;

class SprDraw : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    // Later tests carry these figures as literals: 20x14 at offset 3,-2 gives zone 13,18 for a
    // draw at 10,20, and with two frames index 2 is the first one out of range.
    m_fixture.frames.push_back({authoring::PatternPicture(20, 14, 1), 3, -2});
    m_fixture.frames.push_back({authoring::PatternPicture(6, 6, 2), 0, 0});
  }
  // The index is not checked, and the reference points into m_fixture.frames, so adding a frame
  // would invalidate it.
  const authoring::SpritePicture& Picture(int frame) { return m_fixture.frames[frame].picture; }
  authoring::SprFixture m_fixture;
};

// What a frame drawn at x, y (its offset included) leaves at each surface pixel.
void ExpectDrawn(const Surface& s, const authoring::SprFrameFixture& frame, const SprFormat& f,
                 int x, int y, int alpha, const SprSurface& clip, uint32_t background) {
  const authoring::SpritePicture& p = frame.picture;
  int differing = 0;
  for (int sy = 0; sy < s.height; ++sy)
    for (int sx = 0; sx < s.width; ++sx) {
      // Goes back from the surface pixel to the picture pixel. Drawn at x -4 with dx 3, surface
      // column 2 shows picture column 2 + 4 - 3 = 3; a result outside the picture means
      // background.
      const int px = sx - x - frame.dx, py = sy - y - frame.dy;
      uint32_t expected = background;
      const bool inside = px >= 0 && py >= 0 && px < p.width && py < p.height &&
                          sx >= clip.clipLeft && sx < clip.clipRight && sy >= clip.clipTop &&
                          sy < clip.clipBottom;
      if (inside) {
        const uint32_t argb = p.pixels[static_cast<size_t>(py) * p.width + px];
        // Picture alpha is a switch, not a weight: 128 and above is drawn, less leaves the
        // background. The shift binds tighter than the comparison.
        if (argb >> 24 >= 128) {
          const uint32_t src = Pack(f, argb & 0xFFFFFF);
          // 31 is checked against the packed colour itself, so an opaque draw must be exact and
          // not merely a blend that comes close.
          expected = alpha == 31 ? src : BlendRef(f, src, background, alpha);
        }
      }
      // The count goes up only on a mismatch, so a bad draw reports its first three pixels instead
      // of hundreds.
      if (s.Get(sx, sy) != expected && ++differing <= 3)
        ADD_FAILURE() << "pixel " << sx << "," << sy << ": " << std::hex << s.Get(sx, sy)
                      << " instead of " << expected;
    }
}

TEST_F(SprDraw, DrawsOpaqueAndTranslucentPixelsInsideTheClipInEveryFormat) {
  for (bool indexed : {false, true}) {
    // Both storage kinds are held to the same expected pixels, as the picture does not change with
    // the way its colours are stored.
    m_fixture.indexed = indexed;
    const std::string file = authoring::BuildSpr(m_fixture);
    for (const Format& format : kFormats)
      for (int alpha : {31, 30, 0}) {
        SCOPED_TRACE(std::string(format.name) + " alpha " + std::to_string(alpha) +
                     (indexed ? " indexed" : " direct"));
        Init(format.block);
        Loaded sprite = Load("a.spr", file, false);
        ASSERT_EQ(sprite.result, kSprOk);
        Surface s(32, 24, format.bytes, kBackground);
        // The frame hangs over the clip's left and bottom edges.
        const SprSurface clip = s.Clip(2, 1, 30, 15);
        // With offset 3,-2 the frame covers columns -1 to 18 and rows 3 to 16. The clip starts at
        // column 2 and ends before row 15, so picture columns 0 to 2 and the last two rows are
        // cut.
        const int x = -4, y = 5;
        const int r = alpha == 31 ? Spr_Aff(sprite.data(), &clip, x, y, 0)
                                  : Spr_AffTrs(sprite.data(), &clip, x, y, 0, alpha);
        ASSERT_EQ(r, kSprOk);
        ExpectDrawn(s, m_fixture.frames[0], format.block, x, y, alpha, clip, kBackground);
      }
  }
}

// Every pair of source and destination channel values (a 64x64 frame whose channels all hold its
// column, over a surface whose channels all hold its row, so every value of a channel of up to
// 6 bits meets every other) at every translucent alpha, in each processor form of the 16-bit
// formats: each pixel is the reference blend.
TEST_F(SprDraw, EveryFormBlendsEveryPairOfChannelValuesAtEveryAlpha) {
  // The third format keeps red in bits 0 to 3, green in 4 to 7 and blue in 8 to 11, so 4-bit
  // channels are blended as well as those of 5 and 6 bits.
  const Format formats[] = {kFormats[0], kFormats[1], {"b4g4r4", {1, 0, 4, 4, 4, 8, 4}, 2}};
  std::vector<uint32_t> forms = {kCpuFpu, kCpuFpu | kCpuMmx | kCpuSse | kCpuSse2};
  // Forcing a flag makes the library run those instructions, so AVX2 is added only where the host
  // has it; elsewhere the draw could stop on an illegal instruction.
  if (__builtin_cpu_supports("avx2")) forms.push_back(forms.back() | kCpuAvx2);
  const uint32_t detected = CpuFeatureFlags;
  constexpr int kSide = 64;
  authoring::SprFixture fixture;
  authoring::SpritePicture picture{kSide, kSide, {}};
  // Column 5 becomes 5 << 2 = 20, colour 0x141414, and column 63 becomes 0xFCFCFC. A 6-bit channel
  // thus takes a different value in each column, a 5-bit one repeats each value twice. Alpha 0xFF
  // keeps every pixel drawn.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) picture.pixels.push_back(0xFF000000u | (x << 2) * 0x010101u);
  fixture.frames.push_back({picture, 0, 0});
  const std::string file = authoring::BuildSpr(fixture);
  for (const Format& format : formats) {
    Init(format.block);
    Loaded sprite = Load("a.spr", file, false);
    ASSERT_EQ(sprite.result, kSprOk);
    for (uint32_t features : forms)
      for (int alpha = 0; alpha < 31; ++alpha) {
        SCOPED_TRACE(std::string(format.name) + ", features " + std::to_string(features) +
                     ", alpha " + std::to_string(alpha));
        Surface s(kSide, kSide, format.bytes, 0);
        // The draw blends in place, so the rows are painted afresh for each alpha and form;
        // otherwise the next blend would start from the last result.
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x) s.Set(x, y, Pack(format.block, (y << 2) * 0x010101u));
        const SprSurface clip = s.Clip(0, 0, kSide, kSide);
        CpuFeatureFlags = features;
        const int r = Spr_AffTrs(sprite.data(), &clip, 0, 0, 0, alpha);
        // Restored before the assertion below, because a failing ASSERT leaves the test at once
        // and would hand the forced flags to the tests after it.
        CpuFeatureFlags = detected;
        ASSERT_EQ(r, kSprOk);
        // The colour under each pixel is computed again from its row, since the draw has already
        // overwritten it on the surface.
        for (int y = 0; y < kSide; ++y)
          for (int x = 0; x < kSide; ++x) {
            const uint32_t under = Pack(format.block, (y << 2) * 0x010101u);
            const uint32_t over = Pack(format.block, (x << 2) * 0x010101u);
            ASSERT_EQ(s.Get(x, y), BlendRef(format.block, over, under, alpha))
                << "pixel " << x << "," << y;
          }
      }
  }
}

// The translucent draw in each processor form, over a destination of random pixels (the bits
// outside the channels too): wide odd frames cut by the clip at odd columns, so that whole
// vectors, their tails and rows started mid-vector all show. Every form gives the reference
// blend, and the plain form's pixels, drawn again from the cache.
TEST_F(SprDraw, EveryProcessorFormBlendsThePlainFormsPixels) {
  // In the x2r10g10b10 entry the channels take bits 22 to 29, 12 to 19 and 2 to 9. The bits
  // between and above them belong to no channel, which is what the check of preserved bits below
  // needs.
  const Format formats[] = {kFormats[0], kFormats[1], kFormats[2],
                            {"x2r10g10b10 cut to 8 bits", {2, 22, 0, 12, 0, 2, 0}, 4},
                            {"b4g4r4 in a 16-bit pixel", {1, 0, 4, 4, 4, 8, 4}, 2}};
  std::vector<uint32_t> forms = {kCpuFpu, kCpuFpu | kCpuMmx | kCpuSse | kCpuSse2};
  if (__builtin_cpu_supports("avx2")) forms.push_back(forms.back() | kCpuAvx2);
  const uint32_t detected = CpuFeatureFlags;
  authoring::SprFixture fixture;
  // 45 is five groups of eight 16-bit pixels and five left over; 17 is two groups and one.
  fixture.frames.push_back({authoring::PatternPicture(45, 9, 3), 0, 0});
  fixture.frames.push_back({authoring::PatternPicture(17, 5, 4), 1, 1});
  const std::string file = authoring::BuildSpr(fixture);
  // Rows fit the clip at every place, so only columns are cut. Frame 0 at -5 covers -5 to 39 and
  // keeps 1 to 38, starting at picture column 6. Frame 1 at 20 covers 21 to 37 and keeps 23
  // onwards, starting at column 2. At 50 it runs off the right edge after column 63.
  struct Place {
    int frame, x, y;
    int clipLeft, clipRight;
  } places[] = {{0, 3, 2, 0, 64}, {0, -5, 1, 1, 39}, {1, 20, 0, 23, 64}, {1, 50, 4, 0, 64}};
  for (const Format& format : formats) {
    Init(format.block);
    Loaded sprite = Load("a.spr", file, false);
    ASSERT_EQ(sprite.result, kSprOk);
    // Packing white sets every channel bit, which makes this the mask of the bits a blend may
    // change: 0x0FFF for b4g4r4.
    const uint32_t channels = Pack(format.block, 0xFFFFFF);
    for (const Place& place : places)
      for (int alpha : {0, 14, 30}) {
        Surface background(64, 12, format.bytes, 0);
        // The seed depends only on alpha and place, so a failure can be repeated.
        std::mt19937 rng(static_cast<uint32_t>(alpha * 7 + place.x));
        // A 16-bit pixel takes the upper half of the 32-bit random number, so the value fits.
        for (int y = 0; y < 12; ++y)
          for (int x = 0; x < 64; ++x) background.Set(x, y, rng() >> (format.bytes == 2 ? 16 : 0));
        // Empty means no form has run yet. The plain form must stay first in forms, as the first
        // result becomes the one the others are compared with.
        std::vector<uint32_t> plain;
        for (uint32_t features : forms) {
          SCOPED_TRACE(std::string(format.name) + ", features " + std::to_string(features) +
                       ", frame " + std::to_string(place.frame) + " at " +
                       std::to_string(place.x) + ", alpha " + std::to_string(alpha));
          // Each form draws on its own copy; background stays untouched and supplies the pixels
          // under the frame for the reference.
          Surface s = background;
          const SprSurface clip = s.Clip(place.clipLeft, 1, place.clipRight, 11);
          CpuFeatureFlags = features;
          const int r = Spr_AffTrs(sprite.data(), &clip, place.x, place.y, place.frame, alpha);
          CpuFeatureFlags = detected;
          ASSERT_EQ(r, kSprOk);
          const authoring::SprFrameFixture& frame = fixture.frames[place.frame];
          for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 64; ++x) {
              const int px = x - place.x - frame.dx, py = y - place.y - frame.dy;
              const uint32_t under = background.Get(x, y);
              uint32_t expected = under;
              if (px >= 0 && py >= 0 && px < frame.picture.width && py < frame.picture.height &&
                  x >= place.clipLeft && x < place.clipRight && y >= 1 && y < 11) {
                const uint32_t argb = frame.picture.pixels[size_t(py) * frame.picture.width + px];
                // A drawn pixel keeps the destination's bits outside the channels and takes the
                // blend inside them. With mask 0x0FFF the top four bits must come through
                // unchanged.
                if (argb >> 24 >= 128)
                  expected = (under & ~channels) |
                             BlendRef(format.block, Pack(format.block, argb & 0xFFFFFF), under,
                                      alpha);
              }
              ASSERT_EQ(s.Get(x, y), expected) << "pixel " << x << "," << y;
            }
          if (plain.empty())
            plain = s.store;
          else
            EXPECT_EQ(s.store, plain);
        }
      }
  }
}

TEST_F(SprDraw, AlphaThirtyOneIsOpaqueAndAlphaOutsideTheRangeIsRefused) {
  Loaded sprite = Load("a.spr", authoring::BuildSpr(m_fixture), false);
  Surface a(32, 24, 4, kBackground), b(32, 24, 4, kBackground);
  SprSurface ca = a.Clip(0, 0, 32, 24), cb = b.Clip(0, 0, 32, 24);
  // At 1,4 the frame covers columns 4 to 23 and rows 2 to 15, all inside the surface, so whole
  // frames are compared.
  ASSERT_EQ(Spr_Aff(sprite.data(), &ca, 1, 4, 0), kSprOk);
  ASSERT_EQ(Spr_AffTrs(sprite.data(), &cb, 1, 4, 0, 31), kSprOk);
  EXPECT_EQ(a.store, b.store);
  // 32 and -1 are the nearest values on either side of the accepted 0 to 31.
  EXPECT_EQ(Spr_AffTrs(sprite.data(), &cb, 1, 4, 0, 32), kSprErrArgument);
  EXPECT_EQ(Spr_AffTrs(sprite.data(), &cb, 1, 4, 0, -1), kSprErrArgument);
}

TEST_F(SprDraw, AFrameOutOfRangeDrawsNothing) {
  Loaded sprite = Load("a.spr", authoring::BuildSpr(m_fixture), false);
  Surface s(32, 24, 4, kBackground);
  const std::vector<uint32_t> before = s.store;
  SprSurface clip = s.Clip(0, 0, 32, 24);
  SprZone zone{1, 1, 1, 1};
  EXPECT_EQ(Spr_Aff(sprite.data(), &clip, 0, 0, 2), kSprErrFrame);
  EXPECT_EQ(Spr_AffTrs(sprite.data(), &clip, 0, 0, -1, 5), kSprErrFrame);
  EXPECT_EQ(Spr_AffTexture(sprite.data(), &clip, 0, 0, 2), kSprErrFrame);
  EXPECT_EQ(Spr_Getz(sprite.data(), &clip, 0, 0, 2, &zone), kSprErrFrame);
  const int32_t point[2] = {5, 5};
  // Collision has no separate error code here: a bad frame answers 0, the same as a miss.
  EXPECT_EQ(Spr_Collision(sprite.data(), point, 0, 0, 2), 0);
  EXPECT_EQ(s.store, before);
}

TEST_F(SprDraw, NothingDrawsWithoutTheLibraryOrWithADamagedBuffer) {
  Loaded sprite = Load("a.spr", authoring::BuildSpr(m_fixture), false);
  Surface s(32, 24, 4, kBackground);
  SprSurface clip = s.Clip(0, 0, 32, 24);
  Loaded damaged = Load("b.spr", authoring::BuildSpr(m_fixture).substr(0, 100), false);
  EXPECT_EQ(Spr_Aff(damaged.data(), &clip, 0, 0, 0), kSprErrSprite);
  EXPECT_EQ(Spr_Aff(nullptr, &clip, 0, 0, 0), kSprErrSprite);
  // Release comes last because afterwards even the good buffer, still held by sprite, is answered
  // with kSprErrNotReady.
  Spr_Release();
  EXPECT_EQ(Spr_Aff(sprite.data(), &clip, 0, 0, 0), kSprErrNotReady);
  EXPECT_EQ(s.store, Surface(32, 24, 4, kBackground).store);
}

TEST_F(SprDraw, ZonesAreTheFrameBoundsInsideTheClip) {
  Loaded sprite = Load("a.spr", authoring::BuildSpr(m_fixture), false);
  // The fields are pixels, pitch, top, bottom, left, right, while Surface::Clip takes left, top,
  // right, bottom. Right and bottom are exclusive.
  SprSurface clip{nullptr, 0, 0, 100, 0, 100};
  SprZone zone;
  ASSERT_EQ(Spr_Getz(sprite.data(), &clip, 10, 20, 0, &zone), kSprOk);
  EXPECT_EQ(zone.x, 13);
  EXPECT_EQ(zone.y, 18);
  EXPECT_EQ(zone.w, 20);
  EXPECT_EQ(zone.h, 14);
  clip = {nullptr, 0, 20, 25, 30, 100};  // cuts the top, the bottom and the left
  // The frame covers columns 13 to 32 and rows 18 to 31. Left edge 30 keeps columns 30 to 32,
  // width 3; rows 20 to 24 remain, height 5.
  ASSERT_EQ(Spr_zonetexture(sprite.data(), &clip, 10, 20, 0, &zone), kSprOk);
  EXPECT_EQ(zone.x, 30);
  EXPECT_EQ(zone.y, 20);
  EXPECT_EQ(zone.w, 3);
  EXPECT_EQ(zone.h, 5);
  // At x 200 the frame starts at column 203, past the right edge 100. That is still a success, and
  // an empty zone is told by its zero size.
  ASSERT_EQ(Spr_Getz(sprite.data(), &clip, 200, 20, 0, &zone), kSprOk);
  EXPECT_EQ(zone.w, 0);
  EXPECT_EQ(zone.h, 0);
}

TEST_F(SprDraw, CollisionHitsOnlyOpaquePixelsAndFollowsModoff) {
  Loaded sprite = Load("a.spr", authoring::BuildSpr(m_fixture), false);
  const authoring::SpritePicture& p = Picture(0);
  // The loops run one pixel beyond each side of the frame, so points just outside it must miss
  // too.
  for (int py = -1; py <= p.height; ++py)
    for (int px = -1; px <= p.width; ++px) {
      const bool opaque = px >= 0 && py >= 0 && px < p.width && py < p.height &&
                          p.pixels[static_cast<size_t>(py) * p.width + px] >> 24 >= 128;
      // Inverse of the draw position: picture pixel 0,0 lies at 103,48 when the frame is placed at
      // 100,50 with offset 3,-2.
      const int32_t point[2] = {100 + 3 + px, 50 - 2 + py};
      ASSERT_EQ(Spr_Collision(sprite.data(), point, 100, 50, 0), opaque ? 1 : 0) << px << "," << py;
    }
  // Column 1 of row 0 is opaque, column 0 never.
  ASSERT_EQ(Spr_Modoff(sprite.data(), -10, 7, 0), kSprOk);
  // Modoff replaces the offset and does not add to it: the frame now starts at 90,57, where adding
  // would give 93,55.
  const int32_t hit[2] = {100 - 10 + 1, 50 + 7}, miss[2] = {100 - 10, 50 + 7};
  EXPECT_EQ(Spr_Collision(sprite.data(), hit, 100, 50, 0), 1);
  EXPECT_EQ(Spr_Collision(sprite.data(), miss, 100, 50, 0), 0);
  SprSurface clip{nullptr, 0, 0, 1000, 0, 1000};
  SprZone zone;
  ASSERT_EQ(Spr_Getz(sprite.data(), &clip, 100, 50, 0, &zone), kSprOk);
  EXPECT_EQ(zone.x, 90);
  EXPECT_EQ(zone.y, 57);
  EXPECT_EQ(Spr_Modoff(sprite.data(), 0, 0, 2), kSprErrFrame);
}

TEST_F(SprDraw, TextureGetsTheClippedPartAtItsOriginWithTransparentTexelsCleared) {
  Loaded sprite = Load("a.spr", authoring::BuildSpr(m_fixture), false);
  const authoring::SpritePicture& p = Picture(0);
  // prepare is the optional call that converts the sprite for a texture format; opaqueBits are the
  // bits an opaque texel carries on top of its packed colour. All cases share one loaded sprite,
  // so the case without a call stands first, before any conversion.
  struct Case {
    int (*prepare)(void*);
    int bytes;
    uint32_t opaqueBits;
    SprFormat format;
  } cases[] = {
      {nullptr, 4, 0, kFormats[2].block},
      {&Spr_TexturePal32, 4, 0xFF000000u, {2, 16, 0, 8, 0, 0, 0}},
      {&Spr_TexturePal16, 2, 0x8000u, {1, 10, 3, 5, 3, 0, 3}},
  };
  for (const Case& c : cases) {
    if (c.prepare) {
      ASSERT_EQ(c.prepare(sprite.data()), kSprOk);
    }
    Surface texture(16, 16, c.bytes, 0x5555);
    // Drawn at 10, 10: the frame covers 13..32 x 8..21; the clip keeps 20..31 x 12..17.
    const SprSurface clip{texture.Pixels(), 16, 12, 18, 20, 32};
    ASSERT_EQ(Spr_AffTexture(sprite.data(), &clip, 10, 10, 0), kSprOk);
    for (int ty = 0; ty < 16; ++ty)
      for (int tx = 0; tx < 16; ++tx) {
        uint32_t expected = 0x5555;
        // The clipped part is 32 - 20 = 12 wide and 18 - 12 = 6 high and lands at texel 0,0. The
        // rest of the texture must keep its fill.
        if (tx < 12 && ty < 6) {
          // Texel 0,0 shows picture pixel 7,4: the clip begins 20 - 13 columns and 12 - 8 rows
          // into the frame.
          const uint32_t argb = p.pixels[static_cast<size_t>(ty + 4) * p.width + tx + 7];
          // Unlike a surface draw, a transparent pixel is written as 0 rather than skipped. In the
          // Spr_TexturePal32 case an opaque 0x102030 becomes 0xFF102030.
          expected = argb >> 24 >= 128 ? Pack(c.format, argb & 0xFFFFFF) | c.opaqueBits : 0;
        }
        ASSERT_EQ(texture.Get(tx, ty), expected) << tx << "," << ty;
      }
  }
}

}  // namespace
