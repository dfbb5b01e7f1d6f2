// The DirectX information library. Our DirectX is always complete: level 7, and every DirectX
// system file answers DirectX 7's version.
#include "display/DXInfo.h"

#include <cstdio>

#include "display/DirectXProbe.h"
#include "host/MessageBox.h"

namespace Vorngen {

// Reports the DirectX level and the versions of DirectX system files, and keeps a result code that
// GetErrorText turns into a French sentence. Init opens the object when the caller's banner
// matches; GetDXVersion and GetDllVersionText refuse to work before that, while GetDllVersion and
// GetFileVersionText do not check it. The versions come from the probe functions, and m_code is
// shared by the calls, so it must be read before the next one.
DXInfo::~DXInfo() { Close(); }

bool DXInfo::Init(const char* headerVersion) {
  ResetCodes();
  // A null banner becomes empty text, which takes the mismatch path with its warning box.
  const std::string given = headerVersion ? headerVersion : "";
  if (given != kDXInfoBanner) {
    ShowMessageBox(kDXInfoBanner,
                   std::string("Erreur : La library Vorn DxInfo est une version ") + kDXInfoBanner +
                       " alors que le .h est une version " + given,
                   host::MB_OK, host::IDOK);
    SetCodes(kDXInfoNotOpen);
    return false;
  }
  m_open = true;
  SetCodes(kDXInfoSucceeded);
  return true;
}

bool DXInfo::Close() {
  if (!m_open) {
    SetCodes(kDXInfoNotOpen);
    return false;
  }
  ResetCodes();
  m_open = false;
  SetCodes(kDXInfoSucceeded);
  return true;
}

int DXInfo::GetDXVersion() {
  ResetCodes();
  if (!m_open) {
    SetCodes(kDXInfoNotOpen);
    return 0;
  }
  uint32_t version = 0;
  int32_t platform = 0;
  DirectXVersionProbe(version, platform);
  // The level sits above the low byte: 0x0700 gives 7.
  return static_cast<int>(version >> 8);
}

bool DXInfo::GetDllVersion(const char* fileName, int* major, int* minor, int* build) {
  if (!fileName || !major || !minor || !build) return true;
  // This text is not parsed. The probe only decides success, and the numbers are fixed constants.
  std::string version;
  if (!DirectXFileVersion(fileName, version)) {
    SetCodes(kDXInfoFileMissing);
    return false;
  }
  *major = kDirectXDllMajor;
  *minor = kDirectXDllMinor;
  *build = kDirectXDllBuild;
  return true;
}

bool DXInfo::GetDllVersionText(int id, std::string* text) {
  ResetCodes();
  if (!m_open) {
    SetCodes(kDXInfoNotOpen);
    return false;
  }
  if (!text) {
    SetCodes(kDXInfoBadArgument);
    return false;
  }
  // The check guards the table index below: 100 reads entry 0 and 127 reads entry 27.
  if (id < kDXInfoFirstDll || id > kDXInfoLastDll) {
    SetCodes(kDXInfoNoVersion);
    return false;
  }
  const char* name = DirectXDllNames[id - kDXInfoFirstDll];
  int major = 0, minor = 0, build = 0;
  if (GetDllVersion(name, &major, &minor, &build)) {
    // Three int values take at most 11 characters each, so with two dots and the terminator 36
    // bytes are enough.
    char line[48];
    std::snprintf(line, sizeof line, "%d.%d.%d", major, minor, build);
    *text = line;
    return true;
  }
  if (GetFileVersionText(name, text)) return true;
  // Replaces the kDXInfoFileMissing that GetDllVersion has just left.
  SetCodes(kDXInfoNoVersion);
  return false;
}

bool DXInfo::GetFileVersionText(const char* fileName, std::string* text) {
  if (!fileName || !text) return false;
  return DirectXFileVersion(fileName, *text);
}

int DXInfo::GetError(bool* set) const {
  // Some queries, such as GetDXVersion, leave the code unset when they succeed, so false here does
  // not mean failure.
  if (set) *set = m_code != kDXInfoUnset;
  return m_code;
}

void DXInfo::GetErrorText(std::string* text) const {
  if (!text) return;
  switch (m_code) {
    case kDXInfoUnset:
      *text = "Le code d'erreur n'a pas encore été initialisé.";
      break;
    case kDXInfoSucceeded:
      *text = "La derniere fonction à reussi.";
      break;
    case kDXInfoNotOpen:
      *text = "L'objet n'est pas initialisé.";
      break;
    case kDXInfoNoSystemFolder:
      *text = "Le répertoire systéme de windows ne peut être déterminé.";
      break;
    case kDXInfoFileMissing:
      *text = "Un fichier est introuvable.";
      break;
    case kDXInfoNoVersion:
      *text = "Le numéro de version de cette dll ne peut être lu.";
      break;
    case kDXInfoBadArgument:
      *text = "Un des arguments de la fonction est invalide.";
      break;
    default:
      *text = "Code d'erreur inconnu !";
      break;
  }
}

}  // namespace Vorngen
