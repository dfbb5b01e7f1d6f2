// String manager: the texts and voice file names of the current language's string file, by id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Vorngen {

class CFileManager;

constexpr char kStringFileSignature[] = "STRv02.00.00";
constexpr size_t kStringSignatureSize = 12;
constexpr int32_t kMaxStringBytes = 65535;  // longest stored text, its terminating zero included
constexpr size_t kStringRecordSize = 16;

struct StringEntry {
  int32_t value = 0;  // carried by the file, used by no operation
  int32_t textLength = 0;
  int32_t soundLength = 0;
  std::string sound;  // voice file of a dialogue line, usually empty
  std::string text;
};

class CStringManager {
 public:
  explicit CStringManager(CFileManager* files = nullptr);
  virtual ~CStringManager();

  void SetFileManager(CFileManager* files) { m_files = files; }
  // Reads a string file through the file manager; entries add to and overwrite those loaded.
  // A file that is damaged anywhere changes nothing.
  bool Load(const char* name);
  // The same from bytes in memory.
  bool LoadFromMemory(const void* data, size_t size);
  void Clear();

  // Id 0 and ids not loaded give NotLoadedText(), told apart from a loaded empty text by address.
  const char* GetString(int id) const;
  bool GetStrings(int id, std::string& text, std::string& sound) const;
  bool HasSoundName(int id) const;
  static const char* NotLoadedText();

  int32_t HeaderValue() const { return m_headerValue; }
  const std::map<int, StringEntry>& Entries() const { return m_entries; }

 private:
  CFileManager* m_files;
  int32_t m_headerValue = 0;
  std::map<int, StringEntry> m_entries;
};

}  // namespace Vorngen
