// The in-house DirectDraw library's manager: devices, opening, display modes, the display
// surfaces and clippers, presentation, the window hook, trace and error texts.
#include "ddmgr/DirectDrawManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "display/DirectXProbe.h"
#include "host/Clock.h"
#include "host/DebugOutput.h"
#include "host/Display.h"
#include "host/MessageBox.h"

namespace Vorngen {
namespace {

// Runs a DirectDraw session from device discovery to shutdown. Init lists the devices, using a
// short-lived DirectDraw object for each to read its caps, modes and 3D drivers; Open then creates
// the object that stays, hooks the window and sets a first mode. A change of mode, size or
// full-screen state releases the display surfaces and creates them anew, and Flip presents by page
// flip or by blit as m_blitMode says. The flags m_modeSwitch, m_settingMode and m_closing mark
// changes the manager is making itself, so that its own event handling and mode code do not react
// to them. A failure leaves a code and a detail behind, which GetErrorText turns into words.
struct ErrorRow {
  int code;
  const char* message;
};

// GetErrorText searches the rows from the top, so a code should appear once, but the order is
// free. It replaces only a literal "(%x)" and does not use the message as a format, so any other
// percent sign would be printed as it stands.
constexpr ErrorRow kErrors[] = {
    {-2820, "Can't create font. (%x)"},
    {-2810, "Can't get monitor informations. (%x)"},
    {-2800, "Can't load texture. (%x)"},
    {-2790, "Can't get surface description. (%x)"},
    {-2780, "Can't enumerate 3D devices. (%x)"},
    {-2770, "Can't unlock surface. (%x)"},
    {-2760, "Can't lock surface. (%x)"},
    {-2750, "Can't release DC. (%x)"},
    {-2740, "Can't get DC. (%x)"},
    {-2730, "Can't lock resource. (%x)"},
    {-2720, "Can't get palette entries. (%x)"},
    {-2710, "Can't set palette entries. (%x)"},
    {-2700, "Can't get palette. (%x)"},
    {-2690, "Can't set palette. (%x)"},
    {-2680, "Can't create palette. (%x)"},
    {-2670, "Can't get available memory. (%x)"},
    {-2660, "Given device id is invalid."},
    {-2640, "Can't enumerate surfaces. (%x)"},
    {-2630, "Can't get color key. (%x)"},
    {-2620, "Can't set color key. (%x)"},
    {-2610, "Can't set clip list. (%x)"},
    {-2600, "Can't set clipper. (%x)"},
    {-2590, "Can't assign window to clipper. (%x)"},
    {-2580, "Can't create clipper. (%x)"},
    {-2570, "Can't blit. (%x)"},
    {-2560, "Can't blitfast. (%x)"},
    {-2550, "Can't flip. (%x)"},
    {-2530, "Can't get interface. (%x)"},
    {-2520, "Can't get attached surface. (%x)"},
    {-2510, "Can't create surface. (%x)"},
    {-2500, "Can't set display mode. (%x)"},
    {-2440, "Bad DirectDrawVersion detail (%x)."},
    {-2430, "No DirectDraw Installed (%x)."},
    {-2420, "Window error (%x)."},
    {-2410, "Unsupported DirectDraw Version (%x)."},
    {-2360, "Bad parameter. (%x)"},
    {-2350, "DirectDraw has not been initialized."},
    {-2270, "Can't get device caps. (%x)"},
    {-2130, "Fatal Error.(%x)"},
    {-2120, "cannot allocate memory(%x)."},
    {-2080, "Can't enumerate devices. (%x)"},
    {-2060, "DirectDraw Manager is not open."},
    {-2040, "Can't set cooperative level. (%x)"},
    {-2030, "Can't create directdraw object."},
    {-2020, "Can't close not opened DirectDrawManager."},
    {-2010, "Can't Open DirectDrawManager twice."},
};

std::string Format(const char* format, va_list args) {
  // The measuring pass uses up the list it is given, so it runs on a copy and leaves args fresh
  // for the writing pass.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative length is a formatting error and 0 an empty result; both give an empty string.
  if (length <= 0) return {};
  // vsnprintf also writes a terminating zero, so the buffer is one byte longer than the text and
  // is cut back afterwards.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  return text;
}

// The attribute makes the compiler check the arguments against the format string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  return text;
}

// The context is the mode list of the device being enumerated. Returning DDENUMRET_OK asks for the
// next mode.
HRESULT EnumModeCallback(DDSURFACEDESC2* desc, void* context) {
  DDMODE mode;
  mode.width = static_cast<int>(desc->dwWidth);
  mode.height = static_cast<int>(desc->dwHeight);
  mode.bitsPerPixel = static_cast<int>(desc->ddpfPixelFormat.dwRGBBitCount);
  mode.refreshRate = static_cast<int>(desc->dwRefreshRate);
  static_cast<std::vector<DDMODE>*>(context)->push_back(mode);
  return DDENUMRET_OK;
}

// The enumeration passes a single context pointer, while the callback needs both the manager for
// its trace and the list to fill.
struct Enum3DContext {
  DirectDrawManager* manager;
  std::vector<DD3DDEVICE>* list;
};

HRESULT Enum3DCallback(GUID* guid, const char* description, const char* name,
                       D3DDEVICEDESC* hardware, D3DDEVICEDESC* software, void* context) {
  auto* c = static_cast<Enum3DContext*>(context);
  DD3DDEVICE device;
  // The GUID is copied because the pointer belongs to the enumerator. A null one stays null in the
  // record.
  if (guid) device.guid = std::make_unique<GUID>(*guid);
  device.description = description ? description : "";
  device.name = name ? name : "";
  if (hardware) device.hardware = *hardware;
  if (software) device.software = *software;
  c->manager->Trace("Found 3D device %s, driver %s, lpguid %p", device.description.c_str(),
                    device.name.c_str(), static_cast<void*>(guid));
  c->list->push_back(std::move(device));
  return DDENUMRET_OK;
}

}  // namespace

DirectDrawManager::DirectDrawManager() { Reset(); }

// Close has to come first, since it still works with the records and the DirectDraw object. A
// manager that is not open skips it.
DirectDrawManager::~DirectDrawManager() {
  if (m_open) Close();
  FreeDevices();
}

// Gives the session fields their starting values but releases nothing, so whatever the pointers
// own must be gone before the call. The device list, version, banner, open flags and blit effects
// are not touched and so outlast a Close.
void DirectDrawManager::Reset() {
  m_open = 0;
  m_fullScreen = 0;
  m_blitMode = 0;
  m_active = 0;
  m_modeSwitch = 0;
  m_settingMode = 0;
  m_hookWindow = 1;
  m_verticalBlank = 1;
  m_bitDepthChanged = 1;
  // GetDevice answers null for -1, so lookups that fall back on the current device find none.
  m_currentDevice = -1;
  m_directDraw4 = nullptr;
  m_primary = m_backBuffer = nullptr;
  m_backClipper = m_primaryClipper = nullptr;
  m_font.reset();
  m_fontDesc = DDFONT();
  m_fontDesc.size = 0;  // no font yet: no record equals it
  m_fontFace.clear();
  m_records.clear();
  m_enumerated.clear();
  m_window = nullptr;
  m_trace = false;
  m_errorCode = m_errorDetail = 0;
  m_restoreCallback = &DefaultRestoreCallback;
  m_createCallback = nullptr;
  m_frameCount = m_framesPerSecond = 0;
  m_frameTime = 0;
  m_width = m_height = m_bitsPerPixel = m_refreshRate = 0;
}

int DirectDrawManager::SetError(int code, int detail) {
  m_errorCode = code;
  m_errorDetail = detail;
  return code;
}

// With the trace off it returns before any formatting, so trace calls cost little when left in
// place.
void DirectDrawManager::Trace(const char* format, ...) {
  if (!m_trace) return;
  va_list args;
  va_start(args, format);
  std::string text = Format(format, args);
  va_end(args);
  host::OutputDebugText(text.c_str());
  host::OutputDebugText("\n");
}

// For code -2410 and detail 5 the row's text is split around "(%x)" and gives "Unsupported
// DirectDraw Version (5)." after the heading and a tab. Details are printed in hexadecimal, so 26
// appears as 1a. A row without the placeholder ignores the detail.
std::string DirectDrawManager::GetErrorText(int code, int detail) {
  std::string text = Printf("Direct Draw Manager Error %4d\t", code);
  for (const ErrorRow& row : kErrors) {
    if (row.code != code) continue;
    const char* at = std::strstr(row.message, "(%x)");
    if (!at) return text + row.message;
    return text + std::string(row.message, at) + Printf("(%x)", static_cast<unsigned>(detail)) +
           (at + 4);
  }
  return text + "Undefined error.";
}

int DirectDrawManager::Init(int headerVersion, bool requireDirectX6) {
  // A version mismatch only shows a warning; initialising goes on after the box is closed.
  if (headerVersion != kDDManagerVersion) {
    ShowMessageBox("WARNING...",
                   Printf("VORNDD.H reports to be at version %d\nand LIBRARY indicates version "
                          "%d.\nCheck out for updated library\nat technical direction offices.",
                          kDDManagerVersion, headerVersion),
                   host::MB_OK, host::IDOK);
  }
  m_banner = kDDManagerBanner;
  if (requireDirectX6) {
    if (!GetDDrawVersion(&m_versionText, &m_version)) return 0;
    // The minor number is kept as the error's detail, so a file version starting with 4.5 fails
    // with -2410, detail 5, and no device is enumerated.
    if (m_version->minor < 6) return Fail(-2410, m_version->minor);
  }
  return EnumerateDevices();
}

// Destroys the device records and with them their modes and caps, so every DDDEVICE pointer handed
// out ends here.
void DirectDrawManager::FreeDevices() {
  m_versionText.clear();
  m_version.reset();
  m_devices.clear();
  m_records.clear();
}

const char* DirectDrawManager::GetBanner() {
  Trace("%s", m_banner ? m_banner : "");
  return m_banner;
}

DDDEVICE* DirectDrawManager::GetDevice(int index) {
  if (index < 0 || index >= GetDeviceCount()) return nullptr;
  return m_devices[static_cast<size_t>(index)].get();
}

// Devices are told apart by address, not by content. This is how Open finds out whether a record
// comes from this manager's list.
int DirectDrawManager::GetDeviceIndex(const DDDEVICE* device) const {
  for (size_t i = 0; i < m_devices.size(); ++i)
    if (m_devices[i].get() == device) return static_cast<int>(i);
  return -1;
}

int DirectDrawManager::GetModeCount(DDDEVICE* device) {
  if (!device) device = GetDevice(m_currentDevice);
  // The size field acts as a stamp: a record that does not carry kDDDeviceSize is treated like a
  // missing one.
  if (!device || device->size != kDDDeviceSize) return 0;
  return static_cast<int>(device->modes.size());
}

DDMODE* DirectDrawManager::GetMode(DDDEVICE* device, int index) {
  if (!device) device = GetDevice(m_currentDevice);
  if (!device || device->size != kDDDeviceSize) return nullptr;
  if (index < 0 || index >= static_cast<int>(device->modes.size())) return nullptr;
  // The pointer leads into the device's own vector and is valid until EnumerateModes clears it.
  return &device->modes[static_cast<size_t>(index)];
}

int DirectDrawManager::EnumDeviceCallback(GUID* guid, const char* description, const char* name,
                                          void* context, void* monitor) {
  auto* manager = static_cast<DirectDrawManager*>(context);
  manager->Trace("Found device %s, driver %s, lpguid %p", description, name,
                 static_cast<void*>(guid));
  // Each record gets its own allocation, so its address stays the same when m_devices grows.
  auto device = std::make_unique<DDDEVICE>();
  if (guid) device->guid = std::make_unique<GUID>(*guid);
  device->description = description ? description : "";
  device->driverName = name ? name : "";
  device->monitor = monitor;
  manager->m_devices.push_back(std::move(device));
  // The record is already in the list at this point and is reached through back(), because the
  // local pointer was moved away.
  if (monitor) manager->GetMonitorInfo(manager->m_devices.back().get());
  return DDENUMRET_OK;
}

// The helpers called here read their object from m_directDraw4, and EnumerateModes also takes its
// device from m_currentDevice. Both members are therefore set for each device in turn.
int DirectDrawManager::EnumerateDevices() {
  HRESULT hr = DirectDrawEnumerateEx(&EnumDeviceCallback, this,
                                     DDENUM_ATTACHEDSECONDARYDEVICES | DDENUM_NONDISPLAYDEVICES);
  if (hr != DD_OK) return Fail(-2080, hr);
  // An open manager keeps its own DirectDraw object and device.
  IDirectDraw4* const opened = m_directDraw4;
  const int openedDevice = m_currentDevice;
  for (size_t i = 0; i < m_devices.size(); ++i) {
    IDirectDraw4* directDraw = nullptr;
    // A device whose object can't be created stays in the list, only without caps, modes and 3D
    // drivers.
    if (DirectDrawCreate(m_devices[i]->guid.get(), &directDraw) != DD_OK) continue;
    m_directDraw4 = directDraw;
    // The results of the three queries are not checked: a device without 3D support, for example,
    // is still listed, and the others are still examined.
    GetDeviceCaps(m_devices[i].get());
    m_currentDevice = static_cast<int>(i);
    EnumerateModes();
    Enumerate3DDevices(m_devices[i].get());
    ReleaseDirectDraw();
  }
  // With no session open, m_currentDevice stays at the last device that could be created, and a
  // null device in GetModeCount then means that one.
  if (opened) {
    m_directDraw4 = opened;
    m_currentDevice = openedDevice;
  }
  return 1;
}

int DirectDrawManager::GetMonitorInfo(DDDEVICE* device) {
  if (!device) return Fail(-2360, 1);
  // Our devices report no monitor of their own: the desktop is the monitor.
  if (!device->monitor) return Fail(-2810, 0);
  device->monitorInfo = std::make_unique<MONITORINFO>();
  return 1;
}

int DirectDrawManager::GetDeviceCaps(DDDEVICE* device) {
  if (!device) return Fail(-2360, 1);
  if (!m_directDraw4) return Fail(-2350, 0);
  device->hardwareCaps = std::make_unique<DDCAPS>();
  device->emulationCaps = std::make_unique<DDCAPS>();
  HRESULT hr = m_directDraw4->GetCaps(device->hardwareCaps.get(), device->emulationCaps.get());
  // Both caps records are dropped on failure, so a device has either both or neither.
  if (hr != DD_OK) {
    device->hardwareCaps.reset();
    device->emulationCaps.reset();
    return Fail(-2270, hr);
  }
  return 1;
}

// Fills the list of the device at m_currentDevice using the object in m_directDraw4, so the two
// must belong together.
int DirectDrawManager::EnumerateModes() {
  DDDEVICE* device = GetDevice(m_currentDevice);
  if (!device || !m_directDraw4) return Fail(-2360, 0);
  device->modes.clear();
  HRESULT hr = m_directDraw4->EnumDisplayModes(DDEDM_REFRESHRATES | DDEDM_STANDARDVGAMODES, nullptr,
                                               &device->modes, &EnumModeCallback);
  if (hr != DD_OK) return Fail(-2640, hr);
  return 1;
}

// Detail 1 stands for a bad device record and detail 0 for a missing DirectDraw object, both under
// -2360.
int DirectDrawManager::Enumerate3DDevices(DDDEVICE* device) {
  if (!device) device = GetDevice(m_currentDevice);
  if (!device || device->size != kDDDeviceSize) return Fail(-2360, 1);
  if (!m_directDraw4) return Fail(-2360, 0);
  device->devices3D.clear();
  IDirect3D3* direct3D = nullptr;
  HRESULT hr = QueryDirect3D(m_directDraw4, &direct3D);
  if (hr != DD_OK) return Fail(-2780, hr);
  Enum3DContext context{this, &device->devices3D};
  hr = direct3D->EnumDevices(&Enum3DCallback, &context);
  // Released before the result is tested, so the interface is given back on failure too.
  direct3D->Release();
  if (hr != DD_OK) return Fail(-2780, hr);
  return 1;
}

void DirectDrawManager::ReleaseDirectDraw() {
  if (m_directDraw4) m_directDraw4->Release();
  m_directDraw4 = nullptr;
}

// The arguments are checked before anything is changed, with details 1 to 3 naming the bad one.
// From the hook on, each failure undoes the steps already taken.
int DirectDrawManager::Open(HWND window, DDDEVICE* device, int kind, DWORD flags) {
  if (m_open) return Fail(-2010, 0);
  if (!window) return Fail(-2360, 1);
  if (!device || device->size != kDDDeviceSize) return Fail(-2360, 2);
  if (kind != kDDFullScreen && kind != kDDWindowed) return Fail(-2360, 3);
  // The hook goes in before the object is created, and the flag remembers whether the early
  // failures below have to take it out again.
  const bool hooked = m_hookWindow && HookWindow(window);
  Trace("Selected device = %s", device->description.c_str());
  IDirectDraw4* directDraw = nullptr;
  if (DirectDrawCreate(device->guid.get(), &directDraw) != DD_OK) {
    if (hooked) UnhookWindow(window);
    return Fail(-2030, 0);
  }
  m_directDraw4 = directDraw;
  const int index = GetDeviceIndex(device);
  if (index < 0) {
    ReleaseDirectDraw();
    if (hooked) UnhookWindow(window);
    return Fail(-2660, 0);
  }
  m_currentDevice = index;
  m_openFlags = flags;
  // Must be set before the calls below, because SetCooperative and SetDisplayMode refuse to work
  // on a manager that is not open.
  m_open = 1;
  m_window = window;
  const host::ClientRect client = window->GetClientRect();
  // Recorded before the first mode is set, since that may reopen the window at another size. Close
  // brings the window back to these values.
  m_savedWindow = {window->IsOpen(), window->IsFullScreen(), client.right - client.left,
                   client.bottom - client.top};
  // The first mode is 640 by 480 at 16 bits. In a window the 16 gives way to the desktop's depth.
  if (!SetCooperative(window, kind) || !SetDisplayMode(640, 480, 16, 0)) {
    // Undo the whole opening, hook included; the failing step's error stays recorded.
    const int code = m_errorCode, detail = m_errorDetail, hookWindow = m_hookWindow;
    Close();
    m_hookWindow = hookWindow;
    SetError(code, detail);
    return 0;
  }
  m_active = window->IsActive() ? 1 : 0;
  // Creating the surfaces has already flipped once, so the counters start again here and leave
  // that frame out.
  m_framesPerSecond = m_frameCount = 0;
  m_frameTime = host::TimeGetTime();
  return 1;
}

// Works from the outside in: cooperative level and window first, then records, display surfaces,
// the DirectDraw object and the hook. m_open stays 1 until Reset, as SetCooperative and
// ReleaseClippers need it. After a WM_CLOSE m_window is null and the window part is skipped.
int DirectDrawManager::Close() {
  if (m_window) {
    // Keeps SetCooperative from reopening the window at the mode's size just before the saved size
    // is put back below.
    m_closing = true;
    SetCooperative(m_window, kDDWindowed);
    m_closing = false;
    // The window is shown again as the library found it.
    const host::ClientRect c = m_window->GetClientRect();
    const SavedWindow& saved = m_savedWindow;
    if (saved.open && (m_window->IsFullScreen() != saved.fullScreen ||
                       c.right - c.left != saved.width || c.bottom - c.top != saved.height))
      m_window->Open(m_window->WindowTitle().c_str(), saved.width, saved.height, saved.fullScreen);
  }
  m_font.reset();
  // The records are destroyed while the list is being walked, so DestroySurface must not erase the
  // entry being visited. Reset empties the list afterwards.
  for (auto& record : m_records)
    if (record) DestroySurface(record.get());
  ReleaseSurfaces();
  ReleaseDirectDraw();
  // A hooked window is always unhooked: the hook must not outlive the manager.
  if (m_hookedWindow) UnhookWindow(m_hookedWindow);
  // Also sets the error pair to 0, which is why Open saves and rewrites it around its own call of
  // Close.
  Reset();
  return 1;
}

int DirectDrawManager::RequireOpen() {
  if (!m_open) return Fail(-2060, 0);
  return 1;
}

int DirectDrawManager::SetCooperative(HWND window, int kind) {
  if (!RequireOpen()) return 0;
  if (!window) return Fail(-2360, 1);
  if (!m_directDraw4) return Fail(-2360, 0);
  DWORD level = 0;
  if (kind == kDDFullScreen)
    level = DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE;
  else if (kind == kDDWindowed)
    level = DDSCL_NORMAL;
  else
    return Fail(-2360, 2);
  // The same open flag that limits the flipping chain to one back buffer also asks DirectDraw for
  // the FPU setup.
  if (m_openFlags & kDDOpenOneBackBuffer) level |= DDSCL_FPUSETUP;
  // The former state is needed below, because only leaving full screen reopens the window; with no
  // mode set yet, width and height are 0 and it is left alone.
  const int wasFullScreen = m_fullScreen;
  m_fullScreen = kind == kDDFullScreen;
  HRESULT hr = m_directDraw4->SetCooperativeLevel(window, level);
  if (hr != DD_OK) return Fail(-2040, hr);
  // Our window has no styles: leaving full screen shows it windowed again at the mode's size.
  if (wasFullScreen && !m_fullScreen && !m_closing && m_width > 0 && m_height > 0)
    window->Open(window->WindowTitle().c_str(), m_width, m_height, false);
  RestoreSurfaces();
  return 1;
}

// Changes only the kind of display and sets the stored size, depth and refresh rate again. It
// answers 1 once both steps have run, whatever they returned.
int DirectDrawManager::SwitchMode(int kind) {
  if (!RequireOpen()) return 0;
  // Already being in the wanted kind gives 0 without an error.
  if (m_fullScreen == (kind == kDDFullScreen)) return 0;
  // The mode values do not change here, so without this flag SetDisplayMode would return early and
  // leave no surfaces. It also makes HandleMessage ignore size and display changes caused by the
  // switch.
  m_modeSwitch = 1;
  ReleaseSurfaces();
  SetCooperative(m_window, kind);
  SetDisplayMode(m_width, m_height, m_bitsPerPixel, m_refreshRate);
  m_modeSwitch = 0;
  return 1;
}

int DirectDrawManager::SetFullScreen() { return SwitchMode(kDDFullScreen); }

int DirectDrawManager::SetWindowed() { return SwitchMode(kDDWindowed); }

int DirectDrawManager::ToggleFullScreen() {
  if (!RequireOpen()) return 0;
  if (m_fullScreen)
    SetWindowed();
  else
    SetFullScreen();
  return 1;
}

// The order matters: old surfaces go first, then the mode or depth is settled and stored, and only
// then are new surfaces created, because CreateSurfaces takes their size from m_width and
// m_height.
int DirectDrawManager::SetDisplayMode(int width, int height, int bitsPerPixel, int refreshRate) {
  if (!RequireOpen()) return 0;
  if (!m_directDraw4) return Fail(-2360, 0);
  // Holds m_settingMode at 1 until the function ends, by whichever return, so a WM_DISPLAYCHANGE
  // raised by the change itself is not answered with another one.
  struct Setting {
    int& flag;
    explicit Setting(int& f) : flag(f) { flag = 1; }
    ~Setting() { flag = 0; }
  } setting(m_settingMode);
  // Compared with the stored values, not with the last request. On a 32-bit desktop a windowed 640
  // by 480 at 16 is stored with 32, so the same request again differs and rebuilds the surfaces.
  if (!m_modeSwitch && width == m_width && height == m_height && bitsPerPixel == m_bitsPerPixel &&
      refreshRate == m_refreshRate)
    return 1;
  ReleaseSurfaces();
  if (m_fullScreen) {
    HRESULT hr = m_directDraw4->SetDisplayMode(
        static_cast<DWORD>(width), static_cast<DWORD>(height), static_cast<DWORD>(bitsPerPixel),
        static_cast<DWORD>(refreshRate), DDSDM_STANDARDVGAMODE);
    if (hr != DD_OK) return Fail(-2500, hr);
    // Has to be worked out before the new depth overwrites the old one.
    m_bitDepthChanged = bitsPerPixel != m_bitsPerPixel;
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    m_refreshRate = refreshRate;
    m_window->Open(m_window->WindowTitle().c_str(), width, height, true);
    CreateSurfaces();
    RestoreSurfaces();
    return 1;
  }
  // Windowed: the desktop's depth, and a size that fits on it.
  int desktopWidth = 0, desktopHeight = 0;
  m_window->DesktopSize(desktopWidth, desktopHeight);
  const int desktopBits = m_window->DesktopBitsPerPixel();
  bitsPerPixel = desktopBits;
  // It is enough that one side exceeds the desktop. A request of 1280 by 1024 on a desktop of 1024
  // by 768 goes to FindBestMode, which replaces both sides.
  if (desktopWidth < width || desktopHeight < height) {
    if (!FindBestMode(desktopWidth, desktopHeight, desktopBits, &width, &height, &bitsPerPixel))
      return Fail(-2500, 1);
  }
  m_bitDepthChanged = bitsPerPixel != m_bitsPerPixel;
  m_width = width;
  m_height = height;
  m_bitsPerPixel = bitsPerPixel;
  CreateSurfaces();
  RestoreSurfaces();
  // Comes last, when the stored size and the surfaces already agree. A size event that arrives
  // through the hook can then rebuild them through ResizeWindowed.
  SizeWindow(m_window, width, height);
  return 1;
}

int DirectDrawManager::SetDisplayModeRecord(const DDMODE* mode) {
  if (!mode || mode->size != kDDModeSize) return Fail(-2360, 1);
  return SetDisplayMode(mode->width, mode->height, mode->bitsPerPixel, mode->refreshRate);
}

int DirectDrawManager::SetDisplaySize(int width, int height) {
  return SetDisplayMode(width, height, m_bitsPerPixel, m_refreshRate);
}

// Follows a size the window already has: only the surfaces are rebuilt, and the window and the
// display mode are left alone.
int DirectDrawManager::ResizeWindowed(int width, int height) {
  if (!RequireOpen()) return 0;
  // An empty client area is passed over without an error, and the present surfaces stay.
  if (!width || !height) return 0;
  ReleaseSurfaces();
  m_width = width;
  m_height = height;
  CreateSurfaces();
  RestoreSurfaces();
  return 1;
}

// Looks for a mode of the given depth strictly smaller than the limits on both sides. With limits
// of 1024 by 768 and modes 640 by 480, 800 by 600 and 1024 by 768, it ends at 800 by 600. The
// outputs start at 0 and stay there when nothing matches, still with the answer 1.
int DirectDrawManager::FindBestMode(int maxWidth, int maxHeight, int bitsPerPixel, int* width,
                                    int* height, int* bits) {
  if (!RequireOpen()) return 0;
  if (!width) return Fail(-2360, 4);
  if (!height) return Fail(-2360, 5);
  if (!bits) return Fail(-2360, 6);
  *width = *height = *bits = 0;
  DDDEVICE* device = GetDevice(m_currentDevice);
  if (!device) return 1;
  for (const DDMODE& mode : device->modes) {
    if (mode.bitsPerPixel != bitsPerPixel) continue;
    // A candidate must beat the best so far in width and in height. After 800 by 600, a mode of
    // 960 by 600 is skipped, so the result can depend on the list's order.
    if (*width < mode.width && mode.width < maxWidth && *height < mode.height &&
        mode.height < maxHeight) {
      *width = mode.width;
      *height = mode.height;
      *bits = mode.bitsPerPixel;
    }
  }
  return 1;
}

int DirectDrawManager::SizeWindow(HWND window, int width, int height) {
  if (!RequireOpen()) return 0;
  if (!window) return Fail(-2360, 1);
  // The host keeps a windowed client area inside the work area.
  host::ClientRect c = window->GetClientRect();
  // The window is opened again only if something differs, which spares a matching one the
  // reopening.
  if (window->IsFullScreen() || c.right - c.left != width || c.bottom - c.top != height)
    window->Open(window->WindowTitle().c_str(), width, height, false);
  return 1;
}

// Overwrites m_primary and m_backBuffer, so ReleaseSurfaces must have run before. Full screen
// first tries a flipping chain; a window, or a failed chain, gets a separate back buffer and
// m_blitMode set to 1.
int DirectDrawManager::CreateSurfaces() {
  if (!RequireOpen()) return 0;
  if (!m_directDraw4) return Fail(-2360, 0);
  // Both open flags are needed before the surfaces are marked for a 3D device.
  const bool with3D = (m_openFlags & kDDOpenOneBackBuffer) && (m_openFlags & kDDOpen3DDevice);
  HRESULT hr = DD_OK;
  bool flipping = false;
  m_blitMode = 0;
  if (m_fullScreen) {
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps =
        DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | (with3D ? DDSCAPS_3DDEVICE : 0);
    desc.dwBackBufferCount = (m_openFlags & kDDOpenOneBackBuffer) ? 1 : 2;
    hr = m_directDraw4->CreateSurface(&desc, &m_primary, nullptr);
    // If the chain was refused, it is tried once more with a single back buffer before the plain
    // pair is used.
    if (hr != DD_OK) {
      desc.dwBackBufferCount = 1;
      hr = m_directDraw4->CreateSurface(&desc, &m_primary, nullptr);
    }
    flipping = hr == DD_OK;
  }
  if (!flipping) {
    // Windowed, or no flipping chain: a plain primary and an offscreen back buffer blitted to it.
    DDSURFACEDESC2 plain;
    plain.dwFlags = DDSD_CAPS;
    plain.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    hr = m_directDraw4->CreateSurface(&plain, &m_primary, nullptr);
    if (hr != DD_OK) return Fail(-2510, hr);
    m_blitMode = 1;
  }
  if (m_blitMode) {
    DDSURFACEDESC2 back;
    back.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    back.dwWidth = static_cast<DWORD>(m_width);
    back.dwHeight = static_cast<DWORD>(m_height);
    back.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | (with3D ? DDSCAPS_3DDEVICE : 0);
    hr = m_directDraw4->CreateSurface(&back, &m_backBuffer, nullptr);
    if (hr != DD_OK) return Fail(-2510, hr);
  } else {
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    hr = m_primary->GetAttachedSurface(&caps, &m_backBuffer);
    if (hr != DD_OK) return Fail(-2520, hr);
    // GetAttachedSurface added a reference. It is given back at once, so in this mode m_backBuffer
    // is a borrowed pointer and ReleaseSurfaces must not release it.
    m_backBuffer->Release();  // it goes with the primary
  }
  SetupClippers(m_window);
  // The new back buffer is cleared and shown at once, so the first picture is not whatever the
  // memory held.
  Clear(m_backBuffer);
  Flip();
  // Called last, when surfaces and clippers are in place and the callback can already draw with
  // them.
  if (m_createCallback) m_createCallback(this);
  return 1;
}

// Gives the back buffer a fixed clip rectangle of the mode's size and, in a window only, ties the
// primary to the window.
int DirectDrawManager::SetupClippers(HWND window) {
  if (!RequireOpen()) return 0;
  if (!window || !m_backBuffer || !m_primary) return Fail(-2360, 0);
  ReleaseClippers();
  HRESULT hr = m_directDraw4->CreateClipper(0, &m_backClipper, nullptr);
  if (hr != DD_OK) return Fail(-2580, hr);
  m_clipList = RGNDATA();
  // The region holds a single rectangle, equal to its bounds: for 640 by 480 it is 0, 0, 640, 480.
  m_clipList.rdh.nCount = 1;
  m_clipList.rdh.rcBound = RECT{0, 0, m_width, m_height};
  m_clipList.rect = m_clipList.rdh.rcBound;
  hr = m_backClipper->SetClipList(&m_clipList, 0);
  if (hr != DD_OK) return Fail(-2610, hr);
  hr = m_backBuffer->SetClipper(m_backClipper);
  if (hr != DD_OK) return Fail(-2600, hr);
  // In full screen the primary stays without a clipper. Flip relies on this when it has no chain,
  // because DirectDraw's BltFast does not work on a target with a clipper attached.
  if (m_fullScreen) return 1;
  hr = m_directDraw4->CreateClipper(0, &m_primaryClipper, nullptr);
  if (hr != DD_OK) return Fail(-2580, hr);
  // A clipper bound to a window follows its visible part, so blits to the primary do not paint
  // over windows lying on top.
  m_primaryClipper->SetHWnd(0, window);
  hr = m_primary->SetClipper(m_primaryClipper);
  if (hr != DD_OK) return Fail(-2600, hr);
  return 1;
}

int DirectDrawManager::ReleaseClippers() {
  if (!RequireOpen()) return 0;
  if (!m_backBuffer || !m_primary) return Fail(-2360, 0);
  if (m_backClipper) {
    // Detached from the surface first, which makes the surface drop its own reference; the Release
    // below then gives back ours.
    m_backBuffer->SetClipper(nullptr);
    m_backClipper->Release();
    m_backClipper = nullptr;
  }
  if (m_primaryClipper) {
    m_primary->SetClipper(nullptr);
    m_primaryClipper->Release();
    m_primaryClipper = nullptr;
  }
  return 1;
}

// The clippers go first, since detaching them needs both surfaces. The pointers end as null, so a
// second call in a row releases nothing.
int DirectDrawManager::ReleaseSurfaces() {
  if (m_primary && m_backBuffer) ReleaseClippers();
  // Only the separate back buffer of blit mode is ours to release; one from a flipping chain goes
  // with the primary.
  if (m_blitMode && m_backBuffer) m_backBuffer->Release();
  if (m_primary) m_primary->Release();
  m_primary = m_backBuffer = nullptr;
  return 1;
}

// Presents in one of three ways: a page flip with a chain, a BltFast in full screen without one,
// and a clipped Blt in a window. A failed presentation returns before the frame is counted.
int DirectDrawManager::Flip() {
  if (!m_primary || !m_directDraw4 || !m_backBuffer || m_devices.empty()) return Fail(-2360, 0);
  HRESULT hr = DD_OK;
  if (!m_blitMode) {
    const DWORD flags = m_verticalBlank ? DDFLIP_NOVSYNC : DDFLIP_WAIT;
    for (int attempt = 0;; ++attempt) {
      hr = m_primary->Flip(nullptr, flags);
      // Only a busy surface is tried again. The first attempt has number 0, so there are at most
      // kBusyRetries + 1 flips before the error is reported.
      if (hr != DDERR_SURFACEBUSY || attempt >= kBusyRetries) break;
      std::this_thread::yield();
    }
    if (hr != DD_OK) return Fail(-2550, hr);
  } else if (m_fullScreen) {
    RECT source{0, 0, m_width, m_height};
    hr = m_primary->BltFast(0, 0, m_backBuffer, &source, DDBLTFAST_WAIT);
    if (hr != DD_OK) return Fail(-2560, hr);
  } else {
    host::ClientRect c = m_window ? m_window->GetClientRect() : host::ClientRect();
    int x = c.left, y = c.top;
    DDDEVICE* device = GetDevice(m_currentDevice);
    // The client position is turned into one relative to the device's monitor. With the monitor's
    // left edge at 1024, a client area at 1124 gives x = 100.
    if (device && device->monitor && device->monitorInfo) {
      x -= device->monitorInfo->rcMonitor.left;
      y -= device->monitorInfo->rcMonitor.top;
    }
    // Target and source have the same size, so nothing is stretched. A 640 by 480 picture at 100,
    // 50 covers 100, 50 to 740, 530.
    RECT target{x, y, x + m_width, y + m_height};
    RECT source{0, 0, m_width, m_height};
    if (m_verticalBlank) WaitVerticalBlank();
    hr = m_primary->Blt(&target, m_backBuffer, &source, DDBLT_WAIT, nullptr);
    if (hr != DD_OK) return Fail(-2560, hr);
  }
  ++m_frameCount;
  const uint32_t now = host::TimeGetTime();
  // The count is stored as it is, not scaled to an exact second. With a flip every 300 ms the test
  // first passes at 1200 ms, and the stored value is 4.
  if (now - m_frameTime > 1000) {
    m_framesPerSecond = m_frameCount;
    m_frameCount = 0;
    m_frameTime = now;
  }
  return 1;
}

// The outcome of the wait is not checked, so a failed wait only means that the blit follows at
// once.
int DirectDrawManager::WaitVerticalBlank() {
  if (!m_directDraw4) return Fail(-2360, 0);
  m_directDraw4->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
  return 1;
}

int DirectDrawManager::GetAvailableMemory(DWORD caps, DWORD* total, DWORD* free) {
  if (!m_directDraw4) return Fail(-2360, 0);
  DDSCAPS2 c;
  c.dwCaps = caps;
  HRESULT hr = m_directDraw4->GetAvailableVidMem(&c, total, free);
  if (hr != DD_OK) return Fail(-2670, hr);
  return 1;
}

void DirectDrawManager::SetRestoreCallback(DDRestoreFn callback) {
  // Null brings back the default callback, so the member keeps pointing to a function.
  m_restoreCallback = callback ? callback : &DefaultRestoreCallback;
}

void DirectDrawManager::SetBlitEffects(DWORD flags, const DDBLTFX* effects) {
  m_effectFlags = flags;
  if (effects) m_effects = *effects;
}

// ---- Window hook ----

int DirectDrawManager::HookWindow(HWND window) {
  if (!window) return Fail(-2360, 1);
  // A second call must not go on: it would save our own hook as the previous one, and WindowHook
  // would then call itself.
  if (m_hookedWindow) return 1;
  // The former hook and its user pointer are kept for passing events on and for putting them back
  // later.
  window->GetEventHook(m_savedHook, m_savedHookUser);
  window->SetEventHook(&WindowHook, this);
  m_hookedWindow = window;
  return 1;
}

int DirectDrawManager::UnhookWindow(HWND window) {
  if (!window) return Fail(-2360, 1);
  // A window we did not hook counts as done, without an error.
  if (window != m_hookedWindow) return 1;
  // A hook installed over ours since stays in place.
  host::WindowEventFn current = nullptr;
  void* user = nullptr;
  window->GetEventHook(current, user);
  // Both the function and the user pointer are compared, since another manager may have installed
  // the same function for itself.
  if (current == &WindowHook && user == this) window->SetEventHook(m_savedHook, m_savedHookUser);
  m_savedHook = nullptr;
  m_savedHookUser = nullptr;
  m_hookedWindow = nullptr;
  return 1;
}

// Translates host events into the window messages HandleMessage knows. The two outputs are needed
// for the call but not used here.
bool DirectDrawManager::WindowHook(const host::WindowEvent& event, void* user) {
  auto* manager = static_cast<DirectDrawManager*>(user);
  HWND window = manager->m_hookedWindow;
  int handled = 0, second = 0;
  WINDOWPOS position;
  switch (event.kind) {
    case host::WindowEventKind::Activate:
    case host::WindowEventKind::Deactivate:
      manager->HandleMessage(window, WM_ACTIVATEAPP,
                             event.kind == host::WindowEventKind::Activate ? 1 : 0, nullptr,
                             &handled, &second);
      break;
    case host::WindowEventKind::Quit:
      manager->HandleMessage(window, WM_CLOSE, 0, nullptr, &handled, &second);
      break;
    case host::WindowEventKind::Expose:
      manager->HandleMessage(window, WM_PAINT, 0, nullptr, &handled, &second);
      break;
    case host::WindowEventKind::Size:
      position.hwnd = window;
      position.cx = event.width;
      position.cy = event.height;
      // A minimized window is left out, so the surfaces are not rebuilt to its size.
      if (!event.minimized)
        manager->HandleMessage(window, WM_WINDOWPOSCHANGED, 0, &position, &handled, &second);
      break;
    case host::WindowEventKind::DisplayChange:
      manager->HandleMessage(window, WM_DISPLAYCHANGE, 0, nullptr, &handled, &second);
      break;
  }
  // The event always goes on to the hook that was there before.
  if (manager->m_savedHook) return manager->m_savedHook(event, manager->m_savedHookUser);
  // With no earlier hook to ask, the answer is true.
  return true;
}

// The answer and *handled are separate results: *handled starts at 1 even for unknown messages,
// and only a handled resize sets it to 0. *second is written in that one case only.
int DirectDrawManager::HandleMessage(HWND window, unsigned message, uintptr_t wParam,
                                     const void* lParam, int* handled, int* second) {
  if (!handled) return Fail(-2360, 5);
  if (!second) return Fail(-2360, 6);
  *handled = 1;
  switch (message) {
    case WM_PAINT:
      // In a window the last back buffer is shown again, which repairs the exposed area without
      // drawing anew. In full screen the answer is 0.
      if (m_open && !m_fullScreen) {
        Flip();
        return 1;
      }
      return 0;
    case WM_CLOSE:
      // The surfaces are dropped and the window forgotten, but m_open stays 1, so Close is still
      // needed for the rest.
      if (window && window == m_window) {
        ReleaseSurfaces();
        m_window = nullptr;
      }
      return 1;
    case WM_ACTIVATEAPP:
      m_active = wParam != 0;
      // DirectDraw surfaces can be lost while another program is active, so they are restored on
      // coming back.
      if (m_active) RestoreSurfaces();
      return 1;
    case WM_WINDOWPOSCHANGED: {
      const auto* position = static_cast<const WINDOWPOS*>(lParam);
      // Skipped in full screen, where the mode fixes the size, and during a switch, which builds
      // the surfaces itself. The size is read from the client area, not from the WINDOWPOS.
      if (m_open && position && position->hwnd == m_window && !m_fullScreen && !m_modeSwitch) {
        host::ClientRect c = m_window->GetClientRect();
        ResizeWindowed(c.right - c.left, c.bottom - c.top);
        *handled = 0;
        *second = 0;
      }
      return 1;
    }
    case WM_DISPLAYCHANGE:
      // Changes made by the manager itself end here, as does any change once the window is gone.
      if (m_settingMode || !m_window || m_modeSwitch) return m_fullScreen ? 0 : 1;
      for (auto& device : m_devices)
        if (device->monitor) GetMonitorInfo(device.get());
      if (m_fullScreen) return 0;
      // Makes SetDisplayMode go through although the stored values are passed back to it, so the
      // surfaces are rebuilt for the desktop's new depth.
      m_modeSwitch = 1;
      SetDisplayMode(m_width, m_height, m_bitsPerPixel, m_refreshRate);
      m_modeSwitch = 0;
      return 1;
    default:
      return 0;
  }
}

// ---- Versions ----

int DirectDrawManager::GetDDrawVersion(std::string* text, std::unique_ptr<DDVERSION>* version) {
  std::string fileVersion;
  if (!DirectXFileVersion("ddraw.dll", fileVersion)) return Fail(-2430, 0);
  // The text is stored before parsing, so it is there even if the version turns out to be
  // malformed.
  if (text) *text = fileVersion;
  return ParseVersion(fileVersion.c_str(), version);
}

// Splits at the dots and fills major, minor, sub and build in that order; "4.06.2" gives 4, 6, 2
// and leaves build as DDVERSION starts it. The old record is replaced even if parsing fails later.
int DirectDrawManager::ParseVersion(const char* text, std::unique_ptr<DDVERSION>* version) {
  if (!text) return Fail(-2360, 1);
  if (!version) return Fail(-2360, 2);
  *version = std::make_unique<DDVERSION>();
  int* fields[] = {&(*version)->major, &(*version)->minor, &(*version)->sub, &(*version)->build};
  int pieces = 0;
  const std::string copy = text;
  size_t start = 0;
  // The bound includes the end of the text, so a trailing dot yields one last empty piece and then
  // stops.
  while (start <= copy.size()) {
    size_t dot = copy.find('.', start);
    std::string piece =
        copy.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // Empty pieces are neither stored nor counted, so "4..6" reads as major 4, minor 6.
    if (!piece.empty()) {
      // Pieces after the fourth are counted but not stored, which keeps the index inside the
      // array. atoi gives 0 for a piece that does not start with a number.
      if (pieces < 4) *fields[pieces] = std::atoi(piece.c_str());
      ++pieces;
    }
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // At least major and minor are required. A lone "4" fails with -2440 and the count 1 as its
  // detail.
  if (pieces < 2) return Fail(-2440, pieces);
  return 1;
}

}  // namespace Vorngen
