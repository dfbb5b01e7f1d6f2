// The Direct3D vertex batch: fan expansion, constant colours and the one-call flush.
#include "meshdraw/VertexBatch.h"

#include <cstring>

namespace Vorngen {

// Collects polygons as triangle lists and draws them in one call when storage runs short or Flush
// is called. The setters fill the vertex at the cursor and AddVertex completes it and moves on, so
// BeginPolygon, setters and AddVertex must come in that order.
CVertexBatch::CVertexBatch() : m_Vertices(new CBatchVertex[kCapacity]) {
  std::memset(static_cast<void*>(m_Vertices.get()), 0, kCapacity * sizeof(CBatchVertex));
  m_Cursor = m_PolygonStart = m_Vertices.get();
}

void CVertexBatch::BeginPolygon(uint32_t clipByte, size_t vertexCount) {
  const size_t needed = vertexCount < 3 ? vertexCount : 3 * (vertexCount - 2);
  if (needed > kCapacity - Pending()) Flush();
  m_PolygonStart = m_Cursor;
  // Added after the possible flush, which clears the flags and would lose this polygon's byte.
  m_ClipFlags |= clipByte;
}

void CVertexBatch::AddVertex(float x, float y, float z, float rhw) {
  const bool fan = m_Cursor - m_PolygonStart >= 3;
  if (kCapacity - Pending() < (fan ? 3u : 1u)) return;
  CBatchVertex* v = m_Cursor;
  v->x = x;
  v->y = y;
  v->z = z;
  v->rhw = rhw;
  if (m_UseConstantColor)
    v->diffuse = m_ConstantColor;
  else if (m_UseConstantAlpha)
    v->diffuse = (v->diffuse & 0x00FFFFFFu) | m_ConstantAlpha;
  ++m_Cursor;
  if (fan) {
    // The fourth vertex P3 lands in slot 3, and the copies turn slots 3 to 5 into P2, P0, P3. Slot
    // 5 must be filled before *v is overwritten.
    m_Cursor[0] = *m_PolygonStart;
    m_Cursor[1] = *v;
    *v = v[-1];
    m_Cursor += 2;
  }
}

void CVertexBatch::Flush() {
  if (Pending() > 0) {
    if (m_Device)
      m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, kBatchVertexFormat, m_Vertices.get(),
                              DWORD(Pending()), kBatchDrawFlags);
    m_Cursor = m_PolygonStart = m_Vertices.get();
  }
  m_ClipFlags = 0;
}

namespace {
CVertexBatch* g_sharedBatch = nullptr;
}  // namespace

CVertexBatch& SharedBatch() {
  if (g_sharedBatch) return *g_sharedBatch;
  static CVertexBatch* own = new CVertexBatch();  // lives to the end of the program
  return *own;
}

void SetSharedBatch(CVertexBatch* batch) { g_sharedBatch = batch; }

}  // namespace Vorngen
