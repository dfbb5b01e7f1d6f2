// Software face drawing: the vertex push, the material's raster state and texture locks, the
// near/far cut into the vertex slots, the emitters, and a lit, textured, cut cube drawn into
// 16- and 32-bit targets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "image/Texture.h"
#include "meshdraw/FaceKeys.h"
#include "meshdraw/FaceRig.h"
#include "meshdraw/SoftRenderStates.h"
#include "meshdraw/SoftVertexPush.h"
#include "raster/Rasterizer.h"

using namespace meshtest;

namespace {

// The polygons the recording triangle routine received, slot by slot.
std::vector<std::vector<RasterVertex>> gDrawn;
// Copies the slots from the first up to pVertexEnd, so a polygon's size is the number of vertices
// pushed, and later pushes leave the recorded values alone.
void RecordPolygon(SpanContext& c) { gDrawn.emplace_back(c.aVertex, c.pVertexEnd); }

// The fixture draws into a 16 x 16 target with a Z32 depth buffer. Member order matters: raster is
// built on *context, so context comes first, and textures precede states, so a material a test
// leaves set still finds its image at teardown.
struct SoftFaces : ::testing::Test {
  SoftFaces()
      : context(std::make_unique<SpanContext>()),
        raster(*context),
        target(16, 16, CPixelFormat(kFormatR5G6B5)),
        depth(16, 16, CPixelFormat(kFormatZ32)) {
    raster.SetProcessorKind(FeaturesForProcessorKind(kProcessorPlainC));
    raster.SetClipRect(CIntRect(0, 0, 15, 15));
    raster.SetTarget(&target);
    raster.SetZBuffer(&depth);
    raster.BeginFrame();
    rig.renderer.m_Output = &raster;
    rig.renderer.m_MaterialState = &states;
    // gDrawn is a global and outlives each fixture, so without this a test would count the
    // polygons of the one before.
    gDrawn.clear();
  }
  // Makes RecordPolygon the triangle routine. Tests that call this compare the vertices handed
  // over; those that don't go through the rasterizer's own routines.
  void Record() {
    InstallForeignRoutines(*context, this, 0, 0x0601, &RecordPolygon, nullptr, nullptr, "record");
  }
  // Makes a 4 x 4 texture owned by the fixture. The reference stays valid when later calls grow
  // the vector, because the vector holds pointers and the textures themselves don't move.
  CTexture& Texture(int format, bool palette = false) {
    textures.push_back(std::make_unique<CTexture>());
    CMipImage& image = textures.back()->image.MipImage();
    if (palette)
      EXPECT_TRUE(image.CreateWithPalette(4, 4, CPixelFormat(format), 256, 35,
                                          CPixelFormat(kFormatR5G6B5)));
    else
      EXPECT_TRUE(image.Create(4, 4, CPixelFormat(format)));
    return *textures.back();
  }
  std::unique_ptr<SpanContext> context;
  Rasterizer raster;
  CMipImage target, depth;
  std::vector<std::unique_ptr<CTexture>> textures;  // outlive the locks of the states
  CSoftRenderStates states;
  FaceRig rig;
};

}  // namespace

TEST_F(SoftFaces, PushFillsPositionsInOrderAndRefusesPastTheLastSlot) {
  ResetVertices(raster);
  RasterVertex& first = context->aVertex[0];
  // A marker: the push writes position and rhw only, so this coordinate must still be 7
  // afterwards.
  first.fU = 7.0f;
  SetVertexColor(raster, C3DColor(0.25f, 0.5f, 0.75f, 1.0f));
  EXPECT_TRUE(PushVertex(raster, CScreenVertex{1, 2, 3, 4}));
  EXPECT_EQ(first.fX, 1.0f);
  EXPECT_EQ(first.fY, 2.0f);
  EXPECT_EQ(first.fRhw, 4.0f);  // the depth is not carried
  EXPECT_EQ(first.fU, 7.0f);
  EXPECT_EQ(first.fBlue, 0.75f);
  // The colour goes to the slot the next push will fill. One vertex is in, so this lands in slot 1
  // and slot 0 keeps its 0.25 red.
  SetVertexColor(raster, C3DColor(1, 1, 1, 1));  // after the push: the next slot
  EXPECT_EQ(first.fRed, 0.25f);
  EXPECT_EQ(context->aVertex[1].fRed, 1.0f);
  // Starts at 1 because one vertex is already in; the loop fills exactly the remaining slots, and
  // the push after it must be refused.
  for (int i = 1; i < kMaxRasterVertices; ++i) EXPECT_TRUE(PushVertex(raster, CScreenVertex{}));
  EXPECT_FALSE(PushVertex(raster, CScreenVertex{}));
  // With every slot taken there is no next slot to colour; the call must leave the count
  // unchanged.
  SetVertexColor(raster, C3DColor(1, 1, 1, 1));
  EXPECT_EQ(VertexCount(*context), kMaxRasterVertices);
}

TEST_F(SoftFaces, FewerThanThreeVerticesDrawNothing) {
  Record();
  // gDrawn is not cleared between rounds. The counts still work, since n = 0, 1 and 2 add nothing
  // and only the last round adds one polygon.
  for (int n = 0; n <= 3; ++n) {
    ResetVertices(raster);
    for (int i = 0; i < n; ++i) PushVertex(raster, CScreenVertex{float(i), 1, 0, 1});
    DrawTriangle(raster);
    EXPECT_EQ(gDrawn.size(), n == 3 ? 1u : 0u) << n;
    // Drawing does not empty the slots, so each polygon has to begin with ResetVertices.
    EXPECT_EQ(VertexCount(*context), n);
  }
}

TEST_F(SoftFaces, MaterialMasksAreServedByARow) {
  CMipImage target32(16, 16, CPixelFormat(kFormatX8R8G8B8));
  struct Row {
    const char* name;
    uint32_t flags;
    int texture;  // 0 untextured
    bool palette, gouraud, zbuffer, target32;
    uint32_t mask;
  };
  const uint32_t kBlend = kMaterialConstantColor;
  // Neighbouring rows show how the settings combine. Untextured gouraud faces get 0x7 with depth
  // but 0x1 without it, the same mask as the flat row. The alpha test changes the mask on its own,
  // but gives way when additive or darkening is also set.
  const Row rows[] = {
      {"flat", 0, 0, false, false, true, false, 0x1},
      {"mono untextured, depth", 0, 0, false, true, true, false, 0x7},
      {"mono untextured", 0, 0, false, true, false, false, 0x1},
      {"keyed, mono, depth", kMaterialAlphaTest, kFormatR5G6B5, false, true, true, false, 0x70000e},
      {"additive blend colour, paletted", kBlend | kMaterialAdditive, kFormatPalette8, true, true,
       false, false, 0x1220800a},
      {"keyed additive drops the key", kMaterialAlphaTest | kMaterialAdditive, kFormatR5G6B5, false,
       false, true, false, 0x220000e},
      {"keyed subtractive paletted drops the key", kMaterialAlphaTest | kMaterialDarkening,
       kFormatPalette8, true, false, false, false, 0x820800a},
      {"keyed paletted", kMaterialAlphaTest, kFormatPalette8, true, false, false, false, 0x60800a},
      {"32-bit texels, mono, depth", 0, kFormatX8R8G8B8, false, true, true, true, 0x30400e},
      {"keyed 32-bit texels", kMaterialAlphaTest, kFormatA8R8G8B8, false, false, false, true,
       0x60400a},
  };
  for (const Row& r : rows) {
    raster.SetTarget(r.target32 ? static_cast<CImage*>(&target32) : &target);
    raster.BeginFrame();
    states.gouraudMono = r.gouraud;
    states.zBuffer = r.zbuffer;
    CMaterial m;
    m.flags = r.flags;
    // The 1.5 lies above the range on purpose, to show that a component is clamped before it is
    // packed.
    m.m_DiffuseColor = C3DColor(1.0f, 0.5f, 1.5f, 0.0f);
    if (r.texture) m.texture = &Texture(r.texture, r.palette);
    EXPECT_EQ(states.SetMaterial(raster, &m), 1) << r.name;
    // The rsZi32 bit is masked out, so the rows leave it unstated.
    EXPECT_EQ(context->mState & ~uint32_t(rsZi32), r.mask) << r.name;
    EXPECT_STRNE(raster.GetVariant()->name, "wireframe") << r.name;
    // Alpha 0 gives 00, red 1.0 gives FF, green 0.5 * 255 = 127.5 is cut to 7F, and blue 1.5 is
    // clamped to FF.
    EXPECT_EQ(raster.GetColor().value, 0x00FF7FFFu) << r.name;
    // Undoes the row's texture lock and binding before the next row sets its own material.
    states.ReleaseMaterial(raster, &m);
  }
  // target32 dies with this test while raster lives on in the fixture, and the last rows leave it
  // bound.
  raster.SetTarget(&target);
}

TEST_F(SoftFaces, NullAndBlendColorMaterials) {
  EXPECT_EQ(states.SetMaterial(raster, nullptr), 1);
  EXPECT_EQ(context->mState, uint32_t(rsFlat));
  EXPECT_EQ(raster.GetColor().value, 0xFFFFFFFFu);
  CMaterial blend;
  blend.flags = kMaterialConstantColor | kMaterialAlphaTest;
  blend.m_DiffuseColor = C3DColor(0, 0, 0, 0);
  blend.texture = &Texture(kFormatR5G6B5);
  // A constant colour without additive blending returns 2 and sets nothing: the colour is still
  // the white of the null material, although this diffuse is all zero, and no texture is bound.
  // Faces of such a material are deferred by EmitFacesSoft.
  EXPECT_EQ(states.SetMaterial(raster, &blend), 2);
  EXPECT_EQ(raster.GetColor().value, 0xFFFFFFFFu);
  EXPECT_EQ(raster.GetTexture(), nullptr);
  // With additive blending the blend colour is the shade colour.
  blend.flags = kMaterialConstantColor | kMaterialAdditive;
  blend.m_EmissiveColor = C3DColor(0.5f, 0.25f, 1.0f, 0.0f);
  EXPECT_EQ(states.SetMaterial(raster, &blend), 1);
  // The shade scale is 32 for 1.0, so emissive 0.5 gives 16. The diffuse colour is zero and cannot
  // be the source.
  EXPECT_EQ(context->nShadeR, 16);
  EXPECT_EQ(context->nShadeB, 32);
  EXPECT_NE(context->mState & rsVarTransparency, 0u);
}

TEST_F(SoftFaces, TexturesStayLockedAndBoundUntilTheRelease) {
  CMaterial m;
  m.texture = &Texture(kFormatPalette8, true);
  CMipImage& image = m.texture->image.MipImage();
  EXPECT_EQ(states.SetMaterial(raster, &m), 1);
  // The two locks differ in kind: the texels are held for reading, the palette for writing.
  EXPECT_EQ(image.flags & CImage::kLockBits, CImage::kLockRead);
  EXPECT_EQ(image.Palette().flags & CImage::kLockBits, CImage::kLockWrite);
  EXPECT_EQ(raster.GetTexture(), &image);
  EXPECT_EQ(raster.GetPalette(), &image.Palette());
  states.ReleaseMaterial(raster, &m);
  EXPECT_FALSE(image.IsLocked());
  EXPECT_FALSE(image.Palette().IsLocked());
  EXPECT_EQ(raster.GetTexture(), nullptr);
  EXPECT_EQ(raster.GetPalette(), nullptr);
  // An image someone else holds locked is bound as it is and left locked.
  image.flags |= CImage::kLockHeld;
  states.SetMaterial(raster, &m);
  states.ReleaseMaterial(raster, &m);
  EXPECT_TRUE(image.IsLocked());
}

// The texture is drawn from the states' level, lowered to the image's last one.
TEST_F(SoftFaces, TexturesAreBoundAtTheTextureLevel) {
  textures.push_back(std::make_unique<CTexture>());
  CMipImage& image = textures.back()->image.MipImage();
  // Two levels, 8 x 8 and 4 x 4. Levels 3 and 255 are both lowered to level 1, so the expected
  // width is 4.
  ASSERT_TRUE(image.Create(8, 8, CPixelFormat(kFormatR5G6B5), 0, 2));
  CMaterial m;
  m.texture = textures.back().get();
  const struct {
    uint8_t level;
    uint32_t width;
  } cases[] = {{0, 8}, {1, 4}, {3, 4}, {255, 4}};
  for (const auto& c : cases) {
    states.textureLevel = c.level;
    ASSERT_EQ(states.SetMaterial(raster, &m), 1);
    EXPECT_EQ(image.width, c.width) << int(c.level);
    // The shift is the log of the row's bytes: 8 texels * 2 bytes = 16 = 1 << 4, and 4 * 2 = 8 = 1
    // << 3.
    EXPECT_EQ(context->nTexRowShift, c.width == 8 ? 4 : 3) << int(c.level);  // 16-bit rows
    states.ReleaseMaterial(raster, &m);
    // While bound, the image itself reports the size of the chosen level; the release has to put
    // it back to level 0.
    EXPECT_EQ(image.width, 8u);
  }
}

TEST_F(SoftFaces, CutTablePushedInOrder) {
  Record();
  for (uint16_t k = 0; k < 3; ++k) rig.Diffuse(k, 0xFF000000u);
  // In the first row corner 0 is at z = 0.5 and the others at 10, with the near plane at 1. Edge 2
  // -> 0 is cut at t = (1 - 10) / (0.5 - 10), about 0.947, edge 0 -> 1 is cut likewise, and
  // corners 1 and 2 follow: four vertices.
  for (const CutRow& row : kCutRows) {
    gDrawn.clear();
    for (uint16_t k = 0; k < 3; ++k) rig.Vertex(k, At(k, row.corners[k]));
    // Has to come after the vertices, since the face flags are the OR of their codes, and before
    // AtFace, whose cursors point into the arrays rebuilt here.
    rig.Faces({0, 1, 2}, {1});
    rig.AtFace(0);
    rig.renderer.ClipFaceSoft<0x20001>(rig.camera);
    const std::vector<CScreenVertex> expected = ExpectedPolygon(rig, row);
    if (expected.empty()) {
      EXPECT_TRUE(gDrawn.empty());
      continue;
    }
    ASSERT_EQ(gDrawn.size(), 1u);
    ASSERT_EQ(gDrawn[0].size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      // The comparison is exact, so the cut must agree with CutAt to the last bit, including the
      // direction prev -> cur in which t is measured.
      EXPECT_EQ(gDrawn[0][i].fX, expected[i].x) << i;
      EXPECT_EQ(gDrawn[0][i].fY, expected[i].y) << i;
      EXPECT_EQ(gDrawn[0][i].fRhw, expected[i].rhw) << i;
    }
    // The clip code keeps the low six bits of the face flags, which drops kVertexUsed.
    EXPECT_EQ(rig.renderer.m_FaceClipCode, rig.renderer.m_FaceFlags[0] & 0x3Fu);
  }
}

TEST_F(SoftFaces, KeysWithoutColorOrCoordinatesWriteWhiteAndZero) {
  Record();
  rig.Vertex(0, C3DVector(0, 0, 5));
  rig.Vertex(1, C3DVector(1, 0, 5));
  rig.Vertex(2, C3DVector(0, 1, 5));
  rig.Faces({0, 1, 2}, {1});
  // Only corner 1 gets colours and coordinates, and only slot 1 is checked below. The specular is
  // green against a red diffuse, and stage 1 holds the coordinates swapped, so a mix-up of sources
  // would show.
  rig.Diffuse(1, 0x80FF0000u);
  rig.Specular(1, 0xFF00FF00u);
  rig.TexCoords(0, 1, 0.5f, 0.25f);
  // Fills the slots with 9, so that a colour or coordinate the emitter fails to write is not
  // mistaken for a default.
  for (RasterVertex& v : context->aVertex) v = RasterVertex{9, 9, 9, 9, 9, 9, 9, 9, 9};
  // Specular colours and stage-1 coordinates do not reach the slots.
  const struct {
    uint32_t key;
    C3DColor color;
    CTexCoord uv;
  } cases[] = {{0x0, {1, 1, 1, 0}, {0, 0}},
               {0x40000, {1, 1, 1, 0}, {0, 0}},
               {0x60000, {1, 0, 0, 0}, {0, 0}},
               {0x3, {1, 1, 1, 0}, {0.5f, 0.25f}},
               {0x60003, {1, 0, 0, 0}, {0.5f, 0.25f}}};
  for (const auto& c : cases) {
    gDrawn.clear();
    rig.AtFace(0);
    // Turns the run-time key into the template argument EmitFaceSoft needs.
    DispatchFaceKey(c.key, [&]<uint32_t Key>() { rig.renderer.EmitFaceSoft<Key>(); });
    ASSERT_EQ(gDrawn.size(), 1u) << c.key;
    const RasterVertex& v = gDrawn[0][1];
    EXPECT_EQ(v.fRed, c.color.r) << c.key;
    EXPECT_EQ(v.fGreen, c.color.g) << c.key;
    EXPECT_EQ(v.fBlue, c.color.b) << c.key;
    EXPECT_EQ(v.fU, c.uv.u) << c.key;
    EXPECT_EQ(v.fV, c.uv.v) << c.key;
  }
}

TEST_F(SoftFaces, GroupsAreReleasedAndTranslucentFacesDeferred) {
  for (uint16_t k = 0; k < 4; ++k) rig.Vertex(k, C3DVector(float(k), float(k % 2), 5));
  rig.Vertex(4, C3DVector(0, 0, 0.5f));
  // The first group is one textured face. The second holds two translucent ones, the latter with
  // vertex 4 at z = 0.5, in front of the near plane, so its cut leaves four vertices.
  rig.Faces({0, 1, 2, 1, 2, 3, 4, 1, 2}, {1, 2});
  CMaterial textured;
  textured.texture = &Texture(kFormatR5G6B5);
  CMaterial translucent;
  translucent.flags = kMaterialConstantColor;
  rig.renderer.m_GroupMaterials = {&textured, &translucent};
  rig.renderer.m_DrawTag = 3;
  rig.renderer.EmitFacesSoft(rig.camera, rig.mesh, 0);
  EXPECT_FALSE(textured.texture->image.MipImage().IsLocked());
  EXPECT_EQ(raster.GetTexture(), nullptr);
  ASSERT_EQ(rig.renderer.m_DeferredFaces.size(), 2u);
  EXPECT_EQ(rig.renderer.m_DeferredFaces[0].vertexCount, 3u);
  EXPECT_EQ(rig.renderer.m_DeferredFaces[1].vertexCount, 4u);  // cut at the near plane
  EXPECT_EQ(rig.renderer.m_DeferredFaces[1].drawTag, 3u);
  // The tag is copied into the deferred faces and then cleared, so it holds for one emit only.
  EXPECT_EQ(rig.renderer.m_DrawTag, 0u);
  // Deferred faces count as drawn: one textured and two translucent.
  EXPECT_EQ(rig.renderer.m_FacesDrawn, 3u);
}

namespace {

// FNV-1a over the pixel bytes, row by row. Each row is fetched through Row and read for width *
// bytes per pixel, so nothing beyond the image's width enters the hash. The product wraps at 64
// bits by design.
uint64_t Fnv1a(const CImage& image) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.Row(int(y));
    for (uint32_t i = 0; i < image.width * image.BytesPerPixel(); ++i)
      h = (h ^ row[i]) * 0x100000001b3ull;
  }
  return h;
}

// A lit cube with a checker texture whose front reaches through the near plane, drawn by the
// software emitters; the hash of the target.
uint64_t DrawCube(int targetFormat, int textureFormat, uint64_t& litPixels) {
  PlainStages plain;
  auto context = std::make_unique<SpanContext>();
  Rasterizer raster(*context);
  CMipImage target(640, 480, CPixelFormat(targetFormat));
  CMipImage depth(640, 480, CPixelFormat(kFormatZ32));
  // Pixels the cube does not cover stay zero; both the hash and the count of non-zero bytes rely
  // on that.
  std::memset(target.pixels, 0, size_t(target.width) * target.height * target.BytesPerPixel());
  std::memset(depth.pixels, 0, size_t(depth.width) * depth.height * 4);
  raster.SetProcessorKind(FeaturesForProcessorKind(kProcessorPlainC));
  raster.SetClipRect(CIntRect(0, 0, 639, 479));
  raster.SetTarget(&target);
  raster.SetZBuffer(&depth);
  raster.BeginFrame();

  CTexture texture;
  CMipImage& texels = texture.image.MipImage();
  EXPECT_TRUE(texels.Create(8, 8, CPixelFormat(textureFormat)));
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      const uint32_t c = (x + y) % 2 ? 0xFFE0C040u : 0xFF2060A0u;
      // Packs the colour to 5-6-5 by keeping the top bits of each channel: 0xFFE0C040 gives 0xE000
      // | 0x0600 | 0x0008 = 0xE608.
      if (texels.BytesPerPixel() == 2)
        reinterpret_cast<uint16_t*>(texels.Row(int(y)))[x] =
            uint16_t(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x1F));
      else
        reinterpret_cast<uint32_t*>(texels.Row(int(y)))[x] = c;
    }

  CSoftRenderStates states;
  states.gouraudMono = true;
  CMeshRenderer renderer(2048, 2048, 16);
  renderer.m_Output = &raster;
  renderer.m_MaterialState = &states;
  CCamera camera = ScreenCamera();
  camera.SetProjectionScale(C2DVector(200, 200));
  camera.SetViewport(CIntRect(0, 0, 639, 479));
  CRenderMesh mesh;
  Build(authoring::CubeDbMesh(), mesh);
  CMaterial material;
  material.m_DiffuseColor = C3DColor(0.9f, 0.8f, 0.7f, 1.0f);
  material.texture = &texture;
  mesh.materials = {&material};
  CFrame frame;
  frame.SetPosition(CFrame::Root(), C3DVector(0.0f, 0.0f, 2.5f));
  frame.SetOrientation(CFrame::Root(), CQuaternion(C3DVector(0.6f, 0.8f, 0.0f), 35.0f));
  C3DLight sun;
  sun.kind = kLightDirectional;
  sun.diffuse = C3DColor(1, 1, 1, 1);
  renderer.AddLight(&sun);
  // Twelve triangles of three corners. Each triangle gets (0, 0), (1, 0) and (0, 1), so it shows
  // one half of the checker.
  std::vector<CTexCoord> corners(36);
  for (size_t c = 0; c < corners.size(); ++c)
    corners[c] = CTexCoord{float(c % 3 == 1), float(c % 3 == 2)};
  // The renderer is given a bare pointer, so corners has to stay alive and unresized while the
  // mesh is drawn.
  renderer.m_TexGenSource[0] = corners.data();
  renderer.m_TexGenSourceCount[0] = corners.size();

  const DrawFlags flags = renderer.RunPipeline(camera, frame, mesh, false);
  EXPECT_FALSE(renderer.Rejected());
  EXPECT_EQ(flags & kDrawKeyMask, 0x20001u);
  // Makes sure the cube really crosses the near plane; otherwise the hash would say nothing about
  // the cut.
  EXPECT_NE(renderer.m_CodeOr & kClipNear, 0u);
  renderer.EmitFacesSoft(camera, mesh, flags);
  renderer.EndMesh();
  // The material has no constant colour, so no face may be put off; one that was would be absent
  // from the image.
  EXPECT_EQ(renderer.m_DeferredFaces.size(), 0u);
  // Counts non-zero bytes, so a single pixel can add up to 2 at 16 bits and up to 4 at 32.
  litPixels = 0;
  for (uint32_t y = 0; y < target.height; ++y)
    for (uint32_t i = 0; i < target.width * target.BytesPerPixel(); ++i)
      litPixels += target.Row(int(y))[i] != 0;
  return Fnv1a(target);
}

}  // namespace

TEST(SoftCubeTest, LitTexturedCutCubeMatchesItsImages) {
  uint64_t lit16 = 0, lit32 = 0;
  const uint64_t hash16 = DrawCube(kFormatR5G6B5, kFormatR5G6B5, lit16);
  const uint64_t hash32 = DrawCube(kFormatX8R8G8B8, kFormatX8R8G8B8, lit32);
  // These limits tell an empty or nearly empty image apart from one that merely differs in some
  // pixels, which only the hashes notice.
  EXPECT_GT(lit16, 1000u);
  EXPECT_GT(lit32, 1000u);
  EXPECT_EQ(hash16, 0x10ae29c76f550502ull) << std::hex << hash16;
  EXPECT_EQ(hash32, 0x72dd90eb14e0b52dull) << std::hex << hash32;
}
