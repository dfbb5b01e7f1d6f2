// Font files found through fontconfig and opened with FreeType, with the Windows cell metrics of
// a face; shared by the printer fonts and the screen text fonts (used only inside host).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace host {

// The process's FreeType library; null when FreeType cannot start.
FT_Library FreeTypeLibrary();

struct FontRequest {
  const char* face = nullptr;
  int weight = 400;  // 1..1000, the OpenType (and GDI) scale
  bool italic = false;
  // Characters the font must hold (zero-terminated), for scripts the named face lacks; null
  // for none.
  const char32_t* coverage = nullptr;
};

struct MatchedFont {
  std::string file;
  std::string family;
  int index = 0;
  bool embolden = false;  // bold asked of a face that has none: strokes are thickened
};

// The best installed font for the request; false when fontconfig finds no file.
bool MatchFont(const FontRequest& request, MatchedFont& match);

// Opens the matched face; null on failure.
FT_Face OpenFace(const MatchedFont& match);

// The Windows ascent and descent of a face in font units (OS/2 usWinAscent and usWinDescent,
// else the horizontal header, else 80% and 20% of the em), and its em size.
struct CellMetrics {
  double ascent = 0;
  double descent = 0;
  double units = 1000;
  double Cell() const { return ascent + descent; }
};
CellMetrics WindowsCellMetrics(FT_Face face);

}  // namespace host
