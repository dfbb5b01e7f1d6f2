// Our DirectInput over the host display's keyboard and mouse.
#include "display/DInput.h"

#include <algorithm>

namespace {
// Presents the host display's key events and mouse readings through DirectInput objects and result
// codes. DirectInputCreate makes the IDirectInput, which lists the host's devices and creates
// device objects for them. A device refuses Acquire until SetDataFormat has succeeded, and a
// keyboard also needs a nonzero SetBufferSize before GetDeviceData. Both reads check the
// acquisition first, then the focus, so a foreground device that lost the focus must be acquired
// again.
host::CHostDisplay* Host() { return &host::Display(); }
}  // namespace

const GUID GUID_SysMouse = {
    0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysKeyboard = {
    0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

// A device destroyed while acquired would otherwise leave the mouse captured.
IDirectInputDevice2A::~IDirectInputDevice2A() {
  if (m_acquired) Unacquire();
}

HRESULT IDirectInputDevice2A::SetDataFormat(DIDataFormat format) {
  bool fits = (format == DIDataFormat::Keyboard) == (m_type == DI8DEVTYPE_KEYBOARD);
  if (!fits) return DIERR_INVALIDPARAM;
  m_formatSet = true;
  return DI_OK;
}

HRESULT IDirectInputDevice2A::SetCooperativeLevel(HWND, DWORD flags) {
  bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
  // Exactly one of the two sharing flags must be given: 0x4 alone and 0x3 are both refused, 0x5
  // and 0x6 pass.
  if (exclusive == ((flags & DISCL_NONEXCLUSIVE) != 0)) return DIERR_INVALIDPARAM;
  if (exclusive && m_type == DI8DEVTYPE_KEYBOARD) return DIERR_UNSUPPORTED;
  m_level = flags;
  return DI_OK;
}

HRESULT IDirectInputDevice2A::SetBufferSize(DWORD events) {
  // The stored size is only tested for zero later; zero makes GetDeviceData answer
  // DIERR_NOTBUFFERED.
  m_bufferSize = std::min<DWORD>(events, host::CHostDisplay::kKeyBufferSize);
  return DI_OK;
}

HRESULT IDirectInputDevice2A::Acquire() {
  if (!m_formatSet) return DIERR_INVALIDPARAM;
  // The focus is tested before m_acquired, so an inactive display gives an error even to a device
  // that is already acquired.
  if ((m_level & DISCL_FOREGROUND) && (!Host() || !Host()->IsActive()))
    return DIERR_OTHERAPPHASPRIO;
  if (m_acquired) return DI_NOEFFECT;
  m_acquired = true;
  if (m_type == DI8DEVTYPE_MOUSE && (m_level & DISCL_EXCLUSIVE) && Host())
    Host()->SetMouseCaptured(true);
  if (m_type == DI8DEVTYPE_MOUSE && Host()) Host()->DiscardMouseMotion();  // start from here
  return DI_OK;
}

HRESULT IDirectInputDevice2A::Unacquire() {
  if (!m_acquired) return DI_NOEFFECT;
  m_acquired = false;
  if (m_type == DI8DEVTYPE_MOUSE && (m_level & DISCL_EXCLUSIVE) && Host())
    Host()->SetMouseCaptured(false);
  return DI_OK;
}

// A foreground device loses its acquisition with the focus.
bool IDirectInputDevice2A::LostFocus() {
  // Without DISCL_FOREGROUND the focus does not matter. Otherwise the read that notices the loss
  // returns DIERR_INPUTLOST, and later ones return DIERR_NOTACQUIRED until Acquire succeeds.
  if (!(m_level & DISCL_FOREGROUND) || (Host() && Host()->IsActive())) return false;
  Unacquire();
  return true;
}

HRESULT IDirectInputDevice2A::GetDeviceData(DWORD, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD) {
  // A null data pointer is accepted only with a zero count.
  if (m_type != DI8DEVTYPE_KEYBOARD || !count || (!data && *count)) return DIERR_INVALIDPARAM;
  if (!m_bufferSize) return DIERR_NOTBUFFERED;
  if (!m_acquired) return DIERR_NOTACQUIRED;
  if (LostFocus()) return DIERR_INPUTLOST;
  host::KeyEvent events[host::CHostDisplay::kKeyBufferSize];
  // Capping before the cast keeps the request within the local array and stops a huge count from
  // turning negative.
  int wanted = static_cast<int>(std::min<DWORD>(*count, host::CHostDisplay::kKeyBufferSize));
  int got = Host() ? Host()->ReadKeyEvents(events, wanted) : 0;
  for (int i = 0; i < got; ++i) {
    data[i].dwOfs = events[i].code;
    data[i].dwData = events[i].data;
    data[i].dwTimeStamp = 0;
    data[i].dwSequence = events[i].sequence;
  }
  *count = static_cast<DWORD>(got);
  // An overflow is still a success code: the events already copied and *count remain valid.
  return Host() && Host()->KeyBufferOverflowed() ? DI_BUFFEROVERFLOW : DI_OK;
}

HRESULT IDirectInputDevice2A::GetDeviceState(DWORD, DIMOUSESTATE* state) {
  if (m_type != DI8DEVTYPE_MOUSE || !state) return DIERR_INVALIDPARAM;
  if (!m_acquired) return DIERR_NOTACQUIRED;
  if (LostFocus()) return DIERR_INPUTLOST;
  host::MouseReading m = Host() ? Host()->ReadMouse() : host::MouseReading();
  state->lX = m.dx;
  state->lY = m.dy;
  state->lZ = m.dz;
  std::copy(m.buttons, m.buttons + 4, state->rgbButtons);
  return DI_OK;
}

HRESULT IDirectInput::EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACK callback, void* context,
                                  DWORD) const {
  if (!callback) return DIERR_INVALIDPARAM;
  if (!Host()) return DI_OK;
  for (const host::InputDeviceInfo& device : Host()->InputDevices()) {
    DIDEVICEINSTANCE instance;
    bool mouse = device.kind == host::InputDeviceKind::Mouse;
    // All mice share one GUID, as do all keyboards, so CreateDevice cannot tell two of a kind
    // apart.
    instance.guidInstance = instance.guidProduct = mouse ? GUID_SysMouse : GUID_SysKeyboard;
    instance.dwDevType = mouse ? DI8DEVTYPE_MOUSE : DI8DEVTYPE_KEYBOARD;
    // A type of 0 lists every device.
    if (type && (instance.dwDevType & 0xFF) != type) continue;
    instance.instanceName = instance.productName = device.name;
    if (callback(&instance, context) == DIENUM_STOP) break;
  }
  return DI_OK;
}

HRESULT IDirectInput::CreateDevice(const GUID& instance, IDirectInputDevice2A** device, void*) {
  if (!device) return DIERR_INVALIDPARAM;
  *device = nullptr;
  // An unknown GUID gives type 0, which is refused below.
  DWORD type = instance == GUID_SysMouse      ? DI8DEVTYPE_MOUSE
               : instance == GUID_SysKeyboard ? DI8DEVTYPE_KEYBOARD
                                              : 0;
  bool present = false;
  if (Host()) {
    // The cast needs the host's kind values to equal the DI8DEVTYPE codes, 2 for the mouse and 3
    // for the keyboard.
    for (const host::InputDeviceInfo& d : Host()->InputDevices())
      present = present || static_cast<DWORD>(d.kind) == type;
  }
  if (!type || !present) return DIERR_DEVICENOTREG;
  *device = new IDirectInputDevice2A(type);
  return DI_OK;
}

HRESULT DirectInputCreate(DWORD version, IDirectInput** directInput, void*) {
  if (!directInput) return DIERR_INVALIDPARAM;
  *directInput = nullptr;
  // Only newer versions are refused: 0x0800 fails, 0x0500 passes.
  if (version > kDirectInputVersion) return DIERR_OLDDIRECTINPUTVERSION;
  *directInput = new IDirectInput();
  return DI_OK;
}
