// String manager: string file parsing with checked counts and lengths, and lookups by id.
#include "core/files/StringManager.h"

#include <cstring>
#include <vector>

#include "core/files/FileManager.h"
#include "host/ByteReader.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Loads string files into a map by id and answers lookups from it. Load gathers the whole file in
// memory and passes it to LoadFromMemory, which checks it, builds a separate map and merges that
// into the member map once everything has been read. GetString returns pointers into the stored
// strings, so a later load of the same id or a Clear can leave them dangling; GetStrings copies
// instead.
const char kNotLoaded[] = "";
// An array of its own, since two named objects have different addresses while equal literals may
// be merged.
const char kEmptyText[] = "";
constexpr size_t kMaxFileBytes = size_t{256} << 20;
constexpr int kChunkBytes = 65536;

bool Fail(const char* why) {
  LogMessage("Erreur( CStringManager \\ Load ) : %s\n", why);
  return false;
}

// A stored text: up to its first zero byte or its length.
bool ReadText(host::CByteReader& reader, int32_t length, std::string& out) {
  const char* bytes = reinterpret_cast<const char*>(reader.Take(static_cast<size_t>(length)));
  if (!bytes) return false;
  out.assign(bytes, strnlen(bytes, static_cast<size_t>(length)));
  return true;
}

}  // namespace

CStringManager::CStringManager(CFileManager* files) : m_files(files) {}

CStringManager::~CStringManager() { Clear(); }

void CStringManager::Clear() { m_entries.clear(); }

const char* CStringManager::NotLoadedText() { return kNotLoaded; }

bool CStringManager::Load(const char* name) {
  if (!m_files || !name || !*name) return false;
  FileHandle handle = 0;
  if (!m_files->Open(handle, name, "rb")) return false;
  std::vector<uint8_t> bytes;
  for (;;) {
    size_t at = bytes.size();
    // This check comes before the read that would report the end, so a file of exactly 256 MiB is
    // refused too.
    if (at >= kMaxFileBytes) {
      m_files->Close(handle);
      return Fail("fichier de textes trop grand");
    }
    // Adds a full chunk for Read to fill, then cuts back to the bytes received, so the next pass
    // continues right after them and the last one leaves no spare bytes.
    bytes.resize(at + kChunkBytes);
    int n = m_files->Read(handle, bytes.data() + at, kChunkBytes);
    if (n < 0) {
      m_files->Close(handle);
      return Fail("lecture impossible");
    }
    bytes.resize(at + static_cast<size_t>(n));
    if (n == 0) break;
  }
  m_files->Close(handle);
  if (!LoadFromMemory(bytes.data(), bytes.size())) {
    LogMessage("Erreur( CStringManager \\ Load ) : fichier refuse : %s\n", name);
    return false;
  }
  return true;
}

bool CStringManager::LoadFromMemory(const void* data, size_t size) {
  if (!data && size) return false;
  host::CByteReader reader(data, size);
  const uint8_t* signature = reader.Take(kStringSignatureSize);
  if (!signature || std::memcmp(signature, kStringFileSignature, kStringSignatureSize) != 0)
    return Fail("signature invalide");
  const int32_t header = reader.I32();
  const int32_t count = reader.I32();
  if (reader.Failed()) return Fail("en-tete incomplet");
  // Dividing the remaining bytes avoids overflow in count * 16 and bounds the table by the real
  // data: with 40 bytes left, a count of 2 passes and 3 is refused.
  if (count < 0 || static_cast<size_t>(count) > reader.Remaining() / kStringRecordSize)
    return Fail("nombre d'entrees invalide");

  std::map<int, StringEntry> loaded;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = reader.I32();
    const int32_t soundLength = reader.I32();
    const int32_t textLength = reader.I32();
    const int32_t value = reader.I32();
    if (reader.Failed()) return Fail("table incomplete");
    if (soundLength < 0 || soundLength > kMaxStringBytes || textLength < 0 ||
        textLength > kMaxStringBytes)
      return Fail("longueur de texte invalide");
    // A repeated id overwrites its earlier record, so it keeps one entry and takes one pair of
    // texts below.
    StringEntry& entry = loaded[id];
    entry.value = value;
    entry.soundLength = soundLength;
    entry.textLength = textLength;
  }
  // The texts are read in ascending id order, which is the map's order, not in record order:
  // records 7 then 3 are followed by the texts of 3, then of 7. An unordered container would give
  // texts to the wrong ids.
  for (auto& [id, entry] : loaded) {
    if (!ReadText(reader, entry.soundLength, entry.sound) ||
        !ReadText(reader, entry.textLength, entry.text))
      return Fail("textes incomplets");
  }
  // Members change only from here on, after the last check. Bytes left over behind the last text
  // are not looked at.
  m_headerValue = header;
  for (auto& [id, entry] : loaded) m_entries[id] = std::move(entry);
  return true;
}

const char* CStringManager::GetString(int id) const {
  // Id 0 is turned away even if the file holds such a record; GetStrings and HasSoundName would
  // still find it.
  if (id == 0) return kNotLoaded;
  auto it = m_entries.find(id);
  if (it == m_entries.end()) return kNotLoaded;
  return it->second.text.empty() ? kEmptyText : it->second.text.c_str();
}

// Leaves both strings untouched when the id is not loaded.
bool CStringManager::GetStrings(int id, std::string& text, std::string& sound) const {
  auto it = m_entries.find(id);
  if (it == m_entries.end()) return false;
  text = it->second.text;
  sound = it->second.sound;
  return true;
}

bool CStringManager::HasSoundName(int id) const {
  auto it = m_entries.find(id);
  return it != m_entries.end() && !it->second.sound.empty();
}

}  // namespace Vorngen
