/*
 * Drives the hnmtool program through its make, info, frames and play commands and judges it by its
 * exit status, the text it prints and the files it leaves. Most tests set the tool against the
 * library code linked in here: a movie that make wrote is read back with the reader and compared
 * with the encoder's output, and a movie that must be refused is first given to a player in this
 * process, whose code then has to be the tool's status. Inputs are generated into a temporary
 * folder, so a test builds its pictures and sound, has the tool run on them, and only then opens
 * the results. Pictures are compared by signal-to-noise ratio since the codecs lose detail, while
 * sound must match sample for sample.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "MovieFixtures.h"
#include "VideoFixtures.h"
#include "authoring/ApcWriter.h"
#include "authoring/HnmWriter.h"
#include "authoring/IxEncoder.h"
#include "authoring/TgaWriter.h"
#include "authoring/WavWriter.h"
#include "host/Winmm.h"
#include "image/ImageCopy.h"
#include "image/TgaReader.h"
#include "sound/Adpcm.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/SteppedAudio.h"
#include "support/TempDir.h"
#include "support/ToolRun.h"
#include "video/HnmFile.h"
#include "video/player/MoviePlayer.h"

using namespace Vorngen;

namespace {

using testsupport::ToolRun;

ToolRun Hnmtool(const std::string& arguments) { return testsupport::RunTool("hnmtool", arguments); }

// A plain substring search, so a caller that needs a whole line has to include the line end:
// "width 32\n" does not match "width 320", but without the newline it would.
bool Has(const std::string& text, const std::string& line) {
  return text.find(line) != std::string::npos;
}

// Builds an uncut 24-bit picture file, so the top byte of each pixel is not carried and
// comparisons have to leave it out.
std::string Tga(const std::vector<uint32_t>& pixels, int width, int height) {
  authoring::TgaFixture f;
  f.pixelDepth = 24;
  f.width = static_cast<uint16_t>(width);
  f.height = static_cast<uint16_t>(height);
  f.topDown = false;
  f.pixels = pixels;
  return authoring::BuildTga(f);
}

// Builds an APC file of a 32-byte header and `data` bytes that count up and wrap at 256. Header
// bytes other than the tag and the rate stay zero, among them the stereo flag at offset 28, which
// makes the track mono.
std::vector<uint8_t> Apc(size_t data) {
  std::vector<uint8_t> apc = {'V', 'O', 'R', 'N', '_', 'A', 'P', 'C', '1', '.', '2', '0'};
  apc.resize(32, 0);
  apc[16] = 0x22;  // 8738 Hz mono: 175 bytes a frame at 25 frames a second
  apc[17] = 0x22;
  for (size_t i = 0; i < data; ++i) apc.push_back(static_cast<uint8_t>(i));
  return apc;
}

// Both sides must be multiples of 8, as make refuses other sizes. Three frames give one first
// frame, whose sound chunk has the long form, and two later ones with a single block each.
constexpr int kWidth = 32, kHeight = 16, kFrames = 3;

// What a made movie leaves for the checks: the source pictures, the movie's path and the outcome
// of the tool run. The path lies inside dir, so the folder has to be kept for as long as the movie
// is read.
struct Made {
  testsupport::TempDir dir;
  std::vector<std::vector<uint32_t>> pictures;
  std::string movie;
  ToolRun run;
};

// Writes the pictures and the sound, then has the tool combine them. The outcome is only stored in
// run, so a test must assert run.status before it relies on the movie.
void MakeMovie(Made& m) {
  std::string arguments;
  for (int f = 0; f < kFrames; ++f) {
    m.pictures.push_back(videotest::TestPicture(kWidth, kHeight, f));
    const std::string name = "p" + std::to_string(f) + ".tga";
    arguments += " " + m.dir.Write(name, Tga(m.pictures.back(), kWidth, kHeight)).string();
  }
  // Three frames need 32 lead blocks and one more for each of the two later frames, 34 in all.
  // Forty blocks are supplied, so no frame goes without its sound chunk or gets a short one.
  const std::vector<uint8_t> apc = Apc(40 * 175);
  const auto apcPath = m.dir.Write("s.apc", std::string(apc.begin(), apc.end()));
  m.movie = (m.dir.Path() / "m.hnm").string();
  m.run = Hnmtool("make " + m.movie + arguments + " --apc " + apcPath.string());
}

// What make writes is what info reports: the header, and for each frame its IX picture (the
// encoder's payload) and its sound block.
TEST(Hnmtool, MakeThenInfoRoundTrips) {
  Made m;
  MakeMovie(m);
  ASSERT_EQ(m.run.status, 0) << m.run.output;
  // The reader goes on taking frames from this stream after Open, so the stream has to outlive the
  // ReadFrame calls below.
  std::ifstream in(m.movie, std::ios::binary);
  CHnmReader reader;
  ASSERT_EQ(reader.Open(in), kHnmOk);
  EXPECT_EQ(reader.Header().width, kWidth);
  EXPECT_EQ(reader.Header().frameCount, kFrames);
  EXPECT_EQ(reader.Header().rateDivisor, 8);
  EXPECT_EQ(reader.Header().hasSound, 1);

  ToolRun info = Hnmtool("info " + m.movie);
  ASSERT_EQ(info.status, 0) << info.output;
  for (const char* line :
       {"width 32\n", "height 16\n", "frames 3\n", "rate divisor 8 (25 frames/s)\n", "sound yes\n"})
    EXPECT_TRUE(Has(info.output, line)) << line << " in " << info.output;

  // The size and the 75 must match what make uses when no option is given, or the payloads differ.
  // One encoder serves the whole clip and is fed the pictures in movie order, as the comparison is
  // byte for byte.
  authoring::IxClipEncoder encoder(kWidth, kHeight, 75);
  for (int f = 0; f < kFrames; ++f) {
    ASSERT_EQ(reader.ReadFrame(), kHnmOk);
    const std::vector<uint8_t> expected = encoder.Encode(m.pictures[f].data());
    HnmChunk ix, aa;
    ASSERT_EQ(FindHnmPicture(reader.Chunks(), reader.ChunksSize(), ix), HnmPicture::kIx);
    EXPECT_EQ(std::vector<uint8_t>(ix.payload, ix.payload + ix.length), expected) << f;
    ASSERT_TRUE(FindHnmChunk(reader.Chunks(), reader.ChunksSize(), "AA", 0, aa));
    // The first chunk holds the 32-byte APC header and 32 blocks, 32 + 5600 = 5632 bytes; a later
    // chunk is one bare block of 175.
    EXPECT_EQ(aa.length, f == 0 ? 32u + 32 * 175 : 175u);
    std::ostringstream lines;
    // Two sizes include their own headers: the frame's total adds its 4-byte size word to the
    // chunks, and a chunk's n adds 8 bytes to the payload. The occupied size also counts padding,
    // so it is taken from the reader.
    lines << "frame " << f << ": " << reader.ChunksSize() + 4 << " bytes\n"
          << "  IX 0: n " << 8 + expected.size() << ", occupies " << ix.occupied << ", payload "
          << expected.size() << "\n"
          << "  AA 0: n " << 8 + aa.length << ", occupies " << aa.occupied << ", payload "
          << aa.length << "\n";
    EXPECT_TRUE(Has(info.output, lines.str())) << lines.str() << " in " << info.output;
  }
}

TEST(Hnmtool, InfoShowsPaddingAndTheRate) {
  authoring::HnmMovieSpec movie;
  movie.width = 8;
  movie.height = 8;
  movie.rateDivisor = 8;
  // The payloads of 5 and 1 bytes are chosen so that neither chunk ends on a multiple of 4. With 8
  // header bytes, n is 13 and 9, and the chunks occupy 16 and 12 bytes; with the 4-byte frame word
  // that makes the 32 bytes expected below.
  movie.frames.push_back({{authoring::HnmChunkSpec{"ZZ", 2, {1, 2, 3, 4, 5}, 0},
                           authoring::HnmChunkSpec{"IX", 0, {9}, -1}}});
  const std::vector<uint8_t> bytes = authoring::BuildHnm(movie);
  testsupport::TempDir dir;
  const auto path = dir.Write("p.hnm", std::string(bytes.begin(), bytes.end()));
  ToolRun info = Hnmtool("info " + path.string());
  ASSERT_EQ(info.status, 0) << info.output;
  EXPECT_TRUE(Has(info.output, "rate divisor 8 (25 frames/s)\n")) << info.output;
  EXPECT_TRUE(Has(info.output,
                  "frame 0: 32 bytes\n  ZZ 2: n 13, occupies 16, payload 5\n"
                  "  IX 0: n 9, occupies 12, payload 1\n"))
      << info.output;
}

TEST(Hnmtool, FramesWritesTheDecodedPictures) {
  Made m;
  MakeMovie(m);
  ASSERT_EQ(m.run.status, 0) << m.run.output;
  const auto folder = m.dir.Path() / "out";
  ToolRun run = Hnmtool("frames " + m.movie + " " + folder.string());
  ASSERT_EQ(run.status, 0) << run.output;
  for (int f = 0; f < kFrames; ++f) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%04d.tga", f);
    std::ifstream in(folder / name, std::ios::binary);
    CMipImage image, palette;
    ASSERT_TRUE(TgaReader::LoadImage(in, image, palette)) << name;
    // The file is converted to 32 bits a pixel so that it can be compared with the source
    // pictures, which are held as 32-bit values.
    CMipImage color(image.width, image.height, CPixelFormat(kFormatA8R8G8B8));
    CopyImage(color, image);
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint32_t p;
        std::memcpy(&p, color.Row(y) + 4 * x, 4);
        // The alpha byte is cleared so that only colour takes part in the comparison.
        pixels[y * kWidth + x] = p & 0x00FFFFFF;
      }
    EXPECT_GE(authoring::PicturePsnr(m.pictures[f].data(), pixels.data(), pixels.size()), 30.0)
        << name;
  }
}

// Each codec made from the same pictures plays headless: the frames written, the first one among
// them, equal the pictures within the codec's loss, and the sound is the APC file's PCM for as
// long as the movie's frames last. A 16-bit WAV file of the same samples is coded into that APC
// file on the way.
TEST(Hnmtool, MakeInEachCodecThenPlayHeadless) {
  Made m;
  std::string arguments;
  for (int f = 0; f < 6; ++f) {
    m.pictures.push_back(videotest::TestPicture(kWidth, kHeight, f));
    const std::string name = "p" + std::to_string(f) + ".tga";
    arguments += " " + m.dir.Write(name, Tga(m.pictures.back(), kWidth, kHeight)).string();
  }
  // Two seconds of a mono sawtooth. Coded at two samples a byte this is 8738 bytes, more than the
  // 32 + 5 blocks of 175 bytes (6475) that six frames take, so the sound cannot run out before the
  // pictures.
  std::vector<int16_t> samples(8738 * 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 37) % 9000);
  const std::vector<uint8_t> apc = authoring::BuildApc(samples, 1, 8738);
  const auto apcPath = m.dir.Write("s.apc", std::string(apc.begin(), apc.end()));
  authoring::WavFixture wavFile;
  wavFile.samplesPerSec = 8738;
  wavFile.pcm.assign(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
  const auto wavPath = m.dir.Write("s.wav", authoring::BuildWav(wavFile));
  // The reference for the sound: the whole APC file decoded in one go, with no movie around it.
  // The WAV case is held to the same samples, which works only if the tool codes the WAV to the
  // same APC data.
  std::vector<int16_t> direct(samples.size());
  ASSERT_EQ(AdpcmDecodeAll(apc.data(), apc.size(), direct.data()), kAdpcmOk);
  const struct {
    const char* codec;
    std::string track;
  } cases[] = {{"ix", apcPath.string()},
               {"jp", apcPath.string()},
               {"xv", apcPath.string()},
               {"ix", wavPath.string()}};
  for (const auto& [codec, track] : cases) {
    SCOPED_TRACE(std::string(codec) + " " + track);
    // The ix codec occurs twice, so the WAV case gets a name of its own. With a shared folder, a
    // frame that this run did not draw could be found as a leftover of the earlier run and pass.
    const std::string name = std::string(codec) + (track == wavPath.string() ? "-wav" : "");
    const std::string movie = (m.dir.Path() / (name + ".hnm")).string();
    ToolRun made = Hnmtool("make " + movie + arguments + " --apc " + track + " --codec " + codec);
    ASSERT_EQ(made.status, 0) << made.output;
    const auto folder = m.dir.Path() / name;
    const std::string wav = (m.dir.Path() / (name + ".wav")).string();
    ToolRun played = Hnmtool("play " + movie + " --headless " + folder.string() + " --wav " + wav);
    ASSERT_EQ(played.status, 0) << played.output;
    // The player runs in real time: a frame presented while the tool was busy is not drawn.
    int written = 0;
    for (int f = 0; f < 6; ++f) {
      char name[32];
      std::snprintf(name, sizeof name, "frame%04d.tga", f);
      std::ifstream in(folder / name, std::ios::binary);
      // The first picture comes with the start, before the clock runs: it is always drawn.
      ASSERT_TRUE(in || f > 0) << name;
      // A later frame may be missing because playback does not wait for the tool; the count below
      // still demands that at least one frame besides the first was drawn.
      if (!in) continue;
      ++written;
      CMipImage image, palette;
      ASSERT_TRUE(TgaReader::LoadImage(in, image, palette)) << name;
      CMipImage color(image.width, image.height, CPixelFormat(kFormatA8R8G8B8));
      CopyImage(color, image);
      std::vector<uint32_t> pixels(kWidth * kHeight);
      for (int y = 0; y < kHeight; ++y) std::memcpy(&pixels[y * kWidth], color.Row(y), kWidth * 4);
      for (uint32_t& p : pixels) p &= 0x00FFFFFF;
      // One limit serves all three codecs, and it is lower than the 30 dB asked of the default
      // codec in the frames test.
      EXPECT_GT(authoring::PicturePsnr(pixels.data(), m.pictures[f].data(), pixels.size()), 24.0)
          << name;
    }
    EXPECT_GE(written, 2);
    std::ifstream in(wav, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // More than the 44-byte WAV header has to be there: the sizes are unsigned, so the subtraction
    // below would wrap round on a shorter file.
    ASSERT_GT(bytes.size(), 44u);
    std::vector<int16_t> heard((bytes.size() - 44) / 2);
    std::memcpy(heard.data(), bytes.data() + 44, heard.size() * 2);
    ASSERT_EQ(heard.size(), 6u * 175 * 2);  // six frames of 175 APC bytes, two samples each
    // Only the start of the reference is compared, 2100 of its 17476 samples, since playback ends
    // with the sixth frame. The size check above comes first because std::equal reads as many
    // reference samples as were heard.
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), direct.begin()));
  }
}

// The code the player stops with on a movie in memory (the first two frames presented) and what
// it logged.
int PlayerCode(const std::vector<uint8_t>& bytes, std::string& log) {
  // The clock and the audio are set up before the player and so are destroyed after it. With them
  // the player advances only when the loop below moves the time, not with the real clock.
  testsupport::FakeClock clock;
  testsupport::SteppedAudio audio(48000);
  testsupport::LogCapture capture;
  MoviePlayer player;
  player.SetSource(MoviePlayer::kSourceMemory);
  int code = player.OpenMemory(bytes.data(), bytes.size(), 32);
  std::vector<uint32_t> target(64 * 64);
  if (code == kMovieOk) {
    // The event is created before Start so that it exists by the time a frame can be presented.
    host::CEvent* frame = player.CreateFrameEvent();
    code = player.Start(target.data(), MoviePlayer::kModeBuffer, nullptr, 4);
    // Each turn moves the clock one timer period, lets the timer callback finish and waits a
    // bounded time for a frame. A movie that fails ends the loop through IsRunning, and a wait
    // that brings no frame cannot hang the test. Within the loop code keeps the value Start gave
    // it.
    for (int i = 0; i < 4 && code == kMovieOk && player.IsRunning(); ++i) {
      clock.Advance(player.TimerPeriod());
      host::SyncTimers();
      frame->Wait(200);
    }
    // A code from OpenMemory or Start is kept as it is; the player's last error is asked for only
    // when both succeeded, as a bad later frame shows up during playback.
    if (code == kMovieOk) code = player.GetLastError();
  }
  // The player is closed before the log is read, so that messages written while it shuts down are
  // included.
  player.Close();
  log = capture.Text();
  return code;
}

// A movie the player refuses: info and frames say so with the reason in English (the engine's
// log, in French, stays off standard error) and the player's code as their status, the code the
// player gives on the same bytes.
TEST(Hnmtool, InfoAndFramesRefuseWhatThePlayerRefusesWithItsReasonAndCode) {
  videotest::TestMovie base = videotest::IxMovie(16, 8, 2);
  // The size of the same movie cut to its first frame, which is the offset in the full file where
  // the second frame's size word begins. The spec is copied, so the movie passed in stays whole.
  auto frame1 = [&](const videotest::TestMovie& m) {
    auto spec = m.spec;
    spec.frames.resize(1);
    return authoring::BuildHnm(spec).size();
  };
  std::vector<uint8_t> apc = Apc(8);  // a header and too little data for 32 blocks
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> bytes;
    int code;
    const char* reason;
  } cases[] = {
      {"a picture chunk larger than its frame",
       [&] {
         std::vector<uint8_t> b = base.Bytes();
         // The 4 skips the frame's size word and the 1 picks the second byte of the chunk's
         // little-endian size, so the chunk claims 256 bytes more than it has and runs past the
         // end of its frame. The damage is in the second frame, so the movie still opens and
         // starts.
         b[frame1(base) + 4 + 1] += 1;  // n + 256
         return b;
       },
       kMovieNoPicture, "a frame holds no IX, JP or XV picture"},
      {"a first sound chunk too short for its 32 blocks",
       [&] {
         videotest::TestMovie m = base;
         m.spec.hasSound = 1;
         m.spec.frames[0].chunks.push_back({"AA", 0, apc, -1});
         return m.Bytes();
       },
       kMovieCodec, "its sound track is refused"},
      {"a first sound chunk whose APC header is refused",
       [&] {
         videotest::TestMovie m = base;
         // With 128 data bytes the chunk is 160 bytes long, enough for 32 blocks of 4. The length
         // check therefore passes and the altered first letter of the tag is the only ground for
         // refusal.
         std::vector<uint8_t> junk = Apc(32 * 4);
         junk[0] = 'X';
         m.spec.hasSound = 1;
         m.spec.frames[0].chunks.push_back({"AA", 0, junk, -1});
         return m.Bytes();
       },
       kMovieCodec, "its sound track is refused"},
      {"a frame word below 4",
       [&] {
         std::vector<uint8_t> b = base.Bytes();
         const size_t at = frame1(base);
         // The size word counts its own 4 bytes, so 3 is a value no frame can have.
         b[at] = 3, b[at + 1] = 0, b[at + 2] = 0;
         return b;
       },
       kMovieBadFrame, "a frame's size word is below 4"},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> bytes = c.bytes();
    std::string log;
    // The expected code is confirmed with the player itself before the tool is run, so a wrong
    // entry in the table is told apart from a tool that disagrees with the player.
    ASSERT_EQ(PlayerCode(bytes, log), c.code) << log;
    const auto path = dir.Write("r.hnm", std::string(bytes.begin(), bytes.end()));
    for (const std::string command : {"info ", "frames "}) {
      // The frames command also needs a folder to write to, while info takes the movie alone.
      const std::string extra = command == "frames " ? " " + (dir.Path() / "out").string() : "";
      ToolRun run = Hnmtool(command + path.string() + extra);
      EXPECT_EQ(run.status, c.code) << command << run.output;
      EXPECT_TRUE(Has(run.output, c.reason)) << command << run.output;
      EXPECT_FALSE(Has(run.output, "Film HNM")) << command << run.output;
    }
  }
}

// A cut movie: info, frames, play in a window and play headless all end with the player's code,
// "cannot open" while the header or the frame count do not read, the reader's code for a cut
// frame (the code the player gives on the same bytes).
TEST(Hnmtool, EveryCommandGivesThePlayersCodeForACutMovie) {
  const std::vector<uint8_t> whole = videotest::IxMovie(16, 8, 3).Bytes();
  videotest::TestMovie first = videotest::IxMovie(16, 8, 3);
  // Dropping the last frame gives the offset at which the third frame starts in the whole file.
  // Six bytes more take in its 4-byte size word and 2 bytes of its first chunk.
  first.spec.frames.resize(2);
  const size_t twoFrames = first.Bytes().size();
  const struct {
    size_t size;
    int code;
  } cases[] = {
      {0, kMovieCannotOpen},
      {40, kMovieCannotOpen},                  // inside the header
      {kHnmHeaderSize + 4, kMovieCannotOpen},  // too short for the three frame words
      {twoFrames + 6, kMovieNotRunning},       // inside the third frame
  };
  testsupport::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::vector<uint8_t> bytes(whole.begin(), whole.begin() + c.size);
    if (c.code == kMovieNotRunning) {
      std::string log;
      EXPECT_EQ(PlayerCode(bytes, log), c.code) << log;
    }
    const std::string path = dir.Write("cut.hnm", std::string(bytes.begin(), bytes.end())).string();
    const std::string out = (dir.Path() / "out").string();
    for (const std::string& command : {"info " + path, "frames " + path + " " + out, "play " + path,
                                       "play " + path + " --headless " + out}) {
      // The two output streams are captured apart here, because the message with the code has to
      // appear on standard error.
      const testsupport::ToolStreams run = testsupport::RunToolStreams("hnmtool", command);
      EXPECT_EQ(run.status, c.code) << command << ": " << run.err;
      EXPECT_TRUE(Has(run.err, "(code " + std::to_string(c.code) + ")")) << command << run.err;
    }
  }
}

TEST(Hnmtool, RefusesWhatItCannotUse) {
  testsupport::TempDir dir;
  const auto a = dir.Write("a.tga", Tga(videotest::TestPicture(16, 8), 16, 8));
  const auto b = dir.Write("b.tga", Tga(videotest::TestPicture(8, 8), 8, 8));
  const auto odd = dir.Write("c.tga", Tga(videotest::TestPicture(12, 8), 12, 8));
  const auto junk = dir.Write("j.hnm", "not a movie");
  const std::string out = (dir.Path() / "o.hnm").string();
  // In order: a second picture whose size differs from the first, a width of 12 that is not a
  // multiple of 8, a 12-byte text file in place of a movie, and make with no pictures at all. Only
  // a nonzero status is asked for, as the message tells the cases apart.
  const struct {
    std::string arguments;
    const char* message;
  } cases[] = {
      {"make " + out + " " + a.string() + " " + b.string(), "the first picture 16x8"},
      {"make " + out + " " + odd.string(), "multiples of 8"},
      {"info " + junk.string(), "not an HNM movie"},
      {"make " + out, "usage"},
  };
  for (const auto& c : cases) {
    ToolRun run = Hnmtool(c.arguments);
    EXPECT_NE(run.status, 0) << c.arguments;
    EXPECT_TRUE(Has(run.output, c.message)) << c.arguments << ": " << run.output;
  }
}

}  // namespace
