// Deferred (transparent) faces: the face record and its vertices, kept until the frame's end
// draws them farthest first.
#pragma once

#include <cstdint>

namespace Vorngen {

class CMaterial;

// Which optional fields of a face's vertices carry data.
enum DeferredVertexFormat : uint32_t {
  kDeferredDiffuse = 0x1,
  kDeferredSpecular = 0x2,
  kDeferredUV0 = 0x4,
  kDeferredUV1 = 0x8,
};

// Vertex fields a face does not carry: white diffuse, no specular, coordinates 0.
constexpr uint32_t kDefaultDiffuse = 0xFFFFFFFF;
constexpr uint32_t kDefaultSpecular = 0;

struct CDeferredVertex {
  float x = 0, y = 0, z = 0, rhw = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  uint32_t diffuse = kDefaultDiffuse;
  uint32_t specular = kDefaultSpecular;
};
static_assert(sizeof(CDeferredVertex) == 40);

struct CDeferredFace {
  uint32_t clipFlags = 0;     // the face's flag byte
  uint32_t vertexFormat = 0;  // DeferredVertexFormat bits
  uint32_t vertexCount = 0;
  float depthKey = 0;  // mean rhw of the vertices: ascending order draws the farthest first
  CMaterial* material = nullptr;
  uint32_t textureKey = 0;
  uint32_t firstVertex = 0;  // index in the renderer's deferred vertices
  uint32_t drawTag = 0;
};

}  // namespace Vorngen
