// Script functions of game control, input, numbers and configuration: quitting, commands, screen
// modules, further scripts, time, random numbers, number and text conversions, the string file,
// the mouse, the engine's modes, the display options and the memo variables of "config.ini".
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/files/FileManager.h"
#include "core/files/StringManager.h"
#include "core/save/InputRecorder.h"
#include "core/save/SaveManager.h"
#include "display/InputState.h"
#include "engine/Core.h"
#include "host/Clock.h"
#include "host/Paths.h"
#include "host/Random.h"
#include "platform/DebugLog.h"
#include "script/Lua40.h"
#include "script/ScriptFunction.h"
#include "scriptapi/ScriptApiFamilies.h"
#include "scriptapi/ScriptWrapper.h"
#include "ui/Interface.h"
#include "ui/Menu.h"
#include "world/TicManager.h"

namespace Vorngen {
namespace {

// Turns script calls into engine calls: plain C++ functions take the script's arguments, and one
// row table binds them to script names for GameControlScriptFunctions to hand out. Most fetch the
// core singleton at the time of the call, check their pointers and forward to one of its managers,
// so little state is held here. Texts built in local buffers go through ScriptResultText, because
// the buffer ends with the function. The four memo functions share one reader and one writer,
// which also log failures under the calling function's name.
CCore& Core() { return *CCore::GetInstance(); }

// ---- game and screen control ----

const char* SendCommand(const char* command, const char* arguments) {
  if (!command || !arguments) return nullptr;
  return Core().OnCommand(command, arguments);
}

const char* SendCommandInterface(const char* command, const char* arguments) {
  CInterface* interface = Core().GetCurInterface();
  if (!interface || !command || !arguments) return nullptr;
  return interface->OnCommand(command, arguments);
}

int StartPuzzle(const char* screen) {
  if (screen) Core().CreateModule(screen);
  return 0;
}

int StopPuzzle() {
  Core().CloseModule();
  return 0;
}

int StopPuzzleIm() {
  Core().CloseActiveModule();
  return 0;
}

void PausePuzzle() { Core().HoldModule(); }

void ResumePuzzle() { Core().UnholdModule(); }

const char* GetPuzzle() {
  CScriptedObject* module = Core().GetActiveModule();
  return module ? module->GetTypeName().c_str() : "";
}

// The interface's script is chosen while a module is active and an interface exists; in other
// cases the menu's script is chosen, and -1 means there is no menu either. An active module
// without a current interface therefore still falls through to the menu.
int GetCurScript() {
  CCore& core = Core();
  if (core.GetActiveModule() && core.GetCurInterface())
    return core.GetCurInterface()->GetScriptHandle();
  return core.GetMenu() ? core.GetMenu()->GetScriptHandle() : -1;
}

// The script must be created under the new handle before that handle can be initialized. The
// result 0 says that creation succeeded; it is not the handle, which the caller does not get.
int ExecuteScript(const char* file) {
  if (!file) return -1;
  CScriptManager& scripts = Core().GetScriptManager();
  ScriptHandle handle = CScriptManager::NewScriptHandle();
  if (!scripts.CreateScript(nullptr, handle, file)) return -1;
  scripts.InitializeScript(handle);
  return 0;
}

// No separator is added after the root, so the root has to end in one: "D:\Game\" with "a.lua"
// gives "D:\Game\CMN\CMN\a.lua".
const char* BuildCmnPath(const char* file) {
  if (!file) return nullptr;
  return ScriptResultText(Core().GetFileManager().GetRoot() + "CMN\\CMN\\" + file);
}

int IsFileExist(const char* file) {
  if (!file) return 0;
  std::string root = Core().GetFileManager().GetRoot();
  std::string path;
  bool resolved;
  if (root.size() > 1 && root[1] == ':') {  // a drive name: the drive gives the folder
    resolved = host::ResolveDataPath("", root + file, path);
  } else {
    // A root without a drive name is brought to forward slashes and loses its trailing ones, so
    // "data\" becomes "data". The size test keeps a root that is just "/" from becoming empty.
    for (char& c : root)
      if (c == '\\') c = '/';
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    resolved = host::ResolveDataPath(root, file, path);
  }
  std::error_code error;
  // A folder of that name counts as missing. The error code overload turns a file system failure
  // into false instead of an exception.
  return resolved && std::filesystem::is_regular_file(path, error) ? 1 : 0;
}

// ---- time, numbers and texts ----

uint32_t GetTime() { return static_cast<uint32_t>(Core().GetFrameTime()); }

uint32_t Random(int32_t n) { return static_cast<uint32_t>(CCore::Random(n)); }

// The seed -1 asks for one from the clock, so it cannot itself serve as a fixed seed. The seed in
// use is returned, which is how the caller learns the clock's value.
int32_t SeedRandom(int32_t seed) {
  if (seed == -1) seed = static_cast<int32_t>(host::TimeGetTime());
  host::Srand(static_cast<uint32_t>(seed));
  return seed;
}

int32_t And(int32_t a, int32_t b) { return a & b; }

int32_t Or(int32_t a, int32_t b) { return a | b; }

// Truncated toward zero; out of range as the x86 conversion gives it.
int32_t Truncate(double value) {
  int32_t result;
  // A failed conversion yields INT32_MIN, so 3000000000.0 becomes -2147483648, while 2.9 becomes 2
  // and -2.9 becomes -2.
  return Lua40NumberToInteger(value, &result) ? result : INT32_MIN;
}

// atof reads the leading number and ignores the rest: "12.7px" gives 12. Text without a number
// gives 0, as does nil, so the result cannot tell these from a real "0".
int32_t ToNumber(const char* text) { return text ? Truncate(std::atof(text)) : 0; }

// The fraction is dropped, so 3.9 gives "3". The float parameter holds whole numbers exactly up to
// 16777216; 16777217 already arrives as 16777216. The longest text, "-2147483648", needs 12 bytes
// with its terminator.
const char* ToString(float x) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(Truncate(x)));
  return ScriptResultText(text);
}

const char* GetString(int32_t id) { return Core().GetStringManager().GetString(id); }

// ---- mouse and input ----

int SetMousePos(int32_t x, int32_t y) {
  // The position goes into the shared input state; nothing here moves the system's cursor.
  InputState.mouseX = x;
  InputState.mouseY = y;
  return 0;
}

int CenterMouse() { return CScriptFunction::CenterMouse(); }

void ClearInputEvent() { Core().ClearButtonDown(0); }

void ResetFocus() { Core().SetFocusResetRequest(true); }

void PlaySequence(const char* file) {
  CInputRecorder* recorder = Core().GetInputRecorder();
  if (recorder && file) recorder->Play(file);
}

int IsSequenceRunning() {
  CInputRecorder* recorder = Core().GetInputRecorder();
  return recorder && recorder->IsPlaying() ? 1 : 0;
}

// ---- modes, display options, version and memo variables ----

int IsDevMode() { return Core().IsDevelopmentMode() ? 1 : 0; }

int IsDemoMode() { return Core().IsDemoMode() ? 1 : 0; }

int IsRenderHardware() { return Core().IsHardware() ? 1 : 0; }

int GfxEngineUpdate(int32_t hardware, int32_t sprites32, int32_t screen32, int32_t resolution,
                    int32_t /*unused*/) {
  CCore& core = Core();
  // Keys and values are paired by index, so both arrays must keep the same order and the loop
  // bound must match their length. The window request follows the loop so that the four options
  // are already stored when it is made.
  const char* const keys[] = {"bUseHardware", "bUse32BitsSprites", "bUse32BitsScreen",
                              "bScreenResolution"};
  const int32_t values[] = {hardware, sprites32, screen32, resolution};
  for (int i = 0; i < 4; ++i) core.SetOption(keys[i], std::to_string(values[i]).c_str());
  core.RequestRecreateWindow();
  return 1;
}

void SetGameVersion(int32_t major, int32_t minor, int32_t build) {
  Core().SetGameVersion(major, minor, build);
}

const char* GetGameVersion() {
  int major, minor, build;
  Core().GetGameVersion(major, minor, build);
  char text[48];
  // The width 1 is a minimum, not a limit: 1, 12 and 3 give "1.12.3". Three numbers of up to 11
  // characters, two dots and the terminator take at most 36 bytes.
  std::snprintf(text, sizeof text, "%1d.%1d.%1d", major, minor, build);
  return ScriptResultText(text);
}

// The value of a key, or null after logging the key and the function's error line.
const char* ReadMemo(const char* function, const char* section, const char* key) {
  std::string value;
  if (key && section && Core().GetConfigValue(section, key, value)) {
    return ScriptResultText(std::move(value));
  }
  // A null key or section ends up here just like a failed lookup. The key is replaced by "(null)"
  // because passing a null pointer to %s is undefined.
  LogMessage("%s\nErreur ( CScriptFunction \\ %s ) : Erreur lecture variable mémo !\n",
             key ? key : "(null)", function);
  return nullptr;
}

// A null value is a failure and does not erase the key; the result is then -1.
int WriteMemo(const char* function, const char* section, const char* key, const char* value) {
  if (section && key && value && Core().SetConfigValue(section, key, value)) return 0;
  LogMessage("%s\nErreur ( CScriptFunction \\ %s ) : Erreur ecriture variable mémo !\n",
             key ? key : "(null)", function);
  return -1;
}

// The short forms fix the section to "OPTION", so they reach the same values as the section forms
// called with that name.
const char* GetMemoVar(const char* key) { return ReadMemo("GetMemoVar", "OPTION", key); }

int SetMemoVar(const char* key, const char* value) {
  return WriteMemo("SetMemoVar", "OPTION", key, value);
}

const char* GetSectionMemoVar(const char* section, const char* key) {
  return ReadMemo("GetSectionMemoVar", section, key);
}

int SetSectionMemoVar(const char* section, const char* key, const char* value) {
  return WriteMemo("SetSectionMemoVar", section, key, value);
}

void ExitGame() { CScriptFunction::ExitGame(); }

// Stops at the first failing step; the steps before it stay done.
int ReInitGame() {
  CInterface* main = Core().GetMainInterface();
  if (!main || !main->Reload()) return -1;
  if (CSaveManager* saves = Core().GetSaveManager()) saves->ClearEntries();
  // If the scripts fail to restart, the interface is already reloaded and the save entries
  // cleared, but the tics are kept and OnReInitGame is not called.
  if (!Core().GetScriptManager().ReInit()) return -1;
  CTicManager::Instance().Clear();
  Core().OnReInitGame();
  return 0;
}

// The rows "tonumber" and "tostring" share names with Lua's base functions but work in whole
// numbers: "2.5" converts to 2 here.
const ScriptFunctionRegistration kRows[] = {
    ScriptRow<"SendCommand", SendCommand>(),
    ScriptRow<"ExitGame", ExitGame>(),
    ScriptRow<"SendCommandInterface", SendCommandInterface>(),
    ScriptRow<"StartPuzzle", StartPuzzle>(),
    ScriptRow<"StopPuzzle", StopPuzzle>(),
    ScriptRow<"StopPuzzleIm", StopPuzzleIm>(),
    ScriptRow<"PausePuzzle", PausePuzzle>(),
    ScriptRow<"ResumePuzzle", ResumePuzzle>(),
    ScriptRow<"GetPuzzle", GetPuzzle>(),
    ScriptRow<"GetCurScript", GetCurScript>(),
    ScriptRow<"ExecuteScript", ExecuteScript>(),
    ScriptRow<"ReInitGame", ReInitGame>(),
    ScriptRow<"BuildCmnPath", BuildCmnPath>(),
    ScriptRow<"IsFileExist", IsFileExist>(),
    ScriptRow<"GetTime", GetTime>(),
    ScriptRow<"Random", Random>(),
    ScriptRow<"SeedRandom", SeedRandom>(),
    ScriptRow<"And", And>(),
    ScriptRow<"Or", Or>(),
    ScriptRow<"tonumber", ToNumber>(),
    ScriptRow<"tostring", ToString>(),
    ScriptRow<"GetString", GetString>(),
    {"Log", LogScriptFunction},  // the script manager's own
    ScriptRow<"SetMousePos", SetMousePos>(),
    ScriptRow<"CenterMouse", CenterMouse>(),
    ScriptRow<"ClearInputEvent", ClearInputEvent>(),
    ScriptRow<"ResetFocus", ResetFocus>(),
    ScriptRow<"PlaySequence", PlaySequence>(),
    ScriptRow<"IsSequenceRunning", IsSequenceRunning>(),
    ScriptRow<"IsDevMode", IsDevMode>(),
    ScriptRow<"IsDemoMode", IsDemoMode>(),
    ScriptRow<"IsRenderHardware", IsRenderHardware>(),
    ScriptRow<"GfxEngineUpdate", GfxEngineUpdate>(),
    ScriptRow<"SetGameVersion", SetGameVersion>(),
    ScriptRow<"GetGameVersion", GetGameVersion>(),
    ScriptRow<"GetMemoVar", GetMemoVar>(),
    ScriptRow<"SetMemoVar", SetMemoVar>(),
    ScriptRow<"GetSectionMemoVar", GetSectionMemoVar>(),
    ScriptRow<"SetSectionMemoVar", SetSectionMemoVar>(),
};

}  // namespace

ScriptWrapperList GameControlScriptFunctions() { return kRows; }

}  // namespace Vorngen
