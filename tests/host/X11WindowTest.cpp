// On an X server (run under xvfb-run): the SDL backend's window as other clients meet it. A
// close request is a quit event; a window destroyed by another client is a quit event too, and
// the X errors that follow neither end the process nor fail the calls that still name it; a
// press and release of a button that come in one pump still read as held, then released; the
// pointer put at places by another client (as a tablet or a remote desktop puts it) moves the
// mouse by the distances between them.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "host/Display.h"
#include "support/WaitUntil.h"
#include "support/XClient.h"

namespace {

using host::WindowEvent;
using host::WindowEventKind;

bool RecordEvent(const WindowEvent& event, void* user) {
  static_cast<std::vector<WindowEventKind>*>(user)->push_back(event.kind);
  return true;
}

class X11Window : public ::testing::Test {
 protected:
  void SetUp() override {
    display = host::CreateSdlDisplay();
    display->SetEventHandler(&RecordEvent, &events);
    ASSERT_TRUE(display->Open(kTitle, 320, 240, false)) << display->LastError();
    ASSERT_TRUE(x.IsOpen());
    window = x.FindWindow(kTitle);
    ASSERT_NE(window, 0u);
  }
  void TearDown() override { display->Close(); }
  // Pumps until a quit event came (true) or the deadline passed.
  bool PumpUntilQuit() {
    return testsupport::WaitUntil([&] {
      display->PumpEvents();
      return QuitCount() > 0;
    });
  }
  int QuitCount() const {
    int count = 0;
    for (WindowEventKind kind : events) count += kind == WindowEventKind::Quit;
    return count;
  }

  static constexpr const char* kTitle = "Ombra window";
  std::unique_ptr<host::CHostDisplay> display;
  std::vector<WindowEventKind> events;
  testsupport::XClient x;
  unsigned long window = 0;
};

TEST_F(X11Window, ACloseRequestIsAQuitEvent) {
  x.RequestClose(window);
  EXPECT_TRUE(PumpUntilQuit());
  EXPECT_EQ(QuitCount(), 1);
}

TEST_F(X11Window, AWindowDestroyedFromOutsideIsOneQuitAndNothingElse) {
  const uint16_t pixels[4] = {};
  ASSERT_TRUE(display->Present(pixels, 2, 2, 4, host::PresentFormat::R5G6B5));
  x.Destroy(window);
  EXPECT_TRUE(PumpUntilQuit());
  // The calls that still name the window (presentation, title, cursor, the end) go on.
  EXPECT_TRUE(display->Present(pixels, 2, 2, 4, host::PresentFormat::R5G6B5));
  const uint32_t picture[4] = {};
  EXPECT_TRUE(display->DrawPicture(picture, 2, 2, 8));
  display->SetTitle("gone");
  display->ShowCursor(true);
  for (int i = 0; i < 5; ++i) display->PumpEvents();
  EXPECT_EQ(QuitCount(), 1) << "the loss asks to quit once";
  display->Close();
  EXPECT_FALSE(display->IsOpen());
}

// Destroyed before any pump has seen it go: SDL still takes it for shown, and its close must not
// wait for an unmapping that never comes.
TEST_F(X11Window, AWindowDestroyedUnseenClosesWithoutWaiting) {
  x.Destroy(window);
  display->Close();
  EXPECT_FALSE(display->IsOpen());
}

TEST_F(X11Window, APressAndReleaseInOnePumpReadAsHeldThenReleased) {
  // SDL drops a click that comes within a few milliseconds of the window's focus.
  for (int i = 0; i < 10; ++i) {
    display->PumpEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  x.SendButton(window, 1, true, 10, 10);
  x.SendButton(window, 1, false, 10, 10);
  x.Sync();
  std::vector<int> readings;  // the left button's state at each reading that changed it
  int last = 0;
  testsupport::WaitUntil([&] {
    display->PumpEvents();
    const int held = display->ReadMouse().buttons[0] ? 1 : 0;
    if (held != last) readings.push_back(held);
    last = held;
    return readings.size() >= 2;
  });
  EXPECT_EQ(readings, (std::vector<int>{1, 0}));
}

TEST_F(X11Window, ThePointerPutAtPlacesMovesTheMouseByTheDistancesBetweenThem) {
  display->SetMouseCaptured(true);
  display->MovePointer(100, 100);
  struct Step {
    int x, y;    // where the pointer is put, in the window
    int dx, dy;  // the motion read
  } steps[] = {{150, 120, 50, 20}, {130, 120, -20, 0}, {130, 60, 0, -60}};
  for (int attempt = 0; attempt < 20; ++attempt) {  // the pointer's own move read away
    display->PumpEvents();
    display->ReadMouse();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.x << "," << step.y);
    x.WarpPointer(window, step.x, step.y);
    int dx = 0, dy = 0;
    for (int attempt = 0; attempt < 400 && (dx != step.dx || dy != step.dy); ++attempt) {
      display->PumpEvents();
      const host::MouseReading reading = display->ReadMouse();
      dx += reading.dx;
      dy += reading.dy;
      if (dx != step.dx || dy != step.dy) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(dx, step.dx);
    EXPECT_EQ(dy, step.dy);
  }
  display->SetMouseCaptured(false);
}

}  // namespace
