// SDL2 backend without a screen (SDL's dummy video driver): window life, presentation and
// pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/Display.h"
#include "host/SdlKeyMap.h"

namespace {

TEST(SdlDisplay, OpensRestylesPresentsBothFormatsDrawsPicturesAndCloses) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  std::unique_ptr<host::CHostDisplay> display = host::CreateSdlDisplay();
  ASSERT_TRUE(display->Open("Ombra", 640, 480, false)) << display->LastError();
  EXPECT_TRUE(display->IsOpen());
  EXPECT_TRUE(display->IsActive());
  std::vector<uint16_t> small(640 * 480, 0xF800);
  EXPECT_TRUE(display->Present(small.data(), 640, 480, 1280, host::PresentFormat::R5G6B5))
      << display->LastError();
  ASSERT_TRUE(display->Open("Ombra", 800, 600, true)) << display->LastError();
  EXPECT_TRUE(display->IsFullScreen());
  std::vector<uint32_t> big(800 * 600, 0x00FF00);
  EXPECT_TRUE(
      display->Present(big.data() + 800 * 599, 800, 600, -3200, host::PresentFormat::X8R8G8B8))
      << display->LastError();
  EXPECT_TRUE(display->DrawPicture(big.data(), 80, 60, 3200)) << display->LastError();
  display->PumpEvents();
  display->Close();
  EXPECT_FALSE(display->IsOpen());
  EXPECT_FALSE(display->Present(big.data(), 800, 600, 3200, host::PresentFormat::X8R8G8B8));
  EXPECT_FALSE(display->DrawPicture(big.data(), 80, 60, 3200));
}

TEST(SdlKeyMap, TranslatesKeysByPositionNotByLayout) {
  struct Case {
    int sdl;
    uint8_t dik;
  } cases[] = {
      {41, 1},     // escape
      {4, 30},     // the key left of S, whatever the layout names it
      {20, 16},    // Q position
      {224, 29},   // left control
      {228, 157},  // right control
      {88, 156},   // keypad enter
      {82, 200},   // up
      {100, 86},   // the extra key of ISO keyboards
      {0, 0},      // unknown
      {-1, 0},    {100000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(host::DikFromSdlScancode(c.sdl), c.dik) << c.sdl;
}

}  // namespace
