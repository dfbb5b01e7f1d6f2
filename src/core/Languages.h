// The game's languages: their configuration codes, indices, code pages and font character sets.
#pragma once

#include <string_view>

namespace Vorngen {

// `LOC` option: the language index.
enum LanguageIndex {
  kLanguageFR = 0,
  kLanguageUK = 1,
  kLanguageUS = 2,
  kLanguageRU = 3,
  kLanguageJP = 4,
  kLanguageGE = 5,
  kLanguageIT = 6,
  kLanguageSP = 7,
  kLanguageHU = 8,
};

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
