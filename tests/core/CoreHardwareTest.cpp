// The window on the OpenGL device with bUseHardware=1: chosen when a context is offered, the
// software path (logged) without one or when the device cannot be set up, the work textures,
// and a display re-creation that keeps the context and every texture.
#include <gtest/gtest.h>

#include "CoreFakes.h"
#include "core/screen/DeviceQuad.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectX.h"
#include "host/GlRenderer.h"
#include "host/MemoryDisplay.h"
#include "image/Texture.h"
#include "support/GlTest.h"
#include "support/LogCapture.h"

namespace {

using namespace coretest;

class CoreHardware : public CoreTest {
 protected:
  void SetUp() override {
    auto memory = std::make_unique<host::CMemoryDisplay>();
    display = memory.get();
    previous = host::SetDisplay(std::move(memory));
    dir.Write("config.ini", "[OPTION]\nbUseHardware=1\nbUse32BitsScreen=1\n");
  }
  void TearDown() override {
    host::FailGlSetupForTest(false);
    core->GetWindow().Close();
    DispatchTask().Stop();
    ReleaseDirectXObjects();
    SetActivationCallback(CWindowCallbackPtr());
    host::SetDisplay(std::move(previous));
  }
  // Draws a texture over the back buffer's top-left 8 x 8 pixels through the device; the pixel
  // in their middle.
  uint32_t DrawnPixel(CDirectDrawSurface& texture) {
    IDirect3DDevice3* device = GetDirect3DDevice();
    IDirect3DTexture2* handle = nullptr;
    if (!device || texture.GetSurface()->GetTexture(&handle) != DD_OK) return 0xDEADBEEF;
    device->SetTexture(0, handle);
    handle->Release();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    CVertexBatch& batch = SharedBatch();
    batch.m_Device = device;
    batch.m_UseConstantColor = batch.m_UseConstantAlpha = false;
    AddScreenQuad(batch, 0, 0, 8, 8, 0.5f, 1.0f, 0xFFFFFFFF);
    batch.Flush();
    device->SetTexture(0, nullptr);
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockRead);
    return reinterpret_cast<const uint32_t*>(BackBufferSurface.Row(4))[4] & 0xFFFFFF;
  }

  host::CMemoryDisplay* display = nullptr;
  std::unique_ptr<host::CHostDisplay> previous;
};

TEST_F(CoreHardware, SoftwarePathWithoutAUsableContext) {
  std::string why;
  for (bool context : {false, true}) {
    SCOPED_TRACE(context ? "set-up fails" : "no context");
    if (context) {
      std::unique_ptr<host::CGlContext> gl = testsupport::OpenTestGlContext(why);
      if (!gl) GTEST_SKIP() << "no offscreen OpenGL 3.3 context: " << why;
      host::FailGlSetupForTest(true);
      display->SetGlContext(std::move(gl));
    }
    testsupport::LogCapture log;
    ASSERT_TRUE(core->CreateWindow());
    EXPECT_FALSE(core->IsHardware());
    EXPECT_FALSE(GetDirect3DDevice());
    EXPECT_TRUE(log.Contains("pas de périphérique Direct3D (")) << log.Text();
    EXPECT_TRUE(log.Contains("), rendu logiciel.")) << log.Text();
    EXPECT_EQ(context, log.Contains("at set-up")) << log.Text();
    EXPECT_EQ(BackBufferSurface.width, 640u);  // the window opened on the software path
  }
}

TEST_F(CoreHardware, DeviceChosenAndItsTexturesSurviveADisplayRecreation) {
  OPEN_GL_CONTEXT_OR_SKIP(gl);
  host::CGlContext* context = gl.get();
  display->SetGlContext(std::move(gl));
  const std::shared_ptr<host::CGlRenderer> renderer = context->Renderer();
  testsupport::LogCapture log;
  ASSERT_TRUE(core->CreateWindow());
  ASSERT_TRUE(core->IsHardware());
  ASSERT_TRUE(GetDirect3DDevice());
  EXPECT_TRUE(log.Contains("CreateDevice ) : périphérique OpenGL")) << log.Text();
  EXPECT_EQ(core->GetTextureFormat().GetId(), kFormatA8R8G8B8);
  core->InitTextures();
  for (unsigned side : {16u, 32u, 64u, 128u, 256u}) {
    CTexture* texture = core->GetTexture(side);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->image.Surface().width, side);
    EXPECT_TRUE(texture->image.Surface().GetSurface());
  }
  CDirectDrawSurface kept;
  kept.Initialize(2, 2, CPixelFormat(kFormatA8R8G8B8), kSurfaceTexture | kSurfaceManaged);
  {
    CImageLockScope lock;
    lock.Add(kept, CImage::kLockWrite);
    Clear(kept, CColor(0xFF3060C0));
  }
  EXPECT_EQ(DrawnPixel(kept), 0x3060C0u);

  // The display goes and comes back as a reset makes it: the same context, a new device, and
  // the texture made before still draws.
  core->ReleaseDeviceResources();
  ASSERT_TRUE(core->CreateWindow());
  EXPECT_TRUE(core->RestoreDeviceResources());
  ASSERT_TRUE(core->IsHardware());
  EXPECT_EQ(context->Renderer(), renderer);
  EXPECT_EQ(DrawnPixel(kept), 0x3060C0u);
  CTexture* work = core->GetTexture(64);
  ASSERT_TRUE(work && work->image.Surface().GetSurface());
  {
    CImageLockScope lock;
    lock.Add(work->image.Surface(), CImage::kLockWrite);
    Clear(work->image.Surface(), CColor(0xFF10E020));
  }
  EXPECT_EQ(DrawnPixel(work->image.Surface()), 0x10E020u);
}

}  // namespace
