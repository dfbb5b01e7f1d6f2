// The game's object classes and combination rules, declared by the combination manager.
#include <initializer_list>

#include "game/inventory/CombiManager.h"

namespace Vorngen {

namespace {

// A member beginning with "@" stands for all current members of that class; `minus` is removed
// after the members.
struct ClassDeclaration {
  // The name keeps its leading "@", and DeclareGameClasses passes it unchanged to AddClass. Member
  // lists further down and rule operands refer to the class by this same spelling, so a renamed
  // class has to be renamed in all of them.
  const char* name;
  // Entries are handled from left to right and may mix plain object names with classes. The
  // backing array of this list lives as long as kClasses, because the list is initialised in place
  // as part of that static array; a list copied out of a temporary declaration would be left
  // pointing at a dead array.
  std::initializer_list<const char*> members;
  // Plain object names only: DeclareGameClasses hands them to RemoveObjectFromClass without
  // testing for "@", so a class is not expanded here. Left out, the list is empty and nothing is
  // removed.
  std::initializer_list<const char*> minus = {};
};

// The order matters, because a class used as a member contributes only what it holds at that
// moment. @Fruits, @VerresPleins and @CasserolesPleines therefore stand above @Nourriture, which
// gathers 6 + 2 + 24 objects plus RepasFroid and ChlorureDeSodium, 34 in all. Each Banni group
// splits these 34 three ways: for Banni1, one good object, three ordinary ones, and the 30 left
// once `minus` has taken those four out. A food added to the good or ordinary list of a group must
// also go into the `minus` of its bad list, or it would belong to two of the three classes.
const ClassDeclaration kClasses[] = {
    {"@MatieresEpurables",
     {"FruitDeSagittaria", "CompoteStrangulicaSagittaria", "CompoteSagittariaGladiata",
      "PlantDeSagittaria", "PlantGladiataSagittaria", "PlantStrangulicaSagittaria"}},
    {"@MatieresEpurees",
     {"ConcentreDeBrozlyss", "ConcentreDeZubroo", "ConcentredYrsagtt",
      "PoudreCristallineDePrultuuk", "IsotopesFloconeuxDeKlipsgaal", "PoudreCristallineDeXulmi"}},
    {"@VerresPleins", {"VerreDEau", "VerreDeVin"}},
    {"@Fruits",
     {"FruitDeMephitia", "FruitDeStrangulica", "FruitDeSagittaria", "FruitDeGladiata",
      "FruitDeVoracia", "RaisinLunaire"}},
    {"@FruitsMelanges",
     {"MelangeGladiataVoracia", "MelangeGladiataMephitia", "MelangeGladiataStrangulica",
      "MelangeGladiataSagittaria", "MelangeVoraciaMephitia", "MelangeVoraciaStrangulica",
      "MelangeVoraciaSagittaria", "MelangeMephitiaStrangulica", "MelangeMephitiaSagittaria",
      "MelangeStrangulicaSagittaria", "MelangeGladiataRaisinLunaire", "MelangeVoraciaRaisinLunaire",
      "MelangeMephitiaRaisinLunaire", "MelangeStrangulicaRaisinLunaire",
      "MelangeSagittariaRaisinLunaire"}},
    {"@Compotes",
     {"CompoteMephitiaStrangulica", "CompoteStrangulicaSagittaria", "CompoteSagittariaGladiata",
      "CompoteGladiataVoracia", "CompoteVoraciaMephitia", "CompoteVoraciaRaisinLunaire"}},
    {"@CasserolesVidables",
     {"@FruitsMelanges", "@Compotes", "PlatPretACuire", "RepasCuit", "MixtureInfecte"}},
    {"@CasserolesPleines", {"@CasserolesVidables"}},
    {"@Nourriture",
     {"@Fruits", "@VerresPleins", "@CasserolesPleines", "RepasFroid", "ChlorureDeSodium"}},
    {"@BonneNourritureBanni1", {"CompoteVoraciaMephitia"}},
    {"@NourritureBanni1", {"FruitDeVoracia", "FruitDeMephitia", "MelangeVoraciaMephitia"}},
    {"@MauvaiseNourritureBanni1",
     {"@Nourriture"},
     {"CompoteVoraciaMephitia", "FruitDeVoracia", "FruitDeMephitia", "MelangeVoraciaMephitia"}},
    {"@BonneNourritureBanni2", {"CompoteStrangulicaSagittaria"}},
    {"@NourritureBanni2",
     {"FruitDeStrangulica", "FruitDeSagittaria", "MelangeStrangulicaSagittaria"}},
    {"@MauvaiseNourritureBanni2",
     {"@Nourriture"},
     {"CompoteStrangulicaSagittaria", "FruitDeStrangulica", "FruitDeSagittaria",
      "MelangeStrangulicaSagittaria"}},
    {"@BonneNourritureBanni3", {"CompoteSagittariaGladiata"}},
    {"@NourritureBanni3", {"FruitDeGladiata", "FruitDeSagittaria", "MelangeGladiataSagittaria"}},
    {"@MauvaiseNourritureBanni3",
     {"@Nourriture"},
     {"CompoteSagittariaGladiata", "FruitDeGladiata", "FruitDeSagittaria",
      "MelangeGladiataSagittaria"}},
    {"@PlantsLunaires",
     {"PlantDeGladiata", "PlantDeStrangulica", "PlantDeVoracia", "PlantDeSagittaria",
      "PlantDeMephitia", "PlantGladiataVoracia", "PlantGladiataSagittaria", "PlantVoraciaMephitia",
      "PlantMephitiaStrangulica", "PlantStrangulicaSagittaria"}},
    {"@Vegetaux",
     {"@PlantsLunaires", "PlantVigneVoracia", "PlantDeVigne", "Raphia", "RaphiaLunaire",
      "BrancheMorte", "Roseaux", "GlobeDeSpores"}},
    {"@MatieresOrganiques",
     {"@Fruits", "@CasserolesPleines", "@Vegetaux", "@MatieresEpurees", "RepasFroid", "VerreDeVin",
      "GlobeDeSpores", "SecretionVisqueuse", "Potasse", "PapierBrule", "CotonLunaire",
      "AmalgameGraisseuxDeZubdssik", "GluanceDYrshnouff", "AgregatDetonnantDePrulmiis"}},
    {"@ContrePlanteGladiata",
     {"PlantDeMephitia", "PlantVoraciaMephitia", "PlantMephitiaStrangulica"}},
    {"@ContrePlanteVoracia",
     {"PlantDeStrangulica", "PlantStrangulicaSagittaria", "PlantMephitiaStrangulica"}},
    {"@ContrePlanteMephitia",
     {"PlantDeSagittaria", "PlantGladiataSagittaria", "PlantStrangulicaSagittaria"}},
    {"@ContrePlanteStrangulica",
     {"PlantDeGladiata", "PlantGladiataVoracia", "PlantGladiataSagittaria"}},
    {"@ContrePlanteSagittaria",
     {"PlantDeVoracia", "PlantVoraciaMephitia", "PlantGladiataVoracia", "PlantVigneVoracia"}},
    {"@Essences",
     {"EssenceDeKlipsagtt1", "EssenceDeKlipsagtt2", "EssenceDeKlipsagtt3", "EssenceDeKlipsagtt4"}},
    {"@BidonsVidables", {"@Essences", "BidonDAcide", "BidonDeLumen", "BidonDePeintureDeKlipso"}},
    {"@BidonsPleins",
     {"@BidonsVidables", "BidonPotasse", "BidonPotasseEtEntonnoir", "BidonDePeintureSeche"}},
    {"@GlobesPleins", {"GlobeDeSpores", "GlobeDeChlore"}},
    {"@RecipientsVides", {"VerreVide", "Casserole", "BidonVide", "GlobeDeVerre"}},
    {"@RecipientsVidables",
     {"@VerresPleins", "@CasserolesVidables", "@BidonsVidables", "@GlobesPleins"}},
    {"@RecipientsPleins",
     {"@VerresPleins", "@CasserolesPleines", "@BidonsPleins", "@GlobesPleins"}},
    {"@Engrenages", {"EngrenageNaturel", "EngrenageSymetrique"}},
    {"@Leviers", {"Fusil", "BarreDeFer"}},
    {"@Explosifs", {"PoudreAFusil", "Fulmicoton", "AgregatDetonnantDePrulmiis"}},
    {"@ObjetsJettables",
     {"BidonVide", "CartouchesDeFusil", "ChapeauOrsolt", "CleAnglaise", "CorpsOrsolt",
      "CorpsWendle", "Entonnoir", "Fusil", "PapierBrule", "PetitCouteau", "PlantDeVigne",
      "SangleCourte", "SangleMoyenne", "SangleLongue", "Raphia", "PoudreAFusil"}},
    {"@Conteneurs",
     {"ConteneurAvecSel", "ConteneurAvecPotasse", "ConteneurAvecChlorate", "ConteneurAvecHuile",
      "ConteneurAvecPlaque", "ConteneurAvecBoulons", "ConteneurAvecCleAnglaise",
      "ConteneurAvecCouteau", "ConteneurAvecOuvreBoite"}},
    {"@Raphia", {"Raphia", "RaphiaLunaire"}},
    {"@Isotopes", {"IsotopesFloconeuxDeKlipsgaal", "IsotopeLeger"}},
    {"@Huile", {"BuretteDHuile", "AmalgameGraisseuxDeZubdssik"}},
    {"@Demonteur", {"CleAnglaise", "OutilLunaire"}},
    {"@Courroie", {"SangleLongue", "Courroie"}},
    {"@Cle", {"CleNiveau0", "CleNiveau1", "CleNiveau2", "CleNiveau3"}},
    {"@Fracasseurs",
     {"@Conteneurs", "CleAnglaise", "Fusil", "BarreDeFer", "OutilLunaire", "RouleauBroyeur",
      "PlaqueMetalHublotExt", "PlaqueHublotTordue", "BrasMecaniqueEndommage", "BrasMecanique",
      "CylindreDente"}},
    {"@BustesARecollerSansSel", {"BusteVideBrise", "BustePulverise"}},
    {"@BustesSansSel", {"@BustesARecollerSansSel", "BusteVide"}},
    {"@BustesAvecSel", {"Buste", "BusteBrise"}},
    {"@Bustes", {"@BustesARecollerSansSel", "@BustesSansSel", "@BustesAvecSel"}},
    {"@Tableaux",
     {"TableauTunnel", "TableauHorizon", "TableauAppel", "TableauVue", "TableauNiche",
      "TableauQuotidien", "TableauLumen", "TableauSouvenir"}},
};

// Textual form of a rule: id, info (null: none), operands, "=", results. "(name)" is a kept
// operand, "[name]" a marked result, "NULL" no result.
struct RuleDeclaration {
  // Becomes the key of the rule table. Saved combinations refer to their rule by this id, and the
  // save carries the rules themselves too: LoadRules empties the table and refills it from the
  // file, so an edit made in kRules does not reach a manager that has loaded an older block.
  const char* id;
  // Null for a rule that has no info name, as in Combi001. When given, it travels with the
  // combination and is saved with it by WriteCombi after the operands and results.
  const char* info;
  // The tokens a1 to a6 are read in sequence, and a token's role comes from its side of the "="
  // and not from its field. Combi003 shows the marks: "(PetitCouteau)" and "ChapeauOrsolt" stand
  // before the sign, so the knife is kept, the hat is used up and "NULL" yields nothing.
  const char* a1;
  // Like a1 it has no default, since each rule in the table has at least two operands.
  const char* a2;
  // The "=" of a rule with two operands, or the third operand of a longer one. Combi020 needs it
  // for its second fruit, after the Casserole and the first fruit.
  const char* a3 = nullptr;
  // The first result after two operands, the "=" after three, or the fourth operand in Combi061.
  // The shortest rules end here, so a5 and a6 stay null for them.
  const char* a4 = nullptr;
  // Null, a further result or a first one, depending on where the "=" fell. In Combi015 it is the
  // second result: the acid can is used up as an operand and comes back as BidonVide.
  const char* a5 = nullptr;
  // The last slot, which caps a rule at five names plus the "=". Combi061 fills it with four
  // operands and one result, Combi060 with two operands and three results. A longer rule would
  // need another field here and another argument in the AddCombi call of DeclareGameRules.
  const char* a6 = nullptr;
};

// Combi020 to Combi034 cover the 15 pairs of the six fruits. Combi041 to Combi050 cover the ten
// pairs of the five simple plants: five give a hybrid, and the other five give nothing and keep
// just the plant listed in the other's @ContrePlante class. Thus Combi042 uses up PlantDeGladiata
// and the raphia but keeps PlantDeMephitia, a member of @ContrePlanteGladiata; a change to one
// side should be matched on the other. Combi131 to Combi134 keep all their operands and yield
// nothing, so trying them costs the player no object. Combi140 to Combi143 step the essence down
// from 4 to an empty can.
const RuleDeclaration kRules[] = {
    {"Combi001", nullptr, "SangleCourte", "SangleMoyenne", "=", "[SangleLongue]"},
    {"Combi003", nullptr, "(PetitCouteau)", "ChapeauOrsolt", "=", "NULL"},
    {"Combi004", nullptr, "(PetitCouteau)", "CartouchesDeFusil", "=", "PoudreAFusil"},
    {"Combi006", nullptr, "(OuvreBoite)", "Conserve", "=", "RepasFroid"},
    {"Combi007", nullptr, "Casserole", "RepasFroid", "=", "PlatPretACuire"},
    {"Combi009", nullptr, "BidonPotasse", "Entonnoir", "=", "[BidonPotasseEtEntonnoir]"},
    {"Combi010", nullptr, "RetrofuseeBleueVide", "@Explosifs", "=", "RetrofuseeBleueChargee"},
    {"Combi011", nullptr, "RetrofuseeRougeVide", "@Explosifs", "=", "RetrofuseeRougeChargee"},
    {"Combi015", "I_Fulmicoton", "BidonDAcide", "CotonLunaire", "=", "Fulmicoton", "BidonVide"},
    {"Combi016", "I_ConqueDeBelbaab", "BidonDAcide", "ConqueBouchee", "=", "ConqueDeBelbaab",
     "BidonVide"},
    {"Combi020", nullptr, "Casserole", "FruitDeGladiata", "FruitDeVoracia", "=",
     "[MelangeGladiataVoracia]"},
    {"Combi021", nullptr, "Casserole", "FruitDeGladiata", "FruitDeMephitia", "=",
     "[MelangeGladiataMephitia]"},
    {"Combi022", nullptr, "Casserole", "FruitDeGladiata", "FruitDeStrangulica", "=",
     "[MelangeGladiataStrangulica]"},
    {"Combi023", nullptr, "Casserole", "FruitDeGladiata", "FruitDeSagittaria", "=",
     "[MelangeGladiataSagittaria]"},
    {"Combi024", nullptr, "Casserole", "FruitDeVoracia", "FruitDeMephitia", "=",
     "[MelangeVoraciaMephitia]"},
    {"Combi025", nullptr, "Casserole", "FruitDeVoracia", "FruitDeStrangulica", "=",
     "[MelangeVoraciaStrangulica]"},
    {"Combi026", nullptr, "Casserole", "FruitDeVoracia", "FruitDeSagittaria", "=",
     "[MelangeVoraciaSagittaria]"},
    {"Combi027", nullptr, "Casserole", "FruitDeMephitia", "FruitDeStrangulica", "=",
     "[MelangeMephitiaStrangulica]"},
    {"Combi028", nullptr, "Casserole", "FruitDeMephitia", "FruitDeSagittaria", "=",
     "[MelangeMephitiaSagittaria]"},
    {"Combi029", nullptr, "Casserole", "FruitDeStrangulica", "FruitDeSagittaria", "=",
     "[MelangeStrangulicaSagittaria]"},
    {"Combi030", nullptr, "Casserole", "RaisinLunaire", "FruitDeGladiata", "=",
     "[MelangeGladiataRaisinLunaire]"},
    {"Combi031", nullptr, "Casserole", "RaisinLunaire", "FruitDeVoracia", "=",
     "[MelangeVoraciaRaisinLunaire]"},
    {"Combi032", nullptr, "Casserole", "RaisinLunaire", "FruitDeMephitia", "=",
     "[MelangeMephitiaRaisinLunaire]"},
    {"Combi033", nullptr, "Casserole", "RaisinLunaire", "FruitDeStrangulica", "=",
     "[MelangeStrangulicaRaisinLunaire]"},
    {"Combi034", nullptr, "Casserole", "RaisinLunaire", "FruitDeSagittaria", "=",
     "[MelangeSagittariaRaisinLunaire]"},
    {"Combi035", "I_Plant", "FruitDeGladiata", "TerreauLunaire", "=", "PlantDeGladiata"},
    {"Combi036", "I_Plant", "FruitDeVoracia", "TerreauLunaire", "=", "PlantDeVoracia"},
    {"Combi037", "I_Plant", "FruitDeMephitia", "TerreauLunaire", "=", "PlantDeMephitia"},
    {"Combi038", "I_Plant", "FruitDeStrangulica", "TerreauLunaire", "=", "PlantDeStrangulica"},
    {"Combi039", "I_Plant", "FruitDeSagittaria", "TerreauLunaire", "=", "PlantDeSagittaria"},
    {"Combi041", "I_PlantHybride", "PlantDeGladiata", "PlantDeVoracia", "@Raphia", "=",
     "PlantGladiataVoracia"},
    {"Combi042", "I_PlantHybride", "PlantDeGladiata", "(PlantDeMephitia)", "@Raphia", "=", "NULL"},
    {"Combi043", "I_PlantHybride", "(PlantDeGladiata)", "PlantDeStrangulica", "@Raphia", "=",
     "NULL"},
    {"Combi044", "I_PlantHybride", "PlantDeGladiata", "PlantDeSagittaria", "@Raphia", "=",
     "PlantGladiataSagittaria"},
    {"Combi045", "I_PlantHybride", "PlantDeVoracia", "PlantDeMephitia", "@Raphia", "=",
     "PlantVoraciaMephitia"},
    {"Combi046", "I_PlantHybride", "PlantDeVoracia", "(PlantDeStrangulica)", "@Raphia", "=",
     "NULL"},
    {"Combi047", "I_PlantHybride", "(PlantDeVoracia)", "PlantDeSagittaria", "@Raphia", "=", "NULL"},
    {"Combi048", "I_PlantHybride", "PlantDeMephitia", "PlantDeStrangulica", "@Raphia", "=",
     "PlantMephitiaStrangulica"},
    {"Combi049", "I_PlantHybride", "PlantDeMephitia", "(PlantDeSagittaria)", "@Raphia", "=",
     "NULL"},
    {"Combi050", "I_PlantHybride", "PlantDeStrangulica", "PlantDeSagittaria", "@Raphia", "=",
     "PlantStrangulicaSagittaria"},
    {"Combi051", nullptr, "PlantDeVigne", "PlantDeVoracia", "@Raphia", "=", "PlantVigneVoracia"},
    {"Combi060", "I_BrasMecaniqueEndommage", "BrasMecaniqueEndommage", "(@Demonteur)", "=",
     "ArriereBrasMecanique", "AvantBrasMecanique", "PiecesDetacheesInutilisables"},
    {"Combi061", "I_BrasMecanique", "CoudeMecanique", "ArriereBrasMecanique", "AvantBrasMecanique",
     "MainMecanique", "=", "BrasMecanique"},
    {"Combi062", "I_ChlorateDePotassium", "GlobeDeChlore", "Potasse", "=", "ChlorateDePotassium",
     "GlobeDeVerre"},
    {"Combi063", "I_GlodeDeSpores", "Champignon", "GlobeDeVerre", "=", "GlobeDeSpores"},
    {"Combi065", "I_Miroir", "(GluanceDYrshnouff)", "MiroirBrise", "=", "Miroir"},
    {"Combi070", nullptr, "TonneletDePoudre", "(@Fracasseurs)", "=", "PoudreAFusil"},
    {"Combi080", "I_RouleauBroyeur", "AxeRouleauBroyeur", "@Engrenages", "CylindreDente", "=",
     "RouleauBroyeur"},
    {"Combi085", "I_Flute", "GluanceDYrshnouff", "FluteEndommagee", "Roseaux", "=", "Flute",
     "GluanceDYrshnouff"},
    {"Combi100", "I_Conteneur", "ConteneurAvecSel", "(OuvreBoite)", "=", "ChlorureDeSodium"},
    {"Combi101", "I_Conteneur", "ConteneurAvecPotasse", "(OuvreBoite)", "=", "Potasse"},
    {"Combi102", "I_Conteneur", "ConteneurAvecChlorate", "(OuvreBoite)", "=",
     "ChlorateDePotassium"},
    {"Combi103", "I_Conteneur", "ConteneurAvecHuile", "(OuvreBoite)", "=", "BuretteDHuile"},
    {"Combi104", "I_Conteneur", "ConteneurAvecPlaque", "(OuvreBoite)", "=", "PlaqueMetalHublotExt"},
    {"Combi105", "I_Conteneur", "ConteneurAvecBoulons", "(OuvreBoite)", "=", "Boulons"},
    {"Combi106", "I_Conteneur", "ConteneurAvecCleAnglaise", "(OuvreBoite)", "=", "CleAnglaise"},
    {"Combi107", "I_Conteneur", "ConteneurAvecCouteau", "(OuvreBoite)", "=", "PetitCouteau"},
    {"Combi108", "I_Conteneur", "ConteneurAvecOuvreBoite", "(OuvreBoite)", "=", "OuvreBoite"},
    {"Combi112", "I_GluanceDYrshnouff", "ConcentreDYrsagtt", "SecretionVisqueuse", "=",
     "GluanceDYrshnouff"},
    {"Combi114", "I_AmalgameGraisseux", "ConcentreDeZubroo", "SecretionVisqueuse", "=",
     "AmalgameGraisseuxDeZubdssik"},
    {"Combi116", "I_EtoileDeXulkadir", "PoudreCristallineDeXulmi", "ChlorureDeSodium", "=",
     "EtoileDeXuldakir"},
    {"Combi118", "I_AgregatDetonnant", "PoudreCristallineDePrultuuk", "GlobeDeSpores", "=",
     "AgregatDetonnantDePrulmiis", "GlobeDeVerre"},
    {"Combi120", "I_PreparationOxygenante", "ConcentreDeBrozlyss", "BidonDeLumen", "FruitDeVoracia",
     "=", "PreparationOxygenanteDeBrozludjak", "BidonVide"},
    {"Combi130", "I_PeintureDeKlipso", "EssenceDeKlipsagtt3", "IsotopeLeger", "FruitDeVoracia", "=",
     "BidonDePeintureDeKlipso"},
    {"Combi131", nullptr, "(EssenceDeKlipsagtt3)", "(IsotopesFloconeuxDeKlipsgaal)",
     "(FruitDeVoracia)", "=", "NULL"},
    {"Combi132", nullptr, "(EssenceDeKlipsagtt1)", "(@Isotopes)", "(FruitDeVoracia)", "=", "NULL"},
    {"Combi133", nullptr, "(EssenceDeKlipsagtt2)", "(@Isotopes)", "(FruitDeVoracia)", "=", "NULL"},
    {"Combi134", nullptr, "(EssenceDeKlipsagtt4)", "(@Isotopes)", "(FruitDeVoracia)", "=", "NULL"},
    {"Combi140", "I_TableauLumen", "TableauTunnel", "EssenceDeKlipsagtt4", "CotonLunaire", "=",
     "TableauLumen", "EssenceDeKlipsagtt3"},
    {"Combi141", "I_TableauLumen", "TableauTunnel", "EssenceDeKlipsagtt3", "CotonLunaire", "=",
     "TableauLumen", "EssenceDeKlipsagtt2"},
    {"Combi142", "I_TableauLumen", "TableauTunnel", "EssenceDeKlipsagtt2", "CotonLunaire", "=",
     "TableauLumen", "EssenceDeKlipsagtt1"},
    {"Combi143", "I_TableauLumen", "TableauTunnel", "EssenceDeKlipsagtt1", "CotonLunaire", "=",
     "TableauLumen", "BidonVide"},
    {"Combi201", nullptr, "@BustesAvecSel", "(@Fracasseurs)", "=", "BustePulverise",
     "ChlorureDeSodium"},
    {"Combi202", nullptr, "@BustesSansSel", "(@Fracasseurs)", "=", "BustePulverise"},
    {"Combi203", "I_BusteRecolleSansSel", "@BustesARecollerSansSel", "(GluanceDYrshnouff)", "=",
     "BusteVide"},
    {"Combi204", nullptr, "BusteBrise", "(GluanceDYrshnouff)", "=", "Buste"},
    {"Combi210", "I_OuvreBoiteCasse", "OuvreBoiteCasse", "(GluanceDYrshnouff)", "=", "OuvreBoite"},
};

}  // namespace

// Gives the one shared table of declared classes and rules. The reference stays valid until the
// program's static objects are destroyed, and being const it cannot be used to add a rule or load
// a save; that takes a manager of the caller's own.
const CCombiManager& CCombiManager::GameTable() {
  // A function-local static is built on the first call and not at program start, and the language
  // guarantees that concurrent first callers wait for that single build. The lambda must not call
  // GameTable itself, since re-entering the initialisation of a static is undefined.
  static const CCombiManager table = [] {
    // The declare methods change the manager, so they work on this plain local, and the finished
    // result then initialises the const static.
    CCombiManager declared{EmptyTable{}};
    // Classes come first because many rules name one in their operands, such as @Explosifs in
    // Combi010 or @Raphia in Combi041.
    declared.DeclareGameClasses();
    declared.DeclareGameRules();
    // The local is moved or built in place on return, so the tables filled above are not declared
    // a second time.
    return declared;
  }();
  return table;
}

// Turns kClasses into the manager's class table in a single pass from top to bottom. Nothing is
// revisited afterwards: a class that took in another one does not gain the members which that
// other class receives later.
void CCombiManager::DeclareGameClasses() {
  // Taken by reference, as the declarations hold lists that view static arrays and need no
  // copying.
  for (const ClassDeclaration& declaration : kClasses) {
    // The class is created before its members so that the calls below have something to fill.
    AddClass(declaration.name);
    for (const char* member : declaration.members) {
      // The first character alone decides the path. "@Fruits" adds the six fruits one by one,
      // while "RepasFroid" is added as a single object; a class written without its "@" would be
      // taken for an object of that name.
      if (member[0] == '@')
        AddClassToClass(declaration.name, member);
      else
        AddObjectToClass(declaration.name, member);
    }
    // Runs once the member loop is over, because the names to remove usually arrive through a
    // class. CompoteVoraciaMephitia, for instance, enters @MauvaiseNourritureBanni1 by way of
    // @Nourriture, @CasserolesPleines, @CasserolesVidables and @Compotes, and removing it any
    // earlier would find nothing to take out.
    for (const char* removed : declaration.minus) RemoveObjectFromClass(declaration.name, removed);
  }
}

// Feeds the rules to AddCombi in table order, leaving the marks, the "=" and the class names as
// text for AddCombi to interpret.
void CCombiManager::DeclareGameRules() {
  // Unused trailing arguments are passed as null pointers, which differ from the text "NULL".
  // Combi003 passes "(PetitCouteau)", "ChapeauOrsolt", "=", "NULL" and then two null pointers: the
  // text says there is no result, the pointers that no token is left.
  for (const RuleDeclaration& rule : kRules)
    AddCombi(rule.id, rule.info, rule.a1, rule.a2, rule.a3, rule.a4, rule.a5, rule.a6);
}

}  // namespace Vorngen
