// Test doubles for the world model: a recording sound manager, recording items and sprites made
// through a test loader class, a recording panorama, and a fixture that serves level files
// through the test core's file manager with the world's loaders registered.
#pragma once

#include <gtest/gtest.h>
#include <lua.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "authoring/LevelFileWriter.h"
#include "authoring/LooseGameFiles.h"
#include "core/CoreFakes.h"
#include "sound/SoundManagerEx.h"
#include "world/Decor.h"
#include "world/ItemLoaders.h"
#include "world/Level.h"
#include "world/LevelFile.h"
#include "world/Panorama.h"
#include "world/Scene.h"

namespace worldtest {

using namespace Vorngen;
using coretest::Journal;

// The journal that every double below writes to; the fixture points it at its core's.
inline Journal*& TheJournal() {
  static Journal* journal = nullptr;
  return journal;
}

inline void Note(const std::string& entry) {
  if (TheJournal()) TheJournal()->push_back(entry);
}

// A sound manager that keeps its sounds by name and writes every call to the journal.
class RecordingSounds : public CSoundManagerEx {
 public:
  RecordingSounds() { Note("sounds made"); }
  ~RecordingSounds() override { Note("sounds deleted"); }
  bool CreateSound(const char* name, const char*, int category, bool, bool) override {
    Note("create " + std::string(name) + " " + std::to_string(category));
    return sounds.insert(name).second;
  }
  bool HasSound(const char* name) override { return sounds.count(name) != 0; }
  bool PlaySound(const char* name, int count, int flag) override {
    Note("play " + std::string(name) + " " + std::to_string(count) + " " + std::to_string(flag));
    return true;
  }
  bool IsSndPlaying(const char* name) override { return playing.count(name) != 0; }
  bool DestroySound(const char* name) override {
    Note("destroy " + std::string(name));
    return sounds.erase(name) != 0;
  }
  bool SetSoundVolume(const char* name, int v) override {
    Note("volume " + std::string(name) + " " + std::to_string(v));
    return true;
  }
  bool SetSoundPanning(const char* name, int v) override {
    Note("panning " + std::string(name) + " " + std::to_string(v));
    return true;
  }
  bool SetSoundPitch(const char* name, int v) override {
    Note("pitch " + std::string(name) + " " + std::to_string(v));
    return true;
  }
  void SetScriptHandle(int32_t handle) override { Note("sound handle " + std::to_string(handle)); }
  void Update(int) override {}

  std::set<std::string> sounds;
  std::set<std::string> playing;
};

inline CSoundManagerEx* NewRecordingSounds() { return new RecordingSounds(); }

// An item of any kind that writes its updates and draws to the journal; one that claims the
// focus sets the core's focus name to "ZCN" and its name as it is updated.
class RecordingItem : public CItem {
 public:
  explicit RecordingItem(ItemKind kind) : CItem(kind) {}
  ~RecordingItem() override { Note("delete " + m_name); }
  void Update(int32_t ms) override {
    CItem::Update(ms);
    Note("update " + m_name);
    if (claimsFocus) CCore::GetInstance()->SetFocusName("ZCN" + m_name);
  }
  bool claimsFocus = false;
  void Draw() override { Note("draw " + m_name); }
  void PreDraw() override { Note("predraw " + m_name); }
};

// A sprite with a layer, a key and a position, writing its calls to the journal.
class RecordingSprite : public CSpwItem {
 public:
  ~RecordingSprite() override { Note("delete " + m_name); }
  int32_t GetLayer() const override { return layer; }
  std::string GetKey() const override { return key; }
  void Update(int32_t ms) override {
    CItem::Update(ms);
    Note("update " + m_name);
  }
  void Draw() override { Note("draw " + m_name); }
  void PreDraw() override { Note("predraw " + m_name); }
  bool PlayAnim(const char* animation, int32_t start, bool) override {
    Note("play " + m_name + " " + animation + " " + std::to_string(start));
    return true;
  }
  int32_t StopAnim() override { return 7; }
  bool SaveState(CDecor*) override {
    Note("save state " + m_name);
    return true;
  }
  bool RestoreState(CDecor*) override {
    Note("restore state " + m_name);
    return true;
  }

  int32_t layer = 0;
  std::string key;
};

// Payload of the test loader class "TestItem": name, kind, layer, key, sprite position, and
// the names of the sounds a sprite uses.
struct TestItemPayload {
  std::string name;
  int32_t kind = 0;
  int32_t layer = 0;
  std::string key;
  C3DVector position;
  std::vector<std::string> sounds;
};

inline bool LoadTestItem(FileHandle file, void** payload) {
  auto* p = new TestItemPayload();
  *payload = p;
  int32_t count = 0;
  if (!LevelFile::String(file, p->name) || !LevelFile::Int32(file, p->kind) ||
      !LevelFile::Int32(file, p->layer) || !LevelFile::String(file, p->key) ||
      !LevelFile::Vector(file, p->position) || !LevelFile::Int32(file, count) || count < 0)
    return false;
  p->sounds.resize(static_cast<size_t>(count));
  for (std::string& s : p->sounds)
    if (!LevelFile::String(file, s)) return false;
  return true;
}

inline CItem* CreateTestItem(void* payload, CScene* scene) {
  auto* p = static_cast<TestItemPayload*>(payload);
  CItem* item;
  if (p->kind == kItemSpw) {
    auto* sprite = new RecordingSprite();
    sprite->layer = p->layer;
    sprite->key = p->key;
    CFrame frame;
    frame.SetPosition(CFrame::Root(), p->position);
    sprite->SetFrame(frame);
    for (const std::string& s : p->sounds) {
      scene->SceneSoundNames()[s] = s;
      if (!scene->GetSoundManager()->HasSound(s.c_str()))
        scene->GetSoundManager()->CreateSound(s.c_str(), s.c_str(), 3, false, true);
    }
    item = sprite;
  } else {
    auto* plain = new RecordingItem(static_cast<ItemKind>(p->kind));
    plain->claimsFocus = p->layer == 1;
    item = plain;
  }
  item->Setup(p->name.c_str(), 0, 0, 0, 0);
  item->SetScriptHandle(scene->GetScriptHandle());
  item->SetNotify(true, scene);
  Note("create " + p->name);
  return item;
}

inline void FreeTestItem(void* payload, CScene*) { delete static_cast<TestItemPayload*>(payload); }

inline authoring::ItemContent TestItem(const std::string& name, int32_t kind, int32_t layer = 0,
                                       const std::string& key = "",
                                       const C3DVector& position = C3DVector(),
                                       const std::vector<std::string>& sounds = {}) {
  authoring::ItemContent item{name, "TestItem", "", std::nullopt};
  auto put = [&item](const void* p, size_t n) {
    item.payload.append(static_cast<const char*>(p), n);
  };
  auto str = [&](const std::string& s) {
    const int32_t n = static_cast<int32_t>(s.size());
    put(&n, 4);
    item.payload += s;
  };
  str(name);
  put(&kind, 4);
  put(&layer, 4);
  str(key);
  put(&position, 12);
  const int32_t count = static_cast<int32_t>(sounds.size());
  put(&count, 4);
  for (const std::string& s : sounds) str(s);
  return item;
}

// A panorama whose camera a test places; it takes items named "Panorama*" for panorama items
// and writes the scene's calls on its face table to the journal.
class RecordingPanorama : public IPanorama {
 public:
  // A 640 x 480 camera at the origin looking down +z.
  RecordingPanorama() {
    camera.SetCenter(C2DVector(320, 240));
    camera.SetViewport(CIntRect(0, 0, 639, 479));
    camera.SetFov(1.3264502f, 640, 480, 4, 3);
    camera.SetNear(1.0f);
    camera.SetFar(100000.0f);
  }
  CCamera& Camera() override { return camera; }
  CFrame& ViewFrame() override { return viewFrame; }
  bool IsPanorama(const CItem* item) const override {
    return item && item->GetName().rfind("Panorama", 0) == 0;
  }
  bool SetView(CItem*, const ViewRecord& view, bool smooth) override {
    char text[64];
    std::snprintf(text, sizeof text, "set view %.2f %.2f%s", view.orientation.y, view.fov,
                  smooth ? " smooth" : "");
    Note(text);
    return true;
  }
  bool IsSmoothChanging(const CItem*) const override { return smoothChanging; }
  void FollowViewFrame() override { Note("follow view frame"); }
  void SetFaceSetPosition(const C3DVector&) override { Note("face set"); }
  CCamera& SelectFace(int face) override {
    selected = face;
    return camera;
  }
  void SetFaceRect(CItem*, int face, const CClipRect&) override {
    if (face == selected) Note("face rect " + std::to_string(face));
  }
  void LockFaces() override { Note("lock faces"); }
  void UnlockFaces() override { Note("unlock faces"); }
  void SaveFaces(CItem*) override { Note("save faces"); }
  void RestoreFaces(CItem*) override { Note("restore faces"); }
  void ClearFaceMasks(CItem*) override { Note("clear masks"); }

  CCamera camera;
  CFrame viewFrame;
  bool smoothChanging = false;
  int selected = -1;
};

// NOTE(text) for test scripts: writes "lua " and the text to the journal.
inline int LuaNote(lua_State* L) {
  const char* text = lua_tostring(L, 1);
  Note(std::string("lua ") + (text ? text : "nil"));
  return 0;
}

// A script whose handlers note their calls; ZoneClicNotify returns the table's field answer.
inline std::string RecordingScript(const std::string& table) {
  const std::string t = table;
  return t + " = { answer = 1 }\n" + "function " + t + ".Initialize() NOTE('init " + t +
         "') end\n" + "function " + t + ".UnInitialize() NOTE('uninit " + t + "') end\n" +
         "function " + t + ".Update(ms) NOTE('script update ' .. ms) end\n" + "function " + t +
         ".ZoneClicNotify(z, over, clic) NOTE('zone ' .. z .. ' ' .. over .. clic) return " + t +
         ".answer end\n" + "function " + t +
         ".SpriteNotify(s, over, clic) NOTE('sprite ' .. s .. ' ' .. over .. clic) end\n" +
         "function " + t +
         ".ActionNotify(name, event, data, value) NOTE('action ' .. name .. ' ' .. event .. ' ' "
         ".. value) end\n";
}

// A test core serving files from its folder, with the world's loaders and "TestItem"
// registered, recording sound managers and the recording panorama installed.
class WorldTest : public coretest::CoreTest {
 protected:
  WorldTest() : files(core->GetFileManager(), dir.Path().string()) {
    TheJournal() = &core->journal;
    CItem::ClearLoaders();
    CFixedViewItem::RegisterLoader();
    CViewItem::RegisterLoader();
    CZoneItem::RegisterLoader();
    CItem::AddLoader("TestItem", &LoadTestItem, &CreateTestItem, &FreeTestItem, 0);
    CDecor::SetSoundManagerFactory(&NewRecordingSounds);
    SetPanorama(&panorama);
    lua_State* L = core->GetScriptManager().GetLuaState();
    lua_pushcfunction(L, &LuaNote);
    lua_setglobal(L, "NOTE");
  }
  ~WorldTest() override {
    core->DestroyLevels();  // their payloads are freed through the loaders still registered
    SetPanorama(nullptr);
    CDecor::SetSoundManagerFactory(nullptr);
    CItem::ClearLoaders();
    TheJournal() = nullptr;
  }

  // Loads the level from those bytes; null when the reader refuses it.
  std::unique_ptr<CLevel> Load(const std::string& bytes, const std::string& name = "t.lvl") {
    EXPECT_TRUE(files.Add("lvl\\" + name, bytes));
    std::string levelName;
    CLevel* level = nullptr;
    const bool ok = CLevel::Load(("lvl\\" + name).c_str(), levelName, level);
    EXPECT_EQ(ok, level != nullptr);
    return std::unique_ptr<CLevel>(level);
  }
  std::unique_ptr<CLevel> Load(const authoring::LevelContent& content) {
    return Load(authoring::WriteLevelFile(content));
  }

  // One decor "D" of the given scenes in a level "L".
  static authoring::LevelContent LevelOf(std::vector<authoring::SceneContent> scenes) {
    authoring::DecorContent decor;
    decor.name = "D";
    decor.scenes = std::move(scenes);
    authoring::LevelContent level;
    level.name = "L";
    level.decors = {decor};
    return level;
  }

  bool Has(const std::string& entry) const { return Logged(entry); }
  // The entries appear in the journal in this order (others may stand between them).
  void ExpectInOrder(const std::vector<std::string>& entries) const {
    int last = -1;
    for (const std::string& entry : entries) {
      const int at = AtAfter(entry, last);
      EXPECT_GT(at, last) << "\"" << entry << "\" missing or out of order";
      if (at > last) last = at;
    }
  }
  int AtAfter(const std::string& entry, int after) const {
    auto& j = core->journal;
    for (size_t i = static_cast<size_t>(after + 1); i < j.size(); ++i)
      if (j[i] == entry) return static_cast<int>(i);
    return -1;
  }
  // The position of an entry in the journal, -1 when absent.
  int At(const std::string& entry) const {
    auto& j = core->journal;
    auto it = std::find(j.begin(), j.end(), entry);
    return it == j.end() ? -1 : static_cast<int>(it - j.begin());
  }

  authoring::CLooseGameFiles files;
  RecordingPanorama panorama;
};

}  // namespace worldtest
