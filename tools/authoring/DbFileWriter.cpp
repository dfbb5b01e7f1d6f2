// Byte-level writer of ".db" files in every layout version.
#include "authoring/DbFileWriter.h"

#include <cstring>

namespace authoring {

using namespace Vorngen;

namespace {

// Serialises a scene to the bytes of a ".db" file in a chosen layout version. Small functions, one
// for each kind of record, append their fields to a shared byte buffer, and those for meshes,
// nodes, materials and animations take a version that decides which fields exist. The fields carry
// no tags, so their order and their version tests are the format itself, and a change to either
// shifts what follows for the reader. A scene is first flattened into lists of keyed records, then
// written as a marker, the scene version and one counted section after another.
class Bytes {
 public:
  void Raw(const void* p, size_t n) { m_data.append(static_cast<const char*>(p), n); }
  void U8(uint8_t v) { Raw(&v, 1); }
  void U16(uint16_t v) {
    const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    Raw(b, 2);
  }
  void U32(uint32_t v) {
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Raw(b, 4);
  }
  // Copies the bit pattern without converting the value: 1.0f goes out as 0x3F800000, low byte
  // first.
  void F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  void Vec(const C3DVector& v) {
    F32(v.x);
    F32(v.y);
    F32(v.z);
  }
  void Quat(const CQuaternion& q) {
    F32(q.x);
    F32(q.y);
    F32(q.z);
    F32(q.w);
  }
  // The length counts the closing zero: "box" writes 4 and then four bytes, and an empty string
  // writes 1 and a single zero.
  void Text(const std::string& s) {
    U32(uint32_t(s.size() + 1));
    Raw(s.data(), s.size());
    U8(0);
  }
  void Texts(const std::vector<std::string>& v) {
    U32(uint32_t(v.size()));
    for (const std::string& s : v) Text(s);
  }
  template <class T, class Fn>
  void List(const std::vector<T>& v, Fn each) {
    U32(uint32_t(v.size()));
    for (const T& e : v) each(e);
  }
  void U8s(const std::vector<uint8_t>& v) {
    List(v, [&](uint8_t e) { U8(e); });
  }
  void U16s(const std::vector<uint16_t>& v) {
    List(v, [&](uint16_t e) { U16(e); });
  }
  void U32s(const std::vector<uint32_t>& v) {
    List(v, [&](uint32_t e) { U32(e); });
  }
  void Vecs(const std::vector<C3DVector>& v) {
    List(v, [&](const C3DVector& e) { Vec(e); });
  }
  void Pairs(const std::vector<DbPair>& v) {
    List(v, [&](const DbPair& e) {
      U32(e.first);
      U32(e.second);
    });
  }
  void Planes(const std::vector<C3DPlane>& v) {
    List(v, [&](const C3DPlane& e) {
      Vec(e.normal);
      F32(e.d);
    });
  }
  // Each axis is followed at once by its own extent, not three axes and then three extents; with
  // the centre that makes 15 floats, 60 bytes.
  void Box(const COrientedBox& b) {
    Vec(b.centre);
    for (int i = 0; i < 3; ++i) {
      Vec(b.axis[i]);
      F32(b.extent[i]);
    }
  }
  void Tcb(const DbTcbParams& p) {
    F32(p.continuity);
    F32(p.bias);
    F32(p.tension);
    F32(p.ease1);
    F32(p.ease2);
  }
  // Filler of data the reader skips.
  void Filler(size_t n) {
    // A changing pattern, A5, A4, A7 and so on, so a reader that fails to skip it gets odd values
    // and not harmless zeros.
    for (size_t i = 0; i < n; ++i) U8(uint8_t(0xA5 ^ i));
  }
  // Moves the bytes out, so this is the last call on a buffer.
  std::string Take() { return std::move(m_data); }

 private:
  std::string m_data;
};

void Mesh(Bytes& b, const DbMesh& m, uint32_t v) {
  // The version stands in front of each record, not once for the section. With version 0 the
  // record ends here, and only its key and this word are in the file.
  b.U32(v);
  if (v == 0) return;
  b.Text(m.name);
  b.Text(m.label);
  b.Box(m.bounds);
  // The three counts are written as given, not taken from the lists below, so whoever fills the
  // mesh must keep them in step.
  b.U32(m.vertexCount);
  b.U32(m.faceCount);
  b.U32(m.cornerCount);
  b.Texts(m.materialNames);
  b.Vecs(m.vertices);
  b.U32s(m.u32ListA);
  // A fixed list that holds nothing of the mesh: layouts up to 7 have a list in this place, and it
  // must be there for the fields after it to line up.
  if (v <= 7) b.U16s({0x1234, 0x5678, 0x9ABC});
  b.U8s(m.faceMaterials);
  // Layouts up to 5 keep only the normal of each face plane, so the plane's distance is lost. From
  // 6 on the whole planes are written at the end of the record instead.
  if (v <= 5) {
    std::vector<C3DVector> normals;
    for (const C3DPlane& p : m.facePlanes) normals.push_back(p.normal);
    b.Vecs(normals);
  }
  b.U32s(m.u32ListB);
  b.U16s(m.faceIndices);
  b.U32s(m.cornerWords);
  b.Vecs(m.cornerNormals);
  b.Pairs(m.texCoords0);
  b.Pairs(m.texCoords1);
  b.Pairs(m.texCoords2);
  b.U32s(m.u32ListC);
  // Another fixed list for the old layouts; the ones under versions up to 5 and exactly 5 below
  // serve the same end.
  if (v <= 5) b.Vecs({C3DVector(9, 8, 7), C3DVector(-1, -2, -3)});
  // Versions 1 to 3 stop short of this block, so the split-vertex lists, auxNames and normals are
  // dropped without notice.
  if (v >= 4) {
    b.U16s(m.u16ListA);
    b.U16s(m.materialFaceCounts);
    if (v <= 5) b.U32s({0xDEADBEEF, 7});
    b.Texts(m.auxNames);
    b.U8s(m.vertexBytes);
    b.U16s(m.cornerSplitVertices);
    b.U16s(m.materialSplitCounts);
    b.U16s(m.splitVertexPositions);
    b.U16s(m.splitVertexNormals);
    b.Vecs(m.normals);
    if (v == 5) b.U16s({4, 5});
  }
  if (v >= 6) {
    b.Planes(m.facePlanes);
    b.Planes(m.edgePlanes);
  }
}

void Node(Bytes& b, const DbNode& n, uint32_t v) {
  b.U32(v);
  if (v == 0) return;
  b.Text(n.name);
  b.Text(n.tag);
  b.Text(n.meshName);
  b.Text(n.parentName);
  b.Quat(n.orientation);
  b.Vec(n.position);
  b.F32(n.scale);
  // Later versions only append, so these tests must stay in rising order: version 8 ends after the
  // flags, 9 adds one list and 10 the last three.
  if (v >= 7) b.U32(n.flags);
  if (v >= 9) b.U32s(n.u32List);
  if (v >= 10) {
    b.Pairs(n.pairList);
    b.Texts(n.nameList);
    b.U16s(n.u16List);
  }
}

void Material(Bytes& b, const DbMaterial& m, uint32_t v) {
  b.U32(v);
  if (v == 0) return;
  // The seven texts follow each other with nothing to tell them apart, so their order in this list
  // is their place in the file.
  for (const std::string* t :
       {&m.name, &m.text1, &m.textureName, &m.text3, &m.text4, &m.text5, &m.text6})
    b.Text(*t);
  b.U32(m.colour0);
  b.U32(m.colour1);
  b.U32(m.colour2);
  b.U32(m.colour3);
  b.U32(m.materialWord);
  b.F32(m.transparency);
  b.U32(m.flags);
  if (v >= 4) b.F32(m.materialValue);
}

void Animation(Bytes& b, const DbAnimation& a, uint32_t v) {
  b.U32(v);
  if (v == 0) return;
  // Up to version 8 a rotation, scale or position key has an extra block right after its value, of
  // the value's own size: 16 bytes for a quaternion, 12 for a vector. It is written as filler and
  // comes before the tangents.
  const bool oldKeys = v <= 8;
  b.Text(a.name);
  b.Text(a.text);
  b.U32(a.frameCount);
  b.List(a.rotationKeys, [&](const DbRotationKey& k) {
    b.U32(k.frame);
    b.Quat(k.value);
    if (oldKeys) b.Filler(16);
    b.Quat(k.tangentIn);
    b.Quat(k.tangentOut);
    b.U32(k.keyWord);
    b.Tcb(k.params);
  });
  // Scale keys have no tangents, unlike rotation and position keys, so the parameters follow the
  // value directly.
  b.List(a.scaleKeys, [&](const DbScaleKey& k) {
    b.U32(k.frame);
    b.Vec(k.value);
    if (oldKeys) b.Filler(12);
    b.Tcb(k.params);
  });
  b.List(a.positionKeys, [&](const DbPositionKey& k) {
    b.U32(k.frame);
    b.Vec(k.value);
    if (oldKeys) b.Filler(12);
    b.Vec(k.tangentIn);
    b.Vec(k.tangentOut);
    b.Tcb(k.params);
  });
  // The target's name comes before the frame here, where the other kinds of key begin with the
  // frame.
  b.List(a.morphKeys, [&](const DbMorphKey& k) {
    b.Text(k.target);
    b.U32(k.frame);
    b.Vecs(k.positions);
    b.Tcb(k.params);
  });
  if (v >= 4)
    b.List(a.textKeys, [&](const DbTextKey& k) {
      b.U32(k.frame);
      b.Text(k.value);
    });
  if (v >= 11) {
    b.List(a.linearRotationKeys, [&](const DbQuaternionKey& k) {
      b.U32(k.frame);
      b.Quat(k.value);
    });
    // Scale first, then position: both lists have the same layout, so swapping them would still
    // read without error but exchange the two tracks.
    for (const std::vector<DbVectorKey>* list : {&a.linearScaleKeys, &a.linearPositionKeys})
      b.List(*list, [&](const DbVectorKey& k) {
        b.U32(k.frame);
        b.Vec(k.value);
      });
  }
}

// Cameras and lights have no version word and a single layout; the scene version only decides
// whether their sections exist.
void Camera(Bytes& b, const DbCamera& c) {
  b.Text(c.name);
  b.Text(c.text);
  b.Quat(c.orientation);
  b.Vec(c.position);
  b.F32(c.fieldOfView);
  b.F32(c.nearPlane);
  b.F32(c.farPlane);
  b.U32(c.cameraWord);
}

void Light(Bytes& b, const DbLight& l) {
  b.Text(l.name);
  b.Text(l.text);
  b.Quat(l.orientation);
  b.Vec(l.position);
  b.U32(l.ambient);
  b.U32(l.diffuse);
  b.U32(l.specular);
  b.F32(l.range);
  b.F32(l.paramA);
  b.F32(l.paramB);
  b.F32(l.coneAngle);
  b.F32(l.intensity);
  b.U32(l.flags);
}

// Writes the number of records, then each key before its record. The key is stored besides the
// record's own name, and nothing checks that the two agree or that keys differ. An empty list
// still writes its zero count.
template <class Record, class Fn>
void Section(Bytes& b, const std::vector<std::pair<std::string, Record>>& list, Fn write) {
  b.U32(uint32_t(list.size()));
  for (const auto& [key, record] : list) {
    b.Text(key);
    write(record);
  }
}

// Copies the map in its iteration order. The list form also allows what a map cannot hold, such as
// a repeated key.
template <class Map>
auto Entries(const Map& map) {
  return std::vector<std::pair<std::string, typename Map::mapped_type>>(map.begin(), map.end());
}

}  // namespace

// Leaves legacyTable at its default, as it takes nothing for it from the scene. The scene's
// version is not carried over either: the layout comes from the versions given to WriteDbFile.
DbFileContents DbFileContents::From(const DbScene& scene) {
  DbFileContents c;
  c.environment = Entries(scene.environment);
  c.meshes = Entries(scene.meshes);
  c.nodes = Entries(scene.nodes);
  c.materials = Entries(scene.materials);
  c.animations = Entries(scene.animations);
  c.cameras = Entries(scene.cameras);
  c.lights = Entries(scene.lights);
  return c;
}

// Keeps a zero in the first field only and raises the other four to at least 1, as a record of
// version 0 is nothing but its version word: 0 gives {0, 1, 1, 1, 1}, while 5 gives 5 throughout.
DbFileVersions DbFileVersions::All(uint32_t v) {
  const uint32_t r = v == 0 ? 1 : v;
  return DbFileVersions{v, r, r, r, r};
}

std::string WriteDbFile(const DbFileContents& c, const DbFileVersions& v) {
  Bytes b;
  b.U32(255);
  // With scene version 0 the file ends after this word, 8 bytes in all.
  b.U32(v.scene);
  if (v.scene >= 1) {
    Section(b, c.environment, [&](const std::string& value) { b.Text(value); });
    Section(b, c.meshes, [&](const DbMesh& m) { Mesh(b, m, v.mesh); });
    Section(b, c.nodes, [&](const DbNode& n) { Node(b, n, v.node); });
    Section(b, c.materials, [&](const DbMaterial& m) { Material(b, m, v.material); });
    Section(b, c.animations, [&](const DbAnimation& a) { Animation(b, a, v.animation); });
  }
  if (v.scene >= 2) {
    Section(b, c.cameras, [&](const DbCamera& cam) { Camera(b, cam); });
    Section(b, c.lights, [&](const DbLight& l) { Light(b, l); });
  }
  // This section exists in versions 3 to 8 only; from 9 on the file ends with the lights.
  if (v.scene >= 3 && v.scene <= 8) Section(b, c.legacyTable, [&](const auto& l) { b.U32s(l); });
  return b.Take();
}

std::string WriteDbFile(const DbScene& scene, const DbFileVersions& versions) {
  return WriteDbFile(DbFileContents::From(scene), versions);
}

DbScene SampleDbScene() {
  DbScene s;
  s.version = 11;
  s.environment["author"] = "atelier";
  s.environment["fps"] = "25";

  DbMesh& m = s.meshes["box"];
  m.name = "box";
  m.label = "box label";
  // Half extents around the centre: 0.5 - 0.5 to 0.5 + 0.5 covers the square's 0 to 1 in x and y.
  m.bounds = COrientedBox(C3DVector(0.5f, 0.5f, 0), C3DVector(1, 0, 0), C3DVector(0, 1, 0),
                          C3DVector(0, 0, 1), 0.5f, 0.5f, 0.25f);
  // A unit square cut along the diagonal from vertex 0 to vertex 2, so four vertices, two faces
  // and six corners; the counts and the per-face and per-corner lists below have to match that.
  m.vertices = {C3DVector(0, 0, 0), C3DVector(1, 0, 0), C3DVector(1, 1, 0), C3DVector(0, 1, 0)};
  m.vertexCount = 4;
  m.faceCount = 2;
  m.cornerCount = 6;
  m.materialNames = {"stone", "wood"};
  m.u32ListA = {1, 2, 3};
  m.faceMaterials = {0, 1};
  m.u32ListB = {0x00FF0000, 4};
  m.faceIndices = {0, 1, 2, 0, 2, 3};
  m.cornerWords = {0, 0, 0x00FF0000, 0, 0, 1};
  m.cornerNormals = std::vector<C3DVector>(6, C3DVector(0, 0, 1));
  // 0x3F800000 is the bit pattern of 1.0f, so the pairs are (0, 0), (1, 0), (1, 1) and (0, 1), in
  // the order of the vertices.
  m.texCoords0 = {{0, 0}, {0x3F800000, 0}, {0x3F800000, 0x3F800000}, {0, 0x3F800000}};
  m.texCoords1 = {{7, 8}};
  m.texCoords2 = {{9, 10}, {11, 12}};
  m.u32ListC = {0xCAFEF00D};
  m.u16ListA = {3, 1, 4, 1, 5};
  m.materialFaceCounts = {1, 1};
  m.auxNames = {"aux0", "aux1"};
  m.vertexBytes = {0, 1, 1, 0};
  // Each corner has its own split vertex: 3 + 3 make the six of them, their positions repeat
  // faceIndices, and their normal indices are all 0 because normals has one entry.
  m.cornerSplitVertices = {0, 1, 2, 3, 4, 5};
  m.materialSplitCounts = {3, 3};
  m.splitVertexPositions = {0, 1, 2, 0, 2, 3};
  m.splitVertexNormals = {0, 0, 0, 0, 0, 0};
  m.normals = {C3DVector(0, 0, 1)};
  m.facePlanes = {C3DPlane(C3DVector(0, 0, 1), 0), C3DPlane(C3DVector(0, 0, 1), 0)};
  m.edgePlanes = std::vector<C3DPlane>(6, C3DPlane(C3DVector(0, 1, 0), 0.5f));

  DbNode& root = s.nodes["root"];
  root.name = "root";
  root.tag = "top";
  root.meshName = "box";
  root.orientation = CQuaternion(C3DVector(0, 0, 1), 0.5f);
  root.position = C3DVector(1, 2, 3);
  root.scale = 2.0f;
  root.flags = 1;
  root.u32List = {5, 6};
  root.pairList = {{1, 2}};
  root.nameList = {"extra"};
  root.u16List = {9};
  DbNode& child = s.nodes["child"];
  child.name = "child";
  child.meshName = "box";
  // The link to the parent is by name and must match the other node's; the fields not set here
  // keep their defaults.
  child.parentName = "root";
  child.position = C3DVector(0, 0, 1);

  DbMaterial& mat = s.materials["stone"];
  mat.name = "stone";
  // Different texts in each field, so that two fields swapped in writing or reading show up.
  mat.text1 = "t1";
  mat.textureName = "stone.tga";
  mat.text3 = "t3";
  mat.text4 = "t4";
  mat.text5 = "t5";
  mat.text6 = "t6";
  mat.colour0 = 0xFF808080;
  mat.colour1 = 0xFFFFFFFF;
  mat.colour2 = 0x80102030;
  mat.colour3 = 0;
  mat.materialWord = 42;
  mat.transparency = 0.25f;
  mat.flags = kDbMaterialTile | kDbMaterialMipmap;
  mat.materialValue = 8.0f;

  DbAnimation& anim = s.animations["root"];
  anim.name = "root";
  anim.text = "walk";
  anim.frameCount = 30;
  anim.rotationKeys = {{0, CQuaternion(), CQuaternion(), CQuaternion(), 0, {0, 0, 0, 0, 0}},
                       {30,
                        CQuaternion(C3DVector(0, 1, 0), 1.0f),
                        CQuaternion(),
                        CQuaternion(),
                        0,
                        {0, 0, 0, 0.5f, 0}}};
  anim.scaleKeys = {{0, C3DVector(1, 1, 1), {}}, {30, C3DVector(2, 2, 2), {}}};
  // The middle key alone has parameters other than zero, each a different number, so a mix-up of
  // their order can be seen.
  anim.positionKeys = {{0, C3DVector(0, 0, 0), C3DVector(), C3DVector(), {}},
                       {15, C3DVector(1, 0, 0), C3DVector(), C3DVector(), {0.1f, 0.2f, 0.3f, 0, 0}},
                       {30, C3DVector(1, 1, 0), C3DVector(), C3DVector(), {}}};
  anim.morphKeys = {{"box", 10, {C3DVector(1, 2, 3)}, {}}};
  anim.textKeys = {{0, "start"}, {20, "step"}};
  // These three lists reach the file only from animation version 11 on; older layouts leave them
  // out.
  anim.linearRotationKeys = {{0, CQuaternion()}};
  anim.linearScaleKeys = {{0, C3DVector(1, 1, 1)}};
  anim.linearPositionKeys = {{0, C3DVector()}, {30, C3DVector(1, 1, 0)}};

  DbCamera& cam = s.cameras["cam"];
  cam.name = "cam";
  cam.text = "main";
  cam.orientation = CQuaternion(C3DVector(1, 0, 0), 0.1f);
  cam.position = C3DVector(0, -5, 2);
  cam.fieldOfView = 0.8f;
  cam.nearPlane = 1.5f;
  cam.farPlane = 500.0f;
  cam.cameraWord = 1;

  DbLight& light = s.lights["sun"];
  light.name = "sun";
  light.text = "key";
  light.position = C3DVector(10, 10, 10);
  light.ambient = 0x80FF2010;
  light.diffuse = 0xFF808080;
  light.specular = 0xFFFFFFFF;
  light.range = 100.0f;
  light.paramA = 0.5f;
  light.paramB = -1.0f;
  light.coneAngle = 0.7f;
  light.intensity = 2.0f;
  light.flags = 0x441;
  return s;
}

}  // namespace authoring
