// Installing wrappers from above the script manager into the binding table.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "script/ScriptBindings.h"
#include "scriptapi/ScriptApi.h"

namespace {

using namespace Vorngen;

int First(lua_State*) { return 0; }
int Second(lua_State*) { return 0; }

std::vector<lua_CFunction> Rows(std::span<const ScriptFunctionRegistration> table,
                                std::string_view name) {
  std::vector<lua_CFunction> rows;
  for (const auto& r : table)
    if (name == r.name) rows.push_back(r.wrapper);
  return rows;
}

// Overloads fill their rows in order, a wrapper installed again keeps its row, a name without a
// free row or a null wrapper is refused; the hand-written rows take their wrappers the same way.
TEST(ScriptApi, WrappersFillTheFreeRowsOfTheirNamesInOrder) {
  ASSERT_TRUE(InstallScriptApi());
  ASSERT_TRUE(InstallScriptApi());
  const std::vector<lua_CFunction> forms = Rows(ScriptFunctionRegistrations(), "SaveWarpState");
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_TRUE(forms[0] && forms[1] && forms[2]);
  EXPECT_TRUE(forms[0] != forms[1] && forms[1] != forms[2] && forms[0] != forms[2]);
  const ScriptFunctionRegistration full[] = {{"SaveWarpState", First}};
  EXPECT_FALSE(InstallScriptWrappers(full));
  const ScriptFunctionRegistration once[] = {{"CreateButtonItem", First},
                                             {"CreateButtonItem", First}};
  ASSERT_TRUE(InstallScriptWrappers(once));
  const ScriptFunctionRegistration again[] = {{"CreateButtonItem", Second}};
  EXPECT_FALSE(InstallScriptWrappers(again));
  EXPECT_EQ(Rows(ScriptFunctionRegistrations(), "CreateButtonItem"),
            (std::vector<lua_CFunction>{First}));
  const ScriptFunctionRegistration unknown[] = {{"NoSuchFunction", First}};
  EXPECT_FALSE(InstallScriptWrappers(unknown));
  const ScriptFunctionRegistration null[] = {{"CreateTextItem", nullptr}};
  EXPECT_FALSE(InstallScriptWrappers(null));
  EXPECT_EQ(Rows(ScriptFunctionRegistrations(), "CreateTextItem"),
            (std::vector<lua_CFunction>{nullptr}));

  const ScriptFunctionRegistration card[] = {{"GetCard", First}};
  ASSERT_TRUE(InstallScriptWrappers(card));
  EXPECT_EQ(Rows(HandWrittenScriptFunctions(), "GetCard"), (std::vector<lua_CFunction>{First}));
}

}  // namespace
