// hnmtool: prints what an HNM movie holds, makes one from TGA pictures (with an APC sound
// track), and writes its decoded "IX" pictures as TGA files.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "authoring/HnmWriter.h"
#include "authoring/IxEncoder.h"
#include "authoring/TgaWriter.h"
#include "image/ImageCopy.h"
#include "image/TgaReader.h"
#include "platform/DebugLog.h"
#include "video/HnmFile.h"
#include "video/MovieFrameDecoder.h"

using namespace Vorngen;

namespace {

constexpr int kQuality = 75;
constexpr uint16_t kRateDivisor = 8;  // 25 frames a second

bool LogOn() { return true; }

int Usage() {
  std::fprintf(stderr,
               "usage: hnmtool info FILE\n"
               "       hnmtool make OUT FRAME.tga... [--apc FILE]\n"
               "       hnmtool frames FILE OUTDIR\n");
  return 2;
}

bool OpenMovie(const char* path, std::ifstream& in, CHnmReader& reader) {
  in.open(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "hnmtool: cannot open %s\n", path);
    return false;
  }
  if (reader.Open(in) != kHnmOk) {
    std::fprintf(stderr, "hnmtool: %s is not an HNM movie the reader accepts\n", path);
    return false;
  }
  return true;
}

int Info(const char* path) {
  std::ifstream in;
  CHnmReader reader;
  if (!OpenMovie(path, in, reader)) return 1;
  const HnmHeader& h = reader.Header();
  std::printf("width %u\nheight %u\nframes %u\nrate divisor %u (%g frames/s)\n", h.width, h.height,
              h.frameCount, h.rateDivisor, h.FramesPerSecond());
  std::printf("tracks %d\nsound %s\njpeg order %s\n", h.TrackCount(), h.hasSound ? "yes" : "no",
              h.jpegRgb ? "RGB" : "BGR");
  while (!reader.AtEnd()) {
    const HnmResult r = reader.ReadFrame();
    if (r != kHnmOk) {
      std::fprintf(stderr, "hnmtool: frame %d cannot be read (code %d)\n", reader.FrameIndex() + 1,
                   r);
      return 1;
    }
    std::printf("frame %d: %zu bytes\n", reader.FrameIndex(), reader.ChunksSize() + 4);
    size_t offset = 0;
    HnmChunk c;
    while (NextHnmChunk(reader.Chunks(), reader.ChunksSize(), offset, c))
      std::printf("  %c%c %u: n %u, occupies %llu, payload %zu\n", c.tag[0], c.tag[1], c.instance,
                  c.size, static_cast<unsigned long long>(c.occupied), c.length);
    if (offset != reader.ChunksSize())
      std::printf("  %zu bytes after the last chunk\n", reader.ChunksSize() - offset);
  }
  return 0;
}

bool ReadFile(const char* path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// A TGA picture as 0x00RRGGBB pixels.
bool ReadPicture(const char* path, int& width, int& height, std::vector<uint32_t>& pixels) {
  std::ifstream in(path, std::ios::binary);
  CMipImage image, palette;
  if (!in || !TgaReader::LoadImage(in, image, palette)) {
    std::fprintf(stderr, "hnmtool: cannot read %s\n", path);
    return false;
  }
  CMipImage colour(image.width, image.height, CPixelFormat(kFormatA8R8G8B8));
  if (!colour.pixels) return false;
  if (palette.pixels)
    CopyPalettedImage(colour, image, palette);
  else
    CopyImage(colour, image);
  width = static_cast<int>(colour.width);
  height = static_cast<int>(colour.height);
  pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t p;
      std::memcpy(&p, colour.Row(y) + 4 * x, 4);
      pixels[static_cast<size_t>(y) * width + x] = p & 0x00FFFFFF;
    }
  return true;
}

int Make(const char* out, const std::vector<const char*>& frames, const char* apcPath) {
  authoring::HnmMovieSpec movie;
  movie.rateDivisor = kRateDivisor;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::optional<authoring::IxClipEncoder> encoder;
  for (const char* path : frames) {
    int w, h;
    if (!ReadPicture(path, w, h, pixels)) return 1;
    if (!encoder) {
      width = w;
      height = h;
      encoder.emplace(width, height, kQuality);
      if (!encoder->Valid()) {
        std::fprintf(stderr,
                     "hnmtool: %s is %dx%d; IX pictures are multiples of 8, at most %d wide\n",
                     path, w, h, MovieFrameDecoder::kMaxWidth);
        return 1;
      }
    } else if (w != width || h != height) {
      std::fprintf(stderr, "hnmtool: %s is %dx%d, the first picture %dx%d\n", path, w, h, width,
                   height);
      return 1;
    }
    movie.frames.push_back({{authoring::HnmChunkSpec{"IX", 0, encoder->Encode(pixels.data())}}});
  }
  movie.width = static_cast<uint16_t>(width);
  movie.height = static_cast<uint16_t>(height);
  if (apcPath) {
    std::vector<uint8_t> apc;
    if (!ReadFile(apcPath, apc) || apc.size() < 32) {
      std::fprintf(stderr, "hnmtool: cannot read the APC file %s\n", apcPath);
      return 1;
    }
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
  if (!OpenMovie(path, in, reader)) return 1;
  const HnmHeader& h = reader.Header();
  MovieFrameDecoder decoder;
  if (!decoder.IxInit32(h.height, h.width)) {
    std::fprintf(stderr, "hnmtool: %ux%u pictures cannot be IX pictures\n", h.width, h.height);
    return 1;
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const size_t pixels = size_t{h.width} * h.height;
  std::vector<uint32_t> current(pixels, 0), previous(pixels, 0);
  bool havePrevious = false;
  while (!reader.AtEnd()) {
    if (reader.ReadFrame() != kHnmOk) return 1;
    const int index = reader.FrameIndex();
    HnmChunk chunk;
    const HnmPicture picture = FindHnmPicture(reader.Chunks(), reader.ChunksSize(), chunk);
    if (picture != HnmPicture::kIx) {
      std::fprintf(stderr, "hnmtool: frame %d has %s, not written\n", index,
                   picture == HnmPicture::kNone ? "no picture" : "a JPEG or XviD picture");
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
    previous.swap(current);
    havePrevious = true;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The reader's errors go to standard error.
  SetLogFlagReader(&LogOn);
  StartDebugLog(nullptr, false, true);
  if (argc == 3 && std::strcmp(argv[1], "info") == 0) return Info(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "frames") == 0) return Frames(argv[2], argv[3]);
  if (argc >= 4 && std::strcmp(argv[1], "make") == 0) {
    std::vector<const char*> frames;
    const char* apc = nullptr;
    for (int i = 3; i < argc; ++i) {
      if (std::strcmp(argv[i], "--apc") == 0) {
        if (++i == argc) return Usage();
        apc = argv[i];
      } else {
        frames.push_back(argv[i]);
      }
    }
    if (frames.empty() || frames.size() > 0xFFFF) return Usage();
    return Make(argv[2], frames, apc);
  }
  return Usage();
}
