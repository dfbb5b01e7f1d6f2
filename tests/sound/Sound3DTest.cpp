// Sound library 3D: software 3D volume and pan, our 3D buffers, the listener commit, coordinate
// conversion and the reverb that no driver offers here.
#include <gtest/gtest.h>

#include <limits>
#include <utility>

#include "sound/SoundFixture.h"

namespace {

using soundtest::MemorySource;
using soundtest::SoundLibraryTest;

// Mono 16-bit samples of one value.
MemorySource Constant(int16_t value, uint32_t frames) {
  MemorySource s;
  s.rate = 48000;
  for (uint32_t i = 0; i < frames; ++i) {
    // Low byte first, as 16-bit PCM is stored: 1000 is 0x03E8 and goes in as E8, 03.
    s.pcm += char(value & 0xFF);
    s.pcm += char((value >> 8) & 0xFF);
  }
  return s;
}

// Software 3D plays on an ordinary 2D buffer with no 3D interface, so the computed level and pan
// can be read back from that buffer.
TEST_F(SoundLibraryTest, SoftwareThreeDComputesVolumeAndPanFromTheListener) {
  struct Case {
    const char* what;
    float front[3];
    float position[3];
    int level;  // 0..100
    int pan;    // -100..100
  } cases[] = {
      {"10 ahead", {0, 0, 1}, {0, 0, 10}, 10, 0},
      {"10 behind", {0, 0, 1}, {0, 0, -10}, 9, 0},
      {"inside the minimum", {0, 0, 1}, {0, 0, 0.5f}, 100, 0},
      {"right", {0, 0, 1}, {1, 0, 0}, 100, 100},
      {"left", {0, 0, 1}, {-1, 0, 0}, 100, -100},
      {"beyond the maximum", {0, 0, 1}, {0, 0, 500}, 1, 0},
      {"facing up pans along the first axis", {0, 1, 0}, {0, 0, 1}, 100, -100},
  };
  Open(kSoundOpen3D | kSoundOpenSoftware3D | kSoundOpenNoCueThreads);
  MemorySource source = Constant(1000, 4800);
  SoundData* sound = Load(source);
  Sound3DParams params;
  ASSERT_TRUE(manager.Init3DParams(&params));
  // Distances stop growing here: 500 counts as 100, and with a minimum distance of 1 that leaves
  // 1/100, the level of 1 in the table.
  manager.Set3DMaxDistance(&params, 100);
  for (const Case& c : cases) {
    // The top vector stays (0, 1, 0), so in the facing up case it is parallel to the front and
    // their cross product gives no right-hand direction.
    ASSERT_TRUE(manager.SetListenerOrientation(c.front[0], c.front[1], c.front[2], 0, 1, 0));
    ASSERT_TRUE(manager.Set3DPosition(&params, c.position));
    ASSERT_TRUE(manager.PlaySound3D(sound, &params, 0)) << manager.GetErrorText();
    SoundInstance* instance = manager.GetInstance(manager.GetLastInstance());
    EXPECT_TRUE(instance->flags & kInstanceSoftware3D);
    EXPECT_EQ(instance->buffer3D, nullptr);
    LONG volume = 0, pan = 0;
    instance->buffer->GetVolume(&volume);
    instance->buffer->GetPan(&pan);
    // The expected values go through the manager's own conversions, so the table is checked in
    // percent and not in hundredths of a decibel.
    EXPECT_EQ(volume, CSoundManager::PercentToAttenuation(c.level, 0, 100)) << c.what;
    EXPECT_EQ(pan, manager.PanToDirectSound(c.pan)) << c.what;
    manager.StopSound(sound);
  }
  // The listener moves: CommitListener recomputes what plays.
  manager.Set3DPosition(&params, 0, 0, 10);
  ASSERT_TRUE(manager.PlaySound3D(sound, &params, kPlayLoop));
  SoundInstance* instance = manager.GetInstance(manager.GetLastInstance());
  manager.SetListenerOrientation(0, 0, 1, 0, 1, 0);
  manager.SetListenerPosition(0, 0, 5);
  ASSERT_TRUE(manager.CommitListener());
  LONG volume = 0;
  instance->buffer->GetVolume(&volume);
  // The source at 10 is now 5 units from the listener, so the level is 1/5, or 20, without the
  // sound being started again.
  EXPECT_EQ(volume, CSoundManager::PercentToAttenuation(20, 0, 100));
}

// A source or listener position that is not a number gives no level or pan: the instance keeps
// what it had, and an infinite distance clamps.
TEST_F(SoundLibraryTest, SoftwareThreeDKeepsVolumeAndPanForPositionsThatAreNotNumbers) {
  Open(kSoundOpen3D | kSoundOpenSoftware3D | kSoundOpenNoCueThreads);
  MemorySource source = Constant(1000, 4800);
  SoundData* sound = Load(source);
  Sound3DParams params;
  ASSERT_TRUE(manager.Init3DParams(&params));
  manager.Set3DMaxDistance(&params, 100);
  manager.Set3DPosition(&params, 0, 0, 10);
  int index = -1;
  ASSERT_TRUE(manager.Play3D(sound, &params, kPlayLoop, &index));
  SoundInstance* instance = manager.GetInstance(index);
  // Reads what the buffer really holds, so that a refused update can be told from one that was
  // written in part.
  auto levels = [&] {
    LONG volume = 0, pan = 0;
    instance->buffer->GetVolume(&volume);
    instance->buffer->GetPan(&pan);
    return std::make_pair(volume, pan);
  };
  const auto playing = levels();
  EXPECT_EQ(playing.first, CSoundManager::PercentToAttenuation(10, 0, 100));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const float bad : {nan, inf}) {
    SCOPED_TRACE(bad);
    // An infinite coordinate is refused just as NaN is, and the buffer keeps both its values.
    manager.Set3DPosition(&params, bad, 0, 10);
    EXPECT_FALSE(manager.Apply3DIndex(index, &params));
    EXPECT_EQ(levels(), playing);
  }
  // The source goes back to a valid position, so that what follows depends on the listener alone.
  manager.Set3DPosition(&params, 0, 0, 10);
  manager.SetListenerPosition(0, nan, 0);
  manager.CommitListener();
  EXPECT_EQ(levels(), playing);
  // An infinite minimum distance holds every source inside it: full level.
  manager.SetListenerPosition(0, 0, 0);
  manager.Set3DMinDistance(&params, inf);
  // The level rises from 10 to 100, which also shows that the instance still takes updates after
  // the refused ones.
  ASSERT_TRUE(manager.Apply3DIndex(index, &params));
  EXPECT_EQ(levels().first, CSoundManager::PercentToAttenuation(100, 0, 100));
}

TEST_F(SoundLibraryTest, OurThreeDBuffersPlayTenUnitsAwayTwentyDecibelsDown) {
  Open(kEngineFlags);
  MemorySource source = Constant(10000, 4800);
  SoundData* sound = Load(source);
  Sound3DParams params;
  ASSERT_TRUE(manager.Init3DParams(&params));
  ASSERT_TRUE(manager.Set3DPosition(&params, 0, 0, 10));
  int index = -1;
  ASSERT_TRUE(manager.Play3D(sound, &params, kPlayLoop, &index)) << manager.GetErrorText();
  SoundInstance* instance = manager.GetInstance(index);
  ASSERT_NE(instance->buffer3D, nullptr);
  // The samples are interleaved, left at 0 and right at 1. The result is bound by reference, so
  // read it before the next Step.
  const std::vector<int16_t>& out = audio.Step(16);
  // With a minimum distance of 1, ten units leave a tenth of the amplitude: 10000 becomes 1000,
  // equal on both sides for a source straight ahead.
  EXPECT_NEAR(out[0], 1000, 1);
  EXPECT_NEAR(out[1], 1000, 1);
  // To the listener's right, twice as far: -26 dB, all on the right.
  manager.Set3DPosition(&params, 20, 0, 0);
  // Set3DPosition fills in the parameter block; the playing instance moves when the block is
  // applied to it.
  ASSERT_TRUE(manager.Apply3DIndex(index, &params));
  const std::vector<int16_t>& right = audio.Step(16);
  // Twenty units leave a twentieth: 10000 / 20 = 500.
  EXPECT_NEAR(right[0], 0, 1);
  EXPECT_NEAR(right[1], 500, 1);
  // The listener follows only once committed.
  manager.SetListenerPosition(20, 0, -10);
  EXPECT_NEAR(audio.Step(16)[1], 500, 1);
  ASSERT_TRUE(manager.CommitListener());
  // Seen from (20, 0, -10), the source at (20, 0, 0) is ten units straight ahead again, so the
  // first result returns.
  const std::vector<int16_t>& near = audio.Step(16);
  EXPECT_NEAR(near[0], 1000, 1);
  EXPECT_NEAR(near[1], 1000, 1);
  D3DVECTOR position;
  // Asks the DirectSound listener itself, not the manager's copy, which would hold the position
  // even before the commit.
  manager.GetListenerInterface()->GetPosition(&position);
  EXPECT_EQ(position.x, 20.0f);
}

TEST_F(SoundLibraryTest, TheSecondCoordinateChangesSignWithCoordinateKindTwo) {
  Open(kEngineFlags);
  Sound3DParams params;
  manager.Init3DParams(&params);
  ASSERT_TRUE(manager.SetCoordinateSystem(kCoordinatesFlipY, nullptr));
  ASSERT_TRUE(manager.Set3DPosition(&params, 1, 2, 3));
  // The sign changes as the position is stored, so the block already holds the converted value.
  // The third coordinate is left as given.
  EXPECT_EQ(params.params.vPosition.y, -2.0f);
  EXPECT_EQ(params.params.vPosition.z, 3.0f);
  manager.SetListenerPosition(0, 5, 0);
  // The listener is converted in the same way, and this shows before any commit.
  EXPECT_EQ(manager.GetListener().params.vPosition.y, -5.0f);
  ASSERT_TRUE(manager.SetCoordinateSystem(3, nullptr));
  // SetCoordinateSystem is not handed this block, so the position has to be set again to be stored
  // under the new kind.
  manager.Set3DPosition(&params, 1, 2, 3);
  EXPECT_EQ(params.params.vPosition.y, 2.0f);
  Sound3DParams oriented;
  manager.Init3DParamsOriented(&oriented);
  EXPECT_EQ(oriented.params.dwInsideConeAngle, 0u);
  EXPECT_EQ(oriented.params.vConeOrientation.x, 1.0f);
  // No maximum was set on this block, so this is its starting value, the same as DirectSound's
  // default.
  EXPECT_EQ(params.params.flMaxDistance, 1000000000.0f);
  ASSERT_TRUE(manager.Set3DConeOutsideVolume(&params, 50));
  // Half the amplitude in hundredths of a decibel: 2000 x log10(0.5) is -602.06, cut to -602.
  EXPECT_EQ(params.params.lConeOutsideVolume, -602);
}

TEST_F(SoundLibraryTest, ReverbIsUntestedUntilTheFirstThreeDBufferThenUnsupported) {
  Open(kEngineFlags);
  EXPECT_EQ(manager.GetReverbSupport(), -1);
  MemorySource source = Constant(0, 480);
  SoundData* sound = Load(source);
  Sound3DParams params;
  manager.Init3DParams(&params);
  int index = -1;
  // Making the first 3D buffer is what settles the question: support goes from -1, untested, to 0,
  // none.
  ASSERT_TRUE(manager.Play3D(sound, &params, 0, &index));
  EXPECT_EQ(manager.GetReverbSupport(), 0);
  EXPECT_NE(manager.GetInstance(index)->propertySet, nullptr);
  // Missing reverb is not an error: the call returns 0 and leaves the error code at 0.
  EXPECT_EQ(manager.SetReverbMixIndex(index, 5), 0);
  EXPECT_EQ(manager.GetLastErrorCode(), 0);
  SoundReverb reverb;
  // Setting and committing a reverb succeed even without support, so a caller need not ask first.
  EXPECT_TRUE(manager.SetReverb(&reverb));
  EXPECT_TRUE(manager.CommitListener());
}

TEST_F(SoundLibraryTest, ListenerAndThreeDOperationsNeedThreeDMode) {
  Open(kSoundOpen2D);
  Sound3DParams params;
  EXPECT_FALSE(manager.Init3DParams(&params));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_NOT_3D);
  EXPECT_FALSE(manager.SetListenerPosition(1, 2, 3));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_NOT_3D);
  EXPECT_FALSE(manager.CommitListener());
  // Init3DParams refused the block, so its tag is set by hand. Play3D then has to fail because of
  // the mode and not because of an unprepared block.
  params.tag = kSound3DParamsTag;
  MemorySource source = Constant(0, 480);
  int index = 0;
  EXPECT_FALSE(manager.Play3D(Load(source), &params, 0, &index));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_NOT_3D);
}

}  // namespace
