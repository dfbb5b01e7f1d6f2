// Font files installed for the user: copied into the user's fonts folder and made known to
// fontconfig at once, or removed again.
#pragma once

#include <string>

namespace host {

// The user's fonts folder: $XDG_DATA_HOME/fonts, else ~/.local/share/fonts.
std::string UserFontFolder();

// Copies the file into the user's fonts folder (replacing one of the same name) and adds it to
// the fonts this process finds; installed receives the destination. False when it cannot be
// copied or fontconfig refuses it.
bool InstallFontFile(const std::string& file, std::string& installed);
// Removes the user's copy of the file (by its name) and forgets it; false when there was none
// to remove.
bool UninstallFontFile(const std::string& file);

}  // namespace host
