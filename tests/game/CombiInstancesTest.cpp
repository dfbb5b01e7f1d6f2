// Pending and performed combinations: placing, taking, enumeration, completion, taking apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/inventory/CombiManager.h"

using namespace Vorngen;

namespace {

// Drives a CCombiManager through the life of a combination, from two objects dropped together to
// the result taken apart again. Open gives the serial of a pending combination, and that serial is
// the key for placing, taking, enumerating, completing, cloning and deleting. A completed
// combination stays pending until it is deleted; afterwards a produced object, which bears the
// same serial, leads back to it. Many tests also pass a serial raised by 1000, which is not
// pending, to fix what each call answers then.
class CombiInstances : public ::testing::Test {
 protected:
  // Opens the combination that dropping `held` on `target` gives.
  int32_t Open(const CInventoryObject& held, const CInventoryObject& target) {
    // The lookup itself opens the pending combination, so calling Open twice gives two of them.
    // The tests use only the serial and ignore a and b.
    int a, b;
    int32_t serial;
    EXPECT_TRUE(m.FindMatchingCombis(held, target, a, b, serial)) << held.name;
    return serial;
  }

  // Every element in enumeration order as "phase:name:state".
  std::vector<std::string> Enumerate(int32_t serial) {
    std::vector<std::string> out;
    // The walk moves the cursor kept with the combination and leaves it finished, so a test that
    // needs a position must set it again afterwards.
    CCombiElement e;
    for (CombiCursorPhase p = m.GetFirstElement(serial, e); p != kCombiCursorFinished;
         p = m.GetNextElement(serial, e))
      out.push_back(std::to_string(p) + ":" + e.Name() + ":" + std::to_string(e.state));
    return out;
  }

  std::vector<std::string> Names(const std::vector<CCombiElement>& list) {
    std::vector<std::string> names;
    for (const CCombiElement& e : list) names.push_back(e.Name());
    return names;
  }

  // gtest builds a new fixture object for each test, so each one starts with its own manager and
  // nothing pending.
  CCombiManager m;
};

TEST_F(CombiInstances, PlacingAThirdFruitReLaysOnTheRuleThatTakesAllThree) {
  CInventoryObject casserole("Casserole", 10, 100), gladiata("FruitDeGladiata", 11, 200);
  CInventoryObject mephitia("FruitDeMephitia", 12, 300);
  // The fruit is the held object and the casserole the target, yet the casserole ends in operand
  // 0: the slots follow the rule, not the order of the drop.
  int32_t s = Open(gladiata, casserole);
  ASSERT_EQ(m.GetCombiId(s), "Combi020");

  // The return value is the slot taken in the new rule. The two objects already placed move across
  // with their serials 10 and 11, and the new one fills slot 2.
  EXPECT_EQ(m.PlaceObjectInCombi(s, mephitia), 2);
  EXPECT_EQ(m.GetCombiId(s), "Combi021");
  const CCombiInstance& p = *m.GetCombiInstance(s);
  EXPECT_EQ(p.combi.operands[0].object, casserole);
  EXPECT_EQ(p.combi.operands[1].object, gladiata);
  EXPECT_EQ(p.combi.operands[2].object, mephitia);
  EXPECT_EQ(Names(p.combi.results), std::vector<std::string>{"MelangeGladiataMephitia"});
  EXPECT_EQ(p.combi.info, m.Rules().at("Combi021").info);
  EXPECT_TRUE(m.IsCombiComplete(s));
  // Placing an object marks that operand known in the shared rule. The objects carried over from
  // Combi020 do not, so operand 0 of Combi021 stays unknown.
  EXPECT_EQ(m.Rules().at("Combi021").operands[2].state, kCombiStateKnown);
  EXPECT_EQ(m.Rules().at("Combi021").operands[0].state, kCombiStateUnknown);  // copied, not filled
}

TEST_F(CombiInstances, RefusedPlacementLeavesTheCombinationUnchanged) {
  int32_t s = Open({"Casserole"}, {"FruitDeGladiata"});
  // A copy by value is needed, because GetCombiInstance points at the live combination and would
  // show any change on both sides of the comparison.
  CCombiInstance before = *m.GetCombiInstance(s);
  EXPECT_EQ(m.PlaceObjectInCombi(s, {"Miroir"}), -1);
  EXPECT_EQ(m.GetCombiInstance(s)->combi, before.combi);
  EXPECT_EQ(m.GetCombiInstance(s)->rule, before.rule);
  EXPECT_EQ(m.PlaceObjectInCombi(s + 1000, {"FruitDeVoracia"}), -1);
}

TEST_F(CombiInstances, TakingAnObjectOutLeavesAKnownSlotWithItsName) {
  int32_t s = Open({"Casserole", 5}, {"FruitDeGladiata", 6});
  // The 0 is no slot index: the fruit, which is not in slot 0, gives 0 below as well, and so does
  // a serial that is not pending. Only a pending combination without that object placed gives -1.
  EXPECT_EQ(m.TakeObjectFromCombi(s, "Casserole"), 0);
  const CCombiElement& slot = m.GetCombiInstance(s)->combi.operands[0];
  EXPECT_EQ(slot.state, kCombiStateKnown);
  EXPECT_EQ(slot.object.serial, 5);
  // One operand still placed, here the fruit, is enough to count as started.
  EXPECT_TRUE(m.IsCombiStarted(s));
  EXPECT_EQ(m.TakeObjectFromCombi(s, "Casserole"), -1);  // no longer placed
  EXPECT_EQ(m.TakeObjectFromCombi(s, "FruitDeGladiata"), 0);
  EXPECT_FALSE(m.IsCombiStarted(s));
  EXPECT_EQ(m.TakeObjectFromCombi(s + 1000, "Casserole"), 0);
  EXPECT_FALSE(m.IsCombiStarted(s + 1000));
}

TEST_F(CombiInstances, CompleteWhenEveryOperandIsPlacedKeptOnesIncluded) {
  int32_t s = Open({"PetitCouteau"}, {"ChapeauOrsolt"});  // (PetitCouteau) + ChapeauOrsolt
  EXPECT_EQ(m.GetCombiId(s), "Combi003");
  EXPECT_TRUE(m.IsCombiComplete(s));
  // The knife in parentheses still counts as an operand: with it taken out, the hat alone does not
  // complete the combination.
  EXPECT_EQ(m.TakeObjectFromCombi(s, "PetitCouteau"), 0);
  EXPECT_FALSE(m.IsCombiComplete(s));
  EXPECT_FALSE(m.IsCombiComplete(s + 1000));

  // A combination without operands is complete.
  m.GetCombiInstance(s)->combi.operands.clear();
  EXPECT_TRUE(m.IsCombiComplete(s));
}

TEST_F(CombiInstances, CompletingProducesEveryResultUnderTheCombinationSerial) {
  int32_t s = Open({"BidonDAcide"}, {"CotonLunaire"});
  ASSERT_EQ(m.GetCombiId(s), "Combi015");
  m.CompleteCombi(s);
  const CCombiInstance& p = *m.GetCombiInstance(s);  // stays pending
  ASSERT_EQ(Names(p.combi.results), (std::vector<std::string>{"Fulmicoton", "BidonVide"}));
  // The serial shared by both results is what later ties a produced object to the combination that
  // made it.
  for (const CCombiElement& r : p.combi.results) {
    EXPECT_EQ(r.state, kCombiStateProduced);
    EXPECT_EQ(r.object.serial, s);
  }
  // Completing marks the rule's own results known but not produced, because the rule is a template
  // for later openings too.
  for (const CCombiElement& r : m.Rules().at("Combi015").results)
    EXPECT_EQ(r.state, kCombiStateKnown);

  CCombiElement e;
  CInventoryObject produced("Fulmicoton", s);
  // The recipe walk is chosen by the object's name and serial together. It passes the acid, the
  // cotton and then the first result; the same name under serial s + 1000 finds nothing and resets
  // the element.
  EXPECT_EQ(m.GetFirstRecipeElement(produced, e), kCombiCursorOperand);
  EXPECT_EQ(e.Name(), "BidonDAcide");
  EXPECT_EQ(m.GetNextRecipeElement(produced, e), kCombiCursorOperand);
  EXPECT_EQ(m.GetNextRecipeElement(produced, e), kCombiCursorResult);
  EXPECT_EQ(e.Name(), "Fulmicoton");
  EXPECT_EQ(m.GetFirstRecipeElement({"Fulmicoton", s + 1000}, e), kCombiCursorFinished);
  EXPECT_EQ(e, CCombiElement());

  m.CompleteCombi(s + 1000);  // not pending: nothing
}

TEST_F(CombiInstances, EnumerationVisitsOperandsThenResultsThenStaysFinished) {
  int32_t s = Open({"BidonDAcide"}, {"CotonLunaire"});
  // State 2 is that of the two dropped operands, 0 that of results not yet made.
  EXPECT_EQ(Enumerate(s), (std::vector<std::string>{"0:BidonDAcide:2", "0:CotonLunaire:2",
                                                    "1:Fulmicoton:0", "1:BidonVide:0"}));
  CCombiElement e;
  for (int i = 0; i < 3; ++i) {
    // Spoiling the element before each call shows that a finished walk resets it every time, not
    // just on the first call past the end.
    e.object.name = "x";
    EXPECT_EQ(m.GetNextElement(s, e), kCombiCursorFinished);
    EXPECT_EQ(e, CCombiElement());
  }
  EXPECT_EQ(m.GetCurrentElement(s), nullptr);

  // The current element is the combination's own, not a copy.
  EXPECT_EQ(m.GetFirstElement(s, e), kCombiCursorOperand);
  EXPECT_EQ(m.GetNextElement(s, e), kCombiCursorOperand);
  ASSERT_NE(m.GetCurrentElement(s), nullptr);
  m.GetCurrentElement(s)->state = kCombiStateKnown;
  EXPECT_EQ(m.GetCombiInstance(s)->combi.operands[1].state, kCombiStateKnown);

  // Only results; nothing at all; no such combination.
  m.GetCombiInstance(s)->combi.operands.clear();
  // Without operands the walk goes straight to the results, with no empty operand step first.
  EXPECT_EQ(Enumerate(s), (std::vector<std::string>{"1:Fulmicoton:0", "1:BidonVide:0"}));
  m.GetCombiInstance(s)->combi.results.clear();
  EXPECT_EQ(m.GetFirstElement(s, e), kCombiCursorFinished);
  EXPECT_EQ(m.GetFirstElement(s + 1000, e), kCombiCursorFinished);
  EXPECT_EQ(m.GetNextElement(s + 1000, e), kCombiCursorFinished);
  EXPECT_EQ(m.GetCurrentElement(s + 1000), nullptr);
}

TEST_F(CombiInstances, FindElementMatchesNamesAndClassesAndLeavesTheCursorThere) {
  int32_t s = Open({"Casserole"}, {"FruitDeGladiata"});
  CCombiElement e;
  // A name starting with @ stands for a class, and the element returned is the actual fruit in the
  // slot, not the class name.
  EXPECT_EQ(m.FindElement(s, "@Fruits", e), kCombiCursorOperand);
  EXPECT_EQ(e.Name(), "FruitDeGladiata");
  EXPECT_EQ(m.GetCurrentElement(s)->Name(), "FruitDeGladiata");
  EXPECT_EQ(m.FindElement(s, "MelangeGladiataVoracia", e), kCombiCursorResult);
  EXPECT_EQ(m.FindElement(s, "Miroir", e), kCombiCursorFinished);
  EXPECT_EQ(e, CCombiElement());
  // A failed search leaves the cursor finished, so no current element remains from the search
  // before.
  EXPECT_EQ(m.GetCurrentElement(s), nullptr);
  EXPECT_EQ(m.FindElement(s + 1000, "Casserole", e), kCombiCursorFinished);
}

TEST_F(CombiInstances, FindOperandAndResultUseTheSlotsWhateverTheirState) {
  int32_t s = Open({"BrasMecaniqueEndommage"}, {"CleAnglaise"});  // + (@Demonteur)
  // Taking the wrench out lowers its slot from placed to known but keeps its name, so the lookup
  // by name below still finds it.
  ASSERT_EQ(m.TakeObjectFromCombi(s, "CleAnglaise"), 0);
  CCombiElement e;
  EXPECT_TRUE(m.FindOperandInCombi(s, "CleAnglaise", e));
  EXPECT_EQ(e.state, kCombiStateKnown);
  EXPECT_FALSE(m.FindOperandInCombi(s, "Miroir", e));
  EXPECT_EQ(e, CCombiElement());
  EXPECT_TRUE(m.FindResultInCombi(s, "AvantBrasMecanique", e));
  EXPECT_EQ(e.Name(), "AvantBrasMecanique");
  EXPECT_FALSE(m.FindResultInCombi(s, "CleAnglaise", e));
  EXPECT_FALSE(m.FindOperandInCombi(s + 1000, "CleAnglaise", e));
  EXPECT_FALSE(m.FindResultInCombi(s + 1000, "AvantBrasMecanique", e));
}

TEST_F(CombiInstances, DecomposingReopensThePerformedCombinationThenFallsBackToTheRule) {
  CInventoryObject acide("BidonDAcide", 70, 700), coton("CotonLunaire", 71, 710);
  int32_t s = Open(acide, coton);
  m.CompleteCombi(s);
  // Deleting the completed combination takes it off the pending list but keeps it as performed,
  // which the lookup below relies on. The -1 says that nothing is pending any more.
  ASSERT_EQ(m.DeleteCombi(s), -1);

  // What a decomposition would open, asked without opening it: the performed combination.
  const CCombi* made = m.FindMakingCombi({"Fulmicoton", s});
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->operands[0].object, acide);
  // Nothing is pending even now, so the question above did not open a combination.
  EXPECT_EQ(m.GetFirstCombiSerial(), -1);

  int32_t reopened;
  // The real ingredients come back with their serials 70 and 71, already placed. The results count
  // as taken, since the object being taken apart is one of them.
  ASSERT_TRUE(m.DecomposeObject({"Fulmicoton", s}, reopened));
  EXPECT_NE(reopened, s);
  const CCombiInstance& p = *m.GetCombiInstance(reopened);
  EXPECT_EQ(p.combi.operands[0].object, acide);
  EXPECT_EQ(p.combi.operands[1].object, coton);
  for (const CCombiElement& o : p.combi.operands) EXPECT_EQ(o.state, kCombiStatePlaced);
  for (const CCombiElement& r : p.combi.results) EXPECT_EQ(r.state, kCombiStateTaken);
  EXPECT_EQ(m.GetCombiId(reopened), "Combi015");
  EXPECT_TRUE(m.AreResultsTaken(reopened));
  CCombiElement e;
  // Reopening uses up the performed record, so the old serial no longer leads to a recipe, and the
  // next lookup returns the rule with its plain operands.
  EXPECT_EQ(m.GetFirstRecipeElement({"Fulmicoton", s}, e), kCombiCursorFinished);
  made = m.FindMakingCombi({"Fulmicoton", s});  // now the rule
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->operands[0].object, CInventoryObject("BidonDAcide"));

  int32_t fromRule;
  // The same object taken apart a second time now gets operands without serials 70 and 71, as the
  // rule knows only names.
  ASSERT_TRUE(m.DecomposeObject({"Fulmicoton", s}, fromRule));
  const CCombiInstance& q = *m.GetCombiInstance(fromRule);
  EXPECT_EQ(q.combi.operands[0].object, CInventoryObject("BidonDAcide"));
  EXPECT_EQ(q.combi.operands[0].state, kCombiStatePlaced);
  EXPECT_EQ(m.GetCombiId(fromRule), "Combi015");

  // A class slot is reopened under its class name; an unknown object gives nothing.
  int32_t bust;
  ASSERT_TRUE(m.DecomposeObject({"BustePulverise"}, bust));
  EXPECT_EQ(m.GetCombiId(bust), "Combi201");
  EXPECT_EQ(m.GetCombiInstance(bust)->combi.operands[1].Name(), "@Fracasseurs");
  // The starting value 5 shows that a failed call writes -1 itself.
  int32_t none = 5;
  EXPECT_EQ(m.FindMakingCombi({"TerreauLunaire"}), nullptr);
  EXPECT_FALSE(m.DecomposeObject({"TerreauLunaire"}, none));
  EXPECT_EQ(none, -1);
}

TEST_F(CombiInstances, ResultsTakenAndMadeAvailable) {
  int32_t s = Open({"BidonDAcide"}, {"CotonLunaire"});
  EXPECT_FALSE(m.AreResultsTaken(s));
  // A serial that is not pending counts as having nothing left to take.
  EXPECT_TRUE(m.AreResultsTaken(s + 1000));
  int32_t d;
  ASSERT_TRUE(m.DecomposeObject({"Fulmicoton"}, d));
  EXPECT_TRUE(m.AreResultsTaken(d));
  // One produced result out of two is enough for the answer to turn false.
  m.GetCombiInstance(d)->combi.results[1].state = kCombiStateProduced;
  EXPECT_FALSE(m.AreResultsTaken(d));
  m.MakeResultsAvailable(d);
  for (const CCombiElement& r : m.GetCombiInstance(d)->combi.results)
    EXPECT_EQ(r.state, kCombiStateProduced);
  m.GetCombiInstance(d)->combi.results.clear();
  // With no results at all, none is left to take, so the answer is true.
  EXPECT_TRUE(m.AreResultsTaken(d));
  m.MakeResultsAvailable(d + 1000);
}

TEST_F(CombiInstances, SerialNavigationAndDeletion) {
  EXPECT_EQ(m.GetFirstCombiSerial(), -1);
  EXPECT_FALSE(m.IsFirstCombi(0));
  EXPECT_EQ(m.GetNextCombiSerial(0), -1);
  int32_t a = Open({"Casserole"}, {"FruitDeGladiata"});
  int32_t b = Open({"Casserole"}, {"FruitDeVoracia"});
  int32_t c = Open({"Casserole"}, {"FruitDeMephitia"});
  // The neighbour calls walk the pending serials in ascending order, so the table below relies on
  // each opening getting a larger one.
  ASSERT_LT(a, b);
  ASSERT_LT(b, c);
  struct Case {
    int32_t serial;
    bool first, last;
    int32_t prev, next;
  };
  // The last row is a serial that is not pending: it is neither first nor last and has no
  // neighbour on either side.
  const Case cases[] = {
      {a, true, false, -1, b},
      {b, false, false, a, c},
      {c, false, true, b, -1},
      {c + 1000, false, false, -1, -1},
  };
  EXPECT_EQ(m.GetFirstCombiSerial(), a);
  for (const Case& k : cases) {
    EXPECT_EQ(m.IsFirstCombi(k.serial), k.first) << k.serial;
    EXPECT_EQ(m.IsLastCombi(k.serial), k.last) << k.serial;
    EXPECT_EQ(m.GetPrevCombiSerial(k.serial), k.prev) << k.serial;
    EXPECT_EQ(m.GetNextCombiSerial(k.serial), k.next) << k.serial;
  }
  // An unknown serial gives 0, which differs from the -1 returned once the last pending
  // combination is gone.
  EXPECT_EQ(m.DeleteCombi(c + 1000), 0);
  EXPECT_EQ(m.DeleteCombi(c), b);  // largest: the one below
  EXPECT_EQ(m.DeleteCombi(a), b);  // otherwise the one above
  EXPECT_EQ(m.DeleteCombi(b), -1);
  EXPECT_EQ(m.GetFirstCombiSerial(), -1);
}

TEST_F(CombiInstances, CloneCopiesEverythingUnderANewSerial) {
  int32_t s = Open({"Casserole", 3, 30}, {"FruitDeGladiata", 4, 40});
  CCombiElement e;
  // Four steps bring the cursor from the first operand to a result, so the clone has a position to
  // copy that differs from a fresh start.
  m.GetFirstElement(s, e);
  m.GetNextElement(s, e);
  m.GetNextElement(s, e);
  m.GetNextElement(s, e);  // on the result
  int32_t clone = m.CloneCombi(s);
  ASSERT_NE(clone, -1);
  EXPECT_GT(clone, s);
  const CCombiInstance& p = *m.GetCombiInstance(s);
  const CCombiInstance& q = *m.GetCombiInstance(clone);
  EXPECT_EQ(q.combi, p.combi);
  EXPECT_EQ(q.rule, p.rule);
  EXPECT_EQ(q.phase, kCombiCursorResult);
  EXPECT_EQ(m.GetCurrentElement(clone)->Name(), "MelangeGladiataVoracia");

  EXPECT_EQ(m.PlaceObjectInCombi(clone, {"FruitDeMephitia"}), 2);  // the source is untouched
  EXPECT_EQ(m.GetCombiId(s), "Combi020");
  EXPECT_EQ(m.GetCombiId(clone), "Combi021");
}

TEST_F(CombiInstances, CloneOfASerialThatIsNotPendingCreatesNothing) {
  int32_t s = Open({"Casserole"}, {"FruitDeGladiata"});
  EXPECT_EQ(m.CloneCombi(s + 1000), -1);
  // Neither the failed clone nor the lookup may leave an entry behind under the unknown serial,
  // and s must remain the last one pending.
  EXPECT_EQ(m.GetCombiInstance(s + 1000), nullptr);
  EXPECT_EQ(m.GetNextCombiSerial(s), -1);
  EXPECT_EQ(m.GetCombiId(s + 1000), "");
}

TEST_F(CombiInstances, MarkedResults) {
  EXPECT_TRUE(m.IsMarkedResult("SangleLongue"));
  EXPECT_TRUE(m.IsMarkedResult("MelangeGladiataVoracia"));
  // Being a result is not enough to be marked: Combi015 produces this one. The name is also
  // compared with its case, as the next check shows.
  EXPECT_FALSE(m.IsMarkedResult("Fulmicoton"));
  EXPECT_FALSE(m.IsMarkedResult("sanglelongue"));
}

}  // namespace
