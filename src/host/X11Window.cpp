// The window's existence on the X server and the process's X error handler. Kept apart from the
// SDL backend: the X headers define macros (Expose, KeyPress...) that clash with the host's own
// names.
#include "host/X11Window.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

namespace host {
namespace {

// The window followed (one per process: the display's), and whether an error said it is gone.
std::atomic<Display*> g_display{nullptr};
std::atomic<unsigned long> g_window{0};
std::atomic<bool> g_windowGone{false};
std::atomic<bool> g_handlerInstalled{false};

// Runs inside Xlib (no Xlib call may be made here but XGetErrorText): one line per error, the
// window's loss noted; never ends the process as Xlib's default handler does.
int OnXError(Display* display, XErrorEvent* error) {
  const bool missing = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (missing && display == g_display.load() && error->resourceid == g_window.load())
    g_windowGone = true;
  // Errors on a resource already reported come in numbers once a window is gone.
  static std::atomic<unsigned long> s_reported{0};
  if (error->resourceid != 0 && s_reported.exchange(error->resourceid) == error->resourceid)
    return 0;
  char text[128] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "X error: %s (request %d.%d, resource 0x%lx)\n", text,
               static_cast<int>(error->request_code), static_cast<int>(error->minor_code),
               error->resourceid);
  return 0;
}

}  // namespace

void CX11Window::InstallErrorHandler() {
  if (!g_handlerInstalled.exchange(true)) XSetErrorHandler(&OnXError);
}

CX11Window::CX11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  m_display = info.info.x11.display;
  m_window = info.info.x11.window;
  g_windowGone = false;
  g_display = info.info.x11.display;
  g_window = m_window;
  InstallErrorHandler();
}

CX11Window::~CX11Window() {
  if (g_window.load() != m_window || g_display.load() != m_display) return;
  g_window = 0;
  g_display = nullptr;
}

void CX11Window::Note(const SDL_Event& event) {
  if (!m_display || event.type != SDL_SYSWMEVENT) return;
  const SDL_SysWMmsg* message = event.syswm.msg;
  if (message && message->subsystem == SDL_SYSWM_X11 &&
      message->msg.x11.event.type == DestroyNotify &&
      message->msg.x11.event.xdestroywindow.window == m_window)
    m_lost = true;
}

bool CX11Window::CheckExists() {
  if (!m_display || m_lost) return !m_lost;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(static_cast<Display*>(m_display), m_window, &attributes)) m_lost = true;
  return !IsLost();
}

bool CX11Window::IsLost() const {
  return m_lost || (m_display && g_window.load() == m_window && g_windowGone.load());
}

void CX11Window::EndWaitsForUnmapping() {
  if (!m_display || !IsLost()) return;
  XEvent event{};
  event.xunmap.type = UnmapNotify;
  event.xunmap.display = static_cast<Display*>(m_display);
  event.xunmap.event = m_window;
  event.xunmap.window = m_window;
  XPutBackEvent(static_cast<Display*>(m_display), &event);
}

}  // namespace host
