// Runs the engine on the memory display over a demo data root written into a temporary folder
// ("datas/" beside the executable folder "bin"); puts the display, input and callbacks back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "authoring/CoreRootWriter.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectInput.h"
#include "display/DirectX.h"
#include "engine/Core.h"
#include "game/GameCore.h"
#include "game/screens/MenuScreen.h"
#include "host/CodePage.h"
#include "host/MemoryDisplay.h"
#include "image/PixelFormat.h"
#include "platform/Task.h"
#include "support/FakeClock.h"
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
    // documents printed without a printer land in the test's folder
    setenv("XDG_DOCUMENTS_DIR", (dir.Path() / "prints").c_str(), 1);
    exe = (dir.Path() / "bin").string();
    std::string error;
    ASSERT_TRUE(authoring::WriteCoreDataRoot(root, &error, authoring::DemoSourceFolder(),
                                             authoring::DemoRootLayout::Shipped, demoScreen))
        << error;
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
  // The game's main menu screen while it is current and shown, else null.
  static Vorngen::CMenuInterface* ShownMainMenu() {
    auto* menu =
        dynamic_cast<Vorngen::CMenuInterface*>(Vorngen::CCore::GetInstance()->GetCurInterface());
    return menu && menu->IsMenuShown() ? menu : nullptr;
  }
  // The game starts on its main menu screen: passes (without its logos) until the menu is up,
  // then leaves it for the level behind it, as its new game does.
  static void LeaveTheMainMenu(testsupport::FakeClock& clock) {
    Vorngen::CGameCore* game = Vorngen::CGameCore::Get();
    ASSERT_NE(game, nullptr);
    game->SetIntroVideosLeft(-1);
    for (int i = 0; i < 200 && !ShownMainMenu(); ++i) {
      clock.Advance(17);
      RunTaskPass();
    }
    ASSERT_NE(ShownMainMenu(), nullptr);
    game->CloseActiveModule();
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
  // Writes the demo's root again with every file loose, for a test that writes its own install
  // list of loose files.
  void WriteLooseRoot() {
    std::string error;
    ASSERT_TRUE(authoring::WriteCoreDataRoot(root, &error, authoring::DemoSourceFolder(),
                                             authoring::DemoRootLayout::Loose))
        << error;
  }
  // Writes a game file loose below the root's common folders and makes the install list take it
  // from there, in place of the file of the same name in the root's archives.
  void PutLooseFile(const std::string& name, const std::string& bytes) {
    // Folders keep the letter case they were made with.
    std::filesystem::path path = std::filesystem::path(root) / "CMN" / "CMN";
    std::string part;
    for (size_t at = 0; at <= name.size(); ++at) {
      if (at < name.size() && name[at] != '\\' && name[at] != '/') {
        part += name[at];
        continue;
      }
      std::error_code ec;
      if (at < name.size() && std::filesystem::is_directory(path, ec))
        for (const auto& entry : std::filesystem::directory_iterator(path, ec))
          if (host::EqualsNoCase(entry.path().filename().string(), part))
            part = entry.path().filename().string();
      path /= part;
      part.clear();
    }
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const std::filesystem::path list = std::filesystem::path(root) / "CMN/CMN/INS/Install.ins";
    std::ifstream in(list, std::ios::binary);
    std::string text, line;
    const std::string declared = host::ToUpper1252("AddFile(\"" + name + "\",");
    while (std::getline(in, line))
      if (host::ToUpper1252(line).compare(0, declared.size(), declared) != 0) text += line + "\n";
    in.close();
    std::ofstream(list, std::ios::binary | std::ios::trunc)
        << text << "AddFile(\"" << name << "\",255,0)\n";
  }
  // The engine's debug log (the LOG option on).
  std::string Log() const {
    std::ifstream in(dir.Path() / "bin" / "report.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Scheduler passes 17 ms apart, more than the tasks' period: the window's dispatch task and
  // the core's frame task run in each. A screen transition that runs after the passes runs to
  // its end, so that the frames show the screen.
  static void RunPasses(testsupport::FakeClock& clock, int passes) {
    for (int i = 0; i < passes; ++i) {
      clock.Advance(17);
      RunTaskPass();
    }
    Vorngen::CCore* core = Vorngen::CCore::PeekInstance();
    if (!core || !core->IsTransitionRunning()) return;
    for (int i = 0; i < 200 && core->IsTransitionRunning(); ++i) {
      clock.Advance(17);
      RunTaskPass();
    }
    clock.Advance(17);  // and one frame of the screen itself
    RunTaskPass();
  }
  // Each piece appears, in this order.
  static ::testing::AssertionResult InOrder(const std::string& text,
                                            const std::vector<std::string>& pieces) {
    size_t at = 0;
    for (const std::string& piece : pieces) {
      const size_t found = text.find(piece, at);
      if (found == std::string::npos)
        return ::testing::AssertionFailure() << "missing or out of order: " << piece;
      at = found + piece.size();
    }
    return ::testing::AssertionSuccess();
  }

  testsupport::TempDir dir;
  std::string root, exe;
  authoring::DemoScreen demoScreen;  // the screen the root's pictures are drawn for
  host::CMemoryDisplay* display = nullptr;

 private:
  std::unique_ptr<host::CHostDisplay> m_previous;
};

}  // namespace coretest
