// Combinations under way and performed: placing and taking objects, enumeration, completion,
// taking objects apart, and the queries of the workshop.
#include <iterator>
#include <utility>

#include "game/inventory/CombiManager.h"

namespace Vorngen {

namespace {

// Cursor walk shared by pending and performed combinations. A cursor left out of range by a
// change of the lists counts as the end of its list.
CombiCursorPhase Deliver(CCombiInstance& instance, CCombiElement& element) {
  // A finished cursor picks the results here as well; the next test looks at the phase before the
  // position is used.
  const auto& list =
      instance.phase == kCombiCursorOperand ? instance.combi.operands : instance.combi.results;
  if (instance.phase == kCombiCursorFinished || instance.position >= list.size()) {
    // Storing the finished phase makes the end stick: EnumerateNext moves nothing in that phase,
    // so further calls return the same end with a blank element until EnumerateFirst restarts the
    // walk.
    instance.phase = kCombiCursorFinished;
    element = CCombiElement();
    return kCombiCursorFinished;
  }
  element = list[instance.position];
  return instance.phase;
}

CombiCursorPhase EnumerateFirst(CCombiInstance& instance, CCombiElement& element) {
  instance.position = 0;
  // Empty operands must be skipped here, because Deliver takes position 0 of an empty list for the
  // end and the results would not be reached.
  if (!instance.combi.operands.empty())
    instance.phase = kCombiCursorOperand;
  else if (!instance.combi.results.empty())
    instance.phase = kCombiCursorResult;
  else
    instance.phase = kCombiCursorFinished;
  return Deliver(instance, element);
}

// With two operands and one result the cursor goes through operand 0, operand 1 and result 0; the
// next step reaches result position 1, which Deliver reports as the end.
CombiCursorPhase EnumerateNext(CCombiInstance& instance, CCombiElement& element) {
  if (instance.phase == kCombiCursorOperand) {
    if (++instance.position >= instance.combi.operands.size()) {
      instance.position = 0;
      instance.phase = kCombiCursorResult;
    }
  } else if (instance.phase == kCombiCursorResult) {
    ++instance.position;
  }
  return Deliver(instance, element);
}

// Gives the same answer as an exhausted walk, so a loop over a serial without a record stops at
// once.
CombiCursorPhase Finished(CCombiElement& element) {
  element = CCombiElement();
  return kCombiCursorFinished;
}

}  // namespace

const CCombiInstance* CCombiManager::FindPending(int32_t serial) const {
  auto found = m_pending.find(serial);
  return found == m_pending.end() ? nullptr : &found->second;
}

// The pointer leads into the map: it survives adding or removing other combinations but dangles
// once this entry is erased, as DeleteCombi does.
CCombiInstance* CCombiManager::GetCombiInstance(int32_t serial) {
  auto found = m_pending.find(serial);
  return found == m_pending.end() ? nullptr : &found->second;
}

CCombi* CCombiManager::FindRule(const std::optional<std::string>& id) {
  if (!id) return nullptr;
  auto found = m_rules.find(*id);
  return found == m_rules.end() ? nullptr : &found->second;
}

// Returns the slot index given to the new object, or -1 when the serial is not pending or no rule
// can seat everything. With rope placed and a rule of rope and hook, placing hook seats rope in
// slot 0 and returns 1.
int32_t CCombiManager::PlaceObjectInCombi(int32_t serial, const CInventoryObject& object) {
  CCombiInstance* pending = GetCombiInstance(serial);
  if (!pending) return -1;
  int32_t result = -1;
  bool relaid = false;
  for (auto& [id, rule] : m_rules) {
    // The rule must seat every placed object and then the new one.
    std::set<size_t> used;
    bool accepts = true;
    for (const CCombiElement& operand : pending->combi.operands) {
      // Objects taken out again do not count, so removing one can let the combination move to a
      // rule that has no slot for it.
      if (operand.state != kCombiStatePlaced) continue;
      size_t slot = FindFreeOperand(rule.operands, operand.Name(), used);
      if (slot == rule.operands.size()) {
        accepts = false;
        break;
      }
      used.insert(slot);
    }
    if (!accepts || FindFreeOperand(rule.operands, object.name, used) == rule.operands.size())
      continue;

    // The old operands are moved out first because the next assignment replaces the list, and the
    // objects already placed have to be seated again from them.
    ElementList old = std::move(pending->combi.operands);
    pending->combi.operands = rule.operands;
    for (size_t k = 0; k < pending->combi.operands.size(); ++k) {
      CCombiElement& slot = pending->combi.operands[k];
      if (result < 0 && slot.state != kCombiStatePlaced && SlotAccepts(slot.Name(), object.name)) {
        // This also replaces the slot's name: a slot that named a class now bears the object's own
        // name. The class name remains in the rule, which is why matching is done against the
        // rule's operands.
        slot.object = object;
        slot.state = kCombiStatePlaced;
        // The mark goes on the rule itself, so combinations copied from it later show this slot as
        // known from the start.
        rule.operands[k].state = kCombiStateKnown;
        result = static_cast<int32_t>(k);
        continue;
      }
      for (auto x = old.begin(); x != old.end(); ++x) {
        if (x->state == kCombiStatePlaced && SlotAccepts(slot.Name(), x->Name())) {
          slot.object = x->object;
          slot.state = x->state;
          // Each old entry is used up once seated, so two slots of the same name receive two
          // different objects. The loop must stop here because the erase invalidates its iterator.
          old.erase(x);
          break;
        }
      }
    }
    if (!relaid) {
      pending->combi.results = rule.results;
      pending->combi.info = rule.info;
      pending->rule = id;
      relaid = true;
    }
  }
  return result;
}

int32_t CCombiManager::CloneCombi(int32_t serial) {
  const CCombiInstance* pending = FindPending(serial);
  if (!pending) return -1;
  // StorePending takes its argument by value, so the clone has its own operands, results and
  // cursor under a new serial, and the source stays pending.
  return StorePending(*pending);
}

// Matches the exact object name, not a class, and frees only the first placed slot that bears it.
// The object's data stays in the slot; the state alone says it is out. The result is -1 when no
// placed operand has the name.
int32_t CCombiManager::TakeObjectFromCombi(int32_t serial, const std::string& object) {
  CCombiInstance* pending = GetCombiInstance(serial);
  if (!pending) return 0;
  for (CCombiElement& operand : pending->combi.operands) {
    if (operand.state == kCombiStatePlaced && operand.Name() == object) {
      operand.state = kCombiStateKnown;
      return 0;
    }
  }
  return -1;
}

// A pending combination without operands counts as complete, while IsCombiStarted answers false
// for it.
bool CCombiManager::IsCombiComplete(int32_t serial) const {
  const CCombiInstance* pending = FindPending(serial);
  if (!pending) return false;
  for (const CCombiElement& operand : pending->combi.operands)
    if (operand.state != kCombiStatePlaced) return false;
  return true;
}

bool CCombiManager::IsCombiStarted(int32_t serial) const {
  const CCombiInstance* pending = FindPending(serial);
  if (!pending) return false;
  for (const CCombiElement& operand : pending->combi.operands)
    if (operand.state == kCombiStatePlaced) return true;
  return false;
}

int32_t CCombiManager::DeleteCombi(int32_t serial) {
  auto found = m_pending.find(serial);
  if (found == m_pending.end()) return 0;
  // The neighbours must be looked up before the erase, while the serial is still in the map. With
  // 3, 5 and 9 pending, deleting 5 returns 9, deleting 9 then returns 3, and deleting 3 returns
  // -1.
  int32_t shown = GetNextCombiSerial(serial);
  if (shown == -1) shown = GetPrevCombiSerial(serial);
  m_pending.erase(found);
  return shown;
}

// The cursor is stored in the combination, so one walk at a time can run on it; FindElement uses
// the same cursor and restarts it.
CombiCursorPhase CCombiManager::GetFirstElement(int32_t serial, CCombiElement& element) {
  CCombiInstance* pending = GetCombiInstance(serial);
  return pending ? EnumerateFirst(*pending, element) : Finished(element);
}

CombiCursorPhase CCombiManager::GetNextElement(int32_t serial, CCombiElement& element) {
  CCombiInstance* pending = GetCombiInstance(serial);
  return pending ? EnumerateNext(*pending, element) : Finished(element);
}

// Unlike the enumeration, which hands out copies, this points at the element itself, so changes
// reach the combination. The pointer is lost when PlaceObjectInCombi lays out the operands anew.
CCombiElement* CCombiManager::GetCurrentElement(int32_t serial) {
  CCombiInstance* pending = GetCombiInstance(serial);
  if (!pending) return nullptr;
  auto& list =
      pending->phase == kCombiCursorOperand ? pending->combi.operands : pending->combi.results;
  if (pending->phase == kCombiCursorFinished || pending->position >= list.size()) return nullptr;
  return &list[pending->position];
}

// Leaves the cursor on the match, so GetCurrentElement can follow with the element itself. Without
// a match the element comes back blank.
CombiCursorPhase CCombiManager::FindElement(int32_t serial, const std::string& name,
                                            CCombiElement& element) {
  CCombiInstance* pending = GetCombiInstance(serial);
  if (!pending) return Finished(element);
  for (CombiCursorPhase phase = EnumerateFirst(*pending, element); phase != kCombiCursorFinished;
       phase = EnumerateNext(*pending, element)) {
    // The class test runs the opposite way to SlotAccepts: here the searched name may be a class
    // and the element one of its members.
    if (element.Name() == name || IsObjectOfClass(name, element.Name())) return phase;
  }
  return kCombiCursorFinished;
}

// The combination stays pending; a copy goes into the performed ones. The operands are not tested
// here, IsCombiComplete answers for them.
void CCombiManager::CompleteCombi(int32_t serial) {
  CCombiInstance* pending = GetCombiInstance(serial);
  if (!pending) return;
  CCombi* rule = FindRule(pending->rule);
  for (size_t k = 0; k < pending->combi.results.size(); ++k) {
    // The rule is looked up again by id and may have been declared anew with fewer results than
    // this copy, hence the bound.
    if (rule && k < rule->results.size()) rule->results[k].state = kCombiStateKnown;
    pending->combi.results[k].state = kCombiStateProduced;
    // The results take the combination's serial, and this is the link by which DecomposeObject,
    // FindMakingCombi and the recipe walk find the performed record from an object.
    pending->combi.results[k].object.serial = serial;
  }
  m_done[serial] = *pending;
}

bool CCombiManager::FindOperandInCombi(int32_t serial, const std::string& object,
                                       CCombiElement& element) const {
  // Clearing first leaves a blank element on every failing path. The search ignores the slot's
  // state, so an empty slot can match too.
  element = CCombiElement();
  const CCombiInstance* pending = FindPending(serial);
  if (!pending) return false;
  for (const CCombiElement& operand : pending->combi.operands) {
    if (SlotAccepts(operand.Name(), object)) {
      element = operand;
      return true;
    }
  }
  return false;
}

bool CCombiManager::FindResultInCombi(int32_t serial, const std::string& object,
                                      CCombiElement& element) const {
  element = CCombiElement();
  const CCombiInstance* pending = FindPending(serial);
  if (!pending) return false;
  for (const CCombiElement& result : pending->combi.results) {
    if (SlotAccepts(result.Name(), object)) {
      element = result;
      return true;
    }
  }
  return false;
}

// The result points into the performed combinations or the rules; DecomposeObject erases the
// performed record, so the pointer must not be kept across that call.
const CCombi* CCombiManager::FindMakingCombi(const CInventoryObject& object) const {
  auto done = m_done.find(object.serial);
  if (done != m_done.end()) return &done->second.combi;
  auto rule = FindRuleMaking(object.name);
  return rule == m_rules.end() ? nullptr : &rule->second;
}

// Result names are compared exactly, without looking into classes, and the smallest rule id wins
// when several rules make the object.
CCombiManager::RuleTable::const_iterator CCombiManager::FindRuleMaking(
    const std::string& name) const {
  for (auto rule = m_rules.begin(); rule != m_rules.end(); ++rule)
    for (const CCombiElement& result : rule->second.results)
      if (result.Name() == name) return rule;
  return m_rules.end();
}

bool CCombiManager::DecomposeObject(const CInventoryObject& object, int32_t& serial) {
  auto takenApart = [](CCombiInstance& instance) {
    // All operands become placed so that they can be taken out one by one, and the results become
    // taken because the object no longer exists as a whole.
    for (CCombiElement& operand : instance.combi.operands) operand.state = kCombiStatePlaced;
    for (CCombiElement& result : instance.combi.results) result.state = kCombiStateTaken;
  };
  serial = -1;
  auto done = m_done.find(object.serial);
  if (done != m_done.end()) {
    // The performed record is preferred because it holds the objects really used. It is copied
    // under a new serial and then erased, so the old serial no longer leads to it.
    CCombiInstance copy = done->second;
    takenApart(copy);
    serial = StorePending(std::move(copy));
    m_done.erase(object.serial);
    return true;
  }
  auto rule = FindRuleMaking(object.name);
  if (rule == m_rules.end()) return false;
  CCombiInstance copy;
  // A rule knows only names, so an operand slot for a class keeps the class name here instead of
  // that of a particular object.
  copy.combi = rule->second;
  copy.rule = rule->first;
  takenApart(copy);
  serial = StorePending(std::move(copy));
  return true;
}

// True also for a serial that is not pending and for a combination without results.
bool CCombiManager::AreResultsTaken(int32_t serial) const {
  const CCombiInstance* pending = FindPending(serial);
  if (!pending) return true;
  for (const CCombiElement& result : pending->combi.results)
    if (result.state != kCombiStateTaken) return false;
  return true;
}

void CCombiManager::MakeResultsAvailable(int32_t serial) {
  CCombiInstance* pending = GetCombiInstance(serial);
  if (!pending) return;
  for (CCombiElement& result : pending->combi.results) result.state = kCombiStateProduced;
}

std::string CCombiManager::GetCombiId(int32_t serial) const {
  const CCombiInstance* pending = FindPending(serial);
  return pending && pending->rule ? *pending->rule : std::string();
}

// The map is ordered by serial, so first, last, previous and next all follow numeric order, with
// -1 standing for no neighbour.
int32_t CCombiManager::GetFirstCombiSerial() const {
  return m_pending.empty() ? -1 : m_pending.begin()->first;
}

bool CCombiManager::IsFirstCombi(int32_t serial) const {
  return !m_pending.empty() && m_pending.begin()->first == serial;
}

bool CCombiManager::IsLastCombi(int32_t serial) const {
  return !m_pending.empty() && m_pending.rbegin()->first == serial;
}

int32_t CCombiManager::GetPrevCombiSerial(int32_t serial) const {
  auto found = m_pending.find(serial);
  if (found == m_pending.end() || found == m_pending.begin()) return -1;
  return std::prev(found)->first;
}

int32_t CCombiManager::GetNextCombiSerial(int32_t serial) const {
  auto found = m_pending.find(serial);
  if (found == m_pending.end()) return -1;
  auto next = std::next(found);
  return next == m_pending.end() ? -1 : next->first;
}

bool CCombiManager::IsMarkedResult(const std::string& name) const {
  return m_markedResults.count(name) != 0;
}

// This cursor belongs to the performed copy, so walking a recipe does not disturb a walk over the
// pending combination of the same serial.
CombiCursorPhase CCombiManager::GetFirstRecipeElement(const CInventoryObject& object,
                                                      CCombiElement& element) {
  auto done = m_done.find(object.serial);
  return done == m_done.end() ? Finished(element) : EnumerateFirst(done->second, element);
}

CombiCursorPhase CCombiManager::GetNextRecipeElement(const CInventoryObject& object,
                                                     CCombiElement& element) {
  auto done = m_done.find(object.serial);
  return done == m_done.end() ? Finished(element) : EnumerateNext(done->second, element);
}

}  // namespace Vorngen
