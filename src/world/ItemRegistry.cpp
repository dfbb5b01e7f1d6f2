// Item loader registry: item records of level files dispatched to the loader of their class, and
// the items' script events.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/Engine.h"
#include "items/Item.h"
#include "platform/DebugLog.h"
#include "script/ScriptManager.h"
#include "world/LevelFile.h"

namespace Vorngen {

namespace {
// Looked up by a view of a name as well as by a string.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};
using LoaderMap = std::unordered_map<std::string, ItemLoader, NameHash, std::equal_to<>>;

LoaderMap& Registry() {
  static LoaderMap registry;
  return registry;
}

// The entries this thread found last, most recent first, valid while the registry's generation
// is the one they were found in: a level's records name few classes, mostly in runs of one or
// two classes.
constexpr unsigned kRecentEntries = 4;
uint64_t g_generation = 0;
struct RecentLoaders {
  const LoaderMap::value_type* entries[kRecentEntries] = {};
  uint64_t generation = 0;
};
thread_local RecentLoaders t_recent;

// Exact equality, class names of 4 to 16 bytes compared in two fixed-size words with no call.
[[gnu::always_inline]] inline bool SameName(const std::string& a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  const char *p = a.data(), *q = b.data();
  if (n >= 8 && n <= 16) {
    uint64_t x[2], y[2];
    std::memcpy(&x[0], p, 8);
    std::memcpy(&x[1], p + n - 8, 8);
    std::memcpy(&y[0], q, 8);
    std::memcpy(&y[1], q + n - 8, 8);
    return x[0] == y[0] && x[1] == y[1];
  }
  if (n >= 4 && n < 8) {
    uint32_t x[2], y[2];
    std::memcpy(&x[0], p, 4);
    std::memcpy(&x[1], p + n - 4, 4);
    std::memcpy(&y[0], q, 4);
    std::memcpy(&y[1], q + n - 4, 4);
    return x[0] == y[0] && x[1] == y[1];
  }
  return std::memcmp(p, q, n) == 0;
}

// The older recent entries and then the registry; the entry found becomes the most recent.
[[gnu::noinline]] const ItemLoader* LookUp(RecentLoaders& recent, std::string_view className) {
  if (recent.generation != g_generation) recent = RecentLoaders{.generation = g_generation};
  const LoaderMap::value_type* found = nullptr;
  unsigned at = kRecentEntries - 1;  // the slot that moves to the front
  for (unsigned i = 0; i < kRecentEntries; ++i) {
    if (recent.entries[i] && SameName(recent.entries[i]->first, className)) {
      found = recent.entries[i];
      at = i;
      break;
    }
  }
  if (!found) {
    auto it = Registry().find(className);
    if (it == Registry().end()) return nullptr;
    found = &*it;
  }
  for (; at > 0; --at) recent.entries[at] = recent.entries[at - 1];
  recent.entries[0] = found;
  return &found->second;
}
}  // namespace

bool CItem::AddLoader(const char* className, ItemLoaderFn loader, ItemCreatorFn creator,
                      ItemFreeFn free, int32_t payloadSize) {
  const std::string name = className ? className : "";
  if (Registry().count(name)) {
    LogMessage("Erreur( CItem \\ AddLoader ) : Erreur loader item %s existant !", name.c_str());
    return false;
  }
  Registry()[name] = ItemLoader{loader, creator, free, payloadSize};
  return true;
}

const ItemLoader* CItem::FindLoader(std::string_view className) {
  RecentLoaders& recent = t_recent;
  if (recent.generation == g_generation) {
    for (unsigned i = 0; i < 2; ++i) {  // the two most recent, inline
      const LoaderMap::value_type* entry = recent.entries[i];
      if (entry && SameName(entry->first, className)) return &entry->second;
    }
  }
  return LookUp(recent, className);
}

size_t CItem::GetLoaderCount() { return Registry().size(); }

void CItem::ClearLoaders() {
  Registry().clear();
  ++g_generation;  // the entries found before are gone
}

bool CItem::Create(FileHandle file, ItemRecord* record, bool* resumable,
                   DroppedItemRecord* dropped) {
  bool skipped = false;
  if (resumable) *resumable = false;
  if (Registry().empty()) {
    LogMessage("Erreur( CItem \\ Create ) : Aucun loader de disponible !\n");
    return false;
  }
  int32_t size = 0;
  LevelFileReader in(file);
  // The class is looked up in the file's bytes: reading back the copy just made would wait for
  // the copy's overlapping stores.
  std::string_view className;
  if (!record || !in.String(record->name) || !in.StringView(record->loaderClass, className)) {
    LogMessage("Erreur( CItem \\ Create ) : Erreur lecture entete item !\n");
    return false;
  }
  if (className.data() != record->loaderClass.data()) {
    record->loaderClass.clear();
    record->loaderClass.append(className);
  }
  if (!in.Int32(size)) {
    LogMessage("Erreur( CItem \\ Create ) : Erreur lecture entete item !\n");
    return false;
  }
  record->payloadSize = size;
  // The payload must lie inside the file: its end is where the next record starts.
  const int start = in.Tell();
  const int fileSize = in.Size();
  if (size < 0 || start < 0 || fileSize < start || size > fileSize - start) {
    LogMessage("Erreur( CItem \\ Create ) : Erreur taille item %s invalide (%d) !\n",
               record->name.c_str(), size);
    return false;
  }
  const int end = start + size;
  int at = start;
  DroppedItemRecord::Reason reason = DroppedItemRecord::kNoLoader;
  int32_t readBytes = 0;
  const ItemLoader* entry = FindLoader(className);
  if (!entry) {
    LogMessage("Erreur( CItem \\ Create ) : Erreur loader item %s introuvable !",
               record->loaderClass.c_str());
  } else {
    record->creator = entry->creator;
    const bool read = entry->loader && entry->loader(file, &record->payload);
    at = in.Tell();
    if (read && at >= start && at <= end) {
      skipped = false;
    } else {
      LogMessage("Erreur( CItem \\ Create ) : Erreur lecture item %s (%s) !\n",
                 record->name.c_str(), record->loaderClass.c_str());
      if (record->payload && entry->free) entry->free(record->payload, nullptr);
      record->payload = nullptr;
      skipped = true;
      reason = read ? DroppedItemRecord::kPastPayload : DroppedItemRecord::kUnreadable;
      if (read) readBytes = at - start;
    }
  }
  if (at != end && !LevelFile::Seek(file, end)) return false;
  if (resumable) *resumable = true;
  if (dropped && (!entry || skipped))
    *dropped = DroppedItemRecord{record->name, record->loaderClass, size, reason, readBytes};
  return entry && !skipped;
}

void CItem::Destroyer(const char* className, void* payload, CScene* scene) {
  const char* name = className ? className : "";
  const ItemLoader* entry = FindLoader(name);
  if (!entry) {
    LogMessage("Erreur( CItem \\ Destroyer ) : Erreur loader item %s introuvable !", name);
    return;
  }
  if (!entry->free) {
    LogMessage("Erreur( CItem \\ Destroyer ) : Erreur pointeur destroyer item %s invalide !", name);
    return;
  }
  entry->free(payload, scene);
}

bool CItem::SendScriptEvent(const char* event, void* data, int32_t value) {
  if (!m_eventsOn) return false;
  IEngine* core = PeekEngine();
  if (!core) return false;
  core->GetScriptManager().QueueActionNotify(m_scriptHandle, m_name.c_str(), event, data, value);
  return true;
}

}  // namespace Vorngen
