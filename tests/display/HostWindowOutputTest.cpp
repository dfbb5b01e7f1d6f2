// Images shown in the program's window through the host display.
#include "DisplayFixture.h"
#include "display/HostWindowOutput.h"
#include "image/Draw.h"
#include "image/MipImage.h"

namespace displaytest {
namespace {

using HostWindowOutput = DisplayTest;

TEST_F(HostWindowOutput, ShowsTheImageAtTheClientAreasCornerCutToIt) {
  CMipImage image(400, 100, CPixelFormat(kFormatX8R8G8B8));
  ClearImage(image, CColor(0xFF0000FF));
  // Rectangle bounds are inclusive: 0..99 by 0..49 is 100 x 50 pixels. That is why (99, 49) is
  // expected red and (100, 49) still has the blue of the clear.
  FillRect(image, CIntRect(0, 0, 99, 49), CColor(0xFFFF0000));
  CHostWindowOutput output;
  ShowImageInWindow(output, image);
  EXPECT_EQ(display->PictureCount(), 0) << "no window yet";

  ASSERT_TRUE(display->Open("Ombra", 320, 240, false));
  ShowImageInWindow(output, image);
  ASSERT_EQ(display->PictureCount(), 1);
  const host::CMemoryDisplay::Frame& shown = display->LastPicture();
  // The 400-pixel width is cut to the 320 of the client area, while the height of 100 fits within
  // 240 and stays whole.
  EXPECT_EQ(shown.width, 320);
  EXPECT_EQ(shown.height, 100);
  EXPECT_EQ(shown.Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(shown.Pixel(99, 49), 0xFF0000u);
  EXPECT_EQ(shown.Pixel(100, 49), 0x0000FFu);
  EXPECT_EQ(shown.Pixel(319, 99), 0x0000FFu);
  EXPECT_FALSE(image.IsLocked());
}

}  // namespace
}  // namespace displaytest
