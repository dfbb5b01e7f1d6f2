// The input pass: scripted keyboard and mouse events into the shared input state, callbacks,
// lost and missing devices.
#include <string>
#include <vector>

#include "DisplayFixture.h"
#include "support/LogCapture.h"

namespace displaytest {
namespace {

// Trace shared by the callbacks below. They are plain functions without access to the fixture, so
// they append here, and tests compare the whole list to check both which callbacks ran and in what
// order.
std::vector<std::string> g_calls;

void KeyDown(void*) { g_calls.push_back("down " + std::to_string(InputState.lastKey)); }
void KeyUp(void*) { g_calls.push_back("up " + std::to_string(InputState.lastKey)); }
void OtherKeyDown(void*) { g_calls.push_back("other " + std::to_string(InputState.lastKey)); }
// Replaces the key-down callback while that same callback is running, so the test can see which
// function receives the following event.
void SwapKeyCallbacks(void*) {
  g_calls.push_back("swap " + std::to_string(InputState.lastKey));
  InputState.onKeyDown = CInputCallbackPtr(OtherKeyDown);
}
void ButtonDown(void*) {
  g_calls.push_back("button down " + std::to_string(InputState.lastButton));
}
void ButtonUp(void*) { g_calls.push_back("button up " + std::to_string(InputState.lastButton)); }
// Records deltaX and mouseX as they stand at the moment of the call, which shows whether the
// position has been updated yet.
void Moved(void*) {
  g_calls.push_back("move " + std::to_string(InputState.deltaX) + " at " +
                    std::to_string(InputState.mouseX));
}

class InputPass : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // The trace is a global and outlives a test, so entries of an earlier test would otherwise
    // spoil the comparisons.
    g_calls.clear();
  }
  void OpenAt640() {
    OpenWindow(640, 480, kFormatR5G6B5, 0);
    InputState.onKeyDown = CInputCallbackPtr(KeyDown);
    InputState.onKeyUp = CInputCallbackPtr(KeyUp);
    InputState.onButtonDown = CInputCallbackPtr(ButtonDown);
    InputState.onButtonUp = CInputCallbackPtr(ButtonUp);
    InputState.onMouseMove = CInputCallbackPtr(Moved);
  }
};

TEST_F(InputPass, KeyEventsSetKeyStatesInOrderAndCallTheCallbacks) {
  OpenAt640();
  EXPECT_EQ(GetKeyCodeMode(), 1) << "the keyboard switches to scan codes";
  display->PressKey(30);  // a
  display->PressKey(16);  // q, tapped between two passes
  display->ReleaseKey(16);
  display->PressKey(17);  // w, waits behind the tap's release
  // This pass takes 30 down and 16 down, then stops at the release of 16, because that key went
  // down in the same pass. The release and the press of 17 stay queued for the next Dispatch, so a
  // quick tap is visible for one whole pass.
  Dispatch();
  EXPECT_EQ(InputState.keys[30], 1);
  EXPECT_EQ(InputState.keys[16], 1) << "a tap is held for one pass";
  EXPECT_EQ(InputState.lastKey, 16);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"down 30", "down 16"}));
  EXPECT_TRUE(IsKeyHeld(KeyNumber("a")));
  EXPECT_TRUE(IsKeyHeld(KeyNumber("q")));
  g_calls.clear();
  Dispatch();
  EXPECT_EQ(InputState.keys[16], 0);
  EXPECT_EQ(InputState.keys[17], 1);
  EXPECT_EQ(InputState.lastKey, 17);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"up 16", "down 17"}));
  EXPECT_TRUE(IsKeyHeld(KeyNumber("a")));
  EXPECT_FALSE(IsKeyHeld(KeyNumber("q")));
}

TEST_F(InputPass, ACallbackThatReplacesTheKeyCallbacksActsFromTheNextEvent) {
  OpenAt640();
  InputState.onKeyDown = CInputCallbackPtr(SwapKeyCallbacks);
  display->PressKey(2);
  display->PressKey(3);
  // Both presses are handled in one pass: key 2 runs the swapping callback, and key 3 already goes
  // to the replacement.
  Dispatch();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"swap 2", "other 3"}));
}

TEST_F(InputPass, MouseMovesByDeltasInsideTheClampAndSumsTheWheel) {
  OpenAt640();
  InputState.mouseX = 600;
  InputState.mouseY = 10;
  display->MoveMouse(5000, -30);
  display->TurnWheel(2);
  Dispatch();
  // 600 + 5000 is clamped to 639, the last column of the 640-wide window. Likewise 10 - 30 gives
  // -20, which is clamped to 0.
  EXPECT_EQ(InputState.mouseX, 639);
  EXPECT_EQ(InputState.mouseY, 0);
  // Each wheel notch counts 120, so two notches give 240.
  EXPECT_EQ(InputState.deltaZ, 240);
  EXPECT_EQ(InputState.wheel, 240);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"move 5000 at 600"}))
      << "the callback sees the old position";

  g_calls.clear();
  InputState.sensitivityX = 0.5f;
  display->MoveMouse(-7, 0);  // truncated: -3
  display->TurnWheel(-1);
  Dispatch();
  // 639 - 3 = 636. The wheel total runs on across passes: 240 - 120 = 120.
  EXPECT_EQ(InputState.mouseX, 636);
  EXPECT_EQ(InputState.wheel, 120);

  g_calls.clear();
  // A pass without motion calls no callback and sets the delta back to 0, but keeps the position
  // and the wheel total.
  Dispatch();  // nothing moved
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(InputState.mouseX, 636);
  EXPECT_EQ(InputState.deltaX, 0);
  EXPECT_EQ(InputState.wheel, 120);
}

// The pointer follows the cursor where the pointer's own motion did not take it, and only there.
TEST_F(InputPass, ThePointerFollowsTheCursorWhereItsMotionDoesNotTakeIt) {
  OpenAt640();
  struct Step {
    const char* what;
    int setX, setY;  // the game puts the cursor there first (-1: leaves it)
    float sensitivity;
    int dx, dy;
    int x, y;      // the cursor after the pass
    bool follows;  // the pointer was put there
  } steps[] = {
      {"the game moves the cursor", 100, 100, 1.0f, 0, 0, 100, 100, true},
      {"the pointer's motion", -1, -1, 1.0f, 10, 5, 110, 105, false},
      {"scaled by the sensitivity", -1, -1, 0.5f, 10, 0, 115, 105, true},
      {"held by the clamp", 630, 470, 1.0f, 0, 0, 630, 470, true},
      {"pushed past the edge", -1, -1, 1.0f, 20, 20, 639, 479, true},
      {"no motion", -1, -1, 1.0f, 0, 0, 639, 479, false},
  };
  // The rows share one window and depend on their order, since each starts where the one before
  // left the cursor. From 110 a motion of 10 at sensitivity 0.5 ends at 115, while the pointer
  // itself went 10 and has to be put back. From 630 a motion of 20 is held at 639.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.setX >= 0) {
      InputState.mouseX = step.setX;
      InputState.mouseY = step.setY;
    }
    InputState.sensitivityX = InputState.sensitivityY = step.sensitivity;
    // The count is compared before and after, so one placing of the pointer is expected at most
    // per pass.
    const int before = display->PointerMoves();
    display->MoveMouse(step.dx, step.dy);
    Dispatch();
    EXPECT_EQ(InputState.mouseX, step.x);
    EXPECT_EQ(InputState.mouseY, step.y);
    EXPECT_EQ(display->PointerMoves() - before, step.follows ? 1 : 0);
    if (step.follows) {
      EXPECT_EQ(display->PointerX(), step.x);
      EXPECT_EQ(display->PointerY(), step.y);
    }
  }
}

TEST_F(InputPass, ButtonsChangeInBitOrderAndRememberTheLastOne) {
  OpenAt640();
  display->SetMouseButton(0, true);
  display->SetMouseButton(1, true);
  Dispatch();
  // Buttons are bits: button 0 is 1 and button 1 is 2, together 3. lastButton holds the bit of the
  // button, not its index.
  EXPECT_EQ(InputState.buttons, 3u);
  EXPECT_EQ(InputState.lastButton, 2u);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"button down 1", "button down 2"}));
  g_calls.clear();
  display->SetMouseButton(0, false);
  display->SetMouseButton(3, true);
  Dispatch();
  // From 3, bit 1 goes and bit 8 comes, leaving 2 + 8 = 0xA. Changes are reported from the lowest
  // bit up, so the release of 1 precedes the press of 8.
  EXPECT_EQ(InputState.buttons, 0xAu);
  EXPECT_EQ(InputState.previousButtons, 0xAu);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"button up 1", "button down 8"}));
}

TEST_F(InputPass, AnInactiveWindowReadsNothing) {
  OpenAt640();
  display->PostEvent(host::WindowEventKind::Deactivate);
  // Input is read before window events are handled, so this pass merely delivers the deactivation.
  // The key and the motion must come after it to meet an inactive window.
  Dispatch();
  display->PressKey(30);
  display->MoveMouse(10, 10);
  Dispatch();
  EXPECT_EQ(InputState.keys[30], 0);
  EXPECT_EQ(InputState.mouseX, 0);
  display->PostEvent(host::WindowEventKind::Activate);
  Dispatch();  // the pass runs before the pump: the next pass reads
  Dispatch();
  // The key went down while the window was inactive and was not released since, so it reads as
  // held once passes read again.
  EXPECT_EQ(InputState.keys[30], 1);
}

// Returning false keeps an event from the window. With this hook the window goes on believing it
// is active while the display has lost the focus.
bool KeepFocusEvents(const host::WindowEvent& e, void*) {
  return e.kind != host::WindowEventKind::Deactivate && e.kind != host::WindowEventKind::Activate;
}

// The host lost the focus but the window has not heard of it yet: re-acquiring cannot work.
TEST_F(InputPass, InputThatCannotBeAcquiredAgainIsSkippedAfterAFewRounds) {
  OpenAt640();
  window->SetEventHook(KeepFocusEvents, nullptr);
  display->PostEvent(host::WindowEventKind::Deactivate);
  Dispatch();
  ASSERT_TRUE(window->active);
  ASSERT_FALSE(display->IsActive());
  display->PressKey(30);
  testsupport::LogCapture log;
  // Two failing passes are run so that the check below can tell one log entry for the whole loss
  // from one entry per pass.
  EXPECT_NO_THROW(Dispatch());
  EXPECT_NO_THROW(Dispatch());
  EXPECT_EQ(InputState.keys[30], 0);
  EXPECT_TRUE(log.Contains("clavier perdu")) << log.Text();
  EXPECT_TRUE(log.Contains("souris perdu")) << log.Text();
  // The first and the last occurrence are at the same place, so there is exactly one.
  EXPECT_EQ(log.Text().find("clavier perdu"), log.Text().rfind("clavier perdu")) << "logged once";
  // The hook hides this event from the window too, which does not matter: the window never became
  // inactive, and the display having the focus again is enough for the devices to be acquired.
  display->PostEvent(host::WindowEventKind::Activate);
  Dispatch();
  Dispatch();
  EXPECT_EQ(InputState.keys[30], 1) << "acquired again once the focus is back";
  window->SetEventHook(nullptr, nullptr);
}

TEST_F(InputPass, MissingKeyboardAndMouseAreLoggedAndTheProgramGoesOn) {
  struct Case {
    std::vector<host::InputDeviceInfo> devices;
    bool keyboard;
    bool mouse;
  } cases[] = {
      {{}, false, false},
      {{{host::InputDeviceKind::Mouse, "Mouse"}}, false, true},
      {{{host::InputDeviceKind::Keyboard, "Keyboard"}}, true, false},
  };
  for (const Case& c : cases) {
    // The cases share one test, so the input state of the case before is reset first. The device
    // list and the log capture must both be in place before the window opens, because the messages
    // about missing devices are expected from the opening.
    ResetInputForTest();
    display->SetInputDevices(c.devices);
    testsupport::LogCapture log;
    OpenAt640();
    EXPECT_EQ(KeyboardDevice().Get() != nullptr, c.keyboard);
    EXPECT_EQ(MouseDevice().Get() != nullptr, c.mouse);
    EXPECT_EQ(log.Contains("aucun clavier"), !c.keyboard) << log.Text();
    EXPECT_EQ(log.Contains("aucune souris"), !c.mouse) << log.Text();
    // Events are sent for both devices in every case. Those of a missing device must leave the
    // state at 0 without raising.
    display->PressKey(30);
    display->MoveMouse(3, 4);
    EXPECT_NO_THROW(Dispatch());
    EXPECT_EQ(InputState.keys[30], c.keyboard ? 1 : 0);
    EXPECT_EQ(InputState.mouseX, c.mouse ? 3 : 0);
    // Closes this case's window before the next case resets the input and opens its own.
    window.reset();
  }
}

}  // namespace
}  // namespace displaytest
