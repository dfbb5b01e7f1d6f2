// Tests of whole warp frames: stored hashes of fixed views, each processor family against the
// plain one, and random views that must read only inside the faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "WarpFixtures.h"

using namespace panoramatest;

namespace {

struct View {
  float fov, yaw, pitch, roll;
};
constexpr View kViews[] = {
    {76.0f, 0.0f, 0.0f, 0.0f},   // straight at face 0
    {76.0f, 0.7f, 0.3f, 0.0f},   // across a cube edge and corner
    {90.0f, 2.5f, -0.9f, 0.2f},  // down towards face 2, rolled
    {60.0f, -1.3f, 1.2f, 0.0f},  // up into face 3
};

// Saves a frame as raw B,G,R bytes for a look by eye when OMBRA_WARP_DUMP names a folder.
void Dump(const char* name, Screen& screen) {
  const char* folder = std::getenv("OMBRA_WARP_DUMP");
  if (!folder) return;
  const int w = screen.target.width, h = screen.target.height;
  std::vector<uint8_t> bgr(size_t(w) * h * 3);
  screen.target.Lock(0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t p;
      if (screen.target.format.bitsPerPixel == 16) {
        const uint16_t q = reinterpret_cast<uint16_t*>(screen.target.Row(y))[x];
        p = (q & 31) << 3 | ((q >> 5) & 63) << 10 | (q >> 11) << 19;
      } else {
        p = reinterpret_cast<uint32_t*>(screen.target.Row(y))[x];
      }
      for (int c = 0; c < 3; ++c) bgr[(size_t(y) * w + x) * 3 + c] = uint8_t(p >> (8 * c));
    }
  screen.target.Unlock();
  const std::string path =
      std::string(folder) + "/" + name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".bgr";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bgr.data(), 1, bgr.size(), f);
    std::fclose(f);
  }
}

TEST(WarpFrame, FixedViewsMatchStoredHashes) {
  struct Case {
    int width, height, bits, faceSize;
    uint64_t hashes[4];
  } cases[] = {
      {640,
       480,
       16,
       512,
       {0x8e0aa244f59fc31eull, 0xf025ec3aa4632b85ull, 0x841f4b4f685a645dull,
        0x7cef58a2a0e4ebbfull}},
      {1024,
       768,
       32,
       768,
       {0xf0841728098ef930ull, 0x492be052652fb79bull, 0xe73026c339a90614ull,
        0x909dfa5da82bae15ull}},
  };
  for (const Case& c : cases) {
    CubeFaces faces(c.faceSize, c.bits);
    for (int i = 0; i < 4; ++i) {
      Screen screen(c.width, c.height, c.bits);
      CCamera camera;
      SetUpCamera(camera, c.width, c.height, kViews[i].fov, kViews[i].yaw, kViews[i].pitch,
                  kViews[i].roll);
      DrawFrame(kWarpPlain, faces, camera, screen);
      Dump(("view" + std::to_string(c.bits) + "_" + std::to_string(i)).c_str(), screen);
      const uint64_t hash = Fnv1a(screen.Bytes());
      EXPECT_EQ(hash, c.hashes[i])
          << c.width << "x" << c.height << " view " << i << std::hex << " 0x" << hash;
    }
  }
}

// Full-size frames of every family at 16 and 32 bits match stored hashes, whichever row form
// (plain, SSE2) steps the word families' copies.
TEST(WarpFrame, FullSizeFramesOfEveryFamilyMatchStoredHashes) {
  struct Case {
    int bits;
    uint64_t hashes[7][4];  // per kind of kKinds, per view
  } cases[] = {
      {16,
       {{0x4eab9dd16759656full, 0x9c5ab1f82a9af573ull, 0x168c1abe567e8800ull,
         0x9454b7cb0c2068d4ull},
        {0xadfe768f89820cc6ull, 0x96783e6f0e45fc22ull, 0x26b201842dbe8bccull,
         0x2781ee3b64cce462ull},
        {0xb46fd396d0f91f3dull, 0xa606394996d74bd7ull, 0x9b238f0530a41acull, 0x5c2b14c98d7010e4ull},
        {0xb46fd396d0f91f3dull, 0xa606394996d74bd7ull, 0x9b238f0530a41acull, 0x5c2b14c98d7010e4ull},
        {0x8bdc7ab21aa59a97ull, 0x85ff5ba1d24eae43ull, 0xfae5ea0987343e36ull,
         0x1fd3a76409239c7aull},
        {0x8bdc7ab21aa59a97ull, 0x85ff5ba1d24eae43ull, 0xfae5ea0987343e36ull,
         0x1fd3a76409239c7aull},
        {0xb46fd396d0f91f3dull, 0xa606394996d74bd7ull, 0x9b238f0530a41acull,
         0x5c2b14c98d7010e4ull}}},
      {32,
       {{0xf0841728098ef930ull, 0x492be052652fb79bull, 0xe73026c339a90614ull,
         0x909dfa5da82bae15ull},
        {0xf0841728098ef930ull, 0x492be052652fb79bull, 0xe73026c339a90614ull,
         0x909dfa5da82bae15ull},
        {0x45411d1908e7efd4ull, 0xa532f10d2dd58e51ull, 0x872fdd943dff9bb0ull,
         0xe9c58d37dd4a69a3ull},
        {0x45411d1908e7efd4ull, 0xa532f10d2dd58e51ull, 0x872fdd943dff9bb0ull,
         0xe9c58d37dd4a69a3ull},
        {0xcdec61ea9b2df369ull, 0xf1c7609ec0797224ull, 0x79719892b3827853ull, 0xc409a1b73166294ull},
        {0xcdec61ea9b2df369ull, 0xf1c7609ec0797224ull, 0x79719892b3827853ull, 0xc409a1b73166294ull},
        {0x45411d1908e7efd4ull, 0xa532f10d2dd58e51ull, 0x872fdd943dff9bb0ull,
         0xe9c58d37dd4a69a3ull}}},
  };
  constexpr uint32_t kKinds[] = {kWarpPlain, kWarpPentium, kWarpPentiumMmx, kWarpPentiumII,
                                 kWarpK63D,  kWarpAthlon,  kWarpPentium4};
  for (const Case& c : cases) {
    CubeFaces faces(768, c.bits);
    for (int k = 0; k < 7; ++k)
      for (int i = 0; i < 4; ++i) {
        CCamera camera;
        SetUpCamera(camera, 1024, 768, kViews[i].fov, kViews[i].yaw, kViews[i].pitch,
                    kViews[i].roll);
        for (int form = 0; form < 2; ++form) {
          Screen screen(1024, 768, c.bits);
          DrawFrame(kKinds[k], faces, camera, screen, form);
          const uint64_t hash = Fnv1a(screen.Bytes());
          EXPECT_EQ(hash, c.hashes[k][i]) << c.bits << " bits, kind " << kKinds[k] << ", view " << i
                                          << ", form " << form << std::hex << " 0x" << hash;
        }
      }
  }
}

constexpr uint32_t kFamilies[] = {kWarpPentium, kWarpPentiumMmx, kWarpPentiumII,
                                  kWarpK63D,    kWarpAthlon,     kWarpPentium4};

// Each family against the plain one: the same face at every pixel but a few on the seams
// between faces (edge steps and slopes may round differently), at most one texel apart in u
// and v (late tail end points, 6-bit fractions, 14-bit reciprocals, word wrap), and the last
// clip row free (the families draw it by the edges that pass it).
TEST(WarpFrame, EveryFamilyDrawsThePlainImageWithinItsDifferences) {
  struct Case {
    int bits, faceSize;
  } cases[] = {{32, 512}, {16, 64}};
  for (const Case& c : cases) {
    CubeFaces faces(c.faceSize, c.bits, true);
    for (const View& view : kViews) {
      CCamera camera;
      SetUpCamera(camera, 640, 480, view.fov, view.yaw, view.pitch, view.roll);
      Screen plain(640, 480, c.bits);
      DrawFrame(kWarpPlain, faces, camera, plain);
      const std::vector<uint8_t> expected = plain.Bytes();
      for (uint32_t kind : kFamilies) {
        Screen screen(640, 480, c.bits);
        DrawFrame(kind, faces, camera, screen);
        const std::vector<uint8_t> got = screen.Bytes();
        int seams = 0, worst = 0;
        for (int y = 0; y < 479; ++y)
          for (int x = 0; x < 640; ++x) {
            const Texel a = DecodeTexel(PixelAt(expected, y * 640 + x, c.bits), c.bits);
            const Texel b = DecodeTexel(PixelAt(got, y * 640 + x, c.bits), c.bits);
            ASSERT_GE(b.face, 0) << "kind " << kind << " left pixel " << x << "," << y;
            if (a.face != b.face) {
              ++seams;
              continue;
            }
            // The word families wrap where a step slips below texel 0 (clamped to the face).
            auto apart = [&](int p, int q) {
              const int d = std::abs(p - q);
              return std::min(d, c.faceSize - d);
            };
            worst = std::max({worst, apart(a.u, b.u), apart(a.v, b.v)});
          }
        EXPECT_LE(worst, 1) << "kind " << kind << " bits " << c.bits << " seams " << seams;
        EXPECT_LE(seams, 2 * 480) << "kind " << kind << " bits " << c.bits << " worst " << worst;
      }
    }
  }
}

// Random views and fields of view, every family, faces down to 16 pixels: every pixel drawn is
// a texel of a face (the sanitizer checks that no read leaves the face).
TEST(WarpFrame, RandomViewsReadOnlyInsideTheFaces) {
  std::mt19937 random(21);
  std::uniform_real_distribution<float> angle(-3.2f, 3.2f), fov(10.0f, 150.0f);
  for (int size : {16, 64}) {
    CubeFaces faces(size, 16, true);
    CubeFaces faces32(size, 32, true);
    for (int i = 0; i < 12; ++i) {
      CCamera camera;
      SetUpCamera(camera, 320, 240, fov(random), angle(random), angle(random), angle(random));
      for (uint32_t kind : {uint32_t{kWarpPlain}, kFamilies[0], kFamilies[1], kFamilies[2],
                            kFamilies[3], kFamilies[4], kFamilies[5]}) {
        for (int bits : {16, 32}) {
          Screen screen(320, 240, bits);
          DrawFrame(kind, bits == 16 ? faces : faces32, camera, screen);
          const std::vector<uint8_t> got = screen.Bytes();
          for (int p = 0; p < 320 * 239; ++p) {
            const Texel t = DecodeTexel(PixelAt(got, p, bits), bits);
            ASSERT_TRUE(t.face >= 0 && t.face < 6 && t.u < size && t.v < size)
                << "kind " << kind << " bits " << bits << " pixel " << p;
          }
        }
      }
    }
  }
}

}  // namespace
