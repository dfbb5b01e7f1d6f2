// Tests of the file manager: install list, search order over a generated data tree, discs and
// the media callback, the open-file table and the input streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "authoring/BigFileWriter.h"
#include "authoring/InstallListWriter.h"
#include "core/files/ArchiveStream.h"
#include "core/files/BigFile.h"
#include "core/files/FileManager.h"
#include "host/Paths.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using namespace Vorngen;

namespace {

using authoring::CBigFileWriter;
using authoring::CInstallListWriter;

// SetGameVersion appends instead of overwriting, so a test can tell one call from several and from
// none. A test that wants development mode sets dev before it calls ReadInstallList.
struct FakeOwner : IFileManagerOwner {
  bool dev = false;
  std::vector<std::vector<int>> versions;
  bool IsDevelopmentMode() const override { return dev; }
  void SetGameVersion(int major, int minor, int patch) override {
    versions.push_back({major, minor, patch});
  }
};

// Records the discs asked for; when it answers yes it records drive D: as the core would.
struct FakeMedia {
  // Must be set before Ask may answer yes, because Ask then calls through it; SetUp does so. With
  // answer false it is not touched.
  CFileManager* files = nullptr;
  std::vector<int> asked;
  bool answer = true;
  static bool Ask(int disc, void* user) {
    auto* m = static_cast<FakeMedia*>(user);
    m->asked.push_back(disc);
    // The discs handed to the callback count from 0, while SetDiscDrive counts from 1, hence the
    // addition. Drives count from A: as 0, so 3 is D:. For disc 1 this calls SetDiscDrive(2, 3),
    // and GetDiscDrive(1) then gives 3.
    if (m->answer) m->files->SetDiscDrive(static_cast<uint8_t>(disc + 1), 3);
    return m->answer;
  }
};

// Gives each test its own temporary tree, with root/ as the installed game and discD/ standing for
// drive D:. Tests write files first, then read an install list through ReadList or turn on
// development mode, and only then look names up.
class FileManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::FlushPathCache();
    // FakeMedia records drive 3 for whatever disc is asked for, so this one folder serves as disc
    // 0, 1 or 2.
    host::SetDriveFolder('D', (dir.Path() / "discD").string());
    files.SetOwner(&owner);
    files.SetRoot((dir.Path() / "root").string().c_str());
    files.SetDataFolder("datas");
    // Language 0 together with medium quality leads to the folders loc/fr/med, loc/fr/cmn, cmn/med
    // and cmn/cmn, which the tests write to. Another value here would move the expected paths of
    // nearly the whole suite.
    files.SetLanguageIndex(0);
    files.SetQualityIndex(kQualityMedium);
    media.files = &files;
    files.SetMediaCallback(&FakeMedia::Ask, &media);
  }
  // Runs before the members are destroyed, so the manager has let go of its open files by the time
  // the temporary tree goes away. The drive mapping and the path cache live outside the fixture
  // and would otherwise carry over to the next test.
  void TearDown() override {
    files.Reset();
    host::ClearDriveFolders();
    host::FlushPathCache();
  }

  void Root(const std::string& relative, const std::string& data) {
    dir.Write("root/" + relative, data);
  }
  void Disc(const std::string& relative, const std::string& data) {
    dir.Write("discD/datas/" + relative, data);
  }
  // Writes the list in the last candidate folder and asks for it in another letter case, so each
  // use also relies on lookup ignoring case. A second call in one test needs a Reset first, since
  // a list is read once per Reset. With finalLineEnd false the last line ends at the end of the
  // file.
  bool ReadList(const CInstallListWriter& list, bool finalLineEnd = true) {
    Root("cmn/Cmn/ins/install.INS", list.Text(finalLineEnd));
    return files.ReadInstallList("INS\\Install.ins");
  }
  // Reads in pieces of 100 bytes until Read returns 0 or less: a 3000-byte file takes 30 full
  // reads and one more that returns 0. An error of -1 ends the loop just like the end of the file,
  // so it shows up as shortened text. It holds no test assertion and touches only locals and
  // files, which lets the thread test call it.
  std::string ReadAll(const char* name) {
    FileHandle h = 0;
    if (!files.Open(h, name, "rb")) return "<fail>";
    std::string out;
    char buffer[100];
    int n;
    while ((n = files.Read(h, buffer, sizeof buffer)) > 0) out.append(buffer, n);
    files.Close(h);
    return out;
  }
  // Expects the key as it is stored, in capitals. An undeclared key gives an empty vector, so
  // comparing with a non-empty one also proves that the entry exists.
  std::vector<uint8_t> Locations(const char* key) {
    const InstallEntry* e = files.FindInstallEntry(key);
    return e ? e->locations : std::vector<uint8_t>{};
  }

  // Declared first and therefore destroyed last, after the manager that works on files inside it.
  testsupport::TempDir dir;
  FakeOwner owner;
  CFileManager files;
  FakeMedia media;
};

TEST_F(FileManagerTest, InstallListAppliesItsLastLineAndRejectsMalformedLines) {
  CInstallListWriter list;
  list.SetGameVersion(1, 2, 3);
  list.AddBigFile("loc_FR_med.bf", 0, true);
  list.AddBigFile("cmn_cmn.bf", 2, false);
  list.AddFile("Scp\\Global.scp", 255, false);
  list.AddRawLine("AddFile(\"scp\\bad.scp\",abc,0)");  // a field that does not convert
  list.AddRawLine("AddFile(\"scp\\half.scp\")");       // fields missing
  list.AddRawLine("AddBigFile(\"late.bf\",0,0)");      // archives come before files
  list.AddRawLine("AddFile(\"scp\\big.scp\",300,0)");  // location beyond a byte
  list.AddRawLine("  ");
  // Two lengths are tried because they are reported differently: the line with the 300-letter name
  // is simply ignored, while the one with 5000 letters is logged as too long. The valid lines
  // after them prove that reading picks up again at the right place.
  list.AddRawLine("AddFile(\"" + std::string(300, 'n') + "\",255,0)");
  list.AddRawLine("AddFile(\"" + std::string(5000, 'n') + "\",255,0)");
  list.AddFile("Txt\\QZ8.bin", 0, true);
  list.AddFile("Snd\\last.wav", 1, false);  // last line, without a line end
  testsupport::LogCapture log;
  ASSERT_TRUE(ReadList(list, false));
  EXPECT_EQ(owner.versions, (std::vector<std::vector<int>>{{1, 2, 3}}));
  EXPECT_EQ(Locations("SCP\\GLOBAL.SCP"), (std::vector<uint8_t>{255}));
  EXPECT_EQ(Locations("TXT\\QZ8.BIN"), (std::vector<uint8_t>{0}));
  EXPECT_EQ(Locations("SND\\LAST.WAV"), (std::vector<uint8_t>{1}));
  for (const char* rejected : {"SCP\\BAD.SCP", "SCP\\HALF.SCP", "SCP\\BIG.SCP"})
    EXPECT_EQ(files.FindInstallEntry(rejected), nullptr) << rejected;
  EXPECT_TRUE(log.Contains("Erreur( CFileManager \\ ReadInstallList ) : ligne 5 ignoree"));
  EXPECT_TRUE(log.Contains("ligne 6 ignoree"));
  EXPECT_TRUE(log.Contains("ligne 7 ignoree (AddBigFile apres AddFile)"));
  EXPECT_TRUE(log.Contains("ligne 8 ignoree"));
  EXPECT_TRUE(log.Contains("ligne 10 ignoree"));
  EXPECT_TRUE(log.Contains("ligne 11 ignoree (trop longue)"));
  EXPECT_FALSE(log.Contains("ligne 9 "));
  EXPECT_FALSE(files.ReadInstallList("INS\\Install.ins"));  // read once per Reset
  files.Reset();
  // The callback is registered again after each Reset that is followed by reading a list. The root
  // needs no such step: HandleTableRules checks that it outlives Reset.
  files.SetMediaCallback(&FakeMedia::Ask, &media);
  EXPECT_TRUE(files.ReadInstallList("INS\\Install.ins"));
}

TEST_F(FileManagerTest, InstallListVersionLineIsOptionalAndFirstOnly) {
  // Parts missing from a version count as zero, so "4" gives 4, 0, 0 and "4.5" gives 4, 5, 0, even
  // with a carriage return at the end of the line. A version on the second line is dropped without
  // failing the list. In the last two cases the sole line has a bad location and the read fails,
  // whereas bad lines among good ones, as in the test above, do not fail it.
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::vector<int>> versions;
    bool ok;
  } cases[] = {
      {{"AddFile(\"a\",255,0)"}, {}, true},
      {{"SetGameVersion(4)", "AddFile(\"a\",255,0)"}, {{4, 0, 0}}, true},
      {{"SetGameVersion(4.5)\r", "AddFile(\"a\",255,0)\r"}, {{4, 5, 0}}, true},
      {{"AddFile(\"a\",255,0)", "SetGameVersion(1.2.3)"}, {}, true},
      {{"AddBigFile(\"x.bf\",3,0)"}, {}, false},  // no fourth disc
      {{"AddFile(\"a\",7,0)"}, {}, false},        // not a location
  };
  for (const Case& c : cases) {
    files.Reset();
    files.SetMediaCallback(&FakeMedia::Ask, &media);
    owner.versions.clear();
    CInstallListWriter list;
    for (const std::string& line : c.lines) list.AddRawLine(line);
    EXPECT_EQ(ReadList(list), c.ok) << c.lines[0];
    EXPECT_EQ(owner.versions, c.versions) << c.lines[0];
    if (c.ok) {
      // Holds for each case marked ok, since they all declare "a" at location 255.
      EXPECT_EQ(Locations("A"), (std::vector<uint8_t>{255})) << c.lines[0];
    }
  }
  files.Reset();
  EXPECT_FALSE(files.ReadInstallList("INS\\Missing.ins"));
  EXPECT_FALSE(files.ReadInstallList(nullptr));
}

TEST_F(FileManagerTest, InstallKeysFoldTheLettersOfCodePage1252) {
  // Names in code page 1252: "Été" written "\xC9t\xE9"; and "ÿ÷š", whose capitals are "Ÿ" (0x9F),
  // the division sign itself (it has no capital) and "Š" (0x8A).
  Root("cmn/Cmn/txt/\xC9t\xE9.txt", "accents");
  CInstallListWriter list;
  list.AddFile("Txt\\\xC9t\xE9.txt", 255, false);
  list.AddFile("Txt\\\xFF\xF7\x9A.txt", 1, false);
  ASSERT_TRUE(ReadList(list));
  EXPECT_EQ(Locations("TXT\\\xC9T\xC9.TXT"), (std::vector<uint8_t>{255}));
  // Subtracting 0x20 works for 0xE9, which becomes 0xC9, but not here: 0xFF must become 0x9F and
  // 0x9A must become 0x8A.
  EXPECT_EQ(Locations("TXT\\\x9F\xF7\x8A.TXT"), (std::vector<uint8_t>{1}));
  // Folding by plain subtraction would turn 0xF7 into 0xD7 and make this lookup succeed.
  EXPECT_EQ(files.FindInstallEntry("TXT\\\x9F\xD7\x8A.TXT"), nullptr)
      << "0xD7, the multiplication sign, is not the capital of 0xF7";
  // Every lookup folds the name asked the same way.
  const char* asked = "txt\\\xE9T\xC9.TXT";
  EXPECT_EQ(ReadAll(asked), "accents");
  std::string path;
  EXPECT_TRUE(files.Locate(path, asked));
  // OpenStream hands over ownership of the stream, so the caller has to delete it or pass it to
  // CloseStream.
  std::unique_ptr<std::istream> stream(files.OpenStream(asked, std::ios::in | std::ios::binary));
  ASSERT_TRUE(stream);
  std::string text;
  *stream >> text;
  EXPECT_EQ(text, "accents");
}

// Discs 0 to 2 are added at the end of the list, while 254 or 255 replaces the discs declared
// before it. Thus 0, 1, 255, 2 leaves 255 and 2. An entry already at 254 stays there when 255 is
// declared. The archived mark is 1 in the cases that begin with 254, although false is passed each
// time, and it stays 0 when 254 comes after a disc.
TEST_F(FileManagerTest, RepeatedDeclarationsMergeLocations) {
  struct Case {
    std::vector<int> declared;
    std::vector<uint8_t> locations;
    uint8_t archived;
  } cases[] = {
      {{0, 1}, {0, 1}, 0},           {{0, 255}, {255}, 0},   {{255, 0}, {255, 0}, 0},
      {{1, 254}, {254}, 0},          {{254, 255}, {254}, 1}, {{254, 0}, {254, 0}, 1},
      {{0, 1, 255, 2}, {255, 2}, 0},
  };
  for (const Case& c : cases) {
    files.Reset();
    for (int location : c.declared)
      ASSERT_TRUE(files.AddFile("Scp\\x.scp", static_cast<uint8_t>(location), false));
    const InstallEntry* e = files.FindInstallEntry("SCP\\X.SCP");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->locations, c.locations);
    EXPECT_EQ(e->archived, c.archived);
  }
  EXPECT_FALSE(files.AddFile(nullptr, 255, false));
  // The locations accepted are the discs 0, 1 and 2 and the two special values 254 and 255.
  EXPECT_FALSE(files.AddFile("y", 3, false));
  EXPECT_FALSE(files.AddBigFile("cmn_cmn.bf", 3, false));
}

TEST_F(FileManagerTest, LooseFilesAreFoundInTheOrderOfTheFourCandidateFolders) {
  // Mixed letter case on disk; the game asks in capitals with backslashes.
  const char* folders[] = {"loc/Fr/med/", "loc/Fr/CMN/", "cmn/MED/", "cmn/Cmn/"};
  for (int i = 0; i < 4; ++i)
    Root(std::string(folders[i]) + "scp/Global.Scp", "c" + std::to_string(i + 1));
  CInstallListWriter list;
  list.AddFile("SCP\\GLOBAL.SCP", 255, false);
  ASSERT_TRUE(ReadList(list));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadAll("SCP\\GLOBAL.SCP"), "c" + std::to_string(i + 1));
    EXPECT_EQ(ReadAll("scp/global.scp"), "c" + std::to_string(i + 1));  // slashes: same key
    std::string path;
    EXPECT_TRUE(files.Locate(path, "SCP\\GLOBAL.SCP"));
    // Locate gives the path with the letter case found on disk, not the capitals that were asked
    // for.
    EXPECT_EQ(path, (dir.Path() / "root" / folders[i] / "scp/Global.Scp").string());
    // Removing the winner brings the next folder up: after the first round loc/Fr/med has no copy
    // and the answer must be "c2". The path cache is not flushed in between, so the lookup has to
    // notice by itself that the file is gone.
    std::filesystem::remove(dir.Path() / "root" / folders[i] / "scp/Global.Scp");
  }
  EXPECT_EQ(ReadAll("SCP\\GLOBAL.SCP"), "<fail>");
  std::string path;
  EXPECT_FALSE(files.Locate(path, "SCP\\GLOBAL.SCP"));
  EXPECT_FALSE(files.Locate(path, "scp/global.scp"));  // Locate keeps the slashes
  EXPECT_EQ(ReadAll("SCP\\UNLISTED.SCP"), "<fail>");
  // Location 255 stands for installed loose files, so even a failed lookup must not ask for a
  // disc.
  EXPECT_TRUE(media.asked.empty());
}

TEST_F(FileManagerTest, ArchivesAreSearchedMostSpecificFirstAndThePatchBeforeAll) {
  auto archive = [](std::vector<std::pair<std::string, std::string>> entries) {
    CBigFileWriter w;
    for (auto& [name, data] : entries) w.AddFile(name, data, authoring::Compression::Auto);
    return w.Build();
  };
  // The name built here has to agree with the loc_FR_med.bf declared in the list below, or "A-med"
  // could not be read.
  Root("CD1/" + authoring::ArchiveFileName(0, 2), archive({{"scp\\a.scp", "A-med"}}));
  // A.SCP is also in the archive above, which is more specific and must win. B.scp is only here,
  // so finding it shows that the search goes on when an archive opens but lacks the entry.
  Root("CD1/loc_FR_cmn.bf", archive({{"SCP\\A.SCP", "A-cmn"}, {"Scp\\B.scp", "B-cmn"}}));
  Root("CD1/cmn_med.bf", archive({{"scp\\c.scp", "C-cmnmed"}}));
  Root("CD1/cmn_cmn.bf", archive({{"scp\\c.scp", "C-cmncmn"}, {"scp\\p.scp", "P-disc"}}));
  // The patch archive lies in the language folder and not in CD1, and no AddBigFile line declares
  // it; location 254 on a file is what leads to it.
  Root("Loc/FR/patch.bf",
       archive({{"scp\\p.scp", "P-patch"}, {"Scp\\Q.scp", std::string(50, 'q')}}));
  Disc("cmn_cmn.bf", archive({{"disc\\e.bin", "E-disc2"}}));
  CInstallListWriter list;
  list.AddBigFile("loc_FR_med.bf", 0, true);
  list.AddBigFile("loc_FR_cmn.bf", 0, true);
  list.AddBigFile("CMN_MED.BF", 0, true);  // names are matched byte for byte: never used
  list.AddBigFile("cmn_cmn.bf", 0, true);
  // The same archive name is declared for the installation and for disc 1. An entry at location 1
  // must be read from the copy on the disc, which alone holds e.bin.
  list.AddBigFile("cmn_cmn.bf", 1, false);
  list.AddFile("Scp\\A.scp", 0, true);
  list.AddFile("Scp\\B.scp", 0, true);
  list.AddFile("Scp\\C.scp", 0, true);
  list.AddFile("Scp\\P.scp", 0, true);
  // Replaces location 0 of the line above, so the copy in the patch is read and not "P-disc",
  // which is still present in cmn_cmn.bf.
  list.AddFile("Scp\\P.scp", 254, true);
  // Declared as not archived, yet found in the patch, because 254 by itself marks the entry as
  // archived.
  list.AddFile("Scp\\Q.scp", 254, false);
  list.AddFile("Scp\\Missing.scp", 0, true);
  list.AddFile("Disc\\E.bin", 1, true);
  ASSERT_TRUE(ReadList(list));
  struct Case {
    const char* name;
    std::string expect;
  } cases[] = {
      {"SCP\\A.SCP", "A-med"},
      {"scp/b.scp", "B-cmn"},
      {"Scp\\C.scp", "C-cmncmn"},
      {"SCP\\P.SCP", "P-patch"},
      {"scp\\q.scp", std::string(50, 'q')},
      {"SCP\\MISSING.SCP", "<fail>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.name), c.expect) << c.name;
  EXPECT_TRUE(media.asked.empty());  // installed archives need no disc
  std::string path;
  EXPECT_FALSE(files.Locate(path, "SCP\\A.SCP"));  // archive entries have no path
  EXPECT_FALSE(files.Locate(path, "SCP\\Q.SCP"));
  // Kept until after the check that no disc was asked for, since this is the first name that needs
  // one. The yes from FakeMedia records drive D:, and the archive is then opened in its datas
  // folder.
  EXPECT_EQ(ReadAll("DISC\\E.BIN"), "E-disc2");
  EXPECT_EQ(media.asked, (std::vector<int>{1}));
  EXPECT_EQ(files.GetDiscDrive(1), 3);
}

TEST_F(FileManagerTest, ArchiveThatDoesNotOpenEndsTheLookup) {
  // An unreadable archive is not treated like one that lacks the entry. "x" could be read from
  // cmn_cmn.bf, but the more specific archive comes first and its failure ends the search.
  Root("cd1/loc_FR_med.bf", "not an archive at all, just text that is long enough");
  CBigFileWriter w;
  w.AddFile("x", "from-cmn");
  Root("cd1/cmn_cmn.bf", w.Build());
  CInstallListWriter list;
  list.AddBigFile("loc_FR_med.bf", 0, true);
  list.AddBigFile("cmn_cmn.bf", 0, true);
  list.AddFile("x", 0, true);
  ASSERT_TRUE(ReadList(list));
  testsupport::LogCapture log;
  EXPECT_EQ(ReadAll("x"), "<fail>");
  EXPECT_TRUE(log.Contains("archive illisible : loc_FR_med.bf"));
}

TEST_F(FileManagerTest, DiscsArePreferredWhenRecordedAndAskedForOnce) {
  Disc("loc/fr/med/snd/v.wav", "from-disc");
  CInstallListWriter list;
  list.AddFile("Snd\\v.wav", 0, false);
  list.AddFile("Snd\\v.wav", 1, false);
  ASSERT_TRUE(ReadList(list));

  // With no drive recorded yet, the refusal for disc 0 ends the lookup; disc 1, which also holds
  // the file according to the list, is not asked for.
  media.answer = false;
  EXPECT_EQ(ReadAll("SND\\V.WAV"), "<fail>");
  EXPECT_EQ(media.asked, (std::vector<int>{0}));  // the first declared disc, asked once

  media.asked.clear();
  media.answer = true;
  EXPECT_EQ(ReadAll("SND\\V.WAV"), "from-disc");
  EXPECT_EQ(media.asked, (std::vector<int>{0}));
  EXPECT_EQ(ReadAll("SND\\V.WAV"), "from-disc");
  EXPECT_EQ(media.asked.size(), 1u);  // the drive is recorded now

  // A drive holds one disc at a time, so recording disc 1 on D: clears disc 0. The next read must
  // then choose disc 1, though disc 0 was declared first, and do so without a prompt.
  files.SetDiscDrive(2, 3);  // disc 1 on the same drive: disc 0 is forgotten
  EXPECT_EQ(files.GetDiscDrive(0), kNoDrive);
  EXPECT_EQ(ReadAll("SND\\V.WAV"), "from-disc");
  EXPECT_EQ(media.asked.size(), 1u);

  // Locate asks the owner to confirm a recorded disc: once, and a refusal is a failure.
  media.asked.clear();
  // Unlike Open, Locate asks even though the drive is recorded. The prompt names disc 1, the one
  // left on record above.
  media.answer = false;
  std::string path;
  EXPECT_FALSE(files.Locate(path, "SND\\V.WAV"));
  EXPECT_EQ(media.asked, (std::vector<int>{1}));
  media.answer = true;
  EXPECT_TRUE(files.Locate(path, "SND\\V.WAV"));
  EXPECT_EQ(path, (dir.Path() / "discD/datas/loc/fr/med/snd/v.wav").string());
}

TEST_F(FileManagerTest, DiscPromptClosesOtherFilesAndTheirReadsReportErrors) {
  Root("cmn/Cmn/scp/open.scp", "0123456789");
  Disc("cmn/cmn/snd/d.wav", "disc");
  CInstallListWriter list;
  list.AddFile("Scp\\open.scp", 255, false);
  list.AddFile("Snd\\d.wav", 2, false);
  ASSERT_TRUE(ReadList(list));
  FileHandle first = 0, second = 0;
  ASSERT_TRUE(files.Open(first, "SCP\\OPEN.SCP", "rb"));
  char b[4];
  EXPECT_EQ(files.Read(first, b, 4), 4);
  // This needs disc 2, and the prompt for it closes the file opened before. The new file is opened
  // after the prompt and stays readable.
  ASSERT_TRUE(files.Open(second, "SND\\D.WAV", "rb"));
  EXPECT_EQ(media.asked, (std::vector<int>{2}));
  testsupport::LogCapture log;
  EXPECT_EQ(files.Read(first, b, 4), -1);  // closed for the prompt: an error, not an end
  EXPECT_TRUE(log.Contains("Erreur( CFileManager \\ Read ) : le fichier 1 a ete ferme"));
  EXPECT_EQ(files.Write(first, b, 4), -1);
  // The handle keeps an empty slot until Close is called. That is how Read can report a file that
  // was closed for the prompt, and the caller still has to close the handle.
  EXPECT_NE(files.FindOpenFile(first), nullptr);
  EXPECT_TRUE(files.FindOpenFile(first)->IsEmpty());
  EXPECT_EQ(files.Read(second, b, 4), 4);
  files.Close(first);
  EXPECT_EQ(files.FindOpenFile(first), nullptr);
}

TEST_F(FileManagerTest, DevelopmentModeReadsLooseFilesOnlyWithoutAList) {
  // Comes before ReadInstallList, which accepts a null name in development mode and refuses one
  // otherwise.
  owner.dev = true;
  ASSERT_TRUE(files.ReadInstallList(nullptr));
  EXPECT_TRUE(files.IsDevelopmentMode());
  Root("LOC/FR/MED/Scp/Global.scp", "dev-med");
  Root("cmn/Cmn/Scp/Other.scp", "dev-cmn");
  // This archive is valid and lies where a listed one would be found, so the failure for its entry
  // comes from development mode leaving archives out.
  CBigFileWriter w;
  w.AddFile("scp\\archived.scp", "never");
  Root("cd1/cmn_cmn.bf", w.Build());
  EXPECT_EQ(ReadAll("SCP\\GLOBAL.SCP"), "dev-med");
  EXPECT_EQ(ReadAll("scp/other.scp"), "dev-cmn");
  EXPECT_EQ(ReadAll("SCP\\ARCHIVED.SCP"), "<fail>");
  EXPECT_EQ(ReadAll("..\\..\\etc\\passwd"), "<fail>");
  std::string path;
  EXPECT_TRUE(files.Locate(path, "Scp\\Other.scp"));
  std::unique_ptr<std::istream> s(
      files.OpenStream("SCP\\GLOBAL.SCP", std::ios::in | std::ios::binary));
  ASSERT_TRUE(s);
  std::string text;
  *s >> text;
  EXPECT_EQ(text, "dev-med");

  // Writing this empty file makes the folder Save exist, so the test does not depend on Open
  // creating folders. The new file is expected beside it, in the first of the four candidate
  // folders.
  Root("LOC/FR/MED/Save/keep", "");
  FileHandle h = 0;
  ASSERT_TRUE(files.Open(h, "Save\\new.sav", "wb"));  // creating a file
  EXPECT_EQ(files.Write(h, "abc", 3), 3);
  EXPECT_TRUE(files.PutChar(h, 'd'));
  // Three bytes from Write and one from PutChar are counted before Close. The file itself is read
  // back only after Close, when all of it has been written out.
  EXPECT_EQ(files.GetSize(h), 4);  // what the stream still buffers counts
  files.Close(h);
  EXPECT_EQ(dir.Read("root/LOC/FR/MED/Save/new.sav"), "abcd");
}

TEST_F(FileManagerTest, HandleTableRules) {
  owner.dev = true;
  files.ReadInstallList(nullptr);
  Root("cmn/Cmn/f.bin", "12345");
  FileHandle a = 0, b = 0, c = 0;
  ASSERT_TRUE(files.Open(a, "f.bin", "rb"));
  // A failed Open still uses up a number: if a is 1, b becomes 2 with no slot behind it, and the
  // next success gets 3.
  EXPECT_FALSE(files.Open(b, "missing.bin", "rb"));
  EXPECT_EQ(b, a + 1);  // written before the lookup; not given out again
  EXPECT_EQ(files.FindOpenFile(b), nullptr);
  ASSERT_TRUE(files.Open(c, "f.bin", "rb"));
  EXPECT_EQ(c, b + 1);
  char buf[8];
  // A zero count or a null buffer is answered with 0, an unknown handle with -1, so callers can
  // tell nothing to do from an error.
  EXPECT_EQ(files.Read(a, buf, 0), 0);
  EXPECT_EQ(files.Read(a, nullptr, 3), 0);
  EXPECT_EQ(files.Read(999, buf, 3), -1);
  EXPECT_EQ(files.Write(999, buf, 3), -1);
  EXPECT_EQ(files.Write(a, nullptr, 3), 0);
  EXPECT_FALSE(files.PutChar(999, 'x'));
  files.Close(a);
  // Closing a handle twice, or one that was never given out, has no effect.
  files.Close(a);
  files.Close(12345);
  EXPECT_FALSE(files.Open(a, nullptr, "rb"));
  EXPECT_FALSE(files.Open(a, "f.bin", nullptr));
  files.Reset();
  EXPECT_EQ(files.FindOpenFile(c), nullptr);
  // Numbering starts again at 1 after Reset, so a handle kept from before may later name a
  // different file.
  EXPECT_EQ(files.AllocHandle(), 1u);
  // SetRoot was given the path without a final separator; the manager stores it with a backslash
  // added.
  EXPECT_EQ(files.GetRoot(), (dir.Path() / "root").string() + "\\");
}

TEST_F(FileManagerTest, HandleTableIsSafeFromOtherThreads) {
  owner.dev = true;
  files.ReadInstallList(nullptr);
  // All the files are written before a thread starts. Each is filled with a letter of its own, so
  // data mixed up between handles would show. At 100 bytes a read, one pass takes 31 calls, which
  // leaves room for the threads to interleave.
  for (int i = 0; i < 4; ++i) Root("cmn/Cmn/t" + std::to_string(i), std::string(3000, 'a' + i));
  std::vector<int> good(4, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    // Each thread writes only its own element of good, and the vector is not resized, so the
    // counters need no lock. They are compared after all the threads have been joined.
    threads.emplace_back([&, i] {
      std::string name = "t" + std::to_string(i);
      for (int round = 0; round < 50; ++round)
        if (ReadAll(name.c_str()) == std::string(3000, 'a' + i)) ++good[i];
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good, (std::vector<int>{50, 50, 50, 50}));
}

class FileStreamTest : public FileManagerTest {
 protected:
  void SetUp() override {
    // Has to run first: Root and ReadList below depend on the root folder and the callback it
    // sets.
    FileManagerTest::SetUp();
    // 36 different characters, so any byte read tells its position: '7' is at 7 and 'z' at 35. The
    // packed entry holds it three times, 108 bytes.
    data = "0123456789abcdefghijklmnopqrstuvwxyz";
    CBigFileWriter w;
    w.AddFile("db\\plain.db", data, authoring::Compression::Never);
    w.AddFile("db\\packed.db", data + data + data, authoring::Compression::Always);
    Root("cd1/cmn_cmn.bf", w.Build());
    Root("cmn/Cmn/db/loose.db", data);
    CInstallListWriter list;
    list.AddBigFile("cmn_cmn.bf", 0, true);
    list.AddFile("Db\\plain.db", 0, true);
    // The slash is on purpose. Streams look the name up with its slashes as written, while Open on
    // a handle turns them into backslashes, so this entry can be reached by a stream but not by a
    // handle.
    list.AddFile("Db/packed.db", 0, true);
    list.AddFile("Db\\loose.db", 255, false);
    // A fatal failure here keeps the test body from running, so the tests can take the list as
    // read.
    ASSERT_TRUE(ReadList(list));
  }
  std::istream* Open(const char* name) {
    return files.OpenStream(name, std::ios::in | std::ios::binary);
  }
  std::string data;
};

TEST_F(FileStreamTest, ArchiveStreamsReadSeekAndTellLikeFileStreams) {
  // The same steps run on an archive entry and on a loose file, so the two kinds of stream are
  // held to the same behaviour.
  for (const char* name : {"DB\\PLAIN.DB", "DB\\LOOSE.DB"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<std::istream> s(Open(name));
    ASSERT_TRUE(s);
    s->seekg(0, std::ios::end);
    EXPECT_EQ(static_cast<long>(s->tellg()), static_cast<long>(data.size()));
    s->seekg(-10, std::ios::end);  // from the end counts forward, as on every stream
    EXPECT_EQ(static_cast<long>(s->tellg()), static_cast<long>(data.size()) - 10);
    char tail[10];
    s->read(tail, 10);
    EXPECT_EQ(std::string(tail, 10), data.substr(data.size() - 10));
    s->clear();
    // Reading '5' leaves the position at 6, and moving on by 2 gives 8. Neither peek may advance
    // it, so get still returns '8'.
    s->seekg(5);
    EXPECT_EQ(s->get(), '5');
    s->seekg(2, std::ios::cur);
    EXPECT_EQ(s->peek(), '8');
    EXPECT_EQ(s->peek(), '8');
    EXPECT_EQ(s->get(), '8');
    s->seekg(static_cast<long>(data.size()) - 1);
    EXPECT_EQ(s->peek(), 'z');  // the last byte, and the position stays on it
    EXPECT_EQ(s->get(), 'z');
    EXPECT_EQ(s->get(), std::char_traits<char>::eof());
    EXPECT_TRUE(s->eof());
    // CloseStream takes the stream over, hence release; with get the unique_ptr would delete it a
    // second time.
    EXPECT_TRUE(files.CloseStream(s.release()));
  }
  std::unique_ptr<std::istream> packed(Open("Db/packed.db"));  // declared with a slash
  ASSERT_TRUE(packed);
  std::string all(data.size() * 3, '\0');
  packed->read(all.data(), static_cast<std::streamsize>(all.size()));
  EXPECT_EQ(all, data + data + data);
  EXPECT_EQ(Open("Db\\packed.db"), nullptr);  // streams keep the slashes of the name
  EXPECT_EQ(Open("DB\\MISSING.DB"), nullptr);
  EXPECT_FALSE(files.CloseStream(nullptr));
}

// Handles seek, tell and measure loose files and stored and packed archive entries alike,
// under the table's lock: a file closed for a disc prompt answers -1, even mid-call.
TEST_F(FileStreamTest, HandlesSeekTellAndMeasure) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"DB\\PLAIN.DB", data}, {"DB\\PACKED.DB", data + data + data}, {"DB\\LOOSE.DB", data}};
  // Adds the key with a backslash that Open looks for, beside the one with a slash from SetUp.
  ASSERT_TRUE(files.AddFile("Db\\packed.db", 0, true));  // the list declares it with a slash
  std::vector<FileHandle> handles;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int size = static_cast<int>(c.bytes.size());
    FileHandle h = 0;
    ASSERT_TRUE(files.Open(h, c.name, "rb"));
    handles.push_back(h);
    EXPECT_EQ(files.GetSize(h), size);
    EXPECT_EQ(files.Tell(h), 0);
    // The third argument is the origin: 0 for the start, 1 for the current position, 2 for the
    // end. The next relative move goes from 5 to 7, where each entry holds '7'.
    EXPECT_TRUE(files.Seek(h, 5, 0));
    EXPECT_EQ(files.GetSize(h), size);  // measuring does not move
    EXPECT_EQ(files.Tell(h), 5);
    EXPECT_TRUE(files.Seek(h, 2, 1));
    char b[10];
    ASSERT_EQ(files.Read(h, b, 1), 1);
    EXPECT_EQ(b[0], c.bytes[7]);
    // Gives 26 for the 36-byte entries and 98 for the packed one, which leaves exactly ten bytes
    // to read.
    EXPECT_TRUE(files.Seek(h, -10, 2));  // from the end, the offset added
    EXPECT_EQ(files.Tell(h), size - 10);
    ASSERT_EQ(files.Read(h, b, 10), 10);
    EXPECT_EQ(std::string(b, 10), c.bytes.substr(c.bytes.size() - 10));
    // A position before the start and an unknown origin are both refused and must leave the
    // position alone. It is still at the end after the ten bytes just read.
    EXPECT_FALSE(files.Seek(h, -1, 0));
    EXPECT_FALSE(files.Seek(h, 0, 3));
    EXPECT_EQ(files.Tell(h), size);
  }
  EXPECT_FALSE(files.Seek(999, 0, 0));
  EXPECT_EQ(files.Tell(999), -1);
  EXPECT_EQ(files.GetSize(999), -1);

  // Handles start at 1, so 0 spares none of them. The checks in the loop are not fatal ones,
  // because returning before join would destroy a running thread object and end the program.
  std::thread closer([&] { files.CloseAllExcept(0); });
  for (int round = 0; round < 2000; ++round) {
    for (size_t i = 0; i < handles.size(); ++i) {
      const int size = files.GetSize(handles[i]);
      // The file may be closed at any moment, so -1 is as valid as the full size; anything else
      // would mean that a call saw a half-closed file.
      EXPECT_TRUE(size == static_cast<int>(cases[i].bytes.size()) || size == -1) << size;
      const int at = files.Tell(handles[i]);
      // The close may fall between the two calls, giving a real size and then -1. The reverse
      // cannot pass: once the size is -1, the position must be -1 too.
      EXPECT_TRUE(at == size || at == -1) << at;
    }
  }
  closer.join();
  for (FileHandle h : handles) {
    EXPECT_FALSE(files.Seek(h, 0, 0));
    EXPECT_EQ(files.Tell(h), -1);
    EXPECT_EQ(files.GetSize(h), -1);
    files.Close(h);
  }
}

TEST_F(FileStreamTest, LengthPrefixedStringsStayInsideTheFile) {
  // Builds the four-byte length in the byte order of the machine, which ReadString is expected to
  // share.
  auto lengthOf = [](int32_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); };
  const std::string text = "Phare";
  const std::string longText(5000, 'x');
  // A negative length reads as an empty string and succeeds, while a length beyond the bytes left
  // fails: 6 with 5 left, or 5001 with 5000 left. In the last case the literal ends at its zero
  // byte, so the file holds one byte, too few for the length itself.
  const struct {
    std::string bytes;
    bool read;
    std::string text;
  } cases[] = {{lengthOf(5) + text, true, text},
               {lengthOf(0) + text, true, ""},
               {lengthOf(-7), true, ""},
               {lengthOf(6) + text, false, ""},  // one byte short
               {lengthOf(5000) + longText, true, longText},
               {lengthOf(5001) + longText, false, ""},
               {lengthOf(0x7FFFFFFF) + text, false, ""},
               {"\x05\0", false, ""}};
  for (const auto& c : cases) {
    Root("cmn/Cmn/db/string.bin", c.bytes);
    ASSERT_TRUE(files.AddFile("Db\\string.bin", 255, false));
    FileHandle h = 0;
    ASSERT_TRUE(files.Open(h, "DB\\STRING.BIN", "rb"));
    // Starts out non-empty so that the cases with an empty result prove that ReadString replaces
    // the text. What it holds after a failure is not checked.
    std::string out = "before";
    EXPECT_EQ(files.ReadString(h, out), c.read) << c.bytes.size();
    if (c.read) {
      EXPECT_EQ(out, c.text);
    }
    files.Close(h);
  }
}

TEST_F(FileStreamTest, StreamBufferEdges) {
  std::unique_ptr<std::istream> s(Open("DB\\PLAIN.DB"));
  ASSERT_TRUE(s);
  // Only an archive entry has this buffer type, so the test must open one and not the loose file.
  auto* buffer = dynamic_cast<CArchiveStreamBuf*>(s->rdbuf());
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->open("DB\\PLAIN.DB", std::ios::binary), nullptr);  // already open
  // 7 is not one of the three directions. The call must fail, and the next check shows that it
  // left the position at 0.
  EXPECT_EQ(buffer->pubseekoff(3, static_cast<std::ios_base::seekdir>(7)),
            std::streampos(std::streamoff(-1)));
  EXPECT_EQ(buffer->pubseekoff(0, std::ios::cur), std::streampos(0));  // did not move
  EXPECT_EQ(buffer->sputc('x'), std::char_traits<char>::eof());
  EXPECT_EQ(buffer->pubseekoff(1, std::ios::end), std::streampos(std::streamoff(-1)));
  // The end itself, 36, is a valid position, but one past it is not. The same limit makes the seek
  // of 1 from the end fail.
  EXPECT_EQ(buffer->pubseekpos(36), std::streampos(36));
  EXPECT_EQ(buffer->pubseekpos(37), std::streampos(std::streamoff(-1)));
  EXPECT_EQ(buffer->pubsync(), 0);
  EXPECT_EQ(buffer->pubsetbuf(nullptr, 0), nullptr);
  buffer->pubseekpos(0);
  EXPECT_EQ(buffer->sgetc(), '0');
  EXPECT_EQ(buffer->sungetc(), std::char_traits<char>::eof());  // nothing before the start
}

// A look-ahead keeps its character: reads, tells, seeks and ungets that follow count it, and a
// packed entry read character by character is never stepped back (and decoded again).
TEST_F(FileStreamTest, LookAheadKeepsItsCharacter) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"DB\\PLAIN.DB", data}, {"Db/packed.db", data + data + data}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<std::istream> s(Open(c.name));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->peek(), '0');
    // The character that was looked at stays in the buffer, and only that one. The archive has
    // thus been read one byte further than tellg reports, and tellg has to allow for it.
    EXPECT_EQ(s->rdbuf()->in_avail(), 1);
    EXPECT_EQ(static_cast<long>(s->tellg()), 0);
    char b[4];
    // Takes '0' from the look-ahead and the other three from the entry; losing the held character
    // would give "1234".
    s->read(b, 4);
    EXPECT_EQ(std::string(b, 4), "0123");
    EXPECT_EQ(s->peek(), '4');
    EXPECT_EQ(static_cast<long>(s->tellg()), 4);
    // Counts from 4, where the held '4' still stands, to 7. Counting from the byte after it would
    // give '8'.
    s->seekg(3, std::ios::cur);
    EXPECT_EQ(s->get(), '7');
    EXPECT_EQ(s->peek(), '8');
    // From 8 back to 6, again with a character held. For the packed entry this is a real step
    // back, which has to give the same bytes as the stored one.
    s->seekg(-2, std::ios::cur);
    EXPECT_EQ(s->get(), '6');
    s->unget();
    EXPECT_EQ(s->get(), '6');
    EXPECT_EQ(s->get(), '7');
    s->seekg(0);
    const std::string all{std::istreambuf_iterator<char>(*s), std::istreambuf_iterator<char>()};
    EXPECT_EQ(all, c.bytes);
    EXPECT_EQ(s->rdbuf()->sgetc(), std::char_traits<char>::eof());
  }
}

TEST_F(FileStreamTest, LiveStreamsKeepTheirArchiveAcrossReset) {
  std::unique_ptr<std::istream> s(Open("DB\\PLAIN.DB"));
  std::unique_ptr<std::istream> packed(Open("Db/packed.db"));
  ASSERT_TRUE(s && packed);
  // The streams outlive the manager's own record of the archive, so each must keep what it reads
  // from alive by itself.
  files.Reset();
  char b[10];
  s->read(b, 10);
  EXPECT_EQ(std::string(b, 10), data.substr(0, 10));
  // 36 is the start of the second copy of data, so the same ten characters are expected. Seeking
  // there after Reset also shows that decoding still works.
  packed->seekg(36);
  packed->read(b, 10);
  EXPECT_EQ(std::string(b, 10), data.substr(0, 10));
}

}  // namespace
