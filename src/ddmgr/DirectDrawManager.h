// The in-house DirectDraw library: one manager that lists the display devices, opens one for a
// window (full screen or windowed), sets modes, builds and presents the display surfaces,
// follows the window's events, restores surfaces and keeps its own surface records. Every
// operation answers 1 (or a pointer) on success and 0 (or null) after recording an error code.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/D3D.h"
#include "display/DDraw.h"
#include "host/TextDevice.h"
#include "image/BmpReader.h"

namespace Vorngen {

constexpr int kDDManagerVersion = 102026;
// This text and kDDManagerVersion are separate literals, so changing one does not change the
// other.
constexpr const char* kDDManagerBanner = "Vorn DirectDraw Library Version 1.02.2 DX6";

// Sizes the records carry as tags.
constexpr DWORD kDDDeviceSize = 48;
// Twenty is five 4-byte fields. The tags are written out rather than taken from sizeof, and
// records holding strings, vectors or pointers need not measure what their tag says, so never use
// a tag as a byte count for copying or clearing.
constexpr DWORD kDDModeSize = 20;
constexpr DWORD kDD3DDeviceSize = 520;
constexpr DWORD kDDSurfaceSize = 40;
constexpr DWORD kDDPixelFormatSize = 56;
constexpr DWORD kDDFontSize = 60;

// Open kinds and flags.
constexpr int kDDFullScreen = 1;
constexpr int kDDWindowed = 2;
constexpr DWORD kDDOpenOneBackBuffer = 0x1;  // and DDSCL_FPUSETUP
constexpr DWORD kDDOpen3DDevice = 0x2;       // with bit 0: display surfaces get DDSCAPS_3DDEVICE

// Window messages the manager reacts to, and the window position record of the fourth.
constexpr unsigned WM_PAINT = 15;
// Names and values are those of Win32. Its headers define the same names as macros, so including
// them before this header would turn these declarations into syntax errors.
constexpr unsigned WM_CLOSE = 16;
constexpr unsigned WM_ACTIVATEAPP = 28;
constexpr unsigned WM_WINDOWPOSCHANGED = 71;
constexpr unsigned WM_DISPLAYCHANGE = 126;
// Holds three fields of the Win32 record of this name, at different offsets. A pointer to the
// system's own record cannot be read through this type; the values have to be copied across.
struct WINDOWPOS {
  HWND hwnd = nullptr;
  int cx = 0;
  int cy = 0;
};

// Restore reasons given to the restore callback.
constexpr DWORD kDDReloadBitmap = 1;
// The reasons are separate bits, so one DWORD can carry several: 2 | 4 = 6 means recreate the
// surface and define its key again. Test them with &, not ==.
constexpr DWORD kDDRecreateSurface = 2;
constexpr DWORD kDDRedefineKey = 4;
constexpr DWORD kDDRedefineKeyIfAny = 8;

using HMONITOR = void*;
using HFONT = host::CTextFont*;
using HBITMAP = const CBmpImage*;
using COLORREF = uint32_t;  // red in the low byte

// The size field must be set before Win32 fills such a record. Its 40 bytes are two 4-byte DWORDs
// and two RECTs of 16 bytes each: 4 + 16 + 16 + 4.
struct MONITORINFO {
  DWORD cbSize = 40;
  RECT rcMonitor;
  RECT rcWork;
  DWORD dwFlags = 0;
};

struct DDMODE {
  DWORD size = kDDModeSize;
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  // DirectDraw takes a refresh rate of 0 as a request for the driver's default.
  int refreshRate = 0;
};

// Owns its GUID and texts, because the pointers an enumeration callback receives need not outlive
// the call. The unique_ptr makes the record movable but not copyable.
struct DD3DDEVICE {
  DWORD size = kDD3DDeviceSize;
  std::unique_ptr<GUID> guid;
  std::string description;
  std::string name;
  D3DDEVICEDESC hardware;
  D3DDEVICEDESC software;
};

// Movable but not copyable, like the 3D records it holds. Each unique_ptr block may be null, so
// test it before reading. A pointer to an element of modes or devices3D becomes invalid when that
// vector grows or is cleared.
struct DDDEVICE {
  DWORD size = kDDDeviceSize;
  std::unique_ptr<GUID> guid;  // null: the primary display driver
  std::string description;
  std::string driverName;
  HMONITOR monitor = nullptr;
  std::unique_ptr<MONITORINFO> monitorInfo;
  std::unique_ptr<DDCAPS> hardwareCaps;
  std::unique_ptr<DDCAPS> emulationCaps;
  std::vector<DDMODE> modes;
  std::vector<DD3DDEVICE> devices3D;
};

struct DDVERSION {
  int major = 0;
  int minor = 0;
  int sub = 0;
  int build = 0;
};

// Declared ahead because the callback types below name both before either is defined.
class DirectDrawManager;
struct CDDSURFACE;

// Rebuilds a record's surface: kind 1 reloads into the record's surface, kind 2 makes and
// returns a new one.
using DDReloadFn = IDirectDrawSurface4* (*)(DirectDrawManager* manager, CDDSURFACE* record,
                                            const char* bitmapName, int kind, DWORD memoryKind);
using DDRestoreFn = void (*)(DirectDrawManager* manager, IDirectDrawSurface4* surface,
                             DWORD reasons);
using DDCreateFn = void (*)(DirectDrawManager* manager);

// Memory kind 0: the best memory available; otherwise DDSCAPS_ bits used as they are.
struct CDDSURFACE {
  DWORD size = kDDSurfaceSize;
  // A bare COM pointer: the record has no destructor that releases it, so the surface needs its
  // own Release before the record goes.
  IDirectDrawSurface4* surface = nullptr;
  std::string bitmapName;  // empty: not loaded from a file
  DDReloadFn reload = nullptr;
  // The key is kept as colour components rather than as a pixel value, since the pixel depends on
  // the format. Full red is 0xF800 in a 565 surface but 0xFF0000 in an 888 one, so after a change
  // of depth the key must be matched again from these components.
  int colorKeySet = 0;
  int keyRed = 0;
  int keyGreen = 0;
  int keyBlue = 0;
  int keyFourth = 0;
  DWORD memoryKind = 0;
};

// Describes each channel by mask, position and width. In a 565 format the red mask 0xF800 starts
// at bit 11 and spans 5 bits, giving values 0 to 31. A format without alpha has an alpha mask of 0
// and no alpha bits, so scaling by (1 << bits) - 1 would divide by zero there.
struct DDPIXELFORMATINFO {
  DWORD size = kDDPixelFormatSize;
  int bitCount = 0;
  DWORD redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
  int redShift = 0, greenShift = 0, blueShift = 0, alphaShift = 0;
  int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
};

// The arguments of a GDI font creation.
struct DDFONT {
  DWORD size = kDDFontSize;
  // GDI reads the sign: a positive height is that of the character cell, a negative one that of
  // the characters themselves, and 0 asks for a default.
  int height = 0;
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  // In GDI terms the defaults are normal weight (400) and the default character set (1).
  int weight = 400;
  DWORD italic = 0;
  DWORD underline = 0;
  DWORD strikeOut = 0;
  DWORD charSet = 1;
  DWORD outPrecision = 0;
  DWORD clipPrecision = 0;
  DWORD quality = 0;
  DWORD pitchAndFamily = 0;
  // Borrowed text: whoever keeps a DDFONT must also keep the string this points to.
  const char* face = nullptr;
};

// Borrows its font and text, which must stay valid while the description is in use. Both colours
// start at 0, which is black, so at least one must be set for the text to show. With red in the
// low byte, pure red is 0x0000FF.
struct DDTEXTDESC {
  const DDFONT* font = nullptr;
  const char* text = nullptr;
  COLORREF background = 0;
  COLORREF textColor = 0;
  int colorKey = 0;
  DWORD memoryKind = 0;
};

// Most surface operations come in two forms: one takes a CDDSURFACE record, the other a bare
// IDirectDrawSurface4. The record also carries what a rebuild needs, namely the file name, reload
// function, key colours and memory kind, while a bare pointer carries none of these.
class DirectDrawManager {
 public:
  DirectDrawManager();
  ~DirectDrawManager();
  // Copying is barred because the manager holds raw COM pointers and a window hook; two copies
  // would both try to give them back.
  DirectDrawManager(const DirectDrawManager&) = delete;
  DirectDrawManager& operator=(const DirectDrawManager&) = delete;

  // Lifecycle and devices.
  void Reset();
  int Init(int headerVersion, bool requireDirectX6);
  void FreeDevices();
  const char* GetBanner();
  int GetDeviceCount() const { return static_cast<int>(m_devices.size()); }
  DDDEVICE* GetDevice(int index);
  int GetDeviceIndex(const DDDEVICE* device) const;
  int GetModeCount(DDDEVICE* device);
  DDMODE* GetMode(DDDEVICE* device, int index);
  int EnumerateDevices();
  int GetMonitorInfo(DDDEVICE* device);
  int GetDeviceCaps(DDDEVICE* device);
  int EnumerateModes();
  int Enumerate3DDevices(DDDEVICE* device);
  int Open(HWND window, DDDEVICE* device, int kind, DWORD flags);
  int Close();

  // Display.
  int SetCooperative(HWND window, int kind);
  int SetFullScreen();
  int SetWindowed();
  int ToggleFullScreen();
  int SetDisplayMode(int width, int height, int bitsPerPixel, int refreshRate);
  int SetDisplayModeRecord(const DDMODE* mode);
  int SetDisplaySize(int width, int height);
  int ResizeWindowed(int width, int height);
  int FindBestMode(int maxWidth, int maxHeight, int bitsPerPixel, int* width, int* height,
                   int* bits);
  int SizeWindow(HWND window, int width, int height);
  int CreateSurfaces();
  int ReleaseSurfaces();
  int SetupClippers(HWND window);
  int ReleaseClippers();
  int Flip();
  int WaitVerticalBlank();
  // What lParam points to depends on the message: for WM_WINDOWPOSCHANGED it is the WINDOWPOS
  // declared above, so a caller must translate its own event into that record first.
  int HandleMessage(HWND window, unsigned message, uintptr_t wParam, const void* lParam,
                    int* handled, int* second);
  int HookWindow(HWND window);
  int UnhookWindow(HWND window);
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetBitsPerPixel() const { return m_bitsPerPixel; }
  int GetRefreshRate() const { return m_refreshRate; }
  int GetFramesPerSecond() const { return m_framesPerSecond; }
  int GetAvailableMemory(DWORD caps, DWORD* total, DWORD* free);

  // Callbacks, effects, trace and errors.
  void SetRestoreCallback(DDRestoreFn callback);
  // One function is held at a time, and a new one replaces the old. There is no user pointer; the
  // callback reaches its state through the manager it is given.
  void SetCreateCallback(DDCreateFn callback) { m_createCallback = callback; }
  void SetBlitEffects(DWORD flags, const DDBLTFX* effects);
  void SetTrace(bool on) { m_trace = on; }
  // The format is argument 2 and the values start at 3 because the hidden this pointer counts as
  // argument 1.
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int SetError(int code, int detail);
  int GetErrorCode() const { return m_errorCode; }
  int GetErrorDetail() const { return m_errorDetail; }
  // Static, so a code and detail saved earlier can still be turned into text after newer errors
  // have replaced the stored pair.
  static std::string GetErrorText(int code, int detail);
  std::string GetLastErrorText() const { return GetErrorText(m_errorCode, m_errorDetail); }
  int GetDDrawVersion(std::string* text, std::unique_ptr<DDVERSION>* version);
  int ParseVersion(const char* text, std::unique_ptr<DDVERSION>* version);
  // Static so that its address fits DDRestoreFn, a plain function pointer with no object attached.
  static void DefaultRestoreCallback(DirectDrawManager* manager, IDirectDrawSurface4* surface,
                                     DWORD reasons);

  // Fields the function layer reads and writes.
  const std::string& GetVersionText() const { return m_versionText; }
  const DDVERSION* GetVersion() const { return m_version.get(); }
  // The getter adds no reference, as with GetPrimary and GetBackBuffer. Callers must not release
  // what they get, and should expect null when nothing is open.
  IDirectDraw4* GetDirectDraw4() const { return m_directDraw4; }
  HWND GetWindow() const { return m_window; }
  int IsFullScreen() const { return m_fullScreen; }
  int IsModeSwitching() const { return m_modeSwitch; }
  IDirectDrawSurface4* GetPrimary() const { return m_primary; }
  IDirectDrawSurface4* GetBackBuffer() const { return m_backBuffer; }
  int IsActive() const { return m_active; }
  int IsOpen() const { return m_open; }
  int GetCurrentDevice() const { return m_currentDevice; }
  int GetVerticalBlankFlag() const { return m_verticalBlank; }
  void SetVerticalBlankFlag(int value) { m_verticalBlank = value; }
  void SetHookWindow(int value) { m_hookWindow = value; }
  int IsBlitMode() const { return m_blitMode; }
  int GetBitDepthChanged() const { return m_bitDepthChanged; }
  HFONT GetFont() const { return m_font.get(); }

  // Surface records.
  CDDSURFACE* CreateSurface(int width, int height, DWORD memoryKind);
  int DestroySurface(CDDSURFACE* record);
  CDDSURFACE* FindSurfaceRecord(const IDirectDrawSurface4* surface) const;
  int GetSurfaceIndex(const IDirectDrawSurface4* surface) const;
  int Blit(int x, int y, CDDSURFACE* record, int scaleX, int scaleY, int useEffects);
  int BlitRect(CDDSURFACE* source, CDDSURFACE* target, RECT* sourceRect, RECT* targetRect,
               int useEffects);
  // The answer is a pixel in the surface's own format, not a success flag: black matches to 0 in
  // an RGB format.
  DWORD ColorMatch(CDDSURFACE* record, int red, int green, int blue, int fourth);
  int SetColorKey(CDDSURFACE* record, DWORD flags, int red, int green, int blue, int fourth);
  int GetColorKey(CDDSURFACE* record, DDCOLORKEY* key);
  int GetSurfaceSize(CDDSURFACE* record, int* width, int* height, int* pitch);
  int StretchCopy(CDDSURFACE* source, CDDSURFACE* target);
  int DrawBitmap(CDDSURFACE* record, HBITMAP bitmap, int x, int y, int width, int height);
  CDDSURFACE* LoadBitmap(CDDSURFACE* record, const char* name, DDReloadFn reload, HBITMAP bitmap,
                         DWORD memoryKind);
  CDDSURFACE* LoadBitmapFile(CDDSURFACE* record, const char* fileName, DWORD memoryKind);
  int HasCaps(CDDSURFACE* record, DWORD caps);
  int SetSurfacePalette(CDDSURFACE* record, IDirectDrawPalette* palette);
  int GetSurfacePalette(CDDSURFACE* record, IDirectDrawPalette** palette);
  // DirectDraw keeps the surface locked while its DC is out, so pair this with ReleaseSurfaceDC
  // before any blit, lock or flip touches the surface.
  int GetSurfaceDC(CDDSURFACE* record, HDC* dc);
  int ReleaseSurfaceDC(CDDSURFACE* record, HDC dc);
  // Pair with Unlock, passing the same rectangle. Step between rows by the returned pitch, not the
  // width: a 640-pixel row at 16 bits fills 1280 bytes, but the pitch may be larger.
  int Lock(CDDSURFACE* record, RECT* rect, DDSURFACEDESC2* desc, DWORD flags);
  int Unlock(CDDSURFACE* record, RECT* rect);
  int GetPixelFormat(CDDSURFACE* record, DDPIXELFORMATINFO* format);

  // Bare surfaces.
  IDirectDrawSurface4* CreateSurfaceRaw(int width, int height, DWORD memoryKind);
  IDirectDrawSurface4* CreateSurfaceDesc(DDSURFACEDESC2* desc);
  int BlitScaled(int x, int y, IDirectDrawSurface4* surface, int scaleX, int scaleY,
                 int useEffects);
  int BlitRectRaw(IDirectDrawSurface4* source, IDirectDrawSurface4* target, RECT* sourceRect,
                  RECT* targetRect, int useEffects);
  int BlitAt(IDirectDrawSurface4* surface, IDirectDrawSurface4* target, int x, int y);
  int Clear(IDirectDrawSurface4* surface);
  DWORD ColorMatchRaw(IDirectDrawSurface4* surface, int red, int green, int blue, int fourth);
  int SetColorKeyRaw(IDirectDrawSurface4* surface, DWORD flags, int red, int green, int blue,
                     int fourth);
  // Takes a key already expressed as pixel values, whereas SetColorKeyRaw takes colour components
  // that must first be matched to the surface's format.
  int SetColorKeyValue(IDirectDrawSurface4* surface, DWORD flags, DDCOLORKEY* key);
  int GetColorKeyRaw(IDirectDrawSurface4* surface, DDCOLORKEY* key);
  int GetSurfaceSizeRaw(IDirectDrawSurface4* surface, int* width, int* height, int* pitch);
  int StretchCopyRaw(IDirectDrawSurface4* source, IDirectDrawSurface4* target);
  int DrawBitmapRaw(IDirectDrawSurface4* surface, HBITMAP bitmap, int x, int y, int width,
                    int height);
  IDirectDrawSurface4* LoadBitmapRaw(IDirectDrawSurface4* surface, HBITMAP bitmap,
                                     DWORD memoryKind);
  IDirectDrawSurface4* LoadBitmapFileRaw(IDirectDrawSurface4* surface, const char* fileName,
                                         DWORD memoryKind);
  int HasCapsRaw(IDirectDrawSurface4* surface, DWORD caps);
  int SetSurfacePaletteRaw(IDirectDrawSurface4* surface, IDirectDrawPalette* palette);
  int GetSurfacePaletteRaw(IDirectDrawSurface4* surface, IDirectDrawPalette** palette);
  int GetSurfaceDCRaw(IDirectDrawSurface4* surface, HDC* dc);
  int ReleaseSurfaceDCRaw(IDirectDrawSurface4* surface, HDC dc);
  int LockRaw(IDirectDrawSurface4* surface, RECT* rect, DDSURFACEDESC2* desc, DWORD flags);
  int UnlockRaw(IDirectDrawSurface4* surface, RECT* rect);
  int GetPixelFormatRaw(IDirectDrawSurface4* surface, DDPIXELFORMATINFO* format);
  // The format must belong to the surface the pixel came from. The value 0xF800 is full red in
  // 565, but in 888 it is green 0xF8 with no red.
  int UnpackColor(DWORD pixel, const DDPIXELFORMATINFO* format, int* red, int* green, int* blue,
                  int* alpha);

  // Palettes, text and textures.
  int CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** palette);
  // The entries array must have room for count elements, and first + count must stay within the
  // palette, which is 256 entries for an 8-bit one.
  int GetPaletteEntries(IDirectDrawPalette* palette, int first, int count, PALETTEENTRY* entries);
  int SetPaletteEntries(IDirectDrawPalette* palette, int first, int count,
                        const PALETTEENTRY* entries);
  int LoadPalette(const char* name, IDirectDrawPalette** palette);
  int FindPaletteIndex(int count, const PALETTEENTRY* entries, int red, int green, int blue);
  int SetFont(const DDFONT* font);
  int GetTextExtent(const char* text, int* width, int* height, const DDFONT* font);
  IDirectDrawSurface4* CreateTextSurface(const DDTEXTDESC* desc);
  int DrawTextRaw(IDirectDrawSurface4* surface, const char* text, int width, int height,
                  COLORREF background, COLORREF textColor);
  // The background comes before the text colour, and both are COLORREF, so the compiler will not
  // notice if they are swapped.
  int DrawText(const DDFONT* font, int x, int y, const char* text, COLORREF background,
               COLORREF textColor, int colorKey, int scaleX, int scaleY, DWORD memoryKind);
  IDirect3DTexture2* CreateTexture(IDirectDrawSurface4* source, const DDSURFACEDESC2* desc,
                                   IDirectDrawSurface4** target);
  IDirect3DTexture2* LoadTexture(const char* fileName, IDirectDrawSurface4** surface,
                                 const DD3DDEVICE* device);
  int RestoreSurfaces();
  // A DirectDraw restore gives a lost surface its memory back but not its picture, so the contents
  // must be drawn or loaded again. A surface made under another display mode cannot be restored
  // this way and has to be recreated.
  int RestoreSurface(IDirectDrawSurface4* surface);

  // At most this many answers "busy" are waited through before a flip or lock fails.
  static constexpr int kBusyRetries = 1000;

 private:
  // Static because the host takes a plain function pointer; the user argument is the way back to
  // the manager.
  static bool WindowHook(const host::WindowEvent& event, void* user);
  // DirectDraw passes a null GUID for the primary driver. The GUID and strings must be copied
  // here, as they are not guaranteed to last beyond the call.
  static int EnumDeviceCallback(GUID* guid, const char* description, const char* name,
                                void* context, void* monitor);
  // Records the error and yields the failure answer in one step, so a method can end with "return
  // Fail(code, detail);".
  int Fail(int code, int detail) {
    SetError(code, detail);
    return 0;
  }
  // The counterpart of Fail for methods that answer a pointer. nullptr_t converts to any pointer
  // type, so one helper serves records, surfaces and textures alike.
  std::nullptr_t FailNull(int code, int detail) {
    SetError(code, detail);
    return nullptr;
  }
  int RequireOpen();
  int SwitchMode(int kind);  // SetFullScreen and SetWindowed
  int RebuildSurface(CDDSURFACE* record, bool useRecordKind);
  void ReleaseDirectDraw();

  const char* m_banner = nullptr;
  std::string m_versionText;
  std::unique_ptr<DDVERSION> m_version;
  int m_frameCount = 0;
  uint32_t m_frameTime = 0;
  int m_framesPerSecond = 0;
  // These flags tell a DirectDraw blit which members of m_effects to read, so the two must be
  // changed together.
  DWORD m_effectFlags = 0;
  DDBLTFX m_effects;
  int m_active = 0;
  int m_open = 0;
  bool m_trace = false;
  int m_errorCode = 0;
  int m_errorDetail = 0;
  DWORD m_openFlags = 0;
  int m_hookWindow = 1;
  DDRestoreFn m_restoreCallback = nullptr;
  DDCreateFn m_createCallback = nullptr;
  int m_bitDepthChanged = 1;
  int m_width = 0;
  int m_height = 0;
  int m_bitsPerPixel = 0;
  int m_refreshRate = 0;
  int m_fullScreen = 0;
  int m_blitMode = 0;
  int m_verticalBlank = 1;
  int m_modeSwitch = 0;
  int m_settingMode = 0;
  RGNDATA m_clipList;
  std::unique_ptr<host::CTextFont> m_font;
  // Its face member is a raw pointer, and m_fontFace holds the text for it. Assigning to
  // m_fontFace can move its buffer, so face must be set again afterwards.
  DDFONT m_fontDesc;
  std::string m_fontFace;                 // the face m_fontDesc names
  IDirectDraw4* m_directDraw4 = nullptr;  // also the DirectDraw object: ours has one interface
  // The surface and clipper pointers here are raw COM references. Unlike the unique_ptr members,
  // they are not released by the manager's member destruction, so teardown must release them
  // explicitly and set them to null.
  IDirectDrawSurface4* m_primary = nullptr;
  IDirectDrawSurface4* m_backBuffer = nullptr;
  IDirectDrawClipper* m_backClipper = nullptr;
  IDirectDrawClipper* m_primaryClipper = nullptr;
  std::vector<IDirectDrawSurface4*> m_enumerated;
  // Each record has its own allocation, so a CDDSURFACE pointer held by a caller survives growth
  // of the vector. The vector owns the records; callers must not delete them.
  std::vector<std::unique_ptr<CDDSURFACE>> m_records;
  HWND m_window = nullptr;
  // An index into m_devices, with -1 for none. It loses its meaning when the list is emptied or
  // rebuilt, so it must be reset along with it.
  int m_currentDevice = -1;
  std::vector<std::unique_ptr<DDDEVICE>> m_devices;
  // The earlier hook and its user pointer form a pair and must be put back together on the same
  // window; the old function would misread any other pointer.
  host::WindowEventFn m_savedHook = nullptr;
  void* m_savedHookUser = nullptr;
  HWND m_hookedWindow = nullptr;
  // Our window has no styles to save: its state when the library took it, given back at Close.
  struct SavedWindow {
    bool open = false;
    bool fullScreen = false;
    int width = 0;
    int height = 0;
  } m_savedWindow;
  bool m_closing = false;
};

}  // namespace Vorngen
