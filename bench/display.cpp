// Presentation of a 1280 x 1024 back buffer through a full-screen window (exclusive mode, so
// that the back buffer keeps 16 or 32 bits: a window takes the desktop's), beside a bare SDL
// present of the same frame on a window and renderer made as the host display makes them (lock
// the streaming texture, copy the rows in, unlock, copy it to the window, present). At 16 bits
// both sides upload what the host display uploads for the renderer SDL gives: the rows as they
// are to an accelerated renderer, rows widened to 32 bits to a software one. The host display
// presents a new frame each time (its clear, between two presents, not timed), and, at 32 bits,
// the same frame again, which it leaves unpresented.
// bench-libs: display SDL2::SDL2
#include "host/Display.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "host/PresentRows.h"
#include "host/SdlRenderer.h"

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
  const bool newFrames = state.range(1) != 0;
  std::unique_ptr<host::CHostDisplay> previous = host::SetDisplay(host::CreateSdlDisplay());
  for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it)
    if (it->name == "display") CDirectDraw::Driver(*it);
  {
    CDirectDrawWindow window;
    window.Open(kWidth, kHeight, CPixelFormat(bits == 16 ? kFormatR5G6B5 : kFormatX8R8G8B8),
                kWindowFullScreen, CPixelFormat(), "Ombra");
    if (static_cast<int>(BackBufferSurface.format.bitsPerPixel) != bits)
      state.SkipWithError("the back buffer did not take the mode's bits");
    Clear(BackBufferSurface, CColor(0xFF336699));
    bool odd = false;
    for (auto _ : state) {
      if (newFrames) {
        state.PauseTiming();
        Clear(BackBufferSurface, CColor(odd ? 0xFF336699 : 0xFF3366AA));
        odd = !odd;
        state.ResumeTiming();
      }
      window.Flip();
    }
    state.SetLabel(newFrames ? "a new frame each time" : "the same frame again");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * bits / 8);
  }
  ReleaseDirectXObjects();
  host::SetDisplay(std::move(previous));
}

// The same frame through SDL alone, on a window and renderer made as the host display makes
// them, with a streaming texture of the back buffer's own format.
void BM_PresentBareSdl(benchmark::State& state) {
  const int bits = static_cast<int>(state.range(0));
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Window* window = SDL_CreateWindow("Ombra", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
  SDL_Renderer* renderer = window ? host::CreateWindowRenderer(window) : nullptr;
  if (renderer) {
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);
    SDL_ShowWindow(window);
  }
  // A software renderer gets 16-bit rows widened, as the host display widens them.
  SDL_RendererInfo info;
  const bool widen =
      bits == 16 && renderer &&
      (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED));
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer,
                                                      bits == 16 && !widen ? SDL_PIXELFORMAT_RGB565
                                                                           : SDL_PIXELFORMAT_RGB888,
                                                      SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                  : nullptr;
  if (texture) {
    const size_t rowBytes = static_cast<size_t>(kWidth) * bits / 8;
    std::vector<uint8_t> frame(rowBytes * kHeight, 0x5A);
    for (auto _ : state) {
      void* pixels = nullptr;
      int pitch = 0;
      SDL_LockTexture(texture, nullptr, &pixels, &pitch);
      for (int y = 0; y < kHeight; ++y) {
        uint8_t* to = static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch;
        const uint8_t* from = frame.data() + y * rowBytes;
        if (widen)
          host::Widen565Row(reinterpret_cast<const uint16_t*>(from),
                            reinterpret_cast<uint32_t*>(to), kWidth);
        else
          std::memcpy(to, from, rowBytes);
      }
      SDL_UnlockTexture(texture);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * bits / 8);
    state.SetLabel(std::string("reference: bare SDL, ") + (bits == 32 ? "rgb888"
                                                           : widen    ? "565 widened to rgb888"
                                                                      : "rgb565"));
    SDL_DestroyTexture(texture);
  } else {
    state.SkipWithError(SDL_GetError());
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
// Each depth beside its reference.
BENCHMARK(BM_Present)->Args({16, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentBareSdl)->Arg(16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Present)->Args({32, 1})->Args({32, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentBareSdl)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
