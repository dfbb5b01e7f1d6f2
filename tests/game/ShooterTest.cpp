// The shooter mini-game on a test core whose current scene holds animated 3D sprites: bullets
// against targets facing the panorama camera, the hit notifications to the scene's script,
// queued removals, resets (one from inside a notification) and explosions on the screen.
#include <gtest/gtest.h>

#include "game/Shooter.h"

extern "C" {
#include <lua.h>
}

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/CoreFakes.h"
#include "render3d/Quaternion.h"
#include "world/Panorama.h"
#include "world/Scene.h"
#include "world/SpwItem.h"

namespace {

using namespace Vorngen;

// An animated sprite with a key of its own and, for explosions, one animation of its name.
class TestSprite : public CSpwItem {
 public:
  // The animation loops over frames 0 to 3, so it does not end by itself and a test decides when
  // it stops. The base class is pointed at this object's own map, so a copied sprite would still
  // point into the original.
  TestSprite(const std::string& name, const std::string& key) : m_key(key) {
    m_name = name;
    SpwAnimation boom;
    boom.loop = true;
    boom.loopFirst = 0;
    boom.loopLast = 3;
    m_own[name] = boom;
    m_animations = &m_own;
  }
  // The shooter looks up bullets and targets by this key, but the item of an explosion by its
  // name. Tests that need to tell the two apart give a sprite a different name and key.
  std::string GetKey() const override { return m_key; }
  void PlaceAt(const C3DVector& position) {
    CFrame frame;
    frame.SetPosition(CFrame::Root(), position);
    SetFrame(frame);
  }

 private:
  std::string m_key;
  AnimationMap m_own;
};

// A scene holding the sprites the test gives it.
class TestScene : public CScene {
 public:
  TestScene() { m_typeName = "S"; }
  // The sprites belong to the fixture, which destroys them before the scene. Emptying the list
  // here leaves the base destructor no dangling pointers to walk.
  ~TestScene() override { m_sprites.clear(); }
  void AddSprite(CSpwItem* sprite) {
    sprite->SetScene(this);
    m_sprites.push_back(sprite);
  }
};

class ShooterTest;
// Lua calls back a plain C function that cannot carry a this pointer, so the running fixture is
// reached through this global.
ShooterTest* g_test = nullptr;

class ShooterTest : public coretest::CoreTest {
 protected:
  // The panorama camera is shared by the whole process: its state is copied before the constructor
  // changes it, and the destructor puts it back.
  ShooterTest() : savedCamera(Panorama().Camera()) {
    g_test = this;
    core->SetGameSize(640, 480);
    // The scene's script passes each notification on to HIT, which is registered just below. This
    // is how the tests see what the shooter tells the script.
    core->scriptFiles.files["Scp\\Scene.scp"] =
        "SCENE = {}\n"
        "function SCENE.Initialize() end\n"
        "function SCENE.ActionNotify(name, event, data, value) HIT(name, event) end\n";
    lua_State* L = core->GetScriptManager().GetLuaState();
    lua_pushcfunction(L, &Hit);
    lua_setglobal(L, "HIT");
    level = new coretest::FakeLevel(core->journal, "L", "l.lvl");
    core->AddLevel(level);
    // A 640 x 480 camera at the origin looking down +z.
    CCamera& camera = Panorama().Camera();
    // With this centre, a point on the camera's axis projects to (320, 240), which is 0.5 of the
    // game size both ways. The explosion test relies on it.
    camera.SetCenter(C2DVector(320, 240));
    camera.SetViewport(CIntRect(0, 0, 639, 479));
    camera.SetFov(1.3264502f, 640, 480, 4, 3);
    camera.SetNear(1.0f);
    camera.SetFar(100000.0f);
    camera.Frame().SetPosition(CFrame::Root(), C3DVector(0, 0, 0));
    camera.Frame().SetOrientation(CFrame::Root(), CQuaternion());
  }
  ~ShooterTest() override {
    // The level goes back to its own scene, because the test scene is a member and is destroyed
    // before the core in the base class.
    level->decor.scene = &level->scene;
    Panorama().Camera() = savedCamera;
    g_test = nullptr;
  }

  // The hit is recorded before onHit runs, so a callback can look at hits.back() to see which
  // notification it is in. Returning 0 tells Lua that there are no results.
  static int Hit(lua_State* L) {
    g_test->hits.push_back(std::string(lua_tostring(L, 1)) + " " + lua_tostring(L, 2));
    if (g_test->onHit) g_test->onHit();
    return 0;
  }

  // Makes the test scene current and starts its script. Tests call it themselves, since some first
  // check what the shooter does without a current scene.
  void EnterScene() {
    ASSERT_TRUE(core->SetCurLevelByName("L"));
    level->GiveDecor();
    level->decor.scene = &scene;
    ASSERT_TRUE(scene.CScriptedObject::Init("S", "Scp\\Scene.scp", 100.0f));
    ASSERT_TRUE(core->GetScriptManager().InitializeScript(scene.GetScriptHandle()));
  }

  // The reference stays good when more sprites are added: the vector may move its pointers, but
  // not the sprites they own.
  TestSprite& Sprite(const std::string& name, const std::string& key) {
    sprites.push_back(std::make_unique<TestSprite>(name, key));
    scene.AddSprite(sprites.back().get());
    return *sprites.back();
  }
  // A target sprite of that key at the position.
  void TargetSprite(const std::string& key, const C3DVector& position) {
    Sprite(key, key).PlaceAt(position);
  }
  // The shooter reads a bullet whose sprite is at p as the point at -p in the camera's axes:
  // this places the bullet's sprite so that the shooter reads it at the point.
  void MoveBullet(const std::string& key, const C3DVector& point) {
    CSpwItem* sprite = nullptr;
    for (auto& s : sprites)
      if (s->GetKey() == key) sprite = s.get();
    if (!sprite) sprite = &Sprite(key, key);
    // With the camera at the origin and not turned, the point (0, 0, 4) puts the sprite at (0, 0,
    // -4). The cast holds because the list is filled only with TestSprite objects.
    static_cast<TestSprite*>(sprite)->PlaceAt(-Panorama().Camera().Frame().WorldToLocal(point));
  }
  // A bullet added, read once at `from`, then moved to `to`: the hits of that second update.
  std::vector<std::string> Shoot(const std::string& bullet, const C3DVector& from,
                                 const C3DVector& to) {
    // The order matters: AddBullet puts an existing sprite at the camera, so the bullet is moved
    // to `from` only afterwards. Targets have to be added before the call, since without them the
    // first update does not record `from`.
    shooter.AddBullet(bullet.c_str());
    MoveBullet(bullet, from);
    shooter.Update();
    MoveBullet(bullet, to);
    hits.clear();
    shooter.Update();
    return hits;
  }

  CCamera savedCamera;
  coretest::FakeLevel* level;
  TestScene scene;
  std::vector<std::unique_ptr<TestSprite>> sprites;
  CShooter shooter;
  std::vector<std::string> hits;
  // Runs inside the shooter's Update, in the middle of its walk over bullets and targets. Tests
  // use it to change the shooter from a notification as a script could.
  std::function<void()> onHit;
};

using Hits = std::vector<std::string>;
// A hit is told as a pair, the bullet first and then the target.
const Hits kHitBT = {"B ShooterBulletHit", "T ShooterTargetHit"};

// The sizes are half sizes: 50 becomes 0.5, so the rectangle is 1.0 wide. Adding the same name
// again overwrites every field and leaves a single record.
TEST_F(ShooterTest, AddTargetTakesHundredthsAndReplacesTheRecord) {
  shooter.AddTarget("T", "spr", 50, 25, 10, -20);
  const CShooter::Target& t = shooter.GetTargets().at("T");
  EXPECT_EQ(t.sprite, "spr");
  EXPECT_FLOAT_EQ(t.halfWidth, 0.5f);
  EXPECT_FLOAT_EQ(t.halfHeight, 0.25f);
  EXPECT_FLOAT_EQ(t.offsetX, 0.1f);
  EXPECT_FLOAT_EQ(t.offsetY, -0.2f);
  shooter.AddTarget("T", "other", 1, 2, 3, 4);
  ASSERT_EQ(shooter.GetTargets().size(), 1u);
  EXPECT_EQ(shooter.GetTargets().at("T").sprite, "other");
  EXPECT_FLOAT_EQ(shooter.GetTargets().at("T").offsetY, 0.04f);
}

TEST_F(ShooterTest, AddBulletArmsTheRecordAndPlacesItsSpriteAtTheCamera) {
  shooter.AddBullet("B");  // no current scene: only the record
  EXPECT_TRUE(shooter.GetBullets().at("B").firstFrame);
  EnterScene();
  TestSprite& sprite = Sprite("Bullet", "B");
  const C3DVector cameraAt(1, 2, 3);
  const CQuaternion turn(C3DVector(0, 1, 0), 0.5f);
  // The camera is placed before the bullet is added, because AddBullet copies the camera's
  // position and orientation at the time of the call.
  Panorama().Camera().Frame().SetPosition(CFrame::Root(), cameraAt);
  Panorama().Camera().Frame().SetOrientation(CFrame::Root(), turn);
  shooter.AddBullet("B");
  CFrame placed = sprite.GetFrame();
  const C3DVector at = placed.GetPosition(CFrame::Root());
  const CQuaternion q = placed.GetOrientation(CFrame::Root());
  EXPECT_NEAR((at - cameraAt).Length(), 0.0f, 1e-5f);
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1 and its
  // absolute value is compared.
  EXPECT_NEAR(std::fabs(q.x * turn.x + q.y * turn.y + q.z * turn.z + q.w * turn.w), 1.0f, 1e-5f);
  EXPECT_EQ(shooter.GetBullets().size(), 1u);
}

// A 1 x 1 target at z = 5 in front of the camera; one bullet path per case.
struct PathCase {
  const char* what;
  C3DVector from, to;
  bool hit;
};

// The rectangle spans -0.5 to 0.5 in x and y at z = 5. The slanted path meets that plane halfway,
// at (0, 0.1), and hits. Both directions count, but a path lying in the plane does not.
TEST_F(ShooterTest, SegmentAgainstTheTargetRectangle) {
  EnterScene();
  TargetSprite("T", C3DVector(0, 0, 5));
  const PathCase cases[] = {
      {"through the centre from the front", {0, 0, 4}, {0, 0, 6}, true},
      {"through the centre from the back", {0, 0, 6}, {0, 0, 4}, true},
      {"near a corner", {0.45f, -0.45f, 4}, {0.45f, -0.45f, 6}, true},
      {"slanted through the rectangle", {-2, 0, 3}, {2, 0.2f, 7}, true},
      {"beside it", {0.6f, 0, 4}, {0.6f, 0, 6}, false},
      {"above it", {0, 0.6f, 4}, {0, 0.6f, 6}, false},
      {"stopping short of it", {0, 0, 4}, {0, 0, 4.9f}, false},
      {"already past it", {0, 0, 5.1f}, {0, 0, 8}, false},
      {"in its plane", {-2, 0, 5}, {2, 0, 5}, false},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty shooter, so neither the target nor the bullet of the previous
    // case can take part.
    shooter.Reset();
    shooter.AddTarget("T", "T", 50, 50, 0, 0);
    EXPECT_EQ(Shoot("B", c.from, c.to), c.hit ? kHitBT : Hits{});
  }
}

// "ShooterAddTarget" with 50 and 25: a rectangle 1.0 wide and 0.5 high on the sprite's position;
// offsets move it along the camera's axes.
struct RectangleCase {
  int32_t offsetX, offsetY;
  float x, y;
  bool hit;
};

// With no offset the rectangle covers x from 0.5 to 1.5 and y from 0.75 to 1.25, and the paths
// pass 0.01 inside or outside each edge. An offset of 100 moves x to 1.5 to 2.5; one of -50 moves
// y to 0.25 to 0.75.
TEST_F(ShooterTest, TargetRectangleSizeAndOffsets) {
  EnterScene();
  TargetSprite("T", C3DVector(1, 1, 5));
  const RectangleCase cases[] = {
      {0, 0, 1.49f, 1, true},   {0, 0, 1.51f, 1, false}, {0, 0, 0.51f, 1, true},
      {0, 0, 0.49f, 1, false},  {0, 0, 1, 1.24f, true},  {0, 0, 1, 1.26f, false},
      {0, 0, 1, 0.76f, true},   {0, 0, 1, 0.74f, false}, {100, 0, 2.4f, 1, true},
      {100, 0, 0.9f, 1, false}, {0, -50, 1, 0.3f, true}, {0, -50, 1, 1.1f, false},
  };
  for (const RectangleCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.offsetX << " " << c.offsetY << " at " << c.x << ", " << c.y);
    shooter.Reset();
    shooter.AddTarget("T", "T", 50, 25, c.offsetX, c.offsetY);
    EXPECT_EQ(Shoot("B", C3DVector(c.x, c.y, 4), C3DVector(c.x, c.y, 6)), c.hit ? kHitBT : Hits{});
  }
}

TEST_F(ShooterTest, TargetsFaceTheCamera) {
  EnterScene();
  // Turned a quarter about y: the rectangle stands across world x.
  Panorama().Camera().Frame().SetOrientation(CFrame::Root(),
                                             CQuaternion(C3DVector(0, 1, 0), 1.5707964f));
  TargetSprite("T", C3DVector(5, 0, 0));
  shooter.AddTarget("T", "T", 50, 50, 0, 0);
  // The two paths tell a turned rectangle from an unturned one. Facing the camera, it is crossed
  // along x and lies in the plane of the second path; facing world z, it would miss the first and
  // be hit by the second.
  EXPECT_EQ(Shoot("B", C3DVector(4, 0, 0.3f), C3DVector(6, 0, 0.3f)), kHitBT);
  EXPECT_EQ(Shoot("B", C3DVector(5, 0, -2), C3DVector(5, 0, 2)), Hits{});
}

TEST_F(ShooterTest, FirstUpdateOfABulletOnlyRecordsItsPosition) {
  EnterScene();
  TargetSprite("T", C3DVector(0, 0, 5));
  shooter.AddTarget("T", "T", 50, 50, 0, 0);
  shooter.AddBullet("B");
  MoveBullet("B", C3DVector(0, 0, 6));  // from (0, 0, 0) it would cross the target
  shooter.Update();
  EXPECT_EQ(hits, Hits{});
  EXPECT_FALSE(shooter.GetBullets().at("B").firstFrame);
  EXPECT_NEAR((shooter.GetBullets().at("B").previous - C3DVector(0, 0, 6)).Length(), 0, 1e-5f);
  MoveBullet("B", C3DVector(0, 0, 4));
  shooter.Update();
  EXPECT_EQ(hits, kHitBT);
  // Added again, it starts over from its first frame.
  hits.clear();
  // The last recorded position is z = 4, so without starting over the move to 6 would cross the
  // target again.
  shooter.AddBullet("B");
  MoveBullet("B", C3DVector(0, 0, 6));
  shooter.Update();
  EXPECT_EQ(hits, Hits{});
}

TEST_F(ShooterTest, BulletThatDoesNotMoveNeverHits) {
  EnterScene();
  TargetSprite("T", C3DVector(0, 0, 5));
  shooter.AddTarget("T", "T", 50, 50, 0, 0);
  EXPECT_EQ(Shoot("B", C3DVector(0, 0, 5), C3DVector(0, 0, 5)), Hits{});
  // Near 5 the next float is about 0.00000048 away, so this is the smallest step the bullet can
  // make. So short a move counts as no move, even in the target's plane.
  MoveBullet("B", C3DVector(0, 0, 5.0000005f));
  shooter.Update();
  EXPECT_EQ(hits, Hits{});
}

// An update without targets ends the bullet's first frame but leaves its previous position
// untouched, which is why the exact zero vector is expected and not z = 6.
TEST_F(ShooterTest, WithoutTargetsTheBulletKeepsItsPreviousPosition) {
  EnterScene();
  shooter.AddBullet("B");
  MoveBullet("B", C3DVector(0, 0, 6));
  shooter.Update();
  EXPECT_FALSE(shooter.GetBullets().at("B").firstFrame);
  EXPECT_EQ(shooter.GetBullets().at("B").previous, C3DVector(0, 0, 0));
}

// Notifications follow the byte order of the target names, not the distance: the bullet meets b at
// z = 5 before a at z = 7, yet a is told first. Two targets may share one sprite, as a and B do.
TEST_F(ShooterTest, OneBulletCrossingTwoTargetsGivesTwoPairsInNameOrder) {
  EnterScene();
  TargetSprite("t2", C3DVector(0, 0, 7));
  TargetSprite("t1", C3DVector(0, 0, 5));
  shooter.AddTarget("b", "t1", 50, 50, 0, 0);
  shooter.AddTarget("a", "t2", 50, 50, 0, 0);
  shooter.AddTarget("B", "t2", 50, 50, 300, 0);  // off the path; "B" sorts before "a"
  EXPECT_EQ(Shoot("x", C3DVector(0, 0, 4), C3DVector(0, 0, 8)),
            (Hits{"x ShooterBulletHit", "a ShooterTargetHit", "x ShooterBulletHit",
                  "b ShooterTargetHit"}));
}

// A removal is queued only for a name that exists and is not queued already: five requests, with
// one repeat and two unknown names among them, would count no more than the one for B.
TEST_F(ShooterTest, RemovalsWaitForTheNextUpdateAndHappenOnce) {
  shooter.AddTarget("T", "T", 50, 50, 0, 0);
  shooter.AddBullet("B");
  shooter.AddBullet("C");
  shooter.RemoveBullet("B");
  shooter.RemoveBullet("B");
  shooter.RemoveBullet("nobody");
  shooter.RemoveTarget("nothing");
  EXPECT_EQ(shooter.GetPendingCount(), 1u);
  EXPECT_EQ(shooter.GetBullets().size(), 2u);
  // Without a current scene the removal waits.
  shooter.Update();
  EXPECT_EQ(shooter.GetBullets().size(), 2u);
  EnterScene();
  shooter.Update();
  EXPECT_EQ(shooter.GetBullets().size(), 1u);
  EXPECT_EQ(shooter.GetBullets().count("C"), 1u);
  EXPECT_EQ(shooter.GetPendingCount(), 0u);
  shooter.RemoveTarget("T");
  shooter.RemoveTarget("T");
  shooter.Update();
  EXPECT_TRUE(shooter.GetTargets().empty());
}

// The records stay in place until the next update, so the walk is not disturbed: B still goes on
// to hit U after its own removal was asked for. The callback runs at each of the four
// notifications and repeats its requests without harm.
TEST_F(ShooterTest, RemovalAskedFromAHitWaitsForTheNextUpdate) {
  EnterScene();
  TargetSprite("T", C3DVector(0, 0, 5));
  TargetSprite("U", C3DVector(0, 0, 6));
  shooter.AddTarget("T", "T", 50, 50, 0, 0);
  shooter.AddTarget("U", "U", 50, 50, 0, 0);
  onHit = [this] {
    shooter.RemoveBullet("B");
    shooter.RemoveTarget("T");
  };
  EXPECT_EQ(Shoot("B", C3DVector(0, 0, 4), C3DVector(0, 0, 7)),
            (Hits{"B ShooterBulletHit", "T ShooterTargetHit", "B ShooterBulletHit",
                  "U ShooterTargetHit"}));
  EXPECT_EQ(shooter.GetBullets().count("B"), 1u);
  shooter.Update();
  EXPECT_TRUE(shooter.GetBullets().empty());
  EXPECT_EQ(shooter.GetTargets().count("T"), 0u);
  EXPECT_EQ(shooter.GetTargets().count("U"), 1u);
}

// The walk must not write its end position over a record that the callback has just started
// afresh. If it did, the way back from z = 6 to the camera would cross the target at 5 and count
// as a second hit.
TEST_F(ShooterTest, BulletAddedAgainFromItsHitStartsOverFromTheCamera) {
  EnterScene();
  TargetSprite("T", C3DVector(0, 0, 5));
  shooter.AddTarget("T", "T", 50, 50, 0, 0);
  onHit = [this] { shooter.AddBullet("B"); };
  EXPECT_EQ(Shoot("B", C3DVector(0, 0, 4), C3DVector(0, 0, 6)), kHitBT);
  EXPECT_TRUE(shooter.GetBullets().at("B").firstFrame);
  // Back at the camera, it does not cross the target on its way there.
  hits.clear();
  shooter.Update();
  EXPECT_EQ(hits, Hits{});
  MoveBullet("B", C3DVector(0, 0, 1));
  shooter.Update();
  EXPECT_EQ(hits, Hits{});
}

TEST_F(ShooterTest, ResetEmptiesEverythingAndWhatWasPending) {
  EnterScene();
  Sprite("Boom", "bo");
  shooter.AddTarget("T", "T", 50, 50, 0, 0);
  shooter.AddBullet("B");
  shooter.AddExplosion("bo", "Boom");
  shooter.RemoveBullet("B");
  shooter.RemoveTarget("T");
  shooter.RemoveExplosion("Boom");
  EXPECT_EQ(shooter.GetPendingCount(), 3u);
  shooter.Reset();
  EXPECT_EQ(shooter.GetPendingCount(), 0u);
  EXPECT_TRUE(shooter.GetBullets().empty());
  EXPECT_TRUE(shooter.GetTargets().empty());
  EXPECT_TRUE(shooter.GetExplosions().empty());
  // New entries of the same names are not taken by the removals asked before the reset.
  shooter.AddBullet("B");
  shooter.AddTarget("T", "T", 50, 50, 0, 0);
  shooter.Update();
  EXPECT_EQ(shooter.GetBullets().size(), 1u);
  EXPECT_EQ(shooter.GetTargets().size(), 1u);
}

// Both bullets cross both targets, so without the reset there would be four pairs. Only the first
// is told: the walk ends there, and neither the old entries nor the new ones are visited in the
// same update.
TEST_F(ShooterTest, ResetFromAHitEndsTheWalkAndKeepsWhatTheScriptAddsAfterIt) {
  EnterScene();
  TargetSprite("T", C3DVector(0, 0, 5));
  TargetSprite("U", C3DVector(0, 0, 6));
  shooter.AddTarget("T", "T", 50, 50, 0, 0);
  shooter.AddTarget("U", "U", 50, 50, 0, 0);
  shooter.AddBullet("A");
  shooter.AddBullet("B");
  MoveBullet("A", C3DVector(0, 0, 4));
  MoveBullet("B", C3DVector(0.1f, 0, 4));
  shooter.Update();
  MoveBullet("A", C3DVector(0, 0, 7));
  MoveBullet("B", C3DVector(0.1f, 0, 7));
  onHit = [this] {
    // The callback acts on the second notification of the pair only.
    if (hits.back() != "T ShooterTargetHit") return;  // the pair is told whole
    shooter.RemoveBullet("A");
    shooter.Reset();
    shooter.AddBullet("Next");
    shooter.AddTarget("NewTarget", "T", 50, 50, 0, 0);
  };
  hits.clear();
  shooter.Update();
  EXPECT_EQ(hits, (Hits{"A ShooterBulletHit", "T ShooterTargetHit"}));
  ASSERT_EQ(shooter.GetBullets().size(), 1u);
  EXPECT_TRUE(shooter.GetBullets().at("Next").firstFrame);
  ASSERT_EQ(shooter.GetTargets().size(), 1u);
  EXPECT_EQ(shooter.GetTargets().count("NewTarget"), 1u);
  EXPECT_EQ(shooter.GetPendingCount(), 0u);
  onHit = nullptr;
  hits.clear();
  shooter.Update();
  EXPECT_EQ(hits, Hits{});
}

// The callback already resets at the bullet's notification, yet the target's still follows, so a
// pair once begun is told whole. The second reset also drops what was added after the first.
TEST_F(ShooterTest, ResetTwiceFromOneHitEmptiesWhatWasAddedBetween) {
  EnterScene();
  TargetSprite("T", C3DVector(0, 0, 5));
  shooter.AddTarget("T", "T", 50, 50, 0, 0);
  onHit = [this] {
    shooter.Reset();
    shooter.AddBullet("Between");
    shooter.Reset();
  };
  EXPECT_EQ(Shoot("B", C3DVector(0, 0, 4), C3DVector(0, 0, 6)), kHitBT);
  EXPECT_TRUE(shooter.GetBullets().empty());
  EXPECT_TRUE(shooter.GetTargets().empty());
}

// The marker gives the position by its key and Boom is the item shown, found by name. Starting the
// explosion makes the item visible and plays the animation of its name.
TEST_F(ShooterTest, ExplosionFollowsTheProjectionUntilItsAnimationEnds) {
  EnterScene();
  TestSprite& boom = Sprite("Boom", "bo");
  TestSprite& marker = Sprite("Marker", "mk");
  marker.PlaceAt(C3DVector(0, 0, 10));
  boom.SetVisible(false);
  shooter.AddExplosion("mk", "Boom");
  ASSERT_EQ(shooter.GetExplosions().size(), 1u);
  EXPECT_TRUE(boom.IsVisible());
  EXPECT_EQ(boom.GetCurAnimName(), "Boom");
  shooter.Update();
  EXPECT_NEAR(boom.GetX(), 0.5f, 1e-5f);
  EXPECT_NEAR(boom.GetY(), 0.5f, 1e-5f);
  // The explosion keeps the frame it started with and follows the camera.
  marker.PlaceAt(C3DVector(5, 5, 5));
  Panorama().Camera().Frame().SetPosition(CFrame::Root(), C3DVector(-10, 0, 0));
  shooter.Update();
  // ProjectPoint takes the point in the camera's axes: the explosion stays at (0, 0, 10), and seen
  // from (-10, 0, 0) that is (10, 0, 10). The item's position is a fraction of the 640 x 480 game
  // size.
  const C3DVector expected = Panorama().Camera().ProjectPoint(C3DVector(10, 0, 10));
  EXPECT_NEAR(boom.GetX(), expected.x / 640.0f, 1e-5f);
  EXPECT_NEAR(boom.GetY(), expected.y / 480.0f, 1e-5f);
  EXPECT_GT(boom.GetX(), 0.5f);  // the camera went left
  // Its animation ends: hidden and dropped at the next update.
  boom.StopAnimQuiet();
  shooter.Update();
  EXPECT_FALSE(boom.IsVisible());
  EXPECT_TRUE(shooter.GetExplosions().empty());
  EXPECT_EQ(shooter.GetPendingCount(), 0u);
}

TEST_F(ShooterTest, ExplosionsOfMissingItemsAreNotStartedOrAreDropped) {
  shooter.AddExplosion("mk", "Boom");  // no current scene
  EXPECT_TRUE(shooter.GetExplosions().empty());
  EnterScene();
  shooter.AddExplosion("mk", "Nothing");
  EXPECT_TRUE(shooter.GetExplosions().empty());
  Sprite("Boom", "bo");
  // No sprite has the key "mk" here, and the explosion starts all the same; only the item itself
  // has to exist. Starting it twice keeps two records.
  shooter.AddExplosion("mk", "Boom");
  shooter.AddExplosion("mk", "Boom");
  ASSERT_EQ(shooter.GetExplosions().size(), 2u);
  // Another scene without the item becomes current: both explosions go.
  TestScene other;
  level->decor.scene = &other;
  shooter.Update();
  EXPECT_TRUE(shooter.GetExplosions().empty());
  // The local scene is destroyed when the test returns, so the level must stop pointing at it
  // first.
  level->decor.scene = &scene;
}

// Explosions are removed by item name, so one request takes both records of Boom, and the repeated
// one changes nothing. Other stays, although it started from the same key.
TEST_F(ShooterTest, RemoveExplosionDropsEveryExplosionOfTheItem) {
  EnterScene();
  Sprite("Boom", "bo");
  Sprite("Other", "ot");
  shooter.AddExplosion("bo", "Boom");
  shooter.AddExplosion("bo", "Other");
  shooter.AddExplosion("bo", "Boom");
  shooter.RemoveExplosion("Boom");
  shooter.RemoveExplosion("Boom");
  shooter.Update();
  ASSERT_EQ(shooter.GetExplosions().size(), 1u);
  EXPECT_EQ(shooter.GetExplosions().front().item, "Other");
}

}  // namespace
