// Starting and releasing the sprite library for the core's sprite format, with its file
// callbacks over the core's file manager. The core calls them through its world link.
#pragma once

#include <cstdint>

#include "sprite/Spr.h"

namespace Vorngen {

class CPixelFormat;

// Format block, Spr_Init and Spr_FileFonction; each failure is logged and start-up goes on.
void InitializeSprLib();
// Spr_Release when the library was started; true.
bool ReleaseSprLib();

// The format block of a pixel format (code, then per channel its lowest bit and 8 minus its
// width) as the library takes it.
SprFormat SpriteFormatBlock(const CPixelFormat& format);

// The file callbacks (the context is the file manager). Reads go in chunks of at most
// kSpriteReadChunk bytes, the current decor's sounds updated before each; they stop at the
// end of the file, at the size asked (0: the rest of the file) or at an error (-1).
constexpr int32_t kSpriteReadChunk = 256000;
uint32_t OpenSpriteCB(const char* name, void* context);
int32_t ReadSpriteCB(uint32_t handle, void* buffer, int32_t size, void* context);
void CloseSpriteCB(uint32_t handle, void* context);

}  // namespace Vorngen
