// Inside the sprite library: checked containers, pixel targets, decoded pictures, translucent
// rows and the cache of decoded pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/ByteReader.h"
#include "sprite/Spr.h"
#include "sprite/SprFile.h"

namespace sprlib {

inline void Set32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A picture block of a checked container: its row offsets and rows lie inside `data`.
struct Block {
  const uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
};

// A container that Spr_Load or Spw_Load checked (its load serial is set).
struct Sheet {
  const uint8_t* base = nullptr;
  bool spw = false;
  uint16_t color = 0;
  uint32_t frames = 0;
  uint32_t serial = 0;
  uint32_t textureMode = 0;  // 0, 16 or 32 (Spr_TexturePal16/32)
  uint32_t pixelBytes = 3;
  const uint8_t* palette = nullptr;
};

// Fills the sheet when the buffer holds a checked container (of either kind when any is set).
bool OpenSheet(const void* sprite, Sheet& sheet);
// The frame's block and offset (SPR) or the face's block and zone corner (SPW); false for a
// frame or face out of range or a sheet of the other kind.
bool SprFrame(const Sheet& sheet, int frame, Block& block, int32_t& dx, int32_t& dy);
bool SpwFace(const Sheet& sheet, int frame, int face, Block& block, int32_t& x, int32_t& y);

// Forgets the file callbacks (Spr_Release).
void ResetFileCallbacks();

// Surface pixels: channel tables from the stored blue, green and red bytes, and the bits that
// opaque texture pixels carry.
struct Target {
  int bytes = 0;  // 2 or 4; 0 before Spr_Init
  uint32_t red[256], green[256], blue[256];
  uint32_t masks[3];  // red, green, blue where they lie in a pixel (blending)
  uint32_t opaqueBits = 0;
};
enum TargetKind : uint8_t { kTargetScreen, kTargetTexture16, kTargetTexture32 };
const Target& GetTarget(TargetKind kind);
bool SetScreenTarget(const SprFormat& format);
void ResetScreenTarget();
TargetKind TextureTarget(const Sheet& sheet);

// Opaque spans of rows firstRow .. firstRow + rows - 1 of a picture, pixels in a target format.
struct Span {
  uint16_t x, n;
  uint32_t at;  // first pixel in the pixel array
};
struct Decoded {
  int width = 0, height = 0;  // the picture's size
  int firstRow = 0, rows = 0;
  int bytes = 0;
  std::vector<uint32_t> rowSpans;  // rows + 1 indices into spans
  std::vector<Span> spans;
  std::vector<uint16_t> pixels16;
  std::vector<uint32_t> pixels32;
  // For blending, when filled (FillRows): the rows whole, `bytes` a pixel with transparent
  // pixels 0, and a flag a pixel (0xFF opaque, 0 transparent).
  std::vector<uint8_t> rowPixels;
  std::vector<uint8_t> rowOpaque;
  size_t Footprint() const;
};
void Decode(const Sheet& sheet, const Block& block, const Target& target, int firstRow, int rows,
            Decoded& out);
void FillRows(Decoded& decoded);

// A rectangle of whole rows blended over the destination where their flag is set, at weight / 32
// per channel (the weight 1..32); pitches in pixels.
struct BlendRect {
  const void* source;
  const uint8_t* opaque;
  size_t sourcePitch;
  void* destination;
  size_t destinationPitch;
  size_t width, rows;
  uint32_t weight;
};
// In the form the feature word allows.
void BlendRows(const BlendRect& rect, const Target& target);

// The picture's rectangle on the surface (top-left corner left, top) inside its clip.
struct Rect {
  int64_t left = 0, top = 0, right = 0, bottom = 0;  // right, bottom exclusive
  bool Empty() const { return right <= left || bottom <= top; }
};
Rect Visible(const SprSurface& surface, int64_t left, int64_t top, int width, int height);
void WriteZone(const Rect& rect, SprZone* zone);

enum class Paint { kOpaque, kBlend, kTexture };
// Paints the decoded rows onto the surface with the picture's top-left corner at left, top, in
// the visible rectangle; kTexture writes that rectangle (transparent pixels 0) at the origin;
// kBlend takes the whole rows (FillRows).
void PaintDecoded(const Decoded& decoded, const Target& target, const SprSurface& surface,
                  const Rect& visible, int64_t left, int64_t top, Paint paint, int alpha);
// Whether pixel x, y of the picture is opaque.
bool OpaqueAt(const Sheet& sheet, const Block& block, int64_t x, int64_t y);

// Cache of decoded SPW faces and SPR frames (face kSprFrame), with whole rows when asked.
constexpr int kSprFrame = 0xFF;
const Decoded& CachedPicture(const Sheet& sheet, const Block& block, int frame, int face,
                             TargetKind target, bool rows);
void FlushCache();
size_t CacheEntryCount();

}  // namespace sprlib
