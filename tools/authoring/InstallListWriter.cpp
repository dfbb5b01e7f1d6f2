// Install list writer.
#include "authoring/InstallListWriter.h"

#include <fstream>

namespace authoring {

// Collects finished lines in three groups and joins them on request, so the version, archives and
// files come out in that order whatever the order of calls. Within the archive and file groups,
// lines keep the order they were added in; a second version replaces the first.
void CInstallListWriter::SetGameVersion(int major, int minor, int patch) {
  m_version = "SetGameVersion(" + std::to_string(major) + "." + std::to_string(minor) + "." +
              std::to_string(patch) + ")";
}

void CInstallListWriter::AddBigFile(const std::string& archiveName, int disc, bool installed) {
  m_archives.push_back("AddBigFile(\"" + archiveName + "\"," + std::to_string(disc) + "," +
                       (installed ? "1" : "0") + ")");
}

void CInstallListWriter::AddFile(const std::string& name, int location, bool archived) {
  m_files.push_back("AddFile(\"" + name + "\"," + std::to_string(location) + "," +
                    (archived ? "1" : "0") + ")");
}

void CInstallListWriter::AddRawLine(const std::string& line) { m_files.push_back(line); }

std::string CInstallListWriter::Text(bool finalLineEnd) const {
  std::vector<const std::string*> lines;
  if (!m_version.empty()) lines.push_back(&m_version);
  for (const auto& l : m_archives) lines.push_back(&l);
  for (const auto& l : m_files) lines.push_back(&l);
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    out += *lines[i];
    if (finalLineEnd || i + 1 < lines.size()) out += "\n";
  }
  return out;
}

bool CInstallListWriter::Write(const std::string& path, bool finalLineEnd) const {
  // Binary mode keeps each line end a single "\n" byte on Windows too.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string text = Text(finalLineEnd);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  // Tested after the close, so that a failed open, write or final flush all return false.
  return static_cast<bool>(out);
}

}  // namespace authoring
