// What a window shows: the last frame presented, kept to tell whether the next one would show
// anything new, and whether an OpenGL renderer is one drawing on the processor.
#pragma once

#include <cstdint>
#include <vector>

#include "host/Display.h"

namespace host {

class CShownFrame {
 public:
  // True when the frame (rows pitchBytes apart, negative: bottom-up) equals the one kept, while
  // one is kept; otherwise keeps a copy of it and answers false.
  // With changes from the source of the frame kept, at the same address and of the same size,
  // only their spans are compared and kept.
  bool Unchanged(const void* pixels, int width, int height, int pitchBytes, PresentFormat format,
                 const FrameChanges* changes = nullptr);
  // The window no longer shows the kept frame (exposed, resized, drawn over, not presented).
  void Forget() { m_kept = false; }

 private:
  std::vector<uint8_t> m_pixels;
  int m_width = 0;
  int m_height = 0;
  PresentFormat m_format = PresentFormat::R5G6B5;
  const void* m_from = nullptr;  // where the frame kept was read
  int m_pitch = 0;
  uint64_t m_source = 0;  // its source, when it told one
  bool m_kept = false;
};

// A GL_RENDERER string of Mesa's processor drivers (llvmpipe, softpipe, swrast, and a layer
// over one of them), on which a GL present costs more than a plain copy to the window.
bool IsSoftwareGlRenderer(const char* name);

}  // namespace host
