// Subtitle lists: the SubRip and one-line layouts, the time base, the cursor and file loading.
#include <gtest/gtest.h>

#include <string>

#include "core/files/FileManager.h"
#include "host/Paths.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "video/SubtitleList.h"

using namespace Vorngen;

namespace {

// Feeds byte strings to the two subtitle parsers and compares the entries they build, then steps a
// list's cursor through time and loads lists through a file manager set on a temporary folder. The
// SubRip cases go through one loop that sets the time base before it parses. Loading needs the
// fixture below, which sets the root, data folder and owner before it reads the install list.
struct SrtCase {
  const char* what;
  std::string file;
  float timeBase;
  std::vector<SubtitleEntry> expected;
};

TEST(SrtSubtitleList, ParsesEntries) {
  // The time base is what one minute counts for, and its square is an hour: at 100, 00:01:05,500
  // is 1 * 100 + 5.5 = 105.5 and 01:00:00,000 is 100 * 100 = 10000; at 60 they are 65.5 and 3600.
  // Text lines are joined with CR LF even when the file has bare line feeds.
  const SrtCase cases[] = {
      {"two cues, CR LF",
       "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n\r\n2\r\n00:00:03,000 --> "
       "00:00:04,000\r\nfirst\r\nsecond\r\n\r\n",
       100.0f,
       {{1.0f, 2.5f, "Hello"}, {3.0f, 4.0f, "first\r\nsecond"}}},
      {"bare line feeds keep every character",
       "1\n00:00:01,000 --> 00:00:02,000\nHello\nworld\n\n",
       100.0f,
       {{1.0f, 2.0f, "Hello\r\nworld"}}},
      {"no final empty line",
       "1\r\n00:00:01,000 --> 00:00:02,000\r\nlast",
       100.0f,
       {{1.0f, 2.0f, "last"}}},
      {"the time base stays 100",
       "1\r\n00:01:05,500 --> 01:00:00,000\r\nx\r\n\r\n",
       100.0f,
       {{105.5f, 10000.0f, "x"}}},
      {"a time base of 60 reads real minutes",
       "1\r\n00:01:05,500 --> 01:00:00,000\r\nx\r\n",
       60.0f,
       {{65.5f, 3600.0f, "x"}}},
      {"an empty text line still makes an entry",
       "1\r\n00:00:01,000 --> 00:00:02,000\r\n\r\n",
       100.0f,
       {{1.0f, 2.0f, ""}}},
      {"an entry whose numbers fail is dropped, those before stay",
       "1\r\n00:00:01,000 --> 00:00:02,000\r\nkept\r\n\r\n2\r\n00:xx:03,000 --> "
       "00:00:04,000\r\nlost\r\n\r\n",
       100.0f,
       {{1.0f, 2.0f, "kept"}}},
      {"an empty file", "", 100.0f, {}},
  };
  for (const SrtCase& c : cases) {
    SCOPED_TRACE(c.what);
    CSrtSubtitleList list;
    list.SetTimeBase(c.timeBase);
    list.Parse(c.file.data(), c.file.size());
    ASSERT_EQ(list.Entries().size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_FLOAT_EQ(list.Entries()[i].start, c.expected[i].start);
      EXPECT_FLOAT_EQ(list.Entries()[i].end, c.expected[i].end);
      EXPECT_EQ(list.Entries()[i].text, c.expected[i].text);
    }
  }
}

TEST(SubtitleList, OneLineLayoutIgnoresTheTimeBaseAndBreaksAtBars) {
  const std::string file = "{12.5}{15}two|words\n{20}{21}x\r\n";
  CSubtitleList list;
  list.SetTimeBase(60.0f);
  list.Parse(file.data(), file.size());
  ASSERT_EQ(list.Entries().size(), 2u);
  EXPECT_FLOAT_EQ(list.Entries()[0].start, 12.5f);
  EXPECT_FLOAT_EQ(list.Entries()[0].end, 15.0f);
  EXPECT_EQ(list.Entries()[0].text, "two\nwords");
  EXPECT_EQ(list.Entries()[1].text, "x\r");  // a carriage return stays in this layout
}

TEST(SubtitleList, TextAtMovesTheCursorForwardOnly) {
  const std::string file = "{1}{2}a\n{3}{4}b\n{5}{6}c\n{7}{8}d\n";
  CSubtitleList list;
  // An entry shows strictly between its start and end. A call that has to move the cursor returns
  // an empty string even if the time lies in the entry it lands on; the next call with that time
  // gives the text.
  list.Parse(file.data(), file.size());
  EXPECT_STREQ(list.TextAt(1.0f), "");  // at the start: nothing
  EXPECT_STREQ(list.TextAt(1.5f), "a");
  EXPECT_STREQ(list.TextAt(2.0f), "");  // at the end: nothing
  EXPECT_STREQ(list.TextAt(7.5f), "");  // a jump past several entries: "" once
  EXPECT_STREQ(list.TextAt(7.5f), "d");
  EXPECT_STREQ(list.TextAt(3.5f), "");  // earlier than the cursor
  list.Rewind();
  EXPECT_STREQ(list.TextAt(3.5f), "");
  EXPECT_STREQ(list.TextAt(3.5f), "b");
  EXPECT_STREQ(list.TextAt(100.0f), "");
  EXPECT_STREQ(list.TextAt(100.0f), "");  // past the last entry
}

class SubtitleLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::FlushPathCache();
    files.SetRoot((dir.Path() / "root").string().c_str());
    files.SetDataFolder("datas");
    files.SetOwner(&owner);
    ASSERT_TRUE(files.ReadInstallList(nullptr));
  }
  void TearDown() override {
    files.Reset();
    host::FlushPathCache();
  }
  struct DevOwner : IFileManagerOwner {
    bool IsDevelopmentMode() const override { return true; }
    void SetGameVersion(int, int, int) override {}
  };
  // Members are destroyed in reverse order, so the file manager goes before the owner it points to
  // and the folder it reads.
  testsupport::TempDir dir;
  DevOwner owner;
  CFileManager files;
};

TEST_F(SubtitleLoadTest, LoadsThroughTheFileManagerAndRefusesMissingAndHugeFiles) {
  dir.Write("root/cmn/Cmn/Txt/a.srt", "1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n\r\n");
  CSrtSubtitleList list;
  ASSERT_TRUE(list.Load("TXT\\A.SRT", &files));
  ASSERT_EQ(list.Entries().size(), 1u);
  EXPECT_EQ(list.Entries()[0].text, "Hi");

  // The list still holds the entry of the load above; a failed load must leave nothing of it
  // behind.
  EXPECT_FALSE(list.Load("TXT\\MISSING.SRT", &files));
  EXPECT_TRUE(list.Entries().empty());

  dir.Write("root/cmn/Cmn/Txt/big.srt", std::string(CSubtitleList::kMaxFileBytes + 1, '\n'));
  testsupport::LogCapture log;
  EXPECT_FALSE(list.Load("TXT\\BIG.SRT", &files));
  EXPECT_TRUE(log.Contains("Error reading Subtitle file"));

  // An empty file counts as loaded and has no entries, unlike a missing one.
  dir.Write("root/cmn/Cmn/Txt/empty.srt", "");
  EXPECT_TRUE(list.Load("TXT\\EMPTY.SRT", &files));
  EXPECT_TRUE(list.Entries().empty());
}

}  // namespace
