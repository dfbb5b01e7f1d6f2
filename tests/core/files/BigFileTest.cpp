// Tests of big-file archives: lookups, entry reads and seeks, limits on damaged files, the tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "authoring/BigFileWriter.h"
#include "core/files/BigFile.h"
#include "host/CodePage.h"
#include "host/MessageBox.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"

using namespace Vorngen;

namespace {

using authoring::CBigFileWriter;
using authoring::Compression;

// Gives the same bytes for the same arguments on each call, since the seed is fixed and mt19937's
// sequence is set by the standard; tests rely on this when they generate the expected data again.
// A small alphabet makes compressible data: 3 yields only the bytes 0, 1 and 2. It must not be 0,
// as it is the divisor.
std::string RandomText(size_t n, uint32_t seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() % static_cast<uint32_t>(alphabet));
  return s;
}

// Hand-made archive bytes, for layouts the writer refuses to produce.
struct Raw {
  std::string name;
  uint32_t flags = kBigFileFileFlag;
  std::vector<Raw> children;
  // Used for files only. The offset counts from the start of the data, not of the archive, and
  // compressed is 0 for stored bytes and 1 for a compressed stream in these tests.
  uint32_t size = 0, compressed = 0, offset = 0;
  // Lets an entry claim a name length that differs from the bytes written for its name.
  uint32_t nameLength = UINT32_MAX;  // UINT32_MAX: the name's own length
};

// Writes the low byte first whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Writes a folder's block depth first: the entry count, then for each entry its name length, the
// name without a terminator and its flags. A subfolder's own block follows in place, and a file
// has three numbers there instead. An empty folder is therefore just a count of 0.
void PutBlock(std::string& out, const std::vector<Raw>& entries) {
  PutU32(out, static_cast<uint32_t>(entries.size()));
  for (const Raw& e : entries) {
    PutU32(out, e.nameLength == UINT32_MAX ? static_cast<uint32_t>(e.name.size()) : e.nameLength);
    out += e.name;
    PutU32(out, e.flags);
    if (e.flags & kBigFileDirectoryFlag) {
      PutBlock(out, e.children);
    } else {
      PutU32(out, e.size);
      PutU32(out, e.compressed);
      PutU32(out, e.offset);
    }
  }
}

// Puts header, data and directory one after the other, with no check on the entries, so they may
// contradict the data. The signature must have at least kBigFileSignatureSize readable bytes,
// because that many are copied without looking for a terminator.
std::string RawArchive(const std::vector<Raw>& root, const std::string& data,
                       const char* signature = kBigFileSignature) {
  std::string out(signature, kBigFileSignatureSize);
  PutU32(out, 0);
  PutU32(out, 1);
  // Where the directory starts, right behind the data: with the 32-byte header and 64 bytes of
  // data, at byte 96.
  PutU32(out, static_cast<uint32_t>(kBigFileHeaderSize + data.size()));
  PutU32(out, kBigFileHeaderSize);
  out += data;
  PutBlock(out, root);
  return out;
}

// Writes the bytes to a temporary folder and opens them at once. The result is kept in ok and not
// asserted, so tests of damaged archives can expect 0. Members are destroyed in reverse order, so
// the archive goes before the folder that holds its file.
struct OpenedArchive {
  testsupport::TempDir dir;
  std::string path;
  CBigFile archive;
  int ok = 0;
  explicit OpenedArchive(const std::string& bytes, const char* name = "a.bf") {
    path = dir.Write(name, bytes).string();
    archive.Init(kBigFileLibraryVersion);
    ok = archive.OpenArchiveFile(path.c_str(), 0);
  }
  // Reads an entry in one call and returns what was delivered, or "<missing>" when it cannot be
  // opened. The return value of Read is not checked; a failure shows as wrong or short content.
  std::string ReadAll(const char* entry) {
    int h = 0;
    if (!archive.Open(entry, &h, kBigFileBinary)) return "<missing>";
    // Room for ten bytes more than the entry has: a read that ran past the entry's end would
    // return them and break the comparison.
    std::string out(static_cast<size_t>(archive.GetSize(h)) + 10, '\0');
    int n = 0;
    archive.Read(h, out.data(), static_cast<uint32_t>(out.size()), &n);
    archive.Close(h);
    out.resize(static_cast<size_t>(n));
    return out;
  }
};

// Mixes the shapes that storage and lookup must cope with: a long run followed by noise,
// full-range noise that hardly compresses, an empty file, a one-letter name and a path six parts
// deep. Callers build the tree anew for each comparison, which works because RandomText repeats
// itself.
std::map<std::string, std::string> GeneratedTree() {
  std::map<std::string, std::string> files;
  files["SCP\\GLOBAL.SCP"] = std::string(3000, 'g') + RandomText(500, 1, 4);
  files["SCP\\Interface.scp"] = RandomText(200, 2, 16);
  files["Txt\\QZ8.bin"] = RandomText(5000, 3);
  files["LOC\\FR\\MED\\voice.wav"] = RandomText(20000, 4, 3);
  files["LOC\\FR\\CMN\\empty.txt"] = "";
  files["a"] = "x";
  files["Deep\\b\\c\\d\\e\\f.dat"] = RandomText(17, 5);
  files["sixteen.bin"] = RandomText(16, 6, 2);
  return files;
}

TEST(BigFileArchive, EveryEntryOfAGeneratedTreeReadsBackInEveryCompressionMode) {
  for (Compression mode : {Compression::Auto, Compression::Never, Compression::Always}) {
    CBigFileWriter writer;
    for (const auto& [path, data] : GeneratedTree()) ASSERT_TRUE(writer.AddFile(path, data, mode));
    OpenedArchive a(writer.Build());
    ASSERT_EQ(a.ok, 1);
    // Only files count: the tree gives 8, although it also creates folders.
    EXPECT_EQ(a.archive.FileCount(), GeneratedTree().size());
    for (const auto& [path, data] : GeneratedTree()) {
      SCOPED_TRACE(path);
      EXPECT_EQ(a.ReadAll(path.c_str()), data);
    }
  }
}

TEST(BigFileArchive, ToolCreatesListsAndPrintsEveryEntry) {
  const char* bin = std::getenv("ENGINE_BIN_DIR");
  ASSERT_TRUE(bin);
  testsupport::TempDir dir;
  for (const auto& [path, data] : GeneratedTree()) {
    std::string host = path;
    // On disk the parts are separated by '/', but the listing is searched for the backslash form,
    // so the tool has to convert them back.
    std::replace(host.begin(), host.end(), '\\', '/');
    dir.Write("DIR/" + host, data);
  }
  // Folders without files: at the top, beside files, and holding only another empty one.
  const char* emptyFolders[] = {"Empty", "SCP\\Hollow", "Outer\\Inner"};
  for (std::string folder : emptyFolders) {
    std::replace(folder.begin(), folder.end(), '\\', '/');
    std::filesystem::create_directories(dir.Path() / "DIR" / folder);
  }
  std::string tool = std::string(bin) + "/bftool";
  std::string archive = (dir.Path() / "t.bf").string();
  ASSERT_EQ(
      std::system((tool + " create " + archive + " " + (dir.Path() / "DIR").string()).c_str()), 0);
  std::string listing = (dir.Path() / "list.txt").string();
  ASSERT_EQ(std::system((tool + " list " + archive + " > " + listing).c_str()), 0);
  std::string listed = dir.Read("list.txt");
  for (const auto& [path, data] : GeneratedTree()) {
    SCOPED_TRACE(path);
    // The tab after the size ends the number, so an entry of 1 byte is not satisfied by a line
    // that says 17.
    EXPECT_NE(listed.find(path + "\t" + std::to_string(data.size()) + "\t"), std::string::npos);
    std::string out = (dir.Path() / "out.bin").string();
    // The single quotes keep the shell from taking the backslashes of the entry path as escapes.
    ASSERT_EQ(std::system((tool + " cat " + archive + " '" + path + "' > " + out).c_str()), 0);
    EXPECT_EQ(dir.Read("out.bin"), data);
  }
  EXPECT_NE(std::system((tool + " cat " + archive + " 'SCP\\MISSING.SCP' 2>/dev/null").c_str()), 0);

  CBigFile reader;
  reader.Init(kBigFileLibraryVersion);
  ASSERT_TRUE(reader.OpenArchiveFile(archive.c_str(), 0));
  for (const char* folder : emptyFolders) {
    SCOPED_TRACE(folder);
    EXPECT_NE(listed.find(std::string(folder) + "\\\tfolder\n"), std::string::npos) << listed;
    // Saves the current folder, since ChangeDirectory moves it; without the matching PopDirectory
    // the next relative folder would be looked up inside this one.
    reader.PushDirectory();
    ASSERT_TRUE(reader.ChangeDirectory(folder));
    BigFileFindData find;
    EXPECT_FALSE(reader.FindFirstEntry(&find));
    reader.PopDirectory();
  }
  // Folders that hold something get no line of their own, as the paths of their contents already
  // name them. The tab in the search text keeps "SCP\Hollow\" from matching here.
  EXPECT_EQ(listed.find("Outer\\\t"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("SCP\\\t"), std::string::npos) << listed;
}

// Links below the folder are left out with a warning: followed, a link to a file outside named
// an entry "..\..\outside", and a link to a folder above looped or copied it again.
TEST(BigFileArchive, ToolLeavesSymbolicLinksOutOfTheArchive) {
  testsupport::TempDir dir;
  dir.Write("outside.txt", "secret");
  dir.Write("DIR/a.txt", "kept");
  dir.Write("DIR/sub/b.txt", "kept too");
  namespace fs = std::filesystem;
  fs::create_symlink(dir.Path() / "outside.txt", dir.Path() / "DIR/sub/file-link");
  fs::create_directory_symlink(dir.Path(), dir.Path() / "DIR/sub/folder-link");
  // This target is inside the folder and would be harmless to follow, yet it is left out too: the
  // rule is about links, not about where they lead.
  fs::create_symlink("b.txt", dir.Path() / "DIR/sub/sibling-link");
  const std::string archive = (dir.Path() / "t.bf").string();
  const testsupport::ToolStreams made = testsupport::RunToolStreams(
      "bftool", "create " + archive + " " + (dir.Path() / "DIR").string());
  ASSERT_EQ(made.status, 0) << made.err;
  for (const char* link : {"file-link", "folder-link", "sibling-link"})
    EXPECT_NE(made.err.find("warning: " + (dir.Path() / "DIR/sub" / link).string() +
                            " is a symbolic link, left out\n"),
              std::string::npos)
        << made.err;
  const testsupport::ToolRun list = testsupport::RunTool("bftool", "list " + archive);
  ASSERT_EQ(list.status, 0) << list.output;
  // The whole output is compared, so an entry made from a link, under whatever name, would fail
  // the test.
  EXPECT_EQ(list.output, "a.txt\t4\tstored\nsub\\b.txt\t8\tstored\n");
}

TEST(BigFileArchive, ToolSaysWhyItRefusesAnArchive) {
  CBigFileWriter writer;
  writer.AddFile("scp\\main.scp", std::string(300, 'x'));
  writer.AddFile("lvl\\demo.lvl", "level");
  const std::string bytes = writer.Build();
  std::string badSignature = bytes;
  badSignature[0] = '#';
  // Each case fails at a different stage: ten bytes do not even fill the signature, the changed
  // first byte spoils a complete header, and the missing last 20 bytes leave the directory's count
  // larger than what remains can hold.
  const struct {
    std::string bytes;
    const char* reason;
  } cases[] = {
      {bytes.substr(0, 10), "cut short"},
      {badSignature, "not a big-file archive"},
      {bytes.substr(0, bytes.size() - 20), "more entries than the file holds"},
  };
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string file = dir.Write("bad.bf", c.bytes).string();
    const testsupport::ToolRun run = testsupport::RunTool("bftool", "list " + file);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    // The tool must give its own readable reason and not the library's raw error text.
    EXPECT_EQ(run.output.find("BigFile Error"), std::string::npos) << run.output;
  }
}

TEST(BigFileArchive, NamesMatchWithoutCaseDriveIgnoredRootOrCurrentFolder) {
  CBigFileWriter writer;
  writer.AddFile("levels\\town\\square.lvl", "square");
  writer.AddFile("square.lvl", "top");
  OpenedArchive a(writer.Build());
  ASSERT_EQ(a.ok, 1);
  // Two files share the name square.lvl with different contents, so a match at the wrong level
  // shows up as the wrong text. A doubled backslash makes an empty path part, which matches no
  // folder, so that path is missing.
  struct Case {
    const char* path;
    const char* expect;
  } cases[] = {
      {"LEVELS\\TOWN\\SQUARE.LVL", "square"},
      {"levels/Town/square.LVL", "square"},
      {"D:\\levels\\town\\square.lvl", "square"},
      {"\\levels\\town\\square.lvl", "square"},
      {"SQUARE.LVL", "top"},
      {"levels\\square.lvl", "<missing>"},
      {"levels\\\\town\\square.lvl", "<missing>"},
  };
  for (const Case& c : cases) EXPECT_EQ(a.ReadAll(c.path), c.expect) << c.path;
  ASSERT_EQ(a.archive.ChangeDirectory("LEVELS"), 1);
  EXPECT_EQ(a.ReadAll("town\\square.lvl"), "square");  // relative to the current folder
  // A leading backslash starts from the root even while the current folder is LEVELS.
  EXPECT_EQ(a.ReadAll("\\square.lvl"), "top");
  EXPECT_EQ(a.archive.ChangeDirectory("nowhere\\else"), 0);
  EXPECT_EQ(a.ReadAll("town\\square.lvl"), "square");  // a failed change keeps the folder
}

TEST(BigFileArchive, FileAndFolderOfOneNameAndSortedLookupInLargeFolders) {
  std::string data = "FILEDATA";
  std::vector<Raw> root;
  // Differs from the file "same" only in case. Such a pair is allowed because one is a file and
  // the other a folder; two of the same kind would be refused as duplicates.
  Raw folder{"Same", kBigFileDirectoryFlag, {Raw{"inner", kBigFileFileFlag, {}, 3, 0, 0}}};
  root.push_back(Raw{"same", kBigFileFileFlag, {}, 8, 0, 0});
  root.push_back(folder);
  // Names run from n9999 down to n7000, so n7000 is the last one present and n6999 the first one
  // absent.
  for (int i = 0; i < 3000; ++i)  // reverse order: the loader sorts
    root.push_back(Raw{"n" + std::to_string(9999 - i), kBigFileFileFlag, {}, 1, 0, 0});
  OpenedArchive a(RawArchive(root, data));
  ASSERT_EQ(a.ok, 1);
  EXPECT_EQ(a.ReadAll("SAME"), data);
  EXPECT_EQ(a.ReadAll("same\\inner"), "FIL");
  ASSERT_NE(a.archive.FindFile("n7000"), nullptr);
  EXPECT_EQ(a.archive.FindFile("n6999"), nullptr);
  EXPECT_EQ(a.archive.EnterDirectory("SAME"), 1);
  EXPECT_NE(a.archive.FindFile("inner"), nullptr);
  const auto& entries = a.archive.Root().entries;
  // Neighbours may compare equal, because the file and the folder named "same" stand in the same
  // list.
  for (size_t i = 1; i < entries.size(); ++i)
    EXPECT_LE(CompareNoCase(entries[i - 1].name, entries[i].name), 0);
}

class BigFileEntryReads : public ::testing::TestWithParam<Compression> {};

// Runs once on a stored entry and once on a compressed one, with the same expectations: callers
// must not be able to tell them apart by positions or end-of-entry behaviour.
TEST_P(BigFileEntryReads, EndOfEntryAndSeekBounds) {
  std::string data = RandomText(100, 7, 5);
  CBigFileWriter writer;
  writer.AddFile("e.bin", data, GetParam());
  writer.AddFile("z.bin", "after");
  OpenedArchive a(writer.Build());
  ASSERT_EQ(a.ok, 1);
  int h = 0;
  ASSERT_EQ(a.archive.Open("e.bin", &h, kBigFileBinary), 1);
  char buf[64];
  int n = -1;
  // The steps share one handle and depend on their order: the third has no seek and starts at byte
  // 100, where the second stopped.
  struct Step {
    int seekTo;  // -1: no seek
    uint32_t count;
    int delivered;
    int eof;
  } steps[] = {
      {90, 30, 10, 1},  // cut at the end, end reached
      {80, 20, 20, 0},  // ends exactly at the end: not reached yet
      {-1, 5, 0, 1},    // the next read delivers nothing and reaches it
      {0, 4, 4, 0},     // a seek clears it
  };
  for (const Step& s : steps) {
    if (s.seekTo >= 0) {
      ASSERT_EQ(a.archive.Seek(h, s.seekTo, 0), 1);
    }
    // A read cut short still succeeds, so the caller must look at n. From 90, a request for 30
    // delivers 100 - 90 = 10.
    EXPECT_EQ(a.archive.Read(h, buf, s.count, &n), 1);
    EXPECT_EQ(n, s.delivered);
    EXPECT_EQ(a.archive.IsEof(h), s.eof);
    if (s.seekTo >= 0 && n > 0) {
      EXPECT_EQ(std::string(buf, 1), data.substr(s.seekTo, 1));
    }
  }
  EXPECT_EQ(a.archive.Seek(h, 100, 0), 1);
  EXPECT_EQ(a.archive.Tell(h), 100);
  // Position 100, just behind the last byte, is allowed, but 101 is refused and leaves the
  // position where it was.
  EXPECT_EQ(a.archive.Seek(h, 101, 0), 0);
  EXPECT_EQ(a.archive.Tell(h), 100);
  // From origin 2 the offset counts backwards: 100 - 10 = 90, not 110 as fseek would have it.
  EXPECT_EQ(a.archive.Seek(h, 10, 2), 1);  // back from the end
  EXPECT_EQ(a.archive.Tell(h), 90);
  EXPECT_EQ(a.archive.Seek(h, -5, 1), 1);
  EXPECT_EQ(a.archive.Tell(h), 85);
  EXPECT_EQ(a.archive.Read(h, buf, 3, &n), 1);
  EXPECT_EQ(std::string(buf, 3), data.substr(85, 3));
  // With an unknown origin the offset is ignored as well: the position becomes 0, not 7.
  EXPECT_EQ(a.archive.Seek(h, 7, 9), 1);  // unknown origin: the entry's start
  EXPECT_EQ(a.archive.Tell(h), 0);
  EXPECT_EQ(a.archive.GetSize(h), 100);
  EXPECT_EQ(a.archive.Close(h), 1);
  EXPECT_EQ(a.ReadAll("z.bin"), "after");
}

INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, BigFileEntryReads,
                         ::testing::Values(Compression::Never, Compression::Always));

TEST(BigFileArchive, LooseFilesSeekFromTheirEndTheStandardWay) {
  testsupport::TempDir dir;
  std::string path = dir.Write("loose.txt", std::string(50, 'l')).string();
  CBigFile archive;
  archive.Init(kBigFileLibraryVersion);
  // Makes Open take the path from the disk, as no archive is opened here.
  archive.SetUseArchive(0);
  int h = 0;
  ASSERT_EQ(archive.Open(path.c_str(), &h, kBigFileBinary), 1);
  EXPECT_EQ(archive.GetSize(h), 50);
  // 50 + 10 = 60, beyond the end, where an archive entry of this size would go to 40. The two
  // kinds also differ on an unknown origin, which is refused here.
  EXPECT_EQ(archive.Seek(h, 10, 2), 1);
  EXPECT_EQ(archive.Tell(h), 60);
  EXPECT_EQ(archive.Seek(h, 0, 7), 0);
  EXPECT_EQ(archive.Close(h), 1);
  EXPECT_EQ(archive.Open((path + "x").c_str(), &h, kBigFileBinary), 0);
  EXPECT_EQ(archive.GetErrorCode(), BF_ERR_OPEN);
}

TEST(BigFileArchive, HandleTableHoldsOneFewerThanItsSlots) {
  CBigFileWriter writer;
  writer.AddFile("f", "data", Compression::Always);
  OpenedArchive a(writer.Build());
  ASSERT_EQ(a.ok, 1);
  std::vector<int> handles;
  int h = 0;
  while (a.archive.Open("f", &h, kBigFileBinary)) handles.push_back(h);
  // Handle 0 is never given out, which costs one slot and leaves 0 free to mean no file. The loop
  // above ends when Open finds no free slot.
  EXPECT_EQ(handles.size(), kBigFileDefaultHandles - 1);
  EXPECT_EQ(std::count(handles.begin(), handles.end(), 0), 0);
  EXPECT_EQ(a.archive.Close(handles[7]), 1);
  EXPECT_EQ(a.archive.Open("f", &h, kBigFileBinary), 1);
  // The table was full, so the slot just closed is the only one Open can take.
  EXPECT_EQ(h, handles[7]);
  // Handles that are not open are refused, not dereferenced.
  for (int bad : {0, -1, 256, 100000}) {
    int n = 0;
    char b;
    EXPECT_EQ(a.archive.Read(bad, &b, 1, &n), 0);
    EXPECT_EQ(a.archive.GetErrorCode(), BF_ERR_BAD_HANDLE);
    EXPECT_EQ(a.archive.Close(bad), 0);
  }
  EXPECT_EQ(a.archive.CloseArchiveFile(), 1);
  int n = 0;
  char b;
  EXPECT_EQ(a.archive.Read(handles[0], &b, 1, &n), 0);  // closed with the archive
}

TEST(BigFileArchive, ReopeningTheSameArchiveInAnyCaseKeepsIt) {
  CBigFileWriter writer;
  writer.AddFile("f", "one");
  OpenedArchive a(writer.Build(), "Loc_FR_med.bf");
  ASSERT_EQ(a.ok, 1);
  int h = 0;
  ASSERT_EQ(a.archive.Open("f", &h, kBigFileBinary), 1);
  std::string upper = a.path;
  // The last 13 characters are the file name, so only its case changes. On a case-sensitive file
  // system no such file exists, and the call can succeed only by recognising the archive already
  // open.
  upper.replace(upper.size() - 13, 13, "LOC_FR_MED.BF");
  EXPECT_EQ(a.archive.OpenArchiveFile(upper.c_str(), 0), 1);
  EXPECT_EQ(a.archive.GetSize(h), 3);  // still open: nothing was reloaded
}

// Stands in for the message box backend while it lives and puts the previous one back afterwards,
// so instances must end in the reverse order of their creation. Show records the box and returns
// the answer it was passed, so no test waits for a click.
struct CapturedBoxes : host::IMessageBoxBackend {
  std::vector<std::string> titles, texts;
  host::IMessageBoxBackend* previous;
  CapturedBoxes() { previous = host::SetMessageBoxBackend(this); }
  ~CapturedBoxes() override { host::SetMessageBoxBackend(previous); }
  int Show(const std::string& title, const std::string& text, int, int answer) override {
    titles.push_back(title);
    texts.push_back(text);
    return answer;
  }
};

TEST(BigFileArchive, SignatureAndVersionChecks) {
  CBigFileWriter writer;
  writer.AddFile("f", "one");
  std::string good = writer.Build();
  struct Case {
    size_t at;
    char value;
    int opens;
    bool warns;
  } cases[] = {
      {0, 'v', 1, false},    // format name in any case
      {14, '1', 1, true},    // another format version: a warning, then it opens
      {0, 'X', 0, false},    // wrong format name
      {15, 0x1B, 0, false},  // missing 0x1A
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    // One byte of a good archive is changed per case, so the outcome can only come from that byte.
    bytes[c.at] = c.value;
    // Must exist before the archive, whose constructor already opens the file and may show the
    // warning.
    CapturedBoxes boxes;
    OpenedArchive a(bytes);
    EXPECT_EQ(a.ok, c.opens) << c.at;
    EXPECT_EQ(!boxes.titles.empty(), c.warns) << c.at;
    if (c.warns) {
      EXPECT_EQ(boxes.titles[0], "BIGFILE FILE VERSION WARNING...");
      EXPECT_NE(boxes.texts[0].find("VornBF - 2.02.1"), std::string::npos);
    }
    if (!c.opens) {
      EXPECT_EQ(a.archive.GetErrorCode(), BF_ERR_INVALID);
    }
  }
  CapturedBoxes boxes;
  CBigFile other;
  // A caller built for another version is warned but still served; the banner names the library's
  // own version, not the one asked for.
  EXPECT_EQ(other.Init(2060), 1);
  ASSERT_EQ(boxes.titles.size(), 1u);
  EXPECT_EQ(boxes.titles[0], "WARNING...");
  EXPECT_STREQ(other.GetBanner(), "Vorn BigFile Library Version 2.07.0");
}

TEST(BigFileArchive, CompressedEntryRefusesTextModeAndKeepsTheSlotFree) {
  CBigFileWriter writer;
  writer.AddFile("c", std::string(100, 'c'), Compression::Always);
  writer.AddFile("p", "plain", Compression::Never);
  OpenedArchive a(writer.Build());
  int h = 0;
  EXPECT_EQ(a.archive.Open("c", &h, kBigFileText), 0);
  EXPECT_EQ(a.archive.GetErrorCode(), BF_ERR_COMPRESSED_TEXT);
  ASSERT_EQ(a.archive.Open("p", &h, kBigFileText), 1);
  // The refused open must not keep its slot: this is still the first handle, 1.
  EXPECT_EQ(h, 1);
}

// The callback is a plain function without a context argument, so the values are gathered in a
// global that each case clears before it opens the archive.
std::vector<int> g_progress;
void RecordProgress(int value) { g_progress.push_back(value); }

TEST(BigFileArchive, ProgressReportsStepsAndStepZeroReportsOnlyStartAndEnd) {
  CBigFileWriter writer;
  for (int i = 0; i < 10; ++i) writer.AddFile("f" + std::to_string(i), "x");
  std::string bytes = writer.Build();
  // With ten files, step 5 reports after files 5 and 10, as 50 and 100 percent. Step 3 reports
  // after 3, 6 and 9 and never reaches 100, so only -2 marks the end. A negative step acts like 0.
  struct Case {
    int step;
    std::vector<int> expect;
  } cases[] = {{5, {-1, 50, 100, -2}}, {3, {-1, 30, 60, 90, -2}}, {0, {-1, -2}}, {-4, {-1, -2}}};
  for (const Case& c : cases) {
    testsupport::TempDir dir;
    std::string path = dir.Write("p.bf", bytes).string();
    CBigFile archive;
    archive.Init(kBigFileLibraryVersion);
    archive.SetProgressCallback(&RecordProgress, c.step);
    g_progress.clear();
    EXPECT_EQ(archive.OpenArchiveFile(path.c_str(), 0), 1);
    EXPECT_EQ(g_progress, c.expect) << c.step;
  }
}

TEST(BigFileArchive, DamagedDirectoriesAreRefusedWithALoggedError) {
  std::string data(64, 'd');
  Raw file{"f", kBigFileFileFlag, {}, 8, 0, 0};
  Raw deep{"d", kBigFileDirectoryFlag, {file}};
  // Wraps the folder in more levels than kBigFileMaxNesting allows.
  for (int i = 0; i < kBigFileMaxNesting + 2; ++i) deep = Raw{"d", kBigFileDirectoryFlag, {deep}};
  Raw longName = file;
  // Claims 100000 bytes although one is written, far more than the archive holds.
  longName.nameLength = 100000;
  Raw dir{"x", kBigFileDirectoryFlag, {file}};
  // The code says that the archive is invalid and the detail says why. The offset 0xFFFFFFF0 is
  // chosen to wrap: plus the 32-byte header it would be 16 in 32 bits and look in range. The size
  // 0x80000000 is one more than a signed 32-bit number can hold. Duplicates are found without
  // regard to case.
  struct Case {
    const char* what;
    std::string bytes;
    int code;
    int detail;
  } cases[] = {
      {"name length", RawArchive({longName}, data), BF_ERR_INVALID, BF_INVALID_NAME},
      {"nesting", RawArchive({deep}, data), BF_ERR_INVALID, BF_INVALID_NESTING},
      {"entry past the end", RawArchive({Raw{"f", kBigFileFileFlag, {}, 1000, 0, 0}}, data),
       BF_ERR_INVALID, BF_INVALID_ENTRY_BOUNDS},
      {"offset past the end", RawArchive({Raw{"f", kBigFileFileFlag, {}, 1, 0, 0xFFFFFFF0}}, data),
       BF_ERR_INVALID, BF_INVALID_ENTRY_BOUNDS},
      {"size over 2 GiB", RawArchive({Raw{"f", kBigFileFileFlag, {}, 0x80000000u, 1, 0}}, data),
       BF_ERR_INVALID, BF_INVALID_ENTRY_BOUNDS},
      {"duplicate files", RawArchive({file, Raw{"F", kBigFileFileFlag, {}, 1, 0, 0}}, data),
       BF_ERR_INVALID, BF_INVALID_DUPLICATE},
      {"duplicate folders", RawArchive({dir, Raw{"X", kBigFileDirectoryFlag, {}}}, data),
       BF_ERR_INVALID, BF_INVALID_DUPLICATE},
  };
  for (Case& c : cases) {
    testsupport::LogCapture log;
    OpenedArchive a(c.bytes);
    EXPECT_EQ(a.ok, 0) << c.what;
    EXPECT_EQ(a.archive.GetErrorCode(), c.code) << c.what;
    EXPECT_EQ(a.archive.GetErrorDetail(), c.detail) << c.what;
    EXPECT_TRUE(log.Contains("Erreur( CBigFile \\ OpenArchiveFile )")) << c.what;
    // Closing after a failed open is allowed and succeeds.
    EXPECT_EQ(a.archive.CloseArchiveFile(), 1);
  }

  std::string good = RawArchive({file, dir}, data);
  {  // Entry count larger than the bytes that remain could hold.
    std::string bytes = good;
    // The root's entry count is at byte 96, behind 32 bytes of header and 64 of data. Setting its
    // three low bytes gives 0x00FFFFFF, about 16.7 million entries.
    bytes[32 + 64] = static_cast<char>(0xFF);
    bytes[32 + 64 + 1] = static_cast<char>(0xFF);
    bytes[32 + 64 + 2] = static_cast<char>(0xFF);
    OpenedArchive a(bytes);
    EXPECT_EQ(a.ok, 0);
    EXPECT_EQ(a.archive.GetErrorDetail(), BF_INVALID_COUNT);
  }
  for (size_t cut = 0; cut < good.size(); ++cut) {  // every truncation fails cleanly
    OpenedArchive a(good.substr(0, cut));
    EXPECT_EQ(a.ok, 0) << cut;
  }
  // The uncut bytes open, so the failures above come from the cuts alone.
  OpenedArchive whole(good);
  EXPECT_EQ(whole.ok, 1);
}

TEST(BigFileArchive, DamagedCompressedEntryFailsTheRead) {
  std::string payload(3000, 'q');
  CBigFileWriter writer;
  writer.AddFile("c", payload, Compression::Always);
  std::string bytes = writer.Build();
  // Cut the bit stream short: the entry claims more than its stream holds.
  std::string stream = bytes.substr(kBigFileHeaderSize, 12);
  std::vector<Raw> root = {Raw{"c", kBigFileFileFlag, {}, 3000, 1, 0}};
  testsupport::LogCapture log;
  OpenedArchive a(RawArchive(root, stream));
  // Opening succeeds because the directory is consistent; the damage is in the stream, which is
  // only decoded by the read.
  ASSERT_EQ(a.ok, 1);
  int h = 0;
  ASSERT_EQ(a.archive.Open("c", &h, kBigFileBinary), 1);
  std::string out(3000, '\0');
  int n = 0;
  // Unlike a read cut at the entry's end, which returns 1, a broken stream returns 0.
  EXPECT_EQ(a.archive.Read(h, out.data(), 3000, &n), 0);
  EXPECT_EQ(a.archive.GetErrorCode(), BF_ERR_COMPRESSED);
  EXPECT_LT(n, 3000);
  EXPECT_TRUE(log.Contains("flux compresse endommage"));
}

TEST(BigFileArchive, ThreadsReadDifferentEntriesOfOneArchive) {
  CBigFileWriter writer;
  std::vector<std::string> payloads;
  for (int i = 0; i < 4; ++i) {
    payloads.push_back(RandomText(60000, 100 + i, i + 2));
    writer.AddFile("t" + std::to_string(i), payloads.back(),
                   i % 2 ? Compression::Always : Compression::Never);
  }
  OpenedArchive a(writer.Build());
  ASSERT_EQ(a.ok, 1);
  // Sized before the threads start, so each one appends to its own string and no lock is needed
  // around the results.
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      int h = 0;
      if (!a.archive.Open(("t" + std::to_string(i)).c_str(), &h, kBigFileBinary)) return;
      // 777 does not divide 60000: 77 full reads leave 171 bytes, and the read after those
      // delivers 0 and ends the loop. Many small reads also give the threads more chances to
      // interleave on the one archive.
      char buf[777];
      int n = 0;
      while (a.archive.Read(h, buf, sizeof buf, &n) && n > 0) results[i].append(buf, n);
      a.archive.Close(h);
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(results[i], payloads[i]) << i;
}

TEST(BigFileArchive, LogFileAndErrorTexts) {
  CBigFileWriter writer;
  writer.AddFile("dir\\f", "x");
  OpenedArchive a(writer.Build());
  std::string logPath = (a.dir.Path() / "bf.log").string();
  ASSERT_EQ(a.archive.SetLogFile(logPath.c_str()), 1);
  a.ReadAll("dir\\f");
  // Ends the logging before the file is read back.
  ASSERT_EQ(a.archive.SetLogFile(nullptr), 1);
  std::string log = a.dir.Read("bf.log");
  EXPECT_NE(log.find(" : Opening file [dir\\f] in mode 32768 handle 1\n"), std::string::npos);
  EXPECT_NE(log.find(" : Closing file 1 \n"), std::string::npos);

  EXPECT_STREQ(CBigFileBase::GetErrorText(BF_ERR_IO, 3),
               "BigFile Error -5110\tFile i/o error (3).");
  // The detail is printed in hexadecimal: 26 appears as 1a.
  EXPECT_STREQ(CBigFileBase::GetErrorText(BF_ERR_PARAMETER, 26),
               "BigFile Error -5360\tBad parameter (1a).");
  // This has to come just before the next call, which expects to find this text still in place:
  // the error text is shared between calls.
  EXPECT_STREQ(CBigFileBase::GetErrorText(BF_ERR_COMPRESSED, 0),
               "BigFile Error -5570\tUndefined error.");
  EXPECT_STREQ(CBigFileBase::GetErrorText(BF_ERR_NONE, 0),
               "BigFile Error -5570\tUndefined error.");  // -5000 leaves the text as it was
}

TEST(BigFileArchive, DirectoryStackAndWalks) {
  CBigFileWriter writer;
  writer.AddFile("b\\x", "1");
  writer.AddFile("A", "2");
  OpenedArchive a(writer.Build());
  BigFileFindData find;
  std::vector<std::string> names;
  // Walks the current folder only: b is reported as an entry and its file x is not. The order is
  // sorted without case, so A comes first although it was added last.
  for (int ok = a.archive.FindFirstEntry(&find); ok; ok = a.archive.FindNextEntry(&find))
    names.push_back(find.entry->name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b"}));
  // The normal end of a walk also sets an error code, so a caller must tell it from a real
  // failure.
  EXPECT_EQ(a.archive.GetErrorCode(), BF_ERR_NO_MORE_ENTRIES);
  EXPECT_EQ(a.archive.PopDirectory(), 0);
  EXPECT_EQ(a.archive.GetErrorCode(), BF_ERR_STACK_EMPTY);
  for (uint32_t i = 0; i < kBigFileStackDepth; ++i) ASSERT_EQ(a.archive.PushDirectory(), 1);
  EXPECT_EQ(a.archive.PushDirectory(), 0);
  EXPECT_EQ(a.archive.GetErrorCode(), BF_ERR_STACK_FULL);
  // Both separators split. A leading or doubled one leaves an empty part, but a trailing one adds
  // none.
  EXPECT_EQ(CBigFileBase::SplitPath("\\a\\\\b/"), (std::vector<std::string>{"", "a", "", "b"}));
  EXPECT_TRUE(CBigFileBase::SplitPath("").empty());
}

}  // namespace
