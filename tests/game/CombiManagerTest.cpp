// Class table, rule declaration, the name check and the pair resolver of the combination manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/inventory/CombiManager.h"
#include "support/LogCapture.h"

using namespace Vorngen;

namespace {

// "A + (B) = R": a rule's lists in their textual form.
std::string Describe(const CCombi& combi) {
  std::string text;
  for (const CCombiElement& e : combi.operands) {
    // An empty text means that no operand has been written yet, so the separator goes only before
    // the later ones.
    if (!text.empty()) text += " + ";
    text += e.kept ? "(" + e.Name() + ")" : e.Name();
  }
  // Written even when there are no results, so a rule without any ends in " =", as in the expected
  // "A + B + C + D =".
  text += " =";
  for (size_t k = 0; k < combi.results.size(); ++k)
    text += (k ? " + " : " ") + combi.results[k].Name();
  return text;
}

// The steps share one manager and depend on their order: "@Fruits" has to keep its declared
// members until the last block empties it.
TEST(CombiClasses, MembershipOperationsAndTheirRefusals) {
  CCombiManager m;
  EXPECT_TRUE(m.IsObjectOfClass("@Fruits", "FruitDeGladiata"));
  // Names are compared with their case, for the object here and for the class on the next line.
  EXPECT_FALSE(m.IsObjectOfClass("@Fruits", "fruitdegladiata"));
  EXPECT_FALSE(m.IsObjectOfClass("@fruits", "FruitDeGladiata"));
  EXPECT_FALSE(m.IsObjectOfClass("@Absent", "FruitDeGladiata"));

  EXPECT_FALSE(m.AddObjectToClass("@Fruits", "FruitDeGladiata"));  // already a member
  EXPECT_TRUE(m.AddObjectToClass("@Fruits", "Pomme"));
  EXPECT_TRUE(m.IsObjectOfClass("@Fruits", "Pomme"));
  // The result tells whether the class exists, not whether a name was removed. AddObjectToClass
  // differs, as it also refuses a duplicate.
  EXPECT_TRUE(m.RemoveObjectFromClass("@Fruits", "Pomme"));
  EXPECT_TRUE(m.RemoveObjectFromClass("@Fruits", "Pomme"));  // absent name: still true
  EXPECT_FALSE(m.IsObjectOfClass("@Fruits", "Pomme"));

  EXPECT_FALSE(m.AddObjectToClass("@Absent", "Pomme"));
  EXPECT_FALSE(m.RemoveObjectFromClass("@Absent", "Pomme"));
  EXPECT_FALSE(m.AddClassToClass("@Absent", "@Fruits"));
  EXPECT_FALSE(m.AddClassToClass("@Fruits", "@Absent"));
  // The refused calls must not leave an empty "@Absent" behind, as a lookup through a map's
  // operator[] would.
  EXPECT_FALSE(m.Classes().count("@Absent"));

  EXPECT_TRUE(m.AddClass("@Fruits"));  // an existing class is emptied
  EXPECT_TRUE(m.Classes().at("@Fruits").empty());
  EXPECT_FALSE(m.IsObjectOfClass("@Fruits", "FruitDeGladiata"));
}

// "@Panier" receives the names that "@Fruits" holds at the call and no lasting link, so "Pomme",
// added afterwards, belongs to "@Fruits" alone. A class therefore has to be filled before it is
// included elsewhere.
TEST(CombiClasses, InclusionCopiesOnlyTheMembersPresentAtTheTime) {
  CCombiManager m;
  ASSERT_TRUE(m.AddClass("@Panier"));
  ASSERT_TRUE(m.AddClassToClass("@Panier", "@Fruits"));
  ASSERT_TRUE(m.AddObjectToClass("@Fruits", "Pomme"));
  EXPECT_TRUE(m.IsObjectOfClass("@Panier", "FruitDeVoracia"));
  EXPECT_FALSE(m.IsObjectOfClass("@Panier", "Pomme"));
  // Has to be a copy: a reference would follow whatever the next call does and compare the set
  // with itself.
  std::set<std::string> before = m.Classes().at("@Panier");
  EXPECT_TRUE(m.AddClassToClass("@Panier", "@Panier"));
  EXPECT_EQ(m.Classes().at("@Panier"), before);
}

TEST(CombiRuleDeclaration, TextualFormsGiveOperandsAndResults) {
  struct Case {
    std::vector<const char*> args;  // a1..a6
    const char* info;
    std::string expected;
    std::string expectedInfo;
  };
  // Parentheses make an operand kept, brackets are stripped from a result, and "NULL" is stored
  // like another name. The place of "=" decides the split: in a3 it leaves two operands, in a4 a3
  // becomes the third, in a5 a4 becomes the fourth. In the last row neither a4 nor a5 is "=", so
  // "x" is dropped and both count as results.
  const Case cases[] = {
      {{"A", "B", "=", "R"}, nullptr, "A + B = R", ""},
      {{"A", "B", "=", "R1", "R2", "R3"}, "I_X", "A + B = R1 + R2 + R3", "I_X"},
      {{"A", "B", "C", "=", "R1", "R2"}, nullptr, "A + B + C = R1 + R2", ""},
      {{"A", "B", "C", "D", "=", "R"}, nullptr, "A + B + C + D = R", ""},
      {{"A", "B", "C", "D", "="}, nullptr, "A + B + C + D =", ""},
      {{"(A)", "(@Demonteur)", "=", "[M]", "NULL"}, nullptr, "(A) + (@Demonteur) = M + NULL", ""},
      // The separator is only looked for in a4 and a5; a3 is skipped unchecked.
      {{"A", "B", "x", "R1", "R2"}, nullptr, "A + B = R1 + R2", ""},
  };
  for (const Case& c : cases) {
    CCombiManager m;
    std::vector<const char*> a = c.args;
    // Pads the row with null pointers, so that a[0] to a[5] can be read whatever its length; null
    // stands for an argument not given.
    a.resize(6, nullptr);
    ASSERT_TRUE(m.AddCombi("Combi999", c.info, a[0], a[1], a[2], a[3], a[4], a[5]));
    const CCombi& rule = m.Rules().at("Combi999");
    EXPECT_EQ(Describe(rule), c.expected) << c.expected;
    // A null info is stored as an empty string.
    EXPECT_EQ(rule.info, c.expectedInfo);
    // A declared element names a kind of object and not a held one, so it has no serial, no time
    // and an unknown state.
    for (const auto* list : {&rule.operands, &rule.results}) {
      for (const CCombiElement& e : *list) {
        EXPECT_EQ(e.object.serial, -1);
        EXPECT_EQ(e.object.time, CInventoryObject::kNoTime);
        EXPECT_EQ(e.state, kCombiStateUnknown);
      }
    }
  }
}

// "Combi001" is already in the declared table. Declaring it again must replace its lists and info,
// since appending would give more than "X + Y = Z".
TEST(CombiRuleDeclaration, RedeclaringResetsAndMissingRulesAreRefused) {
  CCombiManager m;
  ASSERT_TRUE(m.AddCombi("Combi001", "I_Autre", "X", "Y", "=", "Z"));
  EXPECT_EQ(Describe(m.Rules().at("Combi001")), "X + Y = Z");
  EXPECT_EQ(m.Rules().at("Combi001").info, "I_Autre");
  EXPECT_FALSE(m.AddCombi(nullptr, nullptr, "X", "Y", "=", "Z"));

  EXPECT_FALSE(m.AddCombiOperand("Combi998", "X"));
  EXPECT_FALSE(m.AddCombiResult("Combi998", "Y"));
  // "Y" came without brackets, so the refused call above leaves no mark. Marks are kept by name,
  // apart from the rules.
  EXPECT_FALSE(m.IsMarkedResult("Y"));
  EXPECT_FALSE(m.AddCombiResult("Combi998", "[Marque]"));  // marked even without the rule
  EXPECT_TRUE(m.IsMarkedResult("Marque"));
  EXPECT_FALSE(m.Rules().count("Combi998"));
}

// FindFreeOperand returns the index of a slot that accepts the name and is not in the given set of
// used slots. The size of the list, 2 here, means that there is none.
TEST(CombiRuleDeclaration, KeptClassSlotAcceptsEveryMemberAndFreeSlotsSkipUsedOnes) {
  CCombiManager m;
  const CCombi& rule = m.Rules().at("Combi060");  // BrasMecaniqueEndommage + (@Demonteur)
  ASSERT_EQ(rule.operands.size(), 2u);
  EXPECT_TRUE(rule.operands[1].kept);
  EXPECT_EQ(rule.operands[1].Name(), "@Demonteur");
  EXPECT_EQ(m.FindFreeOperand(rule.operands, "CleAnglaise", {}), 1u);
  EXPECT_EQ(m.FindFreeOperand(rule.operands, "OutilLunaire", {}), 1u);
  // Slot 1 is the only one that takes this object; once it is listed as used, the answer is 2.
  EXPECT_EQ(m.FindFreeOperand(rule.operands, "OutilLunaire", {1}), 2u);
  EXPECT_EQ(m.FindFreeOperand(rule.operands, "@Demonteur", {}), 1u);  // same name
  EXPECT_EQ(m.FindFreeOperand(rule.operands, "Marteau", {}), 2u);
}

TEST(CombiResolver, NoRuleForThePairCreatesNothing) {
  CCombiManager m;
  // Preset to 7, so that the -1 found afterwards proves that a failed search writes its outputs
  // too.
  int a = 7, b = 7;
  int32_t serial = 7;
  EXPECT_FALSE(m.FindMatchingCombis({"Casserole"}, {"Miroir"}, a, b, serial));
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
  EXPECT_EQ(serial, -1);
  EXPECT_EQ(m.GetFirstCombiSerial(), -1);
}

// The match touches two records: the new instance receives the real objects as placed, and the
// rule in the table has the same slots turned from unknown to known.
TEST(CombiResolver, FillsTheFirstMatchingRuleAndMarksItsSlotsKnown) {
  CCombiManager m;
  int a, b;
  int32_t serial;
  CInventoryObject casserole("Casserole", 41, 1000), fruit("FruitDeGladiata", 42, 2000);
  ASSERT_TRUE(m.FindMatchingCombis(casserole, fruit, a, b, serial));
  EXPECT_EQ(m.GetCombiId(serial), "Combi020");
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  const CCombiInstance* p = m.GetCombiInstance(serial);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->combi.operands.size(), 3u);
  // Compares whole objects, so the serial and time given above must have reached the slot along
  // with the name.
  EXPECT_EQ(p->combi.operands[0].object, casserole);
  EXPECT_EQ(p->combi.operands[1].object, fruit);
  EXPECT_EQ(p->combi.operands[0].state, kCombiStatePlaced);
  EXPECT_EQ(p->combi.operands[1].state, kCombiStatePlaced);
  // No object went into the third slot, so it is still equal to the rule's own element.
  EXPECT_EQ(p->combi.operands[2], m.Rules().at("Combi020").operands[2]);
  EXPECT_EQ(p->combi.results[0].Name(), "MelangeGladiataVoracia");

  const CCombi& rule = m.Rules().at("Combi020");
  EXPECT_EQ(rule.operands[0].state, kCombiStateKnown);
  EXPECT_EQ(rule.operands[1].state, kCombiStateKnown);
  EXPECT_EQ(rule.operands[2].state, kCombiStateUnknown);
  // "Combi021" accepts this pair as well but was not the rule chosen, so its slots stay unknown.
  EXPECT_EQ(m.Rules().at("Combi021").operands[0].state, kCombiStateUnknown);

  // The next instance of the rule shows the slots already seen as known.
  int32_t second;
  ASSERT_TRUE(m.FindMatchingCombis({"Casserole"}, {"FruitDeVoracia"}, a, b, second));
  EXPECT_GT(second, serial);
  EXPECT_EQ(m.GetCombiId(second), "Combi020");
  // Slot 1 gets no object this time. Its state is copied from the rule, where the first match left
  // it known.
  EXPECT_EQ(m.GetCombiInstance(second)->combi.operands[1].state, kCombiStateKnown);
  EXPECT_EQ(m.GetCombiInstance(second)->combi.operands[1].Name(), "FruitDeGladiata");
}

TEST(CombiResolver, SameNameMayTakeBothSlots) {
  CCombiManager m;
  // This id sorts ahead of "Combi001", the first rule of the declared table.
  ASSERT_TRUE(m.AddCombi("Combi000", nullptr, "Brique", "Brique", "=", "Mur"));
  int a, b;
  int32_t serial;
  // The second object must not land in the slot the first has just taken; serials 1 and 2 tell the
  // equal names apart.
  ASSERT_TRUE(m.FindMatchingCombis({"Brique", 1}, {"Brique", 2}, a, b, serial));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(m.GetCombiInstance(serial)->combi.operands[1].object.serial, 2);
  EXPECT_TRUE(m.IsCombiComplete(serial));
}

// The counter is static and shared by all managers, so the values are checked against the first
// one drawn and not against fixed numbers.
TEST(CombiSerials, CounterOnlyGrowsByOne) {
  int32_t first = CCombiManager::NewObjectSerial();
  EXPECT_EQ(CCombiManager::NewObjectSerial(), first + 1);
  EXPECT_EQ(CCombiManager::NewObjectSerial(), first + 2);
}

TEST(CombiNameCheck, LogsUnknownObjectsClassesAndClassResults) {
  CCombiManager m;
  // One rule brings four cases: a class never declared, an unknown operand, a declared class used
  // as a result, and "NULL".
  ASSERT_TRUE(m.AddCombi("Combi000", nullptr, "(@Inconnue)", "Truc", "=", "@Fruits", "NULL"));
  testsupport::LogCapture log;
  // The callback answers whether a name is known, so the three names it rejects have to be
  // reported as unknown objects.
  m.CheckUnknownObjects([](const std::string& name) {
    return name != "FruitDeVoracia" && name != "Truc" && name != "NULL";
  });
  EXPECT_TRUE(
      log.Contains("CCombiManager \\ CheckUnknownObjects: Unknown object 'FruitDeVoracia'.\n"));
  EXPECT_TRUE(log.Contains("CCombiManager \\ CheckUnknownObjects: Unknown class '@Inconnue'.\n"));
  EXPECT_TRUE(log.Contains("CCombiManager \\ CheckUnknownObjects: Unknown object 'Truc'.\n"));
  EXPECT_TRUE(log.Contains(
      "CCombiManager \\ CheckUnknownObjects: a combi result is a class ('@Fruits').\n"));
  EXPECT_TRUE(log.Contains("CCombiManager \\ CheckUnknownObjects: Unknown object 'NULL'.\n"));
  // The rule after the classes: its messages come in operand, then result order.
  size_t cls = log.Text().find("Unknown class '@Inconnue'");
  size_t truc = log.Text().find("Unknown object 'Truc'");
  size_t result = log.Text().find("a combi result is a class");
  // find returns a huge value for missing text, but the checks above have shown that each message
  // is there, so these comparisons do test the order.
  EXPECT_LT(log.Text().find("Unknown object 'FruitDeVoracia'"), cls);
  EXPECT_LT(cls, truc);
  EXPECT_LT(truc, result);
}

}  // namespace
