#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "host/ByteReader.h"

namespace host {
namespace {

// One field of each kind, with the value its bytes hold.
const uint8_t kFields[] = {
    0x2A,                    // u8 42
    0x34, 0x12,              // u16 0x1234
    0x78, 0x56, 0x34, 0x12,  // u32 0x12345678
    0xFE, 0xFF,              // i16 -2
    0x85, 0xFF, 0xFF, 0xFF,  // i32 -123
    0x00, 0x00, 0x80, 0x3F,  // f32 1.0
    'a',  'b',  'c',         // three bytes
};

// Reads the fields in order; each returns whether its value was the expected one.
struct Step {
  size_t end;  // offset just past the field
  bool (*read)(CByteReader&, bool whole);
};
const Step kSteps[] = {
    {1, [](CByteReader& r, bool whole) { return r.U8() == (whole ? 42 : 0); }},
    {3, [](CByteReader& r, bool whole) { return r.U16() == (whole ? 0x1234 : 0); }},
    {7, [](CByteReader& r, bool whole) { return r.U32() == (whole ? 0x12345678u : 0u); }},
    {9, [](CByteReader& r, bool whole) { return r.I16() == (whole ? -2 : 0); }},
    {13, [](CByteReader& r, bool whole) { return r.I32() == (whole ? -123 : 0); }},
    {17, [](CByteReader& r, bool whole) { return r.F32() == (whole ? 1.0f : 0.0f); }},
    {20,
     [](CByteReader& r, bool whole) {
       char text[3] = {'x', 'x', 'x'};
       const bool ok = r.Bytes(text, 3);
       return ok == whole && std::memcmp(text, whole ? "abc" : "\0\0\0", 3) == 0;
     }},
};

TEST(ByteReader, EveryCutReadsTheFieldsBeforeItAndFailsFromTheFirstFieldItCuts) {
  static_assert(sizeof kFields == 20);
  for (size_t cut = 0; cut <= sizeof kFields; ++cut) {
    SCOPED_TRACE(cut);
    // A heap copy of exactly the bytes kept, so a read past them is an overread the sanitizer
    // reports.
    const std::vector<uint8_t> kept(kFields, kFields + cut);
    CByteReader reader(kept.data(), kept.size());
    size_t start = 0;
    for (const Step& step : kSteps) {
      const bool whole = step.end <= cut;
      EXPECT_TRUE(step.read(reader, whole)) << "field ending at " << step.end;
      EXPECT_EQ(reader.Failed(), !whole);
      // A failed read leaves the position where that read started.
      if (whole) start = step.end;
      EXPECT_EQ(reader.Position(), start);
    }
    if (cut == sizeof kFields) {
      EXPECT_FALSE(reader.Failed());
      EXPECT_EQ(reader.Remaining(), 0u);
    } else {
      // The flag sticks: a seek back and a read that the span could hold both fail.
      EXPECT_FALSE(reader.Seek(0));
      EXPECT_EQ(reader.U8(), 0);
      EXPECT_EQ(reader.Take(0), nullptr);
      EXPECT_TRUE(reader.Failed());
    }
  }
}

TEST(ByteReader, SkipSeekAndTakeStayInsideTheSpan) {
  const std::vector<uint8_t> bytes(kFields, kFields + sizeof kFields);
  CByteReader reader(bytes.data(), bytes.size());
  EXPECT_TRUE(reader.Skip(3));
  EXPECT_EQ(reader.U32(), 0x12345678u);
  EXPECT_TRUE(reader.Seek(1));
  EXPECT_EQ(reader.U16(), 0x1234);
  EXPECT_EQ(reader.Take(0), bytes.data() + 3);
  ASSERT_TRUE(reader.Seek(17));
  const uint8_t* text = reader.Take(3);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text, bytes.data() + 17);
  EXPECT_TRUE(reader.Seek(20));  // the end is a position
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_FALSE(reader.Failed());

  for (size_t past : {size_t{21}, std::numeric_limits<size_t>::max()}) {
    CByteReader seek(bytes.data(), bytes.size());
    EXPECT_FALSE(seek.Seek(past));
    EXPECT_TRUE(seek.Failed());
    CByteReader skip(bytes.data(), bytes.size());
    ASSERT_TRUE(skip.Skip(1));
    EXPECT_FALSE(skip.Skip(past - 1));  // a count that would wrap the position
    EXPECT_TRUE(skip.Failed());
    EXPECT_EQ(skip.Position(), 1u);
  }

  CByteReader none(nullptr, 16);  // no data: an empty span
  EXPECT_EQ(none.Size(), 0u);
  EXPECT_EQ(none.U8(), 0);
  EXPECT_TRUE(none.Failed());
}

TEST(ByteReader, LittleEndianLoadsTakeTheLowByteFirstWithoutSignExtension) {
  const uint8_t low[] = {0x01, 0x80, 0x7F, 0xFF};
  EXPECT_EQ(Le16(low), 0x8001);
  EXPECT_EQ(Le32(low), 0xFF7F8001u);
  const uint8_t high[] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Le16(high), 0xFFFF);
  EXPECT_EQ(Le32(high), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace host
