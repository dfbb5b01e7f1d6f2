// Save records of the combination manager: elements, lists, combinations, instances and the block.
#include <string>
#include <utility>

#include "game/SaveStream.h"
#include "game/inventory/CombiManager.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Smallest encoded sizes, used to refuse counts that the remaining bytes cannot hold.
constexpr size_t kMinElementBytes = 4 + 4 + 4 + 4 + 4;  // name length, age, serial, state, kept
// These minimums must never exceed the true smallest encoding, or a valid save would be refused.
// They have to follow each change made to the matching Write method.
constexpr size_t kMinCombiBytes = CCombiManager::kMinCombiBytes;
// Adds to the combination a rule id of length zero and the phase, matching the order in
// WriteCombiInstance.
constexpr size_t kMinInstanceBytes = kMinCombiBytes + 4 + 4;  // rule id length, phase
constexpr size_t kMinRuleEntryBytes = 4 + kMinCombiBytes;
// The leading 4 bytes are the serial that SavePendingCombis and SaveDoneCombis write before each
// instance.
constexpr size_t kMinInstanceEntryBytes = 4 + kMinInstanceBytes;
constexpr size_t kMinNameBytes = 4;

// Reads a section count; refuses a negative count or one the remaining bytes cannot hold.
bool ReadCount(CSaveInput& file, size_t minEntryBytes, const char* part, size_t& count) {
  // Held in a named string because the call below receives only a pointer into it.
  std::string who = std::string("CCombiManager \\ Load : ") + part;
  return ReadInt32Count(file, minEntryBytes, who.c_str(), count);
}

// Section counts are signed 32-bit values, to match ReadCount; element lists use an unsigned count
// instead, so the two pairs cannot be mixed.
bool WriteCount(CSaveOutput& file, size_t count) {
  return WriteSaveInt32(file, static_cast<int32_t>(count));
}

}  // namespace

// Writes object, state and kept flag in the order ReadCombiElement expects. The chain stops at the
// first failed write, leaving the earlier fields in the output.
bool CCombiManager::WriteCombiElement(const CCombiElement& element, CSaveOutput& file,
                                      uint32_t now) {
  return element.object.Write(file, now) && WriteSaveInt32(file, element.state) &&
         WriteSaveInt32(file, element.kept ? 1 : 0);
}

// Reads into a local and moves it out at the end, so a failed read or a bad state leaves the
// caller's element as it was.
bool CCombiManager::ReadCombiElement(CCombiElement& element, CSaveInput& file, uint32_t now) {
  CCombiElement read;
  // Left without a value on purpose: the chained reads below return before either variable is used
  // if one of them fails.
  int32_t state;
  int32_t kept;
  if (!read.object.Read(file, now) || !ReadSaveInt32(file, state) || !ReadSaveInt32(file, kept))
    return false;
  // Both bounds are valid states. A value outside them would match none of the tests on state,
  // such as the one that finds placed operands.
  if (state < kCombiStateUnknown || state > kCombiStateTaken) {
    LogMessage("Erreur( CCombiManager \\ ReadCombiElement ) : etat invalide (%d) pour '%s' !",
               state, read.Name().c_str());
    return false;
  }
  read.state = state;
  // Any non-zero value counts as kept, although the writer stores only 0 or 1.
  read.kept = kept != 0;
  element = std::move(read);
  return true;
}

bool CCombiManager::WriteElementList(const ElementList& list, CSaveOutput& file, uint32_t now) {
  if (!WriteSaveUInt32(file, static_cast<uint32_t>(list.size()))) return false;
  for (const CCombiElement& element : list)
    if (!WriteCombiElement(element, file, now)) return false;
  return true;
}

bool CCombiManager::ReadElementList(ElementList& list, CSaveInput& file, uint32_t now) {
  size_t count;
  // The check against the remaining bytes has to come before the reserve below, which would
  // otherwise try to allocate whatever size a damaged count asked for.
  if (!ReadUInt32Count(file, kMinElementBytes, "CCombiManager \\ ReadElementList", count))
    return false;
  ElementList read;
  read.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    CCombiElement element;
    if (!ReadCombiElement(element, file, now)) return false;
    read.push_back(std::move(element));
  }
  list = std::move(read);
  return true;
}

bool CCombiManager::WriteCombi(const CCombi& combi, CSaveOutput& file, uint32_t now) {
  return WriteElementList(combi.operands, file, now) &&
         WriteElementList(combi.results, file, now) && WriteName(file, combi.info);
}

// As with elements, the target changes only when operands, results and info have all been read.
bool CCombiManager::ReadCombi(CCombi& combi, CSaveInput& file, uint32_t now) {
  CCombi read;
  if (!ReadElementList(read.operands, file, now) || !ReadElementList(read.results, file, now) ||
      !ReadName(file, read.info))
    return false;
  combi = std::move(read);
  return true;
}

// The cursor position is not written, and an instance without a rule stores an empty id.
bool CCombiManager::WriteCombiInstance(const CCombiInstance& instance, CSaveOutput& file,
                                       uint32_t now) {
  return WriteCombi(instance.combi, file, now) &&
         WriteName(file, instance.rule ? *instance.rule : std::string()) &&
         WriteSaveInt32(file, instance.phase);
}

// Needs the manager, unlike the other element readers, because the rule id is looked up in
// m_rules. The rules must therefore be loaded before any instance.
bool CCombiManager::ReadCombiInstance(CCombiInstance& instance, CSaveInput& file,
                                      uint32_t now) const {
  CCombiInstance read;
  std::string id;
  int32_t phase;
  if (!ReadCombi(read.combi, file, now) || !ReadName(file, id) || !ReadSaveInt32(file, phase))
    return false;
  // Checked as an integer before the cast, so that the enum never holds a value outside its
  // phases.
  if (phase < kCombiCursorOperand || phase > kCombiCursorFinished) {
    LogMessage("Erreur( CCombiManager \\ ReadCombiInstance ) : phase invalide (%d) !", phase);
    return false;
  }
  // An id that is not in the table leaves the instance without a rule instead of failing the load;
  // its operands and results were saved in full.
  if (m_rules.count(id) != 0) read.rule = id;
  read.phase = static_cast<CombiCursorPhase>(phase);
  // The position was not saved, so the cursor restarts at the beginning of the restored phase.
  read.position = 0;
  instance = std::move(read);
  return true;
}

// Only the names are stored. LoadMarkedResults sets each one to true, so being listed is what
// marks a result.
bool CCombiManager::SaveMarkedResults(CSaveOutput& file) const {
  if (!WriteCount(file, m_markedResults.size())) return false;
  for (const auto& [name, marked] : m_markedResults)
    if (!WriteName(file, name)) return false;
  return true;
}

bool CCombiManager::SaveRules(CSaveOutput& file, uint32_t now) const {
  if (!WriteCount(file, m_rules.size())) return false;
  for (const auto& [id, rule] : m_rules)
    if (!WriteName(file, id) || !WriteCombi(rule, file, now)) return false;
  return true;
}

bool CCombiManager::SavePendingCombis(CSaveOutput& file, uint32_t now) const {
  if (!WriteCount(file, m_pending.size())) return false;
  for (const auto& [serial, instance] : m_pending)
    if (!WriteSaveInt32(file, serial) || !WriteCombiInstance(instance, file, now)) return false;
  return true;
}

bool CCombiManager::SaveDoneCombis(CSaveOutput& file, uint32_t now) const {
  if (!WriteCount(file, m_done.size())) return false;
  for (const auto& [serial, instance] : m_done)
    if (!WriteSaveInt32(file, serial) || !WriteCombiInstance(instance, file, now)) return false;
  return true;
}

// Static, as Save calls it from a const method: the object serial counter is shared by all
// managers and is not part of one manager's tables.
bool CCombiManager::SaveObjectSerial(CSaveOutput& file) {
  return WriteSaveInt32(file, PeekObjectSerial());
}

// The five sections carry no tags, so their order is the format and must stay the same as in Load.
// A failure is logged but leaves the sections already written in the output.
bool CCombiManager::Save(CSaveOutput& file, uint32_t now) const {
  if (SaveMarkedResults(file) && SaveRules(file, now) && SavePendingCombis(file, now) &&
      SaveDoneCombis(file, now) && SaveObjectSerial(file))
    return true;
  LogMessage("Erreur( CCombiManager \\ Save ) : erreur d'ecriture des combinaisons !");
  return false;
}

bool CCombiManager::LoadMarkedResults(CSaveInput& file) {
  m_markedResults.clear();
  size_t count;
  if (!ReadCount(file, kMinNameBytes, "resultats marques", count)) return false;
  for (size_t i = 0; i < count; ++i) {
    std::string name;
    if (!ReadName(file, name)) return false;
    m_markedResults[name] = true;
  }
  return true;
}

// Replaces the table rather than merging into it. If an id appears twice, the later rule wins.
bool CCombiManager::LoadRules(CSaveInput& file, uint32_t now) {
  m_rules.clear();
  size_t count;
  if (!ReadCount(file, kMinRuleEntryBytes, "regles", count)) return false;
  for (size_t i = 0; i < count; ++i) {
    std::string id;
    CCombi rule;
    if (!ReadName(file, id) || !ReadCombi(rule, file, now)) return false;
    m_rules[id] = std::move(rule);
  }
  return true;
}

// Shared by the pending and done tables, which have the same layout; `part` serves only to name
// the section in the log. The table is emptied before the count is read, so a failure leaves it
// partly filled until Load puts the old one back.
bool CCombiManager::LoadInstances(CSaveInput& file, uint32_t now, InstanceTable& table,
                                  const char* part) {
  table.clear();
  size_t count;
  if (!ReadCount(file, kMinInstanceEntryBytes, part, count)) return false;
  for (size_t i = 0; i < count; ++i) {
    int32_t serial;
    CCombiInstance instance;
    if (!ReadSaveInt32(file, serial) || !ReadCombiInstance(instance, file, now)) return false;
    table[serial] = std::move(instance);
  }
  return true;
}

bool CCombiManager::LoadPendingCombis(CSaveInput& file, uint32_t now) {
  return LoadInstances(file, now, m_pending, "combinaisons en cours");
}

bool CCombiManager::LoadDoneCombis(CSaveInput& file, uint32_t now) {
  return LoadInstances(file, now, m_done, "combinaisons faites");
}

bool CCombiManager::LoadObjectSerial(CSaveInput& file) {
  int32_t serial;
  if (!ReadSaveInt32(file, serial)) return false;
  SetObjectSerial(serial);
  return true;
}

// All or nothing for the manager: either the five sections load or the previous state returns. The
// read position of the file is not rewound on failure.
bool CCombiManager::Load(CSaveInput& file, uint32_t now) {
  // Copies, not moves, since they are needed only if a later section fails.
  auto markedResults = m_markedResults;
  auto rules = m_rules;
  auto pending = m_pending;
  auto done = m_done;
  int32_t serial = PeekObjectSerial();
  // LoadRules has to precede both instance sections, which resolve their rule ids against the new
  // table.
  if (LoadMarkedResults(file) && LoadRules(file, now) && LoadPendingCombis(file, now) &&
      LoadDoneCombis(file, now) && LoadObjectSerial(file))
    return true;
  LogMessage("Erreur( CCombiManager \\ Load ) : bloc des combinaisons illisible !");
  m_markedResults = std::move(markedResults);
  m_rules = std::move(rules);
  m_pending = std::move(pending);
  m_done = std::move(done);
  // The counter is shared between managers, so it is put back along with this manager's own
  // tables.
  SetObjectSerial(serial);
  return false;
}

}  // namespace Vorngen
