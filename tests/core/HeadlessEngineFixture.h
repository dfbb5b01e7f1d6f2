// Runs the engine on the memory display over a demo data root written into a temporary folder
// ("datas/" beside the executable folder "bin"); puts the display, input and callbacks back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "authoring/CoreRootWriter.h"
#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectInput.h"
#include "display/DirectX.h"
#include "host/MemoryDisplay.h"
#include "image/PixelFormat.h"
#include "platform/Task.h"
#include "support/TempDir.h"
#include "ui/Menu.h"
#include "ui/Page.h"

namespace coretest {

class HeadlessEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::ResetTaskSchedulerForTest();
    auto memory = std::make_unique<host::CMemoryDisplay>();
    display = memory.get();
    m_previous = host::SetDisplay(std::move(memory));
    root = (dir.Path() / "datas").string() + "/";
    exe = (dir.Path() / "bin").string();
    ASSERT_TRUE(authoring::WriteCoreDataRoot(root));
  }
  void TearDown() override {
    Vorngen::CCore::SetInstance(nullptr);
    Vorngen::ResetInputForTest();
    Vorngen::ReleaseDirectXObjects();
    Vorngen::SetActivationCallback(Vorngen::CWindowCallbackPtr());
    host::SetDisplay(std::move(m_previous));
  }

  // The menu's page "Main" while the menu is shown with it active, else null.
  static Vorngen::CPage* MainMenuPage() {
    Vorngen::CCore* core = Vorngen::CCore::GetInstance();
    Vorngen::CMenu* menu = core->IsMenuDisplayed() ? core->GetMenu() : nullptr;
    Vorngen::CPage* page = menu ? menu->GetCurrentPage() : nullptr;
    return page && page->GetName() == "Main" && page->IsActive() ? page : nullptr;
  }
  // Whether the back buffer's pixel is that colour, within a step of 16-bit formats.
  static bool PixelIs(int x, int y, uint32_t argb) {
    using namespace Vorngen;
    BackBufferSurface.LockWithFlags(CImage::kLockRead, 0);
    const uint8_t* p = BackBufferSurface.Row(y) + x * BackBufferSurface.BytesPerPixel();
    const uint32_t raw =
        BackBufferSurface.BytesPerPixel() == 2 ? p[0] | p[1] << 8 : p[0] | p[1] << 8 | p[2] << 16;
    BackBufferSurface.flags &= CImage::kUnlockMask;
    BackBufferSurface.Unlock();
    const CPixelFormat& f = BackBufferSurface.format;
    bool close = true;
    for (const auto& [mask, shift] :
         {std::pair{f.redMask, 16}, {f.greenMask, 8}, {f.blueMask, 0}}) {
      const uint32_t top = mask >> MaskShift(mask);
      const int channel = static_cast<int>(((raw & mask) >> MaskShift(mask)) * 255 / top);
      const int expected = static_cast<int>(argb >> shift & 0xFF);
      close = close && std::abs(channel - expected) <= 8;
    }
    return close;
  }
  // The engine's debug log (the LOG option on).
  std::string Log() const {
    std::ifstream in(dir.Path() / "bin" / "report.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  testsupport::TempDir dir;
  std::string root, exe;
  host::CMemoryDisplay* display = nullptr;

 private:
  std::unique_ptr<host::CHostDisplay> m_previous;
};

}  // namespace coretest
