// The inventory part of a save file's section 7: tabs, the newly obtained row, the hand, the
// serials, tab and objectives, flags, performed rule ids, then the combination manager's block.
#include <array>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/CombiManager.h"
#include "game/Inventory.h"
#include "game/SaveStream.h"
#include "host/Clock.h"
#include "platform/DebugLog.h"
#include "ui/SprItem.h"

namespace {

// Smallest encoded sizes, used to refuse counts that the remaining bytes cannot hold.
constexpr size_t kMinObjectBytes = 4 + 4 + 4;  // name length, age, serial
constexpr size_t kMinTabBytes = 4 + 4;         // index, cell count
// Column, row and the smallest object: 4 + 4 + 12 = 20 bytes, so 100 remaining bytes can hold at
// most 5 cells.
constexpr size_t kMinCellBytes = 4 + 4 + kMinObjectBytes;
constexpr size_t kMinFlagBytes = 4 + 4;  // name length, value
constexpr size_t kMinNameBytes = 4;

// What a section holds, read in full before any of it replaces the state.
struct SavedInventory {
  std::array<InventoryTab, kInventoryTabs> tabs;  // a tab the section does not name is empty
  std::deque<CInventoryObject> caph;
  // Kept apart from the hand's name: the flag tells whether an object record follows in the file,
  // and Apply asks for both the flag and a name.
  bool hasHand = false;
  CInventoryObject hand;
  int32_t combiSerial = -1;
  int32_t decompositionSerial = -1;
  int32_t currentTab = 0;
  int32_t objectiveId = -1;
  int32_t priorityObjectiveId = -1;
  // A list in file order, not a map: Apply runs through it from the front, so a repeated name ends
  // with its last value.
  std::vector<std::pair<std::string, int32_t>> flags;
  std::set<std::string> performedRules;
};

// The upper bound is excluded: with a count of 12, the values 0 to 11 pass and 12 or -1 fail.
bool InRange(int32_t value, int32_t count) { return value >= 0 && value < count; }

// The reader needs the cell count before the cells, so the tab is walked twice. Both walks must
// skip the same cells, those whose object has no name: a tab of 5 entries with 2 unnamed writes a
// count of 3 and then 3 cells. Any difference between the two tests would shift all that follows
// in the file.
bool WriteTab(CSaveOutput& file, int32_t index, const InventoryTab& tab, uint32_t now) {
  int32_t used = 0;
  for (const auto& [cell, object] : tab) used += !object.name.empty();
  if (!WriteSaveInt32(file, index) || !WriteSaveInt32(file, used)) return false;
  for (const auto& [cell, object] : tab)
    if (!object.name.empty() && !(WriteSaveInt32(file, cell.first) &&
                                  WriteSaveInt32(file, cell.second) && object.Write(file, now)))
      return false;
  return true;
}

bool WriteTabs(CSaveOutput& file, const CInventoryState& s, uint32_t now) {
  // Empty tabs are written too, each as its index and a count of 0.
  if (!WriteSaveInt32(file, kInventoryTabs)) return false;
  for (int32_t t = 0; t < kInventoryTabs; ++t)
    if (!WriteTab(file, t, s.tabs[t], now)) return false;
  return true;
}

bool WriteCaph(CSaveOutput& file, const CInventoryState& s, uint32_t now) {
  if (!WriteSaveInt32(file, static_cast<int32_t>(s.caph.size()))) return false;
  for (const CInventoryObject& object : s.caph)
    if (!object.Write(file, now)) return false;
  return true;
}

// Writes 0 alone for an empty hand, else 1, the object and a sprite file name. Without a dragged
// sprite an empty name is still written, because ReadHand expects a name after each hand object.
bool WriteHand(CSaveOutput& file, const CInventoryState& s, uint32_t now) {
  if (s.hand.name.empty()) return WriteSaveInt32(file, 0);
  return WriteSaveInt32(file, 1) && s.hand.Write(file, now) &&
         WriteName(file, s.dragged ? s.dragged->m_fileName : std::string());
}

// Two lists one after the other, each led by its own count. ReadFlagsAndRules must take them in
// the same order.
bool WriteFlagsAndRules(CSaveOutput& file, const CInventoryState& s) {
  if (!WriteSaveInt32(file, static_cast<int32_t>(s.flags.size()))) return false;
  for (const auto& [name, value] : s.flags)
    if (!WriteName(file, name) || !WriteSaveInt32(file, value)) return false;
  if (!WriteSaveInt32(file, static_cast<int32_t>(s.performedRules.size()))) return false;
  for (const std::string& id : s.performedRules)
    if (!WriteName(file, id)) return false;
  return true;
}

// Reads one tab into the staging record. An index, column or row out of range fails the whole load
// instead of being skipped, and the message names the offending values.
bool ReadTab(CSaveInput& file, SavedInventory& saved, uint32_t now) {
  int32_t index;
  size_t count;
  if (!ReadSaveInt32(file, index)) return false;
  if (!InRange(index, kInventoryTabs)) {
    LogMessage("Erreur( LoadInventory ) : onglet invalide (%d) !", index);
    return false;
  }
  if (!ReadInt32Count(file, kMinCellBytes, "LoadInventory : cases", count)) return false;
  InventoryTab tab;
  for (size_t i = 0; i < count; ++i) {
    int32_t column, row;
    CInventoryObject object;
    if (!ReadSaveInt32(file, column) || !ReadSaveInt32(file, row)) return false;
    if (!InRange(column, kInventoryColumns) || !InRange(row, kInventoryRows)) {
      LogMessage("Erreur( LoadInventory ) : case invalide (%d %d) dans l'onglet %d !", column, row,
                 index);
      return false;
    }
    if (!object.Read(file, now)) return false;
    // If the section names the same cell twice, the later object replaces the earlier one.
    tab[{column, row}] = std::move(object);
  }
  // The tab is stored once all its cells are read; a second tab with the same index replaces the
  // first as a whole.
  saved.tabs[index] = std::move(tab);
  return true;
}

bool ReadTabs(CSaveInput& file, SavedInventory& saved, uint32_t now) {
  size_t count;
  if (!ReadInt32Count(file, kMinTabBytes, "LoadInventory : onglets", count)) return false;
  for (size_t i = 0; i < count; ++i)
    if (!ReadTab(file, saved, now)) return false;
  return true;
}

bool ReadCaph(CSaveInput& file, SavedInventory& saved, uint32_t now) {
  size_t count;
  if (!ReadInt32Count(file, kMinObjectBytes, "LoadInventory : objets nouveaux", count))
    return false;
  for (size_t i = 0; i < count; ++i) {
    CInventoryObject object;
    if (!object.Read(file, now)) return false;
    saved.caph.push_back(std::move(object));
  }
  return true;
}

// The sprite file name stored after the hand object is read and not used: the dragged item is
// made from the object's global sprite.
bool ReadHand(CSaveInput& file, SavedInventory& saved, uint32_t now) {
  int32_t flag;
  std::string spriteFile;
  if (!ReadSaveInt32(file, flag)) return false;
  // Any value other than 0 means that an object and a sprite name follow. With 0 nothing more is
  // read here, which matches the single integer that WriteHand leaves for an empty hand.
  saved.hasHand = flag != 0;
  return !saved.hasHand || (saved.hand.Read(file, now) && ReadName(file, spriteFile));
}

bool ReadState(CSaveInput& file, SavedInventory& saved) {
  if (!ReadSaveInt32(file, saved.combiSerial) || !ReadSaveInt32(file, saved.decompositionSerial) ||
      !ReadSaveInt32(file, saved.currentTab) || !ReadSaveInt32(file, saved.objectiveId) ||
      !ReadSaveInt32(file, saved.priorityObjectiveId))
    return false;
  // The current tab must be one of the twelve. The serials and objective ids are taken as read,
  // since -1 is a normal value for them.
  if (!InRange(saved.currentTab, kInventoryTabs)) {
    LogMessage("Erreur( LoadInventory ) : onglet courant invalide (%d) !", saved.currentTab);
    return false;
  }
  return true;
}

bool ReadFlagsAndRules(CSaveInput& file, SavedInventory& saved) {
  size_t count;
  if (!ReadInt32Count(file, kMinFlagBytes, "LoadInventory : drapeaux", count)) return false;
  for (size_t i = 0; i < count; ++i) {
    std::pair<std::string, int32_t> flag;
    if (!ReadName(file, flag.first) || !ReadSaveInt32(file, flag.second)) return false;
    saved.flags.push_back(std::move(flag));
  }
  if (!ReadInt32Count(file, kMinNameBytes, "LoadInventory : combinaisons faites", count))
    return false;
  for (size_t i = 0; i < count; ++i) {
    std::string id;
    if (!ReadName(file, id)) return false;
    saved.performedRules.insert(std::move(id));
  }
  return true;
}

// Moves the staged values into the shared state and leaves the record emptied. It has no way to
// report failure, so all checks on the file's content must be done before it runs.
void Apply(SavedInventory& saved) {
  CInventoryState& s = CInventoryState::Instance();
  s.tabs = std::move(saved.tabs);
  s.caph = std::move(saved.caph);
  if (saved.hasHand && !saved.hand.name.empty()) {
    PutObjectInHand(saved.hand);
    s.restoredDrag = true;
  } else {
    // An object held before the load must not stay in hand when the save has none.
    DiscardHandObject();
  }
  s.currentCombiSerial = saved.combiSerial;
  s.currentDecompositionSerial = saved.decompositionSerial;
  s.currentTab = saved.currentTab;
  s.objectiveId = saved.objectiveId;
  s.priorityObjectiveId = saved.priorityObjectiveId;
  // Flags are set one by one over the present map, so a flag that the save does not name keeps its
  // current value. The performed rules below are replaced as a whole.
  for (auto& [name, value] : saved.flags) s.flags[name] = value;
  s.performedRules = std::move(saved.performedRules);
}

}  // namespace

// The order of the chain is the file format, and LoadInventory reads in the same order. The &&
// stops at the first failed write, so a false result can leave part of the section already in the
// file.
bool SaveInventory(CSaveOutput& file) {
  const CInventoryState& s = CInventoryState::Instance();
  if (!s.combis) {
    LogMessage("Erreur( SaveInventory ) : pas de gestionnaire de combinaisons !");
    return false;
  }
  // One clock reading serves the whole section, so the ages of all objects count back from the
  // same instant.
  const uint32_t now = TimeGetTime();
  if (WriteTabs(file, s, now) && WriteCaph(file, s, now) && WriteHand(file, s, now) &&
      WriteSaveInt32(file, s.currentCombiSerial) &&
      WriteSaveInt32(file, s.currentDecompositionSerial) && WriteSaveInt32(file, s.currentTab) &&
      WriteSaveInt32(file, s.objectiveId) && WriteSaveInt32(file, s.priorityObjectiveId) &&
      WriteFlagsAndRules(file, s) && s.combis->Save(file, now))
    return true;
  LogMessage("Erreur( SaveInventory ) : erreur d'ecriture de l'inventaire !");
  return false;
}

// Reads the section into a local record and touches the shared state at the end. The combination
// manager loads straight into itself, so it must stay the last step that can fail: a failure after
// it would leave new combinations beside the old inventory.
bool LoadInventory(CSaveInput& file) {
  CInventoryState& s = CInventoryState::Instance();
  if (!s.combis) {
    LogMessage("Erreur( LoadInventory ) : pas de gestionnaire de combinaisons !");
    return false;
  }
  // A single reading again, so the objects keep their age differences: two saved at ages 500 and
  // 800 still lie 300 apart.
  const uint32_t now = TimeGetTime();
  SavedInventory saved;
  // The combination block comes last and is itself all or nothing.
  if (!ReadTabs(file, saved, now) || !ReadCaph(file, saved, now) || !ReadHand(file, saved, now) ||
      !ReadState(file, saved) || !ReadFlagsAndRules(file, saved) || !s.combis->Load(file, now)) {
    LogMessage("Erreur( LoadInventory ) : section de l'inventaire illisible !");
    return false;
  }
  Apply(saved);
  return true;
}
