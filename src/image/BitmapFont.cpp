// The bitmap font in use: the built-in table, installing another one and reading one from a file.
#include "image/BitmapFont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/DebugLog.h"

namespace Vorngen {

// Generated at build time from a monospaced system font.
extern const uint8_t kBuiltinBitmapFont[kBitmapFontBytes];

namespace {

BitmapFontState MakeDefault() {
  BitmapFontState s;
  std::memcpy(s.glyphs, kBuiltinBitmapFont, kBitmapFontBytes);
  s.cellWidth = 10;
  s.cellHeight = 16;
  return s;
}

BitmapFontState& State() {
  static BitmapFontState state = MakeDefault();
  return state;
}

}  // namespace

const BitmapFontState& BitmapFont() { return State(); }
const uint8_t* BuiltinBitmapFont() { return kBuiltinBitmapFont; }

void SetBitmapFont(const uint8_t* table, int cellWidth, int cellHeight) {
  BitmapFontState& s = State();
  if (table) std::memcpy(s.glyphs, table, kBitmapFontBytes);
  s.cellWidth = std::clamp(cellWidth, 0, 64);
  s.cellHeight = std::clamp(cellHeight, 0, kBitmapGlyphBytes);
}

bool LoadBitmapFont(const char* path, uint8_t* destination) {
  if (!path || !destination) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  uint8_t buffer[kBitmapFontBytes];
  size_t got = std::fread(buffer, 1, sizeof buffer, f);
  std::fclose(f);
  if (got != sizeof buffer) {
    LogMessage("LoadBitmapFont : fichier trop court (%s)", path);
    return false;
  }
  std::memcpy(destination, buffer, sizeof buffer);
  return true;
}

}  // namespace Vorngen
