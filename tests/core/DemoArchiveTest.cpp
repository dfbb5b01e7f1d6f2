// The demo's data root as the game ships it: its files in big-file archives (the common one, a
// language's, a quality's) and the patch archive, found by the file manager through the install
// list; the same files as the loose root serves; a damaged archive refused with a logged error.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "HeadlessEngineFixture.h"
#include "Startup.h"
#include "authoring/CoreRootWriter.h"
#include "authoring/DemoMovieWriter.h"
#include "authoring/DemoRecipes.h"
#include "core/files/BigFile.h"
#include "core/files/FileManager.h"
#include "engine/Core.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace Vorngen;

bool NoDisc(int, void*) { return false; }

// A game file read whole through the file manager; false when it does not open or read.
bool ReadGameFile(CFileManager& files, const std::string& name, std::string& bytes) {
  FileHandle handle = 0;
  if (!files.Open(handle, name.c_str(), "rb")) return false;
  bytes.clear();
  char buffer[4096];
  int n;
  while ((n = files.Read(handle, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<size_t>(n));
  files.Close(handle);
  return n == 0;
}

// A file manager on a root, as the engine sets it up (no disc ever asked for).
void OpenRoot(CFileManager& files, const std::string& root, int language, int quality) {
  files.SetRoot(root.c_str());
  files.SetMediaCallback(&NoDisc, nullptr);
  files.SetLanguageIndex(language);
  files.SetQualityIndex(quality);
  ASSERT_TRUE(files.ReadInstallList("INS\\Install.ins")) << files.GetInstallListProblem();
}

// The bytes of a file of the plan: the variant of that language and quality, or the common file
// (empty strings), or the patch's.
std::string Built(const authoring::DemoPlan& plan, const std::string& name,
                  const std::string& language, const std::string& quality, bool patch = false) {
  for (const authoring::DemoFile& file : plan.files) {
    if (file.name != name || file.patch != patch) continue;
    for (const auto& [l, q] : authoring::DemoVariants(file)) {
      if (l != language || q != quality) continue;
      std::string bytes, error;
      EXPECT_TRUE(authoring::BuildDemoFile(plan, file, bytes, &error)) << error;
      return bytes;
    }
  }
  ADD_FAILURE() << name << " is made by no entry of " << language << " " << quality;
  return {};
}

std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DemoArchives : public coretest::HeadlessEngineTest {
 protected:
  void SetUp() override {
    HeadlessEngineTest::SetUp();
    std::string error;
    ASSERT_TRUE(authoring::LoadDemoPlan(authoring::DemoSourceFolder(), plan, &error)) << error;
  }
  void TearDown() override {
    if (CCore::PeekInstance()) DestroyEngine();
    HeadlessEngineTest::TearDown();
  }
  std::string InstallList() const {
    return ReadHostFile(fs::path(root) / "CMN/CMN/INS/Install.ins");
  }

  authoring::DemoPlan plan;
};

// Below the root stand the archives the install list declares, the patch archive in the folder
// of each language the engine can run in, and the install list; no other file. Each file of the
// list is declared archived on the first disc, the patched one taken from the patch.
TEST_F(DemoArchives, TheRootHoldsItsArchivesAndTheInstallListAndNoLooseGameFile) {
  const std::string list = InstallList();
  std::set<std::string> archives;
  for (size_t at = 0; (at = list.find("AddBigFile(\"", at)) != std::string::npos;) {
    at += 12;
    const size_t end = list.find('"', at);
    archives.insert(list.substr(at, end - at));
    EXPECT_EQ(list.compare(end, 7, "\",0,1)\n"), 0) << list.substr(at, 40);
  }
  EXPECT_EQ(archives, (std::set<std::string>{"cmn_cmn.bf", "cmn_hig.bf", "loc_FR_cmn.bf",
                                             "loc_UK_cmn.bf", "loc_US_cmn.bf"}));
  std::set<std::string> found, expected = {"CMN/CMN/INS/Install.ins"};
  for (const char* language : {"FR", "UK", "US", "RU", "JP", "GE", "IT", "SP", "HU"})
    expected.insert(std::string("LOC/") + language + "/patch.bf");
  for (const std::string& archive : archives) expected.insert("cd1/" + archive);
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) found.insert(fs::relative(entry.path(), root).generic_string());
  EXPECT_EQ(found, expected);
  for (const std::string& name : plan.install)
    EXPECT_NE(list.find("AddFile(\"" + name + "\",0,1)\n"), std::string::npos) << name;
  EXPECT_NE(list.find("AddFile(\"Scp\\MainPage.scp\",254,1)\n"), std::string::npos);

  // The archives are compressed where that makes a file smaller: the scripts are.
  CBigFile common(kBigFileDefaultHandles);
  ASSERT_TRUE(common.Init(kBigFileLibraryVersion));
  ASSERT_TRUE(common.OpenArchiveFile((fs::path(root) / "cd1/cmn_cmn.bf").c_str(), 0));
  ASSERT_TRUE(common.ChangeDirectory("Scp"));
  const BigFileFileInfo* script = common.FindFile("Global.scp");
  ASSERT_NE(script, nullptr);
  EXPECT_NE(script->compressed, 0u);
}

// For each language and quality, every file of the install list reads through the file manager
// the same from the archives as from the loose root, which holds each variant in its folder;
// the variants read are those of the language and the quality, and a language without voices
// has none.
TEST_F(DemoArchives, EveryFileReadsAsFromTheLooseRootInEachLanguageAndQuality) {
  testsupport::TempDir looseDir;
  const std::string loose = (looseDir.Path() / "datas").string() + "/";
  std::string error;
  ASSERT_TRUE(authoring::WriteCoreDataRoot(loose, &error, authoring::DemoSourceFolder(),
                                           authoring::DemoRootLayout::Loose))
      << error;
  struct Case {
    int language, quality;
    const char* strings;  // the variant of the string file read
    const char* voices;   // of the radio's voices; null: the language has none
    const char* picture;  // the quality of the room's picture
  };
  const Case cases[] = {{0, kQualityLow, "FR", "FR", ""},
                        {1, kQualityHigh, "UK", "UK", "HIG"},
                        {5, kQualityMedium, "", nullptr, ""},
                        {2, kQualityHigh, "US", "US", "HIG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(LanguageFolderName(c.language)) + QualityFolderName(c.quality));
    CFileManager shipped, developer;
    OpenRoot(shipped, root, c.language, c.quality);
    OpenRoot(developer, loose, c.language, c.quality);
    for (const std::string& name : plan.install) {
      std::string archived, looseBytes;
      const bool found = ReadGameFile(shipped, name, archived);
      EXPECT_EQ(ReadGameFile(developer, name, looseBytes), found) << name;
      EXPECT_TRUE(archived == looseBytes) << name;
      // Only a voice is missing, in a language without them.
      EXPECT_TRUE(found || (!c.voices && name.compare(0, 10, "Ogg\\Radio_") == 0)) << name;
    }
    std::string strings, picture, voice;
    EXPECT_EQ(ReadGameFile(shipped, "Ogg\\Radio_Gardien1.ogg", voice), c.voices != nullptr);
    if (c.voices) {
      EXPECT_TRUE(voice == Built(plan, "Ogg\\Radio_Gardien1.ogg", c.voices, ""));
    }
    ASSERT_TRUE(ReadGameFile(shipped, "Txt\\QZ8.bin", strings));
    EXPECT_TRUE(strings == Built(plan, "Txt\\QZ8.bin", c.strings, ""));
    ASSERT_TRUE(ReadGameFile(shipped, "Jpg\\salle.jpg", picture));
    EXPECT_TRUE(picture == Built(plan, "Jpg\\salle.jpg", "", c.picture));
  }
  EXPECT_FALSE(Built(plan, "Jpg\\salle.jpg", "", "HIG") == Built(plan, "Jpg\\salle.jpg", "", ""));
}

// The patch archive's file is read in place of the main archive's, which still holds the file
// as first shipped; the game runs the patched script.
TEST_F(DemoArchives, ThePatchArchivesFileWinsOverTheMainArchives) {
  const std::string original = ReadHostFile(authoring::DemoSourceFolder() + "/scp/MainPage.scp");
  // The patched script's UTF-8 "L'entrée" is read in code page 1252.
  std::string patched = ReadHostFile(authoring::DemoSourceFolder() + "/scp/Patch/MainPage.scp");
  ASSERT_FALSE(original.empty());
  ASSERT_NE(original, patched);
  const std::string accented =
      "\"L'entr\xC3\xA9"
      "e\"";
  const size_t accent = patched.find(accented);
  ASSERT_NE(accent, std::string::npos);
  patched.replace(accent, accented.size(),
                  "\"L'entr\xE9"
                  "e\"");
  CBigFile common(kBigFileDefaultHandles);
  ASSERT_TRUE(common.Init(kBigFileLibraryVersion));
  ASSERT_TRUE(common.OpenArchiveFile((fs::path(root) / "cd1/cmn_cmn.bf").c_str(), 0));
  int handle = 0;
  ASSERT_TRUE(common.Open("Scp\\MainPage.scp", &handle, kBigFileBinary));
  std::string inMain(original.size() + 16, '\0');
  int read = 0;
  ASSERT_TRUE(common.Read(handle, inMain.data(), static_cast<uint32_t>(inMain.size()), &read));
  inMain.resize(static_cast<size_t>(read));
  EXPECT_EQ(inMain, original);

  for (int language : {0, 1}) {
    CFileManager files;
    OpenRoot(files, root, language, kQualityLow);
    std::string bytes;
    ASSERT_TRUE(ReadGameFile(files, "Scp\\MainPage.scp", bytes));
    EXPECT_EQ(bytes, patched) << language;
  }

  ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
  ASSERT_TRUE(CreateEngine(exe)) << Log();
  CScriptManager& scripts = CCore::GetInstance()->GetScriptManager();
  ASSERT_EQ(scripts.DoString("nPlaces = getn(MAINPAGE.Places)"), 0) << Log();
  ScriptValue places;
  ASSERT_TRUE(scripts.GetValueWithName("nPlaces", &places));
  EXPECT_EQ(places.number, 7.0f);
}

// The engine reads the variant of its configuration's quality set ("dataset": none or 0 the
// low set, 1 the medium, 2 the high) and of its language: the high set has its own pictures, the
// others read the common ones.
TEST_F(DemoArchives, TheEngineReadsTheVariantsOfItsQualityAndLanguage) {
  struct Case {
    const char* dataset;  // null: no option
    const char* loc;
    const char* quality;   // of the picture read
    const char* language;  // of the string file read
  };
  const Case cases[] = {{nullptr, nullptr, "", "FR"},
                        {"1", "FR", "", "FR"},
                        {"2", "UK", "HIG", "UK"},
                        {"2", "GE", "HIG", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dataset ? c.dataset : "no dataset") + " " + (c.loc ? c.loc : ""));
    std::map<std::string, std::string> options = {{"LOG", "1"}};
    if (c.dataset) options["dataset"] = c.dataset;
    if (c.loc) options["LOC"] = c.loc;
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, options));
    ASSERT_TRUE(CreateEngine(exe)) << Log();
    CFileManager& files = CCore::GetInstance()->GetFileManager();
    std::string picture, strings;
    EXPECT_TRUE(ReadGameFile(files, "Jpg\\menu.jpg", picture));
    EXPECT_TRUE(picture == Built(plan, "Jpg\\menu.jpg", "", c.quality));
    EXPECT_TRUE(ReadGameFile(files, "Txt\\QZ8.bin", strings));
    EXPECT_TRUE(strings == Built(plan, "Txt\\QZ8.bin", c.language, ""));
    DestroyEngine();
  }
}

// The movie's files stay loose, so that the player finds the movie by its path; its subtitles are
// those of the language, French where a language has none.
TEST_F(DemoArchives, TheMovieStaysLooseWithTheSubtitlesOfEachLanguage) {
  std::string error;
  ASSERT_TRUE(authoring::WriteDemoMovie(root, &error)) << error;
  const std::string french = ReadHostFile(authoring::DemoSourceFolder() + "/txt/Demo.srt");
  const std::string english = ReadHostFile(authoring::DemoSourceFolder() + "/txt/Demo.en.srt");
  ASSERT_FALSE(french.empty());
  ASSERT_NE(french, english);
  const struct {
    int language;
    const std::string& subtitles;
  } cases[] = {{0, french}, {1, english}, {2, english}, {5, french}};
  for (const auto& c : cases) {
    SCOPED_TRACE(LanguageFolderName(c.language));
    CFileManager files;
    OpenRoot(files, root, c.language, kQualityLow);
    std::string path, subtitles;
    EXPECT_TRUE(files.Locate(path, authoring::kDemoMovieFile));
    ASSERT_TRUE(ReadGameFile(files, authoring::kDemoSubtitleFile, subtitles));
    EXPECT_EQ(subtitles, c.subtitles);
  }
}

// A main archive whose directory is cut, or whose main script's compressed stream ends at once,
// makes the start fail with the logged reason, without a crash.
TEST_F(DemoArchives, ADamagedArchiveFailsTheStartWithALoggedError) {
  const fs::path archive = fs::path(root) / "cd1/cmn_cmn.bf";
  const std::string shipped = ReadHostFile(archive);
  ASSERT_GT(shipped.size(), 64u);
  // Where the main script's stream starts.
  int64_t stream = -1;
  {
    CBigFile common(kBigFileDefaultHandles);
    ASSERT_TRUE(common.Init(kBigFileLibraryVersion));
    ASSERT_TRUE(common.OpenArchiveFile(archive.c_str(), 0));
    ASSERT_TRUE(common.ChangeDirectory("Scp"));
    const BigFileFileInfo* script = common.FindFile("Global.scp");
    ASSERT_TRUE(script && script->compressed);
    uint32_t base = 0;
    std::memcpy(&base, shipped.data() + 28, 4);
    stream = static_cast<int64_t>(base) + script->offset;
  }
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  };
  std::string cut = shipped.substr(0, shipped.size() - 6);
  std::string ended = shipped;
  std::memset(ended.data() + stream + 4, 0, 4);  // the first word: the end marker
  const Case cases[] = {
      {"directory cut", cut, "Erreur( CFileManager \\ Open ) : archive illisible : cmn_cmn.bf\n"},
      {"stream ended", ended, "Erreur( CBigFile \\ Read ) : flux compresse endommage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(archive, std::ios::binary | std::ios::trunc) << c.bytes;
    ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {{"LOG", "1"}}));
    EXPECT_FALSE(CreateEngine(exe));
    DestroyEngine();
    const std::string log = Log();
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_NE(log.find("Erreur( CCore \\ Create )"), std::string::npos) << log;
  }
}

}  // namespace
