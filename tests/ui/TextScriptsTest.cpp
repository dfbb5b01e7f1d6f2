// Text library scripts: font selection by character set, break rules, glyph placement, the
// spreading of justification over break characters, and zones.
#include <string>

#include "TextFixture.h"
#include "text/TextWordBreak.h"

namespace uitest {
namespace {

using TextScriptsTest = TextTest;

// Shift-JIS bytes of a few characters.
const std::string kKanji = "\x93\xfa";  // U+65E5
const std::string kOpen = "\x81\x75";   // U+300C, may not end a line
const std::string kStop = "\x81\x42";   // U+3002, may not start a line

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(TextScriptsTest, FontSelectionFollowsTheCharacterSet) {
  TextFontContext& f = manager.fontContext;
  EXPECT_EQ(f.charsetClass, 8);
  EXPECT_FALSE(f.doubleByte);
  EXPECT_EQ(f.lineHeight, 16);
  EXPECT_EQ(f.placement->TableSize(), 256u);
  UseFont(16, host::kShiftJisCharset);
  EXPECT_EQ(f.charsetClass, 1);
  EXPECT_TRUE(f.doubleByte);
  EXPECT_EQ(f.placement->TableSize(), 65536u);
  // A forced script mode: Thai behaviour on the Japanese font.
  UseFont(16, host::kAnsiCharset, 8);
  EXPECT_TRUE(f.noSpace);
  EXPECT_FALSE(f.doubleByte);
  UseFont(16, host::kAnsiCharset, 6);
  EXPECT_TRUE(f.rightToLeft);
  EXPECT_EQ(f.placement->TableSize(), 256u) << "Hebrew places by ABC widths";
  // Selecting returns the device's previous font.
  host::CTextFont* current = fonts.back().get();
  EXPECT_EQ(manager.SelectFont(&surface.dc, fonts.front().get()), current);

  struct Case {
    int charset;
    int expected;
  };
  for (Case c :
       {Case{0, 8}, Case{128, 1}, Case{129, 4}, Case{130, 9}, Case{134, 2}, Case{136, 3},
        Case{161, 10}, Case{162, 11}, Case{163, 12}, Case{177, 5}, Case{178, 6}, Case{186, 15},
        Case{204, 14}, Case{222, 7}, Case{238, 13}, Case{1, 0}, Case{255, 0}})
    EXPECT_EQ(CharsetClass(c.charset), c.expected) << c.charset;
}

TEST_F(TextScriptsTest, ABlankBeforeAMarkIsNoBreak) {
  TextWordBreak rule(&manager.fontContext);
  struct Case {
    const char* text;
    int position;
    int expected;  // offset of the break point
    int breaks;
    int skip;
  };
  const Case cases[] = {
      {"un deux", 6, 2, 1, 1},   // before the blank
      {"un  deux", 7, 2, 2, 2},  // a run of blanks
      {"mot !", 5, 0, 1, 0},     // the blank before "!" is protected: no break point
      {"mot :", 5, 0, 1, 0},     // and before ":"
      {"un mot ?", 8, 2, 2, 1},  // the protected run counts, the one before breaks
      {"un\tdeux", 6, 2, 0, 1},  // a tab run counts only the skip
      {"undeux", 5, 0, 0, 0},    // one word: no break
      {"un deux?", 8, 2, 1, 1},  // a mark without a blank protects nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int breaks = -1, skip = -1;
    const char* result = rule.FindBreak(c.text, c.text + c.position, &breaks, &skip);
    EXPECT_EQ(result - c.text, c.expected);
    EXPECT_EQ(breaks, c.breaks);
    EXPECT_EQ(skip, c.skip);
  }
  // Laid out: "monde" and "!" stay on one line.
  const std::string text = "Bonjour le monde !";
  ASSERT_TRUE(Run(text, 0, 0, Width("Bonjour le monde") + 1, 300));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(LineText(1), "monde !");
}

TEST_F(TextScriptsTest, JapaneseLinesKeepBracketsAndStopsInPlace) {
  UseFont(16, host::kShiftJisCharset);
  const int k = Width(kKanji);
  ASSERT_GT(k, 0);
  const int width = 6 * k;  // six kanji a line
  // The sixth character opens a bracket: it moves to the next line.
  std::string text = Repeat(kKanji, 5) + kOpen + Repeat(kKanji, 4);
  ASSERT_TRUE(Run(text, 0, 0, width, 300));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(LineText(0), Repeat(kKanji, 5));
  EXPECT_EQ(LineText(1), kOpen + Repeat(kKanji, 4));
  // The seventh character is a full stop: the sixth goes along with it.
  text = Repeat(kKanji, 6) + kStop + Repeat(kKanji, 2);
  ASSERT_TRUE(Run(text, 0, 0, width, 300));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(LineText(0), Repeat(kKanji, 5));
  EXPECT_EQ(LineText(1), kKanji + kStop + Repeat(kKanji, 2));
  // A text of double-byte characters ending in a lone lead byte is read to its length only.
  text = Repeat(kKanji, 3) + "\x93";
  ASSERT_TRUE(Run(text, 0, 0, width, 300));
  EXPECT_EQ(manager.paragraphs[0].bytes.size(), 8u);
}

TEST_F(TextScriptsTest, ExtraWidthIsSpreadInSinglePrecisionShares) {
  TextGlyphPlacement& placement = *manager.fontContext.placement;
  const std::string text = "a b c d";
  std::vector<int> plain(text.size()), spread(text.size());
  placement.ComputeWidths(&surface.dc, text.data(), 7, 0, false, plain.data());
  placement.ComputeWidths(&surface.dc, text.data(), 7, 10, false, spread.data());
  int given = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ' ') {
      EXPECT_EQ(spread[i], plain[i]);
    }
    given += spread[i] - plain[i];
  }
  EXPECT_EQ(given, 9) << "three shares of 3.33 are truncated";
  EXPECT_EQ(spread[1] - plain[1], 3);
  // Left to right the first character loses a positive A, the last keeps a negative C.
  host::AbcWidth w = Font().Abc('W'), j = Font().Abc('j');
  std::vector<int> widths(2);
  placement.ComputeWidths(&surface.dc, "jW", 2, 0, false, widths.data());
  EXPECT_EQ(widths[0], j.Advance() - std::max(j.a, 0));
  EXPECT_EQ(widths[1], w.Advance() - std::min(w.c, 0));
}

// A single-byte script mode on the Japanese font: the context counts bytes where the device
// places double-byte characters, so the spread stops at the device's last character.
TEST_F(TextScriptsTest, SpreadStopsAtThePlacedCharacters) {
  UseFont(16, host::kShiftJisCharset, 8);
  ASSERT_FALSE(manager.fontContext.doubleByte);
  const std::string text = kKanji + kKanji + "  ";
  int plain[2] = {0, 0}, spread[2] = {0, 0};
  TextGlyphPlacement& placement = *manager.fontContext.placement;
  const int length = static_cast<int>(text.size());
  ASSERT_EQ(placement.Measure(&surface.dc, text.data(), length, plain, 0, 0, -1), 1);
  ASSERT_EQ(placement.Measure(&surface.dc, text.data(), length, spread, 10, 0, -1), 1);
  EXPECT_EQ(spread[0], plain[0]);
}

TEST_F(TextScriptsTest, PlainPlacementMeasuresRangesByExtents) {
  // Hebrew behaviour outside Windows NT: plain text extents.
  SetTextLibraryIsNT(false);
  UseFont(16, host::kAnsiCharset, 6);
  SetTextLibraryIsNT(true);
  TextGlyphPlacement& plain = *manager.fontContext.placement;
  EXPECT_EQ(plain.TableSize(), 0u);
  host::CTextDevice& d = surface.dc.text;
  int all = 0, part = 0, cy = 0;
  d.GetTextExtent("a b c", 5, all, cy);
  d.GetTextExtent("a b", 3, part, cy);
  int out[2] = {0, 0};
  plain.Measure(&surface.dc, "a b c", 5, out, 0, 0, -1);
  EXPECT_EQ(out[0], all);
  EXPECT_EQ(out[1], 16);
  // "a b" holds one of the two break characters: half the extra.
  plain.Measure(&surface.dc, "a b c", 5, out, 10, 0, 3);
  EXPECT_EQ(out[0], part + 5);
  plain.Measure(&surface.dc, "a b c", 5, out, 10, 2, 3);
  int upToEnd = 0, upToB = 0;
  d.GetTextExtent("a b c", 5, upToEnd, cy);
  d.GetTextExtent("a ", 2, upToB, cy);
  EXPECT_EQ(out[0], upToEnd - upToB + 5);
}

TEST_F(TextScriptsTest, NoSpaceScriptsDropBreakCharactersAndDoNotJustify) {
  UseFont(16, host::kAnsiCharset, 8);
  manager.justifyH = kJustifyFull;
  ASSERT_TRUE(Run("ab cd", 10, 0, 300, 300));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rect.left, 10);
  EXPECT_EQ(lines[0].rect.right - lines[0].rect.left, Width("abcd"));
}

TEST_F(TextScriptsTest, ZonesCollectOneRectanglePerLine) {
  const std::string text = "voir le lien ici";
  TextZoneList zones;
  stored = text;
  const char* base = stored.c_str();
  ASSERT_TRUE(zones.Add(base + 8, 8, 7));  // "lien ici"
  EXPECT_FALSE(zones.Add(base + 15, 1, 8)) << "meets the first zone";
  EXPECT_FALSE(zones.Add(base + 5, 4, 8)) << "its end meets the first zone";
  EXPECT_FALSE(zones.Add(base, 16, 8)) << "encloses the first zone";
  EXPECT_TRUE(zones.Add(base, 4, 9)) << "\"voir\" is apart";
  EXPECT_FALSE(zones.Add(base, -1, 9));
  const int width = Width("voir le lien") + 1;
  manager.text = base;
  manager.textLength = static_cast<int>(stored.size());
  manager.left = 0, manager.top = 0, manager.right = width, manager.bottom = 300;
  ASSERT_TRUE(manager.Run(&surface.dc, nullptr, &zones));
  std::vector<TextZoneList::Rect> rects;
  for (const TextZoneList::Rect* r = zones.First(); r; r = zones.Next()) rects.push_back(*r);
  ASSERT_EQ(rects.size(), 3u);
  // Line by line, each fragment's zones in the order they were registered.
  EXPECT_EQ(zones.Zones()[rects[0].zone].value, 7);
  EXPECT_EQ(rects[0].line, 0);
  EXPECT_EQ(rects[0].left, Width("voir le "));
  EXPECT_EQ(rects[0].right, Width("voir le lien"));
  EXPECT_EQ(rects[0].source, base + 8);
  EXPECT_EQ(rects[0].count, 4);
  EXPECT_EQ(zones.Zones()[rects[1].zone].value, 9);
  EXPECT_EQ(rects[1].left, 0);
  EXPECT_EQ(rects[1].right, Width("voir"));
  EXPECT_EQ(zones.Zones()[rects[2].zone].value, 7);
  EXPECT_EQ(rects[2].line, 1);
  EXPECT_EQ(rects[2].left, 0);
  EXPECT_EQ(rects[2].right, Width("ici"));
  EXPECT_EQ(rects[2].top, 16);
  EXPECT_EQ(rects[2].source, base + 13);
  EXPECT_EQ(rects[2].count, 3);
}

TEST_F(TextScriptsTest, ZoneRangesStopAtTheEndOfTheText) {
  // A Shift-JIS text without a terminator that ends in a lead byte: the ranges are read to
  // its end, the lone lead byte as one character.
  const std::vector<char> bytes = {'a', '\x93', '\xfa', '\x93'};
  const char* end = bytes.data() + bytes.size();
  TextZoneList zones(932);
  ASSERT_TRUE(zones.Add(bytes.data(), 2, 1, end));  // "a" and the kanji
  EXPECT_FALSE(zones.Add(bytes.data() + 1, 1, 2, end)) << "the kanji is taken";
  ASSERT_TRUE(zones.Add(bytes.data() + 3, 9, 3, end));
  EXPECT_EQ(zones.Zones()[1].last, bytes.data() + 3);
  EXPECT_FALSE(zones.Add(bytes.data() + 3, 1, 4, end));
  EXPECT_FALSE(zones.Add(end, 1, 4, bytes.data())) << "an end before the start";
}

}  // namespace
}  // namespace uitest
