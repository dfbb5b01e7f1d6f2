// The abstract image surface: geometry, pixel format, flag word and the software lock protocol.
#pragma once

#include <cstdint>
#include <vector>

#include "image/PixelFormat.h"

namespace Vorngen {

class CImage {
 public:
  // Flag-word bits.
  static constexpr uint32_t kLockRead = 0x10000000;
  static constexpr uint32_t kLockWrite = 0x20000000;
  static constexpr uint32_t kLockReadWrite = 0x30000000;
  static constexpr uint32_t kLockHeld = 0x80000000;  // only makes the image count as locked
  static constexpr uint32_t kLockBits = 0xB0000000;
  static constexpr uint32_t kOwnsPixels = 0x40000000;
  static constexpr uint32_t kUnlockMask = 0x4FFFFFFF;

  CImage() = default;
  CImage(uint32_t width, uint32_t height, const CPixelFormat& format, int pitch, uint32_t flags,
         uint32_t mipCount);
  virtual ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // Makes mip level `level` addressable: pixels, width, height and pitch then describe it.
  virtual void Lock(int level) = 0;
  virtual void Unlock() = 0;
  // Unlock, from the one who locked, when what it wrote lies inside the rectangle given by its
  // left, top, right and bottom, these two excluded.
  virtual void UnlockDrawn(int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) { Unlock(); }

  // Stores the geometry; the pitch becomes the width when 0 or when there are several levels.
  void Setup(uint32_t width, uint32_t height, const CPixelFormat& format, int pitch, uint32_t flags,
             uint32_t mipCount);
  // Clears the pixel pointer, the pitch and the whole flag word.
  void Reset();
  // ORs the lock bits (restricted to kLockBits) into the flags, then locks the level.
  void LockWithFlags(uint32_t lockBits, int level);

  bool IsLocked() const { return (flags & kLockBits) != 0; }
  uint32_t BytesPerPixel() const { return format.bitsPerPixel / 8; }
  // Start of row y of the current level (pitch in pixels, negative for bottom-up images).
  uint8_t* Row(int y) const {
    return pixels + static_cast<intptr_t>(y) * pitch * static_cast<intptr_t>(BytesPerPixel());
  }
  // Bytes from one row to the next.
  intptr_t RowStride() const { return static_cast<intptr_t>(pitch) * BytesPerPixel(); }

  uint32_t flags = 0;
  uint32_t mipCount = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  int pitch = 0;
  uint8_t* pixels = nullptr;  // row 0 of the current level while locked
  CPixelFormat format;
};

// The lock protocol for a software routine: each image added is locked (with the given access
// bits, at the given level) only when it carries no lock bit, and those locked here are unlocked at
// the end in the order they were added (destination first, then sources). Any number of images may
// be added; past the first four the scope keeps them on the heap.
class CImageLockScope {
 public:
  CImageLockScope() = default;
  ~CImageLockScope();
  CImageLockScope(const CImageLockScope&) = delete;
  CImageLockScope& operator=(const CImageLockScope&) = delete;

  void Add(CImage& image, uint32_t lockBits, int level = 0);
  // Unlocks now what was locked here.
  void Release();

 private:
  static constexpr int kInlineCount = 4;
  CImage* m_locked[kInlineCount] = {};
  int m_count = 0;
  std::vector<CImage*> m_more;  // those locked after the first four
};

}  // namespace Vorngen
