// Host audio: the mixer, the stepped and silent devices and the choice of the process's device.
#include "host/Audio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <thread>

#include "host/Clock.h"
#include "host/DebugOutput.h"

namespace host {

// Mixes the sound of registered voices into 16-bit stereo and keeps one device for the process to
// drive this. A render sums the voices under the mixer's lock, then leaves it and calls Deliver on
// those that asked, while the delivery lock holds off removal from other threads. Where both locks
// are taken, the delivery lock comes first. Devices count their users: the first Acquire starts
// one and the last Release stops it. AcquireAudio falls back to the silent device, whose thread
// renders by the clock.
CAudioMixer::CAudioMixer() { m_voices.reserve(256); }

void CAudioMixer::AddVoice(CAudioVoice* voice) {
  std::lock_guard<std::mutex> lock(m_lock);
  if (std::find(m_voices.begin(), m_voices.end(), voice) == m_voices.end())
    m_voices.push_back(voice);
}

// Once this returns, neither the voice list nor a delivery list holds the voice. The delivery lock
// is recursive so that a Deliver can remove voices itself; slots become null rather than closing
// up because RenderChunk may be walking them by index.
void CAudioMixer::RemoveVoice(CAudioVoice* voice) {
  std::lock_guard<std::recursive_mutex> delivery(m_deliveryLock);
  std::lock_guard<std::mutex> lock(m_lock);
  m_voices.erase(std::remove(m_voices.begin(), m_voices.end(), voice), m_voices.end());
  for (int i = 0; i < m_pendingCount; ++i)
    if (m_pending[i] == voice) m_pending[i] = nullptr;
  for (int i = 0; i < m_deliveringCount; ++i)
    if (m_delivering[i] == voice) m_delivering[i] = nullptr;
}

// Takes no lock: Mix runs with m_lock held, and one thread must not lock that mutex twice.
void CAudioMixer::RequestDelivery(CAudioVoice* voice) {
  for (int i = 0; i < m_pendingCount; ++i)
    if (m_pending[i] == voice) return;
  if (m_pendingCount < kMaxDeliveries) m_pending[m_pendingCount++] = voice;
}

void CAudioMixer::SetMasterVolume(uint32_t volume) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_masterVolume = volume;
}

uint32_t CAudioMixer::MasterVolume() const {
  std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(m_lock));
  return m_masterVolume;
}

void CAudioMixer::Render(int16_t* out, int frames, bool realTime) {
  while (frames > 0) {
    // The accumulator holds 1024 frames, so 2500 are mixed as 1024, 1024 and 452.
    int n = std::min(frames, kChunkFrames);
    RenderChunk(out, n, realTime);
    out += n * 2;
    frames -= n;
  }
}

void CAudioMixer::RenderChunk(int16_t* out, int frames, bool realTime) {
  std::lock_guard<std::recursive_mutex> delivery(m_deliveryLock);
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_chunkStart = Nanoseconds();
    m_chunkDuration = realTime ? uint64_t(frames) * 1'000'000'000u / uint64_t(m_rate) : 0;
    float* acc = m_accumulator.data();
    std::fill(acc, acc + frames * 2, 0.0f);
    for (CAudioVoice* voice : m_voices) voice->Mix(acc, frames, m_rate);
    const float left = float(m_masterVolume & 0xFFFF) / 65535.0f;
    const float right = float(m_masterVolume >> 16) / 65535.0f;
    for (int i = 0; i < frames; ++i) {
      float l = std::clamp(acc[2 * i] * left, -32768.0f, 32767.0f);
      float r = std::clamp(acc[2 * i + 1] * right, -32768.0f, 32767.0f);
      out[2 * i] = static_cast<int16_t>(std::lrint(l));
      out[2 * i + 1] = static_cast<int16_t>(std::lrint(r));
    }
    m_deliveringCount = m_pendingCount;
    std::copy(m_pending.begin(), m_pending.begin() + m_pendingCount, m_delivering.begin());
    m_pendingCount = 0;
  }
  // Each slot is read just before its call, since an earlier Deliver may have removed that voice.
  for (int i = 0; i < m_deliveringCount; ++i)
    if (CAudioVoice* voice = m_delivering[i]) voice->Deliver();
  m_deliveringCount = 0;
}

bool CHostAudio::Acquire() {
  std::lock_guard<std::mutex> lock(m_usersLock);
  // A failed start leaves the count at 0, so the next Acquire tries again.
  if (m_users == 0 && !Start()) return false;
  ++m_users;
  return true;
}

void CHostAudio::Release() {
  std::lock_guard<std::mutex> lock(m_usersLock);
  if (m_users == 0) return;
  if (--m_users == 0) Stop();
}

bool CSteppedAudio::Start() {
  ++m_starts;
  m_mixer.SetRate(m_rate);
  return true;
}

const std::vector<int16_t>& CSteppedAudio::Step(int frames) {
  m_out.assign(size_t(std::max(frames, 0)) * 2, 0);
  m_mixer.Render(m_out.data(), frames, false);
  return m_out;
}

namespace {

// Consumes frames at the device rate on a thread of its own, as a device would play them.
class CSilentAudio : public CHostAudio {
 public:
  // A std::thread must be joined before it is destroyed; after an earlier Stop there is nothing
  // left to join.
  ~CSilentAudio() override { Stop(); }
  const char* Name() const override { return "silent"; }

 protected:
  bool Start() override {
    m_mixer.SetRate(kDefaultRate);
    m_running = true;
    m_thread = std::thread([this] { Run(); });
    return true;
  }
  void Stop() override {
    {
      // The lock is let go before the join, because Run needs it to wake and see m_running false.
      std::lock_guard<std::mutex> lock(m_wakeLock);
      m_running = false;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  void Run() {
    std::vector<int16_t> scratch(CAudioMixer::kChunkFrames * 2);
    const uint64_t start = Nanoseconds();
    uint64_t rendered = 0;
    std::unique_lock<std::mutex> lock(m_wakeLock);
    while (m_running) {
      m_wake.wait_for(lock, std::chrono::milliseconds(10));
      if (!m_running) break;
      lock.unlock();
      uint64_t due = (Nanoseconds() - start) * uint64_t(kDefaultRate) / 1'000'000'000u;
      // A first wake after 10 ms owes 480 frames; one after 30 ms owes 1440, rendered as 1024 and
      // 416.
      while (rendered < due) {
        int n = int(std::min<uint64_t>(due - rendered, CAudioMixer::kChunkFrames));
        m_mixer.Render(scratch.data(), n, true);
        rendered += uint64_t(n);
      }
      lock.lock();
    }
  }

  std::mutex m_wakeLock;
  std::condition_variable m_wake;
  bool m_running = false;
  std::thread m_thread;
};

std::mutex g_audioLock;
std::unique_ptr<CHostAudio> g_audio;

}  // namespace

std::unique_ptr<CHostAudio> CreateSilentAudio() { return std::make_unique<CSilentAudio>(); }

// Does not start the device. The reference is to the current one, which SetAudio or a failed start
// in AcquireAudio can replace.
CHostAudio& Audio() {
  std::lock_guard<std::mutex> lock(g_audioLock);
  if (!g_audio) g_audio = CreateSdlAudio();
  return *g_audio;
}

std::unique_ptr<CHostAudio> SetAudio(std::unique_ptr<CHostAudio> audio) {
  std::lock_guard<std::mutex> lock(g_audioLock);
  std::swap(g_audio, audio);
  return audio;
}

CHostAudio* AcquireAudio() {
  std::lock_guard<std::mutex> lock(g_audioLock);
  // Not through Audio(), which would lock g_audioLock a second time.
  if (!g_audio) g_audio = CreateSdlAudio();
  if (g_audio->Acquire()) return g_audio.get();
  OutputDebugText("Audio: no sound device could be opened; sound plays silently\n");
  g_audio = CreateSilentAudio();
  g_audio->Acquire();
  return g_audio.get();
}

}  // namespace host
