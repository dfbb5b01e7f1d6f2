// How runs of characters are measured and drawn: by ABC widths, by the device's character
// placement, or by plain text extents.
#include "text/TextGlyphPlacement.h"

#include <cmath>
#include <cstring>

#include "text/TextFontContext.h"

namespace Vorngen {

namespace {

// Measures and draws character runs in three interchangeable ways, picked by MakeGlyphPlacement.
// An object is made for one context, prepared on a device that has the font selected, and then
// serves Measure and Draw. In the ABC and character-placement variants both go through
// ComputeWidths, which gets the advances, adds the justification with SpreadExtra and leaves the
// result in a member buffer for summing or output. The plain variant asks the device for extents
// and lets it justify. Text is stepped with the context's Next and CharLength, so the context's
// double-byte state must match the font.
constexpr uint32_t kLanguageInfoMask = 0x103B;
constexpr uint32_t kGlyphShape = 0x10;

host::CTextDevice& Device(HDC dc) { return dc->text; }

}  // namespace

// Stops at the first zero byte even when count asks for more, so text must be zero-terminated.
int TextGlyphPlacement::ByteLength(const char* text, int count) const {
  const char* end = text + std::strlen(text);
  const char* p = text;
  for (int i = 0; (count < 0 || i < count) && p < end; ++i) p = m_context->Next(p, end);
  return static_cast<int>(p - text);
}

// The fraction left after each break character is carried to the next, so the pixels spread evenly
// instead of piling up at one end. With extra 10 and four break characters the share is 2.5 and
// they gain 2, 3, 2 and 3. A run without break characters stays unchanged.
void TextGlyphPlacement::SpreadExtra(const char* text, int length, int extra, int* widths,
                                     const std::vector<unsigned>* order) const {
  if (extra == 0) return;
  const char* end = text + length;
  int k = 0;
  for (const char* p = text; p < end; p = m_context->Next(p, end)) k += *p == m_context->breakChar;
  if (k == 0) return;
  const float share = static_cast<float>(extra) / static_cast<float>(k);
  float sum = 0;
  int index = 0;
  for (const char* p = text; p < end; p = m_context->Next(p, end), ++index) {
    // The device may place fewer characters than the context counts (double-byte characters in
    // a single-byte script mode): none past its last one has a width to widen.
    if (order && static_cast<size_t>(index) >= order->size()) break;
    if (*p != m_context->breakChar) continue;
    sum += share;
    int whole = static_cast<int>(sum);
    sum -= static_cast<float>(whole);
    // Device placement keeps its advances by glyph slot, so the character index goes through
    // order. Without an order there is one width per byte, and the byte offset is the slot.
    int slot = order ? static_cast<int>((*order)[index]) : static_cast<int>(p - text);
    widths[slot] += whole;
  }
}

namespace {

// Widths from the font's ABC table, kept for the font the object was prepared on.
class AbcPlacement : public TextGlyphPlacement {
 public:
  using TextGlyphPlacement::TextGlyphPlacement;

  // The table is the font's own (65536 codes for a double-byte code page, else 256), made
  // once per font by the device: switching fonts copies nothing.
  int Prepare(HDC dc) override {
    m_table = Device(dc).GetAbcTable();
    return m_table ? 1 : 0;
  }

  // Returns 0 until Prepare has stored a table. The widths array needs at least length entries.
  int ComputeWidths(HDC, const char* text, int length, int extra, bool rightToLeft,
                    int* widths) override {
    if (!m_table) return 0;
    const std::vector<host::AbcWidth>& table = *m_table;
    const char* end = text + length;
    int first = -1, last = -1;
    host::AbcWidth firstAbc, lastAbc;
    for (const char* p = text; p < end;) {
      int size = m_context->CharLength(p, end);
      unsigned code = static_cast<unsigned char>(p[0]);
      if (size == 2) code = (code << 8) | static_cast<unsigned char>(p[1]);
      // A double-byte code can exceed a table of 256 entries; such a character gets a default
      // AbcWidth instead of a read past the end.
      const host::AbcWidth abc = code < table.size() ? table[code] : host::AbcWidth();
      const int slot = static_cast<int>(p - text) + size - 1;
      if (size == 2) widths[slot - 1] = 0;
      widths[slot] = abc.Advance();
      if (first < 0) first = slot, firstAbc = abc;
      last = slot, lastAbc = abc;
      p += size;
    }
    // Trims or widens the outer edges of the run. Left to right, a negative C of the last
    // character is ink beyond its advance, so an advance of 10 with C -2 becomes 12, while a
    // positive A of the first is blank space and is taken off. Right to left, the first character
    // stands at the right edge and the last at the left, so C is read from the first and A from
    // the last.
    if (first >= 0) {
      if (!rightToLeft) {
        if (lastAbc.c < 0) widths[last] -= lastAbc.c;
        if (firstAbc.a > 0) widths[first] -= firstAbc.a;
      } else {
        if (firstAbc.c < 0) widths[first] -= firstAbc.c;
        if (lastAbc.a > 0) widths[last] -= lastAbc.a;
      }
    }
    SpreadExtra(text, length, extra, widths, nullptr);
    return 1;
  }

  // Computes widths for the whole run even when only a part is wanted, so edge corrections and
  // justification fall on the same characters as when the run is drawn. Only then are count
  // characters summed from firstByte.
  int Measure(HDC dc, const char* text, int length, int out[2], int extra, int firstByte,
              int count) override {
    // The additional entry keeps the buffer non-empty for a run of length 0.
    m_widths.assign(static_cast<size_t>(length) + 1, 0);
    if (!ComputeWidths(dc, text, length, extra, m_context->rightToLeft, m_widths.data())) return 0;
    const char* end = text + length;
    int sum = 0;
    const char* p = text + std::min(std::max(firstByte, 0), length);
    for (int i = 0; (count < 0 || i < count) && p < end; ++i) {
      int size = m_context->CharLength(p, end);
      // The width of a double-byte character sits at its trail byte; the lead byte holds 0.
      sum += m_widths[p - text + size - 1];
      p += size;
    }
    out[0] = sum;
    out[1] = m_context->lineHeight;
    return 1;
  }

  // Hands the device the same widths that Measure sums, so drawn and measured runs agree as long
  // as rightToLeft equals the context's flag.
  int Draw(HDC dc, const char* text, int count, const int position[2], bool rightToLeft,
           int extra) override {
    const int length = ByteLength(text, count);
    m_widths.assign(static_cast<size_t>(length) + 1, 0);
    if (!ComputeWidths(dc, text, length, extra, rightToLeft, m_widths.data())) return 0;
    Device(dc).ExtTextOut(position[0], position[1], rightToLeft ? host::kEtoRtlReading : 0, text,
                          length, m_widths.data());
    return 1;
  }

  size_t TableSize() const override { return m_table ? m_table->size() : 0; }

 private:
  const std::vector<host::AbcWidth>* m_table = nullptr;
  std::vector<int> m_widths;
};

// The device's character placement: glyphs, their order and their advances.
class CharacterPlacement : public TextGlyphPlacement {
 public:
  using TextGlyphPlacement::TextGlyphPlacement;

  int Prepare(HDC dc) override {
    m_flags = Device(dc).GetFontLanguageInfo() & kLanguageInfoMask;
    m_glyphShape = (m_flags & kGlyphShape) != 0;
    return 1;
  }

  // The widths parameter is ignored: the advances stay in m_result, where Measure and Draw read
  // them, so each call replaces the previous result.
  int ComputeWidths(HDC dc, const char* text, int length, int extra, bool, int*) override {
    if (!Device(dc).GetCharacterPlacement(text, length, m_result)) return 0;
    SpreadExtra(text, length, extra, m_result.dx.data(), &m_result.order);
    return 1;
  }

  int Measure(HDC dc, const char* text, int length, int out[2], int extra, int firstByte,
              int count) override {
    if (!ComputeWidths(dc, text, length, extra, m_context->rightToLeft, nullptr)) return 0;
    const char* end = text + length;
    const char* firstChar = text + std::min(std::max(firstByte, 0), length);
    // The order array is indexed by character, not by byte, so firstByte is first turned into a
    // character index.
    size_t index = 0;
    for (const char* p = text; p < firstChar; p = m_context->Next(p, end)) ++index;
    // Several characters can share one glyph, as in a ligature. If two characters both map to slot
    // 3, its advance is added once.
    std::vector<bool> used(m_result.dx.size(), false);
    int sum = 0;
    for (int i = 0; (count < 0 || i < count) && index < m_result.order.size(); ++i, ++index) {
      const unsigned slot = m_result.order[index];
      if (slot < used.size() && !used[slot]) {
        sum += m_result.dx[slot];
        used[slot] = true;
      }
    }
    out[0] = sum;
    out[1] = m_context->lineHeight;
    return 1;
  }

  int Draw(HDC dc, const char* text, int count, const int position[2], bool rightToLeft,
           int extra) override {
    const int length = ByteLength(text, count);
    if (!ComputeWidths(dc, text, length, extra, rightToLeft, nullptr)) return 0;
    Device(dc).ExtTextOutGlyphs(position[0], position[1], host::kEtoGlyphIndex,
                                m_result.glyphs.data(), m_result.glyphCount, m_result.dx.data());
    return 1;
  }

 private:
  uint32_t m_flags = 0;
  bool m_glyphShape = false;
  host::CharacterPlacement m_result;
};

// Text extents of the whole run; justification through the device.
class PlainPlacement : public TextGlyphPlacement {
 public:
  using TextGlyphPlacement::TextGlyphPlacement;

  int Prepare(HDC) override { return 1; }
  // Nothing to prepare per character: Measure and Draw query the device themselves.
  int ComputeWidths(HDC, const char*, int, int, bool, int*) override { return 1; }

  int Measure(HDC dc, const char* text, int length, int out[2], int extra, int firstByte,
              int count) override {
    host::CTextDevice& device = Device(dc);
    const char* end = text + length;
    int cx = 0, cy = 0;
    // The whole run takes a single extent, widened by the last character's overhang when its C is
    // negative. This branch does not add extra; MeasureRange, which asks for the whole run, passes
    // 0.
    if (count < 0 && firstByte <= 0) {
      if (!device.GetTextExtent(text, length, cx, cy)) return 0;
      const char* last = nullptr;
      for (const char* p = text; p < end; p = m_context->Next(p, end)) last = p;
      if (last) {
        unsigned code = static_cast<unsigned char>(*last);
        if (m_context->CharLength(last, end) == 2)
          code = (code << 8) | static_cast<unsigned char>(last[1]);
        host::AbcWidth abc;
        if (device.GetCharAbcWidths(code, code, &abc) && abc.c < 0) cx -= abc.c;
      }
    } else {
      const char* from = text + std::min(std::max(firstByte, 0), length);
      const char* to = from;
      int rangeBreaks = 0;
      for (int i = 0; (count < 0 || i < count) && to < end; ++i) {
        rangeBreaks += *to == m_context->breakChar;
        to = m_context->Next(to, end);
      }
      int allBreaks = 0;
      for (const char* p = text; p < end; p = m_context->Next(p, end))
        allBreaks += *p == m_context->breakChar;
      // The width of a part is the difference of two extents that both start at the beginning of
      // the text.
      int before = 0, upTo = 0;
      if (!device.GetTextExtent(text, static_cast<int>(to - text), upTo, cy) ||
          !device.GetTextExtent(text, static_cast<int>(from - text), before, cy))
        return 0;
      cx = upTo - before;
      // The part gets justification in proportion to its break characters: with extra 30, five
      // breaks in the run and two in the part, it gains 12.
      if (allBreaks > 0)
        cx += static_cast<int>(std::lround(static_cast<double>(extra) * rangeBreaks / allBreaks));
    }
    out[0] = cx;
    out[1] = m_context->lineHeight;
    return 1;
  }

  int Draw(HDC dc, const char* text, int count, const int position[2], bool rightToLeft,
           int extra) override {
    host::CTextDevice& device = Device(dc);
    const int length = ByteLength(text, count);
    int breaks = 0;
    const char* end = text + length;
    for (const char* p = text; p < end; p = m_context->Next(p, end))
      breaks += *p == m_context->breakChar;
    // Without break characters there is nothing to stretch, so the device's justification is left
    // alone.
    const bool justify = extra != 0 && breaks > 0;
    if (justify) device.SetTextJustification(extra, breaks);
    device.ExtTextOut(position[0], position[1], rightToLeft ? host::kEtoRtlReading : 0, text,
                      length, nullptr);
    // Justification is device state and would stretch later text output if it were not reset.
    if (justify) device.SetTextJustification(0, 0);
    return 1;
  }
};

}  // namespace

// The object keeps the context pointer, so the context must outlive it; SelectFont meets this by
// storing the object in the context itself.
std::unique_ptr<TextGlyphPlacement> MakeGlyphPlacement(const TextFontContext* context,
                                                       TextPlacementKind kind) {
  switch (kind) {
    case TextPlacementKind::AbcWidths:
      return std::make_unique<AbcPlacement>(context);
    case TextPlacementKind::CharacterPlacement:
      return std::make_unique<CharacterPlacement>(context);
    case TextPlacementKind::Plain:
      return std::make_unique<PlainPlacement>(context);
  }
  return nullptr;
}

}  // namespace Vorngen
