// The package as the script API hands its families' rows over.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptBindings.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptApi.h"

namespace {

using namespace Vorngen;

int First(lua_State*) { return 0; }

std::vector<lua_CFunction> Rows(std::span<const ScriptFunctionRegistration> table,
                                std::string_view name) {
  std::vector<lua_CFunction> rows;
  for (const auto& r : table)
    if (name == r.name) rows.push_back(r.wrapper);
  return rows;
}

TEST(ScriptApi, RegistrationTableFollowsThePackageOrder) {
  ASSERT_TRUE(InstallScriptApi());
  auto functions = ScriptFunctionRegistrations();
  ASSERT_EQ(functions.size(), 281u);
  ASSERT_EQ(ScriptFunctionsBeforeClasses(), 257u);
  std::map<std::string, int> count;
  for (const auto& f : functions) ++count[f.name];
  EXPECT_EQ(count.size(), 278u);
  EXPECT_EQ(count["SaveWarpState"], 3);
  EXPECT_EQ(count["GotoPosition3D"], 2);
  EXPECT_STREQ(functions[0].name, "SendCommand");
  EXPECT_STREQ(functions[1].name, "LoadLevel");
  EXPECT_STREQ(functions[ScriptFunctionsBeforeClasses() - 1].name, "MoveCharacter");
  EXPECT_STREQ(functions[ScriptFunctionsBeforeClasses()].name, "Distance");
  EXPECT_STREQ(functions.back().name, "TriggerSwitchView");
  for (const char* name : {"tonumber", "tostring", "LoadLevel", "PlayDialog", "GetClic3D", "Log"})
    EXPECT_EQ(count[name], 1) << name;
  for (const auto& h : HandWrittenScriptFunctions()) EXPECT_EQ(count.count(h.name), 0u);
}

// Every row the families hand over has its wrapper and is bound under its name in an open
// script state, and closing the package clears it again; the overloads keep their distinct
// forms; a package with a row left without a wrapper, or a hand-written name that is also a
// global, is refused.
TEST(ScriptApi, EveryFamilyRowIsBoundUnderItsName) {
  ASSERT_TRUE(InstallScriptApi());
  const std::vector<lua_CFunction> forms = Rows(ScriptFunctionRegistrations(), "SaveWarpState");
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_TRUE(forms[0] != forms[1] && forms[1] != forms[2] && forms[0] != forms[2]);
  // The wrapper Lua sees under each name: its last row.
  std::map<std::string, lua_CFunction> seen;
  std::vector<std::string> names;
  for (const auto& r : ScriptFunctionRegistrations()) {
    EXPECT_NE(r.wrapper, nullptr) << r.name;
    seen[r.name] = r.wrapper;
    names.push_back(r.name);
  }
  ASSERT_EQ(HandWrittenScriptFunctions().size(), 3u);
  for (const auto& r : HandWrittenScriptFunctions()) {
    EXPECT_NE(r.wrapper, nullptr) << r.name;
    seen[r.name] = r.wrapper;
    names.push_back(r.name);
  }
  {
    CScriptManager manager;
    ASSERT_TRUE(manager.Create(nullptr));
    lua_State* L = manager.GetLuaState();
    for (const auto& [name, wrapper] : seen) {
      lua_getglobal(L, name.c_str());
      EXPECT_EQ(lua_tocfunction(L, -1), wrapper) << name;
      lua_pop(L, 1);
    }
    // Closing clears every row's global, tostring (which replaced the language's) among them,
    // and the classes.
    CloseScriptBindings(L);
    names.resize(ScriptFunctionRegistrations().size());
    for (const char* name : {"tostring", "Vector3D", "Quaternion3D"}) names.push_back(name);
    for (const std::string& name : names) {
      lua_getglobal(L, name.c_str());
      EXPECT_TRUE(lua_isnil(L, -1)) << name;
      lua_pop(L, 1);
    }
  }

  const ScriptFunctionRegistration unbound[] = {{"GetTime", nullptr}};
  const ScriptFunctionRegistration bound[] = {{"GetTime", First}};
  const ScriptFunctionRows none[] = {ScriptFunctionRows()};
  const ScriptFunctionRows withUnbound[] = {unbound};
  const ScriptFunctionRows withBound[] = {bound};
  EXPECT_FALSE(SetScriptFunctions(withUnbound, none, {}));
  EXPECT_FALSE(SetScriptFunctions(none, withUnbound, {}));
  EXPECT_FALSE(SetScriptFunctions(none, none, unbound));
  EXPECT_FALSE(SetScriptFunctions(withBound, none, bound));
  EXPECT_TRUE(SetScriptFunctions(none, withBound, {}));
  EXPECT_EQ(ScriptFunctionsBeforeClasses(), 0u);
  EXPECT_EQ(Rows(ScriptFunctionRegistrations(), "GetTime"), (std::vector<lua_CFunction>{First}));
  EXPECT_TRUE(InstallScriptApi());
}

// The script functions installed from this library, beside the script manager's own rows; each
// family adds its names here.
const std::set<std::string> kInstalledNames = {
    // game control, input, numbers and configuration
    "SendCommand",
    "ExitGame",
    "SendCommandInterface",
    "StartPuzzle",
    "StopPuzzle",
    "StopPuzzleIm",
    "PausePuzzle",
    "ResumePuzzle",
    "GetPuzzle",
    "GetCurScript",
    "ExecuteScript",
    "BuildCmnPath",
    "IsFileExist",
    "GetTime",
    "Random",
    "SeedRandom",
    "And",
    "Or",
    "tonumber",
    "tostring",
    "GetString",
    "SetMousePos",
    "CenterMouse",
    "ClearInputEvent",
    "ResetFocus",
    "PlaySequence",
    "IsSequenceRunning",
    "IsDevMode",
    "IsDemoMode",
    "IsRenderHardware",
    "GfxEngineUpdate",
    "SetGameVersion",
    "GetGameVersion",
    "GetMemoVar",
    "SetMemoVar",
    "GetSectionMemoVar",
    "SetSectionMemoVar",
    // documentary database and printing, and the three registered by hand
    "CreateDatabase",
    "DestroyDatabase",
    "AddChapter",
    "AddSubChapter",
    "AddCard",
    "SetCard",
    "GetNextCard",
    "GetPrevCard",
    "CreatePrintManager",
    "DestroyPrintManager",
    "PrintScreenshot",
    "PrintDatabase",
    "PrintChapter",
    "PrintCard",
    "SetGreyscale",
    "GetGreyscale",
    "SetQuality",
    "GetQuality",
    "SetCurChapter",
    "SetCurSubChapter",
    "GetCard",
    // sound
    "CreateSnd",
    "CreateStream",
    "DestroySnd",
    "PlaySnd",
    "PlaySnd3dEntity",
    "StopSnd",
    "PauseSound",
    "ResumeSnd",
    "FadeInSnd",
    "FadeOutSnd",
    "SetVolumeSnd",
    "SetFrequencySnd",
    "SetPanSnd",
    "GetVolumeSnd",
    "GetPanSnd",
    "SetVolumeSfx",
    "SetVolumeSfx3d",
    "SetVolumeVoice",
    "SetVolumeAmbient",
    "GetVolumeSfx",
    "GetVolumeSfx3d",
    "GetVolumeVoice",
    "GetVolumeAmbient",
    "PauseSoundMenu",
    "ResumeSoundMenu",
    // interface items (the widgets' rows are not built here)
    "CreateTextItem",
    "CreateLinkTextItem",
    "CreateSprItem",
    "DestroyItem",
    "DestroyItemByName",
    "SetColorLinkTextItem",
    "SetMemoSelectionLinkTextItem",
    "SetScriptItem",
    "SetNotifyItem",
    "SetVisibleItem",
    "SetVisibleItemCond",
    "IsVisibleItem",
    "EnableItem",
    "SetItemLocDescr",
    "SetItemLocDescr2",
    "GetItemLocDescr",
    "GetItemLocLongDescr",
    "GetItemName",
};

TEST(ScriptApi, InstalledFamiliesFillTheirRows) {
  ASSERT_TRUE(InstallScriptApi());
  std::set<std::string> registered;
  for (const auto& f : ScriptFunctionRegistrations())
    if (f.wrapper) registered.insert(f.name);
  for (const auto& f : HandWrittenScriptFunctions())
    if (f.wrapper) registered.insert(f.name);
  for (const std::string& name : kInstalledNames) EXPECT_EQ(registered.count(name), 1u) << name;
}

}  // namespace
