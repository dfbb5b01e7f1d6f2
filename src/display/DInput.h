// Our DirectInput: the system keyboard (buffered events) and mouse (immediate state) read
// from the host display, with DirectInput's structures and result codes.
#pragma once

#include <string>
#include <vector>

#include "display/DDraw.h"

constexpr DWORD DI8DEVTYPE_MOUSE = 2;  // low byte of the device type word
constexpr DWORD DI8DEVTYPE_KEYBOARD = 3;
constexpr DWORD DIEDFL_ATTACHEDONLY = 0x1;
constexpr DWORD DIENUM_STOP = 0;
constexpr DWORD DIENUM_CONTINUE = 1;
constexpr DWORD DISCL_EXCLUSIVE = 0x1;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
constexpr DWORD DISCL_FOREGROUND = 0x4;
constexpr HRESULT DI_BUFFEROVERFLOW = 1;
constexpr HRESULT DI_NOEFFECT = 1;
constexpr int kDirectInputVersion = 0x0700;

extern const GUID GUID_SysMouse;
extern const GUID GUID_SysKeyboard;

struct DIDEVICEINSTANCE {
  DWORD dwSize = 580;
  GUID guidInstance;
  GUID guidProduct;
  DWORD dwDevType = 0;
  std::string instanceName;
  std::string productName;
};

struct DIDEVICEOBJECTDATA {
  DWORD dwOfs = 0;   // the key code
  DWORD dwData = 0;  // 0x80 on press
  DWORD dwTimeStamp = 0;
  DWORD dwSequence = 0;
};

struct DIMOUSESTATE {
  LONG lX = 0;
  LONG lY = 0;
  LONG lZ = 0;
  uint8_t rgbButtons[4] = {0, 0, 0, 0};
};

enum class DIDataFormat { Keyboard, Mouse };

class IDirectInputDevice2A : public CDDObject {
 public:
  explicit IDirectInputDevice2A(DWORD type) : m_type(type) {}
  ~IDirectInputDevice2A() override;

  HRESULT SetDataFormat(DIDataFormat format);
  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  HRESULT SetBufferSize(DWORD events);
  HRESULT Acquire();
  HRESULT Unacquire();
  // Keyboard: takes up to *count buffered events; *count becomes the number taken.
  HRESULT GetDeviceData(DWORD objectSize, DIDEVICEOBJECTDATA* data, DWORD* count, DWORD flags);
  // Mouse: movement since the last reading and the buttons.
  HRESULT GetDeviceState(DWORD size, DIMOUSESTATE* state);

  DWORD Type() const { return m_type; }
  bool IsAcquired() const { return m_acquired; }
  DWORD CooperativeFlags() const { return m_level; }

 private:
  bool LostFocus();

  DWORD m_type;
  DWORD m_level = 0;
  DWORD m_bufferSize = 0;
  bool m_acquired = false;
  bool m_formatSet = false;
};

using LPDIENUMDEVICESCALLBACK = DWORD (*)(const DIDEVICEINSTANCE* instance, void* context);

// Devices read the process's host display.
class IDirectInput : public CDDObject {
 public:
  HRESULT EnumDevices(DWORD type, LPDIENUMDEVICESCALLBACK callback, void* context,
                      DWORD flags) const;
  HRESULT CreateDevice(const GUID& instance, IDirectInputDevice2A** device, void* outer);
};

HRESULT DirectInputCreate(DWORD version, IDirectInput** directInput, void* outer);
