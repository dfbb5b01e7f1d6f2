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
#include "core/files/StringManager.h"

namespace {

const char kUsage[] =
    "usage: strtool build SOURCE.txt OUT.bin\n"
    "       strtool dump FILE.bin\n"
    "source lines: ID<TAB>SOUND<TAB>TEXT (escapes \\t \\n \\r \\\\ \\xHH)\n";

// Reports its own failure.
bool ReadFile(const char* path, std::string& out) {
  return tools::ReadInputFile("strtool", path, out);
}

int Build(const char* source, const char* output) {
  std::string text, error;
  if (!ReadFile(source, text)) return 1;
  authoring::CStringFileWriter writer;
  if (!writer.ParseSource(text, &error) || !writer.Write(output, &error)) {
    std::fprintf(stderr, "strtool: %s: %s\n", source, error.c_str());
    return 1;
  }
  return 0;
}

int Dump(const char* path) {
  std::string bytes;
  if (!ReadFile(path, bytes)) return 1;
  CStringManager strings;
  if (!strings.LoadFromMemory(bytes.data(), bytes.size())) {
    std::fprintf(stderr, "strtool: %s is not a valid string file\n", path);
    return 1;
  }
  std::string source = authoring::CStringFileWriter::FormatSource(strings);
  std::fwrite(source.data(), 1, source.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("strtool", kUsage);
  if (!args.Parse(argc, argv, {})) return args.Status();
  const std::vector<std::string>& o = args.Operands();
  const std::string command = o.empty() ? "" : o[0];
  if (command == "build" && o.size() == 3) return Build(o[1].c_str(), o[2].c_str());
  if (command == "dump" && o.size() == 2) return Dump(o[1].c_str());
  return args.Usage();
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("strtool", argc, argv, Run); }
