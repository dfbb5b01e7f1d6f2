// The DirectDraw library's function layer: plain functions that forward to the manager.
#include "ddmgr/DDMgr.h"

#include <new>
#include <type_traits>

namespace Vorngen {
namespace {

// Calls the member on the manager; a null manager answers the result type's zero.
template <auto Member, class... Args>
auto Forward(DirectDrawManager* manager, Args... args) {
  using Result = decltype((manager->*Member)(args...));
  // A void member has no zero to hand back, so with a null manager the call is skipped and nothing
  // is reported. The choice is made at compile time from the member's own result type. Member is
  // an auto template parameter, so a name passed to it must not be overloaded: the compiler could
  // not tell which address is meant.
  if constexpr (std::is_void_v<Result>) {
    if (manager) (manager->*Member)(args...);
  } else {
    // Result{} is 0 for a number, nullptr for a pointer and an empty std::string for text, so
    // DDMgr_GetWidth(nullptr) gives 0. No error is recorded, and a caller can't tell this zero
    // from one that the member returned. A member that returns a reference doesn't fit here,
    // because Result{} needs a plain value type.
    if (!manager) return Result{};
    // The arguments arrive by value, so an output has to be a pointer: the pointer is copied, yet
    // it still aims at the caller's variable. With a null manager this line is not reached and
    // such variables keep whatever they held.
    return (manager->*Member)(args...);
  }
}

}  // namespace

// With nothrow, a failed allocation gives nullptr instead of throwing std::bad_alloc, and the
// forwarding functions then answer zero. This only constructs the manager; DDMgr_Init and
// DDMgr_Open are separate calls. The caller owns the result and ends it with DDMgr_Destroy.
DirectDrawManager* DDMgr_Create() { return new (std::nothrow) DirectDrawManager(); }

// Deleting null does nothing. The caller's pointer is not cleared, and the other functions test
// only for null, so every copy of it must be dropped after this call.
void DDMgr_Destroy(DirectDrawManager* manager) { delete manager; }

// Written without Forward, which returns by value: c_str() on a copied string would point into a
// temporary that is gone when the function returns.
const char* DDMgr_GetVersionText(DirectDrawManager* manager) {
  // A null manager and an empty text give the same nullptr, so callers test the pointer and don't
  // get an empty string.
  if (!manager || manager->GetVersionText().empty()) return nullptr;
  return manager->GetVersionText().c_str();
}

const DDVERSION* DDMgr_GetVersion(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetVersion>(manager);
}

// This layer adds no COM reference of its own to the interface pointers it passes on, here or in
// the surface getters below.
IDirectDraw4* DDMgr_GetDirectDraw4(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetDirectDraw4>(manager);
}

HWND DDMgr_GetWindow(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetWindow>(manager);
}

// A null manager gives 0, which reads the same as "not full screen".
int DDMgr_IsFullScreen(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::IsFullScreen>(manager);
}

int DDMgr_IsModeSwitching(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::IsModeSwitching>(manager);
}

IDirectDrawSurface4* DDMgr_GetPrimary(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetPrimary>(manager);
}

IDirectDrawSurface4* DDMgr_GetBackBuffer(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetBackBuffer>(manager);
}

int DDMgr_IsActive(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::IsActive>(manager);
}

int DDMgr_IsOpen(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::IsOpen>(manager);
}

// 0 also comes back for a null manager, so on its own it doesn't show that a device has been
// chosen.
int DDMgr_GetCurrentDevice(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetCurrentDevice>(manager);
}

int DDMgr_GetVerticalBlankFlag(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetVerticalBlankFlag>(manager);
}

// With a null manager the value is dropped, so it has to be set again once a manager exists.
void DDMgr_SetVerticalBlankFlag(DirectDrawManager* manager, int value) {
  Forward<&DirectDrawManager::SetVerticalBlankFlag>(manager, value);
}

void DDMgr_SetHookWindow(DirectDrawManager* manager, int value) {
  Forward<&DirectDrawManager::SetHookWindow>(manager, value);
}

// Clears through the same member as DDMgr_Clear, after taking the surface out of the record. A
// null manager and a bad record both return 0, but only the bad record leaves an error behind.
int DDMgr_ClearSurface(DirectDrawManager* manager, CDDSURFACE* record) {
  if (!manager) return 0;
  // The null test must come before the size is read. The size works as a tag: a record whose size
  // field is not exactly kDDSurfaceSize is refused before its surface pointer is used.
  if (!record || record->size != kDDSurfaceSize) {
    // The error is stored through the manager, which is why the null manager has to be turned away
    // first.
    manager->SetError(-2360, 1);
    return 0;
  }
  return manager->Clear(record->surface);
}

IDirectDrawSurface4* DDMgr_GetRecordSurface(DirectDrawManager* manager, CDDSURFACE* record) {
  // Same record test as in DDMgr_ClearSurface, but silent: no error is set. The manager serves
  // only for the null test, as the surface comes straight from the record.
  if (!manager || !record || record->size != kDDSurfaceSize) return nullptr;
  return record->surface;
}

HRESULT DDMgr_GetSurfaceDesc(IDirectDrawSurface4* surface, DDSURFACEDESC2* desc) {
  // The zero that Forward would give means DD_OK in an HRESULT, so a null surface needs an
  // explicit failure code. No manager takes part. DirectDraw expects the caller to have set
  // desc->dwSize before the call.
  return surface ? surface->GetSurfaceDesc(desc) : DDERR_INVALIDPARAMS;
}

int DDMgr_Init(DirectDrawManager* manager, int headerVersion, bool requireDirectX6) {
  return Forward<&DirectDrawManager::Init>(manager, headerVersion, requireDirectX6);
}

int DDMgr_Open(DirectDrawManager* manager, HWND window, DDDEVICE* device, int kind, DWORD flags) {
  return Forward<&DirectDrawManager::Open>(manager, window, device, kind, flags);
}

int DDMgr_Close(DirectDrawManager* manager) { return Forward<&DirectDrawManager::Close>(manager); }

// 0 without a manager, so a loop from 0 up to this count runs no times and DDMgr_GetDevice is not
// reached.
int DDMgr_GetDeviceCount(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetDeviceCount>(manager);
}

// The index goes to the manager as given, with no range test in this layer.
DDDEVICE* DDMgr_GetDevice(DirectDrawManager* manager, int index) {
  return Forward<&DirectDrawManager::GetDevice>(manager, index);
}

int DDMgr_GetDeviceCaps(DirectDrawManager* manager, DDDEVICE* device) {
  return Forward<&DirectDrawManager::GetDeviceCaps>(manager, device);
}

int DDMgr_Enumerate3DDevices(DirectDrawManager* manager, DDDEVICE* device) {
  return Forward<&DirectDrawManager::Enumerate3DDevices>(manager, device);
}

int DDMgr_EnumerateModes(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::EnumerateModes>(manager);
}

int DDMgr_GetModeCount(DirectDrawManager* manager, DDDEVICE* device) {
  return Forward<&DirectDrawManager::GetModeCount>(manager, device);
}

DDMODE* DDMgr_GetMode(DirectDrawManager* manager, DDDEVICE* device, int index) {
  return Forward<&DirectDrawManager::GetMode>(manager, device, index);
}

int DDMgr_SetCooperative(DirectDrawManager* manager, HWND window, int kind) {
  return Forward<&DirectDrawManager::SetCooperative>(manager, window, kind);
}

// All four values are plain int, so swapped arguments would still compile. Keep the order width,
// height, bits per pixel, refresh rate.
int DDMgr_SetDisplayMode(DirectDrawManager* manager, int width, int height, int bitsPerPixel,
                         int refreshRate) {
  return Forward<&DirectDrawManager::SetDisplayMode>(manager, width, height, bitsPerPixel,
                                                     refreshRate);
}

int DDMgr_SetDisplaySize(DirectDrawManager* manager, int width, int height) {
  return Forward<&DirectDrawManager::SetDisplaySize>(manager, width, height);
}

// Takes the whole mode from one record, such as the pointer DDMgr_GetMode returns. That pointer
// can be null, and it is not tested here.
int DDMgr_SetDisplayModeRecord(DirectDrawManager* manager, const DDMODE* mode) {
  return Forward<&DirectDrawManager::SetDisplayModeRecord>(manager, mode);
}

int DDMgr_ToggleFullScreen(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::ToggleFullScreen>(manager);
}

int DDMgr_SetWindowed(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::SetWindowed>(manager);
}

int DDMgr_SetFullScreen(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::SetFullScreen>(manager);
}

int DDMgr_Flip(DirectDrawManager* manager) { return Forward<&DirectDrawManager::Flip>(manager); }

// A null manager returns 0 without writing handled or second, so the caller should give both a
// value first. The last message parameter travels as a pointer, so code that holds it as an
// integer LPARAM has to cast it.
int DDMgr_HandleMessage(DirectDrawManager* manager, HWND window, unsigned message, uintptr_t wParam,
                        const void* lParam, int* handled, int* second) {
  return Forward<&DirectDrawManager::HandleMessage>(manager, window, message, wParam, lParam,
                                                    handled, second);
}

// 0 without a manager, as for the height; test it before dividing by it, for example when working
// out a scale.
int DDMgr_GetWidth(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetWidth>(manager);
}

int DDMgr_GetHeight(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetHeight>(manager);
}

int DDMgr_GetBitsPerPixel(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetBitsPerPixel>(manager);
}

int DDMgr_GetRefreshRate(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetRefreshRate>(manager);
}

int DDMgr_GetFramesPerSecond(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetFramesPerSecond>(manager);
}

// A null manager returns 0 and leaves total and free unwritten, so look at the result before
// reading them.
int DDMgr_GetAvailableMemory(DirectDrawManager* manager, DWORD caps, DWORD* total, DWORD* free) {
  return Forward<&DirectDrawManager::GetAvailableMemory>(manager, caps, total, free);
}

// Returning a void expression is legal C++, and this line compiles only while the member returns
// void as well. A callback given with a null manager is dropped, not kept for a manager created
// later.
void DDMgr_SetRestoreCallback(DirectDrawManager* manager, DDRestoreFn callback) {
  return Forward<&DirectDrawManager::SetRestoreCallback>(manager, callback);
}

void DDMgr_SetCreateCallback(DirectDrawManager* manager, DDCreateFn callback) {
  return Forward<&DirectDrawManager::SetCreateCallback>(manager, callback);
}

// The effects travel as a pointer; this layer makes no copy of the structure.
void DDMgr_SetBlitEffects(DirectDrawManager* manager, DWORD flags, const DDBLTFX* effects) {
  return Forward<&DirectDrawManager::SetBlitEffects>(manager, flags, effects);
}

void DDMgr_SetTrace(DirectDrawManager* manager, bool on) {
  return Forward<&DirectDrawManager::SetTrace>(manager, on);
}

// nullptr without a manager, unlike the std::string functions below, which answer with an empty
// text. Test it before printing.
const char* DDMgr_GetBanner(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetBanner>(manager);
}

// A null manager also gives 0, so a zero code alone doesn't prove that a call went through.
int DDMgr_GetErrorCode(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetErrorCode>(manager);
}

int DDMgr_GetErrorDetail(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetErrorDetail>(manager);
}

// GetErrorText is a static member, so its address is a plain function pointer that Forward can't
// call through ->*, and the null test is written out instead. The manager serves only for that
// test: the code and detail come from the caller, not from the manager's fields.
std::string DDMgr_GetErrorText(DirectDrawManager* manager, int code, int detail) {
  return manager ? DirectDrawManager::GetErrorText(code, detail) : std::string();
}

std::string DDMgr_GetLastErrorText(DirectDrawManager* manager) {
  return Forward<&DirectDrawManager::GetLastErrorText>(manager);
}

// Surface functions come in two families. Those like this one work on CDDSURFACE records, while
// the Raw ones further down take the DirectDraw interface pointer. DDMgr_GetRecordSurface leads
// from a record to its interface.
CDDSURFACE* DDMgr_CreateSurface(DirectDrawManager* manager, int width, int height,
                                DWORD memoryKind) {
  return Forward<&DirectDrawManager::CreateSurface>(manager, width, height, memoryKind);
}

int DDMgr_DestroySurface(DirectDrawManager* manager, CDDSURFACE* record) {
  return Forward<&DirectDrawManager::DestroySurface>(manager, record);
}

// The reverse of DDMgr_GetRecordSurface: the interface pointer goes in and the record comes out.
CDDSURFACE* DDMgr_FindSurfaceRecord(DirectDrawManager* manager,
                                    const IDirectDrawSurface4* surface) {
  return Forward<&DirectDrawManager::FindSurfaceRecord>(manager, surface);
}

// No target is among the arguments, so the manager settles where the record is drawn.
// DDMgr_BlitRect names its target.
int DDMgr_Blit(DirectDrawManager* manager, int x, int y, CDDSURFACE* record, int scaleX, int scaleY,
               int useEffects) {
  return Forward<&DirectDrawManager::Blit>(manager, x, y, record, scaleX, scaleY, useEffects);
}

// Source comes before target, for the surfaces and again for the rectangles. Both members of a
// pair have the same type, so a swapped pair would still compile and copy the wrong way.
int DDMgr_BlitRect(DirectDrawManager* manager, CDDSURFACE* source, CDDSURFACE* target,
                   RECT* sourceRect, RECT* targetRect, int useEffects) {
  return Forward<&DirectDrawManager::BlitRect>(manager, source, target, sourceRect, targetRect,
                                               useEffects);
}

// A null manager gives 0, which can also be a real pixel value, such as black in an RGB format.
// The result alone can't show a failure.
DWORD DDMgr_ColorMatch(DirectDrawManager* manager, CDDSURFACE* record, int red, int green, int blue,
                       int fourth) {
  return Forward<&DirectDrawManager::ColorMatch>(manager, record, red, green, blue, fourth);
}

// The flags stand before the channels. An int converts to DWORD silently, so a channel value put
// in the place of the flags would compile.
int DDMgr_SetColorKey(DirectDrawManager* manager, CDDSURFACE* record, DWORD flags, int red,
                      int green, int blue, int fourth) {
  return Forward<&DirectDrawManager::SetColorKey>(manager, record, flags, red, green, blue, fourth);
}

int DDMgr_GetColorKey(DirectDrawManager* manager, CDDSURFACE* record, DDCOLORKEY* key) {
  return Forward<&DirectDrawManager::GetColorKey>(manager, record, key);
}

int DDMgr_GetSurfaceSize(DirectDrawManager* manager, CDDSURFACE* record, int* width, int* height,
                         int* pitch) {
  return Forward<&DirectDrawManager::GetSurfaceSize>(manager, record, width, height, pitch);
}

int DDMgr_StretchCopy(DirectDrawManager* manager, CDDSURFACE* source, CDDSURFACE* target) {
  return Forward<&DirectDrawManager::StretchCopy>(manager, source, target);
}

int DDMgr_DrawBitmap(DirectDrawManager* manager, CDDSURFACE* record, HBITMAP bitmap, int x, int y,
                     int width, int height) {
  return Forward<&DirectDrawManager::DrawBitmap>(manager, record, bitmap, x, y, width, height);
}

// Where the Windows headers define LoadBitmap as a macro for LoadBitmapA or LoadBitmapW, the
// member name below is rewritten with it. The class declaration must then be compiled under the
// same setting, or the names no longer match. DDMgr_LoadBitmap is one longer token and stays as
// written.
CDDSURFACE* DDMgr_LoadBitmap(DirectDrawManager* manager, CDDSURFACE* record, const char* name,
                             DDReloadFn reload, HBITMAP bitmap, DWORD memoryKind) {
  return Forward<&DirectDrawManager::LoadBitmap>(manager, record, name, reload, bitmap, memoryKind);
}

CDDSURFACE* DDMgr_LoadBitmapFile(DirectDrawManager* manager, CDDSURFACE* record,
                                 const char* fileName, DWORD memoryKind) {
  return Forward<&DirectDrawManager::LoadBitmapFile>(manager, record, fileName, memoryKind);
}

int DDMgr_HasCaps(DirectDrawManager* manager, CDDSURFACE* record, DWORD caps) {
  return Forward<&DirectDrawManager::HasCaps>(manager, record, caps);
}

int DDMgr_SetSurfacePalette(DirectDrawManager* manager, CDDSURFACE* record,
                            IDirectDrawPalette* palette) {
  return Forward<&DirectDrawManager::SetSurfacePalette>(manager, record, palette);
}

// The palette comes back through the pointer, which a null manager leaves unwritten, so start it
// at nullptr.
int DDMgr_GetSurfacePalette(DirectDrawManager* manager, CDDSURFACE* record,
                            IDirectDrawPalette** palette) {
  return Forward<&DirectDrawManager::GetSurfacePalette>(manager, record, palette);
}

// DirectDraw keeps a surface locked while a device context from it is out. Give the same dc back
// through DDMgr_ReleaseSurfaceDC before the surface is blitted or locked again.
int DDMgr_GetSurfaceDC(DirectDrawManager* manager, CDDSURFACE* record, HDC* dc) {
  return Forward<&DirectDrawManager::GetSurfaceDC>(manager, record, dc);
}

int DDMgr_ReleaseSurfaceDC(DirectDrawManager* manager, CDDSURFACE* record, HDC dc) {
  return Forward<&DirectDrawManager::ReleaseSurfaceDC>(manager, record, dc);
}

// DirectDraw refuses to blit a locked surface, so a successful lock has to be followed by
// DDMgr_Unlock. The pixel pointer in desc must not be used after that.
int DDMgr_Lock(DirectDrawManager* manager, CDDSURFACE* record, RECT* rect, DDSURFACEDESC2* desc,
               DWORD flags) {
  return Forward<&DirectDrawManager::Lock>(manager, record, rect, desc, flags);
}

// IDirectDrawSurface4 unlocks by rectangle: pass the one that was given to the lock, or null when
// the whole surface was locked.
int DDMgr_Unlock(DirectDrawManager* manager, CDDSURFACE* record, RECT* rect) {
  return Forward<&DirectDrawManager::Unlock>(manager, record, rect);
}

int DDMgr_GetPixelFormat(DirectDrawManager* manager, CDDSURFACE* record,
                         DDPIXELFORMATINFO* format) {
  return Forward<&DirectDrawManager::GetPixelFormat>(manager, record, format);
}

// Works on a bare interface pointer, so there is no record and no size field to test. The variants
// carry names of their own; overloads of one name would not work with Forward.
IDirectDrawSurface4* DDMgr_CreateSurfaceRaw(DirectDrawManager* manager, int width, int height,
                                            DWORD memoryKind) {
  return Forward<&DirectDrawManager::CreateSurfaceRaw>(manager, width, height, memoryKind);
}

IDirectDrawSurface4* DDMgr_CreateSurfaceDesc(DirectDrawManager* manager, DDSURFACEDESC2* desc) {
  return Forward<&DirectDrawManager::CreateSurfaceDesc>(manager, desc);
}

int DDMgr_BlitScaled(DirectDrawManager* manager, int x, int y, IDirectDrawSurface4* surface,
                     int scaleX, int scaleY, int useEffects) {
  return Forward<&DirectDrawManager::BlitScaled>(manager, x, y, surface, scaleX, scaleY,
                                                 useEffects);
}

int DDMgr_BlitRectRaw(DirectDrawManager* manager, IDirectDrawSurface4* source,
                      IDirectDrawSurface4* target, RECT* sourceRect, RECT* targetRect,
                      int useEffects) {
  return Forward<&DirectDrawManager::BlitRectRaw>(manager, source, target, sourceRect, targetRect,
                                                  useEffects);
}

// The surface to draw comes first and its target second, with the position last, while
// DDMgr_BlitScaled starts with the position. Both surfaces have the same type, so the compiler
// won't notice a swap.
int DDMgr_BlitAt(DirectDrawManager* manager, IDirectDrawSurface4* surface,
                 IDirectDrawSurface4* target, int x, int y) {
  return Forward<&DirectDrawManager::BlitAt>(manager, surface, target, x, y);
}

// Ends in the same member as DDMgr_ClearSurface, but with no record to check this layer sets no
// error.
int DDMgr_Clear(DirectDrawManager* manager, IDirectDrawSurface4* surface) {
  return Forward<&DirectDrawManager::Clear>(manager, surface);
}

DWORD DDMgr_ColorMatchRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, int red,
                          int green, int blue, int fourth) {
  return Forward<&DirectDrawManager::ColorMatchRaw>(manager, surface, red, green, blue, fourth);
}

int DDMgr_SetColorKeyRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, DWORD flags,
                         int red, int green, int blue, int fourth) {
  return Forward<&DirectDrawManager::SetColorKeyRaw>(manager, surface, flags, red, green, blue,
                                                     fourth);
}

// Takes a ready key in place of the four channel values of DDMgr_SetColorKeyRaw. A DDCOLORKEY
// holds a low and a high pixel value, equal when one single colour is meant.
int DDMgr_SetColorKeyValue(DirectDrawManager* manager, IDirectDrawSurface4* surface, DWORD flags,
                           DDCOLORKEY* key) {
  return Forward<&DirectDrawManager::SetColorKeyValue>(manager, surface, flags, key);
}

int DDMgr_GetColorKeyRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface,
                         DDCOLORKEY* key) {
  return Forward<&DirectDrawManager::GetColorKeyRaw>(manager, surface, key);
}

// DirectDraw measures pitch in bytes, and it may exceed the visible row: 100 pixels of 16 bits
// fill 200 bytes, yet the next row can start later. Step between rows by the pitch, not the width.
int DDMgr_GetSurfaceSizeRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, int* width,
                            int* height, int* pitch) {
  return Forward<&DirectDrawManager::GetSurfaceSizeRaw>(manager, surface, width, height, pitch);
}

int DDMgr_StretchCopyRaw(DirectDrawManager* manager, IDirectDrawSurface4* source,
                         IDirectDrawSurface4* target) {
  return Forward<&DirectDrawManager::StretchCopyRaw>(manager, source, target);
}

int DDMgr_DrawBitmapRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, HBITMAP bitmap,
                        int x, int y, int width, int height) {
  return Forward<&DirectDrawManager::DrawBitmapRaw>(manager, surface, bitmap, x, y, width, height);
}

IDirectDrawSurface4* DDMgr_LoadBitmapRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface,
                                         HBITMAP bitmap, DWORD memoryKind) {
  return Forward<&DirectDrawManager::LoadBitmapRaw>(manager, surface, bitmap, memoryKind);
}

IDirectDrawSurface4* DDMgr_LoadBitmapFileRaw(DirectDrawManager* manager,
                                             IDirectDrawSurface4* surface, const char* fileName,
                                             DWORD memoryKind) {
  return Forward<&DirectDrawManager::LoadBitmapFileRaw>(manager, surface, fileName, memoryKind);
}

int DDMgr_HasCapsRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, DWORD caps) {
  return Forward<&DirectDrawManager::HasCapsRaw>(manager, surface, caps);
}

int DDMgr_SetSurfacePaletteRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface,
                               IDirectDrawPalette* palette) {
  return Forward<&DirectDrawManager::SetSurfacePaletteRaw>(manager, surface, palette);
}

int DDMgr_GetSurfacePaletteRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface,
                               IDirectDrawPalette** palette) {
  return Forward<&DirectDrawManager::GetSurfacePaletteRaw>(manager, surface, palette);
}

int DDMgr_GetSurfaceDCRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, HDC* dc) {
  return Forward<&DirectDrawManager::GetSurfaceDCRaw>(manager, surface, dc);
}

int DDMgr_ReleaseSurfaceDCRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, HDC dc) {
  return Forward<&DirectDrawManager::ReleaseSurfaceDCRaw>(manager, surface, dc);
}

// The pairing described at DDMgr_Lock holds here too, with DDMgr_UnlockRaw as the other half.
int DDMgr_LockRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, RECT* rect,
                  DDSURFACEDESC2* desc, DWORD flags) {
  return Forward<&DirectDrawManager::LockRaw>(manager, surface, rect, desc, flags);
}

int DDMgr_UnlockRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, RECT* rect) {
  return Forward<&DirectDrawManager::UnlockRaw>(manager, surface, rect);
}

int DDMgr_GetPixelFormatRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface,
                            DDPIXELFORMATINFO* format) {
  return Forward<&DirectDrawManager::GetPixelFormatRaw>(manager, surface, format);
}

// Needs only a pixel and its layout, no surface, so one format from DDMgr_GetPixelFormatRaw can
// serve many pixels. With a null manager the four outputs stay unwritten.
int DDMgr_UnpackColor(DirectDrawManager* manager, DWORD pixel, const DDPIXELFORMATINFO* format,
                      int* red, int* green, int* blue, int* alpha) {
  return Forward<&DirectDrawManager::UnpackColor>(manager, pixel, format, red, green, blue, alpha);
}

// The new palette comes back through the last pointer, not as the result. A null manager leaves it
// unwritten, so start it at nullptr.
int DDMgr_CreatePalette(DirectDrawManager* manager, DWORD flags, const PALETTEENTRY* entries,
                        IDirectDrawPalette** palette) {
  return Forward<&DirectDrawManager::CreatePalette>(manager, flags, entries, palette);
}

int DDMgr_GetPaletteEntries(DirectDrawManager* manager, IDirectDrawPalette* palette, int first,
                            int count, PALETTEENTRY* entries) {
  return Forward<&DirectDrawManager::GetPaletteEntries>(manager, palette, first, count, entries);
}

int DDMgr_SetPaletteEntries(DirectDrawManager* manager, IDirectDrawPalette* palette, int first,
                            int count, const PALETTEENTRY* entries) {
  return Forward<&DirectDrawManager::SetPaletteEntries>(manager, palette, first, count, entries);
}

int DDMgr_LoadPalette(DirectDrawManager* manager, const char* name, IDirectDrawPalette** palette) {
  return Forward<&DirectDrawManager::LoadPalette>(manager, name, palette);
}

// Searches an array supplied by the caller, so count must not exceed its length. A null manager
// gives 0, which is also the index of the first entry.
int DDMgr_FindPaletteIndex(DirectDrawManager* manager, int count, const PALETTEENTRY* entries,
                           int red, int green, int blue) {
  return Forward<&DirectDrawManager::FindPaletteIndex>(manager, count, entries, red, green, blue);
}

int DDMgr_GetTextExtent(DirectDrawManager* manager, const char* text, int* width, int* height,
                        const DDFONT* font) {
  return Forward<&DirectDrawManager::GetTextExtent>(manager, text, width, height, font);
}

IDirectDrawSurface4* DDMgr_CreateTextSurface(DirectDrawManager* manager, const DDTEXTDESC* desc) {
  return Forward<&DirectDrawManager::CreateTextSurface>(manager, desc);
}

// Both colours are COLORREF, so swapping them would compile. A COLORREF keeps red in its low byte:
// 0x000000FF is pure red, whatever the surface's own pixel layout is.
int DDMgr_DrawTextRaw(DirectDrawManager* manager, IDirectDrawSurface4* surface, const char* text,
                      int width, int height, COLORREF background, COLORREF textColor) {
  return Forward<&DirectDrawManager::DrawTextRaw>(manager, surface, text, width, height, background,
                                                  textColor);
}

// DrawText is another name that the Windows headers can define as a macro, so the rule given at
// DDMgr_LoadBitmap applies to this member as well.
int DDMgr_DrawText(DirectDrawManager* manager, const DDFONT* font, int x, int y, const char* text,
                   COLORREF background, COLORREF textColor, int colorKey, int scaleX, int scaleY,
                   DWORD memoryKind) {
  return Forward<&DirectDrawManager::DrawText>(manager, font, x, y, text, background, textColor,
                                               colorKey, scaleX, scaleY, memoryKind);
}

// Two interfaces can come back: the texture as the result and a surface through target. With a
// null manager the result is nullptr and target is not written, so set the caller's surface
// pointer to nullptr beforehand.
IDirect3DTexture2* DDMgr_CreateTexture(DirectDrawManager* manager, IDirectDrawSurface4* source,
                                       const DDSURFACEDESC2* desc, IDirectDrawSurface4** target) {
  return Forward<&DirectDrawManager::CreateTexture>(manager, source, desc, target);
}

// The surface pointer follows the same rule as target in DDMgr_CreateTexture: it is untouched when
// the manager is null.
IDirect3DTexture2* DDMgr_LoadTexture(DirectDrawManager* manager, const char* fileName,
                                     IDirectDrawSurface4** surface, const DD3DDEVICE* device) {
  return Forward<&DirectDrawManager::LoadTexture>(manager, fileName, surface, device);
}

}  // namespace Vorngen
