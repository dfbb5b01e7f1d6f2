// Script functions of saves: saving, loading, listing and querying save slots, registering the
// script globals that go into every save, and the tagged values with which the scripts write and
// read their tables in a save's script blocks.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" {
#include <lua.h>
}

#include "core/save/SaveFile.h"
#include "core/save/SaveManager.h"
#include "engine/Core.h"
#include "platform/DebugLog.h"
#include "script/Lua40.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptApiFamilies.h"
#include "scriptapi/ScriptWrapper.h"

namespace Vorngen {
namespace {

// The handle of an open script block, as the engine gave it to the scripts.
struct BlockHandle {
  void* handle;
};

// A string with its byte count (the bytes may hold zeros). As an argument nil is an empty text;
// as a result null data is nil.
struct ScriptBytes {
  const char* data;
  size_t size;
};

// The bytes held until the wrapper pushes them.
ScriptBytes HeldBytes(std::string bytes) {
  const size_t size = bytes.size();
  return {ScriptResultText(std::move(bytes)), size};
}

}  // namespace

namespace scriptwrap {

template <>
struct Arg<BlockHandle> {
  static bool Check(lua_State* L, int i, tolua_Error* err) { return IsScriptUserdata(L, i, err); }
  static BlockHandle Get(lua_State* L, int i) { return {ToScriptUserdata(L, i)}; }
};

template <>
struct Arg<ScriptBytes> {
  static bool Check(lua_State* L, int i, tolua_Error* err) { return IsScriptString(L, i, err); }
  static ScriptBytes Get(lua_State* L, int i) {
    size_t size = 0;
    const char* data = lua_isnil(L, i) ? nullptr : lua_tolstring(L, i, &size);
    return {data, data != nullptr ? size : 0};
  }
};

template <>
struct Result<ScriptBytes> {
  static constexpr ScriptBytes kFailure{nullptr, 0};
  static int Push(lua_State* L, ScriptBytes result) {
    if (result.data)
      lua_pushlstring(L, result.data, result.size);
    else
      lua_pushnil(L);
    return 1;
  }
};

}  // namespace scriptwrap

namespace {

CSaveManager* Saves() { return CCore::GetInstance()->GetSaveManager(); }

int Report(bool ok) { return ok ? 0 : -1; }

// ---- saves ----

int SaveGameSavUserdata(int32_t slot, const char* description, int32_t value) {
  CSaveManager* saves = Saves();
  return saves ? Report(saves->Save(slot, description, value)) : -1;
}

int SaveGameSav(int32_t slot, const char* description) {
  return SaveGameSavUserdata(slot, description, 0);
}

int QuickSaveSav() { return SaveGameSavUserdata(0, nullptr, 0); }

int RestaureGameSavUserdata(int32_t slot, int32_t value) {
  CSaveManager* saves = Saves();
  return saves ? Report(saves->Load(slot, value)) : -1;
}

int RestaureGameSav(int32_t slot) { return RestaureGameSavUserdata(slot, 0); }

// The quick save's file: a save without a description goes to the quick save, whatever slot.
int QuickLoadSav() { return RestaureGameSavUserdata(CSaveManager::kQuickSaveSlot, 0); }

int SelectGameSav(int32_t slot) {
  CSaveManager* saves = Saves();
  if (!saves) return -1;
  saves->ReadHeader(slot);
  return 0;
}

int IsEmptySav(int32_t slot) {
  CSaveManager* saves = Saves();
  if (!saves) return -1;
  return saves->IsSlotEmpty(slot) ? 1 : 0;
}

int UpdateTextSav(const char* profile) {
  CSaveManager* saves = Saves();
  if (!saves) return -1;
  saves->Enumerate(profile);
  return 0;
}

// Nil outside the listing (a negative index included) and without a save manager.
const char* GetTextSav(int32_t index) {
  CSaveManager* saves = Saves();
  return saves ? saves->GetSlotDescription(static_cast<uint32_t>(index)) : nullptr;
}

int GetUserdataSav(int32_t slot) {
  CSaveManager* saves = Saves();
  if (!saves) return 0;
  int value = 0;
  if (saves->GetUserValue(slot, value)) return value;
  LogMessage("Erreur ( CScriptFunction \\ GetUserdataSav ) : erreur de récupération data !\n");
  return -1;
}

const char* GetSaveTime() {
  CSaveManager* saves = Saves();
  return saves ? saves->FormatCurrentTime() : nullptr;
}

int UpdateGameSav() {
  CSaveManager* saves = Saves();
  return saves ? Report(saves->CaptureThumbnail()) : -1;
}

// ---- registered globals ----

// The record type a global registers as: a number (a comparison's true counts as 1), a string
// or a table; 0 for anything else.
int RecordTypeOfGlobal(const char* name) {
  lua_State* L = CCore::GetInstance()->GetScriptManager().GetLuaState();
  if (!L || !name) return 0;
  const int top = lua_gettop(L);
  lua_pushstring(L, name);
  lua_rawget(L, LUA_GLOBALSINDEX);
  double number = 0;
  int type = 0;
  if (ResultAsLua40Number(L, -1, &number))
    type = kSaveRecordNumber;
  else if (lua_type(L, -1) == LUA_TSTRING)
    type = kSaveRecordString;
  else if (lua_type(L, -1) == LUA_TTABLE)
    type = kSaveRecordScriptBlock;
  lua_settop(L, top);
  return type;
}

int AddVariableSav(const char* name) {
  const char* shown = name ? name : "(null)";
  CSaveManager* saves = Saves();
  if (!saves) {
    LogMessage(
        "%s\nErreur ( CScriptFunction \\ AddVariableSav ) : pointeur de sauvegarde "
        "invalide !\n",
        shown);
    return -1;
  }
  const int type =
      name && std::strcmp(name, "Inventory") == 0 ? kSaveRecordInventory : RecordTypeOfGlobal(name);
  if (type == 0) {
    LogMessage("%s\nErreur ( CScriptFunction \\ AddVariableSav ) : type invalide !\n", shown);
    return -1;
  }
  if (!saves->AddEntry(name, type)) {
    LogMessage("%s\nErreur ( CScriptFunction \\ AddVariableSav ) : Erreur add variable !\n", shown);
    return -1;
  }
  return 0;
}

// ---- tagged values of script blocks ----

// Longest text ReadString gives; the rest of a longer one is read and dropped, so the next read
// starts after the string.
constexpr size_t kMaxReadString = 4095;

// The open block's output for the handle, or null after logging the function's error.
CSaveOutput* BlockOutput(const char* function, BlockHandle file) {
  CSaveOutput* out = CScriptBlockScope::Output(file.handle);
  if (!out)
    LogMessage("\nErreur ( CScriptFunction \\ %s ) : fichier de sauvegarde invalide !\n", function);
  return out;
}

CSaveInput* BlockInput(const char* function, BlockHandle file) {
  CSaveInput* in = CScriptBlockScope::Input(file.handle);
  if (!in)
    LogMessage("\nErreur ( CScriptFunction \\ %s ) : fichier de sauvegarde invalide !\n", function);
  return in;
}

void Written(bool ok) {
  if (!ok) CScriptBlockScope::NoteWriteFailed();
}

void WriteTableHeader(BlockHandle file) {
  if (CSaveOutput* out = BlockOutput("WriteTableHeader", file))
    Written(WriteSaveByte(*out, kScriptTagTable));
}

void WriteNumber(BlockHandle file, float value) {
  CSaveOutput* out = BlockOutput("WriteNumber", file);
  if (!out) return;
  int32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Written(WriteSaveByte(*out, kScriptTagNumber) && WriteSaveInt32(*out, bits));
}

void WriteString(BlockHandle file, ScriptBytes text) {
  CSaveOutput* out = BlockOutput("WriteString", file);
  if (!out) return;
  if (text.size > static_cast<size_t>(INT32_MAX)) {
    Written(false);
    return;
  }
  Written(WriteSaveByte(*out, kScriptTagString) &&
          WriteSaveInt32(*out, static_cast<int32_t>(text.size)) &&
          out->Write(text.data, text.size));
}

// The scripts are not told where a block ends: past it ReadType gives nil, ReadNumber 0 and
// ReadString an empty text; a string cut short gives the bytes that are there.
ScriptBytes ReadType(BlockHandle file) {
  CSaveInput* in = BlockInput("ReadType", file);
  uint8_t tag = 0;
  if (!in || !ReadSaveByte(*in, tag)) return {nullptr, 0};
  return HeldBytes(std::string(1, static_cast<char>(tag)));
}

float ReadNumber(BlockHandle file) {
  CSaveInput* in = BlockInput("ReadNumber", file);
  int32_t bits = 0;
  if (!in || !ReadSaveInt32(*in, bits)) return 0.0f;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

ScriptBytes ReadString(BlockHandle file) {
  CSaveInput* in = BlockInput("ReadString", file);
  if (!in) return {nullptr, 0};
  int32_t count = 0;
  if (!ReadSaveInt32(*in, count) || count <= 0) return HeldBytes(std::string());
  size_t size = std::min(static_cast<size_t>(count), in->Remaining());
  std::string bytes(size, '\0');
  in->Read(bytes.data(), size);
  if (bytes.size() > kMaxReadString) bytes.resize(kMaxReadString);
  return HeldBytes(std::move(bytes));
}

const ScriptFunctionRegistration kRows[] = {
    ScriptRow<"SaveGameSav", SaveGameSav>(),
    ScriptRow<"SaveGameSavUserdata", SaveGameSavUserdata>(),
    ScriptRow<"QuickSaveSav", QuickSaveSav>(),
    ScriptRow<"RestaureGameSav", RestaureGameSav>(),
    ScriptRow<"RestaureGameSavUserdata", RestaureGameSavUserdata>(),
    ScriptRow<"QuickLoadSav", QuickLoadSav>(),
    ScriptRow<"SelectGameSav", SelectGameSav>(),
    ScriptRow<"IsEmptySav", IsEmptySav>(),
    ScriptRow<"UpdateTextSav", UpdateTextSav>(),
    ScriptRow<"GetTextSav", GetTextSav>(),
    ScriptRow<"GetUserdataSav", GetUserdataSav>(),
    ScriptRow<"GetSaveTime", GetSaveTime>(),
    ScriptRow<"UpdateGameSav", UpdateGameSav>(),
    ScriptRow<"AddVariableSav", AddVariableSav>(),
    ScriptRow<"WriteTableHeader", WriteTableHeader>(),
    ScriptRow<"WriteNumber", WriteNumber>(),
    ScriptRow<"WriteString", WriteString>(),
    ScriptRow<"ReadType", ReadType>(),
    ScriptRow<"ReadNumber", ReadNumber>(),
    ScriptRow<"ReadString", ReadString>(),
};

}  // namespace

ScriptWrapperList SaveScriptFunctions() { return kRows; }

}  // namespace Vorngen
