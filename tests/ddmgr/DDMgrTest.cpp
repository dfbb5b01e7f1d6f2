// The DirectDraw library's function layer: every function forwards to its member with its
// arguments in order, and a null manager answers 0 without touching anything.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "ddmgr/DDMgr.h"
#include "host/MemoryDisplay.h"
#include "host/MessageBox.h"

namespace {

using namespace Vorngen;

// What a call answered and the error it left.
struct Outcome {
  // Used alone for calls that return nothing: `result` stays empty and only the error pair is
  // captured. The null checks let a row run with no manager at all, in which case both numbers are
  // 0 by construction and say nothing about the layer.
  explicit Outcome(DirectDrawManager* m)
      : code(m ? m->GetErrorCode() : 0), detail(m ? m->GetErrorDetail() : 0) {}
  // The call under test is written as the `value` argument, so it has finished before this
  // constructor reads the manager. The error pair is therefore the one left after the call, not
  // before it.
  template <class T>
  Outcome(DirectDrawManager* m, const T& value) : Outcome(m) {
    // Two managers hand out objects at different addresses, so a pointer is reduced to whether it
    // is there; comparing addresses would fail on correct code. The pointer test comes first, so a
    // `const char*` also counts as "set" or "null", and text is compared in full only when it
    // arrives as a std::string. Numbers become decimal text, and a bool is promoted to int, so
    // true gives "1" and false gives "0".
    if constexpr (std::is_pointer_v<T>)
      result = value ? "set" : "null";
    else if constexpr (std::is_same_v<T, std::string>)
      result = value;
    else
      result = std::to_string(value);
  }
  bool operator==(const Outcome&) const = default;
  // One of four forms: "set" or "null" for a pointer, the text itself for a std::string, decimal
  // digits for a number or bool, and empty for a call that returns nothing. A std::string that is
  // empty cannot be told from the last form.
  std::string result;
  // The pair read from the manager after the call. It stays 0 when there is no manager.
  int code = 0;
  int detail = 0;
};

// A bare surface made by a call belongs to the caller: released, only its presence is kept.
bool Owned(IDirectDrawSurface4* surface) {
  // Without this the reference handed over by the raw create call would leak once per row. It also
  // runs before Outcome reads the error, because it is part of the argument, so both sides of the
  // row must wrap the call in the same way.
  if (surface) surface->Release();
  // The pointer is only compared with null here and never followed, since the surface may be gone
  // after the release.
  return surface != nullptr;
}

// One function of the layer, written twice: once through the free function and once through the
// member it should reach. Both lambdas must pass the same arguments and shape the answer the same
// way, otherwise the comparison reports a difference that the layer did not cause.
struct Row {
  // Printed with each failed comparison, since all rows run inside one test and the line number
  // alone would not tell which row broke.
  const char* name;
  // Must cope with a null manager, because the null test runs this half of every row with one.
  std::function<Outcome(DirectDrawManager*)> layer;
  // Is run only with an open manager, as it calls through the pointer directly. GetErrorText is
  // the exception in form: its member is static, so its row leaves the manager out of that call.
  std::function<Outcome(DirectDrawManager*)> member;
};

// The table that drives both the forwarding test and the null test; a new layer function with a
// matching member is covered by both as soon as it has a row here. Objects such as surfaces,
// palettes and records are passed as null, which spares building a matching pair for the two
// managers and still compares the answer and the error of each route.
const std::vector<Row>& Rows() {
  // Built on the first call and then shared by the tests. That is sound because the lambdas
  // capture nothing: whatever state a row needs comes in through its manager argument.
  static const std::vector<Row> rows = {
      {"Init", [](DirectDrawManager* m) { return Outcome(m, DDMgr_Init(m, 2, false)); },
       [](DirectDrawManager* m) { return Outcome(m, m->Init(2, false)); }},
      {"Open",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_Open(m, nullptr, nullptr, 2, 0)); },
       [](DirectDrawManager* m) { return Outcome(m, m->Open(nullptr, nullptr, 2, 0)); }},
      {"Close", [](DirectDrawManager* m) { return Outcome(m, DDMgr_Close(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->Close()); }},
      {"GetDeviceCount", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetDeviceCount(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetDeviceCount()); }},
      {"GetDevice", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetDevice(m, 2)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetDevice(2)); }},
      {"GetDeviceCaps",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetDeviceCaps(m, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetDeviceCaps(nullptr)); }},
      {"Enumerate3DDevices",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_Enumerate3DDevices(m, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->Enumerate3DDevices(nullptr)); }},
      {"EnumerateModes", [](DirectDrawManager* m) { return Outcome(m, DDMgr_EnumerateModes(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->EnumerateModes()); }},
      {"GetModeCount",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetModeCount(m, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetModeCount(nullptr)); }},
      {"GetMode", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetMode(m, nullptr, 2)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetMode(nullptr, 2)); }},
      {"SetCooperative",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_SetCooperative(m, nullptr, 2)); },
       [](DirectDrawManager* m) { return Outcome(m, m->SetCooperative(nullptr, 2)); }},
      {"SetDisplayMode",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_SetDisplayMode(m, 2, 2, 2, 2)); },
       [](DirectDrawManager* m) { return Outcome(m, m->SetDisplayMode(2, 2, 2, 2)); }},
      {"SetDisplaySize",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_SetDisplaySize(m, 2, 2)); },
       [](DirectDrawManager* m) { return Outcome(m, m->SetDisplaySize(2, 2)); }},
      {"SetDisplayModeRecord",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_SetDisplayModeRecord(m, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->SetDisplayModeRecord(nullptr)); }},
      {"ToggleFullScreen",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_ToggleFullScreen(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->ToggleFullScreen()); }},
      {"SetWindowed", [](DirectDrawManager* m) { return Outcome(m, DDMgr_SetWindowed(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->SetWindowed()); }},
      {"SetFullScreen", [](DirectDrawManager* m) { return Outcome(m, DDMgr_SetFullScreen(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->SetFullScreen()); }},
      {"Flip", [](DirectDrawManager* m) { return Outcome(m, DDMgr_Flip(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->Flip()); }},
      {"HandleMessage",
       [](DirectDrawManager* m) {
         // The layer's argument list is the member's with the manager put in front, so this call
         // has seven arguments where the member call below has six.
         return Outcome(m, DDMgr_HandleMessage(m, nullptr, 0, 0, nullptr, nullptr, nullptr));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->HandleMessage(nullptr, 0, 0, nullptr, nullptr, nullptr));
       }},
      {"GetWidth", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetWidth(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetWidth()); }},
      {"GetHeight", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetHeight(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetHeight()); }},
      {"GetBitsPerPixel", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetBitsPerPixel(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetBitsPerPixel()); }},
      {"GetRefreshRate", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetRefreshRate(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetRefreshRate()); }},
      {"GetFramesPerSecond",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetFramesPerSecond(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetFramesPerSecond()); }},
      {"GetAvailableMemory",
       [](DirectDrawManager* m) {
         // Both managers are open on the same memory display when this runs, so a figure that
         // depends on the display is asked of the same source by both halves.
         return Outcome(m, DDMgr_GetAvailableMemory(m, 0, nullptr, nullptr));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->GetAvailableMemory(0, nullptr, nullptr)); }},
      {"SetRestoreCallback",
       [](DirectDrawManager* m) {
         // Nothing comes back from this call, so it stands as a statement and the one-argument
         // Outcome follows it. The row then compares only the error pair, and under a null manager
         // it yields the empty result which that test accepts.
         DDMgr_SetRestoreCallback(m, nullptr);
         return Outcome(m);
       },
       [](DirectDrawManager* m) {
         m->SetRestoreCallback(nullptr);
         return Outcome(m);
       }},
      {"SetCreateCallback",
       [](DirectDrawManager* m) {
         DDMgr_SetCreateCallback(m, nullptr);
         return Outcome(m);
       },
       [](DirectDrawManager* m) {
         m->SetCreateCallback(nullptr);
         return Outcome(m);
       }},
      {"SetBlitEffects",
       [](DirectDrawManager* m) {
         // Called as a statement for the same reason as the callback setters above: there is no
         // answer to wrap, only the error state to compare.
         DDMgr_SetBlitEffects(m, 0, nullptr);
         return Outcome(m);
       },
       [](DirectDrawManager* m) {
         m->SetBlitEffects(0, nullptr);
         return Outcome(m);
       }},
      {"SetTrace",
       [](DirectDrawManager* m) {
         DDMgr_SetTrace(m, false);
         return Outcome(m);
       },
       [](DirectDrawManager* m) {
         m->SetTrace(false);
         return Outcome(m);
       }},
      {"GetBanner", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetBanner(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetBanner()); }},
      {"GetErrorCode", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetErrorCode(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetErrorCode()); }},
      {"GetErrorDetail", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetErrorDetail(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetErrorDetail()); }},
      {"GetErrorText", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetErrorText(m, 2, 2)); },
       [](DirectDrawManager* m) { return Outcome(m, DirectDrawManager::GetErrorText(2, 2)); }},
      {"GetLastErrorText",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetLastErrorText(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetLastErrorText()); }},
      {"CreateSurface",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_CreateSurface(m, 2, 2, 0)); },
       [](DirectDrawManager* m) { return Outcome(m, m->CreateSurface(2, 2, 0)); }},
      {"DestroySurface",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_DestroySurface(m, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->DestroySurface(nullptr)); }},
      {"FindSurfaceRecord",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_FindSurfaceRecord(m, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->FindSurfaceRecord(nullptr)); }},
      {"Blit",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_Blit(m, 2, 2, nullptr, 2, 2, 2)); },
       [](DirectDrawManager* m) { return Outcome(m, m->Blit(2, 2, nullptr, 2, 2, 2)); }},
      {"BlitRect",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_BlitRect(m, nullptr, nullptr, nullptr, nullptr, 2));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->BlitRect(nullptr, nullptr, nullptr, nullptr, 2));
       }},
      {"ColorMatch",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_ColorMatch(m, nullptr, 2, 2, 2, 2)); },
       [](DirectDrawManager* m) { return Outcome(m, m->ColorMatch(nullptr, 2, 2, 2, 2)); }},
      {"SetColorKey",
       [](DirectDrawManager* m) {
         // The manager is followed by a null surface argument, a zero and four 2s. SetColorKeyRaw
         // further down takes the same list, while SetColorKeyValue replaces the four numbers with
         // one pointer.
         return Outcome(m, DDMgr_SetColorKey(m, nullptr, 0, 2, 2, 2, 2));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->SetColorKey(nullptr, 0, 2, 2, 2, 2)); }},
      {"GetColorKey",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetColorKey(m, nullptr, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetColorKey(nullptr, nullptr)); }},
      {"GetSurfaceSize",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_GetSurfaceSize(m, nullptr, nullptr, nullptr, nullptr));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->GetSurfaceSize(nullptr, nullptr, nullptr, nullptr));
       }},
      {"StretchCopy",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_StretchCopy(m, nullptr, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->StretchCopy(nullptr, nullptr)); }},
      {"DrawBitmap",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_DrawBitmap(m, nullptr, nullptr, 2, 2, 2, 2));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->DrawBitmap(nullptr, nullptr, 2, 2, 2, 2));
       }},
      {"LoadBitmap",
       [](DirectDrawManager* m) {
         // Takes two more pointers than LoadBitmapRaw further down, so the plain and raw rows are
         // not interchangeable copies here, although LoadBitmapFile and LoadBitmapFileRaw do share
         // one argument list.
         return Outcome(m, DDMgr_LoadBitmap(m, nullptr, nullptr, nullptr, nullptr, 0));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->LoadBitmap(nullptr, nullptr, nullptr, nullptr, 0));
       }},
      {"LoadBitmapFile",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_LoadBitmapFile(m, nullptr, nullptr, 0));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->LoadBitmapFile(nullptr, nullptr, 0)); }},
      {"HasCaps", [](DirectDrawManager* m) { return Outcome(m, DDMgr_HasCaps(m, nullptr, 0)); },
       [](DirectDrawManager* m) { return Outcome(m, m->HasCaps(nullptr, 0)); }},
      {"SetSurfacePalette",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_SetSurfacePalette(m, nullptr, nullptr));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->SetSurfacePalette(nullptr, nullptr)); }},
      {"GetSurfacePalette",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_GetSurfacePalette(m, nullptr, nullptr));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->GetSurfacePalette(nullptr, nullptr)); }},
      {"GetSurfaceDC",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetSurfaceDC(m, nullptr, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetSurfaceDC(nullptr, nullptr)); }},
      {"ReleaseSurfaceDC",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_ReleaseSurfaceDC(m, nullptr, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->ReleaseSurfaceDC(nullptr, nullptr)); }},
      {"Lock",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_Lock(m, nullptr, nullptr, nullptr, 0)); },
       [](DirectDrawManager* m) { return Outcome(m, m->Lock(nullptr, nullptr, nullptr, 0)); }},
      {"Unlock", [](DirectDrawManager* m) { return Outcome(m, DDMgr_Unlock(m, nullptr, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->Unlock(nullptr, nullptr)); }},
      {"GetPixelFormat",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetPixelFormat(m, nullptr, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetPixelFormat(nullptr, nullptr)); }},
      {"CreateSurfaceRaw",
       [](DirectDrawManager* m) { return Outcome(m, Owned(DDMgr_CreateSurfaceRaw(m, 2, 2, 0))); },
       [](DirectDrawManager* m) { return Outcome(m, Owned(m->CreateSurfaceRaw(2, 2, 0))); }},
      {"CreateSurfaceDesc",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_CreateSurfaceDesc(m, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->CreateSurfaceDesc(nullptr)); }},
      {"BlitScaled",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_BlitScaled(m, 2, 2, nullptr, 2, 2, 2)); },
       [](DirectDrawManager* m) { return Outcome(m, m->BlitScaled(2, 2, nullptr, 2, 2, 2)); }},
      {"BlitRectRaw",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_BlitRectRaw(m, nullptr, nullptr, nullptr, nullptr, 2));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->BlitRectRaw(nullptr, nullptr, nullptr, nullptr, 2));
       }},
      {"BlitAt",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_BlitAt(m, nullptr, nullptr, 2, 2)); },
       [](DirectDrawManager* m) { return Outcome(m, m->BlitAt(nullptr, nullptr, 2, 2)); }},
      {"Clear", [](DirectDrawManager* m) { return Outcome(m, DDMgr_Clear(m, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->Clear(nullptr)); }},
      {"ColorMatchRaw",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_ColorMatchRaw(m, nullptr, 2, 2, 2, 2)); },
       [](DirectDrawManager* m) { return Outcome(m, m->ColorMatchRaw(nullptr, 2, 2, 2, 2)); }},
      {"SetColorKeyRaw",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_SetColorKeyRaw(m, nullptr, 0, 2, 2, 2, 2));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->SetColorKeyRaw(nullptr, 0, 2, 2, 2, 2)); }},
      {"SetColorKeyValue",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_SetColorKeyValue(m, nullptr, 0, nullptr));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->SetColorKeyValue(nullptr, 0, nullptr)); }},
      {"GetColorKeyRaw",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetColorKeyRaw(m, nullptr, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetColorKeyRaw(nullptr, nullptr)); }},
      {"GetSurfaceSizeRaw",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_GetSurfaceSizeRaw(m, nullptr, nullptr, nullptr, nullptr));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->GetSurfaceSizeRaw(nullptr, nullptr, nullptr, nullptr));
       }},
      {"StretchCopyRaw",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_StretchCopyRaw(m, nullptr, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->StretchCopyRaw(nullptr, nullptr)); }},
      {"DrawBitmapRaw",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_DrawBitmapRaw(m, nullptr, nullptr, 2, 2, 2, 2));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->DrawBitmapRaw(nullptr, nullptr, 2, 2, 2, 2));
       }},
      {"LoadBitmapRaw",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_LoadBitmapRaw(m, nullptr, nullptr, 0)); },
       [](DirectDrawManager* m) { return Outcome(m, m->LoadBitmapRaw(nullptr, nullptr, 0)); }},
      {"LoadBitmapFileRaw",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_LoadBitmapFileRaw(m, nullptr, nullptr, 0));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->LoadBitmapFileRaw(nullptr, nullptr, 0)); }},
      {"HasCapsRaw",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_HasCapsRaw(m, nullptr, 0)); },
       [](DirectDrawManager* m) { return Outcome(m, m->HasCapsRaw(nullptr, 0)); }},
      {"SetSurfacePaletteRaw",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_SetSurfacePaletteRaw(m, nullptr, nullptr));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->SetSurfacePaletteRaw(nullptr, nullptr)); }},
      {"GetSurfacePaletteRaw",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_GetSurfacePaletteRaw(m, nullptr, nullptr));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->GetSurfacePaletteRaw(nullptr, nullptr)); }},
      {"GetSurfaceDCRaw",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetSurfaceDCRaw(m, nullptr, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetSurfaceDCRaw(nullptr, nullptr)); }},
      {"ReleaseSurfaceDCRaw",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_ReleaseSurfaceDCRaw(m, nullptr, nullptr));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->ReleaseSurfaceDCRaw(nullptr, nullptr)); }},
      {"LockRaw",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_LockRaw(m, nullptr, nullptr, nullptr, 0));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->LockRaw(nullptr, nullptr, nullptr, 0)); }},
      {"UnlockRaw",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_UnlockRaw(m, nullptr, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->UnlockRaw(nullptr, nullptr)); }},
      {"GetPixelFormatRaw",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_GetPixelFormatRaw(m, nullptr, nullptr));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->GetPixelFormatRaw(nullptr, nullptr)); }},
      {"UnpackColor",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_UnpackColor(m, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->UnpackColor(0, nullptr, nullptr, nullptr, nullptr, nullptr));
       }},
      {"CreatePalette",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_CreatePalette(m, 0, nullptr, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->CreatePalette(0, nullptr, nullptr)); }},
      {"GetPaletteEntries",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_GetPaletteEntries(m, nullptr, 2, 2, nullptr));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->GetPaletteEntries(nullptr, 2, 2, nullptr));
       }},
      {"SetPaletteEntries",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_SetPaletteEntries(m, nullptr, 2, 2, nullptr));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->SetPaletteEntries(nullptr, 2, 2, nullptr));
       }},
      {"LoadPalette",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_LoadPalette(m, nullptr, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->LoadPalette(nullptr, nullptr)); }},
      {"FindPaletteIndex",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_FindPaletteIndex(m, 2, nullptr, 2, 2, 2));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->FindPaletteIndex(2, nullptr, 2, 2, 2)); }},
      {"GetTextExtent",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_GetTextExtent(m, nullptr, nullptr, nullptr, nullptr));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->GetTextExtent(nullptr, nullptr, nullptr, nullptr));
       }},
      {"CreateTextSurface",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_CreateTextSurface(m, nullptr)); },
       [](DirectDrawManager* m) { return Outcome(m, m->CreateTextSurface(nullptr)); }},
      {"DrawTextRaw",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_DrawTextRaw(m, nullptr, nullptr, 2, 2, 0, 0));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->DrawTextRaw(nullptr, nullptr, 2, 2, 0, 0));
       }},
      {"DrawText",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_DrawText(m, nullptr, 2, 2, nullptr, 0, 0, 2, 2, 2, 0));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->DrawText(nullptr, 2, 2, nullptr, 0, 0, 2, 2, 2, 0));
       }},
      {"CreateTexture",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_CreateTexture(m, nullptr, nullptr, nullptr));
       },
       [](DirectDrawManager* m) {
         return Outcome(m, m->CreateTexture(nullptr, nullptr, nullptr));
       }},
      {"LoadTexture",
       [](DirectDrawManager* m) {
         return Outcome(m, DDMgr_LoadTexture(m, nullptr, nullptr, nullptr));
       },
       [](DirectDrawManager* m) { return Outcome(m, m->LoadTexture(nullptr, nullptr, nullptr)); }},
      {"GetVersion", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetVersion(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetVersion()); }},
      {"GetVersionText", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetVersionText(m)); },
       [](DirectDrawManager* m) {
         // The member returns a text object, not a pointer, so its presence is turned into a
         // pointer to match the layer's form: empty text becomes "null" and other text becomes
         // "set". The letter itself is never compared, and neither is the wording of the version
         // text.
         return Outcome(m, m->GetVersionText().empty() ? nullptr : "t");
       }},
      {"GetDirectDraw4", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetDirectDraw4(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetDirectDraw4()); }},
      {"GetWindow", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetWindow(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetWindow()); }},
      {"IsFullScreen", [](DirectDrawManager* m) { return Outcome(m, DDMgr_IsFullScreen(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->IsFullScreen()); }},
      {"IsModeSwitching", [](DirectDrawManager* m) { return Outcome(m, DDMgr_IsModeSwitching(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->IsModeSwitching()); }},
      {"GetPrimary", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetPrimary(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetPrimary()); }},
      {"GetBackBuffer", [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetBackBuffer(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetBackBuffer()); }},
      {"IsActive", [](DirectDrawManager* m) { return Outcome(m, DDMgr_IsActive(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->IsActive()); }},
      {"IsOpen", [](DirectDrawManager* m) { return Outcome(m, DDMgr_IsOpen(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->IsOpen()); }},
      {"GetCurrentDevice",
       [](DirectDrawManager* m) { return Outcome(m, DDMgr_GetCurrentDevice(m)); },
       [](DirectDrawManager* m) { return Outcome(m, m->GetCurrentDevice()); }},
      {"SetVerticalBlankFlag",
       [](DirectDrawManager* m) {
         // The setter gives no answer, so the flag is read back through the matching getter and
         // becomes the result. Zero is a telling value to write because a manager opened full
         // screen starts with 1, as the flip test below shows. With a null manager the setter must
         // do nothing and the getter must still answer 0.
         DDMgr_SetVerticalBlankFlag(m, 0);
         return Outcome(m, DDMgr_GetVerticalBlankFlag(m));
       },
       [](DirectDrawManager* m) {
         m->SetVerticalBlankFlag(0);
         return Outcome(m, m->GetVerticalBlankFlag());
       }},
      {"SetHookWindow",
       [](DirectDrawManager* m) {
         // There is no getter in this row to read the setting back, so the manager is closed after
         // it and the error left by the pair of calls is compared. The manager is already closed
         // when the test later destroys it, as it also is after the Close row.
         DDMgr_SetHookWindow(m, 0);
         DDMgr_Close(m);
         return Outcome(m);
       },
       [](DirectDrawManager* m) {
         // The same two steps in the same order as the layer half; leaving out the close on one
         // side would compare an open manager with a closed one.
         m->SetHookWindow(0);
         m->Close();
         return Outcome(m);
       }},
  };
  return rows;
}

// Swaps the process-wide display and message box for an in-memory display and a silent box, and
// puts the former ones back afterwards. Managers are opened on that display, so a test has to
// destroy its managers in its own body, before TearDown takes the display away.
class DDMgrLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    auto memory = std::make_unique<host::CMemoryDisplay>();
    // The plain pointer has to be taken before the move on the next line, which leaves `memory`
    // empty. From then on the host owns the display and this is only a borrowed view of it.
    display = memory.get();
    m_previous = host::SetDisplay(std::move(memory));
    // Registers the address of a fixture member, so it has to be undone before the fixture goes
    // away. The backend that was there before is kept for TearDown.
    m_box = host::SetMessageBoxBackend(&m_quiet);
  }
  // Undoes SetUp in reverse order. `display` must not be used after the second call, since the
  // object it points to is no longer the installed display.
  void TearDown() override {
    host::SetMessageBoxBackend(m_box);
    host::SetDisplay(std::move(m_previous));
  }
  // An initialised manager opened windowed on the display.
  DirectDrawManager* MakeOpen() {
    DirectDrawManager* m = DDMgr_Create();
    // The three calls build on each other: the device handed to Open is looked up from the manager
    // that Init has just prepared. These are EXPECT checks because the fatal ASSERT forms need a
    // function returning void, so a failure here is reported but the manager is still returned.
    EXPECT_EQ(DDMgr_Init(m, kDDManagerVersion, false), 1);
    EXPECT_EQ(DDMgr_Open(m, display, DDMgr_GetDevice(m, 0), kDDWindowed, 0), 1);
    return m;
  }

  // Borrowed from the host, which owns the object between SetUp and TearDown. Tests use it to open
  // managers and to look at the event hook.
  host::CMemoryDisplay* display = nullptr;

 private:
  // Answers OK at once and shows nothing, so a message box raised during a test cannot stop the
  // run waiting for a user.
  struct Quiet : host::IMessageBoxBackend {
    int Show(const std::string&, const std::string&, int, int) override { return host::IDOK; }
  } m_quiet;
  // Holds ownership of the former display while the test's own one is installed, then hands it
  // back in TearDown.
  std::unique_ptr<host::CHostDisplay> m_previous;
  // Not owned: only the address of the former backend, kept so that it can be registered again.
  host::IMessageBoxBackend* m_box = nullptr;
};

// Runs each row on two managers prepared alike, one through the layer and one through the member.
// A single manager would not do, because the first call may change the state that the second one
// sees; Close is the plainest case. Fresh managers per row keep the rows independent of their
// order in the table.
TEST_F(DDMgrLayer, EveryFunctionForwardsToItsMember) {
  for (const Row& row : Rows()) {
    DirectDrawManager* a = MakeOpen();
    DirectDrawManager* b = MakeOpen();
    // Gives both managers the same recognisable error before the call. A function that leaves the
    // error alone still shows -7 and 7, while one that clears or replaces it on only one route
    // shows up as a difference. It also gives the GetErrorCode and GetErrorDetail rows a nonzero
    // answer, so a layer function that merely returned 0 would fail.
    a->SetError(-7, 7);
    b->SetError(-7, 7);
    // Outcome copies what it needs into its own string and numbers, so both results stay usable
    // whatever the row did to its manager, including closing it.
    const Outcome viaLayer = row.layer(a);
    const Outcome viaMember = row.member(b);
    // The three parts are compared one by one, not as whole Outcomes, so a failure shows whether
    // the answer or the error differs and prints both values.
    EXPECT_EQ(viaLayer.result, viaMember.result) << row.name;
    EXPECT_EQ(viaLayer.code, viaMember.code) << row.name;
    EXPECT_EQ(viaLayer.detail, viaMember.detail) << row.name;
    DDMgr_Destroy(b);  // the later hook first
    DDMgr_Destroy(a);
  }
}

// Runs only the layer half, since the member half would call through the null pointer. Three forms
// count as zero: empty for calls without an answer, such as SetTrace; "0" for numbers and bools,
// such as the vertical blank flag; and "null" for pointers, such as CreateSurface.
// CreateSurfaceRaw gives "0" and not "null", because Owned turns its pointer into a bool.
TEST_F(DDMgrLayer, ANullManagerAnswersZero) {
  for (const Row& row : Rows()) {
    const Outcome got = row.layer(nullptr);
    EXPECT_TRUE(got.result.empty() || got.result == "0" || got.result == "null")
        << row.name << ": " << got.result;
  }
  // The remaining calls have no row in the table, so their handling of null is checked by hand.
  DDMgr_Destroy(nullptr);
  EXPECT_EQ(DDMgr_ClearSurface(nullptr, nullptr), 0);
  EXPECT_EQ(DDMgr_GetRecordSurface(nullptr, nullptr), nullptr);
  // Takes a surface, not a manager, and returns a DirectDraw code, so its refusal is an error
  // value and not 0.
  EXPECT_EQ(DDMgr_GetSurfaceDesc(nullptr, nullptr), DDERR_INVALIDPARAMS);
}

// A surface record carries its own size, and the layer refuses one whose size does not match. The
// two functions refuse differently: DDMgr_GetRecordSurface just answers null and leaves the error
// as it was, while DDMgr_ClearSurface answers 0 and records an error.
TEST_F(DDMgrLayer, RecordSurfacesAreCheckedBySize) {
  DirectDrawManager* m = MakeOpen();
  CDDSURFACE* record = DDMgr_CreateSurface(m, 8, 8, DDSCAPS_SYSTEMMEMORY);
  // Fatal, because the following lines read through the record.
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(DDMgr_GetRecordSurface(m, record), record->surface);
  EXPECT_EQ(DDMgr_ClearSurface(m, record), 1);
  DDSURFACEDESC2 desc;
  // Success here is DD_OK, which is 0, whereas the manager calls around it report success as 1.
  // The surface inside the record is passed, not the record itself.
  EXPECT_EQ(DDMgr_GetSurfaceDesc(record->surface, &desc), DD_OK);
  EXPECT_EQ(desc.dwWidth, 8u);

  CDDSURFACE wrong;
  // Only the size is changed, so the refusals below come from this field.
  wrong.size = 48;
  DDMgr_ClearSurface(m, record);
  // Sets a known error first, so that "no error recorded" can be observed: if the next call
  // recorded or cleared anything, the code would no longer be -5.
  m->SetError(-5, 5);
  EXPECT_EQ(DDMgr_GetRecordSurface(m, &wrong), nullptr);
  EXPECT_EQ(DDMgr_GetErrorCode(m), -5) << "no error recorded";
  // Has to come after the silent check above, since this call replaces the -5 and 5 with -2360 and
  // 1.
  EXPECT_EQ(DDMgr_ClearSurface(m, &wrong), 0);
  EXPECT_EQ(DDMgr_GetErrorCode(m), -2360);
  EXPECT_EQ(DDMgr_GetErrorDetail(m), 1);
  DDMgr_Destroy(m);
}

// Opens the manager itself instead of using MakeOpen, which opens windowed, because the flip chain
// under test belongs to full screen. The flag selects the flags passed to the flip: 1 gives
// DDFLIP_NOVSYNC and 0 gives DDFLIP_WAIT.
TEST_F(DDMgrLayer, TheVerticalBlankFlagChoosesHowAFlipChainFlips) {
  DirectDrawManager* m = DDMgr_Create();
  ASSERT_EQ(DDMgr_Init(m, kDDManagerVersion, false), 1);
  ASSERT_EQ(DDMgr_Open(m, display, DDMgr_GetDevice(m, 0), kDDFullScreen, 0), 1);
  // The test has not set the flag yet, so this pins the value a manager starts with, and the first
  // flip below is made under it.
  EXPECT_EQ(DDMgr_GetVerticalBlankFlag(m), 1);
  // Fatal, since the flags read next describe the last flip made; after a failed call they would
  // say nothing about this one.
  ASSERT_EQ(DDMgr_Flip(m), 1);
  EXPECT_EQ(DDMgr_GetDirectDraw4(m)->LastFlipFlagsForTest(), DDFLIP_NOVSYNC);
  // Takes effect on the next flip of the already open manager, with no need to reopen it.
  DDMgr_SetVerticalBlankFlag(m, 0);
  ASSERT_EQ(DDMgr_Flip(m), 1);
  EXPECT_EQ(DDMgr_GetDirectDraw4(m)->LastFlipFlagsForTest(), DDFLIP_WAIT);
  DDMgr_Destroy(m);
}

// Destroys the manager without closing it first, and uses the display's event hook as the sign of
// whether the window was given back.
TEST_F(DDMgrLayer, DestroyClosesAnOpenManagerAndGivesTheWindowBack) {
  DirectDrawManager* m = MakeOpen();
  host::WindowEventFn hook = nullptr;
  void* user = nullptr;
  // Fills both variables by reference. A hook found here shows that opening the manager installed
  // one.
  display->GetEventHook(hook, user);
  EXPECT_NE(hook, nullptr);
  DDMgr_Destroy(m);
  // `hook` still holds the non-null value from the first query, so finding null below proves that
  // the display reported an empty hook after the destroy and not that the variable was left at its
  // starting value.
  display->GetEventHook(hook, user);
  EXPECT_EQ(hook, nullptr);
}

}  // namespace
