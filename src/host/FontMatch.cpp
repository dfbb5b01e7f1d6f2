// Font files found through fontconfig and opened with FreeType, with the Windows cell metrics of
// a face.
#include "host/FontMatch.h"

#include <fontconfig/fontconfig.h>

#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/FontFiles.h"

namespace host {

// Finds a font file for a request through fontconfig, opens it with FreeType and works out its
// cell height. MatchFont supplies the file and face index that OpenFace needs, and the opened face
// goes on to WindowsCellMetrics. Installing and uninstalling change the fonts later matches can
// pick, through the user's folder and fontconfig's current configuration. One FreeType library
// serves the process; a failed start is kept as null and not tried again.
FT_Library FreeTypeLibrary() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

bool MatchFont(const FontRequest& request, MatchedFont& match) {
  match = MatchedFont();
  if (!request.face || !FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.face));
  // Fontconfig has a weight scale of its own, on which OpenType 400 becomes 80 and 700 becomes
  // 200; a request of 0 is raised to 1 first.
  FcPatternAddInteger(pattern, FC_WEIGHT,
                      FcWeightFromOpenType(std::clamp(request.weight, 1, 1000)));
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (request.coverage && request.coverage[0]) {
    FcCharSet* charset = FcCharSetCreate();
    for (const char32_t* c = request.coverage; *c; ++c) FcCharSetAddChar(charset, *c);
    FcPatternAddCharSet(pattern, FC_CHARSET, charset);
    // The pattern holds its own reference to the set, so this one can go.
    FcCharSetDestroy(charset);
  }
  // Both substitutions must come before FcFontMatch, which expects a completed pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return false;
  FcChar8* file = nullptr;
  FcChar8* family = nullptr;
  FcBool embolden = FcFalse;
  // The strings belong to found, so they are copied into match before it is destroyed.
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
    match.file = reinterpret_cast<const char*>(file);
  }
  if (FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch) {
    match.family = reinterpret_cast<const char*>(family);
  }
  FcPatternGetInteger(found, FC_INDEX, 0, &match.index);
  FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden);
  match.embolden = embolden == FcTrue;
  FcPatternDestroy(found);
  return !match.file.empty();
}

FT_Face OpenFace(const MatchedFont& match) {
  FT_Library library = FreeTypeLibrary();
  FT_Face face = nullptr;
  // The index picks the face within a collection file; the caller must release the result with
  // FT_Done_Face.
  if (!library || FT_New_Face(library, match.file.c_str(), match.index, &face) != 0) return nullptr;
  return face;
}

CellMetrics WindowsCellMetrics(FT_Face face) {
  CellMetrics m;
  m.units = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  m.ascent = face->ascender;
  // FreeType gives a descender below the baseline as negative; CellMetrics holds a positive depth,
  // so -400 becomes 400.
  m.descent = -face->descender;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    m.ascent = os2->usWinAscent;
    m.descent = os2->usWinDescent;
  }
  if (m.ascent + m.descent <= 0) {
    m.ascent = m.units * 0.8;
    m.descent = m.units * 0.2;
  }
  return m;
}

std::string UserFontFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return std::string(data) + "/fonts";
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] ? home : "/tmp") + "/.local/share/fonts";
}

bool InstallFontFile(const std::string& file, std::string& installed) {
  namespace fs = std::filesystem;
  installed.clear();
  std::error_code error;
  const fs::path destination = fs::path(UserFontFolder()) / fs::path(file).filename();
  if (!fs::is_regular_file(file, error)) return false;
  fs::create_directories(destination.parent_path(), error);
  // A file already in the folder is its own destination; copying it onto itself would fail, so it
  // is only registered.
  if (!fs::equivalent(file, destination, error)) {
    fs::copy_file(file, destination, fs::copy_options::overwrite_existing, error);
    if (error) return false;
  }
  if (!FcInit() ||
      !FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(destination.c_str())))
    return false;
  installed = destination.string();
  return true;
}

bool UninstallFontFile(const std::string& file) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path destination = fs::path(UserFontFolder()) / fs::path(file).filename();
  // False also covers a failed removal; the font list is rebuilt in either case.
  const bool removed = fs::remove(destination, error);
  // Fontconfig reads its folders again: the removed file is no longer found.
  FcConfigAppFontClear(nullptr);
  FcInitReinitialize();
  return removed;
}

}  // namespace host
