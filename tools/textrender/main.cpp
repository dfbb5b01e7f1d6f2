// textrender: lays a text out with one of the game's fonts (or each of the ten in turn) and
// draws it, as the interface screens do, into a PNG picture; prints the line rectangles.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "display/DirectDrawSurface.h"
#include "display/DirectX.h"
#include "host/Display.h"
#include "host/MemoryDisplay.h"
#include "host/Png.h"
#include "host/TextDevice.h"
#include "host/TextEncoding.h"
#include "image/ImageCopy.h"
#include "image/MipImage.h"
#include "text/FontManager.h"
#include "text/GameFonts.h"
#include "text/RectList.h"

using namespace Vorngen;

// Fontconfig keeps its caches to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Turns one text into a PNG picture in two passes over the chosen fonts. Run checks the options,
// brings the text to the code page of the character set, and sets up an in-memory display and the
// fonts. The first pass lays the text out per font, prints the line rectangles and records where
// each block starts; the second draws into a surface whose height came from the first. Both passes
// must use the same width, justification and font range, or the blocks would not fit the tops
// recorded for them. The constant bounds the line width and the picture height.
constexpr int kMaxSide = 4096;

const char kUsage[] =
    "usage: textrender [options] OUT.png (TEXT | --file FILE)\n"
    "  --font N        game font 0..9 (default 0)\n"
    "  --all           the text in each of the ten fonts, one under the other\n"
    "  --width PIXELS  line width (default 400)\n"
    "  --charset N     character set of the fonts and the text (0; 128 Shift-JIS,\n"
    "                  204 Cyrillic, 238 Central European)\n"
    "  --justify H     0 left, 1 right, 2 centre, 3 justified, 4 natural (default)\n"
    "  --colour HEX    text colour 0xAARRGGBB (default 0xFFFFFFFF)\n"
    "  --bits 16|32    surface depth (default 32)\n"
    "  --file FILE     the text's bytes from a file ('\\r\\n' ends a paragraph)\n"
    "TEXT is UTF-8 (as a terminal types it), converted to the code page of the\n"
    "character set; \\n in it stands for a paragraph break. FILE holds the bytes as\n"
    "the game's data does, in that code page.\n";

// "\n" in a command-line text becomes a paragraph break.
std::string Unescape(const std::string& text) {
  // Only a backslash directly followed by n is replaced; a backslash before another character, or
  // at the very end, is copied as it stands. The four characters a, backslash, n, b become a, CR,
  // LF, b.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += "\r\n";
      // Steps over the n; the loop's own increment steps over the backslash.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Walks the registered drivers and selects the first one named "display". A false result means
// that none has that name and the selection was left alone.
bool SelectDisplayDriver() {
  for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it) {
    if (it->name == "display") {
      CDirectDraw::Driver(*it);
      return true;
    }
  }
  return false;
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("textrender", kUsage);
  if (!args.Parse(argc, argv,
                  {{"--font", tools::OptionSpec::kValue},
                   {"--all"},
                   {"--width", tools::OptionSpec::kValue},
                   {"--charset", tools::OptionSpec::kValue},
                   {"--justify", tools::OptionSpec::kValue},
                   {"--colour", tools::OptionSpec::kValue},
                   {"--bits", tools::OptionSpec::kValue},
                   {"--file", tools::OptionSpec::kValue}}))
    return args.Status();
  int font = 0, width = 400, charset = 0, justify = kJustifyNatural, bits = 32;
  if (!args.Number("--font", 0, kGameFontCount - 1, font) ||
      !args.Number("--width", 1, kMaxSide, width) || !args.Number("--charset", 0, 255, charset) ||
      !args.Number("--justify", 0, 4, justify) || !args.Number("--bits", 16, 32, bits))
    return 2;
  // The range check above lets 17 to 31 through as well, so the two real depths are tested here.
  if (bits != 16 && bits != 32) return args.Bad("--bits takes 16 or 32");
  uint32_t color = 0xFFFFFFFF;
  if (const std::string* text = args.Value("--colour")) {
    long c = 0;
    std::string digits = *text;
    if (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0) digits.erase(0, 2);
    // Eight hex digits fill the 32 bits of a colour exactly, so longer input is refused before
    // parsing. The c < 0 test turns down a value given with a minus sign. With the prefix removed,
    // 0x80FF0000 parses as alpha 80, red FF, green and blue 0.
    if (digits.empty() || digits.size() > 8 || !tools::ParseWholeNumber(digits, c, 16) || c < 0)
      return args.Bad("--colour takes a colour 0xAARRGGBB, not '" + *text + "'");
    color = static_cast<uint32_t>(c);
  }
  const bool all = args.Has("--all");
  const std::string file = args.Value("--file") ? *args.Value("--file") : std::string();
  const std::vector<std::string>& o = args.Operands();
  const bool haveText = o.size() == 2;
  // The equality holds when both sources of text are given or neither is. Two operands with --file
  // compare true with true, and one operand without it compares false with false; both are
  // refused. An empty --file value counts as no file.
  if (o.empty() || o.size() > 2 || haveText == !file.empty())
    return args.Bad(o.empty() ? "no OUT.png given" : "give one TEXT, or --file FILE");
  const std::string out = o[0];
  if (!tools::HasExtension(out, ".png"))
    return args.Bad(out + ": textrender writes PNG pictures (.png)");
  std::string text = haveText ? o[1] : std::string();
  if (haveText) {
    const int codePage = host::CodePageOfCharset(charset);
    if (!host::Utf8ToCodePage(codePage, text, text)) {
      std::fprintf(stderr,
                   "textrender: TEXT is not UTF-8 or holds a character that code page %d lacks\n",
                   codePage);
      return 1;
    }
    text = Unescape(text);
  }
  if (!file.empty()) {
    if (!tools::ReadInputFile("textrender", file, text)) return 1;
    // Layout and drawing take the text as a C string, which ends at the first zero byte; cutting
    // here makes the string's length agree with what they see.
    if (text.find('\0') != std::string::npos) text.resize(text.find('\0'));
  }

  host::SetDisplay(std::make_unique<host::CMemoryDisplay>());
  if (!SelectDisplayDriver()) {
    std::fprintf(stderr, "textrender: no display driver\n");
    return 1;
  }
  // The callback reports the screen size to the font manager, here the largest picture side in
  // both directions.
  CFontManager fonts([](int& w, int& h) { w = h = kMaxSide; });
  if (!fonts.Create(kGameFontCount, kGameFonts, charset)) {
    std::fprintf(stderr, "textrender: the fonts cannot be made (is fonts-liberation installed?)\n");
    return 1;
  }
  // One range serves both modes: --font 3 gives 3 to 3, --all gives 0 to 9 and leaves the --font
  // value unused.
  const int firstFont = all ? 0 : font, lastFont = all ? kGameFontCount - 1 : font;
  int status = 0;
  {
    // Each font's block: its lines as laid out from the block's top, two pixels of room below.
    std::vector<int> tops;
    // During the first pass this is also the top of the next block.
    int pictureHeight = 0;
    // The final surface cannot exist until the heights are known, so layout gets a one-pixel
    // surface to work with.
    CDirectDrawSurface probe(1, 1, CPixelFormat(kFormatX8R8G8B8), 2);
    for (int f = firstFont; f <= lastFont; ++f) {
      const uint8_t index = static_cast<uint8_t>(f);
      CRectList lines;
      const int height =
          fonts.LayoutLines(width, &probe, text.c_str(), index, justify, 0, false, &lines);
      tops.push_back(pictureHeight);
      std::printf("font %d (%s, %d) lines %d height %d\n", f,
                  fonts.GetFont(index)->Family().c_str(), kGameFonts[f].height, fonts.lineCount,
                  height);
      for (unsigned i = 0; i < lines.GetCount(); ++i) {
        RECT r;
        int offset = 0;
        lines.GetRect(i, &r);
        lines.GetValue(i, &offset);
        // Rectangles count from the top of their block; adding pictureHeight, which has not yet
        // moved past this block, gives the position in the picture.
        std::printf("line %u: %d,%d %dx%d at byte %d\n", i, r.left, pictureHeight + r.top,
                    r.right - r.left, r.bottom - r.top, offset);
      }
      // Heights of 20 and 30 give tops 0 and 22 and a picture 54 high. The cap keeps the surface
      // within kMaxSide, so once it is reached further blocks start at the bottom edge and have no
      // height. A negative height counts as 0.
      pictureHeight = std::min(pictureHeight + std::max(height, 0) + 2, kMaxSide);
    }
    pictureHeight = std::max(pictureHeight, 1);
    CDirectDrawSurface surface(width, pictureHeight,
                               CPixelFormat(bits == 16 ? kFormatR5G6B5 : kFormatX8R8G8B8), 2);
    Clear(surface, CColor(0xFF000000));
    const CColor textColor(color);
    for (int f = firstFont; f <= lastFont; ++f) {
      const int top = tops[f - firstFont];
      // A block ends where the next begins, and the last one at the bottom of the picture, so tops
      // is never read past its end.
      const int next = f < lastFont ? tops[f - firstFont + 1] : pictureHeight;
      fonts.DrawText(&surface, text.c_str(), static_cast<uint8_t>(f), &textColor, 0, top, width,
                     next - top, justify, 0, false);
    }
    // The picture as 32-bit pixels, whatever the surface's depth.
    CMipImage picture(width, pictureHeight, CPixelFormat(kFormatX8R8G8B8));
    // Without pixel memory the copy is skipped and the case ends in the same message as a failed
    // write.
    bool written = picture.pixels != nullptr;
    if (written) {
      CopyImage(picture, surface);
      picture.Lock(0);
      // The pixels are read between Lock and Unlock, and the row stride is passed along because a
      // row may take more bytes than its visible pixels.
      written = host::WritePng(out, reinterpret_cast<const uint32_t*>(picture.pixels), width,
                               pictureHeight, static_cast<int>(picture.RowStride()));
      picture.Unlock();
      picture.Destroy();
    }
    if (!written) {
      std::fprintf(stderr, "textrender: cannot write %s\n", out.c_str());
      // Recorded instead of returned, so that the cleanup below still runs.
      status = 1;
    }
  }
  // The block above has closed, so the surfaces and the picture are already destroyed when the
  // fonts and the DirectX objects they were used with are released.
  fonts.DeleteFonts();
  ReleaseDirectXObjects();
  return status;
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("textrender", argc, argv, Run); }
