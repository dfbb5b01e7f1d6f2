// Minimal data root and engine configuration for the engine core.
#include "authoring/CoreRootWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "authoring/DbFileWriter.h"
#include "authoring/InstallListWriter.h"
#include "authoring/Jp6Writer.h"
#include "authoring/JpegWriter.h"
#include "authoring/LevelFileWriter.h"
#include "authoring/OggWriter.h"
#include "authoring/SaveFileWriter.h"
#include "authoring/SpriteWriter.h"
#include "authoring/StringFileWriter.h"
#include "authoring/WavWriter.h"
#include "authoring/WorldScene.h"

namespace authoring {

namespace {
namespace fs = std::filesystem;

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

bool MakeParent(const fs::path& file, std::string* error) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  return !ec || Fail(error, "cannot create " + file.parent_path().string());
}

// Writes a file of the common folders below the root.
bool WriteCommonFile(const fs::path& base, const std::string& name, const std::string& bytes,
                     std::string* error) {
  std::string relative = name;
  for (char& c : relative)
    if (c == '\\') c = '/';
  const fs::path path = base / "CMN" / "CMN" / relative;
  if (!MakeParent(path, error)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  return out || Fail(error, "cannot write " + path.string());
}

// A zone over a screen rectangle of the 640 x 480 game screen, leading to a scene of the decor.
ItemContent DemoZone(const std::string& name, float left, float top, float right, float bottom,
                     const std::string& scene) {
  ZoneContent zone = RectangleZone(name, left, top, right, bottom);
  zone.level = "Demo";
  zone.decor = "Phare";
  zone.scene = scene;
  return ItemContent::Zone(zone);
}

// The game's title over the panorama, centred near the top, in the largest of the game's fonts.
ItemContent DemoTitle() {
  TextContent title;
  title.name = "Titre";
  title.text = "Ombra";
  title.font = 6;
  title.colour = 0xFFF0E0B0;
  title.x = 0.0f, title.y = 0.04f, title.width = 1.0f;
  title.horizontal = 2;
  return ItemContent::Text(title);
}

// A line with a link to card 3 of the documentary database; the scene's script logs its click.
ItemContent DemoLinks() {
  LinkTextContent links;
  links.name = "Journal";
  links.text = "Le gardien a laiss\xE9 une note : @3[le journal du phare].";
  links.x = 0.15f, links.y = 0.78f, links.width = 0.7f, links.height = 0.06f;
  return ItemContent::LinkText(links);
}

// A sprite animation looping over frames first to last without end.
SpwAnimationContent DemoLoop(const std::string& name, int32_t first, int32_t last) {
  SpwAnimationContent a;
  a.name = name;
  a.idle = true;
  a.loopFirst = first;
  a.loopLast = last;
  return a;
}

// A bird: a white V on transparent pixels, its wings up or down.
SpritePicture Bird(bool wingsUp) {
  SpritePicture p;
  p.width = 24;
  p.height = 10;
  p.pixels.assign(static_cast<size_t>(p.width) * p.height, 0);
  for (int x = 0; x < p.width; ++x) {
    const int d = x < p.width / 2 ? p.width / 2 - 1 - x : x - p.width / 2;
    const int y = wingsUp ? 9 - d * 9 / 11 : d * 9 / 11;
    for (int t = 0; t < 2 && y + t < p.height; ++t)
      p.pixels[static_cast<size_t>(y + t) * p.width + x] = 0xFFF8F8F0u;
  }
  return p;
}

// Four frames of the bird flying across every face of the panorama.
std::string DemoBird() {
  SpwFixture f;
  f.frames.resize(4);
  for (int i = 0; i < 4; ++i)
    for (auto& face : f.frames[i].faces) face = {60 + 24 * i, 90 - 6 * (i % 2), Bird(i % 2 == 0)};
  return BuildSpw(f);
}

// Two frames of a lamp, its flame brighter in the second.
std::string DemoLamp() {
  SprFixture f;
  for (uint32_t flame : {0xFFE0A020u, 0xFFFFD040u}) {
    SpritePicture p;
    p.width = p.height = kDemoLampSide;
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, flame);
    f.frames.push_back({p, kDemoLampAt, kDemoLampAt});
  }
  return BuildSpr(f);
}

// A square of that side in one colour, on every face of the panorama at the same place, for
// each of the frames.
std::string FaceSquares(int side, const std::vector<std::pair<int, int>>& places, uint32_t colour) {
  SpwFixture f;
  f.frames.resize(places.size());
  for (size_t i = 0; i < places.size(); ++i)
    for (auto& face : f.frames[i].faces)
      face = {places[i].first, places[i].second, SolidPicture(side, side, colour)};
  return BuildSpw(f);
}

// The bullet's frames, one for each key of its flight, and where its track puts it at each:
// straight ahead of the camera, out to 30 units (the shooter reads a bullet sprite at p as the
// point -p in the camera's axes).
constexpr int kDemoBulletFrames = 8;

std::string DemoBullet() {
  std::vector<std::pair<int, int>> places;
  for (int i = 0; i < kDemoBulletFrames; ++i) places.push_back({124 + i, 124 + i});
  return FaceSquares(8, places, 0xFFF0F0A0u);
}

std::string DemoBulletTrack() {
  Vorngen::DbScene db;
  Vorngen::DbAnimation flight;
  flight.name = "Tir";
  flight.frameCount = kDemoBulletFrames;
  flight.linearPositionKeys = {{0, Vorngen::C3DVector(0.0f, 0.0f, -2.0f)},
                               {kDemoBulletFrames - 1, Vorngen::C3DVector(0.0f, 0.0f, -30.0f)}};
  db.animations[flight.name] = flight;
  return WriteDbFile(db);
}

// Four frames of the explosion, discs growing from orange to red, drawn around their position.
std::string DemoExplosion() {
  SprFixture f;
  for (int i = 0; i < 4; ++i) {
    const int side = 16 + 12 * i, r = side / 2;
    SpritePicture p = SolidPicture(side, side, 0);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        if ((x - r) * (x - r) + (y - r) * (y - r) <= r * r)
          p.pixels[static_cast<size_t>(y) * side + x] =
              0xFF000000u | 0xFF0000u | static_cast<uint32_t>(0xC0 - 0x30 * i) << 8;
    f.frames.push_back({p, -r, -r});
  }
  return BuildSpr(f);
}

// A cursor drawn in characters, top row first: 'X' the outline, '.' the fill, a space
// transparent; its hot spot.
struct CursorGlyph {
  std::vector<std::string> rows;
  int hotX, hotY;
};

// clang-format off
// The pointer, towards the top left.
const CursorGlyph kPointer = {{
    "X          ",
    "XX         ",
    "X.X        ",
    "X..X       ",
    "X...X      ",
    "X....X     ",
    "X.....X    ",
    "X......X   ",
    "X.......X  ",
    "X........X ",
    "X.....XXXXX",
    "X..X..X    ",
    "X.X X..X   ",
    "XX  X..X   ",
    "X    X..X  ",
    "     X..X  ",
    "      XX   "},
    0, 0};

// An arrow towards the top.
const CursorGlyph kUpArrow = {{
    "     X     ",
    "    X.X    ",
    "   X...X   ",
    "  X.....X  ",
    " X.......X ",
    "XXXX...XXXX",
    "   X...X   ",
    "   X...X   ",
    "   X...X   ",
    "   X...X   ",
    "   X...X   ",
    "   XXXXX   "},
    5, 0};

// A hand, its forefinger raised.
const CursorGlyph kHand = {{
    "     XX         ",
    "    X..X        ",
    "    X..X        ",
    "    X..X        ",
    "    X..XXX      ",
    "    X..X..XXX   ",
    "    X..X..X..XX ",
    " XX X..X..X..X.X",
    "X..XX........X.X",
    "X...X..........X",
    " X.............X",
    "  X............X",
    "  X...........X ",
    "   X..........X ",
    "    X........X  ",
    "     X.......X  ",
    "     XXXXXXXXX  "},
    5, 0};
// clang-format on

// A glyph's frame: transposed (rows become columns) when asked, then mirrored left to right
// and top to bottom as asked, its outline black and its fill of that colour.
struct GlyphTurn {
  const CursorGlyph* glyph;
  bool transpose, mirrorX, mirrorY;
};

SprFrameFixture CursorFrame(const GlyphTurn& turn, uint32_t fill) {
  const CursorGlyph& g = *turn.glyph;
  const int rows = static_cast<int>(g.rows.size());
  int columns = 0;
  for (const std::string& row : g.rows) columns = std::max(columns, static_cast<int>(row.size()));
  const int width = turn.transpose ? rows : columns, height = turn.transpose ? columns : rows;
  SprFrameFixture frame{SolidPicture(width, height, 0), 0, 0};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int u = turn.mirrorX ? width - 1 - x : x, v = turn.mirrorY ? height - 1 - y : y;
      const std::string& row = g.rows[static_cast<size_t>(turn.transpose ? u : v)];
      const size_t column = static_cast<size_t>(turn.transpose ? v : u);
      const char c = column < row.size() ? row[column] : ' ';
      if (c == 'X' || c == '.')
        frame.picture.pixels[static_cast<size_t>(y) * width + x] = c == 'X' ? 0xFF000000u : fill;
    }
  int hotX = turn.transpose ? g.hotY : g.hotX, hotY = turn.transpose ? g.hotX : g.hotY;
  if (turn.mirrorX) hotX = width - 1 - hotX;
  if (turn.mirrorY) hotY = height - 1 - hotY;
  frame.dx = -hotX;
  frame.dy = -hotY;
  return frame;
}

constexpr int kDemoSoundRate = 22050;

// Noise smoothed into a rumble (the smaller the smoothing, the lower) under a swell that rises
// and falls a whole number of times, so that the ambience loops without a seam.
struct NoiseRecipe {
  int seconds;
  uint32_t seed;
  double smoothing;
  int swells;
  double level, depth;  // the swell runs from level - depth to level + depth
  double gain;
  float quality;
};

std::string NoiseAmbience(const NoiseRecipe& r) {
  const int frames = r.seconds * kDemoSoundRate;
  std::vector<int16_t> samples(static_cast<size_t>(frames));
  uint32_t seed = r.seed;
  double low = 0.0;
  for (int i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    low += (noise - low) * r.smoothing;
    const double swell = r.level - r.depth * std::cos(2.0 * M_PI * r.swells * i / frames);
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(low * swell * r.gain));
  }
  return BuildOgg(samples, 1, kDemoSoundRate, r.quality);
}

const NoiseRecipe kSurf = {4, 12345, 0.08, 2, 0.55, 0.4, 60000.0, 0.2f};
const NoiseRecipe kWind = {3, 777, 0.02, 1, 0.6, 0.3, 90000.0, 0.1f};

// One second of a clock: two ticks, unsigned 8-bit mono at 11025 Hz.
std::string ClockTicks() {
  WavFixture wav;
  wav.samplesPerSec = 11025;
  wav.bitsPerSample = 8;
  wav.pcm.assign(11025, static_cast<char>(0x80));
  for (int tick : {0, 5512})
    for (int i = 0; i < 300; ++i)
      wav.pcm[static_cast<size_t>(tick + i)] =
          static_cast<char>(128 + std::lround(90.0 * std::exp(-i / 60.0) *
                                              std::sin(2.0 * M_PI * 2000.0 * i / 11025)));
  return BuildWav(wav);
}

// Eight seconds of a slow tune in two voices: each note a decaying tone, left and right apart.
std::string ThemeMusic() {
  static const double kNotes[] = {220.0, 261.63, 329.63, 293.66, 246.94, 261.63, 196.0, 220.0};
  const int noteFrames = kDemoSoundRate;
  const int frames = noteFrames * 8;
  std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    const int note = i / noteFrames;
    const double t = static_cast<double>(i % noteFrames) / kDemoSoundRate;
    const double decay = std::exp(-2.5 * t);
    const double melody = std::sin(2.0 * M_PI * kNotes[note] * t) * decay;
    const double bass = std::sin(2.0 * M_PI * kNotes[note & ~1] * 0.5 * t) * 0.6;
    samples[2 * static_cast<size_t>(i)] =
        static_cast<int16_t>(std::lround((0.7 * melody + 0.3 * bass) * 12000.0));
    samples[2 * static_cast<size_t>(i) + 1] =
        static_cast<int16_t>(std::lround((0.3 * melody + 0.7 * bass) * 12000.0));
  }
  return BuildOgg(samples, 2, kDemoSoundRate, 0.3f);
}

// A panel of one colour framed by a darker border two pixels wide.
SpritePicture Panel(int width, int height, uint32_t colour) {
  SpritePicture p = SolidPicture(width, height, colour);
  const uint32_t border = 0xFF000000u | (colour >> 1 & 0x7F7F7Fu);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
        p.pixels[static_cast<size_t>(y) * width + x] = border;
  return p;
}

// A sprite of one panel a frame, in these colours; a centred one is drawn around its position.
std::string PanelSprite(int width, int height, std::initializer_list<uint32_t> colours,
                        bool centred = false) {
  SprFixture f;
  const int32_t dx = centred ? -width / 2 : 0, dy = centred ? -height / 2 : 0;
  for (uint32_t colour : colours) f.frames.push_back({Panel(width, height, colour), dx, dy});
  return BuildSpr(f);
}

// The menu's picture: night falling from the top, in rows of blue.
std::string MenuPicture() {
  SpritePicture p = SolidPicture(640, 480, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      p.pixels[static_cast<size_t>(y) * 640 + x] =
          0xFF000000u | static_cast<uint32_t>(16 + y / 16) << 16 |
          static_cast<uint32_t>(24 + y / 8) << 8 | static_cast<uint32_t>(64 + y / 4);
  return BuildJpeg(p);
}

// Paints the rectangle [left, right) x [top, bottom) of the picture in one colour.
void Fill(SpritePicture& p, int left, int top, int right, int bottom, uint32_t colour) {
  for (int y = top; y < bottom; ++y)
    std::fill_n(p.pixels.begin() + static_cast<ptrdiff_t>(y) * p.width + left, right - left,
                colour);
}

// The first room: the wall, the floor below the door's sill, the window's frame and panes split
// by a cross, and the door's frame around its doorway.
std::string RoomPicture() {
  SpritePicture p = SolidPicture(640, 480, kDemoWallColour);
  Fill(p, 0, 420, 640, 480, kDemoFloorColour);
  Fill(p, 80, 100, 240, 220, kDemoFrameColour);
  Fill(p, 88, 108, 232, 212, kDemoPaneColour);
  Fill(p, 156, 108, 164, 212, kDemoFrameColour);
  Fill(p, 88, 156, 232, 164, kDemoFrameColour);
  Fill(p, 400, 120, 520, 420, kDemoFrameColour);
  Fill(p, 410, 130, 510, 420, kDemoDoorwayColour);
  return BuildJpeg(p);
}

// The stairs: eight steps from the way back up to the landing, each narrower than the one
// below, a light tread over a dark riser.
std::string StairsPicture() {
  SpritePicture p = SolidPicture(640, 480, kDemoStoneColour);
  Fill(p, 220, 40, 420, 80, kDemoDoorwayColour);
  for (int step = 0; step < 8; ++step) {
    const int bottom = 400 - 40 * step, left = 120 + 12 * step, right = 520 - 12 * step;
    Fill(p, left, bottom - 40, right, bottom - 28, kDemoTreadColour);
    Fill(p, left, bottom - 28, right, bottom, kDemoRiserColour);
  }
  Fill(p, 0, 400, 640, 406, kDemoTreadColour);
  Fill(p, 0, 406, 640, 480, kDemoFloorColour);
  return BuildJpeg(p);
}

// Reads a file of the demo's sources, naming it when it is missing or unreadable.
bool ReadDemoSource(const fs::path& path, std::string& bytes, std::string* error) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return Fail(error, "demo source missing: " + path.string());
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() || Fail(error, "cannot read demo source " + path.string());
}

// Copies each of the demo's scripts from the demo folder's scp/ to the root's "Scp" folder.
bool WriteDemoScripts(const fs::path& base, const fs::path& demo, std::string* error) {
  for (const char* script : kDemoScripts) {
    const std::string name = script;
    std::string source = name.substr(name.find('\\') + 1);
    std::replace(source.begin(), source.end(), '\\', '/');  // subfolders of scp/
    std::string bytes;
    if (!ReadDemoSource(demo / "scp" / source, bytes, error) ||
        !WriteCommonFile(base, name, bytes, error))
      return false;
  }
  return true;
}

std::string DemoLevel() {
  SceneContent room;
  room.kind = 2;
  room.name = "Salle";
  room.script = "Scp\\Salle.scp";
  room.items = {ItemContent::FixedView("Fond", kDemoRoomPicture),
                DemoZone("Porte", 400, 120, 520, 420, "Escalier"),
                DemoZone("Fenetre", 80, 100, 240, 220, "Quai")};
  room.ambience = {{kDemoClockFile, 60, -40, 0, 50, 4}};
  SceneContent stairs;
  stairs.kind = 2;
  stairs.name = "Escalier";
  stairs.script = "Scp\\Escalier.scp";
  stairs.items = {ItemContent::FixedView("Fond", kDemoStairsPicture),
                  DemoZone("Retour", 0, 400, 640, 480, "Salle")};
  SceneContent lantern;
  lantern.kind = 0;
  lantern.name = "Lanterne";
  lantern.script = "Scp\\Lanterne.scp";
  SpwContent bird;
  bird.name = "Mouette";
  bird.spriteFile = kDemoBirdFile;
  bird.animations = {DemoLoop("Vol", 0, 3)};
  bird.defaultAnimation = "Vol";
  SpwContent lamp;
  lamp.name = "Lampe";
  lamp.spriteFile = kDemoLampFile;
  lamp.animations = {DemoLoop("Flamme", 0, 1)};
  lamp.defaultAnimation = "Flamme";
  lantern.items = {ItemContent::Warp("Panorama", kDemoPanoramaFile), ItemContent::Spw(bird),
                   ItemContent::Spw(lamp), DemoTitle(), DemoLinks()};
  lantern.ambience = {{kDemoAmbienceFile, 70, 0, 0, 100, 0}};  // looping without end
  SceneContent quay;
  quay.kind = 0;
  quay.name = "Quai";
  quay.script = "Scp\\Quai.scp";
  SpwContent bullet;
  bullet.name = "Balle";
  bullet.spriteFile = kDemoBulletFile;
  SpwAnimationContent flight;
  flight.name = "Tir";
  flight.start = true;
  flight.loop = false;
  flight.startLast = kDemoBulletFrames - 1;
  bullet.animations = {flight};
  quay.items = {ItemContent::Warp("Panorama", kDemoPanoramaFile), ItemContent::Spw(bullet)};
  for (int i = 0; i < 2; ++i) {
    SpwContent buoy;
    buoy.name = "Bouee" + std::to_string(i + 1);
    buoy.spriteFile = kDemoTargetFiles[i];
    quay.items.push_back(ItemContent::Spw(buoy));
  }
  SpwContent explosion;
  explosion.name = "Explosion";
  explosion.spriteFile = kDemoExplosionFile;
  SpwAnimationContent blast;
  blast.name = "Explosion";
  blast.start = true;
  blast.loop = false;
  blast.startLast = 3;
  explosion.animations = {blast};
  quay.items.push_back(ItemContent::Spw(explosion));
  quay.items.push_back(DemoZone("Retour", 0, 440, 640, 480, "Salle"));
  quay.ambience = {{kDemoAmbienceFile, 70, 0, 0, 100, 0}};
  DecorContent lighthouse;
  lighthouse.name = "Phare";
  lighthouse.scenes = {room, stairs, lantern, quay};
  lighthouse.ambience = {{"Snd\\vent.wav", 40, 0, 0, 100, 0}};  // played from its Ogg fallback
  lighthouse.dbName = "phare";
  LevelContent level;
  level.name = "Demo";
  level.decors = {lighthouse};
  return WriteLevelFile(level);
}

// The decor's frames and the cameras of its scenes "Salle", "Lanterne" and "Quai".
std::string DemoDecorDb() {
  Vorngen::DbScene db;
  Vorngen::DbNode node;
  node.name = "warp001";
  db.nodes[node.name] = node;
  Vorngen::DbCamera camera;
  camera.name = "Salle";
  camera.fieldOfView = 1.3264502f;
  camera.nearPlane = 50.0f;
  camera.farPlane = 50000.0f;
  db.cameras[camera.name] = camera;
  camera.name = "Lanterne";
  db.cameras[camera.name] = camera;
  camera.name = "Quai";
  db.cameras[camera.name] = camera;
  // The quay's buoys, 12 units ahead of its camera, the second off the bullet's way.
  node.name = "t1b";
  node.position = Vorngen::C3DVector(0.0f, 0.0f, 12.0f);
  db.nodes[node.name] = node;
  node.name = "t2b";
  node.position = Vorngen::C3DVector(4.0f, 0.0f, 12.0f);
  db.nodes[node.name] = node;
  return WriteDbFile(db);
}
}  // namespace

std::string DemoSourceFolder() { return AUTHORING_DEMO_FOLDER; }

SprFrameFixture DemoCursorFrame(int slot) {
  // The panorama's edge regions in slot order, from the top left round to the left.
  static const GlyphTurn kEdges[8] = {
      {&kPointer, false, false, false}, {&kUpArrow, false, false, false},
      {&kPointer, false, true, false},  {&kUpArrow, true, true, false},
      {&kPointer, false, true, true},   {&kUpArrow, false, false, true},
      {&kPointer, false, false, true},  {&kUpArrow, true, false, false}};
  if (slot >= 0 && slot < 8) return CursorFrame(kEdges[slot], 0xFF90D0F0u);
  if (slot == 8) return CursorFrame({&kPointer, false, false, false}, 0xFFFFFFFFu);
  if (slot == 9) return CursorFrame({&kHand, false, false, false}, 0xFFF8E8C8u);
  if (slot == 14) return CursorFrame({&kPointer, false, false, false}, 0xFFF0C040u);
  return {};
}

// Files the game screens name, each the same as a file of the demo: the message box's picture
// and buttons, the save list's scroll bar, the menu's sounds and its music (found as Ogg).
constexpr std::pair<const char*, const char*> kScreenFileCopies[] = {
    {"Spr\\I_popup_ecran.SPR", kDemoBoxFile},
    {"Spr\\I_popup_oui.SPR", kDemoBoxButtonFiles[0]},
    {"Spr\\I_popup_non.SPR", kDemoBoxButtonFiles[1]},
    {"Spr\\M_Save_SliderTop.spr", "Spr\\Test_ButtonUp.spr"},
    {"Spr\\M_Save_SliderBottom.spr", "Spr\\Test_ButtonDown.spr"},
    {"Spr\\M_Save_Slider.spr", "Spr\\Test_Slider.spr"},
    {"Wav\\choixmenu.wav", kDemoClockFile},
    {"Wav\\Clic_Retour.wav", kDemoClockFile},
    {"Wav\\ouverturemenu.wav", kDemoClockFile},
    {"Ogg\\M_interface.ogg", kDemoMusicFile},
};

bool WriteCoreDataRoot(const std::string& root, std::string* error, const std::string& demoFolder) {
  const fs::path base(root);
  CInstallListWriter list;
  list.SetGameVersion(1, 0, 0);
  list.AddFile(kMainStringFile, 255, false);
  for (const char* script : kDemoScripts) list.AddFile(script, 255, false);
  for (const char* file : {kDemoLevelFile,
                           kDemoPanoramaFile,
                           "Db\\phare.db",
                           kWorldSceneFile,
                           kWorldTextureFile,
                           kDemoBirdFile,
                           kDemoLampFile,
                           kDemoAmbienceFile,
                           kDemoMusicFile,
                           kDemoWindFile,
                           kDemoClockFile,
                           kDemoMenuPicture,
                           kDemoRoomPicture,
                           kDemoStairsPicture,
                           kDemoButtonFile,
                           "Spr\\liste.spr",
                           "Spr\\Test_ButtonUp.spr",
                           "Spr\\Test_ButtonDown.spr",
                           "Spr\\Test_Slider.spr",
                           kDemoBoxFile,
                           kDemoBoxButtonFiles[0],
                           kDemoBoxButtonFiles[1],
                           kDemoBulletFile,
                           kDemoBulletTrackFile,
                           kDemoTargetFiles[0],
                           kDemoTargetFiles[1],
                           kDemoExplosionFile})
    list.AddFile(file, 255, false);
  for (const DemoCursor& cursor : kDemoCursors) list.AddFile(cursor.file, 255, false);
  for (const auto& copy : kScreenFileCopies) list.AddFile(copy.first, 255, false);
  const fs::path listPath = base / "CMN" / "CMN" / "INS" / "Install.ins";
  if (!MakeParent(listPath, error)) return false;
  if (!list.Write(listPath.string())) return Fail(error, "cannot write " + listPath.string());

  if (!WriteDemoScripts(base, demoFolder, error)) return false;
  if (!WriteCommonFile(base, kDemoLevelFile, DemoLevel(), error) ||
      !WriteCommonFile(base, kDemoPanoramaFile, BuildJp6(CubeFixture(kDemoPanoramaSize)), error) ||
      !WriteCommonFile(base, "Db\\phare.db", DemoDecorDb(), error) ||
      !WriteCommonFile(base, kWorldSceneFile, WriteDbFile(WorldReferenceScene()), error) ||
      !WriteCommonFile(base, kWorldTextureFile, WorldReferenceTexture(), error) ||
      !WriteCommonFile(base, kDemoBirdFile, DemoBird(), error) ||
      !WriteCommonFile(base, kDemoLampFile, DemoLamp(), error) ||
      !WriteCommonFile(base, kDemoAmbienceFile, NoiseAmbience(kSurf), error) ||
      !WriteCommonFile(base, kDemoMusicFile, ThemeMusic(), error) ||
      !WriteCommonFile(base, kDemoWindFile, NoiseAmbience(kWind), error) ||
      !WriteCommonFile(base, kDemoClockFile, ClockTicks(), error) ||
      !WriteCommonFile(base, kDemoMenuPicture, MenuPicture(), error) ||
      !WriteCommonFile(base, kDemoRoomPicture, RoomPicture(), error) ||
      !WriteCommonFile(base, kDemoStairsPicture, StairsPicture(), error) ||
      !WriteCommonFile(base, kDemoBulletFile, DemoBullet(), error) ||
      !WriteCommonFile(base, kDemoBulletTrackFile, DemoBulletTrack(), error) ||
      !WriteCommonFile(base, kDemoTargetFiles[0], FaceSquares(16, {{100, 110}}, 0xFFE03020u),
                       error) ||
      !WriteCommonFile(base, kDemoTargetFiles[1], FaceSquares(16, {{150, 110}}, 0xFFF0F0F0u),
                       error) ||
      !WriteCommonFile(base, kDemoExplosionFile, DemoExplosion(), error))
    return false;
  const uint32_t* button = kDemoButtonColours;
  const std::pair<const char*, std::string> sprites[] = {
      {kDemoButtonFile, PanelSprite(kDemoButtonWidth, kDemoButtonHeight,
                                    {button[0], button[1], button[2], button[3]})},
      {"Spr\\liste.spr", PanelSprite(256, 280, {0xFF6A7C96u})},
      {"Spr\\Test_ButtonUp.spr", PanelSprite(16, 16, {0xFF8090A0u, 0xFFA0B0C0u, 0xFF606060u})},
      {"Spr\\Test_ButtonDown.spr", PanelSprite(16, 16, {0xFF8090A0u, 0xFFA0B0C0u, 0xFF606060u})},
      {"Spr\\Test_Slider.spr", PanelSprite(16, 24, {0xFFA0A0B0u, 0xFFC0C0D0u, 0xFF606060u})},
      {kDemoBoxFile, PanelSprite(360, 180, {0xFFE8DCB0u}, true)},
      {kDemoBoxButtonFiles[0],
       PanelSprite(100, 36, {0xFF607040u, 0xFF80A050u, 0xFF606060u, 0xFF405020u}, true)},
      {kDemoBoxButtonFiles[1],
       PanelSprite(100, 36, {0xFF704040u, 0xFFA05050u, 0xFF606060u, 0xFF502020u}, true)},
  };
  for (const auto& [name, bytes] : sprites)
    if (!WriteCommonFile(base, name, bytes, error)) return false;
  // The game screens' own names for pictures and sounds the demo has already.
  for (const auto& [name, same] : kScreenFileCopies) {
    std::string bytes;
    for (const auto& [sprite, spriteBytes] : sprites)
      if (std::string_view(sprite) == same) bytes = spriteBytes;
    if (std::string_view(same) == kDemoClockFile) bytes = ClockTicks();
    if (std::string_view(same) == kDemoMusicFile) bytes = ThemeMusic();
    if (!WriteCommonFile(base, name, bytes, error)) return false;
  }
  for (const DemoCursor& cursor : kDemoCursors)
    if (!WriteCommonFile(base, cursor.file, BuildSpr({false, {DemoCursorFrame(cursor.slot)}}),
                         error))
      return false;

  // The main string file, built from its text source as strtool builds it.
  const fs::path stringSource = fs::path(demoFolder) / kMainStringSource;
  std::string source, why;
  CStringFileWriter strings;
  if (!ReadDemoSource(stringSource, source, error)) return false;
  if (!strings.ParseSource(source, &why)) return Fail(error, stringSource.string() + ": " + why);
  const std::string bytes = strings.Build(error);  // empty when an entry does not fit
  return !bytes.empty() && WriteCommonFile(base, kMainStringFile, bytes, error);
}

bool WriteEngineConfig(const std::string& exeFolder, const std::string& installPath,
                       const std::map<std::string, std::string>& options, std::string* error) {
  const fs::path path = fs::path(exeFolder) / "config.ini";
  if (!MakeParent(path, error)) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "[INSTALL]\nPATH=" << installPath << "\n[OPTION]\n";
  for (const auto& [key, value] : options) out << key << "=" << value << "\n";
  if (!out) return Fail(error, "cannot write " + path.string());
  return true;
}

bool WriteToolSamples(const std::string& folder, std::string* error) {
  const fs::path scenePath = fs::path(folder) / "scene.db";
  if (!MakeParent(scenePath, error)) return false;
  std::ofstream scene(scenePath, std::ios::binary | std::ios::trunc);
  scene << WriteDbFile(SampleDbScene());
  scene.close();
  if (!scene) return Fail(error, "cannot write " + scenePath.string());

  // The 3D world's scene, for render_db.
  for (const auto& [name, bytes] :
       {std::pair<const char*, std::string>{"db/world.db", WriteDbFile(WorldReferenceScene())},
        {"tga/world.tga", WorldReferenceTexture()}}) {
    const fs::path path = fs::path(folder) / name;
    if (!MakeParent(path, error)) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) return Fail(error, "cannot write " + path.string());
  }

  SaveFileContent save;
  save.description = "Le phare, au matin";
  save.date = "05/03/2024 14:07:09";
  save.thumbnail = true;
  save.thumbnailWidth = 280;
  save.thumbnailHeight = 208;
  for (int32_t y = 0; y < save.thumbnailHeight; ++y)  // a blue to orange gradient
    for (int32_t x = 0; x < save.thumbnailWidth; ++x)
      save.pixels.push_back(0xFF000000u | static_cast<uint32_t>(x * 255 / 279) << 16 |
                            static_cast<uint32_t>(y * 160 / 207) << 8 |
                            static_cast<uint32_t>(255 - x * 255 / 279));
  save.records = {
      SaveRecordContent::Number("Chapitre", 2), SaveRecordContent::String("Lieu", "Phare"),
      SaveRecordContent::Boolean("PorteOuverte", true), SaveRecordContent::Inventory("Cle")};
  const fs::path savePath = fs::path(folder) / "Save.001";
  if (!WriteSaveFile(savePath.string(), save))
    return Fail(error, "cannot write " + savePath.string());
  return true;
}

}  // namespace authoring
