// Sound file readers: APC decoding beside reading the same PCM from a WAV, both through the
// sample callbacks on a loose game file; Ogg Vorbis through the reader from an archive entry
// beside a bare ov_read loop over the same bytes in memory.
// bench-libs: sound authoring
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "authoring/ApcWriter.h"
#include "authoring/OggWriter.h"
#include "authoring/WavWriter.h"
#include "sound/ApcReader.h"
#include "sound/OggReader.h"
#include "sound/SoundFixtures.h"
#include "sound/WavReader.h"

using namespace Vorngen;

namespace {

constexpr int kRate = 44100;
// Ten seconds are 441000 frames, or 1764000 bytes as 16-bit stereo.
constexpr size_t kPcmFrames = 10 * kRate;  // ten seconds of stereo
constexpr size_t kOggFrames = 5 * kRate;

// ogg keeps the same bytes that go into the archive entry, so the bare loop decodes the same
// stream as the reader.
struct Files {
  soundtest::SoundFileTree tree;
  std::string ogg;
};

// The lambda runs on the first call only, and later calls share its files. Callers fetch them
// before their timed loop, which keeps the encoding and mounting out of the results.
Files& Shared() {
  static std::unique_ptr<Files> files = [] {
    auto f = std::make_unique<Files>();
    AdpcmInit(kAdpcmLibraryVersion);
    const std::vector<int16_t> pcm = soundtest::Sine(kPcmFrames, 2, kRate, 440, 0.5);
    const std::vector<uint8_t> apc = authoring::BuildApc(pcm, 2, kRate);
    authoring::WavFixture wav;
    wav.channels = 2;
    wav.samplesPerSec = kRate;
    // The WAV gets the very samples the APC was built from, so both loads cover the same sound.
    wav.pcm = soundtest::PcmBytes(pcm);
    f->ogg = authoring::BuildOgg(soundtest::Sine(kOggFrames, 2, kRate, 440, 0.5), 2, kRate);
    f->tree.Add("snd\\tone.apc", std::string(apc.begin(), apc.end()), false);
    f->tree.Add("snd\\tone.wav", authoring::BuildWav(wav), false);
    f->tree.Add("ogg\\tone.ogg", f->ogg, true);
    if (!f->tree.Mount()) std::abort();
    return f;
  }();
  return *files;
}

// open, one read of everything, close: a sample load as the library makes it.
template <typename State>
void LoadSample(benchmark::State& state, int type, const char* name) {
  // State must be the reader state that belongs to type. The callbacks get only its address, so
  // the compiler can't catch a wrong pair.
  Files& files = Shared();
  const SoundReaderSet& set = *SampleReaders(type);
  std::vector<uint8_t> pcm;
  size_t samples = 0;
  for (auto _ : state) {
    // A new state each time makes every iteration a full load from the start of the file.
    State reader;
    reader.files = &files.tree.files;
    uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
    if (!set.open(name, &bytes, &rate, &bits, &channels, &reader)) std::abort();
    // open reports the size first, and the buffer is fitted to it before read fills it. Later
    // iterations find the same size, so they don't allocate again.
    pcm.resize(bytes);
    if (!set.read(pcm.data(), bytes, &reader)) std::abort();
    set.close(&reader);
    benchmark::DoNotOptimize(pcm.data());
    // A sample is two bytes and each channel counts separately, so 1764000 bytes add 882000
    // samples.
    samples += bytes / 2;
  }
  state.SetItemsProcessed(static_cast<int64_t>(samples));
}

void BM_ApcSampleDecode(benchmark::State& state) {
  LoadSample<ApcSampleState>(state, kReaderApc, "snd\\tone.apc");
}

void BM_WavSampleReadSamePcm(benchmark::State& state) {
  LoadSample<WavReaderState>(state, kReaderWav, "snd\\tone.wav");
}

void BM_OggReaderFromArchive(benchmark::State& state) {
  LoadSample<OggReaderState>(state, kReaderOgg, "ogg\\tone.ogg");
}

void BM_OggBareOvReadInMemory(benchmark::State& state) {
  Files& files = Shared();
  // Four bytes a frame, for two channels of 16 bits, make 882000 bytes.
  std::vector<char> pcm(kOggFrames * 4);
  size_t samples = 0;
  for (auto _ : state) {
    FILE* memory = fmemopen(files.ogg.data(), files.ogg.size(), "rb");
    OggVorbis_File decoder;
    // With OV_CALLBACKS_NOCLOSE, ov_clear leaves the FILE open, so the loop closes it itself
    // afterwards.
    if (ov_open_callbacks(memory, &decoder, nullptr, 0, OV_CALLBACKS_NOCLOSE) < 0) std::abort();
    size_t done = 0;
    int stream = 0;
    long n;
    // ov_read may return less than was asked for, so it is called until the buffer is full. Zero
    // at the end of the stream or a negative error also ends the loop. The arguments 0, 2, 1 ask
    // for little-endian, 16-bit, signed samples.
    while (done < pcm.size() &&
           (n = ov_read(&decoder, pcm.data() + done, static_cast<int>(pcm.size() - done), 0, 2, 1,
                        &stream)) > 0)
      done += static_cast<size_t>(n);
    ov_clear(&decoder);
    std::fclose(memory);
    benchmark::DoNotOptimize(pcm.data());
    samples += done / 2;
  }
  state.SetItemsProcessed(static_cast<int64_t>(samples));
}

}  // namespace

BENCHMARK(BM_ApcSampleDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WavSampleReadSamePcm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggReaderFromArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OggBareOvReadInMemory)->Unit(benchmark::kMillisecond);
