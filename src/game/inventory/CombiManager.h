// The combination manager: object classes, the rule table, combinations under way and performed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/inventory/Combi.h"
#include "game/inventory/InventoryObject.h"

namespace Vorngen {
class CSaveInput;
class CSaveOutput;

// Names are compared exactly, byte by byte; every map orders its keys the same way.
class CCombiManager {
 public:
  using ElementList = std::vector<CCombiElement>;
  using ClassTable = std::map<std::string, std::set<std::string>>;
  using RuleTable = std::map<std::string, CCombi>;
  using InstanceTable = std::map<int32_t, CCombiInstance>;
  // Answers whether the engine knows an item of that name.
  using ItemExists = std::function<bool(const std::string& name)>;

  // Starts from the game's classes and rules.
  CCombiManager();
  virtual ~CCombiManager();

  // The serial counter shared by held objects and combinations, 0 at program start.
  static int32_t NewObjectSerial();
  // The next serial without taking it, and setting it: a staged load keeps the loaded value
  // until it applies.
  static int32_t PeekObjectSerial();
  static void SetObjectSerial(int32_t value);

  // --- Classes and rules -------------------------------------------------------------------
  bool AddClass(const std::string& name);
  bool AddObjectToClass(const std::string& className, const std::string& object);
  bool AddClassToClass(const std::string& className, const std::string& includedClass);
  bool RemoveObjectFromClass(const std::string& className, const std::string& object);
  bool IsObjectOfClass(const std::string& className, const std::string& object) const;

  bool CreateCombi(const std::string& id, const std::string& info);
  // "(name)" is a kept operand; "[name]" a result entered into the marked results.
  bool AddCombiOperand(const std::string& id, const std::string& text);
  bool AddCombiResult(const std::string& id, const std::string& text);
  // Textual form: two to four operands, "=", then the results; absent arguments are null.
  bool AddCombi(const char* id, const char* info, const char* a1, const char* a2,
                const char* a3 = nullptr, const char* a4 = nullptr, const char* a5 = nullptr,
                const char* a6 = nullptr);

  // Logs every class member and rule name that has no item, and every unknown class.
  void CheckUnknownObjects(const ItemExists& itemExists) const;

  // The slot accepts the object when it names the object or a class that holds it.
  bool SlotAccepts(const std::string& slot, const std::string& object) const;
  // First slot not in `used` that accepts the object; list.size() when none.
  size_t FindFreeOperand(const ElementList& list, const std::string& object,
                         const std::set<size_t>& used) const;
  // A is held, B is what it is dropped on. Opens a pending combination on the first rule (by id)
  // that takes both; the indexes are their slots in it (-1 when nothing matched).
  bool FindMatchingCombis(const CInventoryObject& a, const CInventoryObject& b, int& indexA,
                          int& indexB, int32_t& serial);

  const ClassTable& Classes() const { return m_classes; }
  const RuleTable& Rules() const { return m_rules; }
  const std::map<std::string, bool>& MarkedResults() const { return m_markedResults; }
  const InstanceTable& PendingCombis() const { return m_pending; }
  const InstanceTable& DoneCombis() const { return m_done; }

  // --- Pending and performed combinations --------------------------------------------------
  CCombiInstance* GetCombiInstance(int32_t serial);
  int32_t PlaceObjectInCombi(int32_t serial, const CInventoryObject& object);
  int32_t CloneCombi(int32_t serial);  // -1 when the serial is not pending
  int32_t TakeObjectFromCombi(int32_t serial, const std::string& object);
  bool IsCombiComplete(int32_t serial) const;
  bool IsCombiStarted(int32_t serial) const;
  int32_t DeleteCombi(int32_t serial);

  CombiCursorPhase GetFirstElement(int32_t serial, CCombiElement& element);
  CombiCursorPhase GetNextElement(int32_t serial, CCombiElement& element);
  CCombiElement* GetCurrentElement(int32_t serial);  // null when none
  CombiCursorPhase FindElement(int32_t serial, const std::string& name, CCombiElement& element);

  void CompleteCombi(int32_t serial);
  bool FindOperandInCombi(int32_t serial, const std::string& object, CCombiElement& element) const;
  bool FindResultInCombi(int32_t serial, const std::string& object, CCombiElement& element) const;
  bool DecomposeObject(const CInventoryObject& object, int32_t& serial);
  // What DecomposeObject would open for the object, changing nothing: the performed combination
  // under its serial, else the first rule (by id) with a result of its name; null when none.
  const CCombi* FindMakingCombi(const CInventoryObject& object) const;
  bool AreResultsTaken(int32_t serial) const;
  void MakeResultsAvailable(int32_t serial);
  // "" when the serial is not pending or the combination follows no rule.
  std::string GetCombiId(int32_t serial) const;

  int32_t GetFirstCombiSerial() const;
  bool IsFirstCombi(int32_t serial) const;
  bool IsLastCombi(int32_t serial) const;
  int32_t GetPrevCombiSerial(int32_t serial) const;
  int32_t GetNextCombiSerial(int32_t serial) const;
  bool IsMarkedResult(const std::string& name) const;

  // Enumerates the performed combination that produced the object (found by its serial).
  CombiCursorPhase GetFirstRecipeElement(const CInventoryObject& object, CCombiElement& element);
  CombiCursorPhase GetNextRecipeElement(const CInventoryObject& object, CCombiElement& element);

  // --- Save records ------------------------------------------------------------------------
  // `now` is the millisecond clock at the moment of writing or reading; object ages are stored.
  // Every operation fails on the first failed write or on a short or damaged record.
  bool Save(CSaveOutput& file, uint32_t now) const;
  // All or nothing: on failure the manager and the serial counter are left as they were.
  bool Load(CSaveInput& file, uint32_t now);

  static bool WriteCombiElement(const CCombiElement& element, CSaveOutput& file,
                                uint32_t now);
  static bool ReadCombiElement(CCombiElement& element, CSaveInput& file, uint32_t now);
  static bool WriteElementList(const ElementList& list, CSaveOutput& file, uint32_t now);
  static bool ReadElementList(ElementList& list, CSaveInput& file, uint32_t now);
  // Fewest bytes of a combination record: two empty lists and an empty info name.
  static constexpr size_t kMinCombiBytes = 4 + 4 + 4;
  static bool WriteCombi(const CCombi& combi, CSaveOutput& file, uint32_t now);
  static bool ReadCombi(CCombi& combi, CSaveInput& file, uint32_t now);
  static bool WriteCombiInstance(const CCombiInstance& instance, CSaveOutput& file,
                                 uint32_t now);
  // The rule id is looked up in the current rule table; an unknown id leaves no rule link.
  bool ReadCombiInstance(CCombiInstance& instance, CSaveInput& file, uint32_t now) const;

  bool SaveMarkedResults(CSaveOutput& file) const;
  bool SaveRules(CSaveOutput& file, uint32_t now) const;
  bool SavePendingCombis(CSaveOutput& file, uint32_t now) const;
  bool SaveDoneCombis(CSaveOutput& file, uint32_t now) const;
  static bool SaveObjectSerial(CSaveOutput& file);
  bool LoadMarkedResults(CSaveInput& file);
  bool LoadRules(CSaveInput& file, uint32_t now);
  bool LoadPendingCombis(CSaveInput& file, uint32_t now);
  bool LoadDoneCombis(CSaveInput& file, uint32_t now);
  static bool LoadObjectSerial(CSaveInput& file);

 private:
  struct EmptyTable {};
  explicit CCombiManager(EmptyTable) {}
  // The game's classes, then its rules, declared once per process; every manager copies them.
  static const CCombiManager& GameTable();
  void DeclareGameClasses();
  void DeclareGameRules();

  const CCombiInstance* FindPending(int32_t serial) const;
  CCombi* FindRule(const std::optional<std::string>& id);
  RuleTable::const_iterator FindRuleMaking(const std::string& name) const;
  int32_t StorePending(CCombiInstance instance);
  bool LoadInstances(CSaveInput& file, uint32_t now, InstanceTable& table,
                     const char* part);

  std::map<std::string, bool> m_markedResults;
  RuleTable m_rules;
  InstanceTable m_pending;
  InstanceTable m_done;
  ClassTable m_classes;
};

}  // namespace Vorngen
