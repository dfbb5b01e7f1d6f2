// The Direct3D vertex batch: pre-transformed vertices gathered polygon by polygon as triangle
// lists and handed to the device in one call per run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "display/D3D.h"
#include "render3d/Camera.h"

namespace Vorngen {

// One vertex as the device receives it (vertex format 0x2C4).
struct CBatchVertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u0, v0, u1, v1;
};
static_assert(sizeof(CBatchVertex) == 40);

constexpr DWORD kBatchVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;
constexpr DWORD kBatchDrawFlags = D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;

class CVertexBatch {
 public:
  static constexpr size_t kCapacity = 65535;

  CVertexBatch();  // every vertex zero, the batch empty
  CVertexBatch(const CVertexBatch&) = delete;
  CVertexBatch& operator=(const CVertexBatch&) = delete;

  // Starts a polygon of vertexCount vertices. When its triangles would not fit behind the
  // pending ones, the pending ones are drawn first.
  void BeginPolygon(uint32_t clipByte, size_t vertexCount);
  // The fields of the vertex at the cursor, written before AddVertex completes it.
  void SetDiffuse(uint32_t argb) { m_Cursor->diffuse = argb; }
  void SetSpecular(uint32_t argb) { m_Cursor->specular = argb; }
  void SetTexCoord0(float u, float v) {
    m_Cursor->u0 = u;
    m_Cursor->v0 = v;
  }
  void SetTexCoord1(float u, float v) {
    m_Cursor->u1 = u;
    m_Cursor->v1 = v;
  }
  // Completes the vertex at the cursor and turns a polygon past its third vertex into a fan of
  // triangles. A vertex for which the storage has no room is dropped.
  void AddVertex(float x, float y, float z, float rhw);
  void AddVertex(const CScreenVertex& s) { AddVertex(s.x, s.y, s.z, s.rhw); }
  // One DrawPrimitive of the pending vertices (none when empty); clears the clip flags.
  void Flush();
  // Constant colour and its alpha byte; the switches stay as they are.
  void SetConstantColor(uint32_t argb) {
    m_ConstantColor = argb;
    m_ConstantAlpha = argb & 0xFF000000u;
  }

  CBatchVertex* Begin() { return m_Vertices.get(); }
  size_t Pending() const { return size_t(m_Cursor - m_Vertices.get()); }

  IDirect3DDevice3* m_Device = nullptr;  // not owned; no device, no drawing
  CBatchVertex* m_Cursor;
  CBatchVertex* m_PolygonStart;
  uint32_t m_ClipFlags = 0;
  uint32_t m_ConstantColor = 0;
  uint32_t m_ConstantAlpha = 0;
  bool m_UseConstantColor = false;
  bool m_UseConstantAlpha = false;

 private:
  std::unique_ptr<CBatchVertex[]> m_Vertices;
};

// The batch the engine's 2D quads on the device go through (screen fill, shaded rectangles):
// the one the 3D world installs, or, until it does, one of the process's own.
CVertexBatch& SharedBatch();
void SetSharedBatch(CVertexBatch* batch);  // null: the process's own again

}  // namespace Vorngen
