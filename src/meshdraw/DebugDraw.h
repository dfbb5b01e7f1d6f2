// 3D debug drawing: a mesh face with its corner normals, planes, box-tree leaves and another
// camera's view volume, overlaid on an image through the clipped 3D primitives.
#pragma once

#include <cstdio>
#include <vector>

#include "image/Color.h"
#include "image/Draw3D.h"
#include "image/Image.h"
#include "render3d/Camera.h"
#include "render3d/CollisionTree.h"
#include "render3d/Geometry.h"
#include "render3d/MeshRecords.h"

namespace Vorngen {

constexpr uint32_t kDebugTreeColor = 0xFFFF0000;
constexpr uint32_t kDebugTextColor = 0xFFFFFFFF;
constexpr uint32_t kDebugNormalColor = 0xFF808080;

// The image must be locked; each Full form clips to the whole image.
void DrawMeshFace(CImage& image, CCamera& camera, CFrame& frame, const C3DMesh& mesh, uint32_t face,
                  const CIntRect& clip, const CColor& color);
void DrawMeshFaceFull(CImage& image, CCamera& camera, CFrame& frame, const C3DMesh& mesh,
                      uint32_t face, const CColor& color);
void DrawPlaneAt(CImage& image, CCamera& camera, CFrame& frame, const C3DPlane& plane,
                 const C3DVector& point, const CIntRect& clip, const CColor& color);
void DrawPlaneAtFull(CImage& image, CCamera& camera, CFrame& frame, const C3DPlane& plane,
                     const C3DVector& point, const CColor& color);
void DrawPlane(CImage& image, CCamera& camera, CFrame& frame, const C3DPlane& plane,
               const CIntRect& clip, const CColor& color);
void DrawPlaneFull(CImage& image, CCamera& camera, CFrame& frame, const C3DPlane& plane,
                   const CColor& color);
void DrawPlaneList(CImage& image, CCamera& camera, CFrame& frame,
                   const std::vector<C3DPlane>& planes, const CIntRect& clip, const CColor& color);
void DrawPlaneListFull(CImage& image, CCamera& camera, CFrame& frame,
                       const std::vector<C3DPlane>& planes, const CColor& color);
void DrawCameraVolume(CImage& image, CCamera& camera, CCamera& other, const CIntRect& clip,
                      const CColor& color);
void DrawCameraVolumeFull(CImage& image, CCamera& camera, CCamera& other, const CColor& color);

CIntRect WholeImageRect(const CImage& image);

// Visits every leaf of a binary box tree in order: a node with a first child is walked into it,
// then on through its second child; a missing second child ends that branch. Any node type
// with IsLeaf(), child0 and child1 serves.
template <class Node, class Visit>
void ForEachTreeLeaf(const Node* root, Visit visit) {
  std::vector<const Node*> pending;
  if (root) pending.push_back(root);
  while (!pending.empty()) {
    const Node* node = pending.back();
    pending.pop_back();
    while (node && !node->IsLeaf()) {
      if (node->child1) pending.push_back(node->child1.get());
      node = node->child0.get();
    }
    if (node) visit(*node);
  }
}

// The number of items a leaf holds (its faces): 0 for a plain node.
inline size_t LeafItemCount(const CollisionTreeNode& node) {
  const auto* leaf = dynamic_cast<const CollisionTreeLeaf*>(&node);
  return leaf ? leaf->items.size() : 0;
}

// Draws every leaf's box through drawBox (which returns the box centre) and the leaf's face
// count in white at that centre.
template <class Node, class DrawBox>
void DrawTreeLeaves(CImage& image, CCamera& camera, CFrame& frame, const Node* root,
                    const CIntRect& clip, DrawBox drawBox) {
  ForEachTreeLeaf(root, [&](const Node& leaf) {
    const C3DVector centre = drawBox(leaf);
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(LeafItemCount(leaf)));
    Draw3DTextClipped(image, camera, frame, centre, text, clip, CColor(kDebugTextColor));
  });
}

// Every leaf's box in red and its face count in white at the box centre.
void DrawBoxTree(CImage& image, CCamera& camera, CFrame& frame, const CollisionTreeNode* root,
                 const CIntRect& clip);
void DrawBoxTreeFull(CImage& image, CCamera& camera, CFrame& frame, const CollisionTreeNode* root);

// The same for a tree of oriented boxes: Node has a COrientedBox box and LeafItemCount(node).
template <class Node>
void DrawOrientedBoxTree(CImage& image, CCamera& camera, CFrame& frame, const Node* root,
                         const CIntRect& clip) {
  DrawTreeLeaves(image, camera, frame, root, clip, [&](const Node& leaf) {
    DrawOrientedBoxClipped(image, camera, frame, leaf.box, clip, CColor(kDebugTreeColor));
    return leaf.box.centre;
  });
}
template <class Node>
void DrawOrientedBoxTreeFull(CImage& image, CCamera& camera, CFrame& frame, const Node* root) {
  DrawOrientedBoxTree(image, camera, frame, root, WholeImageRect(image));
}

}  // namespace Vorngen
