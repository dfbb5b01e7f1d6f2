// The movie base's Draw for 32-bit frame images; the HNM movie: open and its exception, the
// texture extent, volume and time queries, Update's bounded wait, and Draw with its letterbox and
// its clipping to the surface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MovieFixtures.h"
#include "host/Winmm.h"
#include "image/RowConverters.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"
#include "support/TempDir.h"
#include "video/HnmMovie.h"
#include "video/player/MoviePlayer.h"

using namespace Vorngen;
using videotest::TestMovie;

namespace {

std::string WriteMovie(const testsupport::TempDir& dir, const TestMovie& movie,
                       const char* name = "m.hnm") {
  const std::vector<uint8_t> bytes = movie.Bytes();
  return dir.Write(name, std::string(bytes.begin(), bytes.end())).string();
}

uint32_t Pixel32(const CImage& image, int x, int y) {
  uint32_t v;
  std::memcpy(&v, image.Row(y) + 4 * x, 4);
  return v;
}

// Ticks the timer and lets the movie take the frame.
void Step(testsupport::FakeClock& clock, CHnmMovie& movie) {
  clock.Advance(movie.GetPlayer()->TimerPeriod());
  host::SyncTimers();
  movie.Update();
}

// A movie whose frame image holds a 32-bit picture: the base class's Draw shows it.
class PictureMovie : public CMovie {
 public:
  PictureMovie(int width, int height) : m_image(width, height, CPixelFormat(kFormatA8R8G8B8)) {
    m_width = width;
    m_height = height;
    for (int i = 0; i < width * height; ++i)
      reinterpret_cast<uint32_t*>(m_image.pixels)[i] = 0x00103050u + 0x01020304u * uint32_t(i);
  }
  uint32_t Source(int x, int y) const {
    return reinterpret_cast<const uint32_t*>(m_image.pixels)[y * m_width + x];
  }
  void Deliver(int frames) { m_currentFrame = frames; }
  void SoundTrack(const char*) override {}
  void SetVolume(float) override {}
  CImage* GetImage() override { return &m_image; }
  void Open(const char*) override {}
  void Close() override {}
  int Start() override { return 0; }
  void Pause(bool) override {}
  void Stop() override {}
  void Update() override {}

 private:
  CMipImage m_image;
};

uint16_t Pixel16(const CImage& image, int x, int y) {
  uint16_t v;
  std::memcpy(&v, image.Row(y) + 2 * x, 2);
  return v;
}

// Once a frame is delivered every Draw shows the image (no new-frame test), by the surface's
// green mask, clipped to the surface; its bars reach the game width and height themselves.
TEST(Movie, BaseDrawShowsTheFrameImageAtEveryCallOnceAFrameIsDelivered) {
  PictureMovie movie(4, 3);
  CMipImage surface(8, 6, CPixelFormat(kFormatA8R8G8B8));
  const auto clear = [&] { std::memset(surface.pixels, 0x11, size_t(8) * 6 * 4); };
  clear();
  EXPECT_EQ(movie.Draw(surface, CIntRect(1, 1, 4, 3), true), 0);
  EXPECT_EQ(Pixel32(surface, 1, 1), 0x11111111u);  // nothing delivered: nothing drawn
  movie.Deliver(-2);
  EXPECT_EQ(movie.Draw(surface, CIntRect(1, 1, 4, 3), true), -2);
  EXPECT_EQ(Pixel32(surface, 0, 0), 0x11111111u);
  movie.Deliver(1);
  for (int call = 0; call < 2; ++call) {
    clear();
    EXPECT_EQ(movie.Draw(surface, CIntRect(1, 1, 4, 3), false), 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        ASSERT_EQ(Pixel32(surface, 1 + x, 1 + y), 0xFF000000u | movie.Source(x, y))
            << x << "," << y;
    EXPECT_EQ(Pixel32(surface, 0, 0), 0x11111111u);
  }
  // The whole screen as the rectangle: the bars below and right start at its last row and
  // column, which the smaller picture leaves black.
  clear();
  movie.Draw(surface, CIntRect(0, 0, 7, 5), true);
  EXPECT_EQ(Pixel32(surface, 7, 5), 0xFF000000u);
  EXPECT_EQ(Pixel32(surface, 7, 0), 0xFF000000u);
  EXPECT_EQ(Pixel32(surface, 0, 5), 0xFF000000u);
  EXPECT_EQ(Pixel32(surface, 5, 4), 0x11111111u);
  EXPECT_EQ(Pixel32(surface, 0, 0), 0xFF000000u | movie.Source(0, 0));
  // Cut on the left and top: the source moves by what was cut.
  clear();
  movie.Draw(surface, CIntRect(-1, -2, 2, 0), false);
  EXPECT_EQ(Pixel32(surface, 0, 0), 0xFF000000u | movie.Source(1, 2));
  EXPECT_EQ(Pixel32(surface, 2, 0), 0xFF000000u | movie.Source(3, 2));
  EXPECT_EQ(Pixel32(surface, 3, 0), 0x11111111u);
  EXPECT_EQ(Pixel32(surface, 0, 1), 0x11111111u);

  // 16-bit screens get the dithered conversions of the picture's rows.
  struct Case {
    PixelFormatId format;
    void (*convert)(const uint32_t*, uint16_t*, int, int, int);
  } cases[] = {{kFormatR5G6B5, Convert32To565Dither}, {kFormatR5G5B5, Convert32To555Dither}};
  for (const Case& c : cases) {
    CMipImage screen(8, 6, CPixelFormat(c.format));
    std::memset(screen.pixels, 0x11, size_t(8) * 6 * 2);
    movie.Draw(screen, CIntRect(2, 1, 5, 3), false);
    uint16_t want[12];
    c.convert(reinterpret_cast<const uint32_t*>(movie.GetImage()->pixels), want, 4, 3, 4);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        ASSERT_EQ(Pixel16(screen, 2 + x, 1 + y), want[y * 4 + x])
            << c.format << " " << x << "," << y;
    EXPECT_EQ(Pixel16(screen, 1, 1), 0x1111);
  }
}

TEST(HnmMovie, OpenRefusesWhatThePlayerCannotOpenWithTheException) {
  testsupport::TempDir dir;
  CHnmMovie movie;
  try {
    movie.Open((dir.Path() / "missing.hnm").c_str());
    FAIL() << "no exception";
  } catch (const CHnmMovieException& e) {
    EXPECT_STREQ(e.what(), "CHnmMovie::Open : error opening Hnm file");
  }
  EXPECT_EQ(movie.Start(), kMovieNotRunning);
  EXPECT_EQ(movie.GetState(), CMovie::kStopped);
  // Without a file the rate is 0: times are 0, not a division by 0.
  EXPECT_EQ(movie.GetCurrentTime(), 0.0f);
  EXPECT_EQ(movie.GetDuration(), 0.0f);
  EXPECT_THROW(movie.SoundTrack("x.wav"), CHnmMovieException);
}

TEST(HnmMovie, TextureExtentAndVolume) {
  testsupport::TempDir dir;
  testsupport::FakeClock clock;
  struct Case {
    int width, height;
    float right, bottom;
  } cases[] = {{640, 480, 0.625f, 0.9375f}, {512, 256, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    CHnmMovie movie;
    movie.Open(WriteMovie(dir, videotest::JpMovie(c.width, c.height, 1)).c_str());
    EXPECT_EQ(movie.Start(), kMovieOk);
    const float* extent = movie.GetTextureExtent();
    EXPECT_EQ(extent[0], 0.0f);
    EXPECT_EQ(extent[1], 0.0f);
    EXPECT_EQ(extent[2], c.right);
    EXPECT_EQ(extent[3], c.bottom);
    EXPECT_FLOAT_EQ(movie.GetDuration(), 1.0f / 25.0f);
  }
  CHnmMovie movie;
  movie.SetVolume(1.0f);  // the player refuses 100; the movie keeps 1.0
  EXPECT_EQ(movie.GetVolume(), 1.0f);
  movie.SetVolume(NAN);
  EXPECT_EQ(movie.GetVolume(), 0.0f);
  movie.SetVolume(1e30f);
  EXPECT_EQ(movie.GetVolume(), 1.0f);
  movie.SetVolume(-3.0f);
  EXPECT_EQ(movie.GetVolume(), 0.0f);
}

TEST(HnmMovie, IxPicturesReachTheSurfaceAsADirectDecodeGivesThem) {
  testsupport::TempDir dir;
  testsupport::FakeClock clock;
  TestMovie clip = videotest::IxMovie(32, 16, 3);
  CHnmMovie movie;
  movie.Open(WriteMovie(dir, clip).c_str());
  ASSERT_EQ(movie.Start(), kMovieOk);
  CMipImage surface(64, 32, CPixelFormat(kFormatA8R8G8B8));
  std::memset(surface.pixels, 0, size_t(64) * 32 * 4);
  const CIntRect rect(8, 4, 39, 19);
  EXPECT_EQ(movie.Draw(surface, rect, true), 0);  // before the first Update: nothing
  EXPECT_EQ(Pixel32(surface, 0, 0), 0u);
  Step(clock, movie);  // the first tick presents nothing
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    Step(clock, movie);
    EXPECT_EQ(movie.GetCurrentFrame(), f + 1);
    EXPECT_EQ(movie.Draw(surface, rect, true), 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(Pixel32(surface, 8 + x, 4 + y),
                  0xFF000000u | clip.pictures[size_t(f)][size_t(y) * 32 + x])
            << x << "," << y;
    EXPECT_EQ(Pixel32(surface, 0, 0), 0xFF000000u);  // the letterbox
    EXPECT_EQ(Pixel32(surface, 63, 31), 0xFF000000u);
  }
  // The movie ends: Update stops it.
  for (int i = 0; i < 50 && movie.GetState() == CMovie::kPlaying; ++i) Step(clock, movie);
  EXPECT_EQ(movie.GetState(), CMovie::kStopped);
}

// With sound, frame 0 is presented in Start's pre-roll: the first Update takes it and Draw shows
// it, and each finished sound buffer brings the next one.
TEST(HnmMovie, WithSoundTheFirstPictureIsDrawnBeforeTheSecond) {
  testsupport::TempDir dir;
  testsupport::SteppedAudio audio(48000);
  TestMovie clip = videotest::IxMovie(32, 16, 3);
  videotest::AddTone(clip, 48000, 35 * 0.04);
  CHnmMovie movie;
  movie.Open(WriteMovie(dir, clip).c_str());
  ASSERT_EQ(movie.Start(), kMovieOk);
  ASSERT_TRUE(movie.GetPlayer()->HasSound());
  CMipImage surface(32, 16, CPixelFormat(kFormatA8R8G8B8));
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    if (f > 0) audio.Step(1920);
    for (int i = 0; i < 20 && movie.GetDrawnFrame() < f; ++i) {
      movie.Update();
      EXPECT_EQ(movie.Draw(surface, CIntRect(0, 0, 31, 15), false), 0);
    }
    ASSERT_EQ(movie.GetDrawnFrame(), f);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x)
        ASSERT_EQ(Pixel32(surface, x, y),
                  0xFF000000u | clip.pictures[size_t(f)][size_t(y) * 32 + x])
            << x << "," << y;
  }
}

// The picture the movie shows as a texture is black from Open until the first frame arrives.
TEST(HnmMovie, TheImageIsBlackBeforeTheFirstPicture) {
  testsupport::TempDir dir;
  CHnmMovie movie;
  movie.Open(WriteMovie(dir, videotest::IxMovie(32, 16, 1)).c_str());
  const CImage* image = movie.GetImage();
  ASSERT_NE(image, nullptr);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(Pixel32(*image, x, y), 0u) << x << "," << y;
}

TEST(HnmMovie, DrawClipsTheRectangleToTheSurfaceAndTouchesOnlyItWithoutLetterbox) {
  testsupport::TempDir dir;
  testsupport::FakeClock clock;
  TestMovie clip = videotest::IxMovie(32, 16, 1);
  struct Case {
    const char* what;
    CIntRect rect;
    int sx, sy;  // first source pixel drawn at the first visible surface pixel
  } cases[] = {
      {"inside", CIntRect(2, 3, 33, 18), 0, 0},
      {"left and top cut", CIntRect(-5, -2, 26, 13), 5, 2},
      {"right and bottom cut", CIntRect(30, 20, 61, 35), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHnmMovie movie;
    movie.Open(WriteMovie(dir, clip).c_str());
    ASSERT_EQ(movie.Start(), kMovieOk);
    Step(clock, movie);
    Step(clock, movie);
    CMipImage surface(40, 24, CPixelFormat(kFormatA8R8G8B8));
    std::memset(surface.pixels, 0x11, size_t(40) * 24 * 4);
    EXPECT_EQ(movie.Draw(surface, c.rect, false), 0);
    const int x0 = std::max(c.rect.left, 0), y0 = std::max(c.rect.top, 0);
    EXPECT_EQ(Pixel32(surface, x0, y0), 0xFF000000u | clip.pictures[0][size_t(c.sy) * 32 + c.sx]);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside =
            x >= c.rect.left && x <= c.rect.right && y >= c.rect.top && y <= c.rect.bottom;
        if (!inside) {
          ASSERT_EQ(Pixel32(surface, x, y), 0x11111111u) << x << "," << y;
        }
      }
  }
}

TEST(HnmMovie, ACutMovieStopsAndUpdateReturnsWithinTwoFramePeriods) {
  testsupport::TempDir dir;
  TestMovie clip = videotest::IxMovie(16, 16, 4);
  std::vector<uint8_t> bytes = clip.Bytes();
  bytes.erase(bytes.end() - 8, bytes.end());
  const std::string path = dir.Write("cut.hnm", std::string(bytes.begin(), bytes.end())).string();
  CHnmMovie movie;
  movie.Open(path.c_str());
  ASSERT_EQ(movie.Start(), kMovieOk);
  // Real time: the timer presents the frames; the reader fails on the cut frame.
  for (int i = 0; i < 100 && movie.GetState() == CMovie::kPlaying; ++i) {
    const uint32_t before = host::TimeGetTime();
    movie.Update();
    EXPECT_LE(host::TimeGetTime() - before, 2 * 40u + 20u);
  }
  EXPECT_EQ(movie.GetState(), CMovie::kStopped);
  EXPECT_EQ(movie.GetPlayer()->GetLastError(), kMovieNotRunning);
}

TEST(HnmMovie, CloseDuringReadAheadReturns) {
  testsupport::TempDir dir;
  CHnmMovie movie;
  movie.Open(WriteMovie(dir, videotest::IxMovie(16, 16, 40)).c_str());
  ASSERT_EQ(movie.Start(), kMovieOk);
  movie.Close();
  EXPECT_EQ(movie.GetState(), CMovie::kStopped);
  EXPECT_EQ(movie.GetImage(), nullptr);
}

}  // namespace
