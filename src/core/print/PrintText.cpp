// Print manager texts and pixels: link markup removal, fitting text to a page area, grey pixels.
#include <algorithm>

#include "core/print/PrintManager.h"
#include "host/TextEncoding.h"

namespace Vorngen {

namespace {

constexpr size_t kMaxLinkDigits = 15;

bool IsBlankByte(char c) { return c == ' ' || c == '\t'; }

// True when text fits the area (its measured bottom is not below the area's).
bool Fits(host::CPrintDevice& dc, std::string_view text, const host::PrintRect& area) {
  host::PrintRect measured = area;
  dc.DrawText(text, measured, host::DT_CALCRECT | host::DT_NOCLIP | host::DT_WORDBREAK);
  return measured.bottom <= area.bottom;
}

}  // namespace

bool ConvertRowsToGrey(uint8_t* pixels, uint32_t width, uint32_t rows) {
  if (!pixels) return false;
  const uint64_t count = uint64_t{width} * rows;
  for (uint64_t i = 0; i < count; ++i, pixels += 3) {
    double grey = 0.299 * pixels[2] + 0.587 * pixels[1] + 0.114 * pixels[0];
    auto value = static_cast<uint8_t>(std::clamp(static_cast<int>(grey), 0, 255));
    pixels[0] = pixels[1] = pixels[2] = value;
  }
  return true;
}

bool CPrintManager::StripLinks(std::string& text, int codePage) {
  std::string out;
  out.reserve(text.size());
  bool inLink = false;
  bool inLabel = false;
  size_t digits = 0;
  size_t length = 0;
  for (size_t pos = 0; pos < text.size(); pos += length) {
    length = host::CharLength(codePage, text, pos);
    if (length > 1) {
      out.append(text, pos, length);
      continue;
    }
    char c = text[pos];
    if (c == '@') {
      if (!inLink) {
        inLink = true;
        inLabel = false;
        digits = 0;
      }
    } else if (c >= '0' && c <= '9' && inLink && !inLabel) {
      if (++digits > kMaxLinkDigits) return false;
    } else if (c == '[') {
      if (inLink && !inLabel) inLabel = true;
    } else if (c == ']') {
      if (inLabel) inLink = inLabel = false;
    } else {
      out += c;
    }
  }
  text.swap(out);
  return true;
}

bool CPrintManager::FitText(std::string_view text, host::CPrintDevice& dc,
                            const host::PrintRect& area, host::CPrintFont* font, size_t& length,
                            size_t& rest) {
  host::CPrintFont* previous = dc.SelectFont(font);
  const int codePage = dc.CodePage();
  // Character starts, and the blanks where the text may be cut.
  std::vector<size_t> starts;
  std::vector<size_t> breaks;
  size_t step = 0;
  bool afterWord = false;
  for (size_t pos = 0; pos < text.size(); pos += step) {
    step = host::CharLength(codePage, text, pos);
    starts.push_back(pos);
    bool blank = step == 1 && IsBlankByte(text[pos]);
    if (blank && afterWord) breaks.push_back(pos);
    afterWord = !blank;
  }

  bool result = true;
  if (Fits(dc, text, area)) {
    length = text.size();
    rest = kNoRest;
  } else {
    // The measured height only grows with the length, so the last break that fits is found by
    // halving, as a walk from the start would find it.
    auto firstOver = std::partition_point(
        breaks.begin(), breaks.end(), [&](size_t b) { return Fits(dc, text.substr(0, b), area); });
    if (firstOver != breaks.begin()) {
      length = *(firstOver - 1);
      rest = length;
      while (rest < text.size() && IsBlankByte(text[rest])) ++rest;
      if (rest >= text.size()) rest = kNoRest;
      result = false;
    } else {
      // The first word alone does not fit: it is cut between two characters.
      auto over = std::partition_point(starts.begin() + 1, starts.end(),
                                       [&](size_t s) { return Fits(dc, text.substr(0, s), area); });
      length = over == starts.begin() + 1 ? 0 : *(over - 1);
      if (length == 0) {
        rest = kNoRest;
      } else {
        rest = length;
        result = false;
      }
    }
  }
  dc.SelectFont(previous);
  return result;
}

}  // namespace Vorngen
