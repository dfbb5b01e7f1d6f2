// Tests of the cube geometry, its near-plane clipping and the face cameras.
#include <gtest/gtest.h>

#include "WarpFixtures.h"
#include "panorama/CubeFaceSet.h"

using namespace panoramatest;

namespace {

TEST(WarpCube, TextureCoordinatesStayOne512thInside) {
  WarpCube cube;
  for (int size : {512, 768, 1024}) {
    cube.SetGeometry(size);
    EXPECT_FLOAT_EQ(cube.GetTexCoord(0, 0).u, 0.001953125f);
    EXPECT_FLOAT_EQ(cube.GetTexCoord(0, 1).u, 0.998046875f) << size;
  }
  cube.SetGeometryInTexture(1024, 768);
  EXPECT_FLOAT_EQ(cube.GetTexCoord(0, 0).u, 0.001953125f);
  EXPECT_FLOAT_EQ(cube.GetTexCoord(0, 0).v, 0.748046875f);
  // Face 1 starts (h, g) on corner 7.
  EXPECT_EQ(cube.GetIndex(1, 0), 7);
  EXPECT_FLOAT_EQ(cube.GetTexCoord(1, 0).u, 0.748046875f);
  EXPECT_FLOAT_EQ(cube.GetTexCoord(1, 0).v, 0.001953125f);
}

TEST(WarpCube, NearPlaneRejectsAndClipsFaces) {
  WarpCube cube;
  CCamera camera;
  SetUpCamera(camera, 640, 480, 76.0f, 0.0f, 0.0f);
  cube.Transform(camera);
  RasterVertex polygon[WarpCube::kMaxFaceVertices];
  EXPECT_EQ(cube.EmitFace(0, polygon), 4);  // in front, not clipped
  EXPECT_EQ(cube.EmitFace(1, polygon), 0);  // behind
  for (int face = 2; face < 6; ++face) {
    // Two corners behind: four vertices, two of them on the near plane.
    ASSERT_EQ(cube.EmitFace(face, polygon), 4) << face;
    int onPlane = 0;
    for (int i = 0; i < 4; ++i) onPlane += polygon[i].fRhw == 0.5f;
    EXPECT_EQ(onPlane, 2) << face;
  }
  // Looking along the diagonal towards corner 1 (10, 10, 10): the three faces around it have
  // one corner behind the plane and become five-vertex polygons; the other three keep one
  // corner in front, a triangle.
  SetUpCamera(camera, 640, 480, 76.0f, 0.785398f, -0.6154797f);
  cube.Transform(camera);
  for (int face = 0; face < 6; ++face) {
    const bool nearCorner = face == 0 || face == 3 || face == 5;
    EXPECT_EQ(cube.EmitFace(face, polygon), nearCorner ? 5 : 3) << face;
  }
}

TEST(CubeFaceSet, SelectAndProjectScreenPointsOntoFaces) {
  CubeFaceSet set(512);
  CCamera& faceCamera = set.SelectFace(3);
  EXPECT_EQ(set.CurrentFace(), 3);
  faceCamera.Frame().SetPosition(CFrame::Root(), C3DVector(1, 2, 3));
  const CQuaternion turned = faceCamera.Frame().GetOrientation(CFrame::Root());
  set.SelectFace(3);  // the current face: the camera is left alone
  EXPECT_EQ(faceCamera.Frame().GetOrientation(CFrame::Root()), turned);
  faceCamera.Frame().SetPosition(CFrame::Root(), C3DVector(0, 0, 0));

  CCamera camera;
  SetUpCamera(camera, 640, 480, 76.0f, 0.0f, 0.0f);
  const CubeFaceSet::FacePoint centre = set.ProjectPoint(camera, 320, 240);
  EXPECT_EQ(centre.face, 0);
  EXPECT_NEAR(centre.x, 256, 2);
  EXPECT_NEAR(centre.y, 256, 2);
  EXPECT_EQ(set.CurrentFace(), 0);
  // Looking up and to the right: a face other than 0, and the camera turned to it.
  SetUpCamera(camera, 640, 480, 76.0f, 1.4f, 0.0f);
  const CubeFaceSet::FacePoint side = set.ProjectPoint(camera, 320, 240);
  EXPECT_EQ(side.face, 5);
  EXPECT_EQ(set.CurrentFace(), 5);
}

}  // namespace
