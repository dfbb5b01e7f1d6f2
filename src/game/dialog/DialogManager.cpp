// Dialogue managers: the subject model and its turn state, the played subjects and their save
// record, the scene script's events and the text of the subject and choice lists.
#include "game/dialog/DialogManager.h"

#include <algorithm>
#include <utility>

#include "core/files/StringManager.h"
#include "core/save/SaveFile.h"
#include "engine/Core.h"
#include "platform/DebugLog.h"
#include "script/ScriptManager.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {

// One clickable line of a list: "@id[text]" and CR LF.
void AppendLinkLine(std::string& text, int32_t id, const CStringManager& strings) {
  text += '@';
  text += std::to_string(id);
  text += '[';
  text += strings.GetString(id);
  text += "]\r\n";
}

// Hidden subjects stay in the model. This test keeps them out of the list text and out of reach of
// PlaySubjectId.
bool IsListed(const DialogSubject& subject) { return (subject.flags & kSubjectFlagHidden) == 0; }

bool ReadUint32(CSaveInput& in, uint32_t& value) {
  int32_t raw = 0;
  if (!ReadSaveInt32(in, raw)) return false;
  value = static_cast<uint32_t>(raw);
  return true;
}

}  // namespace

// ---- CDialogManager ----

CDialogManager::CDialogManager() { Reset(); }

CDialogManager::~CDialogManager() = default;

// Also drops the speakers, which ResetSubjects keeps so that a new set of subjects can use them.
void CDialogManager::Reset() {
  m_speakers.clear();
  ResetSubjects();
}

// The turn state is cleared along with the list, because m_current and m_retort are positions in
// it and would otherwise point into the next set of subjects.
void CDialogManager::ResetSubjects() {
  m_subjects.clear();
  m_current = kNoSubject;
  m_retort = 0;
  m_pending = m_running = m_subjectEnd = false;
  m_lastSpeaker = kDialogNone;
}

// Names are not checked for duplicates. Lookups by name return the first match, so a second
// subject of the same name stays behind the first until that one is removed.
void CDialogManager::AddSubject(const std::string& name, int32_t textId, bool flag) {
  m_subjects.push_back({name, flag ? kSubjectFlagGiven : 0, textId, {}});
}

void CDialogManager::AddSpeaker(const std::string& name, CColor color) {
  m_speakers[name] = {name, color};
}

void CDialogManager::AddSubjectRetort(const std::string& subject, const std::string& speaker,
                                      int32_t textId) {
  // Retorts are played in the order they are added. An unknown subject is ignored.
  if (DialogSubject* s = FindSubject(subject)) s->retorts.push_back({speaker, textId});
}

void CDialogManager::SetDialogFlag(const std::string& subject, int32_t bits, bool set) {
  DialogSubject* s = FindSubject(subject);
  if (!s) return;
  if (set)
    s->flags |= bits;
  else
    s->flags &= ~bits;
}

// Gives 1 as soon as one of the asked bits is set, not only when all are: flags 1 asked with bits
// 3 gives 1. An unknown subject gives 0.
int32_t CDialogManager::GetDialogFlag(const std::string& subject, int32_t bits) const {
  const DialogSubject* s = FindSubject(subject);
  return s && (s->flags & bits) != 0 ? 1 : 0;
}

void CDialogManager::RemoveSubject(const std::string& name) {
  auto it = std::find_if(m_subjects.begin(), m_subjects.end(),
                         [&name](const DialogSubject& s) { return s.name == name; });
  if (it == m_subjects.end()) return;
  const size_t index = static_cast<size_t>(it - m_subjects.begin());
  m_subjects.erase(it);
  // The current subject keeps its place in the list; removed, there is none.
  if (m_current == kNoSubject || index > m_current) return;
  // Erasing an earlier entry shifts the current one down: with subject 3 current, removing subject
  // 1 makes it subject 2.
  if (index < m_current)
    --m_current;
  else
    m_current = kNoSubject;
}

bool CDialogManager::PlaySubject(const std::string& name) {
  // Cleared before the search, so an unknown name leaves no subject current.
  m_current = kNoSubject;
  auto it = std::find_if(m_subjects.begin(), m_subjects.end(),
                         [&name](const DialogSubject& s) { return s.name == name; });
  if (it == m_subjects.end()) return false;
  m_current = static_cast<size_t>(it - m_subjects.begin());
  m_pending = false;
  m_retort = 0;
  if (!it->retorts.empty()) {
    m_pending = true;
    m_subjectEnd = false;
    return true;
  }
  // A subject without retorts is over at once. It stays current, but the result is false, as for
  // an unknown name.
  m_subjectEnd = true;
  return false;
}

// Plays the first subject with this text id that the filter accepts. A refused one does not end
// the search, so a later subject with the same id can still be chosen. PlaySubject is virtual, so
// a derived manager's version runs.
bool CDialogManager::PlaySubjectIf(int32_t textId, SubjectFilter filter) {
  if (!filter) return false;
  for (const DialogSubject& s : m_subjects) {
    if (s.textId != textId || !filter(s)) continue;
    const std::string name = s.name;  // PlaySubject may change the list
    return PlaySubject(name);
  }
  return false;
}

bool CDialogManager::ProposeSubjects(bool /*on*/) {
  m_current = kNoSubject;
  return true;
}

// Accepts the end only of the retort that is running, identified by its text id; a late or foreign
// id changes nothing. ContinueRetort must have been called first, since it sets m_running.
bool CDialogManager::EndCurrentRetort(int32_t textId) {
  const DialogRetort* retort = CurrentRetort();
  if (!m_running || !retort || retort->textId != textId) return false;
  m_lastSpeaker = retort->speaker;
  m_running = false;
  // With two retorts, ending the first moves m_retort to 1 and makes the second wait; ending the
  // second moves it to 2 and marks the end of the subject.
  ++m_retort;
  if (m_retort >= m_subjects[m_current].retorts.size())
    m_subjectEnd = true;
  else
    m_pending = true;
  return true;
}

bool CDialogManager::EndSubject() {
  m_current = kNoSubject;
  m_subjectEnd = false;
  m_lastSpeaker = kDialogNone;
  return true;
}

// Moves the turn from waiting to running without moving m_retort. EndCurrentRetort does that once
// the line is over.
bool CDialogManager::ContinueRetort() {
  m_pending = false;
  m_running = true;
  return true;
}

std::string CDialogManager::WhoHasToTalk() const {
  // A retort waits only in a current subject: ProposeSubjects and EndSubject leave the flag on.
  if (m_pending) {
    if (const DialogRetort* retort = CurrentRetort()) return retort->speaker;
  }
  // The order decides the answer: a waiting speaker comes before a running retort, and that before
  // the end of the subject.
  if (m_running) return kDialogRunning;
  if (m_subjectEnd) return kDialogSubjectEnd;
  return kDialogNone;
}

const DialogSpeaker* CDialogManager::FindSpeaker(const std::string& name) const {
  // Speakers are only given out during a turn. Outside one, even a registered name yields null.
  if ((!m_pending && !m_running) || !CurrentSubject()) return nullptr;
  auto it = m_speakers.find(name);
  return it == m_speakers.end() ? nullptr : &it->second;
}

std::optional<DialogLine> CDialogManager::LineToPlay() const {
  const DialogRetort* retort = ActiveRetort();
  if (!retort) return std::nullopt;
  DialogLine line;
  line.textId = retort->textId;
  // A speaker that was never registered still gets a line, with the retort's name and the other
  // speaker fields at their defaults.
  if (const DialogSpeaker* speaker = FindSpeaker(retort->speaker))
    line.speaker = *speaker;
  else
    line.speaker.name = retort->speaker;
  return line;
}

const DialogSubject* CDialogManager::CurrentSubject() const {
  // The bound test also covers the case of no subject, so kNoSubject must never be a valid index.
  // The pointer goes into the vector and does not outlive a change of the list.
  return m_current < m_subjects.size() ? &m_subjects[m_current] : nullptr;
}

const DialogRetort* CDialogManager::CurrentRetort() const {
  const DialogSubject* subject = CurrentSubject();
  // After the last retort m_retort equals the number of retorts, which gives null here.
  return subject && m_retort < subject->retorts.size() ? &subject->retorts[m_retort] : nullptr;
}

// Unlike CurrentRetort, this needs a turn that waits or runs, so the line, speaker and id queries
// agree on when there is something to play.
const DialogRetort* CDialogManager::ActiveRetort() const {
  return m_pending || m_running ? CurrentRetort() : nullptr;
}

std::string CDialogManager::CurrentSubjectName() const {
  const DialogSubject* subject = CurrentSubject();
  return subject ? subject->name : kDialogNone;
}

std::string CDialogManager::CurrentSpeakerName() const {
  const DialogRetort* retort = ActiveRetort();
  return retort ? retort->speaker : kDialogNone;
}

int32_t CDialogManager::CurrentRetortId() const {
  const DialogRetort* retort = ActiveRetort();
  return retort ? retort->textId : -1;
}

std::string CDialogManager::SubjectListText(const CStringManager& strings) const {
  std::string text;
  for (const DialogSubject& s : m_subjects)
    if (IsListed(s)) AppendLinkLine(text, s.textId, strings);
  return text;
}

DialogSubject* CDialogManager::FindSubject(const std::string& name) {
  for (DialogSubject& s : m_subjects)
    if (s.name == name) return &s;
  return nullptr;
}

const DialogSubject* CDialogManager::FindSubject(const std::string& name) const {
  // The const_cast only shares the search: the other overload changes nothing, and the result is
  // const again.
  return const_cast<CDialogManager*>(this)->FindSubject(name);
}

// ---- CScriptDialogManager ----

CScriptDialogManager::CScriptDialogManager() = default;

CScriptDialogManager::~CScriptDialogManager() = default;

// Always returns true, even where the base version returns false. The name is recorded as played
// before the notification, so a script that saves while handling it already finds it in the
// record.
bool CScriptDialogManager::PlaySubject(const std::string& name) {
  m_played.insert(name);
  CDialogManager::PlaySubject(name);
  // A name that no subject has is announced too, under the name asked for.
  NotifyScene(name, "StartSubject", 0);
  return true;
}

bool CScriptDialogManager::ProposeSubjects(bool on) {
  // Turning the proposal off only records the state; the current subject and the display are left
  // alone.
  m_proposing = on;
  if (!on) return true;
  CDialogManager::ProposeSubjects(on);
  if (m_display) m_display->ShowSubjects();
  return true;
}

bool CScriptDialogManager::EndCurrentRetort(int32_t textId) {
  if (!CDialogManager::EndCurrentRetort(textId)) return false;
  // The base step has already advanced the turn, but the subject stays current even after its last
  // retort, so its name can still be read here.
  NotifyScene(CurrentSubjectName(), "EndRetort", textId);
  return true;
}

bool CScriptDialogManager::EndSubject() {
  CDialogManager::EndSubject();
  if (m_display) m_display->EndDialog();
  return true;
}

bool CScriptDialogManager::ContinueRetort() {
  // The state changes first, so that m_running is already set when the display is asked to play
  // the retort.
  CDialogManager::ContinueRetort();
  if (CCore* core = CCore::PeekInstance()) core->ShowCursor(false);
  if (m_display) m_display->PlayCurrentRetort();
  return true;
}

bool CScriptDialogManager::PlaySubjectId(int32_t textId) {
  // The filter stops a hidden subject from being played through its id. The result is true whether
  // or not a subject was found.
  PlaySubjectIf(textId, &IsListed);
  return true;
}

void CScriptDialogManager::NotifyScene(const std::string& name, const char* event, int32_t value) {
  CCore* core = CCore::PeekInstance();
  CScene* scene = core ? core->PeekCurScene() : nullptr;
  if (!scene || scene->GetScriptHandle() == kNoScript) return;
  // The script may rebuild the subjects while it handles the event: the name is a copy.
  const std::string copy = name;
  core->GetScriptManager().ActionNotifyScript(scene->GetScriptHandle(), copy.c_str(), event,
                                              nullptr, value);
}

// Writes the count, then the length and bytes of each name, in the sorted order of the set. The
// first failed write ends the loop, and one message covers every kind of failure.
bool CScriptDialogManager::SaveSubjects(CSaveOutput& file) const {
  bool ok = WriteSaveInt32(file, static_cast<int32_t>(m_played.size()));
  for (auto it = m_played.begin(); ok && it != m_played.end(); ++it)
    ok = WriteSaveInt32(file, static_cast<int32_t>(it->size())) &&
         (it->empty() || file.Write(it->data(), it->size()));
  if (!ok)
    LogMessage("Erreur( CScriptDialogManager \\ SaveSubjects ) : erreur d'ecriture des sujets !");
  return ok;
}

// Reads into a local set and swaps it in only on success, so a damaged record leaves the played
// subjects as they were.
bool CScriptDialogManager::LoadSubjects(CSaveInput& file) {
  std::set<std::string> played;
  if (!ReadPlayedSubjects(file, played)) return false;
  m_played.swap(played);
  return true;
}

bool CScriptDialogManager::ReadPlayedSubjects(CSaveInput& file, std::set<std::string>& out) {
  // Each name takes at least its length: a count or a length beyond the bytes left is damage.
  uint32_t count = 0;
  // With 11 bytes left, 11 / 4 = 2, so a count of 3 is refused before any name is read.
  if (!ReadUint32(file, count) || count > file.Remaining() / 4) {
    LogMessage("Erreur( CScriptDialogManager \\ LoadSubjects ) : nombre de sujets invalide !");
    return false;
  }
  std::set<std::string> played;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    std::string name;
    const bool sized = ReadUint32(file, length) && length <= file.Remaining();
    // Resized only after the length has passed the test against the bytes left, so a damaged
    // length cannot ask for a huge allocation.
    if (sized) name.resize(length);
    if (!sized || (length != 0 && !file.Read(name.data(), length))) {
      LogMessage("Erreur( CScriptDialogManager \\ LoadSubjects ) : nom de sujet invalide !");
      return false;
    }
    // The set merges a repeated name, so it can end up smaller than the count in the record.
    played.insert(std::move(name));
  }
  out = std::move(played);
  return true;
}

CScriptDialogManager& GetDialogManager() {
  // Built on the first call and shared by all callers from then on.
  static CScriptDialogManager manager;
  return manager;
}

std::string ChoiceListText(const int32_t (&ids)[4], const CStringManager& strings) {
  std::string text;
  for (int32_t id : ids) {
    // The first -1 ends the list: {12, 7, -1, 9} gives lines for 12 and 7 only. Four valid ids
    // need no end mark.
    if (id == -1) break;
    AppendLinkLine(text, id, strings);
  }
  return text;
}

}  // namespace Vorngen
