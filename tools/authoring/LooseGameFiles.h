// Serves game files from a folder through a file manager, as an installed game's loose files:
// each file is written below the folder's common language and quality folders and entered in
// the install list as lying on the hard disk.
#pragma once

#include <string>

#include "core/files/FileManager.h"

namespace authoring {

class CLooseGameFiles {
 public:
  // Makes the folder the file manager's root.
  CLooseGameFiles(Vorngen::CFileManager& files, const std::string& root);
  // name is a data name ("lvl\\phare.lvl"); false when the file cannot be written.
  bool Add(const std::string& name, const std::string& bytes);

 private:
  Vorngen::CFileManager& m_files;
  std::string m_root;
};

}  // namespace authoring
