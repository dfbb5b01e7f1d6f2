// The ideograms puzzle's board and the three ideograms it asks for.
#include "game/screens/IdeogrammesScreen.h"

#include <algorithm>

namespace Vorngen {

namespace {

// Supplies the data and the win test for a pick panel whose handling lives in the base class. The
// layout goes in through the constructor, the pictures and button values through ChoosePanel, and
// IsSolved judges the picks.
constexpr int kPicks = 3;
const puzzle::CPickPanelInterface::Layout kLayout{
    "IDEOGRAM(%d)", "SPR_IDEOGRAM(%d,%d)", {427, 213, 56, 50}, 62, 71, kPicks, true};

constexpr std::array<int32_t, 16> kIdeograms = {17, 1,  6, 3,  8,  7, 19, 11,
                                                5,  18, 9, 10, 15, 0, 13, 16};
constexpr std::array<int32_t, kPicks> kRequired = {13, 11, 5};

}  // namespace

const ScreenModuleSpec CIdeogrammesModule::kSpec = puzzle::PuzzleModuleSpec(
    "Ideogrammes", "scp\\Puzzles\\Ideogrammes.scp", "scp\\Puzzles\\IdeogrammesInterface.scp");

CIdeogrammesInterface::CIdeogrammesInterface(int width, int height)
    : CPickPanelInterface(width, height, kLayout) {}

puzzle::CPickPanelInterface::Panel CIdeogrammesInterface::ChoosePanel() {
  return {"jpg\\PT_ideogrammes.jpg", "Spr\\PT_Boutons_w03.SPR", kIdeograms, true};
}

// Picks are button indices, looked up in kIdeograms before comparing; a negative one matches
// nothing. The values 13, 11 and 5 sit at indices 14, 7 and 8, so picks of 8, 14 and 7 solve it.
bool CIdeogrammesInterface::IsSolved(const std::array<int32_t, kMaxPicks>& picks) const {
  return std::all_of(kRequired.begin(), kRequired.end(), [&](int32_t ideogram) {
    return std::any_of(picks.begin(), picks.begin() + kPicks,
                       [&](int32_t k) { return k >= 0 && kIdeograms[k] == ideogram; });
  });
}

}  // namespace Vorngen
