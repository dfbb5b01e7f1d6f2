// Sound object: readers by extension and the Ogg fallback, pitch, effective volumes, play
// positions, repetitions and the silence runs of voices.
#include <cmath>

#include "platform/DebugLog.h"
#include "sound/SoundEngineFixture.h"
#include "support/LogCapture.h"

namespace {

using soundtest::SoundEngineTest;
using soundtest::ToneWav;
using namespace Vorngen;

TEST_F(SoundEngineTest, ReaderTypeComesFromTheExtensionOfTheFilePart) {
  const struct {
    const char* name;
    int type;
  } cases[] = {{"voix\\voice.WAV", kReaderWav},
               {"a.b\\door.apc", kReaderApc},
               {"music.Ogg", kReaderOgg},
               {"voice.mp3", kReaderNone},
               {"wav.d\\noext", kReaderNone}};
  for (const auto& c : cases) {
    // Made anew for each case, so the message of one name cannot count for the next.
    testsupport::LogCapture log;
    EXPECT_EQ(IsADPCM(c.name), c.type) << c.name;
    EXPECT_EQ(log.Contains("Erreur ( CSound \\ IsADPCM ) : extension de son invalide"),
              c.type == kReaderNone)
        << c.name;
  }
}

TEST_F(SoundEngineTest, MissingWavPlaysItsOggFallbackAndKeepsTheName) {
  files.Add("ogg\\theme.ogg",
            authoring::BuildOgg(soundtest::Sine(4410, 1, 22050, 440, 0.5), 1, 22050));
  // Created without loading, so the missing file is first noticed when the sound is played.
  ASSERT_TRUE(sounds->CreateSound("theme", "music\\theme.wav", kSoundSfx, false, false));
  ASSERT_TRUE(sounds->PlaySound("theme", 1, 0));
  CSound* sound = sounds->GetNameSnd("theme");
  EXPECT_EQ(sound->GetFileName(), "ogg\\theme.ogg");
  EXPECT_EQ(sound->GetReaderType(), kReaderOgg);
  // 4410 mono frames of two bytes each.
  EXPECT_EQ(sound->GetSoundData().desc.dwBufferBytes, 4410u * 2);
  ASSERT_TRUE(sounds->PlaySound("theme", 1, 0));  // the new name serves again
  EXPECT_EQ(sound->GetFileName(), "ogg\\theme.ogg");

  // The folders are dropped in the fallback: whatever the original path, the base name is looked
  // up under ogg with the ogg extension.
  ASSERT_TRUE(sounds->CreateSound("gone", "wav\\voix\\a12.wav", kSoundVoice, false, false));
  EXPECT_FALSE(sounds->PlaySound("gone", 1, 0));  // ogg\a12.ogg is missing too
  // The name stays switched to the fallback even though that file could not be opened either.
  EXPECT_EQ(sounds->GetNameSnd("gone")->GetFileName(), "ogg\\a12.ogg");
}

TEST_F(SoundEngineTest, PitchStepsScaleTheLoadedRateBySemitones) {
  files.Add("snd\\tone.wav", ToneWav(2205));
  ASSERT_TRUE(sounds->CreateSound("tone", "snd\\tone.wav", kSoundSfx, false, false));
  // The pitch scales the rate of the loaded samples, so there is nothing to scale before a load.
  EXPECT_FALSE(sounds->SetSoundPitch("tone", 2));  // not loaded: no rate yet
  ASSERT_TRUE(sounds->CreateSound("loaded", "snd\\tone.wav", kSoundSfx, false, true));
  CSound* sound = sounds->GetNameSnd("loaded");
  // Each step is a factor of 2^(1/12), and the result is cut to a whole number: 22050 * 2^(-5/12)
  // is about 16518.8 and gives 16518. The factor applies to the loaded rate and not to the last
  // pitch, which is why 0 after -5 returns to exactly 22050.
  const struct {
    int steps;
    int hz;
  } cases[] = {{5, 29433}, {-5, 16518}, {0, 22050}, {1, 23361}};
  for (const auto& c : cases) {
    EXPECT_TRUE(sounds->SetSoundPitch("loaded", c.steps));
    EXPECT_EQ(sound->GetFrequency(), c.hz) << c.steps;
  }
  // Five steps either way are the limit. The refused value leaves the pitch of the last accepted
  // row, 1.
  EXPECT_FALSE(sounds->SetSoundPitch("loaded", 6));
  EXPECT_EQ(sounds->GetSoundPitch("loaded"), 1);
  ASSERT_TRUE(sounds->CreateStream("stream", "snd\\tone.wav", kSoundSfx, false));
  EXPECT_FALSE(sounds->SetSoundPitch("stream", 1));
}

TEST_F(SoundEngineTest, EffectiveVolumeIsScaledByTheCategoryAndStopsAt99) {
  files.Add("snd\\tone.wav", ToneWav(22050));
  ASSERT_TRUE(sounds->CreateSound("tone", "snd\\tone.wav", kSoundAmbient, false, true));
  ASSERT_TRUE(sounds->PlaySound("tone", 1, 0));
  CSoundManager& library = SoundLibrary();
  // A full volume of 100 is sent to the library as 99, the highest effective value.
  EXPECT_EQ(BufferVolume("tone"), library.VolumeToDirectSound(99));  // 100 at 1.0
  // Halves the effective volume to 100 * 0.5 = 50, without any call on the sound itself.
  sounds->SetAmbientVolume(50);
  EXPECT_FLOAT_EQ(sounds->GetAmbientVolume(), 50.0f);
  EXPECT_EQ(BufferVolume("tone"), library.VolumeToDirectSound(50));  // re-sent at once
  EXPECT_TRUE(sounds->SetSoundVolume("tone", 49));
  EXPECT_EQ(BufferVolume("tone"), library.VolumeToDirectSound(24));  // 24.5 truncated
  EXPECT_FALSE(sounds->SetSoundVolume("tone", 101));
  EXPECT_FALSE(sounds->SetSoundVolume("tone", -1));
  // The getter returns the sound's own volume, neither scaled by the category nor changed by the
  // refused values.
  EXPECT_EQ(sounds->GetSoundVolume("tone"), 49);

  // Another manager's sounds see the category volume at their next volume change.
  CSoundManagerEx other;
  ASSERT_TRUE(other.CreateSound("tone", "snd\\tone.wav", kSoundAmbient, false, true));
  ASSERT_TRUE(other.PlaySound("tone", 1, 0));
  CSound* theirs = other.GetNameSnd("tone");
  LONG volume = 0;
  library.GetInstance(theirs->GetInstanceIndex())->buffer->GetVolume(&volume);
  // This manager was not given an ambient volume, and its sound still starts at half: the category
  // volumes are shared between managers.
  EXPECT_EQ(volume, library.VolumeToDirectSound(50));
}

TEST_F(SoundEngineTest, VolumeThatIsNotANumberIsRefused) {
  CSound sound;
  ASSERT_TRUE(sound.Create("snd\\x.wav", kSoundSfx, true, false, &SoundLibrary()));
  EXPECT_TRUE(sound.SetVolume(40.0f));
  // Comparisons with a NaN are all false, so a plain check for below 0 or above 100 would let it
  // through. It has to be refused on its own account.
  EXPECT_FALSE(sound.SetVolume(std::nanf("")));
  EXPECT_FALSE(sound.SetVolume(100.5f));
  EXPECT_FLOAT_EQ(sound.GetVolume(), 40.0f);
  testsupport::LogCapture log;
  sounds->SetSfxVolume(std::nanf(""));
  EXPECT_TRUE(log.Contains("Erreur( CSoundManagerEx \\ SetSfxVolume ) : Argument invalide !\n"));
  // The refused value must not replace the category volume, as it would spoil each effective
  // volume computed from it.
  EXPECT_FLOAT_EQ(sounds->GetSfxVolume(), 100.0f);
}

TEST_F(SoundEngineTest, PlayPositionIsBytesOfTheLoadedFormat) {
  files.Add("snd\\stereo.wav", ToneWav(44100, 22050, 2));
  ASSERT_TRUE(sounds->CreateSound("s", "snd\\stereo.wav", kSoundSfx, false, true));
  ASSERT_TRUE(sounds->PlaySound("s", 1, 0));
  // The position is given in milliseconds: 500 ms at 22050 Hz are 11025 frames, and a stereo frame
  // of 16-bit samples takes 4 bytes, which makes 44100.
  ASSERT_TRUE(sounds->SetPlayPositionSnd("s", 500));
  uint32_t position = 0;
  ASSERT_TRUE(
      SoundLibrary().GetPositionIndex(sounds->GetNameSnd("s")->GetInstanceIndex(), &position));
  EXPECT_EQ(position, 44100u);
}

TEST_F(SoundEngineTest, PlayCountsLeaveTheirRepetitions) {
  files.Add("snd\\tone.wav", ToneWav(2205));
  ASSERT_TRUE(sounds->CreateSound("tone", "snd\\tone.wav", kSoundSfx, false, true));
  CSound* sound = sounds->GetNameSnd("tone");
  // The first play is taken off the count, so 3 leaves 2. A count of 0 still plays once, and -1
  // stays as it is because it stands for endless.
  const struct {
    int count;
    int left;
  } cases[] = {{0, 0}, {1, 0}, {3, 2}, {-1, -1}};
  for (const auto& c : cases) {
    // The sound is still playing from the row before, so this also shows that a new play replaces
    // the repetitions left over from the old one.
    ASSERT_TRUE(sounds->PlaySound("tone", c.count, 0));
    EXPECT_EQ(sound->GetRepetitions(), c.left) << c.count;
    EXPECT_TRUE(sound->IsPlaying());
  }
  EXPECT_TRUE(sounds->StopSound("tone"));
  EXPECT_FALSE(sound->IsPlaying());
}

// Loud, quiet and loud again: a voice whose pause between two words is `gap` frames.
std::string VoiceWithGap(uint32_t gap) {
  authoring::WavFixture wav;
  wav.pcm = authoring::SineS16(22050, 1, 1000, 440, 0.5) + std::string(gap * 2, '\0') +
            authoring::SineS16(22050, 1, 1000, 440, 0.5);
  // A sine passes zero: keep every word's sample loud.
  for (size_t i = 0; i + 1 < wav.pcm.size(); i += 2) {
    // Leaves the pause at zero. With a gap of 700 it covers bytes 2000 to 3399.
    if (i >= 2000 && i < 2000 + gap * 2) continue;
    wav.pcm[i] = 0x00;
    // The low byte comes first, so each sample becomes 0x4000, half of full scale.
    wav.pcm[i + 1] = 0x40;
  }
  return authoring::BuildWav(wav);
}

// A pause of fewer frames than the minimum run (800) joins the voice; one of 800 or more is a
// silent run of its own.
TEST_F(SoundEngineTest, ShortPausesJoinTheVoiceAndLongOnesMakeSilentRuns) {
  const struct {
    const char* name;
    uint32_t gap;
    bool split;
  } cases[] = {
      {"g700", 700, false}, {"g799", 799, false}, {"g800", 800, true}, {"g900", 900, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gap);
    const std::string file = std::string("voix\\") + c.name + ".wav";
    files.Add(file, VoiceWithGap(c.gap));
    // Loaded at creation, and the runs can be read from then on without playing the voice.
    ASSERT_TRUE(sounds->CreateSound(c.name, file.c_str(), kSoundVoice, false, true));
    const auto& runs = sounds->GetNameSnd(c.name)->GetSilenceRuns();
    if (!c.split) {
      ASSERT_EQ(runs.size(), 1u);
      EXPECT_TRUE(runs[0].voiced);
      // One run covers both words and the pause between them: 1000 + 700 + 1000 = 2700 frames for
      // the first case.
      EXPECT_EQ(runs[0].frames, int32_t(2000 + c.gap));
      continue;
    }
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].frames, 1000);
    EXPECT_TRUE(runs[0].voiced);
    EXPECT_EQ(runs[1].frames, int32_t(c.gap));
    EXPECT_FALSE(runs[1].voiced);
    EXPECT_EQ(runs[2].frames, 1000);
    EXPECT_TRUE(runs[2].voiced);
  }

  // Played, the voice passes into its silent run as its position moves past the first word.
  ASSERT_TRUE(sounds->PlaySound("g900", 1, 0));
  CSound* voice = sounds->GetNameSnd("g900");
  // The position is still at the start, inside the first word.
  EXPECT_FALSE(voice->IsVoiceSilent());
  // The position has to land between frame 1000, where the first word ends, and frame 1900, where
  // the second begins.
  MixAndUpdate(60);  // 1323 frames at 22050 Hz
  EXPECT_TRUE(voice->IsVoiceSilent());
}

}  // namespace
