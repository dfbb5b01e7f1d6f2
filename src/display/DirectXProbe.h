// DirectX presence probe and the display capability report that selects the display driver
// and the Direct3D device.
#pragma once

#include <cstdint>
#include <string>

namespace Vorngen {

// The highest DirectX level found (0x700 at most) and the platform (1: 9x family, 2: NT
// family), set by the probe before the program's main runs.
extern uint32_t DirectXVersion;
extern int32_t DirectXPlatform;

// Our DirectX is always complete: level 0x700 on the NT family.
void DirectXVersionProbe(uint32_t& version, int32_t& platform);

// Our DirectX system files, in the order of the DirectX information library's identifiers
// (100 to 127), and the version every one of them answers: DirectX 7's.
constexpr int kDirectXDllCount = 28;
extern const char* const DirectXDllNames[kDirectXDllCount];
constexpr int kDirectXDllMajor = 4;
constexpr int kDirectXDllMinor = 7;
constexpr int kDirectXDllBuild = 700;
// The FileVersion text of one of those files (any letter case, any folder); false for others.
bool DirectXFileVersion(const std::string& file, std::string& version);

// The game size written in the report; the engine core installs the reader.
using GameSizeReader = void (*)(int& width, int& height);
GameSizeReader SetGameSizeReader(GameSizeReader reader);

// Selects the DirectDraw driver of that exact name and logs the pixel formats of its modes of
// the game size; false below DirectX 7 or when no driver has the name.
bool LogDisplayModes(const std::string& driverName);
// Selects the driver and the Direct3D device of those exact names and logs the device and its
// Z-buffer formats; false below DirectX 7 or when either is missing.
bool LogZBufferFormats(const std::string& driverName, const std::string& deviceName);

}  // namespace Vorngen
