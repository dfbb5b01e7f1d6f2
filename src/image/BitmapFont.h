// The process-wide bitmap font: 256 glyphs of 16 row bytes (bit 7 leftmost) and the cell size.
#pragma once

#include <cstdint>

namespace Vorngen {

constexpr int kBitmapFontBytes = 4096;
constexpr int kBitmapGlyphBytes = 16;

struct BitmapFontState {
  uint8_t glyphs[kBitmapFontBytes];
  int cellWidth;   // default 10
  int cellHeight;  // default 16, never above 16
};

// The font in use; starts as the built-in 8x16 code-page-437 font.
const BitmapFontState& BitmapFont();
// The built-in table.
const uint8_t* BuiltinBitmapFont();

// Copies a 4096-byte table and sets the cell size (height limited to 0..16, width to 0..64).
void SetBitmapFont(const uint8_t* table, int cellWidth, int cellHeight);
// Reads a 4096-byte table from a file by path; false (destination untouched) when the file does
// not open or is shorter.
bool LoadBitmapFont(const char* path, uint8_t* destination);

}  // namespace Vorngen
