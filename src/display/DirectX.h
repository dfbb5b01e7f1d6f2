// DirectX driver, display-mode and Direct3D device registries, the selected DirectDraw and
// Direct3D objects, and the release of every DirectX object.
#pragma once

#include <list>
#include <memory>
#include <string>

#include "image/PixelFormat.h"
#include "display/D3D.h"
#include "display/DDraw.h"

namespace Vorngen {

struct DirectDrawDriverInfo {
  std::unique_ptr<GUID> guid;  // null for the primary display driver
  std::string description;
  std::string name;  // "display" for the primary display
  DDCAPS hardwareCaps;
  DDCAPS softwareCaps;
};

struct DisplayModeInfo {
  uint32_t width = 0;
  uint32_t height = 0;
  CPixelFormat format;
};

struct Direct3DDeviceInfo {
  std::unique_ptr<GUID> guid;
  std::string description;
  std::string name;
  D3DDEVICEDESC hardware;  // flags word 0: no hardware
  D3DDEVICEDESC software;
};

using DriverList = std::list<DirectDrawDriverInfo>;
using DisplayModeList = std::list<DisplayModeInfo>;
using DeviceList = std::list<Direct3DDeviceInfo>;
using PixelFormatList = std::list<CPixelFormat>;

// Keeps the registries alive: the first one made creates the lists, the last one destroyed
// releases every DirectX object and frees them.
class CDirectXInit {
 public:
  CDirectXInit();
  ~CDirectXInit();
  CDirectXInit(const CDirectXInit&) = delete;
  CDirectXInit& operator=(const CDirectXInit&) = delete;
};
static CDirectXInit s_directXInit;

class CDirectDraw {
 public:
  // The machine's drivers, listed on the first call.
  static DriverList::iterator DriverBegin();
  static DriverList::iterator DriverEnd();
  // Releases every DirectX object, then selects the driver: its DirectDraw object, its display
  // modes and its Direct3D devices. Raises "CDirectDraw::Driver".
  static void Driver(DirectDrawDriverInfo& driver);
  static DirectDrawDriverInfo* GetDriver();
};

class CDirect3D {
 public:
  // Direct3D of the selected driver and its device list. Raises "CDirect3D::Initialize".
  static void Initialize();
  static void SelectDevice(Direct3DDeviceInfo& device);
  static Direct3DDeviceInfo* GetDevice();
  static void ListZBufferFormats();
  // Appends a texture format of the created device to the texture-format list.
  static HRESULT AddTextureFormat(DDPIXELFORMAT* format, void* context);
};

IDirectDraw4* GetDirectDraw();
IDirect3D3* GetDirect3D();
DisplayModeList& DisplayModes();
DeviceList& Direct3DDevices();
PixelFormatList& TextureFormats();
PixelFormatList& ZBufferFormats();

// Releases, in this order: the viewport, the Direct3D device, the window's surfaces, Direct3D
// (and the device selection), DirectDraw. The lists stay.
void ReleaseDirectXObjects();

}  // namespace Vorngen
