// OpenGL 3.3 core contexts: what the render device draws in (the window's, or an offscreen one
// on Mesa's surfaceless EGL platform for tests and tools) and the renderer each one owns.
#pragma once

#include <memory>
#include <string>

namespace host {

class CGlRenderer;

class CGlContext {
 public:
  CGlContext();
  virtual ~CGlContext();
  CGlContext(const CGlContext&) = delete;
  CGlContext& operator=(const CGlContext&) = delete;

  virtual bool MakeCurrent() = 0;
  // The context's renderer, set up on first use with the context current; null when the set-up
  // failed (SetupError says why; it is not tried again). Holders keep weak references: the
  // renderer and its textures go with the context.
  std::shared_ptr<CGlRenderer> Renderer();
  const std::string& SetupError() const { return m_setupError; }

 protected:
  // Derived destructors drop the renderer while their context still exists.
  void DropRenderer();

 private:
  std::shared_ptr<CGlRenderer> m_renderer;
  bool m_setupTried = false;
  std::string m_setupError;
};

// A surfaceless context made current on the Gallium driver named ("llvmpipe", "softpipe"; null
// leaves Mesa's choice) with LP_NUM_THREADS set to threads (null: the driver's default); null
// with the reason in error when none comes up. It has no default framebuffer. Contexts living
// at the same time share one driver and thread count.
std::unique_ptr<CGlContext> CreateOffscreenGlContext(const char* driver, const char* threads,
                                                     std::string* error = nullptr);

}  // namespace host
