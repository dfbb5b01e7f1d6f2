// The script functions the engine calls directly: script globals read and set by name through
// the script manager, and their logged failure where there is nothing to read or change.
#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}

#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "support/LogCapture.h"

namespace {

using Vorngen::CScriptFunction;
using Vorngen::CScriptManager;
using Vorngen::ScriptManagerSource;

// The script functions are static and find their manager through a callback without arguments, so
// the manager it hands out is kept here. A test can change this pointer between two calls without
// installing the callback again; null plays an engine that has no script manager.
CScriptManager* g_manager = nullptr;
CScriptManager* TestManager() { return g_manager; }

// The script functions reach `manager` while a test runs.
class ScriptGlobals : public ::testing::Test {
 protected:
  void SetUp() override {
    g_manager = &manager;
    // The source is shared by the whole process, so the previous one is kept and put back in
    // TearDown.
    m_previous = CScriptFunction::SetScriptManagerSource(&TestManager);
  }
  void TearDown() override {
    CScriptFunction::SetScriptManagerSource(m_previous);
    g_manager = nullptr;
  }

  CScriptManager manager;

 private:
  ScriptManagerSource m_previous = nullptr;
};

TEST_F(ScriptGlobals, ReadAsTheSaveRecordsNeedThem) {
  ASSERT_TRUE(manager.Create(nullptr));
  // In this Lua a comparison gives the number 1 or nil, so gTrue reads like gOne and gFalse like
  // gMissing.
  ASSERT_EQ(manager.DoString("gNumber = 12.5 gFraction = 0.1 gText = 'Iris' gNumeric = '7' "
                             "gOne = 1 gTwo = 2 gTrue = (1 < 2) gFalse = (2 < 1) gTable = {}"),
            0);
  struct Case {
    const char* name;
    float number;
    const char* text;
    bool flag;
  };
  // The flag is true only for the number 1: 2 and 12.5 both read as false. The string '7' also
  // reads as a number, while a table and a missing name give zero, an empty text and false.
  const Case cases[] = {
      {"gNumber", 12.5f, "12.5", false}, {"gFraction", 0.1f, "0.1", false},
      {"gText", 0.0f, "Iris", false},    {"gNumeric", 7.0f, "7", false},
      {"gOne", 1.0f, "1", true},         {"gTwo", 2.0f, "2", false},
      {"gTrue", 1.0f, "1", true},        {"gFalse", 0.0f, "", false},
      {"gTable", 0.0f, "", false},       {"gMissing", 0.0f, "", false},
  };
  lua_State* L = manager.GetLuaState();
  const int top = lua_gettop(L);
  for (const Case& c : cases) {
    // Each output starts with a value the case does not expect, so a read that leaves it untouched
    // fails the test.
    float number = -1.0f;
    std::string text = "old";
    bool flag = !c.flag;
    // The reads succeed even for gTable and gMissing: true means there was a state to read, not
    // that the name held a usable value.
    EXPECT_TRUE(CScriptFunction::GetGlobalFloat(c.name, number)) << c.name;
    EXPECT_TRUE(CScriptFunction::GetGlobalString(c.name, text)) << c.name;
    EXPECT_TRUE(CScriptFunction::GetGlobalBool(c.name, flag)) << c.name;
    EXPECT_EQ(number, c.number) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(flag, c.flag) << c.name;
    // Each read has to take off what it pushed, or the stack would grow with every save record.
    EXPECT_EQ(lua_gettop(L), top) << c.name;
  }
}

TEST_F(ScriptGlobals, SetAsTheScriptsReadThem) {
  ASSERT_TRUE(manager.Create(nullptr));
  EXPECT_TRUE(CScriptFunction::SetGlobalFloat("gArgent", 3.5f));
  EXPECT_TRUE(CScriptFunction::SetGlobalString("gNom", "Hugo"));
  EXPECT_TRUE(CScriptFunction::SetGlobalBool("gPorte", true));
  EXPECT_TRUE(CScriptFunction::SetGlobalBool("gVolet", false));
  // The product binds tighter than the joins: 3.5 * 2 gives 7, then Hugo, 1 and 0. A false flag is
  // therefore stored as the number 0, since joining a nil would be an error.
  ASSERT_EQ(manager.DoString("gSeen = gArgent * 2 .. gNom .. gPorte .. gVolet"), 0);
  std::string seen;
  ASSERT_TRUE(CScriptFunction::GetGlobalString("gSeen", seen));
  EXPECT_EQ(seen, "7Hugo10");
}

TEST_F(ScriptGlobals, WithoutAScriptStateEveryAccessFailsLoudly) {
  // The outputs start as 1, "old" and true because a refused read must still reset them. The log
  // capture is local, so messages from the first round cannot satisfy the second.
  auto expectRefused = [](const char* what) {
    float number = 1.0f;
    std::string text = "old";
    bool flag = true;
    testsupport::LogCapture log;
    EXPECT_FALSE(CScriptFunction::GetGlobalFloat("gArgent", number)) << what;
    EXPECT_FALSE(CScriptFunction::GetGlobalString("gNom", text)) << what;
    EXPECT_FALSE(CScriptFunction::GetGlobalBool("gPorte", flag)) << what;
    EXPECT_FALSE(CScriptFunction::SetGlobalFloat("gArgent", 1.0f)) << what;
    EXPECT_FALSE(CScriptFunction::SetGlobalString("gNom", "x")) << what;
    EXPECT_FALSE(CScriptFunction::SetGlobalBool("gPorte", true)) << what;
    EXPECT_EQ(number, 0.0f) << what;
    EXPECT_EQ(text, "") << what;
    EXPECT_FALSE(flag) << what;
    for (const char* f : {"GetGlobalFloat", "GetGlobalString", "GetGlobalBool", "SetGlobalFloat",
                          "SetGlobalString", "SetGlobalBool"})
      EXPECT_TRUE(log.Contains(std::string("Erreur ( CScriptFunction \\ ") + f)) << what << f;
  };
  // The manager object exists here, but Create has not been called, so it has no Lua state.
  expectRefused("manager without a state");
  g_manager = nullptr;
  expectRefused("no manager");

  // With a state, a null name or text is refused too.
  g_manager = &manager;
  // The null arguments are tried with an open state; without one the calls would be refused for
  // that reason alone.
  ASSERT_TRUE(manager.Create(nullptr));
  testsupport::LogCapture log;
  float number = 0.0f;
  EXPECT_FALSE(CScriptFunction::GetGlobalFloat(nullptr, number));
  EXPECT_FALSE(CScriptFunction::SetGlobalString("gNom", nullptr));
  // The interface's object list is not built: adding an object fails, logged.
  EXPECT_EQ(CScriptFunction::AddInventoryItem("Cle"), -1);
  EXPECT_TRUE(log.Contains("AddInventoryItem"));
}

}  // namespace
