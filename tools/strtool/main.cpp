// strtool: builds a string file from its text source, and dumps a string file as that source.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "authoring/StringFileWriter.h"
#include "core/Languages.h"
#include "core/files/StringManager.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: strtool build SOURCE.txt OUT.bin [--language CODE]\n"
               "       strtool dump FILE.bin [--language CODE]\n"
               "source lines: ID<TAB>SOUND<TAB>TEXT (escapes \\t \\n \\r \\\\ \\xHH), in UTF-8;\n"
               "the file holds the texts in the code page of the language (FR, UK, US, GE, IT,\n"
               "SP: 1252, the default; RU: 1251; HU: 1250; JP: 932)\n");
  return 2;
}

// Reports its own failure; a folder is refused (it opens as a file that reads nothing).
bool ReadFile(const char* path, std::string& out) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    std::fprintf(stderr, "strtool: %s is a folder, not a file\n", path);
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "strtool: cannot read %s\n", path);
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

int Build(const char* source, const char* output, int codePage) {
  std::string text, error;
  if (!ReadFile(source, text)) return 1;
  authoring::CStringFileWriter writer;
  if (!writer.ParseSource(text, &error, codePage) || !writer.Write(output, &error)) {
    std::fprintf(stderr, "strtool: %s: %s\n", source, error.c_str());
    return 1;
  }
  return 0;
}

int Dump(const char* path, int codePage) {
  std::string bytes;
  if (!ReadFile(path, bytes)) return 1;
  CStringManager strings;
  if (!strings.LoadFromMemory(bytes.data(), bytes.size())) {
    std::fprintf(stderr, "strtool: %s is not a valid string file\n", path);
    return 1;
  }
  std::string source = authoring::CStringFileWriter::FormatSource(strings, codePage);
  std::fwrite(source.data(), 1, source.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int codePage = 1252;
  if (argc > 2 && std::string(argv[argc - 2]) == "--language") {
    const Vorngen::GameLanguage* language = Vorngen::FindGameLanguage(argv[argc - 1]);
    if (!language) return Usage();
    codePage = language->codePage;
    argc -= 2;
  }
  if (argc == 4 && std::string(argv[1]) == "build") return Build(argv[2], argv[3], codePage);
  if (argc == 3 && std::string(argv[1]) == "dump") return Dump(argv[2], codePage);
  return Usage();
}
