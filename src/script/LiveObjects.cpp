// Live-object registry: one table of addresses, used on the logic thread only.
#include "script/LiveObjects.h"

#include <unordered_map>

namespace Vorngen {

namespace {
// Never destroyed: objects of static storage may still leave it while the program ends.
// Each object's kinds as bits.
std::unordered_map<const void*, uint8_t>& Table() {
  static auto* table = new std::unordered_map<const void*, uint8_t>();
  return *table;
}

uint8_t Bit(LiveObjectKind kind) { return static_cast<uint8_t>(1u << static_cast<unsigned>(kind)); }
}  // namespace

void CLiveObjects::Add(const void* object, LiveObjectKind kind) {
  if (object) Table()[object] |= Bit(kind);
}

void CLiveObjects::Remove(const void* object) { Table().erase(object); }

bool CLiveObjects::IsLive(const void* object, LiveObjectKind kind) {
  auto it = Table().find(object);
  return it != Table().end() && (it->second & Bit(kind)) != 0;
}

size_t CLiveObjects::Count(LiveObjectKind kind) {
  size_t n = 0;
  for (const auto& entry : Table())
    if (entry.second & Bit(kind)) ++n;
  return n;
}

}  // namespace Vorngen
