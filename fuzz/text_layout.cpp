// Fuzz harness: the font manager and text library on texts of any bytes (the string files'
// texts), in the ANSI and Shift-JIS code pages and with the Thai and right-to-left behaviours:
// layout, natural size, zones and drawing from a line into 16- and 32-bit surfaces.
// fuzz-libs: text display image host platform
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/DirectDrawSurface.h"
#include "display/DirectX.h"
#include "driver/FuzzSeeds.h"
#include "host/Display.h"
#include "host/MemoryDisplay.h"
#include "text/FontManager.h"
#include "text/GameFonts.h"
#include "text/RectList.h"

using namespace Vorngen;

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Input: charset selector, script mode, width, font, justifications, first line, two zones
// (offset, length), then the text.
constexpr size_t kHeader = 10;

struct Setup {
  Setup() {
    host::SetDisplay(std::make_unique<host::CMemoryDisplay>());
    for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it)
      if (it->name == "display") CDirectDraw::Driver(*it);
    ansi.Create(kGameFontCount, kGameFonts, 0);
    japanese.Create(1, kGameFonts, 128);
    surface32 = std::make_unique<CDirectDrawSurface>(160, 96, CPixelFormat(kFormatX8R8G8B8), 2);
    surface16 = std::make_unique<CDirectDrawSurface>(160, 96, CPixelFormat(kFormatR5G6B5), 2);
  }
  CFontManager ansi{[](int& w, int& h) { w = 160, h = 96; }};
  CFontManager japanese{[](int& w, int& h) { w = 160, h = 96; }};
  std::unique_ptr<CDirectDrawSurface> surface32, surface16;
};

Setup& Shared() {
  static Setup* setup = new Setup();
  return *setup;
}

std::vector<uint8_t> Seed(uint8_t charset, uint8_t mode, const std::string& text) {
  const uint8_t fields[] = {charset, mode, 120, 0, 4, 0, 1, 3, 4, 6};
  std::vector<uint8_t> s(sizeof fields + text.size());
  std::copy(fields, fields + sizeof fields, s.begin());
  std::copy(text.begin(), text.end(), s.begin() + sizeof fields);
  return s;
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  seeds.push_back(Seed(0, 0, "Un texte de deux lignes,\r\npuis un second paragraphe !"));
  seeds.push_back(Seed(0, 0, "motbeaucouptroplongpourlaligne et ? : ! fin"));
  seeds.push_back(Seed(1, 0, "\x93\xfa\x96\x7b\x8c\xea\x81\x75\x82\xcc\x81\x42\x95\xb6\x8e\x9a"));
  seeds.push_back(Seed(0, 8, "thai  mode\twith tabs\r\n\r\n"));
  seeds.push_back(Seed(0, 6, "droite a gauche\r\nlignes"));
  seeds.push_back(Seed(1, 2, "\x82\xa0\x82\xa2 mixed \x81"));
  // A single-byte script mode on the Japanese font, justified lines: double-byte characters
  // before the blanks.
  std::string blanks;
  for (int i = 0; i < 12; ++i) blanks += "\x93\xfa\x93\xfa  ";
  seeds.push_back(Seed(1, 7, blanks));
  seeds.back()[4] = 3;  // fully justified
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  Setup& s = Shared();
  const bool japanese = data[0] & 1;
  CFontManager& fonts = japanese ? s.japanese : s.ansi;
  if (fonts.GetFontCount() == 0) return 0;
  fonts.GetTextManager().fontContext.scriptMode = data[1] % 10;
  const int width = data[2] - 20;  // also negative and tiny widths
  const uint8_t font = japanese ? 0 : data[3] % (kGameFontCount + 1);  // one index past the end
  const int justifyH = data[4] % 5, justifyV = data[5] % 4;
  const std::string text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  const char* t = text.c_str();
  CDirectDrawSurface* surface = data[0] & 2 ? s.surface16.get() : s.surface32.get();

  CRectList lines;
  fonts.LayoutLines(width, surface, t, font, justifyH, justifyV, false, &lines);
  int rect[4] = {data[6] % 3 ? -1 : 5, 0, -1, -1};
  fonts.ComputeTextRect(rect, surface, t, font, justifyH, justifyV, false);

  std::vector<TextZone> zones(2);
  for (int i = 0; i < 2; ++i) {
    zones[i].text = t + (text.empty() ? 0 : data[7 + i] % (text.size() + 1));
    zones[i].length = data[9] % 16;
    zones[i].value = i;
  }
  int area[4] = {0, 0, width, 96};
  fonts.ComputeZoneRects(area, surface, t, zones, font, justifyH, justifyV, false);
  CFontManager::ClearZones(zones);

  fonts.firstLine = data[6] % 4;
  fonts.lineList = &lines;
  const CColor color(0x80FFFFFF);
  fonts.DrawText(surface, t, font, &color, data[7] % 64 - 32, data[8] % 64 - 32, width, 96,
                 justifyH, justifyV, data[9] & 1);
  fonts.firstLine = 0;
  fonts.lineList = nullptr;
  return 0;
}
