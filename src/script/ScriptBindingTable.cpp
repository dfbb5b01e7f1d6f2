// The order of the package's script function registrations, and the wrappers built so far.
//
// A null wrapper is a script function whose family is not built here: it is left unregistered
// unless a library above the script manager installs it (InstallScriptWrappers).
// A name listed more than once is an overload: each later form falls back to the earlier ones.
// SaveWarpState: the form without arguments, the form with seven, then the first form again.
#include <iterator>
#include <string_view>

#include "script/ScriptArgs.h"
#include "script/ScriptBindings.h"
#include "script/ScriptFunction.h"

namespace Vorngen {
namespace {

// ---- game control ----

int LogWrapper(lua_State* L) {
  tolua_Error err;
  if (!IsScriptString(L, 1, &err) || !IsScriptEnd(L, 2, &err))
    return ScriptArgError(L, "Log", &err);
  const char* text = ToScriptString(L, 1);
  ScriptCallEngine("Log", [&] { CScriptFunction::Log(text); });
  return 0;
}

ScriptFunctionRegistration kFunctions[] = {
    // game control, input, numbers and configuration
    {"SendCommand", nullptr},
    // levels, scenes and cameras
    {"LoadLevel", nullptr},
    {"SetStateLevel", nullptr},
    {"DestroyLevel", nullptr},
    {"DestroyAllLevel", nullptr},
    {"DestroyAllLevelIm", nullptr},
    {"GetCurLevelName", nullptr},
    {"GetCurLevelFileName", nullptr},
    {"GetCurDecorName", nullptr},
    {"GetCurSceneName", nullptr},
    {"GetLastDecorName", nullptr},
    {"GetLastSceneName", nullptr},
    {"GetLevelName", nullptr},
    {"SaveWarpState", nullptr},
    {"SaveWarpState", nullptr},
    {"SaveWarpState", nullptr},
    {"RestaureWarpState", nullptr},
    {"RestaureOrientation", nullptr},
    {"SetCurCamera", nullptr},
    {"SetCameraView", nullptr},
    {"CenterCameraOn", nullptr},
    {"IsSmoothChangingView", nullptr},
    {"SetNotifyZone", nullptr},
    {"ResetIgnoredItemsList", nullptr},
    {"AddIgnoredItem", nullptr},
    {"RemoveIgnoredItem", nullptr},
    {"IsIgnoredItem", nullptr},
    {"SetCameraScreen", nullptr},
    {"SetCameraDeadScreen", nullptr},
    {"LockCamera", nullptr},
    {"LockWarp", nullptr},
    {"UnlockWarp", nullptr},
    {"SetPosPlayer", nullptr},
    {"SetSpeed", nullptr},
    {"SetTimeSmoothView", nullptr},
    {"SetFocale", nullptr},
    {"SetMouseVelocity", nullptr},
    {"GetMouseVelocity", nullptr},
    // game control, input, numbers and configuration
    {"ExitGame", nullptr},
    {"SendCommandInterface", nullptr},
    {"StartPuzzle", nullptr},
    {"StopPuzzle", nullptr},
    {"StopPuzzleIm", nullptr},
    {"PausePuzzle", nullptr},
    {"ResumePuzzle", nullptr},
    {"GetPuzzle", nullptr},
    {"GetCurScript", nullptr},
    {"ExecuteScript", nullptr},
    {"ReInitGame", nullptr},
    {"BuildCmnPath", nullptr},
    {"IsFileExist", nullptr},
    {"GetTime", nullptr},
    {"Random", nullptr},
    {"SeedRandom", nullptr},
    {"And", nullptr},
    {"Or", nullptr},
    {"tonumber", nullptr},
    {"tostring", nullptr},
    {"GetString", nullptr},
    {"Log", LogWrapper},
    {"SetMousePos", nullptr},
    {"CenterMouse", nullptr},
    {"ClearInputEvent", nullptr},
    {"ResetFocus", nullptr},
    {"PlaySequence", nullptr},
    {"IsSequenceRunning", nullptr},
    {"IsDevMode", nullptr},
    {"IsDemoMode", nullptr},
    {"IsRenderHardware", nullptr},
    {"GfxEngineUpdate", nullptr},
    {"SetGameVersion", nullptr},
    {"GetGameVersion", nullptr},
    {"GetMemoVar", nullptr},
    {"SetMemoVar", nullptr},
    {"GetSectionMemoVar", nullptr},
    {"SetSectionMemoVar", nullptr},
    // screen effects, cursors, transitions, video and panorama motions
    {"CreateMask", nullptr},
    {"DestroyMask", nullptr},
    {"CreateColorFilter", nullptr},
    {"DestroyColorFilter", nullptr},
    {"StartTransition", nullptr},
    {"SetStateTransition", nullptr},
    {"IsTransitionRunning", nullptr},
    {"SkipFlips", nullptr},
    {"SetCursor", nullptr},
    {"ReleaseCursor", nullptr},
    {"ChangeCursor", nullptr},
    {"ShowCursor", nullptr},
    {"CenterView", nullptr},
    {"StartVideo", nullptr},
    {"IsVideoPlaying", nullptr},
    {"SubTitleBaseTime", nullptr},
    {"EnableAmbianceDuringVideo", nullptr},
    {"DisableAmbianceDuringVideo", nullptr},
    {"StartShake", nullptr},
    {"StopShake", nullptr},
    {"StartRool", nullptr},
    {"StopRool", nullptr},
    {"StartSpaceMovement", nullptr},
    {"StopSpaceMovement", nullptr},
    {"StartMouseDelay", nullptr},
    {"StartMouseEcho", nullptr},
    {"StopMouseDelay", nullptr},
    {"StopMouseEcho", nullptr},
    // interface items
    {"CreateButtonItem", nullptr},
    {"CreateTextItem", nullptr},
    {"CreateLinkTextItem", nullptr},
    {"CreateLstBoxItem", nullptr},
    {"CreateVerticalSliderItem", nullptr},
    {"CreateSaveItem", nullptr},
    {"CreateJpegItem", nullptr},
    {"CreateTgaItem", nullptr},
    {"CreateSprItem", nullptr},
    {"DestroyItem", nullptr},
    {"DestroyItemByName", nullptr},
    {"AddLstLine", nullptr},
    {"ClearLstLines", nullptr},
    {"GetLstPos", nullptr},
    {"SetLstPos", nullptr},
    {"SetColorTxtButtonItem", nullptr},
    {"SetColorLinkTextItem", nullptr},
    {"SetMemoSelectionLinkTextItem", nullptr},
    {"SetScriptItem", nullptr},
    {"SetNotifyItem", nullptr},
    {"SetVisibleItem", nullptr},
    {"SetVisibleItemCond", nullptr},
    {"IsVisibleItem", nullptr},
    {"EnableItem", nullptr},
    {"SetItemLocDescr", nullptr},
    {"SetItemLocDescr2", nullptr},
    {"GetItemLocDescr", nullptr},
    {"GetItemLocLongDescr", nullptr},
    {"GetItemName", nullptr},
    // sound
    {"CreateSnd", nullptr},
    {"CreateStream", nullptr},
    {"DestroySnd", nullptr},
    {"PlaySnd", nullptr},
    {"PlaySnd3dEntity", nullptr},
    {"StopSnd", nullptr},
    {"PauseSound", nullptr},
    {"ResumeSnd", nullptr},
    {"FadeInSnd", nullptr},
    {"FadeOutSnd", nullptr},
    {"SetVolumeSnd", nullptr},
    {"SetFrequencySnd", nullptr},
    {"SetPanSnd", nullptr},
    {"GetVolumeSnd", nullptr},
    {"GetPanSnd", nullptr},
    {"SetVolumeSfx", nullptr},
    {"SetVolumeSfx3d", nullptr},
    {"SetVolumeVoice", nullptr},
    {"SetVolumeAmbient", nullptr},
    {"GetVolumeSfx", nullptr},
    {"GetVolumeSfx3d", nullptr},
    {"GetVolumeVoice", nullptr},
    {"GetVolumeAmbient", nullptr},
    {"PauseSoundMenu", nullptr},
    {"ResumeSoundMenu", nullptr},
    // saves, saved script variables and script arrays
    {"SaveGameSav", nullptr},
    {"SaveGameSavUserdata", nullptr},
    {"QuickSaveSav", nullptr},
    {"RestaureGameSav", nullptr},
    {"RestaureGameSavUserdata", nullptr},
    {"QuickLoadSav", nullptr},
    {"SelectGameSav", nullptr},
    {"IsEmptySav", nullptr},
    {"UpdateTextSav", nullptr},
    {"GetTextSav", nullptr},
    {"GetUserdataSav", nullptr},
    {"GetSaveTime", nullptr},
    {"UpdateGameSav", nullptr},
    {"AddVariableSav", nullptr},
    {"WriteTableHeader", nullptr},
    {"WriteNumber", nullptr},
    {"WriteString", nullptr},
    {"ReadType", nullptr},
    {"ReadNumber", nullptr},
    {"ReadString", nullptr},
    // documentary database and printing
    {"CreateDatabase", nullptr},
    {"DestroyDatabase", nullptr},
    {"AddChapter", nullptr},
    {"AddSubChapter", nullptr},
    {"AddCard", nullptr},
    {"SetCard", nullptr},
    {"GetNextCard", nullptr},
    {"GetPrevCard", nullptr},
    {"ShowBaseDoc", nullptr},
    {"CloseBaseDoc", nullptr},
    {"CreatePrintManager", nullptr},
    {"DestroyPrintManager", nullptr},
    {"PrintScreenshot", nullptr},
    {"PrintDatabase", nullptr},
    {"PrintChapter", nullptr},
    {"PrintCard", nullptr},
    {"SetGreyscale", nullptr},
    {"GetGreyscale", nullptr},
    {"SetQuality", nullptr},
    {"GetQuality", nullptr},
    // sprite animation, behaviours, inventory and dragging
    {"PlayAnimSprite", nullptr},
    {"PlayAnimSpriteNoTimeReset", nullptr},
    {"StopAnimSprite", nullptr},
    {"PauseAnimSprite", nullptr},
    {"PlayAnimStart", nullptr},
    {"PlayAnimLoop", nullptr},
    {"PlayAnimEnd", nullptr},
    {"SetFPS", nullptr},
    {"SetSpwFPS", nullptr},
    {"GetEntityCurrentAnim", nullptr},
    {"GetEntityCurrentAnimFrame", nullptr},
    {"IsMouseCollision", nullptr},
    {"IsSpwInScene", nullptr},
    {"AnimSprite", nullptr},
    {"AnimPos", nullptr},
    {"GetAnimPos", nullptr},
    {"GetAnimNbFrames", nullptr},
    {"SetNoBehaviour", nullptr},
    {"SetExaminable", nullptr},
    {"SetActionable", nullptr},
    {"TakableBehaviour", nullptr},
    {"ExaminableBehaviour", nullptr},
    {"ActionableBehaviour", nullptr},
    {"TalkableBehaviour", nullptr},
    {"AddInventoryItem", nullptr},
    {"SupInventoryItem", nullptr},
    {"IsItemInInventory", nullptr},
    {"SetDraggedItem", nullptr},
    {"RemDraggedItem", nullptr},
    {"IsDraggedItem", nullptr},
    {"HasDraggedItem", nullptr},
    {"GetDraggedItemName", nullptr},
    {"UndoDrag", nullptr},
    // menus, pages, message boxes and dialogues
    {"GetMenuPtr", nullptr},
    {"DisplayMenu", nullptr},
    {"CreatePageMenu", nullptr},
    {"ActivatePage", nullptr},
    {"RefreshPage", nullptr},
    {"ChangeScriptPage", nullptr},
    {"GetScriptPage", nullptr},
    {"AddItemMenu", nullptr},
    {"SetTxtTxtItem", nullptr},
    {"SetLinkTxtItem", nullptr},
    {"EnableItemMenu", nullptr},
    {"ShowItemMenu", nullptr},
    {"ChangeImageItem", nullptr},
    {"SetLinkTextLevel", nullptr},
    {"GetSliderLevel", nullptr},
    {"SetSliderLevel", nullptr},
    {"ShowItemGame", nullptr},
    {"GetWidgetItem", nullptr},
    {"SetNotifyWidget", nullptr},
    {"ShowMessageHBox", nullptr},
    {"ShowMessageTBox", nullptr},
    {"CloseMessageBox", nullptr},
    {"PlayDialog", nullptr},
    {"PlayMultipleChoiceDialog", nullptr},
    {"StopDialog", nullptr},
    // 3D characters
    {"MoveCharacter", nullptr},
    // -- the classes Vector3D and Quaternion3D are declared here --
    // 3D characters
    {"Distance", nullptr},
    {"GetClic3D", nullptr},
    {"GetPosition3D", nullptr},
    {"GetRotation3D", nullptr},
    {"GetAngle3D", nullptr},
    {"SetPosition3D", nullptr},
    {"SetRotation3D", nullptr},
    {"GotoPosition3D", nullptr},
    {"GotoPosition3D", nullptr},
    {"PlayAnim3D", nullptr},
    {"StopAnim3D", nullptr},
    {"SetAnimSpeed3D", nullptr},
    {"GetAnimSpeed3D", nullptr},
    {"PauseAnim3D", nullptr},
    {"SetAnimEvent3D", nullptr},
    {"SetAnimBehavior3D", nullptr},
    {"GetAnim3D", nullptr},
    {"ClearPath3D", nullptr},
    {"ComputePathNextPosition3D", nullptr},
    {"GetPathNextPosition3D", nullptr},
    {"GetPathEndPosition3D", nullptr},
    {"SteerTowardsPosition3D", nullptr},
    {"FinalizeInterpolation3D", nullptr},
    {"TriggerSwitchView", nullptr},
};

ScriptFunctionRegistration kHandWritten[] = {
    {"SetCurChapter", nullptr},
    {"SetCurSubChapter", nullptr},
    {"GetCard", nullptr},
};

}  // namespace

std::span<const ScriptFunctionRegistration> ScriptFunctionRegistrations() { return kFunctions; }

std::span<const ScriptFunctionRegistration> HandWrittenScriptFunctions() { return kHandWritten; }

bool InstallScriptWrappers(std::span<const ScriptFunctionRegistration> wrappers) {
  bool all = true;
  for (const ScriptFunctionRegistration& w : wrappers) {
    auto fill = [&](std::span<ScriptFunctionRegistration> rows) {
      for (ScriptFunctionRegistration& row : rows) {
        if (row.wrapper == w.wrapper && std::string_view(row.name) == w.name) return true;
        if (!row.wrapper && std::string_view(row.name) == w.name) {
          row.wrapper = w.wrapper;
          return true;
        }
      }
      return false;
    };
    if (!w.wrapper || (!fill(kFunctions) && !fill(kHandWritten))) all = false;
  }
  return all;
}

static_assert(std::size(kFunctions) == kScriptFunctionRegistrationCount);

}  // namespace Vorngen
