// Game files served from a folder.
#include "authoring/LooseGameFiles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace authoring {

namespace {
// Every file is on the hard disk: no disc is ever asked for.
bool NoDisc(int, void*) { return false; }
}  // namespace

CLooseGameFiles::CLooseGameFiles(Vorngen::CFileManager& files, const std::string& root)
    : m_files(files), m_root(root) {
  m_files.SetRoot(root.c_str());
  m_files.SetMediaCallback(&NoDisc, nullptr);
}

bool CLooseGameFiles::Add(const std::string& name, const std::string& bytes) {
  std::string relative = name;
  std::replace(relative.begin(), relative.end(), '\\', '/');
  const std::filesystem::path path = std::filesystem::path(m_root) / "CMN" / "CMN" / relative;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  return out && m_files.AddFile(name.c_str(), Vorngen::kLocationHardDisk, false);
}

}  // namespace authoring
