// Host audio: the process's mixer of voices and the device that pulls its frames. Backends:
// SDL2 (the program), stepped (tests mix N frames when told) and silent (no sound device).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace host {

// PCM as the mixer reads it: 8-bit unsigned or 16-bit signed samples, one or two channels.
struct PcmLayout {
  int channels = 2;
  int bits = 16;
  int BlockAlign() const { return channels * bits / 8; }
};

// Mixes frames of data (frameCount frames) into the stereo accumulator with linear
// interpolation: position is in frames as 32.32 fixed point and moves by step per output frame;
// at the end of the data it wraps when looping, otherwise mixing stops there. Returns the output
// frames produced (fewer than asked only when the data ended). A gain of 0 on both sides moves
// the position without reading.
int MixPcm(const uint8_t* data, uint32_t frameCount, PcmLayout layout, uint64_t& position,
           uint64_t step, bool loop, float gainLeft, float gainRight, float* accumulator,
           int frames);
// The step of a source at rate for a device at deviceRate.
inline uint64_t PcmStep(uint32_t rate, int deviceRate) {
  return (uint64_t(rate) << 32) / uint64_t(deviceRate > 0 ? deviceRate : 1);
}

// One source of sound. The mixer calls Mix under its lock; a voice that has something to tell
// its owner (a finished buffer) asks for Deliver, which runs after the lock is left.
class CAudioVoice {
 public:
  virtual ~CAudioVoice() = default;
  // Adds frames of interleaved stereo into the accumulator, on the 16-bit scale.
  virtual void Mix(float* accumulator, int frames, int rate) = 0;
  virtual void Deliver() {}
};

// Sums the voices into interleaved signed 16-bit stereo at the device rate, then applies the
// master volume (a wave-out volume word: left in the low 16 bits, right in the high ones).
// Rendering allocates nothing.
class CAudioMixer {
 public:
  static constexpr int kChunkFrames = 1024;
  static constexpr int kMaxDeliveries = 64;

  CAudioMixer();
  CAudioMixer(const CAudioMixer&) = delete;
  CAudioMixer& operator=(const CAudioMixer&) = delete;

  // What guards the voices' state: every change a voice's owner makes takes it.
  std::mutex& Lock() { return m_lock; }

  void AddVoice(CAudioVoice* voice);
  // Waits for a render that is mixing or delivering, except from a delivery of this thread.
  void RemoveVoice(CAudioVoice* voice);
  // From Mix: Deliver is called once the lock is left.
  void RequestDelivery(CAudioVoice* voice);

  void SetMasterVolume(uint32_t volume);
  uint32_t MasterVolume() const;

  int Rate() const { return m_rate; }
  void SetRate(int rate) { m_rate = rate; }

  // Mixes frames into out. With realTime the frames are heard over their duration from now, so
  // cursors move between renders; otherwise they stand at the end of what was mixed.
  void Render(int16_t* out, int frames, bool realTime);

  // Under the lock, during and after a render: when its latest chunk started and how long it
  // lasts (0 when cursors do not move between renders).
  uint64_t ChunkStartNs() const { return m_chunkStart; }
  uint64_t ChunkDurationNs() const { return m_chunkDuration; }

 private:
  void RenderChunk(int16_t* out, int frames, bool realTime);

  std::mutex m_lock;
  std::recursive_mutex m_deliveryLock;  // held by a render from its mix to its last delivery
  std::vector<CAudioVoice*> m_voices;
  std::array<float, kChunkFrames * 2> m_accumulator{};
  std::array<CAudioVoice*, kMaxDeliveries> m_pending{};
  int m_pendingCount = 0;
  std::array<CAudioVoice*, kMaxDeliveries> m_delivering{};
  int m_deliveringCount = 0;
  uint32_t m_masterVolume = 0xFFFFFFFFu;
  int m_rate = 48000;
  uint64_t m_chunkStart = 0;
  uint64_t m_chunkDuration = 0;
};

// The device: opened by its first user, closed by its last.
class CHostAudio {
 public:
  static constexpr int kDefaultRate = 48000;

  virtual ~CHostAudio() = default;
  CHostAudio(const CHostAudio&) = delete;
  CHostAudio& operator=(const CHostAudio&) = delete;

  // False when the device cannot play; the first acquisition starts it.
  bool Acquire();
  void Release();
  bool IsStarted() const { return m_users > 0; }

  CAudioMixer& Mixer() { return m_mixer; }
  int Rate() const { return m_mixer.Rate(); }
  virtual const char* Name() const = 0;

 protected:
  CHostAudio() = default;
  virtual bool Start() = 0;  // sets the mixer's rate
  virtual void Stop() = 0;

  CAudioMixer m_mixer;

 private:
  std::mutex m_usersLock;
  int m_users = 0;
};

// Tests: nothing plays until Step mixes frames on the caller's thread.
class CSteppedAudio : public CHostAudio {
 public:
  explicit CSteppedAudio(int rate = kDefaultRate) : m_rate(rate) {}
  const char* Name() const override { return "stepped"; }
  // Mixes frames now and returns them (interleaved stereo).
  const std::vector<int16_t>& Step(int frames);
  // Mixes the frames of that many milliseconds.
  const std::vector<int16_t>& StepMilliseconds(int ms) { return Step(ms * m_rate / 1000); }
  // How many times the device was opened (its first user after none).
  int GetStartCount() const { return m_starts; }

 protected:
  bool Start() override;
  void Stop() override {}

 private:
  int m_rate;
  int m_starts = 0;
  std::vector<int16_t> m_out;
};

// The process's audio device: the backend installed by SetAudio, or SDL2 made on first use.
CHostAudio& Audio();
// Installs a backend (tests install a stepped device); returns the previous one.
std::unique_ptr<CHostAudio> SetAudio(std::unique_ptr<CHostAudio> audio);
// Acquires the process's device; when it cannot play (no sound device), a silent device that
// consumes frames in real time takes its place and the change is logged. Never null.
CHostAudio* AcquireAudio();

std::unique_ptr<CHostAudio> CreateSdlAudio();
std::unique_ptr<CHostAudio> CreateSilentAudio();

}  // namespace host
