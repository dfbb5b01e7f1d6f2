// The window's last frame: a frame equal to it is not shown again, any change or a window
// drawn over is; and the OpenGL renderers whose drawing runs on the processor.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "host/ShownFrame.h"

namespace {

using host::PresentFormat;

TEST(ShownFrame, OnlyAFrameEqualToTheOneShownIsUnchanged) {
  constexpr int kWidth = 64, kHeight = 48;
  // A frame in rows wider than the picture, whose padding changes: it is not part of the frame.
  constexpr int kPitch = kWidth * 2 + 16;
  std::vector<uint8_t> frame(kPitch * kHeight);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7);
  host::CShownFrame shown;
  EXPECT_FALSE(shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5))
      << "nothing shown yet";
  EXPECT_TRUE(shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5));
  frame[kWidth * 2 + 3] ^= 0xFF;  // padding of the first row
  const std::vector<uint8_t> copy = frame;
  EXPECT_TRUE(shown.Unchanged(copy.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5))
      << "another buffer of the same pixels";

  // The last pixel of the last row changed, then back: each time a new frame.
  frame[(kHeight - 1) * kPitch + kWidth * 2 - 1] ^= 1;
  EXPECT_FALSE(shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5));
  EXPECT_TRUE(shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5));
  EXPECT_FALSE(shown.Unchanged(copy.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5));
  // A change in the middle after an unchanged start is kept whole: the old rows do not come back.
  frame = copy;
  frame[20 * kPitch] ^= 1;
  EXPECT_FALSE(shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5));
  EXPECT_TRUE(shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5));

  // The window drawn over or exposed: the same frame is shown again.
  shown.Forget();
  EXPECT_FALSE(shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5));
  EXPECT_TRUE(shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5));

  // The same bytes as another size or format are another picture.
  EXPECT_FALSE(shown.Unchanged(frame.data(), kWidth / 2, kHeight, kPitch, PresentFormat::X8R8G8B8));
  EXPECT_FALSE(shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5));
  EXPECT_FALSE(shown.Unchanged(frame.data(), kWidth, kHeight - 1, kPitch, PresentFormat::R5G6B5));
}

// A source that tells what changed since its previous frame is looked at only there, while
// the frame kept is that previous frame: same source, same address and rows, nothing between.
// Otherwise the whole frame is compared, whatever the source says.
TEST(ShownFrame, ChangesToldByTheSourceOfTheFrameKeptAreTheOnlyPlacesLookedAt) {
  constexpr int kWidth = 16, kHeight = 8, kPitch = kWidth * 2;
  std::vector<uint8_t> frame(kPitch * kHeight, 0x11);
  std::vector<host::RowSpan> spans(kHeight);  // nothing changed
  spans[3] = host::RowSpan{4, 9};
  const host::FrameChanges told{7, spans.data()};
  auto change = [&](int x, int y) { frame[y * kPitch + x * 2] ^= 0x40; };

  host::CShownFrame shown;
  EXPECT_FALSE(
      shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5, &told));
  EXPECT_TRUE(shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5, &told));
  change(8, 3);  // inside the span told
  EXPECT_FALSE(
      shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5, &told));
  EXPECT_TRUE(shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5, &told))
      << "the change is kept";
  change(8, 3);  // and back
  const std::vector<uint8_t> start = frame;

  // Each time a change outside the spans told, after a frame kept in another way.
  const std::vector<uint8_t> other = frame;
  const host::FrameChanges otherSource{8, spans.data()};
  struct Case {
    const char* what;
    std::function<void()> before;  // with the frame kept from source 7 at frame.data()
    const void* pixels;
    const host::FrameChanges* changes;
  } cases[] = {
      {"kept from a frame that told nothing",
       [&] { shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5); },
       frame.data(), &told},
      {"kept from another source",
       [&] {
         shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5,
                         &otherSource);
       },
       frame.data(), &told},
      {"kept from other pixels of the same source",
       [&] {
         shown.Unchanged(other.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5, &told);
       },
       frame.data(), &told},
      {"the window drawn over", [&] { shown.Forget(); }, frame.data(), &told},
  };
  for (const Case& c : cases) {
    frame = start;
    shown.Forget();
    ASSERT_FALSE(
        shown.Unchanged(frame.data(), kWidth, kHeight, kPitch, PresentFormat::R5G6B5, &told));
    c.before();
    change(0, 6);
    EXPECT_FALSE(
        shown.Unchanged(c.pixels, kWidth, kHeight, kPitch, PresentFormat::R5G6B5, c.changes))
        << c.what;
    EXPECT_TRUE(
        shown.Unchanged(c.pixels, kWidth, kHeight, kPitch, PresentFormat::R5G6B5, c.changes))
        << c.what << ": kept whole";
  }
}

TEST(ShownFrame, BottomUpFramesCompareByTheirRows) {
  constexpr int kWidth = 8, kHeight = 4;
  std::vector<uint32_t> frame(kWidth * kHeight);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint32_t>(i);
  const uint32_t* lastRow = frame.data() + kWidth * (kHeight - 1);
  host::CShownFrame shown;
  EXPECT_FALSE(shown.Unchanged(lastRow, kWidth, kHeight, -kWidth * 4, PresentFormat::X8R8G8B8));
  EXPECT_TRUE(shown.Unchanged(lastRow, kWidth, kHeight, -kWidth * 4, PresentFormat::X8R8G8B8));
  // Top-down, the same memory is the picture upside down.
  EXPECT_FALSE(shown.Unchanged(frame.data(), kWidth, kHeight, kWidth * 4, PresentFormat::X8R8G8B8));
  frame[0] = 99;  // the picture's bottom row, top-down
  EXPECT_FALSE(shown.Unchanged(frame.data(), kWidth, kHeight, kWidth * 4, PresentFormat::X8R8G8B8));
}

TEST(ShownFrame, ProcessorDrawnOpenGlRenderersAreKnownByName) {
  struct Case {
    const char* name;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"swrast", true},
      {"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits) (MESA_LLVMPIPE))", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"virgl", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::IsSoftwareGlRenderer(c.name), c.software) << (c.name ? c.name : "null");
}

}  // namespace
