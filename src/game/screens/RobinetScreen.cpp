// The taps puzzle's two panels and its answer.
#include "game/screens/RobinetScreen.h"

#include <algorithm>

#include "script/ScriptFunction.h"

namespace Vorngen {

namespace {

// Supplies the shared button panel with its layout, two sets of pictures and ideograms, and the
// answer to each. ChoosePanel reads a script global while the screen is built and keeps the choice
// in m_w25, which IsSolved later uses to take the matching answer.
const puzzle::CPickPanelInterface::Layout kLayout{
    "CASEROBINET(%d)", "SPR_CASEROBINET(%d,%d)", {399, 138, 62, 56}, 70, 80, 4, false};

constexpr std::array<int32_t, 16> kIdeogramsW25 = {7, 3,  1, 3, 1, 1,  3,  7,
                                                   3, 11, 7, 0, 0, 13, 13, 3};
constexpr std::array<int32_t, 16> kIdeogramsW26 = {3, 0, 0,  11, 1,  11, 3,  13,
                                                   1, 7, 21, 21, 13, 21, 21, 21};
// Button numbers, counted as column + 4 x row: 6 is column 2 of row 1. Their order here does not
// matter.
constexpr std::array<int32_t, 4> kAnswerW25 = {1, 6, 8, 15};
constexpr std::array<int32_t, 4> kAnswerW26 = {0, 6, 11, 13};

}  // namespace

const ScreenModuleSpec CRobinetModule::kSpec = puzzle::PuzzleModuleSpec(
    "Robinet", "scp\\Puzzles\\Robinet.scp", "scp\\Puzzles\\RobinetInterface.scp");

CRobinetInterface::CRobinetInterface(int width, int height)
    : CPickPanelInterface(width, height, kLayout) {}

puzzle::CPickPanelInterface::Panel CRobinetInterface::ChoosePanel() {
  float variant = 0.0f;
  // A failed read of the global, or a value other than exactly 25, selects the second panel.
  m_w25 = CScriptFunction::GetGlobalFloat("nPuzzleRobinetL", variant) && variant == 25.0f;
  if (m_w25)
    return {"jpg\\E_Puzzle_robinet_w25.jpg", "Spr\\E_Boutons_w25.SPR", kIdeogramsW25, false};
  return {"jpg\\E_Puzzle_robinet_w26.jpg", "Spr\\E_Boutons_w26.SPR", kIdeogramsW26, false};
}

bool CRobinetInterface::IsSolved(const std::array<int32_t, kMaxPicks>& picks) const {
  const std::array<int32_t, 4>& answer = m_w25 ? kAnswerW25 : kAnswerW26;
  // Looks for each answer among the picks, whatever the order: 15, 1, 8, 6 solves the first panel.
  // Since the panel never picks a button twice, finding all four leaves no room for a wrong one.
  return std::all_of(answer.begin(), answer.end(), [&](int32_t tap) {
    return std::find(picks.begin(), picks.end(), tap) != picks.end();
  });
}

}  // namespace Vorngen
