// The player's inventory: twelve tabs of 6 x 3 cells, the row of newly obtained objects, the
// object in hand and its dragged sprite, named flags, performed rule ids and objectives. One
// program-wide state shared by the in-game interface, the workshop and the game's saves.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/inventory/InventoryObject.h"
#include "script/LiveObjects.h"

namespace Vorngen {
class CCombiManager;
class CInterface;
class CItem;
class CSaveInput;
class CSaveOutput;
class CSprItem;
class CStagedRecord;
class CStringManager;

constexpr int kInventoryTabs = 12;
constexpr int kInventoryColumns = 6;
constexpr int kInventoryRows = 3;
constexpr int kWorkshopPaneCells = 5;
constexpr int kWorkshopPunctuationCells = 4;
constexpr int kWorkshopCaphCells = 4;

// (column, row): ordered column first, as the cells are visited.
using InventoryCell = std::pair<int32_t, int32_t>;
// A missing key and an object with an empty name are both an empty cell.
using InventoryTab = std::map<InventoryCell, CInventoryObject>;

// The single inventory. The free functions below keep its invariants: the hand holds an object
// exactly when the dragged item exists, and a copy lies in one place only.
struct CInventoryState {
  static CInventoryState& Instance();

  std::array<InventoryTab, kInventoryTabs> tabs;
  int32_t currentTab = 0;
  std::deque<CInventoryObject> caph;  // front: the newest
  CInventoryObject hand;
  std::unique_ptr<CSprItem> dragged;  // the sprite of the hand object
  std::string entryHandName;                   // the hand's name when the workshop opened
  std::map<std::string, int32_t> flags;        // byte-wise name order
  std::set<std::string> performedRules;
  int32_t currentCombiSerial = -1;
  int32_t currentDecompositionSerial = -1;
  int32_t objectiveId = -1;
  int32_t priorityObjectiveId = -1;
  bool restoredDrag = false;  // a load put an object in hand: the workshop re-attaches it

  CLiveRef<CInterface, LiveObjectKind::Interface> hud;
  CStringManager* strings = nullptr;
  CCombiManager* combis = nullptr;  // the HUD's; null while there is none

  // The workshop's cells, filled by the workshop while it is open.
  std::map<InventoryCell, CLiveCell> gridCells;
  std::array<CLiveCell, kWorkshopPaneCells> paneCells;
  std::array<CLiveCell, kWorkshopPunctuationCells> punctuationCells;
  std::array<CLiveCell, kWorkshopCaphCells> caphCells;
  std::string infoText;
  // What the workshop does when aging renews the hand object (its text scroll restarts) and
  // when it makes the hand object vanish (default cursor, blank HUD text).
  std::function<void(CInterface& workshop)> onHandRenewed;
  std::function<void(CInterface& workshop)> onHandVanished;

 private:
  CInventoryState() = default;
};

// Caches the core's string manager and main interface, and empties the inventory (objectives
// are kept); a dragged item left over is deleted.
void InitInventory();
// The combination manager whose placed operands count as held and which saves with the
// inventory; null for none.
void SetInventoryCombiManager(CCombiManager* manager);
// Drops the dragged item and the core's carried cursor item; the hand empties.
void ReleaseInventoryDrag();
// The object becomes the hand object; its dragged item, a copy of the object's global sprite (an
// empty sprite item, logged, without one), replaces the previous one at the HUD. An object
// without a name empties the hand.
void PutObjectInHand(const CInventoryObject& object);
// The same with the dragged item given.
void PutObjectInHand(const CInventoryObject& object, std::unique_ptr<CSprItem> dragged);
// Deletes the core's carried cursor item, when there is one.
void DropCarriedItem();
// Puts the hand object back at the front of the newly obtained row.
void UndoInventoryDrag();
// The object in hand is gone.
void DiscardHandObject();

// Names compare exactly; an empty name is never owned.
bool IsObjectOwned(const std::string& name, bool includePlacedOperands);
int CountOwnedObjects(const std::string& name);
// Pushes a newly obtained copy (serial -1 for none) and returns the global item of that name.
CItem* AddObjectToCaph(const std::string& name, int32_t serial);
CInventoryObject TakeFirstCaphObject();

int32_t GetInventoryFlag(const std::string& name);
void SetInventoryFlag(const std::string& name, int32_t value);
// v >= 0 sets the objective; -v clears it only when it is v.
void SetObjectiveId(int32_t id);
void SetPriorityObjectiveId(int32_t id);
int32_t GetObjectiveId();
int32_t GetPriorityObjectiveId();
// The text ids of the object's entry in the HUD's object list; -1 without one.
int32_t GetObjectNameTextId(const std::string& object);
int32_t GetObjectDescTextId(const std::string& object);

// Timed transformations of held objects; `workshop` is the workshop's interface when its cells
// must follow, else null.
void AgeInventoryObjects(uint32_t elapsedMs, CInterface* workshop);
// Every held copy of `name` older than `limitMs` becomes a new copy of `replacement` (an empty
// replacement removes it); 1 when any copy was old enough.
int ReplaceAgedObjects(const std::string& name, const std::string& replacement, uint32_t limitMs,
                       CInterface* workshop);

// The inventory part of a save file's section 7, as a save holds it.
struct CSavedInventory {
  CSavedInventory();
  ~CSavedInventory();
  CSavedInventory(CSavedInventory&&) noexcept;
  CSavedInventory& operator=(CSavedInventory&&) noexcept;

  std::array<InventoryTab, kInventoryTabs> tabs;  // a tab the section does not name is empty
  std::deque<CInventoryObject> caph;
  CInventoryObject hand;   // no name: an empty hand
  std::string handSprite;  // the sprite file of the hand's dragged item
  int32_t combiSerial = -1;
  int32_t decompositionSerial = -1;
  int32_t currentTab = 0;
  int32_t objectiveId = -1;
  int32_t priorityObjectiveId = -1;
  std::vector<std::pair<std::string, int32_t>> flags;  // in file order
  std::set<std::string> performedRules;
  std::unique_ptr<CCombiManager> combis;  // the manager read against, with the block loaded
  int32_t objectSerial = 0;               // the serial counter the block holds
};

// The section, the combination manager's block last. Save fails on the first failed write.
// ReadSavedInventory parses a section whole against a copy of `combis`, the stored ages counted
// back from `now`, and changes nothing (the serial counter included): false, logged, for a short
// or damaged section. ReadInventorySection parses against the inventory's manager at the clock's
// time: null for a short or damaged section; its record applies the section to the inventory and
// to that manager, and its rollback puts both back. Load reads and applies at once.
bool SaveInventory(CSaveOutput& file);
bool ReadSavedInventory(CSaveInput& file, const CCombiManager& combis, uint32_t now,
                        CSavedInventory& saved);
std::unique_ptr<CStagedRecord> ReadInventorySection(CSaveInput& file);
bool LoadInventory(CSaveInput& file);

}  // namespace Vorngen
