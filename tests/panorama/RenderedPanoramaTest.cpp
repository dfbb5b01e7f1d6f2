// Panoramas drawn by the 3D world from a place scene: the six faces join as the panorama's cube
// shows them, the same scene gives the same pixels, lights fall on the faces turned towards
// them, and the demo's clicked things stand in their zones of the starting view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "DescFields.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/DbFileWriter.h"
#include "authoring/DemoRecipes.h"
#include "authoring/PlaceScene.h"
#include "authoring/TgaWriter.h"
#include "panorama/CubeFaceSet.h"
#include "render3d/Camera.h"
#include "render3d/DbScene.h"

namespace {

using namespace Vorngen;
using authoring::PlaceDescription;
using authoring::PlaceLight;
using authoring::PlaceShape;
using authoring::SpritePicture;
using authoring::TexturePattern;

constexpr int kSide = 96;

std::string Tga(const TexturePattern& pattern) {
  const SpritePicture p = authoring::DrawTexturePattern(pattern);
  authoring::TgaFixture t;
  t.width = uint16_t(p.width);
  t.height = uint16_t(p.height);
  t.pixelDepth = 24;
  t.pixels = p.pixels;
  return authoring::BuildTga(t);
}

PlaceShape Shape(PlaceShape::Kind kind, const char* name, const char* material, C3DVector at,
                 C3DVector size) {
  PlaceShape s;
  s.kind = kind;
  s.name = name;
  s.material = material;
  s.at = at;
  s.size = size;
  return s;
}

// A room seen from inside: walls and a floor shaded by gradients, a column and a box standing
// off the centre, lit, so that every face shows edges and shading. Smooth textures: sharp
// joints would show the rasteriser's texel rounding more than the faces' placement.
PlaceDescription Room() {
  PlaceDescription d;
  d.materials.push_back({"walls", "walls.tga", 0xFFFFFFFF, 0xFFFFFFFF, 0xFF101010, 0.0f});
  d.materials.push_back({"floor", "floor.tga", 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0.0f});
  d.materials.push_back({"paint", "", 0xFFC04020, 0xFFFFFFFF, 0xFF000000, 0.0f});
  PlaceShape walls =
      Shape(PlaceShape::Kind::Box, "Walls", "walls", C3DVector(5, 0, -3), C3DVector(60, 40, 50));
  walls.inside = true;
  walls.tile = 40;
  d.shapes.push_back(walls);
  PlaceShape floor =
      Shape(PlaceShape::Kind::Plane, "Floor", "floor", C3DVector(5, 16, -3), C3DVector(60, 0, 50));
  floor.tile = 30;
  d.shapes.push_back(floor);
  d.shapes.push_back(Shape(PlaceShape::Kind::Cylinder, "Column", "walls", C3DVector(-9, 0, 12),
                           C3DVector(3, 32, 3)));
  d.shapes.push_back(
      Shape(PlaceShape::Kind::Box, "Crate", "paint", C3DVector(10, 10, 8), C3DVector(6, 12, 6)));
  PlaceLight ambient;
  ambient.color = 0xFF404040;
  PlaceLight sun;
  sun.kind = PlaceLight::Kind::Directional;
  sun.towards = C3DVector(0.3f, -1.0f, 0.5f);
  sun.color = 0xFFC0C0B0;
  PlaceLight lamp;
  lamp.kind = PlaceLight::Kind::Point;
  lamp.at = C3DVector(-10, -10, -10);
  lamp.color = 0xFF806040;
  d.lights = {ambient, sun, lamp};
  return d;
}

// The room's scene and textures in the host's files.
void AddRoom(authoring::CWorldFileHost& host, const PlaceDescription& place) {
  host.files["Db\\room.db"] = authoring::WriteDbFile(authoring::BuildPlaceScene(place));
  TexturePattern walls;
  walls.kind = TexturePattern::Kind::Gradient;
  walls.width = walls.height = 32;
  walls.color = 0xFFE0F0FF;
  walls.second = 0xFF203040;
  walls.grain = 0;
  host.files["tga\\walls.tga"] = Tga(walls);
  TexturePattern floor;
  floor.kind = TexturePattern::Kind::Gradient;
  floor.width = floor.height = 32;
  floor.color = 0xFFC09040;
  floor.second = 0xFF402008;
  floor.grain = 0;
  host.files["tga\\floor.tga"] = Tga(floor);
}

bool Render(authoring::CWorldFileHost& host, SpritePicture faces[6], const C3DVector& centre) {
  std::string error;
  const bool drawn =
      authoring::RenderPanoramaFaces(host, "Db\\room.db", centre, 0xFF000000, faces, &error);
  EXPECT_TRUE(drawn) << error;
  return drawn;
}

int Channel(uint32_t c, int shift) { return int((c >> shift) & 0xFF); }

// The face and pixel a direction falls on, by the panorama's face cameras of exactly a quarter
// turn; false when none holds it.
bool FacePixel(CubeFaceSet& cube, const C3DVector& direction, int& face, int& x, int& y) {
  for (int k = 0; k < CubeFaceSet::kFaces; ++k) {
    const C3DVector q = cube.SelectFace(k).Frame().WorldToLocal(direction);
    if (q.z <= 0.0f) continue;
    const float u = q.x / q.z, v = q.y / q.z;
    if (std::fabs(u) > 1.0f || std::fabs(v) > 1.0f) continue;
    face = k;
    x = std::min(kSide - 1, int((u + 1.0f) * 0.5f * kSide));
    y = std::min(kSide - 1, int((v + 1.0f) * 0.5f * kSide));
    return true;
  }
  return false;
}

// Along every edge of every face, the pixel just inside and the one of the neighbouring face just
// across: the mean difference of their channels on the worst edge, and the mean difference
// between each edge pixel and its neighbour one step inside the same face (how much the picture
// changes in a pixel).
void SeamDifferences(const SpritePicture faces[6], double& across, double& within) {
  CubeFaceSet cube(kSide);
  double sumWithin = 0;
  int count = 0;
  across = 0;
  for (int k = 0; k < CubeFaceSet::kFaces; ++k)
    for (int edge = 0; edge < 4; ++edge) {
      double sumAcross = 0;
      for (int i = 0; i < kSide; ++i) {
        // The edge pixel, the one inside it, and a point half a pixel beyond the edge.
        int x = i, y = i, ix = i, iy = i;
        float bx = i + 0.5f, by = i + 0.5f;
        if (edge == 0) y = 0, iy = 1, by = -0.5f;
        if (edge == 1) y = kSide - 1, iy = kSide - 2, by = kSide + 0.5f;
        if (edge == 2) x = 0, ix = 1, bx = -0.5f;
        if (edge == 3) x = kSide - 1, ix = kSide - 2, bx = kSide + 0.5f;
        const C3DVector local(bx / (0.5f * kSide) - 1.0f, by / (0.5f * kSide) - 1.0f, 1.0f);
        const C3DVector beyond = cube.SelectFace(k).Frame().LocalToWorld(local);
        int face, fx, fy;
        ASSERT_TRUE(FacePixel(cube, beyond, face, fx, fy));
        ASSERT_NE(face, k);
        const uint32_t here = faces[k].pixels[size_t(y) * kSide + size_t(x)];
        const uint32_t inside = faces[k].pixels[size_t(iy) * kSide + size_t(ix)];
        const uint32_t there = faces[face].pixels[size_t(fy) * kSide + size_t(fx)];
        for (int shift : {0, 8, 16}) {
          sumAcross += std::abs(Channel(here, shift) - Channel(there, shift));
          sumWithin += std::abs(Channel(here, shift) - Channel(inside, shift));
        }
        count += 3;
      }
      across = std::max(across, sumAcross / (3 * kSide));
    }
  within = sumWithin / count;
}

// The faces meet as the panorama's cube puts them: across each of the twelve edges the picture
// goes on as it does from one pixel to the next within a face. A face turned, mirrored or of
// another angle breaks the edges it touches.
TEST(RenderedPanorama, TheSixFacesJoinAlongTheCubesEdges) {
  const PlaceDescription room = Room();
  for (const C3DVector& centre : {C3DVector(0, 0, 0), C3DVector(4, -3, 2)}) {
    SCOPED_TRACE(::testing::Message()
                 << "centre " << centre.x << " " << centre.y << " " << centre.z);
    authoring::CWorldFileHost host(2 * kSide, 2 * kSide, 32);
    AddRoom(host, room);
    SpritePicture faces[6];
    ASSERT_TRUE(Render(host, faces, centre));
    double across = 0, within = 0;
    SeamDifferences(faces, across, within);
    EXPECT_LT(across, within * 2 + 4) << "worst edge " << across << ", within " << within;

    // The same faces with one of them given a quarter turn no longer join.
    SpritePicture turned[6];
    for (int k = 0; k < 6; ++k) turned[k] = faces[k];
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        turned[2].pixels[size_t(y) * kSide + size_t(x)] =
            faces[2].pixels[size_t(x) * kSide + size_t(kSide - 1 - y)];
    double turnedAcross = 0, turnedWithin = 0;
    SeamDifferences(turned, turnedAcross, turnedWithin);
    EXPECT_GT(turnedAcross, across * 4 + 10) << "worst edge " << turnedAcross << " / " << across;
  }
}

// The recipe draws the same pixels for the same scene, and its file is the same bytes; another
// viewpoint draws others.
TEST(RenderedPanorama, TheSameSceneGivesTheSamePixels) {
  const PlaceDescription room = Room();
  SpritePicture first[6], second[6], moved[6];
  authoring::CWorldFileHost a(2 * kSide, 2 * kSide, 32), b(2 * kSide, 2 * kSide, 32),
      c(2 * kSide, 2 * kSide, 32);
  for (authoring::CWorldFileHost* host : {&a, &b, &c}) AddRoom(*host, room);
  ASSERT_TRUE(Render(a, first, C3DVector()));
  ASSERT_TRUE(Render(b, second, C3DVector()));
  ASSERT_TRUE(Render(c, moved, C3DVector(3, 0, 0)));
  int differing = 0;
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(first[k].pixels, second[k].pixels) << "face " << k;
    differing += first[k].pixels != moved[k].pixels;
  }
  EXPECT_GT(differing, 3);

  authoring::DemoPlan plan;
  std::string error;
  ASSERT_TRUE(authoring::LoadDemoPlan(authoring::DemoSourceFolder(), plan, &error)) << error;
  const authoring::DemoFile* file = authoring::FindDemoFile(plan, "Pan\\quai.jp6");
  ASSERT_NE(file, nullptr);
  std::string once, again;
  ASSERT_TRUE(authoring::BuildDemoFile(plan, *file, once, &error)) << error;
  ASSERT_TRUE(authoring::BuildDemoFile(plan, *file, again, &error)) << error;
  EXPECT_EQ(once, again);
}

// A directional light brightens the faces turned towards it, whichever way it comes from; an
// ambient light alone lights every face alike.
TEST(RenderedPanorama, LightsFallOnTheFacesTurnedTowardsThem) {
  struct Case {
    const char* name;
    PlaceLight::Kind kind;
    C3DVector towards;
    int brighter;  // the face looking at the lit side: 3 down at the floor, 2 up at the ceiling
  };
  const Case cases[] = {
      {"from above", PlaceLight::Kind::Directional, C3DVector(0, -1, 0), 3},
      {"from below", PlaceLight::Kind::Directional, C3DVector(0, 1, 0), 2},
      {"ambient", PlaceLight::Kind::Ambient, C3DVector(), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceDescription d;
    d.materials.push_back({"white", "white.tga", 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0.0f});
    PlaceShape box =
        Shape(PlaceShape::Kind::Box, "Box", "white", C3DVector(0, 0, 0), C3DVector(40, 40, 40));
    box.inside = true;
    d.shapes.push_back(box);
    PlaceLight light;
    light.kind = c.kind;
    light.towards = c.towards;
    light.color = 0xFFC0C0C0;
    d.lights.push_back(light);
    authoring::CWorldFileHost host(2 * kSide, 2 * kSide, 32);
    host.files["Db\\room.db"] = authoring::WriteDbFile(authoring::BuildPlaceScene(d));
    TexturePattern white;
    white.color = 0xFFFFFFFF;
    white.grain = 0;
    host.files["tga\\white.tga"] = Tga(white);
    SpritePicture faces[6];
    ASSERT_TRUE(Render(host, faces, C3DVector()));
    auto mean = [&](int k) {
      double sum = 0;
      for (uint32_t p : faces[k].pixels) sum += Channel(p, 8);
      return sum / double(faces[k].pixels.size());
    };
    const double down = mean(3), up = mean(2);
    if (c.brighter == 3) {
      EXPECT_GT(down, up + 60) << down << " " << up;
    } else if (c.brighter == 2) {
      EXPECT_GT(up, down + 60) << up << " " << down;
    } else {
      EXPECT_NEAR(up, down, 2.0);
      EXPECT_GT(up, 100.0);
    }
  }
}

// ---- the demo's panoramas ----

using desctest::Field;
using desctest::Text;

// The zone's rectangle in the level's description: its scene's items, by name.
bool ZoneRect(const authoring::DemoPlan& plan, const std::string& scene, const std::string& zone,
              double rect[4]) {
  const authoring::DemoFile* level = authoring::FindDemoFile(plan, "Lvl\\Demo.lvl");
  if (!level) return false;
  for (const authoring::DescValue& decor : Field(*level->recipe, "decors")->items)
    for (const authoring::DescValue& s : Field(decor, "scenes")->items) {
      if (Text(s, "name") != scene) continue;
      for (const authoring::DescValue& item : Field(s, "items")->items) {
        if (Text(item, "kind") != "zone" || Text(item, "name") != zone) continue;
        const authoring::DescValue* r = Field(item, "rect");
        for (int i = 0; i < 4; ++i) rect[i] = r->items[size_t(i)].number;
        return true;
      }
    }
  return false;
}

// What the player clicks in the demo's two panoramas stands in its zone of the scene's starting
// view: the panorama item's 76-degree view of 640 x 480 pixels, looking along +z from the
// panorama's centre. The quay's edge runs along the bottom strip.
TEST(RenderedPanorama, TheDemosClickedThingsStandInTheirZonesOfTheStartingView) {
  authoring::DemoPlan plan;
  std::string error;
  ASSERT_TRUE(authoring::LoadDemoPlan(authoring::DemoSourceFolder(), plan, &error)) << error;
  struct Case {
    const char* scene;
    const char* zone;
    const char* panorama;
    const char* mesh;
    C3DVector offset;  // from the mesh's bounds centre, in shares of its half extents
  };
  const Case cases[] = {
      {"Lanterne", "Corne", "Pan\\lanterne.jp6", "Corne", C3DVector(0, 0, -1)},
      {"Lanterne", "BoitierDeCommande", "Pan\\lanterne.jp6", "Boitier", C3DVector(0, 0, -1)},
      {"Lanterne", "LongueVue", "Pan\\lanterne.jp6", "LongueVue", C3DVector()},
      {"Quai", "Distributeur", "Pan\\quai.jp6", "DistributeurClavier", C3DVector(0, 0, -1)},
      {"Quai", "Retour", "Pan\\quai.jp6", "Quai", C3DVector(0, -1, 1)},  // its front top edge
  };
  CCamera camera;
  camera.SetCenter(C2DVector(320, 240));
  camera.SetViewport(CIntRect(0, 0, 639, 479));
  camera.SetFov(76.0f * 3.1415927f / 180.0f, 640, 480, 640, 480);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.zone);
    double rect[4];
    ASSERT_TRUE(ZoneRect(plan, c.scene, c.zone, rect));
    const authoring::DemoFile* panorama = authoring::FindDemoFile(plan, c.panorama);
    ASSERT_NE(panorama, nullptr);
    ASSERT_EQ(panorama->kind, "rendered panorama");
    const std::string sceneName = Text(*panorama->recipe, "scene");
    const authoring::DescValue* centreField = Field(*panorama->recipe, "centre");
    ASSERT_NE(centreField, nullptr);
    const C3DVector centre(float(centreField->items[0].number), float(centreField->items[1].number),
                           float(centreField->items[2].number));
    const authoring::DemoFile* dbFile = authoring::FindDemoFile(plan, sceneName);
    ASSERT_NE(dbFile, nullptr);
    std::string bytes;
    ASSERT_TRUE(authoring::BuildDemoFile(plan, *dbFile, bytes, &error)) << error;
    DbScene db;
    std::istringstream in(bytes);
    db.Load(in);
    auto mesh = db.meshes.find(c.mesh);
    ASSERT_NE(mesh, db.meshes.end());
    const COrientedBox& b = mesh->second.bounds;
    const C3DVector p =
        b.centre +
        C3DVector(c.offset.x * b.extent[0], c.offset.y * b.extent[1], c.offset.z * b.extent[2]) -
        centre;
    ASSERT_GT(p.z, 0.0f);
    const C3DVector s = camera.ProjectPoint(p);
    EXPECT_GE(s.x, rect[0]);
    EXPECT_LT(s.x, rect[2]);
    EXPECT_GE(s.y, rect[1]);
    EXPECT_LT(s.y, rect[3]);
  }
}

}  // namespace
