// OpenGL test helpers: the offscreen context and picture comparisons.
#include "support/GlTest.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/Png.h"

namespace testsupport {

// Opens the offscreen context for OpenGL tests and judges how far two pictures differ.
// MatchPictures takes its figures from ComparePictures, tests the worst channel against the limits
// and, on a mismatch, saves both pictures and returns a message.
std::unique_ptr<host::CGlContext> OpenTestGlContext(std::string& why) {
  return host::CreateOffscreenGlContext("llvmpipe", "0", &why);
}

double PictureDifference::WorstMean() const { return std::max({mean[0], mean[1], mean[2]}); }
double PictureDifference::WorstShare() const { return std::max({offBy8[0], offBy8[1], offBy8[2]}); }

std::string PictureDifference::Describe() const {
  char text[200];
  std::snprintf(text, sizeof text,
                "mean difference b %.3f g %.3f r %.3f, share off by more than 8: b %.4f g %.4f "
                "r %.4f",
                mean[0], mean[1], mean[2], offBy8[0], offBy8[1], offBy8[2]);
  return text;
}

PictureDifference ComparePictures(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  PictureDifference d;
  // Only the common length is compared, and an empty picture gives no difference; MatchPictures
  // therefore checks the sizes itself.
  const size_t n = std::min(a.size(), b.size());
  if (n == 0) return d;
  for (size_t i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) {
      // Channel 0 is the low byte, blue; the top byte is ignored.
      const int x = (a[i] >> (8 * c)) & 0xFF, y = (b[i] >> (8 * c)) & 0xFF;
      const int diff = std::abs(x - y);
      d.mean[c] += diff;
      if (diff > 8) d.offBy8[c] += 1;
    }
  }
  // Turns sums into averages: with one of four pixels off by 20, the mean is 5 and the share 0.25.
  for (int c = 0; c < 3; ++c) {
    d.mean[c] /= static_cast<double>(n);
    d.offBy8[c] /= static_cast<double>(n);
  }
  return d;
}

std::string MatchPictures(const std::string& name, const std::vector<uint32_t>& device,
                          const std::vector<uint32_t>& software, int width, int height,
                          double maxMean, double maxShare) {
  const PictureDifference d = ComparePictures(device, software);
  // Both limits are inclusive.
  if (device.size() == software.size() && d.WorstMean() <= maxMean && d.WorstShare() <= maxShare)
    return "";
  const std::filesystem::path folder = std::filesystem::current_path() / "gl-pictures";
  std::error_code error;
  // The error-code form does not throw, so the message is returned even if the folder can't be
  // made.
  std::filesystem::create_directories(folder, error);
  const std::string devicePath = (folder / (name + "-device.png")).string();
  const std::string softwarePath = (folder / (name + "-software.png")).string();
  // The last argument is the row length in bytes, at 4 bytes a pixel.
  host::WritePng(devicePath, device.data(), width, height, width * 4);
  host::WritePng(softwarePath, software.data(), width, height, width * 4);
  return name + ": " + d.Describe() + "; pictures " + devicePath + " and " + softwarePath;
}

}  // namespace testsupport
