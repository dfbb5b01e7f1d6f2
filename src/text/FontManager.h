// The font manager: the game's fonts and the one text manager through which every interface
// text is measured, laid out into lines, drawn from a given line and cut into the rectangles
// of its links.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "image/Color.h"
#include "text/TextManager.h"

namespace Vorngen {

class CDirectDrawSurface;
class CRectList;

struct FontDescription {
  const char* face;
  int height;  // the font's cell height
  int weight;  // 700 bold
  uint8_t italic;
};

// A range of a text and, after ComputeZoneRects, one rectangle it covers.
struct TextZone {
  int value = 0;
  // Input: start of the range inside the text; output: the characters of the range in this
  // rectangle (owned, zero-terminated).
  const char* text = nullptr;
  // Input: characters (a double-byte character counts once); output: bytes of the copy.
  int length = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  std::unique_ptr<char[]> owned;
};

class CFontManager {
 public:
  // Reads the game screen's size, which bounds the natural size of ComputeTextRect.
  using GameSize = std::function<void(int& width, int& height)>;
  explicit CFontManager(GameSize gameSize = {});
  virtual ~CFontManager();
  CFontManager(const CFontManager&) = delete;
  CFontManager& operator=(const CFontManager&) = delete;

  // Makes one font per description (counts 0 to 255). False when the text library cannot start
  // or a font cannot be made (the fonts made so far stay until DeleteFonts).
  bool Create(int count, const FontDescription* descriptions, int charset);
  void DeleteFonts();
  // Null for an index at or above the font count, or for a slot whose font could not be made.
  HFONT GetFont(uint8_t index) const;
  int GetFontCount() const { return m_fontCount; }

  // The operations below refuse (false, 0) a font index without a font, a null text,
  // a null surface (and a null rectangle where they take one). With relock the surface is
  // unlocked around the drawing and locked again for writing.

  // rect: x, y, width, height (-1 for the natural size, bounded by the game screen); receives
  // the rectangle that the laid-out text covers.
  bool ComputeTextRect(int rect[4], CDirectDrawSurface* surface, const char* text, uint8_t font,
                       int justifyH, int justifyV, bool relock);
  // Appends one rectangle per line to lines (value: the byte offset of the line's first
  // character); returns the height of the lines and sets the line count.
  int LayoutLines(int width, CDirectDrawSurface* surface, const char* text, uint8_t font,
                  int justifyH, int justifyV, bool relock, CRectList* lines);
  // Draws from the line list's line FirstLine() when it is not 0 and lies in the list.
  bool DrawText(CDirectDrawSurface* surface, const char* text, uint8_t font, const CColor* color,
                int x, int y, int width, int height, int justifyH, int justifyV, bool relock);
  // Replaces the zones by the rectangles they cover, line by line; false (zones unchanged)
  // when two zones overlap or a zone does not start inside the text.
  bool ComputeZoneRects(int rect[4], CDirectDrawSurface* surface, const char* text,
                        std::vector<TextZone>& zones, uint8_t font, int justifyH, int justifyV,
                        bool relock);
  static void ClearZones(std::vector<TextZone>& zones);

  // Set by the text items before each DrawText: their scroll line and their line list.
  int firstLine = 0;
  CRectList* lineList = nullptr;
  // Lines found by the last LayoutLines (-1 before any).
  int lineCount = -1;

  TextManager& GetTextManager() { return m_textManager; }

 private:
  bool Refused(const CDirectDrawSurface* surface, const char* text, uint8_t font) const;
  void SetText(const char* text);
  // Gets the device context, selects the font and runs the text manager.
  void RunOn(CDirectDrawSurface* surface, uint8_t font, bool relock, bool setBreakMode,
             CRectList* lines, TextZoneList* zones);

  uint8_t m_fontCount = 0;
  std::vector<std::unique_ptr<host::CTextFont>> m_fonts;
  TextManager m_textManager;
  int m_charset = 0;
  GameSize m_gameSize;
};

}  // namespace Vorngen
