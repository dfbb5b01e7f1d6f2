// Input dispatch: device registry, keyboard and mouse creation, and the input pass.
#include "display/DirectInput.h"

#include <cmath>

#include "display/DirectDrawWindow.h"
#include "display/KeyNames.h"
#include "host/Display.h"
#include "platform/DebugLog.h"
#include "platform/Exception.h"

namespace Vorngen {

// Reads the keyboard and mouse once per pass into the shared InputState and fires its key, button
// and movement callbacks. Creating DirectInput fills the device list; CreateKeyboard and
// CreateMouse then take the first record of their type and leave an acquired device in a holder.
// ReadInput skips an empty holder, and a lost device is re-acquired a few times before its input
// is left out of the pass. The last CDirectInputInit to go empties both holders and releases
// DirectInput.
CInputState InputState;

// Only codes 1 to 255 reach the key table; a key number that maps to anything else reads as not
// held.
bool IsKeyHeld(int keyNumber) {
  int code = KeyCodeOf(keyNumber);
  return code > 0 && code < 256 && InputState.keys[code] == 1;
}

namespace {

int g_inputInitCount = 0;
DirectInputDeviceList* g_devices = nullptr;
IDirectInput* g_directInput = nullptr;
bool g_keyboardLostLogged = false;
bool g_mouseLostLogged = false;
// The cursor position the last mouse reading left, where the pointer is.
int32_t g_pointerX = 0;
int32_t g_pointerY = 0;

// Made on demand, so a caller may come before the first CDirectInputInit is constructed.
DirectInputDeviceList& Devices() {
  if (!g_devices) g_devices = new DirectInputDeviceList();
  return *g_devices;
}

DWORD AddDevice(const DIDEVICEINSTANCE* instance, void*) {
  Devices().push_back(*instance);
  return DIENUM_CONTINUE;
}

// DriverBegin in the loop's head creates DirectInput on first use, so this can raise. Only the low
// byte of dwDevType is the type; the bits above it, such as the subtype, are masked off. The
// pointer stays good until the list is cleared.
const DIDEVICEINSTANCE* FirstOfType(DWORD type) {
  for (auto it = CDirectInput::DriverBegin(); it != CDirectInput::DriverEnd(); ++it)
    if ((it->dwDevType & 0xFF) == type) return &*it;
  return nullptr;
}

bool IsLost(HRESULT hr) { return hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED; }

// Logs once per stretch of passes in which a device stays lost.
void NoteLost(bool& logged, const char* device) {
  // The reader clears the flag after a good read, so a later loss is logged again.
  if (logged) return;
  logged = true;
  LogMessage("Erreur( DXDispatch ) : %s perdu, entrée ignorée.\n", device);
}

// Takes buffered events instead of a snapshot, so a key pressed and released between two passes
// still gives both callbacks.
void ReadKeyboard(IDirectInputDevice2A* keyboard) {
  DIDEVICEOBJECTDATA events[host::CHostDisplay::kKeyBufferSize];
  DWORD count = host::CHostDisplay::kKeyBufferSize;
  HRESULT hr = keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0);
  for (int round = 0; IsLost(hr) && round < kReacquireRounds; ++round) {
    keyboard->Acquire();
    // The count goes in as the buffer's capacity and comes out as the number of events, so each
    // retry must set it again.
    count = host::CHostDisplay::kKeyBufferSize;
    hr = keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0);
  }
  if (IsLost(hr)) {
    NoteLost(g_keyboardLostLogged, "clavier");
    return;
  }
  // Success codes other than DI_OK pass: DI_BUFFEROVERFLOW, for one, still delivers events.
  if (hr < 0) ThrowDirectInputError("DXDispatch, keyboard handling", hr);
  g_keyboardLostLogged = false;
  for (DWORD i = 0; i < count; ++i) {
    int code = static_cast<int>(events[i].dwOfs & 0xFF);
    // The table and lastKey are written before the callback, which has no argument and must read
    // them. An event with dwOfs 0x1E and dwData 0x80 sets keys[30] to 1 and lastKey to 30, then
    // fires onKeyDown.
    InputState.keys[code] = events[i].dwData != 0 ? 1 : 0;
    InputState.lastKey = code;
    // The holder is read at each event: a callback may replace it.
    if (events[i].dwData & 0x80)
      InputState.onKeyDown.Invoke(nullptr);
    else
      InputState.onKeyUp.Invoke(nullptr);
  }
}

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

// Turns relative motion into a clamped cursor position, moves the system pointer only when it
// would differ from the cursor, then finds button changes against the previous pass.
void ReadMouse(IDirectInputDevice2A* mouse) {
  DIMOUSESTATE state;
  HRESULT hr = mouse->GetDeviceState(sizeof state, &state);
  for (int round = 0; IsLost(hr) && round < kReacquireRounds; ++round) {
    mouse->Acquire();
    state = DIMOUSESTATE();
    hr = mouse->GetDeviceState(sizeof state, &state);
  }
  if (IsLost(hr)) {
    NoteLost(g_mouseLostLogged, "souris");
    return;
  }
  if (hr < 0) ThrowDirectInputError("DXDispatch, mouse handling", hr);
  g_mouseLostLogged = false;
  // The pointer follows the cursor wherever it goes by other means than the pointer's motion
  // (set by the game, scaled by the sensitivity, held by the clamp), so that its motion goes on
  // from the cursor and reaches every edge.
  const int32_t fromX = InputState.mouseX, fromY = InputState.mouseY;
  const bool cursorMoved = fromX != g_pointerX || fromY != g_pointerY;
  InputState.deltaX = state.lX;
  InputState.deltaY = state.lY;
  InputState.deltaZ = state.lZ;
  // Fires before the position is updated: the callback sees the new deltas with the old mouseX and
  // mouseY. A clamp or sensitivity it sets already counts in this pass.
  if (state.lX || state.lY || state.lZ) InputState.onMouseMove.Invoke(nullptr);
  const CIntRect& c = InputState.clamp;
  // Truncation goes toward zero, so both directions move alike: at sensitivity 1.5 a motion of 3
  // gives 4 and -3 gives -4.
  InputState.mouseX = Clamp(
      InputState.mouseX + static_cast<int32_t>(std::trunc(InputState.sensitivityX * state.lX)),
      c.left, c.right);
  InputState.mouseY = Clamp(
      InputState.mouseY + static_cast<int32_t>(std::trunc(InputState.sensitivityY * state.lY)),
      c.top, c.bottom);
  InputState.wheel += state.lZ;
  // From 100, a motion of 4 at sensitivity 1 gives 104, where the pointer already went by itself,
  // so nothing is sent. At sensitivity 1.5 the cursor is at 106 and the pointer must be moved
  // there.
  if (cursorMoved || InputState.mouseX != fromX + state.lX || InputState.mouseY != fromY + state.lY)
    host::Display().MovePointer(InputState.mouseX, InputState.mouseY);
  g_pointerX = InputState.mouseX;
  g_pointerY = InputState.mouseY;
  uint32_t buttons = 0;
  // The high bit of each byte means pressed, and button i becomes bit i: buttons 0 and 2 together
  // give 5.
  for (int i = 0; i < 4; ++i)
    if (state.rgbButtons[i] & 0x80) buttons |= 1u << i;
  InputState.buttons = buttons;
  for (int i = 0; i < 4; ++i) {
    uint32_t bit = 1u << i;
    bool now = (buttons & bit) != 0, before = (InputState.previousButtons & bit) != 0;
    if (now && !before) {
      InputState.lastButton = bit;
      InputState.onButtonDown.Invoke(nullptr);
    } else if (!now && before) {
      InputState.lastButton = bit;
      InputState.onButtonUp.Invoke(nullptr);
    }
  }
  // Stored after the loop, since each round compares its bit with the previous pass's mask.
  InputState.previousButtons = buttons;
}

}  // namespace

void CDirectInputDevice::Driver(CDirectInputDevice& holder, const DIDEVICEINSTANCE& record) {
  // Called for its effect: past this line DirectInput has been created, or the call has raised.
  CDirectInput::DriverBegin();
  holder.Reset();
  HRESULT hr = g_directInput
                   ? g_directInput->CreateDevice(record.guidInstance, &holder.m_device, nullptr)
                   : DIERR_NOTINITIALIZED;
  if (hr != DI_OK) {
    holder.m_device = nullptr;
    ThrowDirectInputError("CDirectInputDevice::Driver", hr);
  }
}

// Clearing the pointer makes a second call harmless, as when a holder is reset by hand and then
// destroyed.
void CDirectInputDevice::Reset() {
  if (!m_device) return;
  m_device->Unacquire();
  m_device->Release();
  m_device = nullptr;
}

// The header defines a static CDirectInputInit, so each source file that includes it counts once
// here.
CDirectInputInit::CDirectInputInit() {
  if (g_inputInitCount++ == 0) Devices();
}

CDirectInputInit::~CDirectInputInit() {
  if (--g_inputInitCount != 0) return;
  // The devices go before the DirectInput object that created them.
  KeyboardDevice().Reset();
  MouseDevice().Reset();
  delete g_devices;
  g_devices = nullptr;
  if (g_directInput) g_directInput->Release();
  g_directInput = nullptr;
}

// A failed creation leaves g_directInput null, so the next call tries again. Later calls only
// return the list and do not see devices attached since.
DirectInputDeviceList::iterator CDirectInput::DriverBegin() {
  if (!g_directInput) {
    HRESULT hr = DirectInputCreate(kDirectInputVersion, &g_directInput, nullptr);
    if (hr != DI_OK) {
      g_directInput = nullptr;
      ThrowDirectInputError("CDirectInput::DriverBegin", hr);
    }
    Devices().clear();
    g_directInput->EnumDevices(0, AddDevice, nullptr, DIEDFL_ATTACHEDONLY);
  }
  return Devices().begin();
}

DirectInputDeviceList::iterator CDirectInput::DriverEnd() { return Devices().end(); }

// The holder is allocated and not deleted, so no static destructor can take it away before the
// last CDirectInputInit resets it.
CDirectInputDevice& KeyboardDevice() {
  static CDirectInputDevice* device = new CDirectInputDevice();  // lives to the end
  return *device;
}

CDirectInputDevice& MouseDevice() {
  static CDirectInputDevice* device = new CDirectInputDevice();
  return *device;
}

void CDirectDrawWindow::CreateKeyboard(uint32_t) {
  if (KeyboardDevice().Get()) return;
  const DIDEVICEINSTANCE* record = FirstOfType(DI8DEVTYPE_KEYBOARD);
  if (!record) {
    LogMessage(
        "Erreur( CDirectDrawWindow \\ CreateKeyboard ) : aucun clavier, le jeu continue "
        "sans clavier.\n");
    return;
  }
  CDirectInputDevice::Driver(KeyboardDevice(), *record);
  IDirectInputDevice2A* keyboard = KeyboardDevice().Get();
  // Format, cooperative level and buffer size have to be set before Acquire. Without a buffer size
  // GetDeviceData has no events to give and fails.
  keyboard->SetDataFormat(DIDataFormat::Keyboard);
  keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  keyboard->SetBufferSize(host::CHostDisplay::kKeyBufferSize);
  keyboard->Acquire();
  SetKeyCodeMode(1);
}

void CDirectDrawWindow::CreateMouse(uint32_t windowFlags) {
  if (MouseDevice().Get()) return;
  const DIDEVICEINSTANCE* record = FirstOfType(DI8DEVTYPE_MOUSE);
  if (!record) {
    LogMessage(
        "Erreur( CDirectDrawWindow \\ CreateMouse ) : aucune souris, le jeu continue "
        "sans souris.\n");
    return;
  }
  CDirectInputDevice::Driver(MouseDevice(), *record);
  IDirectInputDevice2A* mouse = MouseDevice().Get();
  mouse->SetDataFormat(DIDataFormat::Mouse);
  // The mouse is exclusive unless the window flags ask for sharing. Foreground access means it is
  // lost when the window leaves the front.
  DWORD access = (windowFlags & kWindowMouseShared) ? DISCL_NONEXCLUSIVE : DISCL_EXCLUSIVE;
  mouse->SetCooperativeLevel(window, access | DISCL_FOREGROUND);
  mouse->Acquire();
}

void ReadInput() {
  if (IDirectInputDevice2A* keyboard = KeyboardDevice().Get()) ReadKeyboard(keyboard);
  if (IDirectInputDevice2A* mouse = MouseDevice().Get()) ReadMouse(mouse);
}

void AcquireInputDevices() {
  if (IDirectInputDevice2A* keyboard = KeyboardDevice().Get()) keyboard->Acquire();
  if (IDirectInputDevice2A* mouse = MouseDevice().Get()) mouse->Acquire();
}

void UnacquireInputDevices() {
  if (IDirectInputDevice2A* keyboard = KeyboardDevice().Get()) keyboard->Unacquire();
  if (IDirectInputDevice2A* mouse = MouseDevice().Get()) mouse->Unacquire();
}

// Unlike the last CDirectInputInit, this keeps the list object and the init count, so the next
// DriverBegin can start over.
void ResetInputForTest() {
  KeyboardDevice().Reset();
  MouseDevice().Reset();
  Devices().clear();
  if (g_directInput) g_directInput->Release();
  g_directInput = nullptr;
  g_keyboardLostLogged = g_mouseLostLogged = false;
  g_pointerX = g_pointerY = 0;
  InputState = CInputState();
}

}  // namespace Vorngen
