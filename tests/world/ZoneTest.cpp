// Zone items: containment on fixed views (half-open crossings in 64 bits, clamped corners) and
// on panoramas (through the panorama camera), cursors, focus, enter, leave and click, targets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "WorldFixtures.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/DemoRecipes.h"
#include "display/InputState.h"
#include "support/LogCapture.h"

namespace {

using namespace worldtest;
using authoring::ItemContent;
using authoring::SceneContent;
using authoring::ZoneContent;
using testsupport::LogCapture;

ZoneContent Zone(const std::string& name, float left, float top, float right, float bottom) {
  ZoneContent zone = authoring::RectangleZone(name, left, top, right, bottom);
  zone.level = "Phare";
  zone.decor = "Cour";
  zone.scene = "Warp_2";
  return zone;
}

TEST(ZoneGeometry, CrossingTestIsHalfOpen) {
  const int32_t xs[4] = {100, 300, 300, 100}, ys[4] = {100, 100, 400, 400};
  const struct {
    int32_t x, y;
    bool inside;
  } cases[] = {{100, 200, true}, {300, 200, false}, {200, 100, true}, {200, 400, false},
               {99, 200, false}, {299, 399, true},  {200, 250, true}, {200, 99, false}};
  for (const auto& c : cases)
    EXPECT_EQ(CZoneItem::PointInQuad(xs, ys, c.x, c.y), c.inside) << c.x << "," << c.y;
  const int32_t flat[4] = {200, 200, 200, 200};
  for (int32_t y : {199, 200, 201}) EXPECT_FALSE(CZoneItem::PointInQuad(xs, flat, 150, y));
  // A slanted edge: x = 100 + (y - 100) / 3 on the left.
  const int32_t sx[4] = {100, 300, 300, 200}, sy[4] = {100, 100, 400, 400};
  EXPECT_TRUE(CZoneItem::PointInQuad(sx, sy, 150, 250));
  EXPECT_FALSE(CZoneItem::PointInQuad(sx, sy, 149, 250));
}

TEST(ZoneGeometry, CornersOutsideTheIntegersAreClampedAndComputedWithoutOverflow) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(CZoneItem::CornerPixel(12.9f), 12);
  EXPECT_EQ(CZoneItem::CornerPixel(-12.9f), -12);
  EXPECT_EQ(CZoneItem::CornerPixel(nan), 0);
  EXPECT_EQ(CZoneItem::CornerPixel(1e10f), 1 << 30);
  EXPECT_EQ(CZoneItem::CornerPixel(-INFINITY), -(1 << 30));
  // The crossing product of such corners does not fit 32 bits.
  int32_t xs[4], ys[4];
  const float huge[4][2] = {{-1e10f, -1e10f}, {1e10f, -1e10f}, {1e10f, 1e10f}, {-1e10f, 1e10f}};
  for (int i = 0; i < 4; ++i) {
    xs[i] = CZoneItem::CornerPixel(huge[i][0]);
    ys[i] = CZoneItem::CornerPixel(huge[i][1]);
  }
  EXPECT_TRUE(CZoneItem::PointInQuad(xs, ys, 0, 0));
  EXPECT_TRUE(CZoneItem::PointInQuad(xs, ys, 639, 479));
  const int32_t slanted[4] = {-(1 << 30), 1 << 30, 1 << 30, 0};
  EXPECT_TRUE(CZoneItem::PointInQuad(slanted, ys, 1000, 5));
}

// Zones on a panorama, placed around the recording panorama's camera at the origin.
class PanoramaZone : public WorldTest {
 protected:
  bool Hit(const C3DVector (&corners)[4], int x, int y) {
    RecordingItem background(kItemWarp);
    background.Setup("Panorama", 0, 0, 640, 480);
    CZoneItem zone;
    zone.SetBackground(&background);
    const uint8_t flag = 0;
    zone.Create("Z", corners, "", "", "", &flag, "", "");
    return zone.ContainsPoint(x, y);
  }
};

TEST_F(PanoramaZone, RaysRunForwardFromTheCameraAndHitBothFaces) {
  const C3DVector front[4] = {{-2, 2, 10}, {2, 2, 10}, {2, -2, 10}, {-2, -2, 10}};
  const C3DVector back[4] = {{-2, -2, 10}, {2, -2, 10}, {2, 2, 10}, {-2, 2, 10}};
  const C3DVector behind[4] = {{-2, 2, -10}, {2, 2, -10}, {2, -2, -10}, {-2, -2, -10}};
  const C3DVector far[4] = {{-2, 2, 20000}, {2, 2, 20000}, {2, -2, 20000}, {-2, -2, 20000}};
  EXPECT_TRUE(Hit(front, 320, 240));
  EXPECT_TRUE(Hit(back, 320, 240));
  EXPECT_FALSE(Hit(behind, 320, 240));
  EXPECT_FALSE(Hit(far, 320, 240));  // beyond the segment's end at depth 10000
  EXPECT_FALSE(Hit(front, 10, 10));
  // Turned half a turn about y, the camera faces the zone that was behind it.
  panorama.camera.Frame().SetOrientation(CFrame::Root(), CQuaternion(0, 1, 0, 0));
  EXPECT_TRUE(Hit(behind, 320, 240));
  EXPECT_FALSE(Hit(front, 320, 240));
}

// A rectangle of the screen made a panorama's zone is hit, through the panorama camera at its
// start, by the pixels inside it and by none outside; once the camera turns away it is not.
TEST_F(PanoramaZone, ARectangleMadeAPanoramaZoneIsHitWhereItShowsOnTheScreen) {
  const struct {
    float left, top, right, bottom;
  } rects[] = {{290, 380, 350, 420}, {380, 300, 440, 360}, {200, 300, 260, 360},
               {500, 300, 580, 400}, {0, 440, 640, 480},   {10, 10, 40, 25}};
  for (const auto& r : rects) {
    const ZoneContent zone =
        authoring::PanoramaRectangleZone("Z", r.left, r.top, r.right, r.bottom);
    C3DVector corners[4];
    for (int i = 0; i < 4; ++i)
      corners[i] = C3DVector(zone.corners[i][0], zone.corners[i][1], zone.corners[i][2]);
    const int l = static_cast<int>(r.left), t = static_cast<int>(r.top);
    const int rt = static_cast<int>(r.right), b = static_cast<int>(r.bottom);
    const int cx = (l + rt) / 2, cy = (t + b) / 2;
    const std::string at = std::to_string(l) + "," + std::to_string(t);
    EXPECT_TRUE(Hit(corners, cx, cy)) << at;
    for (auto [x, y] : {std::pair{l + 1, t + 1}, {rt - 2, t + 1}, {rt - 2, b - 2}, {l + 1, b - 2}})
      EXPECT_TRUE(Hit(corners, x, y)) << at << " inside at " << x << "," << y;
    for (auto [x, y] : {std::pair{l - 2, cy}, {rt + 1, cy}, {cx, t - 2}, {cx, b + 1}})
      EXPECT_FALSE(Hit(corners, x, y)) << at << " outside at " << x << "," << y;
    panorama.camera.Frame().SetOrientation(CFrame::Root(),
                                           CQuaternion(0, 0.7071068f, 0, 0.7071068f));
    EXPECT_FALSE(Hit(corners, cx, cy)) << at << " with the camera turned";
    panorama.camera.Frame().SetOrientation(CFrame::Root(), CQuaternion(0, 0, 0, 1));
  }
}

// The demo level's recipe writes a fixed view's zone as its screen pixels and a panorama's as
// the rectangle facing the panorama's starting look.
TEST(DemoLevelZones, FixedViewZonesKeepTheirPixelsAndPanoramaZonesFaceTheCamera) {
  authoring::DemoPlan plan;
  std::string error, bytes;
  ASSERT_TRUE(authoring::LoadDemoPlan(authoring::DemoSourceFolder(), plan, &error)) << error;
  const authoring::DemoFile* file = authoring::FindDemoFile(plan, "Lvl\\Demo.lvl");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(authoring::BuildDemoFile(plan, *file, bytes, &error)) << error;
  const struct {
    const char* name;
    float left, top, right, bottom;
    const char* scene;
    bool panorama;
  } zones[] = {{"Porte", 400, 120, 520, 420, "Escalier", false},
               {"Palier", 220, 40, 420, 80, "Lanterne", false},
               {"Corne", 290, 380, 350, 420, "Lanterne", true},
               {"Retour", 72, 395, 568, 428, "Entree", true}};
  for (const auto& z : zones) {
    ZoneContent zone =
        z.panorama ? authoring::PanoramaRectangleZone(z.name, z.left, z.top, z.right, z.bottom)
                   : authoring::RectangleZone(z.name, z.left, z.top, z.right, z.bottom);
    zone.level = "Demo";
    zone.decor = "Phare";
    zone.scene = z.scene;
    EXPECT_NE(bytes.find(ItemContent::Zone(zone).payload), std::string::npos) << z.name;
  }
}

// Zones of a sprite scene over a fixed view, with the mouse and buttons driven frame by frame.
class ZoneTest : public WorldTest {
 protected:
  ZoneTest() {
    core->Cursor(8, "spr\\curseur8.spr");
    core->Cursor(9, "spr\\curseur9.spr");
  }
  ~ZoneTest() override {
    InputState.mouseX = InputState.mouseY = 0;
    InputState.buttons = 0;
    CZoneItem::SetMouseEnabled(true);
    CZoneItem::SetHandleIsolatedZone(false);
  }
  CScene* Enter(std::vector<ItemContent> zones, bool scripted = true) {
    SceneContent scene;
    scene.kind = 2;
    scene.name = "S";
    scene.items = {TestItem("Back", kItemFixedView)};
    for (auto& zone : zones) scene.items.push_back(zone);
    if (scripted) {
      scene.script = "scp\\z.scp";
      core->scriptFiles.files[scene.script] = RecordingScript("Z");
    }
    m_level = Load(LevelOf({scene}));
    if (!m_level || !m_level->SetCurDecor("D") || !m_level->SetCurScene("S")) return nullptr;
    return m_level->GetCurScenePtr();
  }
  // One frame at the mouse position, with the left button held or not, and its queued events.
  void Frame(CScene* scene, int x, int y, bool left = false) {
    core->journal.clear();
    InputState.mouseX = x;
    InputState.mouseY = y;
    InputState.buttons = left ? 1 : 0;
    core->LatchButtons();
    core->UnclaimCursor();
    scene->Update(m_time += 20);
    core->GetScriptManager().FlushActionNotifies();
  }
  void SetAnswer(const char* answer) {
    core->GetScriptManager().DoString((std::string("Z.answer = ") + answer).c_str());
  }

  std::unique_ptr<CLevel> m_level;
  int32_t m_time = 0;
};

TEST_F(ZoneTest, HoverSetsTheCursorEntersOnceAndLeaves) {
  CScene* scene = Enter({ItemContent::Zone(Zone("Porte", 100, 100, 300, 400))});
  ASSERT_TRUE(scene);
  Frame(scene, 50, 50);
  EXPECT_FALSE(Has("lua zone Porte 10"));
  Frame(scene, 150, 150);
  ExpectInOrder({"lua zone Porte 10", "notify Porte SetCursor", "lua action Porte SetCursor 9"});
  EXPECT_EQ(core->LastFocusName(), "ZCNPorte");
  Frame(scene, 160, 150);
  EXPECT_FALSE(Has("lua zone Porte 10"));
  EXPECT_TRUE(Has("lua action Porte SetCursor 9"));
  Frame(scene, 400, 150);
  EXPECT_TRUE(Has("lua zone Porte 00"));
  EXPECT_EQ(core->LastFocusName(), "");
}

TEST_F(ZoneTest, ClickFollowsTheTargetUnlessTheHandlerSaysNo) {
  const struct {
    const char* answer;  // ZoneClicNotify's result; null: the scene has no script
    bool follows;
  } cases[] = {{"1", true}, {"0", false}, {"nil", false}, {"'yes'", false}, {nullptr, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "no script");
    core->SetPendingLevel("", "", "");
    core->MainLoop();  // performs and clears the pending change above
    InputState.buttons = 0;
    core->LatchButtons();  // the button was let go between the cases
    CScene* scene = Enter({ItemContent::Zone(Zone("Porte", 100, 100, 300, 400))}, c.answer);
    ASSERT_TRUE(scene);
    if (c.answer) SetAnswer(c.answer);
    // The press comes in the frame the mouse enters: no enter notification then.
    Frame(scene, 150, 150, true);
    if (c.answer) {
      EXPECT_TRUE(Has("lua zone Porte 11"));
    }
    EXPECT_FALSE(Has("lua zone Porte 10"));
    EXPECT_FALSE(core->ButtonDown(0));  // the click is used up in every case
    EXPECT_EQ(core->IsChangePending(), c.follows);
    if (c.follows) {
      EXPECT_EQ(core->GetPendingDecor(), "Cour");
      EXPECT_EQ(core->GetPendingScene(), "Warp_2");
      EXPECT_EQ(core->GetPendingView(), "");
    }
    if (!c.answer) {
      EXPECT_EQ(core->GetCurrentCursor(), 9);
    }
    // Held on, the button makes no second click.
    Frame(scene, 150, 150, true);
    EXPECT_FALSE(Has("lua zone Porte 11"));
  }
}

TEST_F(ZoneTest, ZoneWithAViewStartsASceneSequenceTurningToIt) {
  // A panorama scene, current in the core, whose zone lies straight ahead of the camera.
  ZoneContent stairs = authoring::RectangleZone("Escalier", -2, 2, 2, -2, 10);
  stairs.decor = "Cour";
  stairs.scene = "Warp_2";
  stairs.viewFlag = 1;
  stairs.view = "Nord";
  stairs.video = "video\\escalier.hnm";
  const float q[4] = {0, 0, 0, 1}, p[3] = {0, 0, 0};
  SceneContent scene;
  scene.name = "S";
  scene.items = {TestItem("Panorama", kItemWarp), ItemContent::View("Nord", q, p, 0.75f),
                 ItemContent::Zone(stairs)};
  CLevel* level = Load(LevelOf({scene})).release();
  ASSERT_TRUE(level);
  core->AddLevel(level);
  core->SetCurLevelByName("L");
  ASSERT_TRUE(level->SetCurDecor("D") && level->SetCurScene("S"));
  Frame(level->GetCurScenePtr(), 320, 240, true);
  EXPECT_TRUE(core->IsSceneSequenceRunning());
  EXPECT_FALSE(core->IsChangePending());
  core->journal.clear();
  core->UpdateSceneSequence();
  EXPECT_TRUE(Has("set view 0.00 0.75 smooth"));
  core->UpdateSceneSequence();
  core->UpdateSceneSequence();  // the turn is done: the change is requested
  EXPECT_TRUE(core->IsChangePending());
  EXPECT_EQ(core->GetPendingDecor(), "Cour");
  EXPECT_EQ(core->GetPendingScene(), "Warp_2");
  EXPECT_EQ(core->GetPendingView(), "");
}

TEST_F(ZoneTest, FirstOfOverlappingZonesTakesCursorFocusAndClick) {
  CScene* scene = Enter({ItemContent::Zone(Zone("Haut", 100, 100, 300, 400)),
                         ItemContent::Zone(Zone("Bas", 100, 100, 300, 400))});
  ASSERT_TRUE(scene);
  Frame(scene, 150, 150);
  EXPECT_TRUE(Has("lua zone Haut 10"));
  EXPECT_FALSE(Has("lua zone Bas 10"));
  EXPECT_FALSE(Has("lua action Bas SetCursor 9"));
  Frame(scene, 150, 150, true);
  EXPECT_TRUE(Has("lua zone Haut 11"));
  EXPECT_FALSE(Has("lua zone Bas 11"));
}

TEST_F(ZoneTest, IsolatedZonesToTheUnknownDecorShowTheDefaultCursor) {
  const struct {
    const char* decor;
    bool isolated;
    const char* cursor;
  } cases[] = {
      {"unknow", true, "8"}, {"UNKNOW", true, "8"}, {"Unknow", false, "9"}, {"Cour", true, "9"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decor);
    CZoneItem::SetHandleIsolatedZone(c.isolated);
    ZoneContent zone = Zone("Z", 0, 0, 640, 480);
    zone.decor = c.decor;
    CScene* scene = Enter({ItemContent::Zone(zone)});
    ASSERT_TRUE(scene);
    Frame(scene, 20, 20);
    EXPECT_TRUE(Has(std::string("lua action Z SetCursor ") + c.cursor));
  }
}

TEST_F(ZoneTest, TakingTheFocusFromASpriteSendsItsLeaveFirst) {
  CScene* scene = Enter({ItemContent::Zone(Zone("Porte", 0, 0, 640, 480))});
  ASSERT_TRUE(scene);
  core->SetLastFocusName("SPWGardien");
  Frame(scene, 20, 20);
  ExpectInOrder({"lua sprite Gardien 00", "lua zone Porte 10"});
  EXPECT_EQ(core->LastFocusName(), "ZCNPorte");
}

TEST_F(ZoneTest, MouseSwitchedOffSendsTheLeaveAndThenNothing) {
  CScene* scene = Enter({ItemContent::Zone(Zone("Porte", 0, 0, 640, 480))});
  ASSERT_TRUE(scene);
  Frame(scene, 20, 20);
  CZoneItem::SetMouseEnabled(false);
  Frame(scene, 20, 20);
  EXPECT_TRUE(Has("lua zone Porte 00"));
  EXPECT_FALSE(Has("lua action Porte SetCursor 9"));
  Frame(scene, 20, 20, true);
  EXPECT_FALSE(Has("lua zone Porte 11"));
  EXPECT_FALSE(Has("lua zone Porte 10"));
  EXPECT_FALSE(core->IsChangePending());
}

TEST_F(ZoneTest, ZoneNeedsABackground) {
  SceneContent scene;
  scene.name = "S";
  scene.items = {ItemContent::Zone(Zone("Z", 0, 0, 10, 10))};
  m_level = Load(LevelOf({scene}));
  ASSERT_TRUE(m_level && m_level->SetCurDecor("D"));
  LogCapture log;
  ASSERT_TRUE(m_level->SetCurScene("S"));
  EXPECT_TRUE(
      log.Contains("Erreur( CZoneItem \\ Creator ) : Erreur pointeur de panorama invalide !"));
  EXPECT_TRUE(m_level->GetCurScenePtr()->GetItems().empty());
}

}  // namespace
