// The text manager's font context: the font description, the selected font and its script
// properties, the special characters, and the word-break and glyph-placement objects chosen
// for the font's script.
#pragma once

#include <cstdint>
#include <memory>

#include "display/DDraw.h"
#include "host/TextDevice.h"

namespace Vorngen {

using HFONT = host::CTextFont*;

class TextWordBreak;
class TextGlyphPlacement;

// Character-set class of a font's character set: 1 Japanese, 2 simplified Chinese, 3
// traditional Chinese, 4 Korean, 5 Hebrew, 6 Arabic, 7 Thai, 8 ANSI, 9 to 15 others, 0 unknown.
uint8_t CharsetClass(int charset);

// True once the version check has read the operating system (one value for the library).
bool TextLibraryIsNT();
void SetTextLibraryIsNT(bool nt);

class TextFontContext {
 public:
  TextFontContext();
  ~TextFontContext();
  // Copies the description fields only.
  TextFontContext(const TextFontContext& other);
  TextFontContext& operator=(const TextFontContext& other);

  // A font made from the description; null when none can be made.
  std::unique_ptr<host::CTextFont> CreateFont() const;

  // Characters of the selected font's code page inside [.., end): a double-byte character
  // counts as one; a lead byte at the end is one byte.
  int CharLength(const char* p, const char* end) const;
  const char* Next(const char* p, const char* end) const;
  // The character before p, walking from start; start itself when p is at start.
  const char* Prev(const char* start, const char* p) const;
  bool IsBreak(char c) const { return c == breakChar; }
  int CodePage() const { return codePage; }

  // The GDI font description, in the order of the font creation arguments.
  int height = 12;
  int width = 9;
  int escapement = 0;
  int orientation = 0;
  int weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charset = host::kDefaultCharset;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 4;
  uint8_t pitchAndFamily = 2;
  const char* face = "Arial";

  char breakChar = ' ';
  char tabChar = '\t';
  char endChar = 0;
  int lineBreakMode = 1;  // 0 carriage return, 1 line feed, 2 carriage return + line feed
  uint8_t charsetClass = 0;
  int lineHeight = 0;
  std::unique_ptr<TextWordBreak> wordBreak;
  int scriptMode = 0;  // 0 by the class; 2 to 8 force class 1 to 7; others the default
  bool rightToLeft = false;
  bool noSpace = false;
  bool doubleByte = false;
  HFONT font = nullptr;
  int aveCharWidth = 0;
  std::unique_ptr<TextGlyphPlacement> placement;
  int codePage = 1252;  // of the selected font's character set
};

}  // namespace Vorngen
