// Fixed views drawn by the 3D world from a place scene: a thing shows where a camera at the eye,
// looking along the view's direction with the view's width of angle, sees it; and the demo's
// rooms show each thing the player clicks inside its zone.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "DescFields.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/DbFileWriter.h"
#include "authoring/DemoRecipes.h"
#include "authoring/PlaceScene.h"
#include "render3d/DbScene.h"
#include "render3d/Geometry.h"

namespace {

using namespace Vorngen;
using authoring::PlaceDescription;
using authoring::PlaceShape;
using authoring::PlaceView;
using authoring::SpritePicture;

// A red cube of 4 units with a light of its own, alone in the dark.
PlaceDescription Marker(const C3DVector& at) {
  PlaceDescription d;
  d.materials.push_back({"red", "", 0xFFFF2020, 0xFF000000, 0xFFFFFFFF, 0.0f});
  PlaceShape cube;
  cube.kind = PlaceShape::Kind::Box;
  cube.name = "Cube";
  cube.material = "red";
  cube.at = at;
  cube.size = C3DVector(4, 4, 4);
  d.shapes.push_back(cube);
  return d;
}

// The mean column and row of the picture's red pixels; false when there are none.
bool RedCentre(const SpritePicture& p, double& column, double& row) {
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const uint32_t c = p.pixels[size_t(y) * size_t(p.width) + size_t(x)];
      if (((c >> 16) & 0xFF) > 128 && ((c >> 8) & 0xFF) < 100) {
        sx += x + 0.5;
        sy += y + 0.5;
        ++n;
      }
    }
  if (n == 0) return false;
  column = sx / n;
  row = sy / n;
  return true;
}

// A cube seen by views of 160 x 120 pixels: 90 degrees across puts a point at x / z units right
// of the centre (y / z down) at 80 pixels for each; looking along +x the picture's right is -z,
// looking along -z it is -x; 60 degrees across puts 80 / tan(30 degrees) pixels for each.
TEST(RenderedView, AThingShowsWhereTheEyeSeesItAlongTheLook) {
  struct Case {
    const char* name;
    C3DVector cube, eye, look;
    float degrees;
    double column, row;
  };
  const double f60 = 80.0 / std::tan(M_PI / 6);
  const Case cases[] = {
      {"ahead", C3DVector(10, 5, 40), C3DVector(), C3DVector(0, 0, 1), 90, 80 + 20, 60 + 10},
      {"from another eye", C3DVector(10, 5, 40), C3DVector(-10, 5, 0), C3DVector(0, 0, 1), 90,
       80 + 40, 60},
      {"looking along +x", C3DVector(40, -10, -10), C3DVector(), C3DVector(1, 0, 0), 90, 80 + 20,
       60 - 20},
      {"looking back", C3DVector(10, 0, -40), C3DVector(), C3DVector(0, 0, -1), 90, 80 - 20, 60},
      {"narrower", C3DVector(10, 5, 40), C3DVector(), C3DVector(0, 0, 1), 60, 80 + f60 / 4,
       60 + f60 / 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    authoring::CWorldFileHost host(320, 240, 32);
    host.files["Db\\marker.db"] =
        authoring::WriteDbFile(authoring::BuildPlaceScene(Marker(c.cube)));
    const PlaceView view{c.eye, authoring::PlaceViewLooking(c.look),
                         static_cast<float>(c.degrees * M_PI / 180)};
    std::vector<SpritePicture> pictures;
    std::string error;
    ASSERT_TRUE(
        authoring::RenderPlaceViews(host, "Db\\marker.db", {view}, 0xFF000000, pictures, &error))
        << error;
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(pictures[0].width, 160);
    ASSERT_EQ(pictures[0].height, 120);
    double column = 0, row = 0;
    ASSERT_TRUE(RedCentre(pictures[0], column, row));
    EXPECT_NEAR(column, c.column, 1.5);
    EXPECT_NEAR(row, c.row, 1.5);
  }
}

// ---- the demo's rooms ----

using desctest::Field;
using desctest::Text;

C3DVector Vector(const authoring::DescValue& table, const char* key) {
  const authoring::DescValue* v = Field(table, key);
  if (!v || v->items.size() != 3) return C3DVector();
  return C3DVector(float(v->items[0].number), float(v->items[1].number), float(v->items[2].number));
}

// A scene of the level: its fixed view's picture and its zones' rectangles.
struct Room {
  std::string picture;
  std::vector<std::pair<std::string, std::vector<double>>> zones;
};

Room LevelRoom(const authoring::DemoPlan& plan, const std::string& scene) {
  Room room;
  const authoring::DemoFile* level = authoring::FindDemoFile(plan, "Lvl\\Demo.lvl");
  if (!level) return room;
  for (const authoring::DescValue& decor : Field(*level->recipe, "decors")->items)
    for (const authoring::DescValue& s : Field(decor, "scenes")->items) {
      if (Text(s, "name") != scene) continue;
      for (const authoring::DescValue& item : Field(s, "items")->items) {
        if (Text(item, "kind") == "fixed view") room.picture = Text(item, "picture");
        if (Text(item, "kind") != "zone") continue;
        std::vector<double> rect;
        for (const authoring::DescValue& v : Field(item, "rect")->items) rect.push_back(v.number);
        room.zones.push_back({Text(item, "name"), rect});
      }
    }
  return room;
}

// Every zone of the five rooms has things drawn for it (the scene's shapes whose names begin
// with the zone's), and each of them, its bounds whole, shows inside the zone's rectangle in the
// room's picture: 640 x 480 pixels seen from the view's eye along its look, its `fov` degrees
// across.
TEST(RenderedView, TheDemosClickedThingsStandInsideTheirZones) {
  authoring::DemoPlan plan;
  std::string error;
  ASSERT_TRUE(authoring::LoadDemoPlan(authoring::DemoSourceFolder(), plan, &error)) << error;
  for (const char* scene : {"Salle", "Entree", "Cave", "Radio", "Escalier"}) {
    SCOPED_TRACE(scene);
    const Room room = LevelRoom(plan, scene);
    const authoring::DemoFile* view = authoring::FindDemoFile(plan, room.picture);
    ASSERT_NE(view, nullptr) << room.picture;
    ASSERT_EQ(view->kind, "rendered view");
    const C3DVector eye = Vector(*view->recipe, "eye");
    const C3DVector forward = NormalizeVector(Vector(*view->recipe, "look"));
    const C3DVector right = NormalizeVector(CrossProduct(C3DVector(0, 1, 0), forward));
    const C3DVector down = CrossProduct(forward, right);
    const double f = 320.0 / std::tan(Field(*view->recipe, "fov")->number * M_PI / 360);
    const authoring::DemoFile* dbFile = authoring::FindDemoFile(plan, Text(*view->recipe, "scene"));
    ASSERT_NE(dbFile, nullptr);
    std::string bytes;
    ASSERT_TRUE(authoring::BuildDemoFile(plan, *dbFile, bytes, &error)) << error;
    DbScene db;
    std::istringstream in(bytes);
    db.Load(in);
    ASSERT_FALSE(room.zones.empty());
    for (const auto& [zone, rect] : room.zones) {
      SCOPED_TRACE(zone);
      int things = 0;
      for (const auto& [name, mesh] : db.meshes) {
        if (name.compare(0, zone.size(), zone) != 0) continue;
        ++things;
        const COrientedBox& b = mesh.bounds;
        for (int corner = 0; corner < 8; ++corner) {
          const C3DVector p =
              b.centre - eye +
              C3DVector((corner & 1 ? 1 : -1) * b.extent[0], (corner & 2 ? 1 : -1) * b.extent[1],
                        (corner & 4 ? 1 : -1) * b.extent[2]);
          const double depth = C3DVector::Dot(p, forward);
          ASSERT_GT(depth, 1.0) << name;
          const double column = 320 + f * C3DVector::Dot(p, right) / depth;
          const double row = 240 + f * C3DVector::Dot(p, down) / depth;
          EXPECT_GE(column, rect[0]) << name;
          EXPECT_LE(column, rect[2]) << name;
          EXPECT_GE(row, rect[1]) << name;
          EXPECT_LE(row, rect[3]) << name;
        }
      }
      EXPECT_GT(things, 0);
    }
  }
}

}  // namespace
