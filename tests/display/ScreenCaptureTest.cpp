// On an X server (run under xvfb-run): the window opened at 800 x 600 shows colour bands drawn
// through the surfaces, and an image shown in it, as a screenshot of the X display (xwd) proves
// pixel by pixel; presented through SDL's renderer or, with SCREEN_GL=1, through the window's
// OpenGL context.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "display/HostWindowOutput.h"
#include "host/Display.h"
#include "image/Draw.h"
#include "image/MipImage.h"
#include "support/XwdCapture.h"

namespace {

using namespace Vorngen;

using testsupport::Screenshot;

bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d < -12 || d > 12) return false;
  }
  return true;
}

// A place in the client area and the colour expected there.
struct Spot {
  int x, y;
  uint32_t rgb;
};

const uint32_t kBands[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF,
                            0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080};

// Eight vertical bands of 100 pixels: seven filled by DirectDraw, the last one stretched from
// a small surface in another format.
void DrawBands() {
  for (int i = 0; i < 7; ++i)
    Clear(BackBufferSurface, CIntRect(100 * i, 0, 100 * i + 99, 599),
          CColor(0xFF000000 | kBands[i]));
  CDirectDrawSurface tile(2, 2, CPixelFormat(kFormatA8R8G8B8), 0x2);
  Clear(tile, CColor(0xFF000000 | kBands[7]));
  Blit(BackBufferSurface, CIntRect(700, 0, 799, 599), tile, CIntRect(0, 0, 1, 1), DDBLT_WAIT);
}

class ScreenCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = host::SetDisplay(host::CreateSdlDisplay());
    // SCREEN_GL=1: the window is made for an OpenGL context and presents through it.
    const char* gl = std::getenv("SCREEN_GL");
    const bool wanted = gl && std::string(gl) == "1";
    host::Display().SetGlWanted(wanted);
    if (wanted && !host::Display().GlContext())
      GTEST_SKIP() << "no OpenGL 3.3 context on this X server: " << host::Display().LastError();
    for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it)
      if (it->name == "display") CDirectDraw::Driver(*it);
    ASSERT_NE(GetDirectDraw(), nullptr);
    const char* depth = std::getenv("SCREEN_DEPTH");
    m_depth = depth ? std::atoi(depth) : 24;
  }
  void TearDown() override {
    m_window.reset();
    ReleaseDirectXObjects();
    host::SetDisplay(std::move(m_previous));
  }

  // Shows and captures until the screen has the colours at the spots, a bounded number of
  // times: the X server may map the window a moment after it was asked to. The events are
  // handled before each showing, since an expose presents the back buffer again.
  void ExpectShown(const std::function<void()>& show, const std::vector<Spot>& spots) {
    std::string error, mismatch;
    for (int attempt = 0; attempt < 50; ++attempt) {
      DXDispatch(&DispatchTask());
      show();
      Screenshot shot;
      ASSERT_TRUE(testsupport::CaptureXwd("-root", shot, error)) << error;
      host::ClientRect c = host::Display().GetClientRect();
      mismatch.clear();
      for (const Spot& spot : spots) {
        int x = c.left + spot.x, y = c.top + spot.y;
        uint32_t got =
            x >= 0 && y >= 0 && x < shot.width && y < shot.height ? shot.Rgb(x, y) : 0xDEADBEEF;
        if (!Near(got, spot.rgb)) {
          char text[160];
          std::snprintf(text, sizeof text, "(%d, %d): %06X instead of %06X (window %d,%d) ", spot.x,
                        spot.y, got, spot.rgb, c.left, c.top);
          mismatch += text;
        }
      }
      if (mismatch.empty()) return;
    }
    FAIL() << mismatch;
  }

  void OpenWindow() {
    int formatId = m_depth == 16 ? kFormatR5G6B5 : kFormatX8R8G8B8;
    m_window = std::make_unique<CDirectDrawWindow>();
    m_window->Open(800, 600, CPixelFormat(formatId), 0, CPixelFormat(), "Ombra");
    EXPECT_EQ(BackBufferSurface.format.GetId(), formatId) << "the desktop's depth";
    host::ClientRect client = host::Display().GetClientRect();
    ASSERT_EQ(client.right - client.left, 800);
    ASSERT_EQ(client.bottom - client.top, 600);
  }

  std::unique_ptr<CDirectDrawWindow> m_window;
  int m_depth = 24;

 private:
  std::unique_ptr<host::CHostDisplay> m_previous;
};

TEST_F(ScreenCapture, BandsShowInAWindowOfTheDesktopDepth) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  EXPECT_EQ(host::Display().DesktopBitsPerPixel(), m_depth == 16 ? 16 : 32);
  DrawBands();
  std::vector<Spot> bands;
  for (int i = 0; i < 8; ++i) bands.push_back({100 * i + 50, 300, kBands[i]});
  ExpectShown([&] { m_window->Flip(); }, bands);
}

TEST_F(ScreenCapture, AnImageShowsAtTheWindowsCornerOverTheFrame) {
  ASSERT_NO_FATAL_FAILURE(OpenWindow());
  DrawBands();
  m_window->Flip();
  // 16-bit images show as the system reads 16-bit bitmaps: x1r5g5b5
  CMipImage image(150, 120, CPixelFormat(kFormatR5G5B5));
  ClearImage(image, CColor(0xFFFFFF00));
  FillRect(image, CIntRect(0, 0, 74, 119), CColor(0xFFFFFFFF));
  CHostWindowOutput output;
  ExpectShown([&] { ShowImageInWindow(output, image); }, {{20, 20, 0xFFFFFF},
                                                          {74, 119, 0xFFFFFF},
                                                          {75, 60, 0xFFFF00},
                                                          {149, 119, 0xFFFF00},
                                                          {150, 60, kBands[1]},
                                                          {250, 20, kBands[2]},
                                                          {50, 121, kBands[0]}});
}

}  // namespace
