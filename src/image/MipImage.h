// Memory image: all mip levels in one 64-byte-aligned heap block, or a palette and its pixels.
#pragma once

#include "image/Image.h"
#include "image/Palette.h"

namespace Vorngen {

class CMipImage : public CImage {
 public:
  // Largest heap block a memory image allocates; bigger requests fail with a logged error.
  static constexpr uint64_t kMaxBlockBytes = uint64_t{1} << 30;

  CMipImage() = default;
  // Pitch in pixels: 0 = width, negative = bottom-up; several levels always use the width.
  CMipImage(uint32_t width, uint32_t height, const CPixelFormat& format, int pitch = 0,
            uint32_t mipCount = 1);
  // Palette form: one level, the palette entries first and the pixels after them in one block.
  CMipImage(uint32_t width, uint32_t height, const CPixelFormat& format, uint32_t paletteWidth,
            uint32_t paletteHeight, const CPixelFormat& paletteFormat);
  ~CMipImage() override;

  // Selects a level; locks do not nest (a second Lock overwrites the saved values).
  void Lock(int level) override;
  // Restores the pixel pointer, width and height saved by the last Lock.
  void Unlock() override;

  // These return false (and leave the image without pixels) when the block cannot be had.
  bool Create(uint32_t width, uint32_t height, const CPixelFormat& format, int pitch = 0,
              uint32_t mipCount = 1);
  bool CreateWithPalette(uint32_t width, uint32_t height, const CPixelFormat& format,
                         uint32_t paletteWidth, uint32_t paletteHeight,
                         const CPixelFormat& paletteFormat);
  // Allocates the level chain for the current geometry and sets the pixel pointer.
  bool AllocateLevels();
  // Frees the pixels; width, height and format stay.
  void Destroy();

  CPalette& Palette() { return m_palette; }
  const CPalette& Palette() const { return m_palette; }
  // 64-byte-aligned start of level 0 (null without a block).
  uint8_t* LevelStart() const;
  // Byte size of the whole heap block as allocated (0 without one).
  uint64_t BlockBytes() const { return m_blockBytes; }

 private:
  void FreeBlock();
  void DropAttachedPalette();

  uint8_t* m_block = nullptr;
  uint64_t m_blockBytes = 0;
  CPalette m_palette;
  uint8_t* m_savedPixels = nullptr;
  uint32_t m_savedWidth = 0;
  uint32_t m_savedHeight = 0;
};

}  // namespace Vorngen
