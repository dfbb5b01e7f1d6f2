// Installing wrappers from above the script manager into the binding table.
#include <gtest/gtest.h>

#include <set>
#include <string>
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
  const std::vector<lua_CFunction> forms = Rows(ScriptFunctionRegistrations(), "SaveWarpState");
  ASSERT_EQ(forms.size(), 3u);
  EXPECT_TRUE(forms[0] && forms[1] && forms[2]);
  EXPECT_TRUE(forms[0] != forms[1] && forms[1] != forms[2] && forms[0] != forms[2]);
  const ScriptFunctionRegistration full[] = {{"SaveWarpState", First}};
  EXPECT_FALSE(InstallScriptWrappers(full));
  // A row the installed families leave free (a single one of its name).
  std::string free;
  for (const auto& r : ScriptFunctionRegistrations())
    if (!r.wrapper && Rows(ScriptFunctionRegistrations(), r.name).size() == 1) {
      free = r.name;
      break;
    }
  if (!free.empty()) {
    SCOPED_TRACE(free);
    const ScriptFunctionRegistration once[] = {{free.c_str(), First}, {free.c_str(), First}};
    ASSERT_TRUE(InstallScriptWrappers(once));
    const ScriptFunctionRegistration again[] = {{free.c_str(), Second}};
    EXPECT_FALSE(InstallScriptWrappers(again));
    EXPECT_EQ(Rows(ScriptFunctionRegistrations(), free), (std::vector<lua_CFunction>{First}));
  }
  const ScriptFunctionRegistration unknown[] = {{"NoSuchFunction", First}};
  EXPECT_FALSE(InstallScriptWrappers(unknown));
  const std::vector<lua_CFunction> getTime = Rows(ScriptFunctionRegistrations(), "GetTime");
  const ScriptFunctionRegistration null[] = {{"GetTime", nullptr}};
  EXPECT_FALSE(InstallScriptWrappers(null));
  EXPECT_EQ(Rows(ScriptFunctionRegistrations(), "GetTime"), getTime);

  // The hand-written rows: GetCard is filled by the database family.
  const std::vector<lua_CFunction> getCard = Rows(HandWrittenScriptFunctions(), "GetCard");
  ASSERT_EQ(getCard.size(), 1u);
  ASSERT_NE(getCard[0], nullptr);
  const ScriptFunctionRegistration card[] = {{"GetCard", First}};
  EXPECT_FALSE(InstallScriptWrappers(card));
  const ScriptFunctionRegistration same[] = {{"GetCard", getCard[0]}};
  EXPECT_TRUE(InstallScriptWrappers(same));
  EXPECT_EQ(Rows(HandWrittenScriptFunctions(), "GetCard"), getCard);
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
