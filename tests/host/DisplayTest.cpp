// Window placement; the memory display: event delivery order, activity, the keyboard buffer,
// the mouse and presents.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "host/MemoryDisplay.h"

namespace {

using host::CMemoryDisplay;
using host::WindowEvent;
using host::WindowEventKind;

// Passed as the user pointer to both callbacks, so that hook and handler calls land in one list in
// the order they happen. hookPasses is the answer the hook gives.
struct Recorder {
  std::vector<std::string> calls;
  bool hookPasses = true;
};

// Records the event kind as a number, then answers whether the event may go on to the handler.
bool Hook(const WindowEvent& e, void* user) {
  auto* r = static_cast<Recorder*>(user);
  r->calls.push_back("hook" + std::to_string(static_cast<int>(e.kind)));
  return r->hookPasses;
}

bool Handler(const WindowEvent& e, void* user) {
  static_cast<Recorder*>(user)->calls.push_back("handler" +
                                                std::to_string(static_cast<int>(e.kind)));
  return true;
}

TEST(MemoryDisplay, EventsReachTheHookFirstThenTheHandlerUnlessTheHookStopsThem) {
  CMemoryDisplay display;
  Recorder r;
  display.SetEventHook(Hook, &r);
  display.SetEventHandler(Handler, &r);
  ASSERT_TRUE(display.Open("t", 640, 480, false));
  display.PostEvent(WindowEventKind::Expose);
  display.PostEvent(WindowEventKind::Quit);
  EXPECT_TRUE(r.calls.empty()) << "nothing is delivered before the pump";
  display.PumpEvents();
  EXPECT_EQ(r.calls, (std::vector<std::string>{"hook3", "handler3", "hook2", "handler2"}));
  r.calls.clear();
  // From here the hook refuses, so the list must end at "hook5" with no handler entry behind it.
  r.hookPasses = false;
  display.PostEvent(WindowEventKind::DisplayChange);
  display.PumpEvents();
  EXPECT_EQ(r.calls, (std::vector<std::string>{"hook5"}));
}

TEST(MemoryDisplay, ActiveFromCreationUntilFocusIsLostAndOnlyChangesAreDelivered) {
  CMemoryDisplay display;
  Recorder r;
  display.SetEventHandler(Handler, &r);
  EXPECT_FALSE(display.IsActive());
  ASSERT_TRUE(display.Open("t", 640, 480, false));
  EXPECT_TRUE(display.IsActive());
  display.PostEvent(WindowEventKind::Activate);  // already active: no change
  // Three events are posted but one call is expected: the first matches the present state, this
  // one changes it, and the next repeats it.
  display.PostEvent(WindowEventKind::Deactivate);
  display.PostEvent(WindowEventKind::Deactivate);
  display.PumpEvents();
  EXPECT_FALSE(display.IsActive());
  EXPECT_EQ(r.calls, (std::vector<std::string>{"handler1"}));
  ASSERT_TRUE(display.Open("t", 800, 600, true));  // a restyle does not reactivate
  EXPECT_FALSE(display.IsActive());
}

TEST(WindowPlacement, WindowedClientAreaStaysInsideTheWorkArea) {
  // A work area below a 30-pixel panel; a window frame with a 24-pixel title bar.
  const host::ClientRect area{0, 30, 1024, 768};
  // The second value is the title bar, so the client area may start no higher than 30 + 24 = 54
  // and no further left than 4.
  const host::WindowBorders frame{4, 24, 4, 4};
  struct Case {
    const char* label;
    host::ClientRect client;
    host::WindowBorders borders;
    host::ClientRect placed;
  };
  // In the second row the client is 640 by 480. Its right edge may reach 1024 - 4 = 1020 and its
  // bottom 768 - 4 = 764, which puts the left at 380 and the top at 284. In the fourth row the
  // client cannot fit: it keeps its size, the left and top limits win, and it hangs over at the
  // right and bottom.
  const Case cases[] = {
      {"inside stays", {100, 100, 740, 580}, frame, {100, 100, 740, 580}},
      {"past the right and bottom", {500, 400, 1140, 880}, frame, {380, 284, 1020, 764}},
      {"past the left and top", {-50, 10, 590, 490}, frame, {4, 54, 644, 534}},
      {"larger than the area", {200, 200, 1224, 968}, frame, {4, 54, 1028, 822}},
      {"exactly the area without borders", {-10, 0, 1014, 738}, {}, {0, 30, 1024, 768}},
  };
  for (const Case& c : cases) {
    host::ClientRect r = host::KeepInsideWorkArea(c.client, area, c.borders);
    EXPECT_EQ(r.left, c.placed.left) << c.label;
    EXPECT_EQ(r.top, c.placed.top) << c.label;
    EXPECT_EQ(r.right, c.placed.right) << c.label;
    EXPECT_EQ(r.bottom, c.placed.bottom) << c.label;
  }
}

TEST(MemoryDisplay, PlacesItsWindowInsideTheWorkAreaAndRefusesAnEmptySize) {
  CMemoryDisplay display;
  display.SetWorkArea({0, 30, 1024, 768});
  // The height is 768 - 30 = 738, so the window fills the work area exactly and can only sit at
  // (0, 30).
  ASSERT_TRUE(display.Open("t", 1024, 738, false));
  host::ClientRect c = display.GetClientRect();
  EXPECT_EQ(c.left, 0);
  EXPECT_EQ(c.top, 30);
  EXPECT_EQ(c.right - c.left, 1024);
  EXPECT_EQ(c.bottom - c.top, 738);
  EXPECT_FALSE(display.Open("t", 0, 600, false));
}

TEST(MemoryDisplay, KeyBufferKeepsOrderHoldsAtMost256AndReportsTheOverflowOnce) {
  CMemoryDisplay display;
  // Codes repeat after 200 events. The buffer keeps events 0 to 255, read as 100 and then 156, so
  // neither reading meets the same key twice and none is cut short by the rule that a key's second
  // change waits for the next reading.
  for (int i = 0; i < 300; ++i) {
    if (i % 2 == 0)
      display.PressKey(static_cast<uint8_t>(i % 200 + 1));
    else
      display.ReleaseKey(static_cast<uint8_t>(i % 200 + 1));
  }
  host::KeyEvent events[300];
  int first = display.ReadKeyEvents(events, 100);
  int rest = display.ReadKeyEvents(events + first, 300);
  EXPECT_EQ(first, 100);
  EXPECT_EQ(first + rest, host::CHostDisplay::kKeyBufferSize);
  for (int i = 0; i < first + rest; ++i) {
    EXPECT_EQ(events[i].code, i % 200 + 1) << i;
    EXPECT_EQ(events[i].data, i % 2 == 0 ? 0x80 : 0) << i;
    if (i > 0) {
      // Sequence numbers must keep rising across the two readings as well as inside each.
      EXPECT_GT(events[i].sequence, events[i - 1].sequence);
    }
  }
  EXPECT_TRUE(display.KeyBufferOverflowed());
  // Asking about the overflow clears it, so the second question gets false.
  EXPECT_FALSE(display.KeyBufferOverflowed());
  EXPECT_EQ(display.ReadKeyEvents(events, 10), 0);
}

// Key events between two readings, each row a sequence of events (code, pressed) and the events
// of the readings that follow (code, and 0x80 on press).
TEST(MemoryDisplay, EachKeyChangeBetweenReadingsShowsInAReading) {
  // A reading stops before the second change of a key it has already reported, so a caller that
  // keeps only the latest state per key still sees a quick tap. In the last row, the first reading
  // gives only the press of 16. The press of 17 must not overtake the release of 16, so both come
  // in the second reading.
  struct Case {
    const char* what;
    std::vector<std::pair<uint8_t, bool>> events;
    std::vector<std::vector<std::pair<uint8_t, uint8_t>>> readings;
  } cases[] = {
      {"a tap", {{30, true}, {30, false}}, {{{30, 0x80}}, {{30, 0}}, {}}},
      {"two taps",
       {{30, true}, {30, false}, {30, true}, {30, false}},
       {{{30, 0x80}}, {{30, 0}}, {{30, 0x80}}, {{30, 0}}}},
      {"keys pressed together, then released",
       {{29, true}, {30, true}, {30, false}, {29, false}},
       {{{29, 0x80}, {30, 0x80}}, {{30, 0}, {29, 0}}}},
      {"a key after a tap waits behind its release",
       {{16, true}, {16, false}, {17, true}},
       {{{16, 0x80}}, {{16, 0}, {17, 0x80}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMemoryDisplay display;
    for (const auto& [code, pressed] : c.events) {
      if (pressed)
        display.PressKey(code);
      else
        display.ReleaseKey(code);
    }
    for (size_t i = 0; i < c.readings.size(); ++i) {
      // Eight is more than any row queues, so a reading that comes back short was ended by the
      // rule and not by lack of room.
      host::KeyEvent events[8];
      const int n = display.ReadKeyEvents(events, 8);
      std::vector<std::pair<uint8_t, uint8_t>> read;
      for (int k = 0; k < n; ++k) read.emplace_back(events[k].code, events[k].data);
      EXPECT_EQ(read, c.readings[i]) << "reading " << i;
    }
  }
}

TEST(MemoryDisplay, MouseReadingSumsMotionSinceTheLastReadAndKeepsButtons) {
  CMemoryDisplay display;
  display.MoveMouse(3, -4);
  display.MoveMouse(10, 1);
  display.TurnWheel(2);
  display.TurnWheel(-1);
  display.SetMouseButton(1, true);
  // Motion adds up to 3 + 10 = 13 and -4 + 1 = -3. The wheel has gone one notch net, which is
  // reported as 120.
  host::MouseReading m = display.ReadMouse();
  EXPECT_EQ(m.dx, 13);
  EXPECT_EQ(m.dy, -3);
  EXPECT_EQ(m.dz, 120);
  EXPECT_EQ(m.buttons[0], 0);
  EXPECT_EQ(m.buttons[1], 0x80);
  // The first reading used up the motion, while button state is a level and stays until it is
  // changed.
  m = display.ReadMouse();
  EXPECT_EQ(m.dx, 0);
  EXPECT_EQ(m.dz, 0);
  EXPECT_EQ(m.buttons[1], 0x80) << "a held button stays held";
}

// Button changes between two readings, each row a sequence of changes (button, down) and the
// held buttons (bit per button) of the readings that follow.
TEST(MemoryDisplay, EachButtonChangeBetweenReadingsShowsInAReading) {
  // Buttons follow the same rule as keys: the second change of one button ends the reading. In the
  // fifth row, button 0 goes down in the first reading (bits 1). Its release and the press of
  // button 1 then arrive together in the second (bits 2). Once the changes run out, the last state
  // repeats.
  struct Case {
    const char* what;
    std::vector<std::pair<int, bool>> changes;
    std::vector<unsigned> readings;
  } cases[] = {
      {"a click", {{0, true}, {0, false}}, {1, 0, 0}},
      {"a double click", {{0, true}, {0, false}, {0, true}, {0, false}}, {1, 0, 1, 0}},
      {"two buttons pressed together", {{0, true}, {1, true}}, {3, 3}},
      {"left held, right clicked", {{0, true}, {1, true}, {1, false}}, {3, 1, 1}},
      {"changes of other buttons wait behind a second change",
       {{0, true}, {0, false}, {1, true}},
       {1, 2}},
      {"a release of a button not held changes nothing", {{2, false}, {0, true}}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CMemoryDisplay display;
    for (const auto& [button, down] : c.changes) display.SetMouseButton(button, down);
    for (size_t i = 0; i < c.readings.size(); ++i) {
      host::MouseReading m = display.ReadMouse();
      unsigned held = 0;
      // Packs the held buttons into bits, so that 3 means buttons 0 and 1 together.
      for (int b = 0; b < 4; ++b)
        if (m.buttons[b] & 0x80) held |= 1u << b;
      EXPECT_EQ(held, c.readings[i]) << "reading " << i;
    }
  }
}

TEST(MemoryDisplay, PresentCopiesTopDownAndBottomUpBuffers) {
  CMemoryDisplay display;
  ASSERT_TRUE(display.Open("t", 4, 2, false));
  // Two rows of two x8r8g8b8 pixels, with padding after each row.
  uint32_t memory[2][3] = {{0x11, 0x12, 0xDEAD}, {0x21, 0x22, 0xDEAD}};
  // The pitch of 12 bytes covers two pixels and one padding value; 0xDEAD would turn up in the
  // frame if the pitch were ignored.
  ASSERT_TRUE(display.Present(memory, 2, 2, 12, host::PresentFormat::X8R8G8B8));
  EXPECT_EQ(display.LastFrame().Pixel(1, 0), 0x12u);
  EXPECT_EQ(display.LastFrame().Pixel(0, 1), 0x21u);
  // With a negative pitch the pointer names the top row of the picture, here the last one in
  // memory, and each step goes 12 bytes back. Pixel (0, 0) is therefore 0x21.
  ASSERT_TRUE(display.Present(memory[1], 2, 2, -12, host::PresentFormat::X8R8G8B8));
  EXPECT_EQ(display.LastFrame().Pixel(0, 0), 0x21u);
  EXPECT_EQ(display.LastFrame().Pixel(1, 1), 0x12u);
  EXPECT_EQ(display.PresentCount(), 2);
  display.Close();
  // A closed display refuses the frame, even though the same call succeeded while it was open.
  EXPECT_FALSE(display.Present(memory, 2, 2, 12, host::PresentFormat::X8R8G8B8));
}

}  // namespace
