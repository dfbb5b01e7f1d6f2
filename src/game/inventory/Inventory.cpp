// The inventory state: the hand and its dragged sprite, ownership and counts, the newly obtained
// row and its arrival effects, flags, objectives, object texts and the aging of held objects.
#include "game/inventory/Inventory.h"

#include <string>

#include "engine/Core.h"
#include "game/InterfaceEvents.h"
#include "game/inventory/CombiManager.h"
#include "host/Clock.h"
#include "platform/DebugLog.h"
#include "ui/Interface.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"

namespace Vorngen {

namespace {

CInventoryState& State() { return CInventoryState::Instance(); }

// The global sprite of that name, or null when there is none (or it is no sprite item).
CSprItem* GlobalSprite(const std::string& name) {
  // There may be no core yet; and dynamic_cast turns both a missing item and an item of another
  // type into null.
  CCore* core = CCore::PeekInstance();
  return core ? dynamic_cast<CSprItem*>(core->FindItem(name.c_str())) : nullptr;
}

// Calls fn(object) for every operand placed in a pending combination, read without moving the
// combinations' element cursors.
template <class Fn>
void ForEachPlacedOperand(Fn fn) {
  // Without a manager there are no placed operands, so the count simply leaves them out.
  CCombiManager* combis = State().combis;
  if (!combis) return;
  // A serial of -1 ends the walk. fn must not add or remove combinations, since the next serial is
  // looked up from the current one.
  for (int32_t serial = combis->GetFirstCombiSerial(); serial != -1;
       serial = combis->GetNextCombiSerial(serial)) {
    const CCombiInstance* pending = combis->GetCombiInstance(serial);
    if (!pending) continue;
    for (const CCombiElement& operand : pending->combi.operands)
      if (operand.state == kCombiStatePlaced) fn(operand.object);
  }
}

// Adds up the hand, the newly obtained row, all tabs and, on request, operands placed in the
// workshop. With one copy in hand, two in the row and one placed, the result is 4, or 3 without
// placed operands.
int CountCopies(const std::string& name, bool includePlacedOperands) {
  // Keeps a nameless entry, such as the object of an empty hand, from counting as owned.
  if (name.empty()) return 0;
  const CInventoryState& s = State();
  int count = s.hand.name == name ? 1 : 0;
  for (const CInventoryObject& object : s.caph) count += object.name == name;
  for (const InventoryTab& tab : s.tabs)
    for (const auto& [cell, object] : tab) count += object.name == name;
  if (includePlacedOperands)
    ForEachPlacedOperand([&](const CInventoryObject& object) { count += object.name == name; });
  return count;
}

// A value of zero or more sets the objective. A negative one clears it only if it is the current
// one: with objective 12, -12 gives -1, while -7 changes nothing. The comparison is made in 64
// bits because the smallest 32-bit value has no positive counterpart.
void ApplyObjectiveRule(int32_t& objective, int32_t id) {
  if (id >= 0)
    objective = id;
  else if (objective == -static_cast<int64_t>(id))
    objective = -1;
}

// The journal entries of the paintings: the sprite, then its texts.
struct PaintingNews {
  const char* object;
  const char* sprite;
  const char* texts[4];  // null after the last
};

// One entry for each member of the @Tableaux class, with the same object names. Unused text slots
// are null, and only TableauLumen fills all four. The ids are strings because they are sent as
// command arguments.
constexpr PaintingNews kPaintings[] = {
    {"TableauTunnel", "spr\\I_Journal_TableauTunnel.spr", {"2991", "2992", "2993"}},
    {"TableauHorizon", "spr\\I_Journal_TableauHorizon.spr", {"2979", "2980", "2981"}},
    {"TableauAppel", "spr\\I_Journal_TableauAppel.spr", {"2982", "2983", "2984"}},
    {"TableauVue", "spr\\I_Journal_TableauVue.spr", {"2985", "2986", "2987"}},
    {"TableauNiche", "spr\\I_Journal_TableauNiche.spr", {"2988", "2989", "2990"}},
    {"TableauQuotidien", "spr\\I_Journal_TableauQuotidien.spr", {"2994", "2995", "2996"}},
    {"TableauLumen", "spr\\I_Journal_TableauLumen.spr", {"2997", "2998", "2999", "3000"}},
    {"TableauSouvenir", "spr\\I_Journal_TableauSouvenir.spr", {"3002", "3003", "3004"}},
};

void SendGameCommand(const char* command, const char* argument) {
  if (CCore* core = CCore::PeekInstance()) core->OnCommand(command, argument);
}

// Reached only through AddObjectToCaph, so an object that merely returns to the row from the hand
// does not announce its painting again.
void ApplyArrivalEffects(const std::string& name) {
  // Records that salt was once obtained. Using up the salt does not clear the flag.
  if (name == "ChlorureDeSodium") SetInventoryFlag("ChlorureDeSodiumAlreadyOwned", 1);
  for (const PaintingNews& painting : kPaintings) {
    if (name != painting.object) continue;
    // The sprite is sent before its texts, in the order in which the journal commands are issued
    // for each entry.
    SendGameCommand("AddNewsSpr", painting.sprite);
    for (const char* text : painting.texts)
      if (text) SendGameCommand("AddNewsText", text);
  }
}

// A copy of the object's global sprite named after it; an empty sprite item when there is none.
std::unique_ptr<CSprItem> NewHandItem(const std::string& name) {
  // Never returns null, since PutObjectInHand treats a missing sprite as an empty hand and the
  // object would be lost.
  if (CSprItem* global = GlobalSprite(name)) {
    std::unique_ptr<CSprItem> copy(global->Duplicate(name.c_str(), global->GetX(), global->GetY()));
    if (copy) return copy;
  } else {
    LogMessage("Erreur( PutObjectInHand ) : pas de sprite global pour l'objet en main '%s' !",
               name.c_str());
  }
  auto empty = std::make_unique<CSprItem>();
  empty->Setup(name.c_str(), 0.0f, 0.0f, 0.0f, 0.0f);
  return empty;
}

// ---- aging ----

void Renew(CInventoryObject& object, const std::string& replacement, uint32_t now) {
  object.name = replacement;
  // The replacement starts its own life here: it gets a fresh age and, below, a new serial, and
  // nothing but the place is inherited from the old object.
  object.time = now;
  object.serial = CCombiManager::NewObjectSerial();
}

// A workshop cell shows the object: its name, a copy of the object's global sprite (none when
// it has no global item) and its name text as hint.
void ShowObjectInCell(CLayoutCell& cell, const std::string& cellName, const std::string& object,
                      CInterface& workshop) {
  cell.DeleteItem();
  cell.m_name = cellName;
  if (CSprItem* global = GlobalSprite(object)) {
    CSprItem* copy = global->Duplicate(cellName.c_str(), global->GetX(), global->GetY());
    if (copy) {
      // The copy takes the workshop's script handle and reports to the workshop, so it belongs to
      // the screen that shows it and not to the global item.
      copy->SetScriptHandle(workshop.GetScriptHandle());
      copy->SetNotify(true, &workshop);
    }
    cell.SetItem(copy);
  }
  cell.SetHintId(GetObjectNameTextId(object));
}

void ShowEmptyCell(CLayoutCell& cell, const std::string& cellName, int hintId) {
  cell.DeleteItem();
  cell.m_name = cellName;
  cell.SetHintId(hintId);
}

constexpr int kEmptyGridHint = 75;
constexpr int kEmptyCaphHint = 73;

// Keeps the open workshop in step with the stored tabs. Without a workshop, or for a tab that is
// not displayed, only the stored data changes. A null object shows the cell as empty.
void FollowGridCell(CInterface* workshop, int tab, const InventoryCell& place,
                    const CInventoryObject* object) {
  CInventoryState& s = State();
  if (!workshop || tab != s.currentTab) return;
  auto found = s.gridCells.find(place);
  CLayoutCell* cell = found == s.gridCells.end() ? nullptr : found->second.Get();
  if (!cell) return;
  // The place goes into the cell name: for Champignon at {2, 4} it becomes "objinv(Champignon 2
  // 4)", and "voidinv(2 4)" once emptied.
  const std::string where = std::to_string(place.first) + " " + std::to_string(place.second);
  if (object)
    ShowObjectInCell(*cell, "objinv(" + object->name + " " + where + ")", object->name, *workshop);
  else
    ShowEmptyCell(*cell, "voidinv(" + where + ")", kEmptyGridHint);
}

void FollowCaphCell(CInterface* workshop, size_t k, const CInventoryObject* object) {
  // The row can hold more objects than the workshop has cells for; those beyond the last cell are
  // not drawn.
  if (!workshop || k >= kWorkshopCaphCells) return;
  CLayoutCell* cell = State().caphCells[k].Get();
  if (!cell) return;
  if (object)
    ShowObjectInCell(*cell, "objcaph(" + object->name + " " + std::to_string(k) + ")", object->name,
                     *workshop);
  else
    ShowEmptyCell(*cell, "voidcaph(" + std::to_string(k) + ")", kEmptyCaphHint);
}

// The carried cursor item becomes a still copy of the new dragged item, 50 x 50 design pixels
// (of 1024 x 768) off the mouse, drawn under the cursor.
void CarryDraggedCopy(CCore& core) {
  CSprItem* dragged = State().dragged.get();
  // Does nothing unless an item is already being carried, so an aging hand object never starts a
  // drag.
  if (!core.GetCarriedItem() || !dragged) return;
  DropCarriedItem();
  CSprItem* link = dragged->Duplicate("MouseLink", dragged->GetX(), dragged->GetY());
  if (!link) return;
  link->m_curFrame = 0;
  link->m_animated = false;
  core.SetCursorItem(link, 0.048828125f, 0.0651041641831398f);
  core.SetCursorAboveCarried(true);
}

bool AgeHand(const std::string& name, const std::string& replacement, uint32_t limitMs,
             uint32_t now, CInterface* workshop) {
  CInventoryState& s = State();
  // Unsigned subtraction stays right when the clock wraps: from 4294967000 to 8000 it gives 8296,
  // which is past a limit of 8000. The test is strict, so an age equal to the limit does not count
  // yet.
  if (s.hand.name != name || !(limitMs < now - s.hand.time)) return false;
  if (replacement.empty()) {
    // Called before the discard, while the hand still holds the vanishing object; the renewal hook
    // further down runs after the exchange and finds the new one.
    if (workshop && s.onHandVanished) s.onHandVanished(*workshop);
    DiscardHandObject();
    return true;
  }
  CInventoryObject renewed = s.hand;
  Renew(renewed, replacement, now);
  PutObjectInHand(renewed);
  if (workshop && s.onHandRenewed) s.onHandRenewed(*workshop);
  if (CCore* core = CCore::PeekInstance()) CarryDraggedCopy(*core);
  return true;
}

}  // namespace

CInventoryState& CInventoryState::Instance() {
  // Never destroyed: its items must not outlive the registries they leave.
  static CInventoryState* const state = new CInventoryState();
  return *state;
}

// ---- the hand ----

void PutObjectInHand(const CInventoryObject& object) {
  if (object.name.empty()) return DiscardHandObject();
  PutObjectInHand(object, NewHandItem(object.name));
}

// Takes ownership of the sprite. The hand object and its sprite are set and cleared together,
// which lets DiscardHandObject test the sprite alone.
void PutObjectInHand(const CInventoryObject& object, std::unique_ptr<CSprItem> dragged) {
  if (object.name.empty() || !dragged) return DiscardHandObject();
  CInventoryState& s = State();
  CInterface* hud = s.hud.Get();
  // The HUD holds a bare pointer, so it must let go of the old sprite before the assignment below
  // destroys it.
  if (s.dragged && hud) hud->SetDragged(nullptr);
  s.dragged = std::move(dragged);
  s.hand = object;
  if (hud) hud->SetDragged(s.dragged.get());
}

void DropCarriedItem() {
  CCore* core = CCore::PeekInstance();
  CItem* carried = core ? core->GetCarriedItem() : nullptr;
  if (!carried) return;
  // Detached from the core first, so that the cursor does not keep a pointer to a deleted item.
  core->ClearCursorItem();
  delete carried;
}

// Returns the inventory to an empty start and fetches the string manager and HUD again from the
// core. The combination manager is left as SetInventoryCombiManager last set it.
void InitInventory() {
  CInventoryState& s = State();
  CCore* core = CCore::PeekInstance();
  s.strings = core ? &core->GetStringManager() : nullptr;
  s.hud = core ? core->GetMainInterface() : nullptr;
  for (InventoryTab& tab : s.tabs) tab.clear();
  s.caph.clear();
  s.gridCells.clear();
  s.paneCells = {};
  s.punctuationCells = {};
  s.caphCells = {};
  s.performedRules.clear();
  s.flags.clear();
  s.dragged.reset();
  s.hand = CInventoryObject();
  s.currentCombiSerial = -1;
  s.currentDecompositionSerial = -1;
  s.currentTab = 0;
  s.entryHandName.clear();
  s.infoText.clear();
}

// Stored without taking ownership, so the manager has to outlive its use here or be replaced by
// null.
void SetInventoryCombiManager(CCombiManager* manager) { State().combis = manager; }

void DiscardHandObject() {
  CInventoryState& s = State();
  if (!s.dragged) return;
  if (CInterface* hud = s.hud.Get()) hud->SetDragged(nullptr);
  s.dragged.reset();
  s.hand = CInventoryObject();
}

void ReleaseInventoryDrag() {
  DiscardHandObject();
  DropCarriedItem();
}

void UndoInventoryDrag() {
  CInventoryState& s = State();
  if (!s.dragged) return;
  // Copied because DiscardHandObject clears the hand.
  const CInventoryObject hand = s.hand;
  DiscardHandObject();
  // Put back directly and not through AddObjectToCaph: the object keeps its serial and its time,
  // so a drag does not restart its aging.
  s.caph.push_front(hand);
  DropCarriedItem();
}

// ---- ownership and the newly obtained row ----

bool IsObjectOwned(const std::string& name, bool includePlacedOperands) {
  return CountCopies(name, includePlacedOperands) > 0;
}

int CountOwnedObjects(const std::string& name) { return CountCopies(name, true); }

// The time stamp taken here is what aging is measured from. The returned item is the global one,
// still owned by the core's side, and null if there is none.
CItem* AddObjectToCaph(const std::string& name, int32_t serial) {
  State().caph.emplace_front(name, serial, TimeGetTime());
  ApplyArrivalEffects(name);
  CCore* core = CCore::PeekInstance();
  return core ? core->FindItem(name.c_str()) : nullptr;
}

// An empty row gives a default object, which the caller has to recognise by itself.
CInventoryObject TakeFirstCaphObject() {
  CInventoryState& s = State();
  if (s.caph.empty()) return CInventoryObject();
  CInventoryObject first = std::move(s.caph.front());
  s.caph.pop_front();
  return first;
}

// ---- flags, objectives, texts ----

int32_t GetInventoryFlag(const std::string& name) {
  // Uses find so that asking for an unknown flag gives 0 without creating an entry.
  const auto& flags = State().flags;
  auto found = flags.find(name);
  return found == flags.end() ? 0 : found->second;
}

void SetInventoryFlag(const std::string& name, int32_t value) { State().flags[name] = value; }

void SetObjectiveId(int32_t id) { ApplyObjectiveRule(State().objectiveId, id); }
void SetPriorityObjectiveId(int32_t id) { ApplyObjectiveRule(State().priorityObjectiveId, id); }
int32_t GetObjectiveId() { return State().objectiveId; }
int32_t GetPriorityObjectiveId() { return State().priorityObjectiveId; }

namespace {

// Index 0 is the name and 1 the description. The result is -1 when there is no HUD or the object
// has no entry.
int32_t ObjectTextId(const std::string& object, int which) {
  CInterface* hud = State().hud.Get();
  // The list's own entry: the HUD's FindObject also asks whether the object is held.
  CItem* entry = hud ? hud->CInterface::FindObject(object.c_str()) : nullptr;
  return entry ? entry->GetDescriptionId(which) : -1;
}

}  // namespace

int32_t GetObjectNameTextId(const std::string& object) { return ObjectTextId(object, 0); }
int32_t GetObjectDescTextId(const std::string& object) { return ObjectTextId(object, 1); }

// ---- aging ----

int ReplaceAgedObjects(const std::string& name, const std::string& replacement, uint32_t limitMs,
                       CInterface* workshop) {
  CInventoryState& s = State();
  // Read once, so that all places are judged against the same moment and renewed objects share one
  // time stamp.
  const uint32_t now = TimeGetTime();
  auto aged = [&](const CInventoryObject& object) {
    return object.name == name && limitMs < now - object.time;
  };
  int result = 0;
  for (int t = 0; t < kInventoryTabs; ++t) {
    InventoryTab& tab = s.tabs[t];
    for (auto it = tab.begin(); it != tab.end();) {
      if (!aged(it->second)) {
        ++it;
        continue;
      }
      result = 1;
      // Copied because erasing the entry destroys the key, and the cell still has to be found
      // afterwards.
      const InventoryCell place = it->first;
      if (replacement.empty()) {
        it = tab.erase(it);
        FollowGridCell(workshop, t, place, nullptr);
      } else {
        Renew(it->second, replacement, now);
        FollowGridCell(workshop, t, place, &it->second);
        ++it;
      }
    }
  }
  // Counts places as they were before the pass, and goes on counting after an erase. If the second
  // of three objects vanishes, cell 1 is emptied and the third is still matched with cell 2, where
  // the workshop shows it.
  size_t k = 0;
  for (auto it = s.caph.begin(); it != s.caph.end(); ++k) {
    if (!aged(*it)) {
      ++it;
      continue;
    }
    result = 1;
    if (replacement.empty()) {
      it = s.caph.erase(it);
      FollowCaphCell(workshop, k, nullptr);
    } else {
      Renew(*it, replacement, now);
      FollowCaphCell(workshop, k, &*it);
      ++it;
    }
  }
  // The result is 1 if anything aged, not the number of objects. Operands placed in pending
  // combinations are not examined.
  if (AgeHand(name, replacement, limitMs, now, workshop)) result = 1;
  return result;
}

// The elapsed time is ignored, since ages come from each object's own time stamp.
void AgeInventoryObjects(uint32_t /*elapsedMs*/, CInterface* workshop) {
  CInterface* hud = State().hud.Get();
  // The replacement stands first in the condition so that objects age even without a HUD; only the
  // action depends on it. Several mushrooms expiring in one pass raise a single action.
  if (ReplaceAgedObjects("Champignon", "", 8000, workshop) && hud)
    RaiseInterfaceAction(*hud, "MushroomExplosion", "SoundEvent", 0);
  // After 180000 ms, three minutes, the paint becomes BidonDePeintureSeche. The new name no longer
  // matches, so each can triggers this once.
  if (ReplaceAgedObjects("BidonDePeintureDeKlipso", "BidonDePeintureSeche", 180000, workshop) &&
      hud)
    RaiseInterfaceAction(*hud, "", "StartEffectLegerete", 0);
}

}  // namespace Vorngen
