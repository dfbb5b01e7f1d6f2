// Script functions the engine core calls directly: the script globals read and set by name, the
// inventory add, the warp state and orientation, mouse centring and game exit.
#pragma once

#include <string>

namespace Vorngen {

class CScriptManager;

// Where the script functions find the engine's script manager; the engine installs one.
using ScriptManagerSource = CScriptManager* (*)();

class CScriptFunction {
 public:
  // Returns the previous source.
  static ScriptManagerSource SetScriptManagerSource(ScriptManagerSource source);

  // LoadLevel: queues the reading of a level file; -1 when refused (or for no file).
  static int LoadLevel(const char* file);
  // SetStateLevel: queues the switch to a loaded level, its decor, scene and view; 0.
  static int SetStateLevel(const char* level, const char* decor, const char* scene,
                           const char* view);
  // Log: writes the text unchanged to the debug log.
  static void Log(const char* text);
  // Stores the current level file, level, decor and scene names and the panorama view in the
  // script globals.
  static void SaveWarpState();
  // Queues the load of the level file saved in the script globals and the switch to its level,
  // decor and scene; -1, queueing nothing, without a saved file or when the load is refused.
  static int RestaureWarpState();
  // Queues the saved view orientation, position and field of view as the camera of the current
  // panorama scene. 0.
  static int RestaureOrientation();
  // SaveWarpState, RestaureOrientation and AddInventoryItem need the current scene or the main
  // interface, which lie above the script manager: the script API installs them; until then the
  // first two do nothing and the third fails.
  struct WorldFunctions {
    void (*save)();
    int (*restoreOrientation)();
    int (*addInventoryItem)(const char* name);
  };
  static void SetWorldFunctions(const WorldFunctions* functions);
  // CenterMouse: puts the mouse at the centre of the game screen; 0.
  static int CenterMouse();
  // ExitGame: asks the engine to quit.
  static void ExitGame();

  // Script globals by name, read and set raw, leaving the script stack as it was. A missing or
  // mistyped global reads as 0, "" or false; a comparison result counts as 1 or 0. False, with
  // a logged error, only without a script state or a name.
  static bool GetGlobalFloat(const char* name, float& value);
  // The global's text; a number gives its text as the scripts print it.
  static bool GetGlobalString(const char* name, std::string& value);
  // True when the global reads as the number 1.
  static bool GetGlobalBool(const char* name, bool& value);
  static bool SetGlobalFloat(const char* name, float value);
  static bool SetGlobalString(const char* name, const char* value);
  // The global becomes the number 1 or 0.
  static bool SetGlobalBool(const char* name, bool value);
  // Adds the global object of that name to the main interface's object list; -1, logged, when
  // there is none or the list refuses it.
  static int AddInventoryItem(const char* name);
};

}  // namespace Vorngen
