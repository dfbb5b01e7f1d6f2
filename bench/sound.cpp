// Sound benchmarks: one second of 32 voices at 48 kHz through our DirectSound's mixer (mixed
// rates, panned, 8 in 3D) as a share of one core, beside the sum of 32 ready 16-bit streams;
// and one cue poll of a stream that refills a part, beside the memcpy of a part.
// bench-libs: soundlib
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "host/Audio.h"
#include "host/MemoryDisplay.h"
#include "sound/library/DSound.h"
#include "sound/library/SoundManager.h"

namespace {

constexpr int kRate = 48000;
constexpr int kVoices = 32;

// Runs the loop of a benchmark whose iteration makes one second of sound and reports the share
// of one core it takes, in percent.
template <class Body>
void PerSecondOfSound(benchmark::State& state, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["core_percent"] = 100.0 * seconds / double(state.iterations());
}

host::CSteppedAudio* InstallStepped() {
  auto device = std::make_unique<host::CSteppedAudio>(kRate);
  host::CSteppedAudio* stepped = device.get();
  host::SetAudio(std::move(device));
  return stepped;
}

void MixThirtyTwoVoices(benchmark::State& state) {
  host::CSteppedAudio* audio = InstallStepped();
  host::CMemoryDisplay window;
  IDirectSound* ds = nullptr;
  DirectSoundCreate(nullptr, &ds, nullptr);
  ds->SetCooperativeLevel(&window, DSSCL_PRIORITY);
  DSBUFFERDESC primaryDesc;
  primaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
  IDirectSoundBuffer* primary = nullptr;
  ds->CreateSoundBuffer(&primaryDesc, &primary, nullptr);
  std::vector<IDirectSoundBuffer*> buffers;
  static const uint32_t kRates[] = {11025, 22050, 44100, 48000};
  for (int i = 0; i < kVoices; ++i) {
    const bool is3D = i < 8;
    WAVEFORMATEX f;
    f.wFormatTag = host::WAVE_FORMAT_PCM;
    f.nChannels = uint16_t(is3D || i % 3 == 0 ? 1 : 2);
    f.wBitsPerSample = uint16_t(i % 5 == 4 ? 8 : 16);
    f.nSamplesPerSec = kRates[i % 4];
    f.nBlockAlign = uint16_t(f.nChannels * f.wBitsPerSample / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    DSBUFFERDESC desc;
    desc.dwFlags =
        DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | (is3D ? DSBCAPS_CTRL3D : 0);
    desc.dwBufferBytes = f.nAvgBytesPerSec / 2;  // half a second, looping
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    ds->CreateSoundBuffer(&desc, &b, nullptr);
    void *p1, *p2;
    DWORD n1, n2;
    b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
    for (DWORD k = 0; k < n1; ++k) static_cast<uint8_t*>(p1)[k] = uint8_t(k * 37 + i);
    b->Unlock(p1, n1, p2, n2);
    if (is3D) {
      void* part = nullptr;
      b->QueryInterface(IID_IDirectSound3DBuffer, &part);
      auto* b3d = static_cast<IDirectSound3DBuffer*>(part);
      b3d->SetPosition(float(i) - 4, 0, 3, DS3D_IMMEDIATE);
      b3d->Release();
    } else {
      b->SetPan(LONG((i * 613) % 20000) - 10000);
      b->SetVolume(-LONG(i * 50));
    }
    b->Play(0, 0, DSBPLAY_LOOPING);
    buffers.push_back(b);
  }
  PerSecondOfSound(state, [&] { benchmark::DoNotOptimize(audio->Step(kRate).data()); });
  for (IDirectSoundBuffer* b : buffers) b->Release();
  primary->Release();
  ds->Release();
  host::SetAudio(nullptr);
}
BENCHMARK(MixThirtyTwoVoices)->Unit(benchmark::kMillisecond);

// The reference: 32 streams already at the device's rate and layout, summed and clipped.
void SumThirtyTwoReadyStreams(benchmark::State& state) {
  std::vector<std::vector<int16_t>> streams(kVoices, std::vector<int16_t>(kRate * 2));
  for (int i = 0; i < kVoices; ++i)
    for (size_t k = 0; k < streams[i].size(); ++k) streams[i][k] = int16_t(k * 37 + i);
  std::vector<int32_t> sum(kRate * 2);
  std::vector<int16_t> out(kRate * 2);
  PerSecondOfSound(state, [&] {
    std::fill(sum.begin(), sum.end(), 0);
    for (const auto& s : streams)
      for (size_t k = 0; k < sum.size(); ++k) sum[k] += s[k];
    for (size_t k = 0; k < sum.size(); ++k) out[k] = int16_t(std::clamp(sum[k], -32768, 32767));
    benchmark::DoNotOptimize(out.data());
  });
}
BENCHMARK(SumThirtyTwoReadyStreams)->Unit(benchmark::kMillisecond);

struct Source {
  std::vector<uint8_t> pcm = std::vector<uint8_t>(88200 * 3, 7);
  size_t position = 0;
  static int Info(const char*, uint32_t* bytes, uint32_t* rate, uint32_t* bits, uint32_t* ch,
                  void* user) {
    *bytes = uint32_t(static_cast<Source*>(user)->pcm.size());
    *rate = 22050;
    *bits = 16;
    *ch = 2;
    return 1;
  }
  static int Read(void* to, uint32_t n, void* user) {
    auto* s = static_cast<Source*>(user);
    if (s->position + n > s->pcm.size()) return 0;
    std::memcpy(to, s->pcm.data() + s->position, n);
    s->position += n;
    return 1;
  }
  static int32_t Seek(int32_t offset, int origin, void* user) {
    auto* s = static_cast<Source*>(user);
    if (origin == kSeekStart) s->position = size_t(offset);
    return int32_t(s->position);
  }
  static int Close(void*) { return 1; }
};

// A looping stream whose ring stands still: each iteration moves the cursor past the next part's
// end and polls, which refills that part from the source.
void CuePollWithRefill(benchmark::State& state) {
  InstallStepped();
  host::CMemoryDisplay window;
  Source source;
  {
    CSoundManager manager;
    manager.Initialize(kSoundLibraryVersion, false);
    manager.Open(&window, manager.GetDevice(0), kSoundOpen2D | kSoundOpenNoCueThreads);
    SoundStream* stream = nullptr;
    manager.OpenStream("bench", kStreamLoop, &stream, &Source::Info, &Source::Read, &Source::Seek,
                       &Source::Close, &source);
    SoundInstance* ring = stream->ring;
    ring->buffer->Stop();
    const uint32_t partBytes = stream->partBytes;
    DSBCAPS caps;
    ring->buffer->GetCaps(&caps);
    std::vector<int> refills;  // cues whose next byte is still inside the ring
    for (size_t i = 0; i < ring->cues.size(); ++i)
      if (ring->cues[i].user == stream &&
          uint32_t(ring->cues[i].position) + 1 < caps.dwBufferBytes &&
          ring->cues[i].position % int32_t(partBytes) == int32_t(partBytes) - 1)
        refills.push_back(int(i));
    size_t next = 0;
    for (auto _ : state) {
      const int cue = refills[next];
      ring->nextCue = cue;
      ring->buffer->SetCurrentPosition(DWORD(ring->cues[size_t(cue)].position) + 1);
      manager.PollCues(ring);
      next = (next + 1) % refills.size();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * partBytes);
    manager.CloseStream(stream);
    manager.Close();
  }
  host::SetAudio(nullptr);
}
BENCHMARK(CuePollWithRefill);

void MemcpyOfAPart(benchmark::State& state) {
  std::vector<uint8_t> a(2760, 1), b(2760, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 2760);
}
BENCHMARK(MemcpyOfAPart);

}  // namespace
