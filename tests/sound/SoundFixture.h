// Sound library tests: a manager on the stepped device and the fake clock, and PCM sources in
// memory behind the reader callbacks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "host/MemoryDisplay.h"
#include "sound/library/SoundManager.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"

namespace soundtest {

// PCM in memory, read through the library's reader callbacks.
struct MemorySource {
  std::string pcm;
  uint32_t rate = 22050;
  uint32_t bits = 16;
  uint32_t channels = 1;
  size_t position = 0;
  int infoCalls = 0;
  int closeCalls = 0;
  int seekCalls = 0;
  bool failInfo = false;
  int failReadsAfter = -1;  // reads that succeed before every later one fails; -1: none fail
  int reads = 0;

  static MemorySource Bytes(uint32_t count, uint32_t rate = 22050, uint32_t bits = 16,
                            uint32_t channels = 1) {
    MemorySource s;
    s.pcm.resize(count);
    for (uint32_t i = 0; i < count; ++i) s.pcm[i] = char(i * 7 + 1);
    s.rate = rate;
    s.bits = bits;
    s.channels = channels;
    return s;
  }

  static int Info(const char*, uint32_t* bytes, uint32_t* rate, uint32_t* bits, uint32_t* channels,
                  void* user) {
    auto* s = static_cast<MemorySource*>(user);
    ++s->infoCalls;
    if (s->failInfo) return 0;
    s->position = 0;
    *bytes = uint32_t(s->pcm.size());
    *rate = s->rate;
    *bits = s->bits;
    *channels = s->channels;
    return 1;
  }
  static int Read(void* destination, uint32_t bytes, void* user) {
    auto* s = static_cast<MemorySource*>(user);
    if (s->failReadsAfter >= 0 && s->reads >= s->failReadsAfter) return 0;
    ++s->reads;
    if (s->position + bytes > s->pcm.size()) return 0;
    std::memcpy(destination, s->pcm.data() + s->position, bytes);
    s->position += bytes;
    return 1;
  }
  static int32_t Seek(int32_t offset, int origin, void* user) {
    auto* s = static_cast<MemorySource*>(user);
    ++s->seekCalls;
    int64_t base = origin == kSeekStart     ? 0
                   : origin == kSeekCurrent ? int64_t(s->position)
                                            : int64_t(s->pcm.size());
    if (origin != kSeekStart && origin != kSeekCurrent && origin != kSeekEnd) return -1;
    s->position = size_t(std::clamp<int64_t>(base + offset, 0, int64_t(s->pcm.size())));
    return int32_t(s->position);
  }
  static int Close(void* user) {
    ++static_cast<MemorySource*>(user)->closeCalls;
    return 1;
  }
};

class SoundLibraryTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kEngineFlags = 0x4000C1;  // 3D, timer cues, no muting at max

  void TearDown() override {
    for (SoundData& s : m_sounds)
      if (s.tag) manager.UnloadSound(&s);
    if (manager.IsOpen()) manager.Close();
  }

  // Initialised and opened on the stepped device.
  void Open(uint32_t flags) {
    ASSERT_TRUE(manager.Initialize(kSoundLibraryVersion, false)) << manager.GetErrorText();
    ASSERT_TRUE(manager.Open(&window, manager.GetDevice(0), flags)) << manager.GetErrorText();
  }

  SoundData* Load(MemorySource& source, uint32_t loadFlags = 0) {
    m_sounds.emplace_back();
    SoundData* sound = &m_sounds.back();
    EXPECT_TRUE(manager.LoadSound("memory", sound, &MemorySource::Info, &MemorySource::Read,
                                  &MemorySource::Close, &source, loadFlags))
        << manager.GetErrorText();
    return sound;
  }

  SoundStream* Stream(MemorySource& source, uint32_t flags) {
    SoundStream* stream = nullptr;
    EXPECT_TRUE(manager.OpenStream("memory", flags, &stream, &MemorySource::Info,
                                   &MemorySource::Read, &MemorySource::Seek, &MemorySource::Close,
                                   &source))
        << manager.GetErrorText();
    return stream;
  }

  // Mixes ms of sound and moves the clock with it.
  void Play(int ms) {
    audio.Step(ms * host::CHostAudio::kDefaultRate / 1000);
    clock.Advance(uint32_t(ms));
  }

  // Plays in steps of the cue period, polling the cues after each (open flag 0x40 alone).
  void PlayPolled(int ms, int stepMs = 6) {
    for (int t = 0; t < ms; t += stepMs) {
      Play(stepMs);
      manager.PollAllCues();
    }
  }

  testsupport::FakeClock clock;
  testsupport::SteppedAudio audio;
  host::CMemoryDisplay window;
  CSoundManager manager;
  std::deque<SoundData> m_sounds;
};

}  // namespace soundtest
