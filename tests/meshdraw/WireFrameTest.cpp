// Wireframe front end and 3D debug drawing: outlines, near and far clipping, whole-image clips,
// planes, box trees and camera volumes.
#include <gtest/gtest.h>

#include <cstring>

#include "image/Draw.h"
#include "image/MipImage.h"
#include "meshdraw/DebugDraw.h"
#include "meshdraw/MeshFixtures.h"
#include "meshdraw/WireFrame.h"

using namespace meshtest;

namespace {

// The image stays locked for the whole life of the object, so a test can read pixels right after a
// draw call without locking it again.
struct Canvas {
  Canvas(uint32_t w = 640, uint32_t h = 480) : image(w, h, CPixelFormat(154)) {
    // The clear here and the comparison in Same treat the pixels as one block of width x height x
    // 4 bytes, so both rely on four-byte pixels and rows without padding.
    image.LockWithFlags(CImage::kLockReadWrite, 0);
    std::memset(image.pixels, 0, size_t(w) * h * 4);
  }
  ~Canvas() {
    image.flags &= CImage::kUnlockMask;
    image.Unlock();
  }
  uint32_t At(int x, int y) const { return reinterpret_cast<const uint32_t*>(image.Row(y))[x]; }
  // A pixel counts as drawn when it is not zero, which works because the constructor clears the
  // image. A line drawn in colour 0 would go unseen.
  size_t Lit() const {
    size_t n = 0;
    for (uint32_t y = 0; y < image.height; ++y)
      for (uint32_t x = 0; x < image.width; ++x) n += At(int(x), int(y)) != 0;
    return n;
  }
  // The byte count comes from this canvas alone, so both canvases must have the same size.
  bool Same(const Canvas& o) const {
    return std::memcmp(image.pixels, o.image.pixels, size_t(image.width) * image.height * 4) == 0;
  }
  CMipImage image;
};

const CColor kWhite(0xFFFFFFFFu);

// A renderer of its own whose walker draws the one face of a triangle mesh into a polygon.
struct Walker {
  // The renderer and the polygon keep pointers to members of this same object, so a Walker has to
  // stay where it was built: a copy would still draw into the original's canvas.
  explicit Walker(const std::vector<C3DVector>& v) : renderer(2048, 2048, 0) {
    Build(Triangles(v, {0, 1, 2}), mesh);
    polygon.target = &canvas.image;
    polygon.clip = WholeImageRect(canvas.image);
    renderer.m_Output = &polygon;
    // No clip bits: the face goes through unclipped unless a test sets other flags before drawing.
    renderer.m_FaceFlags[0] = 0;
    renderer.m_DrawFaceFlags = renderer.m_FaceFlags.data();
  }
  CMeshRenderer renderer;
  CRenderMesh mesh;
  Canvas canvas;
  CWirePolygon polygon;
};

}  // namespace

TEST(WireFrameTest, ClipRectanglesLargerThanTheImageStayInside) {
  Canvas canvas(160, 120);
  CCamera camera = ScreenCamera();
  camera.SetCenter(C2DVector(80, 60));
  camera.SetViewport(CIntRect(0, 0, 159, 119));
  CRenderMesh mesh;
  Build(authoring::CubeDbMesh(), mesh);
  CFrame frame;
  frame.SetPosition(CFrame::Root(), C3DVector(0, 0, 6));
  frame.SetOrientation(CFrame::Root(), CQuaternion(C3DVector(1, 1, 0), 0.5f));
  DrawMeshWire(&canvas.image, camera, frame, mesh, CIntRect(-500, -500, 2000, 2000), kWhite);
  EXPECT_GT(canvas.Lit(), 100u);
  size_t border = 0;  // edges run off the image and are cut at its borders
  // A column counts once even if both its top and bottom pixels are lit, so the sum only tells
  // whether the outline reaches a border, not how many pixels it covers there.
  for (int x = 0; x < 160; ++x) border += canvas.At(x, 0) != 0 || canvas.At(x, 119) != 0;
  for (int y = 0; y < 120; ++y) border += canvas.At(0, y) != 0 || canvas.At(159, y) != 0;
  EXPECT_GT(border, 0u);
}

TEST(WireFrameTest, FacesCrossingTheNearAndFarPlanesAreClippedInCameraSpace) {
  Canvas canvas;
  CCamera camera = ScreenCamera();
  camera.SetFar(100.0f);
  struct Case {
    std::vector<C3DVector> v;
    int points;
  };
  // Each plane that cuts off one corner replaces it with two points. In the first case the near
  // plane turns 3 corners into 4. In the second the far plane at 100 also cuts off the corner at
  // depth 200, which makes 5.
  const Case cases[] = {
      {{{-1, -1, 0.5f}, {1, -1, 5}, {0, 1, 5}}, 4},    // one vertex nearer than near
      {{{-1, -1, 0.5f}, {1, -1, 200}, {0, 1, 5}}, 5},  // from beyond far to behind near
  };
  for (const Case& c : cases) {
    CRenderMesh mesh;
    std::vector<C3DVector> v = c.v;
    v.push_back(C3DVector(0, 0, 50));  // unused: keeps the box from lying wholly nearer
    DbMesh d = Triangles(v, {0, 1, 2});
    CFrame frame;
    // The raster context is shared with the other tests, so the face counter is compared with its
    // value before the draw and not with zero.
    const size_t drawnBefore = RasterContext().m_FacesDrawn;
    for (int winding = 0; winding < 2; ++winding) {  // one of the windings faces the eye
      Build(d, mesh);
      // The -1 marks the polygon as untouched. If the face is culled it stays, and the loop tries
      // the other winding; a face that reaches the polygon leaves a count of 0 or more.
      WirePolygon().count = -1;
      DrawMeshWireFull(&canvas.image, camera, frame, mesh, kWhite);
      if (WirePolygon().count >= 0) break;
      // Swapping two corners of the triangle reverses its winding. The mesh is built again from
      // the changed indices at the top of the loop.
      std::swap(d.faceIndices[1], d.faceIndices[2]);
    }
    EXPECT_EQ(WirePolygon().count, c.points);
    // This holds only if a winding culled on the first try adds nothing to the counter.
    EXPECT_EQ(RasterContext().m_FacesDrawn, drawnBefore + 1);
  }
}

TEST(WireFrameTest, AFaceWhollyNearerThanNearCountsAsDrawnWithoutPoints) {
  // The face passes cull such a face; a walker given it draws nothing.
  CCamera camera = ScreenCamera();
  Walker w({{-1, -1, 0.2f}, {1, -1, 0.5f}, {0, 1, 0.7f}});
  // The walker is called directly here, so the near-plane codes of the face and of its three
  // vertices are set by hand.
  w.renderer.m_FaceFlags[0] = kClipNear | kVertexUsed;
  for (int v = 0; v < 3; ++v) w.renderer.m_VertexCodes[v] = kClipNear | kVertexUsed;
  w.renderer.DrawFacesWirePerspective(camera, w.mesh);
  EXPECT_EQ(w.polygon.count, 0);
  EXPECT_EQ(w.renderer.m_FacesDrawn, 1u);
  EXPECT_EQ(w.canvas.Lit(), 0u);
}

TEST(WireFrameTest, ScreenPointsAreTruncatedTowardZero) {
  CCamera camera = ScreenCamera();
  Walker w({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}});
  // These positions replace whatever the vertices would project to, so the test controls the
  // fractions. Rounding to nearest would turn 0.7 into 1 and 10.9 into 11, and rounding down would
  // turn -0.7 into -1; truncation gives 0, 10 and 0.
  w.renderer.m_ScreenVertices[0] = CScreenVertex{-0.7f, 0.7f, 0, 1};
  w.renderer.m_ScreenVertices[1] = CScreenVertex{10.9f, 0.2f, 0, 1};
  w.renderer.m_ScreenVertices[2] = CScreenVertex{0.5f, -0.9f, 0, 1};
  w.renderer.DrawFacesWirePerspective(camera, w.mesh);
  ASSERT_EQ(w.polygon.count, 3);
  EXPECT_EQ(w.polygon.points[0].x, 0);
  EXPECT_EQ(w.polygon.points[0].y, 0);
  EXPECT_EQ(w.polygon.points[1].x, 10);
  EXPECT_EQ(w.polygon.points[2].y, 0);
}

TEST(WireFrameTest, RejectedMeshesDrawNothingAndLeaveTheEmissionTimer) {
  Canvas canvas;
  CCamera camera = ScreenCamera();
  CRenderMesh mesh;
  Build(authoring::CubeDbMesh(), mesh);
  CFrame frame;
  // Depth grows along +z in these tests, so z = -10 puts the whole cube behind the camera.
  frame.SetPosition(CFrame::Root(), C3DVector(0, 0, -10));
  const double timer = RasterContext().m_Timers[kTimerEmission].total;
  DrawMeshWireFull(&canvas.image, camera, frame, mesh, kWhite);
  EXPECT_EQ(canvas.Lit(), 0u);
  // The exact comparison of doubles is intended: a rejected mesh must not start the timer at all,
  // and even a tiny added time would fail.
  EXPECT_EQ(RasterContext().m_Timers[kTimerEmission].total, timer);
}

TEST(WireFrameTest, FrameListsPlaceEachRunByItsFrame) {
  CCamera camera = ScreenCamera();
  CRenderMesh mesh;
  Build(authoring::CubeDbMesh(), mesh);
  CFrame near, far;
  near.SetPosition(CFrame::Root(), C3DVector(0, 0, 6));
  far.SetPosition(CFrame::Root(), C3DVector(0, 0, 6));
  // The two runs share out the cube's eight vertices: the first 2 go with the first frame of the
  // list and the other 6 with the second.
  mesh.nodeVertexCounts.push_back(2);  // the front face spans both runs
  mesh.nodeVertexCounts.push_back(6);
  Canvas together, apart;
  DrawMeshFramesWireFull(&together.image, camera, {&near, &far}, mesh, kWhite);
  CFrame single;
  single.SetPosition(CFrame::Root(), C3DVector(0, 0, 6));
  Canvas reference;
  DrawMeshWireFull(&reference.image, camera, single, mesh, kWhite);
  EXPECT_TRUE(together.Same(reference));  // both runs where the one frame puts them
  // Only the second frame moves, so the cube is stretched between depths 6 and 9 and the picture
  // has to change.
  far.SetPosition(CFrame::Root(), C3DVector(0, 0, 9));
  DrawMeshFramesWireFull(&apart.image, camera, {&near, &far}, mesh, kWhite);
  EXPECT_FALSE(apart.Same(reference));
  EXPECT_GT(apart.Lit(), 0u);
}

TEST(DebugDrawTest, MeshFacesAreDrawnWhenTheyFaceTheCameraWithTheirNormals) {
  CCamera camera = ScreenCamera();
  CRenderMesh mesh;
  Build(authoring::CubeDbMesh(), mesh);
  CFrame frame;
  frame.SetPosition(CFrame::Root(), C3DVector(0, 0, 100));  // normal ends in front of the camera
  Canvas front, side, plain;
  int facing = -1, edgeOn = -1;
  for (uint32_t f = 0; f < 12; ++f) {
    const C3DVector& n = mesh.facePlanes[f].normal;
    // The camera looks along +z, so a normal with negative z points back at it. Each side has two
    // triangles, and the later match is the one kept.
    if (n.z < -0.5f) facing = int(f);
    if (n.x > 0.5f) edgeOn = int(f);
  }
  // Without this check a -1 would become a huge face number in the cast below, and the draw would
  // be asked for a face that does not exist.
  ASSERT_GE(facing, 0);
  DrawMeshFaceFull(front.image, camera, frame, mesh, uint32_t(facing), kWhite);
  EXPECT_GT(front.Lit(), 0u);
  bool grey = false;
  // The face itself is drawn in white, so a grey pixel can only come from the normals.
  for (int y = 0; y < 480 && !grey; ++y)
    for (int x = 0; x < 640 && !grey; ++x) grey = front.At(x, y) == 0xFF808080u;
  EXPECT_TRUE(grey);  // the corner normals
  // The +x side, seen from a camera on the plane x = 1: edge-on, not drawn.
  camera.Frame().SetPosition(CFrame::Root(), C3DVector(1, 0, 0));
  DrawMeshFaceFull(side.image, camera, frame, mesh, uint32_t(edgeOn), kWhite);
  EXPECT_EQ(side.Lit(), 0u);
  DrawMeshFaceFull(plain.image, camera, frame, mesh, 99, kWhite);  // no such face
  EXPECT_EQ(plain.Lit(), 0u);
}

TEST(DebugDrawTest, APlaneFacingUpStillGetsItsCross) {
  CCamera camera = ScreenCamera();
  CFrame frame;
  Canvas canvas;
  // The eye lies in the plane y = 0 and sees it edge-on. The normal is also parallel to the y
  // axis, so a cross direction made from the product of those two would have length zero.
  DrawPlaneAtFull(canvas.image, camera, frame, C3DPlane(C3DVector(0, 1, 0), 0), C3DVector(0, 0, 20),
                  kWhite);
  // An arm of 5 units at depth 20 covers 5/20 of the horizontal scale: with a scale of 400 that is
  // 100 pixels. Taking off 2 keeps the probe just inside the tip.
  const int reach = int(5.0f / 20.0f * camera.ScaleX()) - 2;
  EXPECT_EQ(canvas.At(320 - reach, 240), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.At(320 + reach, 240), 0xFFFFFFFFu);
}

TEST(DebugDrawTest, BoxTreesDrawEveryLeafWithItsFaceCount) {
  CCamera camera = ScreenCamera();
  CFrame frame;
  CollisionTreeNode root(CAxisBox(C3DVector(-3, -3, 8), C3DVector(3, 3, 14)));
  auto a = std::make_unique<CollisionTreeLeaf>(CAxisBox(C3DVector(-3, -3, 8), C3DVector(0, 0, 10)));
  a->items = {1, 2, 3};
  auto b = std::make_unique<CollisionTreeLeaf>(CAxisBox(C3DVector(0, 0, 10), C3DVector(3, 3, 14)));
  // The raw pointers are taken before the leaves move into the root, since a and b are empty
  // afterwards.
  const CollisionTreeLeaf* first = a.get();
  const CollisionTreeLeaf* second = b.get();
  root.child0 = std::move(a);
  root.child1 = std::move(b);
  std::vector<const CollisionTreeNode*> order;
  ForEachTreeLeaf(&root, [&](const CollisionTreeNode& n) { order.push_back(&n); });
  EXPECT_EQ(order, (std::vector<const CollisionTreeNode*>{first, second}));

  Canvas tree, expected;
  DrawBoxTreeFull(tree.image, camera, frame, &root);
  const CIntRect all = WholeImageRect(expected.image);
  DrawBoxClipped(expected.image, camera, frame, first->box, all, CColor(kDebugTreeColor));
  // The label stands at the centre of the leaf's box: (-3 + 0) / 2 = -1.5 across and (8 + 10) / 2
  // = 9 deep. Its text is the number of items, 3 here and 0 for the second leaf, which was given
  // none.
  Draw3DTextClipped(expected.image, camera, frame, C3DVector(-1.5f, -1.5f, 9), "3", all, kWhite);
  DrawBoxClipped(expected.image, camera, frame, second->box, all, CColor(kDebugTreeColor));
  Draw3DTextClipped(expected.image, camera, frame, C3DVector(1.5f, 1.5f, 12), "0", all, kWhite);
  EXPECT_TRUE(tree.Same(expected));

  // A degenerate tree deeper than any stack walks without recursion.
  std::unique_ptr<CollisionTreeNode> deep =
      std::make_unique<CollisionTreeLeaf>(CAxisBox(C3DVector(0, 0, 10), C3DVector(1, 1, 11)));
  // Each new parent has only child0, so the walk also meets an empty child1 at every level. The
  // chain is torn down when deep goes out of scope, so destruction has to cope with the same
  // depth.
  for (int i = 0; i < 100000; ++i) {
    auto parent = std::make_unique<CollisionTreeNode>(deep->box);
    parent->child0 = std::move(deep);
    deep = std::move(parent);
  }
  size_t leaves = 0;
  ForEachTreeLeaf(deep.get(), [&](const CollisionTreeNode&) { ++leaves; });
  EXPECT_EQ(leaves, 1u);
  // The node type is spelled out because it cannot be deduced from nullptr. An empty tree calls
  // the visitor zero times.
  ForEachTreeLeaf<CollisionTreeNode>(nullptr, [&](const CollisionTreeNode&) { ++leaves; });
  EXPECT_EQ(leaves, 1u);
}

TEST(DebugDrawTest, CameraVolumesByKind) {
  CCamera viewer = ScreenCamera();
  viewer.Frame().SetPosition(CFrame::Root(), C3DVector(0, -30, -40));
  viewer.Frame().SetOrientation(CFrame::Root(), CQuaternion(C3DVector(1, 0, 0), -0.5f));
  for (int kind : {kCameraPerspective, kCameraOrthographic, kCameraEyePoint}) {
    CCamera other = ScreenCamera();
    other.SetFar(30.0f);
    other.SetKind(kind);
    if (kind == kCameraOrthographic) other.SetProjectionScale(C2DVector(20, 20));
    other.SetName("other");
    Canvas volume, axes;
    DrawCameraVolumeFull(volume.image, viewer, other, kWhite);
    // The axes and name alone serve as the baseline: a volume has to light more pixels than these.
    DrawFrameAxes(axes.image, viewer, other.Frame(), "other");
    EXPECT_GT(volume.Lit(), axes.Lit()) << kind;
  }
  CCamera odd = ScreenCamera();
  // A kind that is none of the three drawn above. The camera gets no name, which is why the
  // baseline below uses an empty label.
  odd.SetKind(3);
  Canvas volume, axes;
  DrawCameraVolumeFull(volume.image, viewer, odd, kWhite);
  DrawFrameAxes(axes.image, viewer, odd.Frame(), "");
  EXPECT_TRUE(volume.Same(axes));  // only the axes
}
