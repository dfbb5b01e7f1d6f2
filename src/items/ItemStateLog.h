// Item state log: a diagnostic register of every item ever constructed, with life-cycle states
// set by debugging aids, a pass counter, and listings by state and kind. Items never read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "items/Item.h"

namespace Vorngen {

enum ItemState : int32_t {
  kItemCreated = 1,
  kItemDestroyed = 2,
  kItemPreRefreshed = 3,
  kItemRefreshed = 4,
  kItemDeleted = 5,
  kItemInstable = 6,
};
constexpr int32_t kAnyItemState = 7;  // state filter: every state
constexpr int32_t kAnyItemKind = 21;  // kind filter: every kind

// "Created" ... "Instable"; "Unknown state" for any other value.
const char* ItemStateName(int32_t state);

struct ItemStateEntry {
  const CItem* item = nullptr;  // identity only; the item may be gone
  std::string name;
  int32_t kind = 0;
  int32_t state = 0;
  int32_t previousState = 0;
  int32_t pass = 0;
  bool touched = false;
};

class CItemStateLog {
 public:
  // A second registration at the same address keeps the first entry.
  static void Register(const CItem* item);
  // State 1 refreshes the stored name from the item. False for an item without an entry.
  static bool SetState(const CItem* item, int32_t state);
  static void NewPass();
  static void ClearTouched(int32_t state, int32_t kind);
  // Append the matching entries in address order; return the vector's size afterwards.
  static int32_t List(std::vector<const ItemStateEntry*>& out, int32_t state, int32_t kind);
  static int32_t ListTouched(std::vector<const ItemStateEntry*>& out, int32_t kind);
  static int32_t ListUntouched(std::vector<const ItemStateEntry*>& out, int32_t kind);
  static int32_t ListSince(std::vector<const ItemStateEntry*>& out, int32_t pass, int32_t kind);
  static int32_t GetPass();
};

}  // namespace Vorngen
