// The video item on a test core of 800x600: creation and its refusals, centring, missing and
// damaged movies, the frames and subtitles it draws, stopping and the reseed at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "MovieFixtures.h"
#include "core/CoreFakes.h"
#include "display/DirectDrawWindow.h"
#include "display/DisplayFixture.h"
#include "host/Clock.h"
#include "host/Random.h"
#include "host/Winmm.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "text/FontManager.h"
#include "text/GameFonts.h"
#include "ui/items/TxtItem.h"
#include "video/HnmMovie.h"
#include "video/SubtitleList.h"
#include "video/VideoItem.h"
#include "video/player/MoviePlayer.h"

namespace {

using namespace Vorngen;
using videotest::TestMovie;

// Runs a video item against a test core, a window of 800x600 and loose files in a temporary
// folder, and checks its state, its picture on the back buffer and its subtitle text. The usual
// path is to install a movie, call Create, then Play, and step the item with Frame, which advances
// the fake clock, lets the timers run and calls Update and Draw. The core becomes the global
// instance in SetUp and is withdrawn before the display is torn down.
class VideoCore : public coretest::TestCore {
 public:
  explicit VideoCore(const std::string& folder) : TestCore(folder) {
    SetGameSize(800, 600);
    *m_screenFormat = CPixelFormat(kFormatX8R8G8B8);
    makeTransitions = true;
  }
};

class VideoItemTest : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    OpenWindow(800, 600, kFormatX8R8G8B8, 0);
    ASSERT_NE(BackBufferSurface.GetSurface(), nullptr);
    core = new VideoCore(dir.Path().string());
    CCore::SetInstance(core);
    ASSERT_TRUE(core->GetFontManager().Create(10, kGameFonts, 0));
    files().SetRoot((dir.Path() / "root").string().c_str());
    files().SetMediaCallback([](int, void*) { return true; }, nullptr);
  }
  void TearDown() override {
    CCore::SetInstance(nullptr);
    DisplayTest::TearDown();
  }
  CFileManager& files() { return core->GetFileManager(); }
  // A loose game file under the root, declared on the hard disk.
  void Install(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    dir.Write("root/cmn/cmn/" + relative, std::string(bytes.begin(), bytes.end()));
    files().AddFile(name.c_str(), kLocationHardDisk, false);
  }
  bool Create(CVideoItem& item, const char* file, float x = -1, float y = -1, float w = 800,
              float h = 600) {
    return item.Create(file, window.get(), file, x, y, w, h, true, true);
  }
  // One frame of the core's video step: the timer's tick, Update and Draw.
  void Frame(CVideoItem& item) {
    // Without a movie or a player there is no timer period to wait for, so the clock stands still
    // while Update and Draw still run.
    if (auto* movie = static_cast<CHnmMovie*>(item.GetMovie()); movie && movie->GetPlayer()) {
      clock.Advance(movie->GetPlayer()->TimerPeriod());
      host::SyncTimers();
    }
    item.Update(m_time += 40);
    item.Draw();
  }

  testsupport::TempDir dir;
  testsupport::FakeClock clock;
  VideoCore* core = nullptr;
  int32_t m_time = 0;
};

TEST_F(VideoItemTest, CreateRefusesAndCentresTheMovie) {
  Install("MOVIES\\A.HNM", videotest::JpMovie(640, 480, 2).Bytes());
  CVideoItem item;
  EXPECT_EQ(item.GetState(), IVideoItem::kEmpty);
  EXPECT_FALSE(item.Stop());  // never created
  // The refused Stop still moves the state from kEmpty to kFinished, and Create works from there.
  EXPECT_EQ(item.GetState(), IVideoItem::kFinished);
  EXPECT_FALSE(item.Create("A", nullptr, "MOVIES\\A.HNM", -1, -1, 800, 600, true, true));
  ASSERT_TRUE(Create(item, "MOVIES\\A.HNM"));
  EXPECT_EQ(item.GetState(), IVideoItem::kReady);
  // A position of -1 centres the movie: (800 - 640) / 2 = 80 pixels across, and 80 / 800 = 0.1;
  // (600 - 480) / 2 = 60 down, and 60 / 600 = 0.1. Position and size are read back as fractions of
  // the screen.
  EXPECT_FLOAT_EQ(item.GetX(), 0.1f);
  EXPECT_FLOAT_EQ(item.GetY(), 0.1f);
  EXPECT_FLOAT_EQ(item.GetWidth(), 0.8f);
  EXPECT_FLOAT_EQ(item.GetHeight(), 0.8f);
  CMovie* movie = item.GetMovie();
  EXPECT_FALSE(Create(item, "MOVIES\\A.HNM", -1, -1, 0, 600));  // the previous movie stays
  EXPECT_EQ(item.GetMovie(), movie);
  EXPECT_FALSE(Create(item, "MOVIES\\A.HNM", -1, -1, 800, -1));
  EXPECT_EQ(item.GetMovie(), movie);

  const std::string longName(300, 'N');
  // Create succeeds although no such file was installed; a missing movie shows up when it plays.
  // The name is kept at its full 300 characters.
  EXPECT_TRUE(Create(item, longName.c_str()));
  EXPECT_EQ(item.GetFile(), longName);
}

TEST_F(VideoItemTest, MissingAndDamagedMoviesEndInTheFirstFrame) {
  std::vector<uint8_t> damaged = videotest::IxMovie(16, 16, 2).Bytes();
  damaged.resize(50);  // a short header: the player refuses it
  Install("MOVIES\\BAD.HNM", damaged);
  for (const char* file : {"MOVIES\\MISSING.HNM", "MOVIES\\BAD.HNM"}) {
    SCOPED_TRACE(file);
    testsupport::LogCapture log;
    // Both passes share the core, so the first one's transition must go before the second is
    // checked.
    core->transitions.clear();
    CVideoItem item;
    ASSERT_TRUE(Create(item, file));
    // Play accepts both files. The failure comes out in the first frame, which finishes the item
    // and leaves a transition.
    EXPECT_TRUE(item.Play());
    EXPECT_EQ(item.GetState(), IVideoItem::kPlaying);
    Frame(item);
    EXPECT_EQ(item.GetState(), IVideoItem::kFinished);
    ASSERT_NE(core->LastTransition(), nullptr);
    if (std::string(file) == "MOVIES\\BAD.HNM") {
      EXPECT_TRUE(log.Contains("CHnmMovie::Open : error opening Hnm file"));
    }
  }
}

TEST_F(VideoItemTest, PlaysFramesWithTheSubtitleOfTheMovieTime) {
  TestMovie clip = videotest::IxMovie(160, 120, 30);  // 25 frames a second: 1.2 s
  Install("MOVIES\\CLIP.HNM", clip.Bytes());
  const std::string srt =
      "1\r\n00:00:00,100 --> 00:00:00,400\r\nFirst cue\r\n\r\n"
      "2\r\n00:00:00,600 --> 00:00:00,900\r\nSecond\r\ncue\r\n\r\n";
  Install("TXT\\CLIP.SRT", std::vector<uint8_t>(srt.begin(), srt.end()));
  CVideoItem item;
  ASSERT_TRUE(Create(item, "MOVIES\\CLIP.HNM"));
  EXPECT_FALSE(item.LoadSubtitles("TXT\\MISSING.SRT", 1));  // Load's result
  ASSERT_TRUE(item.LoadSubtitles("TXT\\CLIP.SRT", 1));
  ASSERT_EQ(item.GetSubtitles()->Entries().size(), 2u);
  ASSERT_TRUE(item.Play());
  std::vector<std::string> shown;
  // 30 frames of 40 ms end before 40 steps. The limit stops the loop if the item never finishes,
  // and the state check after it then fails.
  for (int i = 0; i < 40 && item.GetState() == IVideoItem::kPlaying; ++i) {
    const std::string before = item.GetSubtitleText()->GetText();
    Frame(item);
    const std::string after = item.GetSubtitleText()->GetText();
    // Records changes of the text, and no empty string is expected between the cues: the text item
    // keeps the first cue through the gap from 0.4 to 0.6 s.
    if (after != before) shown.push_back(after);
    if (i == 10) {
      // Frame 10 at (320, 240) - (479, 359) of the screen, black bars around it.
      IDirectDrawSurface4* s = BackBufferSurface.GetSurface();
      auto pixel = [s](int x, int y) {
        return reinterpret_cast<const uint32_t*>(s->Memory() + y * s->Pitch())[x] & 0xFFFFFF;
      };
      // The counter is already one past the picture on the screen.
      const int frame = item.GetMovie()->GetCurrentFrame() - 1;
      EXPECT_EQ(pixel(320 + 5, 240 + 7), clip.pictures[size_t(frame)][7 * 160 + 5]);
      EXPECT_EQ(pixel(10, 10), 0u);
    }
  }
  EXPECT_EQ(item.GetState(), IVideoItem::kFinished);
  EXPECT_EQ(shown, (std::vector<std::string>{"First cue", "Second\r\ncue"}));
}

TEST_F(VideoItemTest, StopReadiesTheItemAndDestroyingItReseedsTheGenerator) {
  Install("MOVIES\\A.HNM", videotest::IxMovie(16, 16, 5).Bytes());
  {
    CVideoItem item;
    ASSERT_TRUE(Create(item, "MOVIES\\A.HNM"));
    ASSERT_TRUE(item.Play());
    EXPECT_TRUE(item.Stop());
    EXPECT_EQ(item.GetState(), IVideoItem::kReady);
    // Sets a known seed, so that the value drawn after the block shows whether the destructor
    // reseeded. The fake clock is not advanced in between, so TimeGetTime below gives the same
    // seed again.
    host::Srand(1);
  }
  host::CRandom expected(host::TimeGetTime());
  EXPECT_EQ(host::Rand(), expected.Next());
}

}  // namespace
