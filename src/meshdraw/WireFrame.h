// Wireframe front end: meshes drawn as clipped outlines on any image through their own renderer.
#pragma once

#include <vector>

#include "image/Color.h"
#include "image/Image.h"
#include "image/IntPoint.h"
#include "meshdraw/MeshRenderer.h"
#include "render3d/IntRect.h"

namespace Vorngen {

// The outline of one face, the output of the wireframe renderer.
struct CWirePolygon {
  static constexpr int kCapacity = 64;
  CIntPoint points[kCapacity];
  int count = 0;
  CImage* target = nullptr;
  CIntRect clip;
  CColor color;

  void SetColor(const CColor& c) { color = c; }
};

// The renderer of the wireframe front end (2048 vertices, 2048 faces, no lights) and its
// polygon; both live for the whole run.
CMeshRenderer& RasterContext();
CWirePolygon& WirePolygon();

// The image is locked for the drawing when the caller has not locked it. The clip rectangle
// must lie inside the image; the Full forms use the whole image.
void DrawMeshWire(CImage* target, CCamera& camera, CFrame& frame, CRenderMesh& mesh,
                  const CIntRect& clip, const CColor& color);
void DrawMeshWireFull(CImage* target, CCamera& camera, CFrame& frame, CRenderMesh& mesh,
                      const CColor& color);
// The vertices come in runs, one per frame of the list (mesh.nodeVertexCounts).
void DrawMeshFramesWire(CImage* target, CCamera& camera, const std::vector<CFrame*>& frames,
                        CRenderMesh& mesh, const CIntRect& clip, const CColor& color);
void DrawMeshFramesWireFull(CImage* target, CCamera& camera, const std::vector<CFrame*>& frames,
                            CRenderMesh& mesh, const CColor& color);

}  // namespace Vorngen
