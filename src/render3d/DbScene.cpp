// Reading and writing ".db" scene files of every version; the writer emits version 11.
#include "render3d/DbScene.h"

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <type_traits>
#include <vector>

#include "platform/DebugLog.h"
#include "platform/Exception.h"
#include "render3d/DbStream.h"

namespace Vorngen {

namespace {

constexpr uint32_t kLatest = DbScene::kLatestVersion;

// While a repeated key's record is read over the earlier entry, each field of that entry is set
// aside before it is replaced, so that a record that breaks off leaves the entry as it was.
// Locals that a layout reads into (old face normals, keys being built) lie outside the entry
// and are not set aside.
class DbUndo {
 public:
  template <class Record>
  explicit DbUndo(Record& entry)
      : m_begin(reinterpret_cast<const char*>(&entry)), m_end(m_begin + sizeof entry) {}

  // Every field is replaced whole after this, so its value is moved out, not copied.
  template <class T>
  void Keep(T& field) {
    const char* at = reinterpret_cast<const char*>(&field);
    const std::less<const char*> before;
    if (before(at, m_begin) || !before(at, m_end)) return;
    // Room first, so that nothing can fail once the value has left the field.
    if (m_saved.size() == m_saved.capacity()) m_saved.reserve(m_saved.size() * 2 + 16);
    m_saved.push_back(std::make_unique<Saved<T>>(field));
  }
  void Restore() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) (*it)->Restore();
  }

 private:
  struct SavedField {
    virtual ~SavedField() = default;
    virtual void Restore() = 0;
  };
  template <class T>
  struct Saved final : SavedField {
    explicit Saved(T& f) : field(f), old(std::move(f)) {}
    void Restore() override { field = std::move(old); }
    T& field;
    T old;
  };

  const char* m_begin;
  const char* m_end;
  std::vector<std::unique_ptr<SavedField>> m_saved;
};

// Each record's layout is written once, as a list of fields handed in turn to an Io: DbIn reads
// into each field, DbOut writes it. DbOut always writes the newest version, so the branches for
// older layouts (and the data they carry that the reader drops) run only when reading.
class DbIn {
 public:
  static constexpr bool kReading = true;

  explicit DbIn(DbStreamReader& r) : m_r(r) {}

  // Record versions above the newest are read as the newest.
  uint32_t Version() {
    const uint32_t v = m_r.U32();
    return v > kLatest ? kLatest : v;
  }
  void operator()(uint32_t& v) { Keep(v) = m_r.U32(); }
  void operator()(float& v) { Keep(v) = m_r.F32(); }
  void operator()(std::string& s) { Keep(s) = m_r.Text(); }
  void operator()(C3DVector& v) { Keep(v) = m_r.Vector(); }
  void operator()(CQuaternion& q) { Keep(q) = m_r.Quaternion(); }
  void operator()(COrientedBox& b) { Keep(b) = m_r.OrientedBox(); }
  void operator()(std::vector<std::string>& v) { m_r.TextList(Keep(v)); }
  template <class T>
  void operator()(std::vector<T>& v) {
    m_r.List(Keep(v));
  }
  // A field about to be replaced, set aside while an undo is attached.
  template <class T>
  T& Keep(T& field) {
    if (m_undo) m_undo->Keep(field);
    return field;
  }
  void AttachUndo(DbUndo* undo) { m_undo = undo; }
  void Skip(uint64_t bytes) { m_r.Skip(bytes); }
  template <class T>
  void SkipList() {
    m_r.SkipList<T>();
  }
  // Key lists are read element by element, their count capped by the bytes left.
  template <class Key, class Fields>
  void Keys(std::vector<Key>& out, size_t minSize, Fields fields) {
    const uint32_t count = m_r.Count(minSize);
    Keep(out).clear();
    out.reserve(count < 1024 ? count : 1024);
    for (uint32_t i = 0; i < count; ++i) {
      Key k;
      fields(k);
      out.push_back(std::move(k));
    }
  }
  DbStreamReader& Reader() { return m_r; }

 private:
  DbStreamReader& m_r;
  DbUndo* m_undo = nullptr;
};

class DbOut {
 public:
  static constexpr bool kReading = false;

  explicit DbOut(DbStreamWriter& w) : m_w(w) {}

  uint32_t Version() {
    m_w.U32(kLatest);
    return kLatest;
  }
  void operator()(uint32_t v) { m_w.U32(v); }
  void operator()(float v) { m_w.F32(v); }
  void operator()(const std::string& s) { m_w.Text(s); }
  void operator()(const C3DVector& v) { m_w.Vector(v); }
  void operator()(const CQuaternion& q) { m_w.Quaternion(q); }
  void operator()(const COrientedBox& b) { m_w.OrientedBox(b); }
  void operator()(const std::vector<std::string>& v) { m_w.TextList(v); }
  template <class T>
  void operator()(const std::vector<T>& v) {
    m_w.List(v);
  }
  // A field of any other type would be converted silently; refuse it.
  template <class T>
  void operator()(const T&) = delete;
  void Skip(uint64_t) {}
  template <class T>
  void SkipList() {}
  template <class Key, class Fields>
  void Keys(const std::vector<Key>& list, size_t, Fields fields) {
    m_w.U32(uint32_t(list.size()));
    for (const Key& k : list) fields(k);
  }
  DbStreamWriter& Writer() { return m_w; }

 private:
  DbStreamWriter& m_w;
};

// A record type, const when it is written.
template <class T, class Record>
concept RecordOf = std::is_same_v<std::remove_const_t<T>, Record>;

template <class Io, RecordOf<DbTcbParams> Tcb>
void Fields(Io& io, Tcb& p) {
  io(p.continuity);
  io(p.bias);
  io(p.tension);
  io(p.ease1);
  io(p.ease2);
}

// --- meshes ---

// Old meshes: one plane per face from its stored normal and its first corner.
void PlanesFromFaceNormals(DbMesh& m, const std::vector<C3DVector>& faceNormals) {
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

template <class Io, RecordOf<DbMesh> Mesh>
void Fields(Io& io, Mesh& m) {
  const uint32_t v = io.Version();
  if (v == 0) return;
  io(m.name);
  io(m.label);
  io(m.bounds);
  io(m.vertexCount);
  io(m.faceCount);
  io(m.cornerCount);
  io(m.materialNames);
  io(m.vertices);
  io(m.u32ListA);
  if (v <= 7) io.template SkipList<uint16_t>();
  io(m.faceMaterials);
  std::vector<C3DVector> faceNormals;
  if (v <= 5) io(faceNormals);
  io(m.u32ListB);
  io(m.faceIndices);
  io(m.cornerWords);
  io(m.cornerNormals);
  io(m.texCoords0);
  io(m.texCoords1);
  io(m.texCoords2);
  io(m.u32ListC);
  if (v <= 5) io.template SkipList<C3DVector>();
  if (v >= 4) {
    io(m.u16ListA);
    io(m.materialFaceCounts);
    if (v <= 5) io.template SkipList<uint32_t>();
    io(m.auxNames);
    io(m.vertexBytes);
    io(m.cornerSplitVertices);
    io(m.materialSplitCounts);
    io(m.splitVertexPositions);
    io(m.splitVertexNormals);
    io(m.normals);
    if (v == 5) io.template SkipList<uint16_t>();
  }
  if (v >= 6) {
    io(m.facePlanes);
    io(m.edgePlanes);
  } else if constexpr (Io::kReading) {
    io.Keep(m.facePlanes);
    io.Keep(m.edgePlanes);
    PlanesFromFaceNormals(m, faceNormals);
  }
}

// --- nodes and materials ---

template <class Io, RecordOf<DbNode> Node>
void Fields(Io& io, Node& n) {
  const uint32_t v = io.Version();
  if (v == 0) return;
  io(n.name);
  io(n.tag);
  io(n.meshName);
  io(n.parentName);
  io(n.orientation);
  io(n.position);
  io(n.scale);
  if (v >= 7) io(n.flags);
  if (v >= 9) io(n.u32List);
  if (v >= 10) {
    io(n.pairList);
    io(n.nameList);
    io(n.u16List);
  }
}

template <class Io, RecordOf<DbMaterial> Material>
void Fields(Io& io, Material& m) {
  const uint32_t v = io.Version();
  if (v == 0) return;
  for (auto* text : {&m.name, &m.text1, &m.textureName, &m.text3, &m.text4, &m.text5, &m.text6})
    io(*text);
  io(m.colour0);
  io(m.colour1);
  io(m.colour2);
  io(m.colour3);
  io(m.materialWord);
  io(m.transparency);
  io(m.flags);
  if (v >= 4) {
    io(m.materialValue);
  } else if constexpr (Io::kReading) {
    io.Keep(m.materialValue) = 1.0f;
  }
}

// --- animations ---

template <class Io, RecordOf<DbAnimation> Animation>
void Fields(Io& io, Animation& a) {
  const uint32_t v = io.Version();
  if (v == 0) return;
  const bool oldKeys = v <= 8;
  io(a.name);
  io(a.text);
  io(a.frameCount);
  io.Keys(a.rotationKeys, 76, [&](auto& k) {
    io(k.frame);
    io(k.value);
    if (oldKeys) io.Skip(16);
    io(k.tangentIn);
    io(k.tangentOut);
    io(k.keyWord);
    Fields(io, k.params);
  });
  io.Keys(a.scaleKeys, 36, [&](auto& k) {
    io(k.frame);
    io(k.value);
    if (oldKeys) io.Skip(12);
    Fields(io, k.params);
  });
  io.Keys(a.positionKeys, 60, [&](auto& k) {
    io(k.frame);
    io(k.value);
    if (oldKeys) io.Skip(12);
    io(k.tangentIn);
    io(k.tangentOut);
    Fields(io, k.params);
  });
  io.Keys(a.morphKeys, 32, [&](auto& k) {
    io(k.target);
    io(k.frame);
    io(k.positions);
    Fields(io, k.params);
  });
  // Text keys and the plain (frame, value) keys.
  const auto frameValue = [&](auto& k) {
    io(k.frame);
    io(k.value);
  };
  if (v >= 4) io.Keys(a.textKeys, 8, frameValue);
  if (v >= 11) {
    io.Keys(a.linearRotationKeys, 20, frameValue);
    io.Keys(a.linearScaleKeys, 16, frameValue);
    io.Keys(a.linearPositionKeys, 16, frameValue);
  }
}

// --- cameras and lights ---

template <class Io, RecordOf<DbCamera> Camera>
void Fields(Io& io, Camera& c) {
  io(c.name);
  io(c.text);
  io(c.orientation);
  io(c.position);
  io(c.fieldOfView);
  io(c.nearPlane);
  io(c.farPlane);
  io(c.cameraWord);
}

template <class Io, RecordOf<DbLight> Light>
void Fields(Io& io, Light& l) {
  io(l.name);
  io(l.text);
  io(l.orientation);
  io(l.position);
  io(l.ambient);
  io(l.diffuse);
  io(l.specular);
  io(l.range);
  io(l.paramA);
  io(l.paramB);
  io(l.coneAngle);
  io(l.intensity);
  io(l.flags);
}

// The environment section maps names to plain texts.
template <class Io, RecordOf<std::string> Text>
void Fields(Io& io, Text& value) {
  io(value);
}

// --- sections ---

// A repeated key reads the later record over the earlier one. A new record is read aside and
// stored once complete; a repeated one is read in place, and undone if the file breaks inside
// it. So a damaged file keeps the entries as they stood when the damage began.
template <class Record>
void Section(DbIn& in, std::map<std::string, Record>& map) {
  const uint32_t count = in.Reader().U32();
  for (uint32_t i = 0; i < count; ++i) {
    std::string key = in.Reader().Text();
    auto it = map.find(key);
    if (it == map.end()) {
      Record record;
      Fields(in, record);
      map.emplace(std::move(key), std::move(record));
      continue;
    }
    DbUndo undo(it->second);
    in.AttachUndo(&undo);
    try {
      Fields(in, it->second);
    } catch (...) {
      in.AttachUndo(nullptr);
      undo.Restore();
      throw;
    }
    in.AttachUndo(nullptr);
  }
}

template <class Record>
void Section(DbOut& out, const std::map<std::string, Record>& map) {
  out.Writer().U32(uint32_t(map.size()));
  for (const auto& [key, record] : map) {
    out.Writer().Text(key);
    Fields(out, record);
  }
}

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
  DbIn io(r);
  if (version >= 1) {
    Section(io, environment);
    Section(io, meshes);
    Section(io, nodes);
    Section(io, materials);
    Section(io, animations);
  }
  if (version >= 2) {
    Section(io, cameras);
    Section(io, lights);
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
  DbOut io(w);
  Section(io, environment);
  Section(io, meshes);
  Section(io, nodes);
  Section(io, materials);
  Section(io, animations);
  Section(io, cameras);
  Section(io, lights);
}

}  // namespace Vorngen
