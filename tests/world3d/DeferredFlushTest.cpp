// Deferred faces drawn at the frame's end: farthest first and stable, one state change per run,
// runs longer than the vertex batch, and the software state of each run.
#include <gtest/gtest.h>

#include <cstring>

#include "image/Texture.h"
#include "meshdraw/MeshRenderer.h"
#include "meshdraw/RenderStates.h"
#include "meshdraw/SoftRenderStates.h"
#include "meshdraw/VertexBatch.h"
#include "raster/Rasterizer.h"
#include "support/RecordingDevice.h"

using namespace Vorngen;

namespace {

// A triangle whose three vertices carry x = id and the given rhw.
void Defer(CMeshRenderer& r, CMaterial* m, float rhw, float id, uint32_t key = 0) {
  CDeferredFace f;
  f.vertexCount = 3;
  f.vertexFormat = kDeferredDiffuse;
  f.depthKey = rhw;
  f.material = m;
  f.textureKey = key;
  f.firstVertex = uint32_t(r.m_DeferredVertices.size());
  for (int k = 0; k < 3; ++k) {
    CDeferredVertex v;
    v.x = id;
    v.y = float(k);
    v.rhw = rhw;
    r.m_DeferredVertices.push_back(v);
  }
  r.m_DeferredFaces.push_back(f);
}

struct D3DFlush : ::testing::Test {
  D3DFlush() : renderer(16, 16, 1) {
    batch.m_Device = &device;
    states.m_Device = &device;
    renderer.m_Output = &batch;
    renderer.m_MaterialState = &states;
  }
  std::vector<float> DrawnX() const {
    std::vector<float> xs;
    for (size_t i = 0; i < device.vertexBytes.size(); i += sizeof(CBatchVertex)) {
      CBatchVertex v;
      std::memcpy(&v, &device.vertexBytes[i], sizeof v);
      xs.push_back(v.x);
    }
    return xs;
  }
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& c : device.calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
  testsupport::RecordingDevice device;
  CVertexBatch batch;
  CD3DRenderStates states;
  CMeshRenderer renderer;
  CMaterial glass;
};

}  // namespace

TEST_F(D3DFlush, AnEmptyListMakesNoCall) {
  renderer.FlushDeferredFaces();
  EXPECT_TRUE(device.calls.empty());
  EXPECT_EQ(renderer.m_FlushTimer.total, 0.0);
}

TEST_F(D3DFlush, FacesAreDrawnFarthestFirstKeepingTheOrderOfEqualDepths) {
  Defer(renderer, &glass, 0.5f, 1);
  Defer(renderer, &glass, 0.2f, 2);
  Defer(renderer, &glass, 0.2f, 3);
  renderer.FlushDeferredFaces();
  EXPECT_EQ(DrawnX(), (std::vector<float>{2, 2, 2, 3, 3, 3, 1, 1, 1}));
  EXPECT_EQ(Count("DRAW"), 1u);
  renderer.FlushDeferredFaces();  // the lists stay until the frame's start
  EXPECT_EQ(Count("DRAW"), 2u);
  renderer.ClearFrameLists();
  renderer.FlushDeferredFaces();
  EXPECT_EQ(Count("DRAW"), 2u);
}

TEST_F(D3DFlush, ANewTextureKeyFlushesAndAppliesTheMaterialAgain) {
  Defer(renderer, &glass, 0.1f, 1, 7);
  Defer(renderer, &glass, 0.2f, 2, 8);
  renderer.FlushDeferredFaces();
  EXPECT_EQ(Count("DRAW"), 2u);
  EXPECT_EQ(Count("TSS 0 1 3"), 2u);  // ApplyMaterial of a material without texture, twice
}

TEST_F(D3DFlush, ARunLongerThanTheBatchIsDrawnInBatchesThatFit) {
  constexpr int kFaces = 22000;  // 66,000 vertices of one material
  for (int i = 0; i < kFaces; ++i) Defer(renderer, &glass, 0.1f, float(i));
  renderer.FlushDeferredFaces();
  EXPECT_EQ(Count("DRAW"), 2u);
  EXPECT_EQ(device.vertexBytes.size(), size_t(3) * kFaces * sizeof(CBatchVertex));
  const std::vector<float> xs = DrawnX();
  EXPECT_EQ(xs.back(), float(kFaces - 1));
}

TEST(SoftFlush, ANullMaterialAfterATexturedRunIsDrawnFlat) {
  Rasterizer raster;
  CMipImage target(16, 16, CPixelFormat(kFormatR5G6B5));
  CMipImage depth(16, 16, CPixelFormat(kFormatZ32));
  raster.SetClipRect(CIntRect(0, 0, 15, 15));
  raster.SetTarget(&target);
  raster.SetZBuffer(&depth);
  raster.BeginFrame();
  CSoftRenderStates states;
  CMeshRenderer renderer(16, 16, 1);
  renderer.m_Output = &raster;
  renderer.m_MaterialState = &states;
  CTexture texture;
  ASSERT_TRUE(texture.image.MipImage().Create(4, 4, CPixelFormat(kFormatR5G6B5)));
  CMaterial textured;
  textured.texture = &texture;
  textured.flags = kMaterialConstantColor;
  Defer(renderer, &textured, 0.1f, 1);
  Defer(renderer, nullptr, 0.2f, 2);
  renderer.FlushDeferredFacesSoft();
  ASSERT_NE(raster.GetVariant(), nullptr);
  EXPECT_EQ(raster.GetVariant()->mask & rsTextured, 0u);
  EXPECT_NE(raster.GetVariant()->mask & rsFlat, 0u);
  EXPECT_EQ(raster.GetTexture(), nullptr);
  EXPECT_FALSE(texture.image.MipImage().IsLocked());
}
