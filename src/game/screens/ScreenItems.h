// Items that the game screens make from the data root's files: a still sprite, a sprite button
// whose events go to a script. A file the root does not hold is noted in the log and gives none.
#pragma once

#include <memory>

#include "game/screens/ScreenSprites.h"
#include "script/ScriptManager.h"

namespace Vorngen {

class CButtonItem2;
class CSprItem;

// A still sprite at (x, y), drawn for the game's size, visible; null without its file.
std::unique_ptr<CSprItem> MakeScreenSprite(const char* name, const char* file, float x, float y);
// A sprite button at (x, y) without a label that sends its events to the script.
std::unique_ptr<CButtonItem2> MakeScreenButton(const char* name, const char* file, float x, float y,
                                               ScriptHandle script, void* owner);

}  // namespace Vorngen
