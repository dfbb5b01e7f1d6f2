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
  // A negative pitch survives only for a single level: width 64 with p = -80 keeps -80, but two
  // levels give 64.
  pitch = (mips > 1 || p == 0) ? static_cast<int>(w) : p;
  pixels = nullptr;
}

void CImage::Reset() {
  // Geometry, format and level count stay; kOwnsPixels goes with the other flags, and nothing is
  // freed here.
  pixels = nullptr;
  pitch = 0;
  flags = 0;
}

void CImage::LockWithFlags(uint32_t lockBits, int level) {
  flags |= lockBits & kLockBits;
  Lock(level);
}

CImageLockScope::~CImageLockScope() { Release(); }

void CImageLockScope::Add(CImage& image, uint32_t lockBits, int level) {
  // An image already locked is not recorded, so its earlier holder keeps the lock and a repeated
  // Add does nothing.
  if (image.IsLocked()) return;
  image.flags |= lockBits & CImage::kLockBits;
  image.Lock(level);
  if (m_count < kInlineCount)
    m_locked[m_count++] = &image;
  else
    m_more.push_back(&image);
}

void CImageLockScope::Release() {
  auto unlock = [](CImage* image) {
    // The lock bits go before Unlock runs; kOwnsPixels survives the mask.
    image->flags &= CImage::kUnlockMask;
    image->Unlock();
  };
  for (int i = 0; i < m_count; ++i) unlock(m_locked[i]);
  for (CImage* image : m_more) unlock(image);
  m_count = 0;
  m_more.clear();
}

}  // namespace Vorngen
