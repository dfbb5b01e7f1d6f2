// Presentation of a 1280 x 1024 back buffer through the window, from 16 and 32 bits: the
// upload to the host's streaming texture and its drawing.
// bench-libs: display
#include "host/Display.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"

namespace {

using namespace Vorngen;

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
    window.Open(1280, 1024, CPixelFormat(bits == 16 ? kFormatR5G6B5 : kFormatX8R8G8B8), 0x21,
                CPixelFormat(), "Ombra");
    Clear(BackBufferSurface, CColor(0xFF336699));
    for (auto _ : state) window.Flip();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1280 * 1024 * bits / 8);
  }
  ReleaseDirectXObjects();
  host::SetDisplay(std::move(previous));
}
BENCHMARK(BM_Present)->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace
