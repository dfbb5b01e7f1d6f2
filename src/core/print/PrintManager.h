// Print manager: documentary cards, whole chapters, the whole database and screenshots, laid
// out in the printer's device units on a fresh printer device for each job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/PrintDevice.h"
#include "host/PrintSpooler.h"

namespace Vorngen {

class CDataBase;
class CImage;

// What print jobs take from the rest of the engine; the engine core provides it.
class CPrintServices {
 public:
  virtual ~CPrintServices() = default;
  virtual CDataBase* GetDataBase() = 0;
  // The text of a string id, or null.
  virtual const char* GetString(int id) = 0;
  // The whole content of a data file (through the file manager); false when it cannot be read.
  virtual bool ReadFile(const char* name, std::vector<uint8_t>& bytes) = 0;
  // What the game window shows, or null without a window.
  virtual CImage* GetWindowImage() = 0;
  // Code page of the current language's texts.
  virtual int GetCodePage() = 0;
};

// A decoded picture: height rows of width x 3 bytes (blue, green, red), top row first.
struct CPrintPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// Turns 24-bit B,G,R pixels (rows width x 3 bytes apart) to grey in place:
// grey = trunc(0.299 red + 0.587 green + 0.114 blue). False only for null pixels.
bool ConvertRowsToGrey(uint8_t* pixels, uint32_t width, uint32_t rows);

class CPrintManager {
 public:
  // Pages a card's body text may fill; the rest is left out (and logged).
  static constexpr int kMaxBodyPages = 10;
  // FitText's rest when nothing is left.
  static constexpr size_t kNoRest = std::string_view::npos;

  CPrintManager() = default;
  virtual ~CPrintManager();
  CPrintManager(const CPrintManager&) = delete;
  CPrintManager& operator=(const CPrintManager&) = delete;

  // Borrowed; without services the jobs that need the engine fail with a log.
  void SetServices(CPrintServices* services) { m_services = services; }
  // Where documents go: the default queue, or the output folder without one.
  host::CPrintSpooler& Spooler() { return m_spooler; }

  bool Create();
  // Opens a device on the default printer (or on the output folder when there is none).
  bool CreatePrinter();
  bool ReleasePrinter();

  // The jobs. Any text may be null.
  bool PrintCard(const char* heading1, const char* heading2, const char* title, const char* body,
                 const char* pictureText, const char* caption, const char* pictureFile);
  bool PrintChapter(int chapter, bool withPictures);
  bool PrintDatabase(bool withPictures);
  bool PrintScreenshot();
  // A card of the database by handle. Mode 0: headings, title and text; mode 1: the picture
  // with its texts; any other mode: everything.
  bool PrintCardByHandle(int card, int mode);

  // Inside an open document.
  bool PrintCardPages(const char* heading1, const char* heading2, const char* title,
                      const char* body, const char* pictureText, const char* caption,
                      const char* pictureFile);
  bool PrintChapterCards(int chapter, bool withPictures);
  // Reads and decodes a JPEG picture through the services; greyscale turns it grey.
  bool LoadPicture(const char* file, CPrintPicture& picture, bool greyscale);

  // Removes the link markup "@<number>[<label>]" and keeps the labels; other square brackets
  // go, their contents stay. A link number of 16 digits or more leaves the text as it was and
  // gives false.
  static bool StripLinks(std::string& text, int codePage = 1252);
  // The longest start of text that fits the area with the font, cut after a whole word when it
  // can be (inside a word only when its first word alone does not fit). length: bytes that fit;
  // rest: where the next piece starts (blanks skipped), or kNoRest. True when all of it fits,
  // or when not even one character does (length 0).
  static bool FitText(std::string_view text, host::CPrintDevice& dc, const host::PrintRect& area,
                      host::CPrintFont* font, size_t& length, size_t& rest);

  // Driver quality: -4 high, -3 medium, -2 low, -1 lowest.
  void SetPrintQuality(int quality) { m_printQuality = quality; }
  int GetPrintQuality() const { return m_printQuality; }
  // The scripts' numbers: 0 high, 1 medium, 2 low, other lowest.
  static int QualityFromScript(int value);
  static int QualityToScript(int quality);
  void SetGreyscale(bool greyscale) { m_greyscale = greyscale; }
  bool GetGreyscale() const { return m_greyscale; }
  bool IsLandscape() const { return m_landscape; }
  bool IsMonochrome() const { return m_monochrome; }

  // The device of the last job, or null.
  host::CPrintDevice* PrinterDC() { return m_printerDC.get(); }

 private:
  bool StartDocument(const char* name);
  // Ends the document and logs where it went; false when it was lost.
  bool FinishDocument();
  int CodePage() const;
  const char* Text(int id) const;

  CPrintServices* m_services = nullptr;
  host::CPrintSpooler m_spooler;
  std::unique_ptr<host::CPrintDevice> m_printerDC;
  int m_printQuality = -3;
  bool m_landscape = false;
  bool m_monochrome = false;
  bool m_greyscale = false;
};

}  // namespace Vorngen
