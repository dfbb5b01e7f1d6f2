// Frame hierarchy: composition, relative placement, re-parenting and frame-to-frame transforms.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Near3D.h"
#include "render3d/Frame.h"
#include "support/LogCapture.h"

using namespace Vorngen;
using testsupport::QuatNear;
using testsupport::SameRotation;
using testsupport::VectorNear;

namespace {

// Builds small frame hierarchies and checks that placements hold when they are read, changed and
// re-linked through different reference frames. World values are worked out on demand: a query
// such as GetPosition brings a frame and its ancestors up to date, while moving a frame leaves
// those below it invalid until the next query. A frame stores local values, so the tests read
// world values first, alter the tree and then compare. Tree gives a test a fresh hierarchy, while
// CFrame::Root() is shared by them all.
constexpr float kPi = 3.14159265358979f;

// A small tree: a (rotated, scaled) > b > c, and d beside a.
struct Tree {
  // Members are built in declaration order and destroyed in reverse, so a parent must stand above
  // its children: b takes &a and c takes &b. World scales come out as 2 for a, 2 * 1.5 = 3 for b,
  // 3 * 0.5 = 1.5 for c and 3 for d.
  CFrame a{CFrame::Root(), C3DVector(10, 0, 0), CQuaternion(C3DVector(0, 0, 1), kPi / 2), 2.0f};
  CFrame b{&a, C3DVector(1, 0, 0), CQuaternion(C3DVector(1, 0, 0), 0.4f), 1.5f};
  CFrame c{&b, C3DVector(0, 2, 1), CQuaternion(C3DVector(1, 1, 0), -0.9f), 0.5f};
  CFrame d{CFrame::Root(), C3DVector(-3, 4, 1), CQuaternion(C3DVector(0, 1, 1), 1.1f), 3.0f};
};

}  // namespace

// The child's local (1, 0, 0) is scaled by 2, turned a quarter about z into (0, 2, 0) and then
// shifted by the parent's (10, 0, 0), which gives (10, 2, 0).
TEST(FrameTest, ChildUnderRotatedScaledParent) {
  CFrame parent(CFrame::Root(), C3DVector(10, 0, 0), CQuaternion(C3DVector(0, 0, 1), kPi / 2), 2);
  CFrame child(&parent, C3DVector(1, 0, 0), CQuaternion(), 1);
  EXPECT_FALSE(child.IsValid());
  EXPECT_TRUE(VectorNear(child.GetPosition(CFrame::Root()), C3DVector(10, 2, 0)));
  EXPECT_FLOAT_EQ(child.GetScale(CFrame::Root()), 2.0f);
  EXPECT_TRUE(child.IsValid());
  // Querying the child had to update the parent first, so both are valid now.
  EXPECT_TRUE(parent.IsValid());
  parent.Move(CFrame::Root(), C3DVector(0, 0, 5));
  EXPECT_FALSE(child.IsValid());
  EXPECT_TRUE(VectorNear(child.GetPosition(CFrame::Root()), C3DVector(10, 2, 5)));
}

// A frame measured in itself is the identity, compared exactly because no arithmetic may creep in.
// Scaling a frame relative to itself changes nothing: c keeps its 0.5 under b.
TEST(FrameTest, ValuesMeasuredInTheFrameItself) {
  Tree t;
  EXPECT_TRUE(t.c.GetPosition(&t.c) == C3DVector());
  EXPECT_TRUE(t.c.GetOrientation(&t.c) == CQuaternion());
  EXPECT_EQ(t.c.GetScale(&t.c), 1.0f);
  t.c.Scale(&t.c, 7.0f);
  EXPECT_EQ(t.c.GetScale(&t.b), 0.5f);
}

// Setting a value relative to any frame and reading it back relative to the same frame.
TEST(FrameTest, SetThenGetRelativeToEveryKindOfReference) {
  Tree t;
  CFrame beside(&t.d, C3DVector(0, 1, 2), CQuaternion(C3DVector(1, 0, 0), 2.0f), 0.25f);
  // The references are the parent, the root, a frame outside b's own branch, and a child of that
  // frame. None lies below b, so changing b never moves the reference it is measured in.
  CFrame* refs[] = {&t.a, CFrame::Root(), &t.d, &beside};
  for (CFrame* r : refs) {
    const C3DVector p(1.5f, -2, 0.25f);
    const CQuaternion q(C3DVector(0.2f, 1, -0.4f), 0.8f);
    // b carries its state from one reference to the next, so all three values are set again on
    // each pass before any is read back.
    t.b.SetOrientation(r, q);
    t.b.SetPosition(r, p);
    t.b.SetScale(r, 4.0f);
    EXPECT_TRUE(VectorNear(t.b.GetPosition(r), p, 2e-4f));
    EXPECT_TRUE(SameRotation(t.b.GetOrientation(r), q));
    EXPECT_NEAR(t.b.GetScale(r), 4.0f, 1e-4f);

    const C3DVector before = t.b.GetPosition(r);
    t.b.Move(r, C3DVector(0.5f, 0.5f, -1));
    EXPECT_TRUE(VectorNear(t.b.GetPosition(r), before + C3DVector(0.5f, 0.5f, -1), 2e-4f));
    const CQuaternion turn(C3DVector(0, 0, 1), 0.3f);
    t.b.Rotate(r, turn);
    // A turn given in another frame's axes is applied after the existing orientation, so it
    // multiplies from the left.
    EXPECT_TRUE(SameRotation(t.b.GetOrientation(r), turn * q));
    t.b.Scale(r, 0.5f);
    EXPECT_NEAR(t.b.GetScale(r), 2.0f, 1e-4f);
  }
}

TEST(FrameTest, RelativeToTheFrameItselfMovesAndTurnsAlongItsOwnAxes) {
  Tree t;
  const C3DVector start = t.c.GetPosition(CFrame::Root());
  // Must be taken before the move: it is the world point that c's own (0, 0, 1) maps to, and the
  // place where c's origin has to land.
  const C3DVector ahead = t.c.LocalToWorld(C3DVector(0, 0, 1));
  t.c.Move(&t.c, C3DVector(0, 0, 1));
  EXPECT_TRUE(VectorNear(t.c.GetPosition(CFrame::Root()), ahead));
  EXPECT_FALSE(start == ahead);
  const CQuaternion before = t.c.GetOrientation(&t.b);
  const CQuaternion turn(C3DVector(0, 1, 0), 0.6f);
  t.c.Rotate(&t.c, turn);
  // Relative to itself the turn multiplies from the right; relative to the parent, as in the next
  // call, it multiplies from the left. Swapping the two would turn the frame about the wrong axes.
  EXPECT_TRUE(QuatNear(t.c.GetOrientation(&t.b), before * turn));
  t.c.Rotate(&t.b, turn);
  EXPECT_TRUE(QuatNear(t.c.GetOrientation(&t.b), turn * before * turn));
}

// A scale of 0 cannot be divided out again, so computed scales that would be 0 become 1. Only a
// value set relative to the direct parent is stored untouched.
TEST(FrameTest, ScaleZeroRules) {
  Tree t;
  t.b.SetScale(&t.a, 0.0f);
  EXPECT_EQ(t.b.LocalScale(), 0.0f);  // the parent case stores it as given
  t.b.SetScale(CFrame::Root(), 0.0f);
  // Relative to the root, the requested 0 under a's scale of 2 would give a local 0, which is
  // replaced by 1.
  EXPECT_EQ(t.b.LocalScale(), 1.0f);
  EXPECT_EQ(ScaleProduct(0.0f, 5.0f), 1.0f);
  EXPECT_EQ(ScaleQuotient(2.0f, 0.0f), 1.0f);
  // The first argument is the divisor: 3 / 2 = 1.5.
  EXPECT_EQ(ScaleQuotient(2.0f, 3.0f), 1.5f);
}

// For a child of the root, local and root-relative position are the same thing, so the value must
// arrive bit for bit. The frame's own rotation and scale of 2 have no part in it.
TEST(FrameTest, SetPositionOnChildOfRootStoresValue) {
  CFrame f(CFrame::Root(), C3DVector(1, 2, 3), CQuaternion(C3DVector(0, 1, 0), 1.0f), 2);
  f.SetPosition(CFrame::Root(), C3DVector(7, 8, 9));
  EXPECT_TRUE(f.LocalPosition() == C3DVector(7, 8, 9));
}

TEST(FrameTest, SetParentKeepsWorldPlacement) {
  Tree t;
  const C3DVector pos = t.c.GetPosition(CFrame::Root());
  const CQuaternion rot = t.c.GetOrientation(CFrame::Root());
  const float scale = t.c.GetScale(CFrame::Root());
  // With keepWorld true the local values are recomputed for the new parent. The scale, for
  // instance, becomes 1.5 / 3 = 0.5 under d. The result is true because the link changed.
  EXPECT_TRUE(t.c.SetParent(&t.d, true));
  EXPECT_EQ(t.c.Parent(), &t.d);
  EXPECT_TRUE(VectorNear(t.c.GetPosition(CFrame::Root()), pos, 2e-4f));
  EXPECT_TRUE(SameRotation(t.c.GetOrientation(CFrame::Root()), rot));
  EXPECT_NEAR(t.c.GetScale(CFrame::Root()), scale, 1e-5f);
  // Without keepWorld the local values stay.
  const C3DVector local = t.c.LocalPosition();
  t.c.SetParent(&t.a, false);
  EXPECT_TRUE(t.c.LocalPosition() == local);
}

TEST(FrameTest, SetParentToCurrentParentDoesNothing) {
  Tree t;
  // A new frame starts out invalid, so it is updated first; otherwise the check that a refused
  // call leaves it valid could not pass.
  t.c.UpdateWorld();
  EXPECT_FALSE(t.c.SetParent(&t.b, true));
  EXPECT_TRUE(t.c.IsValid());
  // A frame cannot be its own parent either; that call also returns false.
  EXPECT_FALSE(t.c.SetParent(&t.c, true));
}

// Hanging a below c would close the loop a > b > c > a, and a walk up the parents would never
// reach the root. The call must log, return false and leave both links as they were.
TEST(FrameTest, SetParentRefusesOwnDescendant) {
  testsupport::LogCapture log;
  Tree t;
  EXPECT_FALSE(t.a.SetParent(&t.c, true));
  EXPECT_TRUE(log.Contains("descendant"));
  EXPECT_EQ(t.a.Parent(), CFrame::Root());
  EXPECT_EQ(t.c.Parent(), &t.b);
  EXPECT_TRUE(VectorNear(t.c.GetPosition(CFrame::Root()), t.c.LocalToWorld(C3DVector())));
  EXPECT_TRUE(t.a.HasDescendant(&t.c, false));
  EXPECT_FALSE(t.c.HasDescendant(&t.a, false));
  // d has no children, so c can only be found because the true flag widens the search to siblings
  // and what lies below them.
  EXPECT_TRUE(t.d.HasDescendant(&t.c, true));  // a is a later sibling of d
}

TEST(FrameTest, DestroyingAFrameHandsChildrenToItsParent) {
  Tree t;
  auto middle = std::make_unique<CFrame>(&t.a, C3DVector(0, 3, 0),
                                         CQuaternion(C3DVector(1, 0, 0), 1.0f), 3.0f);
  CFrame leaf(middle.get(), C3DVector(1, 1, 1), CQuaternion(), 1.0f);
  // Position and scale are read while the middle frame still exists. The leaf's world scale is 2 *
  // 3 * 1 = 6, so once it hangs directly under a its local scale has to become 3.
  const C3DVector pos = leaf.GetPosition(CFrame::Root());
  const float scale = leaf.GetScale(CFrame::Root());
  middle.reset();
  EXPECT_EQ(leaf.Parent(), &t.a);
  EXPECT_TRUE(VectorNear(leaf.GetPosition(CFrame::Root()), pos, 2e-4f));
  EXPECT_NEAR(leaf.GetScale(CFrame::Root()), scale, 1e-5f);

  auto top = std::make_unique<CFrame>(CFrame::Root(), C3DVector(5, 0, 0), CQuaternion(), 2.0f);
  CFrame under(top.get(), C3DVector(1, 0, 0), CQuaternion(), 1.0f);
  top.reset();
  EXPECT_EQ(under.Parent(), CFrame::Root());
  // The local (1, 0, 0) under a scale of 2 and an offset of 5 sits at 5 + 2 = 7, and it must stay
  // there once the root is the parent.
  EXPECT_TRUE(VectorNear(under.GetPosition(CFrame::Root()), C3DVector(7, 0, 0)));
}

// Updating, invalidating, re-parenting and destroying walk a chain of any depth without
// recursion (a recursive walk overflows the stack long before 200,000 frames).
TEST(FrameTest, DeepChainsWorkAtAnyDepth) {
  constexpr int kDepth = 200000;
  std::vector<std::unique_ptr<CFrame>> chain;
  CFrame* parent = CFrame::Root();
  for (int i = 0; i < kDepth; ++i) {
    // Each frame keeps a pointer to the one before it. The vector may move its unique_ptrs as it
    // grows, but the frames themselves stay put on the heap.
    chain.push_back(std::make_unique<CFrame>(parent, C3DVector(1, 0, 0), CQuaternion(), 1.0f));
    parent = chain.back().get();
  }
  CFrame& top = *chain.front();
  CFrame& leaf = *chain.back();
  EXPECT_TRUE(VectorNear(leaf.GetPosition(CFrame::Root()), C3DVector(kDepth, 0, 0)));
  top.Move(CFrame::Root(), C3DVector(0, 1, 0));
  // Moving the top has to reach the leaf 199,999 levels further down.
  EXPECT_FALSE(leaf.IsValid());
  EXPECT_TRUE(VectorNear(leaf.GetPosition(CFrame::Root()), C3DVector(kDepth, 1, 0)));

  CFrame other(CFrame::Root(), C3DVector(0, 0, 5), CQuaternion(), 1.0f);
  // Without keepWorld the local offsets stay, so the whole chain shifts by other's (0, 0, 5).
  EXPECT_TRUE(top.SetParent(&other, false));
  EXPECT_TRUE(VectorNear(leaf.GetPosition(CFrame::Root()), C3DVector(kDepth, 1, 5)));
  testsupport::LogCapture log;
  EXPECT_FALSE(other.SetParent(&leaf, true));  // the leaf lies below other now
  EXPECT_EQ(other.Parent(), CFrame::Root());

  // Destroyed from the top, each frame hands its child to its parent in place.
  for (int i = 0; i + 1 < kDepth; ++i) chain[size_t(i)].reset();
  // Only the leaf is left of the chain. Its local offset has absorbed those of the destroyed
  // frames; they are whole numbers that a float holds exactly, so no error builds up.
  EXPECT_EQ(leaf.Parent(), &other);
  EXPECT_TRUE(VectorNear(leaf.GetPosition(CFrame::Root()), C3DVector(kDepth, 1, 5)));
}

// Unlike SetParent, which takes the frames below along, MakeTopLevel leaves the children behind: c
// goes to b's old parent a while b goes to the root. Both keep their world position.
TEST(FrameTest, MakeTopLevelMovesChildrenUp) {
  Tree t;
  const C3DVector cPos = t.c.GetPosition(CFrame::Root());
  const C3DVector bPos = t.b.GetPosition(CFrame::Root());
  t.b.MakeTopLevel(true);
  EXPECT_EQ(t.b.Parent(), CFrame::Root());
  EXPECT_EQ(t.c.Parent(), &t.a);
  EXPECT_TRUE(VectorNear(t.c.GetPosition(CFrame::Root()), cPos, 2e-4f));
  EXPECT_TRUE(VectorNear(t.b.GetPosition(CFrame::Root()), bPos, 2e-4f));
}

TEST(FrameTest, CopyTakesParentAndLocalPlacement) {
  Tree t;
  CFrame copy(t.c);
  EXPECT_EQ(copy.Parent(), &t.b);
  EXPECT_TRUE(copy.LocalPosition() == t.c.LocalPosition());
  // The cached world values are not taken over as valid; the copy works out its own on the first
  // query.
  EXPECT_FALSE(copy.IsValid());
  EXPECT_TRUE(VectorNear(copy.GetPosition(CFrame::Root()), t.c.GetPosition(CFrame::Root())));
  // The root has no parent to pass on, so a copy of it becomes a child of the root with an
  // identity placement.
  copy = *CFrame::Root();
  EXPECT_EQ(copy.Parent(), CFrame::Root());
  EXPECT_TRUE(copy.LocalPosition() == C3DVector());
  // Copying a child's placement onto its own ancestor would close a cycle: the link stays.
  testsupport::LogCapture log;
  t.b = t.c;
  EXPECT_EQ(t.b.Parent(), &t.a);
  EXPECT_TRUE(t.b.LocalPosition() == t.c.LocalPosition());
  // This call would not finish if the assignment had made b its own parent.
  t.c.UpdateWorld();
}

// Every other frame is measured from the root, so changes to it are dropped and it stays a valid
// identity.
TEST(FrameTest, RootIgnoresChanges) {
  CFrame* root = CFrame::Root();
  root->SetPosition(root, C3DVector(1, 1, 1));
  root->Rotate(root, CQuaternion(C3DVector(0, 0, 1), 1));
  root->SetScale(root, 3);
  EXPECT_TRUE(root->GetPosition(root) == C3DVector());
  EXPECT_EQ(root->GetScale(root), 1.0f);
  EXPECT_TRUE(root->IsValid());
}

TEST(TransformTest, FromFramesKinds) {
  Tree t;
  const C3DVector p(0.5f, -1, 2);
  // The first frame is the destination and the second the source: the result takes points from c's
  // space to d's. Its scale is 1.5 / 3 = 0.5.
  const C3DTransform full = C3DTransform::FromFrames(t.d, t.c, C3DTransform::kFull);
  EXPECT_TRUE(VectorNear(full.Apply(p), t.d.WorldToLocal(t.c.LocalToWorld(p)), 2e-4f));
  EXPECT_NEAR(full.scale, t.c.GetScale(CFrame::Root()) / t.d.GetScale(CFrame::Root()), 1e-5f);

  const C3DTransform rot = C3DTransform::FromFrames(t.d, t.c, C3DTransform::kRotationOnly);
  EXPECT_TRUE(rot.translation == C3DVector());
  EXPECT_EQ(rot.scale, 1.0f);
  // The expected direction goes out through c's world rotation and back through the inverse of
  // d's; scales and positions must not enter.
  EXPECT_TRUE(
      VectorNear(rot.Apply(C3DVector(1, 0, 0)),
                 RotateByInverseQuaternion(
                     t.d.GetOrientation(CFrame::Root()),
                     RotateByQuaternion(t.c.GetOrientation(CFrame::Root()), C3DVector(1, 0, 0)))));
  // Kinds in this list select no transform and yield the identity instead of failing.
  for (int kind : {0, 1, 3, 6, 8}) {
    const C3DTransform id = C3DTransform::FromFrames(t.d, t.c, kind);
    EXPECT_TRUE(id.translation == C3DVector()) << kind;
    EXPECT_TRUE(id.rotation.Row(0) == C3DVector(1, 0, 0)) << kind;
    EXPECT_EQ(id.scale, 1.0f);
  }
}
