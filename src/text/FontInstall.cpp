// Installs a font file for the game and uninstalls it.
#include "text/FontInstall.h"

#include <string>

#include "host/FontFiles.h"

namespace Vorngen {

bool InstallFont(const char* fontFile, bool registerFont, const char* valueName) {
  if (!fontFile || (registerFont && !valueName)) return false;
  std::string installed;
  return host::InstallFontFile(fontFile, installed);
}

bool UninstallFont(const char* fontFile, const char* /*valueName*/) {
  if (!fontFile) return false;
  return host::UninstallFontFile(fontFile);
}

}  // namespace Vorngen
