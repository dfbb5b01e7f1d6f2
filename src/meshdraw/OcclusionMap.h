// Occlusion map: a square min/max depth pyramid of the screen that tells whether a screen
// rectangle at a given reciprocal depth may still be visible.
#pragma once

#include <cstdint>

#include "image/Image.h"
#include "image/MipImage.h"

namespace Vorngen {

class COcclusionMap {
 public:
  static constexpr uint32_t kLevelSlots = 16;

  // n: a power of two from 2 to 32768; any other size is refused (logged) and leaves a map
  // that answers every test with "may be visible".
  explicit COcclusionMap(uint32_t n);
  bool Setup(uint32_t n);
  // Map texels per screen pixel; a zero size is refused (logged) and returns -1.
  int SetScreenSize(uint32_t width, uint32_t height);
  void Clear();
  void BuildPyramid();

  // Nonzero when the inclusive screen rectangle, whose nearest point has reciprocal depth w,
  // may be visible; 0 when the map hides it. Chooses by CpuFeatureFlags.
  int TestRect(float x0, float y0, float x1, float y1, float w);
  int IsRectVisiblePlain(float x0, float y0, float x1, float y1, float w);
  int IsRectVisibleP6(float x0, float y0, float x1, float y1, float w);
  int IsRectVisible3DNow(float x0, float y0, float x1, float y1, float w);
  int IsRectVisibleSSE(float x0, float y0, float x1, float y1, float w);

  float m_ScaleX = 0.0f, m_ScaleY = 0.0f;
  float m_MaxX = 0.0f, m_MaxY = 0.0f;
  uint32_t m_Size = 0;
  uint8_t* m_LevelPixels[kLevelSlots] = {};
  int32_t m_LevelPitch[kLevelSlots] = {};
  uint8_t m_LevelShift[kLevelSlots] = {};
  uint32_t m_LevelCount = 0;  // levels 0 .. log2(n)
  CMipImage m_Level0;
  CMipImage m_Pyramid;

 private:
  int Test(float x0, float y0, float x1, float y1, float w, bool rowsFromRight);
};

// Fills a "z16" image from a "d32" (floats holding w) or "z32" (w * 2^31) depth image, each
// texel the nearest-to-far minimum of its block. The source must be at least as large as the
// destination; other sizes and formats are refused (logged). Returns whether it reduced.
bool ReduceDepthToZ16(CImage& destination, CImage& source);

}  // namespace Vorngen
