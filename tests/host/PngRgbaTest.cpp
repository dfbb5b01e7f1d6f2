// PNG files with alpha through libpng: pixels and their alpha come back unchanged; files that
// are not PNG pictures, or cut short, are refused with a reason.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/PngRgba.h"
#include "support/TempDir.h"

namespace {

TEST(PngRgba, PixelsWithAlphaComeBackAndBadFilesAreRefused) {
  testsupport::TempDir dir;
  const std::string path = (dir.Path() / "p.png").string();
  const std::vector<uint32_t> pixels = {0xFFFF0000, 0x8000FF00, 0x7F0000FF,
                                        0x00123456, 0x01FFFFFF, 0xFF000000};
  ASSERT_TRUE(host::WritePngArgb(path, pixels.data(), 3, 2));
  std::vector<uint32_t> read;
  int width = 0, height = 0;
  std::string error;
  ASSERT_TRUE(host::ReadPngArgb(path, read, width, height, error)) << error;
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);
  // libpng keeps the colour of fully transparent pixels only as far as its format allows.
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (pixels[i] >> 24) {
      EXPECT_EQ(read[i], pixels[i]) << i;
    }
  }
  EXPECT_EQ(read[3] >> 24, 0u);

  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const std::string& bad :
       {std::string("not a png at all"), bytes.substr(0, bytes.size() / 2)}) {
    const std::string badPath = dir.Write("bad.png", bad).string();
    error.clear();
    EXPECT_FALSE(host::ReadPngArgb(badPath, read, width, height, error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(host::ReadPngArgb((dir.Path() / "none.png").string(), read, width, height, error));
}

}  // namespace
