// Test doubles for the animated sprites: a sound link that records the 3D calls and plays into
// the recording sound manager, and a fixture with the animated sprite loader, the sprite library
// over the test core's files, a fake clock and an empty idle-animation table.
#pragma once

#include <cstdio>
#include <string>

#include "WorldFixtures.h"
#include "authoring/SpriteWriter.h"
#include "host/Random.h"
#include "sound/library/SoundManager.h"
#include "support/FakeClock.h"
#include "world/SprLib.h"
#include "world/SpriteSound3D.h"
#include "world/SpwItem.h"
#include "world/SpwSoundSet.h"
#include "world/TicManager.h"

namespace worldtest {

// Keeps the record's place and distances in the record itself and writes the plays and the
// position updates to the journal; a played sound counts as playing in the recording manager.
class RecordingSound3D : public ISpriteSound3D {
 public:
  void Init3DParams(Sound3DParams& p) override {
    p = Sound3DParams();
    Note("init3d");
  }
  void Set3DConeAngles(Sound3DParams&, uint32_t inside, uint32_t outside) override {
    Note("cone " + std::to_string(inside) + " " + std::to_string(outside));
  }
  void Set3DConeOrientation(Sound3DParams& p, float x, float y, float z) override {
    p.params.vConeOrientation = {x, y, z};
  }
  void Set3DConeOutsideVolume(Sound3DParams& p, int volume) override {
    p.params.lConeOutsideVolume = volume;
  }
  void Set3DMaxDistance(Sound3DParams& p, float d) override { p.params.flMaxDistance = d; }
  void Set3DMinDistance(Sound3DParams& p, float d) override { p.params.flMinDistance = d; }
  void Set3DPosition(Sound3DParams& p, float x, float y, float z) override {
    p.params.vPosition = {x, y, z};
  }
  bool PlaySound3D(CSoundManagerEx& sounds, const char* name, const Sound3DParams& p, int loops,
                   bool flag) override {
    Note("play3d " + std::string(name) + " " + std::to_string(loops) + (flag ? " 1 " : " 0 ") +
         Where(p));
    static_cast<RecordingSounds&>(sounds).playing.insert(name);
    return true;
  }
  bool Update3DInfo(CSoundManagerEx&, const char* name, const Sound3DParams& p) override {
    Note("update3d " + std::string(name) + " " + Where(p));
    return true;
  }

  static std::string Where(const Sound3DParams& p) {
    char text[96];
    std::snprintf(text, sizeof text, "@%g,%g,%g [%g-%g]", p.params.vPosition.x,
                  p.params.vPosition.y, p.params.vPosition.z, p.params.flMinDistance,
                  p.params.flMaxDistance);
    return text;
  }
};

// A seed after which the next rand() % 101 is 0 (zero) or above 50 (not zero).
inline uint32_t SeedForRoll(bool zero) {
  for (uint32_t seed = 1;; ++seed) {
    CRandom r(seed);
    const int roll = r.Next() % 101;
    if (zero ? roll == 0 : roll > 50) return seed;
  }
}

// A picture of w x h pixels of one colour, with the listed pixels transparent.
inline authoring::SpritePicture SolidPicture(int w, int h, uint32_t argb,
                                             std::vector<std::pair<int, int>> holes = {}) {
  authoring::SpritePicture picture;
  picture.width = w;
  picture.height = h;
  picture.pixels.assign(static_cast<size_t>(w) * h, argb);
  for (auto [x, y] : holes) picture.pixels[static_cast<size_t>(y) * w + x] = 0;
  return picture;
}

// An SPR file of n frames of 8 x 8 opaque pixels placed at (100, 100).
inline std::string SprFrames(int n) {
  authoring::SprFixture f;
  for (int i = 0; i < n; ++i) f.frames.push_back({SolidPicture(8, 8, 0xFF204080u + i), 100, 100});
  return authoring::BuildSpr(f);
}

// The 565 format block of the library.
inline SprFormat Format565() { return SprFormat{0, 11, 3, 5, 2, 0, 3}; }

// The sprite library started for a format and reading through the test core's file manager.
class SpriteLibrary {
 public:
  explicit SpriteLibrary(const SprFormat& format = Format565()) { Start(format); }
  ~SpriteLibrary() { Spr_Release(); }
  void Start(const SprFormat& format) {
    EXPECT_EQ(Spr_Init(kSprLibVersion, &format, 0), kSprOk);
    EXPECT_EQ(Spr_FileFonction(&Open, &ReadSpriteCB, &CloseSpriteCB,
                               &CCore::GetInstance()->GetFileManager()),
              kSprOk);
  }
  static int libraryLoads;  // files the library opened

 private:
  // The engine's callbacks, counting the opens.
  static uint32_t Open(const char* name, void* context) {
    ++libraryLoads;
    return OpenSpriteCB(name, context);
  }
};
inline int SpriteLibrary::libraryLoads = 0;

// A test core with the animated sprite loader, the sprite library, a still clock, the recording
// sound link and an empty idle-animation table; scripts note the sprite handlers.
class SpriteTest : public WorldTest {
 protected:
  SpriteTest() {
    CSpwItem::RegisterLoader();
    SetSpriteSound3D(&link);
    CTicManager::Instance().Clear();
    s_scene = nullptr;
    lua_State* L = core->GetScriptManager().GetLuaState();
    lua_pushcfunction(L, &LuaPlay);
    lua_setglobal(L, "PLAY");
  }
  ~SpriteTest() override {
    core->DestroyLevels();
    CTicManager::Instance().Clear();
    CTicManager::Instance().SetEnabled(true);
    SetSpriteSound3D(nullptr);
    CSpwItem::SetFPS(15);
    CSpwItem::SetMouseEnabled(true);
    s_scene = nullptr;
  }

  // The scene script: every handler notes its arguments; handlers may call PLAY(sprite, anim).
  static std::string Script(const std::string& extra = "") {
    return RecordingScript("S") +
           "function S.SpriteAnimNotify(s, a, x, y, z) NOTE('anim ' .. s .. ' ' .. a .. ' ' .. x "
           ".. y .. z) " +
           extra + " end\n";
  }
  // Enters scene "S" (kind 2, over a fixed view) of the items; the scene's script notes.
  CScene* Enter(std::vector<authoring::ItemContent> items, bool scripted = true,
                const std::string& extra = "") {
    authoring::SceneContent scene;
    scene.kind = 2;
    scene.name = "S";
    scene.items = {TestItem("Back", kItemFixedView)};
    for (auto& item : items) scene.items.push_back(item);
    if (scripted) {
      scene.script = "scp\\s.scp";
      core->scriptFiles.files[scene.script] = Script(extra);
    }
    return EnterLevel(LevelOf({scene}), "S");
  }
  // Makes the level current in the core (which owns it) with that scene of decor "D".
  CScene* EnterLevel(const authoring::LevelContent& content, const char* sceneName) {
    core->DestroyLevels();
    m_level = nullptr;
    std::unique_ptr<CLevel> level = Load(content);
    if (!level || !level->SetCurDecor("D") || !level->SetCurScene(sceneName)) return nullptr;
    m_level = level.release();
    core->AddLevel(m_level);
    core->SetCurLevelByName(m_level->GetName().c_str());
    return s_scene = m_level->GetCurScenePtr();
  }
  CSpwItem* Sprite(CScene* scene, const std::string& name) {
    CItem* item = scene ? scene->FindItem(name.c_str()) : nullptr;
    return item && item->GetKind() == kItemSpw ? static_cast<CSpwItem*>(item) : nullptr;
  }
  // Updates the scene at that time, with only what it did in the journal.
  void At(CScene* scene, int32_t ms) {
    core->journal.clear();
    scene->Update(ms);
    core->GetScriptManager().FlushActionNotifies();
  }
  int Count(const std::string& entry) const {
    return static_cast<int>(std::count(core->journal.begin(), core->journal.end(), entry));
  }

  static int LuaPlay(lua_State* L) {
    if (s_scene) s_scene->PlayAnimSprite(lua_tostring(L, 1), lua_tostring(L, 2), -1);
    return 0;
  }

  static inline CScene* s_scene = nullptr;
  testsupport::FakeClock clock;
  SpriteLibrary library;
  RecordingSound3D link;
  CLevel* m_level = nullptr;  // the core's
};

// An animation of one endless loop over the frames.
inline authoring::SpwAnimationContent LoopAnim(const std::string& name, int first, int last,
                                               int count = -1) {
  authoring::SpwAnimationContent a;
  a.name = name;
  a.loop = true;
  a.loopFirst = first;
  a.loopLast = last;
  a.loopCount = count;
  return a;
}

// An animation of a start phase and, when endFirst is not negative, an end phase.
inline authoring::SpwAnimationContent PhasedAnim(const std::string& name, int startFirst,
                                                 int startLast, int endFirst = -1,
                                                 int endLast = -1) {
  authoring::SpwAnimationContent a;
  a.name = name;
  a.loop = false;
  a.start = true;
  a.startFirst = startFirst;
  a.startLast = startLast;
  a.end = endFirst >= 0;
  a.endFirst = a.end ? endFirst : 0;
  a.endLast = a.end ? endLast : 0;
  return a;
}

// A sprite record of that file, its animations and default animation.
inline authoring::ItemContent SpriteItem(const std::string& name, const std::string& file,
                                         std::vector<authoring::SpwAnimationContent> animations,
                                         const std::string& defaultAnimation,
                                         bool interactive = false, int32_t behaviour = 0) {
  authoring::SpwContent c;
  c.name = name;
  c.spriteFile = file;
  c.interactive = interactive;
  c.behaviour = behaviour;
  c.animations = std::move(animations);
  c.defaultAnimation = defaultAnimation;
  return authoring::ItemContent::Spw(c);
}

}  // namespace worldtest
