// The application window: opening in a window and full screen, presentation, activation,
// window events and the bounded retries of a display held by another program.
#include <cstring>

#include "DisplayFixture.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "support/LogCapture.h"

namespace displaytest {
namespace {

using Window = DisplayTest;
using host::PresentFormat;
using host::WindowEventKind;

// Each case pairs a desktop depth with the matching back buffer format, then follows one red
// rectangle from Clear through Flip to the frame the memory display received.
TEST_F(Window, WindowedBackBufferTakesTheDesktopFormatAndFlipPresentsIt) {
  struct Case {
    int desktopBits;
    int formatId;
    PresentFormat present;
    // Full red, 0xFFFF0000, as it should read in the presented frame: in R5G6B5 the five red bits
    // are 31 << 11 = 0xF800, while X8R8G8B8 keeps 0xFF0000 without the alpha byte.
    uint32_t red;
  } cases[] = {{16, kFormatR5G6B5, PresentFormat::R5G6B5, 0xF800},
               {32, kFormatX8R8G8B8, PresentFormat::X8R8G8B8, 0xFF0000}};
  for (const Case& c : cases) {
    display->SetDesktopBitsPerPixel(c.desktopBits);
    CDirectDrawWindow& w = OpenWindow(800, 600, c.formatId, 0);
    EXPECT_EQ(w.flags, 0u);
    EXPECT_FALSE(display->IsFullScreen());
    host::ClientRect client = display->GetClientRect();
    EXPECT_EQ(client.right - client.left, 800);
    EXPECT_EQ(client.bottom - client.top, 600);
    EXPECT_EQ(BackBufferSurface.format.GetId(), c.formatId);
    EXPECT_EQ(BackBufferSurface.width, 800u);
    // The clamp rectangle has inclusive corners, so an 800x600 client area ends at 799, 599.
    EXPECT_EQ(InputState.clamp, CIntRect(0, 0, 799, 599));
    ASSERT_NE(GetPrimarySurface()->GetClipperObject(), nullptr);
    EXPECT_EQ(GetPrimarySurface()->GetClipperObject()->GetHWnd(), display);

    // The rectangle includes its right and bottom edges. The probes below read one pixel inside,
    // (150, 250), one just left of it at x = 99 and one just below it at y = 300.
    Clear(BackBufferSurface, CIntRect(100, 200, 199, 299), CColor(0xFFFF0000));
    int before = display->PresentCount();
    w.Flip();
    ASSERT_EQ(display->PresentCount(), before + 1);
    const host::CMemoryDisplay::Frame& frame = display->LastFrame();
    EXPECT_EQ(frame.format, c.present);
    EXPECT_EQ(frame.width, 800);
    EXPECT_EQ(frame.Pixel(150, 250), c.red);
    EXPECT_EQ(frame.Pixel(99, 250), 0u) << "the open cleared to black";
    EXPECT_EQ(frame.Pixel(150, 300), 0u);
    // Destroys the window so that the next case opens from scratch; the reference w must not be
    // used after this.
    window.reset();
  }
}

// Bit 0x01 survives the open only when a flip chain is used. With 0x21 it is cleared and 0x20
// remains, yet the display is still full screen, so w.flags alone does not tell whether the screen
// is taken over.
TEST_F(Window, FullScreenSoftwareOpensInTheRequestedDepthWithFlipOrBlitPresentation) {
  struct Case {
    uint32_t flags;
    uint32_t flagsAfter;
    int formatId;
    PresentFormat present;
  } cases[] = {
      {0x21, 0x20, kFormatR5G6B5, PresentFormat::R5G6B5},  // blit presentation
      {0x01, 0x01, kFormatR5G6B5, PresentFormat::R5G6B5},  // flip chain
      {0x21, 0x20, kFormatX8R8G8B8, PresentFormat::X8R8G8B8},
  };
  // The desktop stays at 32 bits for all cases, so the R5G6B5 cases show that the requested depth
  // wins over the desktop's.
  display->SetDesktopBitsPerPixel(32);
  for (const Case& c : cases) {
    CDirectDrawWindow& w = OpenWindow(1024, 768, c.formatId, c.flags);
    EXPECT_EQ(w.flags, c.flagsAfter);
    EXPECT_TRUE(display->IsFullScreen());
    EXPECT_EQ(BackBufferSurface.format.GetId(), c.formatId);
    // Taken from the flags after the open, because the requested flags carry the full-screen bit
    // in both modes.
    bool chain = (c.flagsAfter & kWindowFullScreen) != 0;
    EXPECT_EQ(GetPrimarySurface()->Caps() & DDSCAPS_FLIP, chain ? DDSCAPS_FLIP : 0u);
    Clear(BackBufferSurface, CColor(0xFF00FF00));
    w.Flip();
    EXPECT_EQ(display->LastFrame().format, c.present);
    EXPECT_EQ(display->LastFrame().width, 1024);
    EXPECT_NE(display->LastFrame().Pixel(512, 384), 0u);
    // An expose event presents unless the full-screen bit is set: blit presentation clears it.
    int presents = display->PresentCount();
    display->PostEvent(WindowEventKind::Expose);
    Dispatch();
    EXPECT_EQ(display->PresentCount(), presents + (chain ? 0 : 1));
    window.reset();
  }
}

TEST_F(Window, OpeningAgainRestylesTheSameWindow) {
  CDirectDrawWindow& w = OpenWindow(640, 480, kFormatR5G6B5, 0);
  EXPECT_FALSE(display->IsFullScreen());
  // The second Open is called directly on the live window, so the driver is selected here first;
  // Open raises when there is none.
  SelectDisplayDriver();
  w.Open(800, 600, CPixelFormat(kFormatR5G6B5), 0x21, CPixelFormat(), "Ombra 2");
  EXPECT_TRUE(display->IsFullScreen());
  EXPECT_EQ(display->OpenCount(), 2);
  EXPECT_EQ(display->Title(), "Ombra 2");
  EXPECT_TRUE(display->IsOpen());
  // The clamp must follow the new size; a stale one would still end at 639, 479.
  EXPECT_EQ(InputState.clamp, CIntRect(0, 0, 799, 599));
  EXPECT_EQ(BackBufferSurface.width, 800u);
}

TEST_F(Window, ExposePresentsAWindowedDisplayButAMinimisedWindowPresentsNothing) {
  CDirectDrawWindow& w = OpenWindow(640, 480, kFormatR5G6B5, 0);
  int presents = display->PresentCount();
  display->PostEvent(WindowEventKind::Expose);
  Dispatch();
  EXPECT_EQ(display->PresentCount(), presents + 1);

  // The same Size event is posted twice, first with minimized set and then cleared, to take the
  // window down and back up.
  host::WindowEvent minimise;
  minimise.kind = WindowEventKind::Size;
  minimise.minimized = true;
  display->PostEvent(minimise);
  Dispatch();
  EXPECT_TRUE(w.minimized);
  w.Flip();
  EXPECT_EQ(display->PresentCount(), presents + 1);
  minimise.minimized = false;
  display->PostEvent(minimise);
  Dispatch();
  w.Flip();
  // One present from the expose and one from this last Flip. The exact count also shows that
  // restoring the window presents nothing by itself.
  EXPECT_EQ(display->PresentCount(), presents + 2);
}

// The callback receives only the window, so the count lives in a global, and each test that uses
// it must set it to zero first.
int g_activations = 0;
void CountActivation(CDirectDrawWindow*) { ++g_activations; }

TEST_F(Window, ActivationFollowsFocusAcquiresInputAndHidesTheSystemCursor) {
  g_activations = 0;
  SetActivationCallback(CWindowCallbackPtr(CountActivation));
  CDirectDrawWindow& w = OpenWindow(640, 480, kFormatR5G6B5, 0);
  EXPECT_TRUE(w.active) << "active from creation";
  EXPECT_TRUE(w.CanRender());
  EXPECT_FALSE(display->CursorShown());
  EXPECT_TRUE(MouseDevice().Get()->IsAcquired());
  EXPECT_TRUE(display->IsMouseCaptured()) << "the mouse is exclusive by default";

  display->PostEvent(WindowEventKind::Deactivate);
  Dispatch();
  EXPECT_FALSE(w.active);
  EXPECT_FALSE(w.CanRender());
  EXPECT_TRUE(display->CursorShown());
  EXPECT_FALSE(KeyboardDevice().Get()->IsAcquired());
  EXPECT_FALSE(display->IsMouseCaptured());
  // The callback was installed before the open, so a count of 1 means that opening did not call it
  // and losing focus did.
  EXPECT_EQ(g_activations, 1);

  display->PostEvent(WindowEventKind::Activate);
  Dispatch();
  EXPECT_TRUE(w.active);
  EXPECT_TRUE(w.CanRender());
  EXPECT_FALSE(display->CursorShown());
  EXPECT_TRUE(KeyboardDevice().Get()->IsAcquired());
  EXPECT_EQ(g_activations, 2);
}

// Sharing affects only the capture: the mouse device is still acquired, as with the default
// exclusive mode.
TEST_F(Window, SharedMouseFlagLeavesThePointerFree) {
  OpenWindow(640, 480, kFormatR5G6B5, kWindowMouseShared);
  EXPECT_TRUE(MouseDevice().Get()->IsAcquired());
  EXPECT_FALSE(display->IsMouseCaptured());
}

// -1 means that no exit was requested, which keeps it distinct from the code 0 that a quit passes.
int g_exitCode = -1;
void RecordExit(int code) { g_exitCode = code; }

struct HookLog {
  std::vector<WindowEventKind> seen;
  bool passOn = true;
};

// The return value decides what happens next: true lets the window handle the event, false keeps
// it from going further. The user pointer must be the HookLog given to SetEventHook.
bool CoreHook(const host::WindowEvent& e, void* user) {
  auto* log = static_cast<HookLog*>(user);
  log->seen.push_back(e.kind);
  return log->passOn;
}

TEST_F(Window, QuitReachesTheCoreHookFirstAndThenEndsTheProgram) {
  // The exit function is replaced so that a quit is recorded instead of ending the test process;
  // the previous one is put back at the end.
  ExitFunction previous = SetExitFunction(RecordExit);
  g_exitCode = -1;
  CDirectDrawWindow& w = OpenWindow(640, 480, kFormatR5G6B5, 0);
  HookLog hook;
  w.SetEventHook(CoreHook, &hook);
  hook.passOn = false;
  display->PostEvent(WindowEventKind::Quit);
  Dispatch();
  EXPECT_EQ(g_exitCode, -1) << "the hook kept the event";
  hook.passOn = true;
  display->PostEvent(WindowEventKind::Quit);
  Dispatch();
  EXPECT_EQ(g_exitCode, 0);
  EXPECT_EQ(hook.seen,
            (std::vector<WindowEventKind>{WindowEventKind::Quit, WindowEventKind::Quit}));
  // The hook log is a local, while the window belongs to the fixture and outlives it, so the hook
  // is removed before the log goes out of scope.
  w.SetEventHook(nullptr, nullptr);
  SetExitFunction(previous);
}

TEST_F(Window, ADisplayHeldByAnotherProgramIsRetriedABoundedNumberOfTimes) {
  g_activations = 0;
  SetActivationCallback(CWindowCallbackPtr(CountActivation));
  // Runs once windowed and once full screen with blit presentation.
  for (uint32_t flags : {0u, 0x21u}) {
    CDirectDrawWindow& w = OpenWindow(640, 480, kFormatR5G6B5, flags);
    int presents = display->PresentCount();
    GetDirectDraw()->SetDisplayTakenForTest(true);
    testsupport::LogCapture log;
    w.Flip();  // lost at every round: gives up this frame
    EXPECT_EQ(display->PresentCount(), presents);
    EXPECT_TRUE(log.Contains("Erreur( CDirectDrawWindow \\ Flip )")) << log.Text();
    EXPECT_FALSE(w.CanRender());

    display->PostEvent(WindowEventKind::Deactivate);
    display->PostEvent(WindowEventKind::Activate);
    Dispatch();  // the cooperative-level test never passes: no restore, no callback
    // Deactivation still calls the callback once; the activation does not, because the display
    // cannot be regained.
    EXPECT_EQ(g_activations, 1) << flags;

    GetDirectDraw()->SetDisplayTakenForTest(false);
    display->PostEvent(WindowEventKind::Deactivate);
    display->PostEvent(WindowEventKind::Activate);
    Dispatch();
    // With the display free again, both events reach the callback: 1 + 2 = 3.
    EXPECT_EQ(g_activations, 3);
    w.Flip();
    EXPECT_EQ(display->PresentCount(), presents + 1);
    g_activations = 0;
    window.reset();
  }
}

TEST_F(Window, NoDirect3DDeviceMeansNoViewport) {
  CDirectDrawWindow& w = OpenWindow(640, 480, kFormatR5G6B5, kWindowDirect3D);
  EXPECT_EQ(w.flags & kWindowDirect3D, 0u) << "the Direct3D flag is dropped";
  EXPECT_EQ(GetDirect3DDevice(), nullptr);
  EXPECT_EQ(GetViewport(), nullptr);
  // Asking for a viewport without a device raises instead of returning null as GetViewport does.
  EXPECT_THROW(CDirect3DViewport::Viewport(CIntRect(0, 0, 639, 479)), CDirectDrawException);
  w.Clear(CColor(0xFFFFFFFF), 1);  // without a viewport the back buffer is cleared
  // The read lock must be held while the row memory is accessed, so the scope lives to the end of
  // the test.
  CImageLockScope lock;
  lock.Add(BackBufferSurface, CImage::kLockRead);
  uint16_t v = 0;
  std::memcpy(&v, BackBufferSurface.Row(10) + 20, 2);
  // White fills all 16 bits of an R5G6B5 pixel: 31 << 11 | 63 << 5 | 31 = 0xFFFF.
  EXPECT_EQ(v, 0xFFFF);
}

TEST_F(Window, OpenWithoutADriverRaises) {
  // The window is built by hand, without OpenWindow or SelectDisplayDriver, so that Open finds no
  // driver.
  window = std::make_unique<CDirectDrawWindow>();
  EXPECT_THROW(window->Open(640, 480, CPixelFormat(kFormatR5G6B5), 0, CPixelFormat(), "Ombra"),
               CDirectDrawException);
  // The opening mark must be cleared even when Open leaves by an exception.
  EXPECT_FALSE(window->opening);
}

}  // namespace
}  // namespace displaytest
