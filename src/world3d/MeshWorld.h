// The 3D world on the mesh renderers: the vertex batch, render states and rasteriser, the
// registries of meshes, collision meshes, textures, materials and runtime scenes, and the frame
// on the Direct3D or the software path.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "image/MipImage.h"
#include "image/Texture.h"
#include "meshdraw/Material.h"
#include "meshdraw/MeshRenderer.h"
#include "meshdraw/RenderStates.h"
#include "meshdraw/SoftRenderStates.h"
#include "meshdraw/VertexBatch.h"
#include "raster/Rasterizer.h"
#include "render3d/3DWorld.h"
#include "render3d/IntRect.h"
#include "render3d/MeshRecords.h"
#include "world3d/WorldHost.h"

namespace Vorngen {

class C3DScene;

class CMeshWorld : public C3DWorld {
 public:
  static constexpr uint32_t kRendererVertices = 2048;
  static constexpr uint32_t kRendererFaces = 2048;
  static constexpr uint32_t kRendererLights = 16;
  // Largest texture side read from a TGA file; a larger one gets the checkerboard.
  static constexpr uint32_t kMaxTextureSide = 2048;
  static constexpr uint32_t kCheckerSide = 32;

  // The host must outlive the world. The world's batch becomes the shared one (SharedBatch), its
  // Direct3D renderer the shared device renderer.
  explicit CMeshWorld(I3DWorldHost& host);
  // Gives the shared batch back to the process's own and forgets the shared renderer when they
  // are still this world's; deletes the registered scenes, then the images, the registries and
  // the renderers.
  ~CMeshWorld() override;

  // Render states (and, with a device, the device states), the renderers' outputs, and the
  // depth and work images at the back buffer's size.
  void SetupDevice() override;
  void BeginFrame();
  void EndFrame();
  bool LoadDb(const std::string& name, DbScene& scene) override;
  // The TGA file "tga\" + name into the texture, or a 32 x 32 checkerboard in the host's
  // texture format when the name is empty or unsafe, the file does not open or is refused, it
  // is larger than kMaxTextureSide, or the image cannot be made (each logged but the missing
  // name). Software path: memory images in r5g6b5; Direct3D path: texture surfaces.
  void LoadTexture(const std::string& name, CTexture& texture);

  // A scene built from the file and registered under the key; an existing key returns the
  // scene registered there, unbuilt again. Null when the file does not open or is refused.
  C3DScene* CreateScene(const std::string& key, const std::string& path);
  C3DScene* GetScene(const std::string& key) const;
  // Forgets the scene without deleting it; false for an unknown key.
  bool RemoveScene(const std::string& key);
  // The first material in key order whose own name is the text; null when none is.
  CMaterial* FindMaterial(const char* name);
  bool ClearLights();
  void SetTextureModulate(bool on) override;
  // The Direct3D path's depth surface, or the software path's depth image (null without one).
  CImage* GetZBuffer();
  void ReleaseDeviceResources() override;
  void RestoreDeviceResources() override;

  // The rectangle of the back buffer that software frames draw in and copy (clipped to the
  // back buffer); the whole back buffer by default.
  void SetViewport(const CIntRect& rect) {
    m_Viewport = rect;
    m_ViewportSet = true;
  }
  void ResetViewport() { m_ViewportSet = false; }

  // Makes image width x height in the depth format; false and the image empty, logged, for a
  // format without pixels (the software path then draws without depth).
  static bool CreateDepthImage(CMipImage& image, uint32_t width, uint32_t height,
                               const CPixelFormat& format);

  bool IsHardware() const { return m_Host.IsHardware(); }
  I3DWorldHost& Host() { return m_Host; }
  CMeshRenderer& ActiveRenderer() { return IsHardware() ? m_D3DRenderer : m_SoftRenderer; }

  CVertexBatch m_Batch;
  CD3DRenderStates m_RenderStates;
  CMeshRenderer m_D3DRenderer;
  Rasterizer m_Rasterizer;
  CSoftRenderStates m_SoftStates;  // texture modulation, depth test
  CMeshRenderer m_SoftRenderer;
  std::map<std::string, CRenderMesh> m_Meshes;
  std::map<std::string, CCollisionMesh> m_CollisionMeshes;
  std::map<std::string, CTexture> m_Textures;
  std::map<std::string, CMaterial> m_Materials;
  std::map<std::string, C3DScene*> m_Scenes;  // owned
  CMipImage m_ZBuffer;
  CMipImage m_WorkImage;

 private:
  CIntRect FrameRect() const;
  void CopyScreenToWork(const CIntRect& r);
  void CopyWorkToScreen(const CIntRect& r);
  bool LoadTgaTexture(const std::string& name, CTexture& texture);
  void FillCheckerTexture(CTexture& texture);

  I3DWorldHost& m_Host;
  CIntRect m_Viewport;
  bool m_ViewportSet = false;
  bool m_HasDepth = false;   // the software depth image exists
  bool m_FrameOpen = false;  // a software frame holds its locks
  CImageLockScope m_FrameLocks;
  CIntRect m_FrameRect;
};

}  // namespace Vorngen
