// The text manager: paragraphs, line breaking, justification, drawing, and the rectangles of
// lines and zones.
#include "text/TextManager.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdio>

#include "host/MessageBox.h"
#include "text/RectList.h"
#include "text/TextGlyphPlacement.h"
#include "text/TextWordBreak.h"
#include "text/TextZoneList.h"

namespace Vorngen {

namespace {

// Lays out a text in a rectangle and draws it or reports where its lines and zones fall.
// SelectFont comes first, since it sets the script flags and the word-break and placement objects
// that the rest uses. Run then splits the text into paragraphs, breaks each into lines, sets
// horizontal and vertical offsets and walks the lines once to draw and collect rectangles. The
// stages share the line array and its live count, and a failing stage records an error code and
// ends the run. Fragments point into the caller's text, which must stay unchanged during the run.
constexpr const char* kBanner = "Vorn Text Library Version 2.58.01";

}  // namespace

// A run of text drawn in one call. The text member is a copy that lacks the break characters in a
// no-space script, while source and sourceEnd span the original bytes, so the two lengths can
// differ. The x already includes the left edge and margin but not the line's xOffset.
struct TextManager::Fragment {
  int x = 0;
  int height = 0;
  int width = 0;
  std::string text;  // terminated by the end character
  uint32_t textColor = 0;
  uint32_t backgroundColor = 0;
  bool transparent = true;
  const char* source = nullptr;  // first character in the caller's text
  const char* sourceEnd = nullptr;
};

struct TextManager::Line {
  int totalWidth = 0;
  int xOffset = 0;
  int yOffset = 0;
  // Justification width, negative when a fully justified line is wider than the space available.
  int extraWidth = 0;
  int gap = 0;
  // Pixels to hand out one per line from the top; each line holds the same value and DrawLines
  // reads it from the first.
  int remainder = 0;
  int height = 0;
  const char* textStart = nullptr;
  bool lastOfParagraph = false;
  std::vector<Fragment> fragments;
  // Entries in use; fragments beyond it are leftovers kept for reuse.
  size_t fragmentCount = 0;
};

TextManager::TextManager() = default;
TextManager::~TextManager() = default;

// Always returns false, so a failing step can record its error and return in one statement.
bool TextManager::Fail(int code, int detail) {
  errorCode = code;
  errorDetail = detail;
  return false;
}

std::string TextManager::GetErrorText() const {
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "VornText Manager Error %4d\t", errorCode);
  const char* text = "Undefined error.";
  switch (errorCode) {
    case kTextErrorNoText:
      text = "No text is defined to be displayed.";
      break;
    case kTextErrorFragment:
      text = "Problem with hline adding. Contact DT";
      break;
    case kTextErrorRange:
      text = "Problem with cap computing. Contact DT.";
      break;
    case kTextErrorMeasure:
      text = "Problem with line size computaing. Contact DT.";
      break;
    default:
      break;
  }
  return std::string(prefix) + text;
}

// A version mismatch only shows a warning. The result depends on uname alone, and the banner is
// set before that call can fail.
bool TextManager::CheckVersion(int headerVersion) {
  errorCode = errorDetail = 0;
  if (headerVersion != kTextLibraryVersion) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "VORNTD.H reports to be at version %d\nand LIBRARY indicates version %d.\nCheck "
                  "out for updated library\nat technical direction offices.\n",
                  headerVersion, kTextLibraryVersion);
    host::ShowMessageBox("WARNING...", text, host::MB_OK, host::IDOK);
  }
  banner = kBanner;
  struct utsname system;
  if (uname(&system) != 0) return false;
  SetTextLibraryIsNT(true);
  return true;
}

// Takes the first stop strictly beyond x in list order, so the stops must be ascending. With stops
// 50 and 100, x 50 gives 100; with a default width of 40, x 120 gives 160.
int TextManager::NextTabStop(int x) const {
  for (int stop : tabStops)
    if (stop > x) return stop;
  return x + defaultTabWidth;
}

// ---- font selection ----

HFONT TextManager::SelectFont(HDC device, HFONT font) {
  TextFontContext& f = fontContext;
  HFONT previous = device ? device->text.SelectFont(font) : nullptr;
  f.doubleByte = false;
  // The placement belongs to one font, because the ABC variant keeps a pointer to that font's
  // table. It is dropped when the font changes; selecting the same font again keeps it.
  const bool changed = font != f.font;
  if (changed) f.placement.reset();
  f.font = font;
  if (font) {
    const host::TextMetrics& m = font->Metrics();
    f.breakChar = static_cast<char>(m.breakChar);
    f.aveCharWidth = m.aveCharWidth;
    f.lineHeight = m.height;
    f.charsetClass = CharsetClass(m.charset);
    f.codePage = font->CodePage();
  }
  // Clears what the previous script set, since the branches below only switch flags on.
  f.rightToLeft = f.noSpace = false;
  f.wordBreak.reset();

  // A script mode overrides the font's class by one less than its value: mode 5 forces class 4,
  // Korean. Modes outside 0 and 2 to 8 give the default behaviour.
  int behaviour = f.scriptMode == 0 ? f.charsetClass : f.scriptMode - 1;
  if (f.scriptMode != 0 && (f.scriptMode < 2 || f.scriptMode > 8)) behaviour = 0;
  TextPlacementKind placement = TextPlacementKind::AbcWidths;
  switch (behaviour) {
    case 1:
      f.wordBreak = MakeDoubleByteWordBreak(&f, TextBreakRules::Japanese);
      f.doubleByte = true;
      break;
    case 2:
      f.wordBreak = MakeDoubleByteWordBreak(&f, TextBreakRules::SimplifiedChinese);
      placement = TextPlacementKind::CharacterPlacement;
      f.doubleByte = true;
      break;
    case 3:
      f.wordBreak = MakeDoubleByteWordBreak(&f, TextBreakRules::TraditionalChinese);
      placement = TextPlacementKind::CharacterPlacement;
      f.doubleByte = true;
      break;
    case 4:
      f.wordBreak = MakeDoubleByteWordBreak(&f, TextBreakRules::Korean);
      placement = TextPlacementKind::CharacterPlacement;
      f.doubleByte = true;
      break;
    case 5:
      // The Hebrew placement depends on the library-wide flag, so the flag has to be set before
      // the font is selected.
      placement = TextLibraryIsNT() ? TextPlacementKind::AbcWidths : TextPlacementKind::Plain;
      f.rightToLeft = true;
      break;
    case 6:
      placement = TextPlacementKind::CharacterPlacement;
      f.rightToLeft = true;
      break;
    case 7:
      placement = TextPlacementKind::CharacterPlacement;
      f.noSpace = true;
      break;
    default:
      break;
  }
  // Scripts without double-byte rules break lines with the base class.
  if (!f.wordBreak) f.wordBreak = std::make_unique<TextWordBreak>(&f);
  // Lead bytes exist only in a double-byte code page.
  if (f.doubleByte && font && !font->DoubleByte()) f.doubleByte = false;
  if (!f.placement) f.placement = MakeGlyphPlacement(&f, placement);
  if (changed && device && f.placement) f.placement->Prepare(device);
  return previous;
}

// ---- the run ----

bool TextManager::Run(HDC device, CRectList* lineList, TextZoneList* zones) {
  errorCode = errorDetail = 0;
  m_paragraphCount = 0;
  m_lineCount = 0;
  if (!device) return Fail(kTextErrorMeasure, 0);
  dc = device;
  host::CTextDevice& d = device->text;
  // The state is read before the setup below changes it; selecting the font here is also how the
  // device's previous font is obtained for the restore at the end.
  if (saveDeviceState) {
    m_saved.align = d.GetTextAlign();
    m_saved.mapMode = d.GetMapMode();
    m_saved.textColor = d.GetTextColor();
    m_saved.backgroundColor = d.GetBkColor();
    m_saved.backgroundMode = d.GetBkMode();
    m_saved.font = d.SelectFont(fontContext.font);
  }
  // Text mapping makes one unit one pixel, and left-top alignment makes the y given to the output
  // calls the top of the line.
  d.SetMapMode(host::kMapModeText);
  d.SetTextAlign(host::kTextAlignLeftTop);
  d.SelectFont(fontContext.font);

  if (!SplitParagraphs()) return false;
  // Rectangles of an earlier run go before new ones are added, while the zones themselves stay.
  if (zones) zones->ClearRects();
  for (size_t i = 0; i < m_paragraphCount; ++i) {
    if (!BreakParagraph(paragraphs[i])) {
      m_lineCount = 0;
      return false;
    }
  }
  // Both passes need the finished lines: the horizontal one uses their widths and
  // last-of-paragraph marks, the vertical one the height of all of them together.
  JustifyHorizontally();
  JustifyVertically();
  const bool drawn = DrawLines(lineList, zones);
  // Only the count goes back to zero; the line objects and their buffers stay for the next run.
  m_lineCount = 0;
  if (!drawn) return false;

  if (saveDeviceState) {
    d.SetTextAlign(m_saved.align);
    d.SetMapMode(m_saved.mapMode);
    d.SetTextColor(m_saved.textColor);
    d.SetBkColor(m_saved.backgroundColor);
    d.SetBkMode(m_saved.backgroundMode);
    d.SelectFont(m_saved.font);
  }
  return true;
}

// In mode 2 a lone carriage return is ordinary text, and the check against end keeps the second
// byte inside the text. An unknown mode never breaks, leaving one paragraph up to the end
// character.
bool TextManager::IsLineBreak(const char* p, const char* end) const {
  switch (fontContext.lineBreakMode) {
    case 0:
      return *p == '\r';
    case 1:
      return *p == '\n';
    case 2:
      return *p == '\r' && p + 1 < end && p[1] == '\n';
    default:
      return false;
  }
}

// Text that ends in a line break yields a last empty paragraph: in mode 1, "A" followed by a line
// feed gives "A" and an empty one, which becomes a blank line.
bool TextManager::SplitParagraphs() {
  if (!text || textLength <= 0) return Fail(kTextErrorNoText, 0);
  const TextFontContext& f = fontContext;
  const char* end = text + textLength;
  const char* start = text;
  while (true) {
    const char* p = start;
    while (p < end && *p != f.endChar && !IsLineBreak(p, end)) p = f.Next(p, end);
    // Paragraph objects are reused between runs; m_paragraphCount tells how many are live.
    if (m_paragraphCount == paragraphs.size()) paragraphs.emplace_back();
    TextParagraph& paragraph = paragraphs[m_paragraphCount++];
    // Keeps the position in the caller's text beside a byte-for-byte copy, so an offset in one is
    // valid in the other. BreakParagraph relies on this.
    paragraph.start = start;
    paragraph.bytes.assign(start, p);
    paragraph.bytes.push_back(f.endChar);
    if (p >= end || *p == f.endChar) return true;
    start = p + (f.lineBreakMode == 2 ? 2 : 1);
  }
}

// Gives the right edge of the range when it starts at x. An empty range succeeds with endX equal
// to x and height 0; a reversed one is an error.
bool TextManager::MeasureRange(const char* from, const char* to, int x, int& endX, int& height) {
  const TextFontContext& f = fontContext;
  endX = x;
  height = 0;
  const long length = to - from;
  if (length < 0) return Fail(kTextErrorRange, static_cast<int>(length));
  if (length == 0) return true;
  const char* bytes = from;
  int size = static_cast<int>(length);
  // Break characters are removed just as AddFragment removes them, so the width tested against the
  // limit is the width later drawn. Stepping by bytes is enough here: SelectFont sets noSpace only
  // for a script that is not double-byte.
  if (f.noSpace) {
    m_scratch.clear();
    for (const char* p = from; p < to; ++p)
      if (*p != f.breakChar) m_scratch.push_back(*p);
    m_scratch.push_back(f.endChar);
    bytes = m_scratch.data();
    // The end character terminates the buffer but is not measured.
    size = static_cast<int>(m_scratch.size()) - 1;
  }
  int out[2] = {0, 0};
  if (!f.placement || !f.placement->Measure(dc, bytes, size, out, 0, 0, -1))
    return Fail(kTextErrorMeasure, 0);
  endX = x + out[0];
  height = out[1];
  return true;
}

// Resets every field of a reused line but moves its fragment vector across the reset, which keeps
// the allocated strings.
TextManager::Line& TextManager::NewLine() {
  if (m_lineCount == m_lines.size()) m_lines.emplace_back();
  Line& line = m_lines[m_lineCount++];
  std::vector<Fragment> fragments = std::move(line.fragments);
  line = Line();
  line.fragments = std::move(fragments);
  return line;
}

// Measures before any line is made, so a failed measurement adds none. BreakParagraph passes the
// current line count as index, so each of its calls opens a new line.
bool TextManager::AddFragment(size_t index, int x, const char* from, const char* to,
                              const char* source, bool lastOfParagraph) {
  const TextFontContext& f = fontContext;
  if (to < from) return Fail(kTextErrorFragment, static_cast<int>(to - from));
  int endX = x, height = 0;
  if (!MeasureRange(from, to, x, endX, height)) return false;
  while (index >= m_lineCount) NewLine();
  Line& line = m_lines[index];
  if (line.fragmentCount == line.fragments.size()) line.fragments.emplace_back();
  Fragment& fragment = line.fragments[line.fragmentCount++];
  fragment.x = x;
  // An empty range measures as height 0; the font's line height makes a blank line take up its
  // space.
  fragment.height = from == to ? f.lineHeight : height;
  fragment.width = endX - x;
  fragment.text.clear();
  for (const char* p = from; p < to; ++p)
    if (!f.noSpace || *p != f.breakChar) fragment.text.push_back(*p);
  fragment.text.push_back(f.endChar);
  fragment.textColor = textColor;
  fragment.backgroundColor = backgroundColor;
  fragment.transparent = transparent;
  fragment.source = source;
  // Based on the original byte count, so break characters left out of the copy still belong to the
  // fragment's source range.
  fragment.sourceEnd = source + (to - from);
  line.totalWidth += fragment.width;
  line.textStart = source;
  line.height = std::max(line.height, fragment.height);
  line.lastOfParagraph = lastOfParagraph;
  return true;
}

// Finds each line in three steps: guess a length from the average character width, move character
// by character to the first one that overflows, then look back from there for a break. For
// example, with 10-pixel characters, a 50-pixel line and splitting on, the unbroken word
// "abcdefgh" gives "abcde" and "fgh".
bool TextManager::BreakParagraph(const TextParagraph& paragraph) {
  const TextFontContext& f = fontContext;
  const char* begin = paragraph.bytes.data();
  const char* end = begin + paragraph.bytes.size() - 1;  // before the end character
  auto sourceOf = [&](const char* p) { return paragraph.start + (p - begin); };
  const int limit = right - rightMargin;
  const int x0 = left + leftMargin;
  int estimate = f.aveCharWidth > 0 ? (limit - x0) / f.aveCharWidth : 1;
  // At least one character, so that a narrow rectangle or a missing average width still gives a
  // starting point.
  estimate = std::max(estimate, 1);

  const char* lineStart = begin;
  while (true) {
    const size_t index = m_lineCount;
    // Reached only for an empty paragraph: the loop returns as soon as nothing is left after a
    // line.
    if (lineStart >= end) return AddFragment(index, x0, end, end, sourceOf(end), true);
    const char* point = lineStart;
    for (int i = 0; i < estimate && point < end; ++i) point = f.Next(point, end);
    int endX = 0, height = 0;
    if (!MeasureRange(lineStart, point, x0, endX, height)) return false;
    bool fitsAll = false;
    // Both branches leave point just past the first character that does not fit, unless the rest
    // of the paragraph fits. FindBreak and the splitting branch below count on that position.
    if (endX > limit) {
      while (point > lineStart) {
        point = f.Prev(lineStart, point);
        if (!MeasureRange(lineStart, point, x0, endX, height)) return false;
        if (endX <= limit) break;
      }
      point = f.Next(point, end);  // just past the fit
    } else {
      fitsAll = true;
      while (point < end) {
        point = f.Next(point, end);
        if (!MeasureRange(lineStart, point, x0, endX, height)) return false;
        if (endX > limit) {
          fitsAll = false;
          break;
        }
      }
    }
    // The rest fits, so it is taken whole, trailing break characters included.
    if (fitsAll) return AddFragment(index, x0, lineStart, end, sourceOf(lineStart), true);

    int breaks = 0, skip = 0;
    // A result beyond lineStart is a usable break. The characters counted by skip are passed over
    // and appear on neither line.
    const char* breakPoint =
        f.wordBreak ? f.wordBreak->FindBreak(lineStart, point, &breaks, &skip) : lineStart;
    const char* lineEnd = nullptr;
    const char* next = nullptr;
    if (breakPoint > lineStart) {
      lineEnd = std::min(breakPoint, end);
      next = lineEnd;
      for (int i = 0; i < skip && next < end; ++i) next = f.Next(next, end);
    } else if (splitLongWords) {
      // The characters that fit; at least one, so that every line moves on.
      lineEnd = f.Prev(lineStart, point);
      if (lineEnd == lineStart) lineEnd = f.Next(lineStart, end);
      next = lineEnd;
    } else {
      // Without splitting a word longer than the line overflows it whole.
      lineEnd = point;
      // Runs on to the next break or tab character, so the line may be wider than the rectangle.
      while (lineEnd < end && *lineEnd != f.breakChar && *lineEnd != f.tabChar)
        lineEnd = f.Next(lineEnd, end);
      next = lineEnd;
    }
    while (next < end && (*next == f.breakChar || *next == f.tabChar)) next = f.Next(next, end);
    // If only break and tab characters remained, this is the last line, and they do not produce an
    // empty one after it.
    const bool last = next >= end;
    if (!AddFragment(index, x0, lineStart, lineEnd, sourceOf(lineStart), last)) return false;
    if (last) return true;
    lineStart = next;
  }
}

// The natural mode follows the reading direction. Full justification needs break characters to
// widen, so a no-space script falls back to left, and a paragraph's last line is set to its
// reading side unless justifyLastLine is on.
void TextManager::JustifyHorizontally() {
  const TextFontContext& f = fontContext;
  const int available = right - rightMargin - leftMargin - left;
  int mode = justifyH;
  if (mode == kJustifyNatural) mode = f.rightToLeft ? kJustifyRight : kJustifyLeft;
  if (mode == kJustifyFull && f.noSpace) mode = kJustifyLeft;
  for (size_t i = 0; i < m_lineCount; ++i) {
    Line& line = m_lines[i];
    int lineMode = mode;
    if (mode == kJustifyFull && line.lastOfParagraph && !justifyLastLine)
      lineMode = f.rightToLeft ? kJustifyRight : kJustifyLeft;
    line.xOffset = 0;
    line.extraWidth = 0;
    switch (lineMode) {
      case kJustifyRight:
        // Becomes negative for a line wider than the space, which then sticks out on the left.
        line.xOffset = available - line.totalWidth;
        break;
      case kJustifyCentre:
        line.xOffset = (available - line.totalWidth) / 2;
        break;
      case kJustifyFull:
        // The line keeps its offset of 0 and is stretched instead: the placement object receives
        // this width as its extra.
        line.extraWidth = available - line.totalWidth;
        break;
      default:
        break;
    }
  }
}

void TextManager::JustifyVertically() {
  if (m_lineCount == 0) return;
  long sumL = 0, scaled = 0;
  for (size_t i = 0; i < m_lineCount; ++i) {
    const long l = m_lines[i].height + lineGap;
    sumL += l;
    scaled += lineSpacing * l / 100;
  }
  // Scaling the total loses less to rounding than scaling each line. Three lines of 15 at 110
  // percent give 16 each, 48 in all, but 49 for the total, so the remainder is 1 pixel.
  const long g = lineSpacing * sumL / 100;
  const int remainder = static_cast<int>(g - scaled);
  // The total includes the spacing below the last line. The result is negative when the text is
  // taller than the rectangle.
  const int free = static_cast<int>((bottom - bottomMargin - topMargin - top) - g);
  const int n = static_cast<int>(m_lineCount);
  for (size_t i = 0; i < m_lineCount; ++i) {
    Line& line = m_lines[i];
    line.yOffset = 0;
    line.gap = 0;
    line.remainder = remainder;
    switch (justifyV) {
      case kJustifyBottom:
        line.yOffset = free;
        break;
      case kJustifyMiddle:
        line.yOffset = free / 2;
        break;
      case kJustifyDistributed:
        // A single line has no space between lines to share: it stays at the top.
        if (n > 1) {
          // With 10 free pixels and four lines, each of the three spaces gets 3 and the last pixel
          // joins the remainder.
          line.gap = free / (n - 1);
          line.remainder = free % (n - 1) + remainder;
        }
        break;
      default:
        break;
    }
  }
}

// Counts characters as a fragment shows them, leaving out break characters in a no-space script.
// Both pointers refer to the caller's text, not to a fragment's copy.
int TextManager::CountChars(const char* from, const char* to) const {
  const TextFontContext& f = fontContext;
  const char* end = text + textLength;
  int n = 0;
  for (const char* p = from; p < to && p < end; p = f.Next(p, end))
    if (!f.noSpace || *p != f.breakChar) ++n;
  return n;
}

// Cuts every zone to the part inside this fragment and turns that part into a rectangle. For a
// right-to-left font x is the fragment's right edge, otherwise its left one.
void TextManager::CollectZones(const Line& line, size_t index, const Fragment& fragment, int x,
                               int y, TextZoneList& zones) {
  const TextFontContext& f = fontContext;
  const char* textEnd = text + textLength;
  const char* fragmentText = fragment.text.data();
  const int fragmentBytes = static_cast<int>(fragment.text.size()) - 1;
  const int fragmentChars = CountChars(fragment.source, fragment.sourceEnd);
  const std::vector<TextZoneList::Zone>& list = zones.Zones();
  for (size_t z = 0; z < list.size(); ++z) {
    const TextZoneList::Zone& zone = list[z];
    // Zones outside the text, or wholly before or after the fragment, meet it nowhere.
    if (zone.start < text || zone.start > textEnd || zone.start >= fragment.sourceEnd ||
        m_zoneEnds[z] <= fragment.source)
      continue;
    int n = zone.start >= fragment.source ? CountChars(fragment.source, zone.start)
                                          : -CountChars(zone.start, fragment.source);
    int count = zone.count;
    // A zone that began earlier has n below 0: starting 3 characters before the fragment with a
    // count of 5, it keeps 2 characters from the fragment's start.
    if (n < 0) {
      count += n;
      n = 0;
    }
    // Cuts off what runs past the fragment: with 10 characters in it, n 8 and count 5, 2 remain.
    count = std::min(count, fragmentChars - n);
    if (count <= 0) continue;
    // Byte offset of character n inside the fragment's copy.
    const char* copyEnd = fragmentText + fragmentBytes;
    const char* first = fragmentText;
    for (int i = 0; i < n && first < copyEnd; ++i) first = f.Next(first, copyEnd);
    // Passing the line's extra width makes zone edges follow the stretched break characters.
    int before[2] = {0, 0}, width[2] = {0, 0};
    if (!f.placement ||
        !f.placement->Measure(dc, fragmentText, fragmentBytes, before, line.extraWidth, 0, n) ||
        !f.placement->Measure(dc, fragmentText, fragmentBytes, width, line.extraWidth,
                              static_cast<int>(first - fragmentText), count))
      continue;
    TextZoneList::Rect rect{};
    rect.line = static_cast<int>(index);
    // Right to left, positions run leftward from x: with x 300, 40 before and a width of 60, the
    // rectangle spans 200 to 260.
    if (f.rightToLeft) {
      rect.right = x - before[0];
      rect.left = rect.right - width[0];
    } else {
      rect.left = x + before[0];
      rect.right = rect.left + width[0];
    }
    rect.top = y;
    rect.bottom = y + fragment.height;
    rect.zone = z;
    // The source position of the first character and the characters covered, break
    // characters included.
    const char* source = fragment.source;
    for (int i = 0; i < n && source < fragment.sourceEnd;) {
      if (!f.noSpace || *source != f.breakChar) ++i;
      source = f.Next(source, textEnd);
    }
    while (f.noSpace && source < fragment.sourceEnd && *source == f.breakChar) ++source;
    const char* sourceLast = source;
    // Counts the source characters passed, which in a no-space script include the break characters
    // between shown ones: 4 shown characters in "ab cd" cover 5.
    int covered = 0;
    for (int i = 0; i < count && sourceLast < fragment.sourceEnd; ++covered) {
      if (!f.noSpace || *sourceLast != f.breakChar) ++i;
      sourceLast = f.Next(sourceLast, textEnd);
    }
    rect.source = source;
    rect.count = covered;
    zones.AddRect(rect);
  }
}

bool TextManager::DrawLines(CRectList* lineList, TextZoneList* zones) {
  const TextFontContext& f = fontContext;
  if (m_lineCount == 0) return true;
  if (zones) {
    // Where each zone's characters end, so that a fragment skips the zones it does not meet.
    const char* end = text + textLength;
    m_zoneEnds.clear();
    for (const TextZoneList::Zone& zone : zones->Zones()) {
      const char* p = zone.start;
      if (p >= text && p <= end)
        for (int n = 0; n < zone.count && p < end; p = f.Next(p, end))
          if (!f.noSpace || *p != f.breakChar) ++n;
      // Added even for a zone outside the text, so that entry z here belongs to zone z of the
      // list.
      m_zoneEnds.push_back(p);
    }
  }
  host::CTextDevice& d = dc->text;
  // The vertical offset is the same for all lines, so the first one's places the whole block.
  int y = top + topMargin + m_lines[0].yOffset;
  int r = m_lines[0].remainder;
  const int lowest = bottom - bottomMargin;
  for (size_t i = 0; i < m_lineCount; ++i) {
    const Line& line = m_lines[i];
    bool listed = false;
    for (size_t k = 0; k < line.fragmentCount; ++k) {
      const Fragment& fragment = line.fragments[k];
      int x = line.xOffset + fragment.x;
      // With lowest at 100 and a height of 20, whole lines may start at 80 at the latest;
      // otherwise a line counts as visible down to a start at 99.
      bool visible = wholeLinesOnly ? y + fragment.height <= lowest : y < lowest;
      if (insideRectangleOnly) {
        const int width = line.extraWidth + line.totalWidth;
        // The last pixel column and row lie one before position plus size, hence the -1.
        visible = visible && x >= left + leftMargin && x + width - 1 <= right - rightMargin &&
                  y >= top + topMargin && y + line.height - 1 <= lowest;
      }
      // A hidden fragment is neither drawn nor listed, but y still moves on below.
      if (!visible) continue;
      // With drawing off the line and zone rectangles are still collected, so a run can serve for
      // measuring alone.
      if (drawing && f.placement) {
        d.SetTextColor(fragment.textColor);
        d.SetBkColor(fragment.backgroundColor);
        d.SetBkMode(fragment.transparent ? host::kTransparent : host::kOpaque);
        const int position[2] = {x, y};
        f.placement->Draw(dc, fragment.text.data(), -1, position, f.rightToLeft, line.extraWidth);
      }
      // One rectangle per line, placed by its first visible fragment. Its value is a byte offset
      // into the text.
      if (lineList && !listed) {
        lineList->Add(x, y, line.extraWidth + line.totalWidth, line.height,
                      static_cast<int>(line.textStart - text));
        listed = true;
      }
      if (zones) {
        const int zoneX = f.rightToLeft ? x + line.extraWidth + fragment.width : x;
        CollectZones(line, i, fragment, zoneX, y, *zones);
      }
    }
    // Uses the same rounding per line as JustifyVertically; the remainder worked out there is then
    // paid back one pixel per line from the top.
    y += (lineGap + line.height) * lineSpacing / 100 + line.gap;
    if (r != 0) {
      ++y;
      --r;
    }
  }
  return true;
}

}  // namespace Vorngen
