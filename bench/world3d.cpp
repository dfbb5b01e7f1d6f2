// 3D world benchmarks: one software frame of the reference scene (textured, lit, translucent
// and near-clipped faces, with depth) at 640x480 and 1024x768, beside a memcpy of the back
// buffer and the same frame's screen triangles (as the Direct3D path hands them over) drawn by
// Mesa's llvmpipe in an offscreen EGL context; the whole frame through the OpenGL render device
// on llvmpipe and softpipe (clear, frame, the target read back into the back buffer's memory);
// and the scene's build. Without an EGL context the Mesa rows are skipped.
// bench-libs: authoring world3d EGL OpenGL
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GlDraw.h"
#include "OffscreenGl.h"
#include "authoring/WorldDevice.h"
#include "authoring/WorldScene.h"
#include "image/Draw.h"
#include "meshdraw/VertexBatch.h"
#include "world3d/3DScene.h"
#include "world3d/MeshWorld.h"

using namespace Vorngen;

namespace {

// A device that keeps the vertices it is asked to draw.
class CaptureDevice : public IDirect3DDevice3 {
 public:
  HRESULT AddViewport(IDirect3DViewport3*) override { return DD_OK; }
  HRESULT SetCurrentViewport(IDirect3DViewport3*) override { return DD_OK; }
  HRESULT EnumTextureFormats(TextureFormatCallback, void*) override { return DD_OK; }
  HRESULT ClearViewport(const D3DVIEWPORT2&, DWORD, const D3DRECT*, DWORD, DWORD, float,
                        DWORD) override {
    return DD_OK;
  }
  HRESULT BeginScene() override { return DD_OK; }
  HRESULT EndScene() override { return DD_OK; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return DD_OK; }
  HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return DD_OK; }
  HRESULT SetTexture(DWORD, IDirect3DTexture2*) override { return DD_OK; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return DD_OK; }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, DWORD, const void* v, DWORD count, DWORD) override {
    const auto* first = static_cast<const CBatchVertex*>(v);
    vertices.insert(vertices.end(), first, first + count);
    return DD_OK;
  }
  std::vector<CBatchVertex> vertices;

 protected:
  void LastReleased() override {}
};

struct Frame {
  Frame(int width, int height, bool hardware = false) : host(width, height, 16), world(host) {
    host.AddReferenceScene();
    host.hardware = hardware;
    if (hardware) host.device = &device;
    world.SetupDevice();
    world.SetTextureModulate(true);
    scene = world.CreateScene("world", authoring::kWorldSceneFile);
    if (scene) scene->AddLights();
  }
  void Draw() {
    world.BeginFrame();
    scene->Draw(0);
    world.EndFrame();
  }
  CaptureDevice device;
  authoring::CWorldFileHost host;
  CMeshWorld world;
  C3DScene* scene = nullptr;
};

void BM_WorldFrameSoft(benchmark::State& state) {
  Frame f(int(state.range(0)), int(state.range(1)));
  if (!f.scene) {
    state.SkipWithError("scene refused");
    for (auto _ : state) {
    }
    return;
  }
  for (auto _ : state) {
    ClearImage(f.host.backBuffer, CColor(0));
    f.Draw();
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.SetLabel("frames");
}
BENCHMARK(BM_WorldFrameSoft)->Args({640, 480})->Args({1024, 768});

// The reference: the back buffer's bytes copied once (the frame copies them in and out).
void BM_BackBufferMemcpy(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * 2;
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_BackBufferMemcpy)->Args({640, 480})->Args({1024, 768});

void BM_SceneBuild(benchmark::State& state) {
  authoring::CWorldFileHost host(640, 480, 16);
  host.AddReferenceScene();
  for (auto _ : state) {
    CMeshWorld world(host);
    world.SetupDevice();
    benchmark::DoNotOptimize(world.CreateScene("world", authoring::kWorldSceneFile));
  }
}
BENCHMARK(BM_SceneBuild);

// The frame's triangles as the Direct3D path gives them (screen x, y, depth, rhw, u, v), drawn
// textured and depth-tested by llvmpipe into an RGB565 framebuffer of the same size.
class MesaFrame {
 public:
  bool Open(int width, int height, const std::vector<CBatchVertex>& vertices) {
    if (!m_gl.Open("llvmpipe", nullptr)) return false;
    m_renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!BuildGlTarget(width, height)) return false;
    const char* vertexSource =
        "#version 330 core\n"
        "layout(location = 0) in vec4 position;\n"  // screen x, y, depth, rhw
        "layout(location = 1) in vec2 uv;\n"
        "uniform vec2 size;\n"
        "out vec2 texel;\n"
        "void main() {\n"
        "  texel = uv;\n"
        "  vec3 ndc = vec3(position.x / size.x * 2.0 - 1.0, 1.0 - position.y / size.y * 2.0,\n"
        "                  position.z * 2.0 - 1.0);\n"
        "  gl_Position = vec4(ndc / position.w, 1.0 / position.w);\n"
        "}\n";
    const char* fragmentSource =
        "#version 330 core\n"
        "in vec2 texel;\n"
        "uniform sampler2D image;\n"
        "out vec4 colour;\n"
        "void main() { colour = texture(image, texel); }\n";
    const GLuint program = UseGlProgram(vertexSource, fragmentSource);
    if (!program) return false;
    glUniform2f(glGetUniformLocation(program, "size"), float(width), float(height));

    std::vector<uint16_t> texels(32 * 32);
    for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = uint16_t(i * 2654435761u >> 9);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB565, 32, 32, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    GLuint array = 0, buffer = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(CBatchVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(CBatchVertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(CBatchVertex),
                          reinterpret_cast<const void*>(offsetof(CBatchVertex, u0)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    m_count = GLsizei(vertices.size());
    return glGetError() == GL_NO_ERROR;
  }
  void Draw() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, m_count);
    glFinish();
  }
  void Close() { m_gl.Close(); }
  const std::string& Renderer() const { return m_renderer; }

 private:
  OffscreenGl m_gl;
  std::string m_renderer;
  GLsizei m_count = 0;
};

void BM_WorldFrameLlvmpipe(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  std::vector<CBatchVertex> vertices;
  {
    Frame f(width, height, true);
    if (f.scene) f.Draw();
    vertices = f.device.vertices;
  }
  MesaFrame mesa;
  if (vertices.empty() || !mesa.Open(width, height, vertices)) {
    mesa.Close();
    state.SkipWithError("no EGL context");
    for (auto _ : state) {
    }
    return;
  }
  for (auto _ : state) mesa.Draw();
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.SetLabel(mesa.Renderer() + ", " + std::to_string(vertices.size() / 3) + " triangles");
  mesa.Close();
}
BENCHMARK(BM_WorldFrameLlvmpipe)->Args({640, 480})->Args({1024, 768})->UseRealTime();

// One frame of the reference scene through the OpenGL device on the driver, its picture read
// back into the back buffer's memory as the software frame leaves it there.
void WorldFrameDevice(benchmark::State& state, const char* driver) {
  authoring::CWorldDeviceHost host(int(state.range(0)), int(state.range(1)), 16);
  host.AddReferenceScene();
  std::string why;
  if (!host.Open(driver, nullptr, why)) {
    state.SkipWithError(("no OpenGL device: " + why).c_str());
    for (auto _ : state) {
    }
    return;
  }
  CMeshWorld world(host);
  world.SetupDevice();
  world.SetTextureModulate(true);
  C3DScene* scene = world.CreateScene("world", authoring::kWorldSceneFile);
  if (!scene) {
    state.SkipWithError("scene refused");
    for (auto _ : state) {
    }
    return;
  }
  scene->AddLights();
  CImage& back = host.BackBuffer();
  for (auto _ : state) {
    host.Clear(CColor(0));
    world.BeginFrame();
    scene->Draw(0);
    world.EndFrame();
    CImageLockScope lock;
    lock.Add(back, CImage::kLockRead);
    benchmark::DoNotOptimize(back.Row(0));
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.SetLabel(std::string(driver) + " frames");
}
void BM_WorldFrameGlLlvmpipe(benchmark::State& state) { WorldFrameDevice(state, "llvmpipe"); }
void BM_WorldFrameGlSoftpipe(benchmark::State& state) { WorldFrameDevice(state, "softpipe"); }
BENCHMARK(BM_WorldFrameGlLlvmpipe)->Args({640, 480})->Args({1024, 768})->UseRealTime();
BENCHMARK(BM_WorldFrameGlSoftpipe)->Args({640, 480})->Args({1024, 768})->UseRealTime();

}  // namespace
