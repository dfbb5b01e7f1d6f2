// Tests of the cube geometry, its near-plane clipping, its draw through a render device and the
// face cameras.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WarpFixtures.h"
#include "meshdraw/VertexBatch.h"
#include "panorama/CubeFaceSet.h"
#include "support/RecordingDevice.h"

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

TEST(WarpCube, HardwareDrawGivesEachFaceItsStatesAndTrianglesAndPutsTheDepthStatesBack) {
  WarpCube cube;
  CCamera camera;
  SetUpCamera(camera, 640, 480, 76.0f, 0.0f, 0.0f);
  testsupport::RecordingDevice device;
  device.SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
  device.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
  device.Reset();
  CVertexBatch batch;
  batch.m_Device = &device;
  IDirect3DTexture2* textures[WarpCube::kFaces] = {};
  cube.DrawHardware(camera, batch, textures);

  // Each face under its own states, drawn (face 1 lies behind the camera: nothing to draw),
  // the depth states the device held put back.
  const std::vector<std::string> face = {
      "RS 27 0", "GETRS 7", "GETRS 14", "RS 14 0", "RS 7 0",  "TSS 0 1 2", "TEX 0 null", "RS 15 1",
      "RS 24 1", "RS 25 7", "RS 27 1",  "RS 19 5", "RS 20 6", "TSS 0 1 2", "TSS 0 4 2"};
  std::vector<std::string> expected;
  for (int k = 0; k < WarpCube::kFaces; ++k) {
    expected.insert(expected.end(), face.begin(), face.end());
    if (k != 1) expected.push_back("DRAW 4 0x2c4 6 24");
    expected.insert(expected.end(), {"RS 14 1", "RS 7 1"});
  }
  EXPECT_EQ(device.calls, expected);

  // Face 0, straight ahead: its four projected corners as two triangles (0, 1, 2), (2, 0, 3),
  // depth 1 - w, rhw w, the face's texture coordinates.
  RasterVertex corners[WarpCube::kMaxFaceVertices];
  cube.Transform(camera);
  ASSERT_EQ(cube.EmitFace(0, corners), 4);
  ASSERT_EQ(device.vertexBytes.size(), 5u * 6u * sizeof(CBatchVertex));
  const int order[6] = {0, 1, 2, 2, 0, 3};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    CBatchVertex v;
    std::memcpy(&v, device.vertexBytes.data() + i * sizeof v, sizeof v);
    const RasterVertex& c = corners[order[i]];
    EXPECT_FLOAT_EQ(v.x, c.fX);
    EXPECT_FLOAT_EQ(v.y, c.fY);
    EXPECT_FLOAT_EQ(v.rhw, 0.1f);
    EXPECT_FLOAT_EQ(v.z, 1.0f - 0.1f);
    EXPECT_FLOAT_EQ(v.u0, cube.GetTexCoord(0, order[i]).u);
    EXPECT_FLOAT_EQ(v.v0, cube.GetTexCoord(0, order[i]).v);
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

// A panorama camera that sees exactly what face camera k sees: screen pixels are face pixels.
void LookLikeFace(CCamera& camera, CubeFaceSet& set, int face) {
  CCamera& faceCamera = set.SelectFace(face);
  camera.SetCenter(C2DVector(256, 256));
  camera.SetViewport(CIntRect(0, 0, 511, 511));
  camera.SetFov(3.1415927f * 0.50124586f, 512, 512, 1, 1);
  camera.SetNear(1.0f);
  camera.Frame().SetOrientation(CFrame::Root(), faceCamera.Frame().GetOrientation(CFrame::Root()));
}

// Through a camera that sees what face camera k sees, the viewport's border pixels belong to
// face k (bounds inclusive) unless a lower face holds them too: the faces overlap a little past
// the cube's edges and the first face tried wins. Face 5 holds its middle, and a point at the
// face cameras' own place lies on no face.
TEST(CubeFaceSet, ProjectPointAtFaceBordersAndOnNoFace) {
  const struct {
    int camera, x, y;
    CubeFaceSet::FacePoint point;
  } cases[] = {
      {0, 0, 256, {0, 256, 0}},     {0, 511, 256, {511, 256, 0}}, {0, 256, 0, {256, 0, 0}},
      {0, 256, 511, {256, 511, 0}}, {0, -1, 256, {509, 256, 4}},  {0, 512, 256, {1, 256, 5}},
      {0, 256, -1, {256, 509, 2}},  {5, 256, 256, {256, 256, 5}}, {5, 3, 256, {3, 256, 5}},
      {5, 0, 256, {510, 256, 0}},   {5, 511, 256, {1, 256, 1}},   {5, 256, 0, {510, 256, 2}},
      {4, 0, 256, {510, 256, 1}},   {4, 511, 256, {1, 256, 0}},   {4, 508, 256, {507, 256, 4}},
  };
  CubeFaceSet set(512);
  CCamera camera;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "as face " << c.camera << " at " << c.x << "," << c.y);
    LookLikeFace(camera, set, c.camera);
    const CubeFaceSet::FacePoint p = set.ProjectPoint(camera, c.x, c.y);
    EXPECT_EQ(p.face, c.point.face);
    EXPECT_EQ(p.x, c.point.x);
    EXPECT_EQ(p.y, c.point.y);
  }
  // The point under the camera's centre lies 10000 ahead; with the face cameras there it is
  // behind every near plane.
  LookLikeFace(camera, set, 0);
  camera.SetCenter(C2DVector(100, 50));
  set.Frame().SetPosition(CFrame::Root(), C3DVector(0, 0, 10000));
  const CubeFaceSet::FacePoint none = set.ProjectPoint(camera, 100, 50);
  EXPECT_EQ(none.face, -1);
  EXPECT_EQ(none.x, 100);
  EXPECT_EQ(none.y, 50);
  EXPECT_EQ(set.CurrentFace(), 5);
}

}  // namespace
