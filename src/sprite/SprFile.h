// Layout constants of the SPR and SPW containers (docs/formats/spr.md, spw.md), shared by the
// library and the writers.
#pragma once

#include <cstdint>

namespace sprfile {

constexpr char kSprMagic[4] = {'O', 'S', 'P', 'R'};
constexpr char kSpwMagic[4] = {'O', 'S', 'P', 'W'};
constexpr uint16_t kVersion = 1;
constexpr uint16_t kColorDirect = 0;
constexpr uint16_t kColorIndexed = 1;

constexpr uint32_t kHeaderSize = 24;
constexpr uint32_t kFrameCountAt = 8;
constexpr uint32_t kTotalSizeAt = 12;
constexpr uint32_t kLibraryWordsAt = 16;  // load serial, then texture mode
constexpr uint32_t kPaletteEntries = 256;
constexpr uint32_t kPaletteSize = kPaletteEntries * 4;
constexpr uint32_t kFrameEntrySize = 20;  // SPR: w, h (u16), dx, dy (i32), offset, length
constexpr uint32_t kFaceEntrySize = 16;   // SPW: x, y, w, h (u16), offset, length
constexpr int kFaceCount = 6;
constexpr uint32_t kMaxSide = 4096;  // largest frame or zone width and height

// Runs: control byte c < 0x80: c + 1 transparent pixels; c >= 0x80: (c & 0x7F) + 1 opaque
// pixels followed by their bytes.
constexpr uint8_t kOpaqueRun = 0x80;
constexpr uint32_t kMaxRun = 128;

// Bytes of one stored pixel: 3 (blue, green, red) direct, 1 palette index indexed.
constexpr uint32_t PixelBytes(uint16_t color) { return color == kColorIndexed ? 1 : 3; }
constexpr uint32_t FrameTableAt(uint16_t color) {
  return kHeaderSize + (color == kColorIndexed ? kPaletteSize : 0);
}

}  // namespace sprfile
