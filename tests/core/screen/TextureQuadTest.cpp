// The textured screen quad on a recording device: one scene holding one triangle list of the
// quad's corners, nearest texels and blending without depth while it draws, the engine's
// defaults afterwards, the batch's constant-colour switches left as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "core/screen/TextureQuad.h"
#include "support/RecordingDevice.h"

namespace Vorngen {
namespace {

// The last value each state ("RS n" or "TSS stage n") was given in calls [from, to).
std::map<std::string, std::string> StatesSet(const std::vector<std::string>& calls, size_t from,
                                             size_t to) {
  std::map<std::string, std::string> last;
  for (size_t i = from; i < to; ++i) {
    const std::string& c = calls[i];
    if (c.rfind("RS ", 0) != 0 && c.rfind("TSS ", 0) != 0) continue;
    const size_t value = c.rfind(' ');
    last[c.substr(0, value)] = c.substr(value + 1);
  }
  return last;
}

TEST(TextureQuad, OneSceneOfOneTriangleListThenTheEngineDefaults) {
  testsupport::RecordingDevice device;
  CVertexBatch batch;
  batch.m_UseConstantColor = true;  // a switch another quad left on
  batch.SetConstantColor(0xFF00FF00u);
  batch.BeginPolygon(0, 3);  // vertices left pending are dropped, not drawn
  for (int i = 0; i < 3; ++i) batch.AddVertex(0, 0, 0, 1);

  CTextureQuad quad;
  const float xy[4][2] = {{9.5f, 19.5f}, {29.5f, 19.5f}, {29.5f, 39.5f}, {9.5f, 39.5f}};
  for (int i = 0; i < 4; ++i) {
    quad.corners[i] = CScreenVertex{xy[i][0], xy[i][1], 0.25f, 0.0001f};
    quad.uv[i][0] = i == 1 || i == 2 ? 0.625f : 0.0f;
    quad.uv[i][1] = i >= 2 ? 0.5f : 0.0f;
  }
  quad.diffuse = 0x80FFFFFFu;
  quad.modulate = true;
  DrawTextureQuad(device, batch, nullptr, quad);

  const std::vector<std::string>& calls = device.calls;
  auto at = [&](const std::string& call) {
    return static_cast<size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
  };
  const size_t begin = at("BEGIN"), draw = at("DRAW 4 0x2c4 6 24"), end = at("END");
  ASSERT_LT(begin, draw);
  ASSERT_LT(draw, end);
  ASSERT_LT(end, calls.size());
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.rfind("DRAW", 0) == 0; }),
            1);

  struct Expected {
    const char* state;
    const char* during;
    const char* after;
  };
  const Expected states[] = {
      {"TSS 0 16", "1", "2"},  // magnification: point, then linear
      {"TSS 0 17", "1", "2"},  // minification
      {"TSS 0 1", "4", "3"},   // colour: texture times diffuse, then the diffuse colour
      {"TSS 0 4", "4", "3"},   // alpha: texture times diffuse, then the diffuse alpha
      {"RS 27", "1", "0"},     // blending
      {"RS 19", "5", "2"},     // source factor: source alpha, then one
      {"RS 20", "6", "2"},     // destination factor: inverse source alpha, then one
      {"RS 7", "0", "1"},      // depth test
      {"RS 14", "0", "1"},     // depth writes
  };
  const auto during = StatesSet(calls, 0, draw), after = StatesSet(calls, draw, calls.size());
  for (const Expected& e : states) {
    SCOPED_TRACE(e.state);
    EXPECT_EQ(during.count(e.state) ? during.at(e.state) : "unset", e.during);
    EXPECT_EQ(after.count(e.state) ? after.at(e.state) : "unset", e.after);
  }
  EXPECT_TRUE(batch.m_UseConstantColor);
  EXPECT_EQ(batch.Pending(), 0u);

  // Two triangles of the fan 0 1 2 3, every vertex with the quad's own colour.
  ASSERT_EQ(device.vertexBytes.size(), 6u * sizeof(CBatchVertex));
  const int order[6] = {0, 1, 2, 2, 0, 3};
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    CBatchVertex v;
    std::memcpy(&v, &device.vertexBytes[k * sizeof(CBatchVertex)], sizeof v);
    const int i = order[k];
    EXPECT_EQ(v.x, xy[i][0]);
    EXPECT_EQ(v.y, xy[i][1]);
    EXPECT_EQ(v.rhw, 0.0001f);
    EXPECT_EQ(v.u0, quad.uv[i][0]);
    EXPECT_EQ(v.v0, quad.uv[i][1]);
    EXPECT_EQ(v.diffuse, 0x80FFFFFFu);
  }
}

// The colour operation and blend factors of each kind of quad while it draws.
TEST(TextureQuad, TintedQuadsAddTwiceTheTextureTimesTheirColor) {
  const struct {
    bool modulate, tint;
    const char *colorOp, *source, *destination;
  } cases[] = {
      {false, false, "2", "5", "6"},  // the texture, blended by its alpha
      {true, false, "4", "5", "6"},   // times the vertex colour
      {false, true, "5", "2", "2"},   // twice the texture times the tint, added
      {true, true, "5", "2", "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.modulate) + " " + std::to_string(c.tint));
    testsupport::RecordingDevice device;
    CVertexBatch batch;
    CTextureQuad quad;
    quad.modulate = c.modulate;
    quad.tint = c.tint;
    quad.diffuse = 0xFF402010u;
    DrawTextureQuad(device, batch, nullptr, quad);
    const auto& calls = device.calls;
    const size_t draw = static_cast<size_t>(
        std::find_if(calls.begin(), calls.end(),
                     [](const std::string& call) { return call.rfind("DRAW", 0) == 0; }) -
        calls.begin());
    ASSERT_LT(draw, calls.size());
    const auto during = StatesSet(calls, 0, draw), after = StatesSet(calls, draw, calls.size());
    EXPECT_EQ(during.at("TSS 0 1"), c.colorOp);
    EXPECT_EQ(during.at("RS 19"), c.source);
    EXPECT_EQ(during.at("RS 20"), c.destination);
    EXPECT_EQ(after.at("TSS 0 1"), "3");
    EXPECT_EQ(after.at("RS 19"), "2");
    EXPECT_EQ(after.at("RS 20"), "2");
    CBatchVertex v;
    ASSERT_GE(device.vertexBytes.size(), sizeof v);
    std::memcpy(&v, device.vertexBytes.data(), sizeof v);
    EXPECT_EQ(v.diffuse, 0xFF402010u);
  }
}

// States the device can report go back to what they were, here the depth switched off by the
// caller; the others to the engine's defaults.
TEST(TextureQuad, StatesTheDeviceReportsGoBackToTheirValues) {
  testsupport::RecordingDevice device;
  device.SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
  device.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
  device.SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ZERO);
  const size_t before = device.calls.size();
  CVertexBatch batch;
  DrawTextureQuad(device, batch, nullptr, CTextureQuad{});

  const auto& calls = device.calls;
  const size_t draw = static_cast<size_t>(
      std::find_if(calls.begin(), calls.end(),
                   [](const std::string& c) { return c.rfind("DRAW", 0) == 0; }) -
      calls.begin());
  ASSERT_LT(draw, calls.size());
  const auto after = StatesSet(calls, draw, calls.size());
  EXPECT_EQ(after.at("RS 7"), "0");   // depth test stays off
  EXPECT_EQ(after.at("RS 14"), "0");  // depth writes stay off
  EXPECT_EQ(after.at("RS 19"), "1");  // a reported blend factor too
  EXPECT_EQ(after.at("RS 27"), "0");  // never set before: the engine's default
  EXPECT_EQ(StatesSet(calls, before, draw).at("RS 7"), "0");
}

}  // namespace
}  // namespace Vorngen
