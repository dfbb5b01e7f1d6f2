// Live-object registry: one table of addresses with their serial numbers and kinds, used on the
// logic thread only.
#include "script/LiveObjects.h"

#include <unordered_map>

namespace Vorngen {

namespace {

struct Entry {
  uint64_t serial;
  uint8_t kinds;  // each kind as a bit
};

// Never destroyed: objects of static storage may still leave it while the program ends.
std::unordered_map<const void*, Entry>& Table() {
  static auto* table = new std::unordered_map<const void*, Entry>();
  return *table;
}

uint64_t g_lastSerial = 0;

uint8_t Bit(LiveObjectKind kind) { return static_cast<uint8_t>(1u << static_cast<unsigned>(kind)); }

}  // namespace

void CLiveObjects::Add(const void* object, LiveObjectKind kind) {
  if (!object) return;
  auto [it, added] = Table().try_emplace(object, Entry{0, 0});
  if (added) it->second.serial = ++g_lastSerial;
  it->second.kinds |= Bit(kind);
}

void CLiveObjects::Remove(const void* object) { Table().erase(object); }

uint64_t CLiveObjects::Serial(const void* object) {
  if (!object) return 0;
  auto it = Table().find(object);
  return it == Table().end() ? 0 : it->second.serial;
}

bool CLiveObjects::IsLive(const void* object, uint64_t serial, LiveObjectKind kind) {
  auto it = Table().find(object);
  return it != Table().end() && it->second.serial == serial && (it->second.kinds & Bit(kind)) != 0;
}

size_t CLiveObjects::Count(LiveObjectKind kind) {
  size_t n = 0;
  for (const auto& entry : Table())
    if (entry.second.kinds & Bit(kind)) ++n;
  return n;
}

}  // namespace Vorngen
