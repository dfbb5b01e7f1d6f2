// Characters of code-page texts: multibyte lengths, Unicode values, UTF-8.
#include <gtest/gtest.h>

#include "host/TextEncoding.h"

namespace {

TEST(TextEncoding, CharacterLengths) {
  struct Case {
    int codePage;
    std::string text;
    size_t pos;
    size_t length;
  } cases[] = {
      {1252, "\x82\xA0", 0, 1},                        // single-byte code page
      {932, "\x82\xA0x", 0, 2},                        // Shift-JIS lead byte
      {932, "\x82\xA0x", 2, 1}, {932, "a\x9F", 1, 1},  // lead byte at the very end
      {932, "\xA5x", 0, 1},                            // half-width katakana: one byte
      {936, "\xFE\x40", 0, 2},  {1252, "abc", 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    EXPECT_EQ(host::CharLength(c.codePage, c.text, c.pos), c.length) << c.pos;
  }
}

TEST(TextEncoding, DecodesToUnicode) {
  struct Case {
    int codePage;
    std::string text;
    char32_t value;
    size_t length;
  } cases[] = {
      {1252, "\x80", U'\u20AC', 1}, {1252, "\xE9", U'\u00E9', 1},    {1251, "\xC0", U'\u0410', 1},
      {1250, "\x8A", U'\u0160', 1}, {932, "\x82\xA0", U'\u3042', 2}, {1252, "\x81", 0xFFFD, 1},
      {4242, "\xE9", U'\u00E9', 1},  // unknown code page: read as 1252
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    size_t length = 0;
    EXPECT_EQ(host::DecodeChar(c.codePage, c.text, 0, length), c.value);
    EXPECT_EQ(length, c.length);
  }
  EXPECT_EQ(host::CodePageToUtf8(1252, "Cl\xE9 \x80"), "Cl\xC3\xA9 \xE2\x82\xAC");
}

}  // namespace
