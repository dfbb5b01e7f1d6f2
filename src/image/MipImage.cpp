// Memory image: the level chain block, the palette form and level selection.
#include "image/MipImage.h"

#include <cstdlib>
#include <new>

#include "platform/DebugLog.h"

namespace Vorngen {
namespace {

// Allocates the memory behind an image as one block, holding either a chain of mip levels or a
// palette followed by its pixels. Creating an image drops a palette that points into the old
// block, frees that block, then sets up and allocates anew. Lock points the image at one level of
// the chain, and Unlock puts back the saved pixels and size.
uint8_t* AlignUp64(uint8_t* p) {
  return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 63) & ~uintptr_t{63});
}

uint8_t* AllocateBlock(uint64_t bytes) {
  if (bytes > CMipImage::kMaxBlockBytes) {
    LogMessage("CMipImage : allocation refusée (%llu octets)\n",
               static_cast<unsigned long long>(bytes));
    return nullptr;
  }
  uint8_t* block = new (std::nothrow) uint8_t[bytes ? bytes : 1];
  if (!block)
    LogMessage("CMipImage : mémoire insuffisante (%llu octets)\n",
               static_cast<unsigned long long>(bytes));
  return block;
}

}  // namespace

// The result of Create is dropped here; a failed allocation shows as null pixels.
CMipImage::CMipImage(uint32_t w, uint32_t h, const CPixelFormat& f, int p, uint32_t mips) {
  Create(w, h, f, p, mips);
}

CMipImage::CMipImage(uint32_t w, uint32_t h, const CPixelFormat& f, uint32_t pw, uint32_t ph,
                     const CPixelFormat& pf) {
  CreateWithPalette(w, h, f, pw, ph, pf);
}

CMipImage::~CMipImage() { FreeBlock(); }

// A palette left attached to a block that is about to be freed would point at freed memory.
void CMipImage::DropAttachedPalette() {
  // Only a palette that does not own its pixels and points inside this block is dropped; one with
  // its own memory survives.
  if (m_block && !(m_palette.flags & kOwnsPixels) && m_palette.pixels >= m_block &&
      m_palette.pixels < m_block + m_blockBytes)
    m_palette.Destroy();
}

void CMipImage::FreeBlock() {
  delete[] m_block;
  m_block = nullptr;
  m_blockBytes = 0;
}

bool CMipImage::Create(uint32_t w, uint32_t h, const CPixelFormat& f, int p, uint32_t mips) {
  DropAttachedPalette();
  FreeBlock();
  Setup(w, h, f, p, kOwnsPixels, mips);
  return AllocateLevels();
}

bool CMipImage::AllocateLevels() {
  DropAttachedPalette();
  FreeBlock();
  pixels = nullptr;
  uint64_t b = format.BytesPerPixel();
  uint64_t absPitch = pitch < 0 ? -static_cast<int64_t>(pitch) : pitch;
  // The sum is kept in 128 bits so that large sizes cannot wrap to a small allocation. Each level
  // takes a quarter of the bytes before it: 256 x 256 at 4 bytes with 3 levels is 262144 + 65536 +
  // 16384 = 344064.
  unsigned __int128 s = static_cast<unsigned __int128>(absPitch) * b * height;
  unsigned __int128 sum = 0;
  for (uint32_t k = 0; k < mipCount && sum <= kMaxBlockBytes; ++k) {
    sum += s;
    s >>= 2;
  }
  // An oversized sum becomes one byte over the limit, which AllocateBlock refuses.
  uint64_t total = sum > kMaxBlockBytes ? kMaxBlockBytes + 1 : static_cast<uint64_t>(sum);
  m_block = AllocateBlock(total + 63);
  if (!m_block) return false;
  m_blockBytes = total + 63;
  uint8_t* start = AlignUp64(m_block);
  // With a negative pitch, row 0 is the last row in memory, so pixels starts there and later rows
  // step back towards start.
  pixels = pitch >= 0 ? start : start + absPitch * b * (height ? height - 1 : 0);
  return true;
}

bool CMipImage::CreateWithPalette(uint32_t w, uint32_t h, const CPixelFormat& f, uint32_t pw,
                                  uint32_t ph, const CPixelFormat& pf) {
  DropAttachedPalette();
  FreeBlock();
  Setup(w, h, f, 0, kOwnsPixels, 1);
  unsigned __int128 paletteBytes = static_cast<unsigned __int128>(pw) * ph * pf.BytesPerPixel();
  unsigned __int128 pixelBytes = static_cast<unsigned __int128>(w) * h * f.BytesPerPixel();
  unsigned __int128 sum = paletteBytes + pixelBytes;
  m_block = AllocateBlock(sum > kMaxBlockBytes ? kMaxBlockBytes + 1 : static_cast<uint64_t>(sum));
  if (!m_block) {
    m_palette.Destroy();
    return false;
  }
  m_blockBytes = static_cast<uint64_t>(sum);
  // The palette sits at the front: 256 entries of 4 bytes put the first pixel at byte 1024.
  pixels = m_block + static_cast<uint64_t>(paletteBytes);
  m_palette.Attach(pw, ph, pf, m_block);
  return true;
}

void CMipImage::Destroy() {
  // The palette goes first, while the block it may point into still exists.
  m_palette.Destroy();
  FreeBlock();
  Reset();
}

uint8_t* CMipImage::LevelStart() const { return m_block ? AlignUp64(m_block) : nullptr; }

void CMipImage::Lock(int level) {
  // Saved before the early returns, so Unlock has valid values even when no level was selected.
  m_savedPixels = pixels;
  m_savedWidth = width;
  m_savedHeight = height;
  if (mipCount == 1) return;
  // A level the chain does not hold is refused: the image keeps describing what it did.
  if (level < 0 || static_cast<uint32_t>(level) >= mipCount || !m_block) return;
  uint64_t b = format.BytesPerPixel();
  uint64_t offset = 0;
  // Must shrink as in AllocateLevels. For 256 x 256 at 4 bytes, level 2 starts at 262144 + 65536 =
  // 327680 and is 64 x 64.
  uint64_t s = uint64_t{width} * height * b;
  for (int k = 0; k < level; ++k) {
    offset += s;
    s >>= 2;
  }
  pixels = LevelStart() + offset;
  width >>= level;
  height >>= level;
  pitch = static_cast<int>(width);
}

void CMipImage::Unlock() {
  pixels = m_savedPixels;
  width = m_savedWidth;
  height = m_savedHeight;
}

}  // namespace Vorngen
