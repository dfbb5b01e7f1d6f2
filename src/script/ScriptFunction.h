// Script functions the engine core calls directly: warp-state and orientation restore, mouse
// centring and the game exit. Empty until the script API lands.
#pragma once

#include <string>

namespace Vorngen {

class CScriptFunction {
 public:
  // Queues the load and activation of the level saved in the script globals.
  static void RestaureWarpState() {}
  // Applies the saved view orientation to the current panorama scene.
  static void RestaureOrientation() {}
  // Puts the mouse at the centre of the game resolution.
  static void CenterMouse() {}
  // Asks the core to quit.
  static void ExitGame() {}

  // Script globals by name; a missing or mistyped one reads as 0, "" or false.
  static bool GetGlobalFloat(const char* /*name*/, float& value) {
    value = 0.0f;
    return true;
  }
  static bool GetGlobalString(const char* /*name*/, std::string& value) {
    value.clear();
    return true;
  }
  static bool GetGlobalBool(const char* /*name*/, bool& value) {
    value = false;
    return true;
  }
  static bool SetGlobalFloat(const char* /*name*/, float /*value*/) { return true; }
  static bool SetGlobalString(const char* /*name*/, const char* /*value*/) { return true; }
  static bool SetGlobalBool(const char* /*name*/, bool /*value*/) { return true; }
  // Adds the global object of that name to the main interface's object list; -1 on failure.
  static int AddInventoryItem(const char* /*name*/) { return -1; }
};

}  // namespace Vorngen
