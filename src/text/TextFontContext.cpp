// The text manager's font context: the font description, the selected font and its script
// properties, the special characters and the script objects.
#include "text/TextFontContext.h"

#include <string_view>

#include "host/TextEncoding.h"
#include "text/TextGlyphPlacement.h"
#include "text/TextWordBreak.h"

namespace Vorngen {

namespace {
// Describes a font, maps its character set to a script class and steps through text by the
// characters of the selected font's code page. TextManager::SelectFont fills in the code page, the
// script flags and the two helper objects; Next and Prev then build on CharLength. CreateFont
// works from the description fields alone. The flag here is one value shared by the whole library.
bool g_windowsNT = true;
}

// Classes 1 to 7 each have a branch in TextManager::SelectFont; 0 and 8 upward share its default
// one.
uint8_t CharsetClass(int charset) {
  switch (charset) {
    case host::kAnsiCharset:
      return 8;
    case host::kShiftJisCharset:
      return 1;
    case host::kHangulCharset:
      return 4;
    case host::kJohabCharset:
      return 9;
    case host::kGb2312Charset:
      return 2;
    case host::kChineseBig5Charset:
      return 3;
    case host::kGreekCharset:
      return 10;
    case host::kTurkishCharset:
      return 11;
    case host::kVietnameseCharset:
      return 12;
    case host::kHebrewCharset:
      return 5;
    case host::kArabicCharset:
      return 6;
    case host::kBalticCharset:
      return 15;
    case host::kRussianCharset:
      return 14;
    case host::kThaiCharset:
      return 7;
    case host::kEastEuropeCharset:
      return 13;
    default:
      return 0;
  }
}

bool TextLibraryIsNT() { return g_windowsNT; }
void SetTextLibraryIsNT(bool nt) { g_windowsNT = nt; }

TextFontContext::TextFontContext() = default;
TextFontContext::~TextFontContext() = default;

TextFontContext::TextFontContext(const TextFontContext& other) { *this = other; }

// The selected font, script flags and helper objects of the target stay as they are: a placement
// object points back to the context it was made for. A fresh copy therefore needs its own
// SelectFont.
TextFontContext& TextFontContext::operator=(const TextFontContext& other) {
  height = other.height;
  width = other.width;
  escapement = other.escapement;
  orientation = other.orientation;
  weight = other.weight;
  italic = other.italic;
  underline = other.underline;
  strikeOut = other.strikeOut;
  charset = other.charset;
  outPrecision = other.outPrecision;
  clipPrecision = other.clipPrecision;
  quality = other.quality;
  pitchAndFamily = other.pitchAndFamily;
  // Only the pointer is copied, so the string must outlive both contexts.
  face = other.face;
  return *this;
}

std::unique_ptr<host::CTextFont> TextFontContext::CreateFont() const {
  host::TextFontSpec spec;
  spec.height = height;
  spec.weight = weight;
  spec.italic = italic != 0;
  spec.charset = charset;
  spec.face = face ? face : "";
  return host::CTextFont::Create(spec);
}

// The 0 at the end keeps Next from stepping past it.
int TextFontContext::CharLength(const char* p, const char* end) const {
  if (p >= end) return 0;
  if (!doubleByte) return 1;
  return static_cast<int>(host::CharLength(codePage, std::string_view(p, end - p), 0));
}

const char* TextFontContext::Next(const char* p, const char* end) const {
  return p + CharLength(p, end);
}

// A trail byte can have the value of a lead byte, so the text cannot be read backwards; start must
// be a character boundary. With the Shift-JIS bytes 82 A0 41, offset 3 gives 2 and offset 2 gives
// 0.
const char* TextFontContext::Prev(const char* start, const char* p) const {
  if (p <= start) return start;
  if (!doubleByte) return p - 1;
  const char* q = start;
  while (true) {
    const char* n = Next(q, p);
    if (n >= p) return q;
    q = n;
  }
}

}  // namespace Vorngen
