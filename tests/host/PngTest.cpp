// PNG files through cairo: 32-bit pixels written with any row pitch come back unchanged, and
// files that are not PNG pictures are refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/Png.h"
#include "support/TempDir.h"

namespace {

TEST(Png, PixelsComeBackAndBadFilesAreRefused) {
  testsupport::TempDir dir;
  const std::string path = (dir.Path() / "p.png").string();
  // Three by two pixels in rows of five, the padding ignored and the top byte dropped.
  const std::vector<uint32_t> rows = {0x00FF0000, 0x0000FF00, 0xFF0000FF, 0xDEAD, 0xBEEF,
                                      0x00123456, 0x00FFFFFF, 0x00000000, 0xDEAD, 0xBEEF};
  ASSERT_TRUE(host::WritePng(path, rows.data(), 3, 2, 5 * 4));
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(host::ReadPng(path, pixels, width, height));
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0}));

  EXPECT_FALSE(host::WritePng((dir.Path() / "none" / "p.png").string(), rows.data(), 3, 2, 20));
  EXPECT_FALSE(host::WritePng(path, rows.data(), 3, 2, 8)) << "a pitch shorter than a row";
  EXPECT_FALSE(host::WritePng(path, nullptr, 3, 2, 20));
  EXPECT_FALSE(host::ReadPng((dir.Path() / "missing.png").string(), pixels, width, height));
  const std::string text = dir.Write("text.png", "not a picture").string();
  EXPECT_FALSE(host::ReadPng(text, pixels, width, height));
  std::ifstream whole(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  const std::string cut = dir.Write("cut.png", bytes.substr(0, bytes.size() / 2)).string();
  EXPECT_FALSE(host::ReadPng(cut, pixels, width, height));
}

}  // namespace
