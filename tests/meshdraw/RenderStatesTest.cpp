// Render states: the defaults and each material row as the device receives it, and packing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "image/Texture.h"
#include "meshdraw/RenderStates.h"
#include "support/RecordingDevice.h"

using namespace Vorngen;

namespace {

using Calls = std::vector<std::string>;

// Applies materials to a recording device and compares the calls as text, order included, along
// with the constant colour and switches left in the vertex batch. States and batch share one
// device, declared first so that it outlives both. Apply clears the recording but not the batch or
// the debug colour, so a test that needs a known start must set them itself.
struct StatesFixture : ::testing::Test {
  StatesFixture() {
    states.m_Device = &device;
    batch.m_Device = &device;
  }
  // A texture whose surface has the pixel format of id.
  CTexture& Texture(int formatId) {
    // Held by pointer so that a texture keeps its address when the vector grows; materials store
    // that address.
    textures.push_back(std::make_unique<CTexture>());
    textures.back()->image.SetSurfacePart(
        std::make_unique<CMipImage>(2, 2, CPixelFormat(formatId)));
    return *textures.back();
  }
  CMaterial Textured(uint32_t flags, int formatId = 138) {
    CMaterial m;
    m.flags = flags;
    m.texture = &Texture(formatId);
    // Packing truncates: 0.25 * 255 = 63.75 gives 0x3F and 0.5 * 255 = 127.5 gives 0x7F, with
    // alpha in the top byte.
    m.m_EmissiveColor = C3DColor(1.0f, 0.5f, 0.0f, 0.25f);  // packs to 0x3FFF7F00
    return m;
  }
  Calls Apply(const CMaterial* m) {
    device.Reset();
    states.ApplyMaterial(batch, m);
    return device.calls;
  }
  testsupport::RecordingDevice device;
  CD3DRenderStates states;
  CVertexBatch batch;
  std::vector<std::unique_ptr<CTexture>> textures;
};

}  // namespace

TEST_F(StatesFixture, DefaultsInOrder) {
  // Any nonzero value will do; it shows that SetDefaults resets the colour.
  states.m_DebugColor = 5;
  states.SetDefaults();
  EXPECT_EQ(device.calls, (Calls{"TSS 0 13 1", "TSS 0 14 1", "RS 27 0", "TSS 0 2 2", "TSS 0 3 0",
                                 "TSS 0 1 3", "TSS 0 5 2", "TSS 0 6 0", "TSS 0 4 3", "RS 19 2",
                                 "RS 20 2", "TSS 0 16 2", "TSS 0 17 2"}));
  EXPECT_EQ(states.m_DebugColor, 0u);
}

TEST_F(StatesFixture, MaterialRows) {
  struct Row {
    const char* name;
    uint32_t flags;
    int format;
    Calls calls;
    bool constantColor, constantAlpha;
    uint32_t constant;
  };
  // Expected calls, then the batch's two switches and its constant. A constant of 0 means the row
  // leaves the batch colour alone: the texture factor row sends 0x3FFF7F00 to the device instead,
  // as 1073708800 in decimal. Additive comes before texture factor, so the row with both flags
  // matches plain additive. With no flags set, the texture's pixel format picks the row.
  const Row rows[] = {
      {"additive, constant colour",
       kMaterialAdditive | kMaterialConstantColor,
       138,
       {"TEX 0 null", "TSS 0 1 5", "RS 27 1", "RS 19 2", "RS 20 2", "RS 14 0"},
       true,
       false,
       0x3FFF7F00},
      {"additive",
       kMaterialAdditive,
       138,
       {"TEX 0 null", "TSS 0 1 2", "RS 27 1", "RS 19 2", "RS 20 2", "RS 14 0"},
       false,
       false,
       0},
      {"additive before texture factor",
       kMaterialAdditive | kMaterialTextureFactor,
       138,
       {"TEX 0 null", "TSS 0 1 2", "RS 27 1", "RS 19 2", "RS 20 2", "RS 14 0"},
       false,
       false,
       0},
      {"texture factor, alpha test",
       kMaterialTextureFactor | kMaterialAlphaTest,
       138,
       {"TEX 0 null", "TSS 0 2 2", "TSS 0 1 4", "TSS 0 3 3", "TSS 0 5 2", "TSS 0 4 4", "TSS 0 6 3",
        "TSS 1 1 1", "TSS 1 4 1", "TSS 2 1 1", "TSS 2 4 1", "RS 60 1073708800", "RS 27 1",
        "RS 19 12", "RS 20 6", "RS 15 1", "RS 24 1", "RS 25 7"},
       false,
       false,
       0},
      {"translucent texture",
       0,
       140,
       {"TEX 0 null", "TSS 0 2 2", "TSS 0 1 2", "TSS 0 3 1", "TSS 0 4 2", "TSS 0 6 1", "TSS 1 1 1",
        "TSS 1 4 1", "TSS 2 1 1", "TSS 2 4 1", "RS 27 1", "RS 19 2", "RS 20 6"},
       false,
       false,
       0},
      {"one-bit alpha",
       0,
       142,
       {"TEX 0 null", "TSS 0 1 4", "TSS 0 4 3", "RS 27 1", "RS 19 5", "RS 20 6", "RS 15 0"},
       false,
       true,
       0x3FFF7F00},
  };
  for (const Row& r : rows) {
    // ApplyMaterial does not reset these for every material, so values from the previous row would
    // leak into this one.
    batch.m_UseConstantColor = batch.m_UseConstantAlpha = false;
    batch.SetConstantColor(0);
    const CMaterial m = Textured(r.flags, r.format);
    EXPECT_EQ(Apply(&m), r.calls) << r.name;
    EXPECT_EQ(batch.m_UseConstantColor, r.constantColor) << r.name;
    EXPECT_EQ(batch.m_UseConstantAlpha, r.constantAlpha) << r.name;
    EXPECT_EQ(batch.m_ConstantColor, r.constant) << r.name;
  }
}

TEST_F(StatesFixture, NullMaterialsStepTheDebugColorAndUntexturedOnesLeaveTheSwitches) {
  EXPECT_EQ(Apply(nullptr), (Calls{"TSS 0 1 3", "RS 15 0"}));
  EXPECT_EQ(batch.m_ConstantColor, 0x102030u);
  EXPECT_TRUE(batch.m_UseConstantColor);
  Apply(nullptr);
  // Each null material adds 0x102030 to the debug colour, so the second gives 0x204060.
  EXPECT_EQ(batch.m_ConstantColor, 0x204060u);

  // Both switches are set by hand to differing values, so a material without a texture that wrote
  // the same value to both would show. Applying it twice shows that a repeated material still
  // sends its calls.
  batch.m_UseConstantColor = false;
  batch.m_UseConstantAlpha = true;
  CMaterial plain;
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Apply(&plain), (Calls{"TSS 0 1 3", "RS 15 0"}));
  EXPECT_FALSE(batch.m_UseConstantColor);
  EXPECT_TRUE(batch.m_UseConstantAlpha);
}

TEST(ColorPackingTest, ComponentsAreTruncatedAndOutOfRangeValuesSaturate) {
  EXPECT_EQ(PackARGB(C3DColor(1.0f, 1.5f, 0.5f, 0.0f)), 0x00FFFF7Fu);
  // Comparisons with NaN are false, so the clamp must be written so that a failed comparison ends
  // in 0.
  EXPECT_EQ(PackARGB(C3DColor(-0.1f, NAN, 0.0f, 1.0f)), 0xFF000000u);  // negative and NaN: 0
  EXPECT_EQ(PackARGB(C3DColor(1.0f, 0.5f, 0.0f, 1.0f)), 0xFFFF7F00u);
  EXPECT_EQ(PackARGB(C3DColor(2.0f, -0.5f, 0.25f, 0.5f)), 0x7FFF003Fu);
  // Here the components are already on the 0 to 255 scale: 300 saturates to 0xFF and 127.9
  // truncates to 0x7F.
  EXPECT_EQ(PackColor255(C3DColor(300.0f, -4.0f, NAN, 127.9f)), 0x7FFF0000u);
  // Whole byte values must survive the round trip exactly; truncation would turn any small loss
  // into a step of one.
  EXPECT_EQ(PackColor255(UnpackColor255(0x80FF2010u)), 0x80FF2010u);
}
