// Occlusion map: sizes, the pyramid and the rectangle test, depth reduction, and the mesh
// renderer's box and face tests against a map.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "meshdraw/FpuControl.h"
#include "meshdraw/MeshFixtures.h"
#include "meshdraw/MeshRenderer.h"
#include "meshdraw/OcclusionMap.h"
#include "platform/CpuInfo.h"
#include "support/LogCapture.h"

using namespace meshtest;

namespace {

// Every level-0 texel at value, then the pyramid.
void Fill(COcclusionMap& map, uint16_t value) {
  auto* t = reinterpret_cast<uint16_t*>(map.m_LevelPixels[0]);
  std::fill(t, t + size_t(map.m_Size) * map.m_Size, value);
  map.BuildPyramid();
}

void SetTexel(COcclusionMap& map, uint32_t x, uint32_t y, uint16_t value) {
  reinterpret_cast<uint16_t*>(map.m_LevelPixels[0])[y * map.m_Size + x] = value;
}

// The feature word for the scope of a test.
struct CpuFlagsScope {
  explicit CpuFlagsScope(uint32_t flags) : saved(CpuFeatureFlags) { CpuFeatureFlags = flags; }
  ~CpuFlagsScope() { CpuFeatureFlags = saved; }
  uint32_t saved;
};

}  // namespace

TEST(OcclusionMapTest, SizesArePowersOfTwoFrom2To32768) {
  for (uint32_t n : {0u, 1u, 3u, 96u, 65536u}) {
    testsupport::LogCapture log;
    COcclusionMap map(n);
    EXPECT_EQ(map.m_Size, 0u) << n;
    EXPECT_TRUE(log.Contains("refusée")) << n;
    map.Clear();
    map.BuildPyramid();
    EXPECT_EQ(map.TestRect(0, 0, 10, 10, 0.5f), 1) << n;  // nothing known: may be visible
  }
  COcclusionMap map(8);
  EXPECT_EQ(map.m_Size, 8u);
  EXPECT_EQ(map.m_LevelCount, 4u);
  EXPECT_EQ(map.m_LevelPitch[3], 1);
  EXPECT_EQ(map.m_LevelShift[1], 2);
  EXPECT_EQ(map.m_LevelPixels[2], map.m_LevelPixels[1] + 4 * 16);
  map.Clear();  // 8 < 16: the image-layer clear takes n as it is
  map.BuildPyramid();
  EXPECT_EQ(reinterpret_cast<uint32_t*>(map.m_LevelPixels[3])[0], 0xFFFF0000u);
}

TEST(OcclusionMapTest, RectanglesAgainstTheDepthPyramid) {
  COcclusionMap map(128);
  ASSERT_EQ(map.SetScreenSize(640, 480), 0);
  Fill(map, 0);
  EXPECT_EQ(map.TestRect(0, 0, 639, 479, 0.0f), 1);  // cleared: maximum 0 <= z
  Fill(map, 32767);
  EXPECT_EQ(map.TestRect(0, 0, 639, 479, 0.5f), 0);
  EXPECT_EQ(map.TestRect(0, 0, 639, 479, 32767.0f / 32768.0f), 1);
  // One far texel: a rectangle over it is decided by it alone; one beside it is hidden.
  SetTexel(map, 20, 10, 100);
  map.BuildPyramid();
  const float px = 640.0f / 128, py = 480.0f / 128;
  EXPECT_EQ(map.TestRect(20 * px + 1, 10 * py + 1, 20 * px + 2, 10 * py + 2, 0.01f), 1);
  EXPECT_EQ(map.TestRect(21 * px + 1, 10 * py + 1, 21 * px + 2, 10 * py + 2, 0.01f), 0);
  // A wide rectangle whose coarse texels hold both 100 and 32767: the descent reaches level 0.
  EXPECT_EQ(map.TestRect(0, 0, 300, 300, 0.01f), 1);
  EXPECT_EQ(map.TestRect(200, 200, 600, 470, 0.01f), 0);
  // w of 2 or more is nearer than anything the map can hold.
  Fill(map, 40000);
  EXPECT_EQ(map.TestRect(0, 0, 100, 100, 3.0f), 1);
}

TEST(OcclusionMapTest, ProcessorVariantsAnswerAsThePlainTestAndKeepTheControlWord) {
  COcclusionMap map(64);
  map.SetScreenSize(320, 200);
  std::mt19937 random(7);
  auto* t = reinterpret_cast<uint16_t*>(map.m_LevelPixels[0]);
  for (size_t i = 0; i < 64 * 64; ++i) t[i] = uint16_t(random() % 32768);
  map.BuildPyramid();
  const uint16_t before = X87ControlWord();
  for (int i = 0; i < 500; ++i) {
    const float x0 = float(random() % 320), y0 = float(random() % 200);
    const float x1 = x0 + float(random() % 100), y1 = y0 + float(random() % 60);
    const float w = float(random() % 32768) / 32768.0f;
    const int plain = map.IsRectVisiblePlain(x0, y0, x1, y1, w);
    EXPECT_EQ(map.IsRectVisibleP6(x0, y0, x1, y1, w), plain);
    EXPECT_EQ(map.IsRectVisible3DNow(x0, y0, x1, y1, w), plain);
    EXPECT_EQ(map.IsRectVisibleSSE(x0, y0, x1, y1, w), plain);
  }
  EXPECT_EQ(X87ControlWord(), before);
}

TEST(OcclusionMapTest, ScreenSizeZeroIsRefused) {
  COcclusionMap map(16);
  testsupport::LogCapture log;
  EXPECT_EQ(map.SetScreenSize(0, 480), -1);
  EXPECT_TRUE(log.Contains("taille d'écran"));
  Fill(map, 32767);
  EXPECT_EQ(map.TestRect(0, 0, 10, 10, 0.1f), 1);  // no screen size yet: may be visible
}

TEST(OcclusionMapTest, DepthReductionTakesTheMinimumOfEachBlock) {
  COcclusionMap map(4);
  CMipImage d32(8, 8, CPixelFormat(165));
  d32.Lock(0);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x)
      reinterpret_cast<float*>(d32.Row(int(y)))[x] = 0.5f + 0.01f * float(x + y);
  d32.Unlock();
  ASSERT_TRUE(ReduceDepthToZ16(map.m_Level0, d32));
  const auto* texels = reinterpret_cast<const uint16_t*>(map.m_LevelPixels[0]);
  EXPECT_EQ(texels[0], uint16_t(0.5f * 32768.0f));
  EXPECT_EQ(texels[4 * 1 + 2], uint16_t((0.5f + 0.01f * 6) * 32768.0f));  // block (4, 2)

  CMipImage z32(8, 8, CPixelFormat(168));
  z32.Lock(0);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x)
      reinterpret_cast<uint32_t*>(z32.Row(int(y)))[x] = 0x90000000u + (x + y) * 0x10000u + 0x1234u;
  z32.Unlock();
  {
    CpuFlagsScope mmx(kCpuMmx | kCpuMmxExtensions);  // 2x: not the 4x kernels
    ASSERT_TRUE(ReduceDepthToZ16(map.m_Level0, z32));
  }
  EXPECT_EQ(texels[0], 0x9000);
  EXPECT_EQ(texels[15], 0x900C);  // block (6, 6)

  COcclusionMap quarter(2);
  {
    CpuFlagsScope mmx(kCpuMmx);  // exactly 4x: the kernel saturates to 0x7FFF
    ASSERT_TRUE(ReduceDepthToZ16(quarter.m_Level0, z32));
  }
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(quarter.m_LevelPixels[0])[0], 0x7FFF);

  testsupport::LogCapture log;
  COcclusionMap large(16);
  EXPECT_FALSE(ReduceDepthToZ16(large.m_Level0, z32));  // a smaller source: no block
  EXPECT_TRUE(log.Contains("plus petite"));
  CMipImage rgb(8, 8, CPixelFormat(154));
  EXPECT_FALSE(ReduceDepthToZ16(map.m_Level0, rgb));
}

namespace {

struct BoundsFixture : ::testing::Test {
  BoundsFixture() : renderer(2048, 2048, 16), camera(ScreenCamera()), map(64) {
    map.SetScreenSize(640, 480);
    Build(authoring::CubeDbMesh(), mesh);
  }
  bool Hidden(const C3DVector& at) {
    frame.SetPosition(CFrame::Root(), at);
    const C3DTransform t = C3DTransform::FromFrames(camera.Frame(), frame, C3DTransform::kFull);
    return renderer.IsBoundsOccluded(camera, t, mesh);
  }
  CMeshRenderer renderer;
  CCamera camera;
  COcclusionMap map;
  CRenderMesh mesh;
  CFrame frame;
};

constexpr DrawFlags kOccludedPipeline = kDrawTransform | kDrawBoxTest | kDrawOcclusion;

}  // namespace

TEST_F(BoundsFixture, BoxesAgainstTheViewportAndTheMap) {
  renderer.m_OcclusionMap = &map;
  Fill(map, 32767);  // an occluder right in front of everything
  EXPECT_TRUE(Hidden(C3DVector(0, 0, 10)));
  EXPECT_FALSE(Hidden(C3DVector(0, 0, 2)));  // the nearest corner on the near plane
  // A box whose right edge reaches just inside the viewport's left edge goes on to the map;
  // one wholly left of it is hidden whatever the map holds.
  const float z = 10.0f;
  const float x = -camera.CenterX() / camera.ScaleX() * (z + 1) - 1 + 0.01f;
  EXPECT_TRUE(Hidden(C3DVector(x, 0, z)));
  Fill(map, 0);
  EXPECT_FALSE(Hidden(C3DVector(x, 0, z)));
  EXPECT_TRUE(Hidden(C3DVector(x - 0.1f, 0, z)));
}

TEST_F(BoundsFixture, TheOcclusionTestRunsOnlyWithAMapAndOutsideCameraSpace) {
  Fill(map, 32767);
  frame.SetPosition(CFrame::Root(), C3DVector(0, 0, 10));
  renderer.BeginMesh(camera, frame, mesh, kOccludedPipeline);
  EXPECT_FALSE(renderer.Rejected());  // no map linked
  renderer.m_OcclusionMap = &map;
  renderer.BeginMesh(camera, frame, mesh, kOccludedPipeline);
  EXPECT_TRUE(renderer.Rejected());
  renderer.BeginMesh(camera, frame, mesh, kOccludedPipeline | kDrawCameraSpace);
  EXPECT_FALSE(renderer.Rejected());
  EXPECT_NE(renderer.m_CodeOr, 0x3Fu);  // codes computed, no box test: all inside
  EXPECT_EQ(renderer.m_CodeOr & kVertexUsed, 0u);
}

TEST_F(BoundsFixture, FacesHiddenByTheMapAreCulledButClippedFacesAreLeft) {
  renderer.m_OcclusionMap = &map;
  Fill(map, 0);
  frame.SetPosition(CFrame::Root(), C3DVector(0, 0, 10));
  renderer.BeginMesh(camera, frame, mesh, kDrawTransform | kDrawBoxTest);
  std::vector<uint8_t> before(renderer.m_FaceFlags.begin(), renderer.m_FaceFlags.begin() + 12);
  renderer.OccludeFaces(camera, mesh);
  EXPECT_EQ(std::vector<uint8_t>(renderer.m_FaceFlags.begin(), renderer.m_FaceFlags.begin() + 12),
            before);
  Fill(map, 32767);
  renderer.m_FaceFlags[0] = kClipNear | kVertexUsed;
  renderer.OccludeFaces(camera, mesh);
  EXPECT_EQ(renderer.m_FaceFlags[0], kClipNear | kVertexUsed);
  for (int f = 1; f < 12; ++f) EXPECT_EQ(renderer.m_FaceFlags[f], kFaceCulled) << f;
}
