// Fuzz harness: the link-text item on texts of any bytes with "@", "_", digits and brackets in any
// order, at any width, then a few frames of hover and clicks and a draw onto the back buffer.
// fuzz-libs: ui engine world
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "display/InputState.h"
#include "driver/FuzzSeeds.h"
#include "engine/Core.h"
#include "host/Display.h"
#include "host/MemoryDisplay.h"
#include "text/FontManager.h"
#include "text/GameFonts.h"
#include "ui/items/LinkTextItem.h"

using namespace Vorngen;

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Input: flags (bit 0 memo selection, bit 1 shadow), width, height, font, four frames of mouse x,
// y and left button, then the text.
constexpr size_t kHeader = 16;

class FuzzCore : public CCore {
 public:
  FuzzCore() { *m_screenFormat = CPixelFormat(kFormatX8R8G8B8); }
};

struct Setup {
  Setup() {
    host::SetDisplay(std::make_unique<host::CMemoryDisplay>());
    for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it)
      if (it->name == "display") CDirectDraw::Driver(*it);
    // A back buffer without a window, whose input devices would outlive the display at exit.
    BackBufferSurface.Initialize(640, 480, CPixelFormat(kFormatX8R8G8B8), kSurfaceSystemMemory);
    core = new FuzzCore();
    CCore::SetInstance(core);
    // The core and its window go before the static back buffer their release touches.
    std::atexit([] {
      CCore::SetInstance(nullptr);
      ReleaseDirectXObjects();
    });
    core->GetFontManager().Create(kGameFontCount, kGameFonts, 0);
  }
  FuzzCore* core = nullptr;
};

Setup& Shared() {
  static Setup* setup = new Setup();
  return *setup;
}

std::vector<uint8_t> Seed(uint8_t flags, uint8_t width, const std::string& text) {
  const uint8_t fields[] = {flags, width, 60, 0, 40, 10, 1, 40, 10, 1, 80, 30, 0, 80, 30, 1};
  std::vector<uint8_t> s(sizeof fields + text.size());
  std::copy(fields, fields + sizeof fields, s.begin());
  std::copy(text.begin(), text.end(), s.begin() + sizeof fields);
  return s;
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  seeds.push_back(Seed(0, 200, "See @12[Chapter two] and _7[the notes] now."));
  seeds.push_back(Seed(1, 200, "@[Intro] then @000000000000012[twelve]"));
  seeds.push_back(Seed(1, 60, "Read @5[the second chapter of the book] or @6[notes]"));
  seeds.push_back(Seed(2, 255, "@123456789012345[too long] @1234567890123456[longer]"));
  seeds.push_back(Seed(0, 90, "@9[" + std::string(300, 'x') + "]"));
  seeds.push_back(Seed(0, 120, "a]b[c @@__[[]] _[ @12[unclosed"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  Setup& s = Shared();
  if (s.core->GetFontManager().GetFontCount() == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  CLinkTextItem item;
  item.SetMemoSelection(data[0] & 1);
  item.SetShadow(data[0] & 2, 0xFF000000);
  item.SetNotify(true, nullptr);
  const float width = data[1] / 255.0f, height = data[2] / 255.0f;
  // One font index past the end.
  const int font = data[3] % (kGameFontCount + 1);
  if (item.Create("L", text.c_str(), font, 0.1f, 0.1f, width, height)) {
    for (int frame = 0; frame < 4; ++frame) {
      const uint8_t* f = data + 4 + 3 * frame;
      InputState.mouseX = f[0] * 2;
      InputState.mouseY = f[1] * 2;
      InputState.buttons = f[2] & 1;
      s.core->LatchButtons();
      item.Update(frame * 20);
      item.Draw();
    }
    s.core->GetScriptManager().FlushActionNotifies();
  }
  InputState.buttons = 0;
  return 0;
}
