// The text a wrapped script function hands back until its wrapper pushes it.
#include "scriptapi/ScriptWrapper.h"

namespace Vorngen {

const char* ScriptResultText(std::string text) {
  static std::string held;
  held = std::move(text);
  return held.c_str();
}

}  // namespace Vorngen
