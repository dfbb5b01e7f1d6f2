// The application window and its DirectDraw display: window base, display opening in a window
// or full screen, presentation, clearing, activation and the window's dispatch task.
#pragma once

#include "image/Color.h"
#include "image/PixelFormat.h"
#include "display/D3D.h"
#include "display/DirectDrawSurface.h"
#include "platform/Task.h"
#include "render3d/IntRect.h"

namespace Vorngen {

// Window flags.
constexpr uint32_t kWindowFullScreen = 0x1;
constexpr uint32_t kWindowDirect3D = 0x2;
constexpr uint32_t kWindowMouseShared = 0x4;  // the mouse is not acquired exclusively
constexpr uint32_t kWindowBlitPresent = 0x20;

// Rounds of the retried display calls (cooperative-level test after activation, restore and
// present at a flip, busy flips) before the call is given up for this time.
constexpr int kDisplayRetryRounds = 8;

using CWindowCallback = CFunctionCallback<class CDirectDrawWindow*>;
using CWindowCallbackPtr = CCallbackPtr<class CDirectDrawWindow*>;

class CMSWindowBase {
 public:
  CMSWindowBase() = default;
  virtual ~CMSWindowBase();
  CMSWindowBase(const CMSWindowBase&) = delete;
  CMSWindowBase& operator=(const CMSWindowBase&) = delete;

  // Creates the window (first call) or restyles it: full screen (flags bit 0) or windowed with
  // a width x height client area. The format is not used here. Raises CException.
  void Open(int width, int height, const CPixelFormat& format, uint32_t flags,
            host::WindowEventFn procedure, void (*dispatch)(CTask*), const char* title);
  void Close();
  // The hook that sees every window event before the window's own procedure (the core's).
  void SetEventHook(host::WindowEventFn hook, void* user);

  const char* title = nullptr;
  bool opened = false;
  bool minimized = false;
  bool active = false;
  uint32_t flags = 0;
  HWND window = nullptr;
  host::ClientRect clientRect;
  // What the window procedure finds its objects through (cleared while they are not ready).
  CMSWindowBase* windowObject = nullptr;
  CDirectDrawWindow* directDrawObject = nullptr;
  bool quitPosted = false;  // the window asked to quit; the dispatch ends the program
};

class CDirectDrawWindow : public CMSWindowBase {
 public:
  CDirectDrawWindow();
  ~CDirectDrawWindow() override;

  // The one window of the process (null when there is none).
  static CDirectDrawWindow* Get();

  // Opens the display at width x height in the screen format. Raises CDirectDrawException.
  void Open(int width, int height, const CPixelFormat& screenFormat, uint32_t flags,
            const CPixelFormat& zFormat, const char* title);
  void Flip();
  void Clear(CColor color, int depthOnly);
  bool CanRender() const;
  void ReleaseSurfaces();
  void RestoreSurfaces();
  void CreateZBuffer(int width, int height, const CPixelFormat& zFormat);
  void CreateD3DDevice();
  void CreateViewport(int width, int height);
  void CreateKeyboard(uint32_t windowFlags);
  void CreateMouse(uint32_t windowFlags);

  bool opening = false;
};

// Sets or reads the current viewport (inclusive rectangle). Raises
// "CDirect3DViewport::Viewport" when the display has no viewport.
class CDirect3DViewport {
 public:
  static void Viewport(const CIntRect& rect);
  static CIntRect Viewport();
};

// The back buffer (render target of all 2D drawing) and the Z-buffer of the window.
extern CDirectDrawSurface BackBufferSurface;
extern CDirectDrawSurface ZBufferSurface;

// Invoked with the window when the application is activated or deactivated, and on a display
// mode change in a window.
void SetActivationCallback(const CWindowCallbackPtr& callback);
void SetDisplayChangeCallback(const CWindowCallbackPtr& callback);

IDirectDrawSurface4* GetPrimarySurface();
IDirectDrawSurface4* GetBackBuffer();
IDirect3DDevice3* GetDirect3DDevice();
IDirect3DViewport3* GetViewport();
CTask& DispatchTask();

// The window's procedure and the dispatch task's step.
bool DirectDrawWindowProc(const host::WindowEvent& event, void* window);
void DXDispatch(CTask* task);
// What the dispatch does but ending the program: reads the input, delivers the window's events
// (a close request is left in quitPosted).
void PumpWindowEvents();

// Releases the viewport and the Direct3D device (the first steps of ReleaseDirectXObjects).
void ReleaseWindowDevice();

}  // namespace Vorngen
