#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "ImageFixtures.h"
#include "image/Draw3D.h"

using namespace Vorngen;
using imagetest::Fill;
using imagetest::GetPixel;

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels Drawn(const CImage& image) {
  Pixels p;
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x)
      if (GetPixel(image, static_cast<int>(x), static_cast<int>(y)))
        p.insert({static_cast<int>(x), static_cast<int>(y)});
  return p;
}

// A camera at the origin looking down +z: pixel = (10 x / z + 50, 10 y / z + 50), near 1.
class Draw3D : public ::testing::Test {
 protected:
  Draw3D() : image(100, 100, CPixelFormat(kFormatX8R8G8B8)) {
    CFrame::AcquireRoot();
    camera = std::make_unique<CCamera>();
    frame = std::make_unique<CFrame>();
    camera->SetProjectionScale(C2DVector(10, 10));
    camera->SetCenter(C2DVector(50, 50));
    camera->SetNear(1.0f);
    Fill(image, 0);
  }
  ~Draw3D() override {
    frame.reset();
    camera.reset();
    CFrame::ReleaseRoot();
  }
  CMipImage image;
  std::unique_ptr<CCamera> camera;
  std::unique_ptr<CFrame> frame;
};

TEST_F(Draw3D, PointsAreProjectedThroughTheFrame) {
  Draw3DPoint(image, *camera, *frame, C3DVector(1, 2, 1), CColor(0xFFFFFFFF));
  EXPECT_EQ(Drawn(image), (Pixels{{60, 70}}));

  // the frame moved and scaled: the same local point lands elsewhere
  Fill(image, 0);
  CFrame moved(nullptr, C3DVector(0, 0, 1), CQuaternion(), 2.0f);
  Draw3DPoint(image, *camera, moved, C3DVector(1, 1, 0.5f), CColor(0xFFFFFFFF));
  EXPECT_EQ(Drawn(image), (Pixels{{60, 60}}));  // world (2, 2, 2)
}

TEST_F(Draw3D, ALineWithAnEndBehindTheNearDistanceIsDroppedWhole) {
  Draw3DLine(image, *camera, *frame, C3DVector(0, 0, 1), C3DVector(2, 0, 1), CColor(0xFFFFFFFF));
  Pixels line;
  for (int x = 50; x <= 70; ++x) line.insert({x, 50});
  EXPECT_EQ(Drawn(image), line);

  Fill(image, 0);
  Draw3DLine(image, *camera, *frame, C3DVector(0, 0, 2), C3DVector(2, 0, 0.5f), CColor(0xFFFFFFFF));
  EXPECT_TRUE(Drawn(image).empty());
}

TEST_F(Draw3D, SegmentJoinsPointsOfTwoFrames) {
  CFrame other(nullptr, C3DVector(1, 0, 0), CQuaternion(), 1.0f);
  Draw3DSegment(image, *camera, *frame, C3DVector(0, 0, 1), other, C3DVector(0, 0, 1),
                CColor(0xFFFFFFFF));
  Pixels line;
  for (int x = 50; x <= 60; ++x) line.insert({x, 50});
  EXPECT_EQ(Drawn(image), line);
}

TEST_F(Draw3D, BoxEdgesAreDroppedOneByOne) {
  // corners at z = 0.5 are too near: only the four edges of the far face remain
  DrawBox(image, *camera, *frame, CAxisBox(C3DVector(-2, -2, 0.5f), C3DVector(2, 2, 2)),
          CColor(0xFFFFFFFF));
  Pixels far;
  for (int i = 40; i <= 60; ++i) far.insert({{i, 40}, {i, 60}, {40, i}, {60, i}});
  EXPECT_EQ(Drawn(image), far);

  Fill(image, 0);
  COrientedBox box(C3DVector(0, 0, 2), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1),
                   2, 2, 0);  // a flat square: both faces on z = 2
  DrawOrientedBox(image, *camera, *frame, box, CColor(0xFFFFFFFF));
  EXPECT_EQ(Drawn(image), far);
}

TEST_F(Draw3D, PolygonsSkipEmptyOnesAndMissingVertices) {
  std::vector<C3DVector> vertices = {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}};
  PolygonList polygons = {{}, {0, 1, 2}, {0, 7}};
  DrawPolygons(image, *camera, *frame, vertices, polygons, CColor(0xFFFFFFFF));
  Pixels drawn = Drawn(image);
  EXPECT_TRUE(drawn.count({50, 50}) && drawn.count({70, 50}) && drawn.count({70, 70}));
  EXPECT_TRUE(drawn.count({60, 60}));  // the closing side from the last vertex to the first
  EXPECT_FALSE(drawn.count({50, 60}));
}

TEST_F(Draw3D, FrameAxesAreAllOrNothing) {
  CFrame axes(nullptr, C3DVector(0, 0, 20), CQuaternion(), 1.0f);
  DrawFrameAxes(image, *camera, axes, "");
  EXPECT_EQ(GetPixel(image, 54, 50), 0x00FF0000u);  // x axis in red
  EXPECT_EQ(GetPixel(image, 50, 54), 0x0000FF00u);  // y axis in green

  Fill(image, 0);
  CFrame near(nullptr, C3DVector(0, 0, -5), CQuaternion(), 1.0f);  // z axis reaches z = 5
  DrawFrameAxes(image, *camera, near, "label");
  EXPECT_TRUE(Drawn(image).empty());
}

TEST_F(Draw3D, SphereTestsEveryPointOnItsOwn) {
  // Turned half a turn about x, the sphere's upper half lies behind the near distance; only the
  // centre (in white) and the equator ring of 18 points remain.
  CFrame turned(nullptr, C3DVector(0, 0, 1.5f), CQuaternion(C3DVector(1, 0, 0), 3.14159265f), 1);
  Draw3DSphere(image, *camera, turned, C3DVector(0, 0, 0), 5.0f, CColor(0xFF0000FF));
  Pixels drawn = Drawn(image);
  EXPECT_EQ(drawn.size(), 19u);
  EXPECT_EQ(GetPixel(image, 50, 50), 0x00FFFFFFu);
  EXPECT_EQ(GetPixel(image, 83, 50), 0x000000FFu);  // a = 0: (5, 0) at depth 1.5
}

TEST_F(Draw3D, TextAtTheProjectedPoint) {
  Draw3DText(image, *camera, *frame, C3DVector(0, 0, 1), "W", CColor(0xFFFFFFFF));
  Pixels drawn = Drawn(image);
  ASSERT_FALSE(drawn.empty());
  for (auto [x, y] : drawn) EXPECT_TRUE(x >= 53 && x <= 60 && y >= 50 && y < 66) << x << "," << y;
}

}  // namespace
