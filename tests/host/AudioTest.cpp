// Host audio: the mixer's PCM reading, master volume and clipping, waveOut's queue voice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/Audio.h"
#include "host/DebugOutput.h"
#include "host/Winmm.h"
#include "support/SteppedAudio.h"

namespace {

// Runs MixPcm at unit gain on both sides into a zeroed stereo buffer of two floats per frame. The
// source length in frames is the byte count divided by the block size, so a trailing partial frame
// is not counted. The position is read and advanced in place, which lets a test check where the
// mix stopped.
std::vector<float> Mix(const std::vector<uint8_t>& data, host::PcmLayout layout, uint64_t& position,
                       uint64_t step, bool loop, int frames, int* produced = nullptr) {
  std::vector<float> acc(size_t(frames) * 2, 0.0f);
  int n = host::MixPcm(data.data(), uint32_t(data.size() / size_t(layout.BlockAlign())), layout,
                       position, step, loop, 1.0f, 1.0f, acc.data(), frames);
  if (produced) *produced = n;
  return acc;
}

TEST(AudioPcm, EightBitIsUnsignedMonoGoesToBothSidesAndStereoStaysApart) {
  uint64_t position = 0;
  // A step of 1 << 32 is one source frame per output frame. Eight-bit samples are centred on 0x80
  // and scaled by 256: 0xFF gives 127 * 256 = 32512 and 0x00 gives -128 * 256 = -32768.
  std::vector<float> out = Mix({0x80, 0xFF, 0x00}, {1, 8}, position, uint64_t(1) << 32, false, 3);
  EXPECT_EQ(out, (std::vector<float>{0, 0, 32512, 32512, -32768, -32768}));
  position = 0;
  std::vector<uint8_t> stereo = {0x10, 0x00, 0xF0, 0xFF};  // left 16, right -16
  out = Mix(stereo, {2, 16}, position, uint64_t(1) << 32, false, 1);
  EXPECT_EQ(out, (std::vector<float>{16, -16}));
}

TEST(AudioPcm, LoopsWrapInterpolatingIntoTheStartAndOneShotsStopAtTheEnd) {
  std::vector<uint8_t> ramp = {0, 0, 100, 0, 200, 0, 44, 1};  // 0, 100, 200, 300
  const uint64_t half = uint64_t(1) << 31;
  // Positions are 32.32 fixed point, so this starts on frame 3, the last one. Half steps then read
  // 3.0, 3.5 and 4.0, which wraps to 0.0, and leave the position at 0.5.
  uint64_t position = uint64_t(3) << 32;
  std::vector<float> out = Mix(ramp, {1, 16}, position, half, true, 3);
  EXPECT_EQ(out[0], 300);
  EXPECT_EQ(out[2], 150);  // halfway from the last sample back to the first
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(position, uint64_t(1) << 31);
  position = uint64_t(3) << 32;
  int produced = 0;
  // Without looping only 3.0 and 3.5 lie before the end at 4.0, so two of the eight frames asked
  // for are produced.
  out = Mix(ramp, {1, 16}, position, half, false, 8, &produced);
  EXPECT_EQ(produced, 2);
  EXPECT_EQ(out[2], 300);  // the last sample held
  EXPECT_EQ(position, uint64_t(4) << 32);
  // Silent voices move without reading.
  position = 0;
  std::vector<float> acc(8, 0.0f);
  // Both gains are zero, yet four half steps still advance the position by two whole frames.
  EXPECT_EQ(host::MixPcm(ramp.data(), 4, {1, 16}, position, half, true, 0, 0, acc.data(), 4), 4);
  EXPECT_EQ(position, uint64_t(2) << 32);
}

// A voice that never ends and holds one level on both sides. It adds to the buffer instead of
// assigning, so that several voices sum.
struct Constant : host::CAudioVoice {
  float value;
  explicit Constant(float v) : value(v) {}
  void Mix(float* acc, int frames, int) override {
    for (int i = 0; i < 2 * frames; ++i) acc[i] += value;
  }
};

TEST(AudioMixer, MasterVolumeScalesEachSideAndTheSumClips) {
  testsupport::SteppedAudio audio;
  Constant a(20000), b(20000);
  host::CAudioMixer& mixer = audio.Device().Mixer();
  mixer.AddVoice(&a);
  EXPECT_EQ(audio.Step(1), (std::vector<int16_t>{20000, 20000}));
  mixer.AddVoice(&b);
  // The sum of 40000 exceeds the 16-bit range and is held at 32767 rather than wrapping.
  EXPECT_EQ(audio.Step(1), (std::vector<int16_t>{32767, 32767}));
  mixer.RemoveVoice(&b);
  // The low word is the left volume and the high word the right. 0x8000 of 0xFFFF is slightly over
  // half, hence the tolerance of 1 on the left.
  mixer.SetMasterVolume(0xFFFF8000u);  // left half, right whole
  const std::vector<int16_t>& out = audio.Step(1);
  EXPECT_NEAR(out[0], 10000, 1);
  EXPECT_EQ(out[1], 20000);
  uint32_t volume = 0;
  EXPECT_EQ(host::waveOutGetVolume(nullptr, &volume), host::MMSYSERR_NOERROR);
  EXPECT_EQ(volume, 0xFFFF8000u);
  EXPECT_EQ(host::waveOutSetVolume(nullptr, 0), host::MMSYSERR_NOERROR);
  EXPECT_EQ(audio.Step(1), (std::vector<int16_t>{0, 0}));
  // The voices live on this stack frame and the mixer was given their addresses, so each is
  // removed before the test returns.
  mixer.RemoveVoice(&a);
}

TEST(HostAudio, WithoutASoundDeviceASilentOneTakesItsPlaceAndSaysSo) {
  const char* set = std::getenv("SDL_AUDIODRIVER");
  // Copied because the setenv below may invalidate the pointer getenv returned; afterwards that
  // pointer is only tested for null.
  const std::string saved = set ? set : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::unique_ptr<host::CHostAudio> previous = host::SetAudio(host::CreateSdlAudio());
  std::string log;
  host::DebugSink old = host::SetDebugSink(
      [](const char* text, void* user) { *static_cast<std::string*>(user) += text; }, &log);
  host::CHostAudio* audio = host::AcquireAudio();
  // The sink writes to the local log, so the old one is put back as soon as the device has been
  // acquired.
  host::SetDebugSink(old, nullptr);
  EXPECT_STREQ(audio->Name(), "silent");
  EXPECT_TRUE(audio->IsStarted());
  EXPECT_NE(log.find("sound plays silently"), std::string::npos) << log;
  audio->Release();
  EXPECT_FALSE(audio->IsStarted());
  host::SetAudio(std::move(previous));
  // A variable that was not set is removed again, since setting it to an empty string would not be
  // the same state.
  if (set)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

struct WaveLog {
  std::vector<std::pair<uint32_t, host::WAVEHDR*>> calls;
};

// The instance pointer is the WaveLog passed to waveOutOpen, so the log has to outlive the open
// device.
void LogWave(host::HWAVEOUT, uint32_t message, void* instance, host::WAVEHDR* header) {
  static_cast<WaveLog*>(instance)->calls.emplace_back(message, header);
}

class WaveOutTest : public ::testing::Test {
 protected:
  // Opens a 48 kHz mono 16-bit device and prepares three buffers of 100 frames (200 bytes) holding
  // 1000, 2000 and 3000, so an output sample tells which buffer it came from.
  void SetUp() override {
    host::WAVEFORMATEX f;
    f.wFormatTag = host::WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 48000;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = 96000;
    ASSERT_EQ(
        host::waveOutOpen(&device, host::WAVE_MAPPER, &f, &LogWave, &log, host::CALLBACK_FUNCTION),
        host::MMSYSERR_NOERROR);
    for (int i = 0; i < 3; ++i) {
      data[i].assign(100, int16_t(1000 * (i + 1)));
      headers[i].lpData = reinterpret_cast<char*>(data[i].data());
      headers[i].dwBufferLength = 200;
      host::waveOutPrepareHeader(device, &headers[i], sizeof(host::WAVEHDR));
    }
  }
  void TearDown() override {
    // Closing is refused while buffers are queued, so the reset has to come first.
    host::waveOutReset(device);
    EXPECT_EQ(host::waveOutClose(device), host::MMSYSERR_NOERROR);
  }

  testsupport::SteppedAudio audio;
  host::HWAVEOUT device = nullptr;
  WaveLog log;
  std::vector<int16_t> data[3];
  host::WAVEHDR headers[3];
};

TEST_F(WaveOutTest, BuffersPlayInOrderAndComeBackDoneThroughTheCallback) {
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].first, host::WOM_OPEN);
  for (auto& h : headers)
    ASSERT_EQ(host::waveOutWrite(device, &h, sizeof h), host::MMSYSERR_NOERROR);
  EXPECT_EQ(host::waveOutWrite(device, &headers[0], sizeof headers[0]), host::WAVERR_STILLPLAYING);
  // 150 frames play all of the first buffer and half of the second. The output is interleaved
  // stereo, so frame 99 is at index 2 * 99.
  const std::vector<int16_t>& out = audio.Step(150);
  EXPECT_EQ(out[2 * 99], 1000);
  EXPECT_EQ(out[2 * 100], 2000);
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[1], std::make_pair(host::WOM_DONE, &headers[0]));
  EXPECT_TRUE(headers[0].dwFlags & host::WHDR_DONE);
  EXPECT_FALSE(headers[0].dwFlags & host::WHDR_INQUEUE);
  EXPECT_EQ(host::waveOutClose(device), host::WAVERR_STILLPLAYING);
  EXPECT_EQ(host::waveOutUnprepareHeader(device, &headers[1], sizeof headers[1]),
            host::WAVERR_STILLPLAYING);
  // A reset hands back what is queued, done.
  ASSERT_EQ(host::waveOutReset(device), host::MMSYSERR_NOERROR);
  // The opening message, the first buffer's completion and the two handed back by the reset, in
  // queue order.
  ASSERT_EQ(log.calls.size(), 4u);
  EXPECT_EQ(log.calls[2].second, &headers[1]);
  EXPECT_EQ(log.calls[3].second, &headers[2]);
  EXPECT_EQ(audio.Step(10), std::vector<int16_t>(20, 0));
  host::WAVEHDR unprepared;
  unprepared.lpData = headers[0].lpData;
  EXPECT_EQ(host::waveOutWrite(device, &unprepared, sizeof unprepared), host::WAVERR_UNPREPARED);
}

TEST_F(WaveOutTest, PauseHoldsThePlaceAndThePlaybackRateResamples) {
  host::waveOutWrite(device, &headers[0], sizeof headers[0]);
  host::waveOutWrite(device, &headers[1], sizeof headers[1]);
  ASSERT_EQ(host::waveOutPause(device), host::MMSYSERR_NOERROR);
  // 500 frames is longer than the 200 queued, so a pause that went on consuming would have
  // finished both buffers.
  EXPECT_EQ(audio.Step(500), std::vector<int16_t>(1000, 0));
  host::waveOutRestart(device);
  // The rate is 16.16 fixed point, so 0x8000 is half speed. After 199 output frames the source is
  // at 99.5, just short of the first buffer's end; two more take it to 100.5, into the second.
  ASSERT_EQ(host::waveOutSetPlaybackRate(device, 0x8000), host::MMSYSERR_NOERROR);
  audio.Step(199);
  EXPECT_EQ(log.calls.size(), 1u);  // half speed: 200 frames play 100
  audio.Step(2);
  EXPECT_EQ(log.calls.size(), 2u);
  ASSERT_EQ(host::waveOutSetVolume(device, 0x80008000u), host::MMSYSERR_NOERROR);
  // The second buffer's 2000 at half volume.
  EXPECT_NEAR(audio.Step(1)[0], 1000, 1);
  host::WAVEFORMATEX bad;
  bad.wFormatTag = host::WAVE_FORMAT_PCM;
  bad.nChannels = 3;
  bad.nSamplesPerSec = 48000;
  bad.wBitsPerSample = 16;
  host::HWAVEOUT other = nullptr;
  EXPECT_EQ(host::waveOutOpen(&other, host::WAVE_MAPPER, &bad, nullptr, nullptr, 0),
            host::WAVERR_BADFORMAT);
  // The format is still the bad one, so this result also shows that the device number is checked
  // before the format.
  EXPECT_EQ(host::waveOutOpen(&other, 3, &bad, nullptr, nullptr, 0), host::MMSYSERR_BADDEVICEID);
}

}  // namespace
