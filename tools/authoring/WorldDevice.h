// The 3D world's host on the OpenGL device: a memory display offering an offscreen context, the
// window opened on the device with a 16-bit depth buffer, the window's back buffer as the
// world's; for render_db, the tests and the benchmarks.
#pragma once

#include <memory>
#include <string>

#include "authoring/WorldScene.h"
#include "image/Color.h"

namespace host {
class CHostDisplay;
class CMemoryDisplay;
}  // namespace host

namespace Vorngen {
class CDirectDrawWindow;
}

namespace authoring {

class CWorldDeviceHost : public CWorldFileHost {
 public:
  CWorldDeviceHost(int width, int height, int bitsPerPixel);
  // Releases every DirectX object and gives the display back as it was.
  ~CWorldDeviceHost() override;

  // The window on the device of an offscreen context on the Gallium driver ("llvmpipe",
  // "softpipe"; threads as CreateOffscreenGlContext takes them); false with the reason when no
  // context comes up or the window does not get the device. Once only.
  bool Open(const char* driver, const char* threads, std::string& why);

  // The back buffer to the colour; on the device, its depth to the far value too.
  void Clear(Vorngen::CColor color);

  bool IsHardware() override { return m_window != nullptr; }
  Vorngen::CImage& BackBuffer() override;
  IDirect3DDevice3* Device() override;
  Vorngen::C3DDeviceCaps DeviceCaps() override { return Vorngen::SelectedDeviceCaps(); }
  void SetDeviceViewport(const Vorngen::CIntRect& rect) override;

 private:
  int m_bits;
  bool m_displaySet = false;
  std::unique_ptr<host::CHostDisplay> m_previous;  // may be null: the default display
  std::unique_ptr<Vorngen::CDirectDrawWindow> m_window;
};

}  // namespace authoring
