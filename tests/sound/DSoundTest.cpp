// Our DirectSound over the stepped host device: formats, locks, cursors, play/stop/loop, gains,
// resampling, duplicates, notifications, 3D and the unsupported parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/MemoryDisplay.h"
#include "sound/library/DSound.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"

namespace {

// Exercises the DirectSound library without audio hardware: a test creates buffers, fills them
// through Lock and pulls mixed frames with m_audio.Step. Constant sources at the device rate make
// results easy to read: an output sample is the value times the gain, and each mixed frame moves a
// mono 16-bit cursor by two bytes. Output is interleaved stereo, with the left sample of frame n
// at 2 * n. Cursors and lock ranges count bytes, while Step counts frames.
constexpr int kRate = 48000;

// nBlockAlign is the size of one frame and must be set before nAvgBytesPerSec is derived from it:
// 16-bit stereo at 48000 Hz gives 4 and 192000.
WAVEFORMATEX Format(int bits, int channels, uint32_t rate) {
  WAVEFORMATEX f;
  f.wFormatTag = host::WAVE_FORMAT_PCM;
  f.nChannels = uint16_t(channels);
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = uint16_t(bits);
  f.nBlockAlign = uint16_t(channels * bits / 8);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(DirectSoundCreate(nullptr, &m_ds, nullptr), DS_OK);
    ASSERT_EQ(m_ds->SetCooperativeLevel(&m_window, DSSCL_PRIORITY), DS_OK);
  }
  void TearDown() override {
    for (IDirectSoundBuffer* b : m_made) b->Release();
    if (m_listener) m_listener->Release();
    if (m_primary) m_primary->Release();
    m_ds->Release();
  }

  // The control flags are added because DirectSound refuses SetVolume, SetPan and SetFrequency on
  // a buffer created without them. The buffer goes into m_made and TearDown releases it, so tests
  // must not.
  IDirectSoundBuffer* Make(WAVEFORMATEX format, DWORD bytes, DWORD flags = 0) {
    DSBUFFERDESC desc;
    desc.dwFlags = flags | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(m_ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
    if (buffer) m_made.push_back(buffer);
    return buffer;
  }

  // A mono 16-bit buffer holding one value everywhere.
  IDirectSoundBuffer* Constant(int16_t value, DWORD frames, DWORD flags = 0) {
    IDirectSoundBuffer* b = Make(Format(16, 1, kRate), frames * 2, flags);
    Fill(b, value);
    return b;
  }

  // DSBLOCK_ENTIREBUFFER overrides the size of 0, and a whole-buffer lock from the start cannot
  // wrap, so the first part is all there is to fill.
  static void Fill(IDirectSoundBuffer* b, int16_t value) {
    void *p1, *p2;
    DWORD n1, n2;
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    for (DWORD i = 0; i < n1 / 2; ++i) static_cast<int16_t*>(p1)[i] = value;
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  }

  // Created on the first call and then kept. The listener is an interface of the primary buffer,
  // which needs DSBCAPS_CTRL3D for it and is given neither size nor format.
  IDirectSound3DListener* Listener() {
    if (!m_listener) {
      DSBUFFERDESC desc;
      desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
      EXPECT_EQ(m_ds->CreateSoundBuffer(&desc, &m_primary, nullptr), DS_OK);
      void* part = nullptr;
      EXPECT_EQ(m_primary->QueryInterface(IID_IDirectSound3DListener, &part), DS_OK);
      m_listener = static_cast<IDirectSound3DListener*>(part);
    }
    return m_listener;
  }

  // Reads the play cursor in bytes; starting a buffer is the buffer's own Play.
  static DWORD Play(IDirectSoundBuffer* b) {
    DWORD play = 0;
    b->GetCurrentPosition(&play, nullptr);
    return play;
  }

  testsupport::FakeClock m_clock;
  testsupport::SteppedAudio m_audio{kRate};
  host::CMemoryDisplay m_window;
  IDirectSound* m_ds = nullptr;
  IDirectSoundBuffer* m_primary = nullptr;
  IDirectSound3DListener* m_listener = nullptr;
  std::vector<IDirectSoundBuffer*> m_made;
};

// The rate limits are inclusive: 100 and 100000 pass, 99 and 100001 fail. Buffers are created
// directly here because Make counts a refusal as a test failure.
TEST_F(DirectSoundTest, SecondaryBuffersTakeEightOrSixteenBitMonoOrStereoFrom100To100000Hz) {
  struct Case {
    int bits, channels;
    uint32_t rate;
    HRESULT expected;
  } cases[] = {
      {8, 1, 100, DS_OK},
      {16, 2, 100000, DS_OK},
      {16, 1, 22050, DS_OK},
      {8, 2, 44100, DS_OK},
      {24, 2, 44100, DSERR_BADFORMAT},
      {16, 3, 44100, DSERR_BADFORMAT},
      {16, 0, 44100, DSERR_BADFORMAT},
      {16, 2, 99, DSERR_BADFORMAT},
      {16, 2, 100001, DSERR_BADFORMAT},
  };
  for (const Case& c : cases) {
    WAVEFORMATEX f = Format(c.bits, c.channels, c.rate);
    DSBUFFERDESC desc;
    desc.dwBufferBytes = 4096;
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(m_ds->CreateSoundBuffer(&desc, &b, nullptr), c.expected)
        << c.bits << " bits, " << c.channels << " channels, " << c.rate << " Hz";
    if (b) b->Release();
  }
  WAVEFORMATEX f = Format(16, 2, 22050);
  DSBUFFERDESC hardware;
  hardware.dwFlags = DSBCAPS_LOCHARDWARE;
  hardware.dwBufferBytes = 4096;
  hardware.lpwfxFormat = &f;
  IDirectSoundBuffer* b = nullptr;
  EXPECT_NE(m_ds->CreateSoundBuffer(&hardware, &b, nullptr), DS_OK);
  DSCAPS caps;
  ASSERT_EQ(m_ds->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwMaxHwMixingAllBuffers, 0u);
  EXPECT_EQ(caps.dwMinSecondarySampleRate, 100u);
  EXPECT_EQ(caps.dwMaxSecondarySampleRate, 100000u);
}

// Of the 400 bytes from offset 800, 200 reach the end of the 1000-byte buffer and 200 continue at
// its start, so p1 lies 800 bytes after p2. An offset equal to the size is already out of range.
TEST_F(DirectSoundTest, LockSplitsInTwoWhereTheRangeWraps) {
  IDirectSoundBuffer* b = Make(Format(16, 1, kRate), 1000);
  void *p1, *p2;
  DWORD n1, n2;
  ASSERT_EQ(b->Lock(800, 400, &p1, &n1, &p2, &n2, 0), DS_OK);
  EXPECT_EQ(n1, 200u);
  EXPECT_EQ(n2, 200u);
  EXPECT_EQ(static_cast<uint8_t*>(p1) - static_cast<uint8_t*>(p2), 800);
  EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
  EXPECT_EQ(b->Lock(1000, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->Lock(0, 1001, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
  char elsewhere[8];
  EXPECT_EQ(b->Unlock(elsewhere, 8, nullptr, 0), DSERR_INVALIDPARAM);
}

// 480 frames of two bytes move the cursor by 960. It stays there while stopped, and the next Play
// goes on from it to 1920 instead of starting over.
TEST_F(DirectSoundTest, CursorsMoveWithTheMixAndStopKeepsThePosition) {
  IDirectSoundBuffer* b = Constant(1000, kRate);  // one second
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  m_audio.Step(480);
  EXPECT_EQ(Play(b), 960u);
  ASSERT_EQ(b->Stop(), DS_OK);
  m_audio.Step(480);
  EXPECT_EQ(Play(b), 960u);
  DWORD status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  m_audio.Step(480);
  EXPECT_EQ(Play(b), 1920u);
  ASSERT_EQ(b->SetCurrentPosition(100), DS_OK);
  EXPECT_EQ(Play(b), 100u);
}

// Both buffers last 480 frames, so frame 479 is the last with 1000 + 1000. The one-shot's cursor
// rests at 960, the buffer's size, while the loop is 600 - 480 = 120 frames, or 240 bytes, into
// its second pass.
TEST_F(DirectSoundTest, AOneShotStopsWithItsCursorAtTheEndAndALoopWraps) {
  IDirectSoundBuffer* once = Constant(1000, 480);
  IDirectSoundBuffer* loop = Constant(1000, 480);
  once->Play(0, 0, 0);
  loop->Play(0, 0, DSBPLAY_LOOPING);
  const std::vector<int16_t>& out = m_audio.Step(600);
  EXPECT_EQ(out[2 * 479], 2000);  // both
  EXPECT_EQ(out[2 * 500], 1000);  // the loop only
  DWORD status = 0;
  once->GetStatus(&status);
  EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
  EXPECT_EQ(Play(once), 960u);
  loop->GetStatus(&status);
  EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING),
            DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  EXPECT_EQ(Play(loop), 240u);
}

TEST_F(DirectSoundTest, VolumeAndPanInHundredthsOfADecibel) {
  // The factor is 10^(value / 2000): -602 halves, -2000 leaves a tenth and -10000 is silence. A
  // positive pan lowers the left side, a negative one the right, on top of the volume: -602 with
  // -602 gives 8000 on the left and 4000 on the right.
  struct Case {
    LONG volume, pan;
    int left, right;
  } cases[] = {
      {0, 0, 16000, 16000},  {-602, 0, 8000, 8000},   {-2000, 0, 1600, 1600},
      {-10000, 0, 0, 0},     {0, 10000, 0, 16000},    {0, -10000, 16000, 0},
      {0, 602, 8000, 16000}, {0, -2000, 16000, 1600}, {-602, -602, 8000, 4000},
  };
  IDirectSoundBuffer* b = Constant(16000, 4800);
  b->Play(0, 0, DSBPLAY_LOOPING);
  for (const Case& c : cases) {
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    const std::vector<int16_t>& out = m_audio.Step(16);
    EXPECT_NEAR(out[0], c.left, 2) << c.volume << " " << c.pan;
    EXPECT_NEAR(out[1], c.right, 2) << c.volume << " " << c.pan;
  }
  EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundTest, FrequencyResamplesAndZeroRestoresTheBufferRate) {
  IDirectSoundBuffer* b = Constant(1000, kRate);
  b->Play(0, 0, 0);
  // At 24000 Hz, 480 output frames use up 240 buffer frames, or 480 bytes. Back at 48000 Hz the
  // same step adds 960, giving 1440.
  ASSERT_EQ(b->SetFrequency(24000), DS_OK);
  m_audio.Step(480);
  EXPECT_EQ(Play(b), 480u);
  ASSERT_EQ(b->SetFrequency(0), DS_OK);
  DWORD frequency = 0;
  b->GetFrequency(&frequency);
  EXPECT_EQ(frequency, uint32_t(kRate));
  m_audio.Step(480);
  EXPECT_EQ(Play(b), 1440u);
  EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(100001), DSERR_INVALIDPARAM);

  // A ramp at half the rate: every other output frame lies between two samples.
  IDirectSoundBuffer* ramp = Make(Format(16, 1, kRate / 2), 200);
  void *p1, *p2;
  DWORD n1, n2;
  ramp->Lock(0, 200, &p1, &n1, &p2, &n2, 0);
  for (int i = 0; i < 100; ++i) static_cast<int16_t*>(p1)[i] = int16_t(i * 100);
  ramp->Unlock(p1, n1, p2, n2);
  b->Stop();
  ramp->Play(0, 0, 0);
  // Output frame n reads the ramp at n / 2: frame 2 falls on sample 1, value 100, and frame 3
  // halfway between 100 and 200. Stopping b first keeps its 1000 out of the sum.
  const std::vector<int16_t>& out = m_audio.Step(8);
  EXPECT_EQ(out[2 * 2], 100);
  EXPECT_EQ(out[2 * 3], 150);
}

TEST_F(DirectSoundTest, PlayCursorIsInterpolatedBetweenRealTimeMixes) {
  IDirectSoundBuffer* b = Constant(1000, kRate);
  b->Play(0, 0, 0);
  std::vector<int16_t> out(960 * 2);
  m_audio.Device().Mixer().Render(out.data(), 960, true);  // 20 ms heard from now
  DWORD play = 0, write = 0;
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 0u);
  EXPECT_EQ(write, 1920u);
  // Five milliseconds are 240 frames, or 480 bytes. After 55 ms the play cursor is held at 1920,
  // the end of the 960 mixed frames, since nothing further was mixed.
  m_clock.Advance(5);
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 480u);
  m_clock.Advance(50);
  b->GetCurrentPosition(&play, &write);
  EXPECT_EQ(play, 1920u);
}

TEST_F(DirectSoundTest, DuplicatesShareMemoryButNotState) {
  IDirectSoundBuffer* original = Constant(1000, 4800);
  IDirectSoundBuffer* copy = nullptr;
  ASSERT_EQ(m_ds->DuplicateSoundBuffer(original, &copy), DS_OK);
  m_made.push_back(copy);
  // Filled after duplicating: a private copy would still hold 1000 and give 500, while shared
  // memory gives 3000 / 2 = 1500.
  Fill(original, 3000);
  copy->SetVolume(-602);
  copy->Play(0, 0, 0);
  const std::vector<int16_t>& out = m_audio.Step(4);
  EXPECT_EQ(out[0], 1500);
  EXPECT_EQ(Play(original), 0u);
}

TEST_F(DirectSoundTest, NotificationsSignalWhenTheCursorPassesAndAtStop) {
  IDirectSoundBuffer* b = Constant(1000, 1000, DSBCAPS_CTRLPOSITIONNOTIFY);
  void* part = nullptr;
  ASSERT_EQ(b->QueryInterface(IID_IDirectSoundNotify, &part), DS_OK);
  auto* notify = static_cast<IDirectSoundNotify*>(part);
  host::CEvent half(true), stop(true);
  // Byte 1000 is frame 500. The first step ends at byte 800 and the second at 1200, so passing the
  // offset is enough; the cursor need not land on it.
  DSBPOSITIONNOTIFY positions[2] = {{1000, &half}, {DSBPN_OFFSETSTOP, &stop}};
  ASSERT_EQ(notify->SetNotificationPositions(2, positions), DS_OK);
  b->Play(0, 0, 0);
  EXPECT_EQ(notify->SetNotificationPositions(2, positions), DSERR_INVALIDCALL);
  m_audio.Step(400);
  EXPECT_FALSE(half.IsSet());
  m_audio.Step(200);
  EXPECT_TRUE(half.IsSet());
  EXPECT_FALSE(stop.IsSet());
  b->Stop();
  EXPECT_TRUE(stop.IsSet());
  notify->Release();
}

// 3D sources of a constant 16000: the gains of distance, side, maximum distance, cone and mode.
TEST_F(DirectSoundTest, ThreeDBuffersAttenuateByDistanceAndPanBySide) {
  // With minimum distance and rolloff at 1 the gain is 1 / distance, so 10 units give 1600. A
  // maximum of 100 holds the gain at 1 / 100, or 160, for a source 200 units away, unless the mute
  // flag silences it; 1e9 is too far to matter.
  struct Case {
    const char* what;
    D3DVECTOR position;
    float maxDistance;
    DWORD flags;
    DWORD mode;
    int left, right;
  } cases[] = {
      {"10 units ahead: -20 dB", {0, 0, 10}, 1e9f, 0, DS3DMODE_NORMAL, 1600, 1600},
      {"inside the minimum distance", {0, 0, 0.5f}, 1e9f, 0, DS3DMODE_NORMAL, 16000, 16000},
      {"10 units to the right", {10, 0, 0}, 1e9f, 0, DS3DMODE_NORMAL, 0, 1600},
      {"beyond the maximum: held there", {0, 0, 200}, 100, 0, DS3DMODE_NORMAL, 160, 160},
      {"beyond the maximum: muted",
       {0, 0, 200},
       100,
       DSBCAPS_MUTE3DATMAXDISTANCE,
       DS3DMODE_NORMAL,
       0,
       0},
      {"head-relative", {0, 0, 10}, 1e9f, 0, DS3DMODE_HEADRELATIVE, 1600, 1600},
      {"disabled", {0, 0, 10}, 1e9f, 0, DS3DMODE_DISABLE, 16000, 16000},
  };
  IDirectSound3DListener* listener = Listener();
  for (const Case& c : cases) {
    // A listener away from the origin and turned: head-relative sources ignore it.
    bool relative = c.mode == DS3DMODE_HEADRELATIVE;
    // In the head-relative case the listener stands at z 50. Taken as a world position, the source
    // would be 40 units away and give 400, not 1600.
    listener->SetPosition(0, 0, relative ? 50.0f : 0.0f, DS3D_IMMEDIATE);
    IDirectSoundBuffer* b = Constant(16000, 4800, DSBCAPS_CTRL3D | c.flags);
    void* part = nullptr;
    ASSERT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, &part), DS_OK);
    auto* b3d = static_cast<IDirectSound3DBuffer*>(part);
    b3d->SetMaxDistance(c.maxDistance, DS3D_IMMEDIATE);
    b3d->SetMode(c.mode, DS3D_IMMEDIATE);
    b3d->SetPosition(c.position.x, c.position.y, c.position.z, DS3D_IMMEDIATE);
    b->Play(0, 0, DSBPLAY_LOOPING);
    const std::vector<int16_t>& out = m_audio.Step(4);
    EXPECT_NEAR(out[0], c.left, 2) << c.what;
    EXPECT_NEAR(out[1], c.right, 2) << c.what;
    // Stopped so that this source is not mixed into the next case; the buffer itself lives until
    // TearDown.
    b->Stop();
    b3d->Release();
  }
}

TEST_F(DirectSoundTest, ConesAndDeferredSettingsWaitForTheCommit) {
  IDirectSound3DListener* listener = Listener();
  IDirectSoundBuffer* b = Constant(16000, 4800, DSBCAPS_CTRL3D);
  void* part = nullptr;
  ASSERT_EQ(b->QueryInterface(IID_IDirectSound3DBuffer, &part), DS_OK);
  auto* b3d = static_cast<IDirectSound3DBuffer*>(part);
  b->Play(0, 0, DSBPLAY_LOOPING);
  // One unit ahead, facing away from the listener: outside its cone at -20 dB.
  b3d->SetPosition(0, 0, 1, DS3D_IMMEDIATE);
  // At one unit, the minimum distance, nothing is lost to distance. Facing +z puts the listener
  // 180 degrees off the axis, beyond the outer cone's 90 degrees to each side.
  b3d->SetConeAngles(90, 180, DS3D_IMMEDIATE);
  b3d->SetConeOutsideVolume(-2000, DS3D_IMMEDIATE);
  b3d->SetConeOrientation(0, 0, 1, DS3D_IMMEDIATE);
  EXPECT_NEAR(m_audio.Step(2)[0], 1600, 2);
  b3d->SetConeOrientation(0, 0, -1, DS3D_IMMEDIATE);  // towards the listener
  EXPECT_NEAR(m_audio.Step(2)[0], 16000, 2);

  // Neither setting may be heard before the commit, which is made on the listener but covers the
  // buffer's position too. The result of 842 shows that both took effect: the position alone would
  // give 1600.
  b3d->SetPosition(0, 0, 10, DS3D_DEFERRED);
  listener->SetRolloffFactor(2, DS3D_DEFERRED);
  EXPECT_NEAR(m_audio.Step(2)[0], 16000, 2);
  ASSERT_EQ(listener->CommitDeferredSettings(), DS_OK);
  // Rolloff 2: 1 / (1 + 2 * 9).
  EXPECT_NEAR(m_audio.Step(2)[0], 16000 / 19, 2);
  D3DVECTOR position;
  b3d->GetPosition(&position);
  EXPECT_EQ(position.z, 10.0f);
  b3d->Release();
}

TEST_F(DirectSoundTest, PropertySetsAndCaptureAreUnsupported) {
  IDirectSoundBuffer* b = Constant(0, 100, DSBCAPS_CTRL3D);
  void* part = nullptr;
  ASSERT_EQ(b->QueryInterface(IID_IKsPropertySet, &part), DS_OK);
  auto* set = static_cast<IKsPropertySet*>(part);
  // Starts at 7, as capture below starts at 1, so the zero and null expected afterwards must have
  // been written by the calls.
  DWORD support = 7;
  EXPECT_EQ(set->QuerySupport(DSPROPSETID_EAX_ReverbProperties, 0, &support), DSERR_UNSUPPORTED);
  EXPECT_EQ(support, 0u);
  uint32_t mix = 0;
  EXPECT_EQ(set->Set(DSPROPSETID_EAXBUFFER_ReverbProperties, 1, nullptr, 0, &mix, 4),
            DSERR_UNSUPPORTED);
  set->Release();
  IDirectSoundCapture* capture = reinterpret_cast<IDirectSoundCapture*>(1);
  EXPECT_EQ(DirectSoundCaptureCreate(nullptr, &capture, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(capture, nullptr);
  EXPECT_EQ(DirectSoundFileVersion(), "4.07.00.0700");
}

}  // namespace
