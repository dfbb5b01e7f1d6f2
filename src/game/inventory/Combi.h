// Records of the combination rules and of the combinations built from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/inventory/InventoryObject.h"

namespace Vorngen {

// Operand slots: unknown, known (seen once / taken out again), placed.
// Results: unknown, known (performed once), produced, taken (the object was taken apart).
enum CombiElementState : int32_t {
  kCombiStateUnknown = 0,
  kCombiStateKnown = 1,
  kCombiStatePlaced = 2,
  kCombiStateTaken = 3,
};
constexpr int32_t kCombiStateProduced = kCombiStatePlaced;

enum CombiCursorPhase : int32_t {
  kCombiCursorOperand = 0,
  kCombiCursorResult = 1,
  kCombiCursorFinished = 2,
};

// A rule slot uses only the object's name: an object, a class ("@..."), or "NULL" for no result.
struct CCombiElement {
  CInventoryObject object;
  int32_t state = kCombiStateUnknown;
  bool kept = false;  // needed by the combination but not used up

  const std::string& Name() const { return object.name; }
  bool operator==(const CCombiElement&) const = default;
};

struct CCombi {
  std::vector<CCombiElement> operands;
  std::vector<CCombiElement> results;
  std::string info;  // source of the workshop's "ChangeQI" action; empty when none

  bool operator==(const CCombi&) const = default;
};

// A combination under way or performed: a copy of its rule with objects filled in.
struct CCombiInstance {
  CCombi combi;
  std::optional<std::string> rule;  // id of the rule it follows
  CombiCursorPhase phase = kCombiCursorFinished;
  size_t position = 0;  // index in the operands (phase 0) or results (phase 1)
};

}  // namespace Vorngen
