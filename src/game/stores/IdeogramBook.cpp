// Learning ideograms, the book entries they add, and the table's save record.
#include "game/stores/IdeogramBook.h"

#include <algorithm>

#include "game/SaveStream.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Keeps which ideograms are known and in what order, and the list of pictures and texts the book
// shows for them. Learning sets an order in the table and then adds the ideogram's entries;
// loading replaces the table and adds entries the same way. The entry helpers skip what the list
// already holds, so both can run again without doubling it. Table and book are otherwise separate:
// clearing the book leaves the orders, and the last ideogram has an order but no entries.
constexpr int kNoPicture = CIdeogramBook::kIdeogramCount - 1;

// Indexed by ideogram, so the order of the files matters; there are 21 for 22 ideograms.
constexpr const char* kSprites[CIdeogramBook::kIdeogramCount - 1] = {
    "SPR\\I_alphabet_nourriture.SPR",   "SPR\\I_alphabet_vie.SPR",
    "SPR\\I_alphabet_aller.SPR",        "SPR\\I_alphabet_eau.SPR",
    "SPR\\I_alphabet_vaincre.SPR",      "SPR\\I_alphabet_mort.SPR",
    "SPR\\I_alphabet_air.SPR",          "SPR\\I_alphabet_vide.SPR",
    "SPR\\I_alphabet_lumiere.SPR",      "SPR\\I_alphabet_tenebres.SPR",
    "SPR\\I_alphabet_faim.SPR",         "SPR\\I_alphabet_terre.SPR",
    "SPR\\I_alphabet_grandlunaire.SPR", "SPR\\I_alphabet_voir.SPR",
    "SPR\\I_alphabet_argent.SPR",       "SPR\\I_alphabet_feu.SPR",
    "SPR\\I_alphabet_dard.SPR",         "SPR\\I_alphabet_carnivore.SPR",
    "SPR\\I_alphabet_epee.SPR",         "SPR\\I_alphabet_liane.SPR",
    "SPR\\I_alphabet_spores.SPR",
};

// The opening texts of the book and whether each closes its page column.
struct OpeningText {
  int32_t id;
  bool breakAfter;
};
constexpr OpeningText kOpeningTexts[] = {
    {2129, true}, {1853, false}, {1854, false}, {1855, false}, {1856, true}};

bool IsIndex(int index) { return index >= 0 && index < CIdeogramBook::kIdeogramCount; }

}  // namespace

CIdeogramBook::CIdeogramBook() { InitTable(); }

void CIdeogramBook::InitTable() {
  m_orders.fill(kNotLearnt);
  // With the whole table at -1 the highest order is -1, and -1 + 1 gives 0, which LearnIdeogram
  // raises to 1 for the last ideogram; the next one learnt gets 2.
  LearnIdeogram(kNoPicture);
}

bool CIdeogramBook::LearnIdeogram(int index) {
  if (!IsIndex(index)) return false;
  if (m_orders[index] == kNotLearnt)
    m_orders[index] = std::max(1, *std::max_element(m_orders.begin(), m_orders.end()) + 1);
  // Runs for a known ideogram too: after ClearIdeogramBook its order is still set but its entries
  // are gone, and this puts them back.
  AddIdeogramEntries(index);
  return true;
}

bool CIdeogramBook::IsIdeogramKnown(int index) const {
  return IsIndex(index) && m_orders[index] != kNotLearnt;
}

int32_t CIdeogramBook::GetIdeogramTextId(int index) {
  return IsIndex(index) ? kFirstTextId + index : -1;
}

std::string CIdeogramBook::GetIdeogramSprite(int index) {
  // Stops one short of IsIndex because index 21 would read past the end of kSprites.
  return index >= 0 && index < kNoPicture ? kSprites[index] : "";
}

int CIdeogramBook::FindIdeogramByOrder(int32_t order) const {
  auto it = std::find(m_orders.begin(), m_orders.end(), order);
  return it == m_orders.end() ? -1 : static_cast<int>(it - m_orders.begin());
}

void CIdeogramBook::AddTextEntry(int32_t id, bool breakAfter) {
  // Compares ids without looking at the kind; sprites carry -1, and the ideogram texts 2077 to
  // 2098 share no number with the opening texts.
  auto hasId = [id](const CBookEntry& e) { return e.id == id; };
  if (std::none_of(m_entries.begin(), m_entries.end(), hasId))
    m_entries.push_back({CBookEntry::kText, id, "", breakAfter});
}

void CIdeogramBook::AddIdeogramEntries(int index) {
  if (index == kNoPicture) return;
  std::string file = GetIdeogramSprite(index);
  auto hasFile = [&file](const CBookEntry& e) { return e.file == file; };
  if (std::none_of(m_entries.begin(), m_entries.end(), hasFile))
    m_entries.push_back({CBookEntry::kSprite, -1, file, false});
  AddTextEntry(GetIdeogramTextId(index), false);
}

void CIdeogramBook::ClearIdeogramBook() {
  m_entries.clear();
  m_currentPage = 1;
  m_pageCount = 1;
  for (const OpeningText& text : kOpeningTexts) AddTextEntry(text.id, text.breakAfter);
}

void CIdeogramBook::ResetIdeogramBook() {
  InitTable();
  ClearIdeogramBook();
}

void CIdeogramBook::SetPages(int32_t currentPage, int32_t pageCount) {
  m_currentPage = currentPage;
  m_pageCount = pageCount;
}

bool CIdeogramBook::SaveIdeogramBook(CSaveOutput& file) const {
  for (int32_t order : m_orders)
    if (!WriteSaveInt32(file, order)) {
      LogMessage(
          "Erreur( CIdeogramBook \\ SaveIdeogramBook ) : erreur d'ecriture des ideogrammes !");
      return false;
    }
  return true;
}

bool CIdeogramBook::LoadIdeogramBook(CSaveInput& file) {
  // Read and checked apart from m_orders, so that a failure returns before the object has changed.
  OrderTable read;
  for (int32_t& order : read)
    if (!ReadSaveInt32(file, order)) {
      LogMessage(
          "Erreur( CIdeogramBook \\ LoadIdeogramBook ) : table des ideogrammes incomplete !");
      return false;
    }
  // Learning gives the order after the highest, so no order exceeds the number learnt.
  auto learnt = std::count_if(read.begin(), read.end(), [](int32_t o) { return o != kNotLearnt; });
  // With three learnt, orders 1 to 3 pass and a 4 is refused.
  for (int32_t order : read)
    if (order != kNotLearnt && (order < 1 || order > learnt)) {
      LogMessage("Erreur( CIdeogramBook \\ LoadIdeogramBook ) : ordre d'ideogramme invalide (%d) !",
                 order);
      return false;
    }
  m_orders = read;
  for (int index = 0; index < kIdeogramCount; ++index)
    if (m_orders[index] != kNotLearnt) AddIdeogramEntries(index);
  return true;
}

}  // namespace Vorngen
