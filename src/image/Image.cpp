// Image base: set-up, reset, locking with flags and the lock protocol scope.
#include "image/Image.h"

namespace Vorngen {

CImage::CImage(uint32_t w, uint32_t h, const CPixelFormat& f, int p, uint32_t fl, uint32_t mips) {
  Setup(w, h, f, p, fl, mips);
}

CImage::~CImage() = default;

void CImage::Setup(uint32_t w, uint32_t h, const CPixelFormat& f, int p, uint32_t fl,
                   uint32_t mips) {
  flags = fl;
  height = h;
  width = w;
  format = f;
  mipCount = mips;
  pitch = (mips > 1 || p == 0) ? static_cast<int>(w) : p;
  pixels = nullptr;
}

void CImage::Reset() {
  pixels = nullptr;
  pitch = 0;
  flags = 0;
}

void CImage::LockWithFlags(uint32_t lockBits, int level) {
  flags |= lockBits & kLockBits;
  Lock(level);
}

CImageLockScope::~CImageLockScope() { Release(); }

void CImageLockScope::Add(CImage& image, uint32_t lockBits) {
  if (image.IsLocked() || m_count == kCapacity) return;
  image.flags |= lockBits & CImage::kLockBits;
  image.Lock(0);
  m_locked[m_count++] = &image;
}

void CImageLockScope::Release() {
  for (int i = 0; i < m_count; ++i) {
    m_locked[i]->flags &= CImage::kUnlockMask;
    m_locked[i]->Unlock();
  }
  m_count = 0;
}

}  // namespace Vorngen
