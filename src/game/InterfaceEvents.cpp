// Action events an interface sends to its own script.
#include "game/InterfaceEvents.h"

#include "engine/Core.h"
#include "ui/Interface.h"

namespace Vorngen {

bool RaiseInterfaceAction(CInterface& interface, const char* name, const char* event,
                          int32_t value) {
  CCore* core = CCore::PeekInstance();
  if (!core) return false;
  return core->GetScriptManager().ActionNotifyScript(interface.GetScriptHandle(), name, event,
                                                     nullptr, value);
}

}  // namespace Vorngen
