// Test helper: looks into PDF files through poppler's command-line tools (pdfinfo, pdftotext,
// pdftoppm); tests skip when the tools are missing.
#include "support/PdfProbe.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/PrintSpooler.h"
#include "support/TempDir.h"

namespace testsupport {

// Runs poppler's tools as separate commands and turns their output into a page count, text or
// pixels. Failures come back as false, -1 or an empty string. Here only whether each tool starts
// matters, not its exit code.
bool HavePdfTools() {
  for (const char* tool : {"pdfinfo", "pdftotext", "pdftoppm"}) {
    host::CommandResult r = host::RunCommand({tool, "-v"});
    if (!r.started) return false;
  }
  return true;
}

int PdfPageCount(const std::string& path) {
  host::CommandResult r = host::RunCommand({"pdfinfo", path});
  if (!r.started || r.exitCode != 0) return -1;
  std::istringstream lines(r.output);
  std::string line;
  while (std::getline(lines, line)) {
    // Matches at the start of the line only; atoi then skips the padding, so "Pages:   3" gives 3.
    if (line.rfind("Pages:", 0) == 0) return std::atoi(line.c_str() + 6);
  }
  return -1;
}

std::string PdfText(const std::string& path, int first, int last) {
  std::vector<std::string> argv = {"pdftotext", "-q", "-f", std::to_string(first)};
  if (last > 0) {
    argv.push_back("-l");
    argv.push_back(std::to_string(last));
  }
  argv.push_back(path);
  // A dash as the output name sends the text to stdout, where RunCommand collects it.
  argv.push_back("-");
  host::CommandResult r = host::RunCommand(argv);
  return r.exitCode == 0 ? r.output : std::string();
}

bool RenderPdfPage(const std::string& path, int page, int dpi, RgbImage& out) {
  // Must outlive the reading below, as the picture is written inside it. With -singlefile the name
  // is the prefix plus .ppm, without a page number.
  TempDir dir;
  std::string prefix = (dir.Path() / "page").string();
  host::CommandResult r =
      host::RunCommand({"pdftoppm", "-q", "-r", std::to_string(dpi), "-f", std::to_string(page),
                        "-l", std::to_string(page), "-singlefile", path, prefix});
  if (r.exitCode != 0) return false;
  std::ifstream in(prefix + ".ppm", std::ios::binary);
  std::string magic;
  int width = 0;
  int height = 0;
  int maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  // Exactly one whitespace byte ends the header; skipping more could swallow pixel bytes.
  in.get();
  if (!in || magic != "P6" || maxValue != 255 || width <= 0 || height <= 0) return false;
  out.width = width;
  out.height = height;
  out.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  in.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
  // A file cut short gives false, though out has already been resized.
  return static_cast<size_t>(in.gcount()) == out.rgb.size();
}

}  // namespace testsupport
