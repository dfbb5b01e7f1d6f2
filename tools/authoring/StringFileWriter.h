// String file writer: id-keyed text pairs in the "STRv02.00.00" format, and its text source.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Vorngen {
class CStringManager;
}  // namespace Vorngen

namespace authoring {

class CStringFileWriter {
 public:
  void SetHeaderValue(int32_t value) { m_header = value; }
  // A later entry with the same id replaces the earlier one.
  void Add(int32_t id, const std::string& text, const std::string& sound = std::string(),
           int32_t value = 0);
  // Empty when a text or sound name does not fit (65,534 bytes and its terminating zero).
  std::string Build(std::string* error = nullptr) const;
  bool Write(const std::string& path, std::string* error = nullptr) const;

  // Text source: UTF-8, one entry a line, "ID<TAB>SOUND<TAB>TEXT", with \t, \n, \r, \\ and
  // \xHH (a byte as it is) escapes; empty lines and lines starting with '#' are skipped;
  // "#header N" sets the value. Texts and sounds are stored in the code page. An id given twice
  // is refused, as is a malformed line or a character the code page has no place for; the error
  // names the line.
  bool ParseSource(const std::string& source, std::string* error = nullptr, int codePage = 1252);
  // The source form of loaded entries (the inverse of ParseSource): their texts in the code page
  // as UTF-8, bytes the code page does not map as \xHH.
  static std::string FormatSource(const Vorngen::CStringManager& strings, int codePage = 1252);

 private:
  struct Entry {
    std::string text, sound;
    int32_t value = 0;
  };
  int32_t m_header = 0;
  std::map<int32_t, Entry> m_entries;
};

}  // namespace authoring
