// What every tool does alike: --help prints the usage on standard output with status 0; an
// unknown option or a bad value is named on standard error; a folder given where a file is read
// is refused with a message and status 1, never an abort.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "authoring/TgaWriter.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

namespace {

using testsupport::RunToolStreams;
using testsupport::ToolStreams;

// Each name serves both as the program to run and as the text expected in that program's usage
// line and error messages, so an entry has to match what the tool prints about itself. A name
// added here puts the tool under the help and unknown-option tests; the two case tables further
// down name their tools by hand and need rows of their own.
const char* const kTools[] = {"apctool",    "bftool",    "cpuinfo",    "dbtool",    "demoroot",
                              "hnmtool",    "jp6tool",   "leveltool",  "luarun",    "meshtool",
                              "rastertool", "render_db", "savetool",   "scriptdbg", "soundtool",
                              "sprtool",    "strtool",   "textrender", "tgatool"};

// Case-sensitive; the part may stand anywhere in the text, and an empty part matches any text.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(ToolConventions, HelpPrintsTheUsageOnStandardOutputWithStatusZero) {
  for (const char* tool : kTools) {
    SCOPED_TRACE(tool);
    // Before or after an operand.
    for (const std::string arguments : {"--help", "info --help"}) {
      const ToolStreams run = RunToolStreams(tool, arguments);
      EXPECT_EQ(run.status, 0) << run.err;
      // With start position 0, rfind can only match at index 0, so this is a starts-with test: a
      // usage line that comes after other output gives npos and fails.
      EXPECT_EQ(run.out.rfind(std::string("usage: ") + tool, 0), 0u) << run.out;
      EXPECT_EQ(run.err, "");
    }
  }
}

TEST(ToolConventions, AnUnknownOptionIsNamedOnStandardError) {
  for (const char* tool : kTools) {
    SCOPED_TRACE(tool);
    for (const std::string option : {"--frobnicate", "--frobnicate=1"}) {
      // No file x is made for this run. The status expected is 2, as for a bad value, and not the
      // 1 that the folder test expects for an unusable input.
      const ToolStreams run = RunToolStreams(tool, "info x " + option);
      EXPECT_EQ(run.status, 2) << run.err;
      // Both spellings expect the same text. The newline must follow the name directly, so for
      // --frobnicate=1 the "=1" has to be cut off before the option is reported.
      EXPECT_TRUE(Has(run.err, std::string(tool) + ": unknown option --frobnicate\n")) << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST(ToolConventions, ABadValueOrAnOptionOfAnotherCommandIsNamed) {
  testsupport::TempDir dir;
  // The one-byte file exists, so a missing input cannot be what stops a command that names it.
  const std::string file = dir.Write("f.bin", "x").string();
  const struct {
    const char* tool;
    std::string arguments;
    const char* message;
  } cases[] = {
      {"soundtool", "play " + file + " --volume=loud",
       "--volume takes a whole number from 0 to 100, not 'loud'"},
      {"soundtool", "--volume 101 play " + file,
       "--volume takes a whole number from 0 to 100, not '101'"},
      {"soundtool", "info " + file + " --volume 5", "--volume is not an option of info"},
      {"hnmtool", "make o.hnm " + file + " --codec=mpeg",
       "--codec takes one of ix, jp, xv, not 'mpeg'"},
      {"hnmtool", "play " + file + " --wav o.wav", "--wav goes with --headless"},
      {"hnmtool", "make o.hnm " + file + " --apc", "--apc needs a value"},
      {"bftool", "list " + file + " --store", "--store is not an option of list"},
      {"savetool", "dump " + file + " --thumbnail --no-thumbnail",
       "--thumbnail and --no-thumbnail exclude each other"},
      {"textrender", "--font 10 o.png text", "--font takes a whole number from 0 to 9, not '10'"},
      {"textrender", "--colour=green o.png text",
       "--colour takes a colour 0xAARRGGBB, not 'green'"},
      {"render_db", file + " o.png --size 0x10",
       "--size takes WxH, each from 1 to 4096, not '0x10'"},
      {"render_db", file + " o.png --device=d3d", "--device takes one of soft, gl, not 'd3d'"},
      {"scriptdbg", "--timeout=soon", "--timeout takes a whole number of seconds, not 'soon'"},
      {"sprtool", "pack --face 6 " + file + " -o o.spw",
       "--face takes a face from 0 to 5, not '6'"},
      {"sprtool", "pack --offset 1 " + file + " -o o.spr", "--offset takes X,Y"},
      {"rastertool", "select 0x8g6 r5g6b5 1", "MASK is a number (0x806, ...), not '0x8g6'"},
      {"demoroot", "root exe LOG", "'LOG' is not KEY=VALUE"},
      {"luarun", "", "no script file given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
    // The cd makes relative outputs such as o.hnm or o.png land in the temporary folder and not
    // where the tests run; with && the tool does not start if the cd fails.
    const ToolStreams run =
        RunToolStreams(c.tool, c.arguments, "cd " + dir.Path().string() + " &&");
    EXPECT_EQ(run.status, 2) << run.err;
    // A substring match, so the tool may print more after the message, unlike the exact comparison
    // in the folder test.
    EXPECT_TRUE(Has(run.err, std::string(c.tool) + ": " + c.message)) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // Two of the hnmtool rows name o.hnm as their output; a refused command must not leave that file
  // behind, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "o.hnm"));
}

TEST(ToolConventions, AFolderGivenAsAnInputFileIsRefusedWithStatusOne) {
  testsupport::TempDir dir;
  authoring::TgaFixture picture;
  picture.width = 8;
  picture.height = 8;
  // 64 is 8 x 8 pixels. The picture is properly built so that in the "make o.hnm" row with --apc
  // the folder is the only bad input.
  picture.pixels.assign(64, 0x336699);
  const std::string tga = dir.Write("p.tga", authoring::BuildTga(picture)).string();
  const std::string d = (dir.Path() / "folder").string();
  std::filesystem::create_directories(d);
  const struct {
    const char* tool;
    std::string arguments;
  } cases[] = {
      {"apctool", "info " + d},
      {"apctool", "encode " + d + " o.apc"},
      {"apctool", "decode " + d + " o.wav"},
      {"bftool", "list " + d},
      {"bftool", "cat " + d + " entry"},
      {"dbtool", "dump " + d},
      {"hnmtool", "info " + d},
      {"hnmtool", "frames " + d + " out"},
      {"hnmtool", "play " + d + " --headless out"},
      {"hnmtool", "make o.hnm " + d},
      {"hnmtool", "make o.hnm " + tga + " --apc " + d},
      {"jp6tool", "dump " + d},
      {"jp6tool", "make o.jp6 " + d + " " + d + " " + d + " " + d + " " + d + " " + d},
      {"leveltool", "dump " + d},
      {"luarun", d},
      {"meshtool", "info " + d},
      {"render_db", d + " o.png"},
      {"savetool", "dump " + d},
      {"soundtool", "info " + d},
      {"soundtool", "play " + d},
      {"sprtool", "info " + d},
      {"sprtool", "pack " + d + " -o o.spr"},
      {"strtool", "dump " + d},
      {"strtool", "build " + d + " o.bin"},
      {"textrender", "o.png --file " + d},
      {"tgatool", "info " + d},
      {"tgatool", "convert " + d + " o.tga"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
    const ToolStreams run =
        RunToolStreams(c.tool, c.arguments, "cd " + dir.Path().string() + " &&");
    EXPECT_EQ(run.status, 1) << run.err;
    // Exact comparison: standard error holds one line with the tool's name, the path as it was
    // passed and the reason. The jp6tool make row passes the folder six times and still expects
    // one line, so the tool has to stop at the first refused input.
    EXPECT_EQ(run.err, std::string(c.tool) + ": " + d + ": is a folder\n");
  }
  // Nothing was written for the refused inputs.
  for (const char* out : {"o.apc", "o.wav", "o.hnm", "o.jp6", "o.png", "o.spr", "o.bin", "o.tga"})
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / out)) << out;
}

}  // namespace
