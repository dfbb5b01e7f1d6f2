// Journal entries, their repeat rule and the journal's save record.
#include "game/stores/Journal.h"

#include <algorithm>
#include <utility>

#include "game/SaveStream.h"
#include "host/CodePage.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Holds the journal's entries and writes them to and reads them from a save. Additions go through
// AddNewsEntry, which refuses unknown kinds and repeats; loading uses it too, on a separate
// journal that takes the place of this one only once the whole record has been read. The smallest
// entry, with two empty strings, takes 16 bytes.
constexpr size_t kMinEntryBytes = 4 + 4 + 4 + 4;  // kind, id, two string lengths

bool IsNewsKind(int32_t kind) { return kind >= kNewsText && kind <= kNewsSprite; }

}  // namespace

void CJournal::ClearJournal() {
  m_entries.clear();
  m_currentPage = 1;
  m_pageCount = 1;
}

bool CJournal::AddNewsEntry(const CNewsEntry& entry) {
  if (!IsNewsKind(entry.kind)) return false;
  auto repeats = [&entry](const CNewsEntry& known) {
    // The kind of the known entry does not count here: a video with id 5 keeps out a later text
    // with id 5. Sprites are told apart by file instead.
    if (entry.kind != kNewsSprite) return known.id == entry.id;
    return known.kind == kNewsSprite && EqualsNoCase(known.first, entry.first);
  };
  if (std::any_of(m_entries.begin(), m_entries.end(), repeats)) return false;
  m_entries.push_back(entry);
  return true;
}

void CJournal::SetPages(int32_t currentPage, int32_t pageCount) {
  m_currentPage = currentPage;
  m_pageCount = pageCount;
}

bool CJournal::SaveJournal(CSaveOutput& file) const {
  bool written = WriteSaveInt32(file, static_cast<int32_t>(m_entries.size()));
  for (auto it = m_entries.begin(); written && it != m_entries.end(); ++it)
    written = WriteSaveInt32(file, it->kind) && WriteSaveInt32(file, it->id) &&
              WriteName(file, it->first) && WriteName(file, it->second);
  written = written && WriteSaveInt32(file, m_currentPage) && WriteSaveInt32(file, m_pageCount);
  if (!written) LogMessage("Erreur( CJournal \\ SaveJournal ) : erreur d'ecriture du journal !");
  return written;
}

bool CJournal::LoadJournal(CSaveInput& file) {
  CJournal read;
  size_t count;
  bool ok = ReadInt32Count(file, kMinEntryBytes, "CJournal \\ LoadJournal", count);
  for (size_t i = 0; ok && i < count; ++i) {
    CNewsEntry entry;
    ok = ReadSaveInt32(file, entry.kind);
    // AddNewsEntry would merely drop such an entry; here a bad kind has to fail the load.
    if (ok && !IsNewsKind(entry.kind)) {
      LogMessage("Erreur( CJournal \\ LoadJournal ) : type d'article invalide (%d) !", entry.kind);
      ok = false;
    }
    ok = ok && ReadSaveInt32(file, entry.id) && ReadName(file, entry.first) &&
         ReadName(file, entry.second);
    // A repeat is dropped without failing, so the journal can end up with fewer entries than
    // count.
    if (ok) read.AddNewsEntry(entry);
  }
  ok = ok && ReadSaveInt32(file, read.m_currentPage) && ReadSaveInt32(file, read.m_pageCount);
  if (!ok) {
    LogMessage("Erreur( CJournal \\ LoadJournal ) : journal illisible !");
    return false;
  }
  *this = std::move(read);
  return true;
}

}  // namespace Vorngen
