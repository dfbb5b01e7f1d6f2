// OpenGL render device: render and texture-stage states into the host renderer's draw state,
// the texture and render-target mirrors, clears, scenes and triangle lists.
#include "display/GlDevice.h"

#include <string>

#include "host/GlContext.h"
#include "host/GlRenderer.h"
#include "platform/DebugLog.h"

namespace {

using host::CGlRenderer;
using host::GlFormat;

// Implements the Direct3D 3 device interface on the host's OpenGL renderer, for lists of already
// transformed triangles. State setters only store into a draw state; DrawPrimitive brings the
// render target and bound textures up to date, then hands that state to the renderer. Mirrors
// attached to the surfaces remember whether memory or the renderer has the newer picture and copy
// when the other side needs it. The renderer is held weakly: once it is gone, clears and non-empty
// draws answer D3DERR_INVALID_DEVICE, while states can still be set.
constexpr DWORD kVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
// The engine's vertex batch holds 65,535 vertices: no run is longer.
constexpr DWORD kMostVertices = 65535;

DDPIXELFORMAT Rgb(DWORD bits, DWORD a, DWORD r, DWORD g, DWORD b) {
  DDPIXELFORMAT f;
  f.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
  f.dwRGBBitCount = bits;
  f.dwRBitMask = r;
  f.dwGBitMask = g;
  f.dwBBitMask = b;
  f.dwRGBAlphaBitMask = a;
  return f;
}

struct ListedFormat {
  DDPIXELFORMAT format;
  GlFormat gl;
};

// Texture formats are offered to callers in this order, the one with eight bits of alpha first.
const std::vector<ListedFormat>& Listed() {
  static const std::vector<ListedFormat> formats = {
      {Rgb(32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF), GlFormat::A8R8G8B8},
      {Rgb(32, 0, 0xFF0000, 0xFF00, 0xFF), GlFormat::X8R8G8B8},
      {Rgb(16, 0, 0xF800, 0x07E0, 0x001F), GlFormat::R5G6B5},
      {Rgb(16, 0xF000, 0x0F00, 0x00F0, 0x000F), GlFormat::A4R4G4B4},
      {Rgb(16, 0x8000, 0x7C00, 0x03E0, 0x001F), GlFormat::A1R5G5B5}};
  return formats;
}

// The alpha mask counts only with DDPF_ALPHAPIXELS: a 32-bit format with mask 0xFF000000 but
// without the flag matches X8R8G8B8, not A8R8G8B8. On false, gl is left unset.
bool FindFormat(const DDPIXELFORMAT& format, GlFormat& gl) {
  const DWORD alpha = (format.dwFlags & DDPF_ALPHAPIXELS) ? format.dwRGBAlphaBitMask : 0;
  if (!(format.dwFlags & DDPF_RGB) || (format.dwFlags & (DDPF_FOURCC | kDDPFPaletteIndexed)))
    return false;
  for (const ListedFormat& listed : Listed()) {
    const DDPIXELFORMAT& f = listed.format;
    if (f.dwRGBBitCount == format.dwRGBBitCount && f.dwRBitMask == format.dwRBitMask &&
        f.dwGBitMask == format.dwGBitMask && f.dwBBitMask == format.dwBBitMask &&
        f.dwRGBAlphaBitMask == alpha) {
      gl = listed.gl;
      return true;
    }
  }
  return false;
}

// Takes errors until the renderer has no new one, so several from one operation are all logged.
void LogNewErrors(CGlRenderer& renderer) {
  std::string text;
  while (renderer.TakeNewError(text)) LogMessage("Erreur( CGlDevice ) : %s.\n", text.c_str());
}

// The device's copy of a texture surface's top level, uploaded whenever the surface's memory
// changes while its renderer lives, and again on a renderer that does not have it yet.
class CGlTexture : public CSurfaceMirror {
 public:
  explicit CGlTexture(GlFormat format) : m_format(format) {}
  ~CGlTexture() override {
    // The name has a meaning only in the renderer that made it, so there is nothing to delete once
    // that one is gone.
    if (std::shared_ptr<CGlRenderer> renderer = m_renderer.lock()) renderer->DeleteTexture(m_name);
  }

  void Changed(IDirectDrawSurface4& surface) override {
    std::shared_ptr<CGlRenderer> renderer = m_renderer.lock();
    // Marked first: if there is no renderer, or Upload turns back, the next Name still knows that
    // the copy is old.
    m_dirty = true;
    if (renderer) Upload(*renderer, surface);
  }

  // Gives the texture name to draw with, current for this renderer. A different renderer gets a
  // texture of its own, which starts without pixels and so counts as dirty.
  unsigned Name(const std::shared_ptr<CGlRenderer>& renderer, IDirectDrawSurface4& surface) {
    if (m_renderer.lock() != renderer) {
      m_name = renderer->CreateTexture(surface.Width(), surface.Height(), m_format);
      m_renderer = renderer;
      m_dirty = true;
    }
    if (m_dirty) Upload(*renderer, surface);
    return m_name;
  }

 private:
  void Upload(CGlRenderer& renderer, IDirectDrawSurface4& surface) {
    // Leaves m_dirty set, so the upload is tried again at the next draw.
    if (!m_name || !surface.Memory()) return;
    renderer.UploadTexture(m_name, surface.Width(), surface.Height(), m_format, surface.Memory(),
                           surface.Pitch());
    m_dirty = false;
    LogNewErrors(renderer);
  }

  GlFormat m_format;
  std::weak_ptr<CGlRenderer> m_renderer;
  unsigned m_name = 0;
  bool m_dirty = true;
};

// The render target's memory and the device's picture of it: whichever was drawn last is read
// into the other before that one is used.
class CGlTarget : public CSurfaceMirror {
 public:
  CGlTarget(std::weak_ptr<CGlRenderer> renderer, host::PresentFormat format)
      : m_renderer(std::move(renderer)), m_format(format) {}

  // Copies the device's picture into memory, but only if the device drew last. When the renderer
  // is gone, or its target now has another size, memory stays as it is.
  void Fetch(IDirectDrawSurface4& surface) override {
    if (m_newer != kDevice) return;
    std::shared_ptr<CGlRenderer> renderer = m_renderer.lock();
    if (!renderer || renderer->TargetWidth() != surface.Width() ||
        renderer->TargetHeight() != surface.Height())
      return;
    renderer->ReadTarget(surface.Memory(), surface.Pitch(), m_format);
    // Both sides now hold the same picture, so neither a second Fetch nor the next draw has to
    // copy.
    m_newer = kNone;
    LogNewErrors(*renderer);
  }
  // Nothing is copied yet: the next Prepare writes the memory to the renderer, unless the whole
  // target is about to be filled.
  void Changed(IDirectDrawSurface4&) override { m_newer = kMemory; }

  // Before the device draws; covered: the device is about to fill all of it.
  bool Prepare(CGlRenderer& renderer, IDirectDrawSurface4& surface, bool covered) {
    if (renderer.TargetWidth() != surface.Width() || renderer.TargetHeight() != surface.Height()) {
      if (!renderer.SetTarget(surface.Width(), surface.Height())) return false;
      // A target set up anew cannot be relied on to hold the picture both sides shared, so memory
      // becomes the source again.
      if (m_newer == kNone) m_newer = kMemory;
    }
    // A full clear would overwrite the upload at once, so it is skipped.
    if (m_newer == kMemory && !covered)
      renderer.WriteTarget(surface.Memory(), surface.Pitch(), m_format);
    // Set ahead of the drawing itself, because the caller draws as soon as this returns true.
    m_newer = kDevice;
    return true;
  }

 private:
  enum Newer { kNone, kMemory, kDevice };
  std::weak_ptr<CGlRenderer> m_renderer;
  host::PresentFormat m_format;
  // Starts with memory as the newer side: what the surface held before the device existed shows
  // under the first draw.
  Newer m_newer = kMemory;
};

class CGlDevice : public IDirect3DDevice3 {
 public:
  // Takes a reference on DirectDraw and the target, given back in the destructor, and attaches the
  // target's mirror. Depth testing starts on only when the target has a Z-buffer attached.
  CGlDevice(std::shared_ptr<CGlRenderer> renderer, IDirectDraw4* directDraw,
            IDirectDrawSurface4* target, host::PresentFormat format)
      : m_renderer(renderer), m_directDraw(directDraw), m_target(target) {
    m_directDraw->AddRef();
    m_target->AddRef();
    auto mirror = std::make_unique<CGlTarget>(renderer, format);
    // The surface owns the mirror; this plain pointer is good until the destructor detaches it.
    m_targetMirror = mirror.get();
    m_target->SetMirror(std::move(mirror));
    m_limits.maxSide = renderer->MaxTextureSize();
    for (const ListedFormat& listed : Listed()) m_limits.formats.push_back(listed.format);
    // DirectDraw is given the address of a member, so the destructor must withdraw it before the
    // device is gone.
    m_directDraw->SetDeviceTextureLimits(&m_limits);
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_ZBUFFER;
    IDirectDrawSurface4* depth = nullptr;
    m_state.depthTest = target->GetAttachedSurface(&caps, &depth) == DD_OK;
    // Only the Z-buffer's presence matters, so the reference that GetAttachedSurface added is
    // returned at once.
    if (depth) depth->Release();
    // Stage 1 starts disabled and reads the second set of texture coordinates once it is switched
    // on.
    m_state.stages[1].colorOp = m_state.stages[1].alphaOp = D3DTOP_DISABLE;
    m_state.stages[1].coordIndex = 1;
  }

  ~CGlDevice() override {
    for (IDirect3DTexture2*& texture : m_textures) {
      if (texture) texture->Release();
      texture = nullptr;
    }
    m_target->Mirror()->Fetch(*m_target);  // the device's last picture stays in memory
    // Detaching comes after the Fetch above, which needs the mirror, and before the release, after
    // which the surface may be gone.
    m_target->SetMirror(nullptr);
    m_target->Release();
    m_directDraw->SetDeviceTextureLimits(nullptr);
    m_directDraw->Release();
  }

  // Keeps nothing: draws use the viewport given to SetCurrentViewport.
  HRESULT AddViewport(IDirect3DViewport3* viewport) override {
    return viewport ? DD_OK : DDERR_INVALIDPARAMS;
  }
  HRESULT SetCurrentViewport(IDirect3DViewport3* viewport) override {
    if (!viewport) return DDERR_INVALIDPARAMS;
    // Kept without a reference, so the caller has to keep the viewport alive while it is current.
    m_viewport = viewport;
    return DD_OK;
  }

  HRESULT EnumTextureFormats(TextureFormatCallback callback, void* context) override {
    if (!callback) return DDERR_INVALIDPARAMS;
    for (const ListedFormat& listed : Listed()) {
      // The callback may write through its pointer, so it gets a copy and the shared table stays
      // intact.
      DDPIXELFORMAT format = listed.format;
      if (callback(&format, context) == DDENUMRET_CANCEL) break;
    }
    return DD_OK;
  }

  // Clears the given rectangles; the viewport argument is not used, and an empty list is refused.
  HRESULT ClearViewport(const D3DVIEWPORT2&, DWORD count, const D3DRECT* rects, DWORD flags,
                        DWORD color, float z, DWORD) override {
    if (!rects || !count) return DDERR_INVALIDPARAMS;
    std::shared_ptr<CGlRenderer> renderer = Renderer();
    if (!renderer) return D3DERR_INVALID_DEVICE;
    const bool target = flags & D3DCLEAR_TARGET, depth = flags & D3DCLEAR_ZBUFFER;
    bool covered = false;
    // Only a colour clear with one rectangle over the whole target counts as covering. On 640x480,
    // (0, 0, 640, 480) does, but two halves do not, and a depth-only clear must keep the picture.
    for (DWORD i = 0; i < count && target; ++i)
      covered = covered || (rects[i].x1 <= 0 && rects[i].y1 <= 0 &&
                            rects[i].x2 >= m_target->Width() && rects[i].y2 >= m_target->Height());
    if (!m_targetMirror->Prepare(*renderer, *m_target, covered)) return DDERR_GENERIC;
    for (DWORD i = 0; i < count; ++i)
      renderer->Clear(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2, target, depth, color, z);
    LogNewErrors(*renderer);
    return DD_OK;
  }

  // The scene calls only check their own pairing; draws and clears do not look at m_inScene.
  HRESULT BeginScene() override {
    if (m_inScene) return D3DERR_SCENE_IN_SCENE;
    m_inScene = true;
    return DD_OK;
  }
  HRESULT EndScene() override {
    if (!m_inScene) return D3DERR_SCENE_NOT_IN_SCENE;
    m_inScene = false;
    return DD_OK;
  }

  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;

  HRESULT SetTexture(DWORD stage, IDirect3DTexture2* texture) override {
    if (stage >= 8) return DDERR_INVALIDPARAMS;
    if (texture) {
      GlFormat format;
      IDirectDrawSurface4& surface = texture->Surface();
      // Checked before anything changes, so a refused texture leaves the earlier one bound.
      if (!(surface.Caps() & DDSCAPS_TEXTURE) || !FindFormat(surface.Format(), format))
        return DDERR_INVALIDPIXELFORMAT;
      // The mirror belongs to the surface and outlives the binding, so a texture bound again need
      // not be uploaded again.
      if (!surface.Mirror()) surface.SetMirror(std::make_unique<CGlTexture>(format));
      // The new reference is taken before the old one is released; otherwise binding the same
      // texture again could destroy it in between.
      texture->AddRef();
    }
    if (m_textures[stage]) m_textures[stage]->Release();
    m_textures[stage] = texture;
    return DD_OK;
  }

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX* matrix) override {
    return matrix ? DD_OK : DDERR_INVALIDPARAMS;  // pre-transformed vertices only
  }

  // Accepts one primitive type and one vertex layout, then updates the target, the textures and
  // the scissor rectangle, in that order, before the draw.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices,
                        DWORD count, DWORD) override {
    if (type != D3DPT_TRIANGLELIST) return D3DERR_INVALIDPRIMITIVETYPE;
    if (vertexFormat != kVertexFormat) return D3DERR_INVALIDVERTEXTYPE;
    // Whole triangles only: 6 vertices pass, 7 are refused.
    if (!vertices || count % 3 != 0 || count > kMostVertices) return DDERR_INVALIDPARAMS;
    if (count == 0) return DD_OK;
    std::shared_ptr<CGlRenderer> renderer = Renderer();
    if (!renderer) return D3DERR_INVALID_DEVICE;
    // Triangles are not assumed to cover the target, so a newer picture in memory is uploaded
    // before them.
    if (!m_targetMirror->Prepare(*renderer, *m_target, false)) return DDERR_GENERIC;
    for (int s = 0; s < host::GlDrawState::kStages; ++s) {
      IDirect3DTexture2* texture = m_textures[s];
      // A surface can carry another kind of mirror, such as a render target's; the cast then gives
      // null and the stage draws without a texture.
      CGlTexture* mirror =
          texture ? dynamic_cast<CGlTexture*>(texture->Surface().Mirror()) : nullptr;
      m_state.stages[s].texture = mirror ? mirror->Name(renderer, texture->Surface()) : 0;
    }
    int* scissor = m_state.scissor;
    // Reset for each draw, so no rectangle stays from an earlier viewport when there is none now.
    scissor[0] = scissor[1] = scissor[2] = scissor[3] = 0;
    D3DVIEWPORT2 viewport;
    if (m_viewport && m_viewport->GetViewport2(&viewport) == DD_OK) {
      scissor[0] = static_cast<int>(viewport.dwX);
      scissor[1] = static_cast<int>(viewport.dwY);
      scissor[2] = static_cast<int>(viewport.dwWidth);
      scissor[3] = static_cast<int>(viewport.dwHeight);
    }
    renderer->Draw(m_state, vertices, static_cast<int>(count));
    LogNewErrors(*renderer);
    return DD_OK;
  }

 private:
  // Callers keep the returned pointer for the whole operation, so the renderer cannot go away
  // halfway through.
  std::shared_ptr<CGlRenderer> Renderer() const { return m_renderer.lock(); }

  std::weak_ptr<CGlRenderer> m_renderer;
  IDirectDraw4* m_directDraw;
  IDirectDrawSurface4* m_target;
  CGlTarget* m_targetMirror = nullptr;
  DeviceTextureLimits m_limits;
  IDirect3DViewport3* m_viewport = nullptr;
  IDirect3DTexture2* m_textures[8] = {};
  host::GlDrawState m_state;
  bool m_inScene = false;
};

bool ValidBlend(DWORD value) { return value >= D3DBLEND_ZERO && value <= D3DBLEND_BOTHINVSRCALPHA; }
bool ValidCompare(DWORD value) { return value >= D3DCMP_NEVER && value <= D3DCMP_ALWAYS; }
bool ValidOp(DWORD value) { return value >= D3DTOP_DISABLE && value <= 10; }
// The low four bits name the source, and bits 4 and 5 modify it. 0x12, the texture complemented,
// passes; 0x05 has no such source and 0x42 sets a bit beyond the modifiers.
bool ValidArgument(DWORD value) { return (value & 0x0F) <= D3DTA_SPECULAR && value <= 0x3F; }
bool ValidAddress(DWORD value) { return value >= D3DTADDRESS_WRAP && value <= 4; }

// Values with a limited range are checked before they are stored, so a refused one leaves the
// state unchanged and the casts to eight bits lose nothing.
HRESULT CGlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  host::GlDrawState& s = m_state;
  switch (state) {
    case D3DRENDERSTATE_ZENABLE:
      // Any value but D3DZB_FALSE turns the test on, D3DZB_USEW included.
      s.depthTest = value != D3DZB_FALSE;
      break;
    case D3DRENDERSTATE_ZWRITEENABLE:
      s.depthWrite = value != 0;
      break;
    case D3DRENDERSTATE_ALPHATESTENABLE:
      s.alphaTest = value != 0;
      break;
    case D3DRENDERSTATE_SRCBLEND:
    case D3DRENDERSTATE_DESTBLEND:
      if (!ValidBlend(value)) return DDERR_INVALIDPARAMS;
      (state == D3DRENDERSTATE_SRCBLEND ? s.srcBlend : s.destBlend) = static_cast<uint8_t>(value);
      break;
    case D3DRENDERSTATE_CULLMODE:
      if (value < D3DCULL_NONE || value > 3) return DDERR_INVALIDPARAMS;
      s.cull = static_cast<uint8_t>(value);
      break;
    case D3DRENDERSTATE_ZFUNC:
    case D3DRENDERSTATE_ALPHAFUNC:
      if (!ValidCompare(value)) return DDERR_INVALIDPARAMS;
      (state == D3DRENDERSTATE_ZFUNC ? s.depthFunc : s.alphaFunc) = static_cast<uint8_t>(value);
      break;
    case D3DRENDERSTATE_ALPHAREF:
      // Only the low byte counts: 0x1FF is stored as 0xFF.
      s.alphaRef = static_cast<uint8_t>(value & 0xFF);
      break;
    case D3DRENDERSTATE_ALPHABLENDENABLE:
      s.blend = value != 0;
      break;
    case D3DRENDERSTATE_SPECULARENABLE:
      s.specular = value != 0;
      break;
    case D3DRENDERSTATE_TEXTUREFACTOR:
      s.textureFactor = value;
      break;
    default:
      break;  // fog, perspective and the rest: accepted, nothing to do
  }
  return DD_OK;
}

// The depth states, which the engine keeps and puts back around its 2D draws.
HRESULT CGlDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (!value) return DDERR_INVALIDPARAMS;
  switch (state) {
    case D3DRENDERSTATE_ZENABLE:
      *value = m_state.depthTest ? D3DZB_TRUE : D3DZB_FALSE;
      return DD_OK;
    case D3DRENDERSTATE_ZWRITEENABLE:
      *value = m_state.depthWrite;
      return DD_OK;
    default:
      // Other states cannot be read back; value is not written.
      return DDERR_UNSUPPORTED;
  }
}

HRESULT CGlDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  if (stage >= 8) return DDERR_INVALIDPARAMS;
  // Stages from kStages up to 7 are checked like the others, but their values land here and are
  // dropped.
  host::GlTextureStage ignored;
  host::GlTextureStage& s =
      stage < static_cast<DWORD>(host::GlDrawState::kStages) ? m_state.stages[stage] : ignored;
  const uint8_t v = static_cast<uint8_t>(value);
  switch (state) {
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP:
      if (!ValidOp(value)) return DDERR_INVALIDPARAMS;
      (state == D3DTSS_COLOROP ? s.colorOp : s.alphaOp) = v;
      break;
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
      if (!ValidArgument(value)) return DDERR_INVALIDPARAMS;
      if (state == D3DTSS_COLORARG1) s.colorArg1 = v;
      if (state == D3DTSS_COLORARG2) s.colorArg2 = v;
      if (state == D3DTSS_ALPHAARG1) s.alphaArg1 = v;
      if (state == D3DTSS_ALPHAARG2) s.alphaArg2 = v;
      break;
    case D3DTSS_TEXCOORDINDEX:
      // The low 16 bits hold the index, and the vertex layout has two coordinate sets, so only 0
      // and 1 are possible. Flags in the upper half are ignored.
      if ((value & 0xFFFF) > 1) return DDERR_INVALIDPARAMS;
      s.coordIndex = static_cast<uint8_t>(value & 0xFFFF);
      break;
    case D3DTSS_ADDRESS:
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
      if (!ValidAddress(value)) return DDERR_INVALIDPARAMS;
      // Each test excludes the other axis, so D3DTSS_ADDRESS sets both.
      if (state != D3DTSS_ADDRESSV) s.addressU = v;
      if (state != D3DTSS_ADDRESSU) s.addressV = v;
      break;
    case D3DTSS_MAGFILTER:
      // Filters above linear, such as anisotropic, are drawn as linear too.
      s.linearMag = value >= D3DTFG_LINEAR;
      break;
    case D3DTSS_MINFILTER:
      s.linearMin = value >= D3DTFN_LINEAR;
      break;
    default:
      break;  // mipmaps and the rest: one level, nothing to do
  }
  return DD_OK;
}

}  // namespace

// Needs no device or renderer, so the formats can be reported before either exists. The list is
// built once and the reference stays valid.
const std::vector<DDPIXELFORMAT>& GlDeviceTextureFormats() {
  static const std::vector<DDPIXELFORMAT> formats = [] {
    std::vector<DDPIXELFORMAT> list;
    for (const ListedFormat& listed : Listed()) list.push_back(listed.format);
    return list;
  }();
  return formats;
}

D3DPRIMCAPS GlDeviceTriangleCaps() {
  // A factor of value n has bit n - 1, so a last value of 3 gives binary 111, which is 7.
  auto factors = [](DWORD last) { return (1u << last) - 1; };  // D3DBLEND 1 to last
  D3DPRIMCAPS caps;
  // The eight comparisons, 1 to 8, give 255.
  caps.dwZCmpCaps = caps.dwAlphaCmpCaps = (1u << D3DCMP_ALWAYS) - 1;
  caps.dwSrcBlendCaps = factors(D3DBLEND_BOTHINVSRCALPHA);
  // The destination range stops at D3DBLEND_INVDESTCOLOR, so the factors after it are reported for
  // the source only.
  caps.dwDestBlendCaps = factors(D3DBLEND_INVDESTCOLOR);
  return caps;
}

// Clears the result before the other checks, so every failure past the null test leaves the caller
// a null device.
HRESULT CreateGlDevice(host::CGlContext& context, IDirectDraw4* directDraw,
                       IDirectDrawSurface4* target, IDirect3DDevice3** device) {
  if (!device) return DDERR_INVALIDPARAMS;
  *device = nullptr;
  // The target needs memory because its mirror copies pictures to and from it.
  if (!directDraw || !target || !target->Memory()) return DDERR_INVALIDPARAMS;
  const DDPIXELFORMAT& f = target->Format();
  host::PresentFormat format;
  // The masks decide, not the bit count alone: a 16-bit 5-5-5 target is refused. Alpha is not
  // looked at.
  if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0xF800 && f.dwGBitMask == 0x07E0 &&
      f.dwBBitMask == 0x001F)
    format = host::PresentFormat::R5G6B5;
  else if (f.dwRGBBitCount == 32 && f.dwRBitMask == 0xFF0000 && f.dwGBitMask == 0xFF00 &&
           f.dwBBitMask == 0xFF)
    format = host::PresentFormat::X8R8G8B8;
  else
    return DDERR_INVALIDPIXELFORMAT;
  std::shared_ptr<CGlRenderer> renderer = context.Renderer();
  if (!renderer) {
    LogMessage("Erreur( CGlDevice ) : OpenGL indisponible (%s).\n", context.SetupError().c_str());
    return D3DERR_INITFAILED;
  }
  // Sizing the target here makes an impossible size fail the creation instead of the first draw.
  if (!renderer->SetTarget(target->Width(), target->Height())) {
    LogNewErrors(*renderer);
    LogMessage("Erreur( CGlDevice ) : cible de rendu %dx%d impossible.\n", target->Width(),
               target->Height());
    return D3DERR_INITFAILED;
  }
  *device = new CGlDevice(renderer, directDraw, target, format);
  return DD_OK;
}
