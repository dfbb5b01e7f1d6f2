// The game's class and rule table as the combination manager declares it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/CombiManager.h"
#include "support/LogCapture.h"

namespace {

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
    size_t slot = m.FindFreeOperand(rule.operands, a, {});
    if (slot == rule.operands.size()) continue;
    if (m.FindFreeOperand(rule.operands, b, {slot}) != rule.operands.size()) ids.push_back(id);
  }
  return ids;
}

TEST(CombiRuleTable, ClassSizes) {
  CCombiManager m;
  EXPECT_EQ(m.Classes().size(), 50u);
  const std::pair<const char*, size_t> sizes[] = {
      {"@FruitsMelanges", 15},
      {"@CasserolesVidables", 24},
      {"@CasserolesPleines", 24},
      {"@Nourriture", 34},
      {"@MauvaiseNourritureBanni1", 30},
      {"@MauvaiseNourritureBanni2", 30},
      {"@MauvaiseNourritureBanni3", 30},
      {"@MatieresOrganiques", 62},
      {"@Bustes", 5},
      {"@Fracasseurs", 19},
  };
  for (const auto& [name, size] : sizes) {
    ASSERT_TRUE(m.Classes().count(name)) << name;
    EXPECT_EQ(m.Classes().at(name).size(), size) << name;
  }
  EXPECT_EQ(m.Classes().at("@CasserolesPleines"), m.Classes().at("@CasserolesVidables"));
}

TEST(CombiRuleTable, MembershipFollowsTheExactSpellings) {
  CCombiManager m;
  struct Case {
    const char* cls;
    const char* object;
    bool member;
  };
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

TEST(CombiRuleTable, RulesKeepTheirTextualFormAndIrregularNames) {
  CCombiManager m;
  EXPECT_EQ(m.Rules().size(), 77u);
  struct Case {
    const char* id;
    const char* info;
    const char* form;
  };
  const Case cases[] = {
      {"Combi001", "", "SangleCourte + SangleMoyenne = SangleLongue"},
      {"Combi003", "", "(PetitCouteau) + ChapeauOrsolt = NULL"},
      {"Combi020", "", "Casserole + FruitDeGladiata + FruitDeVoracia = MelangeGladiataVoracia"},
      {"Combi029", "",
       "Casserole + FruitDeStrangulica + FruitDeSagittaria = MelangeStrangulicaSagittaria"},
      {"Combi034", "",
       "Casserole + RaisinLunaire + FruitDeSagittaria = MelangeSagittariaRaisinLunaire"},
      {"Combi037", "I_Plant", "FruitDeMephitia + TerreauLunaire = PlantDeMephitia"},
      {"Combi042", "I_PlantHybride", "PlantDeGladiata + (PlantDeMephitia) + @Raphia = NULL"},
      {"Combi060", "I_BrasMecaniqueEndommage",
       "BrasMecaniqueEndommage + (@Demonteur) = ArriereBrasMecanique + AvantBrasMecanique + "
       "PiecesDetacheesInutilisables"},
      {"Combi061", "I_BrasMecanique",
       "CoudeMecanique + ArriereBrasMecanique + AvantBrasMecanique + MainMecanique = "
       "BrasMecanique"},
      {"Combi063", "I_GlodeDeSpores", "Champignon + GlobeDeVerre = GlobeDeSpores"},
      {"Combi085", "I_Flute",
       "GluanceDYrshnouff + FluteEndommagee + Roseaux = Flute + GluanceDYrshnouff"},
      {"Combi100", "I_Conteneur", "ConteneurAvecSel + (OuvreBoite) = ChlorureDeSodium"},
      {"Combi107", "I_Conteneur", "ConteneurAvecCouteau + (OuvreBoite) = PetitCouteau"},
      {"Combi112", "I_GluanceDYrshnouff",
       "ConcentreDYrsagtt + SecretionVisqueuse = GluanceDYrshnouff"},
      {"Combi116", "I_EtoileDeXulkadir",
       "PoudreCristallineDeXulmi + ChlorureDeSodium = EtoileDeXuldakir"},
      {"Combi131", "",
       "(EssenceDeKlipsagtt3) + (IsotopesFloconeuxDeKlipsgaal) + (FruitDeVoracia) = NULL"},
      {"Combi134", "", "(EssenceDeKlipsagtt4) + (@Isotopes) + (FruitDeVoracia) = NULL"},
      {"Combi140", "I_TableauLumen",
       "TableauTunnel + EssenceDeKlipsagtt4 + CotonLunaire = TableauLumen + EssenceDeKlipsagtt3"},
      {"Combi143", "I_TableauLumen",
       "TableauTunnel + EssenceDeKlipsagtt1 + CotonLunaire = TableauLumen + BidonVide"},
      {"Combi201", "", "@BustesAvecSel + (@Fracasseurs) = BustePulverise + ChlorureDeSodium"},
      {"Combi210", "I_OuvreBoiteCasse", "OuvreBoiteCasse + (GluanceDYrshnouff) = OuvreBoite"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(m.Rules().count(c.id)) << c.id;
    const CCombi& rule = m.Rules().at(c.id);
    EXPECT_EQ(Describe(rule), c.form) << c.id;
    EXPECT_EQ(rule.info, c.info) << c.id;
  }
  for (const auto& [id, rule] : m.Rules()) {
    EXPECT_EQ(id.size(), 8u);
    EXPECT_EQ(id.compare(0, 5, "Combi"), 0);
    for (const auto* list : {&rule.operands, &rule.results})
      for (const CCombiElement& e : *list) EXPECT_EQ(e.state, kCombiStateUnknown) << id;
  }
}

TEST(CombiRuleTable, MarkedResultsAreTheBracketedOnes) {
  CCombiManager m;
  std::set<std::string> expected = {"SangleLongue", "BidonPotasseEtEntonnoir"};
  for (const std::string& mixture : m.Classes().at("@FruitsMelanges")) expected.insert(mixture);
  std::set<std::string> marked;
  for (const auto& [name, flag] : m.MarkedResults()) {
    EXPECT_TRUE(flag);
    marked.insert(name);
  }
  EXPECT_EQ(marked, expected);
  EXPECT_EQ(marked.size(), 17u);
}

TEST(CombiRuleTable, EveryOperandClassIsDeclaredAndNoResultIsAClass) {
  CCombiManager m;
  testsupport::LogCapture log;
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

TEST(CombiRuleTable, DroppedPairsOpenTheSmallestAcceptingRule) {
  struct Case {
    const char* held;
    const char* target;
    const char* rule;
    int indexA;
    int indexB;
  };
  const Case cases[] = {
      {"FruitDeGladiata", "Casserole", "Combi020", 1, 0},
      {"Casserole", "FruitDeGladiata", "Combi020", 0, 1},
      {"FruitDeGladiata", "TerreauLunaire", "Combi035", 0, 1},
      {"FruitDeVoracia", "EssenceDeKlipsagtt3", "Combi130", 2, 0},
      {"OutilLunaire", "BrasMecaniqueEndommage", "Combi060", 1, 0},
      {"Raphia", "PlantDeVoracia", "Combi041", 2, 1},
  };
  for (const Case& c : cases) {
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
