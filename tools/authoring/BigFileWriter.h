// Big-file archive writer: a tree of named files packed into one archive, LZSS where smaller.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace authoring {

enum class Compression { Auto, Never, Always };

class CBigFileWriter {
 public:
  CBigFileWriter();
  ~CBigFileWriter();

  // Adds a file at a path with '\' or '/' separators. False (with a reason) when a folder
  // already holds that name (letter case does not count), the path is empty or has an empty
  // part, a part is too long, or the data is too large.
  bool AddFile(const std::string& path, const std::string& data,
               Compression compression = Compression::Auto, std::string* error = nullptr);
  // Adds a folder (and the folders above it) at a path, empty unless files are added to it.
  // False (with a reason) when a file has the name of one of them or the path is not valid.
  bool AddDirectory(const std::string& path, std::string* error = nullptr);
  // Adds every file and every folder below a host folder (empty ones included), named by their
  // paths relative to the folder. Symbolic links below it are left out (and listed).
  bool AddFolder(const std::string& folder, Compression compression = Compression::Auto,
                 std::string* error = nullptr, std::vector<std::string>* skippedLinks = nullptr);

  // The archive bytes: header, file data, then the directory. Empty on failure.
  std::string Build(std::string* error = nullptr) const;
  bool Write(const std::string& path, std::string* error = nullptr) const;

  size_t FileCount() const { return m_fileCount; }

  struct Node;  // a folder or a file of the tree

 private:
  // The folder of the first count parts of a path, made where missing; null (with a reason) when
  // a file has the name of one of them.
  Node* Folder(const std::vector<std::string>& parts, size_t count, std::string* error);

  std::unique_ptr<Node> m_root;
  size_t m_fileCount = 0;
};

// Name of the archive the file manager looks for, such as "loc_FR_med.bf" or "cmn_cmn.bf"
// (language -1 or quality 0 give the common parts).
std::string ArchiveFileName(int language, int quality);

}  // namespace authoring
