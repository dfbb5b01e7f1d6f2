// Fuzz harness: SPR and SPW containers loaded by the sprite library through its file callbacks
// and taken through every call (frames, zones, drawing opaque, blended and into textures,
// collisions, offsets, texture palettes, the decoded-face cache) in 16- and 32-bit formats.
// fuzz-libs: sprite sprite_writer
#include <cstdint>
#include <cstring>
#include <vector>

#include "authoring/SpriteWriter.h"
#include "driver/FuzzSeeds.h"
#include "sprite/Spr.h"

namespace {

// The bytes are offered to the sprite library as a file, through callbacks that read from an
// Input. For each of two pixel formats the library is initialised and given the callbacks, then
// the same bytes are tried as SPR and as SPW. Whichever loads is taken through its drawing, zone
// and collision calls on static pixel arrays. No pixels are compared: the run only shows whether
// the calls cope with the data.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at;
};

uint32_t Open(const char*, void* context) {
  // Rewinds, so that each load starts from the first byte.
  static_cast<Input*>(context)->at = 0;
  return 1;
}
int32_t Read(uint32_t, void* buffer, int32_t size, void* context) {
  auto* in = static_cast<Input*>(context);
  size_t n = in->size - in->at;
  // A positive size limits the copy, while zero or less takes everything left. With 10 bytes left,
  // a size of 4 copies 4 and a size of 0 copies 10.
  if (size > 0 && n > static_cast<size_t>(size)) n = static_cast<size_t>(size);
  if (n) std::memcpy(buffer, in->data + in->at, n);
  in->at += n;
  return static_cast<int32_t>(n);
}
void Close(uint32_t, void*) {}

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

constexpr int kSide = 64;
uint32_t g_pixels[kSide * kSide];
uint32_t g_texture[kSide * kSide];

void DrawSpr(void* sprite) {
  const SprSurface surface{g_pixels, kSide, 3, kSide - 5, 2, kSide - 1};
  const SprSurface texture{g_texture, kSide, 0, kSide, 0, kSide};
  const int frames = Spr_GetNb(sprite);
  // The frame index goes one past the last, so two frames give 0, 1 and 2, and it stops at 5 for
  // long files.
  for (int f = 0; f <= frames && f < 6; ++f) {
    int32_t size[2];
    SprZone zone;
    Spr_Gett(sprite, f, size);
    Spr_Getz(sprite, &surface, 7, -3, f, &zone);
    Spr_zonetexture(sprite, &texture, -9, 4, f, &zone);
    Spr_Aff(sprite, &surface, -5, 6, f);
    Spr_AffTrs(sprite, &surface, 10, -2, f, 15);
    Spr_AffTrs(sprite, &surface, 1, 1, f, 0);
    Spr_AffTexture(sprite, &texture, -3, -7, f);
    for (int p = 0; p < 4; ++p) {
      const int32_t point[2] = {p * 5, p * 3};
      Spr_Collision(sprite, point, 0, 0, f);
    }
    // The offsets and the position that follows sit at the limits of 32-bit integers, though their
    // plain sums are only -1 and 0. The lowest value is written as a subtraction because
    // 2147483648 does not fit an int.
    Spr_Modoff(sprite, -2147483647 - 1, 2147483647, f);
    Spr_Aff(sprite, &surface, 2147483647, -2147483647, f);
    Spr_Modoff(sprite, 1, -1, f);
  }
  // Frame 0 is drawn into the texture once after each palette call.
  Spr_TexturePal16(sprite);
  Spr_AffTexture(sprite, &texture, 0, 0, 0);
  Spr_TexturePal32(sprite);
  Spr_AffTexture(sprite, &texture, 0, 0, 0);
}

void DrawSpw(void* sprite) {
  const SprSurface face{g_pixels, kSide, 0, kSide, 4, kSide};
  const SprSurface texture{g_texture, kSide, 0, kSide, 0, kSide};
  const int frames = Spr_GetNb(sprite);
  // The second pass repeats the calls after Spr_TexturePal16, and the cache is flushed only after
  // both, so it meets whatever faces the first pass left there.
  for (int pass = 0; pass < 2; ++pass) {
    for (int f = 0; f <= frames && f < 6; ++f)
      for (int k = -1; k <= 6; ++k) {
        SprZone zone;
        Spw_Getz(sprite, &face, f, k, &zone);
        Spw_zonetexture(sprite, &texture, f, k, &zone);
        Spw_Aff(sprite, &face, f, k);
        Spw_AffTexture(sprite, &texture, 0, 0, f, k);
        const int32_t point[2] = {f * 7, k * 9};
        Spw_Collision(sprite, point, f, k);
      }
    Spr_TexturePal16(sprite);
  }
  Spw_FlushComp();
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  for (bool indexed : {false, true}) {
    authoring::SprFixture spr;
    spr.indexed = indexed;
    spr.frames.push_back({authoring::PatternPicture(9, 7, 1), 2, -3});
    // This picture is wider than the 64-pixel surfaces, and the 8 by 80 face below is taller, so
    // drawing has to clip.
    spr.frames.push_back({authoring::PatternPicture(70, 3, 2), -20, 5});
    seeds.push_back(Bytes(authoring::BuildSpr(spr)));
    authoring::SpwFixture spw;
    spw.indexed = indexed;
    spw.frames.resize(2);
    spw.frames[0].faces[0] = {30, 40, authoring::PatternPicture(25, 12, 3)};
    spw.frames[0].faces[4] = {0, 0, authoring::PatternPicture(8, 80, 4)};
    spw.frames[1].faces[2] = {60, 1, authoring::PatternPicture(10, 10, 5)};
    seeds.push_back(Bytes(authoring::BuildSpw(spw)));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The 16 MiB limit also keeps the cast of size to int32_t exact.
  if (size > (size_t{1} << 24)) return 0;
  Input input{data, size, 0};
  const SprFormat formats[] = {{0, 11, 3, 5, 2, 0, 3}, {2, 16, 0, 8, 0, 0, 0}};
  for (const SprFormat& format : formats) {
    Spr_Init(kSprLibVersion, &format, 0);
    Spr_FileFonction(&Open, &Read, &Close, &input);
    std::vector<uint8_t> buffer(size);
    const int32_t length = static_cast<int32_t>(size);
    // The loaded buffer is itself the sprite handle. Both loads share it, so drawing the SPR must
    // finish before the SPW load writes over it.
    if (Spr_Load("fuzz.spr", buffer.data(), length) == 0) DrawSpr(buffer.data());
    if (Spw_Load("fuzz.spw", buffer.data(), length) == 0) DrawSpw(buffer.data());
  }
  Spr_Release();
  return 0;
}
