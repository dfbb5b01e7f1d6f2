// The SDL window's OpenGL context and presentation through it.
#include "host/SdlGlContext.h"

#include <SDL.h>

#include <algorithm>

#include "host/GlRenderer.h"

namespace host {
namespace {

// The largest rectangle of the image's proportions inside the window, centred.
void FitRect(int windowWidth, int windowHeight, int width, int height, int output[4]) {
  // Only the dimension with room to spare shrinks; the other keeps the window's full size. The
  // products are taken in 64 bits so that large sizes do not overflow int.
  int outWidth = windowWidth, outHeight = windowHeight;
  // A 640x480 image in a 1920x1080 window: 921600 > 691200, so the width becomes 1080 * 640 / 480
  // = 1440 and the result is {240, 0, 1440, 1080}.
  if (static_cast<int64_t>(windowWidth) * height > static_cast<int64_t>(windowHeight) * width)
    outWidth = static_cast<int>(static_cast<int64_t>(windowHeight) * width / height);
  else
    outHeight = static_cast<int>(static_cast<int64_t>(windowWidth) * height / width);
  output[0] = (windowWidth - outWidth) / 2;
  output[1] = (windowHeight - outHeight) / 2;
  output[2] = outWidth;
  output[3] = outHeight;
}

}  // namespace

std::unique_ptr<CSdlGlContext> CSdlGlContext::CreateWindow(int width, int height,
                                                           std::string& error) {
  // SDL reads these attributes when it makes the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  // From here each early return destroys the half-built object, whose destructor skips a window or
  // context that is still null.
  std::unique_ptr<CSdlGlContext> context(new CSdlGlContext());
  context->m_window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
  if (!context->m_window) {
    // The text is copied before the return, since the clean-up that follows calls SDL again.
    error = std::string("SDL_CreateWindow: ") + SDL_GetError();
    return nullptr;
  }
  context->m_context = SDL_GL_CreateContext(context->m_window);
  if (!context->m_context) {
    error = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
    return nullptr;
  }
  if (!context->Renderer()) {
    error = context->SetupError();
    return nullptr;
  }
  // The interval belongs to the current context, which SDL_GL_CreateContext has just bound. A
  // refusal does not fail the creation.
  SDL_GL_SetSwapInterval(1);
  return context;
}

CSdlGlContext::~CSdlGlContext() {
  // The renderer goes first, while its context still exists, then the context, and last the window
  // it was bound to.
  DropRenderer();
  if (m_context) {
    SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(m_context);
  }
  if (m_window) SDL_DestroyWindow(m_window);
}

bool CSdlGlContext::MakeCurrent() {
  if (!m_context) return false;
  // Skips a needless rebind when this thread already has the context current.
  if (SDL_GL_GetCurrentContext() == m_context) return true;
  return SDL_GL_MakeCurrent(m_window, m_context) == 0;
}

bool CSdlGlContext::DrawableSize(int& width, int& height) {
  SDL_GL_GetDrawableSize(m_window, &width, &height);
  if (width <= 0 || height <= 0) return false;
  // Mesa's software driver on X takes a new window size only when its context is bound again,
  // and only once the X server has applied the size, some time after SDL reports it: the
  // context is bound again before each presentation.
  SDL_GL_MakeCurrent(m_window, nullptr);
  return SDL_GL_MakeCurrent(m_window, m_context) == 0;
}

bool CSdlGlContext::Present(const void* pixels, int width, int height, int pitchBytes,
                            PresentFormat format) {
  std::shared_ptr<CGlRenderer> renderer = Renderer();
  // Sizes must be positive here, as FitRect divides by them.
  if (!renderer || !MakeCurrent() || width <= 0 || height <= 0) return false;
  int windowWidth = 0, windowHeight = 0;
  if (!DrawableSize(windowWidth, windowHeight)) return false;
  int output[4];
  FitRect(windowWidth, windowHeight, width, height, output);
  const bool bars = output[2] != windowWidth || output[3] != windowHeight;
  if (!renderer->ShowImage(0, pixels, width, height, pitchBytes, format, output, windowWidth,
                           windowHeight, bars))
    return false;
  // Stored only after success; DrawPicture needs the size to place this image again.
  m_imageWidth = width;
  m_imageHeight = height;
  SDL_GL_SwapWindow(m_window);
  return true;
}

bool CSdlGlContext::DrawPicture(const uint32_t* pixels, int width, int height, int pitchBytes) {
  std::shared_ptr<CGlRenderer> renderer = Renderer();
  if (!renderer || !MakeCurrent() || !pixels || width <= 0 || height <= 0) return false;
  int windowWidth = 0, windowHeight = 0;
  if (!DrawableSize(windowWidth, windowHeight)) return false;
  // A swap leaves the back buffer undefined, so the last image is drawn again from the renderer,
  // with null pixels, fitted to the window's present size.
  if (m_imageWidth > 0) {
    int output[4];
    FitRect(windowWidth, windowHeight, m_imageWidth, m_imageHeight, output);
    renderer->ShowImage(0, nullptr, 0, 0, 0, PresentFormat::X8R8G8B8, output, windowWidth,
                        windowHeight, true);
  }
  const int at[4] = {0, 0, width, height};
  // The last argument, which Present sets when bars are needed, is true here only if no image lies
  // beneath the picture.
  if (!renderer->ShowImage(1, pixels, width, height, pitchBytes, PresentFormat::X8R8G8B8, at,
                           windowWidth, windowHeight, m_imageWidth <= 0))
    return false;
  SDL_GL_SwapWindow(m_window);
  return true;
}

}  // namespace host
