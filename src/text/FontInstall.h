// Installs a font file for the game (the user's fonts folder, found by every later font
// creation) and uninstalls it.
#pragma once

namespace Vorngen {

// Refuses a null file, and a null value name when registering (the name is the font's entry
// in the system's font list, which has no equivalent here).
bool InstallFont(const char* fontFile, bool registerFont, const char* valueName);
bool UninstallFont(const char* fontFile, const char* valueName);

}  // namespace Vorngen
