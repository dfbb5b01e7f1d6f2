// Sprite library: loads, decodes and draws ".SPR" sprites and ".SPW" panorama sprites.
//
// A sprite is a caller-owned buffer holding the whole file, filled by Spr_Load/Spw_Load through
// the file callbacks. Pixels go into surfaces of the format given to Spr_Init; pitches are in
// pixels; clip rectangles are in surface pixels with bottom and right exclusive. Calls return 0
// for success unless said otherwise. The container layouts are in docs/formats/.
#pragma once

#include <cstdint>

// Version the callers pass to Spr_Init.
constexpr int kSprLibVersion = 20100;

// Results of the calls that do not say otherwise.
enum SprResult : int {
  kSprOk = 0,
  kSprErrArgument = 1,  // null pointer, version or format block refused, alpha or face out of range
  kSprErrNotReady = 2,  // no Spr_Init (drawing) or no Spr_FileFonction (loading)
  kSprErrFile = 3,      // the file could not be opened or read whole
  kSprErrDamaged = 4,   // the container failed its check
  kSprErrSprite = 5,    // not a checked container of the kind the call takes
  kSprErrFrame = 6,     // frame index out of range
};

struct SprSurface {
  void* pixels;
  int32_t pitch;  // in pixels
  int32_t clipTop, clipBottom, clipLeft, clipRight;
};

struct SprZone {
  int32_t x, y, w, h;
};

// Screen format block: code (2: 32 bits per pixel, 0: 16 bits with a six-bit green, 1: 15/16
// bits otherwise), then for red, green and blue the mask's lowest set bit and 8 minus its width.
struct SprFormat {
  uint8_t code;
  uint8_t redShift, redLoss;
  uint8_t greenShift, greenLoss;
  uint8_t blueShift, blueLoss;
};
static_assert(sizeof(SprFormat) == 7, "the format block is seven bytes");

// File callbacks. Open gives a handle (0 = failure); read fills at most size bytes (0 = the rest
// of the file) and gives the count read, 0 at the end, a negative value on error.
using SprOpenCallback = uint32_t (*)(const char* name, void* context);
using SprReadCallback = int32_t (*)(uint32_t handle, void* buffer, int32_t size, void* context);
using SprCloseCallback = void (*)(uint32_t handle, void* context);

int Spr_Init(int version, const SprFormat* format, int reserved);
int Spr_FileFonction(SprOpenCallback open, SprReadCallback read, SprCloseCallback close,
                     void* context);
void Spr_Release();

// Reads the file into buffer (size bytes, the file's length) and checks the container.
int Spr_Load(const char* path, void* buffer, int32_t size);
int Spw_Load(const char* path, void* buffer, int32_t size);

int Spr_GetNb(const void* sprite);                             // frame count
int Spr_Gett(const void* sprite, int frame, int32_t size[2]);  // width, height
int Spr_Getz(const void* sprite, const SprSurface* surface, int x, int y, int frame,
             SprZone* zone);  // bounds drawn at x, y
int Spr_zonetexture(const void* sprite, const SprSurface* surface, int x, int y, int frame,
                    SprZone* zone);
int Spr_Aff(const void* sprite, const SprSurface* surface, int x, int y, int frame);
// Opaque pixels blended over the surface at (alpha + 1) / 32 per channel.
int Spr_AffTrs(const void* sprite, const SprSurface* surface, int x, int y, int frame,
               int alpha);  // alpha 0..30 (31 is opaque)
// Draws the part of the frame inside the clip at the texture's origin. Every texel of that part
// is written: transparent ones 0, opaque ones in the texture format that Spr_TexturePal16
// (a1r5g5b5) or Spr_TexturePal32 (a8r8g8b8, alpha bits set) chose, else in the Spr_Init format.
int Spr_AffTexture(const void* sprite, const SprSurface* texture, int x, int y, int frame);
// Choose the texture format of Spr_AffTexture and Spw_AffTexture for this loaded sprite.
int Spr_TexturePal16(void* sprite);
int Spr_TexturePal32(void* sprite);
// 1 when point (surface pixels) falls on an opaque pixel of the frame drawn at x, y.
int Spr_Collision(const void* sprite, const int32_t point[2], int x, int y, int frame);
int Spr_Modoff(void* sprite, int dx, int dy, int frame);  // sets the frame's offset

// Panorama sprites: a frame is stored per cube face (0..5), in face-camera pixels. Zones are the
// face's zone inside the clip (w and h 0: nothing there); Spw_AffTexture's x, y move the zone.
int Spw_Aff(const void* sprite, const SprSurface* surface, int frame, int face);
int Spw_AffTexture(const void* sprite, const SprSurface* texture, int x, int y, int frame,
                   int face);
int Spw_Getz(const void* sprite, const SprSurface* surface, int frame, int face, SprZone* zone);
int Spw_zonetexture(const void* sprite, const SprSurface* surface, int frame, int face,
                    SprZone* zone);
int Spw_Collision(const void* sprite, const int32_t point[2], int frame, int face);  // != 0: hit
// Drops the cache of decoded frames.
void Spw_FlushComp();
