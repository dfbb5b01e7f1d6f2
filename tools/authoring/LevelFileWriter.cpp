// Level file writer.
#include "authoring/LevelFileWriter.h"

#include <cstring>

#include "panorama/WarpItem.h"
#include "render3d/Camera.h"

namespace authoring {

namespace {
// Copies the value's bytes in the host's own order, with no swapping and no alignment padding.
void Int32(std::string& out, int32_t v) {
  char b[4];
  std::memcpy(b, &v, 4);
  out.append(b, 4);
}

void Float(std::string& out, float v) {
  char b[4];
  std::memcpy(b, &v, 4);
  out.append(b, 4);
}

void Byte(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }

void Flag(std::string& out, bool v) { Byte(out, v ? 1 : 0); }

// A byte count, then the characters without a terminator: "Porte" becomes the count 5 and five
// letters, nine bytes in all. An empty string is still four zero bytes.
void String(std::string& out, const std::string& s) {
  Int32(out, static_cast<int32_t>(s.size()));
  out += s;
}

// Replaces the written number only. With a sceneCount of 5 and two scenes, the file says 5 and is
// followed by the two scenes that exist.
int32_t CountOf(const std::optional<int32_t>& given, size_t actual) {
  return given ? *given : static_cast<int32_t>(actual);
}

// The payload is already serialised when it gets here, so its size can go in front of it. The
// factories below put the item's name at the head of the payload as well, so a normal item carries
// it twice.
void Item(std::string& out, const ItemContent& item) {
  String(out, item.name);
  String(out, item.loaderClass);
  Int32(out, CountOf(item.payloadSize, item.payload.size()));
  out += item.payload;
}

// The fields have no tags, so their order is the format: a field moved or added here shifts the
// whole rest of the level.
void Scene(std::string& out, const SceneContent& scene) {
  Int32(out, scene.kind);
  String(out, scene.name);
  String(out, scene.script);
  Float(out, scene.volume);
  Int32(out, CountOf(scene.itemCount, scene.items.size()));
  for (const ItemContent& item : scene.items) Item(out, item);
  // A scene of kind 1 ends right after its items, without even a zero count, and any ambience set
  // on it is dropped. Every other kind writes the block, four zero bytes when it has no sounds.
  if (scene.kind != 1) out += WriteAmbienceBlock(scene.ambience);
}

// The decor's own ambience and its db name follow the scenes, so they can only be found by reading
// past each scene first.
void Decor(std::string& out, const DecorContent& decor) {
  String(out, decor.name);
  Int32(out, CountOf(decor.sceneCount, decor.scenes.size()));
  for (const SceneContent& scene : decor.scenes) Scene(out, scene);
  out += WriteAmbienceBlock(decor.ambience);
  String(out, decor.dbName);
}
}  // namespace

// The sound count is taken from the list and can't be overridden as the other counts can. One
// sound with a one-letter name takes 4 + 5 + 20 = 29 bytes: the count, the name and five integers.
std::string WriteAmbienceBlock(const std::vector<AmbientSoundContent>& sounds) {
  std::string out;
  Int32(out, static_cast<int32_t>(sounds.size()));
  for (const AmbientSoundContent& s : sounds) {
    String(out, s.name);
    Int32(out, s.volume);
    Int32(out, s.panning);
    Int32(out, s.pitch);
    Int32(out, s.chance);
    Int32(out, s.period);
  }
  return out;
}

// Nested depth first with no header or end mark: the file starts directly with the level's name
// and ends with the last decor's db name.
std::string WriteLevelFile(const LevelContent& level) {
  std::string out;
  String(out, level.name);
  Int32(out, CountOf(level.decorCount, level.decors.size()));
  for (const DecorContent& decor : level.decors) Decor(out, decor);
  return out;
}

ZoneContent RectangleZone(const std::string& name, float left, float top, float right, float bottom,
                          float z) {
  ZoneContent zone;
  zone.name = name;
  // The corners go round the edge, not row by row, so that consecutive ones share a side. The
  // block copy below relies on this array having the same type and shape as the zone's.
  const float corners[4][3] = {
      {left, top, z}, {right, top, z}, {right, bottom, z}, {left, bottom, z}};
  std::memcpy(zone.corners, corners, sizeof zone.corners);
  return zone;
}

ZoneContent PanoramaRectangleZone(const std::string& name, float left, float top, float right,
                                  float bottom) {
  // Well within the segment a panorama's zone test casts from the camera.
  constexpr float kDepth = 100.0f;
  Vorngen::CCamera camera;
  // The camera has to be set up before anything is unprojected. Using the warp item's own setup
  // and start values keeps these zones in line with the item if those values change.
  Vorngen::CWarpItem::SetUpCamera(camera, kPanoramaScreenWidth, kPanoramaScreenHeight,
                                  Vorngen::CWarpItem::kStartCentre,
                                  Vorngen::CWarpItem::kStartCentre, Vorngen::CWarpItem::kStartFov);
  ZoneContent zone;
  zone.name = name;
  const float pixels[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  for (int i = 0; i < 4; ++i) {
    // The third component is the reciprocal of the depth, 1 / 100 = 0.01 here, not the depth
    // itself. All four corners share it, which puts the zone in one plane parallel to the screen.
    const Vorngen::C3DVector corner =
        camera.UnprojectPoint(Vorngen::C3DVector(pixels[i][0], pixels[i][1], 1.0f / kDepth));
    zone.corners[i][0] = corner.x;
    zone.corners[i][1] = corner.y;
    zone.corners[i][2] = corner.z;
  }
  return zone;
}

ItemContent ItemContent::Warp(const std::string& name, const std::string& panoramaFile) {
  // The empty payloadSize makes Item() write the real byte count; a caller can still set it on the
  // returned item.
  ItemContent item{name, "CWarpItem", "", std::nullopt};
  String(item.payload, name);
  String(item.payload, panoramaFile);
  return item;
}

ItemContent ItemContent::FixedView(const std::string& name, const std::string& picture,
                                   const std::string& third) {
  ItemContent item{name, "CFixedViewItem", "", std::nullopt};
  String(item.payload, name);
  String(item.payload, picture);
  String(item.payload, third);
  return item;
}

ItemContent ItemContent::View(const std::string& name, const float orientation[4],
                              const float position[3], float fov) {
  ItemContent item{name, "CViewItem", "", std::nullopt};
  // After the name come eight floats, 32 bytes, in a fixed order: orientation, position, field of
  // view.
  String(item.payload, name);
  for (int i = 0; i < 4; ++i) Float(item.payload, orientation[i]);
  for (int i = 0; i < 3; ++i) Float(item.payload, position[i]);
  Float(item.payload, fov);
  return item;
}

ItemContent ItemContent::Zone(const ZoneContent& zone) {
  ItemContent item{zone.name, "CZoneItem", "", std::nullopt};
  std::string& p = item.payload;
  String(p, zone.name);
  for (const auto& corner : zone.corners)
    for (float v : corner) Float(p, v);
  String(p, zone.level);
  String(p, zone.decor);
  String(p, zone.scene);
  Byte(p, zone.viewFlag);
  // With a zero flag the payload stops at the flag byte, and a view or video set on the zone is
  // not written. Any other value writes both strings, even when they are empty.
  if (zone.viewFlag != 0) {
    String(p, zone.view);
    String(p, zone.video);
  }
  return item;
}

ItemContent ItemContent::Spw(const SpwContent& sprite) {
  ItemContent item{sprite.name, "CSpwItem", "", std::nullopt};
  std::string& p = item.payload;
  String(p, sprite.name);
  String(p, sprite.spriteFile);
  // The animation count comes before two fields that belong to the whole sprite; the animations
  // themselves start only after those.
  Int32(p, static_cast<int32_t>(sprite.animations.size()));
  Flag(p, sprite.interactive);
  Int32(p, sprite.behaviour);
  for (const SpwAnimationContent& a : sprite.animations) {
    String(p, a.name);
    Flag(p, a.idle);
    Flag(p, a.start);
    Flag(p, a.loop);
    Flag(p, a.end);
    // The frame ranges run start, loop, end, with the loop count between the loop's range and the
    // end's. All seven are written whichever of the phase flags are set.
    for (int32_t v :
         {a.startFirst, a.startLast, a.loopFirst, a.loopLast, a.loopCount, a.endFirst, a.endLast})
      Int32(p, v);
    Flag(p, a.notifyStart);
    Flag(p, a.notifyLoop);
    Flag(p, a.notifyEnd);
    Int32(p, a.sounds.volume);
    Int32(p, a.sounds.pitch);
    Int32(p, a.sounds.chance);
    Float(p, a.sounds.minDistance);
    Float(p, a.sounds.maxDistance);
    Int32(p, a.sounds.period);
    Int32(p, static_cast<int32_t>(a.sounds.names.size()));
    for (const std::string& name : a.sounds.names) String(p, name);
    Int32(p, static_cast<int32_t>(a.tics.size()));
    for (const SpwTicContent& tic : a.tics) {
      String(p, tic.name);
      Int32(p, tic.percent);
      Int32(p, tic.delay);
    }
  }
  // Comes after the last animation, so its offset depends on every list above it.
  String(p, sprite.defaultAnimation);
  return item;
}

ItemContent ItemContent::Text(const TextContent& text) {
  ItemContent item{text.name, "CTxtItem", "", std::nullopt};
  std::string& p = item.payload;
  String(p, text.name);
  String(p, text.text);
  Int32(p, text.font);
  // The cast keeps the colour's 32 bits; 0xFFFFFFFF is written as four FF bytes.
  Int32(p, static_cast<int32_t>(text.color));
  for (float v : {text.x, text.y, text.width, text.height}) Float(p, v);
  Int32(p, text.horizontal);
  Int32(p, text.vertical);
  return item;
}

ItemContent ItemContent::LinkText(const LinkTextContent& text) {
  ItemContent item{text.name, "CLinkTextItem", "", std::nullopt};
  std::string& p = item.payload;
  String(p, text.name);
  String(p, text.text);
  Int32(p, text.font);
  for (float v : {text.x, text.y, text.width, text.height}) Float(p, v);
  // Unlike Text(), the colours follow the rectangle here, there are four of them, and no alignment
  // values are written.
  for (uint32_t c : {text.textColor, text.linkColor, text.overColor, text.secondLinkColor})
    Int32(p, static_cast<int32_t>(c));
  Flag(p, text.memoSelection);
  return item;
}

LevelContent SampleLevel() {
  // Quaternions as x, y, z, w: north is the identity, and east has sin 45° and cos 45° in y and w,
  // a turn of 90° about the y axis.
  const float north[4] = {0, 0, 0, 1}, east[4] = {0, 0.7071068f, 0, 0.7071068f};
  const float centre[3] = {0, 0, 0};
  ZoneContent door = RectangleZone("Porte", -2, 2, 2, -2, 10);
  door.level = "Phare";
  door.decor = "Cour";
  door.scene = "Warp_2";
  // No depth is given, so the corners lie at z 0 and are screen pixels, as the fixed view scene
  // that holds this zone needs.
  ZoneContent stairs = RectangleZone("Escalier", 100, 100, 300, 400);
  stairs.level = "Phare";
  stairs.decor = "Cour";
  stairs.scene = "Warp_1";
  // Needed for the next two strings to reach the file; the view they name is the "Nord" item of
  // the scene Warp_1.
  stairs.viewFlag = 1;
  stairs.view = "Nord";
  stairs.video = "video\\escalier.hnm";
  SpwContent keeper;
  keeper.name = "Gardien";
  keeper.spriteFile = "spr\\gardien.spw";
  keeper.interactive = true;
  SpwAnimationContent idle;
  idle.name = "Attente";
  idle.idle = true;
  idle.loopFirst = 0;
  idle.loopLast = 11;
  idle.sounds.names = {"snd\\souffle.wav"};
  idle.tics = {{"Bailler", 20, 3000}};
  keeper.animations = {idle};
  keeper.defaultAnimation = "Attente";

  SceneContent square;
  square.kind = 0;
  square.name = "Warp_1";
  square.script = "scp\\cour1.scp";
  square.volume = 80;
  square.items = {ItemContent::Warp("Panorama", "jp6\\cour1.jp6"),
                  ItemContent::View("Nord", north, centre, 1.3264502f),
                  ItemContent::View("Est", east, centre, 1.3264502f), ItemContent::Zone(door),
                  ItemContent::Spw(keeper)};
  // The values are volume, panning, pitch, chance and period, in the order the fields are
  // declared.
  square.ambience = {{"snd\\Mouettes.wav", 70, -20, 0, 30, 5}};
  SceneContent room;
  room.kind = 2;
  room.name = "Salle";
  room.items = {ItemContent::FixedView("Fond", "jpg\\salle.jpg"), ItemContent::Zone(stairs)};
  DecorContent yard;
  yard.name = "Cour";
  yard.scenes = {square, room};
  yard.ambience = {{"snd\\vent.wav", 100, 0, 0, 100, 0}};
  yard.dbName = "cour";
  LevelContent level;
  level.name = "Phare";
  level.decors = {yard};
  return level;
}

}  // namespace authoring
