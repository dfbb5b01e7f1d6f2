// Text manager: paragraphs, line breaking, justification, line advance, layout-only runs and
// errors.
#include <algorithm>
#include <cstring>

#include "TextFixture.h"

namespace uitest {
namespace {

using TextManagerTest = TextTest;

// A lone line feed is an ordinary byte of its paragraph, so the second paragraph holds two words
// groups and still lays out as one line in a rectangle 400 wide. The third start is the sum of
// what precedes it: 3 + 2 + 13 + 2 = 20.
TEST_F(TextManagerTest, ParagraphsEndAtCarriageReturnLineFeedOnly) {
  ASSERT_TRUE(Run("one\r\ntwo\nstill two\r\nthree", 0, 0, 400, 300));
  ASSERT_EQ(manager.ParagraphCount(), 3u);
  EXPECT_STREQ(manager.paragraphs[0].bytes.c_str(), "one");
  EXPECT_STREQ(manager.paragraphs[1].bytes.c_str(), "two\nstill two");
  EXPECT_STREQ(manager.paragraphs[2].bytes.c_str(), "three");
  EXPECT_EQ(manager.paragraphs[2].start, manager.text + 20);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].value, 20) << "a line's value is the offset of its first character";

  // The text length bounds the paragraphs; so does a zero byte.
  const char bytes[] = "ab\0cd";
  // The length of 5 takes in the zero byte and "cd", yet the paragraph ends at the zero. The run
  // gets neither a line list nor zones, which shows that both are optional.
  manager.text = bytes;
  manager.textLength = 5;
  ASSERT_TRUE(manager.Run(&surface.dc, nullptr, nullptr));
  ASSERT_EQ(manager.ParagraphCount(), 1u);
  EXPECT_STREQ(manager.paragraphs[0].bytes.c_str(), "ab");
  // Now the length is reached before the zero byte, so "b" is left out: whichever limit comes
  // first ends the text.
  manager.textLength = 1;
  ASSERT_TRUE(manager.Run(&surface.dc, nullptr, nullptr));
  EXPECT_STREQ(manager.paragraphs[0].bytes.c_str(), "a");
}

TEST_F(TextManagerTest, EmptyTextFailsWithItsError) {
  EXPECT_FALSE(Run("", 0, 0, 400, 300));
  EXPECT_EQ(manager.errorCode, kTextErrorNoText);
  EXPECT_EQ(manager.GetErrorText(),
            "VornText Manager Error -7425\tNo text is defined to be displayed.");
  // Each text is the caller's own: a later one does not overwrite it.
  TextManager other;
  // The code is set by hand with no run behind it, so the message must follow from errorCode
  // alone.
  other.errorCode = kTextErrorRange;
  const auto first = manager.GetErrorText();
  const auto second = other.GetErrorText();
  // Both texts are compared only after the second call. A buffer shared by the two managers would
  // already hold the -7440 message here.
  EXPECT_EQ(std::string(first),
            "VornText Manager Error -7425\tNo text is defined to be displayed.");
  EXPECT_EQ(std::string(second),
            "VornText Manager Error -7440\tProblem with cap computing. Contact DT.");
  // A length without a pointer still counts as no text: the run fails and adds no line to the
  // list.
  manager.text = nullptr;
  manager.textLength = 4;
  EXPECT_FALSE(manager.Run(&surface.dc, &list, nullptr));
  EXPECT_EQ(list.GetCount(), 0u);
  // A code without a message of its own gets the fallback text. The number is padded to four
  // characters, so -1 has two blanks in front of it besides the separating one.
  manager.errorCode = -1;
  EXPECT_EQ(manager.GetErrorText(), "VornText Manager Error   -1\tUndefined error.");
  ASSERT_TRUE(Run("x", 0, 0, 400, 300));
  EXPECT_EQ(manager.errorCode, 0) << "every run clears the error";
}

TEST_F(TextManagerTest, LinesBreakAfterTheLastWordThatFits) {
  const std::string text = "Le vent se leve, il faut tenter de vivre.";
  // The width has room for the words up to the comma but is not meant to hold the blank after
  // them. That blank still belongs to the first line's bytes, as the expected text shows; it just
  // does not count against the margin.
  const int width = Width("Le vent se leve,") + 2;
  ASSERT_TRUE(Run(text, 10, 0, 10 + width, 300));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(LineText(0), "Le vent se leve, ");
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].rect.right, 10 + width) << i;
    EXPECT_NE(LineText(i)[0], ' ') << "the blank after a word is skipped";
    // The next word did not fit.
    if (i + 1 < lines.size()) {
      // To prove the break was not too early, the line is rebuilt without its trailing blanks,
      // then joined by one blank to the first word of the next line. Were that string to fit in
      // the width, the word should have stayed on this line.
      std::string line = LineText(i);
      line.erase(line.find_last_not_of(' ') + 1);
      std::string next = LineText(i + 1);
      EXPECT_GT(Width(line + " " + next.substr(0, next.find(' '))), width) << i;
    }
  }

  // A paragraph that fits is one line.
  ASSERT_TRUE(Run("court", 0, 0, 400, 300));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rect.right - lines[0].rect.left, Width("court"));
  EXPECT_EQ(lines[0].rect.bottom - lines[0].rect.top, 16);
}

TEST_F(TextManagerTest, WordsLongerThanTheLineAreCutAfterWhatFits) {
  const std::string word = "abcdefghijklmnopqrstuvwxyz";
  // One pixel beyond ten letters is too little for the "k", so the cut must fall exactly after
  // "j".
  const int width = Width("abcdefghij") + 1;
  ASSERT_TRUE(Run(word, 0, 0, width, 300));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(LineText(0), "abcdefghij");
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) joined += LineText(i);
  // Splitting inside a word must neither drop nor repeat a character, so the pieces joined in
  // order give the word back.
  EXPECT_EQ(joined, word);

  // Narrower than any character: one character a line, and the run ends.
  ASSERT_TRUE(Run("WWW", 0, 0, 2, 300));
  // Each line has to take at least one character even if it overflows. A line of none would leave
  // the position unchanged and the layout would never finish.
  EXPECT_EQ(lines.size(), 3u);
  // Without splitting the word overflows whole, and the run still ends.
  manager.splitLongWords = false;
  ASSERT_TRUE(Run("abcdefghijklmnop qr", 0, 0, width, 300));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(LineText(0), "abcdefghijklmnop ");
}

// Every character advances the same width, whatever the font: line breaking by numbers.
class FixedAdvance : public TextGlyphPlacement {
 public:
  // The advance applies to a character, not a byte. The context decides where characters begin and
  // end, so the same class serves single-byte and double-byte text.
  FixedAdvance(const TextFontContext* context, int advance)
      : TextGlyphPlacement(context), m_advance(advance) {}
  int Prepare(HDC) override { return 1; }
  int ComputeWidths(HDC, const char* text, int length, int extra, bool, int* widths) override {
    const char* end = text + length;
    for (const char* p = text; p < end; p = m_context->Next(p, end)) {
      const int size = m_context->CharLength(p, end);
      // Widths are indexed by byte, with a character's advance on its last byte and zero on its
      // lead byte. The zero must be written first: for a one-byte character both indexes are the
      // same, and the reverse order would erase the advance.
      widths[p - text] = 0;
      widths[p - text + size - 1] = m_advance;
    }
    // The extra width is added once the plain advances are in place, since the shares go on top of
    // them.
    SpreadExtra(text, length, extra, widths, nullptr);
    return 1;
  }
  int Measure(HDC dc, const char* text, int length, int out[2], int extra, int firstByte,
              int count) override {
    // Widths are computed for the whole text even when a part is measured, so the break characters
    // in that part carry the same shares of the extra as in the full line. The one spare element
    // keeps the buffer non-empty for a length of 0.
    std::vector<int> widths(static_cast<size_t>(length) + 1, 0);
    ComputeWidths(dc, text, length, extra, false, widths.data());
    const char* end = text + length;
    int sum = 0;
    const char* p = text + firstByte;
    // firstByte is a byte offset while count is a number of characters; a negative count measures
    // to the end of the text. The end also stops a count that is too large.
    for (int i = 0; (count < 0 || i < count) && p < end; ++i) {
      const int size = m_context->CharLength(p, end);
      sum += widths[p - text + size - 1];
      p += size;
    }
    out[0] = sum;
    out[1] = m_context->lineHeight;
    return 1;
  }
  int Draw(HDC, const char*, int, const int[2], bool, int) override { return 1; }

 private:
  int m_advance;
};

TEST_F(TextManagerTest, LineBreakingWithFixedAdvances) {
  // The replacement keeps a pointer to the context that owns it. The line height is then fixed at
  // 16, which makes the expected tops plain multiples of 16.
  manager.fontContext.placement = std::make_unique<FixedAdvance>(&manager.fontContext, 10);
  manager.fontContext.lineHeight = 16;
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  };
  // With 10 a character, "aaa bbb" takes 70 and fits both 75 and 70, because the blank that would
  // make 80 is not counted. "aaa bb !" takes 80, too much for 75; "aaa bb" alone would fit, but
  // the mark may not be parted from it, so "bb" moves down as well.
  const Case cases[] = {
      {"aaa bbb ccc", 75, {"aaa bbb ", "ccc"}},
      {"aaa bbb ccc", 70, {"aaa bbb ", "ccc"}},  // a line may end exactly at the margin
      {"aaa bb !", 75, {"aaa ", "bb !"}},        // no break before "!", "?" or ":"
      {"aa bb ?", 65, {"aa ", "bb ?"}},
      {"abcdefghij", 35, {"abc", "def", "ghi", "j"}},  // long words split after what fits
      {"ab cdefgh", 35, {"ab ", "cde", "fgh"}},
      {"abc", 1, {"a", "b", "c"}},  // narrower than any character: one a line, and it ends
      {"ab", 0, {"a", "b"}},
      {"ab\r\n\r\ncd", 100, {"ab\r\n", "\r\n", "cd"}},  // an empty paragraph is a line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SCOPED_TRACE(c.width);
    ASSERT_TRUE(Run(c.text, 0, 0, c.width, 300));
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(LineText(i), c.lines[i]) << i;
      EXPECT_EQ(lines[i].rect.top, static_cast<int>(i) * 16) << i;
    }
  }

  // Justified: the extra width goes to the break characters, so each line but the paragraph's
  // last ends exactly at the right margin.
  manager.justifyH = kJustifyFull;
  manager.leftMargin = 3;
  manager.rightMargin = 4;
  // The margins leave 95 between x = 13 and x = 108. "aa bb cc" takes 80 and a fourth word would
  // make 110, so each of the first two lines has 15 to share out.
  ASSERT_TRUE(Run("aa bb cc dd ee ff gg", 10, 0, 10 + 3 + 95 + 4, 300));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(LineText(0), "aa bb cc ");
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(lines[i].rect.left, 13) << i;
    EXPECT_EQ(lines[i].rect.right, 13 + 95) << i;
  }
  EXPECT_EQ(lines[2].rect.right - lines[2].rect.left, 20) << "the last line is not stretched";
}

TEST_F(TextManagerTest, HorizontalJustification) {
  const std::string text = "un deux trois quatre cinq six sept huit\r\nneuf";
  const int left = 20, right = 220, margin = 5;
  manager.leftMargin = manager.rightMargin = margin;
  for (int mode : {kJustifyLeft, kJustifyRight, kJustifyCentre, kJustifyNatural}) {
    SCOPED_TRACE(mode);
    manager.justifyH = mode;
    ASSERT_TRUE(Run(text, left, 0, right, 300));
    ASSERT_GE(lines.size(), 3u);
    // This is 220 - 5 - 5 - 20 = 190. Centring halves what the line leaves free in integers, so an
    // odd remainder puts the spare pixel on the right.
    const int available = right - margin - margin - left;
    for (const LineRect& line : lines) {
      const RECT& r = line.rect;
      if (mode == kJustifyRight)
        EXPECT_EQ(r.right, right - margin);
      else if (mode == kJustifyCentre)
        EXPECT_EQ(r.left - (left + margin), (available - (r.right - r.left)) / 2);
      else
        EXPECT_EQ(r.left, left + margin) << "natural is left for a left-to-right script";
    }
  }
  // Justified: every line but a paragraph's last ends exactly at the right margin.
  manager.justifyH = kJustifyFull;
  ASSERT_TRUE(Run(text, left, 0, right, 300));
  for (size_t i = 0; i < lines.size(); ++i) {
    // A line ends its paragraph if it is the last of the run or if its bytes include the carriage
    // return and line feed.
    const bool endsParagraph =
        i + 1 == lines.size() || LineText(i).find("\r\n") != std::string::npos;
    if (endsParagraph)
      EXPECT_LT(lines[i].rect.right, right - margin) << i;
    else
      EXPECT_EQ(lines[i].rect.right, right - margin) << i;
  }
  // The last line is "neuf", which has no blank to widen, yet its rectangle must still reach the
  // margin.
  manager.justifyLastLine = true;
  ASSERT_TRUE(Run(text, left, 0, right, 300));
  EXPECT_EQ(lines.back().rect.right, right - margin);
  // Right to left (the Arabic behaviour): natural and a paragraph's last line are right-aligned.
  manager.justifyLastLine = false;
  // Full justification is still set here. The left edge beyond the margin shows that the last line
  // was moved to the right, not stretched.
  UseFont(16, host::kAnsiCharset, 7);
  ASSERT_TRUE(Run(text, left, 0, right, 300));
  EXPECT_EQ(lines.back().rect.right, right - margin);
  EXPECT_GT(lines.back().rect.left, left + margin);
  manager.justifyH = kJustifyNatural;
  ASSERT_TRUE(Run(text, left, 0, right, 300));
  for (const LineRect& line : lines) EXPECT_EQ(line.rect.right, right - margin);
}

TEST_F(TextManagerTest, LineAdvanceWithSpacingAndGap) {
  struct Case {
    int spacing;
    int gap;
    std::vector<int> advances;
  };
  const Case cases[] = {
      {100, 1, {17, 17, 17}},
      {100, 0, {16, 16, 16}},
      // 17 * 1.5 = 25.5: the four lost halves come back one pixel a line from the first.
      {150, 1, {26, 26, 25}},
      {50, 0, {8, 8, 8}},
      // The gap is scaled with the line: (3 + 16) * 2.
      {200, 3, {38, 38, 38}},
  };
  for (const Case& c : cases) {
    // Spacing and gap are packed into one label: 150 with a gap of 1 reads 15001.
    SCOPED_TRACE(c.spacing * 100 + c.gap);
    manager.lineSpacing = c.spacing;
    manager.lineGap = c.gap;
    ASSERT_TRUE(Run("a\r\nb\r\nc\r\nd", 0, 10, 400, 300));
    ASSERT_EQ(lines.size(), 4u);
    // Spacing and gap act only between lines, so the first top stays at 10 in each case.
    EXPECT_EQ(lines[0].rect.top, 10);
    for (size_t i = 0; i < 3; ++i)
      EXPECT_EQ(lines[i + 1].rect.top - lines[i].rect.top, c.advances[i]) << i;
  }
}

TEST_F(TextManagerTest, VerticalJustification) {
  // Two lines of 16 in a rectangle 39 high: 7 pixels free.
  struct Case {
    int mode;
    int firstTop;
    int secondTop;
  };
  // Bottom moves both lines down by 7 and middle by 7 / 2 = 3. Distributed keeps the first line at
  // the top and puts all 7 between the two: 16 + 7 = 23.
  const Case cases[] = {{kJustifyTop, 0, 16},
                        {kJustifyBottom, 7, 23},
                        {kJustifyMiddle, 3, 19},
                        {kJustifyDistributed, 0, 23}};
  // The distributed case has to stay last, because the single-line run after the loop relies on
  // the mode it leaves set.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    manager.justifyV = c.mode;
    ASSERT_TRUE(Run("a\r\nb", 0, 0, 400, 39));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rect.top, c.firstTop);
    EXPECT_EQ(lines[1].rect.top, c.secondTop);
  }
  // Distributed with a single line: nothing to share, the line stays at the top.
  ASSERT_TRUE(Run("a", 0, 0, 400, 39));
  EXPECT_EQ(lines[0].rect.top, 0);
}

TEST_F(TextManagerTest, VisibilityLimits) {
  const std::string text = "a\r\nb\r\nc";
  // The tops are 0, 16 and 32, so the third line spans 32 to 48 and crosses the bottom at 40. Each
  // of the two limits below drops it.
  ASSERT_TRUE(Run(text, 0, 0, 400, 40));
  EXPECT_EQ(lines.size(), 3u) << "a line starting above the bottom is drawn";
  manager.wholeLinesOnly = true;
  ASSERT_TRUE(Run(text, 0, 0, 400, 40));
  EXPECT_EQ(lines.size(), 2u);
  manager.wholeLinesOnly = false;
  manager.insideRectangleOnly = true;
  ASSERT_TRUE(Run(text, 0, 0, 400, 40));
  EXPECT_EQ(lines.size(), 2u);
  // A word wider than the line overflows it: that line is not drawn.
  manager.splitLongWords = false;
  ASSERT_TRUE(Run("abcdefghijklmnop\r\nab", 0, 0, Width("abcdefgh"), 300));
  ASSERT_EQ(lines.size(), 1u);
  // The long word's line is left out but layout goes on: the remaining line starts after 16
  // letters and a two-byte paragraph end, at 18.
  EXPECT_EQ(lines[0].value, 18);
}

TEST_F(TextManagerTest, LayoutOnlyGivesTheDrawnRectanglesAndLeavesThePixels) {
  const std::string text = "Quelques mots sur deux lignes\r\net une autre";
  // The surface starts at zero, so black text would leave no trace for the pixel checks.
  manager.textColor = 0xFFFFFF;
  manager.drawing = false;
  ASSERT_TRUE(Run(text, 5, 5, 150, 200));
  // A copy is needed because the second run puts its own results in lines.
  std::vector<LineRect> laidOut = lines;
  EXPECT_TRUE(
      std::all_of(surface.pixels.begin(), surface.pixels.end(), [](uint32_t p) { return p == 0; }));
  manager.drawing = true;
  ASSERT_TRUE(Run(text, 5, 5, 150, 200));
  ASSERT_EQ(lines.size(), laidOut.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(std::memcmp(&lines[i].rect, &laidOut[i].rect, sizeof(RECT)), 0) << i;
    EXPECT_EQ(lines[i].value, laidOut[i].value);
  }
  // Counting lit pixels keeps the bounds checks from passing on a blank surface.
  int lit = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 400; ++x)
      if (surface.pixels[y * 400 + x] != 0) {
        ++lit;
        EXPECT_GE(x, 5);
        EXPECT_LT(x, 150);
        EXPECT_GE(y, 5);
      }
  EXPECT_GT(lit, 100);
}

TEST_F(TextManagerTest, DeviceStateIsRestoredAfterARun) {
  host::CTextDevice& d = surface.dc.text;
  // The device gets values that can be recognised afterwards, and the text colour differs from the
  // white the run draws with.
  d.SelectFont(nullptr);
  d.SetTextColor(0x123456);
  d.SetBkMode(host::kOpaque);
  manager.textColor = 0xFFFFFF;
  ASSERT_TRUE(Run("texte", 0, 0, 400, 300));
  EXPECT_EQ(d.GetTextColor(), 0x123456u);
  EXPECT_EQ(d.GetBkMode(), host::kOpaque);
  EXPECT_EQ(d.SelectedFont(), nullptr);
}

TEST_F(TextManagerTest, TabStops) {
  // Without a list, and again past its last stop, the result is 40 beyond the position: 10 gives
  // 50 and 95 gives 135. A stop equal to the position is passed over, so 30 gives 90.
  EXPECT_EQ(manager.NextTabStop(10), 50);
  manager.tabStops = {30, 90};
  EXPECT_EQ(manager.NextTabStop(10), 30);
  EXPECT_EQ(manager.NextTabStop(30), 90);
  EXPECT_EQ(manager.NextTabStop(95), 135);
}

}  // namespace
}  // namespace uitest
