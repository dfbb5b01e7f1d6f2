// The game's screen factory: the screen names that scripts start, each with what makes its
// module. A name without its row opens nothing.
#include "game/GameCore.h"

namespace Vorngen {

std::span<const GameScreenRow> GameScreenRows() { return {}; }

}  // namespace Vorngen
