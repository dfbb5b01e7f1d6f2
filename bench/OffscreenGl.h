// Offscreen OpenGL 3.3 core contexts on Mesa's software drivers, for the benchmarks' GL rows:
// the host's surfaceless context.
#pragma once

#include <EGL/egl.h>

#include <memory>

#include "host/GlContext.h"

struct OffscreenGl {
  // Makes a surfaceless context current on the Gallium driver ("llvmpipe", "softpipe"); threads
  // sets LP_NUM_THREADS (null: the driver's default). False when none comes up. Without a
  // surface there is no default framebuffer: draws need one of their own.
  bool Open(const char* driver, const char* threads) {
    context = host::CreateOffscreenGlContext(driver, threads);
    return context != nullptr;
  }
  void Close() { context.reset(); }

  std::unique_ptr<host::CGlContext> context;
};
