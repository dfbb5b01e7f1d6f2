// The color the script functions build from three components.
#pragma once

#include <cstdint>

namespace Vorngen {

// The opaque color of r, g and b, each taken modulo 256.
constexpr uint32_t ScriptColor(int32_t r, int32_t g, int32_t b) {
  return 0xFF000000u | (static_cast<uint32_t>(r) & 0xFF) << 16 |
         (static_cast<uint32_t>(g) & 0xFF) << 8 | (static_cast<uint32_t>(b) & 0xFF);
}

}  // namespace Vorngen
