// Places for panoramas and fixed views: ".db" scenes made of simple shapes (boxes, cylinders of
// quads, flat planes, a sky box seen from inside), their textures drawn by pattern, and views of
// such a scene (a panorama's six faces among them) drawn by the 3D world's software path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/SpriteWriter.h"
#include "authoring/WorldScene.h"
#include "render3d/DbScene.h"
#include "render3d/Quaternion.h"

namespace authoring {

// World y points down: a floor lies at a larger y than what stands on it.
struct PlaceShape {
  enum class Kind { Box, Cylinder, Plane };
  Kind kind = Kind::Box;
  std::string name;
  std::string material;
  Vorngen::C3DVector at;    // the centre (a plane's centre; a cylinder's axis midpoint)
  Vorngen::C3DVector size;  // box: x, y, z; plane: x and z; cylinder: radius, height, top radius
  enum class Axis { Vertical, Across, Along };
  Axis axis = Axis::Vertical;  // a cylinder's axis before the turn: y, x or z
  float turn = 0.0f;           // degrees about the vertical, from x towards z
  int sides = 12;              // a cylinder's wall quads
  bool caps = true;            // a cylinder's end discs
  bool inside = false;         // faces turned inwards (a room, a sky box)
  float tile = 0.0f;           // world units a texture repeat covers; 0 stretches it over each face
};

struct PlaceMaterial {
  std::string name;
  std::string texture;             // the texture's name in the "tga" folder, or empty
  uint32_t color = 0xFFFFFFFF;    // diffuse
  uint32_t ambient = 0xFFFFFFFF;   // share of the lights' ambient taken
  uint32_t emissive = 0xFF000000;  // light of its own (a sky, a lamp)
  float transparency = 0.0f;       // above 0: drawn translucent
};

struct PlaceLight {
  enum class Kind { Ambient, Directional, Point };
  Kind kind = Kind::Ambient;   // ambient: lights every face alike, by its material's ambient
  Vorngen::C3DVector at;       // a point light's position
  Vorngen::C3DVector towards;  // a directional light: the way from the surfaces to the light
  uint32_t color = 0xFFFFFFFF;
  float intensity = 1.0f;
};

struct PlaceDescription {
  std::vector<PlaceMaterial> materials;
  std::vector<PlaceShape> shapes;
  std::vector<PlaceLight> lights;
};

// The scene: one mesh and one root node per shape (positions in world space), each material,
// each light.
Vorngen::DbScene BuildPlaceScene(const PlaceDescription& place);

// A texture pattern, width x height ARGB pixels, the same for the same fields.
struct TexturePattern {
  enum class Kind { Noise, Gradient, Planks, Stones };
  Kind kind = Kind::Noise;
  int width = 64, height = 64;
  uint32_t color = 0xFF808080;  // the base colour (a gradient's top)
  uint32_t second = 0xFF404040;  // a gradient's bottom; joints of planks and stones
  int grain = 24;                // noise added to each channel, 0 to 255
  int count = 4;                 // planks across; rows of stones
  int seed = 1;
  float stars = 0.0f;  // share of pixels lit as white dots
};
SpritePicture DrawTexturePattern(const TexturePattern& pattern);

// A view of a place: from `eye`, its picture's x, y and depth along the orientation's x, y and z
// axes, `fov` radians across.
struct PlaceView {
  Vorngen::C3DVector eye;
  Vorngen::CQuaternion orientation;
  float fov = 1.5707963f;
};

// The orientation looking along `look` with the picture's rows going down the world's y.
Vorngen::CQuaternion PlaceViewLooking(const Vorngen::C3DVector& look);

// The views of the scene the host serves under `sceneName` (its textures from "tga\" + name),
// each drawn on the software path at the host's game size and averaged down to half of it
// (host.width / 2 x host.height / 2 ARGB pixels, square). Nothing nearer to the eye than 1 unit
// (the cameras' near plane) shows. False with the engine's reason when the scene is refused.
bool RenderPlaceViews(CWorldFileHost& host, const std::string& sceneName,
                      const std::vector<PlaceView>& views, uint32_t background,
                      std::vector<SpritePicture>& pictures, std::string* error);

// The six views of a panorama's cube faces seen from `centre`, in cube face order: 90 degrees
// across, turned as the panorama's faces are.
std::vector<PlaceView> PanoramaFaceViews(const Vorngen::C3DVector& centre);

// The six cube faces of a panorama seen from `centre` (the views above), side x side pixels
// each: the host's game size must be 2 side x 2 side.
bool RenderPanoramaFaces(CWorldFileHost& host, const std::string& sceneName,
                         const Vorngen::C3DVector& centre, uint32_t background,
                         SpritePicture faces[6], std::string* error);

}  // namespace authoring
