// The sprite library's start and release for the core, and its file callbacks over the core's
// file manager.
#include "world/SprLib.h"

#include <algorithm>

#include "core/Engine.h"
#include "core/files/FileManager.h"
#include "image/PixelFormat.h"
#include "platform/DebugLog.h"
#include "world/Decor.h"

namespace Vorngen {

namespace {
// Brings up the sprite library for the core's pixel format and gives it open, read and close
// callbacks that work on the core's file manager. Initialisation picks the format, turns its
// channel masks into the library's block and passes the file manager as the context that the
// callbacks cast back. This flag links the two ends: initialisation sets it, and release calls
// Spr_Release only while it is set, so a second release leaves the library alone.
bool g_sprLibInitialised = false;

// The floor at 0 keeps a channel wider than 8 bits from wrapping in the unsigned byte: a 5-bit
// mask gives 3, a 10-bit one 0.
uint8_t Loss(uint32_t mask) { return static_cast<uint8_t>(std::max(0, 8 - MaskWidth(mask))); }
}  // namespace

SprFormat SpriteFormatBlock(const CPixelFormat& f) {
  SprFormat block{};
  // Depth settles the code before the green width is looked at: 5-6-5 gives 0, 5-5-5 gives 1.
  block.code = f.bitsPerPixel == 32 ? 2 : MaskWidth(f.greenMask) == 6 ? 0 : 1;
  block.redShift = static_cast<uint8_t>(MaskShift(f.redMask));
  block.redLoss = Loss(f.redMask);
  block.greenShift = static_cast<uint8_t>(MaskShift(f.greenMask));
  block.greenLoss = Loss(f.greenMask);
  block.blueShift = static_cast<uint8_t>(MaskShift(f.blueMask));
  block.blueLoss = Loss(f.blueMask);
  return block;
}

uint32_t OpenSpriteCB(const char* name, void* context) {
  auto* files = static_cast<CFileManager*>(context);
  FileHandle handle = 0;
  if (!files || !name || !files->Open(handle, name, "rb")) {
    LogMessage("Erreur( CSpr \\ OpenSpriteCB ) : Ouverture fichier impossible !\n");
    return 0;
  }
  return handle;
}

int32_t ReadSpriteCB(uint32_t handle, void* buffer, int32_t size, void* context) {
  auto* files = static_cast<CFileManager*>(context);
  if (!files || !buffer || size < 0) return -1;
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t total = 0;
  while (size == 0 || total < size) {
    // With 600000 bytes asked and full reads, the passes want 256000, 256000 and 88000; after a
    // short read the loop asks again for the remainder.
    const int32_t want = size == 0 ? kSpriteReadChunk : std::min(kSpriteReadChunk, size - total);
    if (IEngine* core = PeekEngine())
      if (CDecor* decor = core->GetCurDecorPtr()) decor->UpdateSounds();
    const int n = files->Read(handle, out + total, want);
    if (n < 0) return -1;
    if (n == 0) break;
    total += n;
  }
  return total;
}

void CloseSpriteCB(uint32_t handle, void* context) {
  if (auto* files = static_cast<CFileManager*>(context)) files->Close(handle);
}

void InitializeSprLib() {
  IEngine* core = PeekEngine();
  if (!core) return;
  const CPixelFormat format =
      core->IsHardware() ? CPixelFormat(kFormatA8R8G8B8) : core->GetScreenFormat();
  const SprFormat block = SpriteFormatBlock(format);
  if (Spr_Init(kSprLibVersion, &block, 0) != 0)
    LogMessage(
        "Erreur( InitializeSprLib ) : Erreur initialisation lib de sprite( les Dlls doivent être "
        "à coté de l'EXE !\n");
  if (Spr_FileFonction(&OpenSpriteCB, &ReadSpriteCB, &CloseSpriteCB, &core->GetFileManager()) != 0)
    LogMessage("Erreur( InitializeSprLib ) : Erreur initialisation callback fichier !\n");
  g_sprLibInitialised = true;
}

bool ReleaseSprLib() {
  if (g_sprLibInitialised) Spr_Release();
  g_sprLibInitialised = false;
  return true;
}

}  // namespace Vorngen
