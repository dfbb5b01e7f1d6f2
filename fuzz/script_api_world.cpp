// Fuzz harness: the world-side script functions (levels, scenes and cameras; screen, cursors,
// video and panorama motions; sprites, inventory and dragging; 3D characters) called from Lua
// with arguments the bytes choose (nil, numbers, strings, script objects, script values) on a
// headless core whose current scene holds a sprite and has a script of its own.
// fuzz-libs: scriptapi
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

#include "driver/FuzzSeeds.h"
#include "engine/Core.h"
#include "host/CodePage.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptApi.h"
#include "scriptapi/ScriptApiFamilies.h"
#include "ui/Interface.h"
#include "world/Decor.h"
#include "world/Level.h"
#include "world/Scene.h"
#include "world/SpwItem.h"

using namespace Vorngen;

namespace {

// Each input plays a list of script calls against a small hand-built world. The first byte picks
// the setup. A core holding one level, one decor and one scene then becomes the global instance,
// and the scene's script is started. After that, bytes choose a function name, an argument count
// and the arguments, and the call goes through the script manager. The level, decor, scene and
// sprite stand in for loaded data by overriding or filling the engine classes. Their names match
// the texts PushArgument can push, so that lookups by name can succeed.
class Scripts : public IScriptSource {
 public:
  bool ReadFile(const char* name, std::string& bytes) override {
    // Just these two script paths exist, compared without regard to case; another name makes
    // ReadFile return false.
    if (host::EqualsNoCase(name, "Scp\\Global.scp"))
      bytes = "Global = {}\n";
    else if (host::EqualsNoCase(name, "Scp\\Scene.scp"))
      bytes = "SCENE = {}\nfunction SCENE.Initialize() end\n";
    else
      return false;
    return true;
  }
  bool ReadDiskFile(const char*, std::string&) override { return false; }
  std::string RootPath() override { return std::string(); }
};

// The animation map belongs to the sprite itself, and m_animations has to point at it before
// SelectAnim looks for "a".
class Sprite : public CSpwItem {
 public:
  Sprite() {
    m_name = "B";
    SpwAnimation loop;
    loop.loop = true;
    loop.loopFirst = 2;
    loop.loopLast = 6;
    m_own["a"] = loop;
    m_animations = &m_own;
    SelectAnim("a");
  }

 private:
  AnimationMap m_own;
};

class Scene : public CScene {
 public:
  Scene() {
    m_typeName = "S";
    m_active = true;
    sprite.SetScene(this);
    m_sprites.push_back(&sprite);
  }
  // The list holds the address of a member, which is destroyed before the base destructor runs, so
  // the list is emptied first.
  ~Scene() override { m_sprites.clear(); }
  Sprite sprite;
};

class Decor : public CDecor {
 public:
  Decor() { Init(nullptr, "D"); }
  CScene* PeekCurScene() override { return scene; }
  CScene* scene = nullptr;
};

// Scripts may ask for another decor or scene and are told it worked, but nothing is switched.
// DestroyDecors does nothing because the decor is a member of the level and must last as long as
// it does.
class Level : public CLevel {
 public:
  Level() : CLevel("L", "l.lvl") {}
  CDecor* GetCurDecorPtr() override { return &decor; }
  bool UnActiveCurDecor() override { return true; }
  void DestroyDecors() override {}
  bool SetCurDecor(const char*) override { return true; }
  bool SetCurScene(const char*) override { return true; }
  Decor decor;
};

class Core : public CCore {
 public:
  Core(const std::string& folder, bool withInterface) : CCore(folder) {
    // The source must be in place before Create, since the global script's text comes from it.
    m_scriptManager->SetSource(&scripts);
    m_scriptManager->Create("Scp\\Global.scp");
    AllocTabCursor();
    if (withInterface) m_curInterface = m_mainInterface = &interface;
    m_levels["L"] = &level;
    SetCurLevelByName("L");
  }
  // The level, interface and script source are members of this class, so they die before the CCore
  // destructor runs. The base's pointers to them are therefore dropped here, and Destroy is called
  // while they still exist.
  ~Core() override {
    m_curInterface = m_mainInterface = nullptr;
    m_levels.clear();
    m_curLevelValid = false;
    CCore::Destroy();
    ClearQueue();
    m_scriptManager->SetSource(nullptr);
  }
  Scripts scripts;
  CInterface interface;
  Level level;
};

const std::string& Folder() {
  static const std::string folder = [] {
    // mkdtemp fills in the X characters in place. The folder is made once per process, and /tmp
    // itself is used if that fails.
    char path[] = "/tmp/script_api_world.XXXXXX";
    return std::string(mkdtemp(path) ? path : "/tmp");
  }();
  return folder;
}

// The family rows the calls choose from.
std::vector<const char*>& Names() {
  // The API is installed once, on first use, and the row order fixed here gives the meaning of the
  // name bytes in inputs and seeds.
  static std::vector<const char*> names = [] {
    InstallScriptApi();
    std::vector<const char*> all;
    for (auto family : {LevelScriptFunctions, ScreenScriptFunctions, SpriteScriptFunctions,
                        CharacterScriptFunctions})
      for (const ScriptFunctionRegistration& row : family()) all.push_back(row.name);
    return all;
  }();
  return names;
}

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Empty() const { return m_at >= m_size; }
  // Reading past the end gives 0, so a call cut short still gets all its arguments. The missing
  // ones become nil, because kind 0 pushes nil.
  uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }
  // The first byte is the highest: 3F 80 00 00 gives 1.0. Any bit pattern can come out, including
  // infinities and NaN.
  float NextFloat() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | Next();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// Pushes one argument: nil, a small or raw number, a name of the scene, a text, or an object.
void PushArgument(lua_State* L, Bytes& in) {
  static const char* const kTexts[] = {"B", "a", "S", "D", "L", "l.lvl", "", "KEY", "x"};
  static const char* const kObjects[] = {"SCENE.this", "V", "Q", "CQ", "CV"};
  const uint8_t kind = in.Next();
  switch (kind % 6) {
    case 0:
      lua_pushnil(L);
      break;
    case 1:
      lua_pushnumber(L, static_cast<int8_t>(in.Next()));
      break;
    case 2:
      lua_pushnumber(L, in.NextFloat());
      break;
    case 3:
      lua_pushstring(L, kTexts[in.Next() % std::size(kTexts)]);
      break;
    case 4: {
      const uint8_t n = in.Next() % 16;
      std::string text;
      for (uint8_t i = 0; i < n; ++i) text.push_back(static_cast<char>(in.Next()));
      lua_pushlstring(L, text.data(), text.size());
      break;
    }
    default: {
      const char* object = kObjects[in.Next() % std::size(kObjects)];
      // Only "SCENE.this" starts with 'S'. It needs a table lookup, after which the table is
      // removed from under the value, so that exactly one value stays on the stack as for every
      // other kind.
      if (object[0] == 'S') {
        lua_getglobal(L, "SCENE");
        lua_pushstring(L, "this");
        lua_gettable(L, -2);
        lua_remove(L, -2);
      } else {
        lua_getglobal(L, object);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<const char*>& names = Names();
  Bytes in(data, size);
  // Bit 0 gives the core an interface and the next two bits are the scene kind. A setup of 2, for
  // example, means no interface and kind 1.
  const uint8_t setup = in.Next();
  auto* core = new Core(Folder(), setup & 1);
  CCore::SetInstance(core);
  auto* scene = new Scene();
  core->level.decor.scene = scene;
  scene->SetKind(setup >> 1 & 3);
  CScriptManager& scripts = core->GetScriptManager();
  lua_State* L = scripts.GetLuaState();
  CQuaternion q(0.0f, 0.0f, 0.0f, 1.0f);
  C3DVector v(1.0f, 2.0f, 3.0f);
  // If the script cannot be started, no calls are made, but the teardown below still runs.
  if (L && scene->CScriptedObject::Init("S", "Scp\\Scene.scp", 100.0f) &&
      scripts.InitializeScript(scene->GetScriptHandle())) {
    scripts.DoString("V = Vector3D:new() Q = Quaternion3D:new()");
    // CQ and CV refer to the C++ locals above and Lua does not own them. V and Q are created by
    // the script and deleted by it after the last call.
    tolua_pushusertype(L, &q, "CQuaternion");
    lua_setglobal(L, "CQ");
    tolua_pushusertype(L, &v, "C3DVector");
    lua_setglobal(L, "CV");
    // At most 64 calls are made, and a call starts only while bytes remain.
    for (int calls = 0; calls < 64 && !in.Empty(); ++calls) {
      const int top = lua_gettop(L);
      lua_getglobal(L, names[in.Next() % names.size()]);
      const int count = in.Next() % 10;
      for (int i = 0; i < count; ++i) PushArgument(L, in);
      scripts.Call(count, 0);
      // Restores the stack height whatever the call left behind, so that calls do not pile up
      // values.
      lua_settop(L, top);
    }
    scripts.DoString("V:delete() Q:delete()");
  }
  // The decor must stop handing out the scene before it is deleted.
  core->level.decor.scene = nullptr;
  delete scene;
  CCore::SetInstance(nullptr);
  return 0;
}

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  // Calls of each row with a few argument shapes, with and without an interface.
  const size_t rows = Names().size();
  for (uint8_t setup : {0, 1, 2}) {
    std::vector<uint8_t> seed = {setup};
    for (size_t row = 0; row < rows; ++row) {
      // One call of eight bytes: the row, three arguments, then "B" (3, 0), "a" (3, 1) and
      // SCENE.this (5, 0).
      seed.insert(seed.end(), {static_cast<uint8_t>(row), 3, 3, 0, 3, 1, 5, 0});
      // With the setup byte, 50 calls make 401 bytes, so a seed is closed there and stays under
      // the limit of 64 calls. The remaining rows go into the last seed.
      if (seed.size() > 400) {
        seeds.push_back(seed);
        seed = {setup};
      }
    }
    seeds.push_back(seed);
  }
}
