// Letter case of Windows-1252 bytes through a fixed table (never the locale).
#pragma once

#include <string>
#include <string_view>

namespace host {

char ToUpper1252(char c);
char ToLower1252(char c);
std::string ToUpper1252(std::string_view text);

// Case-insensitive comparisons by upper-cased bytes taken as unsigned (the _stricmp order).
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(std::string_view a, std::string_view b);

}  // namespace host

using host::CompareNoCase;
using host::EqualsNoCase;
using host::ToLower1252;
using host::ToUpper1252;
