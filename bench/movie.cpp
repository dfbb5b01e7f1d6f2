// Movie playback benchmarks: frames/s of the whole path (the player reading the HNM file, a
// temporary file warm in the page cache, and presenting each frame with its sound block,
// CHnmMovie::Update and Draw onto a 16-bit and a 32-bit surface), stepped as fast as it goes, for
// "IX", "JP" and "XV" clips at 640x480 of the same twelve shifted pictures; beside each, the bare
// decoder of the same frames (IxDecodeFrame, DecodeJpegBgr24Into, xvid_decore). The "IX" clip is
// inter (one key frame, then eleven delta frames, mostly copies), "XV" too (one key frame, eleven
// predicted ones), "JP" intra (twelve whole JPEG pictures): compare each path with its own
// decoder, not the codecs with one another. Goal: the whole path at most 1.25 times the bare
// decoder's time.
// Key frames beside key frames: a clip of noisy pictures, every one a key frame, decoded by
// IxDecodeFrame at 32 bits beside a bare tjDecompress2 of the same pictures (4:4:4 JPEG at the
// same quality, to 32-bit B,G,R,X at the same size). Goal: at least 600 key frames a second.
// The threaded player as the game runs it: MoviePlayer over the same "IX" frames (a silent HNM
// in memory, so the frames are paced by its clock thread's timer), its reader thread reading
// ahead, each picture delivered into the target and its spare; the clock is stepped by one
// frame period as soon as the previous frame is presented, beside the bare decoder of the same
// bits (movie/IX/bare IxDecodeFrame at 32 bits). Neither side times its start-up: the player's
// opening, start and first tick and its closing are left out, as the bare decoder's set-up is.
// bench-libs: video core world authoring image host xvidcore turbojpeg
#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <xvid.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "authoring/ApcWriter.h"
#include "authoring/HnmWriter.h"
#include "authoring/IxEncoder.h"
#include "authoring/XvidWriter.h"
#include "host/Clock.h"
#include "host/Jpeg.h"
#include "host/Sync.h"
#include "host/Winmm.h"
#include "image/MipImage.h"
#include "video/HnmMovie.h"
#include "video/MovieFrameDecoder.h"
#include "video/VideoFixtures.h"
#include "video/player/MoviePlayer.h"
#include "video/player/XvidDecoder.h"

using namespace Vorngen;

namespace {

constexpr int kWidth = 640, kHeight = 480, kFrames = 12;

struct Clip {
  std::vector<std::vector<uint8_t>> payloads;
  std::string path;  // the HNM file with an APC track
};

// The clip of the codec, made once and written to a temporary file.
const Clip& ClipOf(const char* tag) {
  static std::vector<std::pair<std::string, Clip>> clips;
  for (auto& [t, c] : clips)
    if (t == tag) return c;
  Clip clip;
  authoring::IxClipEncoder ix(kWidth, kHeight, 40);
  authoring::XvidClipEncoder xv(kWidth, kHeight, 4);
  for (int f = 0; f < kFrames; ++f) {
    const std::vector<uint32_t> picture = videotest::TestPicture(kWidth, kHeight, f);
    if (std::string(tag) == "IX") {
      clip.payloads.push_back(ix.Encode(picture.data()));
    } else if (std::string(tag) == "XV") {
      clip.payloads.push_back(xv.Encode(picture.data()));
    } else {
      std::vector<uint8_t> bgr(picture.size() * 3), jpeg;
      for (size_t i = 0; i < picture.size(); ++i)
        for (int c = 0; c < 3; ++c) bgr[3 * i + c] = static_cast<uint8_t>(picture[i] >> (8 * c));
      host::EncodeJpegBgr24(bgr.data(), kWidth, kHeight, 0, 75, jpeg);
      clip.payloads.push_back(jpeg);
    }
  }
  authoring::HnmMovieSpec movie;
  movie.width = kWidth;
  movie.height = kHeight;
  for (const auto& p : clip.payloads)
    movie.frames.push_back({{authoring::HnmChunkSpec{tag, 0, p}}});
  std::vector<int16_t> samples(22050 * 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<int16_t>(8000 * std::sin(double(i) * 0.05));
  const std::vector<uint8_t> apc = authoring::BuildApc(samples, 1, 22050);
  authoring::AddHnmSound(movie, apc, authoring::HnmSoundBlockSize(apc, movie.rateDivisor));
  const std::vector<uint8_t> bytes = authoring::BuildHnm(movie);
  clip.path =
      (std::filesystem::temp_directory_path() / ("ombra_bench_" + std::string(tag) + ".hnm"))
          .string();
  std::ofstream(clip.path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  clips.emplace_back(tag, std::move(clip));
  return clips.back().second;
}

// Noisy key frames: the test picture of each frame with independent noise of +-amplitude per
// channel (24: heavy grain, 6: light sensor noise).
constexpr int kKeyFrames = 8, kKeyQuality = 75;
struct KeyClip {
  std::vector<std::vector<uint8_t>> ix, jpeg;
};
KeyClip MakeNoisyKeyClip(int amplitude) {
  KeyClip c;
  std::mt19937 rng(51);
  std::uniform_int_distribution<int> noise(-amplitude, amplitude);
  for (int f = 0; f < kKeyFrames; ++f) {
    std::vector<uint32_t> picture = videotest::TestPicture(kWidth, kHeight, 5 * f);
    std::vector<uint8_t> bgr(picture.size() * 3), jpeg;
    for (size_t i = 0; i < picture.size(); ++i) {
      uint32_t p = 0;
      for (int k = 0; k < 3; ++k) {
        const int v = std::clamp(int((picture[i] >> (8 * k)) & 255) + noise(rng), 0, 255);
        p |= uint32_t(v) << (8 * k);
        bgr[3 * i + k] = static_cast<uint8_t>(v);
      }
      picture[i] = p;
    }
    c.ix.push_back(authoring::EncodeIxFrame(picture.data(), kWidth, kHeight, nullptr, kKeyQuality));
    host::EncodeJpegBgr24(bgr.data(), kWidth, kHeight, 0, kKeyQuality, jpeg, true);
    c.jpeg.push_back(std::move(jpeg));
  }
  return c;
}
const KeyClip& NoisyKeyClip(int amplitude) {
  static const KeyClip heavy = MakeNoisyKeyClip(24), light = MakeNoisyKeyClip(6);
  return amplitude == 24 ? heavy : light;
}

void KeyIx(benchmark::State& state) {
  const KeyClip& clip = NoisyKeyClip(static_cast<int>(state.range(0)));
  MovieFrameDecoder decoder;
  decoder.IxInit32(kHeight, kWidth);
  std::vector<uint8_t> out(decoder.FrameBytes());
  int64_t frames = 0;
  for (auto _ : state) {
    for (const auto& p : clip.ix) {
      if (!decoder.IxDecodeFrame(p.data(), p.size(), nullptr, out.data()))
        state.SkipWithError("IX key frame refused");
      ++frames;
    }
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.SetLabel("8 IX key frames");
}

void KeyTurbo(benchmark::State& state) {
  const KeyClip& clip = NoisyKeyClip(static_cast<int>(state.range(0)));
  tjhandle handle = tjInitDecompress();
  std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
  int64_t frames = 0;
  for (auto _ : state) {
    for (const auto& p : clip.jpeg) {
      if (tjDecompress2(handle, p.data(), static_cast<unsigned long>(p.size()), out.data(), kWidth,
                        kWidth * 4, kHeight, TJPF_BGRX, 0) != 0)
        state.SkipWithError("JPEG refused");
      ++frames;
    }
  }
  tjDestroy(handle);
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.SetLabel("ref: the same 8 pictures as whole JPEG pictures");
}

// A host clock that moves only when stepped.
class SteppedClock : public host::IClockSource {
 public:
  SteppedClock() : m_previous(host::SetClockSource(this)) {}
  ~SteppedClock() override { host::SetClockSource(m_previous); }
  SteppedClock(const SteppedClock&) = delete;
  SteppedClock& operator=(const SteppedClock&) = delete;
  uint64_t Nanoseconds() override { return m_now.load(); }
  void Step(uint32_t ms) {
    m_now += uint64_t{ms} * 1'000'000u;
    host::SyncTimers();
  }

 private:
  std::atomic<uint64_t> m_now{1'000'000'000ull};
  host::IClockSource* m_previous;
};

void ThreadedPlayer(benchmark::State& state) {
  const Clip& clip = ClipOf("IX");
  authoring::HnmMovieSpec movie;
  movie.width = kWidth;
  movie.height = kHeight;
  movie.rateDivisor = 0;
  for (const auto& p : clip.payloads)
    movie.frames.push_back({{authoring::HnmChunkSpec{"IX", 0, p}}});
  const std::vector<uint8_t> bytes = authoring::BuildHnm(movie);
  std::vector<uint8_t> target(size_t(kWidth) * kHeight * 4), spare(target.size());
  SteppedClock clock;
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MoviePlayer player;
    player.SetSource(MoviePlayer::kSourceMemory);
    if (player.OpenMemory(bytes.data(), bytes.size(), 32) != kMovieOk) {
      state.SkipWithError("the movie does not open");
      return;
    }
    host::CEvent* presented = player.CreateFrameEvent();
    player.SetSpareTarget(spare.data());
    if (player.Start(target.data(), MoviePlayer::kModeBuffer, nullptr, 16) != kMovieOk) {
      state.SkipWithError("the player does not start");
      return;
    }
    clock.Step(player.TimerPeriod());  // the first tick presents nothing
    state.ResumeTiming();
    for (int f = 0; f < kFrames; ++f) {
      clock.Step(player.TimerPeriod());
      if (!presented->Wait(5000)) {
        state.SkipWithError("a frame was not presented");
        return;
      }
      ++frames;
    }
    state.PauseTiming();
    player.Close();
    state.ResumeTiming();
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.SetLabel("the 12 IX frames through the player's threads (start-up and close not timed)");
}

// The whole path: open, then every frame stepped, taken by Update and drawn.
void FullPath(benchmark::State& state, const char* tag, int surfaceFormat) {
  const Clip& clip = ClipOf(tag);
  CMipImage surface(kWidth, kHeight, CPixelFormat(surfaceFormat));
  const CIntRect rect(0, 0, kWidth - 1, kHeight - 1);
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CHnmMovie movie;
    movie.Open(clip.path.c_str());
    movie.StartStepped();
    state.ResumeTiming();
    while (movie.StepFrame()) {
      movie.Update();
      movie.Draw(surface, rect, false);
      ++frames;
    }
    state.PauseTiming();
    movie.Close();
    state.ResumeTiming();
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  const std::string codec(tag);
  state.SetLabel("whole path: " +
                 std::string(codec == "IX"   ? "inter, 1 IX key + 11 delta frames"
                             : codec == "XV" ? "1 XviD key + 11 predicted frames"
                                             : "intra, 12 JPEG pictures") +
                 " with sound");
}

void BareIx(benchmark::State& state) {
  const Clip& clip = ClipOf("IX");
  MovieFrameDecoder decoder;
  decoder.IxInit32(kHeight, kWidth);
  std::vector<uint8_t> a(decoder.FrameBytes()), b(decoder.FrameBytes());
  int64_t frames = 0;
  for (auto _ : state) {
    for (const auto& p : clip.payloads) {
      decoder.IxDecodeFrame(p.data(), p.size(), b.data(), a.data());
      std::swap(a, b);
      ++frames;
    }
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.SetLabel("ref: inter, 1 IX key + 11 delta frames");
}

void BareJpeg(benchmark::State& state) {
  const Clip& clip = ClipOf("JP");
  std::vector<uint8_t> out(size_t(kWidth) * kHeight * 3);
  int64_t frames = 0;
  for (auto _ : state) {
    for (const auto& p : clip.payloads) {
      host::DecodeJpegBgr24Into(p.data(), p.size(), out.data(), kWidth * 3, kWidth, kHeight);
      ++frames;
    }
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.SetLabel("ref: intra, 12 JPEG pictures");
}

void BareXvid(benchmark::State& state) {
  const Clip& clip = ClipOf("XV");
  // Each frame followed by the zeroed bytes the library may read past its data.
  std::vector<std::vector<uint8_t>> padded;
  for (const auto& p : clip.payloads) {
    padded.emplace_back(p.size() + CXvidDecoder::kInputPadding);
    std::copy(p.begin(), p.end(), padded.back().begin());
  }
  std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
  int64_t frames = 0;
  for (auto _ : state) {
    // A decoder for each pass over the clip (its first frame holds the stream header): made on
    // the clock and destroyed off it, as the whole path makes its own at the first frame and
    // destroys it when the movie closes.
    xvid_dec_create_t create{};
    create.version = XVID_VERSION;
    xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr);
    for (size_t i = 0; i < padded.size(); ++i) {
      const uint8_t* data = padded[i].data();
      int left = static_cast<int>(clip.payloads[i].size());
      while (left > 0) {
        xvid_dec_frame_t frame{};
        frame.version = XVID_VERSION;
        frame.bitstream = const_cast<uint8_t*>(data);
        frame.length = left;
        frame.output.csp = XVID_CSP_BGRA;
        frame.output.plane[0] = out.data();
        frame.output.stride[0] = kWidth * 4;
        xvid_dec_stats_t stats{};
        stats.version = XVID_VERSION;
        const int used = xvid_decore(create.handle, XVID_DEC_DECODE, &frame, &stats);
        if (used <= 0) break;
        data += used;
        left -= used;
        if (stats.type > 0) break;
      }
      ++frames;
    }
    state.PauseTiming();
    xvid_decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
    state.ResumeTiming();
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.SetLabel("ref: 1 XviD key + 11 predicted frames");
}

BENCHMARK(KeyIx)
    ->Name("movie/IX key/IxDecodeFrame 32/noise")
    ->Arg(24)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(KeyTurbo)
    ->Name("movie/IX key/ref tjDecompress2 4:4:4/noise")
    ->Arg(24)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BareIx)->Name("movie/IX/bare IxDecodeFrame")->Unit(benchmark::kMillisecond);
BENCHMARK(ThreadedPlayer)
    ->Name("movie/IX/threaded player 32")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FullPath, ix16, "IX", kFormatR5G6B5)
    ->Name("movie/IX/full path 16")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullPath, ix32, "IX", kFormatA8R8G8B8)
    ->Name("movie/IX/full path 32")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BareJpeg)->Name("movie/JP/bare DecodeJpegBgr24Into")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullPath, jp16, "JP", kFormatR5G6B5)
    ->Name("movie/JP/full path 16")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullPath, jp32, "JP", kFormatA8R8G8B8)
    ->Name("movie/JP/full path 32")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BareXvid)->Name("movie/XV/bare xvid_decore")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullPath, xv16, "XV", kFormatR5G6B5)
    ->Name("movie/XV/full path 16")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FullPath, xv32, "XV", kFormatA8R8G8B8)
    ->Name("movie/XV/full path 32")
    ->Unit(benchmark::kMillisecond);

}  // namespace
