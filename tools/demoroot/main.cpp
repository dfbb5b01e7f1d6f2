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
#include "host/Profile.h"

namespace {

// Turns the command line into one run of the demo writers. The first two operands are the data
// root and the executable's folder, and the rest are KEY=VALUE pairs for the configuration. All
// arguments are read before anything is written, so a wrong one leaves the disk as it was. The
// writers then run in order and share one error string, which the first failure fills and which is
// printed at the end.
const char kUsage[] =
    "usage: demoroot DATA_ROOT EXE_FOLDER [--demo FOLDER] [--loose] [--keep-config]\n"
    "                [--samples FOLDER] [--movie] [--screen WxH|config] [KEY=VALUE...]\n"
    "writes the data root the demo's sources describe, as the game ships it (--loose: as loose\n"
    "files), with the movie (--movie), sample files (--samples) and EXE_FOLDER/config.ini with\n"
    "the [OPTION] keys given (--keep-config: an existing one is left as it is); the pictures are\n"
    "drawn for a screen of 640x480 (the default), 800x600, 1024x768 or 1280x1024, or for the\n"
    "bScreenResolution of the configuration the game will read (--screen config)\n";

int Run(int argc, char** argv) {
  tools::CToolArgs args("demoroot", kUsage);
  if (!args.Parse(argc, argv,
                  {{"--demo", tools::OptionSpec::kValue},
                   {"--samples", tools::OptionSpec::kValue},
                   {"--loose"},
                   {"--keep-config"},
                   {"--movie"},
                   {"--screen", tools::OptionSpec::kValue}}))
    return args.Status();
  const std::vector<std::string>& o = args.Operands();
  if (o.size() < 2) return args.Usage();
  // The engine reads the root from its configuration wherever it is started.
  std::error_code ec;
  // The path is tidied as text only, so the folder need not exist yet: started in /work,
  // "out/../data" becomes "/work/data".
  std::string root = std::filesystem::absolute(o[0], ec).lexically_normal().string();
  if (ec) {
    std::fprintf(stderr, "demoroot: %s: %s\n", o[0].c_str(), ec.message().c_str());
    return 1;
  }
  // The root ends in exactly one added slash, or keeps the one it was given with.
  if (!root.empty() && root.back() != '/') root += '/';
  const std::string exeFolder = o[1];
  std::map<std::string, std::string> options;
  const bool keepConfig = args.Has("--keep-config");
  // An absent option and an empty value both mean that no samples are written.
  const std::string samples = args.Value("--samples") ? *args.Value("--samples") : "";
  const std::string demo =
      args.Value("--demo") ? *args.Value("--demo") : authoring::DemoSourceFolder();
  const bool movie = args.Has("--movie");  // the demo movie and its subtitles, played at start
  const authoring::DemoRootLayout layout =
      args.Has("--loose") ? authoring::DemoRootLayout::Loose : authoring::DemoRootLayout::Shipped;
  for (size_t i = 2; i < o.size(); ++i) {
    const size_t eq = o[i].find('=');
    // Only the first "=" splits the pair: "a=b=c" sets "a" to "b=c", while "=x" has no key and is
    // refused. A key given twice keeps its last value.
    if (eq == std::string::npos || eq == 0) return args.Bad("'" + o[i] + "' is not KEY=VALUE");
    options[o[i].substr(0, eq)] = o[i].substr(eq + 1);
  }
  std::string error;
  const std::string configPath = (std::filesystem::path(exeFolder) / "config.ini").string();
  // --keep-config only protects a file that exists; without one, the configuration is written all
  // the same.
  bool writeConfig = !keepConfig || !std::filesystem::exists(configPath);
  authoring::DemoScreen screen;
  if (const std::string* given = args.Value("--screen")) {
    if (*given == "config") {
      const auto asked = options.find("bScreenResolution");
      // The resolution comes from wherever the game will find it: from the existing file when that
      // is kept, otherwise from the key on this command line. An empty string stands for a key
      // that was not given.
      screen = authoring::DemoScreenOfResolution(
          !writeConfig ? host::GetProfileString("OPTION", "bScreenResolution", "", configPath)
          : asked != options.end() ? asked->second
                                   : std::string());
    } else if (std::sscanf(given->c_str(), "%dx%d", &screen.width, &screen.height) != 2) {
      // Both numbers must be read: "640" alone ends here, "640x480" does not.
      return args.Bad("--screen: expected WIDTHxHEIGHT or config, not '" + *given + "'");
    }
  }
  // The chain stops at the first failure, and what earlier steps wrote stays on disk. In each
  // optional step the condition comes first, so a step that was not asked for is skipped without
  // counting as a failure. The data root is written on every run.
  if (!authoring::WriteCoreDataRoot(root, &error, demo, layout, screen) ||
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
