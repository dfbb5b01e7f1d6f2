// The inventory part of a save file's section 7: tabs, the newly obtained row, the hand, the
// serials, tab and objectives, flags, performed rule ids, then the combination manager's block.
// A section is read whole into a staged record before anything changes; applied, it makes the
// hand's dragged item from the sprite file it names.
#include <array>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/save/SaveManager.h"
#include "game/SaveStream.h"
#include "game/inventory/CombiManager.h"
#include "game/inventory/Inventory.h"
#include "host/Clock.h"
#include "platform/DebugLog.h"
#include "ui/Interface.h"
#include "ui/SprItem.h"

namespace Vorngen {

namespace {

// Smallest encoded sizes, used to refuse counts that the remaining bytes cannot hold.
constexpr size_t kMinObjectBytes = 4 + 4 + 4;  // name length, age, serial
constexpr size_t kMinTabBytes = 4 + 4;         // index, cell count
// Twenty bytes, with the shortest possible name. With 100 bytes left, for example, a count above 5
// cannot be true.
constexpr size_t kMinCellBytes = 4 + 4 + kMinObjectBytes;
constexpr size_t kMinFlagBytes = 4 + 4;  // name length, value
constexpr size_t kMinNameBytes = 4;

// What a section replaces, and what a rollback puts back.
struct InventoryContent {
  std::array<InventoryTab, kInventoryTabs> tabs;
  std::deque<CInventoryObject> caph;
  CInventoryObject hand;                       // no name: an empty hand
  std::unique_ptr<CSprItem> dragged;  // null: made from the hand object's global sprite
  int32_t combiSerial = -1;
  int32_t decompositionSerial = -1;
  int32_t currentTab = 0;
  int32_t objectiveId = -1;
  int32_t priorityObjectiveId = -1;
  std::map<std::string, int32_t> flags;
  std::set<std::string> performedRules;
  bool restoredDrag = false;
};

// The upper bound is excluded: a count of 12 accepts 0 to 11. Negative values fail too, so a value
// that passes can index an array of that size.
bool InRange(int32_t value, int32_t count) { return value >= 0 && value < count; }

bool WriteTab(CSaveOutput& file, int32_t index, const InventoryTab& tab, uint32_t now) {
  int32_t used = 0;
  // A key may hold an object with an empty name, so the map's size can exceed the number of
  // occupied cells. This count and the loop below must use the same test, or the reader would take
  // too few or too many cells.
  for (const auto& [cell, object] : tab) used += !object.name.empty();
  if (!WriteSaveInt32(file, index) || !WriteSaveInt32(file, used)) return false;
  for (const auto& [cell, object] : tab)
    if (!object.name.empty() && !(WriteSaveInt32(file, cell.first) &&
                                  WriteSaveInt32(file, cell.second) && object.Write(file, now)))
      return false;
  return true;
}

// Every tab is written, even an empty one, which takes 8 bytes: its index and a zero count.
bool WriteTabs(CSaveOutput& file, const CInventoryState& s, uint32_t now) {
  if (!WriteSaveInt32(file, kInventoryTabs)) return false;
  for (int32_t t = 0; t < kInventoryTabs; ++t)
    if (!WriteTab(file, t, s.tabs[t], now)) return false;
  return true;
}

// Written front to back, newest first; ReadCaph appends in the same order, so the newest object is
// at the front again after a load.
bool WriteCaph(CSaveOutput& file, const CInventoryState& s, uint32_t now) {
  if (!WriteSaveInt32(file, static_cast<int32_t>(s.caph.size()))) return false;
  for (const CInventoryObject& object : s.caph)
    if (!object.Write(file, now)) return false;
  return true;
}

bool WriteHand(CSaveOutput& file, const CInventoryState& s, uint32_t now) {
  if (s.hand.name.empty()) return WriteSaveInt32(file, 0);
  // The sprite name is written even when there is no dragged item, because ReadHand expects it
  // after every object that follows a nonzero flag.
  return WriteSaveInt32(file, 1) && s.hand.Write(file, now) &&
         WriteName(file, s.dragged ? s.dragged->m_fileName : std::string());
}

bool WriteFlagsAndRules(CSaveOutput& file, const CInventoryState& s) {
  if (!WriteSaveInt32(file, static_cast<int32_t>(s.flags.size()))) return false;
  for (const auto& [name, value] : s.flags)
    if (!WriteName(file, name) || !WriteSaveInt32(file, value)) return false;
  if (!WriteSaveInt32(file, static_cast<int32_t>(s.performedRules.size()))) return false;
  for (const std::string& id : s.performedRules)
    if (!WriteName(file, id)) return false;
  return true;
}

bool ReadTab(CSaveInput& file, CSavedInventory& saved, uint32_t now) {
  int32_t index;
  size_t count;
  if (!ReadSaveInt32(file, index)) return false;
  // Checked before the cells are read, since the index later selects an element of the fixed tab
  // array.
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
    // Columns run from 0 to 5 and rows from 0 to 2; one cell outside the grid rejects the whole
    // section rather than being dropped.
    if (!InRange(column, kInventoryColumns) || !InRange(row, kInventoryRows)) {
      LogMessage("Erreur( LoadInventory ) : case invalide (%d %d) dans l'onglet %d !", column, row,
                 index);
      return false;
    }
    if (!object.Read(file, now)) return false;
    // If a cell appears twice in the tab, the later object replaces the earlier one.
    tab[{column, row}] = std::move(object);
  }
  // Replaces the whole tab: when a section names the same index twice, the last one counts and
  // their cells are not merged.
  saved.tabs[index] = std::move(tab);
  return true;
}

// The count need not be twelve, because each tab carries its own index and may come in any order.
bool ReadTabs(CSaveInput& file, CSavedInventory& saved, uint32_t now) {
  size_t count;
  if (!ReadInt32Count(file, kMinTabBytes, "LoadInventory : onglets", count)) return false;
  for (size_t i = 0; i < count; ++i)
    if (!ReadTab(file, saved, now)) return false;
  return true;
}

bool ReadCaph(CSaveInput& file, CSavedInventory& saved, uint32_t now) {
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

bool ReadHand(CSaveInput& file, CSavedInventory& saved, uint32_t now) {
  int32_t flag;
  if (!ReadSaveInt32(file, flag)) return false;
  // A zero flag ends the hand's record with no further bytes. Any other value means that an object
  // and its sprite file follow.
  return flag == 0 || (saved.hand.Read(file, now) && ReadName(file, saved.handSprite));
}

// The five values must be read in the order SaveInventory writes them. The serials and objective
// ids are taken as they are, -1 included; only the tab has a range to respect.
bool ReadState(CSaveInput& file, CSavedInventory& saved) {
  if (!ReadSaveInt32(file, saved.combiSerial) || !ReadSaveInt32(file, saved.decompositionSerial) ||
      !ReadSaveInt32(file, saved.currentTab) || !ReadSaveInt32(file, saved.objectiveId) ||
      !ReadSaveInt32(file, saved.priorityObjectiveId))
    return false;
  if (!InRange(saved.currentTab, kInventoryTabs)) {
    LogMessage("Erreur( LoadInventory ) : onglet courant invalide (%d) !", saved.currentTab);
    return false;
  }
  return true;
}

bool ReadFlagsAndRules(CSaveInput& file, CSavedInventory& saved) {
  size_t count;
  if (!ReadInt32Count(file, kMinFlagBytes, "LoadInventory : drapeaux", count)) return false;
  for (size_t i = 0; i < count; ++i) {
    std::pair<std::string, int32_t> flag;
    if (!ReadName(file, flag.first) || !ReadSaveInt32(file, flag.second)) return false;
    // Kept as a list, so a repeated name stays twice here and is settled when the section applies,
    // where the last value wins.
    saved.flags.push_back(std::move(flag));
  }
  if (!ReadInt32Count(file, kMinNameBytes, "LoadInventory : combinaisons faites", count))
    return false;
  for (size_t i = 0; i < count; ++i) {
    std::string id;
    if (!ReadName(file, id)) return false;
    // A rule id that occurs twice is stored once.
    saved.performedRules.insert(std::move(id));
  }
  return true;
}

// Loads the block into a copy of the live manager; the serial counter keeps its value until the
// section applies.
bool ReadCombis(CSaveInput& file, const CCombiManager& live, CSavedInventory& saved, uint32_t now) {
  const int32_t serial = CCombiManager::PeekObjectSerial();
  saved.combis = std::make_unique<CCombiManager>(live);
  if (!saved.combis->Load(file, now)) return false;
  // The counter is shared by all managers, so the loaded value is noted before the old one
  // returns. If it was 40 and the block holds 75, objectSerial becomes 75 and the running game
  // goes on from 40.
  saved.objectSerial = CCombiManager::PeekObjectSerial();
  CCombiManager::SetObjectSerial(serial);
  return true;
}

// Takes the content out of the state; the HUD lets go of the dragged item.
InventoryContent TakeContent() {
  CInventoryState& s = CInventoryState::Instance();
  InventoryContent c;
  c.tabs = std::exchange(s.tabs, {});
  c.caph = std::exchange(s.caph, {});
  // Must come before the item is moved out, since the test needs s.dragged to be set. The item may
  // later be deleted along with the staged record, so the HUD must not go on using it.
  if (CInterface* hud = s.hud.Get(); hud && s.dragged) hud->SetDragged(nullptr);
  c.hand = std::exchange(s.hand, CInventoryObject());
  // Moving the pointer leaves null behind, which matches the hand emptied just above: no object,
  // no dragged item.
  c.dragged = std::move(s.dragged);
  c.combiSerial = s.currentCombiSerial;
  c.decompositionSerial = s.currentDecompositionSerial;
  c.currentTab = s.currentTab;
  c.objectiveId = s.objectiveId;
  c.priorityObjectiveId = s.priorityObjectiveId;
  // Copied, unlike the containers above, so the state keeps its flags until PutContent replaces
  // them.
  c.flags = s.flags;
  c.performedRules = std::exchange(s.performedRules, {});
  c.restoredDrag = s.restoredDrag;
  return c;
}

// Empties the content it is given, so each one can be put only once.
void PutContent(InventoryContent& c) {
  CInventoryState& s = CInventoryState::Instance();
  s.tabs = std::move(c.tabs);
  s.caph = std::move(c.caph);
  // The hand goes through PutObjectInHand rather than a plain assignment, so that the object, its
  // dragged item and the HUD change together. With an empty hand there is no item, and the second
  // call clears the hand.
  if (c.dragged)
    PutObjectInHand(c.hand, std::move(c.dragged));
  else
    PutObjectInHand(c.hand);
  s.currentCombiSerial = c.combiSerial;
  s.currentDecompositionSerial = c.decompositionSerial;
  s.currentTab = c.currentTab;
  s.objectiveId = c.objectiveId;
  s.priorityObjectiveId = c.priorityObjectiveId;
  s.flags = std::move(c.flags);
  s.performedRules = std::move(c.performedRules);
  s.restoredDrag = c.restoredDrag;
}

// The hand's dragged item, made from the sprite file the save names for an 800 x 600 design,
// still; null, logged, when that file gives no sprite: the hand then shows its global sprite.
std::unique_ptr<CSprItem> SavedHandItem(const CSavedInventory& saved) {
  // An empty hand needs no sprite, so this null is not logged as an error.
  if (saved.hand.name.empty()) return nullptr;
  auto item = std::make_unique<CSprItem>();
  if (item->Create(saved.hand.name.c_str(), saved.handSprite.c_str(), -1, 0.0f, 0.0f, 800, 600,
                   false, false))
    return item;
  LogMessage("Erreur( LoadInventory ) : sprite '%s' de l'objet en main '%s' illisible !",
             saved.handSprite.c_str(), saved.hand.name.c_str());
  return nullptr;
}

// Applies a section read whole to the inventory and to the combination manager it was read
// against; the rollback puts both back, the dragged item and the serial counter included.
class CStagedInventory : public CStagedRecord {
 public:
  // Keeps a reference to the live manager, which must therefore outlive the record.
  CStagedInventory(CSavedInventory saved, CCombiManager& live)
      : m_saved(std::move(saved)), m_live(live) {}

  // Compares addresses: if the inventory has been given another manager, or none, since the
  // section was read, applying would change one that is no longer in use.
  bool Validate() override { return CInventoryState::Instance().combis == &m_live; }

  bool Apply() override {
    // A second call fails until Rollback, because it would overwrite m_previous with the loaded
    // content and lose the original.
    if (m_applied || !Validate()) return false;
    m_previous = TakeContent();
    InventoryContent next;
    // The parsed content is copied rather than moved, so the record can be applied again after a
    // rollback.
    next.tabs = m_saved.tabs;
    next.caph = m_saved.caph;
    next.hand = m_saved.hand;
    next.dragged = SavedHandItem(m_saved);
    next.combiSerial = m_saved.combiSerial;
    next.decompositionSerial = m_saved.decompositionSerial;
    next.currentTab = m_saved.currentTab;
    next.objectiveId = m_saved.objectiveId;
    next.priorityObjectiveId = m_saved.priorityObjectiveId;
    // Flags are merged, unlike the rest. With a=1 and b=2 in the inventory and b=5 and c=3 in the
    // section, the result is a=1, b=5, c=3.
    next.flags = m_previous.flags;
    for (const auto& [name, value] : m_saved.flags) next.flags[name] = value;
    next.performedRules = m_saved.performedRules;
    // Stays set if an earlier load's hand object was still waiting for the workshop, even when
    // this section has an empty hand.
    next.restoredDrag = !next.hand.name.empty() || m_previous.restoredDrag;
    PutContent(next);
    // Swapping contents leaves the live manager at its address, so pointers to it stay valid. The
    // former content stays in m_saved.combis for the rollback.
    std::swap(m_live, *m_saved.combis);
    // Read before the next line overwrites it, for Rollback to restore.
    m_previousSerial = CCombiManager::PeekObjectSerial();
    CCombiManager::SetObjectSerial(m_saved.objectSerial);
    m_applied = true;
    return true;
  }

  void Rollback() override {
    if (!m_applied) return;
    // Hands back the original dragged item itself, not a new one made from a sprite file.
    PutContent(m_previous);
    // The same swap again reverses the one in Apply and returns the loaded manager to m_saved,
    // ready for another Apply.
    std::swap(m_live, *m_saved.combis);
    CCombiManager::SetObjectSerial(m_previousSerial);
    m_applied = false;
  }

 private:
  CSavedInventory m_saved;
  CCombiManager& m_live;
  InventoryContent m_previous;
  int32_t m_previousSerial = 0;
  bool m_applied = false;
};

}  // namespace

bool SaveInventory(CSaveOutput& file) {
  const CInventoryState& s = CInventoryState::Instance();
  // Tested before the first write, so a refused save adds nothing to the file.
  if (!s.combis) {
    LogMessage("Erreur( SaveInventory ) : pas de gestionnaire de combinaisons !");
    return false;
  }
  // One clock reading serves every record, so all ages are measured from the same moment.
  const uint32_t now = TimeGetTime();
  // This chain is the section's layout. ReadSavedInventory must read the parts in the same order,
  // so a change here needs the same change there.
  if (WriteTabs(file, s, now) && WriteCaph(file, s, now) && WriteHand(file, s, now) &&
      WriteSaveInt32(file, s.currentCombiSerial) &&
      WriteSaveInt32(file, s.currentDecompositionSerial) && WriteSaveInt32(file, s.currentTab) &&
      WriteSaveInt32(file, s.objectiveId) && WriteSaveInt32(file, s.priorityObjectiveId) &&
      WriteFlagsAndRules(file, s) && s.combis->Save(file, now))
    return true;
  LogMessage("Erreur( SaveInventory ) : erreur d'ecriture de l'inventaire !");
  return false;
}

// Defaulted here, not in the header, because unique_ptr needs the full CCombiManager type to
// delete it and the header only declares its name.
CSavedInventory::CSavedInventory() = default;
CSavedInventory::~CSavedInventory() = default;
CSavedInventory::CSavedInventory(CSavedInventory&&) noexcept = default;
CSavedInventory& CSavedInventory::operator=(CSavedInventory&&) noexcept = default;

bool ReadSavedInventory(CSaveInput& file, const CCombiManager& combis, uint32_t now,
                        CSavedInventory& saved) {
  // Parsed into a local, so the caller's record keeps its content if any part fails.
  CSavedInventory read;
  if (!ReadTabs(file, read, now) || !ReadCaph(file, read, now) || !ReadHand(file, read, now) ||
      !ReadState(file, read) || !ReadFlagsAndRules(file, read) ||
      !ReadCombis(file, combis, read, now)) {
    LogMessage("Erreur( LoadInventory ) : section de l'inventaire illisible !");
    return false;
  }
  saved = std::move(read);
  return true;
}

std::unique_ptr<CStagedRecord> ReadInventorySection(CSaveInput& file) {
  CInventoryState& s = CInventoryState::Instance();
  if (!s.combis) {
    LogMessage("Erreur( LoadInventory ) : pas de gestionnaire de combinaisons !");
    return nullptr;
  }
  CSavedInventory saved;
  if (!ReadSavedInventory(file, *s.combis, TimeGetTime(), saved)) return nullptr;
  return std::make_unique<CStagedInventory>(std::move(saved), *s.combis);
}

bool LoadInventory(CSaveInput& file) {
  std::unique_ptr<CStagedRecord> staged = ReadInventorySection(file);
  // The record is destroyed on return, and the previous content and dragged item go with it. A
  // caller that may need to roll back must use ReadInventorySection and keep the record.
  return staged && staged->Apply();
}

}  // namespace Vorngen
