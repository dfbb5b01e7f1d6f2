// sprtool: packs PNG or TGA frames into an SPR sprite or an SPW panorama sprite, and prints what
// a sprite file holds as the sprite library reads it.
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/SpriteWriter.h"
#include "common/ToolArgs.h"
#include "common/ToolInput.h"
#include "common/ToolMain.h"
#include "host/PngRgba.h"
#include "image/TgaReader.h"
#include "sprite/Spr.h"

using namespace Vorngen;

namespace {

// Builds a sprite file from pictures, or lists the frames of an existing one. Pack walks the
// command line in order, collects frames in memory and writes the file only after the sprite
// writer has accepted them all. Info goes the other way: it sizes a buffer from the file, has the
// sprite library load it through the callbacks defined here, and asks the library for the zone of
// each frame or face. The file's extension decides the format when packing, its first four bytes
// when listing.
constexpr long kMaxFileBytes = 64L << 20;

const char kUsage[] =
    "usage: sprtool pack [--indexed] ITEM... -o FILE\n"
    "         ITEM: [--offset DX,DY] FRAME           (FILE.spr)\n"
    "               [--join] --face K [--at X,Y] FRAME  (FILE.spw; --join: another\n"
    "                                                 face of the previous frame)\n"
    "         FRAME: a PNG or TGA picture; alpha below 128 is transparent\n"
    "       sprtool info FILE\n";

// Only s is lowered, so the tail must be given in lower case: "A.SPR" matches ".spr". The length
// test keeps the unsigned subtraction from wrapping.
bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
}

bool ParsePair(const char* text, int& a, int& b) {
  char tail = 0;
  // The extra %c catches anything after the second number: "3,-4" converts two fields and passes,
  // "3,-4x" converts three and "3" only one, and both fail.
  return std::sscanf(text, "%d,%d%c", &a, &b, &tail) == 2;
}

bool ReadPicture(const std::string& path, authoring::SpritePicture& picture) {
  // The name alone picks the decoder: .tga goes to the TGA reader, anything else is taken as PNG.
  if (EndsWith(path, ".tga")) {
    std::string bytes;
    if (!tools::ReadInputFile("sprtool", path, bytes)) return false;
    std::istringstream in(std::move(bytes));
    CMipImage color;
    if (!TgaReader::LoadArgb(in, color)) {
      std::fprintf(stderr, "sprtool: %s is not a readable TGA picture: %s\n", path.c_str(),
                   TgaReader::LastRefusal());
      return false;
    }
    picture.width = static_cast<int>(color.width);
    picture.height = static_cast<int>(color.height);
    // The picture is packed with no gap between rows, so each row is fetched by itself and copied
    // to y * width, at four bytes a pixel.
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
      std::memcpy(picture.pixels.data() + static_cast<size_t>(y) * picture.width, color.Row(y),
                  static_cast<size_t>(picture.width) * 4);
    return true;
  }
  std::string error;
  if (!tools::CheckInputFile("sprtool", path)) return false;
  if (!host::ReadPngArgb(path, picture.pixels, picture.width, picture.height, error)) {
    std::fprintf(stderr, "sprtool: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

int Pack(const tools::CToolArgs& args) {
  const std::string* outValue = args.Value("-o");
  if (!outValue) return args.Bad("pack needs -o FILE");
  const std::string out = *outValue;
  const bool spw = EndsWith(out, ".spw");
  if (!spw && !EndsWith(out, ".spr")) return args.Bad(out + ": pack writes .spr or .spw files");
  const bool indexed = args.Has("--indexed");
  authoring::SprFixture spr;
  authoring::SpwFixture panorama;
  int dx = 0, dy = 0, face = -1, x = 0, y = 0;
  bool join = false, offsetGiven = false, command = true;
  // The order of the items matters: options are held in the variables above until the next picture
  // takes them.
  for (const tools::Argument& item : args.Items()) {
    const std::string& a = item.option;
    if (a == "-o" || a == "--indexed") continue;
    if (a == "--offset" || a == "--at") {
      if (!ParsePair(item.value.c_str(), a == "--offset" ? dx : x, a == "--offset" ? dy : y))
        return args.Bad(a + " takes X,Y (two whole numbers), not '" + item.value + "'");
      // Remembered apart from the values, because "--offset 0,0" leaves them as they were and must
      // still be refused for an SPW frame.
      offsetGiven = offsetGiven || a == "--offset";
    } else if (a == "--face") {
      long k = 0;
      if (!tools::ParseWholeNumber(item.value, k) || k < 0 || k > 5)
        return args.Bad("--face takes a face from 0 to 5, not '" + item.value + "'");
      face = static_cast<int>(k);
    } else if (a == "--join") {
      join = true;
    } else if (command) {
      // The first operand is the command word itself; the ones after it are pictures.
      command = false;  // "pack"
    } else {
      authoring::SpritePicture picture;
      if (!ReadPicture(item.value, picture)) return 1;
      if (!spw) {
        if (face >= 0 || join) return args.Bad("--face and --join are for SPW files");
        spr.frames.push_back({std::move(picture), dx, dy});
      } else {
        if (offsetGiven || face < 0 || (join && panorama.frames.empty()))
          return args.Bad(item.value +
                          ": an SPW frame needs --face 0..5 (--at X,Y, no --offset; --join "
                          "after a first frame)");
        // Without --join a picture opens a new frame; with it, the face goes into the last one.
        // "--face 0 a.png --join --face 2 b.png" gives one frame with faces 0 and 2. Naming the
        // same face again replaces its picture.
        if (!join) panorama.frames.emplace_back();
        panorama.frames.back().faces[face] = {x, y, std::move(picture)};
      }
      // Back to the defaults, so no option carries over to the following picture.
      dx = dy = x = y = 0;
      face = -1;
      join = offsetGiven = false;
    }
  }
  spr.indexed = panorama.indexed = indexed;
  const std::string bytes = spw ? authoring::BuildSpw(panorama) : authoring::BuildSpr(spr);
  // Empty bytes are the writer's refusal; the frame test also catches a command line that gave no
  // picture.
  if (bytes.empty() || (spw ? panorama.frames.empty() : spr.frames.empty())) {
    std::fprintf(stderr,
                 "sprtool: cannot store these frames (none given, a side above %u, a zone "
                 "corner outside 0..65535, or more than 256 colours with --indexed)\n",
                 sprfile::kMaxSide);
    return 1;
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  // The flush is part of the test because written bytes may sit in the stream's buffer, and a full
  // disk would show only when they leave it.
  if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !file.flush()) {
    std::fprintf(stderr, "sprtool: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}

// The library's file callbacks over one C stream.
uint32_t OpenFile(const char* name, void* context) {
  // The context is the address of Info's file variable: opening stores the stream there, and the
  // other two callbacks fetch it. The returned 1 only signals success, which is why they ignore
  // the handle.
  auto** file = static_cast<std::FILE**>(context);
  *file = std::fopen(name, "rb");
  return *file ? 1 : 0;
}
int32_t ReadFile(uint32_t, void* buffer, int32_t size, void* context) {
  std::FILE* file = *static_cast<std::FILE**>(context);
  const size_t n = std::fread(buffer, 1, static_cast<size_t>(size), file);
  // A short count at the end of the file is returned as it is; -1 is kept for a read that got
  // nothing because of an error.
  return n == 0 && std::ferror(file) ? -1 : static_cast<int32_t>(n);
}
void CloseFile(uint32_t, void* context) { std::fclose(*static_cast<std::FILE**>(context)); }

int Info(const char* path) {
  if (!tools::CheckInputFile("sprtool", path)) return 1;
  std::FILE* probe = std::fopen(path, "rb");
  if (!probe) {
    std::fprintf(stderr, "sprtool: cannot open %s\n", path);
    return 1;
  }
  char magic[4] = {};
  const size_t got = std::fread(magic, 1, 4, probe);
  std::fseek(probe, 0, SEEK_END);
  const long length = std::ftell(probe);
  std::fclose(probe);
  // Needs all four bytes, so a shorter file is not taken for SPW. Anything else goes to the SPR
  // loader, which judges it.
  const bool spw = got == 4 && std::memcmp(magic, sprfile::kSpwMagic, 4) == 0;
  if (length <= 0 || length > kMaxFileBytes) {
    std::fprintf(stderr, "sprtool: %s: empty or larger than 64 MiB\n", path);
    return 1;
  }
  const SprFormat argb{2, 16, 0, 8, 0, 0, 0};
  std::FILE* file = nullptr;
  Spr_Init(kSprLibVersion, &argb, 0);
  // Must come before the load, which reaches the file through these callbacks.
  Spr_FileFonction(&OpenFile, &ReadFile, &CloseFile, &file);
  std::vector<uint8_t> data(static_cast<size_t>(length));
  // The limit checked above keeps the length well within 32 bits.
  const int32_t size = static_cast<int32_t>(length);
  const int result = spw ? Spw_Load(path, data.data(), size) : Spr_Load(path, data.data(), size);
  if (result != kSprOk) {
    std::fprintf(stderr, "sprtool: %s: refused by the sprite library (%s)\n", path,
                 result == kSprErrDamaged ? "damaged or not a sprite file" : "unreadable");
    // Once the library is initialised, the failing path has to release it as well as the normal
    // one.
    Spr_Release();
    return 1;
  }
  const int frames = Spr_GetNb(data.data());
  const bool indexed = data[6] == sprfile::kColorIndexed;
  std::printf("%s, %s colour, %d frame%s\n", spw ? "SPW" : "SPR", indexed ? "indexed" : "direct",
              frames, frames == 1 ? "" : "s");
  // A surface without pixels, its bounds as wide as an int allows, so that the zones come back
  // uncut.
  const SprSurface everywhere{nullptr, 0, INT_MIN, INT_MAX, INT_MIN, INT_MAX};
  for (int f = 0; f < frames; ++f) {
    SprZone zone{};
    if (!spw) {
      // Asked for at position 0,0, so the zone's corner is the frame's own offset.
      Spr_Getz(data.data(), &everywhere, 0, 0, f, &zone);
      std::printf("frame %d: %dx%d, offset %d,%d\n", f, zone.w, zone.h, zone.x, zone.y);
      continue;
    }
    std::printf("frame %d:\n", f);
    for (int k = 0; k < sprfile::kFaceCount; ++k) {
      Spw_Getz(data.data(), &everywhere, f, k, &zone);
      if (zone.w && zone.h)
        std::printf("  face %d: zone %d,%d %dx%d\n", k, zone.x, zone.y, zone.w, zone.h);
      else
        std::printf("  face %d: empty\n", k);
    }
  }
  Spr_Release();
  return 0;
}

int Run(int argc, char** argv) {
  tools::CToolArgs args("sprtool", kUsage);
  if (!args.Parse(argc, argv,
                  {{"--indexed"},
                   {"--join"},
                   {"-o", tools::OptionSpec::kValue},
                   {"--offset", tools::OptionSpec::kValue},
                   {"--at", tools::OptionSpec::kValue},
                   {"--face", tools::OptionSpec::kValue}}))
    return args.Status();
  const std::vector<std::string>& o = args.Operands();
  const std::string command = o.empty() ? "" : o[0];
  // The operands include the command word, so two of them mean at least one picture. Pack is
  // chosen before the option check because the options belong to it; info takes none.
  if (command == "pack" && o.size() >= 2) return Pack(args);
  if (!args.OnlyOptions(command, {})) return 2;
  if (command == "info" && o.size() == 2) return Info(o[1].c_str());
  return args.Usage();
}

}  // namespace

int main(int argc, char** argv) { return tools::GuardedMain("sprtool", argc, argv, Run); }
