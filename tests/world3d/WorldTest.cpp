// The 3D world object: ".db" and texture loading with their refusals, the scene registry, the
// software frame's copies and depth image, the Direct3D set-up and the shared batch.
#include <gtest/gtest.h>

#include "authoring/DbFileWriter.h"
#include "authoring/TgaWriter.h"
#include "authoring/WorldDevice.h"
#include "authoring/WorldScene.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "host/Display.h"
#include "meshdraw/VertexBatch.h"
#include "render3d/DbScene.h"
#include "support/LogCapture.h"
#include "support/RecordingDevice.h"
#include "world3d/3DScene.h"
#include "world3d/MeshWorld.h"

using namespace Vorngen;

namespace {

// Drives CMeshWorld through a test host: its files map paths to bytes, its backBuffer is the
// screen, and its caps are what the device claims. The host's hardware flag, device, caps and
// buffer format are set before SetupDevice, and SetupDevice comes before loads and frames. On the
// software path a frame goes from the back buffer to m_WorkImage and back; on the Direct3D path
// the calls land in a RecordingDevice and are compared as text.
std::string SmallTga(uint16_t width, uint16_t height, uint32_t color) {
  authoring::TgaFixture t;
  t.width = width;
  t.height = height;
  t.pixels.assign(size_t(width) * height, color);
  return authoring::BuildTga(t);
}

// The world is built on the host, so the host is declared first: it is constructed before the
// world and destroyed after it. A test body starts with SetupDevice already done at 64 by 48, 16
// bits.
struct World : ::testing::Test {
  World() : host(64, 48, 16), world(host) { world.SetupDevice(); }
  authoring::CWorldFileHost host;
  CMeshWorld world;
};

}  // namespace

TEST_F(World, LoadDbReadsTheNamedFileAndRefusesADamagedOneWithItsStreamClosed) {
  host.files["db\\room.db"] = authoring::WriteDbFile(authoring::WorldReferenceScene());
  DbScene scene;
  EXPECT_TRUE(world.LoadDb("room", scene));
  EXPECT_EQ(scene.meshes.count("crate"), 1u);
  EXPECT_FALSE(world.LoadDb("missing", scene));

  // Half of a good file begins correctly and ends too early, so the loader has its stream open
  // when it refuses. The count checked at the end covers the three loads together and would stay
  // above zero if the refusing path skipped the close.
  std::string damaged = host.files["db\\room.db"];
  damaged.resize(damaged.size() / 2);
  host.files["db\\cut.db"] = damaged;
  testsupport::LogCapture log;
  EXPECT_FALSE(world.LoadDb("cut", scene));
  EXPECT_TRUE(log.Contains("LoadDb"));
  EXPECT_EQ(host.openStreams, 0);
}

TEST_F(World, TexturesFallBackToTheCheckerboardForUnsafeLargeOrMissingFiles) {
  host.files["tga\\ok.tga"] = SmallTga(4, 2, 0xFFFF0000);
  host.files["tga\\big.tga"] = SmallTga(4096, 1, 0xFFFF0000);
  host.files["tga\\..\\up.tga"] = SmallTga(4, 2, 0xFFFF0000);
  host.files["tga\\\\abs.tga"] = SmallTga(4, 2, 0xFFFF0000);
  // The width tells the outcome: 4 is the file's own image, 32 the checkerboard. A null `logged`
  // makes no claim about the log.
  struct Case {
    const char* name;
    uint32_t width;
    const char* logged;
  } cases[] = {
      {"ok.tga", 4, nullptr},       {"", 32, nullptr},
      {"absent.tga", 32, nullptr},  {"big.tga", 32, "dépasse 2048"},
      {"..\\up.tga", 32, "refusé"}, {"\\abs.tga", 32, "refusé"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::LogCapture log;
    CTexture texture;
    world.LoadTexture(c.name, texture);
    CMipImage& image = texture.image.MipImage();
    EXPECT_EQ(image.width, c.width);
    ASSERT_NE(image.LevelStart(), nullptr);
    EXPECT_EQ(texture.image.SurfacePart(), nullptr);
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
    }
    const uint16_t first = reinterpret_cast<const uint16_t*>(image.LevelStart())[0];
    // 0xFFFF0000 has red 0xFF, whose top five bits are 31, and 31 shifted left by 11 is 0xF800.
    EXPECT_EQ(first, c.width == 4 ? 0xF800 : 0xFFFF);  // red in r5g6b5, or the white square
  }
  EXPECT_EQ(host.openStreams, 0);
}

TEST_F(World, CreateSceneOnARegisteredKeyReturnsTheRegisteredScene) {
  host.AddReferenceScene();
  C3DScene* first = world.CreateScene("room", authoring::kWorldSceneFile);
  ASSERT_NE(first, nullptr);
  const size_t meshes = world.m_Meshes.size();
  host.files.erase(authoring::kWorldSceneFile);  // a second build could not read it
  EXPECT_EQ(world.CreateScene("room", authoring::kWorldSceneFile), first);
  EXPECT_EQ(world.m_Meshes.size(), meshes);
  // A key not yet registered does need the file, which is gone: the build fails, and no entry for
  // it stays in the registry.
  EXPECT_EQ(world.CreateScene("other", authoring::kWorldSceneFile), nullptr);
  EXPECT_EQ(world.GetScene("other"), nullptr);

  // The first removal takes the scene out and the second finds no such key. Removal does not
  // destroy the scene, which is why it is deleted by hand below.
  EXPECT_TRUE(world.RemoveScene("room"));
  EXPECT_FALSE(world.RemoveScene("room"));
  EXPECT_EQ(world.GetScene("room"), nullptr);
  EXPECT_FALSE(first->RenderNodes().empty());  // still alive: the caller owns it now
  delete first;
}

TEST_F(World, ADisplayResetFreesAndReloadsTexturesAndTheWorkImage) {
  host.AddReferenceScene();
  ASSERT_NE(world.CreateScene("room", authoring::kWorldSceneFile), nullptr);
  CMipImage& texture = world.m_Textures.at(authoring::kWorldTextureName).image.MipImage();
  ASSERT_NE(texture.LevelStart(), nullptr);
  // One texel is saved so that the reload is checked by content, not just by a pointer that is no
  // longer null.
  const uint16_t texel = reinterpret_cast<const uint16_t*>(texture.LevelStart())[5];
  world.ReleaseDeviceResources();
  EXPECT_EQ(texture.LevelStart(), nullptr);
  EXPECT_EQ(world.m_WorkImage.LevelStart(), nullptr);
  world.RestoreDeviceResources();
  ASSERT_NE(texture.LevelStart(), nullptr);
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(texture.LevelStart())[5], texel);
  EXPECT_EQ(world.m_WorkImage.width, 64u);
  EXPECT_NE(world.m_WorkImage.LevelStart(), nullptr);

  // A display of another size: both images follow it.
  world.ReleaseDeviceResources();
  // The new back buffer goes in between release and restore, since the restore takes its sizes
  // from the host: 80 by 60 in place of 64 by 48.
  host.backBuffer.Create(80, 60, CPixelFormat(kFormatR5G6B5));
  world.RestoreDeviceResources();
  EXPECT_EQ(world.m_WorkImage.width, 80u);
  EXPECT_EQ(world.m_ZBuffer.width, 80u);
  EXPECT_EQ(world.m_ZBuffer.height, 60u);
}

TEST_F(World, FindMaterialWalksTheRegistryByTheMaterialsOwnName) {
  // Key and name differ, which tells a walk over the names from a look-up by key: "key" itself
  // must not be found.
  world.m_Materials["key"].name = "Verre";
  EXPECT_EQ(world.FindMaterial("Verre"), &world.m_Materials["key"]);
  EXPECT_EQ(world.FindMaterial("verre"), nullptr);  // bytes compared
  EXPECT_EQ(world.FindMaterial("key"), nullptr);
}

TEST(WorldFrame, SoftwareFramesCopyOnlyTheViewportOfA32BitScreen) {
  authoring::CWorldFileHost host(64, 48, 32);
  CMeshWorld world(host);
  world.SetupDevice();
  CMipImage& back = host.backBuffer;
  // No two pixels get the same value: x is added to the low byte and y to the next. With x up to
  // 63 and y up to 47 neither carries (0x57 + 63 = 0x96, 0x34 + 47 = 0x63), so a shifted copy
  // shows.
  for (uint32_t y = 0; y < back.height; ++y)
    for (uint32_t x = 0; x < back.width; ++x)
      reinterpret_cast<uint32_t*>(back.Row(int(y)))[x] = 0xFF123457u + x + (y << 8);
  world.SetViewport(CIntRect(10, 5, 29, 14));
  world.BeginFrame();
  world.EndFrame();
  int changedInside = 0;
  for (uint32_t y = 0; y < back.height; ++y)
    for (uint32_t x = 0; x < back.width; ++x) {
      const uint32_t v = reinterpret_cast<uint32_t*>(back.Row(int(y)))[x];
      const bool inside = x >= 10 && x <= 29 && y >= 5 && y <= 14;
      if (inside)
        changedInside += v != 0xFF123457u + x + (y << 8);
      else
        ASSERT_EQ(v, 0xFF123457u + x + (y << 8)) << x << "," << y;
    }
  // No pixel inside can come back equal: red 0x12 keeps its top five bits, 2, which widen to 0x10.
  EXPECT_EQ(changedInside, 20 * 10);  // through r5g6b5 and back: low bits and alpha gone
}

TEST(WorldFrame, SixteenBitScreensAreCopiedWithoutConversion) {
  for (int format : {kFormatR5G6B5, kFormatA1R5G5B5}) {
    authoring::CWorldFileHost host(40, 30, 16);
    host.backBuffer.Create(40, 30, CPixelFormat(format));
    CMeshWorld world(host);
    world.SetupDevice();
    // The values reach 39 * 977 + 29 * 31 = 39002. Those above 32767 set the top bit, which is
    // alpha in a1r5g5b5 and red in r5g6b5, so a copy through another format would show.
    for (uint32_t y = 0; y < 30; ++y)
      for (uint32_t x = 0; x < 40; ++x)
        reinterpret_cast<uint16_t*>(host.backBuffer.Row(int(y)))[x] = uint16_t(x * 977 + y * 31);
    world.BeginFrame();
    for (uint32_t y = 0; y < 30; ++y)
      for (uint32_t x = 0; x < 40; ++x)
        ASSERT_EQ(reinterpret_cast<uint16_t*>(world.m_WorkImage.Row(int(y)))[x],
                  uint16_t(x * 977 + y * 31));
    world.EndFrame();
    EXPECT_EQ(reinterpret_cast<uint16_t*>(host.backBuffer.Row(29))[39],
              uint16_t(39 * 977 + 29 * 31));
  }
}

TEST(WorldFrame, ADepthFormatWithoutPixelsLeavesTheSoftwarePathWithoutDepth) {
  testsupport::LogCapture log;
  CMipImage image;
  // A default CPixelFormat describes no pixels, so the image stays empty and the refusal is
  // logged. The same image object is then accepted with a real depth format.
  EXPECT_FALSE(CMeshWorld::CreateDepthImage(image, 64, 48, CPixelFormat()));
  EXPECT_EQ(image.LevelStart(), nullptr);
  EXPECT_TRUE(log.Contains("sans profondeur"));
  EXPECT_TRUE(CMeshWorld::CreateDepthImage(image, 64, 48, CPixelFormat(kFormatZ32)));
  EXPECT_NE(image.LevelStart(), nullptr);
}

TEST(WorldDevice, SetupStatesAndTheAdapterLine) {
  for (uint32_t vendor : {0x10DEu, 0x1002u}) {
    testsupport::RecordingDevice device;
    authoring::CWorldFileHost host(64, 48, 16);
    host.hardware = true;
    host.device = &device;
    host.caps.alphaCmpCaps = 0x2;
    host.caps.vendorId = vendor;
    testsupport::LogCapture log;
    CMeshWorld world(host);
    world.SetupDevice();
    EXPECT_EQ(log.Contains("NVIDIA card"), vendor == 0x10DE);
    EXPECT_EQ(world.m_RenderStates.m_Capabilities, 3u);
    // An entry is the call and its arguments: "RS 7 1" sets render state 7, depth testing, to 1; a
    // TSS entry gives stage, state and value. Order and repeats count: "TSS 0 13" goes to 3 and
    // later to 1, and folding the two would fail the comparison.
    const std::vector<std::string> expected = {
        "RS 25 5",    "RS 24 63",   "RS 22 1",    "RS 7 1",    "RS 4 1",     "TSS 0 2 2",
        "TSS 0 3 0",  "TSS 0 1 3",  "TSS 0 5 2",  "TSS 0 6 0", "TSS 0 4 3",  "TSS 0 16 2",
        "TSS 0 17 2", "TSS 0 13 3", "TSS 0 14 3", "RS 23 4",   "TSS 1 1 1",  "TSS 0 13 1",
        "TSS 0 14 1", "RS 27 0",    "TSS 0 2 2",  "TSS 0 3 0", "TSS 0 1 3",  "TSS 0 5 2",
        "TSS 0 6 0",  "TSS 0 4 3",  "RS 19 2",    "RS 20 2",   "TSS 0 16 2", "TSS 0 17 2"};
    EXPECT_EQ(device.calls, expected);
  }
}

// One frame of the reference scene on the Direct3D path: the frame's defaults, the vendor's
// transforms, the crate, its lid and the near cube (cut: 21 vertices) drawn now, the glass
// deferred to the end under its translucent states, then the depth states after the end; the
// vertices pinned by a hash. Without a DirectDraw object no texture surface can be made: the
// texture and its checkerboard are refused, logged, and the faces drawn without a texture.
TEST(WorldDevice, OneFrameOfTheReferenceSceneGivesItsCallList) {
  testsupport::RecordingDevice device;
  authoring::CWorldFileHost host(640, 480, 16);
  host.hardware = true;
  host.device = &device;
  host.caps.vendorId = 0x10DE;
  host.AddReferenceScene();
  testsupport::LogCapture log;
  CMeshWorld world(host);
  world.SetupDevice();
  C3DScene* scene = world.CreateScene("room", authoring::kWorldSceneFile);
  ASSERT_NE(scene, nullptr);
  scene->AddLights();
  // Clearing the record here keeps calls made by the set-up, the scene's creation and its lights
  // out of the frame's list.
  device.Reset();
  world.BeginFrame();
  scene->Draw(0);
  world.EndFrame();
  std::string calls;
  for (const std::string& c : device.calls) calls += c + "|";
  // The three opaque draws share their states and differ in the vertex count. Primitive type 4 is
  // a triangle list, so 18 vertices are six triangles and the near cube's 21 are seven.
  auto opaque = [](int vertices) {
    return "TEX 0 null|RS 27 0|RS 14 1|RS 7 1|TSS 0 1 2|RS 15 0|DRAW 4 0x2c4 " +
           std::to_string(vertices) + " 24|";
  };
  // The frame's defaults, the vendor's transforms, the crate, the lid, the near cube, the glass.
  const std::string expected =
      "BEGIN|TSS 0 13 1|TSS 0 14 1|RS 27 0|TSS 0 2 2|TSS 0 3 0|TSS 0 1 3|TSS 0 5 2|TSS 0 6 0|"
      "TSS 0 4 3|RS 19 2|RS 20 2|TSS 0 16 2|TSS 0 17 2|XFORM 1|XFORM 2|XFORM 3|" +
      opaque(18) + opaque(18) + opaque(21) +
      "TEX 0 null|TSS 0 1 4|TSS 0 4 3|RS 27 1|RS 19 5|RS 20 6|RS 15 0|DRAW 4 0x2c4 12 24|"
      "END|RS 14 0|RS 7 0|";
  EXPECT_EQ(calls, expected);
  // Each byte is xored in before the multiplication, so the order of the bytes counts as well as
  // their values; the arithmetic wraps at 64 bits. The pinned result belongs to this start value,
  // this multiplier and this vertex layout.
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : device.vertexBytes) hash = (hash ^ c) * 1099511628211ull;
  EXPECT_EQ(hash, 14677282926712557687ull);
  EXPECT_TRUE(log.Contains("world.tga : création de surface impossible")) << log.Text();
  EXPECT_TRUE(log.Contains("damier world.tga impossible"));
}

// The capability lines follow DirectX's bit values: BOTHSRCALPHA is 0x800, BOTHINVSRCALPHA
// 0x1000; order-independent translucency 0x80000.
TEST(WorldDevice, CapabilityLinesFollowTheirBits) {
  struct Case {
    uint32_t src, dest, raster;
    std::vector<std::string> lines;
  } cases[] = {
      {0x800, 0, 0, {"src D3DBLENDCAPS_BOTHSRCALPHA"}},
      {0x1000, 0, 0, {"src D3DPBLENDCAPS_BOTHINVSRCALPHA"}},
      {0x30,
       0x30,
       0x80000,
       {"src D3DPBLENDCAPS_SRCALPHA", "src D3DPBLENDCAPS_INVSRCALPHA",
        "dest D3DPBLENDCAPS_SRCALPHA", "dest D3DPBLENDCAPS_INVSRCALPHA",
        "D3DPRASTERCAPS_TRANSLUCENTSORTINDEPENDENT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    testsupport::RecordingDevice device;
    authoring::CWorldFileHost host(64, 48, 16);
    host.hardware = true;
    host.device = &device;
    // 0x30 joins two bits, 0x10 for SRCALPHA and 0x20 for INVSRCALPHA, so the third case expects
    // two source lines and two destination lines.
    host.caps.srcBlendCaps = c.src;
    host.caps.destBlendCaps = c.dest;
    host.caps.rasterCaps = c.raster;
    testsupport::LogCapture log;
    CMeshWorld world(host);
    world.SetupDevice();
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    // The whole text is compared: an extra line fails, and source lines must come before
    // destination lines, with the raster line last.
    EXPECT_EQ(log.Text(), expected);
  }
}

TEST(WorldDevice, TheWorldsBatchIsTheSharedOneWhileItLives) {
  authoring::CWorldFileHost host(64, 48, 16);
  CVertexBatch& own = SharedBatch();
  {
    CMeshWorld world(host);
    EXPECT_EQ(&SharedBatch(), &world.m_Batch);
  }
  EXPECT_EQ(&SharedBatch(), &own);
  // The older world has to end while the younger lives, which takes a heap object: locals are
  // destroyed in reverse order.
  auto first = std::make_unique<CMeshWorld>(host);
  CMeshWorld second(host);
  first.reset();  // another world's batch stays installed
  EXPECT_EQ(&SharedBatch(), &second.m_Batch);
}

// On the OpenGL device the set-up finds the device's capabilities: alpha testing is set up
// and the blend lines are logged; the adapter is not NVIDIA's.
TEST(WorldDevice, TheOpenGlDeviceReportsItsBlendAndAlphaCapabilities) {
  authoring::CWorldDeviceHost host(64, 48, 32);
  std::string why;
  if (!host.Open("llvmpipe", "0", why)) GTEST_SKIP() << "no OpenGL device: " << why;
  testsupport::LogCapture log;
  CMeshWorld world(host);
  world.SetupDevice();
  EXPECT_EQ(world.m_RenderStates.m_Capabilities, 3u);
  EXPECT_FALSE(world.m_RenderStates.m_VendorFlag);
  for (const char* line : {"src D3DBLENDCAPS_BOTHSRCALPHA", "src D3DPBLENDCAPS_BOTHINVSRCALPHA",
                           "src D3DPBLENDCAPS_INVSRCALPHA", "dest D3DPBLENDCAPS_SRCALPHA"})
    EXPECT_TRUE(log.Contains(line)) << line;
  EXPECT_FALSE(log.Contains("TRANSLUCENTSORTINDEPENDENT"));
  EXPECT_FALSE(log.Contains("NVIDIA card"));
}

// A device host gives the display back as it found it when it goes, also where none was
// installed before it (its context, left installed, would keep another driver from starting).
TEST(WorldDevice, ADeviceHostLeavesNoDirectXObjectBehind) {
  host::SetDisplay(nullptr);
  std::string why;
  {
    authoring::CWorldDeviceHost host(64, 48, 16);
    if (!host.Open("llvmpipe", "0", why)) GTEST_SKIP() << "no OpenGL device: " << why;
    EXPECT_NE(GetDirect3DDevice(), nullptr);
  }
  EXPECT_EQ(GetDirect3DDevice(), nullptr);
  // SetDisplay returns the display it replaces, so a null result shows that the host has taken
  // itself out.
  EXPECT_EQ(host::SetDisplay(nullptr), nullptr);
}
