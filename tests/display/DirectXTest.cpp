// Driver, mode and device registries; the presence probe and the display capability report.
#include <set>
#include <tuple>

#include "DisplayFixture.h"
#include "display/DirectXProbe.h"
#include "support/LogCapture.h"

namespace displaytest {
namespace {

using Registries = DisplayTest;

// The fixture's memory display is given no OpenGL context here, which is why the driver offers
// modes but no 3D device.
TEST_F(Registries, TheDisplayDriverRendersWindowedAndOffersTheGameModesWithoutHardware3D) {
  ASSERT_NE(CDirectDraw::DriverBegin(), CDirectDraw::DriverEnd());
  DirectDrawDriverInfo& driver = *CDirectDraw::DriverBegin();
  EXPECT_EQ(driver.name, "display");
  EXPECT_EQ(driver.guid, nullptr);
  EXPECT_TRUE(driver.hardwareCaps.dwCaps2 & DDCAPS2_CANRENDERWINDOWED);
  EXPECT_EQ(GetDirectDraw(), nullptr) << "nothing is selected before Driver";

  CDirectDraw::Driver(driver);
  EXPECT_EQ(CDirectDraw::GetDriver(), &driver);
  ASSERT_NE(GetDirectDraw(), nullptr);
  ASSERT_NE(GetDirect3D(), nullptr);
  // A set ignores listing order and merges duplicates, so the comparison covers which modes exist,
  // not how often or in what order they are listed.
  std::set<std::tuple<uint32_t, uint32_t, int>> modes;
  for (const DisplayModeInfo& m : DisplayModes())
    modes.insert({m.width, m.height, m.format.GetId()});
  std::set<std::tuple<uint32_t, uint32_t, int>> expected;
  // Four sizes in two formats make eight expected entries, for example 800 x 600 once as R5G6B5
  // and once as X8R8G8B8.
  for (auto size : {std::pair{640u, 480u}, {800u, 600u}, {1024u, 768u}, {1280u, 1024u}})
    for (int id : {kFormatR5G6B5, kFormatX8R8G8B8}) expected.insert({size.first, size.second, id});
  EXPECT_EQ(modes, expected);
  EXPECT_TRUE(Direct3DDevices().empty()) << "the engine must take its software path";
  EXPECT_EQ(CDirect3D::GetDevice(), nullptr);
}

TEST_F(Registries, SelectingTheDriverAgainReleasesTheWindowSurfaces) {
  OpenWindow(640, 480, kFormatR5G6B5, 0);
  ASSERT_NE(GetPrimarySurface(), nullptr);
  ASSERT_NE(BackBufferSurface.GetSurface(), nullptr);
  // The window object still exists and was not closed, so the surfaces must go through the
  // selection itself.
  SelectDisplayDriver();
  EXPECT_EQ(GetPrimarySurface(), nullptr);
  EXPECT_EQ(GetBackBuffer(), nullptr);
  EXPECT_EQ(BackBufferSurface.GetSurface(), nullptr);
  EXPECT_NE(GetDirectDraw(), nullptr);
  // The display opens again on the new selection.
  window->Open(640, 480, CPixelFormat(kFormatR5G6B5), 0, CPixelFormat(), "Ombra");
  EXPECT_NE(BackBufferSurface.GetSurface(), nullptr);
}

// Pins the game size to 800 x 600, so that one of the driver's four sizes matches.
class CapabilityReport : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    SetGameSizeReader([](int& w, int& h) {
      w = 800;
      h = 600;
    });
  }
  void TearDown() override {
    SetGameSizeReader(nullptr);
    // A test here lowers this global; left at 0x601 it would break later tests that compare it
    // with the probe's answer.
    DirectXVersion = 0x700;
    DisplayTest::TearDown();
  }
};

TEST(DirectXProbe, AnswersDirectX7OnTheNtFamilyAndRanBeforeMain) {
  // Both start with values the probe does not answer, so a result left unwritten would show.
  uint32_t version = 0xDEAD;
  int32_t platform = -7;
  DirectXVersionProbe(version, platform);
  EXPECT_EQ(version, 0x700u);
  EXPECT_EQ(platform, 2);
  EXPECT_EQ(DirectXVersion, version) << "the start-up probe filled the globals";
  EXPECT_EQ(DirectXPlatform, platform);
}

TEST_F(CapabilityReport, DisplayModesOfTheGameSizeAreLoggedFor16BitModesOnly) {
  testsupport::LogCapture log;
  ASSERT_TRUE(LogDisplayModes("display"));
  EXPECT_NE(GetDirectDraw(), nullptr);
  // Two of the eight modes are 800 x 600; the 32-bit one is skipped, leaving a single rgb565 line.
  EXPECT_EQ(log.Text(), "Resolution : 800 600\nPixel format rgb565\n");
}

TEST_F(CapabilityReport, RefusesUnknownNamesCaseDifferencesAndOldDirectX) {
  testsupport::LogCapture log;
  EXPECT_FALSE(LogDisplayModes("Display"));
  EXPECT_FALSE(LogDisplayModes("secondary"));
  // Here the driver name does match, so the refusal comes from the empty device list.
  EXPECT_FALSE(LogZBufferFormats("display", "Direct3D HAL")) << "no hardware device";
  EXPECT_FALSE(LogZBufferFormats("Display", "Direct3D HAL"));
  // Drops any selection left by the calls above, so the null check below speaks only for the calls
  // made at the lowered version.
  ReleaseDirectXObjects();
  DirectXVersion = 0x601;
  EXPECT_FALSE(LogDisplayModes("display"));
  EXPECT_FALSE(LogZBufferFormats("display", "Direct3D HAL"));
  EXPECT_EQ(GetDirectDraw(), nullptr) << "below DirectX 7 nothing is selected";
  // The capture spans the whole test: none of the six refused calls may log anything.
  EXPECT_EQ(log.Text(), "");
}

}  // namespace
}  // namespace displaytest
