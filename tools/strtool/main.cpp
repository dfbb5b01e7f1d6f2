// strtool: builds a string file from its text source, and dumps a string file as that source.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "authoring/StringFileWriter.h"
#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "core/Languages.h"
#include "core/files/StringManager.h"

namespace {

// Converts between a tab-separated text source and the binary string file, in either direction.
// Run parses the options, settles on one code page and hands it with the operands to Build or
// Dump. Both read their input whole through ReadFile and return 1 when a step fails, which becomes
// the exit status of the command.
const char kUsage[] =
    "usage: strtool build SOURCE.txt OUT.bin [--language CODE]\n"
    "       strtool dump FILE.bin [--language CODE]\n"
    "source lines: ID<TAB>SOUND<TAB>TEXT (escapes \\t \\n \\r \\\\ \\xHH), in UTF-8;\n"
    "the file holds the texts in the code page of the language (FR, UK, US, GE, IT,\n"
    "SP: 1252, the default; RU: 1251; HU: 1250; JP: 932)\n";

// Reports its own failure.
bool ReadFile(const char* path, std::string& out) {
  return tools::ReadInputFile("strtool", path, out);
}

int Build(const char* source, const char* output, int codePage) {
  std::string text, error;
  if (!ReadFile(source, text)) return 1;
  authoring::CStringFileWriter writer;
  // The || stops at the first failure, so a source that does not parse never reaches Write. Both
  // steps report through the same error string.
  if (!writer.ParseSource(text, &error, codePage) || !writer.Write(output, &error)) {
    std::fprintf(stderr, "strtool: %s: %s\n", source, error.c_str());
    return 1;
  }
  return 0;
}

int Dump(const char* path, int codePage) {
  std::string bytes;
  if (!ReadFile(path, bytes)) return 1;
  Vorngen::CStringManager strings;
  if (!strings.LoadFromMemory(bytes.data(), bytes.size())) {
    std::fprintf(stderr, "strtool: %s is not a valid string file\n", path);
    return 1;
  }
  std::string source = authoring::CStringFileWriter::FormatSource(strings, codePage);
  // Written by length rather than as a C string, so a zero byte would not cut the output short.
  std::fwrite(source.data(), 1, source.size(), stdout);
  // Flushing here brings out a failure to deliver the buffered rest, such as a full disk, while
  // the exit status can still show it.
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("strtool", kUsage);
  if (!args.Parse(argc, argv, {{"--language", tools::OptionSpec::kValue}})) return args.Status();
  // Stays in force when --language is absent; RU, for example, replaces it with 1251.
  int codePage = 1252;
  if (const std::string* code = args.Value("--language")) {
    const Vorngen::GameLanguage* language = Vorngen::FindGameLanguage(code->c_str());
    if (!language)
      return args.Bad(
          "--language takes a language code (FR, UK, US, GE, IT, SP, RU, HU, JP), not '" + *code +
          "'");
    codePage = language->codePage;
  }
  const std::vector<std::string>& o = args.Operands();
  // Without operands the command is empty, matches neither test below and ends in the usage text.
  // The sizes tested count the command word itself.
  const std::string command = o.empty() ? "" : o[0];
  if (command == "build" && o.size() == 3) return Build(o[1].c_str(), o[2].c_str(), codePage);
  if (command == "dump" && o.size() == 2) return Dump(o[1].c_str(), codePage);
  return args.Usage();
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("strtool", argc, argv, Run); }
