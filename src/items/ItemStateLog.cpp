// Item state log: one map by item address and the pass counter.
#include "items/ItemStateLog.h"

#include <functional>
#include <map>

namespace Vorngen {

namespace {
// Keeps one entry per item address in an ordered map; nothing here erases one, so entries outlive
// their items. Register stamps a new entry with the current pass, SetState records a state change
// and marks the entry touched, and NewPass raises the counter and clears every mark. The listing
// functions differ only in the predicate they hand to ListIf.
struct Log {
  std::map<const CItem*, ItemStateEntry, std::less<>> entries;
  int32_t pass = 0;
};

// Never destroyed: items of static storage may still be constructed or listed at the end.
Log& TheLog() {
  static auto* log = new Log();
  return *log;
}

bool KindMatches(const ItemStateEntry& e, int32_t kind) {
  return kind == kAnyItemKind || e.kind == kind;
}

// Appends pointers into the map itself. They stay valid while more items register, since std::map
// nodes do not move, but later state changes show through them. A vector that held 2 entries and
// gains 3 returns 5.
int32_t ListIf(std::vector<const ItemStateEntry*>& out,
               const std::function<bool(const ItemStateEntry&)>& keep) {
  for (const auto& [item, entry] : TheLog().entries)
    if (keep(entry)) out.push_back(&entry);
  return static_cast<int32_t>(out.size());
}
}  // namespace

const char* ItemStateName(int32_t state) {
  static const char* const kNames[] = {"Created",   "Destroyed", "PreRefreshed",
                                       "Refreshed", "Deleted",   "Instable"};
  // States count from 1 and the array from 0, so state 6 reads element 5, "Instable".
  return state >= kItemCreated && state <= kItemInstable ? kNames[state - 1] : "Unknown state";
}

void CItemStateLog::Register(const CItem* item) {
  if (!item) return;
  ItemStateEntry entry;
  entry.item = item;
  entry.name = item->GetName();
  entry.kind = item->GetKind();
  entry.pass = TheLog().pass;
  TheLog().entries.emplace(item, std::move(entry));
}

bool CItemStateLog::SetState(const CItem* item, int32_t state) {
  auto it = TheLog().entries.find(item);
  if (it == TheLog().entries.end()) return false;
  ItemStateEntry& entry = it->second;
  // Only this state reads through the pointer, so the item must be alive for it; otherwise the
  // address is just a key.
  if (state == kItemCreated) entry.name = item->GetName();
  entry.previousState = entry.state;
  entry.state = state;
  entry.touched = true;
  return true;
}

void CItemStateLog::NewPass() {
  ++TheLog().pass;
  for (auto& [item, entry] : TheLog().entries) entry.touched = false;
}

void CItemStateLog::ClearTouched(int32_t state, int32_t kind) {
  for (auto& [item, entry] : TheLog().entries)
    if ((state == kAnyItemState || entry.state == state) && KindMatches(entry, kind))
      entry.touched = false;
}

int32_t CItemStateLog::List(std::vector<const ItemStateEntry*>& out, int32_t state, int32_t kind) {
  return ListIf(out, [&](const ItemStateEntry& e) {
    return (state == kAnyItemState || e.state == state) && KindMatches(e, kind);
  });
}

int32_t CItemStateLog::ListTouched(std::vector<const ItemStateEntry*>& out, int32_t kind) {
  return ListIf(out, [&](const ItemStateEntry& e) { return e.touched && KindMatches(e, kind); });
}

int32_t CItemStateLog::ListUntouched(std::vector<const ItemStateEntry*>& out, int32_t kind) {
  return ListIf(out, [&](const ItemStateEntry& e) { return !e.touched && KindMatches(e, kind); });
}

int32_t CItemStateLog::ListSince(std::vector<const ItemStateEntry*>& out, int32_t pass,
                                 int32_t kind) {
  // An entry's pass stays as set at registration, so 3 lists items registered in pass 3 or later.
  return ListIf(out,
                [&](const ItemStateEntry& e) { return e.pass >= pass && KindMatches(e, kind); });
}

int32_t CItemStateLog::GetPass() { return TheLog().pass; }

}  // namespace Vorngen
