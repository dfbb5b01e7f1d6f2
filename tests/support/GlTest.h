// Test helpers for the OpenGL device: the offscreen llvmpipe context (tests skip, saying why,
// where none comes up) and the comparison of two x8r8g8b8 pictures by channel, writing both as
// PNG files when they differ by more than the tolerance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/GlContext.h"

namespace testsupport {

// An offscreen OpenGL 3.3 core context on llvmpipe; null with the reason when none can be made.
std::unique_ptr<host::CGlContext> OpenTestGlContext(std::string& why);

// Per channel (blue, green, red): the mean absolute difference and the share of pixels off by
// more than 8 levels.
struct PictureDifference {
  double mean[3] = {};
  double offBy8[3] = {};
  double WorstMean() const;
  double WorstShare() const;
  std::string Describe() const;
};

PictureDifference ComparePictures(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

// Compares; when the worst mean exceeds maxMean or the worst share exceeds maxShare, writes
// NAME-device.png and NAME-software.png into the test's output folder and returns a message
// naming them; empty when the pictures match.
std::string MatchPictures(const std::string& name, const std::vector<uint32_t>& device,
                          const std::vector<uint32_t>& software, int width, int height,
                          double maxMean, double maxShare);

}  // namespace testsupport

// Skips the test when no offscreen context can be made; declares `context`.
#define OPEN_GL_CONTEXT_OR_SKIP(context)                                               \
  std::string gl_why_;                                                                 \
  std::unique_ptr<host::CGlContext> context = testsupport::OpenTestGlContext(gl_why_); \
  if (!context) GTEST_SKIP() << "no offscreen OpenGL 3.3 context: " << gl_why_
