// Printer device context: a document of pages drawn with cairo into a PDF at the printer's
// device geometry, text through fontconfig and FreeType, then handed to the spooler.
#include "host/PrintDevice.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "host/FontMatch.h"
#include "host/Jpeg.h"
#include "host/TextEncoding.h"

namespace host {
namespace {

// Pages are drawn in printer dots into a PDF working file, which is submitted or kept once
// finished. LayoutText cuts text into byte ranges using the advances CPrintFont caches, and
// DrawText places glyphs from the same cache, so measured and printed text agree. The order is
// StartDoc, StartPage, drawing, EndPage, EndDoc; m_doc and m_inPage record the stage, and drawing
// outside a page leaves no mark. A document dropped by a new StartDoc or by the destructor takes
// its working file with it.
const cairo_user_data_key_t kFaceKey = {};

// Cairo calls this when the last reference to the font face goes, which can be later than the end
// of the CPrintFont that made it.
void ReleaseFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

bool IsBlank(char32_t c) { return c == ' ' || c == '\t'; }
bool IsLineBreak(char32_t c) { return c == '\r' || c == '\n'; }

// An empty TMPDIR counts as unset.
std::string TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return (tmp && tmp[0]) ? tmp : "/tmp";
}

// A rename cannot cross file systems, so a failed one falls back to copying over the target. Once
// the copy exists the move counts as done, even if the source cannot be removed.
bool MoveFile(const std::string& from, const std::string& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (!error) return true;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return false;
  std::filesystem::remove(from, error);
  return true;
}

}  // namespace

// -1 and every code not listed give 75.
int ResolutionForQuality(int quality) {
  switch (quality) {
    case -4:
      return 600;
    case -3:
      return 300;
    case -2:
      return 150;
    default:
      return 75;
  }
}

// ---- fonts ----

struct CPrintFont::Impl {
  // What layout and drawing need for one character: the glyph number in the face and the pen
  // movement in device units.
  struct Glyph {
    unsigned long index = 0;
    double advance = 0;
    bool drawn = false;  // false: line breaks, which take no room and show nothing
  };

  ~Impl() {
    if (scaled) cairo_scaled_font_destroy(scaled);
    if (face) cairo_font_face_destroy(face);
  }

  // Looks a character up once and caches the answer, including a failed lookup, which stays
  // undrawn with no advance. The returned reference outlives later insertions, because an
  // unordered_map does not move its elements when it grows.
  const Glyph& GlyphFor(char32_t c) {
    auto it = glyphs.find(c);
    if (it != glyphs.end()) return it->second;
    Glyph g;
    if (!IsLineBreak(c)) {
      std::string utf8;
      // A tab takes the glyph and advance of one blank; there are no tab stops.
      AppendUtf8(c == '\t' ? U' ' : c, utf8);
      cairo_glyph_t* list = nullptr;
      int count = 0;
      if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8.data(), static_cast<int>(utf8.size()),
                                           &list, &count, nullptr, nullptr,
                                           nullptr) == CAIRO_STATUS_SUCCESS &&
          count > 0) {
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(scaled, list, 1, &extents);
        g.index = list[0].index;
        g.advance = extents.x_advance;
        g.drawn = true;
      }
      cairo_glyph_free(list);
    }
    return glyphs.emplace(c, g).first->second;
  }

  std::string family;
  std::string file;
  int height = 0;
  // Distance from the top of the cell down to the baseline, in device units.
  double ascent = 0;
  // Scale given to cairo, which sizes fonts by the em square and not by the cell height.
  double emSize = 0;
  cairo_font_face_t* face = nullptr;
  cairo_scaled_font_t* scaled = nullptr;
  std::unordered_map<char32_t, Glyph> glyphs;
};

CPrintFont::CPrintFont(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
CPrintFont::~CPrintFont() = default;

// Matches and opens the font file, derives the em size from the wanted cell height, then builds
// the cairo objects. After impl exists, an early return frees whatever it already holds through
// ~Impl.
std::unique_ptr<CPrintFont> CPrintFont::Create(const char* face, int height, int weight) {
  if (!face || height <= 0) return nullptr;
  FontRequest request;
  request.face = face;
  request.weight = weight;
  MatchedFont match;
  if (!MatchFont(request, match)) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->file = match.file;
  impl->family = match.family;
  FT_Face ftFace = OpenFace(match);
  if (!ftFace) return nullptr;
  // The cell height is the Windows ascent plus descent, as the engine's text code counts it.
  CellMetrics cell = WindowsCellMetrics(ftFace);
  impl->height = height;
  // With 2048 units to the em and a cell of 2560 units, a height of 100 gives an em size of 80; an
  // ascent of 2048 units then also becomes 80.
  impl->emSize = height * cell.units / cell.Cell();
  impl->ascent = height * cell.ascent / cell.Cell();

  impl->face = cairo_ft_font_face_create_for_ft_face(ftFace, FT_LOAD_NO_HINTING);
  // Ties the FreeType face to the lifetime of the cairo face, since cairo does not own a face
  // passed to it. If the tie fails, ReleaseFace will not run, so both are released by hand, the
  // cairo face first, and the pointer is cleared to keep ~Impl from destroying it again.
  if (cairo_font_face_set_user_data(impl->face, &kFaceKey, ftFace, ReleaseFace) !=
      CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(impl->face);
    impl->face = nullptr;
    FT_Done_Face(ftFace);
    return nullptr;
  }
  cairo_matrix_t fontMatrix;
  cairo_matrix_t identity;
  cairo_matrix_init_scale(&fontMatrix, impl->emSize, impl->emSize);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  // Without hinting or metric rounding, advances stay fractional and scale exactly with the size.
  // DrawText sets the same options.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  impl->scaled = cairo_scaled_font_create(impl->face, &fontMatrix, &identity, options);
  cairo_font_options_destroy(options);
  if (cairo_scaled_font_status(impl->scaled) != CAIRO_STATUS_SUCCESS) return nullptr;
  return std::unique_ptr<CPrintFont>(new CPrintFont(std::move(impl)));
}

const std::string& CPrintFont::Family() const { return m_impl->family; }
const std::string& CPrintFont::File() const { return m_impl->file; }
int CPrintFont::Height() const { return m_impl->height; }
double CPrintFont::Ascent() const { return m_impl->ascent; }
double CPrintFont::Advance(char32_t character) { return m_impl->GlyphFor(character).advance; }

// ---- layout ----

namespace {

// Greedy wrapping of one paragraph [begin, end) (no line breaks inside).
void WrapParagraph(CPrintFont& font, int codePage, std::string_view text, size_t begin, size_t end,
                   double width, std::vector<PrintTextLine>& lines) {
  // Cut at end so that decoding a character cannot read into the next paragraph; offsets still
  // count from the start of text.
  std::string_view paragraph = text.substr(0, end);
  size_t lineStart = begin;
  // Each pass produces one line. With advances of 10 and a width of 50, "ab cde f" overflows at
  // "e" (60), so the line goes back to the break after "ab" (bytes 0 to 2, width 20), and the next
  // pass starts at byte 3 and fits "cde f" exactly.
  while (true) {
    double w = 0;
    double contentWidth = 0;
    size_t contentEnd = lineStart;
    bool content = false;
    bool previousBlank = false;
    bool hasBreak = false;
    size_t breakAt = 0;
    double breakWidth = 0;
    size_t next = end;
    bool overflow = false;
    size_t length = 0;
    for (size_t p = lineStart; p < end; p += length) {
      char32_t c = DecodeChar(codePage, paragraph, p, length);
      double advance = font.Advance(c);
      if (IsBlank(c)) {
        // Only the first blank after a word is a break point, so a run of blanks is dropped whole.
        // Blanks at the start of a line are no break point, which keeps a break from yielding an
        // empty line.
        if (content && !previousBlank) {
          hasBreak = true;
          breakAt = p;
          breakWidth = contentWidth;
        }
        previousBlank = true;
        w += advance;
        continue;
      }
      // The first visible character is accepted however narrow the line, so every pass moves
      // forward and the loop ends. The small tolerance absorbs rounding in the summed advances.
      if (content && w + advance > width + 1e-6) {
        overflow = true;
        next = p;
        break;
      }
      previousBlank = false;
      w += advance;
      contentWidth = w;
      contentEnd = p + length;
      content = true;
    }
    if (!overflow) {
      // Trailing blanks are outside contentEnd and its width. An empty or all-blank paragraph
      // still gives one line, of width 0.
      lines.push_back({lineStart, contentEnd, contentWidth});
      return;
    }
    if (hasBreak) {
      lines.push_back({lineStart, breakAt, breakWidth});
      next = breakAt;
      while (next < end && (text[next] == ' ' || text[next] == '\t')) ++next;
      if (next >= end) return;
    } else {
      // A word wider than the line: it goes on between two of its characters.
      lines.push_back({lineStart, next, contentWidth});
    }
    lineStart = next;
  }
}

}  // namespace

// Splits the text at line breaks and wraps or measures each paragraph. DT_SINGLELINE overrides
// DT_WORDBREAK. Without wrapping, trailing blanks stay in the line and count in its width.
void LayoutText(CPrintFont& font, int codePage, std::string_view text, int width, uint32_t flags,
                std::vector<PrintTextLine>& lines) {
  lines.clear();
  if (text.empty()) return;
  bool single = (flags & DT_SINGLELINE) != 0;
  bool wrap = (flags & DT_WORDBREAK) != 0 && !single;
  size_t pos = 0;
  while (true) {
    size_t paragraphEnd = single ? text.size() : text.find_first_of("\r\n", pos);
    if (paragraphEnd == std::string_view::npos) paragraphEnd = text.size();
    if (wrap) {
      WrapParagraph(font, codePage, text, pos, paragraphEnd, width, lines);
    } else {
      double w = 0;
      size_t length = 0;
      for (size_t p = pos; p < paragraphEnd; p += length) {
        w += font.Advance(DecodeChar(codePage, text.substr(0, paragraphEnd), p, length));
      }
      lines.push_back({pos, paragraphEnd, w});
    }
    if (paragraphEnd >= text.size()) return;
    size_t next = paragraphEnd + 1;
    // A CR LF pair is one break: "a\r\n\r\nb" gives three lines, the middle one empty.
    if (text[paragraphEnd] == '\r' && next < text.size() && text[next] == '\n') ++next;
    if (next >= text.size()) return;  // a final line break opens no line
    pos = next;
  }
}

// ---- the device ----

struct CPrintDevice::Doc {
  ~Doc() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::string name;
  std::string file;       // being written
  std::string finalPath;  // without a printer: where the file goes when finished
};

// Paper size becomes whole dots: at 300 dpi, 210 x 297 mm is 2480 x 3508. Landscape swaps the two.
CPrintDevice::CPrintDevice(CPrintSpooler& spooler, std::string printer,
                           const PrintSettings& settings)
    : m_spooler(spooler), m_printer(std::move(printer)), m_settings(settings) {
  m_resolution = ResolutionForQuality(settings.quality);
  m_width = static_cast<int>(std::lround(kPaperWidthMm / 25.4 * m_resolution));
  m_height = static_cast<int>(std::lround(kPaperHeightMm / 25.4 * m_resolution));
  if (settings.landscape) std::swap(m_width, m_height);
}

CPrintDevice::~CPrintDevice() { DropDocument(); }

CPrintFont* CPrintDevice::SelectFont(CPrintFont* font) {
  CPrintFont* previous = m_font;
  m_font = font;
  return previous;
}

bool CPrintDevice::InDocument() const { return m_doc != nullptr; }

// Layout runs before any check for a page, so text can be measured with no document open. The
// returned height is the number of lines times the cell height, even if clipping hides some of
// them.
int CPrintDevice::DrawText(std::string_view text, PrintRect& rect, uint32_t flags) {
  if (!m_font) return 0;
  std::vector<PrintTextLine> lines;
  LayoutText(*m_font, m_codePage, text, rect.Width(), flags, lines);
  int lineHeight = m_font->Height();
  int height = static_cast<int>(lines.size()) * lineHeight;
  if (flags & DT_CALCRECT) {
    double widest = 0;
    for (const PrintTextLine& line : lines) widest = std::max(widest, line.width);
    // Rounded up so the text fits the rectangle; the tolerance keeps 120.0000001 from becoming
    // 121. It matches the one used in wrapping, so a line measured this way does not wrap when
    // drawn at that width.
    rect.right = rect.left + static_cast<int>(std::ceil(widest - 1e-6));
    rect.bottom = rect.top + height;
    return height;
  }
  if (!m_doc || !m_inPage) return height;

  cairo_t* cr = m_doc->cr;
  CPrintFont::Impl& font = m_font->Internals();
  // Paired with cairo_restore below; the clip and font settings would otherwise carry over to
  // later drawing.
  cairo_save(cr);
  if (!(flags & DT_NOCLIP)) {
    cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(cr);
  }
  cairo_set_font_face(cr, font.face);
  cairo_matrix_t fontMatrix;
  cairo_matrix_init_scale(&fontMatrix, font.emSize, font.emSize);
  cairo_set_font_matrix(cr, &fontMatrix);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_set_source_rgb(cr, 0, 0, 0);

  double y = rect.top;
  // The integer division keeps the offset in whole dots: a 40-dot line in a 101-dot rectangle
  // starts 30 dots down. The offset is negative when the line is taller than the rectangle.
  if ((flags & DT_SINGLELINE) && (flags & DT_VCENTER)) y += (rect.Height() - lineHeight) / 2;
  std::string utf8;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  for (const PrintTextLine& line : lines) {
    double x = rect.left;
    if (flags & DT_CENTER) x += (rect.Width() - line.width) / 2;
    utf8.clear();
    glyphs.clear();
    clusters.clear();
    size_t length = 0;
    std::string_view lineText = text.substr(0, line.end);
    for (size_t p = line.begin; p < line.end; p += length) {
      char32_t c = DecodeChar(m_codePage, lineText, p, length);
      const CPrintFont::Impl::Glyph& g = font.GlyphFor(c);
      // Skipped before anything is appended, because the clusters must account for exactly the
      // bytes in utf8 and the entries in glyphs.
      if (!g.drawn) continue;
      size_t before = utf8.size();
      AppendUtf8(c == '\t' ? U' ' : c, utf8);
      glyphs.push_back({g.index, x, y + font.ascent});
      // One cluster per character, holding its UTF-8 byte count and one glyph: an e with acute
      // accent gives {2, 1}. This is how the PDF keeps real text behind the glyphs.
      clusters.push_back({static_cast<int>(utf8.size() - before), 1});
      x += g.advance;
    }
    if (!glyphs.empty()) {
      cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(),
                             static_cast<int>(glyphs.size()), clusters.data(),
                             static_cast<int>(clusters.size()), cairo_text_cluster_flags_t(0));
    }
    y += lineHeight;
  }
  cairo_restore(cr);
  return height;
}

void CPrintDevice::FillRect(const PrintRect& rect, uint32_t color) {
  if (!m_doc || !m_inPage) return;
  cairo_t* cr = m_doc->cr;
  cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                       (color & 0xFF) / 255.0);
  cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_fill(cr);
}

// Four filled strips of one unit, kept inside because right and bottom are exclusive: for right =
// 20 the right edge covers 19 to 20. An empty rectangle draws nothing.
void CPrintDevice::FrameRect(const PrintRect& rect, uint32_t color) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  FillRect({rect.left, rect.top, rect.right, rect.top + 1}, color);
  FillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
  FillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, color);
  FillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

// Copies the pixels into a cairo image, then paints it scaled. The pitch check uses the absolute
// value in 64 bits, so upward rows pass and the product cannot overflow; a row shorter than its
// pixels is refused.
bool CPrintDevice::StretchBitmap(const PrintBitmap& bitmap, const PrintRect& destination) {
  if (!m_doc || !m_inPage || !bitmap.pixels || bitmap.width <= 0 || bitmap.height <= 0 ||
      bitmap.width > kMaxJpegSide || bitmap.height > kMaxJpegSide ||
      (bitmap.bytesPerPixel != 3 && bitmap.bytesPerPixel != 4) ||
      std::abs(int64_t{bitmap.pitchBytes}) < int64_t{bitmap.width} * bitmap.bytesPerPixel ||
      destination.Width() <= 0 || destination.Height() <= 0) {
    return false;
  }
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, bitmap.width, bitmap.height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return false;
  }
  cairo_surface_flush(image);
  uint8_t* data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < bitmap.height; ++y) {
    // With a negative pitch the offset is negative too, so pixels must point at the top row, not
    // at the lowest address.
    const uint8_t* src = bitmap.pixels + static_cast<intptr_t>(y) * bitmap.pitchBytes;
    auto* dst = reinterpret_cast<uint32_t*>(data + static_cast<intptr_t>(y) * stride);
    for (int x = 0; x < bitmap.width; ++x, src += bitmap.bytesPerPixel) {
      dst[x] = (uint32_t{src[2]} << 16) | (uint32_t{src[1]} << 8) | src[0];
    }
  }
  cairo_surface_mark_dirty(image);

  cairo_t* cr = m_doc->cr;
  cairo_save(cr);
  // The clip is set before the translate and scale, while coordinates are still page dots; it
  // stops filtered edges from spilling over the rectangle.
  cairo_rectangle(cr, destination.left, destination.top, destination.Width(), destination.Height());
  cairo_clip(cr);
  cairo_translate(cr, destination.left, destination.top);
  cairo_scale(cr, static_cast<double>(destination.Width()) / bitmap.width,
              static_cast<double>(destination.Height()) / bitmap.height);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(image);
  return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

// Discards any open document, then prepares the working file and surface. The new Doc reaches
// m_doc only at the end, so after a failure the device has no document.
bool CPrintDevice::StartDoc(const std::string& name) {
  DropDocument();
  auto doc = std::make_unique<Doc>();
  doc->name = name;
  if (!m_printer.empty()) {
    std::string pattern = TempFolder() + "/ombra-print-XXXXXX.pdf";
    // The 4 is the length of the ".pdf" suffix, which mkstemps leaves alone while replacing the
    // X's. It creates the file, so the name is taken; the descriptor is closed because cairo opens
    // the file by name.
    int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) return false;
    close(fd);
    doc->file = pattern;
  } else {
    if (!m_spooler.PrepareOutputFolder()) return false;
    doc->finalPath = m_spooler.NewOutputPath(name);
    // Written beside its final name, so finishing it is a rename within one folder and an
    // unfinished PDF never bears the final name.
    doc->file = doc->finalPath + ".part";
  }
  // PDF surfaces are measured in points, 72 to the inch. At 300 dpi a dot is 0.24 points, so 2480
  // dots are 595.2 points; the scale on cr lets all drawing use dots.
  double points = 72.0 / m_resolution;
  doc->surface = cairo_pdf_surface_create(doc->file.c_str(), m_width * points, m_height * points);
  if (cairo_surface_status(doc->surface) != CAIRO_STATUS_SUCCESS) {
    std::error_code error;
    std::filesystem::remove(doc->file, error);
    return false;
  }
  cairo_pdf_surface_set_metadata(doc->surface, CAIRO_PDF_METADATA_TITLE, name.c_str());
  cairo_pdf_surface_set_metadata(doc->surface, CAIRO_PDF_METADATA_CREATOR, "Ombra");
  doc->cr = cairo_create(doc->surface);
  cairo_scale(doc->cr, points, points);
  m_doc = std::move(doc);
  m_pages = 0;
  m_inPage = false;
  return true;
}

bool CPrintDevice::StartPage() {
  if (!m_doc || m_inPage) return false;
  m_inPage = true;
  return true;
}

bool CPrintDevice::EndPage() {
  if (!m_doc || !m_inPage) return false;
  // Emits the page even if nothing was drawn on it, so a blank page is printed and counted.
  cairo_show_page(m_doc->cr);
  m_inPage = false;
  ++m_pages;
  return true;
}

// Closes an open page, completes the PDF and then submits or saves it. Taking the Doc out of m_doc
// first leaves the device ready for another document whatever the outcome; PageCount keeps its
// value until the next StartDoc.
PrintDelivery CPrintDevice::EndDoc() {
  PrintDelivery delivery;
  if (!m_doc) return delivery;
  if (m_inPage) EndPage();
  std::unique_ptr<Doc> doc = std::move(m_doc);
  cairo_destroy(doc->cr);
  doc->cr = nullptr;
  // Finishing writes the rest of the file, so the status is read after it, to catch late write
  // errors, and before the surface is destroyed. The pointers are cleared because ~Doc would
  // release them again.
  cairo_surface_finish(doc->surface);
  cairo_status_t status = cairo_surface_status(doc->surface);
  cairo_surface_destroy(doc->surface);
  doc->surface = nullptr;
  delivery.pages = m_pages;
  std::error_code error;
  // Without pages the kind stays Nothing, which is not a failure.
  if (status != CAIRO_STATUS_SUCCESS || m_pages == 0) {
    std::filesystem::remove(doc->file, error);
    if (status != CAIRO_STATUS_SUCCESS) {
      delivery.kind = PrintDelivery::Kind::Failed;
      delivery.message = cairo_status_to_string(status);
    }
    return delivery;
  }
  if (!m_printer.empty()) {
    delivery.printer = m_printer;
    if (m_spooler.Submit(m_printer, doc->file, doc->name, m_settings, delivery.message)) {
      delivery.kind = PrintDelivery::Kind::Submitted;
      // The file goes as soon as Submit reports success, so Submit must not leave it to be read
      // later.
      std::filesystem::remove(doc->file, error);
      return delivery;
    }
    // Refused: the document is kept where documents without a printer go.
    delivery.refused = true;
    if (!m_spooler.PrepareOutputFolder()) {
      delivery.kind = PrintDelivery::Kind::Failed;
      std::filesystem::remove(doc->file, error);
      return delivery;
    }
    // Only now is a final path needed; the working file is in the temporary folder, so the move
    // may have to copy.
    doc->finalPath = m_spooler.NewOutputPath(doc->name);
  }
  if (!MoveFile(doc->file, doc->finalPath)) {
    delivery.kind = PrintDelivery::Kind::Failed;
    delivery.message = "cannot write " + doc->finalPath;
    std::filesystem::remove(doc->file, error);
    return delivery;
  }
  delivery.kind = PrintDelivery::Kind::Saved;
  delivery.path = doc->finalPath;
  return delivery;
}

void CPrintDevice::DropDocument() {
  if (!m_doc) return;
  // Copied because reset destroys the Doc holding the name. Destroying the surface makes cairo
  // finish the file, so removal comes after it.
  std::string file = m_doc->file;
  m_doc.reset();
  std::error_code error;
  std::filesystem::remove(file, error);
  m_inPage = false;
  m_pages = 0;
}

}  // namespace host
