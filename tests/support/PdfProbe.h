// Test helper: looks into PDF files through poppler's command-line tools (pdfinfo, pdftotext,
// pdftoppm); tests skip when the tools are missing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// True when pdfinfo, pdftotext and pdftoppm can be run.
bool HavePdfTools();

// Number of pages, or -1 when the file is not a readable PDF.
int PdfPageCount(const std::string& path);

// The text of pages first..last (1-based; 0 = to the end).
std::string PdfText(const std::string& path, int first = 1, int last = 0);

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows of width x 3 bytes, top row first
  const uint8_t* Pixel(int x, int y) const {
    return &rgb[(static_cast<size_t>(y) * width + x) * 3];
  }
};

// Renders one page (1-based) at dpi; false when it cannot be rendered.
bool RenderPdfPage(const std::string& path, int page, int dpi, RgbImage& out);

}  // namespace testsupport
