// Action events an interface sends to its own script.
#pragma once

#include <cstdint>

namespace Vorngen {

class CInterface;

// Sends (name, event, user data 0, value) to the interface's own script; false without a core or
// when the script manager refuses it (it logs an unknown handle).
bool RaiseInterfaceAction(CInterface& interface, const char* name, const char* event,
                          int32_t value);

}  // namespace Vorngen
