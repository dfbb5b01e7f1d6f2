// Fixture writer of SPR sprite files and SPW panorama sprite files (docs/formats/): frames from
// ARGB pictures, direct or indexed colour, and damaged variants for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sprite/SprFile.h"

namespace authoring {

// width x height pixels 0xAARRGGBB, top row first; alpha below 128 is stored transparent.
struct SpritePicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

struct SprFrameFixture {
  SpritePicture picture;
  int32_t dx = 0;
  int32_t dy = 0;
};

// A face's zone: its top-left corner in face-camera pixels and its picture (empty: nothing on
// the face).
struct SpwFaceFixture {
  int x = 0;
  int y = 0;
  SpritePicture picture;
};

struct SpwFrameFixture {
  SpwFaceFixture faces[sprfile::kFaceCount];
};

enum class SpriteDamage {
  kNone,
  kTruncated,      // cut inside the last picture block, the total size matching the cut
  kOffsetPastEnd,  // the first picture block starts past the end of the file
  kCountTooLarge,  // a frame count far beyond the frame table
  kBadMagic,
  kBadVersion,
  kSizeMismatch,    // a total size one byte more than the file
  kRowPastBlock,    // the first row offset of the first block past the block's end
  kRunPastRow,      // the runs of the first row cover one pixel more than its width
  kBlockOverTable,  // the first picture block starts inside the frame table
};
inline constexpr SpriteDamage kEverySpriteDamage[] = {
    SpriteDamage::kTruncated,    SpriteDamage::kOffsetPastEnd, SpriteDamage::kCountTooLarge,
    SpriteDamage::kBadMagic,     SpriteDamage::kBadVersion,    SpriteDamage::kSizeMismatch,
    SpriteDamage::kRowPastBlock, SpriteDamage::kRunPastRow,    SpriteDamage::kBlockOverTable};
const char* SpriteDamageName(SpriteDamage damage);

struct SprFixture {
  bool indexed = false;  // a palette of the opaque colours (at most 256)
  std::vector<SprFrameFixture> frames;
  SpriteDamage damage = SpriteDamage::kNone;
};

struct SpwFixture {
  bool indexed = false;
  std::vector<SpwFrameFixture> frames;
  SpriteDamage damage = SpriteDamage::kNone;
};

// The bytes of the file; empty when the frames cannot be stored (a side above 4096, pixels not
// matching the size, more than 256 opaque colours in an indexed file). A damage needs at least
// one picture with a row.
std::string BuildSpr(const SprFixture& fixture);
std::string BuildSpw(const SpwFixture& fixture);

// A test picture: opaque colours varying with the position (x and y modulo 8: at most 64
// colours) and the seed, a transparent diagonal band and a transparent first column, so runs of
// both kinds occur in most rows.
SpritePicture PatternPicture(int width, int height, uint32_t seed);

}  // namespace authoring
