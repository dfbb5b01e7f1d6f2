// Reading and writing ".db" scene files of every version; the writer emits version 11.
#include "render3d/DbScene.h"

#include <istream>
#include <ostream>

#include "platform/DebugLog.h"
#include "platform/Exception.h"
#include "render3d/DbStream.h"

namespace Vorngen {

namespace {

constexpr uint32_t kLatest = DbScene::kLatestVersion;

// Record versions above the newest are read as the newest.
uint32_t RecordVersion(DbStreamReader& r) {
  const uint32_t v = r.U32();
  return v > kLatest ? kLatest : v;
}

DbTcbParams ReadTcb(DbStreamReader& r) {
  DbTcbParams p;
  p.continuity = r.F32();
  p.bias = r.F32();
  p.tension = r.F32();
  p.ease1 = r.F32();
  p.ease2 = r.F32();
  return p;
}

void WriteTcb(DbStreamWriter& w, const DbTcbParams& p) {
  w.F32(p.continuity);
  w.F32(p.bias);
  w.F32(p.tension);
  w.F32(p.ease1);
  w.F32(p.ease2);
}

// --- meshes ---

void ReadMesh(DbStreamReader& r, DbMesh& m) {
  const uint32_t v = RecordVersion(r);
  if (v == 0) return;
  m.name = r.Text();
  m.label = r.Text();
  m.bounds = r.OrientedBox();
  m.vertexCount = r.U32();
  m.faceCount = r.U32();
  m.cornerCount = r.U32();
  r.TextList(m.materialNames);
  r.List(m.vertices);
  r.List(m.u32ListA);
  if (v <= 7) r.SkipList<uint16_t>();
  r.List(m.faceMaterials);
  std::vector<C3DVector> faceNormals;
  if (v <= 5) r.List(faceNormals);
  r.List(m.u32ListB);
  r.List(m.faceIndices);
  r.List(m.cornerWords);
  r.List(m.cornerNormals);
  r.List(m.texCoords0);
  r.List(m.texCoords1);
  r.List(m.texCoords2);
  r.List(m.u32ListC);
  if (v <= 5) r.SkipList<C3DVector>();
  if (v >= 4) {
    r.List(m.u16ListA);
    r.List(m.materialFaceCounts);
    if (v <= 5) r.SkipList<uint32_t>();
    r.TextList(m.auxNames);
    r.List(m.vertexBytes);
    r.List(m.cornerSplitVertices);
    r.List(m.materialSplitCounts);
    r.List(m.splitVertexPositions);
    r.List(m.splitVertexNormals);
    r.List(m.normals);
    if (v == 5) r.SkipList<uint16_t>();
  }
  if (v >= 6) {
    r.List(m.facePlanes);
    r.List(m.edgePlanes);
    return;
  }
  // Old meshes: one plane per face from its stored normal and its first corner.
  m.facePlanes.clear();
  m.edgePlanes.clear();
  for (uint32_t i = 0; i < m.faceCount; ++i) {
    const size_t corner = size_t(i) * 3;
    if (i >= faceNormals.size() || corner >= m.faceIndices.size() ||
        m.faceIndices[corner] >= m.vertices.size()) {
      LogMessage("Maillage .db %s : données de faces incomplètes, %u plans sur %u\n",
                 m.name.c_str(), i, m.faceCount);
      break;
    }
    const C3DVector& n = faceNormals[i];
    m.facePlanes.emplace_back(n, C3DVector::Dot(n, m.vertices[m.faceIndices[corner]]));
  }
}

void WriteMesh(DbStreamWriter& w, const DbMesh& m) {
  w.U32(kLatest);
  w.Text(m.name);
  w.Text(m.label);
  w.OrientedBox(m.bounds);
  w.U32(m.vertexCount);
  w.U32(m.faceCount);
  w.U32(m.cornerCount);
  w.TextList(m.materialNames);
  w.List(m.vertices);
  w.List(m.u32ListA);
  w.List(m.faceMaterials);
  w.List(m.u32ListB);
  w.List(m.faceIndices);
  w.List(m.cornerWords);
  w.List(m.cornerNormals);
  w.List(m.texCoords0);
  w.List(m.texCoords1);
  w.List(m.texCoords2);
  w.List(m.u32ListC);
  w.List(m.u16ListA);
  w.List(m.materialFaceCounts);
  w.TextList(m.auxNames);
  w.List(m.vertexBytes);
  w.List(m.cornerSplitVertices);
  w.List(m.materialSplitCounts);
  w.List(m.splitVertexPositions);
  w.List(m.splitVertexNormals);
  w.List(m.normals);
  w.List(m.facePlanes);
  w.List(m.edgePlanes);
}

// --- nodes ---

void ReadNode(DbStreamReader& r, DbNode& n) {
  const uint32_t v = RecordVersion(r);
  if (v == 0) return;
  n.name = r.Text();
  n.tag = r.Text();
  n.meshName = r.Text();
  n.parentName = r.Text();
  n.orientation = r.Quaternion();
  n.position = r.Vector();
  n.scale = r.F32();
  if (v >= 7) n.flags = r.U32();
  if (v >= 9) r.List(n.u32List);
  if (v >= 10) {
    r.List(n.pairList);
    r.TextList(n.nameList);
    r.List(n.u16List);
  }
}

void WriteNode(DbStreamWriter& w, const DbNode& n) {
  w.U32(kLatest);
  w.Text(n.name);
  w.Text(n.tag);
  w.Text(n.meshName);
  w.Text(n.parentName);
  w.Quaternion(n.orientation);
  w.Vector(n.position);
  w.F32(n.scale);
  w.U32(n.flags);
  w.List(n.u32List);
  w.List(n.pairList);
  w.TextList(n.nameList);
  w.List(n.u16List);
}

// --- materials ---

void ReadMaterial(DbStreamReader& r, DbMaterial& m) {
  const uint32_t v = RecordVersion(r);
  if (v == 0) return;
  std::string* texts[] = {&m.name,  &m.text1, &m.textureName, &m.text3,
                          &m.text4, &m.text5, &m.text6};
  for (std::string* t : texts) *t = r.Text();
  m.colour0 = r.U32();
  m.colour1 = r.U32();
  m.colour2 = r.U32();
  m.colour3 = r.U32();
  m.materialWord = r.U32();
  m.transparency = r.F32();
  m.flags = r.U32();
  m.materialValue = v >= 4 ? r.F32() : 1.0f;
}

void WriteMaterial(DbStreamWriter& w, const DbMaterial& m) {
  w.U32(kLatest);
  const std::string* texts[] = {&m.name,  &m.text1, &m.textureName, &m.text3,
                                &m.text4, &m.text5, &m.text6};
  for (const std::string* t : texts) w.Text(*t);
  w.U32(m.colour0);
  w.U32(m.colour1);
  w.U32(m.colour2);
  w.U32(m.colour3);
  w.U32(m.materialWord);
  w.F32(m.transparency);
  w.U32(m.flags);
  w.F32(m.materialValue);
}

// --- animations ---

// Key lists are read element by element, their count capped by the bytes left.
template <class Key, class ReadOne>
void ReadKeys(DbStreamReader& r, std::vector<Key>& out, size_t minSize, ReadOne readOne) {
  const uint32_t count = r.Count(minSize);
  out.clear();
  out.reserve(count < 1024 ? count : 1024);
  for (uint32_t i = 0; i < count; ++i) out.push_back(readOne());
}

void ReadAnimation(DbStreamReader& r, DbAnimation& a) {
  const uint32_t v = RecordVersion(r);
  if (v == 0) return;
  const bool oldKeys = v <= 8;
  a.name = r.Text();
  a.text = r.Text();
  a.frameCount = r.U32();
  ReadKeys(r, a.rotationKeys, 76, [&] {
    DbRotationKey k;
    k.frame = r.U32();
    k.value = r.Quaternion();
    if (oldKeys) r.Skip(16);
    k.tangentIn = r.Quaternion();
    k.tangentOut = r.Quaternion();
    k.keyWord = r.U32();
    k.params = ReadTcb(r);
    return k;
  });
  ReadKeys(r, a.scaleKeys, 36, [&] {
    DbScaleKey k;
    k.frame = r.U32();
    k.value = r.Vector();
    if (oldKeys) r.Skip(12);
    k.params = ReadTcb(r);
    return k;
  });
  ReadKeys(r, a.positionKeys, 60, [&] {
    DbPositionKey k;
    k.frame = r.U32();
    k.value = r.Vector();
    if (oldKeys) r.Skip(12);
    k.tangentIn = r.Vector();
    k.tangentOut = r.Vector();
    k.params = ReadTcb(r);
    return k;
  });
  ReadKeys(r, a.morphKeys, 32, [&] {
    DbMorphKey k;
    k.target = r.Text();
    k.frame = r.U32();
    r.List(k.positions);
    k.params = ReadTcb(r);
    return k;
  });
  if (v >= 4) {
    ReadKeys(r, a.textKeys, 8, [&] {
      DbTextKey k;
      k.frame = r.U32();
      k.value = r.Text();
      return k;
    });
  }
  if (v >= 11) {
    ReadKeys(r, a.linearRotationKeys, 20, [&] {
      DbQuaternionKey k;
      k.frame = r.U32();
      k.value = r.Quaternion();
      return k;
    });
    auto vectorKey = [&] {
      DbVectorKey k;
      k.frame = r.U32();
      k.value = r.Vector();
      return k;
    };
    ReadKeys(r, a.linearScaleKeys, 16, vectorKey);
    ReadKeys(r, a.linearPositionKeys, 16, vectorKey);
  }
}

void WriteAnimation(DbStreamWriter& w, const DbAnimation& a) {
  w.U32(kLatest);
  w.Text(a.name);
  w.Text(a.text);
  w.U32(a.frameCount);
  w.U32(uint32_t(a.rotationKeys.size()));
  for (const DbRotationKey& k : a.rotationKeys) {
    w.U32(k.frame);
    w.Quaternion(k.value);
    w.Quaternion(k.tangentIn);
    w.Quaternion(k.tangentOut);
    w.U32(k.keyWord);
    WriteTcb(w, k.params);
  }
  w.U32(uint32_t(a.scaleKeys.size()));
  for (const DbScaleKey& k : a.scaleKeys) {
    w.U32(k.frame);
    w.Vector(k.value);
    WriteTcb(w, k.params);
  }
  w.U32(uint32_t(a.positionKeys.size()));
  for (const DbPositionKey& k : a.positionKeys) {
    w.U32(k.frame);
    w.Vector(k.value);
    w.Vector(k.tangentIn);
    w.Vector(k.tangentOut);
    WriteTcb(w, k.params);
  }
  w.U32(uint32_t(a.morphKeys.size()));
  for (const DbMorphKey& k : a.morphKeys) {
    w.Text(k.target);
    w.U32(k.frame);
    w.List(k.positions);
    WriteTcb(w, k.params);
  }
  w.U32(uint32_t(a.textKeys.size()));
  for (const DbTextKey& k : a.textKeys) {
    w.U32(k.frame);
    w.Text(k.value);
  }
  w.U32(uint32_t(a.linearRotationKeys.size()));
  for (const DbQuaternionKey& k : a.linearRotationKeys) {
    w.U32(k.frame);
    w.Quaternion(k.value);
  }
  for (const std::vector<DbVectorKey>* list : {&a.linearScaleKeys, &a.linearPositionKeys}) {
    w.U32(uint32_t(list->size()));
    for (const DbVectorKey& k : *list) {
      w.U32(k.frame);
      w.Vector(k.value);
    }
  }
}

// --- cameras and lights ---

void ReadCamera(DbStreamReader& r, DbCamera& c) {
  c.name = r.Text();
  c.text = r.Text();
  c.orientation = r.Quaternion();
  c.position = r.Vector();
  c.fieldOfView = r.F32();
  c.nearPlane = r.F32();
  c.farPlane = r.F32();
  c.cameraWord = r.U32();
}

void WriteCamera(DbStreamWriter& w, const DbCamera& c) {
  w.Text(c.name);
  w.Text(c.text);
  w.Quaternion(c.orientation);
  w.Vector(c.position);
  w.F32(c.fieldOfView);
  w.F32(c.nearPlane);
  w.F32(c.farPlane);
  w.U32(c.cameraWord);
}

void ReadLight(DbStreamReader& r, DbLight& l) {
  l.name = r.Text();
  l.text = r.Text();
  l.orientation = r.Quaternion();
  l.position = r.Vector();
  l.ambient = r.U32();
  l.diffuse = r.U32();
  l.specular = r.U32();
  l.range = r.F32();
  l.paramA = r.F32();
  l.paramB = r.F32();
  l.coneAngle = r.F32();
  l.intensity = r.F32();
  l.flags = r.U32();
}

void WriteLight(DbStreamWriter& w, const DbLight& l) {
  w.Text(l.name);
  w.Text(l.text);
  w.Quaternion(l.orientation);
  w.Vector(l.position);
  w.U32(l.ambient);
  w.U32(l.diffuse);
  w.U32(l.specular);
  w.F32(l.range);
  w.F32(l.paramA);
  w.F32(l.paramB);
  w.F32(l.coneAngle);
  w.F32(l.intensity);
  w.U32(l.flags);
}

// --- sections ---

// A repeated key reads the later record over the earlier one. A new record is read aside and
// stored once complete; a repeated one is read in place and dropped if the file breaks inside
// it. So a damaged file keeps only the entries completed before the damage.
template <class Record, class ReadFn>
void ReadSection(DbStreamReader& r, std::map<std::string, Record>& map, ReadFn readRecord) {
  const uint32_t count = r.U32();
  for (uint32_t i = 0; i < count; ++i) {
    std::string key = r.Text();
    auto it = map.find(key);
    if (it == map.end()) {
      Record record;
      readRecord(r, record);
      map.emplace(std::move(key), std::move(record));
      continue;
    }
    try {
      readRecord(r, it->second);
    } catch (...) {
      map.erase(it);
      throw;
    }
  }
}

template <class Record, class WriteFn>
void WriteSection(DbStreamWriter& w, const std::map<std::string, Record>& map,
                  WriteFn writeRecord) {
  w.U32(uint32_t(map.size()));
  for (const auto& [key, record] : map) {
    w.Text(key);
    writeRecord(w, record);
  }
}

void ReadEnvironment(DbStreamReader& r, std::string& value) { value = r.Text(); }
void WriteEnvironment(DbStreamWriter& w, const std::string& value) { w.Text(value); }

}  // namespace

void DbScene::Clear() {
  environment.clear();
  meshes.clear();
  nodes.clear();
  materials.clear();
  animations.clear();
  cameras.clear();
  lights.clear();
}

void DbScene::Load(std::istream& in) {
  Clear();
  DbStreamReader r(in);
  r.HeaderWord();
  version = r.U32();
  if (version > kLatestVersion) {
    LogMessage("Fichier .db de version %u non reconnue\n", version);
    throw CException("Load, invalid .db file");
  }
  if (version >= 1) {
    ReadSection(r, environment, ReadEnvironment);
    ReadSection(r, meshes, ReadMesh);
    ReadSection(r, nodes, ReadNode);
    ReadSection(r, materials, ReadMaterial);
    ReadSection(r, animations, ReadAnimation);
  }
  if (version >= 2) {
    ReadSection(r, cameras, ReadCamera);
    ReadSection(r, lights, ReadLight);
  }
  if (version >= 3 && version <= 8) {
    const uint32_t count = r.U32();
    for (uint32_t i = 0; i < count; ++i) {
      r.Text();
      r.SkipList<uint32_t>();
    }
  }
}

void DbScene::Save(std::ostream& out) const {
  DbStreamWriter w(out);
  w.HeaderWord(kHeaderWord);
  w.U32(kLatestVersion);
  WriteSection(w, environment, WriteEnvironment);
  WriteSection(w, meshes, WriteMesh);
  WriteSection(w, nodes, WriteNode);
  WriteSection(w, materials, WriteMaterial);
  WriteSection(w, animations, WriteAnimation);
  WriteSection(w, cameras, WriteCamera);
  WriteSection(w, lights, WriteLight);
}

}  // namespace Vorngen
