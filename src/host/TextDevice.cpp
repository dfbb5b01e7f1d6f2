// Screen text device context: FreeType fonts found through fontconfig, their cached widths and
// glyph bitmaps, and antialiased drawing into 16- and 32-bit pixels.
#include "host/TextDevice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host/ByteReader.h"
#include "host/FontMatch.h"
#include "host/TextEncoding.h"

#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace host {

namespace {

// Measures and draws text given as code-page character codes, using FreeType glyphs. Create
// matches a face and scales it; character codes are then resolved to glyphs in blocks of 256 on
// first use, with measurements and bitmaps cached by glyph index. The device turns a string into
// runs of glyph and advance, which the extent and placement queries read and Draw paints from left
// to right. Text calls need a selected font, which the caller keeps alive because the device holds
// a plain pointer, and Reset drops that selection.
constexpr int kDefaultHeight = 12;
// Bounds the requested height in either sign, so -3000 is refused like 3000.
constexpr int kMaxHeight = 2048;

struct CharsetRow {
  int charset;
  int codePage;
  const char32_t* coverage;  // characters a font of the set must hold
};

// The sample characters go to the font matcher, so that a face lacking the script is not chosen.
// Both Korean sets use the same samples and differ in code page alone.
const CharsetRow kCharsets[] = {
    {kShiftJisCharset, 932, U"\u3042\u30A2\u65E5"},
    {kHangulCharset, 949, U"\uAC00\uD55C"},
    {kJohabCharset, 1361, U"\uAC00\uD55C"},
    {kGb2312Charset, 936, U"\u4E2D\u6C49"},
    {kChineseBig5Charset, 950, U"\u4E2D\u6F22"},
    {kGreekCharset, 1253, U"\u03B1\u03A9"},
    {kTurkishCharset, 1254, U"\u011F\u0131"},
    {kVietnameseCharset, 1258, U"\u01B0\u0111"},
    {kHebrewCharset, 1255, U"\u05D0"},
    {kArabicCharset, 1256, U"\u0627"},
    {kBalticCharset, 1257, U"\u0101\u0173"},
    {kRussianCharset, 1251, U"\u0434\u044F"},
    {kThaiCharset, 874, U"\u0E01"},
    {kEastEuropeCharset, 1250, U"\u0151\u0159"},
};

const CharsetRow* FindCharset(int charset) {
  for (const CharsetRow& row : kCharsets)
    if (row.charset == charset) return &row;
  // Callers take null as code page 1252 with no characters demanded.
  return nullptr;
}

// One colour channel of the target: where its bits are and how many.
struct Channel {
  int shift = 0;
  int bits = 0;
  explicit Channel(uint32_t mask) {
    // Mask 0xF800 gives shift 11 and 5 bits. An empty mask keeps 0 bits, which makes Expand and
    // Pack return 0. The bits of a mask must be adjacent, as only their start and number are kept.
    if (mask) {
      shift = std::countr_zero(mask);
      bits = std::popcount(mask);
    }
  }
  uint32_t Expand(uint32_t pixel) const {
    if (bits == 0) return 0;
    uint32_t v = (pixel >> shift) & ((1u << bits) - 1);
    if (bits >= 8) return v >> (bits - 8);
    // The top bits are repeated at the bottom so that full scale stays full: 5-bit 31 becomes 248
    // | 7 = 255, and 16 becomes 128 | 4 = 132.
    return (v << (8 - bits)) | (v >> (2 * bits - 8 > 0 ? 2 * bits - 8 : 0));
  }
  uint32_t Pack(uint32_t value8) const {
    if (bits == 0) return 0;
    // Low bits are cut off, not rounded: 200 in 5 bits at shift 11 is 25 << 11.
    return (bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits)) << shift;
  }
};

}  // namespace

int CodePageOfCharset(int charset) {
  const CharsetRow* row = FindCharset(charset);
  return row ? row->codePage : 1252;
}

// ---- fonts ----

struct CTextFont::Impl {
  struct Glyph {
    // Set once rendering has been tried, even if it failed.
    bool rendered = false;
    // left runs from the pen to the first column; top is the height of the first row above the
    // baseline.
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    // One byte per pixel, 0 to 255, in rows of exactly width bytes.
    std::vector<uint8_t> coverage;
  };
  struct CodeInfo {
    AbcWidth abc;
    uint32_t glyph = 0;
  };

  ~Impl() {
    if (face) FT_Done_Face(face);
  }

  // Measure and Rendered both load through here, so widths and bitmaps get the same hinting and
  // emboldening. The result sits in the face's single glyph slot and lasts until the next load.
  bool LoadGlyph(uint32_t glyph) {
    if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_LIGHT) != 0) return false;
    if (embolden) FT_GlyphSlot_Embolden(face->glyph);
    return true;
  }

  CodeInfo Measure(uint32_t glyph) {
    CodeInfo info;
    info.glyph = glyph;
    if (!LoadGlyph(glyph)) return info;
    FT_GlyphSlot slot = face->glyph;
    // Advances are in 1/64 pixel, and adding 32 rounds to the nearest: 480 (7.5 pixels) becomes 8.
    int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    FT_BBox box{};
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Get_CBox(&slot->outline, &box);
    // The box is rounded outwards to whole pixels: xMin -20 gives -1 and xMax 450 gives 8.
    int left = static_cast<int>(std::floor(box.xMin / 64.0));
    int right = static_cast<int>(std::ceil(box.xMax / 64.0));
    // A glyph without ink, such as a space, or one that is not an outline has an empty box; its
    // whole advance goes into b.
    if (right <= left) {
      info.abc = {0, static_cast<unsigned>(std::max(advance, 0)), 0};
    } else {
      info.abc.a = left;
      info.abc.b = static_cast<unsigned>(right - left);
      // Makes the three parts add up to the advance. With advance 7, left -1 and right 8 they are
      // -1, 9 and -1; a negative part is ink reaching past the cell.
      info.abc.c = advance - right;
    }
    return info;
  }

  // The Unicode character of a code, or 0 for a code the code page does not have (drawn as the
  // default character).
  char32_t Decode(unsigned code) const {
    char bytes[2];
    size_t count = 0;
    if (code < 256) {
      // A lead byte alone is half a character, so it has no glyph of its own.
      if (doubleByte && IsLeadByte(codePage, static_cast<unsigned char>(code))) return 0;
      bytes[count++] = static_cast<char>(code);
    } else {
      if (!doubleByte || code > 0xFFFF || !IsLeadByte(codePage, code >> 8)) return 0;
      bytes[count++] = static_cast<char>(code >> 8);
      bytes[count++] = static_cast<char>(code & 0xFF);
    }
    size_t length = 0;
    char32_t c = DecodeChar(codePage, std::string_view(bytes, count), 0, length);
    // The decoder must use up every byte given and not answer with the replacement character.
    return length == count && c != 0xFFFD ? c : 0;
  }

  // Resolves the whole block of 256 around the code on first use: 0x8140 fills 0x8100 to 0x81FF.
  // The returned reference stays valid because codes keeps its size once Create has set it.
  const CodeInfo& Info(unsigned code) {
    if (code >= codes.size()) code = defaultCode;
    size_t block = code >> 8;
    if (!blockReady[block]) {
      for (unsigned c = block << 8; c < ((block + 1) << 8); ++c) {
        char32_t u = Decode(c);
        // Codes without a character take the glyph of the default one. A character the face lacks
        // yields glyph 0, the font's missing-glyph shape.
        uint32_t glyph = FT_Get_Char_Index(face, u ? u : defaultCode);
        // Many codes of a block can share a glyph, which is then measured once.
        auto it = byGlyph.find(glyph);
        if (it == byGlyph.end()) it = byGlyph.emplace(glyph, Measure(glyph)).first;
        codes[c] = it->second;
      }
      blockReady[block] = true;
    }
    return codes[code];
  }

  // Fills the bitmap cache on demand. References into an unordered_map survive later insertions,
  // so the result may be held while other glyphs are rendered.
  const Glyph& Rendered(uint32_t glyph) {
    Glyph& g = bitmaps[glyph];
    if (g.rendered) return g;
    // Marked before the work so that a glyph that fails is not tried again; it stays 0 by 0 and
    // paints nothing.
    g.rendered = true;
    if (!LoadGlyph(glyph) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return g;
    g.left = face->glyph->bitmap_left;
    g.top = face->glyph->bitmap_top;
    g.width = static_cast<int>(bitmap.width);
    g.rows = static_cast<int>(bitmap.rows);
    g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
    for (int row = 0; row < g.rows; ++row) {
      // FreeType rows may be padded, so the source steps by pitch while the copy is packed.
      const uint8_t* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
      std::copy(src, src + g.width, g.coverage.begin() + static_cast<ptrdiff_t>(row) * g.width);
    }
    return g;
  }

  FT_Face face = nullptr;
  bool embolden = false;
  int codePage = 1252;
  bool doubleByte = false;
  unsigned defaultCode = '?';
  std::string family;
  TextMetrics metrics;
  std::vector<CodeInfo> codes;  // by character code, filled by blocks of 256
  std::vector<AbcWidth> abcTable;
  std::vector<bool> blockReady;
  // Holds glyphs reached through codes and those ExtTextOutGlyphs is given by index.
  std::unordered_map<uint32_t, CodeInfo> byGlyph;
  std::unordered_map<uint32_t, Glyph> bitmaps;
};

CTextFont::CTextFont(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because unique_ptr can destroy Impl only where that type is complete.
CTextFont::~CTextFont() = default;

std::unique_ptr<CTextFont> CTextFont::Create(const TextFontSpec& spec) {
  const CharsetRow* row = FindCharset(spec.charset);
  FontRequest request;
  request.face = spec.face.c_str();
  // A weight of zero or less asks for the regular 400.
  request.weight = spec.weight > 0 ? spec.weight : 400;
  request.italic = spec.italic;
  request.coverage = row ? row->coverage : nullptr;
  MatchedFont match;
  if (std::abs(spec.height) > kMaxHeight || !MatchFont(request, match)) return nullptr;
  auto impl = std::make_unique<Impl>();
  // Impl owns the face from here on, so the failure returns below close it.
  impl->face = OpenFace(match);
  if (!impl->face) return nullptr;
  impl->embolden = match.embolden;
  impl->family = match.family;
  impl->codePage = row ? row->codePage : 1252;
  impl->doubleByte = IsDoubleByteCodePage(impl->codePage);

  // Sizes as GDI counts them: a positive height is the cell (Windows ascent plus descent), a
  // negative one the em.
  FT_Face face = impl->face;
  CellMetrics cell = WindowsCellMetrics(face);
  int height = spec.height == 0 ? kDefaultHeight : spec.height;
  // With 1000 units per em and a cell of 1250 units, height 15 gives em 12, while height -12 gives
  // em 12 directly and a cell of 15.
  double em = height > 0 ? height * cell.units / cell.Cell() : -height;
  int cellHeight =
      height > 0 ? height : static_cast<int>(std::lround(em * cell.Cell() / cell.units));
  // The size is in 1/64 point, and at 72 dpi a point is a pixel: em 12 is passed as 768. A width
  // of 0 means the same as the height.
  if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0) {
    return nullptr;
  }
  TextMetrics& m = impl->metrics;
  m.height = std::max(cellHeight, 1);
  m.ascent = static_cast<int>(std::lround(m.height * cell.ascent / cell.Cell()));
  // Taken as the remainder, so that rounding cannot make ascent and descent miss the height.
  m.descent = m.height - m.ascent;
  // The part of the cell beyond the em: 15 - 12 = 3 in the example above.
  m.internalLeading = std::max(0, m.height - static_cast<int>(std::lround(em)));
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  if (hhea) m.externalLeading = static_cast<int>(std::lround(hhea->Line_Gap * em / cell.units));
  m.weight = request.weight;
  m.italic = spec.italic;
  m.charset = spec.charset == kDefaultCharset ? kAnsiCharset : spec.charset;
  m.maxCharWidth = static_cast<int>(std::lround(face->max_advance_width * em / cell.units));

  // 256 blocks for a double-byte code page, one otherwise. Info indexes both vectors, so they must
  // be sized before it is first called.
  impl->codes.resize(impl->doubleByte ? 0x10000 : 0x100);
  impl->blockReady.assign(impl->codes.size() >> 8, false);
  // Moving the pointer leaves Impl where it is, so m and face still refer to live objects.
  auto font = std::unique_ptr<CTextFont>(new CTextFont(std::move(impl)));
  Impl& f = *font->m_impl;
  if (os2 && os2->xAvgCharWidth > 0) {
    m.aveCharWidth = static_cast<int>(std::lround(os2->xAvgCharWidth * em / cell.units));
  } else {
    // Without a usable average in the OS/2 table the advance of 'x' stands in, measured at the
    // size set above.
    m.aveCharWidth = f.Info('x').abc.Advance();
  }
  m.aveCharWidth = std::max(m.aveCharWidth, 1);
  return font;
}

const TextMetrics& CTextFont::Metrics() const { return m_impl->metrics; }
int CTextFont::CodePage() const { return m_impl->codePage; }
bool CTextFont::DoubleByte() const { return m_impl->doubleByte; }
const std::string& CTextFont::Family() const { return m_impl->family; }
AbcWidth CTextFont::Abc(unsigned code) { return m_impl->Info(code).abc; }

const std::vector<AbcWidth>& CTextFont::AbcTable() {
  Impl& f = *m_impl;
  // Built whole on the first call, which for a double-byte font resolves all 65536 codes; later
  // calls return the same vector.
  if (f.abcTable.empty()) {
    f.abcTable.resize(f.codes.size());
    for (unsigned code = 0; code < f.codes.size(); ++code) f.abcTable[code] = f.Info(code).abc;
  }
  return f.abcTable;
}
unsigned CTextFont::GlyphIndex(unsigned code) { return m_impl->Info(code).glyph; }

unsigned CTextFont::CodeAt(const char* text, int pos, int end, int& length) const {
  auto lead = static_cast<unsigned char>(text[pos]);
  // A lead byte at the very end has no partner and is returned alone. Under code page 932 the
  // bytes 82 A0 give code 0x82A0 and length 2.
  if (m_impl->doubleByte && pos + 1 < end && IsLeadByte(m_impl->codePage, lead)) {
    length = 2;
    return (unsigned{lead} << 8) | static_cast<unsigned char>(text[pos + 1]);
  }
  length = 1;
  return lead;
}

// ---- the device ----

void CTextDevice::Reset(const TextTarget& target) {
  m_target = target;
  // Starts a new drawn area for the new target.
  m_drawn = false;
  m_font = nullptr;
  m_textColor = 0;
  m_bkColor = 0xFFFFFF;
  m_bkMode = kOpaque;
  m_align = kTextAlignLeftTop;
  m_mapMode = kMapModeText;
  m_justifyExtra = 0;
  m_justifyBreaks = 0;
}

CTextFont* CTextDevice::SelectFont(CTextFont* font) {
  CTextFont* previous = m_font;
  m_font = font;
  // Handed back so that the caller can select it again afterwards.
  return previous;
}

uint32_t CTextDevice::SetTextColor(uint32_t color) {
  // Colours hold red in the low byte, then green and blue, as Draw unpacks them; the top byte is
  // dropped.
  return std::exchange(m_textColor, color & 0xFFFFFF);
}
uint32_t CTextDevice::SetBkColor(uint32_t color) {
  return std::exchange(m_bkColor, color & 0xFFFFFF);
}
int CTextDevice::SetBkMode(int mode) {
  // An unknown mode changes nothing and returns 0.
  return mode == kTransparent || mode == kOpaque ? std::exchange(m_bkMode, mode) : 0;
}
unsigned CTextDevice::SetTextAlign(unsigned align) { return std::exchange(m_align, align); }
int CTextDevice::SetMapMode(int mode) { return std::exchange(m_mapMode, mode); }

void CTextDevice::SetTextJustification(int extra, int breakCount) {
  // Without breaks both values become 0, which keeps TextRuns from dividing by zero.
  m_justifyExtra = breakCount > 0 ? extra : 0;
  m_justifyBreaks = breakCount > 0 ? breakCount : 0;
}

bool CTextDevice::GetTextMetrics(TextMetrics& metrics) const {
  if (!m_font) return false;
  metrics = m_font->Metrics();
  return true;
}

bool CTextDevice::GetCharAbcWidths(unsigned first, unsigned last, AbcWidth* widths) const {
  if (!m_font || !widths || last < first) return false;
  // widths needs room for last - first + 1 entries.
  for (unsigned code = first; code <= last; ++code) widths[code - first] = m_font->Abc(code);
  return true;
}

const std::vector<AbcWidth>* CTextDevice::GetAbcTable() const {
  return m_font ? &m_font->AbcTable() : nullptr;
}

void CTextDevice::TextRuns(const char* text, int length, const int* advances) const {
  // m_runs is scratch space shared by the queries and the drawing calls: each refills it and uses
  // it before returning. Callers have already checked m_font and length.
  m_runs.clear();
  unsigned char breakChar = m_font->Metrics().breakChar;
  int breaks = 0;
  int size = 0;
  for (int pos = 0; pos < length; pos += size) {
    unsigned code = m_font->CodeAt(text, pos, length, size);
    int advance = 0;
    if (advances) {
      // Given advances are per byte, so a two-byte character takes the sum of its two entries.
      for (int i = 0; i < size; ++i) advance += advances[pos + i];
    } else {
      advance = m_font->Abc(code).Advance();
      // An extra of 7 over 3 breaks widens them by 3, 2 and 2 pixels. Advances supplied by the
      // caller are not justified.
      if (m_justifyBreaks && code == breakChar) {
        // The first extra % count break characters take one pixel more.
        advance +=
            m_justifyExtra / m_justifyBreaks + (breaks < m_justifyExtra % m_justifyBreaks ? 1 : 0);
        ++breaks;
      }
    }
    m_runs.push_back({m_font->GlyphIndex(code), advance});
  }
}

bool CTextDevice::GetTextExtent(const char* text, int length, int& cx, int& cy) const {
  cx = cy = 0;
  if (!m_font || (!text && length > 0) || length < 0) return false;
  TextRuns(text, length, nullptr);
  for (const Run& run : m_runs) cx += run.advance;
  cy = m_font->Metrics().height;
  return true;
}

uint32_t CTextDevice::GetFontLanguageInfo() const {
  return m_font && m_font->DoubleByte() ? kGcpDbcs : 0;
}

bool CTextDevice::GetCharacterPlacement(const char* text, int length,
                                        CharacterPlacement& result) const {
  result = CharacterPlacement();
  if (!m_font || (!text && length > 0) || length < 0) return false;
  TextRuns(text, length, nullptr);
  for (const Run& run : m_runs) {
    // Has to come before the glyph is appended, since the size then equals this glyph's index;
    // glyphs stay in text order.
    result.order.push_back(static_cast<unsigned>(result.glyphs.size()));
    result.dx.push_back(run.advance);
    result.glyphs.push_back(run.glyph);
  }
  // Smaller than length when the text holds two-byte characters.
  result.glyphCount = static_cast<int>(result.glyphs.size());
  return true;
}

bool CTextDevice::ExtTextOut(int x, int y, unsigned options, const char* text, int length,
                             const int* advances) {
  if (!m_font || (!text && length > 0) || length < 0) return false;
  TextRuns(text, length, advances);
  return Draw(x, y, options);
}

bool CTextDevice::ExtTextOutGlyphs(int x, int y, unsigned options, const uint32_t* glyphs,
                                   int count, const int* advances) {
  if (!m_font || (!glyphs && count > 0) || count < 0) return false;
  m_runs.clear();
  // Widths of glyphs by index: the font measures glyphs only through character codes.
  CTextFont::Impl& font = m_font->Internals();
  for (int i = 0; i < count; ++i) {
    int advance = 0;
    if (advances) {
      // One advance per glyph here, not per byte as in ExtTextOut.
      advance = advances[i];
    } else {
      auto it = font.byGlyph.find(glyphs[i]);
      if (it == font.byGlyph.end())
        it = font.byGlyph.emplace(glyphs[i], font.Measure(glyphs[i])).first;
      advance = it->second.abc.Advance();
    }
    m_runs.push_back({glyphs[i], advance});
  }
  return Draw(x, y, options);
}

bool CTextDevice::Drawn(int& left, int& top, int& right, int& bottom) const {
  // With nothing drawn since Reset the outputs are left as they were.
  if (!m_drawn) return false;
  left = m_drawnLeft;
  top = m_drawnTop;
  right = m_drawnRight;
  bottom = m_drawnBottom;
  return true;
}

void CTextDevice::NoteDrawn(int left, int top, int right, int bottom) {
  // Areas clipped away entirely arrive with crossed edges and would otherwise distort the union.
  // Right and bottom are exclusive.
  if (left >= right || top >= bottom) return;
  if (!m_drawn) {
    m_drawnLeft = left, m_drawnTop = top, m_drawnRight = right, m_drawnBottom = bottom;
    m_drawn = true;
    return;
  }
  m_drawnLeft = std::min(m_drawnLeft, left);
  m_drawnTop = std::min(m_drawnTop, top);
  m_drawnRight = std::max(m_drawnRight, right);
  m_drawnBottom = std::max(m_drawnBottom, bottom);
}

bool CTextDevice::Draw(int x, int y, unsigned options) {
  const TextTarget& t = m_target;
  if (!t.pixels || (t.bitsPerPixel != 16 && t.bitsPerPixel != 32)) return false;
  const int bytes = t.bitsPerPixel / 8;
  const Channel red(t.redMask), green(t.greenMask), blue(t.blueMask);
  // Bits outside the three channels, such as the unused byte of a 32-bit pixel, are kept by every
  // write below.
  const uint32_t colorMask = t.redMask | t.greenMask | t.blueMask;
  auto read = [&](const uint8_t* p) -> uint32_t {
    return bytes == 2 ? uint32_t{Le16(p)} : Le32(p);
  };
  auto write = [&](uint8_t* p, uint32_t v) {
    // Pixels are stored low byte first, the order in which read takes them back.
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  };
  auto pack = [&](uint32_t colorRef) {
    return red.Pack(colorRef & 0xFF) | green.Pack((colorRef >> 8) & 0xFF) |
           blue.Pack((colorRef >> 16) & 0xFF);
  };
  const TextMetrics& metrics = m_font->Metrics();

  // The background is filled for the whole run before any glyph, so that a glyph reaching into its
  // neighbour's cell is not erased.
  if (m_bkMode == kOpaque || (options & kEtoOpaque)) {
    int total = 0;
    for (const Run& run : m_runs) total += run.advance;
    const uint32_t fill = pack(m_bkColor);
    // Clipped to the target; a run wholly outside leaves x0 >= x1 or y0 >= y1 and the loops do
    // nothing.
    int x0 = std::max(x, 0), x1 = std::min(x + total, t.width);
    int y0 = std::max(y, 0), y1 = std::min(y + metrics.height, t.height);
    NoteDrawn(x0, y0, x1, y1);
    for (int row = y0; row < y1; ++row) {
      uint8_t* p = t.pixels + static_cast<ptrdiff_t>(row) * t.pitchBytes + x0 * bytes;
      for (int col = x0; col < x1; ++col, p += bytes) write(p, (read(p) & ~colorMask) | fill);
    }
  }

  const uint32_t tr = m_textColor & 0xFF, tg = (m_textColor >> 8) & 0xFF,
                 tb = (m_textColor >> 16) & 0xFF;
  const uint32_t solid = red.Pack(tr) | green.Pack(tg) | blue.Pack(tb);  // full coverage
  CTextFont::Impl& font = m_font->Internals();
  int pen = x;
  // y is the top of the cell. With y 100, ascent 12 and a glyph top of 9, the bitmap starts at row
  // 103.
  const int baseline = y + metrics.ascent;
  for (const Run& run : m_runs) {
    const CTextFont::Impl::Glyph& g = font.Rendered(run.glyph);
    const int gx = pen + g.left, gy = baseline - g.top;
    // Clipping is in the bitmap's own columns: at gx -3 drawing starts at column 3, and at gx 636
    // in a 640-wide target it stops before column 4.
    const int c0 = std::max(0, -gx), c1 = std::min(g.width, t.width - gx);
    const int r0 = std::max(0, -gy), r1 = std::min(g.rows, t.height - gy);
    NoteDrawn(gx + c0, gy + r0, gx + c1, gy + r1);
    for (int r = r0; r < r1; ++r) {
      const uint8_t* cov = g.coverage.data() + static_cast<ptrdiff_t>(r) * g.width;
      uint8_t* p = t.pixels + static_cast<ptrdiff_t>(gy + r) * t.pitchBytes;
      for (int c = c0; c < c1; ++c) {
        uint32_t a = cov[c];
        if (a == 0) continue;
        uint8_t* q = p + static_cast<ptrdiff_t>(gx + c) * bytes;
        uint32_t d = read(q);
        // Full coverage needs no blending; the mix would give the text colour as well.
        if (a == 255) {
          write(q, (d & ~colorMask) | solid);
          continue;
        }
        auto mix = [a](uint32_t dst, uint32_t src) {
          // Adding 127 rounds to the nearest: dst 200, src 0 and a 100 give 31127 / 255 = 122,
          // where plain division gives 121.
          return (dst * (255 - a) + src * a + 127) / 255;
        };
        // Blending happens in 8 bits per channel, whatever the depth of the target, and is packed
        // back afterwards.
        uint32_t v = red.Pack(mix(red.Expand(d), tr)) | green.Pack(mix(green.Expand(d), tg)) |
                     blue.Pack(mix(blue.Expand(d), tb));
        write(q, (d & ~colorMask) | v);
      }
    }
    // The pen moves on even if the glyph was clipped or has no bitmap.
    pen += run.advance;
  }
  return true;
}

}  // namespace host
