// The OpenGL render device on llvmpipe (offscreen, default threads): DrawPrimitive calls a
// second for triangle lists of 3, 300 and 30,000 vertices of diffuse colour and alpha into a 640 x
// 480 x8r8g8b8 target, each call finished, beside the bare GL draw of the same work: the same
// 40-byte vertices uploaded into a fresh buffer store, the same perspective divide by rhw and
// half-pixel shift, drawn with glDrawArrays into the same framebuffer (an RGBA8 texture with a
// 24-bit depth buffer, the depth test off) and finished. In real time, since llvmpipe draws on
// threads of its own. Without an EGL context the rows are skipped.
// bench-libs: display host EGL OpenGL
#define GL_GLEXT_PROTOTYPES
#include "display/GlDevice.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "OffscreenGl.h"
#include "display/D3D.h"
#include "host/GlRenderer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Vertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u0, v0, u1, v1;
};

// Triangles of about 32 pixels each, scattered over the target, in several colours.
std::vector<Vertex> Triangles(int vertices) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> x(0, kWidth - 8), y(0, kHeight - 8);
  std::vector<Vertex> out;
  for (int i = 0; i < vertices / 3; ++i) {
    const float x0 = x(random), y0 = y(random);
    const uint32_t color = 0xFF000000u | static_cast<uint32_t>(random() & 0xFFFFFF);
    out.push_back({x0, y0, 0.5f, 1, color, 0, 0, 0, 0, 0});
    out.push_back({x0 + 8, y0, 0.5f, 1, color, 0, 1, 0, 1, 0});
    out.push_back({x0, y0 + 8, 0.5f, 1, color, 0, 0, 1, 0, 1});
  }
  return out;
}

OffscreenGl* Mesa() {
  static OffscreenGl mesa;
  static const bool ready = mesa.Open("llvmpipe", nullptr) && mesa.context->Renderer();
  return ready ? &mesa : nullptr;
}

void BM_DeviceDrawPrimitive(benchmark::State& state) {
  OffscreenGl* mesa = Mesa();
  if (!mesa) {
    state.SkipWithError("no llvmpipe EGL context");
    return;
  }
  IDirectDraw4* directDraw = nullptr;
  DirectDrawCreate(nullptr, &directDraw);
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = kWidth;
  desc.dwHeight = kHeight;
  desc.ddpfPixelFormat = IDirectDraw4::ScreenFormat(32);
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
  IDirectDrawSurface4* target = nullptr;
  directDraw->CreateSurface(&desc, &target, nullptr);
  IDirect3DDevice3* device = nullptr;
  if (CreateGlDevice(*mesa->context, directDraw, target, &device) != DD_OK) {
    state.SkipWithError("no device");
    return;
  }
  // Colour and alpha from the diffuse colour, as the reference draws them.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  const std::vector<Vertex> vertices = Triangles(static_cast<int>(state.range(0)));
  host::CGlRenderer& renderer = *mesa->context->Renderer();
  for (auto _ : state) {
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x2C4, vertices.data(),
                          static_cast<DWORD>(vertices.size()), 24);
    renderer.Finish();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["vertices/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * vertices.size()), benchmark::Counter::kIsRate);
  state.SetLabel("DrawPrimitive of diffuse triangles, finished");
  device->Release();
  target->Release();
  directDraw->Release();
}

// The reference: the same vertices through a bare GL 3.3 draw, diffuse colour only, into a
// target made as the device makes its own.
void BM_BareGlDraw(benchmark::State& state) {
  OffscreenGl* mesa = Mesa();
  if (!mesa) {
    state.SkipWithError("no llvmpipe EGL context");
    return;
  }
  mesa->context->MakeCurrent();
  static const char* kVertex = R"(#version 330 core
layout(location = 0) in vec4 p;
layout(location = 1) in vec4 c;
out vec4 color;
void main() {
  float w = 1.0 / p.w;
  gl_Position = vec4(((p.xy + 0.5) * vec2(1.0 / 320.0, 1.0 / 240.0) - 1.0) * w, (2.0 * p.z - 1.0) * w, w);
  color = c;
}
)";
  static const char* kFragment = R"(#version 330 core
in vec4 color;
out vec4 result;
void main() { result = color; }
)";
  GLuint program = glCreateProgram();
  for (auto [kind, source] :
       {std::pair{GL_VERTEX_SHADER, kVertex}, {GL_FRAGMENT_SHADER, kFragment}}) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLuint framebuffer = 0, color = 0, depth = 0, vao = 0, buffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  glViewport(0, 0, kWidth, kHeight);
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<void*>(16));
  glUseProgram(program);
  glDisable(GL_DEPTH_TEST);
  const std::vector<Vertex> vertices = Triangles(static_cast<int>(state.range(0)));
  const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex));
  for (auto _ : state) {
    glBufferData(GL_ARRAY_BUFFER, bytes, vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glFinish();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["vertices/s"] = benchmark::Counter(
      static_cast<double>(state.iterations() * vertices.size()), benchmark::Counter::kIsRate);
  state.SetLabel("reference: glBufferData + glDrawArrays of the same vertices, finished");
  glDeleteBuffers(1, &buffer);
  glDeleteVertexArrays(1, &vao);
  glDeleteRenderbuffers(1, &depth);
  glDeleteTextures(1, &color);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteProgram(program);
}

}  // namespace

// Each size beside its reference.
BENCHMARK(BM_DeviceDrawPrimitive)->Arg(3)->UseRealTime();
BENCHMARK(BM_BareGlDraw)->Arg(3)->UseRealTime();
BENCHMARK(BM_DeviceDrawPrimitive)->Arg(300)->UseRealTime();
BENCHMARK(BM_BareGlDraw)->Arg(300)->UseRealTime();
BENCHMARK(BM_DeviceDrawPrimitive)->Arg(30000)->UseRealTime();
BENCHMARK(BM_BareGlDraw)->Arg(30000)->UseRealTime();
