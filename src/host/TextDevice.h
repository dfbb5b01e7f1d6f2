// Screen text device context: fonts by cell height and weight (fontconfig and FreeType), their
// metrics, ABC widths and extents, and antialiased drawing with given advances into 16- and
// 32-bit pixels, in a text colour over a transparent or opaque background. Glyphs and widths
// are cached per font.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

// Character sets (the GDI values).
constexpr int kAnsiCharset = 0;
constexpr int kDefaultCharset = 1;
constexpr int kShiftJisCharset = 128;
constexpr int kHangulCharset = 129;
constexpr int kJohabCharset = 130;
constexpr int kGb2312Charset = 134;
constexpr int kChineseBig5Charset = 136;
constexpr int kGreekCharset = 161;
constexpr int kTurkishCharset = 162;
constexpr int kVietnameseCharset = 163;
constexpr int kHebrewCharset = 177;
constexpr int kArabicCharset = 178;
constexpr int kBalticCharset = 186;
constexpr int kRussianCharset = 204;
constexpr int kThaiCharset = 222;
constexpr int kEastEuropeCharset = 238;

// The Windows code page of a character set's texts (1252 for ANSI, default and unknown sets).
int CodePageOfCharset(int charset);

// Background modes, text alignment, mapping mode and drawing options (the GDI values).
constexpr int kTransparent = 1;
constexpr int kOpaque = 2;
constexpr unsigned kTextAlignLeftTop = 0;
constexpr int kMapModeText = 1;
constexpr unsigned kEtoOpaque = 0x2;
constexpr unsigned kEtoGlyphIndex = 0x10;
constexpr unsigned kEtoRtlReading = 0x80;
// Language information of a font: double-byte texts.
constexpr uint32_t kGcpDbcs = 0x1;

// What a font is made from: the fields of a GDI font description that matter here.
struct TextFontSpec {
  int height = 12;  // > 0: the cell height (ascent plus descent); < 0: the em height; 0: 12
  int weight = 400;
  bool italic = false;
  int charset = kDefaultCharset;
  std::string face = "Arial";
};

struct TextMetrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  int weight = 0;
  unsigned char breakChar = ' ';
  unsigned char defaultChar = '?';
  bool italic = false;
  int charset = kAnsiCharset;
};

struct AbcWidth {
  int a = 0;
  unsigned b = 0;
  int c = 0;
  int Advance() const { return a + static_cast<int>(b) + c; }
};

// One font at one size. Character codes are a byte, or lead * 256 + trail for a double-byte
// character of the font's code page.
class CTextFont {
 public:
  // Null when no font file can be found or loaded.
  static std::unique_ptr<CTextFont> Create(const TextFontSpec& spec);
  ~CTextFont();
  CTextFont(const CTextFont&) = delete;
  CTextFont& operator=(const CTextFont&) = delete;

  const TextMetrics& Metrics() const;
  int CodePage() const;
  bool DoubleByte() const;
  const std::string& Family() const;  // the family fontconfig chose

  AbcWidth Abc(unsigned code);
  // The widths of every code (256, or 65536 for a double-byte code page), made once per font.
  const std::vector<AbcWidth>& AbcTable();
  unsigned GlyphIndex(unsigned code);
  // Code of the character at text[pos] (bytes [pos, end)), with its byte length.
  unsigned CodeAt(const char* text, int pos, int end, int& length) const;

  struct Impl;
  Impl& Internals() { return *m_impl; }

 private:
  explicit CTextFont(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// Pixels the device draws into: 16 or 32 bits per pixel, channels given by their masks.
struct TextTarget {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitchBytes = 0;
  int bitsPerPixel = 0;
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;
};

// Per-character results of GetCharacterPlacement; indices count characters (a double-byte
// character is one).
struct CharacterPlacement {
  std::vector<unsigned> order;   // display position of each input character
  std::vector<int> dx;           // advance at each display position
  std::vector<uint32_t> glyphs;  // glyph index at each display position
  int glyphCount = 0;
};

class CTextDevice {
 public:
  CTextDevice() = default;
  CTextDevice(const CTextDevice&) = delete;
  CTextDevice& operator=(const CTextDevice&) = delete;

  // A fresh context on the pixels: no font, black text, white opaque background, left-top
  // alignment, text mapping, no justification.
  void Reset(const TextTarget& target);
  const TextTarget& Target() const { return m_target; }

  // Returns the font selected before; the device does not own fonts.
  CTextFont* SelectFont(CTextFont* font);
  CTextFont* SelectedFont() const { return m_font; }
  // Colours are 0x00BBGGRR; each setter returns the previous value.
  uint32_t SetTextColor(uint32_t color);
  uint32_t GetTextColor() const { return m_textColor; }
  uint32_t SetBkColor(uint32_t color);
  uint32_t GetBkColor() const { return m_bkColor; }
  int SetBkMode(int mode);
  int GetBkMode() const { return m_bkMode; }
  unsigned SetTextAlign(unsigned align);
  unsigned GetTextAlign() const { return m_align; }
  int SetMapMode(int mode);
  int GetMapMode() const { return m_mapMode; }
  // Spreads extra pixels over the next texts' break characters (GetTextExtent, ExtTextOut
  // without advances).
  void SetTextJustification(int extra, int breakCount);

  // Each of these fails (false, 0) without a selected font.
  bool GetTextMetrics(TextMetrics& metrics) const;
  bool GetCharAbcWidths(unsigned first, unsigned last, AbcWidth* widths) const;
  // The selected font's whole table (see CTextFont::AbcTable); null without a font.
  const std::vector<AbcWidth>* GetAbcTable() const;
  bool GetTextExtent(const char* text, int length, int& cx, int& cy) const;
  uint32_t GetFontLanguageInfo() const;
  bool GetCharacterPlacement(const char* text, int length, CharacterPlacement& result) const;

  // Draws text at (x, y), the top left of its cell; advances: one per byte (a double-byte
  // character advances by the sum of its two), or null for the font's own.
  bool ExtTextOut(int x, int y, unsigned options, const char* text, int length,
                  const int* advances);
  // The same with glyph indices; advances one per glyph, or null.
  bool ExtTextOutGlyphs(int x, int y, unsigned options, const uint32_t* glyphs, int count,
                        const int* advances);
  // The rectangle (right and bottom excluded) holding every pixel drawn since the Reset;
  // false while none was.
  bool Drawn(int& left, int& top, int& right, int& bottom) const;

 private:
  struct Run {
    uint32_t glyph;
    int advance;
  };
  // The runs of a text: glyphs and advances (given, or the font's with the justification).
  void TextRuns(const char* text, int length, const int* advances) const;
  bool Draw(int x, int y, unsigned options);
  void NoteDrawn(int left, int top, int right, int bottom);

  TextTarget m_target;
  CTextFont* m_font = nullptr;
  uint32_t m_textColor = 0;
  uint32_t m_bkColor = 0xFFFFFF;
  int m_bkMode = kOpaque;
  unsigned m_align = kTextAlignLeftTop;
  int m_mapMode = kMapModeText;
  int m_justifyExtra = 0;
  int m_justifyBreaks = 0;
  mutable std::vector<Run> m_runs;
  int m_drawnLeft = 0, m_drawnTop = 0, m_drawnRight = 0, m_drawnBottom = 0;
  bool m_drawn = false;
};

}  // namespace host
