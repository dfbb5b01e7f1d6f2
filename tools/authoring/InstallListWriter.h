// Install list writer: the SetGameVersion, AddBigFile and AddFile lines of "INS\Install.ins".
#pragma once

#include <string>
#include <vector>

namespace authoring {

class CInstallListWriter {
 public:
  void SetGameVersion(int major, int minor, int patch);
  // Disc 0 to 2; installed: the archive was copied under the root into the disc's folder.
  void AddBigFile(const std::string& archiveName, int disc, bool installed);
  // Location 0 to 2 (disc), 254 (patch archive) or 255 (hard disk).
  void AddFile(const std::string& name, int location, bool archived);
  // Any line, written among the AddFile lines (for lists that must be damaged on purpose).
  void AddRawLine(const std::string& line);

  // Version line first, then the archives, then the files. Without the final line end the
  // last line ends with the file.
  std::string Text(bool finalLineEnd = true) const;
  bool Write(const std::string& path, bool finalLineEnd = true) const;

 private:
  std::string m_version;
  std::vector<std::string> m_archives;
  std::vector<std::string> m_files;
};

}  // namespace authoring
