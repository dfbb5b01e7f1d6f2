// Combination history records and the history's save block.
#include "game/stores/CombiHistory.h"

#include <utility>

#include "game/SaveStream.h"
#include "game/inventory/CombiManager.h"
#include "platform/DebugLog.h"

namespace Vorngen {

// Keeps copies of performed combinations and moves them to and from a save block. Saving and
// loading leave the format of each record to CCombiManager and put only the count in front. The
// page numbers are not part of the block, so a load leaves them as they are.
bool CCombiHistory::AddCombiHistoryEntry(const CCombi& combi) {
  if (combi.results.empty() || (combi.results.size() == 1 && combi.results[0].Name() == "NULL"))
    return false;
  m_records.push_back(combi);
  return true;
}

void CCombiHistory::ClearCombiHistory() { m_records.clear(); }

void CCombiHistory::SetPages(int32_t currentPage, int32_t pageCount) {
  m_currentPage = currentPage;
  m_pageCount = pageCount;
}

bool CCombiHistory::SaveCombiHistory(CSaveOutput& file, uint32_t now) const {
  bool written = WriteSaveUInt32(file, static_cast<uint32_t>(m_records.size()));
  // The loop stops at the first failed write, which leaves the records before it in the output.
  for (auto it = m_records.begin(); written && it != m_records.end(); ++it)
    written = CCombiManager::WriteCombi(*it, file, now);
  if (!written)
    LogMessage("Erreur( CCombiHistory \\ SaveCombiHistory ) : erreur d'ecriture de l'historique !");
  return written;
}

bool CCombiHistory::LoadCombiHistory(CSaveInput& file, uint32_t now) {
  std::vector<CCombi> read;
  // This has no value until the count is read, so the resize and the loop both test ok first.
  size_t count;
  bool ok = ReadUInt32Count(file, CCombiManager::kMinCombiBytes,
                            "CCombiHistory \\ LoadCombiHistory", count);
  if (ok) read.resize(count);
  for (size_t i = 0; ok && i < count; ++i) ok = CCombiManager::ReadCombi(read[i], file, now);
  if (!ok) {
    LogMessage("Erreur( CCombiHistory \\ LoadCombiHistory ) : historique illisible !");
    return false;
  }
  m_records = std::move(read);
  return true;
}

}  // namespace Vorngen
