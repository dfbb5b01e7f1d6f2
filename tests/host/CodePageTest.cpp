/*
 * Compares the single-byte case conversion with rules worked out here for each of the 256 byte
 * values, then runs strings through the upper-casing and the two case-blind comparisons. The
 * comparisons order strings by their upper-cased bytes, taken as unsigned.
 */
#include <gtest/gtest.h>

#include "host/CodePage.h"

namespace {

TEST(CodePage, CaseTableMapsExactlyTheLettersOf1252) {
  for (int c = 0; c < 256; ++c) {
    int expectedUpper = c;
    // 0xF7 is the division sign: it sits among the small letters but has no capital.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) expectedUpper = c - 0x20;
    if (c == 0x9A) expectedUpper = 0x8A;
    if (c == 0x9C) expectedUpper = 0x8C;
    if (c == 0x9E) expectedUpper = 0x8E;
    // Subtracting 0x20 would give 0xDF, the sharp s, so this letter needs its own rule.
    if (c == 0xFF) expectedUpper = 0x9F;
    unsigned char up = static_cast<unsigned char>(ToUpper1252(static_cast<char>(c)));
    EXPECT_EQ(up, expectedUpper) << "byte " << c;
    if (expectedUpper != c) {
      EXPECT_EQ(static_cast<unsigned char>(ToLower1252(static_cast<char>(expectedUpper))), c);
    }
  }
  // Not letters: unchanged both ways.
  for (int c : {0xF7, 0xD7, 0xDF, 0x30, 0x40, 0x5B, 0x80}) {
    EXPECT_EQ(static_cast<unsigned char>(ToLower1252(static_cast<char>(c))), c);
  }
}

TEST(CodePage, StringUpperAndComparisons) {
  // The literals are split because a hex escape would swallow a following "c" or "1" as another
  // digit.
  EXPECT_EQ(ToUpper1252("D\xE9"
                        "cor_\xFF"
                        "1.tga"),
            "D\xC9"
            "COR_\x9F"
            "1.TGA");
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"Scene", "SCENE", 0}, {"\xE9t\xE9", "\xC9T\xC9", 0},
      {"abc", "abd", -1},    {"abd", "ABC", 1},
      {"ab", "abc", -1},     {"", "", 0},
      {"\xE9", "z", 1},  // unsigned order: 0xC9 > 'Z'
      {"_", "a", 1},     // '_' (0x5F) sorts after 'A' (0x41) once upper-cased
  };
  for (const Case& c : cases) {
    int r = CompareNoCase(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(EqualsNoCase(c.a, c.b), c.sign == 0) << c.a << " vs " << c.b;
  }
}

}  // namespace
