// On an X server (run under xvfb-run): the SDL backend answers what a key types from the
// server's keyboard map and the modifiers of the moment, not those of the key's press.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "host/Display.h"

// Last: the X headers define macros (None, Expose...) that clash with names above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/keysym.h>
// clang-format on

namespace {

// The top-level window called `title`, or 0.
Window FindWindow(Display* x, const char* title) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(x, children[i], &name) && name) {
      if (std::strcmp(name, title) == 0) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

void SendKey(Display* x, Window window, KeySym symbol, int type) {
  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xkey.type = type;
  event.xkey.display = x;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(x);
  event.xkey.keycode = XKeysymToKeycode(x, symbol);
  event.xkey.same_screen = True;
  event.xkey.time = CurrentTime;
  XSendEvent(x, window, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
}

void LockModifiers(Display* x, unsigned mask) {
  XkbLockModifiers(x, XkbUseCoreKbd, ShiftMask | LockMask | ControlMask, mask);
  XSync(x, False);
}

TEST(X11Keyboard, KeysTypeWithTheModifiersOfTheMoment) {
  std::unique_ptr<host::CHostDisplay> display = host::CreateSdlDisplay();
  ASSERT_TRUE(display->Open("Ombra keys", 320, 240, false)) << display->LastError();
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  Window window = FindWindow(x, "Ombra keys");
  ASSERT_NE(window, 0u);

  struct Case {
    uint8_t code;
    KeySym symbol;
    unsigned modifiers;  // locked after the press, before the question
    uint32_t expected;
  } cases[] = {
      {30, XK_a, 0, 'a'},         {30, XK_a, ShiftMask, 'A'}, {30, XK_a, LockMask, 'A'},
      {2, XK_1, 0, '1'},          {2, XK_1, ShiftMask, '!'},  {2, XK_1, LockMask, '1'},
      {30, XK_a, ControlMask, 0}, {57, XK_space, 0, ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.code) << " modifiers " << c.modifiers);
    LockModifiers(x, 0);
    SendKey(x, window, c.symbol, KeyPress);
    SendKey(x, window, c.symbol, KeyRelease);
    XSync(x, False);
    bool pressed = false;
    for (int attempt = 0; attempt < 200 && !pressed; ++attempt) {
      display->PumpEvents();
      host::KeyEvent events[8];
      int n = display->ReadKeyEvents(events, 8);
      for (int i = 0; i < n; ++i) pressed |= events[i].code == c.code && events[i].data == 0x80;
      if (!pressed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(pressed);
    LockModifiers(x, c.modifiers);
    EXPECT_EQ(display->KeyCharacter(c.code), c.expected);
  }
  LockModifiers(x, 0);
  XCloseDisplay(x);
  display->Close();
}

}  // namespace
