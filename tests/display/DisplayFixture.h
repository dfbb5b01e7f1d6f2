// Test fixture for the display layer: a memory host display, the "display" driver, a window.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "display/DirectDrawWindow.h"
#include "display/DirectInput.h"
#include "display/DirectX.h"
#include "display/KeyNames.h"
#include "host/MemoryDisplay.h"
#include "support/GlTest.h"

namespace displaytest {

using namespace Vorngen;

// The window opened on the OpenGL device of an offscreen context given to the memory display
// (whose driver is selected here); false, with the reason, when no context can be made.
inline bool OpenDeviceWindow(host::CMemoryDisplay& display, CDirectDrawWindow& window, int width,
                             int height, std::string& why) {
  std::unique_ptr<host::CGlContext> context = testsupport::OpenTestGlContext(why);
  if (!context) return false;
  display.SetGlContext(std::move(context));
  for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it)
    if (it->name == "display") CDirectDraw::Driver(*it);
  for (Direct3DDeviceInfo& device : Direct3DDevices())
    if (device.name == "Direct3D HAL") CDirect3D::SelectDevice(device);
  if (!CDirect3D::GetDevice()) return false;
  window.Open(width, height, CPixelFormat(), kWindowDirect3D, CPixelFormat(kFormatD16), "Ombra");
  return GetDirect3DDevice() != nullptr;
}

class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto memory = std::make_unique<host::CMemoryDisplay>();
    display = memory.get();
    m_previous = host::SetDisplay(std::move(memory));
    ResetInputForTest();
    SetKeyCodeMode(0);
  }

  void TearDown() override {
    window.reset();
    ReleaseDirectXObjects();
    ResetInputForTest();
    SetKeyCodeMode(0);
    SetActivationCallback(CWindowCallbackPtr());
    host::SetDisplay(std::move(m_previous));
  }

  static void SelectDisplayDriver() {
    for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it)
      if (it->name == "display") return CDirectDraw::Driver(*it);
    FAIL() << "no display driver";
  }

  CDirectDrawWindow& OpenWindow(int width, int height, int formatId, uint32_t flags) {
    SelectDisplayDriver();
    if (!window) window = std::make_unique<CDirectDrawWindow>();
    window->Open(width, height, CPixelFormat(formatId), flags, CPixelFormat(), "Ombra");
    return *window;
  }

  // The window opened on the OpenGL device of an offscreen context offered by the display;
  // false, with the reason, when no context can be made.
  bool OpenDeviceWindow(int width, int height, std::string& why) {
    if (!window) window = std::make_unique<CDirectDrawWindow>();
    return displaytest::OpenDeviceWindow(*display, *window, width, height, why);
  }

  // One pass of the window's dispatch task.
  void Dispatch() { DXDispatch(&DispatchTask()); }

  host::CMemoryDisplay* display = nullptr;
  std::unique_ptr<CDirectDrawWindow> window;

 private:
  std::unique_ptr<host::CHostDisplay> m_previous;
};

}  // namespace displaytest
