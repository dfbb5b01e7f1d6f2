// Drawing primitives on images: fills, clears, pixels, clipped lines, outlines, checkerboards and
// text in the bitmap font.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/Color.h"
#include "image/Image.h"
#include "image/IntPoint.h"
#include "render3d/IntRect.h"

namespace Vorngen {

// FillRect and ClearImage lock the image for writing when it carries no lock bit; the other
// operations need an image that the caller has locked. Every operation clips to the image (and
// to the clip rectangle where one is given), so no rectangle or point reaches outside it.
// Layouts served: paletted 8 and 16 bits, direct 8, 16, 24 and 32 bits; others draw nothing.
void FillRect(CImage& image, const CIntRect& rect, const CColor& color);
void ClearImage(CImage& image, const CColor& color);

// Writes count pixels of bytesPerPixel (1 to 4; others write nothing) bytes from row on, each
// the low bytes of value. The plain form writes pixel by pixel, the SSE2 form 48 bytes (a whole
// number of pixels of every size) a step; FillPixelRun takes SSE2 when the feature word has
// kCpuSse2.
void FillPixelRun(uint8_t* row, size_t count, int bytesPerPixel, uint32_t value);
void FillPixelRunPlain(uint8_t* row, size_t count, int bytesPerPixel, uint32_t value);
void FillPixelRunSse2(uint8_t* row, size_t count, int bytesPerPixel, uint32_t value);

void PlotPixelClipped(CImage& image, const CIntPoint& point, const CIntRect& clip,
                      const CColor& color);
void PlotPixel(CImage& image, const CIntPoint& point, const CColor& color);

// Cohen-Sutherland clipping with rounded crossings; true when a part of the segment remains.
bool ClipLine(const CIntRect& rect, int& x0, int& y0, int& x1, int& y1);
void DrawLineClipped(CImage& image, const CIntPoint& from, const CIntPoint& to,
                     const CIntRect& clip, const CColor& color);
void DrawLine(CImage& image, const CIntPoint& from, const CIntPoint& to, const CColor& color);

void DrawRectFrameClipped(CImage& image, const CIntRect& rect, const CIntRect& clip,
                          const CColor& color);
void DrawRectFrame(CImage& image, const CIntRect& rect, const CColor& color);

// Black (0xFF000000) and white squares; the top-left square is white. A size of 0 counts as 1.
void FillCheckerboard(CImage& image, unsigned squareSize);
void FillCheckerboardRect(CImage& image, unsigned squareSize, const CIntRect& rect);

// Text in the bitmap font: each character's cell spans x + 1 to x + cell width; no character has
// a special meaning.
void DrawBitmapTextClipped(CImage& image, const CIntPoint& point, const char* text,
                           const CIntRect& clip, const CColor& color);
void DrawBitmapText(CImage& image, const CIntPoint& point, const char* text, const CColor& color);

}  // namespace Vorngen
