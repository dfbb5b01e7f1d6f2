// OpenGL contexts: the renderer each owns, and the offscreen EGL context.
#include "host/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>

#include "host/GlRenderer.h"

namespace host {

// Gives each GL context its renderer, and makes offscreen contexts on Mesa's surfaceless platform.
// CreateOffscreenGlContext prepares the shared display, creates a context on it and makes it
// current; the renderer follows on the first call to Renderer. The offscreen contexts share
// g_surfaceless, which counts them, since its display may be restarted with other settings only
// when the count is zero. Teardown runs in the order renderer, context, count.
CGlContext::CGlContext() = default;
CGlContext::~CGlContext() = default;

// m_setupTried is set before the attempt, so a failure is final, and a context that has dropped
// its renderer returns null from then on.
std::shared_ptr<CGlRenderer> CGlContext::Renderer() {
  if (!m_renderer && !m_setupTried) {
    m_setupTried = true;
    if (MakeCurrent())
      m_renderer = CGlRenderer::Create(m_setupError);
    else
      m_setupError = "the context cannot be made current";
  }
  return m_renderer;
}

void CGlContext::DropRenderer() {
  // ~CGlRenderer calls glDelete functions, which act on the current context, so this one is made
  // current before the reference goes.
  if (m_renderer && MakeCurrent()) m_renderer.reset();
  m_renderer.reset();
}

namespace {

// The process's surfaceless display, initialised for one driver and thread count: Mesa reads
// them when the display is initialised, so another choice terminates it first (allowed only
// while no context lives on it). It otherwise stays initialised, for the next context.
struct SurfacelessDisplay {
  EGLDisplay display = EGL_NO_DISPLAY;
  std::string key;
  int contexts = 0;
};
SurfacelessDisplay g_surfaceless;

bool Fail(std::string& error, const char* what) {
  error = what;
  return false;
}

bool InitialiseDisplay(const char* driver, const char* threads, std::string& error) {
  // Driver llvmpipe with threads 2 gives llvmpipe/2; an equal key reuses the running display.
  const std::string key = std::string(driver ? driver : "") + "/" + (threads ? threads : "");
  if (g_surfaceless.display != EGL_NO_DISPLAY && g_surfaceless.key == key) return true;
  if (g_surfaceless.display != EGL_NO_DISPLAY) {
    if (g_surfaceless.contexts > 0) return Fail(error, "another Mesa driver is in use");
    eglTerminate(g_surfaceless.display);
    eglReleaseThread();
    g_surfaceless.display = EGL_NO_DISPLAY;
  }
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  if (driver) setenv("GALLIUM_DRIVER", driver, 1);
  if (threads)
    setenv("LP_NUM_THREADS", threads, 1);
  else
    unsetenv("LP_NUM_THREADS");
  auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getDisplay) return Fail(error, "no eglGetPlatformDisplayEXT");
  EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    return Fail(error, "no surfaceless EGL display");
  // Stored only after eglInitialize succeeds, so a failed try leaves no display recorded and the
  // next call starts afresh.
  g_surfaceless.display = display;
  g_surfaceless.key = key;
  return true;
}

class COffscreenGlContext : public CGlContext {
 public:
  ~COffscreenGlContext() override {
    // This must happen here: by the time the base destructor runs, the context is gone and
    // MakeCurrent no longer reaches this override.
    DropRenderer();
    if (m_context == EGL_NO_CONTEXT) return;
    // EGL only marks a context for deletion while it is current, so it is released first.
    if (eglGetCurrentContext() == m_context)
      eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_display, m_context);
    --g_surfaceless.contexts;
  }

  bool Open(const char* driver, const char* threads, std::string& error) {
    if (!InitialiseDisplay(driver, threads, error)) return false;
    m_display = g_surfaceless.display;
    // The bound API belongs to the thread, starts as OpenGL ES and is reset by eglReleaseThread,
    // so each Open binds it.
    if (!eglBindAPI(EGL_OPENGL_API)) return Fail(error, "EGL has no OpenGL API");
    // Surfaceless Mesa may list no configuration; a context needs none then.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = EGL_NO_CONFIG_KHR;
    EGLint configs = 0;
    if (!eglChooseConfig(m_display, configAttributes, &config, 1, &configs) || configs == 0)
      config = EGL_NO_CONFIG_KHR;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, contextAttributes);
    if (m_context == EGL_NO_CONTEXT) return Fail(error, "no OpenGL 3.3 core context");
    // Counted as soon as it exists: if MakeCurrent then fails, the destructor destroys the context
    // and takes the count back.
    ++g_surfaceless.contexts;
    if (!MakeCurrent()) return Fail(error, "eglMakeCurrent failed");
    return true;
  }

  bool MakeCurrent() override {
    if (m_context == EGL_NO_CONTEXT) return false;
    if (eglGetCurrentContext() == m_context) return true;
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
  }

 private:
  EGLDisplay m_display = EGL_NO_DISPLAY;
  EGLContext m_context = EGL_NO_CONTEXT;
};

}  // namespace

std::unique_ptr<CGlContext> CreateOffscreenGlContext(const char* driver, const char* threads,
                                                     std::string* error) {
  auto context = std::make_unique<COffscreenGlContext>();
  std::string reason;
  if (!context->Open(driver, threads, reason)) {
    if (error) *error = reason;
    return nullptr;
  }
  return context;
}

}  // namespace host
