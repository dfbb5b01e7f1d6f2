// Vertex batch: fan expansion, constant colours, the flush and the room check.
#include <gtest/gtest.h>

#include <cstring>

#include "meshdraw/VertexBatch.h"
#include "support/RecordingDevice.h"

using namespace Vorngen;

namespace {

struct BatchFixture : ::testing::Test {
  BatchFixture() { batch.m_Device = &device; }
  // A polygon whose vertex k has x = first + k and diffuse 0x11000000 + first + k.
  void Polygon(int first, int n) {
    batch.BeginPolygon(0, size_t(n));
    for (int k = 0; k < n; ++k) {
      batch.SetDiffuse(0x11000000u + uint32_t(first + k));
      batch.AddVertex(float(first + k), 0, 0, 1);
    }
  }
  std::vector<float> Xs() const {
    std::vector<float> xs;
    for (size_t i = 0; i < batch.Pending(); ++i)
      xs.push_back(batch.m_Cursor[-int(batch.Pending()) + int(i)].x);
    return xs;
  }
  testsupport::RecordingDevice device;
  CVertexBatch batch;
};

}  // namespace

TEST_F(BatchFixture, PolygonsBecomeTriangleFans) {
  Polygon(1, 3);
  EXPECT_EQ(Xs(), (std::vector<float>{1, 2, 3}));
  Polygon(1, 4);  // v1 v2 v3 v3 v1 v4
  EXPECT_EQ(Xs(), (std::vector<float>{1, 2, 3, 1, 2, 3, 3, 1, 4}));
  batch.Flush();
  batch.m_UseConstantColor = false;
  Polygon(1, 5);
  EXPECT_EQ(Xs(), (std::vector<float>{1, 2, 3, 3, 1, 4, 4, 1, 5}));
  EXPECT_EQ(batch.Begin()[5].diffuse, 0x11000004u);  // copies carry their colours
}

TEST_F(BatchFixture, FlushDrawsPendingVerticesInOneCall) {
  batch.BeginPolygon(0x12, 3);
  EXPECT_EQ(batch.m_ClipFlags, 0x12u);
  batch.Flush();
  EXPECT_TRUE(device.calls.empty());  // nothing pending: no call
  EXPECT_EQ(batch.m_ClipFlags, 0u);
  Polygon(0, 4);
  batch.Flush();
  ASSERT_EQ(device.calls, (std::vector<std::string>{"DRAW 4 0x2c4 6 24"}));
  ASSERT_EQ(device.vertexBytes.size(), 240u);
  float x;
  std::memcpy(&x, &device.vertexBytes[5 * 40], 4);
  EXPECT_EQ(x, 3.0f);
  EXPECT_EQ(batch.Pending(), 0u);
}

TEST_F(BatchFixture, ConstantColorReplacesDiffuseAndConstantAlphaItsAlpha) {
  batch.SetConstantColor(0x80FF0000u);
  EXPECT_EQ(batch.m_ConstantAlpha, 0x80000000u);
  EXPECT_FALSE(batch.m_UseConstantColor);
  batch.m_UseConstantAlpha = true;
  Polygon(0, 3);
  EXPECT_EQ(batch.Begin()[1].diffuse, 0x80000001u);
  batch.m_UseConstantColor = true;
  Polygon(0, 3);
  EXPECT_EQ(batch.Begin()[4].diffuse, 0x80FF0000u);
}

TEST_F(BatchFixture, APolygonThatWouldNotFitFlushesFirst) {
  const size_t filled = CVertexBatch::kCapacity - 5;
  batch.BeginPolygon(0, filled);
  for (size_t i = 0; i < filled; ++i) batch.AddVertex(0, 0, 0, 1);  // one long fan
  const size_t pending = batch.Pending();
  ASSERT_LE(pending, CVertexBatch::kCapacity);
  Polygon(7, 4);  // six vertices: they fit only after a flush
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0], "DRAW 4 0x2c4 " + std::to_string(pending) + " 24");
  EXPECT_EQ(Xs(), (std::vector<float>{7, 8, 9, 9, 7, 10}));
  // A vertex with no room is dropped rather than written past the storage.
  batch.Flush();
  batch.BeginPolygon(0, 3);
  for (size_t i = 0; i < CVertexBatch::kCapacity + 10; ++i) batch.AddVertex(0, 0, 0, 1);
  EXPECT_LE(batch.Pending(), CVertexBatch::kCapacity);
}
