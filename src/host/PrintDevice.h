// Printer device context: a document of pages drawn with cairo into a PDF at the printer's
// device geometry, text through fontconfig and FreeType, then handed to the spooler.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/PrintSpooler.h"

namespace host {

struct PrintRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// Text layout flags (the values of the Windows DrawText flags of the same names).
constexpr uint32_t DT_CENTER = 0x1;
constexpr uint32_t DT_VCENTER = 0x4;
constexpr uint32_t DT_WORDBREAK = 0x10;
constexpr uint32_t DT_SINGLELINE = 0x20;
constexpr uint32_t DT_NOCLIP = 0x100;
constexpr uint32_t DT_CALCRECT = 0x400;

// Page size of the printer, in millimetres (portrait).
constexpr double kPaperWidthMm = 210.0;
constexpr double kPaperHeightMm = 297.0;

// Device resolution in dots per inch for a driver quality code (-4 high ... -1 lowest).
int ResolutionForQuality(int quality);

// A font resolved through fontconfig, sized by its cell height (ascent plus descent) in device
// units. Independent of any device; glyph advances are cached.
class CPrintFont {
 public:
  // Null when no font file can be found or loaded. Weight on the 100..900 scale.
  static std::unique_ptr<CPrintFont> Create(const char* face, int height, int weight);
  ~CPrintFont();
  CPrintFont(const CPrintFont&) = delete;
  CPrintFont& operator=(const CPrintFont&) = delete;

  const std::string& Family() const;  // the family fontconfig chose
  const std::string& File() const;
  int Height() const;
  double Ascent() const;
  // Advance of one character in device units (tabs as blanks; line breaks 0).
  double Advance(char32_t character);

  struct Impl;
  Impl& Internals() { return *m_impl; }

 private:
  explicit CPrintFont(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// One line of laid-out text: bytes [begin, end) of the text and its width.
struct PrintTextLine {
  size_t begin = 0;
  size_t end = 0;
  double width = 0;
};

// Cuts text into lines for a width under the flags: line breaks end lines unless
// DT_SINGLELINE; DT_WORDBREAK wraps at blanks and tabs (dropped at the end of a line) and breaks
// a word wider than the whole line between two characters.
void LayoutText(CPrintFont& font, int codePage, std::string_view text, int width, uint32_t flags,
                std::vector<PrintTextLine>& lines);

// Pixels a picture is drawn from: 3 (B,G,R) or 4 (B,G,R,x) bytes per pixel, rows pitchBytes
// apart from the top row (negative pitch: rows go upward in memory).
struct PrintBitmap {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitchBytes = 0;
  int bytesPerPixel = 3;
};

// What became of a finished document.
struct PrintDelivery {
  enum class Kind { Nothing, Submitted, Saved, Failed };
  Kind kind = Kind::Nothing;
  int pages = 0;
  std::string printer;   // the queue it went to, or that refused it
  bool refused = false;  // the printer did not take it (then it is Saved, or Failed)
  std::string path;      // Saved: the PDF file kept in the output folder
  std::string message;   // what lp said, or why the document was lost
};

class CPrintDevice {
 public:
  // printer empty: documents are saved in the spooler's output folder.
  CPrintDevice(CPrintSpooler& spooler, std::string printer, const PrintSettings& settings);
  ~CPrintDevice();
  CPrintDevice(const CPrintDevice&) = delete;
  CPrintDevice& operator=(const CPrintDevice&) = delete;

  // Printable page in device units, and the resolution they are counted in.
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Resolution() const { return m_resolution; }
  const std::string& Printer() const { return m_printer; }
  const PrintSettings& Settings() const { return m_settings; }

  // Code page of the texts given to DrawText (1252 unless set).
  void SetCodePage(int codePage) { m_codePage = codePage; }
  int CodePage() const { return m_codePage; }

  // Returns the font selected before (null at first); the device does not own fonts.
  CPrintFont* SelectFont(CPrintFont* font);
  CPrintFont* SelectedFont() const { return m_font; }

  // Lays text out in rect with the selected font, in black, on a transparent background; with
  // DT_CALCRECT nothing is drawn and rect's right and bottom become the extent of the text.
  // Returns the height of the text (0 without a font). Clipped to rect unless DT_NOCLIP.
  int DrawText(std::string_view text, PrintRect& rect, uint32_t flags);

  // Colours are 0xRRGGBB. FrameRect draws a one-unit border inside the rectangle.
  void FillRect(const PrintRect& rect, uint32_t color);
  void FrameRect(const PrintRect& rect, uint32_t color);
  // Scales the whole bitmap into the rectangle.
  bool StretchBitmap(const PrintBitmap& bitmap, const PrintRect& destination);

  // Document: drawing calls between StartPage and EndPage reach the page.
  bool StartDoc(const std::string& name);
  bool StartPage();
  bool EndPage();
  // Finishes the PDF and delivers it: submitted to the printer, or saved in the output folder
  // (also when the printer refuses it). A document without pages is dropped.
  PrintDelivery EndDoc();
  bool InDocument() const;
  int PageCount() const { return m_pages; }

 private:
  struct Doc;
  void DropDocument();

  CPrintSpooler& m_spooler;
  std::string m_printer;
  PrintSettings m_settings;
  int m_resolution = 300;
  int m_width = 0;
  int m_height = 0;
  int m_codePage = 1252;
  CPrintFont* m_font = nullptr;
  std::unique_ptr<Doc> m_doc;
  int m_pages = 0;
  bool m_inPage = false;
};

}  // namespace host
