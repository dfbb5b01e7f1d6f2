// The sprite library's start and release, and the calls on SPR sprites (frame queries and
// drawing, from the cache of decoded frames).
#include "platform/DebugLog.h"
#include "sprite/SprLocal.h"

using namespace sprlib;

namespace {

// Answers frame queries on SPR sprites and draws them into caller surfaces. Calls that take a
// frame pass through this check first, which refuses panorama sheets and bad frame indexes and
// yields the frame's block and offset; since success is 0, callers can return any other result as
// it is. Drawing then clips the frame, takes its decoded picture from the cache and paints it in
// the pixel format set by Spr_Init or chosen for textures. Spr_Modoff and the texture mode calls
// write into the caller's sprite buffer itself, so their effect lasts as long as that buffer's
// contents.
int OpenSpr(const void* sprite, int frame, Sheet& sheet, Block& block, int32_t& dx, int32_t& dy) {
  if (!OpenSheet(sprite, sheet) || sheet.spw) return kSprErrSprite;
  return SprFrame(sheet, frame, block, dx, dy) ? kSprOk : kSprErrFrame;
}

int Draw(const void* sprite, const SprSurface* surface, int x, int y, int frame, Paint paint,
         int alpha) {
  if (!surface) return kSprErrArgument;
  Sheet sheet;
  Block block;
  int32_t dx = 0, dy = 0;
  if (int r = OpenSpr(sprite, frame, sheet, block, dx, dy)) return r;
  // Only texture drawing looks at the mode stored in the sprite; the other paints use the screen
  // format.
  const TargetKind kind = paint == Paint::kTexture ? TextureTarget(sheet) : kTargetScreen;
  const Target& target = GetTarget(kind);
  if (!target.bytes) return kSprErrNotReady;
  // Summed in 64 bits because x and the frame offset are both 32-bit: 2147483647 + 10 would
  // overflow an int.
  const int64_t left = int64_t{x} + dx, top = int64_t{y} + dy;
  const Rect visible = Visible(*surface, left, top, block.width, block.height);
  // A frame wholly outside the clip is a success, and leaving here avoids decoding it.
  if (visible.Empty()) return kSprOk;
  PaintDecoded(CachedPicture(sheet, block, frame, kSprFrame, kind, paint == Paint::kBlend), target,
               *surface, visible, left, top, paint, alpha);
  return kSprOk;
}

// Computes the same clipped rectangle as Draw without needing a pixel format, so it does not
// return kSprErrNotReady. The zone is left untouched on error.
int Zone(const void* sprite, const SprSurface* surface, int x, int y, int frame, SprZone* zone) {
  if (!surface || !zone) return kSprErrArgument;
  Sheet sheet;
  Block block;
  int32_t dx = 0, dy = 0;
  if (int r = OpenSpr(sprite, frame, sheet, block, dx, dy)) return r;
  WriteZone(Visible(*surface, int64_t{x} + dx, int64_t{y} + dy, block.width, block.height), zone);
  return kSprOk;
}

// Stores the mode in a library word inside the loaded buffer. Panorama sheets are accepted too,
// unlike in OpenSpr, because both kinds can be drawn as textures.
int SetTextureMode(void* sprite, uint32_t mode) {
  Sheet sheet;
  if (!OpenSheet(sprite, sheet)) return kSprErrSprite;
  Set32(static_cast<uint8_t*>(sprite) + sprfile::kLibraryWordsAt + 4, mode);
  return kSprOk;
}

}  // namespace

// The cache and screen format are dropped before the arguments are checked, so a refused call does
// not leave the earlier format in force.
int Spr_Init(int version, const SprFormat* format, int /*reserved*/) {
  FlushCache();
  ResetScreenTarget();
  if (version != kSprLibVersion) {
    LogMessage("Erreur( SprLib \\ Init ) : version %d au lieu de %d !\n", version, kSprLibVersion);
    return kSprErrArgument;
  }
  if (!format || !SetScreenTarget(*format)) {
    LogMessage("Erreur( SprLib \\ Init ) : format de pixels refusé !\n");
    return kSprErrArgument;
  }
  return kSprOk;
}

void Spr_Release() {
  FlushCache();
  ResetScreenTarget();
  ResetFileCallbacks();
}

// Gives 0 for a buffer that is not a checked container, and also counts the frames of panorama
// sheets.
int Spr_GetNb(const void* sprite) {
  Sheet sheet;
  return OpenSheet(sprite, sheet) ? static_cast<int>(sheet.frames) : 0;
}

int Spr_Gett(const void* sprite, int frame, int32_t size[2]) {
  if (!size) return kSprErrArgument;
  Sheet sheet;
  Block block;
  int32_t dx = 0, dy = 0;
  if (int r = OpenSpr(sprite, frame, sheet, block, dx, dy)) return r;
  size[0] = block.width;
  size[1] = block.height;
  return kSprOk;
}

int Spr_Getz(const void* sprite, const SprSurface* surface, int x, int y, int frame,
             SprZone* zone) {
  return Zone(sprite, surface, x, y, frame, zone);
}

int Spr_zonetexture(const void* sprite, const SprSurface* surface, int x, int y, int frame,
                    SprZone* zone) {
  return Zone(sprite, surface, x, y, frame, zone);
}

int Spr_Aff(const void* sprite, const SprSurface* surface, int x, int y, int frame) {
  return Draw(sprite, surface, x, y, frame, Paint::kOpaque, 31);
}

// Alpha 15 weighs the sprite 16/32, or one half. Alpha 31 would weigh it 32/32, so it takes the
// opaque path and skips blending.
int Spr_AffTrs(const void* sprite, const SprSurface* surface, int x, int y, int frame, int alpha) {
  if (alpha < 0 || alpha > 31) return kSprErrArgument;
  return Draw(sprite, surface, x, y, frame, alpha == 31 ? Paint::kOpaque : Paint::kBlend, alpha);
}

int Spr_AffTexture(const void* sprite, const SprSurface* texture, int x, int y, int frame) {
  return Draw(sprite, texture, x, y, frame, Paint::kTexture, 31);
}

int Spr_TexturePal16(void* sprite) { return SetTextureMode(sprite, 16); }
int Spr_TexturePal32(void* sprite) { return SetTextureMode(sprite, 32); }

// Errors count as no hit. The point is brought into frame coordinates by removing the position and
// the offset: point 95, x 100 and offset -10 give column 5.
int Spr_Collision(const void* sprite, const int32_t point[2], int x, int y, int frame) {
  if (!point) return 0;
  Sheet sheet;
  Block block;
  int32_t dx = 0, dy = 0;
  if (OpenSpr(sprite, frame, sheet, block, dx, dy)) return 0;
  return OpaqueAt(sheet, block, int64_t{point[0]} - x - dx, int64_t{point[1]} - y - dy) ? 1 : 0;
}

// The old offset is read only because OpenSpr supplies it; the call matters for checking the frame
// index before the table is written.
int Spr_Modoff(void* sprite, int dx, int dy, int frame) {
  Sheet sheet;
  Block block;
  int32_t oldX = 0, oldY = 0;
  if (int r = OpenSpr(sprite, frame, sheet, block, oldX, oldY)) return r;
  uint8_t* e = static_cast<uint8_t*>(sprite) + sprfile::FrameTableAt(sheet.color) +
               static_cast<size_t>(frame) * sprfile::kFrameEntrySize;
  // In a frame entry the horizontal offset is at byte 4 and the vertical one at byte 8. Draw adds
  // the offset to the position at each call, so the cached pixels need no flush.
  Set32(e + 4, static_cast<uint32_t>(dx));
  Set32(e + 8, static_cast<uint32_t>(dy));
  return kSprOk;
}
