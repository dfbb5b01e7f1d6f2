// The documentary database: building it, moving through chapters and cards, link texts, flags.
#include "core/DataBase.h"

#include <cstdio>

#include "core/save/SaveFile.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Handles are signed outside and unsigned as map keys, so the maps sort a negative handle after
// the positive ones: -1 becomes 4294967295. Handle() turns the key back into the same int.
uint32_t Key(int handle) { return static_cast<uint32_t>(handle); }
int Handle(uint32_t key) { return static_cast<int>(key); }

}  // namespace

// The old content goes first, so a script that cannot be created leaves the database empty. A
// failed DestroyScript also returns false, but whatever the script has added by then stays in the
// maps.
bool CDataBase::Create(const char* scriptFile) {
  Clear();
  if (m_services == nullptr) {
    LogMessage("Erreur ( CDataBase \\ Create ) : Erreur création script !");
    return false;
  }
  const int handle = m_services->NewScriptHandle();
  if (!m_services->CreateScript(handle, scriptFile)) {
    LogMessage("Erreur ( CDataBase \\ Create ) : Erreur création script !");
    return false;
  }
  m_services->InitializeScript(handle);
  if (!m_services->DestroyScript(handle)) {
    LogMessage("Erreur ( CDataBase \\ Create ) : Erreur destruction script !");
    return false;
  }
  // This runs after the script, so it overrides the link flag of each record passed to AddCard: a
  // new database starts with all its cards listed as links.
  SetAllCardFlags(1);
  return true;
}

// The order vectors and current positions are iterators into the maps, so they must be dropped or
// marked invalid together with them. Pointers handed out by GetChapterByHandle and GetCardByHandle
// end here too.
void CDataBase::Clear() {
  m_currentChapterValid = false;
  m_chapterOrder.clear();
  m_chapters.clear();
  m_cards.clear();
}

// Adding a known handle again empties its record and gives it a second place in the order. Storing
// iterators works because inserting into a std::map does not invalidate those already held.
bool CDataBase::AddChapter(int chapter, int title) {
  Chapter& record = m_chapters[Key(chapter)];
  record.title = title;
  record.subChapters.clear();
  record.order.clear();
  // The current subchapter points into the map just cleared, so it must not be followed until
  // AddSubChapter or a setter gives a new one.
  record.currentValid = false;
  m_chapterOrder.push_back(m_chapters.find(Key(chapter)));
  // The first chapter becomes current by itself; later ones leave the current position alone.
  if (m_chapterOrder.size() == 1) {
    m_currentChapter = m_chapterOrder.front();
    m_currentChapterValid = true;
  }
  return true;
}

bool CDataBase::AddSubChapter(int chapter, int subChapter, int title) {
  auto found = m_chapters.find(Key(chapter));
  if (found == m_chapters.end()) {
    LogMessage("Erreur ( CDataBase \\ AddSubChapter ) : Erreur chapitre introuvable !");
    return false;
  }
  Chapter& record = found->second;
  SubChapter& sub = record.subChapters[Key(subChapter)];
  sub.title = title;
  // Only the list of references is emptied when a subchapter is added again; the cards themselves
  // stay in m_cards and can still be found by handle.
  sub.cards.clear();
  record.order.push_back(record.subChapters.find(Key(subChapter)));
  if (record.order.size() == 1) {
    record.current = record.order.front();
    record.currentValid = true;
  }
  return true;
}

bool CDataBase::AddCard(int card, const CDataBaseCard* record) {
  if (record == nullptr) {
    LogMessage("Erreur ( CDataBase \\ AddCard ) : Erreur pointeur de fiche invalide !");
    return false;
  }
  // Card 0 is stored without a chapter check and joins no subchapter list, so it appears in no
  // link text and NeighbourCard cannot find it.
  if (card == 0) {
    m_cards[0] = *record;
    return true;
  }
  auto chapter = m_chapters.find(Key(record->chapter));
  SubChapterMap::iterator sub{};
  if (chapter == m_chapters.end() ||
      (sub = chapter->second.subChapters.find(Key(record->subChapter))) ==
          chapter->second.subChapters.end()) {
    LogMessage("Erreur ( CDataBase \\ AddCard ) : Erreur chapitre introuvable !");
    return false;
  }
  // A card added again overwrites the record in place, so older references see the new data. Card
  // 7 added under subchapter 1 and then under 2 is listed by both, while its record names 2.
  m_cards[Key(card)] = *record;
  sub->second.cards.push_back(m_cards.find(Key(card)));
  return true;
}

CDataBase::Chapter* CDataBase::GetChapterByHandle(int chapter) {
  auto found = m_chapters.find(Key(chapter));
  if (found == m_chapters.end() || !found->second.currentValid) {
    LogMessage("Erreur ( CDataBase \\ GetChapterByHandle ) : Erreur chapitre introuvable !");
    return nullptr;
  }
  return &found->second;
}

// An unknown handle leaves no chapter current, whereas a bad index in SetCurChapterByIndex keeps
// the former one. Each chapter remembers its own current subchapter, so coming back to it restores
// that position.
bool CDataBase::SetCurChapterByHandle(int chapter) {
  auto found = m_chapters.find(Key(chapter));
  m_currentChapterValid = found != m_chapters.end();
  if (!m_currentChapterValid) {
    LogMessage("Erreur ( CDataBase \\ SetCurChapterByHandle ) : Erreur chapitre introuvable !");
    return false;
  }
  m_currentChapter = found;
  return true;
}

int CDataBase::SetCurChapterByIndex(unsigned index) {
  if (index >= m_chapterOrder.size()) {
    LogMessage("Erreur ( CDataBase \\ SetCurChapterByIndex ) : Erreur chapitre introuvable !");
    return -1;
  }
  m_currentChapter = m_chapterOrder[index];
  m_currentChapterValid = true;
  return Handle(m_currentChapter->first);
}

// The index is the place in AddChapter order, not in handle order, and is the one
// SetCurChapterByIndex takes. A handle added twice gives its first place; an unknown one gives -1
// without a log line.
int CDataBase::GetChapterIndexByHandle(int chapter) const {
  for (size_t i = 0; i < m_chapterOrder.size(); ++i) {
    if (m_chapterOrder[i]->first == Key(chapter)) return static_cast<int>(i);
  }
  return -1;
}

int CDataBase::GetSubChapterIndexByHandle(int chapter, int subChapter) const {
  auto found = m_chapters.find(Key(chapter));
  if (found == m_chapters.end()) return -1;
  const auto& order = found->second.order;
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i]->first == Key(subChapter)) return static_cast<int>(i);
  }
  return -1;
}

int CDataBase::GetSubChapterHandle(unsigned chapterIndex, unsigned subChapterIndex) const {
  if (chapterIndex >= m_chapterOrder.size()) {
    LogMessage("Erreur ( CDataBase \\ GetSubChapterHandle ) : Erreur chapitre introuvable !");
    return -1;
  }
  const auto& order = m_chapterOrder[chapterIndex]->second.order;
  if (subChapterIndex >= order.size()) {
    LogMessage("Erreur ( CDataBase \\ GetSubChapterHandle ) : Erreur sous-chapitre introuvable !");
    return -1;
  }
  return Handle(order[subChapterIndex]->first);
}

// The search is confined to the current chapter, so that must be set first. On failure the former
// subchapter stays current.
bool CDataBase::SetCurSubChapterByHandle(int /*chapter*/, int subChapter) {
  if (!m_currentChapterValid) {
    LogMessage(
        "Erreur ( CDataBase \\ SetCurSubChapterByHandle ) : Erreur iterateur de chapitre "
        "invalide !");
    return false;
  }
  Chapter& chapter = m_currentChapter->second;
  auto found = chapter.subChapters.find(Key(subChapter));
  if (found == chapter.subChapters.end()) {
    LogMessage(
        "Erreur ( CDataBase \\ SetCurSubChapterByHandle ) : Erreur sous-chapitre invalide !");
    return false;
  }
  chapter.current = found;
  chapter.currentValid = true;
  return true;
}

// Failure gives 0 here, not the -1 of the index functions, so a subchapter whose handle is 0
// cannot be told from an error by the result alone.
int CDataBase::GetCurSubChapterHandle() const {
  if (!m_currentChapterValid) {
    LogMessage(
        "Erreur ( CDataBase \\ GetCurSubChapterHandle ) : Erreur iterateur de chapitre "
        "invalide !");
    return 0;
  }
  const Chapter& chapter = m_currentChapter->second;
  if (!chapter.currentValid) {
    LogMessage("Erreur ( CDataBase \\ GetCurSubChapterHandle ) : Erreur sous-chapitre invalide !");
    return 0;
  }
  return Handle(chapter.current->first);
}

CDataBaseCard* CDataBase::GetCardByHandle(int card) {
  auto found = m_cards.find(Key(card));
  if (found == m_cards.end()) {
    LogMessage("Erreur ( CDataBase \\ GetCardByHandle ) : Erreur card introuvable !");
    return nullptr;
  }
  // The caller gets the stored card, not a copy. Changing its chapter or subChapter through the
  // pointer does not move it between the subchapter lists.
  return &found->second;
}

bool CDataBase::SetCurCardByHandle(int card) {
  auto found = m_cards.find(Key(card));
  if (found == m_cards.end()) {
    LogMessage("Erreur ( CDataBase \\ SetCurCardByHandle ) : Erreur Card introuvable !");
    return false;
  }
  // The card becomes current before its place is checked, so a false result can still have moved
  // it. An unknown card changes nothing, a missing chapter leaves no chapter current, and a
  // missing subchapter leaves the chapter current with its former subchapter.
  m_currentCard = card;
  auto chapter = m_chapters.find(Key(found->second.chapter));
  m_currentChapterValid = chapter != m_chapters.end();
  if (!m_currentChapterValid) {
    LogMessage("Erreur ( CDataBase \\ SetCurCardByHandle ) : Erreur chapitre introuvable !");
    return false;
  }
  m_currentChapter = chapter;
  auto sub = chapter->second.subChapters.find(Key(found->second.subChapter));
  if (sub == chapter->second.subChapters.end()) {
    LogMessage("Erreur ( CDataBase \\ SetCurCardByHandle ) : Erreur souschapitre introuvable !");
    return false;
  }
  chapter->second.current = sub;
  chapter->second.currentValid = true;
  return true;
}

int CDataBase::NeighbourCard(int step, const char* operation) const {
  // No card has been selected yet, which is a normal state and is not logged.
  if (m_currentCard == -1) return -1;
  if (!m_currentChapterValid) {
    LogMessage("Erreur ( CDataBase \\ %s ) : Erreur iterateur de chapitre invalide !", operation);
    return -1;
  }
  const Chapter& chapter = m_currentChapter->second;
  if (!chapter.currentValid) {
    LogMessage("Erreur ( CDataBase \\ %s ) : Erreur sous-chapitre invalide !", operation);
    return -1;
  }
  const auto& cards = chapter.current->second.cards;
  for (size_t i = 0; i < cards.size(); ++i) {
    if (cards[i]->first != Key(m_currentCard)) continue;
    const size_t n = cards.size();
    // The list wraps at both ends. With three cards, stepping back from index 0 gives (0 + 3 - 1)
    // % 3 = 2 and stepping on from 2 gives 0. Adding n first keeps the unsigned index from
    // wrapping below zero. A lone card is its own neighbour.
    const size_t next = step > 0 ? (i + 1) % n : (i + n - 1) % n;
    return Handle(cards[next]->first);
  }
  // Reached when the current card is not in the current subchapter, for instance after
  // SetCurSubChapterByHandle has moved to another one.
  LogMessage("Erreur ( CDataBase \\ %s ) : Erreur sous-chapitre suivant introuvable !", operation);
  return -1;
}

int CDataBase::GetPrevCardByHandle() const { return NeighbourCard(-1, "GetPrevCardByHandle"); }

int CDataBase::GetNextCardByHandle() const { return NeighbourCard(1, "GetNextCardByHandle"); }

const char* CDataBase::Text(int id) const {
  const char* text = m_services != nullptr ? m_services->GetString(id) : nullptr;
  // Null never leaves this function, which matters because LinkLine and PlainLine build a
  // std::string from the result.
  return text != nullptr ? text : "";
}

std::string CDataBase::LinkLine(int handle, const char* title) {
  // The longest int, -2147483648, takes 11 characters and the terminator, so 16 bytes are enough.
  // Handle 12 with title "Rome" gives "@12[Rome]" and a line end.
  char number[16];
  std::snprintf(number, sizeof number, "%d", handle);
  return std::string("@") + number + "[" + title + "]\r\n";
}

std::string CDataBase::PlainLine(const char* title) { return std::string(title) + "\r\n"; }

void CDataBase::SubChapterLines(const Chapter& chapter, std::string& text) const {
  // The text is replaced, not extended, so a chapter without subchapters gives an empty text and
  // its caller still reports success.
  text.clear();
  for (const SubChapterRef& sub : chapter.order) {
    text += LinkLine(Handle(sub->first), Text(sub->second.title));
  }
}

bool CDataBase::BuildSubChapterLinkText(unsigned chapterIndex, std::string& text) {
  if (chapterIndex >= m_chapterOrder.size()) {
    LogMessage("Erreur ( CDataBase \\ BuildSubChapterLinkText ) : Erreur chapitre introuvable !");
    return false;
  }
  SubChapterLines(m_chapterOrder[chapterIndex]->second, text);
  return true;
}

bool CDataBase::BuildSubChapterLinkTextByHandle(int chapter, std::string& text) {
  auto found = m_chapters.find(Key(chapter));
  if (found == m_chapters.end()) {
    LogMessage(
        "Erreur ( CDataBase \\ BuildSubChapterLinkTextByHandle ) : Le chapitre %d n'existe pas !",
        chapter);
    return false;
  }
  SubChapterLines(found->second, text);
  return true;
}

bool CDataBase::BuildCardLinkText(int chapter, int subChapter, std::string& text) {
  auto found = m_chapters.find(Key(chapter));
  if (found == m_chapters.end()) {
    LogMessage("Erreur ( CDataBase \\ BuildCardLinkText ) : Erreur chapitre introuvable !");
    return false;
  }
  auto sub = found->second.subChapters.find(Key(subChapter));
  if (sub == found->second.subChapters.end()) {
    LogMessage("Erreur ( CDataBase \\ BuildCardLinkText ) : Erreur sous-chapitre introuvable !");
    return false;
  }
  // Clearing waits until both lookups have succeeded, so a failed call leaves the caller's text as
  // it was.
  text.clear();
  for (const CardRef& card : sub->second.cards) {
    const char* title = Text(card->second.title);
    text += card->second.linkFlag != 0 ? LinkLine(Handle(card->first), title) : PlainLine(title);
  }
  return true;
}

const char* CDataBase::GetChapterName(int chapter) {
  auto found = m_chapters.find(Key(chapter));
  if (found == m_chapters.end()) {
    LogMessage("Erreur ( CDataBase \\ GetChapterName ) : Erreur chapitre introuvable !");
    return nullptr;
  }
  // An unknown chapter gives null and a title without a text gives "", so the caller can tell the
  // two apart.
  return Text(found->second.title);
}

const char* CDataBase::GetSubChapterName(int chapter, int subChapter) {
  auto found = m_chapters.find(Key(chapter));
  if (found == m_chapters.end()) {
    LogMessage("Erreur ( CDataBase \\ GetSubChapterName ) : Erreur chapitre introuvable !");
    return nullptr;
  }
  auto sub = found->second.subChapters.find(Key(subChapter));
  if (sub == found->second.subChapters.end()) {
    LogMessage("Erreur ( CDataBase \\ GetSubChapterName ) : Erreur sous-chapitre introuvable !");
    return nullptr;
  }
  return Text(sub->second.title);
}

void CDataBase::SetCardFlag(int card, uint8_t flag) {
  if (CDataBaseCard* record = GetCardByHandle(card)) record->linkFlag = flag;
}

bool CDataBase::GetCardFlag(int card) {
  const CDataBaseCard* record = GetCardByHandle(card);
  return record != nullptr && record->linkFlag != 0;
}

void CDataBase::SetAllCardFlags(uint8_t flag) {
  for (auto& entry : m_cards) entry.second.linkFlag = flag;
}

bool CDataBase::SaveCardFlags(CSaveOutput& out) const {
  int32_t count = 0;
  // The count is written ahead of the pairs, so this pass and the next must use the same test.
  // Three flagged cards take 4 + 3 * 5 = 19 bytes.
  for (const auto& entry : m_cards) count += entry.second.linkFlag != 0 ? 1 : 0;
  if (!WriteSaveInt32(out, count)) return false;
  for (const auto& entry : m_cards) {
    if (entry.second.linkFlag == 0) continue;
    if (!WriteSaveInt32(out, Handle(entry.first)) || !WriteSaveByte(out, entry.second.linkFlag)) {
      return false;
    }
  }
  return true;
}

bool CDataBase::LoadCardFlags(CSaveInput& in) {
  constexpr size_t kPairBytes = 5;
  int32_t count = 0;
  // The count is checked before it sizes the vector. Negative values go first, as the cast would
  // make them huge, and dividing the bytes left avoids an overflowing product: with 12 bytes left,
  // 12 / 5 allows 2 pairs and a count of 3 is refused.
  if (!ReadSaveInt32(in, count) || count < 0 ||
      static_cast<size_t>(count) > in.Remaining() / kPairBytes) {
    LogMessage("Erreur ( CDataBase \\ LoadCardFlags ) : Erreur nombre de fiches invalide !");
    return false;
  }
  std::vector<std::pair<int32_t, uint8_t>> pairs(static_cast<size_t>(count));
  for (auto& pair : pairs) {
    if (!ReadSaveInt32(in, pair.first) || !ReadSaveByte(in, pair.second)) {
      LogMessage("Erreur ( CDataBase \\ LoadCardFlags ) : Erreur lecture fiche !");
      return false;
    }
  }
  // Cards that the block does not name keep their flag, and SaveCardFlags leaves out those whose
  // flag is 0. To get exactly the saved state, the flags must be set to 0 before loading.
  for (const auto& [handle, flag] : pairs) {
    auto found = m_cards.find(Key(handle));
    if (found != m_cards.end()) found->second.linkFlag = flag;
  }
  return true;
}

}  // namespace Vorngen
