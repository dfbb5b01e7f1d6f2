// ".db" scene files: every layout version, the round trip, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "Near3D.h"
#include "authoring/DbFileWriter.h"
#include "platform/Exception.h"
#include "render3d/DbScene.h"
#include "support/LogCapture.h"

using namespace Vorngen;
using authoring::DbFileContents;
using authoring::DbFileVersions;
using authoring::WriteDbFile;

namespace {

// Drives Load and Save through strings in memory. Most tests have the fixture writer lay out a
// file in chosen versions, load it, and check fields or save it again, since the saved bytes make
// two scenes comparable in one step. The damage tests cut or patch those bytes, expect a
// CException and look at what the scene still holds. LoadBytes loses its scene when Load throws,
// so a test that inspects a failed load calls Load on a scene of its own.
DbScene LoadBytes(const std::string& bytes) {
  std::istringstream in(bytes);
  DbScene s;
  s.Load(in);
  return s;
}

std::string SaveBytes(const DbScene& s) {
  std::ostringstream out;
  s.Save(out);
  return out.str();
}

// Copies the bytes because the offset need not be aligned for a uint32_t. The caller must make
// sure that four bytes exist at that offset.
uint32_t Word(const std::string& bytes, size_t at) {
  uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

}  // namespace

TEST(DbSceneTest, SaveLoadSaveGivesIdenticalBytes) {
  const DbScene sample = authoring::SampleDbScene();
  const std::string first = SaveBytes(sample);
  // The engine's writer and the fixture writer agree byte for byte on version 11.
  EXPECT_EQ(first, WriteDbFile(sample));
  // A file opens with the fixed word 255, followed by its layout version.
  EXPECT_EQ(Word(first, 0), 255u);
  EXPECT_EQ(Word(first, 4), 11u);
  const DbScene loaded = LoadBytes(first);
  EXPECT_EQ(SaveBytes(loaded), first);
  // Kept-only fields come back as written.
  const DbMesh& m = loaded.meshes.at("box");
  EXPECT_EQ(m.label, "box label");
  EXPECT_EQ(m.u32ListC, std::vector<uint32_t>{0xCAFEF00D});
  EXPECT_EQ(m.texCoords2, (std::vector<DbPair>{{9, 10}, {11, 12}}));
  EXPECT_EQ(loaded.nodes.at("root").nameList, std::vector<std::string>{"extra"});
  EXPECT_EQ(loaded.materials.at("stone").text6, "t6");
  EXPECT_FLOAT_EQ(m.bounds.radius, 0.75f);  // recomputed from the half extents
}

TEST(DbSceneTest, WriterAlwaysWritesVersionElevenWhateverItHolds) {
  DbScene s = authoring::SampleDbScene();
  // The field tells what was loaded; Save ignores it, so an old scene becomes version 11 once it
  // is written.
  s.version = 3;
  const std::string bytes = SaveBytes(s);
  EXPECT_EQ(Word(bytes, 4), 11u);
  EXPECT_EQ(LoadBytes(bytes).version, 11u);
}

TEST(DbSceneTest, ReadsEveryVersion) {
  const DbScene sample = authoring::SampleDbScene();
  for (uint32_t v = 0; v <= 11; ++v) {
    DbFileContents c = DbFileContents::From(sample);
    // Where a layout stores this table, the reader has to step over it exactly, or the sections
    // after it would not line up.
    c.legacyTable = {{"legacy", {1, 2, 3}}, {"more", {}}};
    const DbScene s = LoadBytes(WriteDbFile(c, DbFileVersions::All(v)));
    EXPECT_EQ(s.version, v);
    EXPECT_EQ(s.meshes.empty(), v == 0) << v;
    EXPECT_EQ(s.cameras.empty(), v < 2) << v;
    // Version 0 has no meshes, so the lookups with at() below would throw.
    if (v == 0) continue;
    EXPECT_EQ(s.environment.at("fps"), "25");
    const DbMesh& m = s.meshes.at("box");
    EXPECT_EQ(m.faceIndices, sample.meshes.at("box").faceIndices) << v;
    EXPECT_EQ(m.texCoords1, sample.meshes.at("box").texCoords1) << v;
    EXPECT_EQ(m.normals.empty(), v < 4) << v;
    EXPECT_EQ(m.edgePlanes.empty(), v < 6) << v;
    // Face planes exist from version 1 on, but mesh versions before 6 get their distances
    // recomputed; see OldMeshPlanesFromFaceNormals.
    EXPECT_EQ(m.facePlanes.size(), 2u) << v;
    const DbNode& n = s.nodes.at("root");
    EXPECT_EQ(n.meshName, "box");
    EXPECT_EQ(n.flags, v >= 7 ? 1u : 0u) << v;
    EXPECT_EQ(n.u32List.empty(), v < 9) << v;
    EXPECT_EQ(n.u16List.empty(), v < 10) << v;
    // A field that the layout lacks keeps its default, here 1.
    EXPECT_EQ(s.materials.at("stone").materialValue, v >= 4 ? 8.0f : 1.0f) << v;
    const DbAnimation& a = s.animations.at("root");
    EXPECT_EQ(a.rotationKeys.size(), 2u);
    EXPECT_EQ(a.rotationKeys[1].params.ease1, 0.5f) << v;  // skipped old-key bytes line up
    EXPECT_EQ(a.positionKeys[1].params.tension, 0.3f) << v;
    EXPECT_EQ(a.textKeys.empty(), v < 4) << v;
    EXPECT_EQ(a.linearPositionKeys.empty(), v < 11) << v;
    if (v >= 2) {
      EXPECT_EQ(s.lights.at("sun").flags, 0x441u);
      EXPECT_EQ(s.cameras.at("cam").farPlane, 500.0f);
    }
    // Whatever the file's layout, the rewritten file reads back to the same bytes.
    const std::string again = SaveBytes(s);
    EXPECT_EQ(SaveBytes(LoadBytes(again)), again) << v;
  }
}

TEST(DbSceneTest, LegacyTableChangesNothing) {
  const DbScene sample = authoring::SampleDbScene();
  DbFileContents with = DbFileContents::From(sample);
  with.legacyTable = {{"a", {1, 2}}, {"b", {3}}};
  const DbFileContents without = DbFileContents::From(sample);
  // The two files can differ in the table alone, so equal saved bytes show that nothing of it
  // reaches the scene.
  EXPECT_EQ(SaveBytes(LoadBytes(WriteDbFile(with, DbFileVersions::All(5)))),
            SaveBytes(LoadBytes(WriteDbFile(without, DbFileVersions::All(5)))));
}

TEST(DbSceneTest, KeyRecordSizesOfOldAndNewAnimations) {
  // Returns the size of a file holding one animation. Subtracting the size with no keys cancels
  // headers and names and leaves the bytes of a single key.
  auto sizeWith = [](uint32_t version, auto fill) {
    DbFileContents c;
    DbAnimation a;
    fill(a);
    c.animations = {{"a", a}};
    DbFileVersions v;
    v.animation = version;
    return WriteDbFile(c, v).size();
  };
  struct Case {
    const char* kind;
    size_t oldSize, newSize;
    // Lambdas without captures convert to plain function pointers, which lets one table hold the
    // three fillers.
    void (*fill)(DbAnimation&);
  } cases[] = {
      {"rotation", 92, 76, [](DbAnimation& a) { a.rotationKeys.resize(1); }},
      {"scale", 48, 36, [](DbAnimation& a) { a.scaleKeys.resize(1); }},
      {"position", 72, 60, [](DbAnimation& a) { a.positionKeys.resize(1); }},
  };
  for (const Case& c : cases) {
    // Version 8 is the last animation layout with the larger keys: a rotation key shrinks from 92
    // to 76 bytes in version 9.
    EXPECT_EQ(sizeWith(8, c.fill) - sizeWith(8, [](DbAnimation&) {}), c.oldSize) << c.kind;
    EXPECT_EQ(sizeWith(9, c.fill) - sizeWith(9, [](DbAnimation&) {}), c.newSize) << c.kind;
  }
}

TEST(DbSceneTest, OldMeshPlanesFromFaceNormals) {
  DbMesh m;
  m.name = "old";
  m.vertices = {C3DVector(0, 0, 2), C3DVector(1, 0, 2), C3DVector(0, 1, 2), C3DVector(5, 5, 5)};
  m.faceCount = 2;
  m.cornerCount = 6;
  m.faceIndices = {0, 1, 2, 3, 1, 2};
  // The distance 99 fits neither face, so it survives only where the stored plane is taken as it
  // is.
  m.facePlanes = {C3DPlane(C3DVector(0, 0, 1), 99), C3DPlane(C3DVector(0, 1, 0), 99)};
  m.edgePlanes = {C3DPlane(C3DVector(1, 0, 0), 1)};
  DbFileContents c;
  c.meshes = {{"old", m}};
  for (uint32_t v : {5u, 6u}) {
    DbFileVersions versions;
    versions.mesh = v;
    const DbMesh r = LoadBytes(WriteDbFile(c, versions)).meshes.at("old");
    ASSERT_EQ(r.facePlanes.size(), 2u);
    // For version 5 the distance is the normal dotted with the face's first corner: (0, 0, 1) with
    // (0, 0, 2) gives 2, and (0, 1, 0) with vertex 3 at (5, 5, 5) gives 5. The other corners of
    // the second face have y = 0 and 1, so they would give another result.
    EXPECT_EQ(r.facePlanes[0].d, v == 5 ? 2.0f : 99.0f);
    EXPECT_EQ(r.facePlanes[1].d, v == 5 ? 5.0f : 99.0f);
    EXPECT_EQ(r.edgePlanes.size(), v == 5 ? 0u : 1u);
  }
  // A face count beyond the face data builds only the planes the data supports.
  testsupport::LogCapture log;
  c.meshes[0].second.faceCount = 1000;
  DbFileVersions versions;
  versions.mesh = 5;
  EXPECT_EQ(LoadBytes(WriteDbFile(c, versions)).meshes.at("old").facePlanes.size(), 2u);
  EXPECT_TRUE(log.Contains("old"));
}

TEST(DbSceneTest, RepeatedKeyReadsLaterRecordOverEarlier) {
  DbMesh first, second;
  first.name = "first";
  first.vertices = {C3DVector(1, 1, 1)};
  first.normals = {C3DVector(0, 0, 1)};
  second.name = "second";
  DbFileContents c;
  // The contents are a list of pairs, so the same key can be written twice, which a scene's own
  // map could not hold.
  c.meshes = {{"m", first}, {"m", second}};
  DbFileVersions v;
  v.mesh = 3;  // the second record does not store normals
  DbScene s = LoadBytes(WriteDbFile(c, v));
  ASSERT_EQ(s.meshes.size(), 1u);
  EXPECT_EQ(s.meshes.at("m").name, "second");
  // The later record's empty list replaces the earlier vertex; the two are not merged.
  EXPECT_TRUE(s.meshes.at("m").vertices.empty());
}

// A file that breaks inside a repeated key's later record, wherever it breaks, leaves the
// earlier entry as it was read.
TEST(DbSceneTest, DamagedRepeatedRecordKeepsTheEarlierEntry) {
  testsupport::LogCapture log;
  const DbScene sample = authoring::SampleDbScene();
  const DbMesh& mesh = sample.meshes.at("box");
  DbMesh otherMesh = mesh;
  otherMesh.name = "other";
  otherMesh.vertices.assign(3, C3DVector(7, 8, 9));
  DbAnimation otherAnimation = sample.animations.at("root");
  otherAnimation.rotationKeys.resize(1);
  otherAnimation.name = "other";
  struct Case {
    const char* what;
    // Just one section is filled per case. A cut load never reaches the later sections, and its
    // saved bytes can match a complete file's only because those are empty.
    DbFileContents contents;
    DbFileVersions versions;
  } cases[] = {
      {"mesh", {}, {}},
      {"old mesh", {}, DbFileVersions::All(3)},
      {"animation", {}, {}},
  };
  cases[0].contents.meshes = {{"k", mesh}, {"k", otherMesh}};
  cases[1].contents.meshes = cases[0].contents.meshes;
  cases[2].contents.animations = {{"k", sample.animations.at("root")}, {"k", otherAnimation}};
  // A text is stored as a length that counts the closing NUL, then its bytes: 2, 'k', NUL. The
  // explicit 6 keeps the zeros in the string.
  const std::string key("\x02\x00\x00\x00k\x00", 6);
  for (const Case& c : cases) {
    DbFileContents once = c.contents;
    const auto dropLater = [](auto& section) {
      if (!section.empty()) section.pop_back();
    };
    dropLater(once.meshes);
    dropLater(once.animations);
    const std::string whole = WriteDbFile(c.contents, c.versions);
    const std::string first = WriteDbFile(once, c.versions);
    const std::string expected = SaveBytes(LoadBytes(first));
    // The later record runs from its key to where the file with one entry goes on.
    const size_t start = whole.rfind(key) + key.size();
    // If the key were found only once, both searches would give the same place and the cuts below
    // would hit the wrong record.
    ASSERT_GT(start, whole.find(key) + key.size()) << c.what;
    // The two files differ by exactly one record, key included, so their size difference added to
    // the key's start gives the record's end.
    const size_t end = start - key.size() + (whole.size() - first.size());
    // Stops one byte short of the end, since at the end itself the later record would be complete
    // and replace the first.
    for (size_t n = start; n < end; ++n) {
      std::istringstream in(whole.substr(0, n));
      DbScene s;
      EXPECT_THROW(s.Load(in), CException) << c.what << " " << n;
      ASSERT_EQ(SaveBytes(s), expected) << c.what << " cut at " << n;
    }
  }
}

TEST(DbSceneTest, TextsEndAtTheirFirstNul) {
  // A hand-made version-1 file with one environment entry.
  auto file = [](const std::string& keyBytes, const std::string& valueBytes) {
    std::string b;
    auto u32 = [&](uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    u32(255);
    u32(1);
    u32(1);
    u32(uint32_t(keyBytes.size()));
    b += keyBytes;
    u32(uint32_t(valueBytes.size()));
    b += valueBytes;
    // Four zero words leave the rest of the version 1 file empty.
    for (int i = 0; i < 4; ++i) u32(0);
    return b;
  };
  // The stored length is still consumed in full: five bytes are read for the key, although the
  // text ends after two.
  const DbScene s = LoadBytes(file(std::string("ab\0cd", 5), std::string("\0", 1)));
  ASSERT_EQ(s.environment.size(), 1u);
  EXPECT_EQ(s.environment.begin()->first, "ab");
  EXPECT_EQ(s.environment.begin()->second, "");
  EXPECT_EQ(LoadBytes(file("xyz", "")).environment.at("xyz"), "");  // n = 0 and no NUL
}

TEST(DbSceneTest, VersionTwelveIsRefused) {
  std::string bytes = WriteDbFile(authoring::SampleDbScene());
  const uint32_t twelve = 12;
  std::memcpy(bytes.data() + 4, &twelve, 4);
  // Starting from a filled scene shows that a refused load still clears the old contents and
  // leaves the refused version number behind.
  DbScene s = authoring::SampleDbScene();
  std::istringstream in(bytes);
  try {
    s.Load(in);
    FAIL() << "no exception";
  } catch (const CException& e) {
    EXPECT_STREQ(e.what(), "Load, invalid .db file");
  }
  EXPECT_EQ(s.version, 12u);
  EXPECT_TRUE(s.meshes.empty() && s.nodes.empty() && s.lights.empty() && s.environment.empty());
}

TEST(DbSceneTest, EveryTruncationFailsCleanly) {
  testsupport::LogCapture log;
  for (uint32_t v : {1u, 5u, 8u, 11u}) {
    const std::string bytes = WriteDbFile(authoring::SampleDbScene(), DbFileVersions::All(v));
    // Starts at the empty file and ends one byte short of the complete one.
    for (size_t n = 0; n < bytes.size(); ++n) {
      DbScene s;
      std::istringstream in(bytes.substr(0, n));
      EXPECT_THROW(s.Load(in), CException) << v << " " << n;
    }
  }
  EXPECT_TRUE(log.Contains("endommagé"));
}

TEST(DbSceneTest, DamageKeepsEntriesCompletedBefore) {
  const std::string bytes = WriteDbFile(authoring::SampleDbScene());
  // Cut inside the node section: environment and meshes are complete.
  const size_t cut = bytes.find("child") + 2;
  DbScene s;
  std::istringstream in(bytes.substr(0, cut));
  EXPECT_THROW(s.Load(in), CException);
  EXPECT_EQ(s.environment.size(), 2u);
  EXPECT_EQ(s.meshes.size(), 1u);
  // The cut falls inside the first text "child", before a node is complete, so the unfinished one
  // must not appear as a half-read entry.
  EXPECT_TRUE(s.nodes.empty());
}

TEST(DbSceneTest, HugeCountsFailWithoutAllocating) {
  DbMesh m;
  m.vertices = {C3DVector(1, 2, 3)};
  DbFileContents c;
  c.meshes = {{"m", m}};
  std::string bytes = WriteDbFile(c);
  // Patch the vertex-list count (after the three count words and the empty name list).
  const size_t at = bytes.find(std::string("\x01\x00\x00\x00\x00\x00\x80\x3f", 8));
  ASSERT_NE(at, std::string::npos);
  // At 12 bytes per vertex the first count overflows a 32-bit byte size and the second asks for 3
  // GiB. The count 2 is merely one too many, so later data is taken for a vertex and the reading
  // goes wrong further on.
  for (uint32_t count : {0xFFFFFFFFu, 0x10000000u, 2u}) {
    std::string damaged = bytes;
    std::memcpy(damaged.data() + at, &count, 4);
    DbScene s;
    std::istringstream in(damaged);
    EXPECT_THROW(s.Load(in), CException) << count;
  }
  // Section counts and text lengths alike.
  std::string longText = bytes;
  const uint32_t huge = 0x7FFFFFFF;
  std::memcpy(longText.data() + 12, &huge, 4);  // the first key's length
  DbScene s;
  std::istringstream in(longText);
  EXPECT_THROW(s.Load(in), CException);
}

TEST(DbSceneTest, RecordVersionZeroAndAboveEleven) {
  DbFileContents c = DbFileContents::From(authoring::SampleDbScene());
  DbFileVersions zero = DbFileVersions::All(11);
  // The file itself stays at version 11; only these records claim version 0. Their keys are still
  // read, and the entries hold default values.
  zero.mesh = zero.node = zero.material = zero.animation = 0;
  const DbScene empty = LoadBytes(WriteDbFile(c, zero));
  EXPECT_EQ(empty.meshes.at("box").vertexCount, 0u);
  EXPECT_TRUE(empty.nodes.at("root").name.empty());
  EXPECT_EQ(empty.nodes.at("root").scale, 1.0f);
  std::string high = WriteDbFile(c);
  // Record version 40 reads as 11.
  const size_t meshVersion =
      high.find(std::string("\x0b\x00\x00\x00\x04\x00\x00\x00"
                            "box",
                            11));
  ASSERT_NE(meshVersion, std::string::npos);
  // The word is little-endian with zero upper bytes, so changing its first byte turns 11 into 40.
  high[meshVersion] = 40;
  EXPECT_EQ(SaveBytes(LoadBytes(high)), WriteDbFile(c));
}
