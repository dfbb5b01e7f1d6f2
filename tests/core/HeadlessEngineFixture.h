// Runs the engine on the memory display over a demo data root written into a temporary folder
// ("datas/" beside the executable folder "bin"); puts the display, input and callbacks back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "authoring/CoreRootWriter.h"
#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectInput.h"
#include "display/DirectX.h"
#include "host/MemoryDisplay.h"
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
