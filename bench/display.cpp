// Presentation of a 1280 x 1024 back buffer through the window, from 16 and 32 bits: the upload
// to the host's streaming texture and its drawing, beside a bare SDL present of the same size
// (lock the streaming texture, copy the rows in, unlock, copy it to the window, present).
// bench-libs: display SDL2::SDL2
#include "host/Display.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"

namespace {

using namespace Vorngen;

constexpr int kWidth = 1280, kHeight = 1024;

// Headless unless a display is there; never wait for the screen's refresh.
const bool kEnvironment = [] {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_RENDER_VSYNC", "0", 0);
  return true;
}();

void BM_Present(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  std::unique_ptr<host::CHostDisplay> previous = host::SetDisplay(host::CreateSdlDisplay());
  for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it)
    if (it->name == "display") CDirectDraw::Driver(*it);
  {
    CDirectDrawWindow window;
    // Windowed: the window is the frame's size, as the bare SDL row's.
    window.Open(kWidth, kHeight, CPixelFormat(bits == 16 ? kFormatR5G6B5 : kFormatX8R8G8B8), 0,
                CPixelFormat(), "Ombra");
    Clear(BackBufferSurface, CColor(0xFF336699));
    for (auto _ : state) window.Flip();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * bits / 8);
  }
  ReleaseDirectXObjects();
  host::SetDisplay(std::move(previous));
}
BENCHMARK(BM_Present)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// The same frame through SDL alone, on a window and renderer made as the host display makes
// them, with a streaming texture of the back buffer's own format.
void BM_PresentBareSdl(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window =
      SDL_CreateWindow("Ombra", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, 0);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC) : nullptr;
  if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer,
                                   bits == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888,
                                   SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
               : nullptr;
  if (texture) {
    const size_t rowBytes = static_cast<size_t>(kWidth) * bits / 8;
    std::vector<uint8_t> frame(rowBytes * kHeight, 0x5A);
    for (auto _ : state) {
      void* pixels = nullptr;
      int pitch = 0;
      SDL_LockTexture(texture, nullptr, &pixels, &pitch);
      for (int y = 0; y < kHeight; ++y)
        std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch,
                    frame.data() + y * rowBytes, rowBytes);
      SDL_UnlockTexture(texture);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * bits / 8);
    SDL_DestroyTexture(texture);
  } else {
    state.SkipWithError(SDL_GetError());
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_PresentBareSdl)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
