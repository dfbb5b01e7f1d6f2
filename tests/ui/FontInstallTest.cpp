// Installing a font file for the game: found by the next font creation, gone after uninstalling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "host/FontFiles.h"
#include "host/TextDevice.h"
#include "support/TempDir.h"
#include "text/FontInstall.h"

namespace uitest {
namespace {

using namespace Vorngen;

TEST(FontInstall, CopiesIntoTheUserFontsAndUninstallRemovesTheCopy) {
  const char* source = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  if (!std::filesystem::exists(source)) GTEST_SKIP() << "no DejaVu Sans Mono";
  testsupport::TempDir home;
  const char* previous = std::getenv("XDG_DATA_HOME");
  // Copied before setenv, which may invalidate the pointer from getenv. Afterwards previous only
  // tells whether the variable was set at all.
  std::string saved = previous ? previous : "";
  // Sends the per-user font folder into the temporary directory, so the test does not install into
  // the real one.
  setenv("XDG_DATA_HOME", home.Path().string().c_str(), 1);

  EXPECT_FALSE(InstallFont(nullptr, false, nullptr));
  EXPECT_FALSE(InstallFont(source, true, nullptr)) << "registering needs a name";
  EXPECT_FALSE(InstallFont((home.Path().string() + "/missing.ttf").c_str(), false, nullptr));
  ASSERT_TRUE(InstallFont(source, true, "DejaVu Sans Mono (TrueType)"));
  // The copy keeps the file name of the source, which is also how it is looked for after
  // uninstalling.
  const std::string installed = host::UserFontFolder() + "/DejaVuSansMono.ttf";
  EXPECT_TRUE(std::filesystem::exists(installed));
  EXPECT_TRUE(InstallFont(source, false, nullptr)) << "installing again replaces the copy";

  EXPECT_FALSE(UninstallFont(nullptr, nullptr));
  EXPECT_TRUE(UninstallFont(source, "DejaVu Sans Mono (TrueType)"));
  EXPECT_FALSE(std::filesystem::exists(installed));
  // The copy is already gone, so a second uninstall reports failure.
  EXPECT_FALSE(UninstallFont(source, nullptr)) << "nothing left to remove";
  host::TextFontSpec spec;
  spec.face = "Arial";
  EXPECT_NE(host::CTextFont::Create(spec), nullptr) << "fonts are still found afterwards";

  // A variable that was unset is not the same as an empty one, so it is removed again and not set
  // to "".
  if (previous)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace uitest
