// Print services over the engine's own managers: database, strings, game files and the
// display's back buffer.
#include "core/print/PrintServices.h"

#include "core/files/FileManager.h"
#include "core/files/StringManager.h"
#include "display/DirectDrawWindow.h"

namespace Vorngen {

bool ReadGameFile(CFileManager& files, const char* name, std::vector<uint8_t>& bytes,
                  size_t maxBytes) {
  bytes.clear();
  FileHandle handle = 0;
  if (!name || !files.Open(handle, name, "rb")) return false;
  bool ok = true;
  uint8_t buffer[16384];
  for (;;) {
    int n = files.Read(handle, buffer, sizeof(buffer));
    if (n == 0) break;
    if (n < 0 || bytes.size() + static_cast<size_t>(n) > maxBytes) {
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  files.Close(handle);
  if (!ok) bytes.clear();
  return ok;
}

const char* CEnginePrintServices::GetString(int id) {
  if (!m_strings) return nullptr;
  // An id that is not loaded (0 for a card without that text) is no text at all.
  const char* text = m_strings->GetString(id);
  return text == CStringManager::NotLoadedText() ? nullptr : text;
}

bool CEnginePrintServices::ReadFile(const char* name, std::vector<uint8_t>& bytes) {
  return m_files && ReadGameFile(*m_files, name, bytes, kMaxPictureBytes);
}

CImage* CEnginePrintServices::GetWindowImage() {
  if (!BackBufferSurface.GetSurface() || BackBufferSurface.width == 0 ||
      BackBufferSurface.height == 0) {
    return nullptr;
  }
  return &BackBufferSurface;
}

}  // namespace Vorngen
