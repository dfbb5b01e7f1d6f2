// The renderer an SDL window presents through: SDL's accelerated one, or SDL's software renderer
// on the window's own surface where there is none or where it is OpenGL drawn on the processor.
#pragma once

struct SDL_Renderer;
struct SDL_Window;

namespace host {

// Null with SDL's error when no renderer can be made.
SDL_Renderer* CreateWindowRenderer(SDL_Window* window);

}  // namespace host
