// The game's class and rule table as the combination manager declares it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/inventory/CombiManager.h"
#include "support/LogCapture.h"

using namespace Vorngen;

namespace {

// The golden file holds rules in this very format, so a change of spacing or signs here makes the
// table comparison fail.
std::string Describe(const CCombi& combi) {
  std::string text;
  for (const CCombiElement& e : combi.operands) {
    if (!text.empty()) text += " + ";
    text += e.kept ? "(" + e.Name() + ")" : e.Name();
  }
  text += " =";
  for (size_t k = 0; k < combi.results.size(); ++k)
    text += (k ? " + " : " ") + combi.results[k].Name();
  return text;
}

// Ids of the rules that seat both objects, in id order.
std::vector<std::string> RulesAccepting(const CCombiManager& m, const std::string& a,
                                        const std::string& b) {
  std::vector<std::string> ids;
  for (const auto& [id, rule] : m.Rules()) {
    // Seats the first object, then looks for a slot for the second with that one excluded. For
    // "FruitDeGladiata" and "Casserole" in "Combi020" the fruit takes slot 1 and the other slot 0.
    size_t slot = m.FindFreeOperand(rule.operands, a, {});
    if (slot == rule.operands.size()) continue;
    // Passing the taken slot keeps one slot from being counted for both objects.
    if (m.FindFreeOperand(rule.operands, b, {slot}) != rule.operands.size()) ids.push_back(id);
  }
  return ids;
}

// The whole table as text: every class with its members, every rule with its info name, and the
// marked results, each list in the manager's order.
std::string DumpTable(const CCombiManager& m) {
  std::string text = "[classes]\n";
  for (const auto& [name, members] : m.Classes()) {
    text += name + "\n";
    for (const std::string& member : members) text += "  " + member + "\n";
  }
  text += "[rules]\n";
  // The info name appears only when it is set. States, serials and times are left out of the text,
  // so tests that care about them check them separately.
  for (const auto& [id, rule] : m.Rules())
    text += id + (rule.info.empty() ? "" : " " + rule.info) + ": " + Describe(rule) + "\n";
  text += "[marked results]\n";
  // A name whose flag is false is skipped, so the dump alone cannot reveal such an entry.
  for (const auto& [name, marked] : m.MarkedResults())
    if (marked) text += "  " + name + "\n";
  return text;
}

// Binary mode keeps line ends as they are, so the golden file must use plain "\n" as DumpTable
// does. A file that cannot be opened gives an empty string and no error.
std::string ReadGolden() {
  std::ifstream file(COMBI_TABLE_GOLDEN, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(CombiRuleTable, MembershipFollowsTheExactSpellings) {
  CCombiManager m;
  struct Case {
    const char* cls;
    const char* object;
    bool member;
  };
  // Several rows pair near twins: "ConcentredYrsagtt" and "ConcentreDYrsagtt" differ only in the
  // case of one letter, and only the first is a member. A spelling changed in the table therefore
  // changes which objects a class holds.
  const Case cases[] = {
      {"@MatieresEpurees", "ConcentredYrsagtt", true},
      {"@MatieresEpurees", "ConcentreDYrsagtt", false},
      {"@MatieresOrganiques", "ConcentreDYrsagtt", false},
      {"@MatieresOrganiques", "ConcentredYrsagtt", true},
      {"@MauvaiseNourritureBanni1", "CompoteStrangulicaSagittaria", true},
      {"@MauvaiseNourritureBanni1", "CompoteVoraciaMephitia", false},
      {"@MauvaiseNourritureBanni1", "MelangeVoraciaMephitia", false},
      {"@MauvaiseNourritureBanni2", "CompoteVoraciaMephitia", true},
      {"@MauvaiseNourritureBanni3", "FruitDeSagittaria", false},
      {"@MauvaiseNourritureBanni3", "FruitDeVoracia", true},
      {"@FruitsMelanges", "MelangeSagittariaRaisinLunaire", true},
      {"@CasserolesPleines", "MixtureInfecte", true},
      {"@RecipientsPleins", "BidonDePeintureSeche", true},
      {"@RecipientsVidables", "BidonDePeintureSeche", false},
      {"@Fracasseurs", "ConteneurAvecOuvreBoite", true},
      {"@Bustes", "BusteVide", true},
      {"@Fruits", "fruitdegladiata", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(m.IsObjectOfClass(c.cls, c.object), c.member) << c.cls << " " << c.object;
}

TEST(CombiRuleTable, MatchesTheGoldenTableWithEveryElementUnknown) {
  CCombiManager m;
  std::string golden = ReadGolden();
  // Stops with the path when the file is missing or empty, instead of showing the entire table as
  // a difference.
  ASSERT_FALSE(golden.empty()) << COMBI_TABLE_GOLDEN;
  EXPECT_EQ(DumpTable(m), golden);
  // Covers what the dump leaves out, namely a name entered with a false flag.
  for (const auto& [name, marked] : m.MarkedResults()) EXPECT_TRUE(marked) << name;
  for (const auto& [id, rule] : m.Rules())
    for (const auto* list : {&rule.operands, &rule.results})
      for (const CCombiElement& e : *list) {
        EXPECT_EQ(e.state, kCombiStateUnknown) << id;
        // An object built from the name alone has the default serial and time, so equality shows
        // that no held object is attached to the element.
        EXPECT_EQ(e.object, CInventoryObject(e.Name())) << id;
      }
}

// The first manager gets a known slot, a new class member, a new rule and a new marked result.
// None of these may show up in a manager built afterwards.
TEST(CombiRuleTable, EveryManagerStartsFromTheDeclaredTable) {
  CCombiManager first;
  int a, b;
  int32_t serial;
  ASSERT_TRUE(first.FindMatchingCombis({"FruitDeGladiata"}, {"Casserole"}, a, b, serial));
  ASSERT_EQ(first.Rules().at("Combi020").operands[0].state, kCombiStateKnown);
  first.AddObjectToClass("@Fruits", "Pomme");
  first.AddCombi("Combi999", nullptr, "Pomme", "Casserole", "=", "[Compote]");
  CCombiManager second;
  EXPECT_EQ(DumpTable(second), ReadGolden());
  // Needs its own check, because the dump does not print states.
  EXPECT_EQ(second.Rules().at("Combi020").operands[0].state, kCombiStateUnknown);
}

TEST(CombiRuleTable, EveryOperandClassIsDeclaredAndNoResultIsAClass) {
  CCombiManager m;
  testsupport::LogCapture log;
  // With every object name accepted, only an undeclared class or a class used as a result could
  // still be logged, so the log has to stay empty.
  m.CheckUnknownObjects([](const std::string&) { return true; });
  EXPECT_EQ(log.Text(), "");
}

TEST(CombiRuleTable, PairsAreAcceptedByTheExpectedRules) {
  CCombiManager m;
  struct Case {
    const char* a;
    const char* b;
    std::vector<std::string> rules;
  };
  // The lists are compared in full and in id order: a new rule that accepts one of these pairs has
  // to be added to its row. An empty list means that no rule takes the pair.
  const Case cases[] = {
      {"FruitDeGladiata",
       "Casserole",
       {"Combi020", "Combi021", "Combi022", "Combi023", "Combi030"}},
      {"FruitDeGladiata", "TerreauLunaire", {"Combi035"}},
      {"EssenceDeKlipsagtt3", "FruitDeVoracia", {"Combi130", "Combi131"}},
      {"IsotopeLeger", "EssenceDeKlipsagtt1", {"Combi132"}},
      {"BusteBrise", "GluanceDYrshnouff", {"Combi204"}},
      {"BusteBrise", "Fusil", {"Combi201"}},
      {"BustePulverise", "GluanceDYrshnouff", {"Combi203"}},
      {"ConcentredYrsagtt", "SecretionVisqueuse", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(RulesAccepting(m, c.a, c.b), c.rules) << c.a << " " << c.b;
}

// Where several rules accept a pair, the one with the smallest id is opened: "Combi020" wins over
// "Combi021" and the others listed for the same pair above.
TEST(CombiRuleTable, DroppedPairsOpenTheSmallestAcceptingRule) {
  struct Case {
    const char* held;
    const char* target;
    const char* rule;
    int indexA;
    int indexB;
  };
  // indexA belongs to the held object and indexB to the target, whatever the slot order. Swapping
  // the pair in the first two rows keeps the rule and turns 1, 0 into 0, 1.
  const Case cases[] = {
      {"FruitDeGladiata", "Casserole", "Combi020", 1, 0},
      {"Casserole", "FruitDeGladiata", "Combi020", 0, 1},
      {"FruitDeGladiata", "TerreauLunaire", "Combi035", 0, 1},
      {"FruitDeVoracia", "EssenceDeKlipsagtt3", "Combi130", 2, 0},
      {"OutilLunaire", "BrasMecaniqueEndommage", "Combi060", 1, 0},
      {"Raphia", "PlantDeVoracia", "Combi041", 2, 1},
  };
  for (const Case& c : cases) {
    // A new manager for each row keeps pending combinations and known slots from carrying over.
    CCombiManager m;
    int a, b;
    int32_t serial;
    ASSERT_TRUE(m.FindMatchingCombis({c.held}, {c.target}, a, b, serial)) << c.held;
    EXPECT_EQ(m.GetCombiId(serial), c.rule) << c.held;
    EXPECT_EQ(a, c.indexA) << c.held;
    EXPECT_EQ(b, c.indexB) << c.held;
  }
}

}  // namespace
