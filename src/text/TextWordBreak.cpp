// Where a line may break: the default rule on break characters, and the rules of the
// double-byte scripts, each a set of characters after which a line may break, a set that may
// not end a line and a set that may not begin one.
#include "text/TextWordBreak.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "host/TextEncoding.h"
#include "text/TextFontContext.h"

namespace Vorngen {

namespace {

// Looks backwards from the position where a line got too long for a place to break it. The default
// rule stops at a run of blanks or tabs and has the next line skip that run. The double-byte rule
// works on single characters instead: it decodes them to Unicode and looks them up in the three
// sets of one script. Those tables are built at first use and shared by the objects that the
// factory at the end makes. Both rules return the start of the text when they find no break point.
bool IsProtectingMark(char c) { return c == '?' || c == '!' || c == ':'; }

}  // namespace

// Walks back one character at a time until it meets a run of break or tab characters. For "one
// two" with position after "tw", the walk passes "w" and "t", stops at the blank and returns index
// 3 with breaks 1 and skip 1, so the next line begins at "two".
const char* TextWordBreak::FindBreak(const char* start, const char* position, int* breaks,
                                     int* skip) const {
  const TextFontContext& f = *m_context;
  *breaks = 0;
  *skip = 0;
  // With nothing before position there is no character to step back to; the caller reads start as
  // "no break point".
  if (position <= start) return start;
  // Steps go through Prev() because a character of the font's code page may take more than one
  // byte.
  const char* p = f.Prev(start, position);
  while (true) {
    if (*p == f.breakChar || *p == f.tabChar) {
      // The run of break and tab characters that ends at p.
      const bool tabRun = *p == f.tabChar;
      // The whole run is gathered first, since the break belongs before its first character: "a
      // b" breaks at index 1 with skip 2, and neither blank begins the next line.
      const char* runStart = p;
      int run = 1;
      while (runStart > start) {
        const char* before = f.Prev(start, runStart);
        if (*before != f.breakChar && *before != f.tabChar) break;
        runStart = before;
        ++run;
      }
      // The last character of the run decides: a run that ends in a tab adds nothing to breaks,
      // even when it also holds blanks.
      if (!tabRun) *breaks += run;
      // A blank before "?", "!" or ":" allows no break.
      if (!IsProtectingMark(p[1])) {
        *skip += run;
        // In "oui non ?" the blank before "?" is passed over by this test, and the break falls on
        // the blank after "oui", index 3. Reading p[1] stays inside the text even when p is its
        // last character, because the end character follows.
        return runStart;
      }
      if (runStart == start) return start;
      // The search goes on before the protected run, so the word and its mark move to the next
      // line together.
      p = f.Prev(start, runStart);
      continue;
    }
    if (p == start) return start;
    p = f.Prev(start, p);
  }
}

namespace {

// A set of Unicode characters given as single values and, optionally, as ranges with both ends
// included.
struct CharSet {
  std::vector<char32_t> chars;  // sorted
  CharSet(std::initializer_list<char32_t> list,
          std::initializer_list<std::pair<char32_t, char32_t>> ranges = {})
      : chars(list) {
    for (auto [from, to] : ranges)
      for (char32_t c = from; c <= to; ++c) chars.push_back(c);
    // Has() uses a binary search, which needs sorted order; the tables can therefore list their
    // characters in any order, and a repeated one does no harm.
    std::sort(chars.begin(), chars.end());
  }
  bool Has(char32_t c) const { return std::binary_search(chars.begin(), chars.end(), c); }
};

// The three sets of one script. DoubleByteWordBreak tests breakAfter first, so a character found
// there allows the break whatever the other two sets say.
struct BreakRules {
  CharSet breakAfter;
  CharSet noEnd;
  CharSet noStart;
};

const BreakRules& Japanese() {
  // A function static is built on the first call and lasts until the program ends, which the
  // reference held by DoubleByteWordBreak relies on.
  static const BreakRules rules{
      CharSet{0x002C, 0x002E, 0xFF61, 0xFF64, 0x3001, 0x3002, 0xFF0C, 0xFF0E},
      CharSet{0x0024, 0x0028, 0x005B, 0x005C, 0x007B, 0xFF62, 0x2018, 0x201C, 0xFF08, 0x3014,
              0xFF3B, 0xFF5B, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0xFFE5, 0xFF04, 0xFFE1},
      CharSet{
          {0x0021, 0x0025, 0x0029, 0x002C, 0x002E, 0x003F, 0x005D, 0x007D, 0xFF61, 0xFF63, 0xFF64,
           0xFF65, 0xFF9E, 0xFF9F, 0x3001, 0x3002, 0xFF0C, 0xFF0E, 0x30FB, 0xFF1A, 0xFF1B, 0xFF1F,
           0xFF01, 0x309B, 0x309C, 0x30FD, 0x30FE, 0x309D, 0x309E, 0x3005, 0x30FC, 0x2019, 0x201D,
           0xFF09, 0x3015, 0xFF3D, 0xFF5D, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x00B0, 0x2032,
           0x2033, 0x2103, 0xFFE0, 0xFF05, 0x2030, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063,
           0x3083, 0x3085, 0x3087, 0x308E, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3,
           0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6},
          {{0xFF67, 0xFF70}}}};
  return rules;
}

// One set for both Chinese tables; each BreakRules takes its own copy.
const CharSet& ChineseBreakAfter() {
  static const CharSet set{0x0021, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D};
  return set;
}

// The noEnd set adds the range FF10 to FF19, ten characters, through the second constructor
// argument of CharSet.
const BreakRules& SimplifiedChinese() {
  static const BreakRules rules{
      ChineseBreakAfter(),
      CharSet{{0x0028, 0x005B, 0x007B, 0x2018, 0x201C, 0x3014, 0x3008, 0x300A, 0x300C, 0x300E,
               0x3016, 0x3010, 0xFF08, 0xFF0E, 0xFF3B, 0xFF5B},
              {{0xFF10, 0xFF19}}},
      CharSet{0x0021, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D,
              0x3001, 0x3002, 0x00B7, 0x02C9, 0x02C7, 0x00A8, 0x3003, 0x3005, 0x2014,
              0xFF5E, 0x2016, 0x2026, 0x2019, 0x201D, 0x3015, 0x3009, 0x300B, 0x300D,
              0x300F, 0x3017, 0x3011, 0x2236, 0xFF01, 0xFF02, 0xFF07, 0xFF09, 0xFF0C,
              0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF40, 0xFF5C, 0xFF5D}};
  return rules;
}

const BreakRules& TraditionalChinese() {
  static const BreakRules rules{
      ChineseBreakAfter(),
      CharSet{0x0028, 0x005B, 0x007B, 0xFF08, 0xFE35, 0xFF5B, 0xFE37, 0x3014, 0xFE39,
              0x3010, 0xFE3B, 0x300A, 0xFE3D, 0x3008, 0xFE3F, 0x300C, 0xFE41, 0x300E,
              0xFE43, 0xFE59, 0xFE5B, 0xFE5D, 0x2018, 0x201C, 0x301D, 0x2035},
      CharSet{0x0021, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0xFF0C,
              0x3001, 0x3002, 0xFF0E, 0x2022, 0xFF1B, 0xFF1A, 0xFF1F, 0xFF01, 0xFE30, 0x2026,
              0x2025, 0xFE50, 0xFF64, 0xFE52, 0x00B7, 0xFE54, 0xFE55, 0xFE56, 0xFE57, 0xFF5C,
              0x2013, 0xFE31, 0x2014, 0xFE33, 0x2574, 0xFE34, 0xFE4F, 0xFF09, 0xFE36, 0xFF5D,
              0xFE38, 0x3015, 0xFE3A, 0x3011, 0xFE3C, 0x300B, 0xFE3E, 0x3009, 0xFE40, 0x300D,
              0xFE42, 0x300F, 0xFE44, 0xFE5A, 0xFE5C, 0xFE5E, 0x2019, 0x201D, 0x301E, 0x2032}};
  return rules;
}

// breakAfter is empty here, so the early return in FindBreak() does not occur for Korean and the
// noEnd and noStart sets alone decide.
const BreakRules& Korean() {
  static const BreakRules rules{
      CharSet{},
      CharSet{0x0028, 0x005B, 0x005C, 0x007B, 0x2018, 0x201C, 0x3014, 0x3008, 0x300A, 0x300C,
              0x300E, 0x3010, 0xFF04, 0xFF08, 0xFF3B, 0xFFE6, 0xFF5B},
      CharSet{0x0021, 0x0025, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D,
              0x007D, 0x3001, 0x2019, 0x201D, 0x3015, 0x3009, 0x300B, 0x300D, 0x300F,
              0x3011, 0x00B0, 0x2032, 0x2033, 0x2103, 0xFFE0, 0xFF01, 0xFF05, 0xFF09,
              0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFFE6, 0xFF3D, 0xFF5D}};
  return rules;
}

// Holds the rules by reference, so they must outlive the object, as must the font context.
class DoubleByteWordBreak : public TextWordBreak {
 public:
  DoubleByteWordBreak(const TextFontContext* context, const BreakRules& rules)
      : TextWordBreak(context), m_rules(rules) {}

  // Proposes a break before the last character that precedes position, then moves it back while
  // the sets forbid it. skip stays 0: the next line starts with the very character at the break.
  const char* FindBreak(const char* start, const char* position, int* breaks,
                        int* skip) const override {
    const TextFontContext& f = *m_context;
    *breaks = 0;
    *skip = 0;
    if (position <= start) return start;
    const char* r = f.Prev(start, position);
    // The last character may end a line, so the line keeps everything up to position.
    if (m_rules.breakAfter.Has(CharAt(r, position))) return position;
    while (r > start && m_rules.noEnd.Has(CharAt(f.Prev(start, r), r))) r = f.Prev(start, r);
    // A character that may not begin a line takes its predecessor along: with "AB" followed by
    // FF01 in the Japanese rules, r moves from FF01 to "B" and the next line starts with "B". The
    // loop before it does the same for a character that may not end a line: an FF08 just before r
    // goes to the next line too.
    while (r > start && m_rules.noStart.Has(CharAt(r, position))) {
      if (*r == f.breakChar) ++*breaks;
      r = f.Prev(start, r);
    }
    return r;
  }

 private:
  // The Unicode character at p (a character of the font's code page ending at end or before).
  char32_t CharAt(const char* p, const char* end) const {
    size_t length = 0;
    // At least one byte is handed over, so the decoder does not get an empty view when the length
    // comes back as 0 or less.
    int size = std::max(m_context->CharLength(p, end), 1);
    return host::DecodeChar(m_context->CodePage(), std::string_view(p, size), 0, length);
  }

  const BreakRules& m_rules;
};

}  // namespace

// The context is kept as a pointer, not copied, and must outlive the result. A value outside the
// enumeration gives null.
std::unique_ptr<TextWordBreak> MakeDoubleByteWordBreak(const TextFontContext* context,
                                                       TextBreakRules rules) {
  switch (rules) {
    case TextBreakRules::Japanese:
      return std::make_unique<DoubleByteWordBreak>(context, Japanese());
    case TextBreakRules::SimplifiedChinese:
      return std::make_unique<DoubleByteWordBreak>(context, SimplifiedChinese());
    case TextBreakRules::TraditionalChinese:
      return std::make_unique<DoubleByteWordBreak>(context, TraditionalChinese());
    case TextBreakRules::Korean:
      return std::make_unique<DoubleByteWordBreak>(context, Korean());
  }
  return nullptr;
}

}  // namespace Vorngen
