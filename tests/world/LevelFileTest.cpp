// Level files into levels, decors and scenes: records skipped by their payload size, damaged and
// cut files refused whole, counts bounded by the bytes left, duplicate names, scene kinds, the
// decor's frames and cameras, and decor and scene selection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "WorldFixtures.h"
#include "authoring/DbFileWriter.h"
#include "support/LogCapture.h"
#include "world/PayloadStore.h"
#include "world/ViewItem.h"
#include "world/ZoneItem.h"

namespace {

using namespace worldtest;
using authoring::ItemContent;
using authoring::LevelContent;
using authoring::SceneContent;
using testsupport::LogCapture;

// Strings as a level file holds them: an int32 length (which may lie), then the text.
std::string LengthPrefixed(const std::vector<std::pair<int32_t, std::string>>& strings) {
  std::string bytes;
  for (const auto& [length, text] : strings) {
    // The stated length is written as given and not taken from the text, so {9000, "cut"} makes a
    // string that claims more bytes than the file has.
    bytes.append(reinterpret_cast<const char*>(&length), 4);
    bytes += text;
  }
  return bytes;
}

// One string read as the cut tests compare it: its result, the start and size of its text, and
// the position after it.
std::string ReadTrace(bool ok, const std::string& text, int64_t position) {
  // For example, "abc" read whole from the start gives "+abc3@7 ": the mark, the text, its size,
  // and the position after four length bytes and three letters. Only 16 characters are kept so
  // that a failure on the 5000-byte string stays readable.
  return (ok ? "+" : "-") + text.substr(0, 16) + std::to_string(text.size()) + "@" +
         std::to_string(position) + " ";
}

class LevelFile : public WorldTest {
 protected:
  // The sample level's scene Warp_1 names this script.
  LevelFile() { core->scriptFiles.files["scp\\cour1.scp"] = "COUR1 = {}\n"; }
  // The scene "S" of the decor "D".
  static CScene* SceneOf(CLevel& level, const char* name = "S") {
    // The result is null when the decor or the scene is absent, so callers check it. The level
    // owns the scene, and the pointer must not be used after the level is gone.
    auto& decors = level.GetDecors();
    auto decor = decors.find("D");
    if (decor == decors.end()) return nullptr;
    auto& scenes = decor->second->GetScenes();
    auto scene = scenes.find(name);
    return scene == scenes.end() ? nullptr : scene->second.get();
  }
  static std::vector<std::string> RecordNames(const CScene& scene) {
    std::vector<std::string> names;
    for (const auto& record : scene.GetRecords()) names.push_back(record->name);
    return names;
  }
  // The fixed name "S" is the one SceneOf looks for by default. A level with two such scenes needs
  // one renamed, because duplicate names in a decor are refused.
  static SceneContent SceneWith(std::vector<ItemContent> items, int32_t kind = 0) {
    SceneContent scene;
    scene.kind = kind;
    scene.name = "S";
    scene.items = std::move(items);
    return scene;
  }
  static ItemContent View(const std::string& name, float fov) {
    // The quaternion has unit length, since 0.25 + 0.75 = 1. The position's z of 3 is what the
    // skipping test looks for in the record after a dropped one.
    const float q[4] = {0, 0.5f, 0, 0.8660254f}, p[3] = {1, 2, 3};
    return ItemContent::View(name, q, p, fov);
  }
};

TEST_F(LevelFile, SampleLevelLoadsAndSkipsTheClassesWithoutLoader) {
  LogCapture log;
  auto level = Load(authoring::SampleLevel());
  ASSERT_TRUE(level) << log.Text();
  EXPECT_EQ(level->GetName(), "Phare");
  EXPECT_EQ(level->GetFileName(), "lvl\\t.lvl");
  ASSERT_EQ(level->GetDecors().size(), 1u);
  const CDecor& yard = *level->GetDecors().at("Cour");
  EXPECT_EQ(yard.Get3DFileName(), "cour");
  ASSERT_EQ(yard.GetScenes().size(), 2u);
  const CScene& square = *yard.GetScenes().at("Warp_1");
  EXPECT_EQ(square.GetKind(), 0);
  EXPECT_EQ(square.GetScriptFile(), "scp\\cour1.scp");
  EXPECT_EQ(square.GetValue(), 80.0f);
  EXPECT_EQ(square.GetTable(), SceneTable::Panorama);
  // The panorama and the sprite have no loader here: each costs only its own record.
  EXPECT_EQ(RecordNames(square), (std::vector<std::string>{"Nord", "Est", "Porte"}));
  EXPECT_TRUE(
      log.Contains("Erreur( CItem \\ Create ) : Erreur loader item CWarpItem introuvable !"));
  EXPECT_TRUE(
      log.Contains("Erreur( CItem \\ Create ) : Erreur loader item CSpwItem introuvable !"));
  // The cast is unchecked and relies on the order confirmed above: the first record is the view
  // Nord.
  const auto* view = static_cast<const ViewItemRecord*>(square.GetRecords().front()->payload);
  EXPECT_EQ(view->name, "Nord");
  EXPECT_FLOAT_EQ(view->fov, 1.3264502f);
  EXPECT_EQ(yard.GetScenes().at("Salle")->GetTable(), SceneTable::Sprite);
  const auto* zone =
      static_cast<const ZoneRecord*>(yard.GetScenes().at("Salle")->GetRecords().back()->payload);
  EXPECT_EQ(zone->view, "Nord");
  EXPECT_EQ(zone->video, "video\\escalier.hnm");
  EXPECT_EQ(zone->corners[2].y, 400.0f);
  // Ambient names are kept in lower case.
  EXPECT_EQ(square.GetRecords().size(), 3u);
  EXPECT_EQ(const_cast<CScene&>(square).GetAmbience().GetSounds().at(0).name, "snd\\mouettes.wav");
}

// Each case puts one odd record before a good view named Next. Next can only come out whole if
// reading resumes at the end of the stated payload, wherever the first loader stopped.
TEST_F(LevelFile, RecordsThatCannotBeUsedAreSkippedAndTheNextIsReadWhole) {
  ItemContent extra = View("Extra", 0.5f);
  extra.payload += std::string(8, 'x');  // bytes the loader does not read
  ItemContent shortView = View("Short", 0.5f);
  shortView.payload.resize(shortView.payload.size() - 4);  // the loader reads past the payload
  authoring::ZoneContent zone;
  zone.name = "Long";
  ItemContent longZone = ItemContent::Zone(zone);
  // This overwrites the four bytes that start 13 before the end with the int32 16, though only 9
  // payload bytes follow them. The loader then fails by itself, which is a different reason from
  // reading past the payload. The explicit size of 4 keeps the zero bytes in the string.
  longZone.payload.replace(longZone.payload.size() - 13, 4, std::string("\x10\0\0\0", 4));
  // With no payload size given, the real size of the payload is what ends up in the file.
  ItemContent unknown{"Mystery", "CMysteryItem", std::string(20, '\7'), std::nullopt};
  using Dropped = DroppedItemRecord;
  const struct {
    ItemContent item;
    std::vector<std::string> kept;
    std::optional<Dropped::Reason> reason;  // why the first record is dropped
    int32_t readBytes;
  } cases[] = {{unknown, {"Next"}, Dropped::kNoLoader, 0},
               {extra, {"Extra", "Next"}, std::nullopt, 0},
               {shortView, {"Next"}, Dropped::kPastPayload, 4 + 5 + 16 + 12 + 4},
               {longZone, {"Next"}, Dropped::kUnreadable, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item.name);
    auto level = Load(LevelOf({SceneWith({c.item, View("Next", 0.75f)})}));
    ASSERT_TRUE(level);
    CScene* scene = SceneOf(*level);
    ASSERT_TRUE(scene);
    EXPECT_EQ(RecordNames(*scene), c.kept);
    const std::vector<Dropped>& dropped = scene->GetDroppedItems();
    // Extra bytes at the end of a payload are not a reason to drop a record, so that case expects
    // an empty list.
    ASSERT_EQ(dropped.size(), c.reason ? 1u : 0u);
    if (c.reason) {
      EXPECT_EQ(dropped[0].name, c.item.name);
      EXPECT_EQ(dropped[0].loaderClass, c.item.loaderClass);
      EXPECT_EQ(dropped[0].payloadSize, static_cast<int32_t>(c.item.payload.size()));
      EXPECT_EQ(dropped[0].reason, *c.reason);
      // The count of bytes read is only filled in for the record that ran past its payload; the
      // other reasons leave it 0.
      EXPECT_EQ(dropped[0].readBytes, c.readBytes);
    }
    const auto* next = static_cast<const ViewItemRecord*>(scene->GetRecords().back()->payload);
    EXPECT_EQ(next->name, "Next");
    EXPECT_EQ(next->fov, 0.75f);
    EXPECT_EQ(next->position.z, 3.0f);
  }
}

TEST_F(LevelFile, PayloadSizesOutsideTheFileFailTheLoad) {
  // A size that is negative or beyond the file gives no usable place for the next record, so the
  // whole load fails instead of one record being dropped. The largest int32 also overflows if it
  // is added to a position in 32 bits.
  for (int32_t size : {-4, -1, 1 << 30, std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(size);
    ItemContent item = View("V", 1.0f);
    // Only the size written to the file changes; the payload itself stays intact.
    item.payloadSize = size;
    LogCapture log;
    EXPECT_FALSE(Load(LevelOf({SceneWith({item, View("Next", 1.0f)})})));
    EXPECT_TRUE(log.Contains("Erreur( CItem \\ Create ) : Erreur taille item V invalide"));
  }
}

TEST_F(LevelFile, EveryCutOfAFileFailsAndKeepsNothing) {
  const std::string bytes = authoring::WriteLevelFile(authoring::SampleLevel());
  // The uncut file must load first, or the failures below would say nothing about the cuts.
  ASSERT_TRUE(Load(bytes));
  // The cuts run from the empty file to one byte short of the whole, so there is no shorter prefix
  // that passes as a complete level.
  for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(Load(bytes.substr(0, n))) << n;
}

// Field reads served from a file image give the file manager's results, values and positions on
// every cut of a file holding each kind of field (one cut inside the long string stands for all),
// from the start or from within the file; the image leaves the file where its reads ended.
TEST_F(LevelFile, ImageReadsMatchTheFileManagerOnEveryCut) {
  using Fields = Vorngen::LevelFile;
  auto field = [](std::string& out, const void* p, size_t n) {
    out.append(static_cast<const char*>(p), n);
  };
  auto string = [&](std::string& out, int32_t length, const std::string& text) {
    field(out, &length, 4);
    out += text;
  };
  std::string bytes;
  string(bytes, 3, "abc");
  const int32_t number = -7, count = 2;
  const float real = 1.5f, xyz[3] = {1, -2, 3};
  field(bytes, &number, 4);
  field(bytes, &real, 4);
  bytes += '\x5a';
  field(bytes, xyz, 12);
  string(bytes, 0, "");
  // The fields before it take 7 + 4 + 4 + 1 + 12 + 4 = 32 bytes and the length 4 more, so the long
  // text starts at 36 and ends at 5036.
  const size_t longText = bytes.size() + 4;
  string(bytes, 5000, std::string(5000, 'L'));
  field(bytes, &count, 4);
  string(bytes, 9000, "cut");  // a long string past the end: refused before it is read
  string(bytes, 20, "short");  // a short one: read to the end

  // The result, the value and the position after each read.
  auto trace = [](FileHandle h) {
    std::string out;
    auto note = [&](bool ok, const std::string& value) {
      out += (ok ? "+" : "-") + value + "@" + std::to_string(Fields::Tell(h)) + " ";
    };
    std::string text = "unset";
    int32_t i = 0;
    float f = 0;
    uint8_t b = 0;
    C3DVector v;
    note(Fields::String(h, text), text);
    note(Fields::Int32(h, i), std::to_string(i));
    note(Fields::Float(h, f), std::to_string(f));
    note(Fields::Byte(h, b), std::to_string(b));
    note(Fields::Vector(h, v),
         std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z));
    // These are the empty string and the 5000-byte one, which is noted by its first 8 characters
    // and its size.
    for (int k = 0; k < 2; ++k)
      note(Fields::String(h, text), text.substr(0, 8) + std::to_string(text.size()));
    note(Fields::Count(h, i, 4, "tests"),
         std::to_string(i) + "/" + std::to_string(Fields::BytesLeft(h)));
    for (int k = 0; k < 2; ++k) note(Fields::String(h, text), text);
    // Both ways of reading must answer a seek alike, and the read after it shows where each one
    // landed.
    note(Fields::Seek(h, 3), "seek");
    note(Fields::Int32(h, i), std::to_string(i));
    return out;
  };
  CFileManager& manager = core->GetFileManager();
  // A start at 5 falls on the second letter of "abc", off every field boundary. The first length
  // is then built from "bc" and the low bytes of -7 and is negative. The results make no sense as
  // fields, but they must still be the same both ways.
  for (int skip : {0, 5}) {
    for (size_t n = 0; n <= bytes.size(); ++n) {
      // The loop jumps from cut 36 to 2536, in the middle of the long text, and from there to
      // 5035, one byte before its end. Every other cut is tried, without some 5000 repeats of the
      // same case.
      if (n == longText + 1) n = longText + 2500;
      if (n == longText + 2501) n = longText + 4999;
      ASSERT_TRUE(files.Add("lvl\\cut.lvl", bytes.substr(0, n)));
      // Two handles on the same file keep separate positions, so one trace cannot disturb the
      // other.
      FileHandle plain = 0, imaged = 0;
      ASSERT_TRUE(manager.Open(plain, "lvl\\cut.lvl", "rb"));
      ASSERT_TRUE(manager.Open(imaged, "lvl\\cut.lvl", "rb"));
      // The buffer must be at least as large as the largest skip in the loop.
      char head[5];
      manager.Read(plain, head, skip);
      manager.Read(imaged, head, skip);
      // This trace runs before the image exists, so its reads go through the file manager and give
      // the reference.
      const std::string expected = trace(plain);
      std::string got;
      int end = 0;
      {
        const LevelFileImage image(imaged);
        EXPECT_TRUE(image.IsActive());
        got = trace(imaged);
        // The position is taken while the image is still active. After the block it is compared
        // with the file manager's own, which has to be there once the image is destroyed.
        end = Fields::Tell(imaged);
      }
      EXPECT_EQ(got, expected) << "skip " << skip << ", cut at " << n;
      EXPECT_EQ(manager.Tell(imaged), end);
      EXPECT_EQ(manager.Tell(imaged), manager.Tell(plain));
      manager.Close(plain);
      manager.Close(imaged);
    }
  }
}

// A string kept in a payload's store reads as a string does: the same results, texts and
// positions on every cut, from the image or the file manager, with a store open or none.
TEST_F(LevelFile, StoredStringsReadAsStringsOnEveryCut) {
  using Fields = Vorngen::LevelFile;
  // The negative length is here along with the zero one, and the seven entries match the seven
  // reads of the trace below. A new entry needs both changed.
  const std::string bytes = LengthPrefixed({{3, "abc"},
                                            {0, ""},
                                            {-2, ""},
                                            {16, "sixteen bytes ok"},
                                            {5000, std::string(5000, 'L')},
                                            {9000, "cut"},    // a long string past the end
                                            {20, "short"}});  // a short one: read to the end
  auto trace = [](FileHandle h, bool stored) {
    std::string out;
    for (int k = 0; k < 7; ++k) {
      bool ok = false;
      std::string text = "unset";
      if (stored) {
        // A record made by the store is given back with Delete for the same type, whether or not a
        // store is open.
        auto* record = CPayloadStore::New<ViewItemRecord>();
        ok = Fields::String(h, record, record->name);
        if (ok) {
          // The stored text must be followed by a zero byte, so that its data can also be used as
          // a C string.
          EXPECT_EQ(record->name.data()[record->name.size()], '\0');
          // The text is copied out because the record is deleted before the trace is written.
          text = std::string(record->name);
        }
        CPayloadStore::Delete<ViewItemRecord>(record);
      } else {
        ok = Fields::String(h, text);
        // What a failed read leaves in the string is not compared here, so both branches note the
        // same word for it.
        if (!ok) text = "unset";
      }
      out += ReadTrace(ok, text, Fields::Tell(h));
    }
    return out;
  };
  CFileManager& manager = core->GetFileManager();
  // Cuts go one by one up to 61, then in steps of 97 through the long text up to 5008, then one by
  // one again to the end at 5055. The long text ends at 5039, so both of its ends are still tried
  // byte by byte.
  for (size_t n = 0; n <= bytes.size(); n += n > 60 && n + 60 < bytes.size() ? 97 : 1) {
    ASSERT_TRUE(files.Add("lvl\\cut.lvl", bytes.substr(0, n)));
    for (bool imaged : {false, true}) {
      for (bool open : {false, true}) {
        FileHandle plain = 0, read = 0;
        ASSERT_TRUE(manager.Open(plain, "lvl\\cut.lvl", "rb"));
        ASSERT_TRUE(manager.Open(read, "lvl\\cut.lvl", "rb"));
        const std::string expected = trace(plain, false);
        std::string got;
        {
          // The order of declaration matters: locals are destroyed in reverse, so the image and
          // the scope end before the store they were opened on. The optionals let one block cover
          // all four combinations.
          CPayloadStore store;
          std::optional<CPayloadStore::Scope> scope;
          if (open) scope.emplace(store);
          std::optional<LevelFileImage> image;
          if (imaged) image.emplace(read);
          got = trace(read, true);
        }
        EXPECT_EQ(got, expected) << "cut at " << n << (imaged ? ", image" : "")
                                 << (open ? ", store open" : "");
        manager.Close(plain);
        manager.Close(read);
      }
    }
  }
}

// A string read as a view has the result, text and position of a string read, on every cut,
// from the image (the view into its bytes) or the file manager (the view of the scratch string).
TEST_F(LevelFile, StringViewsReadAsStringsOnEveryCut) {
  using Fields = Vorngen::LevelFile;
  const std::string bytes = LengthPrefixed({{9, "CZoneItem"},
                                            {0, ""},
                                            {-1, ""},
                                            {1, "x"},
                                            {5000, std::string(5000, 'L')},
                                            {9000, "cut"},    // a long string past the end
                                            {20, "short"}});  // a short one: read to the end
  auto trace = [](FileHandle h, bool view) {
    std::string out;
    for (int k = 0; k < 7; ++k) {
      // The view may point into this string, so scratch has to outlive it, and the text is copied
      // before the iteration ends. Fresh variables for each read keep one result from showing up
      // in the next.
      std::string scratch;
      std::string_view text;
      const bool ok = view ? Fields::StringView(h, scratch, text) : Fields::String(h, scratch);
      const std::string got = !ok ? "unset" : view ? std::string(text) : scratch;
      out += ReadTrace(ok, got, Fields::Tell(h));
    }
    return out;
  };
  CFileManager& manager = core->GetFileManager();
  for (size_t n = 0; n <= bytes.size(); n += n > 60 && n + 60 < bytes.size() ? 97 : 1) {
    ASSERT_TRUE(files.Add("lvl\\cut.lvl", bytes.substr(0, n)));
    for (bool imaged : {false, true}) {
      FileHandle plain = 0, read = 0;
      ASSERT_TRUE(manager.Open(plain, "lvl\\cut.lvl", "rb"));
      ASSERT_TRUE(manager.Open(read, "lvl\\cut.lvl", "rb"));
      const std::string expected = trace(plain, false);
      std::string got;
      {
        // The image must stay alive for the whole trace, since the views point into its bytes.
        std::optional<LevelFileImage> image;
        if (imaged) image.emplace(read);
        got = trace(read, true);
      }
      EXPECT_EQ(got, expected) << "cut at " << n << (imaged ? ", image" : "");
      manager.Close(plain);
      manager.Close(read);
    }
  }
}

TEST_F(LevelFile, CountsBeyondTheBytesLeftFailAtOnce) {
  // Each of the four files is sound except for one count: too many decors, a negative number of
  // scenes, too many items, and too many ambient sounds. The first three are set through the
  // writer and the last is patched into the finished bytes.
  LevelContent decors = LevelOf({SceneWith({})});
  decors.decorCount = 100000000;
  LevelContent scenes = LevelOf({SceneWith({})});
  scenes.decors[0].sceneCount = -1;
  LevelContent items = LevelOf({SceneWith({View("V", 1.0f)})});
  items.decors[0].scenes[0].itemCount = 1 << 28;
  std::string sounds = authoring::WriteLevelFile(LevelOf({}));
  // The decor's ambience count is the int32 after the scene count 0.
  const size_t at = 4 + 1 + 4 + 4 + 1 + 4;
  // The four bytes are the largest int32, low byte first.
  sounds.replace(at, 4, std::string("\xff\xff\xff\x7f", 4));
  for (const std::string& bytes :
       {authoring::WriteLevelFile(decors), authoring::WriteLevelFile(scenes),
        authoring::WriteLevelFile(items), sounds}) {
    LogCapture log;
    EXPECT_FALSE(Load(bytes));
    // The message comes from the count check itself, so the file was refused there and not later
    // when the reads ran out of data.
    EXPECT_TRUE(log.Contains("Erreur( LevelFile \\ Count ) : nombre de"));
  }
}

TEST_F(LevelFile, EmptyLevelAndDuplicateNames) {
  LevelContent empty;
  empty.name = "Vide";
  auto level = Load(empty);
  ASSERT_TRUE(level);
  EXPECT_TRUE(level->GetDecors().empty());

  LevelContent twoDecors = LevelOf({SceneWith({})});
  // The copy has the same name as the first decor, which is enough to refuse the level.
  twoDecors.decors.push_back(twoDecors.decors[0]);
  EXPECT_FALSE(Load(twoDecors));

  LogCapture log;
  EXPECT_FALSE(Load(LevelOf({SceneWith({}), SceneWith({})})));
  // Both messages are expected: AddScene refuses the second "S", and the decor's Create then gives
  // up on the whole decor.
  EXPECT_TRUE(log.Contains("Erreur( CDecor \\ AddScene ) : Erreur scene S existant !"));
  EXPECT_TRUE(log.Contains("Erreur( CDecor \\ Create ) : Erreur ajout scene -> decor !\n"));
}

TEST_F(LevelFile, SceneKindsAndVolumes) {
  // The scene of kind 1 comes first on purpose. It has no ambience block, so the scene after it
  // only reads correctly if the loader does not expect one.
  SceneContent one = SceneWith({View("V", 1.0f)}, 1);
  one.name = "One";
  one.ambience = {{"ignored.wav"}};  // kind 1 writes no ambience block
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float volume;
    float stored;
  } volumes[] = {{30.0f, 30.0f}, {-5.0f, 0.0f}, {nan, 0.0f}, {0.0f, 0.0f}};
  for (const auto& v : volumes) {
    SceneContent after = SceneWith({}, 3);
    after.volume = v.volume;
    auto level = Load(LevelOf({one, after}));
    ASSERT_TRUE(level);
    EXPECT_EQ(SceneOf(*level, "One")->GetRecords().size(), 1u);
    EXPECT_TRUE(SceneOf(*level, "One")->GetAmbience().GetSounds().empty());
    EXPECT_EQ(SceneOf(*level)->GetValue(), v.stored);
    EXPECT_EQ(SceneOf(*level)->GetTable(), SceneTable::Panorama);
  }
}

TEST_F(LevelFile, DecorFramesAreFoundInAnyLetterCaseOfTheCodePage) {
  DbScene db;
  auto node = [&db](const std::string& name, float x) {
    DbNode n;
    n.name = name;
    n.position = C3DVector(x, 0, 0);
    db.nodes[name] = n;
  };
  node("warp007", 7);
  node("warp123", 123);
  node("WARP003", 3);
  // The hex escape ends before the t because t is not a hex digit. A letter from a to f there
  // would be taken into the escape.
  node("\xC9tage", 9);  // "Étage"
  DbCamera camera;
  camera.name = "Salle";
  camera.fieldOfView = 1.0f;
  db.cameras["Salle"] = camera;
  ASSERT_TRUE(files.Add("db\\cour.db", authoring::WriteDbFile(db)));
  LevelContent content = LevelOf({SceneWith({})});
  // This name leads to the file db\cour.db added above.
  content.decors[0].dbName = "cour";
  auto level = Load(content);
  ASSERT_TRUE(level);
  const CDecor& decor = *level->GetDecors().at("D");
  const struct {
    const char* scene;
    const char* frame;
    float x;
  } cases[] = {{"Warp_7", "warp007", 7}, {"Warp_123", "warp123", 123}, {"Warp_3", "warp003", 3}};
  for (const auto& c : cases) {
    int n = 0;
    ASSERT_TRUE(ReadWarpNumber(c.scene, n));
    EXPECT_EQ(WarpFrameName(n), c.frame);
    CFrame frame;
    ASSERT_TRUE(decor.FindFrame(WarpFrameName(n), frame));
    EXPECT_EQ(frame.GetPosition(CFrame::Root()).x, c.x);
  }
  CFrame frame;
  // The accented letter differs in case too, 0xE9 against 0xC9, so folding only the ASCII letters
  // would miss this frame.
  EXPECT_TRUE(decor.FindFrame("\xE9TAGE", frame));  // "éTAGE"
  EXPECT_EQ(frame.GetPosition(CFrame::Root()).x, 9.0f);
  EXPECT_FALSE(decor.FindFrame("warp008", frame));
  int n = 0;
  // The prefix is matched with its exact case, and at least one digit must follow it.
  EXPECT_FALSE(ReadWarpNumber("warp_3", n));
  EXPECT_FALSE(ReadWarpNumber("Warp_", n));
  ASSERT_EQ(decor.GetCameras().size(), 1u);
  // The right edge is the last column inside the picture, one less than the game's width.
  EXPECT_EQ(const_cast<CDecor&>(decor).FindCamera("Salle")->Viewport().right,
            core->GetGameWidth() - 1);
  // Cameras are looked up by exact case, unlike frames.
  EXPECT_EQ(const_cast<CDecor&>(decor).FindCamera("salle"), nullptr);
}

TEST_F(LevelFile, MissingDbLeavesTheDecorWithoutFrames) {
  LogCapture log;
  auto level = Load(LevelOf({SceneWith({})}));
  // A failed db read is logged and does not fail the level.
  ASSERT_TRUE(level);
  EXPECT_TRUE(level->GetDecors().at("D")->GetFrames().empty());
  EXPECT_TRUE(log.Contains("Erreur( CDecor \\ LoadFrames ) : probleme de chargement de db !\n"));
}

TEST_F(LevelFile, DecorAndSceneSelection) {
  SceneContent warp3 = SceneWith({TestItem("Item", kItemText)});
  warp3.name = "Warp_3";
  LevelContent content = LevelOf({warp3});
  // The second decor also holds a scene Warp_3, which the checks after the switch to E rely on.
  content.decors.push_back(content.decors[0]);
  content.decors[1].name = "E";
  auto level = Load(content);
  ASSERT_TRUE(level);
  ASSERT_TRUE(level->SetCurDecor("D"));
  EXPECT_TRUE(Has("sounds made"));
  core->journal.clear();
  // Selecting the current decor again succeeds and does nothing, so the journal stays empty. A
  // scene behaves differently, as shown below.
  EXPECT_TRUE(level->SetCurDecor("D"));
  EXPECT_TRUE(core->journal.empty());
  LogCapture log;
  EXPECT_FALSE(level->SetCurScene("warp_3"));
  EXPECT_TRUE(log.Contains("Erreur( CDecor \\ SetCurScene ) : Erreur scene warp_3 inexistant !"));
  ASSERT_TRUE(level->SetCurScene("Warp_3"));
  EXPECT_TRUE(Has("create Item"));
  core->journal.clear();
  // Selecting the current scene again deletes and re-creates its items.
  ASSERT_TRUE(level->SetCurScene("Warp_3"));
  // The journal is cleared before the call, so both entries belong to it, and the old items must
  // go before the new ones are made.
  EXPECT_LT(At("delete Item"), At("create Item"));
  EXPECT_STREQ(level->GetCurSceneName(), "Warp_3");
  core->journal.clear();
  ASSERT_TRUE(level->SetCurDecor("E"));
  // Leaving a decor deletes the scene's items before the decor's sounds.
  EXPECT_LT(At("delete Item"), At("sounds deleted"));
  EXPECT_STREQ(level->GetCurDecorName(), "E");
  // The new decor starts without a current scene, although it has one of the same name. The name
  // is then a null pointer, not an empty string.
  EXPECT_EQ(level->GetCurSceneName(), nullptr);
  EXPECT_FALSE(level->SetCurDecor("F"));
  EXPECT_TRUE(level->UnActiveCurDecor());
  EXPECT_EQ(level->GetCurDecorPtr(), nullptr);
}

}  // namespace
