// The DirectDraw library's function layer: each manager operation as a plain function taking
// the manager first. A null manager does nothing and answers 0 (null, an empty text).
#pragma once

#include "ddmgr/DirectDrawManager.h"

namespace Vorngen {

// Offers the manager's operations as free functions, so a caller needs only a pointer and no
// knowledge of the class. A session runs in a fixed order: create, initialise to fill the device
// list, open with one record of that list, then present frames, close and destroy. Operations such
// as opening or flipping answer 1 or 0, and the code and detail of a failure stay in the manager
// for the error getters. Surface work comes in two families, one for CDDSURFACE records and one
// for bare IDirectDrawSurface4 pointers.
DirectDrawManager* DDMgr_Create();
// The manager's destructor closes an open session and then frees the device list, so DDDEVICE and
// DDMODE pointers taken from it end here.
void DDMgr_Destroy(DirectDrawManager* manager);

// Fields.
const char* DDMgr_GetVersionText(DirectDrawManager* manager);  // null when none was read
// Init reads the file version only when requireDirectX6 is true.
const DDVERSION* DDMgr_GetVersion(DirectDrawManager* manager);
// Open creates the lasting object and Close releases it. While devices are being enumerated, the
// manager holds a temporary object for each device in turn.
IDirectDraw4* DDMgr_GetDirectDraw4(DirectDrawManager* manager);
// This is the window given to Open. A WM_CLOSE for it clears the field although the manager still
// counts as open.
HWND DDMgr_GetWindow(DirectDrawManager* manager);
int DDMgr_IsFullScreen(DirectDrawManager* manager);
int DDMgr_IsModeSwitching(DirectDrawManager* manager);
// A change of mode, size or full-screen state releases this surface and creates another, so fetch
// it again after such a change instead of keeping the pointer.
IDirectDrawSurface4* DDMgr_GetPrimary(DirectDrawManager* manager);
// In a flipping chain the manager keeps no reference of its own to this surface, which then lives
// only as long as the primary.
IDirectDrawSurface4* DDMgr_GetBackBuffer(DirectDrawManager* manager);
// Taken from the window when Open succeeds, then updated by WM_ACTIVATEAPP.
int DDMgr_IsActive(DirectDrawManager* manager);
int DDMgr_IsOpen(DirectDrawManager* manager);
// An index into the device list, or -1 before any device was used and again after Close.
int DDMgr_GetCurrentDevice(DirectDrawManager* manager);
int DDMgr_GetVerticalBlankFlag(DirectDrawManager* manager);
// The flag starts at 1 and returns to 1 on Close, so a value set earlier does not carry over to
// the next session.
void DDMgr_SetVerticalBlankFlag(DirectDrawManager* manager, int value);
// Open reads this flag, so set it to 0 before opening to leave the window's event hook alone.
// Close puts it back to 1.
void DDMgr_SetHookWindow(DirectDrawManager* manager, int value);

// A record's surface cleared to 0; a record that is null or not of size 40: -2360, detail 1.
int DDMgr_ClearSurface(DirectDrawManager* manager, CDDSURFACE* record);
// The record's surface; null, without an error, for a null record or one not of size 40.
IDirectDrawSurface4* DDMgr_GetRecordSurface(DirectDrawManager* manager, CDDSURFACE* record);
// The surface's own answer.
HRESULT DDMgr_GetSurfaceDesc(IDirectDrawSurface4* surface, DDSURFACEDESC2* desc);

// Lifecycle and devices.
int DDMgr_Init(DirectDrawManager* manager, int headerVersion, bool requireDirectX6);
// The device must be a record from this manager's own list, because it is looked up by address;
// another record ends in -2660. A successful opening starts at 640 by 480.
int DDMgr_Open(DirectDrawManager* manager, HWND window, DDDEVICE* device, int kind, DWORD flags);
// Callbacks, trace, the hook flag and the error pair go back to their starting values, so set them
// again for the next session. The device list and the blit effects stay.
int DDMgr_Close(DirectDrawManager* manager);
int DDMgr_GetDeviceCount(DirectDrawManager* manager);
// An index below 0 or past the end gives null. Records are allocated one by one, so a pointer
// stays valid while the list grows.
DDDEVICE* DDMgr_GetDevice(DirectDrawManager* manager, int index);
// The caps are read from the DirectDraw object held at the moment, whichever record is passed, so
// pass the record of the open device. With no object the error is -2350.
int DDMgr_GetDeviceCaps(DirectDrawManager* manager, DDDEVICE* device);
int DDMgr_Enumerate3DDevices(DirectDrawManager* manager, DDDEVICE* device);
// The current device's list is emptied before it is refilled, so DDMODE pointers taken from it
// earlier are no longer valid.
int DDMgr_EnumerateModes(DirectDrawManager* manager);
// A null device stands for the current one here and in DDMgr_GetMode.
int DDMgr_GetModeCount(DirectDrawManager* manager, DDDEVICE* device);
DDMODE* DDMgr_GetMode(DirectDrawManager* manager, DDDEVICE* device, int index);

// Display.
int DDMgr_SetCooperative(DirectDrawManager* manager, HWND window, int kind);
// In a window the desktop's depth replaces the one asked for, and a size larger than the desktop
// gives way to a smaller listed mode.
int DDMgr_SetDisplayMode(DirectDrawManager* manager, int width, int height, int bitsPerPixel,
                         int refreshRate);
// Keeps the depth and refresh rate the manager has stored.
int DDMgr_SetDisplaySize(DirectDrawManager* manager, int width, int height);
// The record's size field must equal kDDModeSize, otherwise the call fails with -2360, detail 1.
int DDMgr_SetDisplayModeRecord(DirectDrawManager* manager, const DDMODE* mode);
// Answers 1 whenever the manager is open, so the result does not tell how the switch itself went.
int DDMgr_ToggleFullScreen(DirectDrawManager* manager);
int DDMgr_SetWindowed(DirectDrawManager* manager);
// Answers 0 without recording an error when the manager is in full screen already;
// DDMgr_SetWindowed does the same for a window.
int DDMgr_SetFullScreen(DirectDrawManager* manager);
int DDMgr_Flip(DirectDrawManager* manager);
// Both handled and second must be non-null, even if the caller ignores them. The lParam is read
// only for WM_WINDOWPOSCHANGED, as a WINDOWPOS.
int DDMgr_HandleMessage(DirectDrawManager* manager, HWND window, unsigned message, uintptr_t wParam,
                        const void* lParam, int* handled, int* second);
int DDMgr_GetWidth(DirectDrawManager* manager);
int DDMgr_GetHeight(DirectDrawManager* manager);
int DDMgr_GetBitsPerPixel(DirectDrawManager* manager);
int DDMgr_GetRefreshRate(DirectDrawManager* manager);
// The value changes only inside a successful flip, so it keeps its last number when presenting
// stops.
int DDMgr_GetFramesPerSecond(DirectDrawManager* manager);
int DDMgr_GetAvailableMemory(DirectDrawManager* manager, DWORD caps, DWORD* total, DWORD* free);

// Callbacks, effects, trace and errors.
void DDMgr_SetRestoreCallback(DirectDrawManager* manager, DDRestoreFn callback);
// The callback runs at the end of each successful creation of the display surfaces, hence also
// after a window resize. Set it before Open to catch the first creation.
void DDMgr_SetCreateCallback(DirectDrawManager* manager, DDCreateFn callback);
// The effects are copied, so the caller's structure may go afterwards. A null pointer changes the
// flags alone.
void DDMgr_SetBlitEffects(DirectDrawManager* manager, DWORD flags, const DDBLTFX* effects);
void DDMgr_SetTrace(DirectDrawManager* manager, bool on);
const char* DDMgr_GetBanner(DirectDrawManager* manager);
// This is the last failure, not the state of the last call: a later success leaves it standing,
// while Close clears it.
int DDMgr_GetErrorCode(DirectDrawManager* manager);
// The meaning depends on the code: for -2360 it often is the position of the bad argument, for a
// failed DirectDraw call the HRESULT.
int DDMgr_GetErrorDetail(DirectDrawManager* manager);
std::string DDMgr_GetErrorText(DirectDrawManager* manager, int code, int detail);
std::string DDMgr_GetLastErrorText(DirectDrawManager* manager);

// Surface records.
CDDSURFACE* DDMgr_CreateSurface(DirectDrawManager* manager, int width, int height,
                                DWORD memoryKind);
// Close destroys the records that are still listed, so a record pointer must not be used after it.
int DDMgr_DestroySurface(DirectDrawManager* manager, CDDSURFACE* record);
CDDSURFACE* DDMgr_FindSurfaceRecord(DirectDrawManager* manager, const IDirectDrawSurface4* surface);
int DDMgr_Blit(DirectDrawManager* manager, int x, int y, CDDSURFACE* record, int scaleX, int scaleY,
               int useEffects);
int DDMgr_BlitRect(DirectDrawManager* manager, CDDSURFACE* source, CDDSURFACE* target,
                   RECT* sourceRect, RECT* targetRect, int useEffects);
DWORD DDMgr_ColorMatch(DirectDrawManager* manager, CDDSURFACE* record, int red, int green, int blue,
                       int fourth);
int DDMgr_SetColorKey(DirectDrawManager* manager, CDDSURFACE* record, DWORD flags, int red,
                      int green, int blue, int fourth);
int DDMgr_GetColorKey(DirectDrawManager* manager, CDDSURFACE* record, DDCOLORKEY* key);
int DDMgr_GetSurfaceSize(DirectDrawManager* manager, CDDSURFACE* record, int* width, int* height,
                         int* pitch);
int DDMgr_StretchCopy(DirectDrawManager* manager, CDDSURFACE* source, CDDSURFACE* target);
int DDMgr_DrawBitmap(DirectDrawManager* manager, CDDSURFACE* record, HBITMAP bitmap, int x, int y,
                     int width, int height);
CDDSURFACE* DDMgr_LoadBitmap(DirectDrawManager* manager, CDDSURFACE* record, const char* name,
                             DDReloadFn reload, HBITMAP bitmap, DWORD memoryKind);
CDDSURFACE* DDMgr_LoadBitmapFile(DirectDrawManager* manager, CDDSURFACE* record,
                                 const char* fileName, DWORD memoryKind);
int DDMgr_HasCaps(DirectDrawManager* manager, CDDSURFACE* record, DWORD caps);
int DDMgr_SetSurfacePalette(DirectDrawManager* manager, CDDSURFACE* record,
                            IDirectDrawPalette* palette);
int DDMgr_GetSurfacePalette(DirectDrawManager* manager, CDDSURFACE* record,
                            IDirectDrawPalette** palette);
int DDMgr_GetSurfaceDC(DirectDrawManager* manager, CDDSURFACE* record, HDC* dc);
// DirectDraw keeps a surface locked from GetDC until ReleaseDC, so release the DC before blitting
// from or to the surface.
int DDMgr_ReleaseSurfaceDC(DirectDrawManager* manager, CDDSURFACE* record, HDC dc);
int DDMgr_Lock(DirectDrawManager* manager, CDDSURFACE* record, RECT* rect, DDSURFACEDESC2* desc,
               DWORD flags);
// In DirectDraw a surface locked by rectangle is unlocked with that same rectangle, and one locked
// whole with null.
int DDMgr_Unlock(DirectDrawManager* manager, CDDSURFACE* record, RECT* rect);
int DDMgr_GetPixelFormat(DirectDrawManager* manager, CDDSURFACE* record, DDPIXELFORMATINFO* format);

// Bare surfaces.
IDirectDrawSurface4* DDMgr_CreateSurfaceRaw(DirectDrawManager* manager, int width, int height,
                                            DWORD memoryKind);
IDirectDrawSurface4* DDMgr_CreateSurfaceDesc(DirectDrawManager* manager, DDSURFACEDESC2* desc);
int DDMgr_BlitScaled(DirectDrawManager* manager, int x, int y, IDirectDrawSurface4* surface,
                     int scaleX, int scaleY, int useEffects);
int DDMgr_BlitRectRaw(DirectDrawManager* manager, IDirectDrawSurface4* source,
                      IDirectDrawSurface4* target, RECT* sourceRect, RECT* targetRect,
                      int useEffects);
int DDMgr_BlitAt(DirectDrawManager* manager, IDirectDrawSurface4* surface,
                 IDirectDrawSurface4* target, int x, int y);
int DDMgr_Clear(DirectDrawManager* manager, IDirectDrawSurface4* surface);
DWORD DDMgr_ColorMatchRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, int red,
                          int green, int blue, int fourth);
int DDMgr_SetColorKeyRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, DWORD flags,
                         int red, int green, int blue, int fourth);
int DDMgr_SetColorKeyValue(DirectDrawManager* manager, IDirectDrawSurface4* surface, DWORD flags,
                           DDCOLORKEY* key);
int DDMgr_GetColorKeyRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, DDCOLORKEY* key);
int DDMgr_GetSurfaceSizeRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, int* width,
                            int* height, int* pitch);
int DDMgr_StretchCopyRaw(DirectDrawManager* manager, IDirectDrawSurface4* source,
                         IDirectDrawSurface4* target);
int DDMgr_DrawBitmapRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, HBITMAP bitmap,
                        int x, int y, int width, int height);
IDirectDrawSurface4* DDMgr_LoadBitmapRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface,
                                         HBITMAP bitmap, DWORD memoryKind);
IDirectDrawSurface4* DDMgr_LoadBitmapFileRaw(DirectDrawManager* manager,
                                             IDirectDrawSurface4* surface, const char* fileName,
                                             DWORD memoryKind);
int DDMgr_HasCapsRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, DWORD caps);
int DDMgr_SetSurfacePaletteRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface,
                               IDirectDrawPalette* palette);
int DDMgr_GetSurfacePaletteRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface,
                               IDirectDrawPalette** palette);
int DDMgr_GetSurfaceDCRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, HDC* dc);
int DDMgr_ReleaseSurfaceDCRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, HDC dc);
int DDMgr_LockRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, RECT* rect,
                  DDSURFACEDESC2* desc, DWORD flags);
int DDMgr_UnlockRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, RECT* rect);
int DDMgr_GetPixelFormatRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface,
                            DDPIXELFORMATINFO* format);
int DDMgr_UnpackColor(DirectDrawManager* manager, DWORD pixel, const DDPIXELFORMATINFO* format,
                      int* red, int* green, int* blue, int* alpha);

// Palettes, text and textures.
int DDMgr_CreatePalette(DirectDrawManager* manager, DWORD flags, const PALETTEENTRY* entries,
                        IDirectDrawPalette** palette);
int DDMgr_GetPaletteEntries(DirectDrawManager* manager, IDirectDrawPalette* palette, int first,
                            int count, PALETTEENTRY* entries);
int DDMgr_SetPaletteEntries(DirectDrawManager* manager, IDirectDrawPalette* palette, int first,
                            int count, const PALETTEENTRY* entries);
int DDMgr_LoadPalette(DirectDrawManager* manager, const char* name, IDirectDrawPalette** palette);
int DDMgr_FindPaletteIndex(DirectDrawManager* manager, int count, const PALETTEENTRY* entries,
                           int red, int green, int blue);
int DDMgr_GetTextExtent(DirectDrawManager* manager, const char* text, int* width, int* height,
                        const DDFONT* font);
IDirectDrawSurface4* DDMgr_CreateTextSurface(DirectDrawManager* manager, const DDTEXTDESC* desc);
int DDMgr_DrawTextRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, const char* text,
                      int width, int height, COLORREF background, COLORREF textColor);
int DDMgr_DrawText(DirectDrawManager* manager, const DDFONT* font, int x, int y, const char* text,
                   COLORREF background, COLORREF textColor, int colorKey, int scaleX, int scaleY,
                   DWORD memoryKind);
IDirect3DTexture2* DDMgr_CreateTexture(DirectDrawManager* manager, IDirectDrawSurface4* source,
                                       const DDSURFACEDESC2* desc, IDirectDrawSurface4** target);
IDirect3DTexture2* DDMgr_LoadTexture(DirectDrawManager* manager, const char* fileName,
                                     IDirectDrawSurface4** surface, const DD3DDEVICE* device);

}  // namespace Vorngen
