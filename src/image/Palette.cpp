// Palette image: owned or attached colour entries.
#include "image/Palette.h"

#include <new>

#include "platform/DebugLog.h"

namespace Vorngen {

// Keeps colour entries behind the image's pixel pointer, either in a zeroed array of its own or in
// memory lent by the caller. The ownership flag tells the two apart, so Create, Attach and Destroy
// call FreeOwned before they set up or reset the image.
CPalette::CPalette(uint32_t w, uint32_t h, const CPixelFormat& f) { Create(w, h, f); }

CPalette::CPalette(uint32_t w, uint32_t h, const CPixelFormat& f, void* entries) {
  Attach(w, h, f, entries);
}

CPalette::~CPalette() { FreeOwned(); }

void CPalette::FreeOwned() {
  if (flags & kOwnsPixels) delete[] pixels;
  pixels = nullptr;
}

bool CPalette::Create(uint32_t w, uint32_t h, const CPixelFormat& f) {
  FreeOwned();
  Setup(w, h, f, static_cast<int>(w), kOwnsPixels, 1);
  uint64_t bytes = uint64_t{w} * h * f.BytesPerPixel();
  // Exactly 16 MiB still passes: 2048 x 2048 entries of 4 bytes make 16777216.
  if (bytes > (1u << 24)) {
    LogMessage("CPalette : palette trop grande (%ux%u)\n", w, h);
    Reset();
    return false;
  }
  pixels = new (std::nothrow) uint8_t[bytes ? bytes : 1]();
  if (!pixels) {
    Reset();
    return false;
  }
  return true;
}

void CPalette::Attach(uint32_t w, uint32_t h, const CPixelFormat& f, void* entries) {
  FreeOwned();
  Setup(w, h, f, static_cast<int>(w), 0, 1);
  pixels = static_cast<uint8_t*>(entries);
}

void CPalette::Destroy() {
  FreeOwned();
  Reset();
}

}  // namespace Vorngen
