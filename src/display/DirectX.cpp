// DirectX registries: drivers, modes, devices, texture and Z-buffer formats.
#include "display/DirectX.h"

#include "display/DirectDrawSurface.h"
#include "display/DirectDrawWindow.h"
#include "platform/Exception.h"

namespace Vorngen {
namespace {

// Lists the display drivers once and holds the DirectDraw and Direct3D objects of the selected
// one, with its modes, devices and formats. The enumeration callbacks append to one shared
// registry, so the mode, device and Z-buffer lists are emptied before they are filled again.
// Selecting a driver releases what the former one made, then lists modes and devices; selecting a
// device lists its Z-buffer formats. The selections are plain pointers to records owned elsewhere,
// normally in these lists, and must not outlive them.
struct Registry {
  DriverList drivers;
  DisplayModeList modes;
  DeviceList devices;
  PixelFormatList textureFormats;
  PixelFormatList zbufferFormats;
};

Registry* g_registry = nullptr;
int g_initCount = 0;
bool g_driversListed = false;
DirectDrawDriverInfo* g_selectedDriver = nullptr;
IDirectDraw4* g_directDraw = nullptr;
IDirect3D3* g_direct3D = nullptr;
Direct3DDeviceInfo* g_selectedDevice = nullptr;

// The registries outlive the static objects that use them: they are made on demand too.
Registry& Lists() {
  if (!g_registry) g_registry = new Registry();
  return *g_registry;
}

// Opens each driver briefly to read its capabilities. One that cannot be opened is left out and
// the enumeration goes on.
int AddDriver(GUID* guid, const char* description, const char* name, void*, void*) {
  IDirectDraw4* directDraw = nullptr;
  if (DirectDrawCreate(guid, &directDraw) != DD_OK) return DDENUMRET_OK;
  DirectDrawDriverInfo& info = Lists().drivers.emplace_back();
  if (guid) info.guid = std::make_unique<GUID>(*guid);
  info.description = description ? description : "";
  info.name = name ? name : "";
  // GetCaps reads dwSize, so both structures need it set before the call.
  info.hardwareCaps.dwSize = info.softwareCaps.dwSize = 380;
  directDraw->GetCaps(&info.hardwareCaps, &info.softwareCaps);
  directDraw->Release();
  return DDENUMRET_OK;
}

HRESULT AddMode(DDSURFACEDESC2* desc, void*) {
  DisplayModeInfo& mode = Lists().modes.emplace_back();
  mode.width = desc->dwWidth;
  mode.height = desc->dwHeight;
  mode.format = FromDDPixelFormat(desc->ddpfPixelFormat);
  return DDENUMRET_OK;
}

constexpr GUID kNullDevice = {
    0x8767DF22, 0xBACC, 0x11D1, {0x89, 0x69, 0x00, 0xA0, 0xC9, 0x06, 0x29, 0xA8}};

HRESULT AddDevice(GUID* guid, const char* description, const char* name, D3DDEVICEDESC* hardware,
                  D3DDEVICEDESC* software, void*) {
  // Cancelling ends the whole enumeration: devices reported after kNullDevice, or after an
  // incomplete one, are not listed.
  if (!guid || !hardware || !software || *guid == kNullDevice) return DDENUMRET_CANCEL;
  Direct3DDeviceInfo& info = Lists().devices.emplace_back();
  info.guid = std::make_unique<GUID>(*guid);
  info.description = description ? description : "";
  info.name = name ? name : "";
  info.hardware = *hardware;
  info.software = *software;
  return DDENUMRET_OK;
}

HRESULT AddZBufferFormat(DDPIXELFORMAT* format, void*) {
  Lists().zbufferFormats.push_back(FromDDPixelFormat(*format));
  return DDENUMRET_OK;
}

}  // namespace

CDirectXInit::CDirectXInit() {
  if (g_initCount++ == 0) Lists();
}

// The objects are released while the registry still exists; clearing g_driversListed lets a later
// DriverBegin list the drivers again.
CDirectXInit::~CDirectXInit() {
  if (--g_initCount != 0) return;
  ReleaseDirectXObjects();
  delete g_registry;
  g_registry = nullptr;
  g_driversListed = false;
  g_selectedDriver = nullptr;
}

DriverList::iterator CDirectDraw::DriverBegin() {
  if (!g_driversListed) {
    Lists().drivers.clear();
    // Set even if no driver turns up, so the list is filled once and pointers to its records stay
    // good on later calls.
    g_driversListed = true;
    DirectDrawEnumerateEx(AddDriver, nullptr,
                          DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_DETACHEDSECONDARYDEVICES |
                              DDENUM_NONDISPLAYDEVICES);
  }
  return Lists().drivers.begin();
}

DriverList::iterator CDirectDraw::DriverEnd() { return Lists().drivers.end(); }

void CDirectDraw::Driver(DirectDrawDriverInfo& driver) {
  {
    // Holds the init count up during the release, so another CDirectXInit going away meanwhile
    // cannot free the registry.
    CDirectXInit keep;
    ReleaseDirectXObjects();
  }
  // Selected before the creation: GetDriver names this driver even when one of the next steps
  // raises.
  g_selectedDriver = &driver;
  HRESULT hr = DirectDrawCreate(driver.guid.get(), &g_directDraw);
  if (hr != DD_OK) ThrowDirectDrawError("CDirectDraw::Driver", hr);
  Lists().modes.clear();
  g_directDraw->EnumDisplayModes(DDEDM_REFRESHRATES | DDEDM_STANDARDVGAMODES, nullptr, nullptr,
                                 AddMode);
  CDirect3D::Initialize();
}

DirectDrawDriverInfo* CDirectDraw::GetDriver() { return g_selectedDriver; }

// Needs the DirectDraw object that Driver has just made. Clearing the devices is possible because
// Driver's release has already dropped the device selection.
void CDirect3D::Initialize() {
  HRESULT hr = QueryDirect3D(g_directDraw, &g_direct3D);
  if (hr != DD_OK) ThrowDirectDrawError("CDirect3D::Initialize", hr);
  Lists().devices.clear();
  g_direct3D->EnumDevices(AddDevice, nullptr);
}

void CDirect3D::SelectDevice(Direct3DDeviceInfo& device) {
  g_selectedDevice = &device;
  ListZBufferFormats();
}

Direct3DDeviceInfo* CDirect3D::GetDevice() { return g_selectedDevice; }

// With no Direct3D object, selected device or GUID the list ends up empty, not left over from an
// earlier device.
void CDirect3D::ListZBufferFormats() {
  Lists().zbufferFormats.clear();
  if (g_direct3D && g_selectedDevice && g_selectedDevice->guid)
    g_direct3D->EnumZBufferFormats(*g_selectedDevice->guid, AddZBufferFormat, nullptr);
}

HRESULT CDirect3D::AddTextureFormat(DDPIXELFORMAT* format, void*) {
  Lists().textureFormats.push_back(FromDDPixelFormat(*format));
  return DDENUMRET_OK;
}

IDirectDraw4* GetDirectDraw() { return g_directDraw; }
IDirect3D3* GetDirect3D() { return g_direct3D; }
DisplayModeList& DisplayModes() { return Lists().modes; }
DeviceList& Direct3DDevices() { return Lists().devices; }
PixelFormatList& TextureFormats() { return Lists().textureFormats; }
PixelFormatList& ZBufferFormats() { return Lists().zbufferFormats; }

// What was created from an object goes before that object. Each pointer is nulled, so a repeated
// call finds nothing more to release here; the driver selection stays.
void ReleaseDirectXObjects() {
  ReleaseWindowDevice();
  if (CDirectDrawWindow* window = CDirectDrawWindow::Get()) window->ReleaseSurfaces();
  if (g_direct3D) g_direct3D->Release();
  g_direct3D = nullptr;
  g_selectedDevice = nullptr;
  if (g_directDraw) g_directDraw->Release();
  g_directDraw = nullptr;
}

}  // namespace Vorngen
