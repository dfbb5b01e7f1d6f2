// Item base: hit rectangle, update times, release, script events, kind names, the loader
// registry; the item state log and the live-object registry.
#include <gtest/gtest.h>

#include <new>
#include <optional>

#include "WorldFixtures.h"
#include "items/ItemStateLog.h"
#include "script/LiveObjects.h"
#include "support/LogCapture.h"

namespace {

using namespace worldtest;
using testsupport::LogCapture;

// The rectangle runs from 0.25 to 0.75 across and from 0.5 to 0.75 down. These values are exact in
// binary floating point, so the points on the corners compare equal and count as hits, while
// 0.7500001 is just outside.
TEST(Item, HitTestIncludesTheEdgesAndNeedsVisibleAndEnabled) {
  RecordingItem item(kItemButton);
  item.Setup("b", 0.25f, 0.5f, 0.5f, 0.25f);
  EXPECT_TRUE(item.HitTest(0.25f, 0.5f));
  EXPECT_TRUE(item.HitTest(0.75f, 0.75f));
  EXPECT_FALSE(item.HitTest(0.7500001f, 0.6f));
  EXPECT_FALSE(item.HitTest(0.5f, 0.4999f));
  item.SetVisible(false);
  EXPECT_FALSE(item.HitTest(0.5f, 0.6f));
  // Visibility is restored before the item is disabled, so the last miss comes from the enabled
  // flag alone.
  item.SetVisible(true);
  item.SetEnabled(false);
  EXPECT_FALSE(item.HitTest(0.5f, 0.6f));
}

TEST(Item, FirstUpdateAfterConstructionOrReleaseHasNoElapsedTime) {
  RecordingItem item(kItemText);
  // The qualified call runs the base version of Update whatever RecordingItem overrides.
  item.CItem::Update(1000);
  EXPECT_EQ(item.GetElapsed(), 0);
  item.CItem::Update(1040);
  EXPECT_EQ(item.GetElapsed(), 40);
  // Release puts the last update time back to -1, so the update at 5000 counts as a first one and
  // gives 0, not 5000 - 1040 = 3960.
  item.CItem::Release();
  EXPECT_EQ(item.GetLastUpdateTime(), -1);
  item.CItem::Update(5000);
  EXPECT_EQ(item.GetElapsed(), 0);
}

TEST(Item, ReleaseZeroesPlacementButKeepsTheRectangleUntilItIsPlacedAgain) {
  RecordingItem item(kItemText);
  item.Setup("t", 0.1f, 0.2f, 0.3f, 0.4f);
  item.CItem::Release();
  EXPECT_EQ(item.GetX(), 0.0f);
  EXPECT_EQ(item.GetWidth(), 0.0f);
  EXPECT_FLOAT_EQ(item.GetRight(), 0.4f);
  EXPECT_TRUE(item.HitTest(0.3f, 0.5f));
  item.SetSize(0.1f, 0.1f);
  EXPECT_FLOAT_EQ(item.GetRight(), 0.1f);
  EXPECT_FALSE(item.HitTest(0.3f, 0.5f));
}

TEST(ItemKinds, NamesAndUnknownValues) {
  const struct {
    int32_t kind;
    const char* name;
  } cases[] = {{0, "Button"},       {4, "Keyboard Receiver"}, {11, "Spw"}, {16, "View"},
               {18, "Zone"},        {19, "FixedView"},        {20, "3D"},  {21, "Unknown kind"},
               {-1, "Unknown kind"}};
  // The values on both sides of the named range, -1 and 21, must give the fallback name and not a
  // null pointer. The kind is streamed so that a failure tells which row broke.
  for (const auto& c : cases) EXPECT_STREQ(ItemKindName(c.kind), c.name) << c.kind;
}

class ItemEvents : public WorldTest {};

TEST_F(ItemEvents, EventsGoToTheQueueOnlyWhileSwitchedOn) {
  RecordingItem item(kItemButton);
  item.Setup("b", 0, 0, 0, 0);
  item.SetScriptHandle(5);
  // With notification off the event is refused with false and nothing is queued, even though the
  // item has a script handle.
  EXPECT_FALSE(item.SendScriptEvent("Clic", nullptr, 1));
  EXPECT_EQ(core->GetScriptManager().QueuedActionNotifies(), 0u);
  item.SetNotify(true, nullptr);
  EXPECT_TRUE(item.SendScriptEvent("SetCursor", nullptr, 9));
  EXPECT_EQ(core->GetScriptManager().QueuedActionNotifies(), 1u);
  // SendScriptEvent only queues. The journal line is checked after the flush, which is what
  // delivers the event.
  core->GetScriptManager().FlushActionNotifies();
  EXPECT_TRUE(Has("notify b SetCursor"));
}

TEST_F(ItemEvents, RegistryKeepsTheFirstLoaderOfANameAndComparesExactly) {
  LogCapture log;
  const ItemLoader* first = CItem::FindLoader("CZoneItem");
  ASSERT_NE(first, nullptr);
  // The refused call passes payload size 1, so finding CZoneItem::kPayloadSize afterwards shows
  // that the first entry was not overwritten.
  EXPECT_FALSE(CItem::AddLoader("CZoneItem", nullptr, nullptr, nullptr, 1));
  EXPECT_TRUE(
      log.Contains("Erreur( CItem \\ AddLoader ) : Erreur loader item CZoneItem existant !"));
  EXPECT_EQ(CItem::FindLoader("CZoneItem")->payloadSize, CZoneItem::kPayloadSize);
  EXPECT_TRUE(CItem::AddLoader("czoneitem", nullptr, nullptr, nullptr, 1));
  EXPECT_EQ(CItem::FindLoader("czoneitem")->payloadSize, 1);
}

// Lookups that move among more classes than the ones remembered find each class its own loader,
// and none of a registry emptied since.
TEST_F(ItemEvents, LookupsAmongManyClassesFindEachItsOwnLoader) {
  // Five of the names have the same length and differ only in their letters, and the other two are
  // longer and shorter. Each loader gets its own payload size, 100 + i, which tells which entry a
  // lookup returned.
  const char* const names[] = {"CAaaItem", "CBbbItem", "CCccItem", "CDddItem", "CEeeItem",
                               "CFffItemLonger", "Abc"};
  for (int i = 0; i < 7; ++i)
    ASSERT_TRUE(CItem::AddLoader(names[i], nullptr, nullptr, nullptr, 100 + i));
  // The order repeats one class, alternates between two, walks through all seven and then jumps
  // back, so lookups hit both recently used and long unused classes.
  for (int i : {0, 0, 1, 0, 1, 2, 3, 4, 5, 6, 0, 6, 5, 1, 1, 4, 2, 3, 0}) {
    const ItemLoader* found = CItem::FindLoader(names[i]);
    ASSERT_NE(found, nullptr) << names[i];
    EXPECT_EQ(found->payloadSize, 100 + i) << names[i];
  }
  // One character more or less than a registered name must not match, so a comparison by prefix is
  // not enough.
  EXPECT_EQ(CItem::FindLoader("CAaaItemX"), nullptr);
  EXPECT_EQ(CItem::FindLoader("CAaaIte"), nullptr);
  // CAaaItem was the last class found, so an answer remembered from before the clearing would show
  // here as a stale loader, or below as size 100 instead of 7.
  CItem::ClearLoaders();
  EXPECT_EQ(CItem::FindLoader(names[0]), nullptr);
  ASSERT_TRUE(CItem::AddLoader(names[0], nullptr, nullptr, nullptr, 7));
  EXPECT_EQ(CItem::FindLoader(names[0])->payloadSize, 7);
  EXPECT_EQ(CItem::FindLoader(names[1]), nullptr);
}

TEST_F(ItemEvents, DestroyerNamesAMissingClassOrFreeCallback) {
  LogCapture log;
  CItem::Destroyer("Nothing", nullptr, nullptr);
  EXPECT_TRUE(
      log.Contains("Erreur( CItem \\ Destroyer ) : Erreur loader item Nothing introuvable !"));
  // The class is registered but its callbacks are null, which has to give a different message from
  // a class that is not registered.
  CItem::AddLoader("NoFree", nullptr, nullptr, nullptr, 0);
  CItem::Destroyer("NoFree", nullptr, nullptr);
  EXPECT_TRUE(log.Contains(
      "Erreur( CItem \\ Destroyer ) : Erreur pointeur destroyer item NoFree invalide !"));
}

TEST(ItemStateLog, StatesPassesAndFilters) {
  // Entries outlive their items: these items take addresses no other test uses.
  alignas(RecordingItem) static unsigned char storage[3][sizeof(RecordingItem)];
  // The log is shared by the whole process and may already hold entries, so the total is checked
  // against this starting count.
  std::vector<const ItemStateEntry*> before;
  const int32_t known = CItemStateLog::List(before, kAnyItemState, kAnyItemKind);
  auto* zone = new (storage[0]) RecordingItem(kItemZone);
  auto* text = new (storage[1]) RecordingItem(kItemText);
  // The constructor has already registered the item, so its entry holds the empty name it had
  // before Setup.
  zone->Setup("zone", 0, 0, 0, 0);
  CItemStateLog::NewPass();
  const int32_t pass = CItemStateLog::GetPass();
  auto* late = new (storage[2]) RecordingItem(kItemZone);

  std::vector<const ItemStateEntry*> all;
  EXPECT_EQ(CItemStateLog::List(all, kAnyItemState, kAnyItemKind), known + 3);
  std::vector<const ItemStateEntry*> since;
  // Both filters matter: zone has the right kind but was registered before the pass, and only late
  // fits both.
  CItemStateLog::ListSince(since, pass, kItemZone);
  ASSERT_EQ(since.size(), 1u);
  EXPECT_EQ(since[0]->item, late);

  // The entry keeps the name of the moment of registration until state 1 refreshes it.
  EXPECT_TRUE(CItemStateLog::SetState(zone, kItemRefreshed));
  std::vector<const ItemStateEntry*> touched;
  CItemStateLog::ListTouched(touched, kAnyItemKind);
  // late was registered in this pass but is not listed, so registration does not count as
  // touching; SetState does.
  ASSERT_EQ(touched.size(), 1u);
  EXPECT_EQ(touched[0]->name, "");
  EXPECT_TRUE(CItemStateLog::SetState(zone, kItemCreated));
  // The list holds pointers to the log's own entries, so the new name and states show through it
  // without listing again.
  EXPECT_EQ(touched[0]->name, "zone");
  EXPECT_EQ(touched[0]->previousState, kItemRefreshed);
  EXPECT_EQ(touched[0]->state, kItemCreated);
  std::vector<const ItemStateEntry*> created;
  // late is a zone too, but it was never set to the created state.
  EXPECT_EQ(CItemStateLog::List(created, kItemCreated, kItemZone), 1);

  // A new pass leaves nothing touched until a state is set again.
  CItemStateLog::NewPass();
  touched.clear();
  EXPECT_EQ(CItemStateLog::ListTouched(touched, kAnyItemKind), 0);
  std::vector<const ItemStateEntry*> untouched, everything;
  EXPECT_EQ(CItemStateLog::ListUntouched(untouched, kAnyItemKind),
            CItemStateLog::List(everything, kAnyItemState, kAnyItemKind));
  // The address of a plain int was never registered as an item, so there is no entry to change.
  int unknown = 0;
  EXPECT_FALSE(CItemStateLog::SetState(reinterpret_cast<const CItem*>(&unknown), kItemCreated));
  // Objects made by placement new need their destructors called by hand.
  for (RecordingItem* item : {zone, text, late}) item->~RecordingItem();
}

TEST(ItemStateLog, StateNames) {
  EXPECT_STREQ(ItemStateName(1), "Created");
  EXPECT_STREQ(ItemStateName(6), "Instable");
  EXPECT_STREQ(ItemStateName(0), "Unknown state");
  EXPECT_STREQ(ItemStateName(7), "Unknown state");
}

TEST(LiveObjects, ItemsAndScenesAreLiveFromConstructionToDestruction) {
  // The optional lets the test end the item's life with reset while it keeps the old address for
  // the checks that follow.
  std::optional<RecordingItem> item(std::in_place, kItemText);
  const void* address = &*item;
  const uint64_t serial = CLiveObjects::Serial(address);
  EXPECT_NE(serial, 0u);
  EXPECT_TRUE(CLiveObjects::IsLive(address, serial, LiveObjectKind::Item));
  {
    CScene scene;
    const uint64_t sceneSerial = CLiveObjects::Serial(&scene);
    EXPECT_NE(sceneSerial, serial);
    EXPECT_TRUE(CLiveObjects::IsLive(&scene, sceneSerial, LiveObjectKind::Scene));
    EXPECT_TRUE(CLiveObjects::IsLive(&scene, sceneSerial, LiveObjectKind::ScriptedObject))
        << "one serial number for every kind of the object";
    EXPECT_FALSE(CLiveObjects::IsLive(&scene, sceneSerial, LiveObjectKind::Item));
  }
  // After destruction the address has serial 0, the same answer as for null, so 0 can stand for an
  // object that is not live.
  item.reset();
  EXPECT_FALSE(CLiveObjects::IsLive(address, serial, LiveObjectKind::Item));
  EXPECT_EQ(CLiveObjects::Serial(address), 0u);
  EXPECT_EQ(CLiveObjects::Serial(nullptr), 0u);
}

// A new object at the address of a deleted one is not the deleted one to a holder.
TEST(LiveObjects, ANewObjectAtAFreedAddressIsNotTheOldOne) {
  // Building both items in one buffer guarantees that they share an address, which the heap would
  // not.
  alignas(RecordingItem) unsigned char storage[sizeof(RecordingItem)];
  auto* first = new (storage) RecordingItem(kItemText);
  const CLiveItem held(first);
  const uint64_t serial = CLiveObjects::Serial(first);
  EXPECT_EQ(held.Get(), first);
  first->~RecordingItem();
  EXPECT_EQ(held.Get(), nullptr);
  auto* second = new (storage) RecordingItem(kItemText);
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  EXPECT_EQ(held.Get(), nullptr);
  // The address is live again here, but under a new serial, so the pair of address and old serial
  // must fail.
  EXPECT_FALSE(CLiveObjects::IsLive(second, serial, LiveObjectKind::Item));
  EXPECT_EQ(CLiveItem(second).Get(), second);
  second->~RecordingItem();
}

}  // namespace
