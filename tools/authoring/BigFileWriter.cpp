// Big-file archive writer: folder tree, data layout, LZSS choice and the directory blocks.
#include "authoring/BigFileWriter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/files/BigFile.h"
#include "core/files/FileManager.h"
#include "core/files/Lzss.h"
#include "host/CodePage.h"

namespace authoring {

using namespace Vorngen;

// Collects files and folders in a tree of nodes and turns it into the bytes of one archive. The
// Add methods split a path, find or make its folders and hang a node there, keeping contents in
// memory. Build then walks the tree twice: PlaceData encodes the contents and notes their offsets,
// and PutDirectory writes the entries that refer to them, so the placing must come first. Failures
// go through Fail, which fills the caller's optional error text.
struct CBigFileWriter::Node {
  std::string name;
  bool isDirectory = true;
  std::string data;
  Compression compression = Compression::Auto;
  std::vector<std::unique_ptr<Node>> children;
  // Keys are names in upper case, so "Room" and "ROOM" clash within a folder. The pointers are
  // borrowed from `children`, which owns the nodes and keeps the order of adding.
  std::map<std::string, Node*> byUpperName;
};

namespace {

// Low byte first: 0x01020304 is appended as 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Overwrites four bytes that must already exist; it does not lengthen the string.
void SetU32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Data that the codec can't code is stored as it is. Auto also keeps the plain bytes unless coding
// makes them strictly shorter: 100 bytes coded to 100 stay plain. `compressed` tells which form
// was returned.
std::string Encode(const std::string& data, Compression compression, bool& compressed) {
  compressed = false;
  if (compression == Compression::Never) return data;
  CLzssStream codec;
  codec.Init(kLzssCheckValue);
  std::string out(LzssCompressBound(data.size()), '\0');
  int n = LzssCompress(codec, data.data(), out.data(), static_cast<int>(data.size()), out.size());
  if (n < 0) return data;
  out.resize(static_cast<size_t>(n));
  if (compression == Compression::Auto && out.size() >= data.size()) return data;
  compressed = true;
  return out;
}

// `data` gathers the files' bytes alone; Build appends the directory block after them. The counts
// leave out the root folder.
struct Layout {
  std::string data;  // everything after the header, directory last
  uint32_t directories = 0;
  uint32_t files = 0;
  bool tooLarge = false;
};

}  // namespace

CBigFileWriter::CBigFileWriter() : m_root(std::make_unique<Node>()) {}
// Defined here because the root's unique_ptr can destroy a Node only where that type is complete.
CBigFileWriter::~CBigFileWriter() = default;

namespace {

// The parts of a path with '\' or '/' separators, each a valid archive name.
bool SplitPath(const std::string& path, std::vector<std::string>& parts, std::string* error) {
  parts.clear();
  std::string part;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  // The last part is added even when empty, so a path ending in a separator is refused below.
  parts.push_back(part);
  for (const std::string& p : parts) {
    if (p.empty()) return Fail(error, "empty name in path: " + path);
    if (p.size() > kBigFileMaxNameLength) return Fail(error, "name too long: " + p);
    if (p.find('\0') != std::string::npos) return Fail(error, "zero byte in name: " + path);
  }
  if (parts.size() > static_cast<size_t>(kBigFileMaxNesting))
    return Fail(error, "folders nest too deep: " + path);
  return true;
}

}  // namespace

// Walks the first `count` parts and makes the folders that are missing; AddFile leaves out the
// last part, AddDirectory passes them all. A clash can arise only at a node that existed before,
// so a refusal leaves no new folders behind.
CBigFileWriter::Node* CBigFileWriter::Folder(const std::vector<std::string>& parts, size_t count,
                                             std::string* error) {
  Node* folder = m_root.get();
  for (size_t i = 0; i < count; ++i) {
    std::string key = ToUpper1252(parts[i]);
    auto it = folder->byUpperName.find(key);
    if (it == folder->byUpperName.end()) {
      auto node = std::make_unique<Node>();
      node->name = parts[i];
      Node* raw = node.get();
      folder->children.push_back(std::move(node));
      folder->byUpperName.emplace(key, raw);
      folder = raw;
    } else if (!it->second->isDirectory) {
      Fail(error, "a file already has the folder's name: " + parts[i]);
      return nullptr;
    } else {
      folder = it->second;
    }
  }
  return folder;
}

bool CBigFileWriter::AddFile(const std::string& path, const std::string& data,
                             Compression compression, std::string* error) {
  std::vector<std::string> parts;
  if (!SplitPath(path, parts, error)) return false;
  if (data.size() > static_cast<size_t>(INT_MAX) / 2)
    return Fail(error, "file too large for an archive: " + path);
  Node* folder = Folder(parts, parts.size() - 1, error);
  if (!folder) return false;
  std::string key = ToUpper1252(parts.back());
  if (folder->byUpperName.count(key)) return Fail(error, "duplicate name in folder: " + path);
  auto node = std::make_unique<Node>();
  node->name = parts.back();
  node->isDirectory = false;
  node->data = data;
  node->compression = compression;
  folder->byUpperName.emplace(key, node.get());
  folder->children.push_back(std::move(node));
  ++m_fileCount;
  return true;
}

bool CBigFileWriter::AddDirectory(const std::string& path, std::string* error) {
  std::vector<std::string> parts;
  return SplitPath(path, parts, error) && Folder(parts, parts.size(), error);
}

bool CBigFileWriter::AddFolder(const std::string& folder, Compression compression,
                               std::string* error, std::vector<std::string>* skippedLinks) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return Fail(error, "not a folder: " + folder);
  std::vector<std::pair<fs::path, bool>> entries;  // path, is a folder
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // A link would name what lies outside the folder, or the same files twice.
    if (it->is_symlink(ec)) {
      if (skippedLinks) skippedLinks->push_back(it->path().string());
    } else if (it->is_regular_file(ec)) {
      entries.emplace_back(it->path(), false);
    } else if (it->is_directory(ec)) {
      entries.emplace_back(it->path(), true);  // kept even when it holds no file
    }
  }
  if (ec) return Fail(error, "cannot list " + folder + ": " + ec.message());
  // Directory listings come in no fixed order; sorting makes the archive's layout repeatable and
  // puts a folder before its contents.
  std::sort(entries.begin(), entries.end());
  for (const auto& [path, isFolder] : entries) {
    std::string relative = path.lexically_relative(folder).generic_string();
    if (relative.empty() || relative == ".." || relative.rfind("../", 0) == 0)
      return Fail(error, "outside the folder: " + path.string());
    std::replace(relative.begin(), relative.end(), '/', '\\');
    if (isFolder) {
      if (!AddDirectory(relative, error)) return false;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The input stream is what gets tested: copying an empty file sets the failure bit on `bytes`,
    // not on `in`, so such a file is still added, with no data.
    if (!in) return Fail(error, "cannot read " + path.string());
    if (!AddFile(relative, bytes.str(), compression, error)) return false;
  }
  return true;
}

namespace {

using Placement = std::map<const void*, std::pair<uint32_t, bool>>;  // offset, compressed

// Goes depth first. An offset counts from the first byte after the header, not from the start of
// the archive: if the first file takes 100 bytes, the second is placed at 100.
void PlaceData(const std::vector<std::unique_ptr<CBigFileWriter::Node>>& children, Layout& layout,
               Placement& placed) {
  for (const auto& child : children) {
    if (child->isDirectory) {
      ++layout.directories;
      PlaceData(child->children, layout, placed);
      continue;
    }
    ++layout.files;
    bool compressed = false;
    std::string bytes = Encode(child->data, child->compression, compressed);
    if (layout.data.size() + bytes.size() > static_cast<size_t>(INT_MAX) - 64) {
      layout.tooLarge = true;
      // This ends the current folder only; the calling loops may go on, but the flag stays set and
      // Build discards the result.
      return;
    }
    placed[child.get()] = {static_cast<uint32_t>(layout.data.size()), compressed};
    layout.data += bytes;
  }
}

// A folder's block follows its entry directly, nested in the parent's. A file's entry holds its
// uncompressed size, the compression mark and the offset: for "a.txt" that is 4 + 5 + 4 + 4 + 4 +
// 4 = 25 bytes.
void PutDirectory(const std::vector<std::unique_ptr<CBigFileWriter::Node>>& children,
                  const Placement& placed, std::string& out) {
  PutU32(out, static_cast<uint32_t>(children.size()));
  for (const auto& child : children) {
    PutU32(out, static_cast<uint32_t>(child->name.size()));
    out += child->name;
    if (child->isDirectory) {
      PutU32(out, kBigFileDirectoryFlag);
      PutDirectory(child->children, placed, out);
    } else {
      const auto& where = placed.at(child.get());
      PutU32(out, kBigFileFileFlag);
      PutU32(out, static_cast<uint32_t>(child->data.size()));
      PutU32(out, where.second ? 1 : 0);
      PutU32(out, where.first);
    }
  }
}

}  // namespace

std::string CBigFileWriter::Build(std::string* error) const {
  Layout layout;
  Placement placed;
  PlaceData(m_root->children, layout, placed);
  if (layout.tooLarge) {
    Fail(error, "archive would pass 2 GiB");
    return std::string();
  }
  std::string out(kBigFileSignature, kBigFileSignatureSize);
  PutU32(out, layout.directories);
  PutU32(out, layout.files);
  PutU32(out, 0);  // root directory offset, below
  PutU32(out, kBigFileHeaderSize);
  out += layout.data;
  // The directory's place is known only once the data is in. Its field is at 24, after the
  // signature and two counts of four bytes, so the signature has to take 16 bytes. Unlike the file
  // offsets, this one counts from the start of the archive.
  SetU32(out, 24, static_cast<uint32_t>(out.size()));
  PutDirectory(m_root->children, placed, out);
  if (out.size() > static_cast<size_t>(INT_MAX)) {
    Fail(error, "archive would pass 2 GiB");
    return std::string();
  }
  return out;
}

bool CBigFileWriter::Write(const std::string& path, std::string* error) const {
  // Even an archive without files has a header, so an empty string can only mean failure.
  std::string bytes = Build(error);
  if (bytes.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error is seen by the test that follows.
  out.close();
  if (!out) return Fail(error, "cannot write " + path);
  return true;
}

std::string ArchiveFileName(int language, int quality) {
  return std::string(ArchivePrefixName(language)) + "_" + ArchiveSuffixName(quality) + ".bf";
}

}  // namespace authoring
