// Item base class of every scene and interface item, the item kinds, and the loader registry
// through which level files turn item records into live items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/files/FileManager.h"
#include "script/ScriptManager.h"

namespace Vorngen {

class CImage;
class CItem;
class CScene;

// What an item is; the scene files its items by it.
enum ItemKind : int32_t {
  kItemButton = 0,
  kItemButton2 = 1,
  kItemFlare = 2,
  kItemJpeg = 3,
  kItemKeyboardReceiver = 4,
  kItemLinkText = 5,
  kItemListBox = 6,
  kItemSave = 7,
  kItemScroll = 8,
  kItemSlider = 9,
  kItemSprite = 10,
  kItemSpw = 11,
  kItemText = 12,
  kItemTga = 13,
  kItemVerticalSlider = 14,
  kItemVideo = 15,
  kItemView = 16,
  kItemWarp = 17,
  kItemZone = 18,
  kItemFixedView = 19,
  kItem3D = 20,
};
constexpr int32_t kItemKindCount = 21;

// "Button" ... "3D"; "Unknown kind" for any other value.
const char* ItemKindName(int32_t kind);

// Registry callbacks of one item class. The loader reads the payload at the file's position
// into a structure it allocates and hands out (also when it then fails); the creator builds the
// live item of a scene from it; free releases a payload the loader made.
using ItemLoaderFn = bool (*)(FileHandle file, void** payload);
using ItemCreatorFn = CItem* (*)(void* payload, CScene* scene);
using ItemFreeFn = void (*)(void* payload, CScene* scene);

struct ItemLoader {
  ItemLoaderFn loader = nullptr;
  ItemCreatorFn creator = nullptr;
  ItemFreeFn free = nullptr;
  int32_t payloadSize = 0;
};

// One item of a scene as read from a level file; the scene owns it.
struct ItemRecord {
  std::string name;
  ItemCreatorFn creator = nullptr;
  void* payload = nullptr;
  int32_t payloadSize = 0;  // byte count of the payload in the file
  std::string loaderClass;
  CItem* item = nullptr;  // the live item while the scene is active
};

// An item record read past without keeping its item, and why.
struct DroppedItemRecord {
  enum Reason : int32_t {
    kNoLoader,     // no loader of its class is registered
    kUnreadable,   // its loader failed
    kPastPayload,  // its loader read beyond the record's payload
  };
  std::string name;
  std::string loaderClass;
  int32_t payloadSize = 0;
  Reason reason = kNoLoader;
  int32_t readBytes = 0;  // kPastPayload: the bytes its loader read
};

class CItem {
 public:
  explicit CItem(ItemKind kind);
  // Runs the base Release, not an override.
  virtual ~CItem();
  CItem(const CItem&) = delete;
  CItem& operator=(const CItem&) = delete;

  // Name, position, size and hit rectangle; the render target becomes the back buffer.
  virtual bool Setup(const char* name, float x, float y, float width, float height);
  // Forgets the update times, position and size; the hit rectangle stays.
  virtual void Release();
  virtual void Draw() {}
  virtual void Update(int32_t ms);
  // Inside the hit rectangle, bounds included, while visible and enabled.
  virtual bool HitTest(float x, float y);
  virtual void PreDraw() {}
  virtual void SetPosition(float x, float y);
  virtual void SetSize(float width, float height);
  virtual float GetX() const { return m_x; }
  virtual float GetY() const { return m_y; }
  virtual float GetWidth() const { return m_width; }
  virtual float GetHeight() const { return m_height; }
  virtual float GetMaxWidth() const { return GetWidth(); }
  virtual float GetMaxHeight() const { return GetHeight(); }
  // Before and after a display reset.
  virtual void ReleaseSurfaces() {}
  virtual void Refresh() {}
  virtual void SetVisible(bool visible) { m_visible = visible; }
  virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
  // Bytes of memory the item holds for what it shows (pictures, sprite data); 0 by default.
  virtual size_t GetMemorySize() const { return 0; }

  // ---- loader registry ----
  // False, logged, when the class name is registered already (names compare exactly).
  static bool AddLoader(const char* className, ItemLoaderFn loader, ItemCreatorFn creator,
                        ItemFreeFn free, int32_t payloadSize);
  // Reads one item record and runs its loader. On failure, resumable tells whether the file
  // stands at the next record (the item is skipped, and dropped says why) or the file cannot be
  // read on.
  static bool Create(FileHandle file, ItemRecord* record, bool* resumable = nullptr,
                     DroppedItemRecord* dropped = nullptr);
  // Frees a payload through its class's free callback.
  static void Destroyer(const char* className, void* payload, CScene* scene);
  static const ItemLoader* FindLoader(std::string_view className);
  static size_t GetLoaderCount();
  // Empties the registry (at program end, and between tests).
  static void ClearLoaders();

  // ---- script events ----
  ScriptHandle SetScriptHandle(ScriptHandle handle) { return m_scriptHandle = handle; }
  ScriptHandle GetScriptHandle() const { return m_scriptHandle; }
  void SetNotify(bool on, void* userData) {
    m_eventsOn = on;
    m_userData = userData;
  }
  // Queues an action notification to the item's script; false while events are off.
  bool SendScriptEvent(const char* event, void* data, int32_t value);

  const std::string& GetName() const { return m_name; }
  ItemKind GetKind() const { return m_kind; }
  bool IsVisible() const { return m_visible; }
  bool IsEnabled() const { return m_enabled; }
  bool IsNotifyOn() const { return m_eventsOn; }
  void* GetUserData() const { return m_userData; }
  int32_t GetLastUpdateTime() const { return m_lastUpdate; }
  int32_t GetElapsed() const { return m_elapsed; }
  float GetLeft() const { return m_left; }
  float GetRight() const { return m_right; }
  float GetTop() const { return m_top; }
  float GetBottom() const { return m_bottom; }
  CImage* GetRenderTarget() const { return m_renderTarget; }
  // Short, long and third description text ids (-1 none), for the script functions.
  int32_t GetDescriptionId(int which) const { return m_descriptionIds[which]; }
  void SetDescriptionId(int which, int32_t id) { m_descriptionIds[which] = id; }

 protected:
  void UpdateRect();

  CImage* m_renderTarget = nullptr;
  int32_t m_lastUpdate = -1;
  int32_t m_elapsed = 0;
  float m_width = 0.0f;
  float m_height = 0.0f;
  float m_x = 0.0f;
  float m_y = 0.0f;
  std::string m_name;
  float m_left = 0.0f;
  float m_right = 0.0f;
  float m_top = 0.0f;
  float m_bottom = 0.0f;
  bool m_visible = true;
  bool m_enabled = true;
  bool m_eventsOn = false;
  ScriptHandle m_scriptHandle = kNoScript;
  void* m_userData = nullptr;
  int32_t m_descriptionIds[3] = {-1, -1, -1};
  ItemKind m_kind;
};

// Abstract base of the two scene backgrounds (panorama and fixed view).
class CSceneItem : public CItem {
 public:
  using CItem::CItem;
  void Release() override = 0;
  void Draw() override = 0;
  void Update(int32_t ms) override = 0;
  bool HitTest(float x, float y) override = 0;
  void Refresh() override = 0;
};

}  // namespace Vorngen
