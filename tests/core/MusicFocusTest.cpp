// The game's music across a focus loss: it waits paused while no frame runs to repeat it and
// goes on with the focus.
#include "HeadlessEngineFixture.h"
#include "Startup.h"
#include "engine/Core.h"
#include "host/Winmm.h"
#include "platform/Task.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"

namespace {

using namespace Vorngen;

class MusicFocus : public coretest::HeadlessEngineTest {
 protected:
  // Scheduler passes 17 ms apart with the sound they play mixed and the cue timers run.
  void Pass(int passes) {
    for (int i = 0; i < passes; ++i) {
      audio.Step(17 * host::CHostAudio::kDefaultRate / 1000);
      clock.Advance(17);
      host::SyncTimers();
      RunTaskPass();
    }
  }
  testsupport::FakeClock clock;
  testsupport::SteppedAudio audio;
};

TEST_F(MusicFocus, TheMusicWaitsForTheFocus) {
  ASSERT_TRUE(authoring::WriteEngineConfig(exe, root, {}));
  ASSERT_TRUE(CreateEngine(exe));
  CSoundManagerEx* sounds = CCore::GetInstance()->GetSoundManager();
  ASSERT_NE(sounds, nullptr);
  Pass(180);  // the start's music faded out (2 s) for the main menu's
  // The main menu's music, on the stream the music manager plays it on.
  auto playing = [&]() -> CSound* {
    for (const char* stream : {"AmbientMusicStream1", "AmbientMusicStream2"})
      if (CSound* sound = sounds->GetNameSnd(stream); sound && sound->IsLibraryPlaying())
        return sound;
    return nullptr;
  };
  CSound* music = playing();
  ASSERT_NE(music, nullptr);
  ASSERT_TRUE(music->IsLibraryPlaying());
  SoundStream* stream = music->GetStream();

  display->PostEvent(host::WindowEventKind::Deactivate);
  Pass(12 * 60);  // longer than the music (8 s)
  EXPECT_TRUE(music->IsPaused());
  EXPECT_FALSE(music->IsLibraryPlaying());

  display->PostEvent(host::WindowEventKind::Activate);
  Pass(2);
  EXPECT_FALSE(music->IsPaused());
  EXPECT_TRUE(music->IsLibraryPlaying());
  EXPECT_EQ(music->GetStream(), stream);  // the same stream, going on where it was
  Pass(60 * 9);                           // and repeating at its end, as before
  EXPECT_EQ(playing(), music);
  DestroyEngine();
}

}  // namespace
