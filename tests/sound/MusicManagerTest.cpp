// Music manager: the alternating channels, the loop delays, and the override that gives the
// ambient music back when it ends.
#include "sound/MusicManager.h"
#include "sound/SoundEngineFixture.h"

namespace {

using soundtest::SoundEngineTest;
using soundtest::ToneWav;
using namespace Vorngen;

// Plays pieces through a CMusicManager and checks what it leaves in the sound manager: the stream
// that plays, the fade on it and the state reported. SetUp registers the tones, and Run moves time
// on in frames, mixing and updating the sound manager before the music manager looks at the
// result. FadeOf reads the fade of a named stream, so a test can check a rate or target right
// after a call without waiting for the fade to finish.
class MusicManagerTest : public SoundEngineTest {
 protected:
  void SetUp() override {
    SoundEngineTest::SetUp();
    files.Add("mus\\a.wav", ToneWav(22050));  // 1 s
    files.Add("mus\\b.wav", ToneWav(22050));
    files.Add("mus\\c.wav", ToneWav(22050));
    files.Add("mus\\short.wav", ToneWav(2205));  // 100 ms
  }
  // ms of sound in frames of 100 ms, the manager and the music stepped after each.
  void Run(CMusicManager& music, int ms) {
    // Time moves in whole frames: 250 would run three of them, 0 none.
    for (int t = 0; t < ms; t += 100) {
      MixAndUpdate(100);
      music.Update();
    }
  }
  const SoundFade* FadeOf(const char* stream) {
    // Fades are matched by sound pointer. The result is null when no fade is found, and it points
    // into the manager's list, so use it before that list changes.
    CSound* sound = sounds->GetNameSnd(stream);
    for (const SoundFade& fade : sounds->GetFades())
      if (fade.sound == sound) return &fade;
    return nullptr;
  }
};

TEST_F(MusicManagerTest, EachNewPieceGoesToTheOtherChannel) {
  CMusicManager music(sounds.get());
  sounds->Update(now);
  music.Playmusic("mus\\a.wav", 100);
  EXPECT_EQ(music.GetCurrentChannel(), 0);
  EXPECT_TRUE(sounds->IsSndPlaying("AmbientMusicStream1"));
  ASSERT_NE(FadeOf("AmbientMusicStream1"), nullptr);
  EXPECT_FLOAT_EQ(FadeOf("AmbientMusicStream1")->rate, 50.0f);  // 0 to 100 in 2000 ms
  // 200 ms at 50 per second bring the level to 10, where the next fade starts.
  Run(music, 200);

  music.Playmusic("mus\\b.wav", 100);
  EXPECT_EQ(music.GetCurrentChannel(), 1);
  EXPECT_TRUE(sounds->IsSndPlaying("AmbientMusicStream2"));
  EXPECT_FLOAT_EQ(FadeOf("AmbientMusicStream1")->rate, -2.0f);  // 10 to 0 in 5000 ms
  EXPECT_EQ(music.GetState(), CMusicManager::kAmbient);

  // Channel 0 is still fading out a.wav when c.wav takes it over, so its fade now aims at 70
  // instead of 0.
  music.Playmusic("mus\\c.wav", 70);
  EXPECT_EQ(music.GetCurrentChannel(), 0);
  EXPECT_EQ(music.GetFileName(0), "mus\\c.wav");
  EXPECT_EQ(FadeOf("AmbientMusicStream1")->target, 70u);

  const size_t fades = sounds->GetFades().size();
  music.Playmusic("mus\\c.wav", 20);  // already current and playing: nothing changes
  EXPECT_EQ(sounds->GetFades().size(), fades);
  EXPECT_EQ(music.GetVolume(0), 70);
}

TEST_F(MusicManagerTest, LoopDelaysPlayOnceRepeatOrReplayLater) {
  CMusicManager once(sounds.get());
  // No loop delay is set, and by default the piece plays a single time.
  once.Playmusic("mus\\short.wav", 100);
  Run(once, 500);
  EXPECT_FALSE(once.IsMusicPlaying());

  CMusicManager endless(sounds.get());
  endless.SetLoopDelay(0);
  endless.Playmusic("mus\\a.wav", 100);  // remakes the stream "once" left
  EXPECT_EQ(sounds->GetNameSnd("AmbientMusicStream1")->GetRepetitions(), -1);

  CSoundManagerEx other;
  CMusicManager later(&other);
  later.SetLoopDelay(10);
  later.Playmusic("mus\\short.wav", 100);
  // The fixture steps its own sound manager, not this one, so the frames are made by hand.
  for (int i = 0; i < 5; ++i) {
    Mix(100);
    now += 100;
    other.Update(now);
    later.Update();
  }
  EXPECT_FALSE(later.IsMusicPlaying());
  EXPECT_EQ(later.GetState(), CMusicManager::kWaiting);
  // The delay counts in seconds: 8000 ms are too few, and 2000 more complete the 10.
  clock.Advance(8000);
  later.Update();
  EXPECT_FALSE(later.IsMusicPlaying());
  clock.Advance(2000);
  later.Update();
  EXPECT_TRUE(later.IsMusicPlaying());
}

TEST_F(MusicManagerTest, TheOverrideInterruptsTheAmbientMusicAndGivesItBack) {
  CMusicManager music(sounds.get());
  sounds->Update(now);
  music.Playmusic("mus\\a.wav", 90);
  // Gives the ambient fade some level first; from silence there would be no falling rate to see.
  Run(music, 100);
  music.PlayOverride("mus\\short.wav", 80);
  EXPECT_TRUE(music.IsOverrideActive());
  EXPECT_TRUE(sounds->IsSndPlaying("MusicStreamOverride"));
  EXPECT_EQ(music.GetState(), CMusicManager::kPaused);  // the ambient music fades out
  EXPECT_LT(FadeOf("AmbientMusicStream1")->rate, 0.0f);

  music.Playmusic("mus\\b.wav", 60);  // only prepared while the override plays
  // During an override the new piece replaces a.wav on the current channel instead of going to the
  // other one.
  EXPECT_EQ(music.GetCurrentChannel(), 0);
  EXPECT_FALSE(sounds->IsSndPlaying("AmbientMusicStream1"));
  EXPECT_TRUE(sounds->IsSndPlaying("MusicStreamOverride"));

  Run(music, 300);  // the override ends
  EXPECT_FALSE(music.IsOverrideActive());
  EXPECT_FALSE(sounds->HasSound("MusicStreamOverride"));
  EXPECT_TRUE(sounds->IsSndPlaying("AmbientMusicStream1"));
  EXPECT_EQ(sounds->GetNameSnd("AmbientMusicStream1")->GetFileName(), "mus\\b.wav");
  ASSERT_NE(FadeOf("AmbientMusicStream1"), nullptr);
  EXPECT_EQ(FadeOf("AmbientMusicStream1")->target, 60u);
  EXPECT_EQ(music.GetState(), CMusicManager::kAmbient);

  music.ChangeMusicVolume(40);
  EXPECT_EQ(FadeOf("AmbientMusicStream1")->target, 40u);
  // The volume given with the piece stays 60, though the fade now aims at 40.
  EXPECT_EQ(music.GetVolume(0), 60);
}

}  // namespace
