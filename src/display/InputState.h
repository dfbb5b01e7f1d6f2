// The shared input state: mouse position, movement, buttons, key states and the input
// callbacks, written once per scheduler pass by the input dispatch and read by everyone.
#pragma once

#include <cstdint>

#include "platform/Callback.h"
#include "render3d/IntRect.h"

namespace Vorngen {

// Input callbacks receive no data (null): they read what they need from the state.
using CInputCallback = CFunctionCallback<void*>;
using CInputCallbackPtr = CCallbackPtr<void*>;
using CKeyCallback = CInputCallback;

struct CInputState {
  int32_t mouseX = 0;  // pixels of the game screen, kept inside the clamp rectangle
  int32_t mouseY = 0;
  int32_t deltaX = 0;  // movement of the last pass (z: the wheel)
  int32_t deltaY = 0;
  int32_t deltaZ = 0;
  int32_t wheel = 0;  // running sum of deltaZ
  float sensitivityX = 1.0f;
  float sensitivityY = 1.0f;
  CIntRect clamp;                // inclusive bounds of the position
  uint32_t buttons = 0;          // bit 0 left, 1 right, 2 middle, 3 fourth: 1 while held
  uint32_t previousButtons = 0;  // the buttons of the pass before
  uint32_t lastButton = 0;       // bit of the button that changed last
  uint8_t keys[256] = {};        // per key code: 1 after a press, 0 after a release
  int32_t lastKey = 0;           // key code of the last keyboard event
  CInputCallbackPtr onMouseMove;
  CInputCallbackPtr onButtonDown;
  CInputCallbackPtr onButtonUp;
  CInputCallbackPtr onKeyDown;
  CInputCallbackPtr onKeyUp;
};

extern CInputState InputState;

// Whether the key of an engine key number is held (its state under the code in use is 1).
bool IsKeyHeld(int keyNumber);

}  // namespace Vorngen
