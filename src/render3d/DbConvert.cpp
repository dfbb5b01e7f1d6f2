// ".db" conversions: runtime lights, derived mesh lists and animation tangents.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "render3d/DbScene.h"
#include "render3d/Light.h"

namespace Vorngen {

// Turns loaded ".db" records into the forms used at run time: light records become C3DLight
// objects, meshes gain per-material vertex lists and lose unused vertices, and animation keys gain
// spline tangents or are reduced to plain frame and value pairs. DbScene::Upgrade drives the mesh
// and animation steps, and their order matters. Derived mesh lists must be built before the source
// arrays are dropped, because they are computed from them. Tangents are computed while the spline
// keys still exist, since baking clears those keys.
C3DColor UnpackARGB(uint32_t argb) {
  // This is 1/255, so a byte of 255 maps to about 1. For example, 0x80FF0000 gives red 1, green 0,
  // blue 0 and alpha about 0.502.
  const float k = 0.003921569f;
  return C3DColor(float(int((argb >> 16) & 0xFF)) * k, float(int((argb >> 8) & 0xFF)) * k,
                  float(int(argb & 0xFF)) * k, float(int(argb >> 24)) * k);
}

void ConvertDbLight(const DbLight& light, C3DLight& out) {
  out.name = light.name;
  const uint32_t f = light.flags;
  // The low five bits pass through unchanged and the others move to new positions. The wider
  // values overlap in 0x1000, so they are combined with OR: flags 0x241 give 0x1 | 0x100 | 0x3000
  // = 0x3101.
  uint32_t kind = f & 0x1F;
  if (f & 0x40) kind |= 0x100;
  if (f & 0x100) kind |= 0x1000;
  if (f & 0x200) kind |= 0x3000;
  if (f & 0x400) kind |= 0x5000;
  if (f & 0x10000000) kind |= 0x20000000;
  out.kind = kind;
  out.ambient = UnpackARGB(light.ambient);
  out.specular = UnpackARGB(light.specular);
  // Intensity scales the diffuse colour alone; ambient and specular are taken as stored.
  out.diffuse = UnpackARGB(light.diffuse) * light.intensity;
  // A range of zero or less leaves the value already in out, so the result depends on how the
  // caller set it up. The next two parameters do the same, but accept zero.
  if (light.range > 0.0f) out.range = light.range;
  if (light.paramA >= 0.0f) out.paramA = light.paramA;
  if (light.paramB >= 0.0f) out.paramB = light.paramB;
  out.coneAngle = light.coneAngle;
  // The cosine is stored beside the angle, which is in radians; code changing one must update the
  // other.
  out.coneCos = std::cos(light.coneAngle);
  out.paramC = 4.0f;
  out.placement.SetOrientation(CFrame::Root(), light.orientation);
  out.placement.SetPosition(CFrame::Root(), light.position);
}

// --- meshes ---

namespace {

// Corners of one vertex whose normals nearly agree. The number stays -1 until the group is first
// written out, so several materials can share one normal.
struct NormalGroup {
  C3DVector normal;
  int normalNumber = -1;
  std::map<uint8_t, std::vector<uint32_t>> cornersByMaterial;  // corner numbers per material
};

}  // namespace

// Gathers the corners of each vertex, groups them by normal, then emits one split vertex for each
// combination of material, vertex and normal group. A vertex with one normal used by two materials
// therefore yields two split vertices but a single entry in normals.
void BuildSplitVertices(const DbMesh& m, size_t materialCount, DbSplitVertices& out) {
  out = DbSplitVertices();
  // Corners of each vertex, face after face; corners without complete data are left out, so no
  // face past the stored lists is visited, whatever the header's count says.
  const size_t faces = std::min({size_t{m.faceCount}, m.faceMaterials.size(),
                                 (std::min(m.faceIndices.size(), m.cornerNormals.size()) + 2) / 3});
  std::vector<std::vector<std::pair<uint32_t, uint32_t>>> cornersOf(m.vertices.size());
  for (size_t f = 0; f < faces; ++f) {
    for (size_t k = 0; k < 3; ++k) {
      const size_t c = 3 * f + k;
      // The face count is rounded up, so the last face may be incomplete. Ten stored corners give
      // four faces, and of the last one only corner 9 passes this test.
      if (c >= m.faceIndices.size() || c >= m.cornerNormals.size() || f >= m.faceMaterials.size())
        continue;
      const uint16_t v = m.faceIndices[c];
      if (v < cornersOf.size()) cornersOf[v].emplace_back(uint32_t(f), uint32_t(c));
    }
  }
  std::vector<std::vector<NormalGroup>> groups(m.vertices.size());
  for (size_t v = 0; v < cornersOf.size(); ++v) {
    for (const auto& [f, c] : cornersOf[v]) {
      const C3DVector& n = m.cornerNormals[c];
      NormalGroup* group = nullptr;
      // A normal joins the first group whose founding normal lies within a squared distance of
      // 0.001, about 0.032 in length. Groups do not drift, because later members never change that
      // normal.
      for (NormalGroup& g : groups[v])
        if (double((g.normal - n).LengthSquared()) <= 0.001) {
          group = &g;
          break;
        }
      if (!group) {
        groups[v].push_back(NormalGroup{n, -1, {}});
        // Taken after the push, which may have moved the groups already in the vector.
        group = &groups[v].back();
      }
      group->cornersByMaterial[m.faceMaterials[f]].push_back(c);
    }
  }
  // Never more entries than there are corners, whatever the header's count says.
  out.cornerSplitVertices.assign(std::min<size_t>(m.cornerCount, m.faceIndices.size()), 0);
  // Material numbers are bytes: bucket the groups by material once, in vertex order.
  struct Use {
    size_t vertex;
    // Points into groups, which must not grow once the buckets are filled.
    NormalGroup* group;
    const std::vector<uint32_t>* corners;
  };
  std::vector<Use> byMaterial[256];
  for (size_t v = 0; v < groups.size(); ++v)
    for (NormalGroup& g : groups[v])
      for (const auto& [material, corners] : g.cornersByMaterial)
        byMaterial[material].push_back({v, &g, &corners});
  uint32_t split = 0;
  int normalCounter = 0;
  // Split vertices come out material by material, so each material owns a contiguous run whose
  // length goes into materialSplitCounts. Numbers from 256 up cannot occur in a byte and get a
  // count of zero.
  for (size_t j = 0; j < materialCount; ++j) {
    if (j >= 256) {
      out.materialSplitCounts.push_back(0);
      continue;
    }
    for (const Use& use : byMaterial[j]) {
      // Normals are numbered on first use, so a later material meeting the same group reuses the
      // number.
      if (use.group->normalNumber < 0) {
        use.group->normalNumber = normalCounter++;
        out.normals.push_back(use.group->normal);
      }
      out.positions.push_back(uint16_t(use.vertex));
      out.normalNumbers.push_back(uint16_t(use.group->normalNumber));
      // Each corner records the index of its split vertex, which is valid in both positions and
      // normalNumbers. Corners that were left out keep the initial 0.
      for (uint32_t c : *use.corners)
        if (c < out.cornerSplitVertices.size()) out.cornerSplitVertices[c] = uint16_t(split);
      ++split;
    }
    out.materialSplitCounts.push_back(uint16_t(byMaterial[j].size()));
  }
}

// Fills in lists that are still empty, keeps the ones that were loaded, then removes unused
// vertices in either case.
void DbMesh::BuildDerived() {
  const size_t faces = faceCount;
  if (materialFaceCounts.empty()) {
    uint16_t counts[256] = {};
    for (size_t f = 0; f < faces && f < faceMaterials.size(); ++f) ++counts[faceMaterials[f]];
    for (size_t j = 0; j < materialNames.size(); ++j)
      materialFaceCounts.push_back(j < 256 ? counts[j] : 0);
  }

  if (cornerSplitVertices.empty() && !cornerNormals.empty()) {
    DbSplitVertices split;
    // The number of materials is taken from materialFaceCounts, so the block above has to run
    // first.
    BuildSplitVertices(*this, materialFaceCounts.size(), split);
    cornerSplitVertices = std::move(split.cornerSplitVertices);
    splitVertexPositions.insert(splitVertexPositions.end(), split.positions.begin(),
                                split.positions.end());
    splitVertexNormals.insert(splitVertexNormals.end(), split.normalNumbers.begin(),
                              split.normalNumbers.end());
    materialSplitCounts.insert(materialSplitCounts.end(), split.materialSplitCounts.begin(),
                               split.materialSplitCounts.end());
    normals.insert(normals.end(), split.normals.begin(), split.normals.end());
  }

  // Compaction: only vertices named by a corner stay, in their old order.
  std::vector<int32_t> newIndex(vertices.size(), -1);
  const size_t corners = std::min<size_t>(cornerCount, faceIndices.size());
  // First pass marks used vertices with 0 and leaves the rest at -1; the loop below replaces the
  // marks with new numbers. If corners name 0, 2 and 3 of four vertices, the map becomes 0, -1, 1,
  // 2.
  for (size_t c = 0; c < corners; ++c)
    if (faceIndices[c] < newIndex.size()) newIndex[faceIndices[c]] = 0;
  std::vector<C3DVector> keptVertices;
  std::vector<uint8_t> keptBytes;
  for (size_t v = 0; v < newIndex.size(); ++v) {
    if (newIndex[v] < 0) continue;
    newIndex[v] = int32_t(keptVertices.size());
    keptVertices.push_back(vertices[v]);
    // A short byte list is padded with zeros so that it stays parallel to the vertices.
    if (!vertexBytes.empty()) keptBytes.push_back(v < vertexBytes.size() ? vertexBytes[v] : 0);
  }
  // Indices past the map or naming a removed vertex are left as they are.
  auto remap = [&](uint16_t& index) {
    if (index < newIndex.size() && newIndex[index] >= 0) index = uint16_t(newIndex[index]);
  };
  for (uint16_t& i : faceIndices) remap(i);
  // Split positions hold vertex numbers too, so they must follow the same renumbering as the
  // corners.
  for (uint16_t& i : splitVertexPositions) remap(i);
  vertices = std::move(keptVertices);
  if (!vertexBytes.empty()) vertexBytes = std::move(keptBytes);
  vertexCount = uint32_t(vertices.size());
}

// Call after BuildDerived, which counts faces from faceMaterials and groups corners by
// cornerNormals.
void DbMesh::DropSources() {
  facePlanes.clear();
  edgePlanes.clear();
  faceMaterials.clear();
  cornerNormals.clear();
}

// --- animations ---

namespace {

// Spacing factors of key i among n keys; equal neighbouring frames count as even spacing.
template <class Key>
void Spacing(const std::vector<Key>& keys, size_t i, float continuity, float& fa, float& ea) {
  float f, e;
  if (i == 0) {
    f = 2.0f;
    e = 0.0f;
  } else if (i + 1 == keys.size()) {
    f = 0.0f;
    e = 2.0f;
  } else {
    const float prev = float(keys[i - 1].frame), cur = float(keys[i].frame);
    const float next = float(keys[i + 1].frame);
    // Half the span between the neighbours, so f and e add up to 2. Frames 0, 10 and 40 give h =
    // 20, f = 0.5 and e = 1.5.
    const float h = (next - prev) / 2.0f;
    if (h == 0.0f) {
      f = e = 1.0f;
    } else {
      f = (cur - prev) / h;
      e = (next - cur) / h;
    }
  }
  // Continuity of either sign pulls both factors towards 1. With 0.5, the factors 0.5 and 1.5
  // become 0.75 and 1.25.
  const float c = std::fabs(continuity);
  fa = f + c * (1.0f - f);
  ea = e + c * (1.0f - e);
}

CQuaternion Scaled(const CQuaternion& q, float s) {
  return CQuaternion(q.x * s, q.y * s, q.z * s, q.w * s);
}
// Adds component by component, which suits the logarithms below; it does not compose rotations.
CQuaternion Sum(const CQuaternion& a, const CQuaternion& b) {
  return CQuaternion(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}

}  // namespace

// Computes incoming and outgoing tangents from tension, continuity and bias. A list with fewer
// than two keys has no neighbour to measure against and is left untouched.
void DbAnimation::ComputeTangents() {
  const size_t np = positionKeys.size();
  if (np >= 2) {
    for (size_t i = 0; i < np; ++i) {
      DbPositionKey& k = positionKeys[i];
      const float c = k.params.continuity, b = k.params.bias, t = k.params.tension;
      float fa, ea;
      Spacing(positionKeys, i, c, fa, ea);
      // The first key receives just an outgoing tangent and the last just an incoming one; the
      // opposite field is not written.
      if (i == 0) {
        const C3DVector dn = positionKeys[1].value - k.value;
        k.tangentOut = dn * ((2.0f - std::fabs(c)) * (1 - t) * (1 - b) * (1 - c));
      } else if (i + 1 == np) {
        const C3DVector dp = k.value - positionKeys[i - 1].value;
        k.tangentIn = dp * ((2.0f - std::fabs(c)) * (1 - t) * (1 + b) * (1 - c));
      } else {
        const C3DVector dp = k.value - positionKeys[i - 1].value;
        const C3DVector dn = positionKeys[i + 1].value - k.value;
        // The two tangents differ in the sign of the continuity and in the spacing factor. With
        // all parameters at zero and even spacing, both equal (dp + dn) / 2.
        k.tangentIn =
            (dp * ((1 - t) * (1 + b) * (1 - c)) + dn * ((1 - t) * (1 - b) * (1 + c))) * (fa / 2.0f);
        k.tangentOut =
            (dp * ((1 - t) * (1 + b) * (1 + c)) + dn * ((1 - t) * (1 - b) * (1 - c))) * (ea / 2.0f);
      }
    }
  }
  const size_t nr = rotationKeys.size();
  if (nr >= 2) {
    // Logarithms read the unmodified neighbours, so compute them all first.
    std::vector<CQuaternion> lp(nr), ln(nr);
    for (size_t i = 0; i < nr; ++i) {
      // For unit quaternions the conjugate is the inverse, so each logarithm describes the turn
      // from this key to its neighbour.
      const CQuaternion qc = rotationKeys[i].value.Conjugate();
      if (i > 0) lp[i] = CQuaternion::Log(qc * rotationKeys[i - 1].value);
      if (i + 1 < nr) ln[i] = CQuaternion::Log(qc * rotationKeys[i + 1].value);
    }
    // An end key lacks one neighbour, so the logarithm of the other side stands in for it.
    lp[0] = ln[0];
    ln[nr - 1] = lp[nr - 1];
    for (size_t i = 0; i < nr; ++i) {
      DbRotationKey& k = rotationKeys[i];
      const float c = k.params.continuity, b = k.params.bias, t = k.params.tension;
      float fa, ea;
      Spacing(rotationKeys, i, c, fa, ea);
      const float x1 = (1 + b) * (1 - c) * (1 - t) * fa / 2.0f;
      const float x2 = (1 + c) * (1 - b) * (1 - t) * fa / 2.0f;
      const float x3 = (1 + c) * (1 + b) * (1 - t) * ea / 2.0f;
      const float x4 = (1 - b) * (1 - t) * (1 - c) * ea / 2.0f;
      const bool end = i == 0 || i + 1 == nr;
      // For an inner key with zero parameters and even spacing, x1 to x4, v and w are all 0.5, and
      // both tangents become q * Exp(-(lp + ln) / 4).
      const float v = end ? x1 : 1.0f - x1;
      const float w = end ? x4 : 1.0f - x4;
      const CQuaternion q = k.value;
      k.tangentIn = q * CQuaternion::Exp(Scaled(Sum(Scaled(lp[i], v), Scaled(ln[i], x2)), -0.5f));
      k.tangentOut = q * CQuaternion::Exp(Scaled(Sum(Scaled(lp[i], x3), Scaled(ln[i], w)), -0.5f));
    }
  }
}

// Keeps just frame and value, so tangents and spline parameters are lost. The linear lists are
// replaced entirely, so call this while the spline lists still hold the keys.
void DbAnimation::BakeLinearKeys() {
  linearRotationKeys.clear();
  for (const DbRotationKey& k : rotationKeys) linearRotationKeys.push_back({k.frame, k.value});
  linearPositionKeys.clear();
  for (const DbPositionKey& k : positionKeys) linearPositionKeys.push_back({k.frame, k.value});
  linearScaleKeys.clear();
  for (const DbScaleKey& k : scaleKeys) linearScaleKeys.push_back({k.frame, k.value});
  rotationKeys.clear();
  positionKeys.clear();
  scaleKeys.clear();
}

void DbScene::Upgrade(int options) {
  for (auto& [key, mesh] : meshes) {
    mesh.BuildDerived();
    mesh.DropSources();
  }
  for (auto& [key, animation] : animations) animation.ComputeTangents();
  // Bit 0 of the options asks for linear keys.
  if (options & 1)
    for (auto& [key, animation] : animations) animation.BakeLinearKeys();
  version = kLatestVersion;
}

}  // namespace Vorngen
