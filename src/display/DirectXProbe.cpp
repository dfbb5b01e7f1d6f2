// DirectX presence probe and display capability report.
#include "display/DirectXProbe.h"

#include <cstdio>

#include "display/DirectX.h"
#include "host/CodePage.h"
#include "platform/DebugLog.h"

namespace Vorngen {

// Sets the DirectX level at program start and logs what a display driver offers: the pixel formats
// of its modes at the game size, or the Z-buffer formats of one Direct3D device. Both reports look
// the driver up by name and select it through CDirectDraw::Driver, which releases the DirectX
// objects in use, and the selection stays afterwards. The game size comes from an installed reader
// and is 0 by 0 without one.
uint32_t DirectXVersion = 0;
int32_t DirectXPlatform = 0;

namespace {

GameSizeReader g_gameSize = nullptr;

struct ProbeAtStart {
  ProbeAtStart() { DirectXVersionProbe(DirectXVersion, DirectXPlatform); }
} s_probe;

DirectDrawDriverInfo* FindDriver(const std::string& name) {
  for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

}  // namespace

const char* const DirectXDllNames[kDirectXDllCount] = {
    "DDRAW.DLL",    "DDRAW16.DLL",  "DDRAWEX.DLL", "D3DIM.DLL",    "D3DIM700.DLL", "D3DREF.DLL",
    "D3DRAMP.DLL",  "D3DRM.DLL",    "D3DXOF.DLL",  "D3DPMESH.DLL", "DPLAYX.DLL",   "DPMODEMX.DLL",
    "DPWSOCKX.DLL", "DMIME.DLL",    "DSOUND.DLL",  "DSOUND3D.DLL", "DINPUT.DLL",   "DMUSIC.DLL",
    "DMUSIC16.DLL", "DMUSIC32.DLL", "DMBAND.DLL",  "DMCOMPOS.DLL", "DMSYNTH.DLL",  "DMLOADER.DLL",
    "DMSTYLE.DLL",  "GCDEF.DLL",    "PID.DLL",     "DX7VB.DLL"};

// Drops the folder, then compares without case: "C:\WINDOWS\ddraw.dll" matches DDRAW.DLL and gives
// "4.07.00.0700". When nothing matches, version keeps what it held.
bool DirectXFileVersion(const std::string& file, std::string& version) {
  const size_t slash = file.find_last_of("\\/");
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  for (const char* known : DirectXDllNames) {
    if (!host::EqualsNoCase(name, known)) continue;
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d.00.%04d", kDirectXDllMajor, kDirectXDllMinor,
                  kDirectXDllBuild);
    version = text;
    return true;
  }
  return false;
}

void DirectXVersionProbe(uint32_t& version, int32_t& platform) {
  version = 0x700;
  platform = 2;
}

// Hands back the former reader, so a caller can put it back later.
GameSizeReader SetGameSizeReader(GameSizeReader reader) {
  GameSizeReader old = g_gameSize;
  g_gameSize = reader;
  return old;
}

// Returns true once the driver is selected, even if no mode of the game size was found.
bool LogDisplayModes(const std::string& driverName) {
  if (DirectXVersion < 0x700) return false;
  int width = 0, height = 0;
  if (g_gameSize) g_gameSize(width, height);
  char text[256];
  std::snprintf(text, sizeof text, "Resolution : %d %d", width, height);
  DirectDrawDriverInfo* driver = FindDriver(driverName);
  if (!driver) return false;
  CDirectDraw::Driver(*driver);
  for (const DisplayModeInfo& mode : DisplayModes()) {
    if (static_cast<int>(mode.width) != width || static_cast<int>(mode.height) != height) continue;
    const char* line = nullptr;
    switch (mode.format.GetId()) {
      case kFormatR5G5B5:
        line = "Pixel format rgb555";
        break;
      case kFormatB5G5R5:
        line = "Pixel format bgr555";
        break;
      case kFormatR5G6B5:
        line = "Pixel format rgb565";
        break;
      case kFormatB5G6R5:
        line = "Pixel format bgr565";
        break;
      default:
        break;
    }
    // A mode in another format logs nothing, not even its size. Modes are listed per refresh rate,
    // so the same pair of lines can come more than once.
    if (!line) continue;
    LogMessage("%s", text);
    LogMessage("%s", line);
  }
  return true;
}

bool LogZBufferFormats(const std::string& driverName, const std::string& deviceName) {
  if (DirectXVersion < 0x700) return false;
  DirectDrawDriverInfo* driver = FindDriver(driverName);
  if (!driver) return false;
  CDirectDraw::Driver(*driver);
  Direct3DDeviceInfo* device = nullptr;
  // The search has to follow the driver's selection, which is what fills the device list.
  for (Direct3DDeviceInfo& d : Direct3DDevices())
    if (d.name == deviceName) {
      device = &d;
      break;
    }
  // The requested driver is already selected at this point and remains so.
  if (!device) return false;
  LogMessage("%s", device->description.c_str());
  LogMessage("%s", device->name.c_str());
  // Selecting the device fills the Z-buffer list read below.
  CDirect3D::SelectDevice(*device);
  LogMessage("Formats disponibles pour le ZBuffer : ");
  for (const CPixelFormat& format : ZBufferFormats())
    DebugStream << format.GetDescription() << std::endl << std::flush;
  return true;
}

}  // namespace Vorngen
