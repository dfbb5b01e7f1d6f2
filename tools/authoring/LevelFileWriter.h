// Writes level files: levels of decors of scenes of items, the item payloads (the five engine
// classes and the text items) and the ambience blocks. Payload sizes and counts are computed;
// each can be given instead, and the bytes cut, to write damaged files on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace authoring {

struct AmbientSoundContent {
  std::string name;
  int32_t volume = 100;
  int32_t panning = 0;
  int32_t pitch = 0;
  int32_t chance = 100;
  int32_t period = 0;
};

struct ZoneContent {
  std::string name;
  float corners[4][3] = {};
  std::string level;
  std::string decor;
  std::string scene;
  uint8_t viewFlag = 0;  // not 0: the view and the video are written
  std::string view;
  std::string video;
};

// A zone whose corners run left-top, right-top, right-bottom, left-bottom in the plane at depth z:
// screen pixels over a fixed view (z 0), or a quadrilateral facing a panorama's camera.
ZoneContent RectangleZone(const std::string& name, float left, float top, float right, float bottom,
                          float z = 0.0f);

// The game screen a panorama zone's rectangle is given on.
constexpr int kPanoramaScreenWidth = 640, kPanoramaScreenHeight = 480;

// A panorama's zone seen at a rectangle of screen pixels (left, top, right, bottom) of the
// 640 x 480 game screen while the panorama camera is as a panorama item starts it, unturned:
// its corners lie on the view rays through the rectangle's corners, at one depth in front of the
// camera, so that the ray of every pixel inside the rectangle meets it.
ZoneContent PanoramaRectangleZone(const std::string& name, float left, float top, float right,
                                  float bottom);

struct SpwSoundSetContent {
  int32_t volume = 100;
  int32_t pitch = 0;
  int32_t chance = 100;
  float minDistance = 100.0f;
  float maxDistance = 1000.0f;
  int32_t period = 0;
  std::vector<std::string> names;
};

struct SpwTicContent {
  std::string name;
  int32_t percent = 0;
  int32_t delay = 0;
};

struct SpwAnimationContent {
  std::string name;
  bool idle = false;
  bool start = false;
  bool loop = true;
  bool end = false;
  int32_t startFirst = 0, startLast = 0;
  int32_t loopFirst = 0, loopLast = 0;
  int32_t loopCount = -1;
  int32_t endFirst = 0, endLast = 0;
  bool notifyStart = false;
  bool notifyLoop = false;
  bool notifyEnd = false;
  SpwSoundSetContent sounds;
  std::vector<SpwTicContent> tics;
};

struct SpwContent {
  std::string name;
  std::string spriteFile;
  bool interactive = false;
  int32_t behaviour = 0;
  std::vector<SpwAnimationContent> animations;
  std::string defaultAnimation;
};

// A text item: positions and sizes in screen fractions (a size below 0: the natural one).
struct TextContent {
  std::string name;
  std::string text;
  int32_t font = 0;
  uint32_t color = 0xFFFFFFFF;
  float x = 0, y = 0, width = -1, height = -1;
  int32_t horizontal = 0, vertical = 0;
};

// A link-text item: the text with its link markup ("@12[...]", "_12[...]").
struct LinkTextContent {
  std::string name;
  std::string text;
  int32_t font = 0;
  float x = 0, y = 0, width = 0.5f, height = 0.1f;
  uint32_t textColor = 0xFFFFFFFF, linkColor = 0xFF00FF00, overColor = 0xFF63CCDF;
  uint32_t secondLinkColor = 0xFF008000;
  bool memoSelection = false;
};

struct ItemContent {
  std::string name;
  std::string loaderClass;
  std::string payload;
  std::optional<int32_t> payloadSize;  // written in place of the payload's byte count

  static ItemContent Warp(const std::string& name, const std::string& panoramaFile);
  static ItemContent FixedView(const std::string& name, const std::string& picture,
                               const std::string& third = "");
  // orientation x, y, z, w; position x, y, z.
  static ItemContent View(const std::string& name, const float orientation[4],
                          const float position[3], float fov);
  static ItemContent Zone(const ZoneContent& zone);
  static ItemContent Spw(const SpwContent& sprite);
  static ItemContent Text(const TextContent& text);
  static ItemContent LinkText(const LinkTextContent& text);
};

struct SceneContent {
  int32_t kind = 0;  // 0 panorama, 2 sprites; 1 has no ambience block
  std::string name;
  std::string script;
  float volume = 100.0f;
  std::vector<ItemContent> items;
  std::vector<AmbientSoundContent> ambience;
  std::optional<int32_t> itemCount;
};

struct DecorContent {
  std::string name;
  std::vector<SceneContent> scenes;
  std::vector<AmbientSoundContent> ambience;
  std::string dbName;  // the decor's ".db" file, without folder and extension
  std::optional<int32_t> sceneCount;
};

struct LevelContent {
  std::string name;
  std::vector<DecorContent> decors;
  std::optional<int32_t> decorCount;
};

std::string WriteLevelFile(const LevelContent& level);
std::string WriteAmbienceBlock(const std::vector<AmbientSoundContent>& sounds);

// A small level with one item of each of the five classes, views, zones and ambiences.
LevelContent SampleLevel();

}  // namespace authoring
