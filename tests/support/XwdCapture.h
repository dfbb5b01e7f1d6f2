// Screenshots of an X display through xwd: its picture, read from the dump's header, colour
// masks and pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct Screenshot {
  int width = 0;
  int height = 0;
  int bytesPerLine = 0;
  int bitsPerPixel = 0;
  bool msbFirst = false;
  uint32_t masks[3] = {};
  std::vector<uint8_t> pixels;

  // 0x00RRGGBB of a pixel, each channel widened to 8 bits.
  uint32_t Rgb(int x, int y) const;
};

// Runs "xwd -silent -display $DISPLAY" with the window argument ("-root", "-name TITLE"); false
// with the reason when it cannot be run or gives no picture of 16, 24 or 32 bits.
bool CaptureXwd(const std::string& window, Screenshot& shot, std::string& error);

}  // namespace testsupport
