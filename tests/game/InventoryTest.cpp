// The inventory on a test core whose main interface (the HUD) records the events sent to its
// script: the hand and its dragged sprite, ownership and counts, arrival effects, objectives,
// object texts, aging, and the inventory part of a save file.
#include <gtest/gtest.h>

#include "game/inventory/Inventory.h"

extern "C" {
#include <lua.h>
}

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SaveBytes.h"
#include "authoring/LooseGameFiles.h"
#include "authoring/SpriteWriter.h"
#include "core/CoreFakes.h"
#include "core/save/SaveManager.h"
#include "game/SaveStream.h"
#include "game/inventory/CombiManager.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "world/SprLib.h"

namespace {

using namespace Vorngen;
using testsupport::Bytes;

// A core that records the game commands sent to it.
class CommandCore : public coretest::TestCore {
 public:
  using TestCore::TestCore;
  // Joins name and arguments with a space, as in "AddNewsText 2991", so a test can compare whole
  // commands in the order sent. The null result means that no command gets an answer.
  const char* OnCommand(const char* name, const char* args) override {
    commands.push_back(std::string(name) + " " + args);
    return nullptr;
  }
  std::vector<std::string> commands;
};

// The inventory is one shared instance that outlives a test, so SetUp empties it and TearDown
// takes out of it the hand's sprite and the combination manager that belong to this fixture.
class InventoryTest : public ::testing::Test {
 protected:
  InventoryTest() : core(new CommandCore(dir.Path().string())), instance(core) {}

  void SetUp() override {
    // The script must be in place before the HUD is created from it. It appends each event as
    // "event name value;" and leaves out the data argument, so an event with an empty name shows
    // two spaces in a row.
    core->scriptFiles.files["Scp\\Interface.scp"] =
        "INTERFACE = {}\n"
        "function INTERFACE.ActionNotify(name, event, data, value)\n"
        "  gEvents = (gEvents or '') .. event .. ' ' .. name .. ' ' .. value .. ';'\n"
        "end\n";
    ASSERT_TRUE(hud.Create("Scp\\Interface.scp"));
    // The core must know its interfaces before InitInventory, which caches the HUD it finds there.
    core->SetInterfaces(&hud, &hud);
    InitInventory();
    SetInventoryCombiManager(&combis);
  }
  void TearDown() override {
    // The hand goes first, while the HUD that shows its sprite and the core that may carry an item
    // are still set up. The manager is then unhooked because it dies with the fixture.
    ReleaseInventoryDrag();
    SetInventoryCombiManager(nullptr);
    hud.Release();
    core->SetInterfaces(nullptr, nullptr);
  }

  CInventoryState& S() { return CInventoryState::Instance(); }

  // A global sprite item of that name (no sprite data: enough to be copied).
  CSprItem* GlobalSprite(const std::string& name) {
    auto* item = new CSprItem();
    item->Setup(name.c_str(), 0.25f, 0.5f, 0.0f, 0.0f);
    // The file name has the same form as the one Hand() writes, which lets a hand restored from
    // the global item save back to the same bytes.
    item->m_fileName = "spr\\I_" + name + ".spr";
    core->AddItem(item);
    return item;
  }
  // An entry of the HUD's object list with its name and description text ids.
  void ListedObject(const std::string& name, int32_t nameText, int32_t descText) {
    auto* item = new CSprItem();
    item->Setup(name.c_str(), 0, 0, 0, 0);
    // Slot 0 holds the id of the name text and slot 1 that of the description text.
    item->SetDescriptionId(0, nameText);
    item->SetDescriptionId(1, descText);
    core->AddItem(item);
    ASSERT_TRUE(hud.AddObject(item));
  }
  // The carried cursor item as the workshop sets it.
  CSprItem* Carry() {
    auto* carried = new CSprItem();
    carried->Setup("MouseLink", 0, 0, 0, 0);
    // The item is handed to the core. Undo and release drop it there; a test that leaves it
    // carried must clear the cursor and delete it itself.
    core->SetCursorItem(carried, 0.1f, 0.1f);
    return carried;
  }
  // The events the HUD's script received, then forgotten.
  std::string TakeEvents() {
    lua_State* L = core->GetScriptManager().GetLuaState();
    lua_getglobal(L, "gEvents");
    std::string events = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    // Setting the global back to nil makes the next call return later events alone; with no event
    // since, the result is an empty string.
    lua_pushnil(L);
    lua_setglobal(L, "gEvents");
    return events;
  }
  uint32_t Age(const CInventoryObject& object) const { return TimeGetTime() - object.time; }

  std::vector<uint8_t> Saved() {
    CMemorySaveOutput out;
    EXPECT_TRUE(SaveInventory(out));
    return out.Bytes();
  }
  bool Load(const std::vector<uint8_t>& bytes) {
    CMemorySaveInput in(bytes);
    // A load that leaves bytes unread counts as a failure here, so a section must be consumed to
    // its end.
    return LoadInventory(in) && in.Remaining() == 0;
  }
  // Everything a load may change: what a save writes, with the hand's sprite and the flags.
  struct Snapshot {
    // A save stores ages, not times, so two snapshots are comparable only if the clock stood still
    // between them. The two item pointers are compared by identity: an equal copy of the dragged
    // sprite would not do.
    std::vector<uint8_t> bytes;
    const CSprItem* dragged;
    CItem* hudDragged;
    bool restoredDrag;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Snap() { return {Saved(), S().dragged.get(), hud.GetDragged(), S().restoredDrag}; }

  // A state with something in every part of the section (a pending combination when the
  // combination manager has the game's rules).
  void FillEverything(bool withCombination = true) {
    GlobalSprite("Pile");
    S().tabs[0][{0, 0}] = {"Corde", 4, TimeGetTime()};
    // Tab 11, column 5, row 2 is the last place of the last tab, and tab 0 at (0, 0) the first;
    // this object is already 1000 ms old.
    S().tabs[11][{5, 2}] = {"Miroir", -1, TimeGetTime() - 1000};
    AddObjectToCaph("Baton", -1);
    AddObjectToCaph("Clef", 7);
    // The hand object is 300 ms old, so its age differs from those in the tabs and a mix-up
    // between them would show.
    PutObjectInHand({"Pile", 9, TimeGetTime() - 300});
    S().currentCombiSerial = 3;
    S().currentDecompositionSerial = 4;
    S().currentTab = 11;
    S().objectiveId = 120;
    S().priorityObjectiveId = 121;
    SetInventoryFlag("Porte", 2);
    SetInventoryFlag("Lampe", -1);
    S().performedRules = {"Combi020", "Combi042"};
    int a, b;
    int32_t serial;
    if (withCombination) {
      // A successful match leaves the combination pending in the manager, and that is what is
      // wanted here; the three output values are not used.
      ASSERT_TRUE(combis.FindMatchingCombis({"FruitDeGladiata"}, {"Casserole"}, a, b, serial));
    }
  }

  // The order of these members matters: the core is built on the directory's path, the instance
  // takes the core, and the HUD writes to the core's journal. They are destroyed in the reverse
  // order.
  testsupport::FakeClock clock;
  testsupport::TempDir dir;
  CommandCore* core;
  coretest::CoreInstance instance;
  coretest::FakeInterface hud{core->journal, "hud"};
  CCombiManager combis;
};

// ---- the hand ----

TEST_F(InventoryTest, InitEmptiesEverythingButTheObjectivesAndCachesTheHud) {
  FillEverything();
  SetObjectiveId(15);
  SetPriorityObjectiveId(16);
  // This handle turns false once its item is deleted, so the test can look at the old dragged
  // sprite without touching freed memory.
  const CLiveItem held(S().dragged.get());
  InitInventory();
  EXPECT_FALSE(held);  // deleted, not leaked
  for (const InventoryTab& tab : S().tabs) EXPECT_TRUE(tab.empty());
  EXPECT_TRUE(S().caph.empty());
  EXPECT_EQ(S().hand, CInventoryObject());
  EXPECT_EQ(S().dragged, nullptr);
  EXPECT_TRUE(S().flags.empty());
  EXPECT_TRUE(S().performedRules.empty());
  EXPECT_EQ(S().currentCombiSerial, -1);
  EXPECT_EQ(S().currentDecompositionSerial, -1);
  EXPECT_EQ(S().currentTab, 0);
  // The objectives survive the call that empties the rest, which also means that they carry over
  // from one test to the next.
  EXPECT_EQ(GetObjectiveId(), 15);
  EXPECT_EQ(GetPriorityObjectiveId(), 16);
  EXPECT_EQ(S().hud.Get(), &hud);
}

TEST_F(InventoryTest, TheHandFillsWithACopyOfTheGlobalSpriteShownByTheHud) {
  CSprItem* global = GlobalSprite("Pile");
  PutObjectInHand({"Pile", 5, 100});
  ASSERT_NE(S().dragged, nullptr);
  // The hand must own a separate item: it is deleted when the hand changes, and the global sprite
  // has to outlast that.
  EXPECT_NE(S().dragged.get(), global);
  EXPECT_EQ(S().dragged->GetName(), "Pile");
  EXPECT_EQ(S().dragged->m_fileName, global->m_fileName);
  EXPECT_EQ(hud.GetDragged(), S().dragged.get());
  const CLiveItem first(S().dragged.get());

  // Another object replaces it at the HUD too; a nameless one empties the hand.
  testsupport::LogCapture log;
  PutObjectInHand({"Inconnu", 6, 100});
  EXPECT_EQ(S().hand, CInventoryObject("Inconnu", 6, 100));
  ASSERT_NE(S().dragged, nullptr);
  EXPECT_EQ(S().dragged->GetName(), "Inconnu");
  // Without a global item of that name the hand still gets an item, named but with no sprite, and
  // the lack is logged. The object itself is held as usual.
  EXPECT_EQ(S().dragged->GetSprite(), nullptr);
  EXPECT_EQ(hud.GetDragged(), S().dragged.get());
  EXPECT_TRUE(log.Contains("pas de sprite global pour l'objet en main 'Inconnu'"));
  EXPECT_FALSE(first);
  // An empty name means no object, so serial 7 and the time are not kept either.
  PutObjectInHand({"", 7, 100});
  EXPECT_EQ(S().hand, CInventoryObject());
  EXPECT_EQ(S().dragged, nullptr);
  EXPECT_EQ(hud.GetDragged(), nullptr);
}

TEST_F(InventoryTest, EmptyingTheHandDropsTheDraggedItemAndWhatTheCoreCarries) {
  struct Case {
    const char* what;
    std::function<void()> empty;
    bool backOnCaph;
    bool carriedDropped;
  };
  // Undo puts the object back at the front of the caph row and release loses it, but both drop
  // what the core carries. Discard loses the object too and leaves the carried item alone.
  const Case cases[] = {
      {"undo", UndoInventoryDrag, true, true},
      {"release", ReleaseInventoryDrag, false, true},
      {"discard", DiscardHandObject, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    S().caph.clear();
    AddObjectToCaph("Baton", -1);
    PutObjectInHand({"Pile", 5, 100});
    CSprItem* carried = Carry();
    c.empty();
    EXPECT_EQ(S().hand, CInventoryObject());
    EXPECT_EQ(S().dragged, nullptr);
    EXPECT_EQ(hud.GetDragged(), nullptr);
    ASSERT_EQ(S().caph.size(), c.backOnCaph ? 2u : 1u);
    if (c.backOnCaph) {
      // The object comes back whole, with the serial and time it had in hand, ahead of the one
      // already on the row.
      EXPECT_EQ(S().caph.front(), CInventoryObject("Pile", 5, 100));
    }
    EXPECT_EQ(core->CarriedItem(), c.carriedDropped ? nullptr : carried);
    // After a discard the core still points at the carried item, so it is cleared from the cursor
    // before being deleted.
    if (!c.carriedDropped) {
      core->ClearCursorItem();
      delete carried;
    }
    // With nothing in hand, nothing happens (the carried item is still dropped by undo/release).
    c.empty();
    EXPECT_EQ(S().caph.size(), c.backOnCaph ? 2u : 1u);
  }
}

// ---- ownership ----

TEST_F(InventoryTest, CountsEveryHeldCopyWhereverItLies) {
  struct Case {
    const char* what;
    std::function<void()> place;
    std::string asked;
    int count;
    bool ownedOutsideCombinations;
  };
  // Leaves a combination pending with FruitDeGladiata placed in it. FruitDeMephitia belongs to a
  // slot of it that stays unplaced and must not be counted.
  auto placed = [this] {
    int a, b;
    int32_t serial;
    ASSERT_TRUE(combis.FindMatchingCombis({"FruitDeGladiata"}, {"Casserole"}, a, b, serial));
  };
  const Case cases[] = {
      {"nowhere", [] {}, "FruitDeGladiata", 0, false},
      {"in hand", [] { PutObjectInHand({"FruitDeGladiata"}); }, "FruitDeGladiata", 1, true},
      {"in the last cell of the last tab",
       [this] {
         S().tabs[11][{5, 2}] = {"FruitDeGladiata"};
       },
       "FruitDeGladiata", 1, true},
      {"placed in a pending combination", placed, "FruitDeGladiata", 1, false},
      {"a slot of a pending combination that is not placed", placed, "FruitDeMephitia", 0, false},
      {"hand, twice on the caph row and placed",
       [&] {
         PutObjectInHand({"FruitDeGladiata"});
         AddObjectToCaph("FruitDeGladiata", -1);
         AddObjectToCaph("FruitDeGladiata", -1);
         placed();
       },
       "FruitDeGladiata", 4, true},
      {"names compare exactly", [] { AddObjectToCaph("FruitDeGladiata", -1); }, "fruitdegladiata",
       0, false},
      {"an empty name is no object",
       [this] {
         // A default object in a cell has an empty name; asking for the empty name must not match
         // it.
         S().tabs[0][{0, 0}] = {};
       },
       "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InitInventory();
    // Forgets the combination left pending by the case before. Assigning in place keeps the
    // address that was registered in SetUp valid.
    combis = CCombiManager();
    c.place();
    EXPECT_EQ(CountOwnedObjects(c.asked), c.count);
    // The second argument says whether objects placed in a pending combination count, so a merely
    // placed one is owned with true and not with false.
    EXPECT_EQ(IsObjectOwned(c.asked, false), c.ownedOutsideCombinations);
    EXPECT_EQ(IsObjectOwned(c.asked, true), c.count > 0);
    DiscardHandObject();
  }
}

TEST_F(InventoryTest, TheCaphRowTakesTheNewestFirst) {
  CSprItem* global = GlobalSprite("Baton");
  clock.Advance(40);
  // The result is the global item of that name, or null when there is none; the object joins the
  // row in both cases.
  EXPECT_EQ(AddObjectToCaph("Baton", 3), global);
  EXPECT_EQ(AddObjectToCaph("Clef", -1), nullptr);  // no global item
  // Objects are stamped with the time they arrive. Taking from an empty row gives a default object
  // instead of failing.
  EXPECT_EQ(TakeFirstCaphObject(), CInventoryObject("Clef", -1, TimeGetTime()));
  EXPECT_EQ(TakeFirstCaphObject(), CInventoryObject("Baton", 3, TimeGetTime()));
  EXPECT_EQ(TakeFirstCaphObject(), CInventoryObject());
}

TEST_F(InventoryTest, ArrivalsOfPaintingsWriteTheJournalAndSaltSetsItsFlag) {
  struct Case {
    const char* object;
    std::vector<std::string> commands;
  };
  // A painting sends its picture first, then its texts in the order of their ids. The match is
  // exact: "tableautunnel" in lower case sends nothing, and salt sets a flag instead of writing to
  // the journal.
  const Case cases[] = {
      {"TableauTunnel",
       {"AddNewsSpr spr\\I_Journal_TableauTunnel.spr", "AddNewsText 2991", "AddNewsText 2992",
        "AddNewsText 2993"}},
      {"TableauHorizon",
       {"AddNewsSpr spr\\I_Journal_TableauHorizon.spr", "AddNewsText 2979", "AddNewsText 2980",
        "AddNewsText 2981"}},
      {"TableauAppel",
       {"AddNewsSpr spr\\I_Journal_TableauAppel.spr", "AddNewsText 2982", "AddNewsText 2983",
        "AddNewsText 2984"}},
      {"TableauVue",
       {"AddNewsSpr spr\\I_Journal_TableauVue.spr", "AddNewsText 2985", "AddNewsText 2986",
        "AddNewsText 2987"}},
      {"TableauNiche",
       {"AddNewsSpr spr\\I_Journal_TableauNiche.spr", "AddNewsText 2988", "AddNewsText 2989",
        "AddNewsText 2990"}},
      {"TableauQuotidien",
       {"AddNewsSpr spr\\I_Journal_TableauQuotidien.spr", "AddNewsText 2994", "AddNewsText 2995",
        "AddNewsText 2996"}},
      {"TableauLumen",
       {"AddNewsSpr spr\\I_Journal_TableauLumen.spr", "AddNewsText 2997", "AddNewsText 2998",
        "AddNewsText 2999", "AddNewsText 3000"}},
      {"TableauSouvenir",
       {"AddNewsSpr spr\\I_Journal_TableauSouvenir.spr", "AddNewsText 3002", "AddNewsText 3003",
        "AddNewsText 3004"}},
      {"tableautunnel", {}},
      {"ChlorureDeSodium", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    for (int copy = 0; copy < 2; ++copy) {  // a second copy sends them again
      core->commands.clear();
      AddObjectToCaph(c.object, -1);
      EXPECT_EQ(core->commands, c.commands);
    }
  }
  // Comparing the whole map shows that the paintings set no flag and that the second portion of
  // salt leaves the value at 1.
  EXPECT_EQ(S().flags, (std::map<std::string, int32_t>{{"ChlorureDeSodiumAlreadyOwned", 1}}));
}

// ---- flags, objectives, texts ----

TEST_F(InventoryTest, FlagsReadZeroUntilSet) {
  EXPECT_EQ(GetInventoryFlag("Porte"), 0);
  SetInventoryFlag("Porte", 3);
  SetInventoryFlag("Porte", -2);
  // A later value replaces the earlier one, -2 and not 3 - 2. The name in lower case is another
  // flag, still unset.
  EXPECT_EQ(GetInventoryFlag("Porte"), -2);
  EXPECT_EQ(GetInventoryFlag("porte"), 0);
}

TEST_F(InventoryTest, ANegativeObjectiveClearsOnlyItsOwnValue) {
  struct Case {
    int32_t current, given, after;
  };
  // A negative value clears the objective it negates and leaves others alone: with 5 current, -5
  // gives -1, but with 6 current it stays 6. INT32_MIN has no positive counterpart in 32 bits, so
  // it matches nothing and 5 remains.
  const Case cases[] = {
      {5, -5, -1}, {6, -5, 6}, {-1, 0, 0}, {7, 3, 3}, {-1, -1, -1}, {5, INT32_MIN, 5},
  };
  struct Objective {
    const char* what;
    void (*set)(int32_t);
    int32_t (*get)();
  };
  const Objective objectives[] = {{"objective", SetObjectiveId, GetObjectiveId},
                                  {"priority", SetPriorityObjectiveId, GetPriorityObjectiveId}};
  for (const Objective& o : objectives)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(o.what) + " " + std::to_string(c.current) + " " +
                   std::to_string(c.given));
      if (c.current >= 0) o.set(c.current);
      // The objective may hold a value from an earlier case or test, and -1 cannot be stored
      // directly, so it is cleared by passing the negative of its value. This would not clear 0,
      // because -0 is 0 and sets it again; a case that ends on 0 needs one with a current value of
      // 0 or more after it.
      if (c.current == -1 && o.get() != -1) o.set(-o.get());
      ASSERT_EQ(o.get(), c.current);
      o.set(c.given);
      EXPECT_EQ(o.get(), c.after);
    }
}

TEST_F(InventoryTest, ObjectTextsComeFromTheHudsObjectList) {
  ListedObject("Pile", 1201, 1202);
  EXPECT_EQ(GetObjectNameTextId("Pile"), 1201);
  EXPECT_EQ(GetObjectDescTextId("Pile"), 1202);
  // An object missing from the HUD's list has no texts, which is told by -1.
  EXPECT_EQ(GetObjectNameTextId("Corde"), -1);
  EXPECT_EQ(GetObjectDescTextId("Corde"), -1);
}

// ---- aging ----

TEST_F(InventoryTest, AMushroomVanishesAfterEightSecondsWhereverItIs) {
  struct Place {
    const char* what;
    std::function<void()> put;
  };
  const Place places[] = {
      {"cell",
       [this] {
         S().tabs[4][{2, 1}] = {"Champignon", -1, TimeGetTime()};
       }},
      {"caph", [] { AddObjectToCaph("Champignon", -1); }},
      {"hand",
       [] {
         PutObjectInHand({"Champignon", -1, TimeGetTime()});
       }},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.what);
    InitInventory();
    p.put();
    // At 7900 ms the mushroom is still there; the 200 ms added below bring it to 8100, past the
    // limit of 8000.
    clock.Advance(7900);
    // The null workshop stands for none being open: the objects age and the HUD still gets its
    // events.
    AgeInventoryObjects(16, nullptr);
    EXPECT_EQ(CountOwnedObjects("Champignon"), 1);
    EXPECT_EQ(TakeEvents(), "");
    clock.Advance(200);
    AgeInventoryObjects(16, nullptr);
    EXPECT_EQ(CountOwnedObjects("Champignon"), 0);
    EXPECT_EQ(TakeEvents(), "SoundEvent MushroomExplosion 0;");
    // For the hand case this shows that the dragged sprite goes with the object and that the HUD
    // no longer points at it.
    EXPECT_EQ(S().dragged, nullptr);
    EXPECT_EQ(hud.GetDragged(), nullptr);
  }
}

TEST_F(InventoryTest, MushroomsVanishingTogetherRaiseOneExplosion) {
  S().tabs[0][{0, 0}] = {"Champignon", -1, TimeGetTime()};
  S().tabs[7][{3, 2}] = {"Champignon", -1, TimeGetTime()};
  AddObjectToCaph("Champignon", -1);
  AddObjectToCaph("Baton", -1);
  AddObjectToCaph("Champignon", -1);
  PutObjectInHand({"Champignon", -1, TimeGetTime()});
  // The earlier mushrooms end at 4000 + 4100 = 8100 ms and vanish, while the one added after this
  // step is 4100 ms old and stays.
  clock.Advance(4000);
  AddObjectToCaph("Champignon", -1);  // younger: survives this pass
  clock.Advance(4100);
  AgeInventoryObjects(16, nullptr);
  EXPECT_EQ(TakeEvents(), "SoundEvent MushroomExplosion 0;");
  EXPECT_EQ(CountOwnedObjects("Champignon"), 1);
  // The young mushroom, the newest, is in front and Baton behind it: removing neighbours from the
  // row must not skip or disturb the others.
  EXPECT_EQ(S().caph.size(), 2u);
  EXPECT_EQ(S().caph.back().name, "Baton");
  // A pass in which nothing vanishes raises no event.
  AgeInventoryObjects(16, nullptr);
  EXPECT_EQ(TakeEvents(), "");
}

TEST_F(InventoryTest, OldPaintCansDryIntoNewlyNumberedCans) {
  GlobalSprite("BidonDePeintureSeche");
  S().tabs[1][{0, 0}] = {"BidonDePeintureDeKlipso", 4, TimeGetTime()};
  S().tabs[9][{5, 1}] = {"BidonDePeintureDeKlipso", 4, TimeGetTime()};
  // Exactly 180000 ms is not enough, as the comparison is strict; the single millisecond added
  // later tips both cans over.
  clock.Advance(180000);
  AgeInventoryObjects(16, nullptr);
  EXPECT_EQ(TakeEvents(), "");  // 180 s is not older than the limit
  clock.Advance(1);
  // Asking for a serial uses it up, so the first can to dry gets the one after it.
  const int32_t next = CCombiManager::NewObjectSerial() + 1;
  AgeInventoryObjects(16, nullptr);
  // Two cans dry in this pass and the effect is still started once. The event has an empty name,
  // hence the two spaces.
  EXPECT_EQ(TakeEvents(), "StartEffectLegerete  0;");
  // The cans are numbered in tab order, tab 1 before tab 9. Both had serial 4, and each leaves
  // with a new number and a new time, so its age starts again from zero.
  const CInventoryObject first = S().tabs[1][{0, 0}], second = S().tabs[9][{5, 1}];
  EXPECT_EQ(first, CInventoryObject("BidonDePeintureSeche", next, TimeGetTime()));
  EXPECT_EQ(second, CInventoryObject("BidonDePeintureSeche", next + 1, TimeGetTime()));
}

TEST_F(InventoryTest, AnAgedHandObjectIsRenewedWithItsDraggedAndCarriedItems) {
  CSprItem* global = GlobalSprite("BidonDePeintureSeche");
  GlobalSprite("BidonDePeintureDeKlipso");
  PutObjectInHand({"BidonDePeintureDeKlipso", 2, TimeGetTime()});
  Carry();
  // Set to false first, so that finding it true afterwards shows that the renewal put the cursor
  // back above the carried item.
  core->SetCursorAboveCarried(false);
  int renewed = 0;
  // Adds 1 only when the workshop passed to the callback is the one given to ReplaceAgedObjects.
  S().onHandRenewed = [&](CInterface& workshop) { renewed += &workshop == &hud; };
  clock.Advance(180001);
  const int32_t next = CCombiManager::NewObjectSerial() + 1;
  // The result is the number of objects replaced, here the one in hand.
  EXPECT_EQ(ReplaceAgedObjects("BidonDePeintureDeKlipso", "BidonDePeintureSeche", 180000, &hud), 1);
  // The callback holds a reference to a local variable and the inventory state outlives the test,
  // so it has to be removed before the function ends.
  S().onHandRenewed = nullptr;
  EXPECT_EQ(renewed, 1);
  EXPECT_EQ(S().hand, CInventoryObject("BidonDePeintureSeche", next, TimeGetTime()));
  ASSERT_NE(S().dragged, nullptr);
  EXPECT_EQ(S().dragged->GetName(), "BidonDePeintureSeche");
  EXPECT_EQ(S().dragged->m_fileName, global->m_fileName);
  EXPECT_EQ(hud.GetDragged(), S().dragged.get());
  auto* link = dynamic_cast<CSprItem*>(core->CarriedItem());
  ASSERT_NE(link, nullptr);
  // The carried item keeps its own name and takes over the picture of the new object, shown still
  // on its first frame.
  EXPECT_EQ(link->GetName(), "MouseLink");
  EXPECT_EQ(link->m_fileName, global->m_fileName);
  EXPECT_EQ(link->m_curFrame, 0);
  EXPECT_FALSE(link->m_animated);
  EXPECT_TRUE(core->IsCursorAboveCarried());
  ReleaseInventoryDrag();
  EXPECT_EQ(core->CarriedItem(), nullptr);
}

TEST_F(InventoryTest, AHandObjectAgingIntoAnObjectWithoutSpriteKeepsAnEmptyHandItem) {
  testsupport::LogCapture log;
  PutObjectInHand({"BidonDePeintureDeKlipso", 2, TimeGetTime()});
  clock.Advance(180001);
  AgeInventoryObjects(16, nullptr);
  // No global sprite is registered in this test. The object changes all the same, with an empty
  // item in hand and a line in the log.
  EXPECT_EQ(S().hand.name, "BidonDePeintureSeche");
  ASSERT_NE(S().dragged, nullptr);
  EXPECT_EQ(S().dragged->GetName(), "BidonDePeintureSeche");
  EXPECT_EQ(S().dragged->GetSprite(), nullptr);
  EXPECT_EQ(hud.GetDragged(), S().dragged.get());
  EXPECT_TRUE(log.Contains("pas de sprite global pour l'objet en main 'BidonDePeintureSeche'"));
}

TEST_F(InventoryTest, ShownWorkshopCellsFollowTheAging) {
  GlobalSprite("BidonDePeintureSeche");
  ListedObject("BidonDePeintureSeche", 1301, 1302);
  auto cell = [](const char* name) {
    return std::make_unique<CLayoutCell>(name, 0, 0, 0.1f, 0.1f, 0, 75, false, false);
  };
  // A cell's name carries the object's name and its place: column and row in the grid, the index
  // alone on the caph row. The aging has to rewrite the name and keep the place.
  auto can = cell("objinv(BidonDePeintureDeKlipso 2 1)");
  auto mushroom = cell("objinv(Champignon 3 0)");
  auto rope = cell("objinv(Corde 4 2)");
  auto caphCan = cell("objcaph(BidonDePeintureDeKlipso 0)");
  auto caphMushroom = cell("objcaph(Champignon 1)");
  // The grid cells stand for tab 5, so the objects below lie in that tab at the same places as
  // their cells.
  S().currentTab = 5;
  S().gridCells[{2, 1}] = can.get();
  S().gridCells[{3, 0}] = mushroom.get();
  S().gridCells[{4, 2}] = rope.get();
  S().caphCells[0] = caphCan.get();
  S().caphCells[1] = caphMushroom.get();
  S().tabs[5][{2, 1}] = {"BidonDePeintureDeKlipso", -1, TimeGetTime()};
  S().tabs[5][{3, 0}] = {"Champignon", -1, TimeGetTime()};
  S().tabs[5][{4, 2}] = {"Corde", -1, TimeGetTime()};
  S().tabs[6][{4, 2}] = {"Champignon", -1, TimeGetTime()};  // not shown: its place's cell stays
  // The newest comes first, so the mushroom added here ends at index 1 and the can at index 0,
  // matching the two caph cells.
  AddObjectToCaph("Champignon", -1);
  AddObjectToCaph("BidonDePeintureDeKlipso", -1);
  int vanished = 0;
  S().onHandVanished = [&](CInterface&) { ++vanished; };
  // This is past both limits, so a single pass makes the mushrooms vanish and the cans dry.
  clock.Advance(180001);
  AgeInventoryObjects(16, &hud);
  S().onHandVanished = nullptr;
  EXPECT_EQ(vanished, 0);  // nothing in hand

  EXPECT_EQ(can->m_name, "objinv(BidonDePeintureSeche 2 1)");
  ASSERT_NE(can->GetItem(), nullptr);
  // The new item takes the name of its cell and the script handle of the workshop, and the hint
  // becomes the name text of the dried can.
  EXPECT_EQ(can->GetItem()->GetName(), "objinv(BidonDePeintureSeche 2 1)");
  EXPECT_EQ(can->GetItem()->GetScriptHandle(), hud.GetScriptHandle());
  EXPECT_EQ(can->m_hintId, 1301);
  // An emptied cell keeps its coordinates under a "void" name, loses its item and goes back to a
  // hint for empty places, 75 in the grid and 73 on the row.
  EXPECT_EQ(mushroom->m_name, "voidinv(3 0)");
  EXPECT_EQ(mushroom->GetItem(), nullptr);
  EXPECT_EQ(mushroom->m_hintId, 75);
  // A mushroom vanished from the same place in tab 6, which is not shown; the rope's cell must not
  // be emptied for it.
  EXPECT_EQ(rope->m_name, "objinv(Corde 4 2)");
  EXPECT_TRUE(S().tabs[6].empty());
  EXPECT_EQ(caphMushroom->m_name, "voidcaph(1)");
  EXPECT_EQ(caphMushroom->m_hintId, 73);
  EXPECT_EQ(caphCan->m_name, "objcaph(BidonDePeintureSeche 0)");
  ASSERT_NE(caphCan->GetItem(), nullptr);
  EXPECT_EQ(caphCan->m_hintId, 1301);
  EXPECT_EQ(S().caph.size(), 1u);
}

TEST_F(InventoryTest, AVanishingHandObjectTellsTheWorkshop) {
  PutObjectInHand({"Champignon", -1, TimeGetTime()});
  int vanished = 0;
  // Counts the call only if it names the workshop given to AgeInventoryObjects.
  S().onHandVanished = [&](CInterface& workshop) { vanished += &workshop == &hud; };
  clock.Advance(8001);
  AgeInventoryObjects(16, &hud);
  S().onHandVanished = nullptr;
  EXPECT_EQ(vanished, 1);
  EXPECT_EQ(S().dragged, nullptr);
}

// ---- saves ----

// A combination block without rules: one marked result, nothing pending or performed, and the
// serial counter.
Bytes CombiBlock(int64_t serial, const std::string& marked = "Potion") {
  return Bytes().I32(1).Name(marked).I32(0).I32(0).I32(0).I32(serial);
}

// A section in the layout of a save file.
Bytes Section(const Bytes& tabs, const Bytes& caph, const Bytes& hand, int32_t currentTab,
              const Bytes& flags, const Bytes& rules) {
  // The order is fixed: tabs, caph row, hand, the combination and decomposition serials (3 and 4),
  // current tab, objective, priority objective, flags, performed rules, then the combination
  // block. A test changes one part and keeps the others valid.
  Bytes b;
  b.Append(tabs).Append(caph).Append(hand);
  b.I32(3).I32(4).I32(currentTab).I32(120).I32(121);
  b.Append(flags).Append(rules);
  return b.Append(CombiBlock(77));
}

// On disk an object is name, age, serial, whereas CInventoryObject lists name, serial, time. The
// age is relative, so it can be loaded under another clock.
Bytes Object(const std::string& name, int64_t age, int64_t serial) {
  return Bytes().Name(name).I32(age).I32(serial);
}

// Twelve tabs, tab 3 holding one object at (c, r).
Bytes Tabs(int64_t tab3 = 3, int64_t c = 5, int64_t r = 2, const std::string& name = "Corde") {
  // Tabs without objects are written too, as an index and a count of 0, because a save writes all
  // twelve. The parameters let a test put a bad tab, place or name into an otherwise good block.
  Bytes b;
  b.I32(12);
  for (int t = 0; t < 12; ++t) {
    if (t != 3) {
      b.I32(t).I32(0);
      continue;
    }
    // The first value is the tab's index as written, so Tabs(12) still has twelve entries, the
    // fourth of which claims to be tab 12.
    b.I32(tab3).I32(1).I32(c).I32(r).Append(Object(name, 50, 4));
  }
  return b;
}
Bytes Caph() {
  // The row is stored from front to back, so Clef is the first object taken after a load.
  return Bytes().I32(2).Append(Object("Clef", 10, 7)).Append(Object("Baton", 20, -1));
}
Bytes Hand(const std::string& file = "spr\\I_Pile.spr") {
  // The leading 1 says that there is an object; an empty hand is a single 0 with nothing after it.
  // The last name is the sprite file from which the hand's item is made again.
  return Bytes().I32(1).Append(Object("Pile", 30, 9)).Name(file);
}
// Flags and rules are kept in sorted containers and saved in that order, so the names here must be
// sorted for the bytes to match.
Bytes Flags() { return Bytes().I32(2).Name("Lampe").I32(-1).Name("Porte").I32(2); }
Bytes Rules() { return Bytes().I32(2).Name("Combi020").Name("Combi042"); }
Bytes GoodSection() { return Section(Tabs(), Caph(), Hand(), 11, Flags(), Rules()); }

TEST_F(InventoryTest, ASectionLoadsAndSavesBackByteForByte) {
  // The data root has no file for the hand's sprite, so the load falls back to this global item.
  // Its file name equals the one in the section, which the comparison of bytes at the end depends
  // on.
  GlobalSprite("Pile");
  SetInventoryFlag("Dehors", 5);  // not in the section: kept
  const Bytes section = GoodSection();
  ASSERT_TRUE(Load(section.v));
  const uint32_t now = TimeGetTime();
  EXPECT_EQ(S().tabs[3].size(), 1u);
  // An age of 50 becomes a start time 50 ms before now.
  EXPECT_EQ((S().tabs[3][{5, 2}]), CInventoryObject("Corde", 4, now - 50));
  ASSERT_EQ(S().caph.size(), 2u);
  EXPECT_EQ(S().caph[0], CInventoryObject("Clef", 7, now - 10));
  EXPECT_EQ(S().caph[1], CInventoryObject("Baton", -1, now - 20));
  EXPECT_EQ(S().hand, CInventoryObject("Pile", 9, now - 30));
  // Set when a load has put an object in the hand.
  EXPECT_TRUE(S().restoredDrag);
  EXPECT_EQ(hud.GetDragged(), S().dragged.get());
  EXPECT_EQ(S().currentCombiSerial, 3);
  EXPECT_EQ(S().currentDecompositionSerial, 4);
  EXPECT_EQ(S().currentTab, 11);
  EXPECT_EQ(GetObjectiveId(), 120);
  EXPECT_EQ(GetPriorityObjectiveId(), 121);
  EXPECT_EQ(S().flags,
            (std::map<std::string, int32_t>{{"Dehors", 5}, {"Lampe", -1}, {"Porte", 2}}));
  EXPECT_EQ(S().performedRules, (std::set<std::string>{"Combi020", "Combi042"}));

  // The flag kept from before the load would be written as well and make the new section longer.
  S().flags.erase("Dehors");
  EXPECT_EQ(Saved(), section.v);
}

TEST_F(InventoryTest, SavingThenLoadingKeepsEveryAgeAndTheFlagsTheFileLacks) {
  FillEverything();
  clock.Advance(5000);
  const std::vector<uint8_t> saved = Saved();
  // Taken after the save, so it is the first number that the stored counter gives out; the load
  // must bring the counter back to hand out the same one.
  const int32_t nextSerial = CCombiManager::NewObjectSerial();
  // The time between saving and loading must not count: the first object returns with the 5000 ms
  // it had when saved, not 65000.
  clock.Advance(60000);
  ReleaseInventoryDrag();
  InitInventory();
  combis = CCombiManager();
  SetInventoryFlag("Dehors", 1);
  // The file has a value for this flag and wins over the 9, while "Dehors", which the file lacks,
  // keeps its value.
  SetInventoryFlag("Porte", 9);

  ASSERT_TRUE(Load(saved));
  EXPECT_EQ(Age(S().tabs[0][{0, 0}]), 5000u);
  EXPECT_EQ(Age(S().tabs[11][{5, 2}]), 6000u);
  ASSERT_EQ(S().caph.size(), 2u);
  EXPECT_EQ(S().caph[0].name, "Clef");
  EXPECT_EQ(Age(S().caph[0]), 5000u);
  EXPECT_EQ(S().hand.name, "Pile");
  // It was 300 ms old when placed and aged 5000 more before the save.
  EXPECT_EQ(Age(S().hand), 5300u);
  EXPECT_EQ(GetInventoryFlag("Dehors"), 1);
  EXPECT_EQ(GetInventoryFlag("Porte"), 2);
  EXPECT_EQ(CountOwnedObjects("FruitDeGladiata"), 1);  // the pending combination came back
  S().flags.erase("Dehors");
  // Holds because the clock has not moved since the load; otherwise the saved ages would differ.
  EXPECT_EQ(Saved(), saved);
  EXPECT_EQ(CCombiManager::NewObjectSerial(), nextSerial);
}

TEST_F(InventoryTest, TheHandSpriteIsMadeFromTheFileTheSaveNames) {
  // A sprite file of three 30 x 12 frames under the data root, and a global item of the hand's
  // name showing another file.
  authoring::CLooseGameFiles files(core->GetFileManager(), dir.Path().string());
  authoring::SprFixture sprite;
  for (int f = 0; f < 3; ++f)
    sprite.frames.push_back({{30, 12, std::vector<uint32_t>(30 * 12, 0xFF102030u)}});
  ASSERT_TRUE(files.Add("spr\\I_Autre.spr", authoring::BuildSpr(sprite)));
  // The global item has the hand's name but another file name and no frames, so the file name and
  // frame count below tell which of the two sources was used.
  GlobalSprite("Pile");

  InitializeSprLib();
  // Releases the sprite library on leaving the test, also when an ASSERT returns early.
  struct SprLibScope {
    ~SprLibScope() { ReleaseSprLib(); }
  } sprLib;
  ASSERT_TRUE(Load(Section(Tabs(), Caph(), Hand("spr\\I_Autre.spr"), 0, Flags(), Rules()).v));
  EXPECT_EQ(S().hand, CInventoryObject("Pile", 9, TimeGetTime() - 30));
  ASSERT_NE(S().dragged, nullptr);
  EXPECT_EQ(S().dragged->m_fileName, "spr\\I_Autre.spr");
  EXPECT_EQ(S().dragged->GetName(), "Pile");
  EXPECT_EQ(S().dragged->m_frameCount, 3);
  // The restored item is set up for an 800 x 600 design, at the origin and without animation,
  // whatever the sprite file holds.
  EXPECT_EQ(S().dragged->m_designWidth, 800);
  EXPECT_EQ(S().dragged->m_designHeight, 600);
  EXPECT_EQ(S().dragged->GetX(), 0.0f);
  EXPECT_EQ(S().dragged->GetY(), 0.0f);
  EXPECT_FALSE(S().dragged->m_animated);
  EXPECT_EQ(hud.GetDragged(), S().dragged.get());
  EXPECT_TRUE(S().restoredDrag);
  // Saved again, the hand names the same file.
  EXPECT_EQ(Saved(), Section(Tabs(), Caph(), Hand("spr\\I_Autre.spr"), 0, Flags(), Rules()).v);
}

TEST_F(InventoryTest, AHandSpriteFileThatGivesNoSpriteFallsBackToTheGlobalSprite) {
  CSprItem* global = GlobalSprite("Pile");
  testsupport::LogCapture log;
  ASSERT_TRUE(Load(Section(Tabs(), Caph(), Hand("spr\\absent.spr"), 0, Flags(), Rules()).v));
  ASSERT_NE(S().dragged, nullptr);
  // The item comes from the global sprite and takes its file name too, so a later save would name
  // that file instead of the absent one.
  EXPECT_EQ(S().dragged->m_fileName, global->m_fileName);
  EXPECT_EQ(S().dragged->GetName(), "Pile");
  EXPECT_TRUE(log.Contains("sprite 'spr\\absent.spr' de l'objet en main 'Pile' illisible"))
      << log.Text();

  // Without a global item either: an empty hand item, logged; the hand still holds the object.
  core->DeleteItem(global);
  // This section names "spr\I_Pile.spr", which does not exist in the data root either, so neither
  // source is left.
  ASSERT_TRUE(Load(GoodSection().v));
  EXPECT_EQ(S().hand.name, "Pile");
  ASSERT_NE(S().dragged, nullptr);
  EXPECT_EQ(S().dragged->GetSprite(), nullptr);
  EXPECT_EQ(hud.GetDragged(), S().dragged.get());
  EXPECT_TRUE(log.Contains("pas de sprite global pour l'objet en main 'Pile'"));
}

TEST_F(InventoryTest, ASectionWithAnEmptyHandEmptiesTheHand) {
  GlobalSprite("Pile");
  // An empty hand can be written in two ways: a 0 alone, or a 1 followed by an object without a
  // name. Both must have the same effect.
  const Bytes hands[] = {Bytes().I32(0), Bytes().I32(1).Append(Object("", 0, -1)).Name("")};
  for (const Bytes& hand : hands) {
    // Starts from a full hand, so that the load has something to empty.
    PutObjectInHand({"Pile", 1, 0});
    S().restoredDrag = false;
    ASSERT_TRUE(Load(Section(Tabs(), Caph(), hand, 0, Flags(), Rules()).v));
    EXPECT_EQ(S().hand, CInventoryObject());
    EXPECT_EQ(S().dragged, nullptr);
    EXPECT_EQ(hud.GetDragged(), nullptr);
    EXPECT_FALSE(S().restoredDrag);
  }
}

TEST_F(InventoryTest, AReadSectionAppliesWhenToldAndRollsBackWhole) {
  FillEverything();
  clock.Advance(700);
  const Snapshot before = Snap();
  const Bytes section = GoodSection();
  CMemorySaveInput in(section.v);
  // Reading and applying are separate steps: the section is parsed into a record first, and the
  // live inventory changes only in Apply.
  std::unique_ptr<CStagedRecord> staged = ReadInventorySection(in);
  ASSERT_NE(staged, nullptr);
  EXPECT_EQ(in.Remaining(), 0u);
  EXPECT_TRUE(Snap() == before);  // reading changes nothing, the serial counter included

  ASSERT_TRUE(staged->Validate());
  ASSERT_TRUE(staged->Apply());
  EXPECT_EQ(Saved(), section.v);
  EXPECT_TRUE(S().restoredDrag);
  // The HUD must show the new item at this point, which makes the check after Rollback meaningful.
  EXPECT_EQ(hud.GetDragged(), S().dragged.get());
  staged->Rollback();
  EXPECT_TRUE(Snap() == before);  // the very dragged item is back, and shown

  // Read against another combination manager, it does not apply.
  CMemorySaveInput again(section.v);
  staged = ReadInventorySection(again);
  ASSERT_NE(staged, nullptr);
  // The record belongs to the manager that was registered when it was read. Once another is
  // registered, both Validate and Apply refuse.
  CCombiManager other;
  SetInventoryCombiManager(&other);
  EXPECT_FALSE(staged->Validate());
  EXPECT_FALSE(staged->Apply());
  // Rolling back after an Apply that refused must change nothing.
  staged->Rollback();
  // The other manager is a local variable and must not stay registered; the snapshot also has to
  // save with the fixture's own manager to be comparable.
  SetInventoryCombiManager(&combis);
  EXPECT_TRUE(Snap() == before);
}

TEST_F(InventoryTest, ASectionCutAnywhereIsRefusedAndChangesNothing) {
  // A manager without rules, so that every cut reads and saves a short block.
  const Bytes small = CombiBlock(5, "Elixir");
  CMemorySaveInput smallTable(small.v);
  ASSERT_TRUE(combis.Load(smallTable, 0));
  // No combination can be made pending, since the manager has just lost its rules.
  FillEverything(false);
  clock.Advance(700);
  testsupport::ExpectEveryCutFails(
      GoodSection().v, [](CSaveInput& in) { return LoadInventory(in); }, [this] { return Snap(); });
}

TEST_F(InventoryTest, DamagedSectionsAreRefusedAndChangeNothing) {
  // One byte more than the longest name allowed, which is 255.
  const std::string longName(256, 'n');
  struct Case {
    const char* what;
    Bytes section;
    const char* logged;
  };
  // Valid tabs run from 0 to 11, columns from 0 to 5 and rows from 0 to 2, and a case breaks one
  // value just outside its range. The huge counts must be refused as such. The expected log text
  // shows that the load failed for that reason and not for another.
  const Case cases[] = {
      {"tab 12", Section(Tabs(12), Caph(), Hand(), 0, Flags(), Rules()), "onglet invalide (12)"},
      {"tab -1", Section(Tabs(-1), Caph(), Hand(), 0, Flags(), Rules()), "onglet invalide (-1)"},
      {"column 6", Section(Tabs(3, 6, 0), Caph(), Hand(), 0, Flags(), Rules()),
       "case invalide (6 0)"},
      {"column -1", Section(Tabs(3, -1, 0), Caph(), Hand(), 0, Flags(), Rules()),
       "case invalide (-1 0)"},
      {"row 3", Section(Tabs(3, 0, 3), Caph(), Hand(), 0, Flags(), Rules()), "case invalide (0 3)"},
      {"current tab 12", Section(Tabs(), Caph(), Hand(), 12, Flags(), Rules()),
       "onglet courant invalide (12)"},
      {"current tab -1", Section(Tabs(), Caph(), Hand(), -1, Flags(), Rules()),
       "onglet courant invalide (-1)"},
      {"tab count too big", Section(Bytes().I32(0x10000000), Caph(), Hand(), 0, Flags(), Rules()),
       "nombre d'entrees invalide"},
      {"negative tab count", Section(Bytes().I32(-1), Caph(), Hand(), 0, Flags(), Rules()),
       "nombre d'entrees invalide"},
      {"cell count too big",
       Section(Bytes().I32(1).I32(0).I32(0x7FFFFFFF), Caph(), Hand(), 0, Flags(), Rules()),
       "nombre d'entrees invalide"},
      {"caph count too big", Section(Tabs(), Bytes().I32(0x7FFFFFFF), Hand(), 0, Flags(), Rules()),
       "nombre d'entrees invalide"},
      {"flag count too big", Section(Tabs(), Caph(), Hand(), 0, Bytes().I32(0x7FFFFFFF), Rules()),
       "nombre d'entrees invalide"},
      {"rule count too big", Section(Tabs(), Caph(), Hand(), 0, Flags(), Bytes().I32(0x7FFFFFFF)),
       "nombre d'entrees invalide"},
      {"object name of 256 bytes",
       Section(Tabs(3, 0, 0, longName), Caph(), Hand(), 0, Flags(), Rules()),
       "longueur de nom invalide (256)"},
      {"hand sprite name of 256 bytes",
       Section(Tabs(), Caph(), Hand(longName), 0, Flags(), Rules()),
       "longueur de nom invalide (256)"},
      {"flag name of 256 bytes",
       Section(Tabs(), Caph(), Hand(), 0, Bytes().I32(1).Name(longName).I32(1), Rules()),
       "longueur de nom invalide (256)"},
      {"rule id of 256 bytes",
       Section(Tabs(), Caph(), Hand(), 0, Flags(), Bytes().I32(1).Name(longName)),
       "longueur de nom invalide (256)"},
  };
  FillEverything();
  const Snapshot before = Snap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::LogCapture log;
    CMemorySaveInput in(c.section.v);
    EXPECT_FALSE(LoadInventory(in));
    EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    // The snapshot includes the dragged item's address, so a refused load may not even replace it
    // by an equal copy.
    EXPECT_TRUE(Snap() == before);
  }
  // A name of 255 bytes is a name.
  ASSERT_TRUE(
      Load(Section(Tabs(3, 0, 0, std::string(255, 'n')), Caph(), Hand(), 0, Flags(), Rules()).v));
  EXPECT_EQ(CountOwnedObjects(std::string(255, 'n')), 1);
}

TEST_F(InventoryTest, SaveReportsEveryFailedWriteAndNamesTooLong) {
  FillEverything();
  // The size of a complete save gives the number of bytes for which a failing write is tried.
  testsupport::ExpectEveryWriteFailureReported(Saved().size(),
                                               [](CSaveOutput& out) { return SaveInventory(out); });
  // A name of 256 bytes could be written but never loaded again, so the save itself refuses it.
  SetInventoryFlag(std::string(256, 'f'), 1);
  testsupport::LogCapture log;
  CMemorySaveOutput out;
  EXPECT_FALSE(SaveInventory(out));
  EXPECT_TRUE(log.Contains("nom trop long"));
}

TEST_F(InventoryTest, WithoutACombinationManagerTheSectionIsNeitherSavedNorLoaded) {
  // Made while the manager is still registered, so these bytes are valid and the load below can
  // fail only for want of a manager.
  const std::vector<uint8_t> saved = Saved();
  SetInventoryCombiManager(nullptr);
  testsupport::LogCapture log;
  CMemorySaveOutput out;
  EXPECT_FALSE(SaveInventory(out));
  CMemorySaveInput in(saved);
  EXPECT_FALSE(LoadInventory(in));
  EXPECT_TRUE(log.Contains("pas de gestionnaire de combinaisons"));
}

}  // namespace
