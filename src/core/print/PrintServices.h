// Print services over the engine's own managers: database, strings, game files and the
// display's back buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/print/PrintManager.h"

namespace Vorngen {

class CFileManager;
class CStringManager;

// Reads a whole game file through the file manager; false when it cannot be opened or read,
// or holds more than maxBytes.
bool ReadGameFile(CFileManager& files, const char* name, std::vector<uint8_t>& bytes,
                  size_t maxBytes);

class CEnginePrintServices : public CPrintServices {
 public:
  // Largest picture file a print job reads.
  static constexpr size_t kMaxPictureBytes = size_t{64} << 20;

  // Borrowed; any may be null (the services then give nothing of it).
  CEnginePrintServices(CDataBase* dataBase, const CStringManager* strings, CFileManager* files,
                       int codePage)
      : m_dataBase(dataBase), m_strings(strings), m_files(files), m_codePage(codePage) {}

  CDataBase* GetDataBase() override { return m_dataBase; }
  const char* GetString(int id) override;
  bool ReadFile(const char* name, std::vector<uint8_t>& bytes) override;
  // The back buffer: the game's picture at its own size, as the window shows it.
  CImage* GetWindowImage() override;
  int GetCodePage() override { return m_codePage; }

 private:
  CDataBase* m_dataBase;
  const CStringManager* m_strings;
  CFileManager* m_files;
  int m_codePage;
};

}  // namespace Vorngen
