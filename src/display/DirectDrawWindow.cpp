// The application window and its DirectDraw display.
#include "display/DirectDrawWindow.h"

#include "platform/Application.h"
#include "platform/DebugLog.h"
#include "display/DirectInput.h"
#include "display/DirectX.h"
#include "platform/Exception.h"

namespace Vorngen {

// Opens the application's window, builds the DirectDraw surfaces for a windowed or full-screen
// display, and shows the back buffer on the screen. Open must come first: it sets the cooperative
// level, creates the primary surface and back buffer, then for 3D the Z-buffer, device and
// viewport, each relying on the one before. The interface pointers are shared by the whole
// display, and null means that part is absent, which Flip and Clear test. Afterwards the dispatch
// task reads input and pumps host events into the window procedure, which updates the window's
// state, restores surfaces on activation and leaves quitting to the dispatch.
CDirectDrawSurface BackBufferSurface;
CDirectDrawSurface ZBufferSurface;

namespace {

CDirectDrawWindow* g_window = nullptr;
// The three surface pointers are filled during Open and set back to null by ReleaseSurfaces.
IDirectDrawSurface4* g_primary = nullptr;
IDirectDrawSurface4* g_backBuffer = nullptr;
IDirectDrawSurface4* g_zbuffer = nullptr;
IDirect3DDevice3* g_device = nullptr;
IDirect3DViewport3* g_viewport = nullptr;
// Copy of the last viewport description accepted; Clear takes its rectangle from here instead of
// asking the driver.
D3DVIEWPORT2 g_viewportDesc;

// A function-local static is built on first use, so a callback can be set even while other globals
// are still being constructed.
CWindowCallbackPtr& ActivationCallback() {
  static CWindowCallbackPtr callback;
  return callback;
}

CWindowCallbackPtr& DisplayChangeCallback() {
  static CWindowCallbackPtr callback;
  return callback;
}

void Check(HRESULT hr, const char* where) {
  if (hr != DD_OK) ThrowDirectDrawError(where, hr);
}

// Turns a missing DirectDraw object into an exception, so callers can use the reference without
// testing it.
IDirectDraw4& DirectDraw(const char* where) {
  IDirectDraw4* directDraw = GetDirectDraw();
  if (!directDraw) ThrowDirectDrawError(where, DDERR_NOTINITIALIZED);
  return *directDraw;
}

// Video memory for a device with a hardware description, system memory otherwise.
DWORD DeviceMemory() {
  const Direct3DDeviceInfo* device = CDirect3D::GetDevice();
  return device && device->hardware.dwFlags ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
}

// Takes no size, since a primary surface has that of the display mode. It returns the error
// instead of raising it, because Open tries smaller flip chains after a failure.
HRESULT CreatePrimary(IDirectDraw4& directDraw, DWORD caps, int backBuffers) {
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | (backBuffers ? DDSD_BACKBUFFERCOUNT : 0);
  desc.dwBackBufferCount = static_cast<DWORD>(backBuffers);
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | caps;
  HRESULT hr = directDraw.CreateSurface(&desc, &g_primary, nullptr);
  if (hr != DD_OK) g_primary = nullptr;
  return hr;
}

// With no pixel format in the description, DirectDraw gives the surface the format of the display
// mode, so it can be copied to the primary without conversion.
HRESULT CreateOffscreen(IDirectDraw4& directDraw, int width, int height, DWORD caps,
                        IDirectDrawSurface4** surface) {
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | caps;
  HRESULT hr = directDraw.CreateSurface(&desc, surface, nullptr);
  if (hr != DD_OK) *surface = nullptr;
  return hr;
}

// The back buffer of a flip chain is created together with the primary, so it is only looked up
// here and the primary must already exist.
HRESULT AttachedBackBuffer() {
  DDSCAPS2 caps;
  caps.dwCaps = DDSCAPS_BACKBUFFER;
  HRESULT hr = g_primary->GetAttachedSurface(&caps, &g_backBuffer);
  if (hr != DD_OK) g_backBuffer = nullptr;
  return hr;
}

}  // namespace

void SetActivationCallback(const CWindowCallbackPtr& callback) { ActivationCallback() = callback; }
void SetDisplayChangeCallback(const CWindowCallbackPtr& callback) {
  DisplayChangeCallback() = callback;
}

IDirectDrawSurface4* GetPrimarySurface() { return g_primary; }
IDirectDrawSurface4* GetBackBuffer() { return g_backBuffer; }
IDirect3DDevice3* GetDirect3DDevice() { return g_device; }
IDirect3DViewport3* GetViewport() { return g_viewport; }

CTask& DispatchTask() {
  static CTask* task = new CTask();  // lives to the end of the program
  return *task;
}

// ---- Window base ----

CMSWindowBase::~CMSWindowBase() { Close(); }

void CMSWindowBase::Open(int width, int height, const CPixelFormat&, uint32_t newFlags,
                         host::WindowEventFn procedure, void (*dispatch)(CTask*),
                         const char* newTitle) {
  // Read before opened is set below: the dispatch task is started, and the active state taken from
  // the host, on the first opening only.
  const bool first = !opened;
  title = newTitle;
  flags = newFlags;
  // Events may arrive while the host window is created or restyled. With both pointers null, the
  // window procedure ignores all of them but a quit request.
  windowObject = nullptr;
  directDrawObject = nullptr;
  host::CHostDisplay& display = host::Display();
  display.SetEventHandler(procedure, this);
  if (!display.Open(title ? title : "", width, height, (flags & kWindowFullScreen) != 0)) {
    LogMessage("Erreur( CMSWindowBase \\ Open ) : %s\n", display.LastError().c_str());
    throw CException("CMSWindowBase::Open, cannot create window");
  }
  window = &display;
  if (first) {
    DispatchTask().SetStepCallback(CTaskCallbackPtr(dispatch));
    DispatchTask().SetPeriod(kEngineTaskPeriod);
    DispatchTask().Start();
    active = display.IsActive();
  }
  minimized = display.IsMinimized();
  display.ShowCursor(!active);  // no system cursor over the active window
  windowObject = this;
  opened = true;
  clientRect = display.GetClientRect();
}

// Does nothing without a window, so the destructor can call it after an explicit close. The
// handler is detached before the host window closes, so closing events do not come back into this
// object.
void CMSWindowBase::Close() {
  if (!window) return;
  windowObject = nullptr;
  window->SetEventHandler(nullptr, nullptr);
  window->Close();
  window = nullptr;
  opened = false;
  active = false;
}

void CMSWindowBase::SetEventHook(host::WindowEventFn hook, void* user) {
  host::Display().SetEventHook(hook, user);
}

// ---- DirectDraw window ----

CDirectDrawWindow* CDirectDrawWindow::Get() { return g_window; }

CDirectDrawWindow::CDirectDrawWindow() { g_window = this; }

CDirectDrawWindow::~CDirectDrawWindow() {
  // Cleared first, so that a late event can no longer flip or clear a display that is being taken
  // down.
  directDrawObject = nullptr;
  // The input devices borrow the host display; they go with the window that created them.
  KeyboardDevice().Reset();
  MouseDevice().Reset();
  {
    CDirectXInit keep;
    ReleaseDirectXObjects();
  }
  g_window = nullptr;
}

void CDirectDrawWindow::Open(int width, int height, const CPixelFormat& screenFormat,
                             uint32_t newFlags, const CPixelFormat& zFormat, const char* newTitle) {
  // Lowers the flag on every way out, exceptions included. While it is up, activation events
  // neither restore surfaces nor invoke the callback, and no input is read.
  struct OpeningScope {
    bool& flag;
    explicit OpeningScope(bool& f) : flag(f) { flag = true; }
    ~OpeningScope() { flag = false; }
  } scope(opening);

  IDirectDraw4& directDraw = DirectDraw("CDirectDrawWindow::Open");
  // A driver that cannot render in a window forces full screen, whatever the caller asked for.
  const DirectDrawDriverInfo* driver = CDirectDraw::GetDriver();
  if (driver && !(driver->hardwareCaps.dwCaps2 & DDCAPS2_CANRENDERWINDOWED))
    newFlags |= kWindowFullScreen;
  // Without a selected Direct3D device the request falls back to the plain 2D display.
  if (!CDirect3D::GetDevice()) newFlags &= ~kWindowDirect3D;
  // Must run before the base Open, because ReleaseSurfaces decides from the old flags whether the
  // back buffer is released separately.
  if (g_primary) ReleaseSurfaces();  // opened again without a new driver selection

  CMSWindowBase::Open(width, height, screenFormat, newFlags, DirectDrawWindowProc, DXDispatch,
                      newTitle);
  // Set after the base Open, which clears it. Flip still returns early until both the primary and
  // the back buffer exist.
  directDrawObject = this;
  CreateKeyboard(flags);
  CreateMouse(flags);
  // Inclusive bounds: a 640 x 480 display clamps the pointer to 0..639 and 0..479.
  InputState.clamp = CIntRect(0, 0, width - 1, height - 1);

  const char* where = "CDirectDrawWindow::Open";
  if (flags & kWindowFullScreen) {
    // DirectDraw grants flip chains only to the owner of exclusive mode, so this comes before any
    // surface is created.
    Check(directDraw.SetCooperativeLevel(window,
                                         DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_ALLOWREBOOT),
          where);
    Check(directDraw.SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height),
                                    screenFormat.bitsPerPixel, 0, 0),
          where);
    if (flags & kWindowDirect3D) {
      Check(CreatePrimary(directDraw,
                          DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE | DeviceMemory(), 1),
            where);
      Check(AttachedBackBuffer(), where);
      BackBufferSurface.Initialize(g_backBuffer);
      // The Z-buffer has to be attached to the back buffer before the device is created on it,
      // since the device takes up its depth buffer at creation.
      CreateZBuffer(width, height, zFormat);
      CreateD3DDevice();
      CreateViewport(width, height);
    } else {
      // Blit presentation needs only a single primary. Otherwise a chain with two back buffers is
      // tried, then one with a single back buffer, and if both fail the display falls back to
      // blitting.
      if (flags & kWindowBlitPresent) {
        flags = kWindowBlitPresent;
        Check(CreatePrimary(directDraw, 0, 0), where);
      } else if (CreatePrimary(directDraw, DDSCAPS_FLIP | DDSCAPS_COMPLEX, 2) != DD_OK &&
                 CreatePrimary(directDraw, DDSCAPS_FLIP | DDSCAPS_COMPLEX, 1) != DD_OK) {
        // This replaces the whole flag set, full-screen bit included, so Flip copies to the client
        // rectangle and ReleaseSurfaces releases the back buffer itself.
        flags = kWindowBlitPresent;
        Check(CreatePrimary(directDraw, 0, 0), where);
      }
      // Tested again because the fallback above may have just set it. A blitted back buffer is a
      // separate system-memory surface; a flipped one comes from the chain.
      if (flags & kWindowBlitPresent)
        Check(CreateOffscreen(directDraw, width, height, DDSCAPS_SYSTEMMEMORY, &g_backBuffer),
              where);
      else
        Check(AttachedBackBuffer(), where);
      BackBufferSurface.Initialize(g_backBuffer);
    }
  } else {
    Check(directDraw.SetCooperativeLevel(window, DDSCL_NORMAL), where);
    if (flags & kWindowDirect3D) {
      DWORD memory = DeviceMemory();
      Check(CreatePrimary(directDraw, DDSCAPS_3DDEVICE | memory, 0), where);
      Check(CreateOffscreen(directDraw, width, height, DDSCAPS_3DDEVICE | memory, &g_backBuffer),
            where);
      BackBufferSurface.Initialize(g_backBuffer);
      CreateZBuffer(width, height, zFormat);
      CreateD3DDevice();
      CreateViewport(width, height);
    } else {
      Check(CreatePrimary(directDraw, 0, 0), where);
      Check(CreateOffscreen(directDraw, width, height, DDSCAPS_SYSTEMMEMORY, &g_backBuffer), where);
      BackBufferSurface.Initialize(g_backBuffer);
    }
    // The clipper keeps copies to the primary inside the visible part of the window; without it
    // they would paint over other windows.
    IDirectDrawClipper* clipper = nullptr;
    Check(directDraw.CreateClipper(0, &clipper, nullptr), where);
    HRESULT hr = clipper->SetHWnd(0, window);
    if (hr == DD_OK) hr = g_primary->SetClipper(clipper);
    // The primary holds its own reference once the clipper is set. Releasing before the check
    // means a failure does not leak it.
    clipper->Release();
    Check(hr, where);
  }
  opening = false;
  Clear(CColor(0), 0);
}

// Leaves g_zbuffer null when there is no device, when the format has neither depth nor stencil, or
// when the device removes hidden surfaces without a Z-buffer. Clear then leaves depth out.
void CDirectDrawWindow::CreateZBuffer(int width, int height, const CPixelFormat& zFormat) {
  const Direct3DDeviceInfo* device = CDirect3D::GetDevice();
  if (!device || !(zFormat.Has(kPixelDepth) || zFormat.Has(kPixelStencil))) return;
  // The same choice as in DeviceMemory: zero flags mean the hardware description is empty.
  const D3DDEVICEDESC& caps = device->hardware.dwFlags ? device->hardware : device->software;
  if (caps.dpcTriCaps.dwRasterCaps & D3DPRASTERCAPS_ZBUFFERLESSHSR) return;
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddpfPixelFormat = ToDDPixelFormat(zFormat);
  desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DeviceMemory();
  const char* where = "CDirectDrawWindow::CreateZBuffer";
  HRESULT hr = DirectDraw(where).CreateSurface(&desc, &g_zbuffer, nullptr);
  if (hr != DD_OK) {
    g_zbuffer = nullptr;
    ThrowDirectDrawError(where, hr);
  }
  Check(g_backBuffer->AddAttachedSurface(g_zbuffer), where);
  ZBufferSurface.Initialize(g_zbuffer);
}

void CDirectDrawWindow::CreateD3DDevice() {
  const char* where = "CDirectDrawWindow::CreateD3DDevice";
  const Direct3DDeviceInfo* device = CDirect3D::GetDevice();
  IDirect3D3* direct3D = GetDirect3D();
  // A missing device, GUID or Direct3D object takes the same error path as a failed creation.
  HRESULT hr = device && device->guid && direct3D
                   ? direct3D->CreateDevice(*device->guid, g_backBuffer, &g_device, nullptr)
                   : D3DERR_INVALID_DEVICE;
  if (hr != DD_OK) {
    g_device = nullptr;
    ThrowDirectDrawError(where, hr);
  }
  // Emptied first so that formats listed for an earlier device do not remain after reopening.
  TextureFormats().clear();
  g_device->EnumTextureFormats(CDirect3D::AddTextureFormat, nullptr);
}

void CDirectDrawWindow::CreateViewport(int width, int height) {
  const char* where = "CDirectDrawWindow::CreateViewport";
  g_viewportDesc = D3DVIEWPORT2();
  g_viewportDesc.dwWidth = static_cast<DWORD>(width);
  g_viewportDesc.dwHeight = static_cast<DWORD>(height);
  // The clip volume runs from -1 to 1 in x. dvClipY is the top edge, so 1 with a height of 2
  // covers y from 1 down to -1.
  g_viewportDesc.dvClipX = -1.0f;
  g_viewportDesc.dvClipY = 1.0f;
  g_viewportDesc.dvClipWidth = 2.0f;
  g_viewportDesc.dvClipHeight = 2.0f;
  g_viewportDesc.dvMinZ = 0.0f;
  g_viewportDesc.dvMaxZ = 1.0f;
  IDirect3D3* direct3D = GetDirect3D();
  if (!direct3D || !g_device) ThrowDirectDrawError(where, D3DERR_INVALID_DEVICE);
  HRESULT hr = direct3D->CreateViewport(&g_viewport, nullptr);
  if (hr != DD_OK) {
    g_viewport = nullptr;
    ThrowDirectDrawError(where, hr);
  }
  g_viewport->SetDevice(g_device);
  // The viewport must belong to the device before it can be made current or given its description.
  Check(g_device->AddViewport(g_viewport), where);
  Check(g_device->SetCurrentViewport(g_viewport), where);
  Check(g_viewport->SetViewport2(&g_viewportDesc), where);
}

void CDirectDrawWindow::Flip() {
  if (minimized || !g_primary || !g_backBuffer) return;
  HRESULT hr = DD_OK;
  // Each round presents once and returns on success. A flip that stays busy is repeated within the
  // round, so a full-screen chain makes at most 8 x 8 = 64 attempts.
  for (int round = 0; round < kDisplayRetryRounds; ++round) {
    if ((flags & kWindowFullScreen) && !(flags & kWindowBlitPresent)) {
      int busy = 0;
      do {
        hr = g_primary->Flip(nullptr, DDFLIP_WAIT);
      } while (hr == DDERR_SURFACEBUSY && ++busy < kDisplayRetryRounds);
    } else if (flags & kWindowFullScreen) {
      hr = g_primary->Blt(nullptr, g_backBuffer, nullptr, DDBLT_WAIT, nullptr);
    } else {
      // Used as the destination on the primary, so the client rectangle must be in screen
      // coordinates. The back buffer is stretched if the sizes differ.
      RECT client{clientRect.left, clientRect.top, clientRect.right, clientRect.bottom};
      hr = g_primary->Blt(&client, g_backBuffer, nullptr, DDBLT_WAIT, nullptr);
    }
    if (hr == DD_OK) return;
    // Only a lost or busy surface is worth another round; any other error is raised at once.
    if (hr != DDERR_SURFACELOST && hr != DDERR_SURFACEBUSY)
      ThrowDirectDrawError("CDirectDrawWindow::Flip", hr);
    if (hr == DDERR_SURFACELOST) RestoreSurfaces();
  }
  // The display did not come back this time: this frame is not shown, the next one tries again.
  LogMessage("Erreur( CDirectDrawWindow \\ Flip ) : image non présentée (0x%08X).\n",
             static_cast<unsigned>(hr));
}

void CDirectDrawWindow::Clear(CColor color, int depthOnly) {
  // A 2D display has no viewport: the back buffer is filled directly and depthOnly has no effect.
  if (!g_viewport) {
    Vorngen::Clear(BackBufferSurface, color);
    return;
  }
  D3DRECT rect;
  rect.x1 = static_cast<LONG>(g_viewportDesc.dwX);
  rect.y1 = static_cast<LONG>(g_viewportDesc.dwY);
  rect.x2 = static_cast<LONG>(g_viewportDesc.dwX + g_viewportDesc.dwWidth + 1);
  rect.y2 = static_cast<LONG>(g_viewportDesc.dwY + g_viewportDesc.dwHeight + 1);
  // Depth is cleared along with the colour whenever a Z-buffer exists. A depth-only request
  // without one leaves nothing to clear and returns.
  DWORD what = depthOnly ? 0 : D3DCLEAR_TARGET;
  if (g_zbuffer) what |= D3DCLEAR_ZBUFFER;
  if (!what) return;
  Check(g_viewport->Clear2(1, &rect, what, color.value, 1.0f, 0), "CDirectDrawWindow::Clear");
}

bool CDirectDrawWindow::CanRender() const {
  IDirectDraw4* directDraw = GetDirectDraw();
  return active && directDraw && directDraw->TestCooperativeLevel() == DD_OK;
}

// Gives lost surfaces their memory back but not their contents, which must be drawn again.
void CDirectDrawWindow::RestoreSurfaces() {
  if (IDirectDraw4* directDraw = GetDirectDraw()) directDraw->RestoreAllSurfaces();
}

// The two wrappers only borrow their surfaces, so they let go before the interfaces are released.
void CDirectDrawWindow::ReleaseSurfaces() {
  BackBufferSurface.Destroy();
  ZBufferSurface.Destroy();
  // Only a back buffer created on its own is released here; one from a flip chain goes with its
  // primary.
  bool ownBackBuffer = !(flags & kWindowFullScreen) || (flags & kWindowBlitPresent);
  if (g_backBuffer && ownBackBuffer) g_backBuffer->Release();
  if (g_zbuffer) g_zbuffer->Release();
  if (g_primary) g_primary->Release();
  g_backBuffer = g_zbuffer = g_primary = nullptr;
}

// The viewport goes before the device it was added to. Both pointers end up null, so a second call
// does nothing.
void ReleaseWindowDevice() {
  if (g_viewport) g_viewport->Release();
  g_viewport = nullptr;
  if (g_device) g_device->Release();
  g_device = nullptr;
}

// ---- Viewport ----

void CDirect3DViewport::Viewport(const CIntRect& rect) {
  if (!g_viewport) ThrowDirectDrawError("CDirect3DViewport::Viewport", D3DERR_NOCURRENTVIEWPORT);
  // Works on a copy, keeping the clip volume and depth range, and stores it only once the driver
  // has accepted it. Inclusive edges 0 and 639 give a width of 640.
  D3DVIEWPORT2 desc = g_viewportDesc;
  desc.dwX = static_cast<DWORD>(rect.left);
  desc.dwY = static_cast<DWORD>(rect.top);
  desc.dwWidth = static_cast<DWORD>(rect.right - rect.left + 1);
  desc.dwHeight = static_cast<DWORD>(rect.bottom - rect.top + 1);
  Check(g_viewport->SetViewport2(&desc), "CDirect3DViewport::Viewport");
  g_viewportDesc = desc;
}

CIntRect CDirect3DViewport::Viewport() {
  if (!g_viewport) ThrowDirectDrawError("CDirect3DViewport::Viewport", D3DERR_NOCURRENTVIEWPORT);
  D3DVIEWPORT2 desc;
  Check(g_viewport->GetViewport2(&desc), "CDirect3DViewport::Viewport");
  int x = static_cast<int>(desc.dwX), y = static_cast<int>(desc.dwY);
  // Back to inclusive edges: x 0 with a width of 640 gives a right edge of 639.
  return CIntRect(x, y, x + static_cast<int>(desc.dwWidth) - 1,
                  y + static_cast<int>(desc.dwHeight) - 1);
}

// ---- Events and dispatch ----

bool DirectDrawWindowProc(const host::WindowEvent& event, void* user) {
  // The user pointer was registered as a CMSWindowBase, so it must be cast back to exactly that
  // type.
  auto* base = static_cast<CMSWindowBase*>(user);
  if (!base) return true;
  CMSWindowBase* object = base->windowObject;
  CDirectDrawWindow* display = base->directDrawObject;
  switch (event.kind) {
    case host::WindowEventKind::Quit:
      // Only noted here; DXDispatch ends the program after the events have been pumped.
      base->quitPosted = true;
      break;
    case host::WindowEventKind::Size:
      if (object) {
        object->minimized = event.minimized;
        if (object->window) object->clientRect = object->window->GetClientRect();
      }
      break;
    case host::WindowEventKind::Expose:
      if (display && !(display->flags & kWindowFullScreen)) display->Flip();
      break;
    case host::WindowEventKind::Activate:
    case host::WindowEventKind::Deactivate: {
      if (!object) break;
      bool now = event.kind == host::WindowEventKind::Activate;
      // Repeated events of the same kind stop here, so the callback runs only when the state
      // really changes.
      if (object->active == now) break;
      object->active = now;
      if (object->window) object->window->ShowCursor(!now);
      if (!display || display->opening) break;
      if (now) {
        AcquireInputDevices();
        IDirectDraw4* directDraw = GetDirectDraw();
        // Full screen waits to regain exclusive mode; a window waits for another program to give
        // it up.
        HRESULT waitFor = (display->flags & kWindowFullScreen) ? DDERR_NOEXCLUSIVEMODE
                                                               : DDERR_EXCLUSIVEMODEALREADYSET;
        HRESULT hr = directDraw ? directDraw->TestCooperativeLevel() : DDERR_NOTINITIALIZED;
        // The test above counts as the first round, so there are at most 8. A null DirectDraw
        // object never gets here, as its error code differs from waitFor.
        for (int round = 1; hr == waitFor && round < kDisplayRetryRounds; ++round)
          hr = directDraw->TestCooperativeLevel();
        // If the display is still unavailable, restoring and the callback are skipped although the
        // window is marked active; CanRender keeps reporting false until the test succeeds.
        if (hr == DD_OK) {
          display->RestoreSurfaces();
          ActivationCallback().Invoke(display);
          if (display->flags & kWindowFullScreen) display->Clear(CColor(0), 0);
        }
      } else {
        UnacquireInputDevices();
        // The same callback serves both directions and can tell them apart by the active flag,
        // which is already updated.
        ActivationCallback().Invoke(display);
      }
      break;
    }
    case host::WindowEventKind::DisplayChange:
      if (display && !(display->flags & kWindowFullScreen)) {
        IDirectDraw4* directDraw = GetDirectDraw();
        // DDERR_WRONGMODE means the display mode no longer matches the one the surfaces were
        // created in. The callback runs before the flip, which then shows what it left in the back
        // buffer.
        if (directDraw && directDraw->TestCooperativeLevel() == DDERR_WRONGMODE) {
          DisplayChangeCallback().Invoke(display);
          display->Flip();
        }
      }
      break;
  }
  return true;
}

void PumpWindowEvents() {
  CDirectDrawWindow* window = g_window;
  // Input is read only for an open, active window that is not in the middle of opening, and before
  // the events are delivered.
  if (window && window->opened && window->active && !window->opening) ReadInput();
  if (window && window->window) window->window->PumpEvents();
}

void DXDispatch(CTask*) {
  PumpWindowEvents();
  // Read after pumping, because an event callback may have destroyed the window.
  CDirectDrawWindow* window = g_window;
  if (window && window->quitPosted) {
    // Reset before quitting, so one request is acted on once.
    window->quitPosted = false;
    CApplication().AppQuit(0);
  }
}

}  // namespace Vorngen
