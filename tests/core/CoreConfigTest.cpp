// The engine configuration "config.ini": what construction reads, option access, flags, and the
// exact-value rules of the keys read at creation.
#include <gtest/gtest.h>

#include <string>

#include "CoreFakes.h"
#include "engine/Core.h"
#include "image/PixelFormat.h"
#include "support/TempDir.h"

namespace {

using namespace Vorngen;
using coretest::TestCore;
using testsupport::TempDir;

// Checks how the engine core turns the text of "config.ini" into modes, sizes, paths and
// languages. Each test works in its own temporary folder, builds a core on that folder and
// compares the getters with the expected values. Construction alone covers the modes, flags and
// install path, while the later tests call ReadCreationOptions or ReadWindowOptions on a TestCore
// before they look. The table tests make a new folder and core for each row, so no row sees the
// options of another.
TEST(CoreConfig, MissingOptionSectionGivesDefaults) {
  TempDir dir;
  dir.Write("config.ini", "[INSTALL]\nPATH=D:\\Game\\\n");
  CCore core(dir.Path().string());
  EXPECT_FALSE(core.IsFullScreen());
  EXPECT_FALSE(core.IsDevMode());
  EXPECT_FALSE(core.IsDemoMode());
  EXPECT_FALSE(core.IsDvdMode());
  EXPECT_FALSE(core.IsDebugger());
  EXPECT_EQ(core.GetFlags(), 0);
  EXPECT_EQ(core.GetInstallPath(), "D:\\Game\\");
  EXPECT_EQ(core.GetGameWidth(), 640);
  EXPECT_EQ(core.GetGameHeight(), 480);
  EXPECT_EQ(core.GetLanguageIndex(), kLanguageFR);
  EXPECT_EQ(core.GetDataset(), 1);
  EXPECT_EQ(core.GetConfigPath(), (dir.Path() / "config.ini").string());
}

// The two kinds of rule differ on odd values. DEVMODE=2 is not the text "1", so the mode stays
// off, while DEBUGGER=7 is a non-zero number and turns it on. In the same way "12abc" reads as 12
// and counts as on, and "yes" reads as 0. The quotes in "1 " keep the trailing blank, so that
// value no longer equals "1".
TEST(CoreConfig, ConstructionReadsModesByTheirRules) {
  struct Case {
    const char* option;
    bool fullScreen, dev, demo, dvd, debugger;
  };
  // "1" modes compare the whole value; bFullScreen and DEBUGGER go through atoi.
  const Case cases[] = {
      {"DEVMODE=1", false, true, false, false, false},
      {"DEVMODE=2", false, false, false, false, false},
      {"DEMOMODE=1", false, false, true, false, false},
      {"DVDMODE=1", false, false, false, true, false},
      {"DVDMODE=\"1 \"", false, false, false, false, false},
      {"DEBUGGER=7", false, false, false, false, true},
      {"DEBUGGER=0", false, false, false, false, false},
      {"bFullScreen=1", true, false, false, false, false},
      {"bFullScreen=12abc", true, false, false, false, false},
      {"bFullScreen=yes", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The section is spelt [Option] here and [OPTION] in other tests; both must be found, so
    // section names ignore case.
    dir.Write("config.ini", std::string("[Option]\n") + c.option + "\n");
    CCore core(dir.Path().string());
    // Names the row in a failure message, since the checks below are the same for all rows.
    SCOPED_TRACE(c.option);
    EXPECT_EQ(core.IsFullScreen(), c.fullScreen);
    EXPECT_EQ(core.IsDevMode(), c.dev);
    EXPECT_EQ(core.IsDemoMode(), c.demo);
    EXPECT_EQ(core.IsDvdMode(), c.dvd);
    EXPECT_EQ(core.IsDebugger(), c.debugger);
  }
}

// DEVMODE=1 wins over the PATH key: /elsewhere/ is ignored and the install path becomes the core's
// own folder with a slash added. The language line also shows that blanks around the equals sign
// are dropped.
TEST(CoreConfig, DeveloperModeInstallsFromTheExecutableFolder) {
  TempDir dir;
  dir.Write("config.ini",
            "[OPTION]\nDEVMODE=1\nFLAGS=42\n[install]\nPATH=/elsewhere/\nlanguage = Francais\n");
  CCore core(dir.Path().string());
  EXPECT_EQ(core.GetInstallPath(), dir.Path().string() + "/");
  EXPECT_EQ(core.GetLanguage(), "Francais");
  EXPECT_EQ(core.GetFlags(), 42);
}

// Starts without a configuration file, so the first read fails and the writes have to create it.
TEST(CoreConfig, OptionsReadAndWriteThroughTheFile) {
  TempDir dir;
  CCore core(dir.Path().string());
  std::string value = "stale";
  EXPECT_FALSE(core.GetOption("sLoadAndSet", value));
  // A failed read empties the output string; a caller can't keep a default in it across the call.
  EXPECT_EQ(value, "");
  EXPECT_TRUE(core.SetOption("sLoadAndSet", "Save.003"));
  EXPECT_TRUE(core.SetConfigValue("INSTALL", "PATH", "/data/"));
  // Written as sLoadAndSet and read in capitals: key names ignore case, as the section and key in
  // the next lookup do.
  EXPECT_TRUE(core.GetOption("SLOADANDSET", value));
  EXPECT_EQ(value, "Save.003");
  EXPECT_TRUE(core.GetConfigValue("install", "path", value));
  EXPECT_EQ(value, "/data/");
  core.SetFlags(-17);
  core.SaveFlags();
  // A second core on the same folder can know these values only from the file, which proves that
  // SaveFlags and SetConfigValue wrote them to disk, the minus sign included.
  CCore again(dir.Path().string());
  EXPECT_EQ(again.GetFlags(), -17);
  EXPECT_EQ(again.GetInstallPath(), "/data/");
}

// An overlong value is cut without an error: of 400 characters 259 remain, and the read still
// returns true.
TEST(CoreConfig, LongValuesAreCutToTheBufferSize) {
  TempDir dir;
  dir.Write("config.ini", "[OPTION]\nsLoadAndSet=" + std::string(400, 'x') + "\n");
  CCore core(dir.Path().string());
  std::string value;
  ASSERT_TRUE(core.GetOption("sLoadAndSet", value));
  EXPECT_EQ(value.size(), 259u);
}

// The dataset number is one more than the option, so 0, 1 and 2 give 1, 2 and 3, and 7 falls back
// to 1. LOC is matched without regard to case, and an unlisted code such as BE leaves French.
TEST(CoreConfig, CreationOptionsCompareWholeValues) {
  struct Case {
    const char* lines;
    bool log;
    int language;
    int dataset;
    bool centerMouse;
  };
  // Values lose their surrounding blanks and one pair of quotes; what is left must be exactly
  // "1" for the log and the centred mouse.
  const Case cases[] = {
      {"LOG=1", true, kLanguageFR, 1, false},
      {"LOG=\"1 \"", false, kLanguageFR, 1, false},
      {"LOG= 1 ", true, kLanguageFR, 1, false},
      {"LOG=01", false, kLanguageFR, 1, false},
      {"LOC=jp", false, kLanguageJP, 1, false},
      {"LOC=Ru", false, kLanguageRU, 1, false},
      {"LOC=HU", false, kLanguageHU, 1, false},
      {"LOC=BE", false, kLanguageFR, 1, false},
      {"dataset=0", false, kLanguageFR, 1, false},
      {"dataset=1", false, kLanguageFR, 2, false},
      {"dataset=2", false, kLanguageFR, 3, false},
      {"dataset=7", false, kLanguageFR, 1, false},
      {"bCenterMouse=1", false, kLanguageFR, 1, true},
      {"bCenterMouse=2", false, kLanguageFR, 1, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("config.ini", std::string("[OPTION]\n") + c.lines + "\n");
    TestCore core(dir.Path().string());
    core.ReadCreationOptions();
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(core.IsLogOn(), c.log);
    EXPECT_EQ(core.GetLanguageIndex(), c.language);
    EXPECT_EQ(core.GetDataset(), c.dataset);
    EXPECT_EQ(core.IsCenterMouse(), c.centerMouse);
  }
}

// The character set follows from the language chosen by LOC, so the unknown code XX ends with the
// same 0 as FR.
TEST(CoreConfig, LanguageSetsTheFontCharacterSet) {
  struct Case {
    const char* loc;
    int charset;
  };
  const Case cases[] = {{"FR", 0}, {"JP", 128}, {"RU", 204}, {"HU", 238}, {"XX", 0}};
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("config.ini", std::string("[OPTION]\nLOC=") + c.loc + "\n");
    TestCore core(dir.Path().string());
    core.ReadCreationOptions();
    EXPECT_EQ(core.GetCharset(), c.charset) << c.loc;
  }
}

// Resolutions 1 to 3 pick the larger sizes; 4 is outside the list and gives 640 x 480, like a
// missing option. The switches need the value 1, so "true" leaves the screen format at r5g6b5.
// 32-bit sprites don't change the screen format either.
TEST(CoreConfig, WindowOptionsChooseSizeDepthAndPath) {
  struct Case {
    const char* lines;
    int width, height;
    bool hardware, bilinear, sprites32;
    int format;
  };
  const Case cases[] = {
      {"", 640, 480, false, false, false, kFormatR5G6B5},
      {"bScreenResolution=1", 800, 600, false, false, false, kFormatR5G6B5},
      {"bScreenResolution=2", 1024, 768, false, false, false, kFormatR5G6B5},
      {"bScreenResolution=3", 1280, 1024, false, false, false, kFormatR5G6B5},
      {"bScreenResolution=4", 640, 480, false, false, false, kFormatR5G6B5},
      {"bUse32BitsScreen=1\nbUseHardware=1", 640, 480, true, false, false, kFormatX8R8G8B8},
      {"bSoftBilinear=1\nbUse32BitsSprites=1", 640, 480, false, true, true, kFormatR5G6B5},
      {"bUse32BitsScreen=true", 640, 480, false, false, false, kFormatR5G6B5},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // A row may hold two options split by a line break, which puts both in the same section.
    dir.Write("config.ini", std::string("[OPTION]\n") + c.lines + "\n");
    TestCore core(dir.Path().string());
    core.ReadWindowOptions();
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(core.GetGameWidth(), c.width);
    EXPECT_EQ(core.GetGameHeight(), c.height);
    EXPECT_EQ(core.IsHardware(), c.hardware);
    EXPECT_EQ(core.IsSoftBilinear(), c.bilinear);
    EXPECT_EQ(core.Is32BitSprites(), c.sprites32);
    EXPECT_EQ(core.GetScreenFormat().GetId(), c.format);
  }
}

}  // namespace
