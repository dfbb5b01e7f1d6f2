// The movie player: set-up and its refusals, silent movies on the timer and the fake clock,
// sound through waveOut on the stepped audio device, the pictures of each codec, the ways a
// movie stops, and Close at any moment.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>

#include "MovieFixtures.h"
#include "authoring/BigFileWriter.h"
#include "core/files/BigFile.h"
#include "core/files/FileManager.h"
#include "ddmgr/DirectDrawManager.h"
#include "host/MemoryDisplay.h"
#include "host/Winmm.h"
#include "sound/Adpcm.h"
#include "sound/library/SoundManager.h"
#include "support/FakeClock.h"
#include "support/SteppedAudio.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"
#include "video/player/MoviePlayer.h"

using namespace Vorngen;
using videotest::TestMovie;

namespace {

constexpr uint32_t kWaitMs = 5000;

// A player over a movie in memory with a 32-bit target and its spare.
struct Played {
  std::vector<uint8_t> bytes;
  MoviePlayer player;
  std::vector<uint8_t> target, spare;
  host::CEvent* frame = nullptr;

  explicit Played(const TestMovie& movie) : bytes(movie.Bytes()) {
    const size_t size = size_t{movie.spec.width} * movie.spec.height * 4;
    target.assign(size, 0);
    spare.assign(size, 0);
  }
  int Open(int depth = 32) {
    player.SetSource(MoviePlayer::kSourceMemory);
    return player.OpenMemory(bytes.data(), bytes.size(), depth);
  }
  // With a spare the pictures are decoded straight into the two targets; without one they are
  // copied from the player's own buffers into the one target.
  int Start(int slots = 16, bool withSpare = true) {
    frame = player.CreateFrameEvent();
    if (withSpare) player.SetSpareTarget(spare.data());
    return player.Start(target.data(), MoviePlayer::kModeBuffer, nullptr, slots);
  }
  // The picture delivered last as 0x00RRGGBB words.
  std::vector<uint32_t> Picture(bool* fresh = nullptr) {
    MoviePicture kind;
    bool isNew;
    const void* p = player.LockPicture(kind, isNew);
    std::vector<uint32_t> out;
    if (p && kind == MoviePicture::kOutputDepth) {
      out.resize(size_t(player.GetWidth()) * player.GetHeight());
      std::memcpy(out.data(), p, out.size() * 4);
      for (uint32_t& v : out) v &= 0x00FFFFFF;
    }
    player.UnlockPicture();
    if (fresh) *fresh = isNew;
    return out;
  }
};

// The movie's whole APC track decoded in one go.
std::vector<int16_t> DirectDecode(const TestMovie& movie) {
  int32_t pcmBytes = 0, rate = 0, stereo = 0;
  if (AdpcmReadHeader(movie.apc.data(), &pcmBytes, &rate, &stereo) != kAdpcmOk) return {};
  std::vector<int16_t> direct(size_t(pcmBytes) / 2);
  if (AdpcmDecodeAll(movie.apc.data(), movie.apc.size(), direct.data()) != kAdpcmOk) return {};
  return direct;
}

// Ticks the timer of a silent movie once on the fake clock.
void Tick(testsupport::FakeClock& clock, const MoviePlayer& player) {
  clock.Advance(player.TimerPeriod());
  host::SyncTimers();
}

TEST(MoviePlayer, ConfigureAndSettersRefuseWhatTheyMust) {
  MoviePlayer player;
  EXPECT_EQ(player.Configure(10000, 0), kMovieBadVersion);
  EXPECT_EQ(player.Configure(kMoviePlayerVersion, 0), kMovieOk);
  EXPECT_TRUE(player.SetVolume(99));
  EXPECT_FALSE(player.SetVolume(100));
  EXPECT_FALSE(player.SetVolume(-1));
  for (float rate : {0.0f, -5.0f, NAN, INFINITY}) EXPECT_FALSE(player.SetRate(rate)) << rate;
  EXPECT_TRUE(player.SetRate(12.5f));
  EXPECT_FALSE(player.SetDisplaySize(640));
  EXPECT_EQ(player.GetLastError(), kMovieUnsupported);
  EXPECT_FALSE(player.SetSource(7));
  EXPECT_EQ(player.SetOutputDepth(32), kMovieCannotOpen);  // no file open
  EXPECT_TRUE(MoviePlayerHasDirectX());                    // level 7
}

TEST(MoviePlayer, OpenFailsWithItsCode) {
  testsupport::TempDir dir;
  TestMovie ix = videotest::IxMovie(16, 16, 3);
  std::vector<uint8_t> good = ix.Bytes();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int depth;
    int code;
  } cases[] = {
      {"a short header", std::vector<uint8_t>(good.begin(), good.begin() + 40), 32,
       kMovieNotRunning},
      {"more frames than the file holds",
       [&] {
         auto b = good;
         b[16] = 0xFF, b[17] = 0x7F;
         return b;
       }(),
       32, kMovieNotRunning},
      {"a depth the player has no format for", good, 24, kMovieUnsupported},
      {"a good movie", good, 32, kMovieOk},
      {"a good movie without a depth", good, 0, kMovieOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path =
        dir.Write("m.hnm", std::string(c.bytes.begin(), c.bytes.end())).string();
    MoviePlayer player;
    EXPECT_EQ(player.Open(path.c_str(), c.depth), c.code);
    EXPECT_EQ(player.IsOpen(), c.code == kMovieOk);
  }
  MoviePlayer player;
  EXPECT_EQ(player.Open((dir.Path() / "missing.hnm").c_str(), 32), kMovieCannotOpen);
}

TEST(MoviePlayer, SilentMoviePresentsFrameZeroOnTheSecondTickAndEndsAfterTheLast) {
  testsupport::FakeClock clock;
  TestMovie movie = videotest::IxMovie(32, 16, 4, 0);  // divisor 0: 15 frames a second
  Played p(movie);
  ASSERT_EQ(p.Open(), kMovieOk);
  ASSERT_EQ(p.Start(16, false), kMovieOk);
  EXPECT_EQ(p.player.TimerPeriod(), 66u);
  Tick(clock, p.player);
  EXPECT_EQ(p.player.GetCurrentFrame(), 0);  // the first tick presents nothing
  EXPECT_FALSE(p.frame->Wait(0));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Tick(clock, p.player);
    ASSERT_TRUE(p.frame->Wait(kWaitMs));
    EXPECT_EQ(p.player.GetCurrentFrame(), i + 1);
    bool fresh = false;
    EXPECT_EQ(p.Picture(&fresh), movie.pictures[size_t(i)]);
    EXPECT_TRUE(fresh);
  }
  // The reader ends the movie (its wake-up may merge with the last frame's).
  for (int i = 0; i < 500 && p.player.IsRunning(); ++i) p.frame->Wait(10);
  EXPECT_FALSE(p.player.IsRunning());
  EXPECT_EQ(p.player.GetLastError(), kMovieOk);
  p.player.Close();
}

TEST(MoviePlayer, PlaysAMovieFromABigFileArchive) {
  testsupport::FakeClock clock;
  testsupport::TempDir dir;
  TestMovie movie = videotest::IxMovie(16, 16, 2);
  const std::vector<uint8_t> bytes = movie.Bytes();
  authoring::CBigFileWriter writer;
  ASSERT_TRUE(writer.AddFile("hnm\\a.hnm", std::string(bytes.begin(), bytes.end())));
  const std::string path = (dir.Path() / "movies.bf").string();
  ASSERT_TRUE(writer.Write(path));
  std::unique_ptr<CBigFile> archive = CFileManager::OpenArchive(path.c_str());
  ASSERT_NE(archive, nullptr);
  MoviePlayer player;
  EXPECT_FALSE(player.SetSource(MoviePlayer::kSourceBigFile));  // no archive
  ASSERT_TRUE(player.SetSource(MoviePlayer::kSourceBigFile, archive.get()));
  EXPECT_EQ(player.Open("HNM\\MISSING.HNM", 32), kMovieCannotOpen);
  ASSERT_EQ(player.Open("HNM\\A.HNM", 32), kMovieOk);
  std::vector<uint32_t> target(16 * 16);
  host::CEvent* frame = player.CreateFrameEvent();
  ASSERT_EQ(player.Start(target.data(), MoviePlayer::kModeBuffer, nullptr, 4), kMovieOk);
  Tick(clock, player);
  for (int f = 0; f < 2; ++f) {
    Tick(clock, player);
    ASSERT_TRUE(frame->Wait(kWaitMs));
    for (uint32_t& p : target) p &= 0x00FFFFFF;
    EXPECT_EQ(target, movie.pictures[size_t(f)]);
  }
}

TEST(MoviePlayer, TwoPlayersDecodeWithTheirOwnDecoders) {
  testsupport::FakeClock clock;
  TestMovie a = videotest::IxMovie(32, 16, 3), b = videotest::IxMovie(16, 32, 3);
  Played pa(a), pb(b);
  ASSERT_EQ(pa.Open(), kMovieOk);
  ASSERT_EQ(pb.Open(16), kMovieOk);  // another size and depth in between
  ASSERT_EQ(pa.Start(), kMovieOk);
  ASSERT_EQ(pb.Start(), kMovieOk);
  clock.Advance(pa.player.TimerPeriod());
  host::SyncTimers();
  for (int i = 0; i < 3; ++i) {
    clock.Advance(pa.player.TimerPeriod());
    host::SyncTimers();
    ASSERT_TRUE(pa.frame->Wait(kWaitMs));
    ASSERT_TRUE(pb.frame->Wait(kWaitMs));
    EXPECT_EQ(pa.Picture(), a.pictures[size_t(i)]);
  }
}

// A stream of another size than the header's, its VOL frame and a frame without one, is refused
// until a stream of the movie's size starts again with its VOL.
TEST(MoviePlayer, XvidPicturesEqualADirectDecodeAndAnotherSizeIsRefusedUntilAVolOfOurs) {
  testsupport::FakeClock clock;
  TestMovie movie = videotest::XvMovie(48, 32, 3);
  ASSERT_FALSE(movie.spec.frames[0].chunks[0].payload.empty());
  TestMovie other = videotest::XvMovie(64, 48, 2);
  TestMovie again = videotest::XvMovie(48, 32, 2);
  for (const auto& frame : other.spec.frames) movie.spec.frames.push_back(frame);
  for (const auto& frame : again.spec.frames) movie.spec.frames.push_back(frame);
  movie.pictures.insert(movie.pictures.end(), 2, {});
  movie.pictures.insert(movie.pictures.end(), again.pictures.begin(), again.pictures.end());
  Played p(movie);
  ASSERT_EQ(p.Open(), kMovieOk);
  ASSERT_EQ(p.Start(), kMovieOk);
  Tick(clock, p.player);
  for (size_t i = 0; i < movie.pictures.size(); ++i) {
    SCOPED_TRACE(i);
    Tick(clock, p.player);
    ASSERT_TRUE(p.frame->Wait(kWaitMs));
    bool fresh;
    const std::vector<uint32_t> picture = p.Picture(&fresh);
    const bool refused = movie.pictures[i].empty();
    EXPECT_EQ(fresh, !refused);  // a refused frame delivers nothing new
    if (!refused) {
      EXPECT_EQ(picture, movie.pictures[i]);
    }
  }
  EXPECT_EQ(p.player.GetLastError(), kMovieOk);
}

TEST(MoviePlayer, JpegPicturesEqualADirectDecodeInEitherColorOrder) {
  testsupport::FakeClock clock;
  for (bool rgb : {false, true}) {
    SCOPED_TRACE(rgb);
    std::vector<std::vector<uint8_t>> rows;
    TestMovie movie = videotest::JpMovie(24, 16, 2, rgb, &rows);
    Played p(movie);
    ASSERT_EQ(p.Open(), kMovieOk);
    ASSERT_EQ(p.Start(), kMovieOk);
    Tick(clock, p.player);
    for (int i = 0; i < 2; ++i) {
      Tick(clock, p.player);
      ASSERT_TRUE(p.frame->Wait(kWaitMs));
      MoviePicture kind;
      bool fresh;
      const auto* picture = static_cast<const uint8_t*>(p.player.LockPicture(kind, fresh));
      EXPECT_EQ(kind, MoviePicture::kRows24);
      EXPECT_EQ(std::vector<uint8_t>(picture, picture + rows[size_t(i)].size()), rows[size_t(i)]);
      p.player.UnlockPicture();
    }
  }
}

TEST(MoviePlayer, AJpegPictureSizedUnlikeTheHeaderIsRefusedAndThePreviousStays) {
  testsupport::FakeClock clock;
  TestMovie movie = videotest::JpMovie(24, 16, 1);
  TestMovie larger = videotest::JpMovie(48, 32, 1);
  movie.spec.frames.push_back(larger.spec.frames[0]);
  Played p(movie);
  ASSERT_EQ(p.Open(), kMovieOk);
  ASSERT_EQ(p.Start(), kMovieOk);
  Tick(clock, p.player);
  Tick(clock, p.player);
  ASSERT_TRUE(p.frame->Wait(kWaitMs));
  MoviePicture kind;
  bool fresh;
  const void* first = p.player.LockPicture(kind, fresh);
  p.player.UnlockPicture();
  EXPECT_TRUE(fresh);
  Tick(clock, p.player);
  ASSERT_TRUE(p.frame->Wait(kWaitMs));
  EXPECT_EQ(p.player.LockPicture(kind, fresh), first);
  p.player.UnlockPicture();
  EXPECT_FALSE(fresh);  // nothing new was delivered for frame 1
  EXPECT_EQ(p.player.GetLastError(), kMovieOk);
}

TEST(MoviePlayer, DamagedMoviesStopWithTheirCodeAndWakeTheConsumer) {
  testsupport::FakeClock clock;
  // Bytes of the first two frames' end: where frame 2's word starts.
  auto frame2 = [](const TestMovie& m) {
    auto s = m.spec;
    s.frames.resize(2);
    return authoring::BuildHnm(s).size();
  };
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>(TestMovie&)> damage;
    int code;
  } cases[] = {
      {"a frame without a picture",
       [](TestMovie& m) {
         m.spec.frames[1].chunks[0].tag = "ZZ";
         return m.Bytes();
       },
       kMovieNoPicture},
      {"a cut file",
       [](TestMovie& m) {
         auto b = m.Bytes();
         b.erase(b.end() - 10, b.end());
         return b;
       },
       kMovieNotRunning},
      {"a frame word below 4",
       [&](TestMovie& m) {
         auto b = m.Bytes();
         const size_t at = frame2(m);
         b[at] = 3, b[at + 1] = 0, b[at + 2] = 0;
         return b;
       },
       kMovieBadFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMovie movie = videotest::IxMovie(16, 16, 4);
    Played p(movie);
    p.bytes = c.damage(movie);
    ASSERT_EQ(p.Open(), kMovieOk);
    ASSERT_EQ(p.Start(1), kMovieOk);  // one slot: the reader keeps pace with the pictures
    for (int i = 0; i < 6 && p.player.IsRunning(); ++i) {
      Tick(clock, p.player);
      p.frame->Wait(200);
    }
    EXPECT_FALSE(p.player.IsRunning());
    EXPECT_EQ(p.player.GetLastError(), c.code);
    p.player.Close();
  }
}

// The reader fills min(slots, frames) slots ahead; a second Start is refused; Close while the
// reader waits for a free slot returns, and a closed player must be opened again.
TEST(MoviePlayer, ReadAheadFillsTheSlotsAndCloseDuringItReturns) {
  const struct { int slots, buffered; } cases[] = {{2, 2}, {16, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slots);
    TestMovie movie = videotest::IxMovie(16, 16, 10);
    Played p(movie);
    ASSERT_EQ(p.Open(), kMovieOk);
    ASSERT_EQ(p.Start(c.slots), kMovieOk);
    for (int i = 0; i < 500 && p.player.GetBufferedFrames() < c.buffered; ++i) p.frame->Wait(1);
    EXPECT_EQ(p.player.GetBufferedFrames(), c.buffered);
    EXPECT_EQ(p.player.Start(p.target.data(), MoviePlayer::kModeBuffer, nullptr, 4),
              kMovieNotRunning);
    p.player.Close();
    EXPECT_FALSE(p.player.IsOpen());
    EXPECT_EQ(p.player.Start(p.target.data(), MoviePlayer::kModeBuffer, nullptr, 4),
              kMovieNotRunning);
  }
}

TEST(MoviePlayer, SoundThroughWaveOutGivesTheDirectDecodeAndPacesTheFrames) {
  testsupport::SteppedAudio audio(48000);
  TestMovie movie = videotest::IxMovie(16, 16, 12);
  videotest::AddTone(movie, 48000, 43 * 0.04);
  Played p(movie);
  ASSERT_EQ(p.Open(), kMovieOk);
  ASSERT_EQ(p.Start(), kMovieOk);
  ASSERT_TRUE(p.player.HasSound());
  EXPECT_EQ(p.player.BlockBytes(), 3840u);
  EXPECT_EQ(p.player.GetCurrentFrame(), 1);  // frame 0 in the pre-roll, told as any other
  EXPECT_TRUE(p.frame->Wait(0));
  EXPECT_EQ(p.Picture(), movie.pictures[0]);

  int32_t pcmBytes = 0, rate = 0, stereo = 0;
  ASSERT_EQ(AdpcmReadHeader(movie.apc.data(), &pcmBytes, &rate, &stereo), kAdpcmOk);
  std::vector<int16_t> direct(size_t(pcmBytes) / 2);
  ASSERT_EQ(AdpcmDecodeAll(movie.apc.data(), movie.apc.size(), direct.data()), kAdpcmOk);

  std::vector<int16_t> heard;
  for (int f = 1; f < 12; ++f) {
    SCOPED_TRACE(f);
    const std::vector<int16_t>& out = audio.Step(1920);
    for (size_t i = 0; i < out.size(); i += 2) heard.push_back(out[i]);
    ASSERT_TRUE(p.frame->Wait(kWaitMs));
    EXPECT_EQ(p.player.GetCurrentFrame(), f + 1);
    EXPECT_EQ(p.Picture(), movie.pictures[size_t(f)]);
  }
  ASSERT_LE(heard.size(), direct.size());
  EXPECT_TRUE(std::equal(heard.begin(), heard.end(), direct.begin()));
  p.player.Close();
}

TEST(MoviePlayer, SoundThroughTheSoundLibraryStreamGivesTheDirectDecode) {
  testsupport::FakeClock clock;
  testsupport::SteppedAudio audio(48000);
  host::CMemoryDisplay window;
  CSoundManager sound;
  ASSERT_TRUE(sound.Initialize(kSoundLibraryVersion, false));
  // Cues polled by the test: each poll refills the parts played.
  ASSERT_TRUE(sound.Open(&window, sound.GetDevice(0), kSoundOpen2D | kSoundOpenNoCueThreads));
  TestMovie movie = videotest::IxMovie(16, 16, 12);
  videotest::AddTone(movie, 48000, 43 * 0.04);
  int32_t pcmBytes = 0, rate = 0, stereo = 0;
  ASSERT_EQ(AdpcmReadHeader(movie.apc.data(), &pcmBytes, &rate, &stereo), kAdpcmOk);
  std::vector<int16_t> direct(size_t(pcmBytes) / 2);
  ASSERT_EQ(AdpcmDecodeAll(movie.apc.data(), movie.apc.size(), direct.data()), kAdpcmOk);
  {
    Played p(movie);
    ASSERT_EQ(p.player.Configure(kMoviePlayerVersion, 0, &sound), kMovieOk);
    ASSERT_EQ(p.Open(), kMovieOk);
    ASSERT_EQ(p.Start(), kMovieOk);
    ASSERT_TRUE(p.player.SoundThroughLibrary());
    EXPECT_EQ(p.player.GetCurrentFrame(), 1);  // the ring's first fill: frame 0, 32 blocks
    std::vector<int16_t> heard;
    for (int ms = 0; ms < 400; ms += 5) {
      const std::vector<int16_t>& out = audio.Step(240);
      for (size_t i = 0; i < out.size(); i += 2) heard.push_back(out[i]);
      clock.Advance(5);
      sound.PollAllCues();
    }
    EXPECT_GT(p.player.GetCurrentFrame(), 5);
    EXPECT_EQ(p.Picture(), movie.pictures[size_t(p.player.GetCurrentFrame() - 1)]);
    ASSERT_LE(heard.size(), direct.size());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), direct.begin()));
  }
  sound.Close();
}

TEST(MoviePlayer, LoopingStartsAgainAtFrameZeroWithTheKeptSound) {
  testsupport::SteppedAudio audio(48000);
  TestMovie movie = videotest::IxMovie(16, 16, 6);
  videotest::AddTone(movie, 48000, 37 * 0.04);
  Played p(movie);
  ASSERT_EQ(p.Open(), kMovieOk);
  ASSERT_TRUE(p.player.SetLoop(1));
  ASSERT_EQ(p.Start(4), kMovieOk);
  ASSERT_TRUE(p.frame->Wait(0));  // frame 0
  // Two passes and a half: the blocks of the last 31 frames of each pass and frame 0 of the
  // later ones come from the kept first chunk, inside it.
  for (int f = 1; f < 15; ++f) {
    SCOPED_TRACE(f);
    audio.Step(1920);
    ASSERT_TRUE(p.frame->Wait(kWaitMs));
    EXPECT_EQ(p.player.GetCurrentFrame(), (f + 1) % 6);
    EXPECT_EQ(p.Picture(), movie.pictures[size_t(f % 6)]);
  }
  EXPECT_TRUE(p.player.IsRunning());
  EXPECT_EQ(p.player.GetLastError(), kMovieOk);
}

// A looped movie longer than the 32 blocks the sound runs ahead: every pass sounds as the track
// decoded from its start and shows the pictures from frame 0, whether the frames are read again
// (fewer slots than frames) or kept in memory.
TEST(MoviePlayer, EveryLoopedPassPlaysTheSoundAndPicturesFromTheStart) {
  constexpr int kFrames = 40, kBlock = 1920;
  TestMovie movie = videotest::IxMovie(16, 16, kFrames);
  videotest::AddTone(movie, 48000, kFrames * 0.04);
  const std::vector<int16_t> direct = DirectDecode(movie);
  ASSERT_EQ(direct.size(), size_t(kFrames) * kBlock);
  for (int slots : {4, 64}) {
    SCOPED_TRACE(slots);
    testsupport::SteppedAudio audio(48000);
    Played p(movie);
    ASSERT_EQ(p.Open(), kMovieOk);
    ASSERT_TRUE(p.player.SetLoop(1));
    ASSERT_EQ(p.Start(slots), kMovieOk);
    ASSERT_TRUE(p.frame->Wait(0));  // frame 0
    std::vector<int16_t> heard;
    for (int t = 0; t < 2 * kFrames + 8; ++t) {
      SCOPED_TRACE(t);
      const std::vector<int16_t>& out = audio.Step(kBlock);
      for (size_t i = 0; i < out.size(); i += 2) heard.push_back(out[i]);
      ASSERT_TRUE(p.frame->Wait(kWaitMs));
      ASSERT_EQ(p.player.GetCurrentFrame(), (t + 2) % kFrames);
      ASSERT_EQ(p.Picture(), movie.pictures[size_t((t + 1) % kFrames)]);
    }
    ASSERT_EQ(heard.size(), size_t(2 * kFrames + 8) * kBlock);
    for (size_t i = 0; i < heard.size(); ++i)
      ASSERT_EQ(heard[i], direct[i % direct.size()])
          << "pass " << i / direct.size() << ", frame " << i % direct.size() / kBlock;
    EXPECT_EQ(p.player.GetLastError(), kMovieOk);
  }
}

// A chunk whose size runs past the end of its frame is not there: an "AL" chunk draws no overlay
// and a sound chunk gives a silent block, while the frame's other chunks still count.
TEST(MoviePlayer, AChunkRunningPastItsFrameIsNotUsed) {
  testsupport::SteppedAudio audio(48000);
  for (const char* tag : {"AL", "AA"}) {
    SCOPED_TRACE(tag);
    TestMovie movie = videotest::IxMovie(16, 8, 3);
    videotest::AddTone(movie, 48000, 35 * 0.04);
    std::vector<authoring::HnmChunkSpec>& chunks = movie.spec.frames[1].chunks;  // IX, AA
    const bool overlayPast = std::string(tag) == "AL";
    chunks.insert(chunks.end() - (overlayPast ? 0 : 1), {"AL", 0, {15, 31, 15, 0}, -1});
    // Frame 1's last chunk claims 8 bytes more than the frame holds.
    std::vector<uint8_t> bytes = movie.Bytes();
    auto until = movie.spec;
    until.frames.resize(2);
    const size_t end = authoring::BuildHnm(until).size();
    const auto& last = chunks.back();
    ASSERT_EQ(last.tag, tag);
    const size_t head = end - ((8 + last.payload.size() + 3) & ~size_t{3});
    bytes[head] = static_cast<uint8_t>(bytes[head] + 8);
    struct Seen {
      int overlays = 0;
      std::vector<int16_t> pcm;
    } seen;
    Played p(movie);
    p.bytes = bytes;
    p.player.SetOverlayCallback(
        [](int phase, void* picture, int, void* user) {
          if (phase != 0) return;
          ++static_cast<Seen*>(user)->overlays;
          std::fill_n(static_cast<uint32_t*>(picture), 16 * 8, 0x00FF00FFu);
        },
        &seen);
    ASSERT_TRUE(p.player.SetSoundCallback(
        [](const uint8_t* pcm, size_t bytes, void* user) {
          auto& out = static_cast<Seen*>(user)->pcm;
          const auto* samples = reinterpret_cast<const int16_t*>(pcm);
          out.insert(out.end(), samples, samples + bytes / 2);
        },
        &seen));
    ASSERT_EQ(p.Open(), kMovieOk);
    ASSERT_EQ(p.Start(), kMovieOk);
    ASSERT_TRUE(p.frame->Wait(0));  // frame 0
    audio.Step(1920);
    ASSERT_TRUE(p.frame->Wait(kWaitMs));
    ASSERT_EQ(p.player.GetCurrentFrame(), 2);
    EXPECT_EQ(p.player.GetLastError(), kMovieOk);
    EXPECT_EQ(seen.overlays, overlayPast ? 0 : 1);
    if (overlayPast) {
      EXPECT_EQ(p.Picture(), movie.pictures[1]);
    } else {
      EXPECT_NE(p.Picture(), movie.pictures[1]);
    }
    // Frame 1's block follows frame 0's 32: the track's block 32, or silence.
    ASSERT_EQ(seen.pcm.size(), 33u * 1920);
    const std::vector<int16_t> direct = DirectDecode(movie);
    const std::vector<int16_t> block(seen.pcm.begin() + 32 * 1920, seen.pcm.end());
    if (overlayPast) {
      EXPECT_TRUE(std::equal(block.begin(), block.end(), direct.begin() + 32 * 1920));
    } else {
      EXPECT_EQ(block, std::vector<int16_t>(1920, 0));
    }
    p.player.Close();
  }
}

TEST(MoviePlayer, CloseFromTheFrameCallbackDoesNotWaitForItself) {
  testsupport::FakeClock clock;
  testsupport::SteppedAudio audio(48000);
  for (bool sound : {false, true}) {
    SCOPED_TRACE(sound);
    TestMovie movie = videotest::IxMovie(16, 16, 6);
    if (sound) videotest::AddTone(movie, 48000, 37 * 0.04);
    Played p(movie);
    ASSERT_EQ(p.Open(), kMovieOk);
    host::CEvent closed(true);
    struct Context {
      MoviePlayer* player;
      host::CEvent* closed;
    } context{&p.player, &closed};
    ASSERT_TRUE(p.player.SetFrameCallback(
        [](void* user) {
          auto* c = static_cast<Context*>(user);
          c->player->Close();
          c->closed->Set();
        },
        &context));
    ASSERT_EQ(p.player.Start(p.target.data(), MoviePlayer::kModeBuffer, nullptr, 4), kMovieOk);
    if (sound) {
      audio.Step(1920);
    } else {
      Tick(clock, p.player);
      Tick(clock, p.player);
    }
    ASSERT_TRUE(closed.Wait(kWaitMs));
    EXPECT_FALSE(p.player.IsOpen());
  }
}

// Plays a 4-frame movie with OpenAndPlay on a memory host display (through a DirectDrawManager
// when one is given) and checks that each picture reaches the display at its next pump only.
void PlayInWindow(bool throughManager) {
  testsupport::FakeClock clock;
  testsupport::TempDir dir;
  TestMovie movie = videotest::IxMovie(32, 16, 4);
  const std::vector<uint8_t> bytes = movie.Bytes();
  const std::string path = dir.Write("m.hnm", std::string(bytes.begin(), bytes.end())).string();
  // The pictures at 16 bits, as a direct decode gives them.
  MovieFrameDecoder decoder;
  ASSERT_TRUE(decoder.IxInit16(16, 32));
  std::vector<std::vector<uint8_t>> expected;
  std::vector<uint8_t> previous(decoder.FrameBytes()), current(decoder.FrameBytes());
  for (const auto& frame : movie.spec.frames) {
    const auto& payload = frame.chunks[0].payload;
    ASSERT_TRUE(
        decoder.IxDecodeFrame(payload.data(), payload.size(), previous.data(), current.data()));
    expected.push_back(current);
    previous.swap(current);
  }
  auto owned = std::make_unique<host::CMemoryDisplay>();
  host::CMemoryDisplay& display = *owned;
  std::unique_ptr<host::CHostDisplay> before = host::SetDisplay(std::move(owned));
  struct Restore {
    std::unique_ptr<host::CHostDisplay>& display;
    ~Restore() { host::SetDisplay(std::move(display)); }
  } restore{before};
  MoviePlayer player;
  DirectDrawManager manager;
  if (throughManager) {
    ASSERT_TRUE(display.Open("Movie", 32, 16, false));
    ASSERT_EQ(manager.Init(kDDManagerVersion, false), 1);
    ASSERT_EQ(manager.Open(&display, manager.GetDevice(0), kDDWindowed, 0), 1);
    manager.SetVerticalBlankFlag(0);
    ASSERT_EQ(manager.SetDisplayMode(32, 16, 16, 0), 1);
    ASSERT_EQ(player.Configure(kMoviePlayerVersion, 0, nullptr, &manager), kMovieOk);
  }
  ASSERT_EQ(player.OpenAndPlay(path.c_str(), &display, 0), kMovieOk);
  EXPECT_TRUE(display.IsOpen());
  EXPECT_EQ(display.GetClientRect().right - display.GetClientRect().left, 32);
  clock.Advance(player.TimerPeriod());
  host::SyncTimers();  // the first tick presents nothing
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    const int before = display.PresentCount();
    clock.Advance(player.TimerPeriod());
    host::SyncTimers();
    // Only the window's thread presents: the picture waits for the pump.
    testsupport::WaitUntil(
        [&] {
          display.PumpEvents();
          return display.PresentCount() != before;
        },
        testsupport::kGenerousWaitMs, 2);
    ASSERT_EQ(display.PresentCount(), before + 1);
    const host::CMemoryDisplay::Frame& shown = display.LastFrame();
    if (throughManager) {
      // The windowed manager keeps the desktop's 32 bits: the player decodes at 32.
      ASSERT_EQ(shown.format, host::PresentFormat::X8R8G8B8);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
          ASSERT_EQ(shown.Pixel(x, y) & 0xFFFFFF, movie.pictures[size_t(f)][size_t(y) * 32 + x]);
    } else {
      EXPECT_EQ(shown.format, host::PresentFormat::R5G6B5);
      EXPECT_EQ(shown.pixels, expected[size_t(f)]);
    }
  }
  player.Close();
  if (throughManager) manager.Close();
}

TEST(MoviePlayer, OpenAndPlayShowsEachPictureAtTheHostDisplaysNextPump) { PlayInWindow(false); }

TEST(MoviePlayer, OpenAndPlayThroughADirectDrawManager) { PlayInWindow(true); }

// A 16-bit player with an overlay callback: the "AL" runs draw the overlay picture the callback
// filled (alpha 31: the overlay, 0: the picture, between: a blend), through its own tables, which
// a 15-bit player set up meanwhile does not change.
TEST(MoviePlayer, OverlaysDrawThroughThePlayersOwnTables) {
  testsupport::FakeClock clock;
  TestMovie movie = videotest::IxMovie(16, 8, 1);
  // 16 pixels of the overlay, 16 kept, 16 blended at level 16, the rest kept.
  movie.spec.frames[0].chunks.push_back({"AL", 0, {15, 31, 15, 0, 15, 16}, -1});
  auto play = [&](bool overlay, bool otherPlayer) {
    Played p(movie);
    Played other(movie);
    if (overlay)
      p.player.SetOverlayCallback(
          [](int phase, void* picture, int, void*) {
            if (phase == 0) std::fill_n(static_cast<uint16_t*>(picture), 16 * 8, uint16_t(0x0421));
          },
          nullptr);
    EXPECT_EQ(p.Open(16), kMovieOk);
    if (otherPlayer) {
      EXPECT_EQ(other.Open(15), kMovieOk);
      other.player.SetOverlayCallback([](int, void*, int, void*) {}, nullptr);
    }
    EXPECT_EQ(p.Start(), kMovieOk);
    Tick(clock, p.player);
    Tick(clock, p.player);
    EXPECT_TRUE(p.frame->Wait(kWaitMs));
    MoviePicture kind;
    bool fresh;
    const auto* picture = static_cast<const uint16_t*>(p.player.LockPicture(kind, fresh));
    std::vector<uint16_t> out(picture, picture + 16 * 8);
    p.player.UnlockPicture();
    return out;
  };
  const std::vector<uint16_t> plain = play(false, false);
  const std::vector<uint16_t> drawn = play(true, false);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(drawn[size_t(i)], 0x0421) << i;
  for (int i = 16; i < 32; ++i) EXPECT_EQ(drawn[size_t(i)], plain[size_t(i)]) << i;
  for (int i = 32; i < 48; ++i) EXPECT_NE(drawn[size_t(i)], plain[size_t(i)]) << i;
  for (int i = 48; i < 128; ++i) EXPECT_EQ(drawn[size_t(i)], plain[size_t(i)]) << i;
  EXPECT_EQ(play(true, true), drawn);
}

TEST(MoviePlayer, PcmTotalIsCountedIn64Bits) {
  testsupport::SteppedAudio audio(48000);
  // 65535 frames and a block of 8200 APC bytes: (65535 + 32) x 4 x 8200 passes INT_MAX.
  TestMovie movie = videotest::IxMovie(8, 8, 1);
  movie.spec.frameCount = 65535;
  const std::vector<int16_t> samples(8200 * 2 * 40, 100);
  movie.apc = authoring::BuildApc(samples, 1, 48000);
  authoring::AddHnmSound(movie.spec, movie.apc, 8200);
  std::vector<uint8_t> bytes = movie.Bytes();
  for (int i = 1; i < 65535; ++i) bytes.insert(bytes.end(), {4, 0, 0, 0});
  Played p(movie);
  p.bytes = bytes;
  ASSERT_EQ(p.Open(), kMovieOk);
  ASSERT_EQ(p.Start(2), kMovieOk);
  EXPECT_EQ(p.player.PcmTotal(), int64_t{65567} * 4 * 8200);
  EXPECT_GT(p.player.PcmTotal(), int64_t{INT_MAX});
  p.player.Close();
}

TEST(MoviePlayer, ARefusedApcHeaderStopsTheStartWithItsCode) {
  testsupport::SteppedAudio audio(48000);
  TestMovie movie = videotest::IxMovie(16, 16, 3);
  videotest::AddTone(movie, 48000, 0.5);
  std::memcpy(movie.spec.frames[0].chunks[1].payload.data(), "NOT_APC!", 8);
  Played p(movie);
  ASSERT_EQ(p.Open(), kMovieOk);
  EXPECT_EQ(p.Start(), kMovieCodec);
  EXPECT_FALSE(p.player.IsRunning());
}

}  // namespace
