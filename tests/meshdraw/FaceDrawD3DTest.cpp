// Direct3D-style face drawing: the material state of a group, the near/far cut into the batch,
// the group and key walks, and the deferred faces.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "image/Texture.h"
#include "meshdraw/FaceRig.h"
#include "meshdraw/RenderStates.h"
#include "meshdraw/VertexBatch.h"
#include "support/LogCapture.h"
#include "support/RecordingDevice.h"

using namespace meshtest;

namespace {

using Calls = std::vector<std::string>;

// Connects one recording device to both the render states and the vertex batch, and makes the
// renderer use both, so state changes and draws land in a single ordered list of text lines.
// Deferring and the depth test start switched on. The device is declared first and so outlives the
// members that point to it.
struct D3DFaces : ::testing::Test {
  D3DFaces() {
    states.m_Device = &device;
    batch.m_Device = &device;
    states.m_Capabilities = CD3DRenderStates::kDeferTransparent;
    states.m_DepthTest = true;
    rig.renderer.m_Output = &batch;
    rig.renderer.m_MaterialState = &states;
  }
  // Format 0 leaves the material untextured. The material keeps only a raw pointer to its texture,
  // so the fixture owns the textures; holding them by unique_ptr keeps their addresses fixed when
  // the vector grows.
  CMaterial Material(uint32_t flags, int format = 0) {
    CMaterial m;
    m.flags = flags;
    // Packing drops the fraction: 0.5 * 255 = 127.5 becomes 0x7F and 0.25 * 255 = 63.75 becomes
    // 0x3F.
    m.m_EmissiveColor = C3DColor(1.0f, 0.5f, 0.0f, 0.25f);  // packs to 0x3FFF7F00
    if (format) {
      textures.push_back(std::make_unique<CTexture>());
      textures.back()->image.SetSurfacePart(
          std::make_unique<CMipImage>(2, 2, CPixelFormat(format)));
      m.texture = textures.back().get();
    }
    return m;
  }
  // Clears the recording first, so the returned list holds only what this one SetMaterial sent. An
  // answer of 1 means the faces are drawn now, 2 that they are to be deferred.
  Calls Select(const CMaterial* m, int& answer) {
    device.Reset();
    answer = states.SetMaterial(batch, m);
    return device.calls;
  }
  Calls Draws() const {
    Calls d;
    for (const std::string& c : device.calls)
      if (c.rfind("DRAW", 0) == 0) d.push_back(c);
    return d;
  }
  // A vertex takes 40 bytes. The index runs on across draws since the last Reset, so after a first
  // draw of three vertices Drawn(3) is the first vertex of the second.
  const CBatchVertex& Drawn(size_t i) const {
    return *reinterpret_cast<const CBatchVertex*>(device.vertexBytes.data() + 40 * i);
  }
  testsupport::RecordingDevice device;
  CD3DRenderStates states;
  CVertexBatch batch;
  FaceRig rig;
  std::vector<std::unique_ptr<CTexture>> textures;
};

}  // namespace

TEST_F(D3DFaces, GroupsWithoutMaterialTakeTheNextDebugColors) {
  int answer = 0;
  // The colours are 1, 2 and 3 times 0x102030. The counter lives in the states object, so each
  // call without a material moves it on, even when nothing is drawn.
  for (uint32_t color : {0x102030u, 0x204060u, 0x306090u}) {
    EXPECT_EQ(Select(nullptr, answer), (Calls{"TSS 0 1 3", "RS 15 0"}));
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(batch.m_ConstantColor, color);
    EXPECT_TRUE(batch.m_UseConstantColor);
  }
}

// Each row sets the depth, modulate and defer switches, selects one material and compares the
// exact list of calls. Order and repeats count, so dropping a state change as redundant fails
// here. Rows that answer 2 send nothing to the device. The first two rows use the same material
// and differ only in the defer capability, which turns the answer from 2 to 1. One-bit alpha is
// drawn at once, while four-bit and eight-bit alpha are deferred.
TEST_F(D3DFaces, MaterialStatesAndAnswers) {
  struct Row {
    const char* name;
    uint32_t flags;
    int format;  // 0: untextured
    bool depth, modulate, defer;
    int answer;
    Calls calls;
  };
  const uint32_t kBlendColor = kMaterialConstantColor;
  const Row rows[] = {
      {"blend colour, untextured, deferring", kBlendColor, 0, true, false, true, 2, {}},
      {"blend colour, untextured, drawn now",
       kBlendColor,
       0,
       true,
       false,
       false,
       1,
       {"TSS 0 1 3", "RS 15 0", "TSS 0 1 3", "RS 27 0"}},
      {"additive blend colour, one-bit alpha",
       kBlendColor | kMaterialAdditive,
       kFormatA1R5G5B5,
       true,
       false,
       true,
       1,
       {"TEX 0 null", "TSS 0 1 5", "RS 27 1", "RS 19 2", "RS 20 2", "RS 14 0", "RS 7 1"}},
      {"additive, untextured",
       kMaterialAdditive,
       0,
       true,
       false,
       true,
       1,
       {"TSS 0 1 3", "RS 27 0"}},
      {"subtractive without depth",
       kMaterialDarkening,
       kFormatR5G6B5,
       false,
       false,
       true,
       1,
       {"TEX 0 null", "TSS 0 1 2", "RS 27 1", "RS 19 1", "RS 20 4", "RS 14 0", "RS 7 0"}},
      {"four-bit alpha", 0, kFormatA4R4G4B4, true, false, true, 2, {}},
      {"eight-bit alpha", 0, kFormatA8R8G8B8, true, false, true, 2, {}},
      {"no alpha",
       0,
       kFormatR5G6B5,
       true,
       false,
       true,
       1,
       {"TEX 0 null", "RS 27 0", "RS 14 1", "RS 7 1", "TSS 0 1 2", "RS 15 0"}},
      {"one-bit alpha without depth",
       0,
       kFormatA1R5G5B5,
       false,
       false,
       true,
       1,
       {"TEX 0 null", "RS 27 0", "RS 14 0", "RS 7 0", "TSS 0 1 2", "RS 15 0"}},
      {"alpha test, modulated",
       kMaterialAlphaTest,
       kFormatR5G6B5,
       true,
       true,
       true,
       1,
       {"TEX 0 null", "RS 27 0", "RS 14 1", "RS 7 1", "TSS 0 1 4", "RS 27 0", "TSS 0 4 4",
        "RS 15 1", "RS 24 1", "RS 25 7"}},
  };
  for (const Row& r : rows) {
    states.m_DepthTest = r.depth;
    states.m_TextureModulate = r.modulate;
    states.m_Capabilities = r.defer ? CD3DRenderStates::kDeferTransparent : 0;
    // Puts the batch back to a known state, so no row inherits a constant from the one before. The
    // colour is a marker for the check on deferred rows.
    batch.m_UseConstantColor = batch.m_UseConstantAlpha = false;
    batch.SetConstantColor(0x01020304);
    const CMaterial m = Material(r.flags, r.format);
    int answer = 0;
    EXPECT_EQ(Select(&m, answer), r.calls) << r.name;
    EXPECT_EQ(answer, r.answer) << r.name;
    // A deferred material must leave the batch alone, because the batch is not used for its faces
    // now.
    if (r.answer == 2) {
      EXPECT_EQ(batch.m_ConstantColor, 0x01020304u) << r.name;
    }
  }
  // The additive blend colour is the constant colour; the alpha test makes every vertex opaque.
  const CMaterial additive = Material(kBlendColor | kMaterialAdditive, kFormatA1R5G5B5);
  int answer = 0;
  Select(&additive, answer);
  EXPECT_TRUE(batch.m_UseConstantColor);
  EXPECT_EQ(batch.m_ConstantColor, 0x3FFF7F00u);
  const CMaterial keyed = Material(kMaterialAlphaTest, kFormatR5G6B5);
  // Follows the additive material on purpose: selecting this one has to switch off the constant
  // colour that the other left on.
  Select(&keyed, answer);
  EXPECT_FALSE(batch.m_UseConstantColor);
  EXPECT_TRUE(batch.m_UseConstantAlpha);
  EXPECT_EQ(batch.m_ConstantAlpha, 0xFF000000u);
}

namespace {

// The polygon as the batch's triangle list: (p0 p1 p2) (p2 p0 p3) (p3 p0 p4).
std::vector<size_t> FanSlots(size_t n) {
  // Fewer than three vertices give no slots; otherwise n vertices give 3 * (n - 2). A triangle cut
  // at both planes has at most five vertices, which makes nine slots.
  std::vector<size_t> s;
  if (n >= 3) s = {0, 1, 2};
  for (size_t k = 3; k < n; ++k) s.insert(s.end(), {k - 1, 0, k});
  return s;
}

}  // namespace

TEST_F(D3DFaces, CutTableInTheBatch) {
  // Colours are set once and differ per corner; the rows below change only the positions.
  for (uint16_t k = 0; k < 3; ++k) {
    rig.Diffuse(k, 0xFF000000u | k);
    rig.Specular(k, k);
  }
  for (const CutRow& row : kCutRows) {
    for (uint16_t k = 0; k < 3; ++k) rig.Vertex(k, At(k, row.corners[k]));
    rig.Faces({0, 1, 2}, {1});
    rig.AtFace(0);
    rig.renderer.ClipFaceD3D<0x60003>(rig.camera);
    // The expected polygon is worked out separately by the rig and spread into triangle slots.
    // Values are compared for exact equality, so a change in the order of the floating-point steps
    // can fail this test even if the picture looks the same.
    const std::vector<CScreenVertex> expected = ExpectedPolygon(rig, row);
    const std::vector<size_t> slots = FanSlots(expected.size());
    // When the cut leaves nothing, the expected list is empty and the batch must be too.
    ASSERT_EQ(batch.Pending(), slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
      const CBatchVertex& v = batch.Begin()[i];
      const CScreenVertex& e = expected[slots[i]];
      EXPECT_EQ(v.x, e.x) << i;
      EXPECT_EQ(v.y, e.y) << i;
      EXPECT_EQ(v.z, e.z) << i;
      EXPECT_EQ(v.rhw, e.rhw) << i;
    }
    // The face's flags, also when nothing is drawn.
    EXPECT_NE(batch.m_ClipFlags & (kClipNear | kClipFar), 0u);
    // Empties the batch, so the next row's vertices start at Begin() and its count is not added to
    // this one.
    batch.Flush();
  }
}

// Near lies at depth 1, so the edge from corner 0 at 0.5 to corner 1 at 1.5 is cut halfway. Each
// channel there is 127.5 cut down to 0x7F, and the texture coordinate is 0.5. The four-vertex
// polygon fills slots 0 1 2 and 2 0 3, so v[2] is corner 1 and v[5] is corner 2. Uncut corners
// must keep their exact stored values.
TEST_F(D3DFaces, CutsInterpolateFromPrevTowardsCurAndCornersKeepTheirValues) {
  rig.Vertex(0, C3DVector(-1, 0, 0.5f));
  rig.Vertex(1, C3DVector(1, 0, 1.5f));
  rig.Vertex(2, C3DVector(0, 1, 1.5f));
  rig.Faces({0, 1, 2}, {1});
  for (uint16_t k = 0; k < 3; ++k) rig.Specular(k, 0x12345678u + k);
  rig.Diffuse(0, 0xFF000000u);
  rig.Diffuse(1, 0xFFFFFFFFu);
  rig.Diffuse(2, 0xFF000000u);
  rig.TexCoords(0, 0, 0.0f, 0.0f);
  rig.TexCoords(0, 1, 1.0f, 1.0f);
  rig.TexCoords(0, 2, 0.0f, 1.0f);
  rig.AtFace(0);
  rig.renderer.ClipFaceD3D<0x60003>(rig.camera);
  // Polygon: near cut 2->0, near cut 0->1 (halfway), corner 1, corner 2.
  ASSERT_EQ(batch.Pending(), 6u);
  const CBatchVertex* v = batch.Begin();
  EXPECT_EQ(v[0].rhw, 1.0f);
  EXPECT_EQ(v[0].z, rig.camera.DepthA() - rig.camera.DepthB());
  EXPECT_EQ(v[1].diffuse, 0xFF7F7F7Fu);
  EXPECT_EQ(v[1].u0, 0.5f);
  EXPECT_EQ(v[1].v1, 0.5f);
  EXPECT_EQ(v[2].diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(v[2].specular, 0x12345679u);
  EXPECT_EQ(v[5].specular, 0x1234567Au);
  EXPECT_EQ(v[5].u1, 1.0f);  // stage 1 of corner 2 is (v, u) = (1, 0)
  // A set constant-colour switch overrides the interpolated diffuse.
  batch.Flush();
  // The earlier vertices were flushed first, so the loop below sees only what the second cut
  // wrote.
  batch.SetConstantColor(0x11223344);
  batch.m_UseConstantColor = true;
  rig.renderer.ClipFaceD3D<0x20000>(rig.camera);
  for (size_t i = 0; i < batch.Pending(); ++i) EXPECT_EQ(batch.Begin()[i].diffuse, 0x11223344u);
}

TEST_F(D3DFaces, MembersWithoutAttributesWriteTheirDefaults) {
  // Fills the batch with leftover bytes, so a field that the code fails to write shows up as 0xAB
  // and not as a lucky zero.
  std::memset(static_cast<void*>(batch.Begin()), 0xAB, 40 * 16);
  rig.Vertex(0, C3DVector(-1, 0, 0.5f));
  rig.Vertex(1, C3DVector(1, 0, 5));
  rig.Vertex(2, C3DVector(0, 1, 5));
  rig.Vertex(3, C3DVector(1, 1, 5));
  // The first face has one corner nearer than near and becomes four vertices, or six slots. The
  // second is whole and adds three. The nine vertices therefore cover both the cut and the plain
  // path.
  rig.Faces({0, 1, 2, 1, 3, 2}, {2});
  const CMaterial plain = Material(0, kFormatR5G6B5);
  rig.renderer.m_GroupMaterials = {const_cast<CMaterial*>(&plain)};
  rig.renderer.EmitFacesD3D(rig.camera, rig.mesh, 0);
  ASSERT_EQ(device.vertexBytes.size(), 40u * 9);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(Drawn(i).diffuse, kDefaultDiffuse) << i;
    EXPECT_EQ(Drawn(i).specular, 0u) << i;
    EXPECT_EQ(Drawn(i).u0 + Drawn(i).v0 + Drawn(i).u1 + Drawn(i).v1, 0.0f) << i;
  }
}

TEST_F(D3DFaces, ABatchWithoutRoomForNineSlotsIsDrawnBeforeTheCut) {
  rig.Vertex(0, At(0, kNear));
  rig.Vertex(1, At(1, kFar));
  rig.Vertex(2, At(2, kIn));
  rig.Faces({0, 1, 2}, {1});
  rig.AtFace(0);
  // Leaves eight free slots, one fewer than the worst case of a cut triangle. The pending 65527
  // vertices must be drawn before the cut writes anything.
  batch.m_Cursor = batch.Begin() + CVertexBatch::kCapacity - 8;
  rig.renderer.ClipFaceD3D<0>(rig.camera);
  EXPECT_EQ(Draws(), (Calls{"DRAW 4 0x2c4 65527 24"}));
  // One corner near, one far and one between give the full five-vertex polygon, so all nine slots
  // are used in the emptied batch.
  EXPECT_EQ(batch.Pending(), 9u);
}

TEST_F(D3DFaces, KeyRunsAreDrawnOneCallEachOrDeferredWithTheirKeys) {
  for (uint16_t k = 0; k < 6; ++k) rig.Vertex(k, C3DVector(float(k), float(k % 2), 5));
  rig.Faces({0, 1, 2, 1, 2, 3, 2, 3, 4, 3, 4, 5}, {4});
  // Keys 5 5 7 7 form two runs of two faces, so the opaque material gives two draws of six
  // vertices each. The change of key ends a draw even though the material stays the same.
  const uint32_t keys[] = {5, 5, 7, 7};
  rig.renderer.m_FaceTextureKeys = keys;
  CMaterial opaque = Material(0);
  rig.renderer.m_GroupMaterials = {&opaque};
  rig.renderer.EmitFacesD3D(rig.camera, rig.mesh, 0);
  EXPECT_EQ(Draws(), (Calls{"DRAW 4 0x2c4 6 24", "DRAW 4 0x2c4 6 24"}));
  EXPECT_TRUE(rig.renderer.m_DeferredFaces.empty());

  device.Reset();
  CMaterial translucent = Material(kMaterialConstantColor);
  rig.renderer.m_GroupMaterials = {&translucent};
  rig.renderer.m_DrawTag = 9;
  rig.renderer.m_DiffuseOut = rig.renderer.m_Diffuse.data();
  rig.renderer.EmitFacesD3D(rig.camera, rig.mesh, kDrawDiffuse);
  EXPECT_TRUE(Draws().empty());
  ASSERT_EQ(rig.renderer.m_DeferredFaces.size(), 4u);
  for (size_t f = 0; f < 4; ++f) {
    const CDeferredFace& d = rig.renderer.m_DeferredFaces[f];
    EXPECT_EQ(d.textureKey, keys[f]);
    // Whole faces are stored one after another with three vertices each, so face f starts at 3 *
    // f. Each one also records its own key, since no draw call now separates the runs.
    EXPECT_EQ(d.firstVertex, 3 * f);
    EXPECT_EQ(d.vertexCount, 3u);
    EXPECT_EQ(d.drawTag, 9u);
    // The deferred face keeps the address of the material, so the material must live until the
    // face is drawn.
    EXPECT_EQ(d.material, &translucent);
  }
  // The walk sets the tag back to 0, so a caller has to set it again before the next mesh.
  EXPECT_EQ(rig.renderer.m_DrawTag, 0u);
}

TEST_F(D3DFaces, GroupWalkCountsCullsAndAdvancesEveryCursor) {
  for (uint16_t k = 0; k < 4; ++k) rig.Vertex(k, C3DVector(float(k), float(k % 2), 5));
  rig.Faces({0, 1, 2, 1, 2, 3, 0, 2, 3}, {2, 0, 1});
  // Marks the middle face as culled. It still counts as seen, but not as drawn.
  rig.renderer.m_FaceFlags[1] = kFaceCulled | kClipNear;
  rig.ResetTexCoords();
  const CTexCoord* start = rig.renderer.m_GenTexCoordsOut[0];
  rig.renderer.EmitFacesD3D(rig.camera, rig.mesh, 0x3);
  EXPECT_EQ(rig.renderer.m_FacesSeen, 3u);
  EXPECT_EQ(rig.renderer.m_FacesDrawn, 2u);
  // Three faces of three corners move the cursor by nine, the culled face included. If a skipped
  // face did not advance it, each later face would read its neighbour's coordinates.
  EXPECT_EQ(rig.renderer.m_GenTexCoordsOut[0], start + 9);
  // Three groups without material: three debug colours; the empty group draws nothing.
  EXPECT_EQ(Draws(), (Calls{"DRAW 4 0x2c4 3 24", "DRAW 4 0x2c4 3 24"}));
  EXPECT_EQ(Drawn(0).diffuse, 0x102030u);
  // The third group gets the third colour: the empty group in the middle used up 0x204060 without
  // drawing.
  EXPECT_EQ(Drawn(3).diffuse, 0x306090u);
}

TEST_F(D3DFaces, DeferredFacesWholeAndCut) {
  CMaterial translucent = Material(kMaterialConstantColor);
  // Whole: rhw 0.5, 0.25, 0.25.
  rig.Vertex(0, C3DVector(0, 0, 2));
  rig.Vertex(1, C3DVector(1, 0, 4));
  rig.Vertex(2, C3DVector(0, 1, 4));
  // Corner 3 nearer than near, corner 4 beyond far.
  rig.Vertex(3, C3DVector(0, 0, 0.5f));
  rig.Vertex(4, C3DVector(2, 0, 2000));
  rig.Vertex(5, C3DVector(1, 2, 0.25f));
  rig.Vertex(6, C3DVector(-1, 2, 0.75f));
  // The faces cover four cases in turn: whole, one corner near, one near and one far, and all
  // three corners near.
  rig.Faces({0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 5, 6}, {4});
  rig.renderer.m_GroupMaterials = {&translucent};
  rig.renderer.m_DiffuseOut = rig.renderer.m_Diffuse.data();
  rig.renderer.EmitFacesD3D(rig.camera, rig.mesh, 0x20000);
  const auto& faces = rig.renderer.m_DeferredFaces;
  const auto& vertices = rig.renderer.m_DeferredVertices;
  // The face with every corner nearer than near is not stored.
  ASSERT_EQ(faces.size(), 3u);
  // The key is the mean rhw of the stored vertices, (0.5 + 0.25 + 0.25) / 3.
  EXPECT_EQ(faces[0].depthKey, 0.33333334f);
  EXPECT_EQ(faces[0].vertexFormat, uint32_t(kDeferredDiffuse));
  // One corner near: two cuts and two corners.
  EXPECT_EQ(faces[1].vertexCount, 4u);
  EXPECT_EQ(faces[1].firstVertex, 3u);
  // The two cut points come first, at near depth 1 with rhw 1, followed by the untouched corners
  // at depth 4.
  EXPECT_EQ(vertices[3].rhw, 1.0f);
  EXPECT_EQ(vertices[5].rhw, 0.25f);
  // The mean covers the four vertices after the cut, not the three original corners, and gives
  // 0.625. The sum is written in the order of the vertices because the comparison is exact.
  EXPECT_EQ(faces[1].depthKey, (((1.0f + 1.0f) + 0.25f) + 0.25f) / 4.0f);
  // Near and far corners: cut at both planes, five vertices, no corner beyond far.
  EXPECT_EQ(faces[2].vertexCount, 5u);
  EXPECT_EQ(faces[2].clipFlags & (kClipNear | kClipFar), uint32_t(kClipNear | kClipFar));
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_GE(vertices[faces[2].firstVertex + i].rhw, 0.001f) << i;
    EXPECT_LE(vertices[faces[2].firstVertex + i].rhw, 1.0f) << i;
  }
  // The third vertex is the cut at far, where depth 1000 gives rhw 0.001. It follows the two near
  // cuts.
  EXPECT_EQ(vertices[faces[2].firstVertex + 2].rhw, 1.0f / 1000.0f);
  EXPECT_EQ(vertices[0].diffuse, 0u);  // the array's colour, not the default
}

TEST_F(D3DFaces, MeshesWhoseArraysDoNotCoverTheirFacesAreRefused) {
  rig.Vertex(0, C3DVector(0, 0, 2));
  rig.Vertex(1, C3DVector(1, 0, 4));
  rig.Vertex(2, C3DVector(0, 1, 4));
  rig.Faces({0, 1, 2}, {2});  // two faces claimed, one stored
  testsupport::LogCapture log;
  rig.renderer.EmitFacesD3D(rig.camera, rig.mesh, 0);
  EXPECT_TRUE(log.Contains("non dessinées"));
  // The refusal comes before any material is selected, so not even a state change reaches the
  // device.
  EXPECT_TRUE(device.calls.empty());
  rig.Faces({0, 1, 2}, {1});
  // The mesh is valid now, but diffuse colours are asked for without an array to read them from.
  // This must be refused too, with a message of its own.
  rig.renderer.m_DiffuseOut = nullptr;
  rig.renderer.EmitFacesD3D(rig.camera, rig.mesh, kDrawDiffuse);
  EXPECT_TRUE(log.Contains("couleurs"));
  // Neither refused call may count its faces.
  EXPECT_EQ(rig.renderer.m_FacesSeen, 0u);
}
