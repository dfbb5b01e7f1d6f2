// dbtool: inspects ".db" scene files ("dbtool dump FILE" prints the text summary).
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>

#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "render3d/DbScene.h"

namespace {

// Reads a scene file whole into memory, loads it through a string stream and prints it with the
// scene's stream operator. Trouble with the file is reported by ReadInputFile, trouble with its
// content arrives as an exception.
const char kUsage[] =
    "usage: dbtool dump FILE\n"
    "prints the text dump of a \".db\" 3D scene\n";

int Run(int argc, char** argv) {
  tools::CToolArgs args("dbtool", kUsage);
  if (!args.Parse(argc, argv, {})) return args.Status();
  const std::vector<std::string>& o = args.Operands();
  if (o.size() != 2 || o[0] != "dump") return args.Usage();
  std::string bytes;
  if (!tools::ReadInputFile("dbtool", o[1], bytes)) return 1;
  std::istringstream in(std::move(bytes));
  Vorngen::DbScene scene;
  // Caught here and not left to GuardedMain, so that the message names the file.
  try {
    scene.Load(in);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dbtool: %s: %s\n", o[1].c_str(), e.what());
    return 1;
  }
  std::cout << scene;
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("dbtool", argc, argv, Run); }
