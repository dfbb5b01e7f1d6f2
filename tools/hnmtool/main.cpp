// hnmtool: prints what an HNM movie holds, makes one from TGA pictures (with an APC sound
// track) in any of the three picture codecs, writes its decoded "IX" pictures as TGA files, and
// plays it headless through the movie classes, writing each presented frame and the sound.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/ApcWriter.h"
#include "authoring/HnmWriter.h"
#include "authoring/IxEncoder.h"
#include "authoring/TgaWriter.h"
#include "authoring/WavWriter.h"
#include "authoring/XvidWriter.h"
#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "host/ByteReader.h"
#include "host/Clock.h"
#include "host/Display.h"
#include "host/Jpeg.h"
#include "image/ImageCopy.h"
#include "image/TgaReader.h"
#include "sound/Adpcm.h"
#include "sound/SoundReader.h"
#include "video/HnmFile.h"
#include "video/HnmMovie.h"
#include "video/HnmSound.h"
#include "video/MovieFrameDecoder.h"
#include "video/player/MoviePlayer.h"

using namespace Vorngen;

namespace {

// Reaches the IX encoder only: the JPEG path in Encode passes its own figure, 90, and the XviD
// encoder is given none.
constexpr int kQuality = 75;
// Make stores it in the movie and then uses it again to size the sound blocks, so a change here
// moves pictures and sound together.
constexpr uint16_t kRateDivisor = 8;  // 25 frames a second

const char kUsage[] =
    "usage: hnmtool info FILE\n"
    "       hnmtool make OUT FRAME.tga... [--apc FILE] [--codec ix|jp|xv]\n"
    "       hnmtool frames FILE OUTDIR\n"
    "       hnmtool play FILE [--headless DIR [--wav OUT]]\n"
    "make: 25 frames/s; --apc lays an APC sound track (a 16-bit WAV file is coded into one)\n"
    "info, frames and play end with the player's result code when it refuses the movie\n";

// What the player's result code means, in the words of a reader of the file.
const char* CodeReason(int code) {
  switch (code) {
    case kMovieCannotOpen:
      return "its header or frame count cannot be read";
    case kMovieNotRunning:
      return "the file ends inside a frame (cut short?)";
    case kMovieNoPicture:
      return "a frame holds no IX, JP or XV picture";
    case kMovieBadFrame:
      return "a frame's size word is below 4";
    case kMovieCodec:
      return "its sound track is refused";
    case kMovieNoMemory:
      return "out of memory";
    // Two codes share this text, and two more the next one; callers print the number beside the
    // words, so they can still be told apart.
    case kMovieSoundLibrary:
    case kMovieWaveOut:
      return "no sound device or stream could be opened";
    case kMovieDirectDraw:
    case kMovieWindow:
      return "no window or display could be set up";
    case kMovieUnsupported:
      return "its size or the display's is not supported";
    case kMovieThread:
      return "the player's thread could not start";
    // Callers pass the result to a %s or a std::string, neither of which takes a null pointer, so
    // an unlisted code needs a text too.
    default:
      return "an unknown code";
  }
}

// The reader's header checks, in English.
std::string HeaderReason(const char* path) {
  uint8_t b[kHnmHeaderSize];
  std::ifstream in(path, std::ios::binary);
  // The file is read afresh from its start, whatever the caller's own stream has consumed. A file
  // shorter than the header fails the read, and b is then never parsed half filled.
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return "the header is cut short";
  HnmHeader h;
  // This function is asked only after an open has failed, so a header that parses cleanly leaves
  // the frame count against the file's length as the cause.
  if (ParseHnmHeader(b, sizeof b, h)) return "it declares more frames than the file holds";
  // ParseHnmHeader says only yes or no, so the cause is found by elimination: first the 16-bit
  // frame count at byte 16, and if that is not 0, the picture's sides.
  if (host::Le16(b + 16) == 0) return "it declares no frame";
  return "its width or height is 0 or above " + std::to_string(kHnmMaxSide);
}

// The player's result code as the tool's status, with its reason.
int PlayerRefusal(const char* path, int code) {
  // Success passes through without a message, so the play commands can end with this call whatever
  // their result was.
  if (code == kMovieOk) return code;
  const std::string why = code == kMovieCannotOpen ? HeaderReason(path) : CodeReason(code);
  std::fprintf(stderr, "hnmtool: %s: the player refuses it: %s (code %d)\n", path, why.c_str(),
               code);
  return code;
}

// The movie's header and frame count as the player checks them; the player's code otherwise.
int OpenMovie(const char* path, std::ifstream& in, CHnmReader& reader) {
  // An unusable path gives 1, a refused movie gives the player's code, and 0 means both objects
  // are ready. ReadFrame takes no stream, so the caller owns stream and reader and keeps them
  // alive together through its frame loop.
  if (!tools::CheckInputFile("hnmtool", path)) return 1;
  in.open(path, std::ios::binary);
  if (!in || reader.Open(in) != kHnmOk) {
    std::fprintf(stderr, "hnmtool: %s is not an HNM movie the player accepts: %s (code %d)\n", path,
                 HeaderReason(path).c_str(), kMovieCannotOpen);
    return kMovieCannotOpen;
  }
  return 0;
}

// Reads the next frame: the player's code, with its reason, when it could not.
int ReadFrame(const char* path, CHnmReader& reader) {
  // The reader's result goes unchanged to CodeReason and to the exit status, so HnmResult values
  // have to stay equal to the player's codes.
  const HnmResult r = reader.ReadFrame();
  // After a failed read the index still names the last frame that was read, hence the 1 added in
  // the message: a failure after frame 4 is reported as frame 5.
  if (r != kHnmOk)
    std::fprintf(stderr, "hnmtool: %s: frame %d cannot be read: %s (code %d)\n", path,
                 reader.FrameIndex() + 1, CodeReason(r), r);
  return r;
}

// Checks the frame just read as the player would present it: the player's code, with its
// reason, when it would refuse the frame.
int CheckFrame(const char* path, const CHnmReader& reader) {
  // Looks at the chunks the reader holds from its last ReadFrame, so it belongs after a successful
  // read and before the next one.
  const HnmResult r = CheckHnmFrame(reader.Header(), reader.FrameIndex(), reader.Chunks(),
                                    reader.ChunksSize(), HnmSoundInstance(reader.Header(), 0));
  if (r != kHnmOk)
    std::fprintf(stderr, "hnmtool: %s: the player refuses frame %d: %s (code %d)\n", path,
                 reader.FrameIndex(), CodeReason(r), r);
  return r;
}

// Each frame's chunks are listed before the frame is checked, so a refused frame is still shown in
// full. The first refusal ends the listing with the player's code as exit status.
int Info(const char* path) {
  std::ifstream in;
  CHnmReader reader;
  // The condition holds for any non-zero status, which is then returned as it is; 0 falls through.
  // The frame loops use the same form.
  if (const int r = OpenMovie(path, in, reader)) return r;
  const HnmHeader& h = reader.Header();
  std::printf("width %u\nheight %u\nframes %u\nrate divisor %u (%g frames/s)\n", h.width, h.height,
              h.frameCount, h.rateDivisor, h.FramesPerSecond());
  std::printf("tracks %d\nsound %s\njpeg order %s\n", h.TrackCount(), h.hasSound ? "yes" : "no",
              h.jpegRgb ? "RGB" : "BGR");
  while (!reader.AtEnd()) {
    if (const int r = ReadFrame(path, reader)) return r;
    // ChunksSize leaves out the frame's own 4-byte size word, so 4 is added back: 1000 bytes of
    // chunks are shown as a frame of 1004.
    std::printf("frame %d: %zu bytes\n", reader.FrameIndex(), reader.ChunksSize() + 4);
    // NextHnmChunk moves this position forward, so it has to start again from 0 for each frame.
    size_t offset = 0;
    HnmChunk c;
    while (NextHnmChunk(reader.Chunks(), reader.ChunksSize(), offset, c))
      std::printf("  %c%c %u: n %u, occupies %llu, payload %zu\n", c.tag[0], c.tag[1], c.instance,
                  c.size, static_cast<unsigned long long>(c.occupied), c.length);
    // The walk stops where no further chunk can be taken, which may be short of the end. With 100
    // bytes of chunks and the position at 92, 8 bytes are reported.
    if (offset != reader.ChunksSize())
      std::printf("  %zu bytes after the last chunk\n", reader.ChunksSize() - offset);
    if (const int r = CheckFrame(path, reader)) return r;
  }
  return 0;
}

// The sound track: an APC file as it is, a WAV file coded into one.
bool ReadSoundTrack(const char* path, std::vector<uint8_t>& apc) {
  // An empty apc is the sign of failure at the end, with the cause in why. The refusing branches
  // do not touch apc, so the caller has to pass it in empty.
  std::vector<uint8_t> bytes;
  if (!tools::ReadInputFile("hnmtool", path, bytes)) return false;
  std::string why;
  // The size test comes first so that memcmp does not read past a file of under 4 bytes. The tag
  // alone picks the branch; ApcFromWav judges the rest of the file.
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
    apc = authoring::ApcFromWav(bytes, path, why);
  } else {
    AdpcmInit(kAdpcmLibraryVersion);
    // An unrecognised file is refused with the reader's reason and a recognised one of another
    // format by that format's name. An APC is moved into the result without being changed.
    SoundFileDescription info{};
    if (!DescribeSoundFile(path, bytes.data(), bytes.size(), info, why))
      why = "neither an APC nor a WAV file: " + why;
    else if (std::strcmp(info.format, "APC") != 0)
      why = std::string(info.format) + ", neither an APC nor a WAV file";
    else
      apc = std::move(bytes);
  }
  if (apc.empty()) {
    std::fprintf(stderr, "hnmtool: %s: not a sound track: %s\n", path, why.c_str());
    return false;
  }
  return true;
}

// A TGA picture as 0x00RRGGBB pixels.
bool ReadPicture(const char* path, int& width, int& height, std::vector<uint32_t>& pixels) {
  std::string bytes;
  if (!tools::ReadInputFile("hnmtool", path, bytes)) return false;
  std::istringstream in(std::move(bytes));
  // The palette ends up with pixels only when the picture is indexed, and that is what later picks
  // the way of copying.
  CMipImage image, palette;
  if (!TgaReader::LoadImage(in, image, palette)) {
    std::fprintf(stderr, "hnmtool: %s: not a TGA file the reader accepts: %s\n", path,
                 TgaReader::LastRefusal());
    return false;
  }
  // Whatever layout the file had, it is first brought to one 32-bit format, so the loop below has
  // a single case of 4 bytes a pixel.
  CMipImage color(image.width, image.height, CPixelFormat(kFormatA8R8G8B8));
  if (!color.pixels) return false;
  if (palette.pixels)
    CopyPalettedImage(color, image, palette);
  else
    CopyImage(color, image);
  width = static_cast<int>(color.width);
  height = static_cast<int>(color.height);
  // The cast makes the product a size_t instead of an int. Make passes the same vector for each
  // picture, so its storage is reused.
  pixels.resize(static_cast<size_t>(width) * height);
  // Source rows are found through Row, since they need not follow each other without gaps, while
  // the result is packed: pixel x 3, y 2 of a picture 10 wide lands at index 23.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t p;
      // Copying the bytes avoids reading a 32-bit number through a byte pointer, which could break
      // alignment and aliasing rules.
      std::memcpy(&p, color.Row(y) + 4 * x, 4);
      // Clears the alpha byte: 0xFF102030 becomes 0x00102030.
      pixels[static_cast<size_t>(y) * width + x] = p & 0x00FFFFFF;
    }
  return true;
}

enum class Codec { kIx, kJpeg, kXvid };

// One picture in the codec; the encoder of "IX" and "XV" keeps the previous pictures.
struct PictureEncoder {
  // Only notes the codec and size. Start has to succeed before Encode is called, because Encode
  // uses ix or xv without asking whether it is filled.
  PictureEncoder(Codec c, int w, int h) : codec(c), width(w), height(h) {}
  Codec codec;
  int width, height;
  // At most one of these two is filled, by Start. JPEG fills neither, as each of its pictures
  // stands alone.
  std::optional<authoring::IxClipEncoder> ix;
  std::optional<authoring::XvidClipEncoder> xv;

  // The path serves the messages only; it names the first picture, whose size the whole clip
  // takes.
  bool Start(const char* path) {
    if (codec == Codec::kIx) {
      ix.emplace(width, height, kQuality);
      if (!ix->Valid()) {
        std::fprintf(stderr,
                     "hnmtool: %s is %dx%d; IX pictures are multiples of 8, at most %d wide\n",
                     path, width, height, MovieFrameDecoder::kMaxWidth);
        return false;
      }
    } else if (codec == Codec::kXvid) {
      xv.emplace(width, height);
      // Even sides are demanded on top of the encoder's own check: 321x240 is refused because 321
      // % 2 is 1.
      if (!xv->Valid() || width % 2 || height % 2) {
        std::fprintf(stderr, "hnmtool: %s is %dx%d; XV pictures have even sides\n", path, width,
                     height);
        return false;
      }
    }
    // JPEG arrives here directly, having no state to prepare and no rule on the size.
    return true;
  }
  // Make takes an empty result as failure, whichever codec was used. Pixels must hold width times
  // height values, as only the pointer is handed to the clip encoders.
  std::vector<uint8_t> Encode(const std::vector<uint32_t>& pixels) {
    if (codec == Codec::kIx) return ix->Encode(pixels.data());
    if (codec == Codec::kXvid) return xv->Encode(pixels.data());
    // The JPEG encoder takes packed 3-byte pixels with blue first. Each cast keeps the low byte
    // after the shift, so 0x00102030 is stored as 0x30, 0x20, 0x10.
    std::vector<uint8_t> bgr(pixels.size() * 3), jpeg;
    for (size_t i = 0; i < pixels.size(); ++i) {
      bgr[3 * i] = static_cast<uint8_t>(pixels[i]);
      bgr[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
      bgr[3 * i + 2] = static_cast<uint8_t>(pixels[i] >> 16);
    }
    host::EncodeJpegBgr24(bgr.data(), width, height, 0, 90, jpeg);
    return jpeg;
  }
  // The result is written as the chunk's tag. XV is what remains after two tests, so a new codec
  // needs a test of its own here or it would be tagged XV.
  const char* Tag() const {
    return codec == Codec::kIx ? "IX" : codec == Codec::kJpeg ? "JP" : "XV";
  }
};

// The movie is built whole in memory, pictures first and then sound, and the output is opened
// last. A bad picture or sound track therefore leaves an existing output file as it was.
int Make(const char* out, const std::vector<const char*>& frames, const char* apcPath,
         Codec codec) {
  authoring::HnmMovieSpec movie;
  movie.rateDivisor = kRateDivisor;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::optional<PictureEncoder> encoder;
  for (const char* path : frames) {
    int w, h;
    if (!ReadPicture(path, w, h, pixels)) return 1;
    // The first picture fixes the movie's size and only then can the encoder be made. Later ones
    // must match it, since the encoder and the movie header each hold a single size.
    if (!encoder) {
      width = w;
      height = h;
      encoder.emplace(codec, width, height);
      if (!encoder->Start(path)) return 1;
    } else if (w != width || h != height) {
      std::fprintf(stderr, "hnmtool: %s is %dx%d, the first picture %dx%d\n", path, w, h, width,
                   height);
      return 1;
    }
    // The IX and XV encoders remember earlier pictures, so each picture has to be encoded exactly
    // once and in movie order.
    std::vector<uint8_t> payload = encoder->Encode(pixels);
    if (payload.empty()) {
      std::fprintf(stderr, "hnmtool: %s cannot be encoded\n", path);
      return 1;
    }
    // Each frame holds just its picture chunk at this point. AddHnmSound works on the finished
    // list of frames, which is why the sound waits until after the loop.
    movie.frames.push_back({{authoring::HnmChunkSpec{encoder->Tag(), 0, std::move(payload)}}});
  }
  // A TGA header stores its sides as 16-bit numbers, so these casts lose nothing.
  movie.width = static_cast<uint16_t>(width);
  movie.height = static_cast<uint16_t>(height);
  if (apcPath) {
    std::vector<uint8_t> apc;
    if (!ReadSoundTrack(apcPath, apc)) return 1;
    // The size follows from the track and the picture rate together. A track without a sample rate
    // gives 0, which is stopped before AddHnmSound can use it.
    const size_t block = authoring::HnmSoundBlockSize(apc, movie.rateDivisor);
    if (block == 0) {
      std::fprintf(stderr, "hnmtool: %s has no sample rate\n", apcPath);
      return 1;
    }
    authoring::AddHnmSound(movie, apc, block);
  }
  const std::vector<uint8_t> bytes = authoring::BuildHnm(movie);
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Closing writes out what is still buffered, and a failure there marks the stream. Testing
  // before the close could miss a full disk.
  file.close();
  if (!file) {
    std::fprintf(stderr, "hnmtool: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

// Each "IX" picture, decoded against the previous one, as OUTDIR/frameNNNN.tga.
int Frames(const char* path, const char* folder) {
  std::ifstream in;
  CHnmReader reader;
  if (const int r = OpenMovie(path, in, reader)) return r;
  const HnmHeader& h = reader.Header();
  MovieFrameDecoder decoder;
  // Height comes before width in this call. It runs before the folder is made, so a movie of an
  // unsuitable size leaves nothing behind.
  if (!decoder.IxInit32(h.height, h.width)) {
    std::fprintf(stderr, "hnmtool: %ux%u pictures cannot be IX pictures\n", h.width, h.height);
    return 1;
  }
  // With an error code the call does not throw. A folder that could not be made shows up when the
  // first picture cannot be written.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const size_t pixels = size_t{h.width} * h.height;
  std::vector<uint32_t> current(pixels, 0), previous(pixels, 0);
  // Until one picture has been decoded, the decoder is given a null reference instead of the
  // zeroed buffer.
  bool havePrevious = false;
  while (!reader.AtEnd()) {
    if (const int r = ReadFrame(path, reader)) return r;
    if (const int r = CheckFrame(path, reader)) return r;
    const int index = reader.FrameIndex();
    HnmChunk chunk;
    // Another codec's picture is passed over without touching the reference, so the next IX
    // picture builds on the last IX one. Files keep the movie's numbering: if frame 2 is JPEG,
    // frame0001.tga is followed by frame0003.tga.
    if (FindHnmPicture(reader.Chunks(), reader.ChunksSize(), chunk) != HnmPicture::kIx) {
      std::fprintf(stderr, "hnmtool: frame %d has a JPEG or XviD picture, not written\n", index);
      continue;
    }
    if (!decoder.IxDecodeFrame(chunk.payload, chunk.length,
                               havePrevious ? previous.data() : nullptr, current.data())) {
      std::fprintf(stderr, "hnmtool: frame %d cannot be decoded\n", index);
      return 1;
    }
    authoring::TgaFixture tga;
    tga.pixelDepth = 24;
    tga.width = h.width;
    tga.height = h.height;
    // Copied, not moved, because the same buffer becomes the next picture's reference.
    tga.pixels = current;
    char name[32];
    std::snprintf(name, sizeof name, "frame%04d.tga", index);
    const std::string bytes = authoring::BuildTga(tga);
    std::ofstream out(std::filesystem::path(folder) / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "hnmtool: cannot write %s in %s\n", name, folder);
      return 1;
    }
    // The picture just decoded becomes the reference, and the old reference's buffer is
    // overwritten by the next decode; no pixels are copied.
    previous.swap(current);
    havePrevious = true;
  }
  return 0;
}

// Plays through the movie classes on the process's audio device (SDL's dummy driver unless one
// is chosen), writes each presented frame as DIR/frameNNNN.tga and the sound as a WAV file;
// the player's result code is the exit status.
int PlayHeadless(const char* path, const char* folder, const char* wavPath) {
  // The last argument, 0, keeps a driver already chosen in the environment. This has to run before
  // the audio device is opened.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!tools::CheckInputFile("hnmtool", path)) return 1;
  CHnmMovie movie;
  try {
    movie.Open(path);
  } catch (const CHnmMovieException&) {
    return PlayerRefusal(path, kMovieCannotOpen);
  }
  // The callback need not run on this thread, so the lock guards each append to the samples.
  struct Sound {
    std::mutex lock;
    std::string pcm;
  } sound;
  // Set before Start so that the first blocks of sound are caught as well.
  movie.GetPlayer()->SetSoundCallback(
      [](const uint8_t* pcm, size_t bytes, void* user) {
        auto* s = static_cast<Sound*>(user);
        std::lock_guard<std::mutex> lock(s->lock);
        s->pcm.append(reinterpret_cast<const char*>(pcm), bytes);
      },
      &sound);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const int width = movie.GetWidth(), height = movie.GetHeight();
  CMipImage surface(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                    CPixelFormat(kFormatA8R8G8B8));
  if (!surface.pixels) return kMovieNoMemory;
  movie.Start();
  // Rate, channels and length are noted while the movie is open, because the WAV file is written
  // after Close.
  const int rate = movie.GetPlayer()->GetSampleRate();
  const bool stereo = movie.GetPlayer()->IsStereo();
  // The sound runs ahead of the pictures: the blocks after the first frame-count ones are heard
  // after the last frame, and are not the movie's.
  const size_t movieSound =
      size_t(movie.GetPlayer()->GetFrameCount()) * movie.GetPlayer()->BlockBytes();
  // Counts from 1 so that 0 can mean nothing written yet: drawn index 0 gives frame 1, which
  // passes the test below.
  int shown = 0;
  while (movie.GetState() == CMovie::kPlaying) {
    movie.Update();
    // The rectangle's far corner is inclusive: a 320x240 movie is drawn to 0, 0, 319, 239.
    movie.Draw(surface, CIntRect(0, 0, width - 1, height - 1), false);
    // The picture drawn may be newer than the frame Update saw: it is named by its own index.
    const int frame = movie.GetDrawnFrame() + 1;
    // The loop can turn faster than pictures change, and a pass with nothing newer writes no file.
    // If the drawn index jumps from 4 to 6, there is no frame0005.tga.
    if (frame <= shown) continue;
    shown = frame;
    authoring::TgaFixture tga;
    tga.pixelDepth = 24;
    tga.width = static_cast<uint16_t>(width);
    tga.height = static_cast<uint16_t>(height);
    tga.pixels.resize(size_t(width) * height);
    for (int y = 0; y < height; ++y)
      std::memcpy(tga.pixels.data() + size_t(y) * width, surface.Row(y), size_t(width) * 4);
    char name[32];
    std::snprintf(name, sizeof name, "frame%04d.tga", frame - 1);
    const std::string bytes = authoring::BuildTga(tga);
    std::ofstream out(std::filesystem::path(folder) / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Kept until the end instead of returned at once, so a movie that stopped on an error still gets
  // its WAV file.
  const int result = movie.GetPlayer()->GetLastError();
  // Has to precede the use of sound.pcm below, which takes no lock.
  movie.Close();
  if (wavPath) {
    authoring::WavFixture wav;
    wav.channels = stereo ? 2 : 1;
    // A WAV header needs a rate even if the player reports none, so 22050 is used when the figure
    // is 0 or less.
    wav.samplesPerSec = static_cast<uint32_t>(rate > 0 ? rate : 22050);
    // Keeps one block for each frame: 50 frames with blocks of 1764 bytes keep 88200 bytes. A
    // shorter recording is taken whole.
    wav.pcm = sound.pcm.substr(0, movieSound);
    if (!authoring::WriteWav(wavPath, wav)) {
      std::fprintf(stderr, "hnmtool: cannot write %s\n", wavPath);
      return 1;
    }
  }
  return PlayerRefusal(path, result);
}

// Plays in a window of the movie's size with its sound until it ends or the window is closed;
// the player's result code is the exit status.
int PlayInWindow(const char* path) {
  host::CHostDisplay& display = host::Display();
  // Static so that the handler, a lambda without captures that gets a null user pointer, can reach
  // it. Once set it stays set.
  static bool quit = false;
  display.SetEventHandler(
      [](const host::WindowEvent& event, void*) {
        if (event.kind == host::WindowEventKind::Quit) quit = true;
        return true;
      },
      nullptr);
  if (!tools::CheckInputFile("hnmtool", path)) return 1;
  MoviePlayer player;
  const int result = player.OpenAndPlay(path, &display, 0);
  // A sound device that cannot be opened is not treated as a refusal at this point; the loop below
  // runs for as long as the player does.
  if (result != kMovieOk && result != kMovieWaveOut) return PlayerRefusal(path, result);
  while (player.IsRunning() && !quit) {
    display.PumpEvents();
    // Yields the processor between rounds while still looking for a closed window up to about 200
    // times a second.
    host::Sleep(5);
  }
  display.PumpEvents();
  // Read before Close, then returned as the exit status once window and player are gone.
  const int code = player.GetLastError();
  player.Close();
  display.Close();
  return PlayerRefusal(path, code);
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("hnmtool", kUsage);
  // All commands' options are accepted here, and OnlyOptions later refuses those that do not
  // belong: info with --wav parses but ends with status 2.
  if (!args.Parse(argc, argv,
                  {{"--apc", tools::OptionSpec::kValue},
                   {"--codec", tools::OptionSpec::kValue},
                   {"--headless", tools::OptionSpec::kValue},
                   {"--wav", tools::OptionSpec::kValue}}))
    return args.Status();
  const std::vector<std::string>& o = args.Operands();
  const std::string command = o.empty() ? "" : o[0];
  if (command == "make") {
    if (!args.OnlyOptions(command, {"--apc", "--codec"})) return 2;
    std::string codec = "ix";
    if (!args.Choice("--codec", {"ix", "jp", "xv"}, codec)) return 2;
    if (o.size() < 3) return args.Usage();
    // Operands are the command, the output and then the pictures. The test above ensures at least
    // 3, so the subtraction cannot wrap below 0.
    if (o.size() - 2 > 0xFFFF) return args.Bad("a movie holds at most 65535 frames");
    std::vector<const char*> frames;
    // The pointers borrow from strings that args owns, which outlive the call to Make.
    for (size_t i = 2; i < o.size(); ++i) frames.push_back(o[i].c_str());
    const std::string* apc = args.Value("--apc");
    return Make(o[1].c_str(), frames, apc ? apc->c_str() : nullptr,
                codec == "jp"   ? Codec::kJpeg
                : codec == "xv" ? Codec::kXvid
                                : Codec::kIx);
  }
  if (command == "play") {
    if (!args.OnlyOptions(command, {"--headless", "--wav"})) return 2;
    if (o.size() != 2) return args.Usage();
    const std::string* folder = args.Value("--headless");
    const std::string* wav = args.Value("--wav");
    if (!folder && wav) return args.Bad("--wav goes with --headless");
    if (!folder) return PlayInWindow(o[1].c_str());
    return PlayHeadless(o[1].c_str(), folder->c_str(), wav ? wav->c_str() : nullptr);
  }
  if (!args.OnlyOptions(command, {})) return 2;
  if (command == "info" && o.size() == 2) return Info(o[1].c_str());
  if (command == "frames" && o.size() == 3) return Frames(o[1].c_str(), o[2].c_str());
  return args.Usage();
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("hnmtool", argc, argv, Run); }
