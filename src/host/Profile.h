// INI profile strings with the Windows rules.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace host {

// The value of key in section ('[section]' headers, 'key=value' lines, ';' comments; a UTF-8
// byte-order mark at the start of the file is skipped, and kept when the file is written).
// Sections and keys match case-insensitively; the value is trimmed and loses one pair of
// surrounding double or single quotes. Returns def (trailing blanks removed) when the file, the
// section or the key is missing.
std::string GetProfileString(std::string_view section, std::string_view key, std::string_view def,
                             const std::string& path);

// The value read as an integer: optional sign then leading decimal digits (0 when there are
// none); def when the key is missing or its value empty.
int GetProfileInt(std::string_view section, std::string_view key, int def, const std::string& path);

// Sets key in section, creating the file and the section when needed and keeping the rest of
// the file. The file is replaced whole (ReplaceFile); on failure it is as it was and reason
// (when given) says why.
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path, std::string* reason = nullptr);

struct ProfileEntry {
  std::string_view key;
  std::string_view value;
};

// Sets every entry's key in section, in order, in one replacement of the file.
bool WriteProfileStrings(std::string_view section, std::span<const ProfileEntry> entries,
                         const std::string& path, std::string* reason = nullptr);

}  // namespace host

using host::GetProfileInt;
using host::GetProfileString;
using host::WriteProfileString;
using host::WriteProfileStrings;
