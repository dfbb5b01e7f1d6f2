// Every material row of the Direct3D render states, drawn as a small quad through the OpenGL
// device (offscreen llvmpipe), gives the pixel the recorded device calls imply: the calls and
// vertices go to a recording device too, and a model of the fixed-function pipeline (texture
// stages, alpha test, blending) evaluates them over the same background.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

#include "display/DisplayFixture.h"
#include "image/Texture.h"
#include "meshdraw/RenderStates.h"
#include "support/GlTest.h"
#include "support/RecordingDevice.h"

namespace Vorngen {
namespace {

// Draws one small quad per material row and checks the pixel against a calculation made from the
// device calls themselves. CD3DRenderStates and CVertexBatch both talk to a TeeDevice, which hands
// each call to a recorder and to the OpenGL device. PipelineModel then replays the recorded state
// calls and works out the pixel from the recorded vertex colour, the row's texel and this
// background. A mismatch therefore means that the OpenGL device treats a state differently from
// the model, not that a material chose a different state.
constexpr uint32_t kBackground = 0x406080;

// Every call to both devices: the recording one keeps them, the GL one draws.
class TeeDevice : public IDirect3DDevice3 {
 public:
  // Keeps references only, so both devices must outlive the tee. Their order matters: the second
  // one supplies the results the caller sees.
  TeeDevice(IDirect3DDevice3& a, IDirect3DDevice3& b) : m_a(a), m_b(b) {}
  HRESULT AddViewport(IDirect3DViewport3* v) override { return Both(&I::AddViewport, v); }
  HRESULT SetCurrentViewport(IDirect3DViewport3* v) override {
    return Both(&I::SetCurrentViewport, v);
  }
  HRESULT EnumTextureFormats(TextureFormatCallback c, void* x) override {
    return Both(&I::EnumTextureFormats, c, x);
  }
  HRESULT ClearViewport(const D3DVIEWPORT2& v, DWORD n, const D3DRECT* r, DWORD f, DWORD c, float z,
                        DWORD s) override {
    return Both(&I::ClearViewport, v, n, r, f, c, z, s);
  }
  HRESULT BeginScene() override { return Both(&I::BeginScene); }
  HRESULT EndScene() override { return Both(&I::EndScene); }
  HRESULT SetRenderState(D3DRENDERSTATETYPE s, DWORD v) override {
    return Both(&I::SetRenderState, s, v);
  }
  HRESULT SetTextureStageState(DWORD st, D3DTEXTURESTAGESTATETYPE s, DWORD v) override {
    return Both(&I::SetTextureStageState, st, s, v);
  }
  HRESULT SetTexture(DWORD s, IDirect3DTexture2* t) override { return Both(&I::SetTexture, s, t); }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE s, const D3DMATRIX* m) override {
    return Both(&I::SetTransform, s, m);
  }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE t, DWORD f, const void* v, DWORD n, DWORD x) override {
    return Both(&I::DrawPrimitive, t, f, v, n, x);
  }

 protected:
  // Nothing to free: the tee is a local of the test and does not own the two devices.
  void LastReleased() override {}

 private:
  using I = IDirect3DDevice3;
  // Takes the arguments by value, so both devices get the same ones from a single copy. The result
  // of the first device is dropped.
  template <typename F, typename... A>
  HRESULT Both(F f, A... a) {
    (m_a.*f)(a...);
    return (m_b.*f)(a...);
  }
  IDirect3DDevice3& m_a;
  IDirect3DDevice3& m_b;
};

struct Rgba {
  double c[4];  // red, green, blue, alpha in 0..1
};

// A colour without an alpha byte, such as the background, comes out with alpha 0. That does no
// harm, as the blend factors below do not read the destination's alpha.
Rgba FromArgb(uint32_t v) {
  return {{((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0,
           (v >> 24) / 255.0}};
}

// The fixed-function pipeline as Direct3D defines it, over the recorded calls.
class PipelineModel {
 public:
  // Starts from the defaults and lets each recorded call overwrite its entry, so the last value
  // set wins. That fits a recording with a single draw after its states. The defaults also matter
  // to Pixel, whose at() lookups throw on a missing key.
  explicit PipelineModel(const std::vector<std::string>& calls) {
    // Direct3D's defaults.
    m_render = {{D3DRENDERSTATE_ALPHABLENDENABLE, 0},      {D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE},
                {D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO}, {D3DRENDERSTATE_ALPHATESTENABLE, 0},
                {D3DRENDERSTATE_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRENDERSTATE_ALPHAREF, 0},
                {D3DRENDERSTATE_TEXTUREFACTOR, 0xFFFFFFFF}};
    for (DWORD s = 0; s < 3; ++s) {
      m_stage[s] = {{D3DTSS_COLOROP, s ? D3DTOP_DISABLE : D3DTOP_MODULATE},
                    {D3DTSS_COLORARG1, D3DTA_TEXTURE},
                    {D3DTSS_COLORARG2, D3DTA_CURRENT},
                    {D3DTSS_ALPHAOP, s ? D3DTOP_DISABLE : D3DTOP_SELECTARG1},
                    {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
                    {D3DTSS_ALPHAARG2, D3DTA_CURRENT}};
    }
    for (const std::string& call : calls) {
      std::istringstream in(call);
      std::string kind;
      in >> kind;
      DWORD a = 0, b = 0, c = 0;
      // The kind is tested first, so a line of another kind does not have its numbers consumed.
      // The stage number is checked below because it indexes an array of three.
      if (kind == "RS" && in >> a >> b) m_render[a] = b;
      if (kind == "TSS" && in >> a >> b >> c && a < 3) m_stage[a][b] = c;
    }
  }

  // The pixel over the background, or the background when the alpha test drops it.
  uint32_t Pixel(uint32_t diffuse, uint32_t texel, uint32_t background) const {
    const Rgba d = FromArgb(diffuse), t = FromArgb(texel), f = FromArgb(m_render.at(60));
    // Before the first stage, the current colour is the vertex's diffuse colour.
    Rgba current = d;
    for (int s = 0; s < 3; ++s) {
      const auto& st = m_stage[s];
      // The first stage with a disabled colour operation ends the chain, even if later stages have
      // operations set.
      if (st.at(D3DTSS_COLOROP) == D3DTOP_DISABLE) break;
      auto arg = [&](DWORD which) {
        // Only the low four bits choose the source. Anything that is not diffuse, texture or
        // factor reads the result of the stage before.
        switch (which & 0x0F) {
          case D3DTA_DIFFUSE:
            return d;
          case D3DTA_TEXTURE:
            return t;
          case D3DTA_TFACTOR:
            return f;
          default:
            return current;
        }
      };
      auto op = [](DWORD o, double a, double b) {
        // A plain product is the starting point, so an operation not listed here is evaluated as a
        // modulate. The clamp matters for the stronger ones: 2 x 0.7 x 0.8 = 1.12 becomes 1.
        double r = a * b;
        if (o == D3DTOP_SELECTARG1) r = a;
        if (o == D3DTOP_SELECTARG2) r = b;
        if (o == D3DTOP_MODULATE2X) r = 2 * a * b;
        if (o == D3DTOP_MODULATE4X) r = 4 * a * b;
        if (o == D3DTOP_ADD) r = a + b;
        return std::clamp(r, 0.0, 1.0);
      };
      // The stage writes to a copy because the arguments read the current colour by reference.
      // Writing in place would let the alpha operation or a later channel see a half-finished
      // result.
      Rgba next = current;
      const Rgba c1 = arg(st.at(D3DTSS_COLORARG1)), c2 = arg(st.at(D3DTSS_COLORARG2));
      for (int i = 0; i < 3; ++i) next.c[i] = op(st.at(D3DTSS_COLOROP), c1.c[i], c2.c[i]);
      if (st.at(D3DTSS_ALPHAOP) != D3DTOP_DISABLE)
        next.c[3] = op(st.at(D3DTSS_ALPHAOP), arg(st.at(D3DTSS_ALPHAARG1)).c[3],
                       arg(st.at(D3DTSS_ALPHAARG2)).c[3]);
      current = next;
    }
    if (m_render.at(D3DRENDERSTATE_ALPHATESTENABLE)) {
      // Alpha is rounded to a whole byte first, since the reference is a byte value: 0xC0 is
      // compared as 192, free of floating-point residue. A comparison function not listed counts
      // as failed.
      const double a = std::floor(current.c[3] * 255 + 0.5);
      const double ref = m_render.at(D3DRENDERSTATE_ALPHAREF);
      const DWORD func = m_render.at(D3DRENDERSTATE_ALPHAFUNC);
      const bool pass = func == D3DCMP_ALWAYS || (func == D3DCMP_GREATEREQUAL && a >= ref) ||
                        (func == D3DCMP_GREATER && a > ref) || (func == D3DCMP_LESS && a < ref);
      if (!pass) return background;
    }
    if (!m_render.at(D3DRENDERSTATE_ALPHABLENDENABLE)) return Pack(current);
    const Rgba dst = FromArgb(background);
    DWORD src = m_render.at(D3DRENDERSTATE_SRCBLEND), dest = m_render.at(D3DRENDERSTATE_DESTBLEND);
    // This source factor sets both sides, so the destination factor that was recorded is ignored.
    if (src == D3DBLEND_BOTHSRCALPHA) src = D3DBLEND_SRCALPHA, dest = D3DBLEND_INVSRCALPHA;
    auto factor = [&](DWORD which, int i) {
      const double sa = current.c[3];
      switch (which) {
        case D3DBLEND_ZERO:
          return 0.0;
        case D3DBLEND_SRCCOLOR:
          return current.c[i];
        case D3DBLEND_INVSRCCOLOR:
          return 1 - current.c[i];
        case D3DBLEND_SRCALPHA:
          return sa;
        case D3DBLEND_INVSRCALPHA:
          return 1 - sa;
        default:
          return 1.0;
      }
    };
    // Example with source alpha and its inverse: a channel of 0.5 at alpha 0.5 over 0.25 gives
    // 0.25 + 0.125 = 0.375. Both products are at least 0, so the sum needs only an upper limit.
    Rgba out = current;
    for (int i = 0; i < 3; ++i)
      out.c[i] = std::min(1.0, current.c[i] * factor(src, i) + dst.c[i] * factor(dest, i));
    return Pack(out);
  }

 private:
  static uint32_t Pack(const Rgba& v) {
    // Rounds to the nearest byte. Alpha is left out, as the back buffer is compared on its 24
    // colour bits.
    auto byte = [](double x) { return static_cast<uint32_t>(std::lround(x * 255)); };
    return byte(v.c[0]) << 16 | byte(v.c[1]) << 8 | byte(v.c[2]);
  }
  std::map<DWORD, DWORD> m_render;
  std::map<DWORD, DWORD> m_stage[3];
};

class MaterialDrawGl : public displaytest::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    std::string why;
    // The rows sit side by side, 8 pixels each, so a width of 128 has room for 16. A longer table
    // needs a wider window.
    if (!OpenDeviceWindow(128, 16, why)) GTEST_SKIP() << "no offscreen OpenGL 3.3 context: " << why;
  }
  void TearDown() override {
    // The textures go before the base class takes the display down, so their surfaces are released
    // while it still stands.
    textures.clear();
    DisplayTest::TearDown();
  }
  // A texture of 2 x 2 texels of one value in the format.
  CTexture* Texture(int formatId, uint32_t texel) {
    // The vector owns the texture and the caller gets a plain pointer. It stays valid as more are
    // added, because growing the vector moves the owners and not the textures.
    textures.push_back(std::make_unique<CTexture>());
    CDirectDrawSurface& surface = textures.back()->image.Surface();
    surface.Initialize(2, 2, CPixelFormat(formatId), kSurfaceTexture | kSurfaceManaged);
    CImageLockScope lock;
    lock.Add(surface, CImage::kLockWrite);
    // Copies the low bytes of the value, two of them for a 16-bit format. The four texels are
    // equal, so neither filtering nor the exact coordinates can change the sampled colour.
    for (int y = 0; y < 2; ++y)
      std::memcpy(surface.Row(y), &texel, surface.BytesPerPixel()),
          std::memcpy(surface.Row(y) + surface.BytesPerPixel(), &texel, surface.BytesPerPixel());
    return textures.back().get();
  }
  uint32_t BackBufferPixel(int x, int y) {
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockRead);
    return reinterpret_cast<const uint32_t*>(BackBufferSurface.Row(y))[x] & 0xFFFFFF;
  }

  std::vector<std::unique_ptr<CTexture>> textures;
};

TEST_F(MaterialDrawGl, EveryMaterialRowDrawsWhatItsStatesImply) {
  struct Row {
    const char* name;
    bool null;
    uint32_t flags;
    int format;        // 0: no texture
    uint32_t texel;    // in the format
    uint32_t argb;     // the texel as 0xAARRGGBB
    C3DColor colorB;  // the constant colour and texture factor
  };
  const C3DColor half(0.5f, 0.25f, 1.0f, 0.5f);
  // The argb column is the texel widened to 8 bits per channel by hand: 0x8F40 in 4-4-4-4 becomes
  // 0x88FF4400. A format without alpha reads as opaque, hence the 0xFF in the last rows.
  const Row rows[] = {
      {"no material: debug colour", true, 0, 0, 0, 0, half},
      {"no texture", false, 0, 0, 0, 0, half},
      {"additive, constant colour", false, kMaterialAdditive | kMaterialConstantColor,
       kFormatA8R8G8B8, 0xFF406080, 0xFF406080, half},
      {"additive", false, kMaterialAdditive, kFormatA8R8G8B8, 0xFF402010, 0xFF402010, half},
      {"texture factor, alpha test", false, kMaterialTextureFactor | kMaterialAlphaTest,
       kFormatA8R8G8B8, 0xC0FF8040, 0xC0FF8040, half},
      {"texture factor", false, kMaterialTextureFactor, kFormatA8R8G8B8, 0x80FFFFFF, 0x80FFFFFF,
       half},
      {"alpha of 8 bits", false, 0, kFormatA8R8G8B8, 0x80402000, 0x80402000, half},
      {"alpha of 4 bits", false, 0, kFormatA4R4G4B4, 0x8F40, 0x88FF4400, half},
      {"alpha of 1 bit, alpha test", false, kMaterialAlphaTest, kFormatA1R5G5B5, 0xFC00, 0xFFFF0000,
       half},
      {"no alpha", false, 0, kFormatR5G6B5, 0xF81F, 0xFFFF00FF, half},
      {"no alpha, transparent, alpha test", false, kMaterialAlphaTest, kFormatR5G6B5, 0xF81F,
       0xFFFF00FF, C3DColor(1.0f, 1.0f, 1.0f, 0.0f)},
  };
  testsupport::RecordingDevice recording;
  TeeDevice tee(recording, *GetDirect3DDevice());
  CD3DRenderStates states;
  states.m_Device = &tee;
  CVertexBatch batch;
  batch.m_Device = &tee;
  int x = 0;  // each row's quad beside the previous one
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    window->Clear(CColor(0xFF000000 | kBackground), 0);
    // The recording is emptied before the defaults are set, so the model sees the calls of this
    // row alone, the defaults among them.
    recording.Reset();
    states.SetDefaults();
    CMaterial material;
    material.flags = row.flags;
    material.m_EmissiveColor = row.colorB;
    if (row.format) material.texture = Texture(row.format, row.texel);
    states.ApplyMaterial(batch, row.null ? nullptr : &material);
    batch.BeginPolygon(0, 4);
    // The colour and the coordinates are set before each AddVertex, which completes the vertex.
    // Dividing by 8 spreads the texture once over the quad.
    const float corners[4][2] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    for (const auto& c : corners) {
      batch.SetDiffuse(0xFF20A0E0);
      batch.SetTexCoord0(c[0] / 8, c[1] / 8);
      batch.AddVertex(static_cast<float>(x) + c[0], c[1], 0.5f, 1.0f);
    }
    batch.Flush();
    // The size check guards the read below. The diffuse colour follows x, y, z and rhw, four
    // floats or 16 bytes. Reading it back gives the model the colour that was really sent, which
    // may differ from the one set above.
    ASSERT_GE(recording.vertexBytes.size(), 40u);
    uint32_t diffuse;
    std::memcpy(&diffuse, recording.vertexBytes.data() + 16, 4);
    const uint32_t expected = PipelineModel(recording.calls).Pixel(diffuse, row.argb, kBackground);
    // The middle of the 8 x 8 quad, away from the edges it shares with its neighbours.
    const uint32_t drawn = BackBufferPixel(x + 4, 4);
    // Each channel is compared by itself with a margin of 3 steps, which leaves room for rounding
    // in the texture formats and the blending.
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(static_cast<int>((drawn >> shift) & 0xFF),
                  static_cast<int>((expected >> shift) & 0xFF), 3)
          << std::hex << "drawn 0x" << drawn << ", the states imply 0x" << expected;
    x += 8;
  }
}

}  // namespace
}  // namespace Vorngen
