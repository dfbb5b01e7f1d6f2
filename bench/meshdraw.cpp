// Mesh renderer: vertices transformed, coded, projected and lit per second on 2k and 20k
// vertices with 0, 1, 4 and 8 lights, beside a memcpy of the positions and the same work as a
// Mesa llvmpipe vertex shader (transform feedback, rasteriser discarded); the bounds, face and
// projection stages on each processor path beside the plain ones; occlusion tests and
// the mesh builder; faces/s through the Direct3D-style and software emitters, whole and cut,
// beside the same triangles put straight into the batch or the rasteriser. The pipeline rows,
// their memcpy and the llvmpipe rows are wall time; neither side clears a buffer (the pipeline
// writes its arrays, the shader its transform-feedback buffer).
// bench-libs: meshdraw authoring render3d platform host EGL
#include <benchmark/benchmark.h>

#include <GL/glcorearb.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "authoring/MeshFixtures.h"
#include "meshdraw/MeshRenderer.h"
#include "meshdraw/OcclusionMap.h"
#include "meshdraw/RenderStates.h"
#include "meshdraw/SoftRenderStates.h"
#include "meshdraw/SoftVertexPush.h"
#include "meshdraw/VertexBatch.h"
#include "platform/CpuInfo.h"
#include "raster/Rasterizer.h"
#include "render3d/MeshBuilder.h"

#include "OffscreenGl.h"

using namespace Vorngen;

namespace {

// Grid sides: 45 x 45 = 2025 and 142 x 142 = 20164 vertices.
constexpr int kSmall = 45, kLarge = 142;

CCamera BenchCamera() {
  CCamera c;
  c.SetCenter(C2DVector(320, 240));
  c.SetViewport(CIntRect(0, 0, 639, 479));
  c.SetNear(1.0f);
  c.SetFar(10000.0f);
  return c;
}

// A lit grid facing the camera at a distance where it fills most of the view.
struct Scene {
  explicit Scene(int side, int lights) : renderer(2048, 2048, 16), camera(BenchCamera()) {
    MeshBuilder(authoring::GridDbMesh(uint32_t(side)), mesh, kBuildFaceData | kBuildTextureData);
    material.m_DiffuseColor = C3DColor(0.8f, 0.7f, 0.6f, 1.0f);
    material.m_AmbientColor = C3DColor(0.2f, 0.2f, 0.2f, 0.0f);
    mesh.materials.assign(mesh.materialCount, &material);
    frame.SetPosition(CFrame::Root(), C3DVector(0, 0, 1.2f * float(side)));
    this->lights.resize(size_t(lights));
    for (int i = 0; i < lights; ++i) {
      C3DLight& l = this->lights[size_t(i)];
      l.kind = kLightDirectional;
      l.diffuse = C3DColor(0.3f, 0.3f, 0.3f, 1.0f);
      l.placement.SetOrientation(CFrame::Root(), CQuaternion(C3DVector(1, 0, 0), 0.1f * float(i)));
    }
    for (C3DLight& l : this->lights) renderer.AddLight(&l);
  }
  CMeshRenderer renderer;
  CCamera camera;
  CFrame frame;
  CRenderMesh mesh;
  CMaterial material;
  std::vector<C3DLight> lights;
};

// The face emitters' scene: the lit grid once through the pipeline, face on (no face crosses a
// depth plane) or tilted with the near plane through its middle (clipped), and both back ends.
struct FaceScene : Scene {
  FaceScene(bool clipped) : Scene(kSmall, 1), target(640, 480, CPixelFormat(kFormatR5G6B5)) {
    if (clipped) {  // tilted, with the near plane through its middle
      frame.SetOrientation(CFrame::Root(), CQuaternion(C3DVector(1, 0, 0), 20.0f));
      camera.SetNear(1.2f * float(kSmall));
    }
    flags = renderer.RunPipeline(camera, frame, mesh, false);
    for (size_t f = 0; f < mesh.faceCount; ++f) {
      const uint8_t code = renderer.m_DrawFaceFlags[f];
      visible += !(code & kFaceCulled);
      cut += !(code & kFaceCulled) && (code & (kClipNear | kClipFar));
    }
    raster.SetProcessorKind(FeaturesForProcessorKind(kProcessorPlainC));
    raster.SetClipRect(CIntRect(0, 0, 639, 479));
    raster.SetTarget(&target);
    raster.BeginFrame();
    soft.zBuffer = false;
  }
  void UseBatch() {
    renderer.m_Output = &batch;
    renderer.m_MaterialState = &states;
  }
  void UseRaster() {
    renderer.m_Output = &raster;
    renderer.m_MaterialState = &soft;
  }
  // Faces the references draw: not culled, all corners projected (none nearer than near).
  bool Whole(size_t f) const { return !(renderer.m_DrawFaceFlags[f] & (kFaceCulled | kClipNear)); }
  void Count(benchmark::State& state) const {
    state.SetItemsProcessed(state.iterations() * int64_t(visible));
    state.counters["cut"] = double(cut);
  }
  DrawFlags flags = 0;
  size_t visible = 0, cut = 0;
  CVertexBatch batch;  // no device: a flush only empties it
  CD3DRenderStates states;
  CMipImage target;
  Rasterizer raster;
  CSoftRenderStates soft;
};

// Faces/s through an emitter: argument 0 the back end (0 the Direct3D-style batch, 1 the
// software rasteriser into a 640 x 480 r5g6b5 target, flat), argument 1 the tilted, cut grid.
void BM_FaceEmitter(benchmark::State& state) {
  FaceScene s(state.range(1) != 0);
  const bool soft = state.range(0) != 0;
  if (soft)
    s.UseRaster();
  else
    s.UseBatch();
  for (auto _ : state) {
    if (soft)
      s.renderer.EmitFacesSoft(s.camera, s.mesh, s.flags);
    else
      s.renderer.EmitFacesD3D(s.camera, s.mesh, s.flags);
  }
  s.Count(state);
}
BENCHMARK(BM_FaceEmitter)->ArgsProduct({{0, 1}, {0, 1}});

// Reference: the screen triangles of the faces not culled put straight into the batch, or
// pushed into the rasteriser's slots and drawn flat (faces reaching nearer than near left out).
void BM_FacesStraight(benchmark::State& state) {
  FaceScene s(state.range(1) != 0);
  const bool soft = state.range(0) != 0;
  s.raster.SetColor(CColor(0xFFFFFFFF));
  s.raster.SetState(rsFlat);
  const uint16_t* v = s.mesh.faceIndices.data();
  for (auto _ : state) {
    for (size_t f = 0; f < s.mesh.faceCount; ++f) {
      if (!s.Whole(f)) continue;
      const CScreenVertex* corners[3] = {&s.renderer.m_ScreenVertices[v[3 * f]],
                                         &s.renderer.m_ScreenVertices[v[3 * f + 1]],
                                         &s.renderer.m_ScreenVertices[v[3 * f + 2]]};
      if (soft) {
        ResetVertices(s.raster);
        for (const CScreenVertex* c : corners) PushVertex(s.raster, *c);
        DrawTriangle(s.raster);
      } else {
        s.batch.BeginPolygon(0, 3);
        for (const CScreenVertex* c : corners) s.batch.AddVertex(*c);
      }
    }
    s.batch.Flush();
  }
  s.Count(state);
}
BENCHMARK(BM_FacesStraight)->ArgsProduct({{0, 1}, {0, 1}});

// Transform with clip codes, face pass, projection and diffuse lighting of every vertex.
void BM_MeshPipeline(benchmark::State& state) {
  Scene s(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    const DrawFlags flags = s.renderer.RunPipeline(s.camera, s.frame, s.mesh, false);
    benchmark::DoNotOptimize(flags);
    s.renderer.EndMesh();
  }
  state.SetItemsProcessed(state.iterations() * s.mesh.vertexCount);
}
BENCHMARK(BM_MeshPipeline)->ArgsProduct({{kSmall, kLarge}, {0, 1, 4, 8}})->UseRealTime();

// The bounds stage alone: camera-space positions with their clip codes.
void BM_TransformCoded(benchmark::State& state) {
  Scene s(int(state.range(0)), 0);
  s.renderer.EnsureCapacity(s.mesh);
  for (auto _ : state) {
    s.renderer.CullAndTransform(s.camera, s.frame, s.mesh, 0);
    benchmark::DoNotOptimize(s.renderer.m_CodeOr);
  }
  state.SetItemsProcessed(state.iterations() * s.mesh.vertexCount);
}
BENCHMARK(BM_TransformCoded)->Arg(kSmall)->Arg(kLarge);

// BeginMesh (bounds stage, face pass, projection) on one processor path: argument 0 the path
// (0 plain, 1 P6, 2 3DNow!, 3 SSE, 4 the camera-space SSE set), argument 1 the grid side,
// argument 2 the grid wholly inside the view (0) or across its left side (1).
void BM_MeshPath(benchmark::State& state) {
  static const uint32_t kFeatures[] = {0, kCpuCmov, kCpu3DNow, kCpuSse, kCpuSse};
  const int path = int(state.range(0));
  Scene s(int(state.range(1)), 0);
  if (state.range(2))
    s.frame.SetPosition(CFrame::Root(),
                        C3DVector(-0.6f * float(state.range(1)), 0, 1.2f * float(state.range(1))));
  const uint32_t saved = CpuFeatureFlags;
  CpuFeatureFlags = kFeatures[path];
  const DrawFlags flags = kDrawTransform | kDrawBoxTest | (path == 4 ? kDrawCameraSpace : 0u);
  for (auto _ : state) {
    s.renderer.BeginMesh(s.camera, s.frame, s.mesh, flags);
    benchmark::DoNotOptimize(s.renderer.m_CodeOr);
    s.renderer.EndMesh();
  }
  CpuFeatureFlags = saved;
  state.SetItemsProcessed(state.iterations() * s.mesh.vertexCount);
}
BENCHMARK(BM_MeshPath)->ArgsProduct({{0, 1, 2, 3, 4}, {kSmall, kLarge}, {0, 1}});

// Reference: the positions the transform reads, copied.
void BM_MemcpyPositions(benchmark::State& state) {
  const size_t n = size_t(state.range(0)) * size_t(state.range(0));
  std::vector<C3DVector> from(n), to(n);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n * sizeof(C3DVector));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n));
  state.SetBytesProcessed(state.iterations() * int64_t(n * sizeof(C3DVector)));
}
BENCHMARK(BM_MemcpyPositions)->Arg(kSmall)->Arg(kLarge)->UseRealTime();

// --- the same work as a vertex shader on Mesa's llvmpipe ---

const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 view;
uniform vec4 projection;  // scale x, y, centre x, y
uniform vec4 planes;      // near, far, depth A, depth B
uniform vec4 slopes;      // left, top, right, bottom
uniform vec3 lightDirection[8];
uniform vec4 lightColor[8];
uniform vec4 base;
uniform int lights;
out vec4 screen;
out vec4 color;
flat out uint code;
void main() {
  vec3 v = (view * vec4(position, 1.0)).xyz;
  uint c = 0u;
  if (v.z < planes.x) c |= 16u; else if (v.z > planes.y) c |= 32u;
  if (v.x < v.z * slopes.x) c |= 1u; else if (v.x > v.z * slopes.z) c |= 4u;
  if (v.y < v.z * slopes.y) c |= 2u; else if (v.y > v.z * slopes.w) c |= 8u;
  float w = 1.0 / v.z;
  screen = vec4(v.xy * projection.xy * w + projection.zw, planes.z - w * planes.w, w);
  vec4 sum = base;
  for (int i = 0; i < lights; ++i) sum += max(dot(normal, lightDirection[i]), 0.0) * lightColor[i];
  color = clamp(sum, 0.0, 255.0);
  code = c;
  gl_Position = vec4(0.0);
}
)";

#define GL_FUNCTIONS(X)                                              \
  X(PFNGLCREATESHADERPROC, glCreateShader)                           \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                           \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                         \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                             \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                         \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                           \
  X(PFNGLTRANSFORMFEEDBACKVARYINGSPROC, glTransformFeedbackVaryings) \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                             \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                           \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                               \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)               \
  X(PFNGLUNIFORM4FPROC, glUniform4f)                                 \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                                 \
  X(PFNGLUNIFORM3FVPROC, glUniform3fv)                               \
  X(PFNGLUNIFORM4FVPROC, glUniform4fv)                               \
  X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                   \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                     \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                     \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                               \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                               \
  X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase)                       \
  X(PFNGLBUFFERDATAPROC, glBufferData)                               \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)             \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)     \
  X(PFNGLENABLEPROC, glEnable)                                       \
  X(PFNGLBEGINTRANSFORMFEEDBACKPROC, glBeginTransformFeedback)       \
  X(PFNGLENDTRANSFORMFEEDBACKPROC, glEndTransformFeedback)           \
  X(PFNGLDRAWARRAYSPROC, glDrawArrays)                               \
  X(PFNGLFINISHPROC, glFinish)                                       \
  X(PFNGLGETERRORPROC, glGetError)                                   \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                     \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                     \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                   \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                   \
  X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)             \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)

struct Gl {
#define DECLARE(type, name) type name = nullptr;
  GL_FUNCTIONS(DECLARE)
#undef DECLARE
  bool Load() {
#define LOAD(type, name)                                   \
  name = reinterpret_cast<type>(eglGetProcAddress(#name)); \
  if (!name) return false;
    GL_FUNCTIONS(LOAD)
#undef LOAD
    return true;
  }
};

// An offscreen GL 3.3 core context on llvmpipe, made once for the run.
Gl* LlvmpipeContext() {
  static Gl gl;
  static const bool ready = [] {
    static OffscreenGl mesa;
    if (!mesa.Open("llvmpipe", nullptr) || !gl.Load()) return false;
    // Without a surface there is no default framebuffer: draws need one of their own.
    GLuint framebuffer = 0, color = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glGenRenderbuffers(1, &color);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, color);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    return true;
  }();
  return ready ? &gl : nullptr;
}

void BM_LlvmpipeVertexShader(benchmark::State& state) {
  Gl* gl = LlvmpipeContext();
  if (!gl) {
    state.SkipWithError("no llvmpipe EGL context");
    return;
  }
  Scene s(int(state.range(0)), int(state.range(1)));
  const GLuint shader = gl->glCreateShader(GL_VERTEX_SHADER);
  gl->glShaderSource(shader, 1, &kVertexShader, nullptr);
  gl->glCompileShader(shader);
  GLint ok = 0;
  gl->glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  const GLuint program = gl->glCreateProgram();
  gl->glAttachShader(program, shader);
  const char* varyings[] = {"screen", "colour", "code"};
  gl->glTransformFeedbackVaryings(program, 3, varyings, GL_INTERLEAVED_ATTRIBS);
  gl->glLinkProgram(program);
  GLint linked = 0;
  gl->glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!ok || !linked) {
    state.SkipWithError("vertex shader refused");
    return;
  }
  gl->glUseProgram(program);
  const C3DTransform t = C3DTransform::FromFrames(s.camera.Frame(), s.frame, C3DTransform::kFull);
  const float view[16] = {t.rotation.m00,  t.rotation.m10,  t.rotation.m20,  0,
                          t.rotation.m01,  t.rotation.m11,  t.rotation.m21,  0,
                          t.rotation.m02,  t.rotation.m12,  t.rotation.m22,  0,
                          t.translation.x, t.translation.y, t.translation.z, 1};
  const CCamera& c = s.camera;
  gl->glUniformMatrix4fv(gl->glGetUniformLocation(program, "view"), 1, GL_FALSE, view);
  gl->glUniform4f(gl->glGetUniformLocation(program, "projection"), c.ScaleX(), c.ScaleY(),
                  c.CenterX(), c.CenterY());
  gl->glUniform4f(gl->glGetUniformLocation(program, "planes"), c.Near(), c.Far(), c.DepthA(),
                  c.DepthB());
  gl->glUniform4f(gl->glGetUniformLocation(program, "slopes"), c.LeftSlope(), c.TopSlope(),
                  c.RightSlope(), c.BottomSlope());
  std::vector<float> directions(24, 0.0f), colors(32, 76.5f);
  for (int i = 0; i < 8; ++i) directions[size_t(3 * i + 2)] = -1.0f;
  gl->glUniform3fv(gl->glGetUniformLocation(program, "lightDirection"), 8, directions.data());
  gl->glUniform4fv(gl->glGetUniformLocation(program, "lightColour"), 8, colors.data());
  gl->glUniform4f(gl->glGetUniformLocation(program, "base"), 10, 10, 10, 0);
  gl->glUniform1i(gl->glGetUniformLocation(program, "lights"), GLint(state.range(1)));

  const size_t n = s.mesh.vertexCount;
  std::vector<float> attributes;
  for (size_t v = 0; v < n; ++v) {
    const C3DVector& p = s.mesh.vertices[v];
    attributes.insert(attributes.end(), {p.x, p.y, p.z, 0.0f, 0.0f, -1.0f});
  }
  GLuint vao = 0, buffers[2] = {};
  gl->glGenVertexArrays(1, &vao);
  gl->glBindVertexArray(vao);
  gl->glGenBuffers(2, buffers);
  gl->glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(attributes.size() * sizeof(float)),
                   attributes.data(), GL_STATIC_DRAW);
  gl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
  gl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
  gl->glEnableVertexAttribArray(0);
  gl->glEnableVertexAttribArray(1);
  gl->glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffers[1]);
  gl->glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, GLsizeiptr(n * 36), nullptr, GL_DYNAMIC_READ);
  gl->glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffers[1]);
  gl->glEnable(GL_RASTERIZER_DISCARD);
  gl->glBeginTransformFeedback(GL_POINTS);
  gl->glDrawArrays(GL_POINTS, 0, GLsizei(n));
  gl->glEndTransformFeedback();
  gl->glFinish();
  if (const GLenum error = gl->glGetError()) {
    state.SkipWithError(("GL error " + std::to_string(error)).c_str());
    return;
  }
  for (auto _ : state) {
    gl->glBeginTransformFeedback(GL_POINTS);
    gl->glDrawArrays(GL_POINTS, 0, GLsizei(n));
    gl->glEndTransformFeedback();
    gl->glFinish();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(n));
}
BENCHMARK(BM_LlvmpipeVertexShader)->ArgsProduct({{kSmall, kLarge}, {0, 1, 4, 8}})->UseRealTime();

// One occlusion test of a screen rectangle against a filled 128 x 128 map.
void BM_TestRect(benchmark::State& state) {
  COcclusionMap map(128);
  map.SetScreenSize(640, 480);
  std::mt19937 random(3);
  auto* texels = reinterpret_cast<uint16_t*>(map.m_LevelPixels[0]);
  for (size_t i = 0; i < 128 * 128; ++i) texels[i] = uint16_t(random() % 32768);
  map.BuildPyramid();
  std::vector<float> rects(4096);
  for (size_t i = 0; i < rects.size(); i += 4) {
    rects[i] = float(random() % 600);
    rects[i + 1] = float(random() % 440);
    rects[i + 2] = rects[i] + float(random() % 40);
    rects[i + 3] = rects[i + 1] + float(random() % 40);
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        map.TestRect(rects[i], rects[i + 1], rects[i + 2], rects[i + 3], 0.5f));
    i = (i + 4) % rects.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TestRect);

// Mesh building of a 20k-vertex grid; bytes are the source lists read.
void BM_MeshBuilder(benchmark::State& state) {
  const DbMesh source = authoring::GridDbMesh(uint32_t(kLarge));
  const size_t bytes = source.vertices.size() * 12 + source.faceIndices.size() * 2 +
                       source.cornerNormals.size() * 12 + source.facePlanes.size() * 16 +
                       source.faceMaterials.size();
  for (auto _ : state) {
    CRenderMesh mesh;
    benchmark::DoNotOptimize(MeshBuilder(source, mesh, kBuildFaceData | kBuildTextureData));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_MeshBuilder);

}  // namespace
