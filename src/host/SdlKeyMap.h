// Translation of SDL scan codes into DirectInput key codes.
#pragma once

#include <cstdint>

namespace host {

// The DirectInput key code (DIK numbering) of an SDL scan code; 0 when the key has none.
uint8_t DikFromSdlScancode(int scancode);

}  // namespace host
