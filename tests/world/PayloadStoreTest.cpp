// The payload store: payloads and texts placed in the open store, the last payload's bytes used
// again, payloads with no store open in stores of their own, texts longer than a block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "world/PayloadStore.h"
#include "world/ZoneItem.h"

namespace {

using Vorngen::CPayloadStore;
using Vorngen::ZoneRecord;

bool Aligned(const void* p) {
  return reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t) == 0;
}

std::string Kept(const ZoneRecord* record, const std::string& text) {
  std::string_view view;
  if (!CPayloadStore::Text(record, text.data(), text.size(), view)) return "(no room)";
  EXPECT_EQ(view.data()[view.size()], '\0');
  return std::string(view);
}

TEST(PayloadStore, PayloadsOfAnOpenStoreShareItsBlockAndTheLastGivesItsBytesBack) {
  CPayloadStore store;
  const CPayloadStore::Scope scope(store);
  auto* first = CPayloadStore::New<ZoneRecord>();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "");
  EXPECT_EQ(first->viewFlag, 0);
  EXPECT_EQ(Kept(first, "Porte"), "Porte");
  auto* second = CPayloadStore::New<ZoneRecord>();
  ASSERT_TRUE(second);
  EXPECT_EQ(Kept(second, "lvl\\phare.lvl"), "lvl\\phare.lvl");
  EXPECT_TRUE(Aligned(first) && Aligned(second));
  EXPECT_EQ(store.GetBlockCount(), 1u);
  // The last payload's place (its texts' too) serves the next; an earlier one's does not.
  CPayloadStore::Delete<ZoneRecord>(second);
  auto* third = CPayloadStore::New<ZoneRecord>();
  EXPECT_EQ(third, second);
  CPayloadStore::Delete<ZoneRecord>(first);
  auto* fourth = CPayloadStore::New<ZoneRecord>();
  EXPECT_NE(fourth, first);
  EXPECT_EQ(store.GetBlockCount(), 1u);
  CPayloadStore::Delete<ZoneRecord>(third);
  CPayloadStore::Delete<ZoneRecord>(fourth);
  CPayloadStore::Delete<ZoneRecord>(nullptr);
}

TEST(PayloadStore, TextsLongerThanABlockTakeANewOneAndPayloadsStayAligned) {
  CPayloadStore store;
  const CPayloadStore::Scope scope(store);
  auto* record = CPayloadStore::New<ZoneRecord>();
  ASSERT_TRUE(record);
  const std::string longText(100000, 'v');
  EXPECT_EQ(Kept(record, longText), longText);
  EXPECT_EQ(store.GetBlockCount(), 2u);
  for (size_t length : {1u, 3u, 7u, 8u, 15u, 16u, 17u, 40u}) {
    SCOPED_TRACE(length);
    auto* next = CPayloadStore::New<ZoneRecord>();
    ASSERT_TRUE(next);
    EXPECT_TRUE(Aligned(next));
    const std::string text = std::string(length - 1, 'a') + 'z';
    EXPECT_EQ(Kept(next, text), text);
  }
  store.Clear();  // the payloads hold nothing of their own
  EXPECT_EQ(store.GetBlockCount(), 0u);
}

// Made with no store open, a payload and its texts go with it (the leak check sees the rest).
TEST(PayloadStore, APayloadMadeWithNoStoreOpenHasOneOfItsOwn) {
  auto* record = CPayloadStore::New<ZoneRecord>();
  ASSERT_TRUE(record);
  EXPECT_TRUE(Aligned(record));
  EXPECT_EQ(Kept(record, "Zone"), "Zone");
  const std::string longText(10000, 'w');
  EXPECT_EQ(Kept(record, longText), longText);
  CPayloadStore::Delete<ZoneRecord>(record);
  // An inner scope ends: payloads go to the outer store again, then to stores of their own.
  CPayloadStore outer, inner;
  {
    const CPayloadStore::Scope a(outer);
    {
      const CPayloadStore::Scope b(inner);
      CPayloadStore::Delete<ZoneRecord>(CPayloadStore::New<ZoneRecord>());
    }
    CPayloadStore::Delete<ZoneRecord>(CPayloadStore::New<ZoneRecord>());
  }
  EXPECT_EQ(inner.GetBlockCount(), 1u);
  EXPECT_EQ(outer.GetBlockCount(), 1u);
}

}  // namespace
