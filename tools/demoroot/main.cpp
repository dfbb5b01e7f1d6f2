// demoroot: writes the data root the engine starts on from the sample game's sources, as the game
// ships it (big-file archives) or with --loose as loose files (the developer's root), and the
// engine configuration beside the game executable (naming the root by its absolute path), and on
// request sample files for dbtool and savetool.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "authoring/CoreRootWriter.h"
#include "authoring/DemoMovieWriter.h"
#include "common/ToolArgs.h"
#include "common/ToolMain.h"

namespace {

const char kUsage[] =
    "usage: demoroot DATA_ROOT EXE_FOLDER [--demo FOLDER] [--loose] [--keep-config]\n"
    "                [--samples FOLDER] [--movie] [KEY=VALUE...]\n"
    "writes the data root the demo's sources describe, as the game ships it (--loose: as loose\n"
    "files), with the movie (--movie), sample files (--samples) and EXE_FOLDER/config.ini with\n"
    "the [OPTION] keys given (--keep-config: an existing one is left as it is)\n";

int Run(int argc, char** argv) {
  tools::CToolArgs args("demoroot", kUsage);
  if (!args.Parse(argc, argv,
                  {{"--demo", tools::OptionSpec::kValue},
                   {"--samples", tools::OptionSpec::kValue},
                   {"--loose"},
                   {"--keep-config"},
                   {"--movie"}}))
    return args.Status();
  const std::vector<std::string>& o = args.Operands();
  if (o.size() < 2) return args.Usage();
  // The engine reads the root from its configuration wherever it is started.
  std::error_code ec;
  std::string root = std::filesystem::absolute(o[0], ec).lexically_normal().string();
  if (ec) {
    std::fprintf(stderr, "demoroot: %s: %s\n", o[0].c_str(), ec.message().c_str());
    return 1;
  }
  if (!root.empty() && root.back() != '/') root += '/';
  const std::string exeFolder = o[1];
  std::map<std::string, std::string> options;
  const bool keepConfig = args.Has("--keep-config");
  const std::string samples = args.Value("--samples") ? *args.Value("--samples") : "";
  const std::string demo =
      args.Value("--demo") ? *args.Value("--demo") : authoring::DemoSourceFolder();
  const bool movie = args.Has("--movie");  // the demo movie and its subtitles, played at start
  const authoring::DemoRootLayout layout =
      args.Has("--loose") ? authoring::DemoRootLayout::Loose : authoring::DemoRootLayout::Shipped;
  for (size_t i = 2; i < o.size(); ++i) {
    const size_t eq = o[i].find('=');
    if (eq == std::string::npos || eq == 0) return args.Bad("'" + o[i] + "' is not KEY=VALUE");
    options[o[i].substr(0, eq)] = o[i].substr(eq + 1);
  }
  std::string error;
  bool writeConfig =
      !keepConfig || !std::filesystem::exists(std::filesystem::path(exeFolder) / "config.ini");
  if (!authoring::WriteCoreDataRoot(root, &error, demo, layout) ||
      (movie && !authoring::WriteDemoMovie(root, &error, demo)) ||
      (writeConfig && !authoring::WriteEngineConfig(exeFolder, root, options, &error)) ||
      (!samples.empty() && !authoring::WriteToolSamples(samples, &error))) {
    std::fprintf(stderr, "demoroot: %s\n", error.c_str());
    return 1;
  }
  std::printf("data root %s, configuration %s/config.ini\n", root.c_str(), exeFolder.c_str());
  if (!samples.empty())
    std::printf("samples %s/scene.db (dbtool dump), %s/Save.001 (savetool dump)\n", samples.c_str(),
                samples.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("demoroot", argc, argv, Run); }
