// The game's fonts, index 0 to 9: bold Arial by cell height (the descriptions the start-up
// hands to the core's creation for the font manager).
#pragma once

#include <iterator>

#include "text/FontManager.h"

namespace Vorngen {

inline constexpr FontDescription kGameFonts[] = {
    {"Arial", 16, 700, 0}, {"Arial", 20, 700, 0}, {"Arial", 30, 700, 0}, {"Arial", 12, 700, 0},
    {"Arial", 14, 700, 0}, {"Arial", 25, 700, 0}, {"Arial", 37, 700, 0}, {"Arial", 15, 700, 0},
    {"Arial", 20, 700, 0}, {"Arial", 16, 700, 0},
};
inline constexpr int kGameFontCount = static_cast<int>(std::size(kGameFonts));

}  // namespace Vorngen
