// Print manager texts and pixels: link markup, fitting text to an area, grey pixels, quality.
#include <gtest/gtest.h>

#include "core/print/PrintManager.h"

namespace Vorngen {
namespace {

// Checks the print manager's text, pixel and quality helpers against tables of worked results. The
// link and grey helpers change a buffer in place, so those tests compare the buffer afterwards.
// The fitting tests share a fixture with a device and two fonts, one to measure with and one the
// caller had selected. FitText answers with a length and the offset of the rest, and one test
// feeds that offset back until a long text is used up.
TEST(StripLinks, KeepsLabelsAndDropsTheMarkup) {
  struct Case {
    const char* text;
    int codePage;
    const char* result;
  } cases[] = {
      {"voir @12[le chat] ici", 1252, "voir le chat ici"},
      {"@1[a] et @2[b]", 1252, "a et b"},
      {"[note] reste", 1252, "note reste"},
      {"a]b[c", 1252, "abc"},
      {"x@@5[y]z", 1252, "xyz"},
      {"an 1999 @7 [label] 42", 1252, "an 1999  label 42"},
      {"@12[en [bref]] fin", 1252, "en bref fin"},
      {"@123456789012345[ok]", 1252, "ok"},
      // A trail byte that reads as ']' or '@' belongs to its character.
      {"@1[\x83\x5D\x81\x40]!", 932, "\x83\x5D\x81\x40!"},
      {"@1[\x83\x5D]!", 1252, "\x83!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_TRUE(CPrintManager::StripLinks(text, c.codePage));
    EXPECT_EQ(text, c.result);
  }
  // Sixteen digits stop the work whatever their value.
  for (const char* tooLong : {"a @1234567890123456[non] b", "a @0000000000000012[non] b"}) {
    // The table above passes fifteen digits, so the limit lies between 15 and 16. The second text
    // has the value 12, which shows that leading zeros count as digits.
    SCOPED_TRACE(tooLong);
    std::string text = tooLong;
    EXPECT_FALSE(CPrintManager::StripLinks(text));
    EXPECT_EQ(text, tooLong) << "left as it was";
  }
}

class FitTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed-pitch face makes the area a number of characters by a number of lines.
    font = host::CPrintFont::Create("Courier New", 40, 400);
    ASSERT_TRUE(font);
    other = host::CPrintFont::Create("Arial", 10, 400);
    ASSERT_TRUE(other);
  }
  // Half a cell is added so that cutting to int does not lose a column: 7 columns give a width of
  // 7.5 cells, enough for seven characters but not eight.
  host::PrintRect Area(double columns, int lines) const {
    double cell = font->Advance(U'x');
    return {100, 100, 100 + static_cast<int>(columns * cell + cell / 2), 100 + lines * 40};
  }

  // Declared before dc, which is built from it; members are destroyed in reverse order.
  host::CPrintSpooler spooler;
  host::CPrintDevice dc{spooler, "", {}};
  std::unique_ptr<host::CPrintFont> font;
  std::unique_ptr<host::CPrintFont> other;
};

TEST_F(FitTextTest, CutsAfterTheLastWholeWordThatFits) {
  constexpr size_t none = CPrintManager::kNoRest;
  // length ends the printed piece and rest starts the next, with the blanks between them dropped.
  // In the third text the piece ends at 7, three spaces and a tab fill 7 to 10, and rest is 11.
  // Leading blanks do take up width.
  struct Case {
    const char* text;
    double columns;
    int lines;
    size_t length;
    size_t rest;
    bool whole;
  } cases[] = {
      {"aaa bbb", 7, 1, 7, none, true},
      {"aaa bbb ccc ddd", 7, 1, 7, 8, false},
      {"aaa bbb   \tccc", 7, 1, 7, 11, false},
      {"aa bb cc dd ee", 5, 2, 11, 12, false},
      {"  aaa bbb", 7, 1, 5, 6, false},
      // The last word is measured too.
      {"aaa bbbbbbbbb", 7, 1, 3, 4, false},
      // A first word that does not fit is cut between characters.
      {"abcdefghijkl mm", 4, 2, 8, 8, false},
      {"abcdefghij", 4, 2, 8, 8, false},
      // Not even one line.
      {"aaa bbb", 7, 0, 0, none, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dc.SelectFont(other.get());
    size_t length = 99;
    size_t rest = 99;
    EXPECT_EQ(
        CPrintManager::FitText(c.text, dc, Area(c.columns, c.lines), font.get(), length, rest),
        c.whole);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(rest, c.rest);
    EXPECT_EQ(dc.SelectedFont(), other.get()) << "the caller's font is back";
  }
}

TEST_F(FitTextTest, PiecesCoverALongTextExactly) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += (i % 7 == 0 ? "mot  " : "m ") + std::to_string(i) + " ";
  std::string rebuilt;
  std::string_view remaining = text;
  int pieces = 0;
  while (!remaining.empty()) {
    size_t length = 0;
    size_t rest = 0;
    CPrintManager::FitText(remaining, dc, Area(20, 5), font.get(), length, rest);
    // With length and rest both 0 the loop would never advance, so the test leaves here.
    ASSERT_GT(length, 0u);
    // The added blank replaces those dropped between pieces. A word cut in two would come back as
    // two words and fail the comparison.
    rebuilt += std::string(remaining.substr(0, length)) + " ";
    ++pieces;
    remaining = rest == CPrintManager::kNoRest ? std::string_view() : remaining.substr(rest);
  }
  auto words = [](const std::string& s) {
    std::vector<std::string> out;
    size_t p = 0;
    while ((p = s.find_first_not_of(' ', p)) != std::string::npos) {
      size_t e = s.find(' ', p);
      out.push_back(s.substr(p, e - p));
      p = e;
    }
    return out;
  };
  EXPECT_EQ(words(rebuilt), words(text));
  EXPECT_GT(pieces, 5);
}

TEST(ConvertRowsToGrey, WeighsTheChannels) {
  // The expected greys are cut, not rounded: green alone weighs 149.685 and gives 149, and the
  // last case adds up to 123.81 and gives 123.
  struct Case {
    uint8_t b, g, r;
    uint8_t grey;
  } cases[] = {
      {0, 0, 255, 76},                           // red
      {0, 255, 0, 149},                          // green
      {255, 0, 0, 29},                           // blue
      {255, 255, 255, 255},                      // white
      {0, 0, 0, 0},         {30, 200, 10, 123},  // 2.99 + 117.4 + 3.42
  };
  for (const Case& c : cases) {
    uint8_t pixels[6] = {c.b, c.g, c.r, 1, 2, 3};
    ASSERT_TRUE(ConvertRowsToGrey(pixels, 1, 1));
    EXPECT_EQ(pixels[0], c.grey);
    EXPECT_EQ(pixels[1], c.grey);
    EXPECT_EQ(pixels[2], c.grey);
    EXPECT_EQ(pixels[3], 1) << "only width x rows pixels";
  }
  // Rows follow each other width x 3 bytes apart.
  std::vector<uint8_t> block(5 * 3 * 3, 0);
  // Byte 2 of each pixel is red. A row is 15 bytes, so code that padded rows to a multiple of 4
  // would drift out of step here.
  for (size_t i = 2; i < block.size(); i += 3) block[i] = 255;
  ASSERT_TRUE(ConvertRowsToGrey(block.data(), 5, 3));
  for (uint8_t v : block) EXPECT_EQ(v, 76);
  EXPECT_FALSE(ConvertRowsToGrey(nullptr, 5, 3));
}

TEST(PrintQuality, ScriptNumbersMapOntoDriverCodes) {
  // Script numbers outside 0 to 3 take the code of 3, so only 0 to 3 survive the round trip.
  struct Case {
    int script, code, back;
  } cases[] = {{0, -4, 0}, {1, -3, 1}, {2, -2, 2}, {3, -1, 3}, {-5, -1, 3}, {99, -1, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(CPrintManager::QualityFromScript(c.script), c.code) << c.script;
    EXPECT_EQ(CPrintManager::QualityToScript(c.code), c.back) << c.script;
  }
  EXPECT_EQ(CPrintManager::QualityToScript(0), 0);
  CPrintManager manager;
  EXPECT_EQ(manager.GetPrintQuality(), -3);
  EXPECT_FALSE(manager.GetGreyscale());
  EXPECT_FALSE(manager.IsLandscape());
  EXPECT_FALSE(manager.IsMonochrome());
}

}  // namespace
}  // namespace Vorngen
