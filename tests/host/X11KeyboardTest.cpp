// On an X server (run under xvfb-run): the SDL backend answers what a key types from the
// server's keyboard map and the modifiers of the moment, not those of the key's press.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "host/Display.h"
#include "support/WaitUntil.h"
#include "support/XClient.h"

// Last: the X headers define macros (None, Expose...) that clash with names above.
// clang-format off
#include <X11/Xlib.h>
#include <X11/keysym.h>
// clang-format on

namespace {

TEST(X11Keyboard, KeysTypeWithTheModifiersOfTheMoment) {
  std::unique_ptr<host::CHostDisplay> display = host::CreateSdlDisplay();
  ASSERT_TRUE(display->Open("Ombra keys", 320, 240, false)) << display->LastError();
  testsupport::XClient x;
  ASSERT_TRUE(x.IsOpen());
  const unsigned long window = x.FindWindow("Ombra keys");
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
    x.LockModifiers(0);
    x.SendKey(window, c.symbol, true);
    x.SendKey(window, c.symbol, false);
    x.Sync();
    bool pressed = false;
    testsupport::WaitUntil([&] {
      display->PumpEvents();
      host::KeyEvent events[8];
      int n = display->ReadKeyEvents(events, 8);
      for (int i = 0; i < n; ++i) pressed |= events[i].code == c.code && events[i].data == 0x80;
      return pressed;
    });
    ASSERT_TRUE(pressed);
    x.LockModifiers(c.modifiers);
    EXPECT_EQ(display->KeyCharacter(c.code), c.expected);
  }
  x.LockModifiers(0);
  display->Close();
}

}  // namespace
