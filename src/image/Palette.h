// Palette image: an image whose pixels are the entries of a colour palette.
#pragma once

#include "image/Image.h"

namespace Vorngen {

class CPalette : public CImage {
 public:
  CPalette() = default;
  // Owning palette of width x height entries.
  CPalette(uint32_t width, uint32_t height, const CPixelFormat& format);
  // Palette over foreign entries, never freed here.
  CPalette(uint32_t width, uint32_t height, const CPixelFormat& format, void* entries);
  ~CPalette() override;

  // Entries stay addressable without locking.
  void Lock(int) override {}
  void Unlock() override {}

  bool Create(uint32_t width, uint32_t height, const CPixelFormat& format);
  void Attach(uint32_t width, uint32_t height, const CPixelFormat& format, void* entries);
  void Destroy();

 private:
  void FreeOwned();
};

}  // namespace Vorngen
