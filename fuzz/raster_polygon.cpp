// Fuzz harness: the software rasteriser on one polygon. The bytes give the target format and
// size, the depth image, the texture, the processor kind, the requested state, the clip, the
// colours, the shadow projection and 0 to 64 vertices (raw float bits: NaN and infinities
// included). Every image carries a canary border that must stay intact.
// fuzz-libs: raster
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "driver/FuzzSeeds.h"
#include "raster/CanaryImage.h"
#include "raster/PaletteTexture.h"
#include "raster/Rasterizer.h"

using namespace Vorngen;
using rastertest::CanaryImage;

namespace {

// Reads the input front to back. Past the end it returns zeros, so a short input still gives a
// complete set-up and the harness needs no length checks.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
  // Lowest byte first: 78 56 34 12 gives 0x12345678.
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{U8()} << (8 * i);
    return v;
  }
  int16_t I16() { return static_cast<int16_t>(U8() | U8() << 8); }
  // Copies the bits unchanged, so any pattern becomes a float: 0x3F800000 is 1.0.
  float F32() {
    const uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// Seeds store indices into these four tables, and the harness takes its bytes modulo their lengths
// as literal numbers. Adding or moving an entry means changing both. A 0 entry stands for no
// image.
const int kTargets[] = {kFormatR5G6B5, kFormatR5G5B5,   kFormatZ16,      kFormatA4R4G4B4,
                        kFormatR8G8B8, kFormatX8R8G8B8, kFormatA8R8G8B8, kFormatPalette8};
const int kDepths[] = {0, kFormatZ16, kFormatZ32, kFormatL8};
const int kTextures[] = {0,          kFormatPalette8, kFormatR5G6B5, kFormatR5G5B5, kFormatA8R8G8B8,
                         kFormatZ16, kFormatR8G8B8};
const uint32_t kKinds[] = {1, 2, 4, 8, 16, 32};

// The first four fields are table indices, not formats: texture 6 picks kFormatR8G8B8. The vertex
// count is ignored when Build is given corners.
struct Seed {
  uint8_t target, depth, texture, kind;
  uint32_t state;
  int vertices;
};

// The vertices lie on a circle, or at the given corners.
std::vector<uint8_t> Build(const Seed& s,
                           const std::vector<std::pair<float, float>>& corners = {}) {
  // The fields must be written in exactly the order and width in which LLVMFuzzerTestOneInput
  // reads them; one field too many shifts all that follow.
  std::vector<uint8_t> out;
  auto u8 = [&](uint32_t v) { out.push_back(static_cast<uint8_t>(v)); };
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(v >> (8 * i));
  };
  auto f32 = [&](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    u32(bits);
  };
  u8(s.target);
  // The harness adds 1 after its modulo, so 20 and 16 make a target of 21 by 17.
  u8(20);  // width
  u8(16);  // height
  u8(s.depth);
  u8(20);
  u8(16);
  u8(s.state == 0x10117 ? 0x40 : 0);  // depth fill, top byte
  u8(s.texture);
  u8(0x33);  // 8 x 8 texels
  u8(s.kind);
  u32(s.state);
  // Two bytes each, so -2 becomes FE FF. The rectangle reaches beyond the 21 by 17 target on every
  // side.
  for (int v : {-2, -3, 25, 19}) {  // clip left, top, right, bottom
    u8(v & 0xff);
    u8((v >> 8) & 0xff);
  }
  u32(0xFF80C0F0);  // colour
  u32(0xFF000000);  // key
  // Bit 7 is clear, so the harness leaves the key byte unset.
  u8(3);            // key byte
  for (float f : {0.5f, 1.0f, 0.25f}) f32(f);
  // Twelve values for s, t and q, then the minimum and maximum of S and of T, then the two
  // offsets.
  for (float f : {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, -50.0f,
                  50.0f, -50.0f, 50.0f, 0.0f, 0.0f})
    f32(f);
  u32(0);  // bias
  const int count = corners.empty() ? s.vertices : static_cast<int>(corners.size());
  u8(count);
  for (int i = 0; i < count; ++i) {
    // The centre is (9, 7) with radii 12 and 10, so four vertices fall near (21, 7), (9, 17), (-3,
    // 7) and (9, -3), partly outside the target.
    const float a = 6.2831853f * i / count;
    const float x = corners.empty() ? 9 + 12 * std::cos(a) : corners[i].first;
    const float y = corners.empty() ? 7 + 10 * std::sin(a) : corners[i].second;
    for (float f : {x, y, 0.5f, 0.3f * i, 0.2f * i, 1.0f, 1.0f, 0.8f, 1.0f}) f32(f);
  }
  return out;
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const Seed list[] = {
      {0, 0, 0, 0, rsFlat, 3},      {0, 2, 0, 0, 0x107, 5},       {2, 1, 0, 2, 0x806, 4},
      {0, 2, 2, 0, 0x4030010e, 6},  {1, 2, 1, 3, 0x1050810e, 8},  {0, 2, 2, 2, 0x1400010e, 12},
      {5, 2, 4, 0, 0x70410e, 7},    {4, 2, 4, 5, 0x50410e, 3},    {3, 2, 5, 0, 0x10117, 4},
      {0, 2, 2, 4, 0x4020000a, 64}, {7, 0, 0, 0, rsWireframe, 9},
  };
  for (const Seed& s : list) seeds.push_back(Build(s));
  // The K6-3D family: its pairs, the shadow and depth-only rows, a 24-bit texture.
  const Seed k63d[] = {
      {0, 2, 2, 4, 0x4030010e, 6}, {1, 2, 1, 4, 0x1050810e, 8}, {0, 0, 1, 4, 0x12008008, 5},
      {5, 2, 6, 4, 0x50410e, 7},   {4, 2, 4, 4, 0x70410e, 4},   {3, 2, 5, 4, 0x10117, 4},
      {2, 1, 0, 4, 0x806, 4},
  };
  for (const Seed& s : k63d) seeds.push_back(Build(s));
  // Rows of the MMX, Pentium II and SSE kinds: shadow, depth-only, Texture8 and Texture32.
  const Seed generated[] = {
      {3, 2, 5, 5, 0x10117, 4},     {3, 2, 5, 3, 0x10117, 5},  {2, 2, 0, 5, 0x106, 5},
      {0, 2, 1, 2, 0x4030810e, 64}, {5, 2, 4, 3, 0x70410e, 6}, {1, 2, 2, 2, 0x1050010e, 7},
  };
  for (const Seed& s : generated) seeds.push_back(Build(s));
  // Edges beyond the 32-bit range: a depth-only SSE row's left edge past 2^31, and a right edge at
  // 2^32 + 512 on a textured row.
  seeds.push_back(Build({2, 2, 0, 5, 0x106, 0}, {{3e9f, 0}, {3e9f, 15}, {-3e9f, 15}}));
  // 512 is the float spacing just above 2^32, so this is the first float past it. Its low 32 bits
  // alone would pass for the ordinary coordinate 512.
  seeds.push_back(
      Build({0, 2, 2, 2, 0x10e, 0}, {{4294967808.0f, 0}, {4294967808.0f, 15}, {-3e9f, 15}}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const int targetFormat = kTargets[in.U8() % 8];
  const uint32_t width = 1 + in.U8() % 40, height = 1 + in.U8() % 40;
  const int depthFormat = kDepths[in.U8() % 4];
  const uint32_t depthWidth = 1 + in.U8() % 40, depthHeight = 1 + in.U8() % 40;
  const uint32_t depthFill = uint32_t{in.U8()} << 24;
  const int textureFormat = kTextures[in.U8() % 7];
  const uint8_t textureSize = in.U8();
  const uint32_t kind = kKinds[in.U8() % 6];
  const uint32_t state = in.U32();

  SpanContext context;
  Rasterizer r(context);
  r.SetProcessorKind(FeaturesForProcessorKind(kind));
  CanaryImage target(width, height, CPixelFormat(targetFormat));
  std::unique_ptr<CanaryImage> depth;
  if (depthFormat)
    depth = std::make_unique<CanaryImage>(depthWidth, depthHeight, CPixelFormat(depthFormat));
  // Moves the fill byte to the top of the depth format: 0x40 becomes 0x4000 at 16 bits and
  // 0x40000000 at 32.
  if (depth) depth->Fill(depthFill >> (32 - depth->format.bitsPerPixel));
  // Three bits per side give powers of two from 1 to 128: 0x33 is 8 by 8, 0x70 is 1 by 128.
  const uint32_t texWidth = 1u << (textureSize & 7), texHeight = 1u << ((textureSize >> 4) & 7);
  std::unique_ptr<CanaryImage> texture;
  CPaletteTexture paletteTexture;
  // A braced list is evaluated left to right, so the four values are read in order; as plain
  // function arguments their order would be unspecified. The rectangle may be inverted or lie far
  // outside the target.
  const int16_t clip[4] = {in.I16(), in.I16(), in.I16(), in.I16()};
  r.SetClipRect(CIntRect(clip[0], clip[1], clip[2], clip[3]));
  r.SetTarget(&target);
  r.SetZBuffer(depth.get());
  // Palette textures go through their own class and have no canary border. If Create fails, the
  // polygon is drawn with no texture bound.
  if (textureFormat == kFormatPalette8) {
    CColor colors[4] = {CColor(0xFFFF0000), CColor(0xFF00FF00), CColor(0xFF0000FF),
                         CColor(0xFFFFFFFF)};
    if (paletteTexture.Create(texWidth, texHeight, colors, 4)) paletteTexture.Bind(r);
  } else if (textureFormat) {
    texture = std::make_unique<CanaryImage>(texWidth, texHeight, CPixelFormat(textureFormat));
    texture->Fill(0x9182);
    r.SetTexture(texture.get());
  }
  r.SetColor(CColor(in.U32()));
  r.SetColorKey(CColor(in.U32()));
  // The top bit decides whether a key byte is set at all: 0x83 sets one, 3 does not.
  if (const uint8_t key = in.U8(); key & 0x80) r.SetColorKeyByte(key);
  const float shade[3] = {in.F32(), in.F32(), in.F32()};
  r.SetShadeColor(C3DColor(shade[0], shade[1], shade[2], 0));
  ShadowProjection p;
  for (float& f : p.s) f = in.F32();
  for (float& f : p.t) f = in.F32();
  for (float& f : p.q) f = in.F32();
  p.minS = in.F32();
  p.maxS = in.F32();
  p.minT = in.F32();
  p.maxT = in.F32();
  p.offsetS = in.F32();
  p.offsetT = in.F32();
  p.bias = static_cast<int32_t>(in.U32());
  r.SetShadowProjection(p);
  r.BeginFrame();
  r.SetState(state);

  // From 0 to 64 vertices, written straight into the context's array. The end pointer moves past
  // each one and so carries the count to DrawPolygon; with 0 it stays at the start, an empty
  // polygon.
  const int vertices = in.U8() % 65;
  context.pVertexEnd = context.aVertex;
  for (int i = 0; i < vertices; ++i) {
    RasterVertex& v = *context.pVertexEnd++;
    v.fX = in.F32();
    v.fY = in.F32();
    v.fRhw = in.F32();
    v.fU = in.F32();
    v.fV = in.F32();
    v.fRed = in.F32();
    v.fGreen = in.F32();
    v.fBlue = in.F32();
    v.fAlpha = in.F32();
  }
  r.DrawPolygon();
  r.EndFrame();
  // Checked after EndFrame, so writes made at any stage of the frame are caught. The depth image
  // and texture may be null.
  if (!target.CanariesIntact() || (depth && !depth->CanariesIntact()) ||
      (texture && !texture->CanariesIntact()))
    std::abort();
  return 0;
}
