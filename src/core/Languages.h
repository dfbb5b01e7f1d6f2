// The game's languages: their configuration codes, indices, code pages and font character sets.
#pragma once

#include <string_view>

namespace Vorngen {

struct GameLanguage {
  const char* code;  // "FR", as LOC= gives it and the language folders are named
  int index;         // a LanguageIndex
  int codePage;      // of its texts: 1252, 1251, 1250 or 932
  int charset;       // of its fonts
};

// The language of a code in any letter case ("fr", "UK"), or null.
const GameLanguage* FindGameLanguage(std::string_view code);

// The code page of a language's texts; 1252, that of the default language, for an unknown one.
int GameLanguageCodePage(std::string_view code);

}  // namespace Vorngen
