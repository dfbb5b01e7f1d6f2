/*
 * Runs the rastertool program with an argument string and checks its exit status and printed text
 * against the known span table. The table command must list the rows, and select must report the
 * row and state that a request ends with.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/ToolRun.h"

namespace {

using testsupport::ToolRun;

ToolRun Rastertool(const std::string& arguments) {
  return testsupport::RunTool("rastertool", arguments);
}

TEST(RasterTool, TableListsEveryRow) {
  const ToolRun run = Rastertool("table");
  ASSERT_EQ(run.status, 0) << run.output;
  std::istringstream in(run.output);
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) ++lines;
  // One extra line comes on top of rows 0 to 517.
  EXPECT_EQ(lines, 1 + 518);
  EXPECT_NE(run.output.find("  0  0x0601  0x00040000  wireframe\n"), std::string::npos);
  EXPECT_NE(run.output.find("517  0x0604  0x4820000a  "
                            "Texture16FastPerspectiveDestSubSrcTransparency1516MX\n"),
            std::string::npos);
}

TEST(RasterTool, SelectPrintsTheRowAndTheInstalledState) {
  // The arguments are state, target format and processor kind. Depth state 0x6 has no depth format
  // and comes back as 0x106; 0x8 finds no 24-bit row and keeps its state on the wireframe row.
  const struct {
    const char* arguments;
    const char* expected;
  } cases[] = {
      {"select 0x806 z16 8", "row 1 \"Zi32b15C\" state 0x00000806"},
      {"select 0x806 z16 4", "row 413 \"Zi32b15AsmMMX3\" state 0x00000806"},
      {"select 0x6 r5g6b5 1", "row 2 \"Zi32b32C\" state 0x00000106"},
      {"select 0x4030800a r5g6b5 16",
       "Texture8FastPerspectiveGouraudmono1516K63D\" state "
       "0x4030800a"},
      {"select 0x8 r8g8b8 1", "row 0 \"wireframe\" state 0x00000008"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Rastertool(c.arguments);
    EXPECT_EQ(run.status, 0) << c.arguments;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.arguments << ": " << run.output;
  }
  // Status 1 marks a value the tool rejects, status 2 a missing argument.
  EXPECT_EQ(Rastertool("select 0x806 nosuchformat 8").status, 1);
  EXPECT_EQ(Rastertool("select 0x806 z16 3").status, 1);
  EXPECT_EQ(Rastertool("select").status, 2);
}

}  // namespace
