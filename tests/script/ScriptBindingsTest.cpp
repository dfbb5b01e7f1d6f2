// The binding layer: registrations, usertypes, argument checks and their texts, overloads, classes.
#include <gtest/gtest.h>
#include <tolua++.h>

#include <set>
#include <string>
#include <vector>

#include "Lua40TestState.h"
#include "ScriptTestSupport.h"
#include "script/ScriptArgs.h"
#include "script/ScriptBindings.h"
#include "script/ScriptManager.h"
#include "script/ScriptValueClasses.h"
#include "support/LogCapture.h"

namespace {

using namespace Vorngen;
using scripttest::Lua40State;

// The script functions whose families are built so far; each family adds its names here.
const std::set<std::string> kRegisteredSoFar = {"Log"};

// Checks how C++ functions and value classes appear to 4.0 scripts. BindingState opens the
// bindings in a fresh state, and the tests register small wrappers of their own that check their
// arguments, convert them and push a result. A failed check fills a tolua_Error, which
// ScriptArgError turns into the message that Error hands back. Results are mostly read from script
// globals such as x. One test goes through CScriptManager instead, where the message must reach
// the log.
class BindingState : public Lua40State {
 public:
  BindingState() { OpenScriptBindings(L); }
  // Runs code and returns the first error message ("" when it ran).
  std::string Error(const std::string& code) {
    // Errors pile up over the life of the state, so only a message added by this run is returned.
    size_t before = Errors().size();
    Run(code);
    return Errors().size() > before ? Errors()[before] : "";
  }
};

TEST(ScriptBindings, RegisteredNamesSoFarBecomeGlobalsAndCloseClearsThem) {
  std::set<std::string> registered;
  for (const auto& f : ScriptFunctionRegistrations())
    if (f.wrapper) registered.insert(f.name);
  EXPECT_EQ(registered, kRegisteredSoFar);

  BindingState lua;
  for (const auto& name : registered) {
    lua_getglobal(lua.L, name.c_str());
    EXPECT_TRUE(lua_iscfunction(lua.L, -1)) << name;
    lua_pop(lua.L, 1);
  }
  // Each usertype must have its metatable, as tolua looks types up by that name.
  for (const char* type : ScriptUsertypes()) {
    luaL_getmetatable(lua.L, type);
    EXPECT_TRUE(lua_istable(lua.L, -1)) << type;
    lua_pop(lua.L, 1);
  }
  CloseScriptBindings(lua.L);
  for (const char* name : {"SendCommand", "SaveWarpState", "Vector3D", "Quaternion3D", "Log"}) {
    lua_getglobal(lua.L, name);
    EXPECT_TRUE(lua_isnil(lua.L, -1)) << name;
    lua_pop(lua.L, 1);
  }
}

TEST(ScriptBindings, LogWritesItsTextUnchangedToTheDebugLog) {
  testsupport::LogCapture log;
  BindingState lua;
  // The text holds percent signs to show that it is not used as a format, and Log(nil) must
  // succeed while adding nothing.
  ASSERT_EQ(lua.Run("Log('100% %s %d fait\\n') Log(nil)"), 0);
  EXPECT_EQ(log.Text(), "100% %s %d fait\n");
  EXPECT_NE(lua.Error("Log({})"), "");
}

// A test-only function with one argument of each checked type; it returns what it received.
int TestTakes(lua_State* L) {
  tolua_Error err;
  // The checks run in argument order and stop at the first failure, so err describes the earliest
  // wrong argument. The end check at 5 refuses an extra one, and nothing is converted until all
  // have passed.
  if (!IsScriptString(L, 1, &err) || !IsScriptNumber(L, 2, &err) || !IsScriptBool(L, 3, &err) ||
      !IsScriptUsertype(L, 4, "CItem", &err) || !IsScriptEnd(L, 5, &err))
    return ScriptArgError(L, "TestTakes", &err);
  const char* s = ToScriptString(L, 1);
  int32_t n = ToScriptInt(L, 2);
  bool b = ToScriptBool(L, 3);
  void* item = ToScriptUsertype(L, 4);
  // A nil string or object arrives as a null pointer, so both are replaced by a text before
  // formatting.
  lua_pushfstring(L, "%s|%d|%d|%s", s ? s : "(null)", n, b ? 1 : 0, item ? "item" : "(null)");
  return 1;
}

TEST(ScriptBindings, ArgumentChecksAcceptWhatTheEngineReadsAndNameTheWrongArgument) {
  BindingState lua;
  RegisterScriptFunction(lua.L, "TestTakes", TestTakes, false);
  // The rows cover the looser readings: nil is a null string or false, '12' is a number, 5 is a
  // string, and 0 is false. -2.9 is cut towards zero to -2.
  const struct {
    const char* call;
    const char* result;
  } accepted[] = {
      {"TestTakes('a', 3, 1, nil)", "a|3|1|(null)"},
      {"TestTakes(nil, '12', nil, nil)", "(null)|12|0|(null)"},
      {"TestTakes(5, -2.9, 0, nil)", "5|-2|0|(null)"},
      {"TestTakes('c', 1 < 2, 2 > 3, nil)", "c|1|0|(null)"},
  };
  for (const auto& c : accepted) {
    ASSERT_EQ(lua.Run(std::string("x = ") + c.call), 0) << c.call;
    EXPECT_EQ(lua.Global("x"), c.result) << c.call;
  }
  const struct {
    const char* call;
    const char* message;
  } refused[] = {
      {"TestTakes({}, 1, 1, nil)",
       "error in function 'TestTakes'.\n     argument #1 is 'table'; 'string' expected.\n"},
      {"TestTakes('a', nil, 1, nil)",
       "error in function 'TestTakes'.\n     argument #2 is 'nil'; 'number' expected.\n"},
      {"TestTakes('a', 'x1', 1, nil)",
       "error in function 'TestTakes'.\n     argument #2 is 'string'; 'number' expected.\n"},
      {"TestTakes('a', 1, 'yes', nil)",
       "error in function 'TestTakes'.\n     argument #3 is 'string'; 'bool' expected.\n"},
      {"TestTakes('a', 1, 1, vector)",
       "error in function 'TestTakes'.\n     argument #4 is 'Vector3D'; 'CItem' expected.\n"},
      {"TestTakes('a', 1, 1, nil, 5)",
       "error in function 'TestTakes'.\n     argument #5 is 'number'; '[no object]' expected.\n"},
  };
  // Made before the loop because one refused row passes it where a CItem is expected.
  ASSERT_EQ(lua.Run("vector = Vector3D:new()"), 0);
  for (const auto& c : refused) EXPECT_EQ(lua.Error(c.call), c.message) << c.call;
  // An object made by new belongs to the script, so it has to be deleted by hand.
  lua.Run("vector:delete()");
}

TEST(ScriptBindings, AWrongArgumentInsideAHandlerIsLoggedAsALuaError) {
  testsupport::LogCapture log;
  scripttest::MemorySource source;
  source.Add("scp\\caller.scp", "CALLER = { Update = function() TestTakes({}, 1, 1, nil) end }");
  CScriptManager manager;
  manager.SetSource(&source);
  ASSERT_TRUE(manager.Create(nullptr));
  // The manager's state exists only after Create, and the function must be there before the first
  // update calls it.
  RegisterScriptFunction(manager.GetLuaState(), "TestTakes", TestTakes, false);
  ScriptHandle h = CScriptManager::NewScriptHandle();
  ASSERT_TRUE(manager.CreateScript(nullptr, h, "scp\\caller.scp"));
  // The update still returns true although the handler failed; the failure shows only in the log.
  EXPECT_TRUE(manager.ScriptUpdate(h, 0));
  EXPECT_TRUE(
      log.Contains("\n/** LUA ERROR\nerror in function 'TestTakes'.\n     argument #1 is "
                   "'table'; 'string' expected.\n"));
  EXPECT_TRUE(log.Contains("Erreur dans CScript::Update()"));
}

// Form 1 takes no argument, form 2 a number and form 3 two strings. Each returns its own number,
// so a script can tell which one answered.
template <int Form>
int TestOverload(lua_State* L) {
  tolua_Error err;
  bool ok = Form == 1   ? IsScriptEnd(L, 1, &err)
            : Form == 2 ? IsScriptNumber(L, 1, &err) && IsScriptEnd(L, 2, &err)
                        : IsScriptString(L, 1, &err) && IsScriptString(L, 2, &err) &&
                              IsScriptEnd(L, 3, &err);
  if (!ok) return ScriptArgError(L, "TestOverload", &err);
  lua_pushnumber(L, Form);
  return 1;
}

TEST(ScriptBindings, OverloadsFallBackToEarlierFormsAndTheFirstReportsTheError) {
  BindingState lua;
  RegisterScriptFunction(lua.L, "TestOverload", TestOverload<1>, false);
  // The last argument adds the function as an overload of the one already registered, so the plain
  // form has to be registered first.
  RegisterScriptFunction(lua.L, "TestOverload", TestOverload<2>, true);
  RegisterScriptFunction(lua.L, "TestOverload", TestOverload<3>, true);
  ASSERT_EQ(lua.Run("a = TestOverload() b = TestOverload(5) c = TestOverload('x', 'y')"), 0);
  // The globals are read as text, so this joins "1", "2" and "3" to "123".
  EXPECT_EQ(lua.Global("a") + lua.Global("b") + lua.Global("c"), "123");
  // A table fits no form, so the call falls back through all three and the message is that of form
  // 1, which expects no argument at all.
  EXPECT_EQ(lua.Error("TestOverload({})"),
            "error in function 'TestOverload'.\n     argument #1 is 'table'; '[no object]' "
            "expected.\n");
}

int TestMakeVector(lua_State* L) {
  PushVector3DClone(L, Vector3D{1.5f, 2.5f, 3.5f});
  return 1;
}

int TestVectorSum(lua_State* L) {
  tolua_Error err;
  if (!IsScriptValue(L, 1, "Vector3D", &err) || !IsScriptEnd(L, 2, &err))
    return ScriptArgError(L, "TestVectorSum", &err);
  Vector3D v = ToVector3D(L, 1);
  // The sum is made in double, so the float rounding of the fields stays visible in the result.
  lua_pushnumber(L, static_cast<double>(v.x) + v.y + v.z);
  return 1;
}

TEST(ScriptBindings, ScriptClassesHoldFloatsAndKnowWhoOwnsThem) {
  BindingState lua;
  RegisterScriptFunction(lua.L, "TestMakeVector", TestMakeVector, false);
  RegisterScriptFunction(lua.L, "TestVectorSum", TestVectorSum, false);
  ASSERT_EQ(lua.Run("v = Vector3D:new() v.x = 0.1 v.y = 2 v.z = '3' "
                    "q = Quaternion3D:new() q.w = 1 "
                    "x = format('%.17g %g %g %g %g', v.x, v.y, v.z, q.w, q.x)"),
            0);
  // 0.1 is stored as a float and reads back with its rounding error. The string '3' is converted,
  // and q.x was never set and reads as 0.
  EXPECT_EQ(lua.Global("x"), "0.10000000149011612 2 3 1 0");
  ASSERT_EQ(lua.Run("x = TestVectorSum(TestMakeVector()) + TestVectorSum(v)"), 0);
  // The made vector gives 1.5 + 2.5 + 3.5 = 7.5 and v gives 0.1 + 2 + 3, with the float error of
  // 0.1 carried along.
  EXPECT_EQ(lua.Global("x"), "12.60000000149012");

  // Made by new: the collector leaves it to the script.
  lua_getglobal(lua.L, "v");
  // Points at the object itself, which is needed after the script has dropped its last reference
  // to it.
  auto* owned = static_cast<Vector3D*>(tolua_tousertype(lua.L, -1, nullptr));
  lua_pop(lua.L, 1);
  // Returned by a function: Lua owns the copy and frees it (the leak checker would see it).
  ASSERT_EQ(lua.Run("v = nil for i = 1, 50 do TestMakeVector() end collectgarbage()"), 0);
  EXPECT_FLOAT_EQ(owned->y, 2.0f);
  // With v set to nil no script can delete the object any more, so the test does.
  delete owned;

  const struct {
    const char* code;
    const char* message;
  } refused[] = {
      {"w = Vector3D:new() w.x = 'abc'",
       "invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n"},
      {"w = Vector3D:new(1)",
       "error in function 'new'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
      {"w = Quaternion3D:new() w:delete() y = w.y", "invalid 'self' in accessing variable 'y'"},
      {"w = Vector3D:new() w:delete() w:delete()", "invalid 'self' in function 'delete'"},
      {"w = Vector3D:new() w.delete(w, 1)",
       "error in function 'delete'.\n     argument #2 is 'number'; '[no object]' expected.\n"},
      {"TestVectorSum(nil)",
       "error in function 'TestVectorSum'.\n     argument #1 is 'nil'; 'Vector3D' expected.\n"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(lua.Error(c.code), c.message) << c.code;
    lua_getglobal(lua.L, "w");
    // A row may leave w alive, as after the refused assignment, or already deleted or nil. Only a
    // live object is deleted, since a second delete would raise an error of its own.
    bool live = tolua_tousertype(lua.L, -1, nullptr) != nullptr;
    lua_pop(lua.L, 1);
    if (live) lua.Run("w:delete()");
    // Cleared so that the next row does not find this row's object in w.
    lua.Run("w = nil");
  }
  lua.Run("q:delete()");
}

}  // namespace
