// Runtime mesh builder: checks a ".db" mesh and derives planes, split vertices and blocks.
#include "render3d/MeshBuilder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/DebugLog.h"
#include "render3d/FastSqrt.h"
#include "render3d/Geometry.h"

namespace Vorngen {

namespace {

// Builds the runtime mesh in one pass: the source record is checked first, its lists are copied,
// and missing planes, edge planes and split vertices are derived from them. Vertices and face
// planes are then repacked four at a time and closed by a terminator whose first float has all
// bits set. The two binding functions later move vertices into other frames. They change positions
// in place, so they finish with BuildVertexBlocks, which rebuilds the packed copy. The later steps
// index without bounds tests wherever the first check has covered a list.
constexpr uint32_t kAllBits = 0xFFFFFFFFu;
// With at most 65535 entries the highest valid index is 65534, so 0xFFFF can never be mistaken for
// a real vertex, face or split vertex.
constexpr size_t kMaxIndexed = 0xFFFF;  // u16 indices, 0xFFFF being the terminator

// Adds to what out already holds. With a count of 0 the source pointer is never read, so data() of
// an empty list may be passed.
template <class T>
void Append(AlignedArray<T>& out, const T* from, size_t count) {
  out.reserve(out.size() + count);
  for (size_t i = 0; i < count; ++i) out.push_back(from[i]);
}

// As a float this bit pattern is a NaN, which compares unequal even to itself, so a loop looking
// for the end has to compare the bits of x.
C3DVector TerminatorVector() { return C3DVector(BitsFloat(kAllBits), 0.0f, 0.0f); }

// Every entry of the first count entries of list is below limit.
template <class T>
bool AllBelow(const std::vector<T>& list, size_t count, size_t limit) {
  // Reads the first count entries without a size test, so callers compare the list's size with
  // count beforehand. A limit of 0 fails as soon as count is above 0.
  for (size_t i = 0; i < count; ++i)
    if (size_t(list[i]) >= limit) return false;
  return true;
}

size_t Sum(const std::vector<uint16_t>& list) {
  // The size_t start value makes the addition run in size_t; summing in uint16_t would wrap and
  // let oversized counts through the checks.
  return std::accumulate(list.begin(), list.end(), size_t(0));
}

// The constant false lets a check log its reason and fail in one statement.
bool Refuse(const DbMesh& d, const char* what) {
  LogMessage("Maillage %s refusé : %s\n", d.name.c_str(), what);
  return false;
}

// The checks that let every later step index its lists without looking again.
bool CheckSource(const DbMesh& d, int flags) {
  const size_t vertices = d.vertexCount;
  const size_t faces = d.faceCount;
  const size_t corners = 3 * faces;
  // Comes first because the 16-bit indices and the uint16_t counts written by later steps depend
  // on this bound.
  if (vertices > kMaxIndexed || faces > kMaxIndexed)
    return Refuse(d, "plus de 65535 sommets ou faces");
  if (d.vertices.size() < vertices) return Refuse(d, "liste de sommets trop courte");
  if (d.cornerCount != corners) return Refuse(d, "nombre de coins différent de trois par face");
  // The size test has to precede AllBelow, which reads all the corners. An overlong list passes,
  // and only its first three entries per face are used.
  if (d.faceIndices.size() < corners) return Refuse(d, "liste d'indices de faces trop courte");
  if (!AllBelow(d.faceIndices, corners, vertices)) return Refuse(d, "indice de sommet hors liste");
  if (!d.facePlanes.empty() && d.facePlanes.size() < faces)
    return Refuse(d, "liste de plans de faces trop courte");
  // A material may be known by a name, by a face count or by both, so the longer list sets the
  // limit for face material numbers.
  const size_t materials = std::max(d.materialNames.size(), d.materialFaceCounts.size());
  if (!d.materialFaceCounts.empty() && Sum(d.materialFaceCounts) > faces)
    return Refuse(d, "plus de faces par matériau que de faces");
  // Lists used by only one build flag are checked only under that flag, so a mesh with bad edge
  // planes still builds when face data is not requested.
  if (flags & kBuildFaceData) {
    if (!d.faceMaterials.empty() &&
        (d.faceMaterials.size() < faces || !AllBelow(d.faceMaterials, faces, materials)))
      return Refuse(d, "matériau de face hors liste");
    if (!d.edgePlanes.empty() && d.edgePlanes.size() < corners)
      return Refuse(d, "liste de plans d'arêtes trop courte");
  }
  if (flags & kBuildTextureData) {
    if (!d.texCoords0.empty() && d.texCoords0.size() < corners)
      return Refuse(d, "liste de coordonnées de texture trop courte");
    if (!d.vertexBytes.empty() &&
        (d.vertexBytes.size() < vertices || !AllBelow(d.vertexBytes, vertices, d.auxNames.size())))
      return Refuse(d, "octet de sommet hors liste de noms");
    // Must stay the same condition as the one in TextureData that copies the record's split lists;
    // otherwise unchecked indices would be used there.
    if (!d.cornerSplitVertices.empty() && !d.normals.empty()) {
      const size_t splits = d.splitVertexPositions.size();
      if (splits > kMaxIndexed || d.splitVertexNormals.size() != splits)
        return Refuse(d, "listes de sommets éclatés incohérentes");
      if (d.cornerSplitVertices.size() < corners ||
          !AllBelow(d.cornerSplitVertices, corners, splits))
        return Refuse(d, "sommet éclaté de coin hors liste");
      if (!AllBelow(d.splitVertexPositions, splits, vertices))
        return Refuse(d, "position de sommet éclaté hors liste");
      if (!AllBelow(d.splitVertexNormals, splits, d.normals.size()))
        return Refuse(d, "normale de sommet éclaté hors liste");
      if (Sum(d.materialSplitCounts) > splits)
        return Refuse(d, "plus de sommets éclatés par matériau que de sommets éclatés");
    }
  }
  return true;
}

// Writes one plane per face plus a terminator, with d chosen so that Dot(normal, p) equals d on
// the plane. For a = (0,0,2), b = (1,0,2), c = (0,1,2) the cross product is (0,0,1) and d is 2.
void FacePlanes(const DbMesh& d, C3DMesh& m) {
  const size_t faces = d.faceCount;
  m.facePlanes.reserve(faces + 1);
  if (!d.facePlanes.empty()) {
    Append(m.facePlanes, d.facePlanes.data(), faces);
  } else {
    for (size_t f = 0; f < faces; ++f) {
      const C3DVector& a = d.vertices[d.faceIndices[3 * f]];
      const C3DVector& b = d.vertices[d.faceIndices[3 * f + 1]];
      const C3DVector& c = d.vertices[d.faceIndices[3 * f + 2]];
      C3DVector n = CrossProduct(b - a, c - a);
      const float l2 = n.LengthSquared();
      // l2 is four times the squared area of the triangle. Written as a negated comparison, the
      // test also sends a NaN to the fixed +Z normal instead of dividing by it.
      if (!(l2 > FLT_EPSILON))
        n = C3DVector(0.0f, 0.0f, 1.0f);
      else
        n = n * (1.0f / std::sqrt(l2));
      m.facePlanes.push_back(C3DPlane(n, C3DVector::Dot(n, a)));
    }
  }
  m.facePlanes.push_back(C3DPlane(C3DVector(BitsFloat(kAllBits), 0.0f, 1.0f), 0.0f));
}

// One plane per edge, its normal in the face plane pointing out of the triangle. A zero-length
// edge has no direction: its plane is all zeros, so it excludes no point.
void EdgePlanes(const DbMesh& d, C3DMesh& m) {
  // Needs FacePlanes to have run, since the normals are read from the mesh and not from the
  // record. Edge k runs from corner k to corner (k + 1) % 3, so edge 2 closes the triangle back to
  // corner 0.
  const size_t faces = d.faceCount;
  m.edgePlanes.reserve(3 * faces);
  if (!d.edgePlanes.empty()) {
    Append(m.edgePlanes, d.edgePlanes.data(), 3 * faces);
    return;
  }
  for (size_t f = 0; f < faces; ++f) {
    const C3DVector& n = m.facePlanes[f].normal;
    for (int k = 0; k < 3; ++k) {
      const C3DVector& start = d.vertices[d.faceIndices[3 * f + k]];
      const C3DVector& end = d.vertices[d.faceIndices[3 * f + (k + 1) % 3]];
      const C3DVector e = CrossProduct(n, end - start);
      const float l2 = e.LengthSquared();
      if (!(l2 > 0.0f) || !std::isfinite(l2)) {
        // A plane is stored even for an unusable edge: edge planes are found by position, three
        // per face, and a gap would shift those of all later faces.
        m.edgePlanes.push_back(C3DPlane());
        continue;
      }
      const C3DVector u = e * (1.0f / std::sqrt(l2));
      m.edgePlanes.push_back(C3DPlane(u, C3DVector::Dot(u, start)));
    }
  }
}

void TextureData(const DbMesh& d, C3DMesh& m) {
  const size_t faces = d.faceCount;
  const size_t corners = 3 * faces;
  if (!d.texCoords0.empty()) {
    m.texCoords.reserve(corners);
    // The record holds the coordinates as raw 32-bit words, hence the conversion of their bits and
    // not of their integer value.
    for (size_t c = 0; c < corners; ++c)
      m.texCoords.push_back(
          CTexCoord{BitsFloat(d.texCoords0[c].first), BitsFloat(d.texCoords0[c].second)});
    m.flags |= kMeshTexCoords;
  }
  m.auxNames = d.auxNames;
  if (!d.vertexBytes.empty()) Append(m.vertexBytes, d.vertexBytes.data(), d.vertexCount);

  // Must be settled before split vertices are generated, because BuildSplitVertices receives the
  // number of materials from this list.
  if (!d.materialFaceCounts.empty()) {
    Append(m.materialFaceCounts, d.materialFaceCounts.data(), d.materialFaceCounts.size());
  } else {
    for (size_t j = 0; j < d.materialNames.size(); ++j) {
      size_t n = 0;
      // Adds 1 for each face whose material is j. The total fits uint16_t because the face count
      // was limited to 65535. Materials without faces still get an entry of 0, which keeps the
      // list parallel to the names.
      for (size_t f = 0; f < faces && f < d.faceMaterials.size(); ++f) n += d.faceMaterials[f] == j;
      m.materialFaceCounts.push_back(uint16_t(n));
    }
  }

  std::vector<C3DVector> normals;
  std::vector<uint16_t> splitNormals;
  // The record's own split vertices win. They are generated from the corner normals only when the
  // split list or the normal list is missing, and with neither source the mesh has no split
  // vertices.
  if (!d.cornerSplitVertices.empty() && !d.normals.empty()) {
    Append(m.cornerSplitVertices, d.cornerSplitVertices.data(), corners);
    Append(m.materialSplitCounts, d.materialSplitCounts.data(), d.materialSplitCounts.size());
    Append(m.splitPositions, d.splitVertexPositions.data(), d.splitVertexPositions.size());
    splitNormals = d.splitVertexNormals;
    normals = d.normals;
  } else if (!d.cornerNormals.empty()) {
    DbSplitVertices split;
    BuildSplitVertices(d, m.materialFaceCounts.size(), split);
    Append(m.cornerSplitVertices, split.cornerSplitVertices.data(),
           split.cornerSplitVertices.size());
    Append(m.materialSplitCounts, split.materialSplitCounts.data(),
           split.materialSplitCounts.size());
    Append(m.splitPositions, split.positions.data(), split.positions.size());
    splitNormals = std::move(split.normalNumbers);
    normals = std::move(split.normals);
  }
  Append(m.splitNormals, splitNormals.data(), splitNormals.size());
  m.splitVertexCount = uint32_t(m.splitPositions.size());
  // Leaves before the corner loop, which reads split normal 0 as its fallback and so needs at
  // least one split vertex.
  if (m.splitVertexCount == 0) return;

  m.flags |= kMeshSplitVertices;
  // Generated split vertices leave corners without complete data at split vertex 0.
  m.cornerNormals.reserve(corners + 1);
  for (size_t c = 0; c < corners; ++c) {
    const uint16_t s = c < m.cornerSplitVertices.size() ? m.cornerSplitVertices[c] : 0;
    m.cornerNormals.push_back(m.splitNormals[s]);
  }
  m.cornerNormals.push_back(0xFFFF);
  m.normals.reserve(m.splitVertexCount);
  // Expands the normals to one per split vertex, so m.normals is indexed by split vertex number.
  // Split normals 4, 4, 7 give three entries, the first two equal. splitNormals and cornerNormals
  // keep the numbers of the source list.
  for (uint16_t n : splitNormals) {
    const C3DVector& v = normals[n];
    m.normals.push_back(C3DVector4{v.x, v.y, v.z, 0.0f});
  }
  m.normalCount = uint32_t(m.normals.size());
}

// Stores the box twice: as axes scaled by their extents plus a centre, and as three rows. Row r
// holds component r of the centre, then component r of the three scaled axes.
void BoxVectors(C3DMesh& m) {
  const COrientedBox& b = m.bounds;
  for (int i = 0; i < 3; ++i) {
    const C3DVector a = b.axis[i] * b.extent[i];
    m.boxAxes[i] = C3DVector4{a.x, a.y, a.z, 0.0f};
  }
  m.boxCentre = C3DVector4{b.centre.x, b.centre.y, b.centre.z, 0.0f};
  for (int r = 0; r < 3; ++r) {
    m.boxRows[r][0] = b.centre[r];
    for (int i = 0; i < 3; ++i) m.boxRows[r][i + 1] = b.axis[i][r] * b.extent[i];
  }
}

void FaceBlocks(C3DMesh& m) {
  const size_t faces = m.faceCount;
  m.faceBlocks.reserve(((faces + 3) & ~size_t(3)) + 1);
  for (size_t first = 0; first < faces; first += 4) {
    CFaceBlock block;
    for (size_t lane = 0; lane < 4; ++lane) {
      const bool real = first + lane < faces;
      // Lanes past the last face repeat its normal but take FLT_MAX as distance, which puts their
      // plane out of reach of ordinary points. With 5 faces, the second block has face 4 in lane 0
      // and three such lanes.
      const C3DPlane& p = m.facePlanes[real ? first + lane : faces - 1];
      block.v[lane] = p.normal.x;
      block.v[4 + lane] = p.normal.y;
      block.v[8 + lane] = p.normal.z;
      block.v[12 + lane] = real ? p.d : FLT_MAX;
    }
    m.faceBlocks.push_back(block);
  }
  CFaceBlock terminator;
  terminator.v[0] = BitsFloat(kAllBits);
  m.faceBlocks.push_back(terminator);
}

}  // namespace

void BuildVertexBlocks(C3DMesh& m) {
  // Counting from vertexCount leaves out a terminator added by an earlier call, so the function
  // can be run again after positions change.
  const size_t n = std::min<size_t>(m.vertexCount, m.vertices.size());
  // The terminator follows the last vertex, whatever the list held behind it.
  AlignedArray<C3DVector> vertices;
  vertices.reserve(n + 1);
  Append(vertices, m.vertices.data(), n);
  vertices.push_back(TerminatorVector());
  m.vertices = std::move(vertices);

  m.vertexBlocks.clear();
  m.vertexBlocks.reserve(((n + 7) & ~size_t(7)) + 1);
  for (size_t first = 0; first < n; first += 4) {
    CVertexBlock block;
    for (size_t lane = 0; lane < 4; ++lane) {
      // Unfilled lanes repeat the last vertex, so they add no new point to the block. With 5
      // vertices, the second block holds vertex 4 four times.
      const C3DVector& v = m.vertices[std::min(first + lane, n - 1)];
      block.v[lane] = v.x;
      block.v[4 + lane] = v.y;
      block.v[8 + lane] = v.z;
    }
    m.vertexBlocks.push_back(block);
  }
  // Makes the number of vertex blocks even, so they can be read in pairs of eight vertices. 9
  // vertices give 3 blocks, a fourth filled with vertex 0, then the terminator. An empty mesh has
  // 0 blocks, skips this and never reads vertex 0.
  if (m.vertexBlocks.size() % 2) {
    CVertexBlock block;
    const C3DVector& v = m.vertices[0];
    for (size_t lane = 0; lane < 4; ++lane) {
      block.v[lane] = v.x;
      block.v[4 + lane] = v.y;
      block.v[8 + lane] = v.z;
    }
    m.vertexBlocks.push_back(block);
  }
  CVertexBlock terminator;
  terminator.v[0] = BitsFloat(kAllBits);
  m.vertexBlocks.push_back(terminator);
}

bool MeshBuilder(const DbMesh& d, C3DMesh& m, int flags) {
  // Reset before the checks, so a refused mesh is left empty. Only the C3DMesh part is assigned:
  // the materials of a CRenderMesh or the tree of a CCollisionMesh stay as they were.
  static_cast<C3DMesh&>(m) = C3DMesh();
  if (!CheckSource(d, flags)) return false;

  m.name = d.name;
  m.bounds = d.bounds;
  m.vertexCount = d.vertexCount;
  m.faceCount = d.faceCount;
  m.cornerCount = d.cornerCount;
  const size_t corners = m.cornerCount;

  Append(m.vertices, d.vertices.data(), m.vertexCount);
  m.faceIndices.reserve(corners + 1);
  Append(m.faceIndices, d.faceIndices.data(), corners);
  m.faceIndices.push_back(0xFFFF);
  m.wordList = d.u32ListB;
  FacePlanes(d, m);

  // One matching corner is enough to mark a vertex, and other corners sharing it never clear the
  // mark. vertexMarks stays empty without corner words, which makes BindFlaggedVertices return at
  // once.
  if ((flags & kBuildVertexMarks) && !d.cornerWords.empty()) {
    for (size_t v = 0; v < m.vertexCount; ++v) m.vertexMarks.push_back(0);
    for (size_t c = 0; c < corners && c < d.cornerWords.size(); ++c)
      if (d.cornerWords[c] == 0x00FF0000) m.vertexMarks[d.faceIndices[c]] = 1;
  }

  if (flags & kBuildFaceData) {
    m.flags |= kMeshFaceData;
    if (!d.faceMaterials.empty()) {
      for (size_t f = 0; f < m.faceCount; ++f) m.faceMaterials.push_back(d.faceMaterials[f]);
    } else {
      // Without a material per face, the counts are taken as runs in face order: counts 2 and 3
      // give 0, 0, 1, 1, 1.
      for (size_t j = 0; j < d.materialFaceCounts.size(); ++j)
        for (uint16_t k = 0; k < d.materialFaceCounts[j]; ++k)
          m.faceMaterials.push_back(uint16_t(j));
    }
    EdgePlanes(d, m);
  }
  if (flags & kBuildTextureData) {
    m.flags |= kMeshTextureData;
    TextureData(d, m);
  }
  // Has to follow TextureData, which fills the counted list; without kBuildTextureData the result
  // is 0.
  m.materialCount = uint32_t(m.materialFaceCounts.size());
  BoxVectors(m);
  BuildVertexBlocks(m);
  FaceBlocks(m);
  return true;
}

void BindFlaggedVertices(C3DMesh& m, CFrame& frame) {
  // The done flag keeps positions from being transformed twice. It is set only after the work, so
  // a call made while the frame has no parent can be repeated later.
  if (m.vertexMarks.empty() || (m.flags & kMeshFlaggedDone)) return;
  CFrame* parent = frame.Parent();
  if (!parent) return;
  parent->UpdateWorld();
  frame.UpdateWorld();
  const size_t n = std::min({size_t(m.vertexCount), m.vertexMarks.size(), m.vertices.size()});
  for (size_t v = 0; v < n; ++v)
    if (m.vertexMarks[v] & 1)
      m.vertices[v] = parent->WorldToLocal(frame.LocalToWorld(m.vertices[v]));
  m.flags |= kMeshFlaggedDone | kMeshFlaggedVertices;
  BuildVertexBlocks(m);
}

void BindVerticesToNodes(C3DMesh& m, const std::vector<CSceneNode*>& nodes, CFrame& frame) {
  if (nodes.empty() || m.vertexBytes.empty() || m.auxNames.empty()) return;
  const size_t n = std::min({size_t(m.vertexCount), m.vertexBytes.size(), m.vertices.size()});
  // Maps each auxiliary name to a node number. Names that match no node keep 0, the first of
  // several nodes with the same name wins, and only the first 256 nodes are searched because the
  // number has to fit a byte.
  std::vector<uint8_t> nodeOfName(m.auxNames.size(), 0);
  for (size_t a = 0; a < m.auxNames.size(); ++a)
    for (size_t k = 0; k < nodes.size() && k < 256; ++k)
      if (nodes[k] && nodes[k]->name == m.auxNames[a]) {
        nodeOfName[a] = uint8_t(k);
        break;
      }
  frame.UpdateWorld();
  for (size_t v = 0; v < n; ++v) {
    const uint8_t byte = m.vertexBytes[v];
    // A byte past the names (a mesh not made by the builder) goes to node 0.
    const uint8_t node = byte < nodeOfName.size() ? nodeOfName[byte] : 0;
    // From here on the byte is a node number and no longer a name number. Clearing auxNames at the
    // end makes a second call return early instead of reading it as a name again.
    m.vertexBytes[v] = node;
    CFrame* target = nodes[node] ? &nodes[node]->frame : nullptr;
    // A null node leaves the position unchanged, but the vertex still belongs to that node's
    // group.
    if (!target) continue;
    target->UpdateWorld();
    m.vertices[v] = target->WorldToLocal(frame.LocalToWorld(m.vertices[v]));
  }

  std::vector<uint16_t> newIndex(n, 0);
  AlignedArray<C3DVector> vertices;
  AlignedArray<uint8_t> bytes;
  AlignedArray<uint8_t> marks;
  vertices.reserve(n + 1);
  m.nodeVertexCounts.clear();
  // Collects the vertices of node 0, then node 1 and so on, keeping their order within a node.
  // Node numbers 1, 0, 1, 0 give newIndex 2, 0, 3, 1 and counts 2, 2. Nodes without vertices get a
  // count of 0, so the counts stay parallel to the nodes.
  for (size_t k = 0; k < nodes.size(); ++k) {
    size_t count = 0;
    for (size_t v = 0; v < n; ++v) {
      if (m.vertexBytes[v] != k) continue;
      newIndex[v] = uint16_t(vertices.size());
      vertices.push_back(m.vertices[v]);
      bytes.push_back(uint8_t(k));
      if (v < m.vertexMarks.size()) marks.push_back(m.vertexMarks[v]);
      ++count;
    }
    m.nodeVertexCounts.push_back(uint16_t(count));
  }
  m.vertices = std::move(vertices);
  m.vertexBytes = std::move(bytes);
  if (!m.vertexMarks.empty()) m.vertexMarks = std::move(marks);
  m.vertexCount = uint32_t(n);
  // Vertex numbers stored elsewhere have to follow the move. Stopping at cornerCount and testing
  // against n leaves the 0xFFFF terminator untouched.
  for (size_t c = 0; c < m.cornerCount && c < m.faceIndices.size(); ++c)
    if (m.faceIndices[c] < n) m.faceIndices[c] = newIndex[m.faceIndices[c]];
  for (uint16_t& p : m.splitPositions)
    if (p < n) p = newIndex[p];
  m.auxNames.clear();
  // The regrouped list holds no terminator until this call adds it back.
  BuildVertexBlocks(m);
}

// The qualification is needed: inside the class, the member's name hides the free function of the
// same name.
void C3DMesh::BindFlaggedVertices(CFrame& frame) { Vorngen::BindFlaggedVertices(*this, frame); }
void C3DMesh::BindVerticesToNodes(const std::vector<CSceneNode*>& nodes, CFrame& frame) {
  Vorngen::BindVerticesToNodes(*this, nodes, frame);
}

}  // namespace Vorngen
