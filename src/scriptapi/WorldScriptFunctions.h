// The world-side script functions that game code calls directly, and the game data they use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vorngen {

class CScriptedObject;
class CScript;

// The game's level names for GetLevelName, in the order of their string ids: the first three
// give 4529, the next three 4530, then one each 4531, 4532 and 4533, and the rest 4534.
void SetScriptLevelNames(std::vector<std::string> names);
// The objects whose drag LoadLevel undoes.
void SetScriptDragUndoNames(std::vector<std::string> names);

namespace WorldScript {

// The current interface's answer to a command; null without an interface or an answer.
const char* SendCommandInterface(const char* command, const char* arguments);
// The warp-state pair CScriptFunction dispatches to (installed by InstallScriptApi).
void SaveWarpState();
int RestaureOrientation();
// Adds the global item of that name to the main interface's object list (installed by
// InstallScriptApi for CScriptFunction::AddInventoryItem); -1 when there is no main interface,
// no such item or the list refuses it.
int AddInventoryItem(const char* name);
// Queues "SetCursor" with the slot to the main interface's script; -1 without an interface.
int32_t ChangeCursor(int32_t slot);
// The dragged object of the current interface.
int32_t HasDraggedItem();
void UndoDrag();
// The owner of a script when it is a scripted object (scene, interface, menu page), else null.
CScriptedObject* ScriptOwner(CScript* script);

}  // namespace WorldScript

}  // namespace Vorngen
