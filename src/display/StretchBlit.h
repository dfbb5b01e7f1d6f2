// The one rectangle-to-rectangle pixel copy: nearest-pixel stretching and channel conversion
// between formats; and the rectangle fill. Shared by our DirectDraw and by the software path
// of locked surfaces.
#pragma once

#include <cstdint>

#include "display/DDraw.h"

// Pixels of one image as the copy sees them. Masks are those of the image's channels (all 0
// for formats without channels, which only copy to the very same format).
struct PixelView {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitchBytes = 0;     // distance between rows; negative for bottom-up images
  int bytesPerPixel = 0;  // 1 to 4; 0 for formats that cannot be addressed by pixel
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
  uint32_t alpha = 0;
};

PixelView ViewOf(uint8_t* pixels, int width, int height, int pitchBytes,
                 const DDPIXELFORMAT& format);

// A rectangle (right and bottom excluded) that is not empty and lies inside the image.
bool RectInside(const RECT& rect, const PixelView& view);

// Copies source rectangle onto destination rectangle, stretching or shrinking each axis to
// fit. Returns DD_OK, DDERR_INVALIDRECT or DDERR_INVALIDPIXELFORMAT (formats that cannot be
// converted into each other). The rectangles may overlap within one image.
HRESULT StretchRect(const PixelView& dest, const RECT& destRect, const PixelView& source,
                    const RECT& sourceRect);

// Fills a rectangle with a pixel value (its low bytes). DD_OK or DDERR_INVALIDRECT.
HRESULT FillPixels(const PixelView& view, const RECT& rect, uint32_t value);
