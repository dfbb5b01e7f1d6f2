// Documentary database: building, navigation, link texts, failures and the card-flag block.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "core/DataBase.h"
#include "core/save/SaveFile.h"
#include "support/LogCapture.h"

namespace Vorngen {
namespace {

// Checks a database of chapters, subchapters and cards through its public calls, with a fake
// services object that supplies title strings and script handles from plain fields. The fixture
// fills a small tree, parents before children, and the tests then move the current chapter,
// subchapter and card through it, build link texts and save or load the card flags. Failure cases
// compare the returned value and the logged French message, so the wording of those messages is
// part of what is checked. The last two tests skip the fixture and let Create fill the database
// from inside the script callback.
class FakeServices : public CDataBaseServices {
 public:
  const char* GetString(int id) override {
    auto found = strings.find(id);
    // The pointer refers to the string held in the map, so it is good only until that entry is
    // changed or removed. An id with no entry gives null.
    return found != strings.end() ? found->second.c_str() : nullptr;
  }
  // The increment comes first, so the first handle is 41 and cannot be confused with the -1 that
  // the recording fields start with.
  int NewScriptHandle() override { return ++lastHandle; }
  bool CreateScript(int handle, const char* file) override {
    // The call is recorded before the result is returned, so a refused creation still leaves its
    // handle and file name here.
    created = handle;
    createdFile = file != nullptr ? file : "";
    return createOk;
  }
  void InitializeScript(int handle) override {
    initialized = handle;
    // The callback plays the part of the script body: whatever it adds reaches the database while
    // Create is still running. An empty std::function would throw if called, hence the test.
    if (fill) fill();
  }
  bool DestroyScript(int handle) override {
    destroyed = handle;
    return destroyOk;
  }

  std::map<int, std::string> strings;
  std::function<void()> fill;
  bool createOk = true, destroyOk = true;
  // In the last three fields -1 means that the matching call was not made.
  int lastHandle = 40, created = -1, initialized = -1, destroyed = -1;
  std::string createdFile;
};

// The text id is derived from the title id: title 21 gives text 22. The link flag defaults to 1,
// so a card is a link unless the caller passes 0.
CDataBaseCard Card(int chapter, int sub, int title, uint8_t link = 1) {
  CDataBaseCard c;
  c.linkFlag = link;
  c.chapter = chapter;
  c.subChapter = sub;
  c.title = title;
  c.text = title + 1;
  c.pictureFile = "pict\\card.jpg";
  return c;
}

// Chapters 7 ("Faune") and 3 ("Flore", added second); chapter 7 has subchapters 71 and 70 in that
// order, 71 holding cards 100, 101, 102; 70 holds card 200; chapter 3 has subchapter 30 with
// card 300 whose link flag is 0.
class DataBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services.strings = {{1, "Faune"},   {2, "Flore"},  {11, "Oiseaux"}, {12, "Poissons"},
                        {13, "Arbres"}, {21, "Aigle"}, {22, "Milan"},   {23, "Buse"},
                        {24, "Truite"}, {25, "Chene"}};
    db.SetServices(&services);
    ASSERT_TRUE(db.AddChapter(7, 1));
    ASSERT_TRUE(db.AddChapter(3, 2));
    ASSERT_TRUE(db.AddSubChapter(7, 71, 11));
    ASSERT_TRUE(db.AddSubChapter(7, 70, 12));
    ASSERT_TRUE(db.AddSubChapter(3, 30, 13));
    // Only the first element names std::pair; the braced ones after it take no part in type
    // deduction and are converted to that type. Removing the name from the first would stop the
    // loop compiling.
    for (auto [handle, record] : {std::pair{100, Card(7, 71, 21)},
                                  {101, Card(7, 71, 22)},
                                  {102, Card(7, 71, 23)},
                                  {200, Card(7, 70, 24)},
                                  {300, Card(3, 30, 25, 0)}}) {
      ASSERT_TRUE(db.AddCard(handle, &record));
    }
  }

  // Declared before db so that it is destroyed after it: the pointer handed over in SetUp stays
  // valid for the whole life of db.
  FakeServices services;
  CDataBase db;
};

TEST_F(DataBaseTest, ChaptersAndSubchaptersAreFoundByIndexAndHandle) {
  // Indexes follow the order of adding, not the handle values: 7 was added before 3, so it has
  // index 0.
  EXPECT_EQ(db.GetChapterIndexByHandle(7), 0);
  EXPECT_EQ(db.GetChapterIndexByHandle(3), 1);
  EXPECT_EQ(db.GetChapterIndexByHandle(5), -1);
  EXPECT_EQ(db.GetSubChapterIndexByHandle(7, 70), 1);
  // Subchapter 30 exists, but under chapter 3; the search covers only the named chapter.
  EXPECT_EQ(db.GetSubChapterIndexByHandle(7, 30), -1);
  EXPECT_EQ(db.GetSubChapterIndexByHandle(9, 70), -1);
  EXPECT_EQ(db.GetSubChapterHandle(0, 0), 71);
  EXPECT_EQ(db.GetSubChapterHandle(1, 0), 30);
  EXPECT_STREQ(db.GetChapterName(3), "Flore");
  EXPECT_STREQ(db.GetSubChapterName(7, 70), "Poissons");

  // The first chapter added is current, with its first subchapter.
  EXPECT_EQ(db.GetCurSubChapterHandle(), 71);
  // The call takes an index and returns the handle found there, and it also selects that chapter's
  // first subchapter, 30.
  EXPECT_EQ(db.SetCurChapterByIndex(1), 3);
  EXPECT_EQ(db.GetCurSubChapterHandle(), 30);
  // The subchapter is looked up in the current chapter, whatever chapter the caller names.
  EXPECT_FALSE(db.SetCurSubChapterByHandle(7, 70));
  EXPECT_TRUE(db.SetCurChapterByHandle(7));
  EXPECT_TRUE(db.SetCurSubChapterByHandle(3, 70));
  EXPECT_EQ(db.GetCurSubChapterHandle(), 70);
}

TEST_F(DataBaseTest, LookupFailuresLogAndReturnTheirFailureValue) {
  testsupport::LogCapture log;
  EXPECT_EQ(db.SetCurChapterByIndex(2), -1);  // index equal to the number of chapters
  EXPECT_TRUE(
      log.Contains("Erreur ( CDataBase \\ SetCurChapterByIndex ) : Erreur chapitre "
                   "introuvable !"));
  EXPECT_EQ(db.GetCurSubChapterHandle(), 71);  // current chapter unchanged

  // Chapter index 0 has two subchapters, at 0 and 1, so 2 is the first index out of range.
  EXPECT_EQ(db.GetSubChapterHandle(0, 2), -1);
  EXPECT_TRUE(log.Contains("GetSubChapterHandle ) : Erreur sous-chapitre introuvable !"));
  EXPECT_EQ(db.GetChapterName(8), nullptr);
  EXPECT_EQ(db.GetSubChapterName(7, 30), nullptr);
  EXPECT_EQ(db.GetCardByHandle(999), nullptr);
  EXPECT_TRUE(log.Contains("Erreur ( CDataBase \\ GetCardByHandle ) : Erreur card introuvable !"));
  EXPECT_FALSE(db.AddSubChapter(8, 1, 1));
  // Both handles are known, but 30 belongs to chapter 3, so the pair (7, 30) names no place for
  // the card.
  CDataBaseCard stray = Card(7, 30, 21);
  EXPECT_FALSE(db.AddCard(500, &stray));
  EXPECT_FALSE(db.AddCard(501, nullptr));
  EXPECT_TRUE(log.Contains("Erreur pointeur de fiche invalide !"));

  // A failed SetCurChapterByHandle leaves no valid current chapter.
  EXPECT_FALSE(db.SetCurChapterByHandle(8));
  // The failure value here is 0, unlike the -1 of the index and handle lookups above.
  EXPECT_EQ(db.GetCurSubChapterHandle(), 0);
  EXPECT_TRUE(log.Contains("GetCurSubChapterHandle ) : Erreur iterateur de chapitre invalide !"));
}

TEST_F(DataBaseTest, ChapterWithoutSubchaptersIsNamedButHasNoRecord) {
  db.AddChapter(9, 2);
  testsupport::LogCapture log;
  EXPECT_STREQ(db.GetChapterName(9), "Flore");
  EXPECT_TRUE(db.SetCurChapterByHandle(9));
  // Null does not mean that the chapter is unknown: it was just named and selected. A chapter
  // needs a subchapter before this call returns its record.
  EXPECT_EQ(db.GetChapterByHandle(9), nullptr);
  EXPECT_TRUE(
      log.Contains("Erreur ( CDataBase \\ GetChapterByHandle ) : Erreur chapitre "
                   "introuvable !"));
  ASSERT_NE(db.GetChapterByHandle(7), nullptr);
  EXPECT_EQ(db.GetChapterByHandle(7)->order.size(), 2u);
}

TEST_F(DataBaseTest, CardsStepThroughTheirSubchapterAndWrap) {
  EXPECT_EQ(db.GetNextCardByHandle(), -1);  // no current card yet: no log either
  ASSERT_TRUE(db.SetCurCardByHandle(101));
  EXPECT_EQ(db.GetNextCardByHandle(), 102);
  // Asking for a neighbour does not move the current card: after the next card 102 was returned,
  // the previous one is still counted from 101 and is 100.
  EXPECT_EQ(db.GetPrevCardByHandle(), 100);
  ASSERT_TRUE(db.SetCurCardByHandle(102));
  EXPECT_EQ(db.GetNextCardByHandle(), 100);
  ASSERT_TRUE(db.SetCurCardByHandle(100));
  EXPECT_EQ(db.GetPrevCardByHandle(), 102);

  // A card alone in its subchapter is its own neighbour; selecting it moves the chapter.
  ASSERT_TRUE(db.SetCurCardByHandle(300));
  EXPECT_EQ(db.GetNextCardByHandle(), 300);
  EXPECT_EQ(db.GetPrevCardByHandle(), 300);
  EXPECT_EQ(db.GetCurSubChapterHandle(), 30);
  EXPECT_EQ(db.GetChapterIndexByHandle(3), 1);
  EXPECT_STREQ(db.GetCardByHandle(300)->pictureFile.c_str(), "pict\\card.jpg");

  testsupport::LogCapture log;
  EXPECT_FALSE(db.SetCurCardByHandle(12345));
  // A failed card selection keeps the earlier card, whereas a failed SetCurChapterByHandle loses
  // the current chapter.
  EXPECT_EQ(db.GetCurCardHandle(), 300);
}

TEST_F(DataBaseTest, AfterClearTheCurrentCardStaysButNavigationFails) {
  ASSERT_TRUE(db.SetCurCardByHandle(200));
  db.Clear();
  EXPECT_EQ(db.GetCurCardHandle(), 200);
  testsupport::LogCapture log;
  // The same -1 as with no card selected, but this time logged, because card 200 is still current
  // while its chapter is gone.
  EXPECT_EQ(db.GetNextCardByHandle(), -1);
  EXPECT_TRUE(
      log.Contains("Erreur ( CDataBase \\ GetNextCardByHandle ) : Erreur iterateur de "
                   "chapitre invalide !"));
  EXPECT_TRUE(db.Cards().empty());
  EXPECT_TRUE(db.ChapterOrder().empty());
}

TEST_F(DataBaseTest, CardMissingFromItsSubchapterListFailsNeighbourSearch) {
  // Card 0 is stored but listed nowhere, so it has no neighbours.
  CDataBaseCard zero = Card(7, 71, 21);
  ASSERT_TRUE(db.AddCard(0, &zero));
  ASSERT_NE(db.GetCardByHandle(0), nullptr);
  ASSERT_TRUE(db.SetCurCardByHandle(0));
  testsupport::LogCapture log;
  // The search needs the card's position in its subchapter's list. The logged text says "suivant"
  // even though the previous card was asked for.
  EXPECT_EQ(db.GetPrevCardByHandle(), -1);
  EXPECT_TRUE(
      log.Contains("Erreur ( CDataBase \\ GetPrevCardByHandle ) : Erreur sous-chapitre "
                   "suivant introuvable !"));
  std::string text;
  ASSERT_TRUE(db.BuildCardLinkText(7, 71, text));
  EXPECT_EQ(text.find("@0["), std::string::npos);
}

TEST_F(DataBaseTest, LinkTextsListLinksAndPlainTitles) {
  std::string text;
  // This variant takes a chapter index, so 0 is chapter 7; the ByHandle variant below takes the
  // handle, 3.
  ASSERT_TRUE(db.BuildSubChapterLinkText(0, text));
  EXPECT_EQ(text, "@71[Oiseaux]\r\n@70[Poissons]\r\n");
  // The same string is passed again without being cleared: each successful build replaces its
  // content, or the exact comparisons would fail.
  ASSERT_TRUE(db.BuildSubChapterLinkTextByHandle(3, text));
  EXPECT_EQ(text, "@30[Arbres]\r\n");
  ASSERT_TRUE(db.BuildCardLinkText(7, 71, text));
  EXPECT_EQ(text, "@100[Aigle]\r\n@101[Milan]\r\n@102[Buse]\r\n");
  ASSERT_TRUE(db.BuildCardLinkText(3, 30, text));
  EXPECT_EQ(text, "Chene\r\n");  // link flag 0: plain title

  // A title longer than a line buffer stays whole; an empty subchapter gives an empty text.
  services.strings[24] = std::string(700, 'x');
  ASSERT_TRUE(db.BuildCardLinkText(7, 70, text));
  EXPECT_EQ(text, "@200[" + std::string(700, 'x') + "]\r\n");
  db.AddSubChapter(3, 31, 13);
  ASSERT_TRUE(db.BuildCardLinkText(3, 31, text));
  EXPECT_EQ(text, "");

  testsupport::LogCapture log;
  EXPECT_FALSE(db.BuildSubChapterLinkTextByHandle(42, text));
  EXPECT_TRUE(
      log.Contains("Erreur ( CDataBase \\ BuildSubChapterLinkTextByHandle ) : Le "
                   "chapitre 42 n'existe pas !"));
  EXPECT_FALSE(db.BuildSubChapterLinkText(2, text));
  EXPECT_FALSE(db.BuildCardLinkText(7, 30, text));
  EXPECT_TRUE(
      log.Contains("Erreur ( CDataBase \\ BuildCardLinkText ) : Erreur sous-chapitre "
                   "introuvable !"));
}

TEST_F(DataBaseTest, ChapterAddedAgainIsResetAndListedTwice) {
  db.AddChapter(7, 2);
  EXPECT_EQ(db.ChapterOrder().size(), 3u);
  EXPECT_STREQ(db.GetChapterName(7), "Flore");
  // Adding the handle again drops its subchapters, so cards 100 to 102 can be reached by handle
  // but no longer through chapter 7.
  EXPECT_EQ(db.GetSubChapterIndexByHandle(7, 71), -1);
  EXPECT_NE(db.GetCardByHandle(100), nullptr);  // its cards stay in the card map
  std::string text;
  // Index 2 is the repeated entry for handle 7, after 7 and 3; it leads to the reset chapter,
  // hence the empty text.
  ASSERT_TRUE(db.BuildSubChapterLinkText(2, text));
  EXPECT_EQ(text, "");
}

TEST_F(DataBaseTest, CardFlagsRoundTripThroughTheirBlock) {
  db.SetAllCardFlags(1);
  // A card whose flag is 0 is left out of the block, which is why the count below is 4 for five
  // cards.
  db.SetCardFlag(101, 0);
  db.SetCardFlag(300, 7);
  EXPECT_FALSE(db.GetCardFlag(101));
  EXPECT_TRUE(db.GetCardFlag(300));
  CMemorySaveOutput out;
  ASSERT_TRUE(db.SaveCardFlags(out));
  // n = 4, then {100,1} {102,1} {200,1} {300,7} in handle order.
  const std::vector<uint8_t> expected = {4, 0, 0,   0, 100, 0, 0, 0,  1, 102, 0, 0,
                                         0, 1, 200, 0, 0,   0, 1, 44, 1, 0,   0, 7};
  // The count and each handle take four bytes, low byte first, and each flag one: 300 is stored as
  // 44, 1, 0, 0 since 44 + 256 = 300. The whole block is 4 + 4 * 5 = 24 bytes.
  EXPECT_EQ(out.Bytes(), expected);

  db.SetAllCardFlags(0);
  db.SetCardFlag(101, 5);  // not named by the block: keeps its flag
  CMemorySaveInput in(out.Bytes());
  ASSERT_TRUE(db.LoadCardFlags(in));
  EXPECT_EQ(in.Remaining(), 0u);
  for (auto [card, flag] : {std::pair{100, 1}, {101, 5}, {102, 1}, {200, 1}, {300, 7}}) {
    EXPECT_EQ(db.GetCardByHandle(card)->linkFlag, flag) << card;
  }

  // Unknown handles are read and skipped.
  const std::vector<uint8_t> unknown = {1, 0, 0, 0, 0x39, 0x30, 0, 0, 0};
  // The block holds one pair, handle 0x3039 = 12345 with flag 0. Its five bytes must still be
  // consumed, or whatever follows in a save would be read from the wrong place.
  CMemorySaveInput skip(unknown);
  EXPECT_TRUE(db.LoadCardFlags(skip));
  EXPECT_EQ(skip.Remaining(), 0u);

  CDataBase empty;
  CMemorySaveOutput none;
  ASSERT_TRUE(empty.SaveCardFlags(none));
  EXPECT_EQ(none.Bytes(), (std::vector<uint8_t>{0, 0, 0, 0}));
  CMemorySaveInput back(none.Bytes());
  EXPECT_TRUE(empty.LoadCardFlags(back));
}

TEST_F(DataBaseTest, DamagedCardFlagBlocksChangeNothing) {
  db.SetAllCardFlags(1);
  const std::vector<std::vector<uint8_t>> damaged = {
      {},                                  // no count
      {1, 0, 0},                           // short count
      {0xFF, 0xFF, 0xFF, 0x7F},            // count far beyond the bytes left
      {0xFF, 0xFF, 0xFF, 0xFF},            // negative count
      {2, 0, 0, 0, 100, 0, 0, 0, 0, 101},  // second pair cut short
  };
  for (const auto& bytes : damaged) {
    testsupport::LogCapture log;
    CMemorySaveInput in(bytes);
    EXPECT_FALSE(db.LoadCardFlags(in)) << bytes.size();
    EXPECT_TRUE(log.Contains("LoadCardFlags")) << bytes.size();
    // The last block begins with a complete pair that sets card 100 to 0. The flag still being 1
    // shows that nothing is applied until the whole block is known to be present.
    EXPECT_TRUE(db.GetCardFlag(100));
  }
}

TEST(DataBaseCreateTest, ScriptFillsTheDatabaseAndEveryCardBecomesALink) {
  FakeServices services;
  CDataBase db;
  db.SetServices(&services);
  services.fill = [&db] {
    db.AddChapter(1, 0);
    db.AddSubChapter(1, 2, 0);
    // The card is added with link flag 0, so the flag found set after Create can only come from
    // Create itself.
    CDataBaseCard card = Card(1, 2, 0, 0);
    db.AddCard(3, &card);
  };
  ASSERT_TRUE(db.Create("Scp\\Database.scp"));
  EXPECT_EQ(services.createdFile, "Scp\\Database.scp");
  EXPECT_EQ(services.initialized, services.created);
  EXPECT_EQ(services.destroyed, services.created);
  EXPECT_TRUE(db.GetCardFlag(3));

  // A second Create starts from an empty database.
  services.fill = nullptr;
  ASSERT_TRUE(db.Create("Scp\\Database.scp"));
  EXPECT_TRUE(db.Cards().empty());
}

TEST(DataBaseCreateTest, ScriptFailuresAreLogged) {
  struct Case {
    bool createOk, destroyOk;
    const char* text;
    bool initialized;
  };
  // A failed creation must stop Create before the script is initialized; a failed destruction
  // comes after the script has run, yet Create still returns false.
  for (const Case& c : {Case{false, true, "Erreur création script !", false},
                        Case{true, false, "Erreur destruction script !", true}}) {
    FakeServices services;
    services.createOk = c.createOk;
    services.destroyOk = c.destroyOk;
    CDataBase db;
    db.SetServices(&services);
    testsupport::LogCapture log;
    EXPECT_FALSE(db.Create("Scp\\Database.scp"));
    EXPECT_TRUE(log.Contains(std::string("Erreur ( CDataBase \\ Create ) : ") + c.text));
    EXPECT_EQ(services.initialized != -1, c.initialized);
  }
}

}  // namespace
}  // namespace Vorngen
