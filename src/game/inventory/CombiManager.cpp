// Combination manager: the class table, rule declaration, the name check and the pair resolver.
#include "game/inventory/CombiManager.h"

#include <cstring>
#include <utility>

#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// One counter serves all managers in the process, which keeps combination serials and object
// serials from being handed out twice in a row of calls.
int32_t g_nextObjectSerial = 0;

// The name inside a one-character wrapper such as "(...)" or "[...]"; the closing character is
// dropped without being checked.
std::string Unwrap(const std::string& text) {
  // "(rope)" has 6 characters, so 4 are kept from index 1, giving "rope". Shorter texts are caught
  // first, since substr from index 1 throws on an empty string.
  return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
}

CCombiElement MakeSlot(std::string name, bool kept) {
  CCombiElement element;
  element.object = CInventoryObject(std::move(name));
  element.kept = kept;
  return element;
}

// Absent arguments of AddCombi arrive as null, which strcmp must not be given.
bool IsSeparator(const char* text) { return text != nullptr && std::strcmp(text, "=") == 0; }

}  // namespace

int32_t CCombiManager::NewObjectSerial() {
  int32_t serial = g_nextObjectSerial;
  // The step is done unsigned because signed overflow is undefined; after 2147483647 the counter
  // continues at -2147483648.
  g_nextObjectSerial = static_cast<int32_t>(static_cast<uint32_t>(serial) + 1u);
  return serial;
}

int32_t CCombiManager::PeekObjectSerial() { return g_nextObjectSerial; }

void CCombiManager::SetObjectSerial(int32_t value) { g_nextObjectSerial = value; }

// Each manager works on its own copies, so the known marks put on its rules do not reach other
// managers. Pending and performed combinations start empty.
CCombiManager::CCombiManager()
    : m_markedResults(GameTable().m_markedResults),
      m_rules(GameTable().m_rules),
      m_classes(GameTable().m_classes) {}

CCombiManager::~CCombiManager() = default;

bool CCombiManager::AddClass(const std::string& name) {
  // Declaring an existing class again empties it, so members have to be added after this call.
  m_classes[name].clear();
  return true;
}

bool CCombiManager::AddObjectToClass(const std::string& className, const std::string& object) {
  auto found = m_classes.find(className);
  if (found == m_classes.end()) return false;
  // False also when the object is already a member, not just when the class is missing.
  return found->second.insert(object).second;
}

bool CCombiManager::AddClassToClass(const std::string& className,
                                    const std::string& includedClass) {
  auto target = m_classes.find(className);
  auto source = m_classes.find(includedClass);
  if (target == m_classes.end() || source == m_classes.end()) return false;
  // Members are copied as they are now; objects added to the included class later do not follow.
  // The temporary copy also allows a class to be included in itself, as a set must not insert a
  // range of its own elements.
  std::set<std::string> members = source->second;
  target->second.insert(members.begin(), members.end());
  return true;
}

bool CCombiManager::RemoveObjectFromClass(const std::string& className, const std::string& object) {
  auto found = m_classes.find(className);
  if (found == m_classes.end()) return false;
  found->second.erase(object);
  return true;
}

bool CCombiManager::IsObjectOfClass(const std::string& className, const std::string& object) const {
  auto found = m_classes.find(className);
  return found != m_classes.end() && found->second.count(object) != 0;
}

bool CCombiManager::CreateCombi(const std::string& id, const std::string& info) {
  CCombi& rule = m_rules[id];
  // An id declared again loses its operands and results, while combinations already opened keep
  // their own copies.
  rule = CCombi();
  rule.info = info;
  return true;
}

bool CCombiManager::AddCombiOperand(const std::string& id, const std::string& text) {
  bool kept = !text.empty() && text[0] == '(';
  auto rule = m_rules.find(id);
  if (rule == m_rules.end()) return false;
  // Slots are numbered in the order of these calls, and those numbers are the indexes that
  // FindMatchingCombis and PlaceObjectInCombi return.
  rule->second.operands.push_back(MakeSlot(kept ? Unwrap(text) : text, kept));
  return true;
}

bool CCombiManager::AddCombiResult(const std::string& id, const std::string& text) {
  std::string name = text;
  if (!text.empty() && text[0] == '[') {
    // The brackets must go before the name is stored, because results are later compared with
    // plain object names.
    name = Unwrap(text);
    m_markedResults[name] = true;
  }
  auto rule = m_rules.find(id);
  if (rule == m_rules.end()) return false;
  rule->second.results.push_back(MakeSlot(std::move(name), false));
  return true;
}

bool CCombiManager::AddCombi(const char* id, const char* info, const char* a1, const char* a2,
                             const char* a3, const char* a4, const char* a5, const char* a6) {
  if (id == nullptr || !CreateCombi(id, info ? info : "")) return false;
  auto operand = [&](const char* text) {
    if (text) AddCombiOperand(id, text);
  };
  auto result = [&](const char* text) {
    if (text) AddCombiResult(id, text);
  };
  operand(a1);
  operand(a2);
  // The place of "=" decides the layout. In fifth place it means four operands and one result, in
  // fourth place three operands and up to two results. Otherwise a3 is passed over as the
  // separator and a4 to a6 are results, so rope, hook, "=", grapple gives two operands and one
  // result.
  if (IsSeparator(a5)) {
    operand(a3);
    operand(a4);
    result(a6);
    return true;
  }
  if (a4) {
    if (IsSeparator(a4)) {
      operand(a3);
      result(a5);
      result(a6);
      return true;
    }
    result(a4);
  }
  result(a5);
  result(a6);
  return true;
}

void CCombiManager::CheckUnknownObjects(const ItemExists& itemExists) const {
  auto unknownObject = [](const std::string& name) {
    LogMessage("CCombiManager \\ CheckUnknownObjects: Unknown object '%s'.", name.c_str());
  };
  for (const auto& [className, members] : m_classes) {
    for (const std::string& member : members)
      if (!itemExists(member)) unknownObject(member);
  }
  for (const auto& [id, rule] : m_rules) {
    for (const CCombiElement& operand : rule.operands) {
      const std::string& name = operand.Name();
      if (!name.empty() && name[0] == '@') {
        if (m_classes.count(name) == 0)
          LogMessage("CCombiManager \\ CheckUnknownObjects: Unknown class '%s'.", name.c_str());
      } else if (!itemExists(name)) {
        unknownObject(name);
      }
    }
    for (const CCombiElement& result : rule.results) {
      const std::string& name = result.Name();
      // A class is reported here even if it is declared, because FindRuleMaking compares result
      // names exactly and would not find its members.
      if (!name.empty() && name[0] == '@') {
        LogMessage("CCombiManager \\ CheckUnknownObjects: a combi result is a class ('%s').",
                   name.c_str());
      } else if (!itemExists(name)) {
        unknownObject(name);
      }
    }
  }
}

bool CCombiManager::SlotAccepts(const std::string& slot, const std::string& object) const {
  // A slot that is no class fails the first test and is compared by name. The comparison also lets
  // an operand that still bears a class name, as after DecomposeObject on a rule, fit its own
  // slot.
  return IsObjectOfClass(slot, object) || slot == object;
}

size_t CCombiManager::FindFreeOperand(const ElementList& list, const std::string& object,
                                      const std::set<size_t>& used) const {
  // With two slots named coin, the first search returns 0; with 0 in the used set, the second
  // returns 1.
  for (size_t k = 0; k < list.size(); ++k) {
    if (used.count(k) == 0 && SlotAccepts(list[k].Name(), object)) return k;
  }
  return list.size();
}

bool CCombiManager::FindMatchingCombis(const CInventoryObject& a, const CInventoryObject& b,
                                       int& indexA, int& indexB, int32_t& serial) {
  indexA = -1;
  indexB = -1;
  serial = -1;
  for (auto& entry : m_rules) {
    CCombi& rule = entry.second;
    std::set<size_t> used;
    size_t slotA = FindFreeOperand(rule.operands, a.name, used);
    if (slotA == rule.operands.size()) continue;
    used.insert(slotA);
    if (FindFreeOperand(rule.operands, b.name, used) == rule.operands.size()) continue;

    // Later matching rules change nothing: the combination follows the smallest id.
    CCombiInstance instance;
    // The cursor stays in its default finished phase, so a walk has to begin with GetFirstElement
    // or FindElement.
    instance.combi = rule;
    instance.rule = entry.first;
    auto fill = [&](size_t k, const CInventoryObject& object, int& index) {
      CCombiElement& slot = instance.combi.operands[k];
      slot.object = object;
      slot.state = kCombiStatePlaced;
      rule.operands[k].state = kCombiStateKnown;
      index = static_cast<int>(k);
    };
    for (size_t k = 0; k < instance.combi.operands.size(); ++k) {
      const std::string& slotName = instance.combi.operands[k].Name();
      // The first object has the earlier claim on each slot, which leads to the same seats as the
      // test above. For slots rope and hook with a as hook and b as rope, slot 0 goes to b and
      // slot 1 to a, so indexA is 1 and indexB is 0.
      if (indexA < 0 && SlotAccepts(slotName, a.name)) {
        fill(k, a, indexA);
      } else if (indexB < 0 && SlotAccepts(slotName, b.name)) {
        fill(k, b, indexB);
      }
    }
    serial = StorePending(std::move(instance));
    return true;
  }
  return false;
}

// Taking the instance by value lets callers either copy or move into it; the serial returned is
// the key for all later calls on the combination.
int32_t CCombiManager::StorePending(CCombiInstance instance) {
  int32_t serial = NewObjectSerial();
  m_pending[serial] = std::move(instance);
  return serial;
}

}  // namespace Vorngen
