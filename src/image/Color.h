// The engine's packed colour value, 0xAARRGGBB.
#pragma once

#include <cstdint>

namespace Vorngen {

// Keeps one colour in a 32-bit word: the component constructor packs alpha, red, green and blue
// from the top byte down, the accessors shift them out again, and equality compares the whole
// word, alpha included.
class CColor {
 public:
  constexpr CColor() = default;
  // Not explicit, so a bare uint32_t converts to a colour implicitly.
  constexpr CColor(uint32_t argb) : value(argb) {}
  // Each component above 255 (a negative one included, read unsigned) becomes 255.
  constexpr CColor(int red, int green, int blue, int alpha)
      : value(Clamp(alpha) << 24 | Clamp(red) << 16 | Clamp(green) << 8 | Clamp(blue)) {}

  constexpr uint32_t Alpha() const { return value >> 24; }
  constexpr uint32_t Red() const { return (value >> 16) & 0xFF; }
  constexpr uint32_t Green() const { return (value >> 8) & 0xFF; }
  constexpr uint32_t Blue() const { return value & 0xFF; }

  constexpr bool operator==(const CColor& o) const { return value == o.value; }
  constexpr bool operator!=(const CColor& o) const { return value != o.value; }

  uint32_t value = 0;

 private:
  static constexpr uint32_t Clamp(int c) {
    return static_cast<uint32_t>(c) > 255 ? 255u : static_cast<uint32_t>(c);
  }
};

}  // namespace Vorngen
