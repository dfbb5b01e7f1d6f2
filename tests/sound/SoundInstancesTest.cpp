// Sound library sounds and instances: loading, the pool, playing, the four forms of the instance
// operations and the conversions to DirectSound units.
#include <gtest/gtest.h>

#include "sound/SoundFixture.h"

namespace {

using soundtest::MemorySource;
using soundtest::SoundLibraryTest;

// What each setting reaches the DirectSound buffer as.
TEST_F(SoundLibraryTest, SettingsBecomeHundredthsOfADecibelAndClampedFrequencies) {
  // One looping instance serves every row, so a row must not depend on what the one before it
  // left. The master volume and the stereo order are therefore set before the setting under test.
  // Pan 50 leaves 50 of 100 for the weaker side, and 2000 * log10(0.5) is -602, with the sign
  // telling the side. Volume 10 gives 2000 * log10(0.1) = -2000, and volume 0, which has no
  // logarithm, takes the floor of -10000.
  struct Case {
    const char* what;
    int master;
    int reverse;
    char kind;  // 'p'an, 'v'olume, 'f'requency
    int value;
    long expected;
  } cases[] = {
      {"pan 100", 100, 0, 'p', 100, 10000},
      {"pan -100", 100, 0, 'p', -100, -10000},
      {"pan 50", 100, 0, 'p', 50, 602},
      {"pan 0", 100, 0, 'p', 0, 0},
      {"pan 50 reversed", 100, 1, 'p', 50, -602},
      {"pan -50", 100, 0, 'p', -50, -602},
      {"volume 0", 100, 0, 'v', 0, -10000},
      {"volume 100", 100, 0, 'v', 100, 0},
      {"volume 10", 100, 0, 'v', 10, -2000},
      {"master 50, volume 50", 50, 0, 'v', 50, -301},
      {"frequency 50", 100, 0, 'f', 50, 100},
      {"frequency 200000", 100, 0, 'f', 200000, 100000},
      {"frequency 0: the sound's", 100, 0, 'f', 0, 22050},
  };
  Open(kSoundOpen2D);
  MemorySource source = MemorySource::Bytes(4410);
  SoundData* sound = Load(source);
  int index = -1;
  // A looping instance does not end by itself. An ended one could be released by the index forms,
  // and the later rows would then fail for the wrong reason.
  ASSERT_TRUE(manager.Play2D(sound, kPlayLoop, &index));
  IDirectSoundBuffer* buffer = manager.GetInstance(index)->buffer;
  for (const Case& c : cases) {
    ASSERT_TRUE(manager.SetMasterVolume(c.master));
    manager.SetReverseStereo(c.reverse);
    LONG value = 0;
    DWORD frequency = 0;
    switch (c.kind) {
      case 'p':
        ASSERT_TRUE(manager.SetPanIndex(index, c.value)) << c.what;
        buffer->GetPan(&value);
        break;
      case 'v':
        ASSERT_TRUE(manager.SetVolumeIndex(index, c.value)) << c.what;
        buffer->GetVolume(&value);
        break;
      default:
        // Frequencies are held to the 100 to 100000 range, so 50 reads back as 100, and 0 selects
        // the rate the sound was loaded with. DirectSound reports a frequency as a DWORD, hence
        // the separate variable and the conversion before the common comparison.
        ASSERT_TRUE(manager.SetFrequencyIndex(index, c.value)) << c.what;
        buffer->GetFrequency(&frequency);
        value = LONG(frequency);
    }
    EXPECT_EQ(value, c.expected) << c.what;
  }
  EXPECT_FALSE(manager.SetMasterVolume(101));
  EXPECT_FALSE(manager.SetPanIndex(index, 101));
  // The detail is the position of the refused argument: the pan is the second one of SetPanIndex,
  // and 101 lies just past its limit.
  EXPECT_EQ(manager.GetLastErrorDetail(), 2);
}

// Two plays of a sound that is still playing need two instances, each with a buffer of its own.
// After that the test stops and plays again, and the instance count has to stay at 2 throughout.
TEST_F(SoundLibraryTest, ThePoolReusesStoppedInstancesInSlotOrder) {
  Open(kSoundOpen2D);
  MemorySource source = MemorySource::Bytes(4410);
  SoundData* sound = Load(source);
  ASSERT_TRUE(manager.PlaySound2D(sound, 0));
  const int first = manager.GetLastInstance();
  ASSERT_TRUE(manager.PlaySound2D(sound, 0));
  const int second = manager.GetLastInstance();
  EXPECT_NE(first, second);
  EXPECT_EQ(manager.GetInstanceCount(), 2);
  EXPECT_EQ(sound->slotsInUse, 2);
  manager.StopSound(sound);
  ASSERT_TRUE(manager.PlaySound2D(sound, 0));
  // Both instances are stopped here, so the lower slot is taken first and the next play gets the
  // other one.
  EXPECT_EQ(manager.GetLastInstance(), first);
  ASSERT_TRUE(manager.PlaySound2D(sound, 0));
  EXPECT_EQ(manager.GetLastInstance(), second);
  EXPECT_EQ(manager.GetInstanceCount(), 2);
  // A handle given out by Play2D is reserved until the index form releases it.
  manager.StopSound(sound);
  int handle = -1;
  ASSERT_TRUE(manager.Play2D(sound, 0, &handle));
  EXPECT_EQ(handle, first);
  // The sound form stops the instance but does not give up the handle. The next play therefore
  // skips the first slot although it is silent, and lands in the second.
  manager.StopSound(sound);
  ASSERT_TRUE(manager.PlaySound2D(sound, 0));
  EXPECT_EQ(manager.GetLastInstance(), second);
  // Stopping by index ends the reservation, and the first slot is again the lowest free one.
  ASSERT_TRUE(manager.StopIndex(handle));
  ASSERT_TRUE(manager.PlaySound2D(sound, 0));
  EXPECT_EQ(manager.GetLastInstance(), first);
  // Had any of the replays made a new buffer, this would be a third 4410 bytes or more.
  EXPECT_EQ(manager.GetBufferBytes(), 2u * 4410u);
}

TEST_F(SoundLibraryTest, AboveTheBudgetTheOldestStoppedBufferIsSacrificedElseANewOneIsMade) {
  // Opened first, since the budget is then lowered on the open manager to a figure that two
  // 4000-byte buffers fit in and three do not.
  Open(kSoundOpen2D);
  *manager.GetBufferBudget() = 10000;
  MemorySource a = MemorySource::Bytes(4000), b = MemorySource::Bytes(4000),
               c = MemorySource::Bytes(4000), d = MemorySource::Bytes(4000);
  SoundData* sa = Load(a);
  SoundData* sb = Load(b);
  SoundData* sc = Load(c);
  SoundData* sd = Load(d);
  ASSERT_TRUE(manager.PlaySound2D(sa, 0));
  // The clock has to move between the two starts, or both buffers would carry the same time and
  // neither would be the oldest. Both are stopped later at one clock reading.
  clock.Advance(10);
  ASSERT_TRUE(manager.PlaySound2D(sb, 0));
  clock.Advance(10);
  manager.StopSound(sa);
  manager.StopSound(sb);
  // 8000 + 4000 >= 10000: the oldest stopped buffer (a's) goes to c.
  ASSERT_TRUE(manager.PlaySound2D(sc, 0));
  EXPECT_EQ(manager.GetLastInstance(), 0);
  EXPECT_EQ(manager.GetInstanceCount(), 2);
  // The sacrificed sound loses its instance and its count falls to zero, while slot 0 now belongs
  // to the new sound and the total stays at two instances.
  EXPECT_EQ(sa->slotsInUse, 0);
  EXPECT_EQ(manager.GetInstance(0)->sound, sc);
  // Everything playing: the budget is not a hard limit.
  ASSERT_TRUE(manager.PlaySound2D(sb, 0));
  // The play before this one took back b's own stopped buffer in slot 1, so now both buffers are
  // playing and there is nothing to sacrifice. A third is made and the total goes to 12000, over
  // the budget of 10000.
  ASSERT_TRUE(manager.PlaySound2D(sd, 0));
  EXPECT_EQ(manager.GetInstanceCount(), 3);
  EXPECT_EQ(manager.GetBufferBytes(), 12000u);
}

TEST_F(SoundLibraryTest, SoftwareMixingDuplicatesABufferThatIsPlaying) {
  // Without the software mixing flag, the same two plays take two full buffers, as the pool test
  // above shows with its 2 * 4410 bytes.
  Open(kSoundOpen2D | kSoundOpenSoftwareMixing);
  MemorySource source = MemorySource::Bytes(4410);
  SoundData* sound = Load(source);
  ASSERT_TRUE(manager.PlaySound2D(sound, 0));
  ASSERT_TRUE(manager.PlaySound2D(sound, 0));
  EXPECT_EQ(manager.GetInstanceCount(), 2);
  EXPECT_EQ(manager.GetBufferBytes(), 4410u);  // the duplicate shares the first one's memory
}

// A buffer that cannot be filled leaves no record behind that would read as playing for ever.
TEST_F(SoundLibraryTest, AFailedPoolStepFreesItsRecord) {
  Open(kSoundOpen2D);
  MemorySource source = MemorySource::Bytes(4410);
  // A deferred load asks for the format and leaves the samples for later, so the failure set up
  // below strikes when the first buffer is to be filled, after the pool has already begun to
  // prepare an instance.
  SoundData* sound = Load(source, kLoadDeferred);
  EXPECT_EQ(sound->data, nullptr);
  source.failInfo = true;
  int index = -1;
  EXPECT_FALSE(manager.Play2D(sound, 0, &index));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_USER_INFO);
  // The slot table may have grown during the failed attempt. What counts is that each slot in it
  // reads as empty, so the loop accepts zero slots as well as freed ones.
  for (int i = 0; i < manager.GetInstanceCount(); ++i) EXPECT_EQ(manager.GetInstance(i), nullptr);
  EXPECT_EQ(sound->slotsInUse, 0);
  EXPECT_EQ(manager.GetBufferBytes(), 0u);
  // A failed play must not leave the number of a dead slot behind as the last instance.
  EXPECT_EQ(manager.GetLastInstance(), -1);
  source.failInfo = false;
  ASSERT_TRUE(manager.Play2D(sound, 0, &index));
  // The same sound plays once its source works again, and slot 0 is given out, which shows that
  // the failure did not use it up.
  EXPECT_EQ(index, 0);
}

TEST_F(SoundLibraryTest, ADeferredSoundIsReadAgainForEachNewBufferAndKeepsNoData) {
  Open(kSoundOpen2D);
  MemorySource source = MemorySource::Bytes(4410);
  SoundData* sound = Load(source, kLoadDeferred);
  // The load itself makes one info call. Each of the two plays below needs a new buffer, as the
  // first is still playing, and adds one info call and one read: 1 + 2 = 3 infos and 2 reads.
  EXPECT_EQ(source.infoCalls, 1);
  EXPECT_EQ(source.reads, 0);
  ASSERT_TRUE(manager.PlaySound2D(sound, 0));
  ASSERT_TRUE(manager.PlaySound2D(sound, 0));
  EXPECT_EQ(source.infoCalls, 3);
  EXPECT_EQ(source.reads, 2);
  EXPECT_EQ(sound->data, nullptr);
  void *p1, *p2;
  DWORD n1, n2;
  IDirectSoundBuffer* buffer = manager.GetInstance(1)->buffer;
  // Locking from offset 0 for the whole length cannot wrap, so the first pointer covers all 4410
  // bytes and the second part is empty. The second instance is the one inspected, because it
  // proves that the repeated read delivered the full samples again.
  ASSERT_EQ(buffer->Lock(0, 4410, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(std::string(static_cast<char*>(p1), n1), source.pcm);
  buffer->Unlock(p1, n1, p2, n2);
}

TEST_F(SoundLibraryTest, LoadingRefusesNullArgumentsAndFailedCallbacks) {
  Open(kSoundOpen2D);
  MemorySource source = MemorySource::Bytes(100);
  SoundData sound;
  struct Case {
    const char* name;
    SoundInfoProc info;
    SoundReadProc read;
    SoundCloseProc close;
    // Position of the null argument in the LoadSound call: name is 1, then info 3, read 4 and
    // close 5.
    int detail;
  } cases[] = {
      {nullptr, &MemorySource::Info, &MemorySource::Read, &MemorySource::Close, 1},
      {"x", nullptr, &MemorySource::Read, &MemorySource::Close, 3},
      {"x", &MemorySource::Info, nullptr, &MemorySource::Close, 4},
      {"x", &MemorySource::Info, &MemorySource::Read, nullptr, 5},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(manager.LoadSound(c.name, &sound, c.info, c.read, c.close, &source, 0));
    EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_ARGUMENT);
    EXPECT_EQ(manager.GetLastErrorDetail(), c.detail);
  }
  source.failInfo = true;
  EXPECT_FALSE(manager.LoadSound("x", &sound, &MemorySource::Info, &MemorySource::Read,
                                 &MemorySource::Close, &source, 0));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_USER_INFO);
  // A tag of zero marks the record as not loaded, so a failed load must leave it that way.
  EXPECT_EQ(sound.tag, 0u);
  source.failInfo = false;
  // The info call now succeeds and the very first read fails, which takes the load past the point
  // where the source counts as opened.
  source.failReadsAfter = 0;
  EXPECT_FALSE(manager.LoadSound("x", &sound, &MemorySource::Info, &MemorySource::Read,
                                 &MemorySource::Close, &source, 0));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_USER_READ);
  EXPECT_EQ(manager.GetLastErrorDetail(), 2);
  EXPECT_EQ(sound.tag, 0u);
  EXPECT_EQ(sound.format, nullptr);
  // This counts over the whole test so far. The refused arguments and the failed info call closed
  // nothing; the load that failed while reading closed its source once.
  EXPECT_EQ(source.closeCalls, 1);
  // A format the mixer cannot play is refused at once.
  MemorySource odd = MemorySource::Bytes(100, 22050, 16, 0);
  EXPECT_FALSE(manager.LoadSound("x", &sound, &MemorySource::Info, &MemorySource::Read,
                                 &MemorySource::Close, &odd, 0));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_ARGUMENT);
  // The format comes out of the info callback, the third argument, so refusing it gives the same
  // detail as a null callback in that place.
  EXPECT_EQ(manager.GetLastErrorDetail(), 3);
}

TEST_F(SoundLibraryTest, IndexFormsReleaseEndedInstancesUnlessTheyAreKept) {
  // The same steps run twice, first with the default behaviour and then with instances kept after
  // their end.
  for (uint32_t keep : {0u, uint32_t(kSoundOpenKeepInstances)}) {
    Open(kSoundOpen2D | keep);
    MemorySource source = MemorySource::Bytes(480);  // 10 ms
    SoundData* sound = Load(source);
    int index = -1;
    ASSERT_TRUE(manager.Play2D(sound, 0, &index));
    EXPECT_TRUE(manager.IsIndexPlaying(index));
    // Slots count from zero, so the instance count itself is the first index out of range. This is
    // an argument error, unlike the unavailable error of a valid index whose instance has ended.
    EXPECT_FALSE(manager.SetVolumeIndex(manager.GetInstanceCount(), 50));
    EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_ARGUMENT);
    EXPECT_EQ(manager.GetLastErrorDetail(), 1);
    // Mixes well past the end of the sound, so that the next index form meets an ended instance.
    Play(50);
    if (keep) {
      EXPECT_TRUE(manager.SetVolumeIndex(index, 50));
      EXPECT_EQ(manager.IsIndexPlaying(index), 0);
      // IsIndexPlaying answers 0 both for a silent instance and for a failure; the error code
      // being zero tells that this was a plain no.
      EXPECT_EQ(manager.GetLastErrorCode(), 0);
      EXPECT_TRUE(manager.GetInstance(index)->flags & kInstanceHandle);
    } else {
      EXPECT_FALSE(manager.SetVolumeIndex(index, 50));
      EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_UNAVAILABLE);
      EXPECT_EQ(manager.GetInstance(index)->flags & kPlayHandle, 0u);
    }
    // An open manager refuses a second Open, so the round is torn down by hand. The framework
    // calls TearDown once more after the test, on a manager that is already closed.
    TearDown();
    m_sounds.clear();
  }
}

TEST_F(SoundLibraryTest, SoundFormsActOnEveryInstanceInSlotOrderAndStopAtTheFirstFailure) {
  Open(kSoundOpen2D);
  MemorySource source = MemorySource::Bytes(44100);
  SoundData* sound = Load(source);
  int first = -1, second = -1;
  ASSERT_TRUE(manager.Play2D(sound, 0, &first));
  ASSERT_TRUE(manager.Play2D(sound, 0, &second));
  // Pausing one instance beforehand shows that the sound form below counts an already paused
  // instance as a success and goes on to the second.
  ASSERT_TRUE(manager.PauseIndex(first));
  EXPECT_TRUE(manager.PauseSound(sound));
  EXPECT_TRUE(manager.GetInstance(first)->flags & kInstancePaused);
  EXPECT_TRUE(manager.GetInstance(second)->flags & kInstancePaused);
  EXPECT_FALSE(manager.IsSoundPlaying(sound));
  ASSERT_TRUE(manager.ResumeIndex(first));
  // The first instance is running again, so resuming it fails. The walk ends there and the second
  // instance, next in slot order, stays paused.
  EXPECT_FALSE(manager.ResumeSound(sound));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_RESUME);
  EXPECT_TRUE(manager.GetInstance(second)->flags & kInstancePaused);
  // One running instance is enough for the sound to count as playing, although the other is
  // paused.
  EXPECT_TRUE(manager.IsSoundPlaying(sound));
  EXPECT_TRUE(manager.StopSound(sound));
  EXPECT_FALSE(manager.IsSoundPlaying(sound));
}

TEST_F(SoundLibraryTest, UnloadingDestroysTheSoundsInstancesOpenOrClosed) {
  Open(kSoundOpen2D);
  MemorySource source = MemorySource::Bytes(4410);
  SoundData* sound = Load(source);
  // Looping, so the instance is still playing when its sound is unloaded.
  ASSERT_TRUE(manager.PlaySound2D(sound, kPlayLoop));
  ASSERT_TRUE(manager.UnloadSound(sound));
  EXPECT_EQ(sound->tag, 0u);
  EXPECT_EQ(manager.GetInstance(0), nullptr);
  EXPECT_EQ(manager.GetBufferBytes(), 0u);
  // The record can still be read after unloading, but its cleared tag makes the library refuse it
  // as an argument.
  EXPECT_FALSE(manager.PlaySound2D(sound, 0));
  EXPECT_EQ(manager.GetLastErrorCode(), SM_ERR_ARGUMENT);
}

}  // namespace
