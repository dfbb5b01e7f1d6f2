// Scene: one place of a decor. It owns the item records read from the level file, creates the
// live items when it is activated and deletes them when it is deactivated, files them by kind,
// updates and draws them in a fixed order, runs its script and its ambience, and turns the
// panorama to its views.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ScriptedObject.h"
#include "core/files/FileManager.h"
#include "items/Item.h"
#include "render3d/Camera.h"
#include "render3d/Frame.h"
#include "world/PayloadStore.h"
#include "world/SceneAmbience.h"

namespace Vorngen {

class CDecor;
class CSoundManagerEx;
class CSpwItem;
class CViewItem;
struct SpwAnimation;

// Which behaviour a scene's drawing and camera operations have, chosen by its kind.
enum class SceneTable { Base, Sprite, Panorama };

class CScene : public CScriptedObject {
 public:
  CScene();
  // Releases the scene (script, items, records).
  ~CScene() override;

  // ---- scripted-object operations ----
  bool Update(int ms) override;
  void Draw() override;
  // Destroys the script, deletes the items and frees the item records.
  void Release() override;
  void Refresh() override;
  void Rebuild() override {}
  bool PlayAnimSpriteNoTimeReset(const char* sprite, const char* animation, int start) override;
  bool PlayAnimSprite(const char* sprite, const char* animation, int start) override;
  int StopAnimSprite(const char* sprite) override;
  bool PauseAnimSprite(const char* sprite, bool pause) override;

  // ---- scene operations ----
  virtual bool Create(CDecor* decor, const char* name, const char* scriptFile, float volume);
  virtual void Activate();
  // Nothing for a scene that is not active.
  virtual void UnActivate();
  virtual bool View(const char* view, bool smooth);
  virtual CFrame* GetCameraFrame();
  // False while the panorama turns smoothly to a view.
  virtual bool IsViewReached();
  virtual void SetCamera(const CQuaternion& orientation, const C3DVector& position, float fov);
  virtual void GetCameraPosition(C3DVector& position);
  virtual float GetFov();
  virtual void GetCameraOrientation(CQuaternion& orientation);
  void GetCamera(CQuaternion& orientation, C3DVector& position, float& fov);

  // An empty record held by the scene, to be read in place and kept with AddItem; the same one
  // is given again until it is kept. Records come in blocks of up to `expected` records (at
  // most kRecordBlock), so that a scene's records take few allocations.
  ItemRecord* RecordSlot(size_t expected) {
    return m_recordRoom != 0 ? m_nextRecord : NewRecordBlock(expected);
  }
  // Where the loaders place the payloads of the scene's records while it is open.
  CPayloadStore& Payloads() { return m_payloads; }
  // Keeps the record last given by RecordSlot; false, logged, for any other.
  bool AddItem(ItemRecord* record) {
    if (!record || record != m_nextRecord || m_recordRoom == 0) return RefuseItem();
    m_records.push_back(record);
    ++m_nextRecord;
    --m_recordRoom;
    return true;
  }
  // Room for that many more records, so that adding them does not grow the list step by step.
  void ReserveItems(size_t count) { m_records.reserve(m_records.size() + count); }
  // The item records the level file held that the reading dropped, in file order.
  void AddDroppedItem(DroppedItemRecord dropped) { m_dropped.push_back(std::move(dropped)); }
  const std::vector<DroppedItemRecord>& GetDroppedItems() const { return m_dropped; }
  // By exact name: the animated sprites, then the background, then the other items.
  virtual CItem* FindItem(const char* name);
  CItem* GetBackgroundItem() const { return m_background; }
  void SetBackgroundItem(CItem* item) { m_background = item; }
  // Feeds the game time to the scene's sound manager and ambience.
  void UpdateSounds();
  // Creates the items of the records not yet created and deletes those of ignored names.
  void CreateItems();

  // ---- sprites by key (exact, or its first part only) ----
  const SpwAnimation* FindSpriteAnim(const char* key, const char* animation);
  C3DVector GetSpritePosition(const char* key, bool firstPart = false);
  CFrame GetSpriteFrame(const char* key, bool firstPart = false);
  void SetSpriteFrame(const char* key, const CFrame& frame, bool firstPart = false);

  void SetTable(SceneTable table) { m_table = table; }
  SceneTable GetTable() const { return m_table; }
  void SetKind(int32_t kind) { m_kind = kind; }
  int32_t GetKind() const { return m_kind; }
  const std::string& GetName() const { return m_typeName; }
  bool IsActive() const { return m_active; }
  CDecor* GetDecor() const { return m_decor; }
  CSoundManagerEx* GetSoundManager() const { return m_soundManager; }
  CSceneAmbience& GetAmbience() { return m_ambience; }
  std::map<std::string, std::string>& SceneSoundNames() { return m_sceneSoundNames; }
  const std::vector<ItemRecord*>& GetRecords() const { return m_records; }
  const std::vector<CSpwItem*>& GetSprites() const { return m_sprites; }
  const std::vector<CItem*>& GetItems() const { return m_items; }
  const std::map<std::string, CViewItem*>& GetViews() const { return m_views; }
  int32_t GetLastUpdateTime() const { return m_lastUpdate; }
  // Bytes held by the created items: the animated sprites' files, and everything else the
  // scene shows (its background's pictures and the like).
  size_t GetItemMemory() const { return m_itemMemory; }
  size_t GetSpriteMemory() const { return m_spriteMemory; }

 protected:
  ItemRecord* NewRecordBlock(size_t expected);
  bool RefuseItem();
  void ReleaseItems();
  void DeleteItem(ItemRecord& record);
  void CountMemory();
  void FileItem(const ItemRecord& record);
  void SortSprites(CFrame& reference);
  CSpwItem* FindSprite(const char* name) const;
  CSpwItem* FindSpriteByKey(const char* key, bool firstPart) const;
  void DrawPanorama();
  void DrawSprites();
  void FollowFocusReset();
  bool HasPanoramaBackground() const;

  static constexpr size_t kRecordBlock = 128;
  std::vector<std::unique_ptr<ItemRecord[]>> m_recordBlocks;
  ItemRecord* m_nextRecord = nullptr;  // the slot RecordSlot gives, in the last block
  size_t m_recordRoom = 0;             // the slots left in the last block, m_nextRecord's on
  CPayloadStore m_payloads;            // the records' payloads, given back by Release
  std::vector<ItemRecord*> m_records;  // the kept records, in file order
  std::vector<DroppedItemRecord> m_dropped;
  std::vector<CSpwItem*> m_sprites;
  std::vector<CItem*> m_items;
  std::map<std::string, CViewItem*> m_views;
  std::map<std::string, std::string> m_sceneSoundNames;
  int32_t m_kind = 0;
  CDecor* m_decor = nullptr;
  CItem* m_background = nullptr;
  CCamera* m_decorCamera = nullptr;
  bool m_decorCameraLooked = false;
  int32_t m_lastUpdate = -1;
  bool m_active = false;
  CSceneAmbience m_ambience;
  CSoundManagerEx* m_soundManager = nullptr;  // the decor's, while active
  size_t m_itemMemory = 0;
  size_t m_spriteMemory = 0;
  SceneTable m_table = SceneTable::Base;
  std::vector<std::pair<float, CSpwItem*>> m_sortKeys;  // reused by every sort
};

class CSceneLoader {
 public:
  // Reads one scene record. On success the caller owns the scene; on failure it is null.
  static bool Create(FileHandle file, std::string& name, CScene*& scene, CDecor* decor);
};

}  // namespace Vorngen
