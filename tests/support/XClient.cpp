// A second X client for the tests.
#include "support/XClient.h"

#include <chrono>
#include <cstring>
#include <thread>

// Last: the X headers define macros (None, Expose...) that clash with names above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
// clang-format on

namespace testsupport {
namespace {

// Finds and drives a window over a separate connection to the X server. The constructor opens that
// connection, which the other methods share through m_display; without it they return 0 or false,
// or do nothing. FindWindow and WaitForWindow give the window id that the sending methods take.
// SendButton and SendKey leave their event in Xlib's output buffer, so Sync, or a method that ends
// in XSync, must follow before a test can count on its having reached the server.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

Window FindIn(Display* x, Window window, const std::string& title) {
  char* name = nullptr;
  // A window without a name leaves name null and the search goes on to its children.
  if (XFetchName(x, window, &name) && name) {
    const bool match = title == name;
    XFree(name);
    if (match) return window;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(x, window, &root, &parent, &children, &count)) {
    // Depth first, the window before its children; the first match ends the loop at each level on
    // the way back up.
    for (unsigned i = 0; i < count && !found; ++i) found = FindIn(x, children[i], title);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

XClient::XClient() {
  m_display = XOpenDisplay(nullptr);
  if (!m_display) return;
  // Xlib's default handler (which ends the process) is replaced; a handler that the program
  // under test installed in this process stays.
  XErrorHandler previous = XSetErrorHandler(nullptr);
  // Setting null installs Xlib's default handler and returns the old one; putting the old one back
  // returns the default. If the two are equal, nobody had installed a handler. The handler belongs
  // to the process, not the connection, so IgnoreError stays in place after this client is
  // destroyed.
  XErrorHandler standard = XSetErrorHandler(previous);
  if (previous == standard) XSetErrorHandler(&IgnoreError);
}

XClient::~XClient() {
  if (m_display) XCloseDisplay(static_cast<Display*>(m_display));
}

unsigned long XClient::FindWindow(const std::string& title) const {
  if (!m_display) return 0;
  Display* x = static_cast<Display*>(m_display);
  return FindIn(x, DefaultRootWindow(x), title);
}

unsigned long XClient::WaitForWindow(const std::string& title, int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (unsigned long window = FindWindow(title)) return window;
    // Checked after the search, so even a timeout of 0 looks once. Without a display the wait ends
    // at once.
    if (!m_display || std::chrono::steady_clock::now() > deadline) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool XClient::IsMapped(unsigned long window) const {
  XWindowAttributes attributes;
  // The attribute request fails for a window that is gone, which gives false.
  return m_display && XGetWindowAttributes(static_cast<Display*>(m_display), window, &attributes) &&
         attributes.map_state == IsViewable;
}

void XClient::RequestClose(unsigned long window) const {
  if (!m_display) return;
  Display* x = static_cast<Display*>(m_display);
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  // Format 32 makes the receiver read data as longs, the atom in l[0] and the time in l[1].
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server sends the event to the client that created the window.
  XSendEvent(x, window, False, NoEventMask, &event);
  // Waits until the server has handled the request, so an error about the window arrives during
  // this call.
  XSync(x, False);
}

void XClient::Destroy(unsigned long window) const {
  if (!m_display) return;
  XDestroyWindow(static_cast<Display*>(m_display), window);
  XSync(static_cast<Display*>(m_display), False);
}

void XClient::SendButton(unsigned long window, int button, bool press, int x, int y) const {
  if (!m_display) return;
  Display* display = static_cast<Display*>(m_display);
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xbutton.type = press ? ButtonPress : ButtonRelease;
  event.xbutton.display = display;
  event.xbutton.window = window;
  event.xbutton.root = DefaultRootWindow(display);
  event.xbutton.button = static_cast<unsigned>(button);
  event.xbutton.x = x;
  event.xbutton.y = y;
  event.xbutton.same_screen = True;
  event.xbutton.time = CurrentTime;
  XSendEvent(display, window, False, press ? ButtonPressMask : ButtonReleaseMask, &event);
}

void XClient::WarpPointer(unsigned long window, int x, int y) const {
  if (!m_display) return;
  Display* display = static_cast<Display*>(m_display);
  // With None as the source window the pointer moves wherever it was, to x, y from the window's
  // origin.
  XWarpPointer(display, None, window, 0, 0, 0, 0, x, y);
  XSync(display, False);
}

void XClient::SendKey(unsigned long window, unsigned long keysym, bool press) const {
  if (!m_display) return;
  Display* display = static_cast<Display*>(m_display);
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xkey.type = press ? KeyPress : KeyRelease;
  event.xkey.display = display;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display);
  // The state field stays 0, so the event carries no modifiers: a capital letter's keysym sends
  // its key as if Shift were up.
  event.xkey.keycode = XKeysymToKeycode(display, keysym);
  event.xkey.same_screen = True;
  event.xkey.time = CurrentTime;
  XSendEvent(display, window, False, press ? KeyPressMask : KeyReleaseMask, &event);
}

void XClient::LockModifiers(unsigned mask) const {
  if (!m_display) return;
  Display* display = static_cast<Display*>(m_display);
  // The first mask picks the modifiers to change, the second their new state. LockMask alone turns
  // Caps Lock on and unlocks Shift and Control; a mask of 0 unlocks all three.
  XkbLockModifiers(display, XkbUseCoreKbd, ShiftMask | LockMask | ControlMask, mask);
  XSync(display, False);
}

void XClient::Sync() const {
  if (m_display) XSync(static_cast<Display*>(m_display), False);
}

}  // namespace testsupport
