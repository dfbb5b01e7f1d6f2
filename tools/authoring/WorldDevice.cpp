// The 3D world's host on the OpenGL device of an offscreen context.
#include "authoring/WorldDevice.h"

#include <exception>

#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "host/MemoryDisplay.h"
#include "image/Draw.h"

namespace authoring {

using namespace Vorngen;

// Runs the world's file host on a real Direct3D device, drawn through an offscreen OpenGL context.
// Open swaps in a memory display holding that context, picks the driver and device, and opens a
// window; the destructor undoes this. While there is no window, clearing and the back buffer fall
// back to the plain image of the base class.
CWorldDeviceHost::CWorldDeviceHost(int w, int h, int bitsPerPixel)
    : CWorldFileHost(w, h, bitsPerPixel), m_bits(bitsPerPixel) {}

CWorldDeviceHost::~CWorldDeviceHost() {
  // Without a display set by Open there is nothing to put back.
  if (!m_displaySet) return;
  // The window goes first, then the DirectX objects, and the display they were made on last.
  m_window.reset();
  ReleaseDirectXObjects();
  host::SetDisplay(std::move(m_previous));
}

bool CWorldDeviceHost::Open(const char* driver, const char* threads, std::string& why) {
  if (m_displaySet) {
    why = "already open";
    return false;
  }
  std::unique_ptr<host::CGlContext> context = host::CreateOffscreenGlContext(driver, threads, &why);
  if (!context) return false;
  auto display = std::make_unique<host::CMemoryDisplay>();
  display->SetDesktopBitsPerPixel(m_bits);
  display->SetGlContext(std::move(context));
  m_previous = host::SetDisplay(std::move(display));
  // Set before the steps that can fail, so the destructor restores the previous display even after
  // a failed Open. A second Open is refused from here on.
  m_displaySet = true;
  try {
    for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it)
      if (it->name == "display") CDirectDraw::Driver(*it);
    for (Direct3DDeviceInfo& device : Direct3DDevices())
      if (device.name == "Direct3D HAL") CDirect3D::SelectDevice(device);
    if (!CDirect3D::GetDevice()) {
      why = "no hardware device listed";
      return false;
    }
    auto window = std::make_unique<CDirectDrawWindow>();
    window->Open(width, height, CPixelFormat(), kWindowDirect3D, CPixelFormat(kFormatD16),
                 "render_db");
    m_window = std::move(window);
  } catch (const std::exception& e) {
    why = e.what();
    return false;
  }
  // Dropping the window keeps m_window meaning that a device exists, which Device and BackBuffer
  // rely on.
  if (!GetDirect3DDevice()) {
    m_window.reset();
    why = "the window has no device";
    return false;
  }
  return true;
}

void CWorldDeviceHost::Clear(CColor color) {
  if (!m_window) return ClearImage(backBuffer, color);
  try {
    m_window->Clear(color, 0);
  } catch (const std::exception&) {
    // The device could not clear, so the surface is filled directly as an image.
    ClearImage(BackBufferSurface, color);
  }
}

CImage& CWorldDeviceHost::BackBuffer() {
  return m_window ? static_cast<CImage&>(BackBufferSurface) : backBuffer;
}

IDirect3DDevice3* CWorldDeviceHost::Device() { return m_window ? GetDirect3DDevice() : nullptr; }

void CWorldDeviceHost::SetDeviceViewport(const CIntRect& rect) {
  // The base host gets the rectangle in either case, with or without a device.
  CWorldFileHost::SetDeviceViewport(rect);
  if (!m_window) return;
  try {
    CDirect3DViewport::Viewport(rect);
  } catch (const std::exception&) {
    // no viewport: the device draws over the whole target
  }
}

}  // namespace authoring
