// Lighting stages: light records, every diffuse key, the vertex-colour pass, the material
// colour roles, specular, texture-coordinate generation and fog.
#include <gtest/gtest.h>

#include <cmath>

#include "meshdraw/MeshFixtures.h"
#include "meshdraw/MeshRenderer.h"
#include "render3d/FastSqrt.h"
#include "support/LogCapture.h"

using namespace meshtest;

namespace {

// Drives the lighting stages of the mesh renderer one at a time and compares what they write with
// numbers worked out by hand. The plain tests feed single light records to the accumulate
// functions. The LitFixture tests put a lit cube before a camera, call Begin, then SetupLights
// where lights matter, then the stage under test, handing the same flags along. Results are read
// from the renderer's own buffers, in several tests after filling them with a marker that tells
// untouched entries from written ones. The four channels of this colour differ, so a swapped
// channel shows.
const C3DColor kProduct(70, 140, 210, 7);

::testing::AssertionResult ColorNear(const C3DColor& a, const C3DColor& b, float rel = 2e-3f) {
  const float ea = a.r - b.r, eg = a.g - b.g, eb = a.b - b.b, ew = a.a - b.a;
  // The tolerance is absolute, a fraction of the full 255 range: the default 2e-3 allows 0.51 per
  // channel, however small the channel itself is.
  const float tol = rel * 255.0f;
  if (std::fabs(ea) <= tol && std::fabs(eg) <= tol && std::fabs(eb) <= tol && std::fabs(ew) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << ") vs (" << b.r << ", "
         << b.g << ", " << b.b << ", " << b.a << ")";
}

// The falloff triple is the polynomial 1 + 0.5 d + 0.25 d^2, which gives 7 at the distance 4 used
// by the table below. The last falloff value, 2, is 1 / (1 - 0.5) for the cone cosine 0.5, so a
// spot seen along its axis keeps its full strength.
CLightRecord Record(uint32_t flags, const C3DVector& position, const C3DVector& direction) {
  CLightRecord r;
  r.m_Flags = flags;
  r.m_Position = position;
  r.m_Direction = direction;
  r.m_DiffuseProduct = kProduct;
  r.m_Falloff[0] = 1.0f;
  r.m_Falloff[1] = 0.5f;
  r.m_Falloff[2] = 0.25f;
  r.m_Falloff[3] = 2.0f;
  r.m_ConeCos = 0.5f;
  return r;
}

// A lit cube in front of the camera, one material with four distinct colours.
struct LitFixture : ::testing::Test {
  // The frame puts the cube's centre at z = 10 and its front face at z = 9, well past the near
  // plane at 1. The four material colours mostly occupy different channels, so a result tells
  // which of them took part. The mesh holds a plain pointer to the fixture's material.
  LitFixture() : renderer(2048, 2048, 16), camera(ScreenCamera()) {
    Build(authoring::CubeDbMesh(), mesh);
    material.m_DiffuseColor = C3DColor(0.5f, 0.25f, 0.125f, 1.0f);
    material.m_EmissiveColor = C3DColor(0.0f, 0.0f, 0.2f, 0.0f);
    material.m_AmbientColor = C3DColor(0.1f, 0.0f, 0.0f, 0.0f);
    material.m_SpecularColor = C3DColor(0.0f, 0.3f, 0.0f, 0.0f);
    material.m_Power = 4.0f;
    mesh.materials = {&material};
    frame.SetPosition(CFrame::Root(), C3DVector(0, 0, 10));
  }
  // Wedges of the face looking at the camera (normal -z).
  std::vector<size_t> FrontWedges() const {
    std::vector<size_t> w;
    // The cube's normals lie along the axes, so -0.5 separates the face with z = -1 from the
    // others, whose z is 0 or 1. The indices count split vertices and fit the diffuse and specular
    // buffers directly.
    for (size_t s = 0; s < mesh.splitVertexCount; ++s)
      if (mesh.normals[s].z < -0.5f) w.push_back(s);
    return w;
  }
  // Has to run before any stage is called by hand, and again after a stage has rejected the mesh
  // or culled faces. The returned flags are the ones BeginMesh saw; later stages get the same
  // value, with at most one bit added.
  DrawFlags Begin(DrawFlags extra = 0) {
    const DrawFlags flags = kDrawTransform | kDrawBoxTest | kDrawLight | extra;
    renderer.BeginMesh(camera, frame, mesh, flags);
    renderer.m_GroupMaterials = {&material};
    return flags;
  }
  CMeshRenderer renderer;
  CCamera camera;
  CRenderMesh mesh;
  CMaterial material;
  CFrame frame;
};

}  // namespace

TEST(DiffuseLightTest, EveryKeyOfTheTable) {
  // The lit point is the origin and its normal is +z. A direction of +z gives full light, so the
  // direction in a record points toward the light and not along its rays.
  const C3DVector p, n(0, 0, 1), up(0, 0, 1), on(0, 0, 4);
  struct Case {
    uint32_t flags;
    C3DVector position, direction;
    float factor;
  };
  // The low bits select the kind of light and 0x1000, 0x2000 and 0x4000 the form of attenuation.
  // The same high bits do not mean the same for each kind: with 0x5000 a 0x8 light drops the
  // linear term and gives 1 / 5, while a 0x4 light keeps it and gives 1 / 7. Combinations without
  // a case must add nothing.
  const Case cases[] = {
      {0x2, on, up, 1.0f},
      {0x2, on, C3DVector(0, 0, -1), 0.0f},  // facing away
      {0x4, on, C3DVector(0.6f, 0, 0.8f), 0.8f},
      {0x8, on, up, 1.0f},
      {0x8, C3DVector(3, 0, 4), up, 0.8f},  // w / d = 4 / 5
      {0x8, C3DVector(0, 0, -4), up, 0.0f},
      {0x10, on, up, 1.0f},
      {0x1008, on, up, 1.0f / 7},  // 1 + 0.5 d + 0.25 d^2 = 7
      {0x3008, on, up, 1.0f / 7},
      {0x7008, on, up, 1.0f / 7},
      {0x5008, on, up, 1.0f / 5},  // 1 + 0.25 d^2
      {0x1010, on, up, 1.0f / 7},
      {0x3010, on, up, 1.0f / 7},
      {0x7010, on, up, 1.0f / 7},
      {0x5010, on, up, 1.0f / 5},
      {0x3004, on, up, 1.0f / 7},
      {0x5004, on, up, 1.0f / 7},
      {0x7004, on, up, 1.0f / 7},
      {0x1004, on, up, 0.0f},  // constant-only parallel point: no case
      {0x1, on, up, 0.0f},
      {0xA, on, up, 0.0f},
  };
  for (const Case& c : cases) {
    // A sum that starts at different non-zero values proves that the light is added to it and does
    // not replace it.
    C3DColor sum(1, 2, 3, 4);
    AccumulateDiffuseLight(sum, Record(c.flags, c.position, c.direction), p, n);
    EXPECT_TRUE(ColorNear(sum, C3DColor(1, 2, 3, 4) + kProduct * c.factor))
        << std::hex << c.flags << " " << c.factor;
  }
  // A spot whose cone cosine is exactly the point's: on the boundary, nothing.
  CLightRecord edge = Record(0x10, C3DVector(3, 0, 4), up);
  const C3DVector l = edge.m_Position - p;
  // The cosine is formed with FastSqrt, whose result is only near the true root. With an exact
  // root the value could land on either side of the boundary and the test would no longer hit
  // equality.
  edge.m_ConeCos = C3DVector::Dot(edge.m_Direction, l) / FastSqrt(l.LengthSquared());
  C3DColor sum;
  AccumulateDiffuseLight(sum, edge, p, n);
  EXPECT_EQ(sum, C3DColor());
}

TEST(DiffuseLightTest, RangeFalloffOfPointAndSpotLights) {
  const C3DVector p, n(0, 0, 1), up(0, 0, 1);
  CLightRecord point = Record(0x20000008, C3DVector(0, 0, 4), up);
  point.m_Falloff[0] = 2;      // start
  point.m_Falloff[1] = 6;      // end
  point.m_Falloff[2] = 0.25f;  // 1 / (end - start)
  struct Case {
    float distance, factor;
  };
  // The ramp is (end - d) times the third falloff value, held to 0..1: at distance 4 it is (6 - 4)
  // x 0.25 = 0.5, at 1 it would be 1.25 and is cut to 1, and at 6 it is 0.
  for (const Case& c : {Case{4, 0.5f}, Case{2, 1.0f}, Case{1, 1.0f}, Case{6, 0.0f}}) {
    point.m_Position = C3DVector(0, 0, c.distance);
    C3DColor sum;
    AccumulateDiffuseLight(sum, point, p, n);
    EXPECT_TRUE(ColorNear(sum, kProduct * c.factor)) << c.distance;
  }
  CLightRecord spot = Record(0x20000010, C3DVector(0, 0, 4), up);
  spot.m_Falloff[1] = 8;
  spot.m_Falloff[2] = 0.9f;  // inner cone cosine
  spot.m_Falloff[3] = 2.5f;  // 1 / (inner - outer)
  spot.m_InvRange = 0.125f;
  C3DColor sum;
  AccumulateDiffuseLight(sum, spot, p, n);
  EXPECT_TRUE(ColorNear(sum, kProduct * 0.5f));       // inside the inner cone: 1 - d / end
  spot.m_Position = C3DVector(4 * 0.6f / 0.8f, 0, 4);  // c = 0.8: between the cones
  sum = C3DColor();
  AccumulateDiffuseLight(sum, spot, p, n);
  // The light is at (3, 0, 4), so d = 5 and both the surface and the cone cosine are 0.8. The
  // factor is 0.64 x (1 - 5 / 8) x (0.8 - 0.5) x 2.5 = 0.64 x 0.375 x 0.75 = 0.18.
  const float d = std::sqrt(9.0f + 16.0f), k = 0.8f * 0.8f * (1 - d / 8) * (0.3f * 2.5f);
  EXPECT_TRUE(ColorNear(sum, kProduct * k, 4e-3f));
}

TEST_F(LitFixture, LightRecordsInObjectAndCameraSpace) {
  // Three edge cases share one setup: a range whose start equals its end, a light that is switched
  // off, and a constant attenuation of zero. The frame sits at (0, 0, 10), so the first light, at
  // (0, 2, 10), becomes (0, 2, 0) in object space.
  C3DLight range, off, constant;
  range.kind = kLightPoint | kLightRange;
  range.range = range.paramA = 5;  // start = end: the span is empty
  range.placement.SetPosition(CFrame::Root(), C3DVector(0, 2, 10));
  off.kind = kLightDirectional | kLightOff;
  constant.kind = kLightPoint | kLightConstant;
  constant.range = 0;  // a0 = 0: nothing to fold
  constant.diffuse = C3DColor(1, 1, 1, 1);
  for (C3DLight* l : {&range, &off, &constant}) renderer.AddLight(l);
  const DrawFlags flags = Begin();
  renderer.SetupLights(camera, frame, mesh, flags);
  ASSERT_EQ(renderer.m_LightRecords.size(), 2u);  // the switched-off light has none
  const CLightRecord& r = renderer.m_LightRecords[0];
  EXPECT_EQ(r.m_Position, C3DVector(0, 2, 0));
  EXPECT_EQ(r.m_Falloff[2], 0.0f);  // no infinity from 1 / (end - start)
  const CLightRecord& c = renderer.m_LightRecords[1];
  // In object space the constant flag is gone from the record, as a constant attenuation is folded
  // into the colour there. The camera-space records further down keep the flag.
  EXPECT_EQ(c.m_Flags, uint32_t(kLightPoint));
  EXPECT_EQ(c.m_Diffuse255, C3DColor(255, 255, 255, 255));

  renderer.SetupLights(camera, frame, mesh, flags | kDrawCameraSpace);
  ASSERT_EQ(renderer.m_LightRecords.size(), 2u);  // the off flag holds in camera space too
  EXPECT_EQ(renderer.m_LightRecords[0].m_Position, C3DVector(0, 2, 10));
  EXPECT_EQ(renderer.m_LightRecords[1].m_Flags, uint32_t(kLightPoint | kLightConstant));
}

TEST_F(LitFixture, MaterialColorRolesArePinned) {
  C3DLight ambient, sun;
  ambient.kind = kLightAmbient;
  ambient.ambient = C3DColor(1, 1, 1, 1);
  sun.kind = kLightDirectional | kLightSpecular;  // axis (0, 0, -1): toward the camera
  sun.diffuse = C3DColor(1, 1, 1, 1);
  sun.specular = C3DColor(1, 1, 1, 1);
  renderer.AddLight(&ambient);
  renderer.AddLight(&sun);
  // Specular has to be asked for in the flags, as well as in the kind of the light.
  const DrawFlags flags = Begin(kDrawSpecularLight);
  renderer.SetupLights(camera, frame, mesh, flags);
  renderer.ComputeSpecular(camera, frame, mesh, flags);
  // Channels are cut, not rounded: 63.75 becomes 0x3F and 31.875 + 51 = 82.875 becomes 0x52, while
  // 127.5 + 25.5 is exactly 153, or 0x99.
  const uint32_t* diffuse = renderer.LightVertices(camera, frame, mesh, flags);
  // diffuse 255 A + emissive 255 B + ambient 255 C: (127.5 + 25.5, 63.75, 31.875 + 51, 255)
  for (size_t w : FrontWedges()) EXPECT_EQ(diffuse[w], 0xFF993F52u) << w;
  // The specular of a directional light has no position: D is the only colour it could use.
  EXPECT_EQ(renderer.m_LightRecords[1].m_SpecularProduct, C3DColor(0, 0.3f * 255, 0, 0));
  // Record 1 is the sun: the ambient light, added first, takes a record of its own.
  EXPECT_EQ(renderer.m_LightRecords[1].m_SpecularPower, 4.0f);
}

TEST_F(LitFixture, VertexColorPassWritesVisibleWedgesOnly) {
  C3DLight ambient;
  ambient.kind = kLightAmbient;
  ambient.ambient = C3DColor(4, 4, 4, 4);  // sums past 255 saturate
  renderer.AddLight(&ambient);
  const DrawFlags flags = Begin();
  // The marker goes in after Begin and before LightVertices, so whatever still holds it afterwards
  // was skipped by the colour pass.
  std::fill(renderer.m_Diffuse.begin(), renderer.m_Diffuse.end(), 0x12345678u);
  renderer.SetupLights(camera, frame, mesh, flags);
  renderer.LightVertices(camera, frame, mesh, flags);
  size_t lit = 0, kept = 0;
  for (size_t w = 0; w < mesh.splitVertexCount; ++w) {
    // The used bit belongs to the position, not to the wedge. A wedge of a hidden face therefore
    // counts as seen when it shares its corner with a visible face.
    const bool seen = renderer.m_VertexCodes[mesh.splitPositions[w]] & kVertexUsed;
    // emissive (0, 0, 51, 0) + ambient C x 1020 = (102, 0, 51, 0)
    EXPECT_EQ(renderer.m_Diffuse[w], seen ? 0x00660033u : 0x12345678u) << w;
    (seen ? lit : kept)++;
  }
  EXPECT_GT(lit, 0u);
  EXPECT_GT(kept, 0u);

  // The unseen wedges still hold the marker from the pass above, so finding the emissive colour in
  // each of them shows that the pass without lights fills the whole buffer.
  renderer.ClearLights();
  renderer.SetupLights(camera, frame, mesh, flags);
  renderer.LightVertices(camera, frame, mesh, flags);
  for (size_t w = 0; w < mesh.splitVertexCount; ++w)
    EXPECT_EQ(renderer.m_Diffuse[w], 0x00000033u) << w;  // emissive everywhere, even unseen
}

TEST_F(LitFixture, GivenColorsAreAddedToAndNegativeSumsGiveZero) {
  C3DLight dark;
  dark.kind = kLightDirectional;
  dark.diffuse = C3DColor(-4, 0, 0, 0);
  renderer.AddLight(&dark);
  const DrawFlags flags = Begin();
  std::fill(renderer.m_Diffuse.begin(), renderer.m_Diffuse.end(), 0x01020304u);
  // Pointing the output at the buffer marks its colours as given. The light then adds to them and
  // the emissive colour stays out: blue remains 4 instead of rising by 51. Red is 2 - 4 x 0.5 x
  // 255 = -508 and is held to 0, so it cannot wrap into its neighbours.
  renderer.m_DiffuseOut = renderer.m_Diffuse.data();
  renderer.SetupLights(camera, frame, mesh, flags);
  renderer.LightVertices(camera, frame, mesh, flags);
  for (size_t w : FrontWedges()) EXPECT_EQ(renderer.m_Diffuse[w], 0x01000304u) << w;
}

TEST_F(LitFixture, RangeSpotsKeepTheirRangeWhenSpecularStoresThePower) {
  C3DLight spot;
  spot.kind = kLightSpot | kLightRange | kLightSpecular;
  spot.placement.SetPosition(CFrame::Root(), C3DVector(0, 0, 5));
  spot.placement.SetOrientation(CFrame::Root(), CQuaternion());  // axis (0, 0, -1)
  spot.range = 0;
  spot.paramA = 16;     // end
  spot.paramB = 0.99f;  // inner cone
  spot.coneCos = 0.5f;
  spot.diffuse = C3DColor(1, 1, 1, 1);
  renderer.AddLight(&spot);
  const DrawFlags flags = Begin(kDrawSpecularLight);
  renderer.SetupLights(camera, frame, mesh, flags);
  // The specular stage writes its power into the same record that the diffuse pass reads next.
  // Running it before LightVertices is what shows that the inverse range survives this.
  renderer.ComputeSpecular(camera, frame, mesh, flags);
  EXPECT_EQ(renderer.m_LightRecords[0].m_InvRange, 1.0f / 16);
  EXPECT_EQ(renderer.m_LightRecords[0].m_SpecularPower, 4.0f);
  const uint32_t before = renderer.LightVertices(camera, frame, mesh, flags)[FrontWedges()[0]];
  // The mask picks red, which the emissive colour does not have, so a non-zero value can only come
  // from the spot.
  EXPECT_NE(before & 0xFF0000u, 0u);  // lit: 1 - d / 16 is well above 0
}

TEST(SpecularLightTest, HalfVectorHighlightsAndAttenuation) {
  CLightRecord r;
  r.m_Flags = 0x100;
  r.m_Position = C3DVector(0, 0, 4);
  r.m_SpecularProduct = C3DColor(100, 100, 100, 100);
  r.m_SpecularPower = 8;
  // Eye and light are at the same place straight above the point, so the half vector equals the
  // normal and the highlight is 1 whatever the power.
  const C3DVector eye(0, 0, 4), p, n(0, 0, 1);
  C3DColor sum;
  AccumulateSpecularLight(sum, r, eye, p, n);
  EXPECT_TRUE(ColorNear(sum, C3DColor(100, 100, 100, 100)));
  r.m_Flags = 0x1100;  // attenuated; a sum of exactly 0 does not attenuate
  r.m_Falloff[0] = r.m_Falloff[1] = r.m_Falloff[2] = 0;
  sum = C3DColor();
  AccumulateSpecularLight(sum, r, eye, p, n);
  EXPECT_TRUE(ColorNear(sum, C3DColor(100, 100, 100, 100)));
  // The attenuation polynomial is now the constant 2, so the highlight of 100 is halved.
  r.m_Falloff[0] = 2;
  sum = C3DColor();
  AccumulateSpecularLight(sum, r, eye, p, n);
  EXPECT_TRUE(ColorNear(sum, C3DColor(50, 50, 50, 50)));
  // The 0x2000 and 0x4000 bits count only together with 0x1000. On their own they match no case,
  // and the sum must stay at zero.
  for (uint32_t flags : {0x0u, 0x4100u, 0x2100u}) {  // keys without a case
    r.m_Flags = flags;
    sum = C3DColor();
    AccumulateSpecularLight(sum, r, eye, p, n);
    EXPECT_EQ(sum, C3DColor()) << flags;
  }
  r.m_Flags = 0x100;
  sum = C3DColor();
  AccumulateSpecularLight(sum, r, eye, p, C3DVector(0, 0, -1));  // light behind the surface
  EXPECT_EQ(sum, C3DColor());
}

TEST_F(LitFixture, SpecularLeavesUnseenWedgesAlone) {
  C3DLight sun;
  sun.kind = kLightPoint | kLightSpecular;
  // The light is placed at the camera, so light and eye directions agree and the front face gets a
  // strong highlight: its corners have a cosine of 9 / sqrt(83), about 0.99.
  sun.placement.SetPosition(CFrame::Root(), C3DVector(0, 0, 0));
  sun.specular = C3DColor(1, 1, 1, 1);
  renderer.AddLight(&sun);
  const DrawFlags flags = Begin(kDrawSpecularLight);
  std::fill(renderer.m_Specular.begin(), renderer.m_Specular.end(), 0xABCDEF01u);
  renderer.SetupLights(camera, frame, mesh, flags);
  const uint32_t* s = renderer.ComputeSpecular(camera, frame, mesh, flags);
  for (size_t w = 0; w < mesh.splitVertexCount; ++w) {
    if (!(renderer.m_VertexCodes[mesh.splitPositions[w]] & kVertexUsed)) {
      EXPECT_EQ(s[w], 0xABCDEF01u);
    }
  }
  for (size_t w : FrontWedges()) EXPECT_EQ(s[w] & 0xFF00FFu, 0u);  // only D's green
  for (size_t w : FrontWedges()) EXPECT_GT(s[w] & 0xFF00u, 0u);
}

TEST_F(LitFixture, TextureCoordinateSourcesAndModes) {
  const DrawFlags flags = Begin();
  // Mode 0 without any source: no bit; with one, the source itself.
  EXPECT_EQ(renderer.GenerateTexCoords(camera, frame, mesh, flags), 0u);
  // One coordinate for each corner of the cube: 12 faces of 3 corners. The result of
  // GenerateTexCoords has one bit per stage, so stage 0 alone gives 1.
  std::vector<CTexCoord> source(36, CTexCoord{0.5f, 0.25f});
  renderer.m_TexGenSource[0] = source.data();
  renderer.m_TexGenSourceCount[0] = source.size();
  EXPECT_EQ(renderer.GenerateTexCoords(camera, frame, mesh, flags), 1u);
  // Equal pointers show that mode 0 passes the source through without a copy, so the source has to
  // outlive the draw.
  EXPECT_EQ(renderer.m_GenTexCoordsOut[0], source.data());
  // Scale and offset.
  renderer.m_TexGenMode[0] = kTexGenScaleOffset;
  renderer.m_TexGenOffset[0] = CTexCoord{1, 2};
  renderer.m_TexGenScale[0] = CTexCoord{2, 4};
  EXPECT_EQ(renderer.GenerateTexCoords(camera, frame, mesh, flags), 1u);
  const uint8_t* faces = renderer.m_DrawFaceFlags;
  // Culled faces are left out, as the stage need not write their corners. For the others v is 0.25
  // x 4 + 2 = 3.
  for (int f = 0; f < 12; ++f)
    if (!(faces[f] & kFaceCulled)) {
      EXPECT_EQ(renderer.m_GenTexCoordsOut[0][3 * f].v, 3.0f);
    }
  // ... without a source there is nothing to scale: no coordinates.
  renderer.m_TexGenSource[0] = nullptr;
  EXPECT_EQ(renderer.GenerateTexCoords(camera, frame, mesh, flags), 0u);
  EXPECT_EQ(renderer.m_GenTexCoordsOut[0], nullptr);
  // ... and a source shorter than the corners is refused.
  testsupport::LogCapture log;
  renderer.m_TexGenSource[0] = source.data();
  // One short of the 36 corners, the smallest shortage there can be. The log capture has to exist
  // before the call, or the message would be missed.
  renderer.m_TexGenSourceCount[0] = 35;
  EXPECT_EQ(renderer.GenerateTexCoords(camera, frame, mesh, flags), 0u);
  EXPECT_TRUE(log.Contains("refusées"));
  // Stage 1 unset after construction; other modes give nothing.
  renderer.m_TexGenMode[0] = 5;
  EXPECT_EQ(renderer.GenerateTexCoords(camera, frame, mesh, flags), 0u);
}

TEST_F(LitFixture, PlanarCoordinatesFallBackToTheYAxisForFacesAlongZ) {
  const DrawFlags flags = Begin();
  renderer.m_TexGenMode[1] = kTexGenPlanar;
  EXPECT_EQ(renderer.GenerateTexCoords(camera, frame, mesh, flags), 2u);
  for (uint32_t f = 0; f < 12; ++f) {
    if (renderer.m_DrawFaceFlags[f] & kFaceCulled) continue;
    const C3DVector& n = mesh.facePlanes[f].normal;
    // The front face's normal is parallel to z, so the first product is zero and the y axis takes
    // over, which gives a unit vector along x. The expected value repeats this arithmetic and can
    // be compared exactly.
    C3DVector a = CrossProduct(n, C3DVector(0, 0, 1));
    if (a.LengthSquared() < 0.001f) a = CrossProduct(n, C3DVector(0, 1, 0));
    ASSERT_GT(a.LengthSquared(), 0.5f);
    const C3DVector& p = mesh.vertices[mesh.faceIndices[3 * f]];
    EXPECT_EQ(renderer.m_GenTexCoordsOut[1][3 * f].u, C3DVector::Dot(p, a) * 0.004f) << f;
  }
}

TEST_F(LitFixture, LightSpotCoordinatesRejectMeshesOutOfReachAndCullFarFaces) {
  DrawFlags flags = Begin();
  renderer.m_TexGenMode[0] = kTexGenLightSpot;
  EXPECT_EQ(renderer.GenerateTexCoords(camera, frame, mesh, flags), 1u);
  EXPECT_TRUE(renderer.Rejected());  // no light

  C3DLight lamp;
  // The renderer keeps the pointer, so moving the lamp later takes effect without adding it again.
  renderer.AddLight(&lamp);
  const float radius = mesh.bounds.radius;
  // (2r + radius)^2 - distance^2 = 0: just touching, rejected.
  lamp.placement.SetPosition(CFrame::Root(), C3DVector(0, 0, 10 - (2 * 1.0f + radius)));
  // The u scale is the lamp's radius r in this mode. It is set once and holds through the later
  // Begin calls.
  renderer.m_TexGenScale[0] = CTexCoord{1.0f, 0};
  flags = Begin();
  renderer.GenerateTexCoords(camera, frame, mesh, flags);
  EXPECT_TRUE(renderer.Rejected());
  // A lamp at distance exactly r from the front face's plane: that face is culled.
  lamp.placement.SetPosition(CFrame::Root(), C3DVector(0, 0, 8));
  // The rejection above belongs to the mesh in progress, so a fresh Begin is needed before the
  // next lamp position can be tried.
  flags = Begin();
  std::vector<uint8_t> before(renderer.m_DrawFaceFlags, renderer.m_DrawFaceFlags + 12);
  renderer.GenerateTexCoords(camera, frame, mesh, flags);
  EXPECT_FALSE(renderer.Rejected());
  for (uint32_t f = 0; f < 12; ++f)
    if (mesh.facePlanes[f].normal.z < -0.5f) {
      EXPECT_EQ(renderer.m_DrawFaceFlags[f], kFaceCulled);
    }
  // Nearer, the face gets coordinates around the disc's centre.
  lamp.placement.SetPosition(CFrame::Root(), C3DVector(0, 0, 8.5f));
  flags = Begin();
  renderer.m_TexGenOffset[0] = CTexCoord{0.5f, 0.5f};
  renderer.GenerateTexCoords(camera, frame, mesh, flags);
  for (uint32_t f = 0; f < 12; ++f) {
    if (mesh.facePlanes[f].normal.z > -0.5f || (renderer.m_DrawFaceFlags[f] & kFaceCulled))
      continue;
    for (int k = 0; k < 3; ++k) {
      // Every corner lies sqrt(2) from the disc's centre; the disc's radius is sqrt(0.75).
      const CTexCoord& t = renderer.m_GenTexCoordsOut[0][3 * f + k];
      // The disc's edge maps to 0.5 from the offset, so a corner lands at 0.5 x 1.414 / 0.866 =
      // 0.816 from it, outside the disc.
      EXPECT_NEAR(std::hypot(t.u - 0.5f, t.v - 0.5f), 0.5f * std::sqrt(2.0f / 0.75f), 2e-3f);
    }
  }
}

TEST_F(LitFixture, SphereMapFromTheRebuiltCameraSpaceNormals) {
  const DrawFlags flags = Begin(kDrawCameraSpace);
  renderer.m_TexGenMode[0] = kTexGenSphereMap;
  EXPECT_EQ(renderer.GenerateTexCoords(camera, frame, mesh, flags), 1u);
  for (uint32_t f = 0; f < 12; ++f) {
    if (renderer.m_DrawFaceFlags[f] & kFaceCulled) continue;
    const CTexCoord& t = renderer.m_GenTexCoordsOut[0][3 * f];
    // A normal without an x or y part maps to the middle of the sphere map. The small tolerance
    // covers the rebuilding of the normal.
    EXPECT_NEAR(t.u, 0.5f, 1e-3f);  // the front face's normal is (0, 0, -1)
    EXPECT_NEAR(t.v, 0.5f, 1e-3f);
  }
}

TEST_F(LitFixture, FogRampsTheAlphaByteAndHoldsItTo255) {
  const DrawFlags flags = Begin();
  const std::vector<size_t> front = FrontWedges();
  const uint16_t v = mesh.splitPositions[front[0]];
  // Fog works on the reciprocal depth, which shrinks with distance, so the start value is larger
  // than the end value.
  const float w = renderer.m_ScreenVertices[v].rhw;
  struct Case {
    float start, end, scale;
    uint32_t value;
  };
  // The alpha byte is 255 minus (start - w) x scale, held to 0..255. In the third row that is 255
  // - (2w - w) x 170 / w = 85, or 0x55.
  const Case cases[] = {
      {w, w / 2, 255 / (w / 2), 0xFF000000u},  // at the start: none
      {w * 2, w, 255 / w, 0x00000000u},        // at the end: the ramp's full value
      {w * 2, w / 2, 170 / w, 0x55000000u},    // a third of the way
      {w * 2, w / 4, 1e6f, 0x00000000u},       // a huge scale saturates, no wrap
      {w / 2, w / 4, 1.0f, 0xFF000000u},       // nearer than the start
      {w * 4, w * 2, 1.0f, 0x00000000u},       // beyond the end
  };
  renderer.m_FogMode = kFogLinear;
  for (const Case& c : cases) {
    renderer.m_FogStartW = c.start;
    renderer.m_FogEndW = c.end;
    renderer.m_FogScale = c.scale;
    // The fog travels in the alpha of the specular colour, so the stage answers with the specular
    // flag even though no specular light was computed.
    EXPECT_EQ(renderer.ComputeFog(camera, frame, mesh, flags), uint32_t(kDrawSpecular));
    EXPECT_EQ(renderer.m_Specular[front[0]] >> 24, c.value >> 24) << c.start << " " << c.scale;
  }
  // The start and end values of the last case are still set and would give 0 for this vertex. The
  // result of 255 shows that the near clip code wins over the ramp.
  renderer.m_VertexCodes[v] = kClipNear | kVertexUsed;
  renderer.ComputeFog(camera, frame, mesh, flags);
  EXPECT_EQ(renderer.m_Specular[front[0]], 0xFF000000u);
  renderer.m_VertexCodes[v] = kClipFar | kVertexUsed;
  renderer.ComputeFog(camera, frame, mesh, flags);
  EXPECT_EQ(renderer.m_Specular[front[0]], 0u);
  renderer.m_FogMode = kFogFull;
  EXPECT_EQ(renderer.ComputeFog(camera, frame, mesh, flags), uint32_t(kDrawSpecular));
  EXPECT_EQ(renderer.m_Specular[23], 0xFFFFFFFFu);
  // With the mode unset the stage reports no specular data, whatever the buffer still holds from
  // the calls before.
  renderer.m_FogMode = kModeUnset;
  EXPECT_EQ(renderer.ComputeFog(camera, frame, mesh, flags), 0u);
}

TEST_F(LitFixture, PipelineOfALitMesh) {
  C3DLight sun;
  sun.kind = kLightDirectional;
  sun.diffuse = C3DColor(1, 1, 1, 1);
  renderer.AddLight(&sun);
  const DrawFlags flags = renderer.RunPipeline(camera, frame, mesh, false);
  ASSERT_FALSE(renderer.Rejected());
  EXPECT_EQ(flags & (kDrawDiffuse | kDrawSpecular), uint32_t(kDrawDiffuse));
  EXPECT_EQ(renderer.m_DiffuseOut, renderer.m_Diffuse.data());
  // The same sums as in the material role test but without the ambient 25.5, so red is 127.5 cut
  // to 0x7F.
  for (size_t w : FrontWedges()) EXPECT_EQ(renderer.m_DiffuseOut[w], 0xFF7F3F52u) << w;
  renderer.EndMesh();
  EXPECT_EQ(renderer.m_DiffuseOut, nullptr);
  renderer.ClearLights();
  EXPECT_EQ(renderer.RunPipeline(camera, frame, mesh, true) & kDrawLight, 0u);
}

TEST(FastSqrtTest, TheTableValuesTheLightingUses) {
  // The table value lies a little below the true root, whose bits are 0x3FB504F3. Exact bits are
  // compared because other expected values depend on this very error.
  EXPECT_EQ(FloatBits(FastSqrt(2.0f)), 0x3FB50480u);
  EXPECT_EQ(FloatBits(FastInvSqrt(2.0f)), 0x3F350480u);
  // Zero must give zero and not an infinity or NaN, so that normalizing an empty vector leaves it
  // empty.
  EXPECT_EQ(FastSqrt(0.0f), 0.0f);
  EXPECT_EQ(Normalized(C3DVector()), C3DVector());
  EXPECT_EQ(FastInvSqrt(1.0f), 0.99999237f);
}
