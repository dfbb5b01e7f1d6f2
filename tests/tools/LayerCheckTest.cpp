// The layer check: a small tree of folders and a layer table, each case breaking one rule.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/TempDir.h"

namespace {

// Runs the check-layers script on small source trees built in a temporary folder and compares its
// exit status and printed text. Tree writes a valid three-layer project, which the first test
// expects to pass. The second test starts from a new Tree for each case, adds or replaces one file
// or swaps the layer table, and expects a failure that names the broken rule. CheckLayers carries
// the script's result back in a CheckRun, whose status stays -1 if the script did not exit
// normally.
struct CheckRun {
  int status = -1;
  std::string output;
};

// The check on a tree, standard error with standard output.
CheckRun CheckLayers(const std::string& root) {
  // SOURCE_ROOT is a string literal joined at compile time; the quotes keep a root with spaces in
  // one word.
  const std::string command = "bash " SOURCE_ROOT "/scripts/check-layers '" + root + "' 2>&1";
  CheckRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char chunk[512];
  while (size_t n = std::fread(chunk, 1, sizeof chunk, pipe)) run.output.append(chunk, n);
  const int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// Three layers: base below mid below top; mid's row names base, top's row names mid.
const char* const kTable =
    "# Tree\n\n"
    "| folder | library | what it owns | may include |\n"
    "|---|---|---|---|\n"
    "| `src/base/` | `base` | the bottom | the system libraries |\n"
    "| `src/mid/` | `mid` | the middle | `base` |\n"
    "| `src/top/` | `top` | the top | `mid` |\n";

// The folder lives as long as the Tree, so Check must run before the Tree goes out of scope.
struct Tree {
  testsupport::TempDir dir;
  explicit Tree(const std::string& table = kTable) {
    dir.Write("README.md", table);
    for (const char* folder : {"base", "mid", "top"})
      dir.Write(std::string("src/") + folder + "/CMakeLists.txt",
                std::string("engine_library(") + folder + "\n  A.cpp\n)\n");
    // A system header and the library's own header: neither shows up as a dependency in the graph
    // the first test expects.
    dir.Write("src/base/A.cpp", "#include <vector>\n#include \"base/A.h\"\n");
    dir.Write("src/mid/A.cpp", "#include \"mid/A.h\"\n#include \"base/A.h\"\n");
    // Through mid, top may include base too.
    dir.Write("src/top/A.cpp",
              "#include \"top/A.h\"\n#include \"mid/A.h\"\n#include \"base/A.h\"\n");
  }
  CheckRun Check() const { return CheckLayers(dir.Path().string()); }
};

TEST(LayerCheck, PrintsTheGraphAndPassesWhenEveryIncludeGoesDown) {
  Tree tree;
  const CheckRun run = tree.Check();
  EXPECT_EQ(run.status, 0) << run.output;
  // The row of top names base as well, although its table row lists just mid: the includes of
  // src/top/A.cpp give one for each. The match includes the column spacing, so a change to the
  // script's layout breaks it.
  EXPECT_NE(run.output.find("top:           mid(1) base(1)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("mid:           base(1)"), std::string::npos) << run.output;
}

TEST(LayerCheck, FailsOnEachBrokenRule) {
  struct Case {
    const char* what;
    const char* file;  // written over the tree's, or null
    const char* contents;
    const char* table;     // in place of the tree's table, or null
    const char* expected;  // in the output
  };
  const Case cases[] = {
      {"an include a layer up", "src/mid/B.cpp", "#include \"top/A.h\"\n", nullptr,
       "src/mid/B.cpp:1 includes \"top/A.h\": mid may not include top"},
      {"a cycle closed from the bottom", "src/base/B.cpp", "\n#include \"mid/A.h\"\n", nullptr,
       "src/base/B.cpp:2 includes \"mid/A.h\": base may not include mid"},
      {"a row that names a row above it", nullptr, nullptr,
       "| `src/base/` | `base` | the bottom | `top` |\n"
       "| `src/mid/` | `mid` | the middle | `base` |\n"
       "| `src/top/` | `top` | the top | `mid` |\n",
       "base may include top, which is not a row below it"},
      {"a library folder without a row", "src/extra/CMakeLists.txt", "engine_library(extra)\n",
       nullptr, "src/extra/ has a CMakeLists.txt and no row in the layer table"},
      {"a folder building another library", "src/mid/CMakeLists.txt", "engine_library(middle\n)\n",
       nullptr, "src/mid/ builds 'middle', the table says 'mid'"},
      {"a source outside every row", "src/loose/C.cpp", "#include \"base/A.h\"\n", nullptr,
       "src/loose/C.cpp is in no folder of the layer table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A case with its own table gives just the rows, and the header lines are put in front here.
    Tree tree(c.table ? std::string("| folder | library | what it owns | may include |\n"
                                    "|---|---|---|---|\n") +
                            c.table
                      : std::string(kTable));
    // Written after the constructor's files, so a case can replace one, as with
    // src/mid/CMakeLists.txt, which then builds middle.
    if (c.file) tree.dir.Write(c.file, c.contents);
    const CheckRun run = tree.Check();
    // A script that could not start also gives a nonzero status (-1); the search for the expected
    // text tells the two apart.
    EXPECT_NE(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
  }
}

}  // namespace
