// Sound system start-up: the open flags from the "Mixing" option, the wave-out volume muted
// while the device opens and restored whatever happens, and the mixer volume words.
#include "host/Audio.h"
#include "platform/DebugLog.h"
#include "sound/SoundEngineFixture.h"
#include "support/LogCapture.h"

namespace {

using soundtest::SoundEngineTest;
using namespace Vorngen;

TEST_F(SoundEngineTest, MixingOptionSSelectsSoftwareMixing) {
  const struct {
    const char* mixing;  // null: no option
    uint32_t flags;
  } cases[] = {{nullptr, 0x4000C1}, {"s", 0x6000C1}, {"S", 0x6000C1},
               {"ss", 0x4000C1},    {"h", 0x4000C1}, {"", 0x4000C1}};
  for (const auto& c : cases) {
    SoundLibrary().Close();
    if (c.mixing) core->SetOption("Mixing", c.mixing);
    const uint64_t slept = clock.SleptMilliseconds();
    ASSERT_TRUE(OpenSoundSystem(&window)) << (c.mixing ? c.mixing : "none");
    EXPECT_EQ(SoundLibrary().GetOpenFlags(), c.flags) << (c.mixing ? c.mixing : "none");
    EXPECT_EQ(clock.SleptMilliseconds() - slept, 50u);
  }
}

// The device probe of the library's start and its open share one opening of the device.
TEST_F(SoundEngineTest, TheStartUpOpensTheDeviceOnce) {
  EXPECT_EQ(audio.Device().GetStartCount(), 1);
  CloseSoundSystem();
  TerminateSoundSystem();
  ASSERT_TRUE(OpenSoundSystem(&window));
  EXPECT_EQ(audio.Device().GetStartCount(), 2);
}

TEST_F(SoundEngineTest, AFailedOpenLogsAndPutsTheWaveOutVolumeBack) {
  ASSERT_TRUE(SetWaveOutVolume(0.5f));
  testsupport::LogCapture log;
  EXPECT_FALSE(OpenSoundSystem(&window));  // already open
  EXPECT_TRUE(log.Contains("Erreur donné par CSoundManager::Open :"));
  EXPECT_EQ(host::Audio().Mixer().MasterVolume(), 0x7F7F7F7Fu);
  SetWaveOutVolume(1.0f);
}

TEST_F(SoundEngineTest, MixerVolumesAreEightBitsInBothBytes) {
  const struct {
    float volume;
    uint32_t word;
    float back;
  } cases[] = {
      {1.0f, 65535, 1.0f}, {0.5f, 32639, 127.0f / 255.0f}, {0.0f, 0, 0.0f}, {2.0f, 65535, 1.0f}};
  for (const auto& c : cases) {
    ASSERT_TRUE(SetWaveOutVolume(c.volume));
    EXPECT_EQ(host::Audio().Mixer().MasterVolume(), c.word | c.word << 16) << c.volume;
    float back = -1;
    ASSERT_TRUE(GetWaveOutVolume(back));
    EXPECT_FLOAT_EQ(back, c.back);
  }
  float v = 0;
  EXPECT_FALSE(SetLineVolume(1.0f));
  EXPECT_FALSE(GetCdVolume(v));
  MixerVolumes saved;
  EXPECT_FALSE(SaveMixerVolumes(saved));  // no CD line
  EXPECT_FLOAT_EQ(saved.waveOut, 1.0f);
}

}  // namespace
