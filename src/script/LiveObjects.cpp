// Live-object registry: one table of addresses, used on the logic thread only.
#include "script/LiveObjects.h"

#include <unordered_map>

namespace Vorngen {

namespace {
// Never destroyed: objects of static storage may still leave it while the program ends.
std::unordered_map<const void*, LiveObjectKind>& Table() {
  static auto* table = new std::unordered_map<const void*, LiveObjectKind>();
  return *table;
}
}  // namespace

void CLiveObjects::Add(const void* object, LiveObjectKind kind) {
  if (object) Table()[object] = kind;
}

void CLiveObjects::Remove(const void* object) { Table().erase(object); }

bool CLiveObjects::IsLive(const void* object, LiveObjectKind kind) {
  auto it = Table().find(object);
  return it != Table().end() && it->second == kind;
}

size_t CLiveObjects::Count(LiveObjectKind kind) {
  size_t n = 0;
  for (const auto& entry : Table())
    if (entry.second == kind) ++n;
  return n;
}

}  // namespace Vorngen
