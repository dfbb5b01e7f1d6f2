// DirectInput device registry, the keyboard and mouse devices, and the input pass that fills
// the shared input state.
#pragma once

#include <list>

#include "display/DInput.h"
#include "display/InputState.h"

namespace Vorngen {

using DirectInputDeviceList = std::list<DIDEVICEINSTANCE>;

// Holds one device (or none); unacquires and releases it on destruction.
class CDirectInputDevice {
 public:
  CDirectInputDevice() = default;
  ~CDirectInputDevice() { Reset(); }
  CDirectInputDevice(const CDirectInputDevice&) = delete;
  CDirectInputDevice& operator=(const CDirectInputDevice&) = delete;

  // Creates the device of the record. Raises "CDirectInputDevice::Driver".
  static void Driver(CDirectInputDevice& holder, const DIDEVICEINSTANCE& record);
  IDirectInputDevice2A* Get() const { return m_device; }
  void Reset();

 private:
  IDirectInputDevice2A* m_device = nullptr;
};

// Keeps the device list alive: the first one made creates it, the last one destroyed frees it
// and releases DirectInput.
class CDirectInputInit {
 public:
  CDirectInputInit();
  ~CDirectInputInit();
  CDirectInputInit(const CDirectInputInit&) = delete;
  CDirectInputInit& operator=(const CDirectInputInit&) = delete;
};
static CDirectInputInit s_directInputInit;

class CDirectInput {
 public:
  // Creates DirectInput and lists the attached devices on the first call. Raises
  // "CDirectInput::DriverBegin".
  static DirectInputDeviceList::iterator DriverBegin();
  static DirectInputDeviceList::iterator DriverEnd();
};

CDirectInputDevice& KeyboardDevice();
CDirectInputDevice& MouseDevice();

// Re-acquire rounds a read makes for lost input before it leaves the pass without input.
constexpr int kReacquireRounds = 3;

// One input pass: the buffered keyboard events, then the mouse state, into InputState.
void ReadInput();
// Acquisition follows the application's activation.
void AcquireInputDevices();
void UnacquireInputDevices();

// Test hook: releases the devices, DirectInput and its device list, and resets InputState.
void ResetInputForTest();

}  // namespace Vorngen
