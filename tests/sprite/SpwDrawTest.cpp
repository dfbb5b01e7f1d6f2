// Sprite library: SPW faces drawn into face images and textures, their zones and collisions,
// and the cache of decoded faces (warm draws allocate nothing; a flush or a reload is seen).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "SpriteFixtures.h"
#include "sprite/SprLocal.h"

using namespace sprtest;

// Every allocation of the program is counted (gcc cannot see that the pair matches).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Draws SPW faces into small memory surfaces and compares the result pixel by pixel with the
// pictures the files were built from. The tests take their files from m_fixture, load them through
// the memory callbacks and then call the library on the loaded buffer. SetUp flushes the cache of
// decoded faces, so a test that counts entries starts from none. The counter here is raised by the
// replaced operator new below, which lets a test measure the allocations between two points.
std::atomic<long> g_allocations{0};
}

// Replaces the global allocator of the whole test program, so the library's own allocations are
// counted as well as the tests'. A size of 0 is raised to 1 because malloc(0) may return null,
// which would be taken for a lack of memory.
void* operator new(size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The memory came from malloc, so both forms must hand it to free; the sized form has no use for
// the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

// A raw stored value that does not go through Pack; a 2-byte surface keeps only its low half,
// 0x0F0F.
constexpr uint32_t kBackground = 0x0F0F0F;

class SpwDraw : public SpriteTest {
 protected:
  // The base SetUp must run first because it initialises the library. Of the faces set here, frame
  // 0 has pixels on 0 and 3 and frame 1 on 0; the tests rely on the remaining faces being empty.
  void SetUp() override {
    SpriteTest::SetUp();
    Spw_FlushComp();
    m_fixture.frames.resize(2);
    m_fixture.frames[0].faces[0] = {30, 40, authoring::PatternPicture(25, 12, 1)};
    m_fixture.frames[0].faces[3] = {0, 0, authoring::PatternPicture(8, 8, 2)};
    m_fixture.frames[1].faces[0] = {2, 3, authoring::PatternPicture(10, 10, 3)};
  }
  authoring::SpwFixture m_fixture;
};

// What face k of the frame leaves on the face image.
void ExpectFace(const Surface& s, const authoring::SpwFaceFixture& face, const SprFormat& f,
                const SprSurface& clip) {
  const authoring::SpritePicture& p = face.picture;
  for (int sy = 0; sy < s.height; ++sy)
    for (int sx = 0; sx < s.width; ++sx) {
      // Goes from surface to picture coordinates: with the face at 30,40, surface pixel 35,42 is
      // picture pixel 5,2. The clip's right and bottom edges are exclusive.
      const int px = sx - face.x, py = sy - face.y;
      uint32_t expected = kBackground & (s.bytes == 2 ? 0xFFFF : 0xFFFFFFFF);
      if (px >= 0 && py >= 0 && px < p.width && py < p.height && sx >= clip.clipLeft &&
          sx < clip.clipRight && sy >= clip.clipTop && sy < clip.clipBottom) {
        const uint32_t argb = p.pixels[static_cast<size_t>(py) * p.width + px];
        // Alpha has no blending here: 128 and above paints the full colour, anything lower leaves
        // the background.
        if (argb >> 24 >= 128) expected = Pack(f, argb & 0xFFFFFF);
      }
      ASSERT_EQ(s.Get(sx, sy), expected) << sx << "," << sy;
    }
}

TEST_F(SpwDraw, PaintsEachFacesZoneInsideTheFaceClipInEveryFormat) {
  for (bool indexed : {false, true}) {
    m_fixture.indexed = indexed;
    const std::string file = authoring::BuildSpw(m_fixture);
    for (const Format& format : kFormats) {
      SCOPED_TRACE(std::string(format.name) + (indexed ? " indexed" : " direct"));
      // The format is set before the load, so loading and drawing run under the same one.
      Init(format.block);
      Loaded sprite = Load("a.spw", file, true);
      ASSERT_EQ(sprite.result, kSprOk);
      // Face 1 has no picture, yet drawing it must succeed and leave the surface untouched. Face 3
      // lies wholly left of the clip, which starts at x 35.
      for (int face : {0, 3, 1}) {
        Surface s(64, 64, format.bytes, kBackground);
        // Cuts face 0, which covers 30..54 x 40..51, on the left, right and bottom; columns 35..49
        // and rows 40..47 remain.
        const SprSurface clip = s.Clip(35, 0, 50, 48);
        ASSERT_EQ(Spw_Aff(sprite.data(), &clip, 0, face), kSprOk);
        ExpectFace(s, m_fixture.frames[0].faces[face], format.block, clip);
      }
    }
  }
}

TEST_F(SpwDraw, ZonesAreClippedAndEmptyOnFacesWithoutPixels) {
  Loaded sprite = Load("a.spw", authoring::BuildSpw(m_fixture), true);
  // The zone calls need only the clip bounds, so the pixel pointer may be null. The bounds stand
  // in the order top, bottom, left, right.
  const SprSurface whole{nullptr, 0, 0, 512, 0, 512};
  // Leaves columns up to 39 and rows from 45. Face 0 at 30,40 of 25 x 12 shrinks to 30..39 x
  // 45..51, hence 30,45,10,7; face 3 ends at row 7, so its zone becomes all zeros.
  const SprSurface part{nullptr, 0, 45, 512, 0, 40};
  const struct {
    const SprSurface* clip;
    int frame, face;
    SprZone zone;
  } cases[] = {
      {&whole, 0, 0, {30, 40, 25, 12}}, {&part, 0, 0, {30, 45, 10, 7}},
      {&whole, 0, 3, {0, 0, 8, 8}},     {&part, 0, 3, {0, 0, 0, 0}},
      {&whole, 0, 1, {0, 0, 0, 0}},     {&whole, 1, 0, {2, 3, 10, 10}},
  };
  for (const auto& c : cases) {
    for (auto call : {&Spw_Getz, &Spw_zonetexture}) {
      // Starts at -1 so that a zone expected to be all zeros proves the call wrote it.
      SprZone zone{-1, -1, -1, -1};
      ASSERT_EQ(call(sprite.data(), c.clip, c.frame, c.face, &zone), kSprOk);
      EXPECT_EQ(zone.x, c.zone.x);
      EXPECT_EQ(zone.y, c.zone.y);
      EXPECT_EQ(zone.w, c.zone.w);
      EXPECT_EQ(zone.h, c.zone.h);
    }
  }
  SprZone zone;
  // Frames run from 0 to 1 and faces from 0 to 5, so 2 and 6 are the first values past the end.
  // The refused Spw_Aff has a null surface, so the face must be checked before any pixel is
  // written.
  EXPECT_EQ(Spw_Getz(sprite.data(), &whole, 2, 0, &zone), kSprErrFrame);
  EXPECT_EQ(Spw_Getz(sprite.data(), &whole, 0, 6, &zone), kSprErrArgument);
  EXPECT_EQ(Spw_Aff(sprite.data(), &whole, 0, -1), kSprErrArgument);
}

TEST_F(SpwDraw, CallsOfOneKindRefuseTheOther) {
  Loaded spw = Load("a.spw", authoring::BuildSpw(m_fixture), true);
  authoring::SprFixture sprFixture;
  sprFixture.frames.push_back({authoring::PatternPicture(4, 4, 1), 0, 0});
  Loaded spr = Load("a.spr", authoring::BuildSpr(sprFixture), false);
  Surface s(64, 64, 4, kBackground);
  SprSurface clip = s.Clip(0, 0, 64, 64);
  EXPECT_EQ(Spr_Aff(spw.data(), &clip, 0, 0, 0), kSprErrSprite);
  EXPECT_EQ(Spw_Aff(spr.data(), &clip, 0, 0), kSprErrSprite);
  EXPECT_EQ(Spr_Modoff(spw.data(), 1, 1, 0), kSprErrSprite);
}

TEST_F(SpwDraw, CollisionHitsOpaquePixelsOfTheFaceOnly) {
  Loaded sprite = Load("a.spw", authoring::BuildSpw(m_fixture), true);
  const authoring::SpwFaceFixture& face = m_fixture.frames[0].faces[0];
  // Runs from -1 to the width and height inclusive, so a ring one pixel wide around the picture is
  // tested as a miss too.
  for (int py = -1; py <= face.picture.height; ++py)
    for (int px = -1; px <= face.picture.width; ++px) {
      const bool opaque =
          px >= 0 && py >= 0 && px < face.picture.width && py < face.picture.height &&
          face.picture.pixels[static_cast<size_t>(py) * face.picture.width + px] >> 24 >= 128;
      const int32_t point[2] = {face.x + px, face.y + py};
      ASSERT_EQ(Spw_Collision(sprite.data(), point, 0, 0) != 0, opaque) << px << "," << py;
      // Face 1 is empty, so the same point must miss there even where face 0 is opaque.
      EXPECT_EQ(Spw_Collision(sprite.data(), point, 0, 1), 0);
    }
}

TEST_F(SpwDraw, TextureGetsTheClippedZoneAtItsOrigin) {
  Loaded sprite = Load("a.spw", authoring::BuildSpw(m_fixture), true);
  ASSERT_EQ(Spr_TexturePal32(sprite.data()), kSprOk);
  const authoring::SpwFaceFixture& face = m_fixture.frames[0].faces[0];
  // The fill differs from the 0 expected for transparent pixels, which tells a written 0 from a
  // texel left alone.
  Surface texture(32, 32, 4, 0x77);
  // The zone is 30..54 x 40..51; the clip keeps 33..54 x 42..51.
  const SprSurface clip{texture.Pixels(), 32, 42, 100, 33, 100};
  ASSERT_EQ(Spw_AffTexture(sprite.data(), &clip, 0, 0, 0, 0), kSprOk);
  for (int ty = 0; ty < 32; ++ty)
    for (int tx = 0; tx < 32; ++tx) {
      uint32_t expected = 0x77;
      // The size left after clipping is 55 - 33 = 22 by 52 - 42 = 10. Texel 0,0 holds picture
      // pixel 3,2, since the clip removes three columns and two rows.
      if (tx < 22 && ty < 10) {
        const uint32_t argb =
            face.picture.pixels[static_cast<size_t>(ty + 2) * face.picture.width + tx + 3];
        // Unlike a face image, the texture also receives transparent pixels, as 0; opaque ones get
        // full alpha.
        expected = argb >> 24 >= 128 ? 0xFF000000u | (argb & 0xFFFFFF) : 0;
      }
      ASSERT_EQ(texture.Get(tx, ty), expected) << tx << "," << ty;
    }
}

TEST_F(SpwDraw, WarmDrawsAllocateNothingAndTheFlushEmptiesTheCache) {
  Loaded sprite = Load("a.spw", authoring::BuildSpw(m_fixture), true);
  authoring::SprFixture sprFixture;
  sprFixture.frames.push_back({authoring::PatternPicture(40, 30, 1), 0, 0});
  Loaded spr = Load("a.spr", authoring::BuildSpr(sprFixture), false);
  Surface s(64, 64, 4, kBackground);
  SprSurface clip = s.Clip(0, 0, 64, 64);
  auto drawAll = [&] {
    for (int frame = 0; frame < 2; ++frame)
      for (int face = 0; face < 6; ++face) ASSERT_EQ(Spw_Aff(sprite.data(), &clip, frame, face), 0);
    ASSERT_EQ(Spr_Aff(spr.data(), &clip, 3, 4, 0), kSprOk);
    ASSERT_EQ(Spr_AffTrs(spr.data(), &clip, 3, 4, 0, 12), kSprOk);
  };
  // The first round fills the cache: three faces with pixels and one SPR frame, which Spr_Aff and
  // Spr_AffTrs share. Empty faces take no entry.
  drawAll();
  EXPECT_EQ(sprlib::CacheEntryCount(), 4u);  // the faces with pixels and the SPR frame
  // Read after the cache check, so only the two warm rounds fall between the readings.
  const long before = g_allocations;
  drawAll();
  drawAll();
  EXPECT_EQ(g_allocations - before, 0);
  // One flush drops the SPR entry along with the SPW faces.
  Spw_FlushComp();
  EXPECT_EQ(sprlib::CacheEntryCount(), 0u);
}

TEST_F(SpwDraw, AReloadIntoTheSameBufferIsDecodedAgain) {
  const std::string first = authoring::BuildSpw(m_fixture);
  // Keeps the picture size, so that both files have the same length and fit the same buffer.
  m_fixture.frames[0].faces[0].picture = authoring::PatternPicture(25, 12, 9);
  const std::string second = authoring::BuildSpw(m_fixture);
  ASSERT_EQ(first.size(), second.size());
  m_files.files["a.spw"] = first;
  m_files.files["b.spw"] = second;
  std::vector<uint8_t> buffer(first.size());
  Surface s(64, 64, 4, kBackground);
  SprSurface clip = s.Clip(0, 0, 64, 64);
  ASSERT_EQ(Spw_Load("a.spw", buffer.data(), static_cast<int32_t>(buffer.size())), kSprOk);
  ASSERT_EQ(Spw_Aff(buffer.data(), &clip, 0, 0), kSprOk);
  // The address and size are the same as before; a cache that went by these alone would draw the
  // first picture again.
  ASSERT_EQ(Spw_Load("b.spw", buffer.data(), static_cast<int32_t>(buffer.size())), kSprOk);
  ASSERT_EQ(Spw_Aff(buffer.data(), &clip, 0, 0), kSprOk);
  // The surface is not cleared between the draws, so this holds only if the second picture covers
  // every pixel the first one painted.
  ExpectFace(s, m_fixture.frames[0].faces[0], kFormats[2].block, clip);
}

}  // namespace
