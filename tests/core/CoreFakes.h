// Test doubles for the engine core: a core that exposes its state and records its phases, and
// levels, decors, scenes, interfaces, modules, videos and transitions that record their calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/save/InputRecorder.h"
#include "core/save/SaveManager.h"
#include "core/screen/Transition.h"
#include "engine/Core.h"
#include "engine/VideoLink.h"
#include "host/CodePage.h"
#include "image/PixelFormat.h"
#include "render3d/Frame.h"
#include "script/ScriptManager.h"
#include "support/TempDir.h"
#include "ui/CursorSprite.h"
#include "ui/Interface.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "world/Decor.h"
#include "world/Level.h"
#include "world/Scene.h"

namespace coretest {

using namespace Vorngen;

// One ordered list of what the fakes were asked to do.
using Journal = std::vector<std::string>;

// Scene that logs its calls under the given name. It starts active, and it keeps a reference to
// the journal, which must outlive it.
class FakeScene : public CScene {
 public:
  FakeScene(Journal& journal, std::string name) : m_journal(journal) {
    m_typeName = std::move(name);
    m_active = true;
  }
  // Every view is accepted. View "V" of scene "S" asked for smoothly logs "view S V smooth".
  bool View(const char* view, bool smooth) override {
    m_journal.push_back("view " + m_typeName + " " + view + (smooth ? " smooth" : ""));
    return true;
  }
  // True by default, so a view counts as reached at once. A test clears viewDone to keep a view in
  // progress.
  bool IsViewReached() override { return viewDone; }
  void Activate() override {
    m_journal.push_back("activate " + m_typeName);
    m_active = true;
  }
  void UnActivate() override {
    m_journal.push_back("deactivate " + m_typeName);
    m_active = false;
  }
  // Returns the first item with exactly this name, or null when there is none. The list only
  // points at its items; the scene does not delete them.
  CItem* FindItem(const char* name) override {
    for (CItem* item : items)
      if (item->GetName() == name) return item;
    return nullptr;
  }
  void Draw() override { m_journal.push_back("draw scene " + m_typeName); }
  // Changes the flag without a journal entry, unlike Activate and UnActivate, so a test can set up
  // a state without disturbing the log.
  void SetActiveFlag(bool active) { m_active = active; }

  bool viewDone = true;
  std::vector<CItem*> items;

 private:
  Journal& m_journal;
};

class FakeDecor : public CDecor {
 public:
  FakeDecor(Journal& journal, const std::string& name) : m_journal(journal) {
    Init(nullptr, name.c_str());
  }
  void Update(int32_t /*ms*/) override { m_journal.push_back("update decor " + m_name); }
  void UpdateSounds() override { m_journal.push_back("decor sounds " + m_name); }
  // Null until scene is set; FakeLevel points it at its own scene.
  CScene* PeekCurScene() override { return scene; }

  CScene* scene = nullptr;

 private:
  Journal& m_journal;
};

// A level with one decor "D" holding one scene "S".
class FakeLevel : public CLevel {
 public:
  // The decor and the scene are built from the journal parameter because m_journal is declared
  // after them and is not yet bound at that point.
  FakeLevel(Journal& journal, const std::string& name, const std::string& file)
      : CLevel(name.c_str(), file.c_str()),
        decor(journal, "D"),
        scene(journal, "S"),
        m_journal(journal) {
    // Points at a member of the same level, so the pointer is valid for as long as the level
    // itself and needs no separate clean-up.
    decor.scene = &scene;
  }
  ~FakeLevel() override { m_journal.push_back("delete " + m_name); }
  // Any name is accepted and logged, but the level has just the one decor, so GetCurDecorPtr
  // answers with "D" whatever was asked for.
  bool SetCurDecor(const char* name) override {
    m_journal.push_back("decor " + m_name + " " + name);
    m_hasDecor = true;
    return true;
  }
  bool SetCurScene(const char* name) override {
    m_journal.push_back("scene " + m_name + " " + name);
    return true;
  }
  bool View(const char* view, bool smooth) override {
    m_journal.push_back("level view " + m_name + " " + view + (smooth ? " smooth" : ""));
    return true;
  }
  void SaveWarpState() override { m_journal.push_back("save warp " + m_name); }
  void SetCurCamera(const CQuaternion&, const C3DVector&, float fov) override {
    char text[32];
    // Seven significant digits without trailing zeros keep the entry easy to compare: a fov of 1.5
    // on level "A" logs "camera A 1.5".
    std::snprintf(text, sizeof text, "%.7g", fov);
    m_journal.push_back("camera " + m_name + " " + text);
  }
  // After this GetCurDecorPtr returns null until SetCurDecor or GiveDecor sets the flag again.
  bool UnActiveCurDecor() override {
    m_journal.push_back("unactive " + m_name);
    m_hasDecor = false;
    return true;
  }
  void DestroyDecors() override { m_journal.push_back("destroy decors " + m_name); }
  CDecor* GetCurDecorPtr() override { return m_hasDecor ? &decor : nullptr; }
  // Makes the decor current without the "decor" entry that SetCurDecor writes.
  void GiveDecor() { m_hasDecor = true; }

  FakeDecor decor;
  FakeScene scene;

 private:
  Journal& m_journal;
  bool m_hasDecor = false;
};

// Interface that logs its calls with its name, so that several of them can share one journal.
// OnFrame is the exception: its entry carries only the completed flag, whichever interface
// received it.
class FakeInterface : public CInterface {
 public:
  FakeInterface(Journal& journal, std::string name, int w = 640, int h = 480)
      : CInterface(w, h), m_journal(journal), m_name(std::move(name)) {}
  ~FakeInterface() override { m_journal.push_back("delete " + m_name); }
  bool Update(int /*ms*/) override {
    m_journal.push_back("update " + m_name);
    return true;
  }
  void Draw() override { m_journal.push_back("draw " + m_name); }
  void OnFrame(bool completed) override {
    m_journal.push_back(std::string("interface onframe ") + (completed ? "1" : "0"));
  }
  // Keeps the last request in shown as well as in the journal, so a test can check the final state
  // without searching the log.
  void ShowCursor(bool show) override {
    shown = show;
    m_journal.push_back("showcursor " + m_name + (show ? " 1" : " 0"));
  }
  void ReleaseResources() override { m_journal.push_back("release " + m_name); }
  void Refresh() override { m_journal.push_back("refresh " + m_name); }
  // Writes the inherited state directly, so a test needs no real message box.
  void SetMessageBoxUp(bool up) { m_messageBoxUp = up; }
  void SetHovered(CLayoutCell* cell) { m_hoveredCell = cell; }

  bool shown = true;

 private:
  Journal& m_journal;
  std::string m_name;
};

// A main interface with an object list that, like the game's, holds eight objects at most.
class InventoryInterface : public FakeInterface {
 public:
  using FakeInterface::FakeInterface;
  // Walks the list one name per call. With Cle and Lampe, a call with first set gives "Cle", the
  // next "Lampe" and the one after that null. Passing first rewinds the position, and an empty
  // list gives null at once.
  const char* EnumObjectNames(bool first) override {
    if (first) m_cursor = 0;
    return m_cursor < objects.size() ? objects[m_cursor++]->GetName().c_str() : nullptr;
  }
  void ClearObjects() override { objects.clear(); }
  // A list of nine or more is refused before anything is assigned, so the old objects stay. Eight
  // is still accepted.
  bool ReplaceObjects(const std::vector<CItem*>& items) override {
    if (items.size() > 8) return false;
    objects = items;
    return true;
  }

  std::vector<CItem*> objects;

 private:
  size_t m_cursor = 0;
};

// A screen module; with an interface of its own it makes that current while it lives and, as
// the game's screens do, puts the previous one back when it is deleted (unless told not to, so
// that a test sees what the core restores by itself).
class FakeModule : public CScriptedObject {
 public:
  // With ownInterface a module "M" also gets an interface named "M-ui", which shows up under that
  // name in the journal. createResult is what Create will return.
  FakeModule(Journal& journal, std::string name, bool createResult = true,
             bool ownInterface = false)
      : m_journal(journal), m_name(std::move(name)), m_createResult(createResult) {
    if (ownInterface) m_interface = std::make_unique<FakeInterface>(journal, m_name + "-ui");
  }
  // The previous interface is put back only if the module's own is still current, so one that was
  // set later is left alone. PeekInstance is tested for null because a module may be deleted when
  // no core is set. This has to happen in the body: m_interface is destroyed after it, and the
  // core would otherwise keep a pointer to a deleted interface. For the same reason "delete M"
  // comes before "delete M-ui".
  ~FakeModule() override {
    if (restoresInterface && m_interface && CCore::PeekInstance() &&
        CCore::PeekInstance()->GetCurInterface() == m_interface.get())
      CCore::PeekInstance()->SetCurInterface(m_previous);
    m_journal.push_back("delete " + m_name);
  }
  // The interface is switched even when the result will be false, so a module whose set-up fails
  // still has a previous interface to put back when it is deleted.
  bool Create() override {
    m_journal.push_back("create " + m_name);
    if (m_interface) {
      m_previous = CCore::GetInstance()->GetCurInterface();
      CCore::GetInstance()->SetCurInterface(m_interface.get());
    }
    return m_createResult;
  }
  FakeInterface* GetInterface() const { return m_interface.get(); }
  bool Update(int /*ms*/) override {
    m_journal.push_back("update " + m_name);
    return true;
  }
  void Draw() override { m_journal.push_back("draw " + m_name); }
  void ReleaseResources() override { m_journal.push_back("release " + m_name); }
  void Refresh() override { m_journal.push_back("refresh " + m_name); }
  void Rebuild() override {}
  bool PlayAnimSprite(const char*, const char*, int) override { return false; }
  int StopAnimSprite(const char*) override { return 0; }
  bool PauseAnimSprite(const char*, bool) override { return false; }

  // Must be changed before the module is deleted, since only the destructor reads it.
  bool restoresInterface = true;

 private:
  Journal& m_journal;
  std::string m_name;
  bool m_createResult;
  std::unique_ptr<FakeInterface> m_interface;
  CInterface* m_previous = nullptr;
};

// Video that plays nothing: its state changes only when a test assigns it, so a test decides in
// which frame the video ends.
class FakeVideo : public IVideoItem {
 public:
  explicit FakeVideo(Journal& journal) : m_journal(journal) {}
  ~FakeVideo() override { m_journal.push_back("delete video " + m_name); }
  bool Create(const char* name, CDirectDrawWindow*, const char*, float, float, float w, float h,
              bool, bool) override {
    // The name is kept exactly as the core passes it. Tests that start "one.hnm" find "ONE.HNM"
    // here, so the upper case is already applied before this call.
    m_name = name;
    // The size is cut to whole pixels, so 320 by 200 logs "create video ONE.HNM 320x200".
    m_journal.push_back("create video " + m_name + " " + std::to_string(int(w)) + "x" +
                        std::to_string(int(h)));
    return true;
  }
  int GetState() const override { return state; }
  bool Play() override { return true; }
  bool Stop() override {
    m_journal.push_back("stop video " + m_name);
    return true;
  }
  // Logs the file and leaves the subtitle list untouched.
  bool LoadSubtitles(const char* file, int, CSubtitleList*) override {
    m_journal.push_back(std::string("subtitles ") + file);
    return true;
  }

  // A test sets this to kFinished to make the core stop the video.
  int state = kPlaying;

 private:
  Journal& m_journal;
};

// Transition that logs its start and stop with its kind, as in "stop transition 10", while release
// and refresh carry no number. It never ends by itself: Draw reports finished, which a test sets.
class FakeTransition : public CTransition {
 public:
  FakeTransition(Journal& journal, int kind) : m_journal(journal), m_kind(kind) {}
  void Start() override { m_journal.push_back("start transition " + std::to_string(m_kind)); }
  void Stop() override { m_journal.push_back("stop transition " + std::to_string(m_kind)); }
  void Update(int32_t) override {}
  bool Draw() override { return finished; }
  // The parameter hides the member of the same name, hence the explicit this.
  void SetState(bool running) override { this->running = running; }
  void SetParams(const int32_t*, size_t) override {}
  void ReleaseResources() override { m_journal.push_back("release transition"); }
  void Refresh() override { m_journal.push_back("refresh transition"); }

  bool finished = false;
  bool running = true;

 private:
  Journal& m_journal;
  int m_kind;
};

// Script files held in memory, by name without regard to case.
class FakeScriptSource : public IScriptSource {
 public:
  // Scans all entries because the map's own lookup is case-sensitive. When no name matches, bytes
  // is left as it was.
  bool ReadFile(const char* name, std::string& bytes) override {
    for (const auto& [file, text] : files)
      if (host::EqualsNoCase(file, name)) {
        bytes = text;
        return true;
      }
    return false;
  }
  bool ReadDiskFile(const char*, std::string&) override { return false; }
  std::string RootPath() override { return std::string(); }

  // The global script must be present from the start, because the TestCore constructor creates the
  // script manager from it.
  std::map<std::string, std::string> files = {{"Scp\\Global.scp", "Global = {}\n"}};
};

// Save manager that writes and reads nothing. It logs each request and answers with a result the
// test can choose for saves.
class RecordingSaveManager : public CSaveManager {
 public:
  explicit RecordingSaveManager(Journal& journal) : m_journal(journal) {}
  bool Save(int slot, const char* description, int) override {
    // A null description gives "save 0", and one that is given, even if empty, gives "save 0
    // described".
    m_journal.push_back("save " + std::to_string(slot) + (description ? " described" : ""));
    return saveResult;
  }
  bool Load(int slot, int) override {
    m_journal.push_back("load " + std::to_string(slot));
    return true;
  }

  bool saveResult = true;

 private:
  Journal& m_journal;
};

// A cursor sprite with a zone of its own size around its position.
class FakeCursor : public CItem, public CCursorSprite {
 public:
  FakeCursor(Journal& journal, std::string name, int w = 0, int h = 0)
      : CItem(kItemSprite), m_journal(journal), m_w(w), m_h(h) {
    m_name = std::move(name);
  }
  void Draw() override { m_journal.push_back("draw " + m_name); }
  // The position is a fraction of the game size: 0.5 across a width of 640 puts the zone at x 320.
  // The cast drops any part of a pixel.
  SpriteZone GetZone() const override {
    SpriteZone zone;
    zone.x = static_cast<int>(m_x * gameWidth);
    zone.y = static_cast<int>(m_y * gameHeight);
    zone.w = m_w;
    zone.h = m_h;
    return zone;
  }

  // These are separate from the core's own size; a test that calls SetGameSize has to set them too
  // if the zone should follow.
  int gameWidth = 640;
  int gameHeight = 480;

 private:
  Journal& m_journal;
  int m_w, m_h;
};

// The cursor items the core makes for itself in the tests: nothing drawn, an empty zone.
class NullCursor : public CItem, public CCursorSprite {
 public:
  explicit NullCursor(const char* file) : CItem(kItemSprite) { m_name = file; }
  SpriteZone GetZone() const override { return {}; }
};

// Has the signature SetCursorItemFactory expects. The numbers are ignored, and each call makes a
// new item named after its file.
inline CItem* MakeNullCursor(const char* file, int, int, int) { return new NullCursor(file); }

// Button item that logs its calls. ReleaseSurfaces and Refresh use the same wording as the
// interfaces and modules, so a display reset reads as one sequence, while deletion is marked
// "delete item".
class FakeItem : public CItem {
 public:
  FakeItem(Journal& journal, std::string name) : CItem(kItemButton), m_journal(journal) {
    m_name = std::move(name);
  }
  ~FakeItem() override { m_journal.push_back("delete item " + m_name); }
  void Draw() override { m_journal.push_back("draw " + m_name); }
  void ReleaseSurfaces() override { m_journal.push_back("release " + m_name); }
  void Refresh() override { m_journal.push_back("refresh " + m_name); }

 private:
  Journal& m_journal;
};

// A core whose phases and commands can be watched and driven without a display.
class TestCore : public CCore {
 public:
  // The source has to be set before Create, which reads the global script through it. The core is
  // marked active by hand since no window does so, but it is not marked created: FrameStep needs
  // that as well, and SetCreated provides it.
  explicit TestCore(const std::string& folder) : CCore(folder) {
    m_scriptManager->SetSource(&scriptFiles);
    m_scriptManager->Create("Scp\\Global.scp");
    AllocTabCursor();
    m_appActive = true;
  }

  ~TestCore() override {
    // The fakes write to the journal, which goes before the base destructor runs.
    CCore::Destroy();
    // Commands still waiting may refer to fakes, so the queue is emptied while the journal still
    // exists.
    ClearQueue();
    // scriptFiles is a member of this class and is gone before the base is destroyed, so the
    // script manager must drop its pointer here.
    m_scriptManager->SetSource(nullptr);
  }

  using CCore::InitTextures;
  using CCore::ReadCreationOptions;
  using CCore::ReadWindowOptions;
  using CCore::ReleaseDeviceResources;
  using CCore::RestoreDeviceResources;
  using CCore::RunFrame;
  using CCore::SetupCameras;

  // ---- phase journal ----
  int Phase(const char* name, int result) {
    // The phase has already run by now, because its result is passed in as an argument. Its entry
    // therefore marks the end of the phase: "update main", logged inside the dispatch phase, comes
    // before "dispatch".
    if (tracePhases) journal.push_back(name);
    // Forces the early end only after the real phase has done its work. It applies whether or not
    // phases are traced, and an empty endAt matches no phase.
    if (endAt == name) return 1;
    return result;
  }
  int UpdateVideo() override { return Phase("video", CCore::UpdateVideo()); }
  int MainLoop() override { return Phase("mainloop", CCore::MainLoop()); }
  int UpdateSceneSequence() override { return Phase("sequence", CCore::UpdateSceneSequence()); }
  int DispatchUpdate() override { return Phase("dispatch", CCore::DispatchUpdate()); }
  int UpdateCursor() override { return Phase("cursor", CCore::UpdateCursor()); }
  int DrawFps(const double s[3]) override { return Phase("fps", CCore::DrawFps(s)); }
  int UpdateTransition() override { return Phase("transition", CCore::UpdateTransition()); }
  int UpdateSoundAndFlip() override { return Phase("flip", CCore::UpdateSoundAndFlip()); }
  int EndFrame() override { return Phase("endframe", CCore::EndFrame()); }
  void OnFrame(bool complete) override {
    // Logged before the base call, unlike the phases, so this entry precedes the "interface
    // onframe" that the call leads to.
    if (tracePhases) journal.push_back(complete ? "onframe 1" : "onframe 0");
    CCore::OnFrame(complete);
  }
  void OnFrameBegin() override {
    if (tracePhases) journal.push_back("begin");
  }

  // ---- seams ----
  bool ReadLevel(const char* file, std::string& name, CLevel*& level) override {
    // Failed reads are logged too, so a test can tell a file that was tried from one that never
    // was.
    journal.push_back(std::string("read ") + file);
    auto it = levelNames.find(file);
    // A file without a registered name fails and leaves name and level as the caller set them.
    if (it == levelNames.end()) return false;
    name = it->second;
    level = new FakeLevel(journal, name, file);
    // The level has been assigned by now, so with failHandingOut the caller gets false together
    // with a level that exists.
    return !failHandingOut;
  }
  IVideoItem* NewVideoItem() override { return new FakeVideo(journal); }
  int FindMediaDrive(int disc) override {
    journal.push_back("find disc " + std::to_string(disc));
    return findDrive ? findDrive(disc) : mediaDrive;
  }
  void OnScriptEvent(ScriptHandle handle, const char* item, const char* event, void* data,
                     int32_t value) override {
    // Logged before the base handles the event, so whatever the handling causes comes after this
    // entry. Both item and event must be non-null to be joined into the text.
    journal.push_back(std::string("notify ") + item + " " + event);
    CCore::OnScriptEvent(handle, item, event, data, value);
  }
  // Null unless makeTransitions is set. The core receives a plain pointer while the transitions
  // list keeps ownership, so a test can still look at a transition after the core has ended it.
  CTransition* CreateTransition(int kind) override {
    if (!makeTransitions) return nullptr;
    transitions.push_back(std::make_unique<FakeTransition>(journal, kind));
    return transitions.back().get();
  }

  // ---- state access ----
  void SetGameSize(int w, int h) {
    m_gameWidth = static_cast<uint16_t>(w);
    m_gameHeight = static_cast<uint16_t>(h);
  }
  // Sets both pointers directly instead of going through SetCurInterface.
  void SetInterfaces(CInterface* current, CInterface* main) {
    m_curInterface = current;
    m_mainInterface = main;
  }
  void SetSaveManager(CSaveManager* manager) { m_saveManager = manager; }
  void SetCenterMouseOption(bool on) { m_centerMouse = on; }
  void SetDevMode(bool on) { m_devMode = on; }
  void SetFullScreen(bool on) { m_fullScreen = on; }
  void SetDataset(int dataset) { m_dataset = dataset; }
  // Assigns into the format object the core already holds, so the pointer to it stays the same.
  void SetScreenFormat(int formatId) { *m_screenFormat = CPixelFormat(formatId); }
  void SetInputRecorder(CInputRecorder* recorder) { m_inputRecorder = recorder; }
  void SetMenuUp(bool up) { m_menuUp = up; }
  void SetCreated(bool on) { m_created = on; }
  // Enters the level under its own name without the command queue or ReadLevel, so no "read" entry
  // appears. Only a FakeLevel may be added if Level is to find it later.
  void AddLevel(CLevel* level) { m_levels[level->GetName()] = level; }
  void SetHardware(bool on) { m_hardware = on; }
  // Of the work textures and the hardware path's panorama faces.
  void SetTextureFormat(int formatId) {
    *m_textureFormat = *m_textureFormat2 = CPixelFormat(formatId);
  }
  void UnclaimCursor() { m_cursorClaimed = false; }
  FakeLevel* Level(const std::string& name) const {
    // The cast relies on every level being a FakeLevel, which holds for those made by ReadLevel. A
    // null from FindLevel stays null.
    return static_cast<FakeLevel*>(FindLevel(name));
  }
  bool IsForcedCursor() const { return m_forcedCursor; }
  bool IsMenuUp() const { return m_menuUp; }
  bool IsCursorReleased() const { return m_cursorReleased; }
  bool IsCursorReturned() const { return m_cursorReturned; }
  CItem* CarriedItem() const { return m_carriedItem; }
  bool IsCursorAboveCarried() const { return m_cursorAboveCarried; }
  void SetVideoFinished() { m_videoFinished = true; }
  size_t CommandIndex() const { return m_commandIndex; }
  FakeTransition* LastTransition() const {
    return transitions.empty() ? nullptr : transitions.back().get();
  }

  // The fakes hold references to this list, so tests empty it in place between steps.
  Journal journal;
  FakeScriptSource scriptFiles;
  std::map<std::string, std::string> levelNames;  // level file -> level name
  bool failHandingOut = false;  // the reader fails yet hands out the level it made
  bool tracePhases = false;
  std::string endAt;
  bool makeTransitions = false;
  int mediaDrive = 0;
  std::function<int(int)> findDrive;  // when set, answers in place of mediaDrive
  // Keeps every transition made until the core itself is destroyed, with the newest at the back
  // for LastTransition.
  std::vector<std::unique_ptr<FakeTransition>> transitions;
};

// Makes the test core the single instance for the test's life.
class CoreInstance {
 public:
  explicit CoreInstance(TestCore* core) { CCore::SetInstance(core); }
  ~CoreInstance() { CCore::SetInstance(nullptr); }
};

// A test core in a temporary folder, the single instance for the test's life.
class CoreTest : public ::testing::Test {
 protected:
  // The instance is registered after the core is built, so code running in the TestCore
  // constructor cannot rely on finding this core through CCore.
  CoreTest() : core(new TestCore(dir.Path().string())), instance(core) {
    SetCursorItemFactory(&MakeNullCursor);
  }
  // Takes the factory away again so that it does not carry over into a later test.
  ~CoreTest() override { SetCursorItemFactory(nullptr); }
  // Compares whole entries: "read a.lvl" is found, "read" alone is not.
  bool Logged(const std::string& entry) const {
    auto& j = core->journal;
    return std::find(j.begin(), j.end(), entry) != j.end();
  }
  // One frame, with the journal holding only what it did.
  void Frame() {
    core->journal.clear();
    core->RunFrame();
  }

  // The order of these members matters. The core's path comes from dir, so dir is built first, and
  // since members are destroyed in reverse, the folder outlasts the instance registration.
  testsupport::TempDir dir;
  TestCore* core;
  CoreInstance instance;
};

}  // namespace coretest
