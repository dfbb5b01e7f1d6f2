// The sample game's descriptions read into a plan of the data root, and the recipe kinds that
// make its files: copies, string files, levels, 3D scenes, pictures, sprites, cursors, sounds,
// music and the movie.
#include "authoring/DemoRecipes.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "authoring/ApcWriter.h"
#include "authoring/BigFileWriter.h"
#include "authoring/DbFileWriter.h"
#include "authoring/HnmWriter.h"
#include "authoring/IxEncoder.h"
#include "authoring/Jp6Writer.h"
#include "authoring/JpegWriter.h"
#include "authoring/LevelFileWriter.h"
#include "authoring/OggWriter.h"
#include "authoring/PlaceScene.h"
#include "authoring/StringFileWriter.h"
#include "authoring/TextSource.h"
#include "authoring/TgaWriter.h"
#include "authoring/WavWriter.h"
#include "authoring/WorldScene.h"
#include "core/Languages.h"
#include "core/files/FileManager.h"
#include "host/CodePage.h"

namespace authoring {

namespace {

namespace fs = std::filesystem;

// Reads the sample game's descriptions into a DemoPlan and makes the bytes of each planned file on
// request. LoadDemoPlan reads root.lua and its sources, keeps their value trees in the plan
// because every DemoFile points into them, and checks the install lists. BuildDemoFile reopens an
// entry as a record and runs the recipe its kind names in Recipes(); a recipe reads its fields,
// tests r.Ok() and then encodes. Some recipes build other entries by calling BuildDemoFile again.
// Field errors travel through the record, source file errors through RecipeContext::sourceError.
// WriteDemoFiles stores the results under the data root.
constexpr int kMaxSide = 4096;
constexpr uintmax_t kMaxSourceBytes = 64u << 20;

// Returns false so that a caller can report and leave in one return statement.
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

// What a recipe reads besides its fields: the demo folder's source files.
struct RecipeContext {
  const DemoPlan& plan;
  std::string* sourceError;  // set when a source file fails, in place of the field's error
  // Null is allowed and makes CodePage fall back to 1252.
  const DemoFile* file = nullptr;
  bool onScreen = true;  // its pictures are drawn on the screen, not on a panorama's faces

  // A length or position of the 640 x 480 screen the descriptions draw on, on the plan's screen
  // (across, down, or both for a square's side); at least 1 for a length.
  double ScaleX() const { return onScreen ? plan.screenWidth / 640.0 : 1.0; }
  double ScaleY() const { return onScreen ? plan.screenHeight / 480.0 : 1.0; }
  // Each edge is rounded by itself, so two rectangles that share an edge in the description still
  // share it on the plan's screen. On a screen 800 wide, 101 becomes 126.25 and then 126.
  int X(double v) const { return static_cast<int>(std::lround(v * ScaleX())); }
  int Y(double v) const { return static_cast<int>(std::lround(v * ScaleY())); }
  // On a screen 160 wide, a width of 1 scales to 0.25 and rounds to 0; the floor of 1 keeps the
  // picture from being empty.
  int Width(double v) const { return std::max(1, X(v)); }
  int Height(double v) const { return std::max(1, Y(v)); }
  // The smaller scale applies to both sides, so a square stays square when the proportions differ:
  // on 1280 x 720 the scales are 2 and 1.5, and a side of 10 becomes 15.
  int Side(double v) const {
    return std::max(1, static_cast<int>(std::lround(v * std::min(ScaleX(), ScaleY()))));
  }

  // The code page the game reads the file's texts in: that of its languages, 1252 for a common
  // file. Languages of different code pages need an entry each.
  int CodePage(CDescRecord& r) const {
    // The first language decides. When another one disagrees, its page is still returned and the
    // conflict shows only through r.Ok(), which callers must test.
    const int first =
        file && !file->languages.empty() ? Vorngen::GameLanguageCodePage(file->languages[0]) : 1252;
    if (file)
      for (const std::string& language : file->languages)
        if (Vorngen::GameLanguageCodePage(language) != first) {
          r.Fail("languages", "their texts are in different code pages (" + file->languages[0] +
                                  " " + std::to_string(first) + ", " + language + " " +
                                  std::to_string(Vorngen::GameLanguageCodePage(language)) +
                                  "): give each its own entry");
          break;
        }
    return first;
  }

  // Reads a file of the demo folder, named relative to it.
  bool ReadSource(CDescRecord& r, const char* key, std::string& bytes, std::string* shown) const {
    // Fails in two ways: a bad field is stored in the record, a file that cannot be used goes to
    // sourceError with its full path.
    const std::string relative = r.Text(key);
    if (!r.Ok()) return false;
    const fs::path path(relative);
    // The path is compared component by component, so "a/../b" is refused while a name such as
    // "a..b" is accepted.
    if (relative.empty() || path.is_absolute() ||
        std::find(path.begin(), path.end(), "..") != path.end()) {
      r.Fail(key, "expected a file of the demo folder");
      return false;
    }
    const std::string full = (fs::path(plan.folder) / path).string();
    if (shown) *shown = full;
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return Fail(sourceError, "demo source missing: " + full);
    const uintmax_t size = fs::file_size(full, ec);
    // When the size cannot be had, the test is passed over and the read itself decides.
    if (!ec && size > kMaxSourceBytes) return Fail(sourceError, full + ": larger than 64 MB");
    std::ifstream in(full, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() || Fail(sourceError, "cannot read demo source " + full);
  }
};

using Recipe = std::function<bool(CDescRecord&, const RecipeContext&, std::string&)>;

int Side(CDescRecord& r, const char* key) { return static_cast<int>(r.Int(key, 1, kMaxSide)); }

// A size {width, height} in pixels.
std::pair<int, int> Size(CDescRecord& r, const char* key = "size") {
  // Ints returns two elements even for a bad field, each at the lower bound, so a failure yields 1
  // x 1 and the indexing holds.
  const std::vector<int64_t> size = r.Ints(key, 2, 1, kMaxSide);
  return {static_cast<int>(size[0]), static_cast<int>(size[1])};
}

// ---- copies and strings ----

bool Copy(CDescRecord& r, const RecipeContext& c, std::string& bytes) {
  return c.ReadSource(r, "source", bytes, nullptr);
}

// A UTF-8 text file of the demo folder (a script, subtitles) in the code page of its language.
bool TextFile(CDescRecord& r, const RecipeContext& c, std::string& bytes) {
  std::string source, shown, why;
  // Worked out before the source is read, so languages with conflicting code pages stop the recipe
  // first.
  const int codePage = c.CodePage(r);
  if (!r.Ok() || !c.ReadSource(r, "source", source, &shown)) return false;
  return TextSourceToCodePage(source, codePage, bytes, &why) ||
         Fail(c.sourceError, shown + ": " + why);
}

// The bytes of another file of the plan, under a second name; that file is not itself a copy.
bool Same(CDescRecord& r, const RecipeContext& c, std::string& bytes) {
  const std::string as = r.Text("as");
  if (!r.Ok()) return false;
  for (const DemoFile& other : c.plan.files) {
    // The name must match exactly, letter case included, and variants and patches are passed over.
    if (other.name != as || !other.IsCommon()) continue;
    // Refusing a "same" entry as the target keeps two entries that name each other from recursing
    // for ever.
    if (other.kind == "same") break;
    // The other file's error arrives through sourceError, so it names that file's own description
    // and place.
    return BuildDemoFile(c.plan, other, bytes, c.sourceError);
  }
  r.Fail("as", "expected a common file of the demo made by another recipe");
  return false;
}

bool Strings(CDescRecord& r, const RecipeContext& c, std::string& bytes) {
  std::string source, shown, why;
  const int codePage = c.CodePage(r);
  if (!r.Ok() || !c.ReadSource(r, "source", source, &shown)) return false;
  CStringFileWriter strings;
  if (!strings.ParseSource(source, &why, codePage)) return Fail(c.sourceError, shown + ": " + why);
  bytes = strings.Build(&why);
  // An empty result is how Build signals failure here; why then holds the reason.
  return !bytes.empty() || Fail(c.sourceError, shown + ": " + why);
}

// ---- the level ----

std::vector<AmbientSoundContent> Ambience(CDescRecord& r) {
  std::vector<AmbientSoundContent> sounds;
  for (CDescRecord& s : r.Records("ambience", false)) {
    AmbientSoundContent sound;
    sound.name = s.Text("sound");
    // Each optional field passes the member's initial value as its fallback, so the defaults live
    // in AmbientSoundContent alone.
    sound.volume = static_cast<int32_t>(s.Int("volume", INT32_MIN, INT32_MAX, sound.volume));
    sound.panning = static_cast<int32_t>(s.Int("panning", INT32_MIN, INT32_MAX, sound.panning));
    sound.pitch = static_cast<int32_t>(s.Int("pitch", INT32_MIN, INT32_MAX, sound.pitch));
    sound.chance = static_cast<int32_t>(s.Int("chance", INT32_MIN, INT32_MAX, sound.chance));
    sound.period = static_cast<int32_t>(s.Int("period", INT32_MIN, INT32_MAX, sound.period));
    s.Finish();
    sounds.push_back(sound);
  }
  return sounds;
}

// Frames {first, last} of a sprite animation's part.
void FrameRange(CDescRecord& r, const char* key, int32_t& first, int32_t& last) {
  // A bad field reads as 0, 0 and leaves its error in the record.
  const std::vector<int64_t> range = r.Ints(key, 2, 0, INT32_MAX);
  first = static_cast<int32_t>(range[0]);
  last = static_cast<int32_t>(range[1]);
}

// A sprite animation: frames played at its start (`start`, none by default), frames looped
// (`loop`, or false for none), whether it is an idle one.
SpwAnimationContent Animation(CDescRecord& r) {
  SpwAnimationContent a;
  a.name = r.Text("name");
  a.idle = r.Flag("idle", false);
  if (r.Has("start")) {
    a.start = true;
    FrameRange(r, "start", a.startFirst, a.startLast);
  }
  // Read raw because the field is either a boolean or a list, and the typed readers accept one
  // kind only.
  const DescValue* loop = r.Raw("loop");
  // Three cases: false turns the loop off, an absent field keeps the defaults of
  // SpwAnimationContent, and anything else must be a range. A loop of true lands in FrameRange too
  // and is refused there as no list.
  if (loop && loop->kind == DescValue::Kind::Boolean && !loop->boolean)
    a.loop = false;
  else if (loop)
    FrameRange(r, "loop", a.loopFirst, a.loopLast);
  r.Finish();
  return a;
}

// What a level names: the files of the root its items and scenes read, the scenes its zones lead
// to, checked once the whole level is read.
class CLevelNames {
 public:
  // The code page is settled once for the level, and every text passed to Shown is converted to
  // it.
  CLevelNames(const RecipeContext& c, CDescRecord& level)
      : m_context(c), m_codePage(c.CodePage(level)) {}

  // A file the root must hold (named in any letter case, as the file manager finds it).
  std::string File(CDescRecord& r, const char* key, const char* what) {
    // The lookup is skipped after an earlier error, as the name may then be empty and the message
    // would mislead.
    const std::string name = r.Text(key);
    if (!r.Ok()) return name;
    // Both sides are put in capitals for the comparison, but the name is returned as the
    // description spells it. Patches do not count, so a file made only by a patch entry is not
    // found.
    const std::string wanted = host::ToUpper1252(name);
    for (const DemoFile& file : m_context.plan.files)
      if (!file.patch && host::ToUpper1252(file.name) == wanted) return name;
    r.Fail(key, std::string(what) + " " + name + " is not a file of the root");
    return name;
  }
  // A text the game shows, in the level's code page.
  std::string Shown(CDescRecord& r, const char* key) {
    // A character that the level's code page lacks is reported against this field. After an
    // earlier error nothing is converted and the result is empty.
    const std::string text = r.Text(key);
    std::string bytes, why;
    if (r.Ok() && !Utf8TextToCodePage(text, m_codePage, bytes, &why)) r.Fail(key, why);
    return bytes;
  }
  // Only stored for now, since a zone may lead to a scene that is read later. The record is copied
  // so that CheckZones can still name the zone's place.
  void Zone(const CDescRecord& r, const ZoneContent& zone) { m_zones.push_back({r, zone}); }
  const RecipeContext& Context() const { return m_context; }
  void Scene(const std::string& decor, const std::string& scene) {
    m_scenes.insert({decor, scene});
  }
  // Each zone into a decor of this level leads to one of its scenes.
  void CheckZones(const std::string& level) {
    // Zones that lead to another level are passed over, because only this level's scenes are known
    // here. Decor and scene names must match exactly.
    for (auto& [record, zone] : m_zones)
      if (zone.level == level && !m_scenes.count({zone.decor, zone.scene}))
        record.Fail("scene", "no scene '" + zone.scene + "' in decor '" + zone.decor +
                                 "' of level '" + level + "'");
  }

 private:
  const RecipeContext& m_context;
  const int m_codePage;
  std::vector<std::pair<CDescRecord, ZoneContent>> m_zones;
  std::set<std::pair<std::string, std::string>> m_scenes;
};

// An item of a scene; a panorama scene's zone faces the panorama's starting look.
ItemContent Item(CDescRecord& r, const std::string& level, const std::string& decor, bool panorama,
                 CLevelNames& names) {
  const std::string kind = r.Text("kind");
  const std::string name = r.Text("name");
  // Labelled only when both fields were read, so later errors on this item carry its name and
  // never an empty one.
  if (r.Ok()) r.Label(name);
  ItemContent item;
  if (kind == "panorama") {
    item = ItemContent::Warp(name, names.File(r, "file", "the panorama"));
  } else if (kind == "fixed view") {
    item = ItemContent::FixedView(name, names.File(r, "picture", "the picture"));
  } else if (kind == "zone") {
    // A fixed view's zone lies on the screen; a panorama's is seen along the same rays whatever
    // the screen.
    const std::vector<double> rect = r.Numbers("rect", 4);
    // On a 1280 x 960 screen, a fixed view's rect {10, 20, 110, 70} becomes {20, 40, 220, 140},
    // while a panorama's stays as written.
    const double sx = panorama ? 1.0 : names.Context().ScaleX();
    const double sy = panorama ? 1.0 : names.Context().ScaleY();
    const float left = static_cast<float>(rect[0] * sx), top = static_cast<float>(rect[1] * sy);
    const float right = static_cast<float>(rect[2] * sx);
    const float bottom = static_cast<float>(rect[3] * sy);
    ZoneContent zone = panorama ? PanoramaRectangleZone(name, left, top, right, bottom)
                                : RectangleZone(name, left, top, right, bottom);
    // Level and decor default to the ones around the item, so a zone that gives only a scene leads
    // to a neighbour in its own decor.
    zone.level = r.Text("level", level);
    zone.decor = r.Text("decor", decor);
    zone.scene = r.Text("scene");
    // Must follow the three assignments above, because names keeps a copy of the zone.
    names.Zone(r, zone);
    item = ItemContent::Zone(zone);
  } else if (kind == "sprite") {
    SpwContent sprite;
    sprite.name = name;
    sprite.spriteFile = names.File(r, "file", "the sprite");
    for (CDescRecord& a : r.Records("animations", false)) sprite.animations.push_back(Animation(a));
    sprite.defaultAnimation = r.Text("default", "");
    item = ItemContent::Spw(sprite);
  } else if (kind == "text") {
    TextContent text;
    text.name = name;
    text.text = names.Shown(r, "text");
    text.font = static_cast<int32_t>(r.Int("font", 0, INT32_MAX, text.font));
    text.color = r.Color("colour", text.color);
    // Positions and sizes of texts are stored as written; unlike a fixed view's zone they are not
    // scaled to the plan's screen here.
    text.x = static_cast<float>(r.Number("x", text.x));
    text.y = static_cast<float>(r.Number("y", text.y));
    text.width = static_cast<float>(r.Number("width", text.width));
    text.height = static_cast<float>(r.Number("height", text.height));
    text.horizontal = static_cast<int32_t>(r.Int("horizontal", 0, INT32_MAX, text.horizontal));
    text.vertical = static_cast<int32_t>(r.Int("vertical", 0, INT32_MAX, text.vertical));
    item = ItemContent::Text(text);
  } else if (kind == "link text") {
    LinkTextContent links;
    links.name = name;
    links.text = names.Shown(r, "text");
    links.font = static_cast<int32_t>(r.Int("font", 0, INT32_MAX, links.font));
    links.x = static_cast<float>(r.Number("x", links.x));
    links.y = static_cast<float>(r.Number("y", links.y));
    links.width = static_cast<float>(r.Number("width", links.width));
    links.height = static_cast<float>(r.Number("height", links.height));
    item = ItemContent::LinkText(links);
  } else if (r.Ok()) {
    // The default item is returned all the same. Level refuses the whole file at its end, since
    // the error sits in the shared issues.
    r.Fail("kind", "unknown item kind '" + kind +
                       "' (panorama, fixed view, zone, sprite, text, link text)");
  }
  // Runs after a failure too, which does no harm: the first error stands.
  r.Finish();
  return item;
}

bool Level(CDescRecord& r, const RecipeContext& c, std::string& bytes) {
  LevelContent level;
  // Made before anything is read, because it gathers the scenes and zones while the level is read
  // and checks them against each other at the end.
  CLevelNames names(c, r);
  level.name = r.Text("name");
  for (CDescRecord& d : r.Records("decors", true)) {
    DecorContent decor;
    decor.name = d.Text("name");
    if (d.Ok()) d.Label(decor.name);
    decor.dbName = d.Text("db", "");
    decor.ambience = Ambience(d);
    for (CDescRecord& s : d.Records("scenes", true)) {
      SceneContent scene;
      scene.name = s.Text("name");
      if (s.Ok()) s.Label(scene.name);
      // Registered together with its decor, so two decors may each have a scene of the same name.
      names.Scene(decor.name, scene.name);
      const std::string kind = s.Text("kind");
      // Has to be settled before the items are read: Item learns from kind 0 that it deals with a
      // panorama and then leaves zones unscaled.
      if (kind == "panorama")
        scene.kind = 0;
      else if (kind == "sprites")
        scene.kind = 2;
      else if (s.Ok())
        s.Fail("kind", "unknown scene kind '" + kind + "' (panorama, sprites)");
      if (s.Has("script")) scene.script = names.File(s, "script", "the script");
      scene.volume = static_cast<float>(s.Number("volume", scene.volume));
      for (CDescRecord& i : s.Records("items", false))
        scene.items.push_back(Item(i, level.name, decor.name, scene.kind == 0, names));
      scene.ambience = Ambience(s);
      s.Finish();
      decor.scenes.push_back(std::move(scene));
    }
    d.Finish();
    level.decors.push_back(std::move(decor));
  }
  // Only now are all scenes known, including those that come after the zones leading to them.
  names.CheckZones(level.name);
  // Decors, scenes, items and zones share one issues object, so this single test covers errors at
  // any depth. Nothing is encoded from a level read with an error.
  if (!r.Ok()) return false;
  bytes = WriteLevelFile(level);
  return true;
}

// ---- 3D scenes ----

Vorngen::C3DVector Vector(CDescRecord& r, const char* key) {
  // Numbers gives three zeros for a bad field, so the vector is always complete.
  const std::vector<double> v = r.Numbers(key, 3);
  return Vorngen::C3DVector(static_cast<float>(v[0]), static_cast<float>(v[1]),
                            static_cast<float>(v[2]));
}

// Adds a named element to one of the scene's maps, refusing a name given twice.
template <typename Map, typename Element>
void AddNamed(CDescRecord& r, Map& map, const Element& element) {
  // emplace leaves the map alone when the name exists, so the first element stays and the second
  // is reported.
  if (!map.emplace(element.name, element).second) r.Fail("name", "'" + element.name + "' twice");
}

bool Scene3d(CDescRecord& r, const RecipeContext&, std::string& bytes) {
  Vorngen::DbScene db;
  for (CDescRecord& n : r.Records("nodes", false)) {
    Vorngen::DbNode node;
    node.name = n.Text("name");
    // Without the field the node keeps the position that DbNode starts with.
    if (n.Has("position")) node.position = Vector(n, "position");
    AddNamed(n, db.nodes, node);
    n.Finish();
  }
  for (CDescRecord& c : r.Records("cameras", false)) {
    Vorngen::DbCamera camera;
    camera.name = c.Text("name");
    camera.fieldOfView = static_cast<float>(c.Number("fov"));
    camera.nearPlane = static_cast<float>(c.Number("near"));
    camera.farPlane = static_cast<float>(c.Number("far"));
    AddNamed(c, db.cameras, camera);
    c.Finish();
  }
  for (CDescRecord& a : r.Records("animations", false)) {
    Vorngen::DbAnimation animation;
    animation.name = a.Text("name");
    animation.frameCount = static_cast<uint32_t>(a.Int("frames", 1, UINT32_MAX));
    for (CDescRecord& k : a.Records("positions", false)) {
      // frames is at least 1, even when that field was bad, so frameCount - 1 cannot wrap round.
      // With 30 frames the keys run from 0 to 29.
      const auto frame = static_cast<uint32_t>(k.Int("frame", 0, animation.frameCount - 1));
      animation.linearPositionKeys.push_back({frame, Vector(k, "at")});
      k.Finish();
    }
    // The map stores a copy, so the animation is added only after its keys have been collected.
    AddNamed(a, db.animations, animation);
    a.Finish();
  }
  if (!r.Ok()) return false;
  bytes = WriteDbFile(db);
  return true;
}

// Takes no fields of its own; BuildDemoFile's Finish then reports extra ones in the entry as
// unknown. The same holds for WorldTexture.
bool WorldScene(CDescRecord&, const RecipeContext&, std::string& bytes) {
  bytes = WriteDbFile(WorldReferenceScene());
  return true;
}

bool WorldTexture(CDescRecord&, const RecipeContext&, std::string& bytes) {
  bytes = WorldReferenceTexture();
  return true;
}

// ---- pictures ----

// Paints the rectangle [left, right) x [top, bottom) of the picture in one colour.
void Fill(SpritePicture& p, int left, int top, int right, int bottom, uint32_t color) {
  // Nothing is clipped, so the caller must keep the rectangle within the picture with left <=
  // right. An empty rectangle paints nothing.
  for (int y = top; y < bottom; ++y)
    std::fill_n(p.pixels.begin() + static_cast<ptrdiff_t>(y) * p.width + left, right - left,
                color);
}

// A channel shaded down the rows: start + row / divisor, within 0 to 255 on every row.
struct Shade {
  int start = 0, divisor = 1;
  // The division drops its fraction, so with start 200 and divisor -4 rows 0 to 3 give 200, rows 4
  // to 7 give 199, and so on.
  int At(int row) const { return start + row / divisor; }
};

Shade ReadShade(CDescRecord& r, const char* key, int rows) {
  const std::vector<int64_t> v = r.Ints(key, 2, -65536, 65536);
  Shade shade{static_cast<int>(v[0]), static_cast<int>(v[1])};
  // Refused before At() is called below, which would divide by it.
  if (shade.divisor == 0) {
    r.Fail(key, "the divisor is 0");
    return {};
  }
  // The shade only rises or only falls down the rows, so the first and last row bound all the
  // others. With start 40 and divisor 2 over 480 rows, the last is 40 + 239 = 279 and the shade is
  // refused.
  for (int row : {0, rows - 1})
    if (shade.At(row) < 0 || shade.At(row) > 255) {
      r.Fail(key, "leaves 0 to 255 on row " + std::to_string(row));
      return {};
    }
  return shade;
}

bool Picture(CDescRecord& r, const RecipeContext& c, std::string& bytes) {
  const auto [width, height] = Size(r);
  const int quality = static_cast<int>(r.Int("quality", 1, 100, 90));
  // Tested before the size is used, so no picture is allocated from a bad one.
  if (!r.Ok()) return false;
  const int shownWidth = c.Width(width), shownHeight = c.Height(height);
  SpritePicture p = SolidPicture(shownWidth, shownHeight, r.Color("colour", 0));
  if (r.Has("rows")) {
    CDescRecord rows = r.Record("rows");
    // The shades are checked against the height as described, not the scaled one, since the loop
    // below turns each painted row back into a described row.
    const Shade red = ReadShade(rows, "red", height), green = ReadShade(rows, "green", height),
                blue = ReadShade(rows, "blue", height);
    rows.Finish();
    if (!r.Ok()) return false;
    for (int y = 0; y < shownHeight; ++y) {
      // On a 960-row screen, painted row 959 is divided by 2 and reads described row 479. The
      // upper bound keeps the row within those ReadShade has checked.
      const int row = std::min(height - 1, static_cast<int>(y / c.ScaleY()));
      std::fill_n(p.pixels.begin() + static_cast<ptrdiff_t>(y) * shownWidth, shownWidth,
                  0xFF000000u | static_cast<uint32_t>(red.At(row)) << 16 |
                      static_cast<uint32_t>(green.At(row)) << 8 |
                      static_cast<uint32_t>(blue.At(row)));
    }
  }
  for (CDescRecord& f : r.Records("rectangles", false)) {
    // Not const, because each repetition moves it by step.
    std::vector<int64_t> rect = f.Ints("rect", 4, -kMaxSide, kMaxSide);
    const uint32_t color = f.Color("colour");
    const int64_t count = f.Int("count", 1, kMaxSide, 1);
    const std::vector<int64_t> step =
        f.Has("step") ? f.Ints("step", 4, -kMaxSide, kMaxSide) : std::vector<int64_t>(4, 0);
    f.Finish();
    for (int64_t i = 0; i < count && f.Ok(); ++i) {
      // Tested in described coordinates before each painting. Scaling keeps the order of the
      // edges, so what fits here also fits the scaled picture, as Fill requires.
      if (rect[0] < 0 || rect[1] < 0 || rect[0] > rect[2] || rect[1] > rect[3] || rect[2] > width ||
          rect[3] > height) {
        f.Fail("rect", "rectangle " + std::to_string(i + 1) + " leaves the picture");
        break;
      }
      Fill(p, c.X(static_cast<double>(rect[0])), c.Y(static_cast<double>(rect[1])),
           c.X(static_cast<double>(rect[2])), c.Y(static_cast<double>(rect[3])), color);
      // Each edge has its own step: {20, 0, 20, 0} shifts a rectangle 20 to the right each time,
      // while {0, 0, 20, 0} widens it.
      for (size_t k = 0; k < 4; ++k) rect[k] += step[k];
    }
  }
  // Catches whatever went wrong since the earlier test, such as the background colour or a
  // rectangle, before anything is encoded.
  if (!r.Ok()) return false;
  bytes = BuildJpeg(p, quality);
  return true;
}

// Declared ahead because PictureAtQuality calls it, while its body needs RenderViews and
// FramePicture from further down.
bool RenderedView(CDescRecord& r, const RecipeContext& c, std::string& bytes);

// The common picture (or rendered view) of the same name coded again at another JPEG quality:
// the variant of a quality folder.
bool PictureAtQuality(CDescRecord& r, const RecipeContext& c, std::string& bytes) {
  const std::string name = r.Text("file");
  const int64_t quality = r.Int("quality", 1, 100);
  if (!r.Ok()) return false;
  const DemoFile* common = FindDemoFile(c.plan, name);
  if (!common || (common->kind != "picture" && common->kind != "rendered view")) {
    r.Fail("file", "expected the name of a common picture or rendered view of the demo");
    return false;
  }
  // A copy, so the new quality never reaches the plan's tree, from which the common file is still
  // built.
  DescValue recipe = *common->recipe;
  auto field = std::find_if(recipe.fields.begin(), recipe.fields.end(),
                            [](const auto& f) { return f.name == "quality"; });
  // The common recipe may leave its quality to the default, and then a field has to be added. Its
  // place at the end breaks the order by name, which the record's linear search does not depend
  // on.
  if (field == recipe.fields.end())
    field = recipe.fields.insert(recipe.fields.end(), {"quality", {}});
  field->value.kind = DescValue::Kind::Number;
  field->value.number = static_cast<double>(quality);
  // Separate issues with the common entry's description and place, so an error inside it is named
  // where it was written.
  CDescIssues issues(common->description);
  CDescRecord picture(&recipe, common->where, issues);
  // Read only to mark them as known, as BuildDemoFile does; otherwise Finish would call them
  // unknown.
  picture.Text("file");
  picture.Text("kind");
  // The rendered view gets a context whose file is the common entry, in place of the variant being
  // made.
  const bool made =
      common->kind == "picture"
          ? Picture(picture, c, bytes)
          : RenderedView(picture, RecipeContext{c.plan, c.sourceError, common}, bytes);
  if (made && issues.Ok()) picture.Finish();
  // A failed source file also gets here with issues still empty. BuildDemoFile looks at
  // sourceError before the returned value, so that failure is still reported.
  if (issues.Ok()) return true;
  // The inner error, place included, becomes the text of this entry's own error.
  r.Fail("file", issues.Error());
  return false;
}

bool CubePanorama(CDescRecord& r, const RecipeContext&, std::string& bytes) {
  const int size = static_cast<int>(r.Int("size", 8, 2048));
  if (!r.Ok()) return false;
  bytes = BuildJp6(CubeFixture(size));
  return true;
}

// ---- places and their panoramas ----

// A pick among names: the index of the field's text in the list, failing with the list.
int Choice(CDescRecord& r, const char* key, const std::vector<const char*>& names) {
  // Callers cast the index to an enum, so the names they pass must stand in the order of its
  // values. A failure gives 0, which is a valid index.
  const std::string text = r.Text(key);
  for (size_t i = 0; i < names.size(); ++i)
    if (text == names[i]) return static_cast<int>(i);
  // Skipped after an earlier error, for instance when the field itself is missing and the text is
  // therefore empty.
  if (r.Ok()) {
    std::string known;
    for (const char* name : names) known += (known.empty() ? "" : ", ") + std::string(name);
    r.Fail(key, "unknown " + std::string(key) + " '" + text + "' (" + known + ")");
  }
  return 0;
}

bool Texture(CDescRecord& r, const RecipeContext&, std::string& bytes) {
  TexturePattern t;
  std::tie(t.width, t.height) = Size(r);
  // The four names follow the order of TexturePattern::Kind, into which the index is cast.
  t.kind = static_cast<TexturePattern::Kind>(
      Choice(r, "pattern", {"noise", "gradient", "planks", "stones"}));
  t.color = r.Color("colour");
  t.second = r.Color("second", t.second);
  t.grain = static_cast<int>(r.Int("grain", 0, 255, t.grain));
  t.count = static_cast<int>(r.Int("count", 1, 256, t.count));
  t.seed = static_cast<int>(r.Int("seed", 0, INT32_MAX, t.seed));
  t.stars = static_cast<float>(r.Number("stars", 0.0));
  if (t.stars < 0.0f || t.stars > 1.0f) r.Fail("stars", "expected a share from 0 to 1");
  if (!r.Ok()) return false;
  const SpritePicture p = DrawTexturePattern(t);
  TgaFixture tga;
  tga.width = static_cast<uint16_t>(p.width);
  tga.height = static_cast<uint16_t>(p.height);
  tga.pixelDepth = 24;  // no alpha: lit on both paths
  tga.pixels = p.pixels;
  bytes = BuildTga(tga);
  return true;
}

bool PlaceSceneRecipe(CDescRecord& r, const RecipeContext&, std::string& bytes) {
  PlaceDescription place;
  // The names seen so far. They serve to refuse duplicates, and the shapes below look up their
  // material in them, so materials are read first.
  std::set<std::string> materials;
  for (CDescRecord& m : r.Records("materials", true)) {
    PlaceMaterial material;
    material.name = m.Text("name");
    material.texture = m.Text("texture", "");
    material.color = m.Color("colour", material.color);
    // Defaults to the colour read on the line before, so the order of these two lines matters.
    material.ambient = m.Color("ambient", material.color);
    material.emissive = m.Color("emissive", material.emissive);
    material.transparency = static_cast<float>(m.Number("transparency", 0.0));
    // The upper bound is left out, so a material cannot be wholly transparent; one with any
    // transparency must also bring a texture.
    if (material.transparency < 0.0f || material.transparency >= 1.0f)
      m.Fail("transparency", "expected a share from 0 to below 1");
    else if (material.transparency > 0.0f && material.texture.empty())
      m.Fail("transparency", "a transparent material needs a texture");
    if (!materials.insert(material.name).second) m.Fail("name", "'" + material.name + "' twice");
    m.Finish();
    place.materials.push_back(material);
  }
  std::set<std::string> names;
  for (CDescRecord& s : r.Records("shapes", true)) {
    PlaceShape shape;
    shape.kind = static_cast<PlaceShape::Kind>(Choice(s, "kind", {"box", "cylinder", "plane"}));
    shape.name = s.Text("name");
    shape.material = s.Text("material");
    // Looked up only while no error stands, as the material's name may otherwise be empty.
    if (s.Ok() && !materials.count(shape.material))
      s.Fail("material", "no material '" + shape.material + "'");
    shape.at = Vector(s, "at");
    if (shape.kind == PlaceShape::Kind::Box) {
      shape.size = Vector(s, "size");
    } else if (shape.kind == PlaceShape::Kind::Plane) {
      // A plane gives two lengths, which go to the first and third axis: {4, 6} becomes (4, 0, 6).
      const std::vector<double> size = s.Numbers("size", 2);
      shape.size =
          Vorngen::C3DVector(static_cast<float>(size[0]), 0.0f, static_cast<float>(size[1]));
    } else {
      // A cylinder packs its radius, height and top radius into size. With radius 2 and height 5
      // and no top it is (2, 5, 2), a straight one; a top of 0 brings it to a point.
      const double radius = s.Number("radius");
      shape.size =
          Vorngen::C3DVector(static_cast<float>(radius), static_cast<float>(s.Number("height")),
                             static_cast<float>(s.Number("top", radius)));
      shape.axis = static_cast<PlaceShape::Axis>(
          s.Has("axis") ? Choice(s, "axis", {"vertical", "across", "along"}) : 0);
      // Within the mesh renderer's 2048 vertices a mesh, caps included.
      shape.sides = static_cast<int>(s.Int("sides", 3, 64, shape.sides));
      shape.caps = s.Flag("caps", shape.caps);
    }
    shape.turn = static_cast<float>(s.Number("turn", 0.0));
    shape.inside = s.Flag("inside", false);
    shape.tile = static_cast<float>(s.Number("tile", 0.0));
    if (shape.tile < 0.0f) s.Fail("tile", "expected a length of 0 (stretched) or more");
    // One test serves all three kinds, since a cylinder's radius, height and top radius lie in
    // size too.
    for (int k = 0; k < 3; ++k)
      if (shape.size[k] < 0.0f) s.Fail("size", "expected lengths of 0 or more");
    // Shape names have a set of their own, so a shape may be called the same as a material.
    if (!names.insert(shape.name).second) s.Fail("name", "'" + shape.name + "' twice");
    s.Finish();
    place.shapes.push_back(shape);
  }
  for (CDescRecord& l : r.Records("lights", false)) {
    PlaceLight light;
    light.kind =
        static_cast<PlaceLight::Kind>(Choice(l, "kind", {"ambient", "directional", "point"}));
    if (light.kind == PlaceLight::Kind::Point) {
      light.at = Vector(l, "at");
    } else if (light.kind == PlaceLight::Kind::Directional) {
      light.towards = Vector(l, "towards");
      // The test for Ok matters: a missing field also reads as three zeros and has been reported
      // already.
      if (l.Ok() && light.towards.LengthSquared() == 0.0f) l.Fail("towards", "a zero direction");
    }
    light.color = l.Color("colour");
    light.intensity = static_cast<float>(l.Number("intensity", 1.0));
    l.Finish();
    place.lights.push_back(light);
  }
  // Materials, shapes and lights are all read before this test, and the scene is built only when
  // none of them failed.
  if (!r.Ok()) return false;
  bytes = WriteDbFile(BuildPlaceScene(place));
  return true;
}

// A world host serving the plan's common files by their names, in any case.
class CPlanWorldHost : public CWorldFileHost {
 public:
  CPlanWorldHost(const RecipeContext& context, int width, int height)
      : CWorldFileHost(width, height, 32), m_context(context) {}

  // Makes a file when the world first asks for it, stores its bytes in files and lets the base
  // class serve them. Building may run any recipe, even one that renders another scene.
  std::istream* OpenStream(const std::string& name) override {
    const std::string wanted = host::ToUpper1252(name);
    // The key is the name as asked for, so a second spelling of the same file is built and stored
    // again.
    if (!files.count(name)) {
      const DemoFile* found = nullptr;
      for (const DemoFile& file : m_context.plan.files)
        if (file.languages.empty() && host::ToUpper1252(file.name) == wanted) found = &file;
      std::string bytes;
      if (!found) {
        // Only the first missing name is kept, for RenderViews to report.
        if (m_missing.empty()) m_missing = name;
        return nullptr;
      }
      // The error is passed on only while m_error is empty, so a later failure cannot replace the
      // first one.
      if (!BuildDemoFile(m_context.plan, *found, bytes, m_error.empty() ? &m_error : nullptr))
        return nullptr;
      files[name] = bytes;
    }
    return CWorldFileHost::OpenStream(name);
  }
  // The first file the world asked for that no recipe makes, and the error of the first recipe
  // that failed.
  const std::string& Missing() const { return m_missing; }
  const std::string& Error() const { return m_error; }

 private:
  const RecipeContext& m_context;
  std::string m_missing, m_error;
};

// Draws the views of a scene of the plan; fails as the recipe's `scene` field when the scene
// or a file it needs is not the demo's. A texture that is missing would be drawn as a
// checkerboard: refused like the scene.
bool RenderViews(CDescRecord& r, const RecipeContext& c, const std::string& file,
                 const std::string& scene, const std::vector<PlaceView>& views, int width,
                 int height, uint32_t background, std::vector<SpritePicture>& pictures) {
  // Checked up front, with letter case counting, so a wrong scene name is reported before a host
  // is set up.
  if (!FindDemoFile(c.plan, scene)) {
    r.Fail("scene", "expected a common file of the demo made by another recipe");
    return false;
  }
  CPlanWorldHost host(c, 2 * width, 2 * height);
  std::string why;
  const bool drawn = RenderPlaceViews(host, scene, views, background, pictures, &why);
  // The host's records are read before the result of the drawing. A failed recipe explains more
  // than the renderer's own message, and a missing texture must be refused even when the views
  // were drawn.
  if (!host.Error().empty()) return Fail(c.sourceError, host.Error());
  if (!host.Missing().empty()) {
    r.Fail("scene", "the scene needs " + host.Missing() + ", which no description makes");
    return false;
  }
  return drawn || Fail(c.sourceError, file + ": " + why);
}

bool RenderedPanorama(CDescRecord& r, const RecipeContext& c, std::string& bytes) {
  const std::string file = r.Text("file");
  const std::string scene = r.Text("scene");
  const Vorngen::C3DVector centre = Vector(r, "centre");
  const int side = static_cast<int>(r.Int("size", 8, 1024));
  const uint32_t background = r.Color("background", 0xFF000000);
  const int quality = static_cast<int>(r.Int("quality", 1, 100, 90));
  // Field errors end the recipe here, before the costly rendering.
  if (!r.Ok()) return false;
  std::vector<SpritePicture> faces;
  if (!RenderViews(r, c, file, scene, PanoramaFaceViews(centre), side, side, background, faces))
    return false;
  Jp6Fixture jp6;
  // Face k of the file takes view k, so PanoramaFaceViews must give its views in the order of the
  // cube's faces. Each face is its own JPEG.
  for (int k = 0; k < Vorngen::kJp6FaceCount; ++k) {
    const std::string jpeg = BuildJpeg(faces[static_cast<size_t>(k)], quality);
    jp6.faces[k].jpeg.assign(jpeg.begin(), jpeg.end());
  }
  bytes = BuildJp6(jp6);
  return true;
}


// The picture of a frame: "solid", "panel", "disc", "polygon", "moon" or "glyph", with the
// pictures of `over` drawn on it (themselves drawn over, up to kMaxOverDepth deep).
bool FramePicture(CDescRecord& r, const RecipeContext& c, SpritePicture& p, int depth = 0);

// Paints a picture over another with its top left at (left, top), each pixel blended by its
// alpha (0: left as it is, 255: replaces it); the result is as opaque as the more opaque of the
// two.
void PaintOver(SpritePicture& under, const SpritePicture& over, int left, int top) {
  // Nothing is clipped: the whole of over must lie within under, which both callers check first.
  for (int y = 0; y < over.height; ++y)
    for (int x = 0; x < over.width; ++x) {
      const uint32_t top4 = over.pixels[static_cast<size_t>(y) * over.width + x];
      const uint32_t alpha = top4 >> 24;
      if (alpha == 0) continue;
      uint32_t& pixel = under.pixels[static_cast<size_t>(top + y) * under.width + left + x];
      // The alpha goes in first; the loop then adds the three colour channels to the same word.
      uint32_t blended = std::max(alpha, pixel >> 24) << 24;
      for (int shift : {0, 8, 16}) {
        const uint32_t a = top4 >> shift & 0xFF, b = pixel >> shift & 0xFF;
        // Adding 127 before dividing by 255 rounds to the nearest value. Colour 200 at alpha 128
        // over 100 gives (25600 + 12700 + 127) / 255 = 150. At alpha 255 the upper colour comes
        // out unchanged.
        blended |= (a * alpha + b * (255 - alpha) + 127) / 255 << shift;
      }
      pixel = blended;
    }
}

// A fixed view of a place: the picture of the screen drawn from `eye` along `look`, `fov`
// degrees across, with `marks` (frames of the sprites' kinds, their top left `at`) painted over
// it.
bool RenderedView(CDescRecord& r, const RecipeContext& c, std::string& bytes) {
  // The picture always covers the whole 640 x 480 drawing area at the plan's scale, so there is no
  // size field.
  const int kWidth = c.Width(640), kHeight = c.Height(480);
  const std::string file = r.Text("file");
  const std::string scene = r.Text("scene");
  PlaceView view;
  view.eye = Vector(r, "eye");
  const Vorngen::C3DVector look = Vector(r, "look");
  // A zero vector has no direction to look in. Earlier errors skip the test, since a missing look
  // also reads as zeros.
  if (r.Ok() && look.LengthSquared() == 0.0f)
    r.Fail("look", "a zero direction");
  else
    view.orientation = PlaceViewLooking(look);
  const double fov = r.Number("fov");
  if (r.Ok() && (fov < 10.0 || fov > 150.0)) r.Fail("fov", "expected 10 to 150 degrees");
  // From degrees to radians: 90 becomes about 1.571.
  view.fov = static_cast<float>(fov * M_PI / 180.0);
  const uint32_t background = r.Color("background", 0xFF000000);
  const int quality = static_cast<int>(r.Int("quality", 1, 100, 90));
  struct Mark {
    SpritePicture picture;
    int x, y;
  };
  std::vector<Mark> marks;
  for (CDescRecord& m : r.Records("marks", false)) {
    Mark mark;
    // FramePicture reads only the fields that describe the picture and leaves the rest, here `at`,
    // to its caller.
    if (!FramePicture(m, c, mark.picture)) return false;
    const std::vector<int64_t> at = m.Ints("at", 2, -kMaxSide, kMaxSide);
    // Must wait until `at` has been read, or that would be reported as unknown.
    m.Finish();
    if (!m.Ok()) return false;
    mark.x = c.X(static_cast<double>(at[0]));
    mark.y = c.Y(static_cast<double>(at[1]));
    // Tested after scaling, in real pixels, because PaintOver does not clip.
    if (mark.x < 0 || mark.y < 0 || mark.x + mark.picture.width > kWidth ||
        mark.y + mark.picture.height > kHeight) {
      m.Fail("at", "the mark leaves the picture");
      return false;
    }
    marks.push_back(std::move(mark));
  }
  // The marks have all been drawn and placed by now, so a mistake in one of them costs no
  // rendering.
  if (!r.Ok()) return false;
  std::vector<SpritePicture> pictures;
  if (!RenderViews(r, c, file, scene, {view}, kWidth, kHeight, background, pictures)) return false;
  // Painted in list order, so a later mark covers an earlier one where they overlap.
  for (const Mark& mark : marks) PaintOver(pictures[0], mark.picture, mark.x, mark.y);
  bytes = BuildJpeg(pictures[0], quality);
  return true;
}

// ---- sprites ----

// A glyph drawn in characters, top row first: 'X' the outline, '.' the fill, a space transparent.
struct Glyph {
  // Rows keep their own lengths; columns is the longest, and GlyphPicture reads the rest of a
  // shorter row as spaces.
  std::vector<std::string> rows;
  int columns = 0;
};

bool ReadGlyph(CDescRecord& r, const RecipeContext& c, Glyph& glyph) {
  std::string text, shown;
  if (!c.ReadSource(r, "glyph", text, &shown)) return false;
  std::istringstream in(text);
  std::string row;
  for (int number = 1; std::getline(in, row); ++number) {
    // getline drops only the line feed, so a file with Windows line ends would otherwise fail on
    // its '\r'.
    if (!row.empty() && row.back() == '\r') row.pop_back();
    for (char ch : row)
      if (ch != 'X' && ch != '.' && ch != ' ')
        return Fail(c.sourceError, shown + ": line " + std::to_string(number) +
                                       ": a glyph is drawn with 'X', '.' and spaces");
    // Tested on every line, so an oversized file is given up early.
    if (row.size() > kMaxSide || number > kMaxSide)
      return Fail(c.sourceError, shown + ": larger than " + std::to_string(kMaxSide));
    glyph.columns = std::max(glyph.columns, static_cast<int>(row.size()));
    glyph.rows.push_back(row);
  }
  // An empty file has no rows, and a file of blank lines has rows but no columns; neither would
  // make a picture.
  if (glyph.rows.empty() || glyph.columns == 0)
    return Fail(c.sourceError, shown + ": an empty glyph");
  return true;
}

// A glyph's picture, transposed (rows become columns) when asked, then mirrored left to right
// and top to bottom as asked; the hot spot, given in the glyph, follows it.
struct GlyphTurn {
  bool transpose = false, mirrorX = false, mirrorY = false;
};

SpritePicture GlyphPicture(const Glyph& g, const GlyphTurn& turn, uint32_t outline, uint32_t fill) {
  const int rows = static_cast<int>(g.rows.size());
  // Transposing swaps the two sides: a glyph of 3 columns and 2 rows becomes 2 wide and 3 high.
  const int width = turn.transpose ? rows : g.columns, height = turn.transpose ? g.columns : rows;
  SpritePicture p = SolidPicture(width, height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Works backwards from the result: the mirroring is undone first, then the transposition
      // picks row and column. In that 2 x 3 picture pixel (1, 2) reads row 1, column 2, and with
      // mirrorX it reads row 0, column 2.
      const int u = turn.mirrorX ? width - 1 - x : x, v = turn.mirrorY ? height - 1 - y : y;
      const std::string& row = g.rows[static_cast<size_t>(turn.transpose ? u : v)];
      const size_t column = static_cast<size_t>(turn.transpose ? v : u);
      const char ch = column < row.size() ? row[column] : ' ';
      if (ch != ' ') p.pixels[static_cast<size_t>(y) * width + x] = ch == 'X' ? outline : fill;
    }
  return p;
}

// A picture of the pixels that `inside` takes, in the fill colour; with an outline colour, those
// of them beside a pixel it does not take (or the picture's edge) in the outline.
template <typename Inside>
SpritePicture ShapePicture(int width, int height, Inside inside, uint32_t fill, uint32_t outline) {
  SpritePicture p = SolidPicture(width, height, 0);
  // Points beyond the picture count as not taken, so a shape cut by the edge is outlined there,
  // and `inside` is never called with such points.
  const auto in = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < width && y < height && inside(x, y);
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (!in(x, y)) continue;
      // Four neighbours are looked at and no diagonal ones, which keeps the outline thin at
      // corners.
      const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
      // An outline of 0 means none, and edge pixels then get the fill.
      p.pixels[static_cast<size_t>(y) * width + x] = outline && edge ? outline : fill;
    }
  return p;
}

constexpr size_t kMaxCorners = 256;
constexpr int kMaxOverDepth = 8;

// A polygon's corners in the picture: the points given as x, y pairs, or a regular polygon of
// `sides` corners (a star when its inner corners lie at `inner` times the radius) filling the
// size, its first corner at the top.
bool PolygonCorners(CDescRecord& r, int width, int height,
                    std::vector<std::pair<double, double>>& corners) {
  // Equal means both or neither was given, and either case is an error.
  if (r.Has("points") == r.Has("sides")) {
    r.Fail("points", "expected either points or sides");
    return false;
  }
  if (r.Has("points")) {
    const std::vector<double> points = r.Numbers("points", 0);
    if (!r.Ok()) return false;
    // Three points take 6 numbers and the most allowed take 512; an odd count would leave an x
    // without its y.
    if (points.size() < 6 || points.size() % 2 != 0 || points.size() > 2 * kMaxCorners) {
      r.Fail("points", "expected 3 to " + std::to_string(kMaxCorners) + " points, as x, y pairs");
      return false;
    }
    for (size_t i = 0; i < points.size(); i += 2) corners.emplace_back(points[i], points[i + 1]);
    return true;
  }
  const int sides = static_cast<int>(r.Int("sides", 3, 64));
  const double inner = r.Number("inner", 1.0);
  if (r.Ok() && (inner <= 0.0 || inner > 1.0)) r.Fail("inner", "expected above 0, up to 1");
  if (!r.Ok()) return false;
  const double pi = std::acos(-1.0);
  // A star has an inner corner after each outer one: five sides with inner 0.4 make 10 corners,
  // the odd ones drawn in.
  const int count = inner < 1.0 ? 2 * sides : sides;
  for (int k = 0; k < count; ++k) {
    // Rows grow downwards, so -pi / 2 points up and corner 0 falls at the middle of the top edge.
    const double angle = -pi / 2 + 2 * pi * k / count;
    const double scale = inner < 1.0 && k % 2 ? inner : 1.0;
    // Four sides in a 100 x 100 size give (50, 0), (100, 50), (50, 100) and (0, 50). Unequal sides
    // stretch the figure to fill the size.
    corners.emplace_back(width / 2.0 * (1 + scale * std::cos(angle)),
                         height / 2.0 * (1 + scale * std::sin(angle)));
  }
  return true;
}

// Whether a point lies inside the polygon (even-odd rule).
bool InPolygon(const std::vector<std::pair<double, double>>& corners, double x, double y) {
  bool in = false;
  // j trails i by one corner and starts at the last, so the closing edge is tested as well.
  for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    const auto [xi, yi] = corners[i];
    const auto [xj, yj] = corners[j];
    // Flips for each edge crossed to the right of the point, and an odd number of flips means
    // inside. The first test skips level edges, whose yi - yj would be a zero divisor, and counts
    // a corner at the height of the point for one side only.
    if ((yi > y) != (yj > y) && x < xj + (y - yj) * (xi - xj) / (yi - yj)) in = !in;
  }
  return in;
}


// Draws the record's own kind without its `over`. Finish is left to the callers, which go on to
// read placing fields from the same record.
bool BasePicture(CDescRecord& r, const RecipeContext& c, SpritePicture& p) {
  const std::string kind = r.Text("kind");
  if (kind == "solid" || kind == "panel") {
    const auto [given, givenHeight] = Size(r);
    const uint32_t color = r.Color("colour");
    if (!r.Ok()) return false;
    const int width = c.Width(given), height = c.Height(givenHeight);
    p = SolidPicture(width, height, color);
    if (kind == "panel") {  // framed by a darker border two pixels wide (on 640 x 480)
      // Halves each channel in one step; the mask drops the bit that shifts in from the channel
      // above. 0xFF804020 gives 0xFF402010, and the border is opaque whatever the alpha of the
      // colour.
      const uint32_t border = 0xFF000000u | (color >> 1 & 0x7F7F7Fu);
      const int edge = c.Side(2);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (x < edge || y < edge || x >= width - edge || y >= height - edge)
            p.pixels[static_cast<size_t>(y) * width + x] = border;
    }
    return true;
  }
  if (kind == "disc") {
    const int given = Side(r, "size");
    const uint32_t color = r.Color("colour");
    if (!r.Ok()) return false;
    // The centre is the pixel at (radius, radius): a side of 9 has radius 4 and reaches from
    // column 0 to column 8.
    const int side = c.Side(given), radius = side / 2;
    p = ShapePicture(
        side, side,
        [&](int x, int y) {
          return (x - radius) * (x - radius) + (y - radius) * (y - radius) <= radius * radius;
        },
        color, 0);
    return true;
  }
  if (kind == "polygon") {
    const auto [given, givenHeight] = Size(r);
    const uint32_t fill = r.Color("colour", 0), outline = r.Color("outline", 0);
    std::vector<std::pair<double, double>> corners;
    if (!r.Ok() || !PolygonCorners(r, given, givenHeight, corners)) return false;
    const int width = c.Width(given), height = c.Height(givenHeight);
    // The corners were read on the described size. Multiplying by the rounded size over the given
    // one makes the figure fill the picture exactly.
    for (auto& [x, y] : corners) {
      x *= static_cast<double>(width) / given;
      y *= static_cast<double>(height) / givenHeight;
    }
    // Both default to 0, so this catches a polygon with neither colour, which would come out
    // transparent.
    if (!fill && !outline) {
      r.Fail("colour", "missing, and no outline: the polygon would not show");
      return false;
    }
    // Each pixel is judged at its centre, hence the halves.
    p = ShapePicture(
        width, height, [&](int x, int y) { return InPolygon(corners, x + 0.5, y + 0.5); }, fill,
        outline);
    return true;
  }
  if (kind == "moon") {  // lit on the right while it waxes (phase 0 new, 0.5 full), then the left
    const int side = c.Side(Side(r, "size"));
    const double phase = r.Number("phase");
    const uint32_t lit = r.Color("colour"), dark = r.Color("dark", 0);
    const uint32_t outline = r.Color("outline", 0);
    if (r.Ok() && (phase < 0.0 || phase > 1.0)) r.Fail("phase", "expected 0 to 1");
    if (!r.Ok()) return false;
    // The terminator is where the light ends, as a share of each row's half width: 1 at phase 0, 0
    // at phase 0.25 and -1 at phase 0.5.
    const double radius = side / 2.0, terminator = std::cos(2 * std::acos(-1.0) * phase);
    // Maps a pixel's centre into -1 to 1 across the disc: with a side of 10, pixel 0 gives -0.9
    // and pixel 9 gives 0.9.
    const auto unit = [&](int v) { return (v + 0.5 - radius) / radius; };
    const auto inDisc = [&](int x, int y) { return unit(x) * unit(x) + unit(y) * unit(y) <= 1.0; };
    const auto isLit = [&](int x, int y) {
      // Half the disc's width on this row. The bound at 0 keeps rounding from handing a negative
      // number to the root.
      const double half = std::sqrt(std::max(0.0, 1.0 - unit(y) * unit(y)));
      // At phase 0.25 the right half is lit (x >= 0), at 0.75 the left half (x <= 0). At 0.5 the
      // limit is the left rim, so the whole row is lit.
      return phase <= 0.5 ? unit(x) >= terminator * half : unit(x) <= -terminator * half;
    };
    p = ShapePicture(side, side, inDisc, dark, 0);
    const SpritePicture lights = ShapePicture(
        side, side, [&](int x, int y) { return inDisc(x, y) && isLit(x, y); }, lit, 0);
    const SpritePicture rim = ShapePicture(side, side, inDisc, 0, outline);
    // Lays the outline over the lit part and that over the dark disc. A pixel of 0 counts as
    // unpainted and lets the layer below show.
    for (size_t i = 0; i < p.pixels.size(); ++i)
      p.pixels[i] = rim.pixels[i]      ? rim.pixels[i]
                    : lights.pixels[i] ? lights.pixels[i]
                                       : p.pixels[i];
    return true;
  }
  if (kind == "glyph") {
    Glyph glyph;
    const uint32_t outline = r.Color("outline");
    // Presence is kept apart from the value, so a fill written as 0 is accepted while a missing
    // one is an error once the glyph uses '.'.
    const bool hasFill = r.Has("fill");
    const uint32_t fill = r.Color("fill", 0);
    const int scale = static_cast<int>(r.Int("scale", 1, 8, 1));
    if (!r.Ok() || !ReadGlyph(r, c, glyph)) return false;
    if (!hasFill)
      for (const std::string& row : glyph.rows)
        if (row.find('.') != std::string::npos) {
          r.Fail("fill", "missing for the glyph's '.'");
          return false;
        }
    // Limits the size before the fit to the plan's screen, which comes on top.
    if (glyph.columns * scale > kMaxSide ||
        static_cast<int>(glyph.rows.size()) * scale > kMaxSide) {
      r.Fail("scale", "makes the glyph larger than " + std::to_string(kMaxSide));
      return false;
    }
    // Drawn once at a pixel for each character; the loop below does all the enlarging.
    const SpritePicture one = GlyphPicture(glyph, {}, outline, fill);
    p = SolidPicture(c.Width(one.width * scale), c.Height(one.height * scale), 0);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        // Takes the nearest source pixel without blending, which keeps the edges hard: from 3 to 6
        // columns, x = 5 reads 5 * 3 / 6 = 2.
        const int u = std::min(one.width - 1, x * one.width / p.width);
        const int v = std::min(one.height - 1, y * one.height / p.height);
        p.pixels[static_cast<size_t>(y) * p.width + x] =
            one.pixels[static_cast<size_t>(v) * one.width + u];
      }
    return true;
  }
  // A missing kind has been reported by then, and only a kind that is present but unknown needs
  // this message.
  if (r.Ok())
    r.Fail("kind",
           "unknown picture kind '" + kind + "' (solid, panel, disc, polygon, moon, glyph)");
  return false;
}

bool FramePicture(CDescRecord& r, const RecipeContext& c, SpritePicture& p, int depth) {
  if (!BasePicture(r, c, p)) return false;
  if (!r.Has("over")) return true;
  // The outermost picture has depth 0, so eight levels of `over` can be nested and a ninth is
  // refused.
  if (depth == kMaxOverDepth) {
    r.Fail("over", "pictures drawn over more than " + std::to_string(kMaxOverDepth) + " deep");
    return false;
  }
  for (CDescRecord& o : r.Records("over", false)) {
    SpritePicture top;
    if (!FramePicture(o, c, top, depth + 1)) return false;
    // Without `at` the picture is centred: 8 wide on one 20 wide starts at column 6.
    int left = (p.width - top.width) / 2, upper = (p.height - top.height) / 2;
    if (o.Has("at")) {
      const std::vector<int64_t> at = o.Ints("at", 2, -kMaxSide, kMaxSide);
      left = c.X(static_cast<double>(at[0]));
      upper = c.Y(static_cast<double>(at[1]));
    }
    if (!o.Ok()) return false;
    // PaintOver does not clip, so an overhang is an error here. It is blamed on `at` if that was
    // given, otherwise on the picture itself.
    if (left < 0 || upper < 0 || left + top.width > p.width || upper + top.height > p.height) {
      o.Fail(o.Has("at") ? "at" : "kind", "the picture leaves the one it is drawn on");
      return false;
    }
    // Closes the upper picture's record. The record r stays open, since the caller has more to
    // read from it.
    o.Finish();
    PaintOver(p, top, left, upper);
  }
  return r.Ok();
}

// The picture inside a transparent margin of those widths (left, top, right, bottom).
SpritePicture WithMargin(const SpritePicture& p, int left, int top, int right, int bottom) {
  SpritePicture framed = SolidPicture(p.width + left + right, p.height + top + bottom, 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      framed.pixels[static_cast<size_t>(y + top) * framed.width + x + left] =
          p.pixels[static_cast<size_t>(y) * p.width + x];
  return framed;
}

// Shared by the Spr recipe and BuildDemoSpriteFrames, so a tool sees the same frames that end up
// in the file.
bool SprFrames(CDescRecord& r, const RecipeContext& c, SprFixture& sprite) {
  for (CDescRecord& f : r.Records("frames", true)) {
    SprFrameFixture frame;
    if (!FramePicture(f, c, frame.picture)) return false;
    // The margin goes on before the frame is placed, so centring takes the enlarged picture into
    // account.
    if (f.Has("margin")) {
      const std::vector<int64_t> m = f.Ints("margin", 4, 0, kMaxSide);
      if (!f.Ok()) return false;
      frame.picture = WithMargin(
          frame.picture, c.X(static_cast<double>(m[0])), c.Y(static_cast<double>(m[1])),
          c.X(static_cast<double>(m[2])), c.Y(static_cast<double>(m[3])));
    }
    // Wins over `at`, which is then never read and so is reported by Finish as unknown; the same
    // goes for a `from` without an `at`.
    if (f.Flag("centred", false)) {
      // A picture 9 wide gets -4, as the division drops the fraction.
      frame.dx = -frame.picture.width / 2;
      frame.dy = -frame.picture.height / 2;
    } else if (f.Has("at")) {
      const std::vector<int64_t> at = f.Ints("at", 2, -kMaxSide, kMaxSide);
      frame.dx = c.X(static_cast<double>(at[0]));
      frame.dy = c.Y(static_cast<double>(at[1]));
      // Drawn from that pixel on any screen: `at` is then where the frame shows on the screen.
      if (f.Has("from")) {
        const std::vector<int64_t> from = f.Ints("from", 2, -kMaxSide, kMaxSide);
        // Subtracted unscaled: with `at` {320, 240} and `from` {100, 50} on 1280 x 960, the offset
        // is 640 - 100 = 540 and 480 - 50 = 430.
        frame.dx -= static_cast<int32_t>(from[0]);
        frame.dy -= static_cast<int32_t>(from[1]);
      }
    }
    f.Finish();
    sprite.frames.push_back(std::move(frame));
  }
  return r.Ok();
}

bool Spr(CDescRecord& r, const RecipeContext& c, std::string& bytes) {
  SprFixture sprite;
  if (!SprFrames(r, c, sprite)) return false;
  bytes = BuildSpr(sprite);
  // BuildSpr signals failure with empty bytes; the comma expression records the error and yields
  // false.
  return !bytes.empty() || (r.Fail("frames", "cannot be stored in a sprite"), false);
}

// A panorama's sprite: each frame's picture on every face, its top left at `at`.
bool Spw(CDescRecord& r, const RecipeContext& screen, std::string& bytes) {
  // A copy of the context with the screen scaling turned off, as a panorama's faces have their own
  // fixed pixels. Pictures drawn through it come out at their described size.
  RecipeContext c = screen;
  c.onScreen = false;
  SpwFixture sprite;
  for (CDescRecord& f : r.Records("frames", true)) {
    SpwFrameFixture frame;
    SpritePicture picture;
    if (!FramePicture(f, c, picture)) return false;
    const std::vector<int64_t> at = f.Ints("at", 2, -kMaxSide, kMaxSide);
    f.Finish();
    // Each face gets its own copy of the same picture at the same place.
    for (SpwFaceFixture& face : frame.faces)
      face = {static_cast<int>(at[0]), static_cast<int>(at[1]), picture};
    sprite.frames.push_back(std::move(frame));
  }
  if (!r.Ok()) return false;
  bytes = BuildSpw(sprite);
  return !bytes.empty() || (r.Fail("frames", "cannot be stored in a sprite"), false);
}

// A cursor: one frame of a glyph, its outline black, drawn with its hot spot at the position.
bool CursorFrame(CDescRecord& r, const RecipeContext& c, SprFrameFixture& frame) {
  // Shared by the Cursor recipe and BuildDemoCursorFrame. The glyph is used at one pixel for each
  // character, without fitting it to the plan's screen.
  Glyph glyph;
  GlyphTurn turn;
  const uint32_t fill = r.Color("fill");
  const std::vector<int64_t> hot = r.Ints("hot", 2, 0, kMaxSide);
  turn.transpose = r.Flag("transpose", false);
  turn.mirrorX = r.Flag("mirrorX", false);
  turn.mirrorY = r.Flag("mirrorY", false);
  if (!r.Ok() || !ReadGlyph(r, c, glyph)) return false;
  // The hot spot is {column, row} in the glyph as drawn in its file, before any turning, so it is
  // checked against the untransposed sizes.
  if (hot[1] >= static_cast<int64_t>(glyph.rows.size()) || hot[0] >= glyph.columns) {
    r.Fail("hot", "outside the glyph");
    return false;
  }
  frame.picture = GlyphPicture(glyph, turn, 0xFF000000u, fill);
  // Follows the steps of GlyphPicture: swap first, then mirror by the size of the turned picture.
  // In a glyph of 3 columns and 2 rows, hot {2, 0} transposes to (0, 2) and mirrorX moves it to
  // (1, 2).
  int hotX = static_cast<int>(turn.transpose ? hot[1] : hot[0]);
  int hotY = static_cast<int>(turn.transpose ? hot[0] : hot[1]);
  if (turn.mirrorX) hotX = frame.picture.width - 1 - hotX;
  if (turn.mirrorY) hotY = frame.picture.height - 1 - hotY;
  // The negative offset puts the hot spot, and not the picture's corner, on the position the
  // cursor is drawn at.
  frame.dx = -hotX;
  frame.dy = -hotY;
  return true;
}

bool Cursor(CDescRecord& r, const RecipeContext& c, std::string& bytes) {
  SprFrameFixture frame;
  if (!CursorFrame(r, c, frame)) return false;
  bytes = BuildSpr({false, {frame}});
  return true;
}

// ---- sounds ----

int Rate(CDescRecord& r) { return static_cast<int>(r.Int("rate", 1000, 192000)); }

float Quality(CDescRecord& r) {
  const double quality = r.Number("quality");
  // A missing field reads as 0, which lies in the range, so it does not fail a second time here.
  if (quality < -0.1 || quality > 1.0) r.Fail("quality", "expected -0.1 to 1");
  return static_cast<float>(quality);
}

// Noise smoothed into a rumble under a swell rising and falling a whole number of times.
bool Noise(CDescRecord& r, const RecipeContext&, std::string& bytes) {
  const int rate = Rate(r);
  // At most 192000 * 60 = 11,520,000 frames, well within an int.
  const int frames = rate * static_cast<int>(r.Int("seconds", 1, 60));
  uint32_t seed = static_cast<uint32_t>(r.Int("seed", 0, UINT32_MAX));
  const double smoothing = r.Number("smoothing");
  const int swells = static_cast<int>(r.Int("swells", 0, 1000));
  const double level = r.Number("level"), depth = r.Number("depth"), gain = r.Number("gain");
  const float quality = Quality(r);
  if (!r.Ok()) return false;
  std::vector<int16_t> samples(static_cast<size_t>(frames));
  double low = 0.0;
  for (int i = 0; i < frames; ++i) {
    // The arithmetic wraps at 32 bits by the rules for unsigned numbers, so one seed gives the
    // same noise everywhere.
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits, 0 to 16777215, become a value from -1 to just below 1.
    const double noise = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    // A low-pass filter: each sample moves by a share of its distance to the noise. A smoothing of
    // 1 passes the noise unchanged, and values near 0 leave only the slow rumble.
    low += (noise - low) * smoothing;
    // With a whole number of swells the cosine ends where it began, so the loudness matches when
    // the sound is looped. It starts at level - depth.
    const double swell = level - depth * std::cos(2.0 * M_PI * swells * i / frames);
    // Clamped before the conversion, as a value beyond 16 bits would not fit the sample.
    const double sample = std::clamp(low * swell * gain, -32768.0, 32767.0);
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(sample));
  }
  bytes = BuildOgg(samples, 1, rate, quality);
  return true;
}

// Ticks of a clock over silence, unsigned 8-bit mono: each a decaying tone.
bool Ticks(CDescRecord& r, const RecipeContext&, std::string& bytes) {
  WavFixture wav;
  const int rate = Rate(r);
  const int frames = static_cast<int>(r.Int("frames", 1, 60 * 192000));
  // A tone no longer than the sound, and ticks starting at frames - length at the latest, keep
  // every write below inside the buffer without a test in the loop.
  const int length = static_cast<int>(r.Int("length", 1, frames));
  const std::vector<int64_t> ticks = r.Ints("ticks", 0, 0, frames - length);
  const double amplitude = r.Number("amplitude"), decay = r.Number("decay");
  const double frequency = r.Number("frequency");
  // At 127 the samples stay between 1 and 255 around the middle of 128, so they fit a byte.
  if (amplitude < 0 || amplitude > 127) r.Fail("amplitude", "expected 0 to 127");
  // Used as a divisor below. It is a number of samples: after that many, the tone has fallen to
  // about 0.37 of its strength.
  if (decay <= 0) r.Fail("decay", "expected more than 0");
  if (!r.Ok()) return false;
  wav.samplesPerSec = static_cast<uint32_t>(rate);
  wav.bitsPerSample = 8;
  // Unsigned 8-bit sound has its silence at 0x80, not at 0.
  wav.pcm.assign(static_cast<size_t>(frames), static_cast<char>(0x80));
  // Samples are assigned and not added, so where two ticks overlap the later one in the list
  // replaces the earlier.
  for (int64_t tick : ticks)
    for (int i = 0; i < length; ++i)
      wav.pcm[static_cast<size_t>(tick + i)] =
          static_cast<char>(128 + std::lround(amplitude * std::exp(-i / decay) *
                                              std::sin(2.0 * M_PI * frequency * i / rate)));
  bytes = BuildWav(wav);
  return true;
}

// A slow tune in two voices, stereo: each note a decaying tone over a steady bass.
bool Tune(CDescRecord& r, const RecipeContext&, std::string& bytes) {
  const int rate = Rate(r);
  const int noteFrames = rate * static_cast<int>(r.Int("noteSeconds", 1, 60));
  const double decay = r.Number("decay");
  const std::vector<double> melody = r.Numbers("melody", 0);
  // The bass needs one note for each melody note. An empty melody would make the count 0, which
  // accepts any number, but it is refused below.
  const std::vector<double> bass = r.Numbers("bass", melody.size());
  const double bassLevel = r.Number("bassLevel"), gain = r.Number("gain");
  const std::vector<double> left = r.Numbers("left", 2), right = r.Numbers("right", 2);
  const float quality = Quality(r);
  // Multiplied in 64 bits, as many long notes could overflow an int. The limit of ten minutes then
  // keeps the int product for frames in range.
  if (r.Ok() && (melody.empty() || static_cast<int64_t>(melody.size()) * noteFrames > 600 * rate))
    r.Fail("melody", "expected notes for ten minutes at most");
  if (!r.Ok()) return false;
  const int frames = noteFrames * static_cast<int>(melody.size());
  std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
  // Applies the gain and clamps before the conversion, since the two voices together can pass the
  // 16-bit range.
  auto sample = [gain](double value) {
    return static_cast<int16_t>(std::lround(std::clamp(value * gain, -32768.0, 32767.0)));
  };
  for (int i = 0; i < frames; ++i) {
    const size_t note = static_cast<size_t>(i / noteFrames);
    // Time restarts with each note, so both voices begin each note at the zero of their sine.
    const double t = static_cast<double>(i % noteFrames) / rate;
    // The decay is counted per second: with 2, half a second brings the melody to about 0.37. The
    // bass has no fade.
    const double fade = std::exp(-decay * t);
    const double high = std::sin(2.0 * M_PI * melody[note] * t) * fade;
    const double low = std::sin(2.0 * M_PI * bass[note] * t) * bassLevel;
    // Samples alternate left and right. Each side's pair holds the share of the melody, then that
    // of the bass.
    samples[2 * static_cast<size_t>(i)] = sample(left[0] * high + left[1] * low);
    samples[2 * static_cast<size_t>(i) + 1] = sample(right[0] * high + right[1] * low);
  }
  bytes = BuildOgg(samples, 2, rate, quality);
  return true;
}

// ---- the movie ----

struct Color3 {
  int red = 0, green = 0, blue = 0;
};

Color3 ReadColor3(CDescRecord& r, const char* key, int64_t low, int64_t high) {
  const std::vector<int64_t> v = r.Ints(key, 3, low, high);
  return {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};
}

// A sunset over the sea coded as "IX" pictures, with a steady tone coded as APC.
bool Movie(CDescRecord& r, const RecipeContext&, std::string& bytes) {
  const std::vector<int64_t> size = r.Ints("size", 2, 1, 1024);
  const int width = static_cast<int>(size[0]), height = static_cast<int>(size[1]);
  const int frames = static_cast<int>(r.Int("frames", 1, 1500));
  const auto divisor = static_cast<uint16_t>(r.Int("rateDivisor", 1, 255));
  const int quality = static_cast<int>(r.Int("quality", 1, 100));
  const int horizon = static_cast<int>(r.Int("horizon", 0, height));
  CDescRecord skyRecord = r.Record("sky");
  // The shades are checked over the rows above the horizon only. With a horizon of 0 there is no
  // sky, but the fields are still read, against a single row.
  const Shade sky[3] = {ReadShade(skyRecord, "red", horizon > 0 ? horizon : 1),
                        ReadShade(skyRecord, "green", horizon > 0 ? horizon : 1),
                        ReadShade(skyRecord, "blue", horizon > 0 ? horizon : 1)};
  skyRecord.Finish();
  CDescRecord sun = r.Record("sun");
  const int radius = static_cast<int>(sun.Int("radius", 0, kMaxSide));
  const int sunTop = static_cast<int>(sun.Int("top", -kMaxSide, kMaxSide));
  const Color3 sunColor = ReadColor3(sun, "colour", 0, 255);
  sun.Finish();
  CDescRecord sea = r.Record("sea");
  const Color3 seaColor = ReadColor3(sea, "colour", 0, 255);
  const Color3 swell = ReadColor3(sea, "swell", 0, 255);
  const int speed = static_cast<int>(sea.Int("speed", -1000, 1000));
  const double along = sea.Number("along"), down = sea.Number("down");
  sea.Finish();
  // The wave runs from -1 to 1, so base - swing and base + swing bound each channel. A base of 40
  // with a swell of 50 could reach -10, and a negative value would spill into the other channels
  // when packed.
  for (auto [base, swing, name] : {std::tuple{seaColor.red, swell.red, "red"},
                                   {seaColor.green, swell.green, "green"},
                                   {seaColor.blue, swell.blue, "blue"}})
    if (r.Ok() && (base - swing < 0 || base + swing > 255))
      sea.Fail("swell", std::string("the ") + name + " channel leaves 0 to 255");
  CDescRecord toneRecord = r.Record("tone");
  const int rate = Rate(toneRecord);
  const int seconds = static_cast<int>(toneRecord.Int("seconds", 1, 60));
  const double frequency = toneRecord.Number("frequency");
  const double amplitude = toneRecord.Number("amplitude");
  // Keeps the tone within 16 bits, so the samples below need no clamping.
  if (amplitude < 0 || amplitude > 32767) toneRecord.Fail("amplitude", "expected 0 to 32767");
  toneRecord.Finish();
  if (!r.Ok()) return false;

  IxClipEncoder encoder(width, height, quality);
  // The coder may refuse a size that the field's own range allows, so it is asked before any frame
  // is drawn.
  if (!encoder.Valid()) {
    r.Fail("size", "refused by the movie's picture coder");
    return false;
  }
  HnmMovieSpec movie;
  movie.width = width;
  movie.height = height;
  movie.rateDivisor = divisor;
  std::vector<uint32_t> picture(static_cast<size_t>(width) * height);
  for (int f = 0; f < frames; ++f) {
    // The sun stays in the middle and sinks by one row a frame; `top` is the row of its centre in
    // frame 0.
    const int sunX = width / 2, sunY = sunTop + f;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        int red, green, blue;
        // The sun is tested only above the horizon, so the sea hides it as it goes down.
        if (y < horizon) {
          red = sky[0].At(y), green = sky[1].At(y), blue = sky[2].At(y);
          const int dx = x - sunX, dy = y - sunY;
          // The comparison is strict, so a radius of 0 draws no sun.
          if (dx * dx + dy * dy < radius * radius)
            red = sunColor.red, green = sunColor.green, blue = sunColor.blue;
        } else {
          // `speed` shifts the pattern by that many pixels a frame, while `along` and `down` are
          // radians per pixel across and down.
          const double wave = std::sin((x + speed * f) * along + y * down);
          red = seaColor.red + static_cast<int>(swell.red * wave);
          green = seaColor.green + static_cast<int>(swell.green * wave);
          blue = seaColor.blue + static_cast<int>(swell.blue * wave);
        }
        picture[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(red) << 16 |
                                                      static_cast<uint32_t>(green) << 8 |
                                                      static_cast<uint32_t>(blue);
      }
    // Each frame is one "IX" chunk, coded in playing order by the one encoder made above.
    movie.frames.push_back({{HnmChunkSpec{"IX", 0, encoder.Encode(picture.data())}}});
  }
  // The tone's phase keeps the value of pi it was first written with (eight decimals).
  constexpr double kTonePi = 3.14159265;
  // The length comes from the tone's own seconds and is not tied to the number of frames.
  std::vector<int16_t> samples(static_cast<size_t>(rate) * seconds);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] =
        static_cast<int16_t>(amplitude * std::sin(double(i) * 2 * kTonePi * frequency / rate));
  const std::vector<uint8_t> apc = BuildApc(samples, 1, rate);
  AddHnmSound(movie, apc, HnmSoundBlockSize(apc, movie.rateDivisor));
  const std::vector<uint8_t> hnm = BuildHnm(movie);
  bytes.assign(hnm.begin(), hnm.end());
  return true;
}

// The one list of kinds: ReadFiles checks against it, KnownKinds prints it and BuildDemoFile calls
// through it, so a new recipe needs just a row here. The map is built on first use.
const std::map<std::string, Recipe>& Recipes() {
  static const std::map<std::string, Recipe> recipes = {
      {"copy", Copy},
      {"text", TextFile},
      {"same", Same},
      {"strings", Strings},
      {"level", Level},
      {"scene3d", Scene3d},
      {"world scene", WorldScene},
      {"world texture", WorldTexture},
      {"picture", Picture},
      {"picture at quality", PictureAtQuality},
      {"cube panorama", CubePanorama},
      {"texture", Texture},
      {"place scene", PlaceSceneRecipe},
      {"rendered panorama", RenderedPanorama},
      {"rendered view", RenderedView},
      {"spr", Spr},
      {"spw", Spw},
      {"cursor", Cursor},
      {"noise", Noise},
      {"ticks", Ticks},
      {"tune", Tune},
      {"movie", Movie},
  };
  return recipes;
}

std::string KnownKinds() {
  std::string kinds;
  for (const auto& [name, recipe] : Recipes()) kinds += (kinds.empty() ? "" : ", ") + name;
  return kinds;
}

// A folder of the file manager's table that names (the common folder past its end), or -1.
int TableIndex(const char* (*table)(int), int first, const std::string& folder) {
  // The loop ends because the table answers every index past its last row with the common folder.
  for (int index = first;; ++index) {
    const std::string name = table(index);
    // Tested before the match, so "CMN" from index 1 on gives -1 and cannot be asked for as a
    // language or quality. At index 0 it would not end the search.
    if (name == "CMN\\" && index > 0) return -1;  // past the last row
    if (name == folder + "\\") return index;
  }
}

// A language's folder of the data root, as the file manager names it ("UK" for "LOC\UK\").
int LanguageIndex(const std::string& language) {
  return TableIndex(&Vorngen::LanguageFolderName, 0, language);
}
// A quality's folder other than the common one ("HIG" for "CMN\HIG\").
int QualityIndex(const std::string& quality) {
  return TableIndex(&Vorngen::QualityFolderName, 1, quality);
}

// Reads the entries of a description's list of files into the plan.
void ReadFiles(CDescRecord& globals, const char* list, bool patch, const std::string& shown,
               DemoPlan& plan) {
  // The list `files` is required, so a description without files must say so with an empty list;
  // `patch` may be absent.
  for (CDescRecord& entry : globals.Records(list, !patch)) {
    DemoFile file;
    file.name = entry.Text("file");
    // From here on errors name the file as well as its place in the list.
    entry.Label(file.name);
    file.kind = entry.Text("kind");
    file.patch = patch;
    // Patches do not read languages or qualities, so either one in a patch entry turns up as an
    // unknown key when the file is built.
    if (!patch && entry.Has("languages")) {
      file.languages = entry.Texts("languages");
      for (const std::string& language : file.languages)
        if (LanguageIndex(language) < 0)
          entry.Fail("languages", "unknown language '" + language + "'");
    }
    if (!patch && entry.Has("qualities")) {
      file.qualities = entry.Texts("qualities");
      for (const std::string& quality : file.qualities)
        if (QualityIndex(quality) < 0)
          entry.Fail("qualities", "unknown quality '" + quality + "' (LOW, MED, HIG)");
    }
    // Checked here so that the lookup in BuildDemoFile, which throws for an unknown key, finds
    // each kind.
    if (entry.Ok() && !Recipes().count(file.kind))
      entry.Fail("kind", "unknown kind '" + file.kind + "' (" + KnownKinds() + ")");
    // A pointer into the description's tree and not a copy. The entry is not finished here,
    // because the fields it may have depend on its recipe, which reads them when the file is
    // built.
    file.recipe = entry.Table();
    file.description = shown;
    file.where = entry.Where();
    plan.files.push_back(std::move(file));
  }
}

bool CheckCoverage(const DemoPlan& plan, const std::string& rootShown, std::string* error) {
  // Keys in capitals: the file manager and the archives see one file in any letter case.
  std::map<std::string, const DemoFile*> common, patched;
  std::set<std::string> variants, made;
  for (const DemoFile& file : plan.files) {
    const std::string key = ToUpper1252(file.name);
    // Common files, patches and variants are counted apart: a patch or a variant may carry the
    // name of a common file, but no two of a kind may meet. For a variant that means the same
    // language, quality and name.
    bool once = true;
    if (file.patch)
      once = patched.emplace(key, &file).second;
    else if (file.IsCommon())
      once = common.emplace(key, &file).second;
    else
      for (const auto& [language, quality] : DemoVariants(file))
        once = variants.insert(language + "\\" + quality + "\\" + key).second && once;
    if (!once) return Fail(error, file.description + ": " + file.where + ": made twice");
    // Variants count as made too, so a listed file may exist only in language or quality folders.
    if (!file.patch) made.insert(key);
  }
  std::set<std::string> listed;
  // One set serves both lists, so a name may not stand in the install list and the movie list at
  // once.
  for (const auto* list : {&plan.install, &plan.movie})
    for (const std::string& name : *list) {
      const std::string key = ToUpper1252(name);
      if (!listed.insert(key).second) return Fail(error, rootShown + ": " + name + " listed twice");
      if (!made.count(key))
        return Fail(error, rootShown + ": " + name + " is made by no description");
    }
  // The reverse of the check above: each file made outside the patches must be listed in one of
  // the two lists.
  for (const DemoFile& file : plan.files)
    if (!file.patch && !listed.count(ToUpper1252(file.name)))
      return Fail(error, file.description + ": " + file.where + ": not in the install list");
  // A patch needs a common file to replace, and files of the movie list cannot be patched.
  for (const auto& [key, file] : patched)
    if (!common.count(key) ||
        std::find(plan.movie.begin(), plan.movie.end(), file->name) != plan.movie.end())
      return Fail(error, file->description + ": " + file->where +
                             ": replaces no common file of the install list");
  return true;
}

}  // namespace

bool LoadDemoPlan(const std::string& demoFolder, DemoPlan& plan, std::string* error) {
  // The plan is filled in place and its lists are appended to, so pass an empty one. After a
  // failure it holds what was read up to then and should be dropped.
  plan.folder = demoFolder;
  const std::string rootShown = (fs::path(demoFolder) / "root.lua").string();
  std::error_code ec;
  if (!fs::is_regular_file(rootShown, ec)) return Fail(error, "demo source missing: " + rootShown);
  // The tree lives in the plan because the recipe pointers of its files lead into it.
  DescValue& root = plan.descriptions.emplace_back();
  if (!LoadDescription(rootShown, rootShown, root, error)) return false;
  CDescIssues issues(rootShown);
  CDescRecord globals(&root, "", issues);
  const std::vector<int64_t> version = globals.Ints("version", 3, 0, 255);
  // Ints returns three elements even for a bad field, so the loop needs no test; the error comes
  // out at issues.Ok() below.
  for (size_t i = 0; i < 3; ++i) plan.version[i] = static_cast<int>(version[i]);
  plan.install = globals.Texts("install");
  plan.movie = globals.Texts("movie");
  const std::vector<std::string> sources = globals.Texts("sources");
  ReadFiles(globals, "files", false, rootShown, plan);
  ReadFiles(globals, "patch", true, rootShown, plan);
  // After the lists and both calls of ReadFiles, so each global that root.lua may set is marked as
  // read.
  globals.Finish();
  if (!issues.Ok()) return Fail(error, issues.Error());
  for (const std::string& source : sources) {
    const fs::path relative(source);
    // The same rule as in ReadSource: a relative path that never steps upwards.
    if (relative.is_absolute() ||
        std::find(relative.begin(), relative.end(), "..") != relative.end())
      return Fail(error, rootShown + ": sources: " + source + " is not a file of the demo folder");
    const std::string shown = (fs::path(demoFolder) / relative).string();
    if (!fs::is_regular_file(shown, ec)) return Fail(error, "demo source missing: " + shown);
    DescValue& tree = plan.descriptions.emplace_back();
    if (!LoadDescription(shown, shown, tree, error)) return false;
    // Each source has its own issues, so errors name the file they stand in. A source may set
    // `files` and nothing else.
    CDescIssues fileIssues(shown);
    CDescRecord fileGlobals(&tree, "", fileIssues);
    ReadFiles(fileGlobals, "files", false, shown, plan);
    fileGlobals.Finish();
    if (!fileIssues.Ok()) return Fail(error, fileIssues.Error());
  }
  // Last, because files from any source may be named in the lists of root.lua.
  return CheckCoverage(plan, rootShown, error);
}

const DemoFile* FindDemoFile(const DemoPlan& plan, const std::string& name) {
  // The name must match in letter case too; variants and patches are never returned.
  for (const DemoFile& file : plan.files)
    if (file.IsCommon() && file.name == name) return &file;
  return nullptr;
}

bool BuildDemoFile(const DemoPlan& plan, const DemoFile& file, std::string& bytes,
                   std::string* error) {
  // A fresh record for each build, so the keys marked as read start empty and one entry can be
  // built any number of times.
  CDescIssues issues(file.description);
  CDescRecord r(file.recipe, file.where, issues);
  // These were read when the plan was made. Reading them again marks them as known, so Finish
  // reports only what neither the plan nor the recipe uses.
  r.Text("file");
  r.Text("kind");
  if (!file.languages.empty()) r.Texts("languages");
  if (!file.qualities.empty()) r.Texts("qualities");
  std::string sourceError;
  const RecipeContext context{plan, &sourceError, &file};
  const bool built = Recipes().at(file.kind)(r, context, bytes);
  // Only after success: a recipe that stopped early has not read all its fields, and good ones
  // would be called unknown.
  if (built && issues.Ok()) r.Finish();
  // A source error comes first, since some recipes return without a field error when a source
  // fails.
  if (!sourceError.empty()) return Fail(error, sourceError);
  if (!issues.Ok()) return Fail(error, issues.Error());
  return built || Fail(error, file.description + ": " + file.where + ": cannot be made");
}

bool WriteDemoFiles(const DemoPlan& plan, const std::string& root,
                    const std::vector<std::string>& names, bool variants, std::string* error) {
  auto write = [&](const std::string& folder, const DemoFile& file) {
    std::string bytes;
    if (!BuildDemoFile(plan, file, bytes, error)) return false;
    // Planned names use backslashes; they become forward slashes so that the folders are made on
    // any platform.
    std::string relative = folder + "\\" + file.name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path path = fs::path(root) / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return Fail(error, "cannot create " + path.parent_path().string());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closed before the test, so a failure to write out the last buffered bytes is seen too.
    out.close();
    return out || Fail(error, "cannot write " + path.string());
  };
  for (const std::string& name : names) {
    const DemoFile* file = FindDemoFile(plan, name);
    // A name without a common file is passed over, as such a file may exist only in language or
    // quality folders.
    if (file && !write("CMN\\CMN", *file)) return false;
  }
  if (variants)
    for (const DemoFile& file : plan.files) {
      // Common files were written by the loop above. For the rest, only names from the given list
      // are wanted.
      if (file.IsCommon() || std::find(names.begin(), names.end(), file.name) == names.end())
        continue;
      for (const auto& [language, quality] : DemoVariants(file))
        if (!write(VariantFolder(language, quality), file)) return false;
    }
  return true;
}

std::string VariantFolder(const std::string& language, const std::string& quality) {
  // "UK" with no quality gives "LOC\UK\CMN", no language with "HIG" gives "CMN\HIG", and neither
  // gives "CMN\CMN".
  return (language.empty() ? std::string("CMN") : "LOC\\" + language) + "\\" +
         (quality.empty() ? std::string("CMN") : quality);
}

std::string VariantArchive(const std::string& language, const std::string& quality) {
  // An empty language is passed as -1 and an empty quality as 0, the index of the common folder.
  return ArchiveFileName(language.empty() ? -1 : LanguageIndex(language),
                         quality.empty() ? 0 : QualityIndex(quality));
}

std::vector<std::pair<std::string, std::string>> DemoVariants(const DemoFile& file) {
  // One empty string stands in for an absent list, so the double loop still runs once: two
  // languages without qualities give two pairs, and a common file gives a single pair of empty
  // strings.
  const std::vector<std::string> none = {""};
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const std::string& language : file.languages.empty() ? none : file.languages)
    for (const std::string& quality : file.qualities.empty() ? none : file.qualities)
      pairs.emplace_back(language, quality);
  return pairs;
}

bool BuildDemoCursorFrame(const DemoPlan& plan, const DemoFile& file, SprFrameFixture& frame,
                          std::string* error) {
  // CursorFrame reads fields only a cursor has, so other kinds are refused first.
  if (file.kind != "cursor")
    return Fail(error, file.description + ": " + file.where + ": not a cursor");
  CDescIssues issues(file.description);
  CDescRecord r(file.recipe, file.where, issues);
  std::string sourceError;
  // The record is not finished here, so unknown fields go unreported; building the file through
  // BuildDemoFile reports them.
  const bool built = CursorFrame(r, RecipeContext{plan, &sourceError, &file}, frame);
  if (!sourceError.empty()) return Fail(error, sourceError);
  if (!issues.Ok()) return Fail(error, issues.Error());
  return built;
}

bool BuildDemoSpriteFrames(const DemoPlan& plan, const DemoFile& file,
                           std::vector<SprFrameFixture>& frames, std::string* error) {
  if (file.kind != "spr")
    return Fail(error, file.description + ": " + file.where + ": not an spr sprite");
  CDescIssues issues(file.description);
  CDescRecord r(file.recipe, file.where, issues);
  std::string sourceError;
  SprFixture sprite;
  const bool built = SprFrames(r, RecipeContext{plan, &sourceError, &file}, sprite);
  if (!sourceError.empty()) return Fail(error, sourceError);
  if (!issues.Ok()) return Fail(error, issues.Error());
  // Replaced only once all frames have been read without error, so a failure leaves the caller's
  // list as it was.
  frames = std::move(sprite.frames);
  return built;
}

}  // namespace authoring
