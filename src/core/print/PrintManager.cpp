// Print manager jobs: the printer device of each job, cards, chapters, the whole database,
// screenshots, and where each document went.
#include "core/print/PrintManager.h"

#include "core/DataBase.h"
#include "image/ImageCopy.h"
#include "image/MipImage.h"
#include "platform/DebugLog.h"

namespace Vorngen {

// Runs the print jobs: each one makes a fresh printer device, draws its pages into a single
// document, ends it and logs where it went. StartDocument and FinishDocument enclose the card,
// chapter and database jobs, whose pages come from PrintCardPages; the screenshot job places its
// own picture. The device stays in m_printerDC after a job until the next one replaces it or
// ReleasePrinter drops it.
CPrintManager::~CPrintManager() { ReleasePrinter(); }

bool CPrintManager::Create() {
  ReleasePrinter();
  return true;
}

bool CPrintManager::ReleasePrinter() {
  m_printerDC.reset();
  return true;
}

// An empty printer name stands for the output folder, which must be ready before the device is
// made. Quality and code page are handed over here, so a later change counts from the next device
// on. After a failure there is no device, since the old one is dropped first.
bool CPrintManager::CreatePrinter() {
  ReleasePrinter();
  std::string printer = m_spooler.DefaultPrinter();
  if (printer.empty()) {
    // Documents then go to the output folder.
    LogMessage("CPrintManager \\ CreatePrinter : Aucune imprimante par défaut !\n");
    if (!m_spooler.PrepareOutputFolder()) {
      LogMessage(
          "CPrintManager \\ CreatePrinter : Impossible d'ouvrir l'imprimante par défaut !\n");
      return false;
    }
  }
  host::PrintSettings settings;
  settings.quality = m_printQuality;
  settings.landscape = m_landscape;
  settings.monochrome = m_monochrome;
  m_printerDC = std::make_unique<host::CPrintDevice>(m_spooler, printer, settings);
  m_printerDC->SetCodePage(CodePage());
  return true;
}

// Falls back to the Windows Western European code page without services.
int CPrintManager::CodePage() const { return m_services ? m_services->GetCodePage() : 1252; }

// A null result is passed on to PrintCardPages, where it switches off the part that needs the
// text.
const char* CPrintManager::Text(int id) const {
  return m_services ? m_services->GetString(id) : nullptr;
}

bool CPrintManager::StartDocument(const char* name) {
  if (!CreatePrinter()) return false;
  if (!m_printerDC->StartDoc(name)) {
    LogMessage("CPrintManager \\ StartDoc : Impossible de créer le document %s !\n", name);
    return false;
  }
  return true;
}

// Needs the device of a successful StartDocument. An empty document counts as success here, so the
// callers combine this result with that of their own drawing.
bool CPrintManager::FinishDocument() {
  host::PrintDelivery d = m_printerDC->EndDoc();
  switch (d.kind) {
    case host::PrintDelivery::Kind::Nothing:
      LogMessage("CPrintManager : Document vide, rien n'est imprimé.\n");
      return true;
    case host::PrintDelivery::Kind::Submitted:
      LogMessage("CPrintManager : Document de %d page(s) envoyé à l'imprimante %s (%s).\n", d.pages,
                 d.printer.c_str(), d.message.c_str());
      return true;
    case host::PrintDelivery::Kind::Saved:
      // A refused document has still been saved to a file, so both facts are logged and the job
      // succeeds.
      if (d.refused) {
        LogMessage("CPrintManager : L'imprimante %s refuse le document (%s) !\n", d.printer.c_str(),
                   d.message.c_str());
      }
      LogMessage("CPrintManager : Document de %d page(s) enregistré dans %s\n", d.pages,
                 d.path.c_str());
      return true;
    case host::PrintDelivery::Kind::Failed:
      break;
  }
  LogMessage("CPrintManager : Impossible d'écrire le document (%s) !\n", d.message.c_str());
  return false;
}

bool CPrintManager::PrintCard(const char* heading1, const char* heading2, const char* title,
                              const char* body, const char* pictureText, const char* caption,
                              const char* pictureFile) {
  if (!StartDocument("PrintCard")) return false;
  bool result = PrintCardPages(heading1, heading2, title, body, pictureText, caption, pictureFile);
  // FinishDocument stands first because && would skip it after a failed layout, and the open
  // document has to be ended either way.
  return FinishDocument() && result;
}

bool CPrintManager::PrintChapter(int chapter, bool withPictures) {
  if (!StartDocument("PrintChapter")) return false;
  bool result = PrintChapterCards(chapter, withPictures);
  return FinishDocument() && result;
}

bool CPrintManager::PrintDatabase(bool withPictures) {
  if (!StartDocument("PrintDatabase")) return false;
  CDataBase* db = m_services ? m_services->GetDataBase() : nullptr;
  if (db) {
    // A copy: printing reads the database only, but the list is walked by value anyway.
    std::vector<CDataBase::ChapterRef> order = db->ChapterOrder();
    for (const CDataBase::ChapterRef& chapter : order) {
      // The result is dropped so that one failing chapter does not stop the rest; the job reports
      // only whether the document was delivered.
      PrintChapterCards(static_cast<int>(chapter->first), withPictures);
    }
  }
  return FinishDocument();
}

bool CPrintManager::PrintChapterCards(int chapter, bool withPictures) {
  if (!m_printerDC) return false;
  CDataBase* db = m_services ? m_services->GetDataBase() : nullptr;
  if (!db) return false;
  CDataBase::Chapter* record = db->GetChapterByHandle(chapter);
  if (!record) return false;
  // Held through all the cards, and several other texts are in use at once below, so the strings
  // from GetString must stay valid side by side.
  const char* chapterTitle = Text(record->title);
  for (const auto& [handle, sub] : record->subChapters) {
    // Starts anew for each subchapter, so its first card carries both the chapter title and the
    // subchapter title.
    bool first = true;
    for (const CDataBase::CardRef& card : sub.cards) {
      const CDataBaseCard& c = card->second;
      // Null picture arguments leave only the text part. A card that cannot be printed is skipped
      // and the loop goes on.
      PrintCardPages(first ? chapterTitle : nullptr, first ? Text(sub.title) : nullptr,
                     Text(c.title), Text(c.text), withPictures ? Text(c.pictureText) : nullptr,
                     withPictures ? Text(c.pictureCaption) : nullptr,
                     withPictures ? c.pictureFile.c_str() : nullptr);
      // Cleared even if that card printed nothing; the next one then has no headings.
      first = false;
    }
  }
  return true;
}

bool CPrintManager::PrintCardByHandle(int card, int mode) {
  CDataBase* db = m_services ? m_services->GetDataBase() : nullptr;
  if (!db) return false;
  const CDataBaseCard* c = db->GetCardByHandle(card);
  if (!c) return false;
  // Each flag excludes one mode: 0 gives texts only, 1 pictures only, and 2 or -1 both.
  const bool texts = mode != 1;
  const bool pictures = mode != 0;
  // Copied: the names come from the database's own lookups, which may share a buffer.
  std::string chapter;
  std::string subChapter;
  const char* chapterName = nullptr;
  const char* subChapterName = nullptr;
  if (texts) {
    if ((chapterName = db->GetChapterName(c->chapter))) chapter = chapterName;
    if ((subChapterName = db->GetSubChapterName(c->chapter, c->subChapter))) {
      subChapter = subChapterName;
    }
  }
  std::string file = c->pictureFile;
  // The looked-up pointers only tell here whether a name was found; the text itself comes from the
  // copies.
  return PrintCard(chapterName ? chapter.c_str() : nullptr,
                   subChapterName ? subChapter.c_str() : nullptr, texts ? Text(c->title) : nullptr,
                   texts ? Text(c->text) : nullptr, pictures ? Text(c->pictureText) : nullptr,
                   pictures ? Text(c->pictureCaption) : nullptr, pictures ? file.c_str() : nullptr);
}

// Makes the device and starts the document in separate steps, unlike the other jobs, so that a
// missing window or a failed capture returns before a document is open.
bool CPrintManager::PrintScreenshot() {
  if (!CreatePrinter()) return false;
  CImage* window = m_services ? m_services->GetWindowImage() : nullptr;
  if (!window || window->width == 0 || window->height == 0) return false;
  const uint32_t cw = window->width;
  const uint32_t ch = window->height;
  // The capture: packed rows of cw x 3 bytes, top row first.
  CMipImage capture;
  if (!capture.Create(cw, ch, CPixelFormat(kFormatR8G8B8))) return false;
  CopyImage(capture, *window);
  // The pixels are used until StretchBitmap has read them, so the lock lasts to the end of the
  // function. Being declared after the capture, it is released before the image is destroyed.
  CImageLockScope lock;
  lock.Add(capture, CImage::kLockReadWrite);
  if (m_greyscale) ConvertRowsToGrey(capture.pixels, cw, ch);

  const uint64_t W = static_cast<uint64_t>(m_printerDC->Width());
  const uint64_t H = static_cast<uint64_t>(m_printerDC->Height());
  // Fits the capture to the full height, then to the full width if that is too wide; 64 bits keep
  // the products from overflowing. A 1600 x 1200 window on a 2000 x 3000 page first gives a width
  // of 4000, so it becomes 2000 x 1500 with left 0 and top 750.
  uint64_t w = H * cw / ch;
  uint64_t h = H;
  if (w > W) {
    w = W;
    h = W * ch / cw;
  }
  const int left = static_cast<int>((W - w) / 2);
  const int top = static_cast<int>((H - h) / 2);
  const host::PrintRect rect{left, top, left + static_cast<int>(w), top + static_cast<int>(h)};

  bool result = false;
  if (m_printerDC->StartDoc("Screenshot")) {
    m_printerDC->StartPage();
    host::PrintBitmap bitmap;
    bitmap.pixels = capture.pixels;
    bitmap.width = static_cast<int>(cw);
    bitmap.height = static_cast<int>(ch);
    bitmap.pitchBytes = static_cast<int>(capture.RowStride());
    bitmap.bytesPerPixel = 3;
    // A bitmap that fails to draw makes the job fail, but the page and the document are still
    // ended.
    if (m_printerDC->StretchBitmap(bitmap, rect)) {
      m_printerDC->FrameRect(rect, 0x000000);
      result = true;
    }
    m_printerDC->EndPage();
    result = FinishDocument() && result;
  } else {
    LogMessage("CPrintManager \\ StartDoc : Impossible de créer le document %s !\n", "Screenshot");
  }
  return result;
}

// Maps 0 to 3 onto -4 to -1. Other values share the last case, so 7 becomes -1 and reads back as
// 3.
int CPrintManager::QualityFromScript(int value) {
  switch (value) {
    case 0:
      return -4;
    case 1:
      return -3;
    case 2:
      return -2;
    default:
      return -1;
  }
}

// Undoes QualityFromScript for 0 to 3. Any quality outside -3 to -1 reads as 0: -4, but also a
// value such as 600 set directly.
int CPrintManager::QualityToScript(int quality) {
  switch (quality) {
    case -3:
      return 1;
    case -2:
      return 2;
    case -1:
      return 3;
    default:
      return 0;
  }
}

}  // namespace Vorngen
