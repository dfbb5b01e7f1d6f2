// The text manager: splits a text into paragraphs, breaks them into lines that fit a rectangle,
// justifies the lines and draws them on a device context, or only lays them out and reports
// the rectangles of its lines and of given ranges of the text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/DDraw.h"
#include "text/TextFontContext.h"

namespace Vorngen {

class CRectList;
class TextZoneList;

constexpr int kTextLibraryVersion = 25801;

enum TextJustifyH {
  kJustifyLeft = 0,
  kJustifyRight = 1,
  kJustifyCentre = 2,
  kJustifyFull = 3,
  kJustifyNatural = 4
};
enum TextJustifyV {
  kJustifyTop = 0,
  kJustifyBottom = 1,
  kJustifyMiddle = 2,
  kJustifyDistributed = 3
};

enum TextError {
  kTextErrorNoText = -7425,
  kTextErrorFragment = -7430,
  kTextErrorRange = -7440,
  kTextErrorMeasure = -7450,
};

struct TextParagraph {
  const char* start = nullptr;  // first character in the caller's text
  std::string bytes;            // the paragraph without its break, then the end character
};

class TextManager {
 public:
  TextManager();
  ~TextManager();
  TextManager(const TextManager&) = delete;
  TextManager& operator=(const TextManager&) = delete;

  // Warns (a message box) when the header version differs; false when the operating system
  // version cannot be read.
  bool CheckVersion(int headerVersion);
  bool Run(HDC dc, CRectList* lines, TextZoneList* zones);
  // "VornText Manager Error %4d\t" and the text of the current error code.
  std::string GetErrorText() const;
  int NextTabStop(int x) const;
  // Selects the font into the device and chooses its script behaviour; returns the previous
  // font of the device.
  HFONT SelectFont(HDC dc, HFONT font);

  const char* banner = nullptr;
  int errorCode = 0;
  int errorDetail = 0;
  TextFontContext fontContext;
  int left = 0, top = 0, right = 0, bottom = 0;
  int leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
  std::vector<int> tabStops;
  int defaultTabWidth = 40;
  int textLength = 0;
  const char* text = "";
  uint32_t textColor = 0xFFFFFF;  // 0x00BBGGRR
  uint32_t backgroundColor = 0;
  bool transparent = true;
  int lineSpacing = 100;  // percent
  int lineGap = 0;        // pixels
  int justifyH = kJustifyLeft;
  int justifyV = kJustifyTop;
  bool justifyLastLine = false;
  // Paragraphs of the last run: the first ParagraphCount() entries (the others are kept for
  // their storage).
  std::vector<TextParagraph> paragraphs;
  size_t ParagraphCount() const { return m_paragraphCount; }
  bool saveDeviceState = true;
  bool splitLongWords = false;
  bool wholeLinesOnly = false;
  bool insideRectangleOnly = false;
  bool drawing = true;
  HDC dc = nullptr;

 private:
  struct Fragment;
  struct Line;
  struct SavedState {
    unsigned align = 0;
    int mapMode = 0;
    uint32_t textColor = 0;
    uint32_t backgroundColor = 0;
    int backgroundMode = 0;
    HFONT font = nullptr;
  };

  bool Fail(int code, int detail);
  Line& NewLine();
  bool IsLineBreak(const char* p, const char* end) const;
  bool SplitParagraphs();
  bool MeasureRange(const char* from, const char* to, int x, int& endX, int& height);
  bool BreakParagraph(const TextParagraph& paragraph);
  bool AddFragment(size_t index, int x, const char* from, const char* to, const char* source,
                   bool lastOfParagraph);
  void JustifyHorizontally();
  void JustifyVertically();
  bool DrawLines(CRectList* lineList, TextZoneList* zones);
  void CollectZones(const Line& line, size_t index, const Fragment& fragment, int x, int y,
                    TextZoneList& zones);
  int CountChars(const char* from, const char* to) const;

  SavedState m_saved;
  // Lines of the current run: the first m_lineCount entries; storage is kept between runs.
  std::vector<Line> m_lines;
  size_t m_lineCount = 0;
  size_t m_paragraphCount = 0;
  std::string m_scratch;
  std::vector<const char*> m_zoneEnds;  // per zone, the byte after its last character
};

}  // namespace Vorngen
