// The OpenGL render device in an offscreen llvmpipe context: clears and triangles read back
// through the target surface, depth, blending, alpha tests, texture stages, filtering and
// addressing, texture formats and uploads, viewports, the calls it refuses, the device listing,
// GL errors logged once, and textures that outlive their device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "display/D3D.h"
#include "display/GlDevice.h"
#include "host/GlRenderer.h"
#include "host/MemoryDisplay.h"
#include "support/GlTest.h"
#include "support/LogCapture.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 32;

struct Vertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u0, v0, u1, v1;
};
static_assert(sizeof(Vertex) == 40);

// Two triangles covering [x0, x1) x [y0, y1); texture u from u0 to u1 across, v 0 to 1 down;
// rhw at the left and right edges.
std::vector<Vertex> Quad(float x0, float y0, float x1, float y1, float z, uint32_t diffuse,
                         float u0 = 0, float u1 = 1, float rhwLeft = 1, float rhwRight = 1) {
  const Vertex a{x0, y0, z, rhwLeft, diffuse, 0, u0, 0, u0, 0};
  const Vertex b{x1, y0, z, rhwRight, diffuse, 0, u1, 0, u1, 0};
  const Vertex c{x1, y1, z, rhwRight, diffuse, 0, u1, 1, u1, 1};
  const Vertex d{x0, y1, z, rhwLeft, diffuse, 0, u0, 1, u0, 1};
  return {a, b, c, a, c, d};
}

// The formats the device lists, in its order, and one it does not.
const DDPIXELFORMAT kA8R8G8B8 = GlDeviceTextureFormats()[0];
const DDPIXELFORMAT kX8R8G8B8 = GlDeviceTextureFormats()[1];
const DDPIXELFORMAT kR5G6B5 = GlDeviceTextureFormats()[2];
const DDPIXELFORMAT kA4R4G4B4 = GlDeviceTextureFormats()[3];
const DDPIXELFORMAT kA1R5G5B5 = GlDeviceTextureFormats()[4];
DDPIXELFORMAT R8G8B8() {
  DDPIXELFORMAT f = kX8R8G8B8;
  f.dwRGBBitCount = 24;
  return f;
}

class GlDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    context = testsupport::OpenTestGlContext(why);
    if (!context) GTEST_SKIP() << "no offscreen OpenGL 3.3 context: " << why;
    ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw), DD_OK);
    target = MakeSurface(kWidth, kHeight, IDirectDraw4::ScreenFormat(bits),
                         DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY);
    ASSERT_TRUE(target);
    ASSERT_EQ(CreateGlDevice(*context, directDraw, target, &device), DD_OK);
    Clear(0xFF000000);
  }
  void TearDown() override {
    for (IDirectDrawSurface4* s : textures) s->Release();
    if (device) device->Release();
    if (target) target->Release();
    if (directDraw) directDraw->Release();
    context.reset();
  }

  IDirectDrawSurface4* MakeSurface(int w, int h, const DDPIXELFORMAT& format, DWORD caps,
                                   HRESULT* result = nullptr) {
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<DWORD>(w);
    desc.dwHeight = static_cast<DWORD>(h);
    desc.ddpfPixelFormat = format;
    desc.ddsCaps.dwCaps = caps;
    IDirectDrawSurface4* surface = nullptr;
    HRESULT hr = directDraw->CreateSurface(&desc, &surface, nullptr);
    if (result) *result = hr;
    return hr == DD_OK ? surface : nullptr;
  }

  // A video-memory texture of w x h texels of the format, filled by fill(x, y).
  template <typename Fill>
  IDirect3DTexture2* MakeTexture(int w, int h, const DDPIXELFORMAT& format, Fill fill) {
    IDirectDrawSurface4* surface = MakeSurface(w, h, format, DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY);
    if (!surface) return nullptr;
    textures.push_back(surface);
    Write(surface, fill);
    IDirect3DTexture2* texture = nullptr;
    surface->GetTexture(&texture);
    texture->Release();  // the view lives with its surface
    return texture;
  }
  template <typename Fill>
  static void Write(IDirectDrawSurface4* surface, Fill fill) {
    DDSURFACEDESC2 desc;
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
    auto* bytes = static_cast<uint8_t*>(desc.lpSurface);
    const int size = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
    for (int y = 0; y < static_cast<int>(desc.dwHeight); ++y)
      for (int x = 0; x < static_cast<int>(desc.dwWidth); ++x) {
        const uint32_t value = fill(x, y);
        std::memcpy(bytes + y * desc.lPitch + x * size, &value, size);
      }
    surface->Unlock(nullptr);
  }

  void Clear(uint32_t color, DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER) {
    D3DRECT all{0, 0, kWidth, kHeight};
    ASSERT_EQ(device->ClearViewport(D3DVIEWPORT2(), 1, &all, flags, color, 1.0f, 0), DD_OK);
  }
  HRESULT Draw(const std::vector<Vertex>& v) {
    return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x2C4, v.data(), DWORD(v.size()), 24);
  }
  void Stage0(DWORD colorOp, DWORD arg1, DWORD arg2, DWORD alphaOp, DWORD alphaArg1,
              DWORD alphaArg2) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, colorOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, arg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, arg2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, alphaArg1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, alphaArg2);
  }
  // The target's pixel as 0x00RRGGBB (16-bit targets widened by bit replication).
  uint32_t Pixel(int x, int y) {
    DDSURFACEDESC2 desc;
    EXPECT_EQ(target->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    const uint8_t* row = static_cast<const uint8_t*>(desc.lpSurface) + y * desc.lPitch;
    uint32_t value;
    if (bits == 32) {
      std::memcpy(&value, row + x * 4, 4);
      value &= 0xFFFFFF;
    } else {
      uint16_t p;
      std::memcpy(&p, row + x * 2, 2);
      const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      value = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
    target->Unlock(nullptr);
    return value;
  }
  static int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

  int bits = 32;
  std::unique_ptr<host::CGlContext> context;
  IDirectDraw4* directDraw = nullptr;
  IDirectDrawSurface4* target = nullptr;
  IDirect3DDevice3* device = nullptr;
  std::vector<IDirectDrawSurface4*> textures;
};

// Near enough: each channel within tolerance.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 2) {
  for (int shift : {0, 8, 16}) {
    const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure()
             << std::hex << "0x" << actual << " is not near 0x" << expected;
  }
  return ::testing::AssertionSuccess();
}

TEST_F(GlDevice, ClearAndDiffuseTrianglesReachTheTargetMemory) {
  Clear(0xFF204060);
  EXPECT_EQ(Pixel(0, 0), 0x204060u);
  EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), 0x204060u);
  Stage0(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  ASSERT_EQ(Draw(Quad(8, 4, 24, 12, 0.5f, 0xFFFF8000)), DD_OK);
  EXPECT_EQ(Pixel(8, 4), 0xFF8000u);    // corners on the pixel grid: first row and column in
  EXPECT_EQ(Pixel(23, 11), 0xFF8000u);  // ... last ones too
  EXPECT_EQ(Pixel(24, 11), 0x204060u);  // the right and bottom edges are out
  EXPECT_EQ(Pixel(23, 12), 0x204060u);
  EXPECT_EQ(Pixel(7, 4), 0x204060u);
}

TEST_F(GlDevice, SoftwareDrawingAndDeviceDrawingKeepTheirOrder) {
  // Memory written, then a device draw over part of it, then memory again: all three show.
  Write(target, [](int x, int) { return x < kWidth / 2 ? 0x00FF0000u : 0x0000FF00u; });
  Stage0(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  Draw(Quad(0, 0, kWidth, 8, 0.5f, 0xFF0000FF));
  DDBLTFX fx;
  fx.dwFillColor = 0x00FFFFFF;
  RECT corner{kWidth - 4, kHeight - 4, kWidth, kHeight};
  ASSERT_EQ(target->Blt(&corner, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
  Draw(Quad(0, 8, 4, 12, 0.5f, 0xFF808080));
  EXPECT_EQ(Pixel(1, 1), 0x0000FFu);
  EXPECT_EQ(Pixel(1, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(kWidth - 8, 20), 0x00FF00u);
  EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), 0xFFFFFFu);
  EXPECT_EQ(Pixel(1, 9), 0x808080u);
}

TEST_F(GlDevice, TexturesArePerspectiveCorrect) {
  // A ramp of 256 texels (red = index); the right edge four times as far as the left.
  IDirect3DTexture2* ramp = MakeTexture(
      256, 1, kA8R8G8B8, [](int x, int) { return 0xFF000000u | static_cast<uint32_t>(x) << 16; });
  ASSERT_TRUE(ramp);
  device->SetTexture(0, ramp);
  Stage0(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
  Draw(Quad(0, 0, kWidth, kHeight, 0.5f, 0xFFFFFFFF, 0, 1, 1.0f, 0.25f));
  // Screen fraction t has u = t * 0.25 / ((1 - t) + t * 0.25): at the middle 0.2 (affine: 0.5).
  const double t = 32.0 / kWidth;
  const double u = t * 0.25 / ((1 - t) + t * 0.25);
  EXPECT_NEAR(Channel(Pixel(32, 16), 16), u * 256, 3.0);
}

TEST_F(GlDevice, DepthIsLessOrEqualAndItsWritesCanBeOff) {
  device->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_TRUE);
  device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
  Stage0(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  Draw(Quad(0, 0, 16, 16, 0.5f, 0xFFFF0000));
  Draw(Quad(0, 0, 16, 16, 0.7f, 0xFF00FF00));  // behind: hidden
  EXPECT_EQ(Pixel(4, 4), 0xFF0000u);
  Draw(Quad(0, 0, 8, 16, 0.5f, 0xFF0000FF));  // equal depth passes
  EXPECT_EQ(Pixel(4, 4), 0x0000FFu);
  EXPECT_EQ(Pixel(12, 4), 0xFF0000u);

  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
  Draw(Quad(32, 0, 48, 16, 0.2f, 0xFFFF0000));  // drawn, depth left at 1
  device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
  Draw(Quad(32, 0, 48, 16, 0.3f, 0xFF00FF00));  // nearer than what is stored: drawn
  EXPECT_EQ(Pixel(40, 8), 0x00FF00u);
}

TEST_F(GlDevice, AnswersTheDepthStatesAsTheyWereSet) {
  for (DWORD value : {0u, 1u}) {
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, value);
    device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1 - value);
    DWORD zEnable = 7, zWrite = 7;
    ASSERT_EQ(device->GetRenderState(D3DRENDERSTATE_ZENABLE, &zEnable), DD_OK);
    ASSERT_EQ(device->GetRenderState(D3DRENDERSTATE_ZWRITEENABLE, &zWrite), DD_OK);
    EXPECT_EQ(zEnable, value);
    EXPECT_EQ(zWrite, 1 - value);
  }
  // The states the engine does not read back are not kept.
  DWORD kept = 7;
  EXPECT_EQ(device->GetRenderState(D3DRENDERSTATE_ALPHAREF, &kept), DDERR_UNSUPPORTED);
  EXPECT_EQ(kept, 7u);
  EXPECT_EQ(device->GetRenderState(D3DRENDERSTATE_ZENABLE, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(GlDevice, BlendFactorsAndAlphaTestsAsTheEngineSetsThem) {
  struct Case {
    DWORD src, dest;
    uint32_t background, color, expected;
  };
  const Case cases[] = {
      {D3DBLEND_ONE, D3DBLEND_ONE, 0x402010, 0x80102030, 0x504040},               // additive
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x000000, 0x80FF0000, 0x800000},  // translucent
      {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, 0x808080, 0x80000000, 0x404040},       // shaded
      {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ONE, 0xFFFFFF, 0x40000000, 0xBFBFBF},      // both alpha
      {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0xFFFFFF, 0xFF804000, 0x7FBFFF},      // darkening
  };
  Stage0(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  for (const Case& c : cases) {
    Clear(0xFF000000 | c.background);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, c.src);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, c.dest);
    Draw(Quad(0, 0, 8, 8, 0.5f, c.color));
    EXPECT_TRUE(Near(Pixel(4, 4), c.expected)) << "blend " << c.src << " " << c.dest;
  }
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);

  // Alpha test: reference 1, greater or equal (the engine's): alpha 0 is dropped, 1 drawn.
  device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
  device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 1);
  device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  Clear(0xFF000000);
  Draw(Quad(0, 0, 8, 8, 0.5f, 0x00FF0000));
  Draw(Quad(8, 0, 16, 8, 0.5f, 0x0100FF00));
  EXPECT_EQ(Pixel(4, 4), 0x000000u);
  EXPECT_EQ(Pixel(12, 4), 0x00FF00u);
  // Greater than 63, as the world sets up.
  device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 63);
  device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
  Draw(Quad(16, 0, 24, 8, 0.5f, 0x3F0000FF));
  Draw(Quad(24, 0, 32, 8, 0.5f, 0x400000FF));
  EXPECT_EQ(Pixel(20, 4), 0x000000u);
  EXPECT_EQ(Pixel(28, 4), 0x0000FFu);
}

TEST_F(GlDevice, TextureStagesCombineAsTheEngineUsesThem) {
  IDirect3DTexture2* texture = MakeTexture(2, 2, kA8R8G8B8, [](int, int) { return 0x80804020u; });
  ASSERT_TRUE(texture);
  device->SetTexture(0, texture);
  device->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0xFF4080FF);
  struct Case {
    DWORD op, arg1, arg2;
    uint32_t expected;
  };
  const uint32_t diffuse = 0xFF8080FF;
  const Case cases[] = {
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x804020},
      {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x8080FF},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x402020},
      {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x804040},
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x202020},
      {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_TFACTOR, 0x8080FF},  // the diffuse colour
  };
  for (const Case& c : cases) {
    Stage0(c.op, c.arg1, c.arg2, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    Draw(Quad(0, 0, 8, 8, 0.5f, diffuse));
    EXPECT_TRUE(Near(Pixel(4, 4), c.expected)) << "operation " << c.op << " " << c.arg2;
  }
  // A second stage disabled leaves the first one's result; enabled, it works on the current.
  Stage0(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  Draw(Quad(0, 0, 8, 8, 0.5f, diffuse));
  EXPECT_TRUE(Near(Pixel(4, 4), 0x202020));
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  Draw(Quad(0, 0, 8, 8, 0.5f, diffuse));
  EXPECT_TRUE(Near(Pixel(4, 4), 0x804020));
}

// Each combination of stage settings is drawn by a program of its own: more combinations than
// the device keeps programs for, then the first ones again, each drawing its own colour.
TEST_F(GlDevice, ManyStageCombinationsEachDrawTheirOwnColor) {
  constexpr int kCombinations = 80;
  constexpr uint32_t kDiffuse = 0xFF2050A0;
  auto draw = [&](int i) {
    // The colour: the factor, the diffuse colour or the factor complemented (0x10); the unused
    // second arguments (0x20: alpha replicated) make each combination new.
    const DWORD colorArgument[] = {D3DTA_TFACTOR, D3DTA_DIFFUSE, D3DTA_TFACTOR | 0x10};
    const DWORD unused[] = {D3DTA_DIFFUSE, D3DTA_CURRENT,  D3DTA_TEXTURE,
                            D3DTA_TFACTOR, D3DTA_SPECULAR, 0x10,
                            0x11,          0x22,           0x33};
    Stage0(D3DTOP_SELECTARG1, colorArgument[i % 3], unused[i / 3 % 9], D3DTOP_SELECTARG1,
           D3DTA_TFACTOR, unused[i / 27]);
    const uint32_t factor = 0xFF000000u | static_cast<uint32_t>(i * 3) << 16 |
                            static_cast<uint32_t>(255 - i) << 8 | 0x40;
    device->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, factor);
    ASSERT_EQ(Draw(Quad(0, 0, 8, 8, 0.5f, kDiffuse)), DD_OK);
    const uint32_t expected[] = {factor & 0xFFFFFF, kDiffuse & 0xFFFFFF, ~factor & 0xFFFFFF};
    EXPECT_EQ(Pixel(4, 4), expected[i % 3]) << "combination " << i;
  };
  for (int i = 0; i < kCombinations; ++i) draw(i);
  for (int i : {0, 1, 2, 3, kCombinations - 2, kCombinations - 1}) draw(i);
}

TEST_F(GlDevice, FilteringAndAddressing) {
  // Two texels, black then white, over a quad whose u runs from 0 to 2.
  IDirect3DTexture2* texture =
      MakeTexture(2, 1, kA8R8G8B8, [](int x, int) { return x ? 0xFFFFFFFFu : 0xFF000000u; });
  ASSERT_TRUE(texture);
  device->SetTexture(0, texture);
  Stage0(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  struct Case {
    DWORD address, filter;
    int x;  // screen column; u = 2 x / 64 at the pixel's centre
    int red;
  };
  // Column 8: u 0.27, between the texel centres (0.25, 0.75) near the first; column 40: u 1.27.
  const Case cases[] = {
      {D3DTADDRESS_WRAP, D3DTFG_POINT, 8, 0},     {D3DTADDRESS_WRAP, D3DTFG_POINT, 24, 255},
      {D3DTADDRESS_WRAP, D3DTFG_POINT, 40, 0},    {D3DTADDRESS_CLAMP, D3DTFG_POINT, 40, 255},
      {D3DTADDRESS_WRAP, D3DTFG_LINEAR, 16, 128}, {D3DTADDRESS_CLAMP, D3DTFG_LINEAR, 48, 255},
  };
  for (const Case& c : cases) {
    device->SetTextureStageState(0, D3DTSS_ADDRESS, c.address);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, c.filter);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, c.filter);
    Draw(Quad(0, 0, kWidth, 8, 0.5f, 0xFFFFFFFF, 0, 2));
    EXPECT_NEAR(Channel(Pixel(c.x, 4), 16), c.red, 10)
        << "address " << c.address << " filter " << c.filter << " column " << c.x;
  }
}

// Direct3D puts pixel centres on whole coordinates: a quad whose corners lie half a pixel up
// and left of its pixels shows one texel per pixel, each texel centre on a pixel centre, so even
// linear filtering mixes nothing in.
TEST_F(GlDevice, AQuadOffByHalfAPixelShowsOneTexelPerPixel) {
  constexpr int kSide = 16, kLeft = 4, kTop = 2;
  auto texel = [](int x, int y) {
    return 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 32) << 8 | uint32_t(255 - x * 8);
  };
  IDirect3DTexture2* texture = MakeTexture(kSide, kSide / 2, kA8R8G8B8, texel);
  ASSERT_TRUE(texture);
  device->SetTexture(0, texture);
  Stage0(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  Draw(Quad(kLeft - 0.5f, kTop - 0.5f, kLeft + kSide - 0.5f, kTop + kSide / 2 - 0.5f, 0.5f,
            0xFFFFFFFF));
  for (int y = 0; y < kSide / 2; ++y)
    for (int x = 0; x < kSide; ++x)
      ASSERT_TRUE(Near(Pixel(kLeft + x, kTop + y), texel(x, y) & 0xFFFFFF, 1)) << x << "," << y;
  for (int y = kTop - 1; y <= kTop + kSide / 2; ++y) {
    EXPECT_EQ(Pixel(kLeft - 1, y), 0u) << y;
    EXPECT_EQ(Pixel(kLeft + kSide, y), 0u) << y;
  }
  for (int x = kLeft; x < kLeft + kSide; ++x) {
    EXPECT_EQ(Pixel(x, kTop - 1), 0u) << x;
    EXPECT_EQ(Pixel(x, kTop + kSide / 2), 0u) << x;
  }
}

TEST_F(GlDevice, TextureFormatsAndUploadAtUnlock) {
  struct Case {
    DDPIXELFORMAT format;
    uint32_t texel;  // in the format
    uint32_t expected;
  };
  const Case cases[] = {
      {kA8R8G8B8, 0x00336699, 0x336699},  // alpha 0 yet drawn: no blending
      {kX8R8G8B8, 0x00336699, 0x336699}, {kR5G6B5, 0xF81F, 0xFF00FF},
      {kA4R4G4B4, 0xF48C, 0x4488CC},     {kA1R5G5B5, 0xFC00, 0xFF0000},
  };
  Stage0(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  for (const Case& c : cases) {
    IDirect3DTexture2* texture = MakeTexture(4, 4, c.format, [&](int, int) { return c.texel; });
    ASSERT_TRUE(texture);
    ASSERT_EQ(device->SetTexture(0, texture), DD_OK);
    Draw(Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF));
    EXPECT_TRUE(Near(Pixel(4, 4), c.expected, 1)) << "format " << c.format.dwRGBBitCount;
  }
  // The screen formats carry no alpha: blended by their alpha they are opaque.
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
  IDirect3DTexture2* opaque = MakeTexture(4, 4, kX8R8G8B8, [](int, int) { return 0x00336699u; });
  device->SetTexture(0, opaque);
  Clear(0xFF000000);
  Draw(Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF));
  EXPECT_EQ(Pixel(4, 4), 0x336699u);
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);

  // Written again while set on the device: the next draw shows it without a new SetTexture.
  Write(textures.back(), [](int, int) { return 0x00FF8000u; });
  Draw(Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF));
  EXPECT_EQ(Pixel(4, 4), 0xFF8000u);
}

TEST_F(GlDevice, ViewportClipsTheTriangles) {
  IDirect3DViewport3 viewport;
  D3DVIEWPORT2 desc;
  desc.dwX = 8;
  desc.dwY = 4;
  desc.dwWidth = 16;
  desc.dwHeight = 8;
  viewport.SetViewport2(&desc);
  ASSERT_EQ(device->SetCurrentViewport(&viewport), DD_OK);
  Stage0(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  Draw(Quad(0, 0, kWidth, kHeight, 0.5f, 0xFFFFFFFF));
  EXPECT_EQ(Pixel(8, 4), 0xFFFFFFu);
  EXPECT_EQ(Pixel(23, 11), 0xFFFFFFu);
  EXPECT_EQ(Pixel(7, 4), 0u);
  EXPECT_EQ(Pixel(24, 11), 0u);
  EXPECT_EQ(Pixel(8, 12), 0u);
}

TEST_F(GlDevice, RefusesWhatItCannotDraw) {
  Stage0(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  std::vector<Vertex> many;
  while (many.size() <= 65535) {
    const std::vector<Vertex> q = Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF);
    many.insert(many.end(), q.begin(), q.end());
  }
  std::vector<Vertex> quad = Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF);
  struct Case {
    D3DPRIMITIVETYPE type;
    DWORD format;
    const void* vertices;
    DWORD count;
    HRESULT expected;
  };
  const Case cases[] = {
      {D3DPT_TRIANGLELIST, 0x2C4, quad.data(), 4, DDERR_INVALIDPARAMS},      // not whole triangles
      {D3DPT_TRIANGLELIST, 0x2C4, many.data(), 65538, DDERR_INVALIDPARAMS},  // past the batch
      {D3DPT_TRIANGLELIST, 0x2C4, nullptr, 6, DDERR_INVALIDPARAMS},
      {D3DPT_TRIANGLESTRIP, 0x2C4, quad.data(), 6, D3DERR_INVALIDPRIMITIVETYPE},
      {D3DPT_TRIANGLELIST, 0x144, quad.data(), 6, D3DERR_INVALIDVERTEXTYPE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(device->DrawPrimitive(c.type, c.format, c.vertices, c.count, 24), c.expected)
        << c.count;
  EXPECT_EQ(Pixel(4, 4), 0u);  // nothing was drawn
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x2C4, many.data(), 65535, 24), DD_OK);
  EXPECT_EQ(Pixel(4, 4), 0xFFFFFFu);

  // Texture surfaces the device cannot take are refused when they are made.
  host::CGlRenderer& renderer = *context->Renderer();
  HRESULT hr = DD_OK;
  const DWORD texture = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY;
  const int tooBig = renderer.MaxTextureSize() + 1;
  EXPECT_FALSE(MakeSurface(tooBig, 4, kA8R8G8B8, texture, &hr));
  EXPECT_EQ(hr, DDERR_TOOBIGSIZE);
  EXPECT_FALSE(MakeSurface(4, 4, R8G8B8(), texture, &hr));
  EXPECT_EQ(hr, DDERR_INVALIDPIXELFORMAT);
  // In system memory they are the engine's own images.
  IDirectDrawSurface4* own =
      MakeSurface(4, 4, R8G8B8(), DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY, &hr);
  EXPECT_EQ(hr, DD_OK);
  if (own) own->Release();
  // Scenes do not nest.
  EXPECT_EQ(device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
  EXPECT_EQ(device->BeginScene(), DD_OK);
  EXPECT_EQ(device->BeginScene(), D3DERR_SCENE_IN_SCENE);
  EXPECT_EQ(device->EndScene(), DD_OK);
}

TEST_F(GlDevice, FirstGlErrorOfEachKindIsLogged) {
  testsupport::LogCapture log;
  host::CGlRenderer& renderer = *context->Renderer();
  const uint32_t texel = 0;
  // A texture name never made, twice: one kind of error, logged by the device's next call.
  renderer.UploadTexture(12345, 1, 1, host::GlFormat::A8R8G8B8, &texel, 4);
  renderer.UploadTexture(12345, 1, 1, host::GlFormat::A8R8G8B8, &texel, 4);
  Draw(Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF));
  const std::string& text = log.Text();
  auto count = [&](const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("GL error 0x0502"), 1u) << text;  // invalid operation
  const size_t logged = count("GL error");
  renderer.UploadTexture(12345, 1, 1, host::GlFormat::A8R8G8B8, &texel, 4);
  Draw(Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF));
  EXPECT_EQ(count("GL error"), logged) << "logged again: " << text;
}

TEST_F(GlDevice, TexturesAndPicturesOutliveTheDevice) {
  IDirect3DTexture2* texture = MakeTexture(2, 2, kA8R8G8B8, [](int, int) { return 0xFF3060C0u; });
  ASSERT_TRUE(texture);
  Stage0(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  device->SetTexture(0, texture);
  Draw(Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF));
  // The device goes (as at a display re-creation): its picture stays in the target's memory.
  device->Release();
  device = nullptr;
  EXPECT_EQ(Pixel(4, 4), 0x3060C0u);
  // A new device on the same context draws the texture as it was, and what was drawn before.
  ASSERT_EQ(CreateGlDevice(*context, directDraw, target, &device), DD_OK);
  Stage0(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  device->SetTexture(0, texture);
  Draw(Quad(16, 0, 24, 8, 0.5f, 0xFFFFFFFF));
  EXPECT_EQ(Pixel(4, 4), 0x3060C0u);
  EXPECT_EQ(Pixel(20, 4), 0x3060C0u);
}

class GlDevice16 : public GlDevice {
 protected:
  GlDevice16() { bits = 16; }
};

TEST_F(GlDevice16, SixteenBitTargetsRoundTrip) {
  Write(target, [](int x, int) { return x < 8 ? 0xF800u : 0x07E0u; });
  Stage0(D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
         D3DTA_DIFFUSE);
  Draw(Quad(16, 0, 24, 8, 0.5f, 0xFF0000FF));
  EXPECT_EQ(Pixel(4, 4), 0xFF0000u);
  EXPECT_EQ(Pixel(12, 4), 0x00FF00u);
  EXPECT_EQ(Pixel(20, 4), 0x0000FFu);
}

// ---- the device listing ----

class GlDeviceListing : public ::testing::Test {
 protected:
  void SetUp() override {
    auto memory = std::make_unique<host::CMemoryDisplay>();
    display = memory.get();
    previous = host::SetDisplay(std::move(memory));
  }
  void TearDown() override {
    host::FailGlSetupForTest(false);
    host::SetDisplay(std::move(previous));
  }
  static HRESULT Listed(GUID*, const char*, const char* name, D3DDEVICEDESC* hardware,
                        D3DDEVICEDESC*, void* context) {
    auto* names = static_cast<std::vector<std::string>*>(context);
    names->push_back(std::string(name) + (hardware->dwFlags ? " hardware" : ""));
    return DDENUMRET_OK;
  }

  host::CMemoryDisplay* display = nullptr;
  std::unique_ptr<host::CHostDisplay> previous;
};

TEST_F(GlDeviceListing, HardwareDeviceOnlyWithAUsableContext) {
  std::string why;
  std::unique_ptr<host::CGlContext> probe = testsupport::OpenTestGlContext(why);
  if (!probe) GTEST_SKIP() << "no offscreen OpenGL 3.3 context: " << why;
  probe.reset();
  struct Case {
    bool context;
    bool failSetup;
    bool listed;
  };
  for (const Case c :
       {Case{false, false, false}, Case{true, true, false}, Case{true, false, true}}) {
    host::FailGlSetupForTest(c.failSetup);
    display->SetGlContext(c.context ? testsupport::OpenTestGlContext(why) : nullptr);
    testsupport::LogCapture log;
    IDirectDraw4* directDraw = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw), DD_OK);
    IDirect3D3* direct3D = nullptr;
    ASSERT_EQ(QueryDirect3D(directDraw, &direct3D), DD_OK);
    std::vector<std::string> names;
    EXPECT_EQ(direct3D->EnumDevices(&Listed, &names), DD_OK);
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = 32;
    desc.dwHeight = 16;
    desc.ddpfPixelFormat = IDirectDraw4::ScreenFormat(32);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    IDirectDrawSurface4* back = nullptr;
    ASSERT_EQ(directDraw->CreateSurface(&desc, &back, nullptr), DD_OK);
    IDirect3DDevice3* device = nullptr;
    const HRESULT made = direct3D->CreateDevice(IID_IDirect3DHALDevice, back, &device, nullptr);
    if (c.listed) {
      EXPECT_EQ(names, std::vector<std::string>{"Direct3D HAL hardware"});
      EXPECT_EQ(made, DD_OK);
      EXPECT_TRUE(log.Contains("CreateDevice ) : périphérique OpenGL")) << log.Text();
    } else {
      EXPECT_TRUE(names.empty()) << names.front();
      EXPECT_EQ(made, D3DERR_INVALID_DEVICE);
    }
    // A set-up failure is logged; no context at all is the ordinary software path.
    EXPECT_EQ(log.Contains("OpenGL inutilisable (GL error 0x0000 at set-up)"), c.failSetup)
        << log.Text();
    if (device) device->Release();
    back->Release();
    direct3D->Release();
    directDraw->Release();
  }
}

}  // namespace
