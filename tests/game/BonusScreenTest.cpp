// The media gallery opened over the game on the demo data root: the list file's lines read into
// records, the pages of nine thumbnails and their buttons, the full-size media, the sound, the
// video and the comic strip, and what the gallery gives back when it closes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "authoring/DemoMovieWriter.h"
#include "display/DirectInput.h"
#include "display/InputState.h"
#include "display/KeyNames.h"
#include "game/GameScreenFixture.h"
#include "game/screens/BonusScreen.h"
#include "game/screens/BookPages.h"
#include "sound/MusicManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/JpegItem.h"

namespace {

using namespace Vorngen;
using Lines = std::vector<std::string>;

constexpr const char* kPicture = "Picture Jpg\\salle.jpg Jpg\\escalier.jpg 4";

class MediaViewerScreen : public screentest::GameScreenTest {
 protected:
  CMediaViewerInterface* Gallery() const {
    return dynamic_cast<CMediaViewerInterface*>(game->GetCurInterface());
  }
  // The profile's list file as the game would have written it.
  void WriteList(const Lines& lines) {
    std::ofstream out(game->SeenMediaFile(), std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
  }
  // Opens the gallery and runs its first update.
  CMediaViewerInterface* OpenGallery() {
    Open("Bonus");
    RunPasses(clock, 1);
    return Gallery();
  }
  void Click(CLayoutCell* cell) {
    ASSERT_NE(cell, nullptr);
    Gallery()->OnItemEvent(cell, kItemEventClic, 1);
    RunPasses(clock, 1);
  }
  void ClickButton(int button) { Click(Gallery()->GetNavigationCell(button)); }
  // The names of the thumbnails the grid shows, slot by slot ("" for an empty slot).
  Lines Thumbnails() const {
    Lines names;
    for (int i = 0; i < 9; ++i) {
      CLayoutCell* cell = Gallery()->GetMediaCell(i);
      CItem* item = cell->GetItem();
      EXPECT_EQ(item != nullptr, cell->m_visible) << i;
      EXPECT_EQ(item != nullptr, cell->m_active) << i;
      names.push_back(item ? item->GetName() : "");
    }
    return names;
  }
  // Which of Start, Previous, Next and End are shown.
  std::vector<bool> Buttons() const {
    std::vector<bool> shown;
    for (int b = 0; b < 4; ++b) shown.push_back(Gallery()->GetNavigationCell(b)->m_visible);
    return shown;
  }
  std::string FullSizeFile() const {
    auto* picture = dynamic_cast<CJpegItem*>(Gallery()->GetFullScreenCell()->GetItem());
    return picture ? picture->GetFileName() : "";
  }
  CSoundManagerEx* Sounds() const { return Gallery()->GetOwnSoundManager(); }
  static Lines Records(int count, const char* kind = "Picture") {
    Lines lines;
    for (int i = 0; i < count; ++i)
      lines.push_back(std::string(kind) + " Jpg\\salle.jpg Jpg\\escalier.jpg " + std::to_string(i));
    return lines;
  }
};

// A line gives its kind (in any letter case, an unknown word a picture), its two words and its
// number; a line with fewer than three words, a word the record cannot hold or more than the
// list file's line length gives none.
TEST(MediaListLine, WordsAreReadWithinTheirWidths) {
  const std::string word63(63, 'w'), word64(64, 'w');
  struct Case {
    std::string line;
    bool read;
    int32_t kind;
    std::string media, thumbnail;
    int32_t number;
  };
  const Case cases[] = {
      {"Picture Jpg\\a.jpg Jpg\\b.jpg 3", true, kMediaPicture, "Jpg\\a.jpg", "Jpg\\b.jpg", 3},
      {"video Hnm\\a.hnm Jpg\\b.jpg", true, kMediaVideo, "Hnm\\a.hnm", "Jpg\\b.jpg", -1},
      {"SOUND\tSnd\\a.ogg  Jpg\\b.jpg -7 and more\r", true, kMediaSound, "Snd\\a.ogg", "Jpg\\b.jpg",
       -7},
      {"bD Scp\\Bd\\a.scp Jpg\\b.jpg x", true, kMediaBd, "Scp\\Bd\\a.scp", "Jpg\\b.jpg", -1},
      {"Image Jpg\\a.jpg Jpg\\b.jpg 1", true, kMediaPicture, "Jpg\\a.jpg", "Jpg\\b.jpg", 1},
      {"Pictures Jpg\\a.jpg Jpg\\b.jpg 99999999999", true, kMediaPicture, "Jpg\\a.jpg",
       "Jpg\\b.jpg", -1},
      {"Picture " + word63 + " " + word63 + " 2", true, kMediaPicture, word63, word63, 2},
      {"Picture " + word64 + " Jpg\\b.jpg 2", false, 0, "", "", 0},
      {"Picture Jpg\\a.jpg " + word64, false, 0, "", "", 0},
      {"Picture Jpg\\a.jpg", false, 0, "", "", 0},
      {"   ", false, 0, "", "", 0},
      {"", false, 0, "", "", 0},
      {"Picture Jpg\\a.jpg Jpg\\b.jpg 1" + std::string(230, ' ') + "Video a b 2", false, 0, "", "",
       0},
  };
  for (const Case& c : cases) {
    MediaRecord record;
    ASSERT_EQ(CMediaViewerInterface::ParseMediaLine(c.line.c_str(), record), c.read) << c.line;
    if (!c.read) continue;
    EXPECT_EQ(record.kind, c.kind) << c.line;
    EXPECT_EQ(record.media, c.media) << c.line;
    EXPECT_EQ(record.thumbnail, c.thumbnail) << c.line;
    EXPECT_EQ(record.number, c.number) << c.line;
  }
}

// Every seen media is listed once, whatever the letter case the scripts mark it in, and the
// gallery reads the lines in that order; bad lines of the file are skipped and logged, and an
// over-long one makes no record of its tail.
TEST_F(MediaViewerScreen, EachSeenMediaIsListedOnceAndBadLinesAreSkipped) {
  Start();
  for (const char* line : {kPicture, "picture jpg\\SALLE.jpg jpg\\escalier.JPG 4",
                           "Sound Snd\\mer.ogg Jpg\\escalier.jpg 3", kPicture,
                           "SOUND SND\\MER.OGG JPG\\ESCALIER.JPG 3"})
    EXPECT_STREQ(game->OnCommand("MediaView", line), "1");
  std::ifstream in(game->SeenMediaFile(), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, std::string(kPicture) + "\nSound Snd\\mer.ogg Jpg\\escalier.jpg 3\n");
  {
    std::ofstream out(game->SeenMediaFile(), std::ios::binary | std::ios::app);
    out << "Video " << std::string(100, 'v') << " Jpg\\escalier.jpg 1\n"
        << "Picture Jpg\\salle.jpg Jpg\\escalier.jpg 1" << std::string(230, ' ')
        << "Video Hnm\\Demo.hnm Jpg\\escalier.jpg 2\n"
        << "Bd Scp\\Bd\\Gardien.scp\n"
        << "Bd Scp\\Bd\\Gardien.scp Jpg\\escalier.jpg";  // the last line needs no line feed
  }
  CMediaViewerInterface* screen = OpenGallery();
  ASSERT_NE(screen, nullptr) << Log();
  ASSERT_EQ(screen->GetRecords().size(), 3u);
  EXPECT_EQ(screen->GetRecords()[0].kind, kMediaPicture);
  EXPECT_EQ(screen->GetRecords()[1].kind, kMediaSound);
  EXPECT_EQ(screen->GetRecords()[1].media, "Snd\\mer.ogg");
  EXPECT_EQ(screen->GetRecords()[2].kind, kMediaBd);
  EXPECT_EQ(screen->GetRecords()[2].number, -1);
  const std::string log = Log();
  // The list is read whole before its lines become records.
  EXPECT_TRUE(InOrder(
      log, {"LoadMediaList ) : ligne 4 trop longue", "AddMedia ) : media mal decrit : Video vvv",
            "AddMedia ) : media mal decrit : Bd Scp\\Bd\\Gardien.scp"}))
      << log;
  // A line already listed, but without its line feed, is not added again; a new one starts on
  // a line of its own.
  EXPECT_STREQ(game->OnCommand("MediaView", "bd scp\\bd\\gardien.scp jpg\\escalier.jpg"), "1");
  EXPECT_STREQ(game->OnCommand("MediaView", "Video Hnm\\Demo.hnm Jpg\\escalier.jpg 1"), "1");
  std::ifstream again(game->SeenMediaFile(), std::ios::binary);
  Lines lines;
  for (std::string line; std::getline(again, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], "Bd Scp\\Bd\\Gardien.scp Jpg\\escalier.jpg");
  EXPECT_EQ(lines[6], "Video Hnm\\Demo.hnm Jpg\\escalier.jpg 1");
}

// A list far past its bounds still opens the gallery, with the records of its first 4096 lines.
TEST_F(MediaViewerScreen, AHugeListOpensWithItsFirstLinesAndTheRestLogged) {
  Start();
  {
    std::ofstream out(game->SeenMediaFile(), std::ios::binary | std::ios::trunc);
    for (int i = 0; i < 100000; ++i) out << "Picture Jpg\\m" << i << ".jpg Jpg\\escalier.jpg 1\n";
  }
  CMediaViewerInterface* screen = OpenGallery();
  ASSERT_NE(screen, nullptr) << Log();
  ASSERT_EQ(screen->GetRecords().size(), 4096u);
  EXPECT_EQ(screen->GetRecords().back().media, "Jpg\\m4095.jpg");
  EXPECT_NE(Log().find("LoadMediaList ) : " + game->SeenMediaFile() + " dépasse"),
            std::string::npos)
      << Log();
}

// Ten records make two pages: the second shows only the tenth thumbnail in its first slot, and
// the buttons that lead off either end are hidden there. Without any record the first update
// hides all four.
TEST_F(MediaViewerScreen, TenRecordsMakeTwoPagesAndTheButtonsFollowThePage) {
  Start();
  struct Case {
    int records;
    const char* step;  // the button clicked before the check, or none
    uint32_t page;
    Lines thumbnails;
    std::vector<bool> buttons;
  };
  const Lines none(9, "");
  const Lines first = {"Item0", "Item1", "Item2", "Item3", "Item4",
                       "Item5", "Item6", "Item7", "Item8"};
  Lines second = none;
  second[0] = "Item9";
  // The last page is (records - 1) div 9: a full second page, and one more record past it.
  Lines fullSecond, third = none;
  for (int i = 9; i < 18; ++i) fullSecond.push_back("Item" + std::to_string(i));
  third[0] = "Item18";
  const Case cases[] = {
      {0, nullptr, 0, none, {false, false, false, false}},
      {0, "End", 0, none, {false, false, false, false}},
      {9, nullptr, 0, first, {false, false, false, false}},
      {10, nullptr, 0, first, {false, false, true, true}},
      {10, "Next", 1, second, {true, true, false, false}},
      {10, "End", 1, second, {true, true, false, false}},
      {18, "End", 1, fullSecond, {true, true, false, false}},
      {19, "End", 2, third, {true, true, false, false}},
      {19, "Next", 1, fullSecond, {true, true, true, true}},
  };
  const char* names[] = {"Start", "Previous", "Next", "End"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " " + (c.step ? c.step : "-"));
    WriteList(Records(c.records));
    CMediaViewerInterface* screen = OpenGallery();
    ASSERT_NE(screen, nullptr) << Log();
    EXPECT_EQ(screen->GetRecords().size(), static_cast<size_t>(c.records));
    for (int b = 0; c.step && b < 4; ++b)
      if (std::string(names[b]) == c.step) ClickButton(b);
    EXPECT_EQ(screen->GetPage(), c.page);
    EXPECT_TRUE(screen->IsGridMode());
    EXPECT_EQ(Thumbnails(), c.thumbnails);
    EXPECT_EQ(Buttons(), c.buttons);
    EXPECT_FALSE(screen->GetFullScreenCell()->m_active);
    game->CloseActiveModule();
    RunPasses(clock, 1);
  }
  // Back from page 1 by Previous and Start.
  WriteList(Records(10));
  OpenGallery();
  ClickButton(CPageButtons::kEnd);
  ClickButton(CPageButtons::kPrevious);
  EXPECT_EQ(Gallery()->GetPage(), 0u);
  ClickButton(CPageButtons::kPrevious);  // nothing before page 0
  EXPECT_EQ(Gallery()->GetPage(), 0u);
  ClickButton(CPageButtons::kNext);
  ClickButton(CPageButtons::kStart);
  EXPECT_EQ(Gallery()->GetPage(), 0u);
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

// A picture, an unknown kind and a sound thumbnail's neighbour shown full size; Next from record
// 8 shows record 9 and moves the page, so that leaving the picture shows page 1.
TEST_F(MediaViewerScreen, FullSizeMediaFollowTheButtonsAndLeadBackToTheirPage) {
  Start();
  Lines lines = Records(8);
  lines.push_back("Image Jpg\\cave.jpg Jpg\\escalier.jpg 8");
  lines.push_back("Picture Jpg\\radio.jpg Jpg\\escalier.jpg 9");
  WriteList(lines);
  CMediaViewerInterface* screen = OpenGallery();
  ASSERT_NE(screen, nullptr) << Log();
  Click(screen->GetMediaCell(8));
  EXPECT_FALSE(screen->IsGridMode());
  EXPECT_EQ(screen->GetSelected(), 8u);
  EXPECT_EQ(FullSizeFile(), "Jpg\\cave.jpg");  // "Image" is shown as a picture
  EXPECT_TRUE(screen->GetFullScreenCell()->m_active);
  EXPECT_TRUE(screen->GetFullScreenCell()->m_visible);
  EXPECT_EQ(Thumbnails(), Lines(9, ""));
  EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, true, true}));
  ClickButton(CPageButtons::kNext);
  EXPECT_EQ(screen->GetSelected(), 9u);
  EXPECT_EQ(screen->GetPage(), 1u);
  EXPECT_EQ(FullSizeFile(), "Jpg\\radio.jpg");
  EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, false, false}));
  Click(screen->GetFullScreenCell());
  EXPECT_TRUE(screen->IsGridMode());
  EXPECT_EQ(screen->GetPage(), 1u);
  EXPECT_EQ(Thumbnails()[0], "Item9");
  EXPECT_EQ(screen->GetFullScreenCell()->GetItem(), nullptr);
  // Start in full size goes to the first record and page 0; the root cell leaves it too.
  Click(screen->GetMediaCell(0));
  ClickButton(CPageButtons::kStart);
  EXPECT_EQ(screen->GetSelected(), 0u);
  EXPECT_EQ(screen->GetPage(), 0u);
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, true, true}));
  Click(screen->GetRootCell());
  EXPECT_TRUE(screen->IsGridMode());
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

// A sound thumbnail plays its sound without end and keeps the grid; another one replaces it; a
// page change stops it.
TEST_F(MediaViewerScreen, ASoundThumbnailLoopsInTheGridUntilThePageChanges) {
  Start();
  Lines lines = {"Sound Snd\\mer.ogg Jpg\\escalier.jpg 0",
                 "Sound Snd\\horloge.wav Jpg\\escalier.jpg 1"};
  for (const std::string& line : Records(8)) lines.push_back(line);
  WriteList(lines);
  CMediaViewerInterface* screen = OpenGallery();
  ASSERT_NE(screen, nullptr) << Log();
  EXPECT_FALSE(Sounds()->HasSound("Musique"));
  Click(screen->GetMediaCell(0));
  EXPECT_TRUE(screen->IsGridMode());
  ASSERT_TRUE(Sounds()->HasSound("Musique"));
  EXPECT_TRUE(Sounds()->IsSndPlaying("Musique"));
  EXPECT_EQ(Thumbnails()[0], "Item0");
  Click(screen->GetMediaCell(1));
  EXPECT_TRUE(screen->IsGridMode());
  ASSERT_TRUE(Sounds()->HasSound("Musique"));
  EXPECT_TRUE(Sounds()->IsSndPlaying("Musique"));
  ClickButton(CPageButtons::kNext);
  EXPECT_EQ(screen->GetPage(), 1u);
  EXPECT_FALSE(Sounds()->HasSound("Musique"));
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

// With the mode fixed, clicks on picture, video and comic-strip thumbnails do nothing, and a
// picture shown full size stays up when clicked.
TEST_F(MediaViewerScreen, AFixedModeKeepsTheModeTheScriptsSet) {
  Start();
  WriteList({kPicture, "Video Hnm\\Demo.hnm Jpg\\escalier.jpg 1",
             "Bd Scp\\Bd\\Gardien.scp Jpg\\escalier.jpg -1"});
  CMediaViewerInterface* screen = OpenGallery();
  ASSERT_NE(screen, nullptr) << Log();
  screen->OnCommand("FixScreenMode", "1");
  EXPECT_TRUE(screen->IsFixedMode());
  for (int slot = 0; slot < 3; ++slot) {
    Click(screen->GetMediaCell(slot));
    EXPECT_TRUE(screen->IsGridMode()) << slot;
    EXPECT_FALSE(screen->IsRefreshPending()) << slot;
    EXPECT_FALSE(screen->IsVideoPlaying()) << slot;
    EXPECT_FALSE(screen->IsBackFromComics()) << slot;
  }
  screen->OnCommand("FixScreenMode", "0");
  Click(screen->GetMediaCell(0));
  ASSERT_FALSE(screen->IsGridMode());
  screen->OnCommand("FixScreenMode", nullptr);  // no argument: fixed
  EXPECT_TRUE(screen->IsFixedMode());
  Click(screen->GetFullScreenCell());
  EXPECT_FALSE(screen->IsGridMode());
  EXPECT_EQ(FullSizeFile(), "Jpg\\salle.jpg");
  // The scripts still set the mode; it shows at the next rebuild.
  screen->OnCommand("SetScreenMode", "1");
  EXPECT_TRUE(screen->IsGridMode());
  ClickButton(CPageButtons::kEnd);
  EXPECT_EQ(Thumbnails()[0], "Item0");
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

// A video plays over the whole screen with the game's input off; the skip key ends it and the
// grid comes back with the input. Closing the gallery during a video gives the input back, and
// the game's music paused at the opening comes back whichever way the gallery closes.
TEST_F(MediaViewerScreen, TheSkipKeyEndsAVideoAndClosingGivesBackInputAndMusic) {
  std::string error;
  ASSERT_TRUE(authoring::WriteDemoMovie(root, &error)) << error;
  Start();
  CMusicManager* music = game->GetMusicManager();
  ASSERT_NE(music, nullptr);
  music->Playmusic("Music\\Theme.ogg", 100);
  RunPasses(clock, 2);
  WriteList({"Video Hnm\\Demo.hnm Jpg\\escalier.jpg 1", kPicture});
  for (const bool skip : {true, false}) {
    SCOPED_TRACE(skip ? "skip" : "close");
    CMediaViewerInterface* screen = OpenGallery();
    ASSERT_NE(screen, nullptr) << Log();
    EXPECT_EQ(music->GetState(), CMusicManager::kPaused);
    Click(screen->GetMediaCell(0));
    ASSERT_TRUE(screen->IsVideoPlaying()) << Log();
    EXPECT_FALSE(screen->IsGridMode());
    EXPECT_EQ(screen->GetVideo().GetFile(), "Hnm\\Demo.hnm");
    EXPECT_FALSE(game->GetInputState().IsActive());
    RunPasses(clock, 3);
    ASSERT_TRUE(screen->IsVideoPlaying());
    if (skip) {
      InputState.keys[KeyCodeOf(57)] = 1;
      RunPasses(clock, 1);
      InputState.keys[KeyCodeOf(57)] = 0;
      RunPasses(clock, 1);
      EXPECT_FALSE(screen->IsVideoPlaying());
      EXPECT_TRUE(screen->IsGridMode());
      EXPECT_EQ(Thumbnails()[0], "Item0");
      EXPECT_TRUE(game->GetInputState().IsActive());
      EXPECT_EQ(music->GetState(), CMusicManager::kPaused);
    }
    game->CloseActiveModule();
    RunPasses(clock, 1);
    EXPECT_EQ(Gallery(), nullptr);
    EXPECT_TRUE(game->GetInputState().IsActive());
    EXPECT_EQ(music->GetState(), CMusicManager::kAmbient);
  }
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

// A comic strip opens from its thumbnail; once the gallery is current again it shows the grid
// page it showed before.
TEST_F(MediaViewerScreen, ClosingAComicStripReturnsToTheGridPage) {
  Start();
  Lines lines = Records(9);
  lines.push_back("Bd Scp\\Bd\\Gardien.scp Jpg\\escalier.jpg -1");
  WriteList(lines);
  CMediaViewerInterface* screen = OpenGallery();
  ASSERT_NE(screen, nullptr) << Log();
  ClickButton(CPageButtons::kNext);
  screen->OnItemEvent(screen->GetMediaCell(0), kItemEventClic, 1);
  EXPECT_FALSE(screen->IsGridMode());
  // The update that opens the strip leaves the gallery waiting for it.
  RunPasses(clock, 1);
  EXPECT_TRUE(screen->IsBackFromComics());
  EXPECT_FALSE(screen->IsGridMode());
  // The strip, when it comes up, is closed at once.
  for (int i = 0; i < 20 && (Gallery() != screen || screen->IsBackFromComics()); ++i) {
    if (Puzzle() == "Comics") game->CloseActiveModule();
    RunPasses(clock, 1);
  }
  ASSERT_EQ(Gallery(), screen);
  EXPECT_FALSE(screen->IsBackFromComics());
  EXPECT_TRUE(screen->IsGridMode());
  EXPECT_EQ(screen->GetPage(), 1u);
  EXPECT_EQ(Thumbnails()[0], "Item9");
}

// The back-to-game button leaves for the main menu; the HUD's cells go back as they were.
TEST_F(MediaViewerScreen, TheBackButtonOpensTheMainMenu) {
  Start();
  CLayoutCell* back = hud->GetHudCell("BackToGame");
  ASSERT_NE(back, nullptr);
  const bool shownBefore = back->m_active;
  WriteList({kPicture});
  CMediaViewerInterface* screen = OpenGallery();
  ASSERT_NE(screen, nullptr) << Log();
  EXPECT_EQ(Puzzle(), "MediaViewer");
  EXPECT_TRUE(back->m_active);
  ASSERT_NE(screen->GetBackground(), nullptr);
  EXPECT_EQ(screen->GetBackground()->GetFileName(), "Jpg\\I_MediaFond.jpg");
  EXPECT_EQ(game->FindItem("JPG_CanonFOND"), screen->GetBackground());
  screen->OnItemEvent(back, kItemEventClic, 1);
  screen->OnItemEvent(back, kItemEventRelease, 1);
  RunPasses(clock, 2);
  EXPECT_EQ(Puzzle(), "Menus");
  EXPECT_EQ(game->FindItem("JPG_CanonFOND"), nullptr);
  EXPECT_EQ(back->m_active, shownBefore);
  EXPECT_TRUE(InOrder(Log(), {"Galerie : ouverte", "Galerie : fermee"})) << Log();
  EXPECT_EQ(Log().find("Erreur"), std::string::npos) << Log();
}

}  // namespace
