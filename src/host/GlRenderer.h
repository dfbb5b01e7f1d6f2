// The OpenGL 3.3 core renderer of pre-transformed triangles behind the render device: a render
// target of colour and depth, textures, one draw state (numbered as Direct3D numbers its blend
// factors, comparisons, texture-stage operations and arguments, culling and addressing), and
// the window's presentation of an image.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/Display.h"

namespace host {

// Texture pixel layouts the renderer takes.
enum class GlFormat : uint8_t { A8R8G8B8, X8R8G8B8, R5G6B5, A4R4G4B4, A1R5G5B5 };

struct GlTextureStage {
  uint8_t colorOp = 4;    // modulate (stage 0; later stages start disabled)
  uint8_t colorArg1 = 2;  // texture
  uint8_t colorArg2 = 1;  // current
  uint8_t alphaOp = 2;    // select argument 1
  uint8_t alphaArg1 = 2;
  uint8_t alphaArg2 = 1;
  uint8_t coordIndex = 0;  // which coordinate pair of the vertex
  uint8_t addressU = 1;    // wrap, mirror, clamp, border
  uint8_t addressV = 1;
  bool linearMag = false;
  bool linearMin = false;
  unsigned texture = 0;  // 0: none
};

struct GlDrawState {
  static constexpr int kStages = 2;
  bool depthTest = false;
  bool depthWrite = true;
  uint8_t depthFunc = 4;  // less or equal
  bool blend = false;
  uint8_t srcBlend = 2;   // one
  uint8_t destBlend = 1;  // zero
  bool alphaTest = false;
  uint8_t alphaFunc = 8;  // always
  uint8_t alphaRef = 0;
  uint8_t cull = 1;  // none; 2 clockwise, 3 counter-clockwise on screen
  bool specular = false;
  uint32_t textureFactor = 0xFFFFFFFF;  // 0xAARRGGBB
  int scissor[4] = {0, 0, 0, 0};        // x, y, width, height on the target; width 0: none
  GlTextureStage stages[kStages];
};

// Test hook: the next set-ups fail as at a GL error.
void FailGlSetupForTest(bool fail);

class CGlRenderer {
 public:
  // Vertex record of Draw, 40 bytes: screen x, y, depth 0..1, rhw, diffuse and specular
  // 0xAARRGGBB, then two (u, v) pairs.
  static constexpr int kVertexBytes = 40;

  // Set-up on the current context: null, with the reason, when it is not OpenGL 3.3 or a GL
  // error comes up.
  static std::shared_ptr<CGlRenderer> Create(std::string& error);
  ~CGlRenderer();
  CGlRenderer(const CGlRenderer&) = delete;
  CGlRenderer& operator=(const CGlRenderer&) = delete;

  int MaxTextureSize() const { return m_maxTextureSize; }
  const std::string& Name() const { return m_name; }

  // The render target, rows top first; (re)made when the size changes, its pixels then
  // undefined.
  bool SetTarget(int width, int height);
  int TargetWidth() const { return m_targetWidth; }
  int TargetHeight() const { return m_targetHeight; }
  void WriteTarget(const void* pixels, int pitchBytes, PresentFormat format);
  void ReadTarget(void* pixels, int pitchBytes, PresentFormat format);
  // Fills [x0, x1) x [y0, y1) of the target's colour with 0xAARRGGBB and/or its depth with z.
  void Clear(int x0, int y0, int x1, int y1, bool color, bool depth, uint32_t argb, float z);

  unsigned CreateTexture(int width, int height, GlFormat format);
  void DeleteTexture(unsigned texture);
  void UploadTexture(unsigned texture, int width, int height, GlFormat format, const void* pixels,
                     int pitchBytes);

  // Triangles of count vertices (kVertexBytes each) into the target.
  void Draw(const GlDrawState& state, const void* vertices, int count);
  void Finish();

  // Shows an image on the default framebuffer of a window of windowWidth x windowHeight pixels:
  // the image stretched over the output rectangle (x, y from the window's top-left, width,
  // height), the rest black when clear is set. Each slot keeps its image: null pixels show the
  // slot's last one again.
  bool ShowImage(int slot, const void* pixels, int width, int height, int pitchBytes,
                 PresentFormat format, const int output[4], int windowWidth, int windowHeight,
                 bool clear);

  // The first GL error of each kind, once, as "GL error 0x0500 (Draw)"; false when none is new.
  bool TakeNewError(std::string& text);

 private:
  CGlRenderer() = default;
  bool Setup(std::string& error);
  void Check(const char* where);
  unsigned Sampler(const GlTextureStage& stage);
  // A draw program: the fragment shader made for one combination of the draw state's stages,
  // specular and alpha comparison (the key), and its uniforms' locations.
  struct Program {
    std::array<uint8_t, 16> key{};
    unsigned name = 0;
    int scale = -1;
    int factor = -1;
    int alphaRef = -1;
  };
  const Program* FindProgram(const std::array<uint8_t, 16>& key);
  const Program* MakeProgram(const std::array<uint8_t, 16>& key, std::string& error);

  std::string m_name;
  int m_maxTextureSize = 0;
  std::vector<Program> m_programs;
  size_t m_lastProgram = 0;  // the last one found or made
  unsigned m_showProgram = 0;
  unsigned m_vertexArray = 0;
  unsigned m_vertexBuffer = 0;
  unsigned m_emptyArray = 0;
  unsigned m_framebuffer = 0;
  unsigned m_color = 0;
  unsigned m_depth = 0;
  int m_targetWidth = 0;
  int m_targetHeight = 0;
  unsigned m_white = 0;
  struct ShownImage {
    unsigned texture = 0;
    int width = 0;
    int height = 0;
    PresentFormat format = PresentFormat::R5G6B5;
  };
  ShownImage m_shown[2];
  unsigned m_samplers[2 * 2 * 5 * 5] = {};
  std::set<unsigned> m_errorsSeen;
  std::vector<std::string> m_newErrors;
};

}  // namespace host
