// Screen fill: one colour added with saturation over the whole finished frame (the game's
// colour filter), through a system-memory copy of the back buffer.
#pragma once

#include <cstdint>

#include "display/DirectDrawSurface.h"
#include "image/Color.h"

namespace Vorngen {

// Layouts of the 16-bit tables.
enum FillLayout : int {
  kFillLayout555 = 15,
  kFillLayout565 = 16,
};

class CScreenFill {
 public:
  CScreenFill() = default;
  virtual ~CScreenFill();
  CScreenFill(const CScreenFill&) = delete;
  CScreenFill& operator=(const CScreenFill&) = delete;

  // Stores the colour; on the software path also creates the work surface and the tables.
  bool Create(const CColor& color);
  void Release();
  void SetColor(const CColor& color) { m_color = color; }
  const CColor& GetColor() const { return m_color; }
  // Adds the colour over the back buffer: through the render device on the hardware path (a
  // screen quad blended additively), otherwise in software.
  void Draw();

  // The 16-bit tables: blue, green and red by [5-bit amount][pixel byte], each entry the new
  // channel in its place. Other layouts build nothing.
  static void BuildTables(int layout);
  static int TablesLayout();
  // Passes over locked pixels; the pitch is in pixels and may exceed the width.
  // The 16-bit pass goes through the tables; the SSE2 and AVX2 forms add to each channel of the
  // tables' layout with saturation, which gives the same pixels (without tables of a 16-bit
  // layout they run the plain form). Chooses the AVX2 or the SSE2 form when the processor has
  // it; the AVX2 forms run only on a processor with kCpuAvx2.
  static void FillPass16(uint8_t* pixels, int r5, int g5, int b5, uint32_t width, uint32_t height,
                         int pitch);
  static void FillPass16Plain(uint8_t* pixels, int r5, int g5, int b5, uint32_t width,
                              uint32_t height, int pitch);
  static void FillPass16Sse2(uint8_t* pixels, int r5, int g5, int b5, uint32_t width,
                             uint32_t height, int pitch);
  static void FillPass16Avx2(uint8_t* pixels, int r5, int g5, int b5, uint32_t width,
                             uint32_t height, int pitch);
  // Adds r5, g5, b5 times 8 to the red, green and blue bytes with saturation; the fourth byte
  // stays. Chooses the SSE2 form when the processor has it (an AVX2 form gains too little: the
  // SSE2 one runs at the speed of a copy of the pixels).
  static void FillPass32(uint8_t* pixels, int r5, int g5, int b5, uint32_t width, uint32_t height,
                         int pitch);
  static void FillPass32Plain(uint8_t* pixels, int r5, int g5, int b5, uint32_t width,
                              uint32_t height, int pitch);
  static void FillPass32Sse2(uint8_t* pixels, int r5, int g5, int b5, uint32_t width,
                             uint32_t height, int pitch);

  CDirectDrawSurface& WorkSurface() { return m_work; }

 private:
  bool CreateWorkSurface();
  void DrawThroughDevice();

  CDirectDrawSurface m_work;
  CColor m_color;
};

}  // namespace Vorngen
