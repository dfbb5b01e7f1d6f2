// The SDL window's OpenGL context: the window made for it, and presentation through GL (the
// back buffer scaled into the window, pictures over it, then a buffer swap).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/Display.h"
#include "host/GlContext.h"

struct SDL_Window;

namespace host {

class CSdlGlContext : public CGlContext {
 public:
  // A hidden window of width x height with an OpenGL 3.3 core context whose renderer is set up;
  // null with the reason when any of it fails (nothing is left behind then).
  static std::unique_ptr<CSdlGlContext> CreateWindow(int width, int height, std::string& error);
  ~CSdlGlContext() override;

  SDL_Window* Window() const { return m_window; }
  bool MakeCurrent() override;
  // The back buffer scaled into the window, keeping its proportions (black bars around).
  bool Present(const void* pixels, int width, int height, int pitchBytes, PresentFormat format);
  // The last back buffer, then 0x00RRGGBB pixels over it from the top-left, unscaled.
  bool DrawPicture(const uint32_t* pixels, int width, int height, int pitchBytes);

 private:
  CSdlGlContext() = default;
  // The window's drawable size (false when empty), the context bound again to take it.
  bool DrawableSize(int& width, int& height);

  SDL_Window* m_window = nullptr;
  void* m_context = nullptr;
  int m_imageWidth = 0;
  int m_imageHeight = 0;
};

}  // namespace host
