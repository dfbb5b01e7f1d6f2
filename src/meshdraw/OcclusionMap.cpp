// Occlusion map: set-up of the level table, clear, pyramid, rectangle test and depth reduction.
#include "meshdraw/OcclusionMap.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "image/DepthKernels.h"
#include "meshdraw/FpuControl.h"
#include "meshdraw/MeshMath.h"
#include "platform/CpuInfo.h"
#include "platform/DebugLog.h"

namespace Vorngen {

namespace {

// Answers whether a screen rectangle can be seen past the depths already recorded. Depths are
// 16-bit reciprocals, so a larger value is nearer. Level 0 holds one depth per texel and the
// levels above pack a minimum and a maximum, which lets a test start coarse and descend only while
// the answer is open. Setup must come before SetScreenSize, which uses its size, and BuildPyramid
// must follow a change of level 0 before the next test. ReduceDepthToZ16 shrinks a larger depth
// image to the 16-bit format.
constexpr int kZ16 = 166;
constexpr int kArgb = 154;
constexpr int kD32 = 165;
constexpr int kZ32 = 168;

// Clearing the lowest set bit leaves 0 for a power of two: 64 & 63 is 0, but 96 & 95 is 64.
bool IsPowerOfTwo(uint32_t n) { return n && !(n & (n - 1)); }

uint32_t Log2(uint32_t n) {
  uint32_t l = 0;
  while (n > 1) {
    n >>= 1;
    ++l;
  }
  return l;
}

// w * 32768 as a 16-bit depth, saturated: w of 2 or more is nearer than anything stored.
uint32_t DepthOf(float w) {
  const float z = w * 32768.0f;
  // Zero, negative and NaN input all become 0, the farthest depth. Both limits are checked before
  // the cast, which is undefined for values out of range.
  if (!(z > 0.0f)) return 0;
  if (z >= 65535.0f) return 0xFFFF;
  return uint32_t(z);
}

}  // namespace

COcclusionMap::COcclusionMap(uint32_t n) { Setup(n); }

bool COcclusionMap::Setup(uint32_t n) {
  m_Size = 0;
  m_LevelCount = 0;
  std::fill(std::begin(m_LevelPixels), std::end(m_LevelPixels), nullptr);
  if (n < 2 || n > 32768 || !IsPowerOfTwo(n)) {
    LogMessage("COcclusionMap : taille %u refusée (puissance de deux de 2 à 32768)\n", n);
    return false;
  }
  // The largest n, 32768, gives 15 levels above level 0 and so fills kLevelSlots exactly.
  const uint32_t levels = Log2(n);
  if (!m_Level0.Create(n, n, CPixelFormat(kZ16), 0, 1) ||
      !m_Pyramid.Create(n / 2, n / 2, CPixelFormat(kArgb), int(n / 2), levels))
    return false;
  // Set only after both images exist, so a failed Create leaves size 0 and Test answers "may be
  // visible".
  m_Size = n;
  m_MaxX = m_MaxY = float(n - 1);
  m_LevelPixels[0] = m_Level0.LevelStart();
  m_LevelPitch[0] = int32_t(n);
  m_LevelPixels[1] = m_Pyramid.LevelStart();
  m_LevelPitch[1] = int32_t(n / 2);
  for (uint32_t l = 2; l <= levels; ++l) {
    // Pitches count texels, and pyramid texels take 4 bytes. For n = 8, level 1 is 4 wide, so
    // level 2 starts 64 bytes after it and level 3 another 16 bytes on.
    m_LevelPixels[l] = m_LevelPixels[l - 1] + 4 * size_t(m_LevelPitch[l - 1]) * m_LevelPitch[l - 1];
    m_LevelPitch[l] = m_LevelPitch[l - 1] / 2;
  }
  for (uint32_t l = 0; l <= levels; ++l) m_LevelShift[l] = uint8_t(Log2(uint32_t(m_LevelPitch[l])));
  m_LevelCount = levels + 1;
  return true;
}

int COcclusionMap::SetScreenSize(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) {
    LogMessage("COcclusionMap : taille d'écran %ux%u refusée\n", width, height);
    return -1;
  }
  // Depends on m_Size, so call this again after Setup changes the size. A 256 map on a 1024-pixel
  // width gives 0.25.
  m_ScaleX = float(m_Size) / float(width);
  m_ScaleY = float(m_Size) / float(height);
  return 0;
}

void COcclusionMap::Clear() {
  if (m_Size) ClearDepthMap(m_Level0, m_Size);
}

void COcclusionMap::BuildPyramid() {
  // The qualified name reaches the free function, which this method's own name would hide.
  if (m_Size) Vorngen::BuildPyramid(m_Level0, m_Pyramid, m_Size);
}

int COcclusionMap::Test(float x0, float y0, float x1, float y1, float w, bool rowsFromRight) {
  // Without a map or a screen size nothing is known to be hidden.
  if (!m_Size || m_ScaleX == 0.0f || m_ScaleY == 0.0f) return 1;
  const uint32_t z = DepthOf(w);
  const int last = int(m_Size) - 1;
  int rx0 = std::max(TruncateToInt(x0 * m_ScaleX), 0),
      ry0 = std::max(TruncateToInt(y0 * m_ScaleY), 0);
  int rx1 = std::min(TruncateToInt(x1 * m_ScaleX), last),
      ry1 = std::min(TruncateToInt(y1 * m_ScaleY), last);
  if (rx0 > rx1 || ry0 > ry1) return 1;  // off the map: the caller's to reject

  int rect[kLevelSlots][4];
  uint32_t level = 0;
  rect[0][0] = rx0, rect[0][1] = ry0, rect[0][2] = rx1, rect[0][3] = ry1;
  // Climbs until the rectangle fits one texel, keeping each level's rectangle for the way down. On
  // an 8 map, (3,2)-(6,5) becomes (1,1)-(3,2), then (0,0)-(1,1), then a single texel.
  while ((rect[level][0] != rect[level][2] || rect[level][1] != rect[level][3]) &&
         level + 1 < m_LevelCount) {
    for (int i = 0; i < 4; ++i) rect[level + 1][i] = rect[level][i] / 2;
    ++level;
  }
  if (level == 0) {
    const auto* texels = reinterpret_cast<const uint16_t*>(m_LevelPixels[0]);
    return texels[size_t(ry0) * m_LevelPitch[0] + rx0] <= z ? 1 : 0;
  }
  // The high half of a texel is the complement of its minimum, the low half its maximum. For z =
  // 0x4000 the bound is 0xBFFF: a minimum of 0x3000 gives 0xCFFF and may show the rectangle, and a
  // maximum of 0x4000 or less settles it as visible.
  const uint32_t hiddenAbove = 0xFFFFu - z;  // a minimum <= z has its complement >= this
  for (; level > 0; --level) {
    const auto* texels = reinterpret_cast<const uint32_t*>(m_LevelPixels[level]);
    const int* r = rect[level];
    bool found = false;
    for (int y = r[1]; y <= r[3] && !found; ++y) {
      for (int i = 0; i <= r[2] - r[0]; ++i) {
        const int x = rowsFromRight ? r[2] - i : r[0] + i;
        const uint32_t t = texels[size_t(y) * m_LevelPitch[level] + x];
        if ((t >> 16) >= hiddenAbove) {
          if ((t & 0xFFFF) <= z) return 1;
          found = true;
          break;
        }
      }
    }
    // Each texel touched is nearer than the rectangle throughout, so finer levels cannot change
    // the answer.
    if (!found) return 0;
  }
  return 1;  // the descent reached level 0 undecided
}

int COcclusionMap::IsRectVisiblePlain(float x0, float y0, float x1, float y1, float w) {
  return Test(x0, y0, x1, y1, w, false);
}
int COcclusionMap::IsRectVisibleP6(float x0, float y0, float x1, float y1, float w) {
  // The object lives until the function returns, so the whole test runs inside its scope.
  ScopedX87Control control(kKernelX87Control);
  return Test(x0, y0, x1, y1, w, true);
}
int COcclusionMap::IsRectVisible3DNow(float x0, float y0, float x1, float y1, float w) {
  ScopedX87Control control(kKernelX87Control);
  return Test(x0, y0, x1, y1, w, true);
}
int COcclusionMap::IsRectVisibleSSE(float x0, float y0, float x1, float y1, float w) {
  ScopedX87Control control(kKernelX87Control);
  return Test(x0, y0, x1, y1, w, true);
}

int COcclusionMap::TestRect(float x0, float y0, float x1, float y1, float w) {
  if (CpuFeatureFlags & kCpuSse) return IsRectVisibleSSE(x0, y0, x1, y1, w);
  if (CpuFeatureFlags & kCpu3DNow) return IsRectVisible3DNow(x0, y0, x1, y1, w);
  if (CpuFeatureFlags & kCpuCmov) return IsRectVisibleP6(x0, y0, x1, y1, w);
  return IsRectVisiblePlain(x0, y0, x1, y1, w);
}

bool ReduceDepthToZ16(CImage& dst, CImage& src) {
  const bool d32 = src.format == CPixelFormat(kD32);
  if (!(dst.format == CPixelFormat(kZ16)) || (!d32 && !(src.format == CPixelFormat(kZ32)))) {
    LogMessage("ReduceDepthToZ16 : formats non pris en charge\n");
    return false;
  }
  if (dst.width == 0 || dst.height == 0 || src.width < dst.width || src.height < dst.height) {
    LogMessage("ReduceDepthToZ16 : source %ux%u plus petite que la carte %ux%u\n", src.width,
               src.height, dst.width, dst.height);
    return false;
  }
  CImageLockScope locks;
  locks.Add(dst, CImage::kLockWrite);
  locks.Add(src, CImage::kLockRead);
  if (!dst.pixels || !src.pixels) return false;
  // The size check above makes both factors at least 1. A 1024x768 source on a 256x256 map gives
  // blocks of 4 by 3.
  const uint32_t bx = src.width / dst.width, by = src.height / dst.height;
  // The MMX kernels take only integer depths in 4x4 blocks onto a square map without row padding;
  // other cases use the loops below.
  const bool exact4 = !d32 && src.width == 4 * dst.width && src.height == 4 * dst.height &&
                      dst.width == dst.height && dst.pitch == int(dst.width);
  if (exact4 && (CpuFeatureFlags & (kCpuMmx | kCpuMmxExtensions))) {
    const int rowBytes = int(dst.width) * 2;
    const auto reduce = (CpuFeatureFlags & kCpuMmxExtensions) ? DepthMin4x4MMXExt : DepthMin4x4MMX;
    reduce(src.pixels, int(src.RowStride()), int(src.width) * 4, dst.pixels, int(dst.RowStride()),
           rowBytes);
    return true;
  }
  // Whole blocks only: a remainder of the source past the last block is not read.
  for (uint32_t ty = 0; ty < dst.height; ++ty) {
    auto* out = reinterpret_cast<uint16_t*>(dst.Row(int(ty)));
    for (uint32_t tx = 0; tx < dst.width; ++tx) {
      if (d32) {
        float m = FLT_MAX;
        for (uint32_t y = ty * by; y < (ty + 1) * by; ++y) {
          const auto* row = reinterpret_cast<const float*>(src.Row(int(y)));
          // The minimum is the farthest depth of the block, so a texel never claims to hide more
          // than the whole block does.
          for (uint32_t x = tx * bx; x < (tx + 1) * bx; ++x) m = std::min(m, row[x]);
        }
        out[tx] = uint16_t(DepthOf(m));
      } else {
        uint32_t m = 0xFFFFFFFFu;
        for (uint32_t y = ty * by; y < (ty + 1) * by; ++y) {
          const auto* row = reinterpret_cast<const uint32_t*>(src.Row(int(y)));
          for (uint32_t x = tx * bx; x < (tx + 1) * bx; ++x) m = std::min(m, row[x]);
        }
        // Both formats end on one scale: w = 0.5 is 0x40000000 here and becomes 0x4000, the 16384
        // that DepthOf(0.5) returns.
        out[tx] = uint16_t(m >> 16);
      }
    }
  }
  return true;
}

}  // namespace Vorngen
