// The 3D world on the mesh renderers: device set-up, frames on both paths, ".db" and texture
// loading, the registries and the display-reset hooks.
#include "world3d/MeshWorld.h"

#include <algorithm>
#include <istream>

#include "display/DirectDrawSurface.h"
#include "display/DirectDrawWindow.h"
#include "host/Paths.h"
#include "image/Draw.h"
#include "image/ImageCopy.h"
#include "image/RowConverters.h"
#include "image/TgaReader.h"
#include "meshdraw/SharedRenderer.h"
#include "platform/DebugLog.h"
#include "render3d/DbScene.h"
#include "world3d/3DScene.h"

namespace Vorngen {

namespace {

// Runs the 3D world on one of two paths, a Direct3D device or a software rasterizer, and holds the
// textures, materials and meshes that scenes share. SetupDevice connects renderers, states and
// outputs and must run before the first frame; BeginFrame and EndFrame then enclose the drawing.
// In software a frame is drawn into a 16 bit work image, filled from the back buffer at the start
// and copied back at the end, with locks held in between. A display reset frees images but keeps
// the registry entries, so pointers to them survive until the images are loaded again.
constexpr unsigned kSurfaceTextureManaged = kSurfaceTexture | kSurfaceManaged;  // 17

// The states the set-up sets that our device header lacks.
constexpr uint32_t kNvidiaVendor = 0x10DE;
constexpr auto kTexturePerspective = static_cast<D3DRENDERSTATETYPE>(4);
constexpr DWORD kAlphaRef = 63;

void DebugLine(const char* text) { DebugStream << text << '\n' << std::flush; }

// Edges are inclusive. Rectangles that do not meet give a right edge left of the left one: 0 to 9
// with 20 to 29 gives left 20 and right 9, which IsEmpty recognises.
CIntRect Intersect(const CIntRect& a, const CIntRect& b) {
  return CIntRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
}

bool IsEmpty(const CIntRect& r) { return r.right < r.left || r.bottom < r.top; }

// Calls copy(source row, destination row, width, rows, destination pitch) over the rectangle:
// once when the source rows of the rectangle follow each other, else row by row.
template <class S, class D, class Copy>
void CopyRect(const CImage& source, CImage& destination, const CIntRect& r, Copy copy) {
  const int width = r.right - r.left + 1;
  // The left offset is added after the cast, so it counts pixels of the image's type, not bytes.
  auto src = [&](int y) { return reinterpret_cast<const S*>(source.Row(y)) + r.left; };
  auto dst = [&](int y) { return reinterpret_cast<D*>(destination.Row(y)) + r.left; };
  // One call is enough only when the rectangle covers the full pitch of the source. The
  // destination may have another pitch, which is why it is passed along.
  if (r.left == 0 && width == source.pitch) {
    copy(src(r.top), dst(r.top), width, r.bottom - r.top + 1, destination.pitch);
    return;
  }
  for (int y = r.top; y <= r.bottom; ++y) copy(src(y), dst(y), width, 1, destination.pitch);
}

}  // namespace

CMeshWorld::CMeshWorld(I3DWorldHost& host)
    : m_D3DRenderer(kRendererVertices, kRendererFaces, kRendererLights),
      m_SoftRenderer(kRendererVertices, kRendererFaces, kRendererLights),
      m_Host(host) {
  // Publishes this world's batch and renderer for code that reaches them through the shared
  // pointers.
  SetSharedBatch(&m_Batch);
  SetSharedDeviceRenderer(&m_D3DRenderer);
}

CMeshWorld::~CMeshWorld() {
  // Withdrawn only while they are still this world's, so a world created later keeps its own.
  if (&SharedBatch() == &m_Batch) SetSharedBatch(nullptr);
  if (SharedDeviceRenderer() == &m_D3DRenderer) SetSharedDeviceRenderer(nullptr);
  // The locks refer to images destroyed below, so they go first; the unfinished frame is not
  // copied to the screen.
  if (m_FrameOpen) m_FrameLocks.Release();
  // The map owns the scenes still in it.
  for (auto& [key, scene] : m_Scenes) delete scene;
  m_Scenes.clear();
  m_WorkImage.Destroy();
  m_ZBuffer.Destroy();
}

bool CMeshWorld::CreateDepthImage(CMipImage& image, uint32_t width, uint32_t height,
                                  const CPixelFormat& format) {
  // Destroyed first, so that no depth image of an old size remains when this returns false.
  image.Destroy();
  if (format.bitsPerPixel == 0) {
    LogMessage(
        "Erreur( C3DWorld \\ SetupDevice ) : pas de format de z-buffer, rendu sans "
        "profondeur\n");
    return false;
  }
  if (!image.Create(width, height, format, 0, 1)) {
    LogMessage("Erreur( C3DWorld \\ SetupDevice ) : z-buffer %ux%u impossible\n", width, height);
    return false;
  }
  return true;
}

void CMeshWorld::SetupDevice() {
  // Set-up may run again on another device, so the capability bits are collected from zero.
  m_RenderStates.m_Capabilities = 0;
  m_RenderStates.m_TextureModulate = false;
  m_RenderStates.m_DepthTest = true;
  IDirect3DDevice3* device = m_Host.Device();
  m_Batch.m_Device = device;
  m_RenderStates.m_Device = device;
  // Without a device these states are skipped, but both renderers and the software images are
  // still set up below.
  if (device) {
    const C3DDeviceCaps caps = m_Host.DeviceCaps();
    if (caps.srcBlendCaps & D3DPBLENDCAPS_BOTHSRCALPHA) DebugLine("src D3DBLENDCAPS_BOTHSRCALPHA");
    if (caps.srcBlendCaps & D3DPBLENDCAPS_BOTHINVSRCALPHA)
      DebugLine("src D3DPBLENDCAPS_BOTHINVSRCALPHA");
    if (caps.srcBlendCaps & D3DPBLENDCAPS_SRCALPHA) DebugLine("src D3DPBLENDCAPS_SRCALPHA");
    if (caps.srcBlendCaps & D3DPBLENDCAPS_INVSRCALPHA) DebugLine("src D3DPBLENDCAPS_INVSRCALPHA");
    if (caps.destBlendCaps & D3DPBLENDCAPS_SRCALPHA) DebugLine("dest D3DPBLENDCAPS_SRCALPHA");
    if (caps.destBlendCaps & D3DPBLENDCAPS_INVSRCALPHA) DebugLine("dest D3DPBLENDCAPS_INVSRCALPHA");
    if (caps.rasterCaps & D3DPRASTERCAPS_TRANSLUCENTSORTINDEPENDENT)
      DebugLine("D3DPRASTERCAPS_TRANSLUCENTSORTINDEPENDENT");
    if (caps.alphaCmpCaps & (D3DPCMPCAPS_NEVER | D3DPCMPCAPS_LESS)) {
      // With GREATER and a reference of 63, alpha 0 to 63 is rejected and 64 upwards passes while
      // the alpha test is on.
      device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
      device->SetRenderState(D3DRENDERSTATE_ALPHAREF, kAlphaRef);
      m_RenderStates.m_Capabilities |= CD3DRenderStates::kAlphaTestReady;
    }
    m_RenderStates.m_Capabilities |= CD3DRenderStates::kDeferTransparent;
    device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    m_RenderStates.m_DepthEnable = D3DZB_TRUE;
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    device->SetRenderState(kTexturePerspective, 1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Argument 2 is the diffuse colour, so stage 0 ignores the texture until this operation is
    // changed.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    // Direct3D stops at the first disabled stage, so stage 0 alone makes the colour.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // This flag makes C3DScene send its own viewport and matrices to the device before it draws.
    m_RenderStates.m_VendorFlag = caps.vendorId == kNvidiaVendor;
    if (m_RenderStates.m_VendorFlag) LogMessage("NVIDIA card\n");
    m_RenderStates.SetDefaults();
  }
  m_D3DRenderer.m_Output = &m_Batch;
  m_D3DRenderer.m_MaterialState = &m_RenderStates;
  m_SoftStates.gouraudMono = false;
  m_SoftStates.zBuffer = true;
  m_SoftRenderer.m_Output = &m_Rasterizer;
  m_SoftRenderer.m_MaterialState = &m_SoftStates;

  const CImage& back = m_Host.BackBuffer();
  // On failure frames still run, without a depth test: FrameRect and BeginFrame leave the depth
  // image out.
  m_HasDepth =
      CreateDepthImage(m_ZBuffer, back.width, back.height, m_Rasterizer.GetZBufferFormat());
  if (!m_WorkImage.Create(back.width, back.height, CPixelFormat(kFormatR5G6B5), 0, 1))
    LogMessage("Erreur( C3DWorld \\ SetupDevice ) : image de travail %ux%u impossible\n",
               back.width, back.height);
}

CIntRect CMeshWorld::FrameRect() const {
  const CImage& back = m_Host.BackBuffer();
  CIntRect r(0, 0, int(back.width) - 1, int(back.height) - 1);
  // A back buffer 800 wide with a viewport from 700 to 899 leaves 700 to 799.
  if (m_ViewportSet) r = Intersect(r, m_Viewport);
  // Also limited by the work and depth images, so neither the copies nor the rasterizer go past
  // the smallest of them. An image of width 0 gives a right edge of -1, and so an empty rectangle.
  r = Intersect(r, CIntRect(0, 0, int(m_WorkImage.width) - 1, int(m_WorkImage.height) - 1));
  if (m_HasDepth)
    r = Intersect(r, CIntRect(0, 0, int(m_ZBuffer.width) - 1, int(m_ZBuffer.height) - 1));
  return r;
}

void CMeshWorld::CopyScreenToWork(const CIntRect& r) {
  CImage& back = m_Host.BackBuffer();
  // The width of the green mask tells the pixel size: 5 or 6 bits belong to a 16 bit format, 8
  // bits are handled as 32 bit pixels. With other widths nothing is copied.
  switch (MaskWidth(back.format.greenMask)) {
    case 5:
    case 6:
      CopyRect<uint16_t, uint16_t>(back, m_WorkImage, r, CopyRows16);
      break;
    case 8:
      // Going from 8 bits per channel down to 5 or 6 loses steps, which dithering spreads out.
      CopyRect<uint32_t, uint16_t>(back, m_WorkImage, r, Convert32To565Dither);
      break;
    default:
      break;
  }
}

void CMeshWorld::CopyWorkToScreen(const CIntRect& r) {
  CImage& back = m_Host.BackBuffer();
  // Has to accept the same formats as CopyScreenToWork, or a frame would be read from the screen
  // but not written back.
  switch (MaskWidth(back.format.greenMask)) {
    case 5:
    case 6:
      CopyRect<uint16_t, uint16_t>(m_WorkImage, back, r, CopyRows16);
      break;
    case 8:
      CopyRect<uint16_t, uint32_t>(m_WorkImage, back, r, Convert565To32);
      break;
    default:
      break;
  }
}

void CMeshWorld::BeginFrame() {
  if (IsHardware()) {
    const CImage& back = m_Host.BackBuffer();
    // The whole back buffer; a scene may set a narrower viewport when it draws.
    m_Host.SetDeviceViewport(CIntRect(0, 0, int(back.width) - 1, int(back.height) - 1));
    m_RenderStates.m_DepthTest = true;
    m_Batch.m_ClipFlags = 0;
    if (m_Batch.m_Device) m_Batch.m_Device->BeginScene();
    // The write position and the start of the current polygon both begin at the start of the
    // batch.
    m_Batch.m_Cursor = m_Batch.m_PolygonStart = m_Batch.Begin();
    m_RenderStates.SetDefaults();
    m_D3DRenderer.ClearFrameLists();
    return;
  }
  // Its locks must be released before the same images are locked again.
  if (m_FrameOpen) EndFrame();  // a frame left open
  m_FrameRect = FrameRect();
  m_SoftRenderer.ClearFrameLists();
  // m_FrameOpen stays false here, so the matching EndFrame does nothing.
  if (IsEmpty(m_FrameRect) || !m_WorkImage.LevelStart()) return;
  m_FrameLocks.Add(m_Host.BackBuffer(), CImage::kLockReadWrite);
  m_FrameLocks.Add(m_WorkImage, CImage::kLockReadWrite);
  if (m_HasDepth) m_FrameLocks.Add(m_ZBuffer, CImage::kLockWrite);
  m_FrameOpen = true;
  m_Rasterizer.SetTarget(&m_WorkImage);
  // Null when there is no depth image, so that a buffer from an earlier frame is not kept; the
  // material state below is set to agree with it.
  m_Rasterizer.SetZBuffer(m_HasDepth ? &m_ZBuffer : nullptr);
  m_Rasterizer.SetClipRect(m_FrameRect);
  m_SoftStates.zBuffer = m_HasDepth;
  if (m_HasDepth) ClearImage(m_ZBuffer, CColor(0));
  // Pixels may be null if the lock failed. The frame is then drawn into the work image alone, and
  // EndFrame makes the same check.
  if (m_Host.BackBuffer().pixels) CopyScreenToWork(m_FrameRect);
  m_Rasterizer.BeginFrame(0);
}

void CMeshWorld::EndFrame() {
  if (IsHardware()) {
    // The order matters: deferred faces go into the batch, the batch goes to the device, and only
    // then may the scene end.
    m_D3DRenderer.FlushDeferredFaces();
    m_Batch.Flush();
    if (IDirect3DDevice3* device = m_Batch.m_Device) {
      device->EndScene();
      // What is drawn after the frame neither tests nor writes depth until these states are set
      // again.
      device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
      device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    }
    return;
  }
  if (!m_FrameOpen) return;
  // Deferred faces need the rasterizer's frame still open.
  m_SoftRenderer.FlushDeferredFacesSoft();
  m_Rasterizer.EndFrame();
  // Copied while both images are still locked; the release follows.
  if (m_Host.BackBuffer().pixels) CopyWorkToScreen(m_FrameRect);
  m_FrameLocks.Release();
  m_FrameOpen = false;
}

bool CMeshWorld::LoadDb(const std::string& name, DbScene& scene) {
  CWorldStream stream(m_Host, "db\\" + name + ".db");
  // A file that does not open gives false without a message from here; one that opens but is
  // refused is logged below.
  if (!stream.get()) return false;
  try {
    scene.Load(*stream.get());
  } catch (const std::exception& e) {
    LogMessage("Erreur( C3DWorld \\ LoadDb ) : %s.db : %s\n", name.c_str(), e.what());
    return false;
  }
  return true;
}

bool CMeshWorld::LoadTgaTexture(const std::string& name, CTexture& texture) {
  // The name comes from a scene file's material and becomes part of a path, so it is checked
  // before anything is opened.
  if (!host::IsSafeDataName(name)) {
    LogMessage("Erreur( C3DWorld \\ LoadTexture ) : nom refusé \"%s\"\n", name.c_str());
    return false;
  }
  CWorldStream stream(m_Host, "tga\\" + name);
  if (!stream.get()) return false;
  TgaHeader header;
  if (!TgaReader::ReadHeader(*stream.get(), header)) return false;  // logged by the reader
  // Checked before any image is created, so a damaged header cannot ask for a huge one.
  if (header.width > kMaxTextureSide || header.height > kMaxTextureSide) {
    LogMessage("Erreur( C3DWorld \\ LoadTexture ) : %s : %ux%u dépasse %u\n", name.c_str(),
               unsigned(header.width), unsigned(header.height), unsigned(kMaxTextureSide));
    return false;
  }
  const CPixelFormat format = TgaReader::GetImageFormat(header);
  if (header.colorMapType != 0 || format.Has(kPixelPaletted)) {
    LogMessage("Erreur( C3DWorld \\ LoadTexture ) : %s : TGA à palette non géré\n", name.c_str());
    return false;
  }
  CImage* target = nullptr;
  CTextureImage& image = texture.image;
  // The entry may hold an image from an earlier load, since RestoreDeviceResources loads into the
  // same entries.
  image.MipImage().Destroy();
  if (image.SurfacePart()) image.Surface().Destroy();
  if (IsHardware()) {
    CDirectDrawSurface& surface = image.Surface();
    // One bit of alpha does not count: such a texture takes the back buffer's format, while 8 bits
    // of alpha select A8R8G8B8.
    const bool alpha = MaskWidth(format.alphaMask) > 1;
    surface.Initialize(header.width, header.height,
                       alpha ? CPixelFormat(kFormatA8R8G8B8) : m_Host.BackBuffer().format,
                       kSurfaceTextureManaged);
    // Initialize is judged by its result: without a surface the target stays null and the load
    // fails below.
    if (surface.GetSurface()) target = &surface;
  } else if (image.MipImage().Create(header.width, header.height, CPixelFormat(kFormatR5G6B5))) {
    target = &image.MipImage();
  }
  // The pixels are read in the file's own format, and CopyImage then brings them to the target's.
  CMipImage temporary;
  if (!target || !temporary.Create(header.width, header.height, format)) {
    LogMessage("Erreur( C3DWorld \\ LoadTexture ) : %s : création de surface impossible\n",
               name.c_str());
    return false;
  }
  bool read;
  {
    // The inner block ends the locks before the function returns.
    CImageLockScope locks;
    locks.Add(temporary, CImage::kLockReadWrite);
    read = TgaReader::ReadPixels(*stream.get(), header, temporary);
    // The target is locked and written only after the whole picture was read. After a failed read
    // the caller gets false, and LoadTexture puts the checkerboard in its place.
    if (read) {
      locks.Add(*target, CImage::kLockWrite);
      CopyImage(*target, temporary);
    }
  }
  return read;
}

void CMeshWorld::FillCheckerTexture(CTexture& texture) {
  CTextureImage& image = texture.image;
  image.MipImage().Destroy();
  if (image.SurfacePart()) image.Surface().Destroy();
  CImage* target = nullptr;
  if (IsHardware()) {
    CDirectDrawSurface& surface = image.Surface();
    surface.Initialize(kCheckerSide, kCheckerSide, m_Host.TextureFormat(), kSurfaceTextureManaged);
    if (surface.GetSurface()) target = &surface;
  } else if (image.MipImage().Create(kCheckerSide, kCheckerSide, m_Host.TextureFormat())) {
    target = &image.MipImage();
  }
  // The entry then stays registered without an image, so materials pointing to it remain valid.
  if (!target) {
    LogMessage("Erreur( C3DWorld \\ LoadTexture ) : damier %s impossible\n", texture.name.c_str());
    return;
  }
  CImageLockScope locks;
  locks.Add(*target, CImage::kLockWrite);
  FillCheckerboard(*target, 2);
}

void CMeshWorld::LoadTexture(const std::string& name, CTexture& texture) {
  // An empty name, a missing file and a refused one all end in the checkerboard, so a failed load
  // shows on screen and does not stop the scene.
  if (!name.empty() && LoadTgaTexture(name, texture)) return;
  FillCheckerTexture(texture);
}

C3DScene* CMeshWorld::CreateScene(const std::string& key, const std::string& path) {
  // The key alone decides: a registered scene is returned even if the path differs.
  if (C3DScene* registered = GetScene(key)) return registered;
  auto scene = std::make_unique<C3DScene>(path, *this);
  // A scene that fails to build is freed here by the unique_ptr and is not registered.
  if (!scene->Build()) return nullptr;
  // Stored before release, so that the scene is still freed if adding the entry throws.
  m_Scenes[key] = scene.get();
  return scene.release();
}

C3DScene* CMeshWorld::GetScene(const std::string& key) const {
  auto it = m_Scenes.find(key);
  return it == m_Scenes.end() ? nullptr : it->second;
}

// Takes out the entry without deleting the scene. The destructor no longer reaches it, so the
// caller must get the pointer first and owns it from then on.
bool CMeshWorld::RemoveScene(const std::string& key) { return m_Scenes.erase(key) != 0; }

CMaterial* CMeshWorld::FindMaterial(const char* name) {
  if (!name) return nullptr;
  for (auto& [key, material] : m_Materials)
    if (material.name == name) return &material;
  return nullptr;
}

bool CMeshWorld::ClearLights() {
  ActiveRenderer().ClearLights();
  return true;
}

void CMeshWorld::SetTextureModulate(bool on) {
  // Each path has its own state object, so a value set on one does not reach the other.
  if (IsHardware())
    m_RenderStates.m_TextureModulate = on;
  else
    m_SoftStates.gouraudMono = on;
}

CImage* CMeshWorld::GetZBuffer() {
  // The hardware path answers with the display's global depth surface, not with this world's
  // m_ZBuffer.
  if (IsHardware()) return &ZBufferSurface;
  return m_HasDepth ? &m_ZBuffer : nullptr;
}

void CMeshWorld::ReleaseDeviceResources() {
  // An open frame holds locks on the work image and must finish before it is destroyed.
  if (m_FrameOpen) EndFrame();
  // Only the images go. The entries and their names stay, because materials point to them and the
  // restore loads by name.
  for (auto& [key, texture] : m_Textures) {
    if (texture.image.SurfacePart()) texture.image.Surface().Destroy();
    texture.image.MipImage().Destroy();
  }
  m_WorkImage.Destroy();
}

void CMeshWorld::RestoreDeviceResources() {
  // Loading again also picks the surface format anew, to suit the display as it is now; a file
  // that can no longer be read becomes a checkerboard.
  for (auto& [key, texture] : m_Textures) LoadTexture(texture.name, texture);
  const CImage& back = m_Host.BackBuffer();
  if (!m_WorkImage.Create(back.width, back.height, CPixelFormat(kFormatR5G6B5), 0, 1))
    LogMessage("Erreur( C3DWorld \\ RestoreDeviceResources ) : image de travail impossible\n");
  // A display of another size needs a depth image of its size.
  if (m_HasDepth && (m_ZBuffer.width != back.width || m_ZBuffer.height != back.height))
    m_HasDepth =
        CreateDepthImage(m_ZBuffer, back.width, back.height, m_Rasterizer.GetZBufferFormat());
}

}  // namespace Vorngen
