// Text dump of ".db" scenes, and the dbtool that prints it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "authoring/DbFileWriter.h"
#include "render3d/DbScene.h"
#include "support/TempDir.h"

using namespace Vorngen;

namespace {

// Compares the text written by streaming a DbScene with literal strings, then runs the command
// line tool on a real file and expects the same text. Dump serves both sides: the in-memory tests
// pin its wording, and the tool test uses its result as the reference. Each section opens with the
// rule held here, which begins and ends with a line break.
const std::string kSep =
    "\n--------------------------------------------------------------------------------\n";

std::string Dump(const DbScene& s) {
  std::ostringstream out;
  out << s;
  return out.str();
}

}  // namespace

// Sections without entries leave out their heading too; the environment section is written
// regardless, as it carries the version.
TEST(DbDumpTest, EmptyScene) {
  EXPECT_EQ(Dump(DbScene()), kSep + "Environnement :\n\n.db version : 0\n\n");
}

TEST(DbDumpTest, SmallSceneMatchesGoldenText) {
  DbScene s = authoring::SampleDbScene();
  // The dump takes mesh sizes from these count fields, not from the lists, which stay empty here.
  // The totals add up as 4 + 8 = 12 vertices and 2 + 12 = 14 faces.
  s.meshes["flat"].vertexCount = 8;
  s.meshes["flat"].faceCount = 12;
  s.animations["linear"].linearRotationKeys.resize(3);
  s.animations["linear"].linearScaleKeys.resize(2);
  s.animations["linear"].linearPositionKeys.resize(1);
  // The frame count is printed as a signed number, hence -1 in the expected text.
  s.animations["linear"].frameCount = 0xFFFFFFFF;
  const std::string expected = kSep +
                               "Environnement :\n\n"
                               ".db version : 11\n\n"
                               "author : atelier\n"
                               "fps : 25\n" +
                               kSep +
                               "Materials :\n\n"
                               "stone : stone.tga tile mipmap 0.25\n" +
                               kSep +
                               "Meshes :\n\n"
                               "box : 4 vertices, 2 faces\n"
                               "flat : 8 vertices, 12 faces\n"
                               "\n"
                               "12 vertices, 14 faces\n" +
                               kSep +
                               "Hierarchy :\n\n"
                               "root : box (s)  : top \n"
                               "  child : box :  \n" +
                               kSep +
                               "Animations :\n\n"
                               "linear : -1 frames, 3 r, 1 p, 2 s, 0 m\n"
                               "root : 30 frames, 2 r, 3 p, 2 s, 1 m\n" +
                               kSep +
                               "Cameras :\n\n"
                               "cam\n" +
                               kSep +
                               "Lights :\n\n"
                               "sun - a : 255 32 16 128 - d : 128 128 128 255 - s : 64\n";
  EXPECT_EQ(Dump(s), expected);
}

TEST(DbDumpTest, MaterialFlagWordsInFixedOrder) {
  DbScene s;
  DbMaterial& m = s.materials["m"];
  m.textureName = "t.tga";
  // The two masks overlap in 0x09, so the value is 0x400BF.
  m.flags = 0x40009 | 0x3F | 0x80;
  m.transparency = 1.5f;
  EXPECT_NE(Dump(s).find("m : t.tga tile clamp mirror opacity additive substractive mipmap 1.5\n"),
            std::string::npos);
}

TEST(DbDumpTest, ParentNameCyclesAndOrphansAreNotWritten) {
  DbScene s;
  // Key and name are separate on purpose: the dump prints the key, but children find their parent
  // by name.
  auto node = [&](const std::string& key, const std::string& name, const std::string& parent) {
    DbNode& n = s.nodes[key];
    n.name = name;
    n.parentName = parent;
  };
  node("a", "a", "");
  node("b", "b", "a");
  node("loop", "a", "b");  // its name is an ancestor's: it would walk a's children again
  // A node that is its own parent is never reached from a root, and neither is one whose parent
  // does not exist.
  node("self", "self", "self");
  node("orphan", "orphan", "nobody");
  const std::string dump = Dump(s);
  EXPECT_NE(dump.find("a :  :  \n  b :  :  \n    loop :  :  \n"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("self"), std::string::npos);
  EXPECT_EQ(dump.find("orphan"), std::string::npos);
  // loop's children (the nodes whose parent is "a") are not written a second time.
  EXPECT_EQ(dump.find("b :", dump.find("loop")), std::string::npos);
}

TEST(DbToolTest, DumpPrintsTheSummary) {
  const char* bin = std::getenv("ENGINE_BIN_DIR");
  // Building a std::string from a null pointer is undefined, so the test has to stop here when the
  // variable is not set.
  ASSERT_NE(bin, nullptr);
  testsupport::TempDir dir;
  const DbScene scene = authoring::SampleDbScene();
  const auto file = dir.Write("scene.db", authoring::WriteDbFile(scene));
  const std::string out = (dir.Path() / "out.txt").string();
  const std::string cmd = std::string(bin) + "/dbtool dump " + file.string() + " > " + out;
  // The shell has to have written out.txt before it is read below.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(dir.Read("out.txt"), Dump(scene));
  // A damaged file fails with a message and a non-zero status.
  const auto bad = dir.Write("bad.db", authoring::WriteDbFile(scene).substr(0, 40));
  EXPECT_NE(
      std::system((std::string(bin) + "/dbtool dump " + bad.string() + " 2>/dev/null").c_str()), 0);
}
