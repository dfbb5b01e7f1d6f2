// Screen text device: fonts by cell height, metrics and widths, drawing into 16- and 32-bit
// pixels, justification and given advances.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/TextDevice.h"

namespace host {
namespace {

// The caller owns the font, and SelectFont gets only the raw pointer, so each test keeps the owner
// alive until its drawing is done.
std::unique_ptr<CTextFont> MakeFont(int height, int weight = 700, int charset = kAnsiCharset) {
  TextFontSpec spec;
  spec.height = height;
  spec.weight = weight;
  spec.charset = charset;
  spec.face = "Arial";
  return CTextFont::Create(spec);
}

// A pixel buffer with guard rows above and below the target's rows.
struct Canvas {
  // Builds tightly packed rows, with no padding between them. The target must be complete before
  // the fill, since Set reads its pitch and depth, and the device is given the target last.
  Canvas(int width, int height, int bits, uint32_t fill = 0) {
    const int bytes = bits / 8;
    // For 60 x 24 pixels of 16 bits a row is 120 bytes, so the buffer holds 120 * (24 + 8) = 3840
    // bytes and the first picture row starts at byte 480.
    memory.assign(static_cast<size_t>(width) * bytes * (height + 2 * kGuardRows), kGuard);
    target.pixels = memory.data() + static_cast<size_t>(width) * bytes * kGuardRows;
    target.width = width;
    target.height = height;
    target.pitchBytes = width * bytes;
    target.bitsPerPixel = bits;
    if (bits == 16) {
      target.redMask = 0xF800, target.greenMask = 0x07E0, target.blueMask = 0x001F;
    } else {
      target.redMask = 0xFF0000, target.greenMask = 0xFF00, target.blueMask = 0xFF;
    }
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) Set(x, y, fill);
    device.Reset(target);
  }
  // Puts the pixel together from its bytes, lowest first: 0x0841 lies in memory as 41 08. A 32-bit
  // pixel is read with its top byte, so an exact match also needs that byte to be equal.
  // Coordinates are not checked and must lie inside the target.
  uint32_t At(int x, int y) const {
    uint32_t v = 0;
    const int bytes = target.bitsPerPixel / 8;
    for (int i = 0; i < bytes; ++i)
      v |= uint32_t{target.pixels[y * target.pitchBytes + x * bytes + i]} << (8 * i);
    return v;
  }
  void Set(int x, int y, uint32_t v) {
    const int bytes = target.bitsPerPixel / 8;
    for (int i = 0; i < bytes; ++i)
      target.pixels[y * target.pitchBytes + x * bytes + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  // Walks inwards from both ends of the buffer at once, so one loop covers the rows above and the
  // rows below the picture.
  bool GuardsIntact() const {
    size_t guardBytes = static_cast<size_t>(target.pitchBytes) * kGuardRows;
    for (size_t i = 0; i < guardBytes; ++i)
      if (memory[i] != kGuard || memory[memory.size() - 1 - i] != kGuard) return false;
    return true;
  }
  int Count(uint32_t value) const {
    int n = 0;
    for (int y = 0; y < target.height; ++y)
      for (int x = 0; x < target.width; ++x) n += At(x, y) == value;
    return n;
  }
  // Leftmost column whose pixels differ from the fill, -1 when none.
  int FirstInkColumn(uint32_t fill, int from = 0) const {
    // Columns are the outer loop, so the first differing pixel found is in the leftmost column,
    // whatever its row. A later start column steps over a glyph already measured.
    for (int x = from; x < target.width; ++x)
      for (int y = 0; y < target.height; ++y)
        if (At(x, y) != fill) return x;
    return -1;
  }

  static constexpr int kGuardRows = 4;
  static constexpr uint8_t kGuard = 0xA5;
  // The target's pixel pointer points into this buffer, so the buffer must not be resized after
  // the constructor, and a copied Canvas would still point at the pixels of the first.
  std::vector<uint8_t> memory;
  TextTarget target;
  CTextDevice device;
};

TEST(TextFont, ArialIsLiberationSansSizedByItsCell) {
  auto font = MakeFont(20);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->Family(), "Liberation Sans");
  const TextMetrics& m = font->Metrics();
  EXPECT_EQ(m.height, 20);
  // A positive height is the whole cell, so ascent and descent share exactly those 20 pixels.
  EXPECT_EQ(m.ascent + m.descent, 20);
  EXPECT_GT(m.ascent, m.descent);
  EXPECT_GT(m.aveCharWidth, 5);
  EXPECT_EQ(m.breakChar, ' ');
  EXPECT_EQ(m.weight, 700);
  EXPECT_EQ(font->CodePage(), 1252);
  EXPECT_FALSE(font->DoubleByte());

  // A negative height is the em: the cell is larger.
  auto em = MakeFont(-20);
  ASSERT_NE(em, nullptr);
  EXPECT_GT(em->Metrics().height, 20);
  // The internal leading is what the cell has beyond the em: a cell of 23 pixels for an em of 20
  // would give 3.
  EXPECT_EQ(em->Metrics().internalLeading, em->Metrics().height - 20);
}

TEST(TextFont, WidthsAddUpToTheAdvanceAndBoldIsWider) {
  auto bold = MakeFont(30, 700);
  auto regular = MakeFont(30, 400);
  ASSERT_TRUE(bold && regular);
  AbcWidth w = bold->Abc('W');
  EXPECT_GT(w.b, 0u);
  EXPECT_GT(w.Advance(), 0);
  AbcWidth space = bold->Abc(' ');
  // A space has no ink, so its whole advance is held in B, with nothing on either side.
  EXPECT_EQ(space.a, 0);
  EXPECT_EQ(space.c, 0);
  EXPECT_GT(space.b, 0u);
  int boldWidth = 0, regularWidth = 0;
  for (char c : std::string("Bonjour")) {
    boldWidth += bold->Abc(static_cast<unsigned char>(c)).Advance();
    regularWidth += regular->Abc(static_cast<unsigned char>(c)).Advance();
  }
  EXPECT_GT(boldWidth, regularWidth);
  // 'j' reaches left of its origin: a negative A.
  EXPECT_LT(regular->Abc('j').a, 1);
}

TEST(TextFont, ShiftJisFontHoldsKanaAndReadsDoubleBytes) {
  auto font = MakeFont(16, 700, kShiftJisCharset);
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(font->DoubleByte());
  EXPECT_EQ(font->CodePage(), 932);
  const unsigned hiraganaA = 0x82A0;  // U+3042 in Shift-JIS
  EXPECT_NE(font->GlyphIndex(hiraganaA), 0u) << font->Family();
  EXPECT_GT(font->Abc(hiraganaA).Advance(), 8);
  int length = 0;
  // The literal is split because a hex escape takes every hex digit that follows: joined, the 'a'
  // would become part of \xA0. The text is four bytes: 82 A0 61 82.
  const char text[] =
      "\x82\xA0"
      "a\x82";
  // A double-byte code has its lead byte in the high half: 82 then A0 gives 0x82A0, and the length
  // tells the caller to step 2 bytes.
  EXPECT_EQ(font->CodeAt(text, 0, 4, length), hiraganaA);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(font->CodeAt(text, 2, 4, length), unsigned{'a'});
  EXPECT_EQ(font->CodeAt(text, 3, 4, length), 0x82u) << "a lead byte at the end is one byte";
  EXPECT_EQ(length, 1);
  // A code whose first byte is no lead byte is the default character's.
  EXPECT_EQ(font->GlyphIndex(0x41A0), font->GlyphIndex('?'));
}

TEST(TextDevice, ExtentAndJustification) {
  auto font = MakeFont(16);
  ASSERT_NE(font, nullptr);
  Canvas canvas(8, 8, 32);
  CTextDevice& dc = canvas.device;
  int cx = 0, cy = 0;
  EXPECT_FALSE(dc.GetTextExtent("a b", 3, cx, cy)) << "no font selected";
  // SelectFont hands back the font selected before, which is null the first time.
  EXPECT_EQ(dc.SelectFont(font.get()), nullptr);
  ASSERT_TRUE(dc.GetTextExtent("a b c", 5, cx, cy));
  EXPECT_EQ(cy, 16);
  int expected = font->Abc('a').Advance() + font->Abc('b').Advance() + font->Abc('c').Advance() +
                 2 * font->Abc(' ').Advance();
  EXPECT_EQ(cx, expected);
  int plain = cx;
  // Five extra pixels over two breaks are 2 each with 1 left over, so the spaces grow by 3 and 2
  // and the extent by the full 5.
  dc.SetTextJustification(5, 2);
  ASSERT_TRUE(dc.GetTextExtent("a b c", 5, cx, cy));
  EXPECT_EQ(cx, plain + 5);
  CharacterPlacement placement;
  ASSERT_TRUE(dc.GetCharacterPlacement("a b c", 5, placement));
  ASSERT_EQ(placement.glyphCount, 5);
  EXPECT_EQ(placement.dx[1], font->Abc(' ').Advance() + 3) << "the first break takes the odd pixel";
  EXPECT_EQ(placement.dx[3], font->Abc(' ').Advance() + 2);
  EXPECT_EQ(placement.order, (std::vector<unsigned>{0, 1, 2, 3, 4}));
  // The justification holds for later calls until it is set again; zeros bring back the plain
  // extent.
  dc.SetTextJustification(0, 0);
  ASSERT_TRUE(dc.GetTextExtent("a b c", 5, cx, cy));
  EXPECT_EQ(cx, plain);
}

TEST(TextDevice, DrawsTextColorOverTransparentOrOpaqueBackgrounds) {
  auto font = MakeFont(20);
  ASSERT_NE(font, nullptr);
  struct Case {
    int bits;
    uint32_t fill;
    uint32_t textPixel;  // the text colour 0x0000FF (red) packed
    uint32_t bkPixel;    // the background colour 0x00FF00 (green) packed
  };
  // Text colours carry red in the low byte while the pixels carry it in the high bits, so 0x0000FF
  // becomes 0xFF0000 or 0xF800. Each fill differs from both packed colours, which lets the counts
  // tell them apart.
  for (const Case& c : {Case{32, 0x123456, 0xFF0000, 0x00FF00}, Case{16, 0x0841, 0xF800, 0x07E0}}) {
    SCOPED_TRACE(c.bits);
    for (int mode : {kTransparent, kOpaque}) {
      // Each mode gets a new canvas, so that pixels of the transparent pass are not counted in the
      // opaque one.
      Canvas canvas(60, 24, c.bits, c.fill);
      CTextDevice& dc = canvas.device;
      dc.SelectFont(font.get());
      dc.SetTextColor(0x0000FF);
      dc.SetBkColor(0x00FF00);
      dc.SetBkMode(mode);
      ASSERT_TRUE(dc.ExtTextOut(2, 2, 0, "HI", 2, nullptr));
      EXPECT_GT(canvas.Count(c.textPixel), 20) << "solid strokes take the exact colour";
      int width = font->Abc('H').Advance() + font->Abc('I').Advance();
      if (mode == kOpaque) {
        // Opaque text covers its whole cell, the advance width by 20 rows, and leaves the rest
        // alone. With a width of 20, for example, 1440 - 400 = 1040 pixels would keep the fill.
        // This holds because the cell, placed at 2,2, fits in the 60 x 24 canvas.
        EXPECT_EQ(canvas.Count(c.fill), 60 * 24 - width * 20);
        EXPECT_GT(canvas.Count(c.bkPixel), 0);
      } else {
        EXPECT_EQ(canvas.Count(c.bkPixel), 0);
        EXPECT_EQ(canvas.At(0, 0), c.fill);
        EXPECT_EQ(canvas.At(59, 23), c.fill);
      }
      EXPECT_TRUE(canvas.GuardsIntact());
    }
  }
}

TEST(TextDevice, ClipsAtEveryEdge) {
  auto font = MakeFont(37);
  ASSERT_NE(font, nullptr);
  // The places cut the 37-pixel cell at the left and top, at the right and bottom, and far to the
  // left; the last starts at row 30, below all 20 rows. Drawing still succeeds when nothing of the
  // text is visible.
  for (auto [x, y] :
       {std::pair{-15, -20}, std::pair{25, 10}, std::pair{-40, 0}, std::pair{0, 30}}) {
    Canvas canvas(30, 20, 16, 0);
    canvas.device.SelectFont(font.get());
    canvas.device.SetBkMode(kOpaque);
    canvas.device.SetTextColor(0xFFFFFF);
    EXPECT_TRUE(canvas.device.ExtTextOut(x, y, 0, "Wg", 2, nullptr));
    EXPECT_TRUE(canvas.GuardsIntact()) << x << "," << y;
  }
  Canvas palette(4, 4, 8);
  palette.device.SelectFont(font.get());
  EXPECT_FALSE(palette.device.ExtTextOut(0, 0, 0, "W", 1, nullptr)) << "8-bit pixels are refused";
}

// Every pixel a text changes lies in the rectangle the device says it drew in, for texts that
// go past each edge; nothing drawn since the reset says so.
TEST(TextDevice, TheDrawnRectangleHoldsEveryPixelTheTextsChanged) {
  auto font = MakeFont(24);
  ASSERT_NE(font, nullptr);
  struct Case {
    int mode;
    std::vector<std::pair<int, int>> at;  // where each text goes
  } cases[] = {
      {kTransparent, {{5, 4}}},
      {kOpaque, {{5, 4}}},
      {kTransparent, {{-12, -9}, {40, 20}}},  // cut at the top left, then at the bottom right
      {kOpaque, {{30, -15}, {-20, 25}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Canvas canvas(60, 36, 16, 0x0841);
    CTextDevice& dc = canvas.device;
    int left = 0, top = 0, right = 0, bottom = 0;
    EXPECT_FALSE(dc.Drawn(left, top, right, bottom)) << "nothing drawn yet";
    dc.SelectFont(font.get());
    dc.SetTextColor(0xFFFFFF);
    dc.SetBkColor(0x00FF00);
    dc.SetBkMode(c.mode);
    // The rectangle has to cover all the texts drawn since the reset together, not just the
    // latest, so it is asked for only after the last one.
    for (auto [x, y] : c.at) ASSERT_TRUE(dc.ExtTextOut(x, y, 0, "Wg", 2, nullptr));
    ASSERT_TRUE(dc.Drawn(left, top, right, bottom));
    int changed = 0;
    for (int y = 0; y < 36; ++y)
      for (int x = 0; x < 60; ++x) {
        if (canvas.At(x, y) == 0x0841) continue;
        ++changed;
        // Left and top are inside the rectangle, right and bottom are one past it.
        EXPECT_TRUE(x >= left && x < right && y >= top && y < bottom) << x << "," << y;
      }
    EXPECT_GT(changed, 0);
    EXPECT_TRUE(left >= 0 && top >= 0 && right <= 60 && bottom <= 36) << "inside the pixels";
    // The same pixels are given again with the text still in them: what is forgotten is the record
    // of drawing, not the picture.
    dc.Reset(canvas.target);
    EXPECT_FALSE(dc.Drawn(left, top, right, bottom)) << "forgotten by the reset";
  }
}

TEST(TextDevice, GivenAdvancesPlaceTheGlyphs) {
  auto font = MakeFont(20);
  ASSERT_NE(font, nullptr);
  const uint32_t fill = 0;
  int firstInk[2] = {};
  for (int spread : {0, 1}) {
    Canvas canvas(80, 24, 32, fill);
    canvas.device.SelectFont(font.get());
    canvas.device.SetBkMode(kTransparent);
    canvas.device.SetTextColor(0xFFFFFF);
    // An advance moves the origin of the next glyph only, so the first stroke begins in the same
    // column with either value.
    const int advances[2] = {spread ? 40 : 0, 0};
    ASSERT_TRUE(canvas.device.ExtTextOut(10, 0, 0, "II", 2, advances));
    firstInk[spread] = canvas.FirstInkColumn(fill);
  }
  // With advance 0 both strokes overlap; with 40 the second starts 40 pixels on.
  EXPECT_EQ(firstInk[0], 10 + font->Abc('I').a);
  EXPECT_EQ(firstInk[1], firstInk[0]);
  Canvas canvas(80, 24, 32, fill);
  canvas.device.SelectFont(font.get());
  canvas.device.SetBkMode(kTransparent);
  canvas.device.SetTextColor(0xFFFFFF);
  const int advances[2] = {40, 0};
  canvas.device.ExtTextOut(10, 0, 0, "II", 2, advances);
  // The ink of the first 'I' is B columns wide, so this is the column just after it. The search
  // goes on from there and must meet the second stroke: were A 2, the first would start at 12 and
  // the second at 52.
  int strokeEnd = firstInk[0] + static_cast<int>(font->Abc('I').b);
  EXPECT_EQ(canvas.FirstInkColumn(fill, strokeEnd + 1), firstInk[0] + 40);

  // Glyph indices draw the same pixels as their characters.
  Canvas byCode(40, 24, 32, fill), byGlyph(40, 24, 32, fill);
  // Neither canvas sets a background mode, so both draw with the one the device starts with. Their
  // equal size and fill let the whole buffers be compared, guard rows included.
  for (Canvas* c : {&byCode, &byGlyph}) {
    c->device.SelectFont(font.get());
    c->device.SetTextColor(0xFFFFFF);
  }
  byCode.device.ExtTextOut(3, 1, 0, "Ag", 2, nullptr);
  const uint32_t glyphs[2] = {font->GlyphIndex('A'), font->GlyphIndex('g')};
  byGlyph.device.ExtTextOutGlyphs(3, 1, 0, glyphs, 2, nullptr);
  EXPECT_EQ(byCode.memory, byGlyph.memory);
}

}  // namespace
}  // namespace host
