// In-memory ".db" scene: its records, the reader and the writer of the file format.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "render3d/Geometry.h"
#include "render3d/Quaternion.h"

namespace Vorngen {

// Two 32-bit words as stored in the file; texture coordinates read them as (u, v) floats.
struct DbPair {
  uint32_t first = 0;
  uint32_t second = 0;
  bool operator==(const DbPair&) const = default;
};

struct DbMesh {
  std::string name;
  std::string label;
  COrientedBox bounds;
  uint32_t vertexCount = 0;
  uint32_t faceCount = 0;
  uint32_t cornerCount = 0;
  std::vector<std::string> materialNames;
  std::vector<C3DVector> vertices;
  std::vector<uint32_t> u32ListA;
  std::vector<uint8_t> faceMaterials;
  std::vector<uint32_t> u32ListB;
  std::vector<uint16_t> faceIndices;
  std::vector<uint32_t> cornerWords;
  std::vector<C3DVector> cornerNormals;
  std::vector<DbPair> texCoords0;
  std::vector<DbPair> texCoords1;
  std::vector<DbPair> texCoords2;
  std::vector<uint32_t> u32ListC;
  std::vector<uint16_t> u16ListA;
  std::vector<uint16_t> materialFaceCounts;
  std::vector<std::string> auxNames;
  std::vector<uint8_t> vertexBytes;
  std::vector<uint16_t> cornerSplitVertices;
  std::vector<uint16_t> materialSplitCounts;
  std::vector<uint16_t> splitVertexPositions;
  std::vector<uint16_t> splitVertexNormals;
  std::vector<C3DVector> normals;
  std::vector<C3DPlane> facePlanes;
  std::vector<C3DPlane> edgePlanes;

  // Derived lists of an old mesh (per-material face counts, split vertices, compaction).
  void BuildDerived();
  // Drops the lists that the derived ones replace.
  void DropSources();
};

// Split vertices made from the corner normals: per vertex, the corners whose normals lie within
// a squared distance of 0.001 share one, numbered material after material.
struct DbSplitVertices {
  std::vector<uint16_t> cornerSplitVertices;
  std::vector<uint16_t> positions;
  std::vector<uint16_t> normalNumbers;
  std::vector<uint16_t> materialSplitCounts;
  std::vector<C3DVector> normals;
};
void BuildSplitVertices(const DbMesh& mesh, size_t materialCount, DbSplitVertices& out);

struct DbNode {
  std::string name;
  std::string tag;
  std::string meshName;
  std::string parentName;
  CQuaternion orientation;
  C3DVector position;
  float scale = 1.0f;
  uint32_t flags = 0;
  std::vector<uint32_t> u32List;
  std::vector<DbPair> pairList;
  std::vector<std::string> nameList;
  std::vector<uint16_t> u16List;
};

enum DbMaterialFlags : uint32_t {
  kDbMaterialOpacity = 0x01,
  kDbMaterialAdditive = 0x02,
  kDbMaterialSubstractive = 0x04,
  kDbMaterialTile = 0x08,
  kDbMaterialClamp = 0x10,
  kDbMaterialMirror = 0x20,
  kDbMaterialMipmap = 0x40000,
};

struct DbMaterial {
  std::string name;
  std::string text1;
  std::string textureName;
  std::string text3;
  std::string text4;
  std::string text5;
  std::string text6;
  uint32_t colour0 = 0;
  uint32_t colour1 = 0;
  uint32_t colour2 = 0;
  uint32_t colour3 = 0;
  uint32_t materialWord = 0;
  float transparency = 0.0f;
  uint32_t flags = 0;
  float materialValue = 0.0f;
};

struct DbTcbParams {
  float continuity = 0.0f;
  float bias = 0.0f;
  float tension = 0.0f;
  float ease1 = 0.0f;
  float ease2 = 0.0f;
};

struct DbRotationKey {
  uint32_t frame = 0;
  CQuaternion value;
  CQuaternion tangentIn;
  CQuaternion tangentOut;
  uint32_t keyWord = 0;
  DbTcbParams params;
};

struct DbScaleKey {
  uint32_t frame = 0;
  C3DVector value;
  DbTcbParams params;
};

struct DbPositionKey {
  uint32_t frame = 0;
  C3DVector value;
  C3DVector tangentIn;
  C3DVector tangentOut;
  DbTcbParams params;
};

struct DbMorphKey {
  std::string target;
  uint32_t frame = 0;
  std::vector<C3DVector> positions;
  DbTcbParams params;
};

struct DbTextKey {
  uint32_t frame = 0;
  std::string value;
};

struct DbQuaternionKey {
  uint32_t frame = 0;
  CQuaternion value;
};

struct DbVectorKey {
  uint32_t frame = 0;
  C3DVector value;
};

struct DbAnimation {
  std::string name;
  std::string text;
  uint32_t frameCount = 0;
  std::vector<DbRotationKey> rotationKeys;
  std::vector<DbScaleKey> scaleKeys;
  std::vector<DbPositionKey> positionKeys;
  std::vector<DbMorphKey> morphKeys;
  std::vector<DbTextKey> textKeys;
  std::vector<DbQuaternionKey> linearRotationKeys;
  std::vector<DbVectorKey> linearScaleKeys;
  std::vector<DbVectorKey> linearPositionKeys;

  // True when the spline lists (rather than the linear ones) describe the motion.
  bool UsesSplineKeys() const {
    return !rotationKeys.empty() || !scaleKeys.empty() || !positionKeys.empty();
  }
  // Kochanek-Bartels tangents of the rotation and position keys.
  void ComputeTangents();
  // Replaces the spline keys by plain (frame, value) keys.
  void BakeLinearKeys();
};

struct DbCamera {
  std::string name;
  std::string text;
  CQuaternion orientation;
  C3DVector position;
  float fieldOfView = 0.0f;
  float nearPlane = 0.0f;
  float farPlane = 0.0f;
  uint32_t cameraWord = 1;
};

struct DbLight {
  std::string name;
  std::string text;
  CQuaternion orientation;
  C3DVector position;
  uint32_t ambient = 0;
  uint32_t diffuse = 0;
  uint32_t specular = 0;
  float range = 0.0f;
  float paramA = 0.0f;
  float paramB = 0.0f;
  float coneAngle = 0.0f;
  float intensity = 0.0f;
  uint32_t flags = 0;
};

class DbScene {
 public:
  static constexpr uint32_t kLatestVersion = 11;
  static constexpr uint32_t kHeaderWord = 255;

  uint32_t version = 0;
  std::map<std::string, std::string> environment;
  std::map<std::string, DbMesh> meshes;
  std::map<std::string, DbNode> nodes;
  std::map<std::string, DbMaterial> materials;
  std::map<std::string, DbAnimation> animations;
  std::map<std::string, DbCamera> cameras;
  std::map<std::string, DbLight> lights;

  // Empties the scene and reads one file; throws CException on a version above 11 or a
  // damaged file (the entries completed before the damage stay).
  void Load(std::istream& in);
  // Writes the version-11 layout.
  void Save(std::ostream& out) const;
  // Empties the seven maps; the version stays.
  void Clear();
  // Brings an old scene into the newest in-memory form; options bit 0 bakes the spline keys.
  void Upgrade(int options);
};

// Human-readable summary of a scene.
std::ostream& operator<<(std::ostream& out, const DbScene& scene);

}  // namespace Vorngen
