// The news journal: the repeat rule, clearing, page numbers and the save record.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "SaveBytes.h"
#include "game/SaveStream.h"
#include "game/stores/Journal.h"
#include "support/LogCapture.h"

using namespace Vorngen;

namespace {

using testsupport::Bytes;

// Equality is defaulted, so two snapshots match when the entries agree in content and order and
// both page numbers agree. Tests compare them to show that a load restored everything or that a
// failed one left the journal as it was.
struct Snapshot {
  std::vector<CNewsEntry> entries;
  int32_t currentPage, pageCount;
  bool operator==(const Snapshot&) const = default;
};

// The entries are held by value, so a snapshot taken before a load stays as it was when the
// journal changes.
Snapshot Snap(const CJournal& j) { return {j.Entries(), j.CurrentPage(), j.PageCount()}; }

// One entry of each kind, on page 2 of 3.
CJournal Filled() {
  CJournal j;
  j.AddNewsEntry({kNewsText, 3001, "", ""});
  j.AddNewsEntry({kNewsVideo, 3002, "Spr\\vignette.spr", "video\\intro.hnm"});
  j.AddNewsEntry({kNewsComics, 3003, "jpg\\bd.jpg", "BD01"});
  j.AddNewsEntry({kNewsPicture, 3004, "jpg\\photo.jpg", "--"});
  j.AddNewsEntry({kNewsSprite, -1, "Spr\\coupure.spr", ""});
  j.SetPages(2, 3);
  return j;
}

// A failed save is reported by the expectation, but the bytes written so far are still returned to
// the caller.
std::vector<uint8_t> Saved(const CJournal& j) {
  CMemorySaveOutput w;
  EXPECT_TRUE(j.SaveJournal(w));
  return w.Bytes();
}

bool Load(CJournal& j, const std::vector<uint8_t>& bytes) {
  CMemorySaveInput r(bytes);
  return j.LoadJournal(r);
}

TEST(Journal, RepeatedIdsAndSpriteFilesAreRefused) {
  struct Case {
    const char* what;
    CNewsEntry entry;
    bool added;
  };
  // The cases run in order on one journal, so an accepted entry stays for those after it and the
  // size goes from 5 to 8. Sprites share the id -1 and are told apart by file, ignoring case, and
  // just among sprites: the picture's own file is accepted as a sprite. Other kinds are matched by
  // id across kinds, so a text with -1 collides with the sprite already there.
  const Case cases[] = {
      {"text with a video's id", {kNewsText, 3002, "", ""}, false},
      {"picture with a text's id", {kNewsPicture, 3001, "jpg\\autre.jpg", ""}, false},
      {"new text", {kNewsText, 3100, "", ""}, true},
      {"sprite file in another case", {kNewsSprite, -1, "SPR\\COUPURE.SPR", ""}, false},
      {"another sprite", {kNewsSprite, -1, "Spr\\autre.spr", ""}, true},
      {"sprite named like a picture's file", {kNewsSprite, -1, "jpg\\photo.jpg", ""}, true},
      {"text with the sprites' id -1", {kNewsText, -1, "", ""}, false},
      {"kind 5", {5, 3200, "", ""}, false},
      {"kind -1", {-1, 3201, "", ""}, false},
  };
  CJournal j = Filled();
  size_t size = j.Entries().size();
  for (const Case& k : cases) {
    EXPECT_EQ(j.AddNewsEntry(k.entry), k.added) << k.what;
    if (k.added) ++size;
    ASSERT_EQ(j.Entries().size(), size) << k.what;
    if (k.added) {
      EXPECT_EQ(j.Entries().back(), k.entry) << k.what;
    }
  }
}

TEST(Journal, ClearingEmptiesTheJournalAndResetsBothPages) {
  CJournal j = Filled();
  j.ClearJournal();
  EXPECT_TRUE(j.Entries().empty());
  EXPECT_EQ(j.CurrentPage(), 1);
  EXPECT_EQ(j.PageCount(), 1);
  EXPECT_TRUE(Snap(j) == Snap(CJournal()));
  EXPECT_TRUE(j.AddNewsEntry({kNewsText, 3001, "", ""}));  // cleared ids are free again
}

TEST(JournalSave, RecordLayoutAndRoundTrip) {
  CJournal j = Filled();
  Bytes expected;
  // The record is the entry count, then kind, id and two strings for each entry, then the current
  // page and the page count.
  expected.I32(5);
  expected.I32(0).I32(3001).Name("").Name("");
  expected.I32(1).I32(3002).Name("Spr\\vignette.spr").Name("video\\intro.hnm");
  expected.I32(2).I32(3003).Name("jpg\\bd.jpg").Name("BD01");
  expected.I32(3).I32(3004).Name("jpg\\photo.jpg").Name("--");
  expected.I32(4).I32(-1).Name("Spr\\coupure.spr").Name("");
  expected.I32(2).I32(3);
  ASSERT_EQ(Saved(j), expected.v);
  EXPECT_EQ(CJournal::kSaveSectionType, 6);

  CJournal loaded;
  loaded.AddNewsEntry({kNewsText, 9999, "", ""});  // replaced by the load
  ASSERT_TRUE(Load(loaded, expected.v));
  EXPECT_TRUE(Snap(loaded) == Snap(j));

  // The longest strings a record holds come back whole.
  CJournal longest;
  longest.AddNewsEntry({kNewsVideo, 1, std::string(255, 'a'), std::string(255, 'b')});
  CJournal back;
  ASSERT_TRUE(Load(back, Saved(longest)));
  EXPECT_TRUE(Snap(back) == Snap(longest));
}

// A repeat is skipped without failing the load: the record announces four entries, the load
// succeeds and two remain. The pages after them must still be read, so a skipped entry's strings
// have to be consumed too.
TEST(JournalSave, LoadingKeepsOnlyTheFirstOfRepeatedEntries) {
  Bytes record;
  record.I32(4);
  record.I32(0).I32(10).Name("").Name("");
  record.I32(1).I32(10).Name("Spr\\v.spr").Name("v.hnm");  // id 10 again
  record.I32(4).I32(-1).Name("Spr\\a.spr").Name("");
  record.I32(4).I32(-1).Name("spr\\A.SPR").Name("");  // same file, other case
  record.I32(1).I32(1);
  CJournal j;
  ASSERT_TRUE(Load(j, record.v));
  ASSERT_EQ(j.Entries().size(), 2u);
  EXPECT_EQ(j.Entries()[0], (CNewsEntry{kNewsText, 10, "", ""}));
  EXPECT_EQ(j.Entries()[1], (CNewsEntry{kNewsSprite, -1, "Spr\\a.spr", ""}));
}

TEST(JournalSave, DamagedRecordsFailWithALogAndChangeNothing) {
  // An entry whose first string has the given length: an empty one is followed by an empty
  // second string and the pages, any other by 300 bytes.
  auto entry = [](int64_t kind, int64_t firstLength) {
    Bytes b;
    // The length is written by hand, apart from any string, so that a record can claim a length
    // that is negative or larger than what follows.
    b.I32(kind).I32(77).I32(firstLength);
    // With length 0 the record is well formed apart from its kind, so the kind alone can make it
    // fail. With length 256 the 300 bytes are enough to fill the string, so the refusal comes from
    // the 255 limit and not from the data running out.
    if (firstLength == 0)
      b.Name("").I32(1).I32(1);
    else
      b.v.resize(b.v.size() + 300, 'x');
    return b;
  };
  struct Case {
    const char* what;
    Bytes record;
    const char* log;
  };
  const Case cases[] = {
      {"kind 5", Bytes().I32(1).Append(entry(5, 0)), "type d'article invalide (5)"},
      {"kind -1", Bytes().I32(1).Append(entry(-1, 0)), "type d'article invalide (-1)"},
      {"kind INT_MAX", Bytes().I32(1).Append(entry(INT_MAX, 0)), "type d'article invalide"},
      {"string longer than 255", Bytes().I32(1).Append(entry(0, 256)), "longueur de nom invalide"},
      {"negative string length", Bytes().I32(1).Append(entry(0, -1)), "longueur de nom invalide"},
      {"huge string length", Bytes().I32(1).Append(entry(0, INT_MAX)), "longueur de nom invalide"},
      {"negative count", Bytes().I32(-3).I32(1).I32(1), "nombre d'entrees invalide"},
      {"count past the end", Bytes().I32(3).I32(0).I32(1).Name("").Name(""),
       "nombre d'entrees invalide"},
      {"pages missing", Bytes().I32(0).I32(1), "journal illisible"},
  };
  for (const Case& k : cases) {
    // A new capture for each case keeps a message logged by an earlier one from satisfying this
    // one.
    testsupport::LogCapture log;
    CJournal j = Filled();
    EXPECT_FALSE(Load(j, k.record.v)) << k.what;
    EXPECT_TRUE(Snap(j) == Snap(Filled())) << k.what;
    EXPECT_TRUE(log.Contains(k.log)) << k.what;
    EXPECT_TRUE(log.Contains("Erreur( CJournal \\ LoadJournal ) : journal illisible")) << k.what;
  }
}

TEST(JournalSave, EveryCutFailsAndEveryWriteFailureIsReported) {
  const CJournal saved = Filled();
  const std::vector<uint8_t> whole = Saved(saved);
  CJournal j;
  j.AddNewsEntry({kNewsText, 1, "", ""});
  testsupport::ExpectEveryCutFails(
      whole, [&j](CSaveInput& r) { return j.LoadJournal(r); }, [&j] { return Snap(j); });
  // The journal began with a single text, so matching the saved one here means the helper also
  // loads the uncut record after the cuts.
  EXPECT_TRUE(Snap(j) == Snap(saved));

  testsupport::ExpectEveryWriteFailureReported(
      whole.size(), [&saved](CSaveOutput& w) { return saved.SaveJournal(w); });

  testsupport::LogCapture log;
  CJournal tooLong;
  // One character over the longest string a record holds. Adding it is accepted and the limit
  // applies on saving; had the add refused it, the journal would be empty and the save would not
  // fail on a name.
  tooLong.AddNewsEntry({kNewsSprite, -1, std::string(256, 's'), ""});
  CMemorySaveOutput w;
  EXPECT_FALSE(tooLong.SaveJournal(w));
  EXPECT_TRUE(log.Contains("nom trop long"));
}

}  // namespace
