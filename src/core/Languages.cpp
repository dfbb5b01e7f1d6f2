// The game's languages, in the order their codes are tested.
#include "core/Languages.h"

#include "host/CodePage.h"

namespace Vorngen {
namespace {

// Maps a language code to its index, code page and charset by a linear, case-blind scan of one
// table.
constexpr GameLanguage kLanguages[] = {
    {"FR", kLanguageFR, 1252, 0},  {"UK", kLanguageUK, 1252, 0},   {"US", kLanguageUS, 1252, 0},
    {"JP", kLanguageJP, 932, 128}, {"RU", kLanguageRU, 1251, 204}, {"GE", kLanguageGE, 1252, 0},
    {"IT", kLanguageIT, 1252, 0},  {"SP", kLanguageSP, 1252, 0},   {"HU", kLanguageHU, 1250, 238},
};

}  // namespace

// Points into the constant table, so the result stays valid for the whole run and is never freed.
const GameLanguage* FindGameLanguage(std::string_view code) {
  for (const GameLanguage& language : kLanguages)
    if (host::EqualsNoCase(code, language.code)) return &language;
  return nullptr;
}

int GameLanguageCodePage(std::string_view code) {
  const GameLanguage* language = FindGameLanguage(code);
  return language ? language->codePage : 1252;
}

}  // namespace Vorngen
