// OpenGL renderer: shaders for the texture stages, the render target, textures, samplers, the
// draw state, GL error reports and the window's image presentation.
#include "host/GlRenderer.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host {
namespace {

// Draws Direct3D-style screen-space triangles into an offscreen colour texture with a depth
// buffer, and shows finished images in the window's framebuffer. Setup makes the fixed objects;
// after that SetTarget must succeed before clearing, drawing, reading or writing the target has
// any effect. Draw translates a GlDrawState into GL state and finds or builds the program for its
// key. Screen row 0 is stored as GL row 0, so pixels go in and out of the target without a flip.
// Check collects GL errors, and TakeNewError hands them out.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aTex0;
layout(location = 4) in vec2 aTex1;
uniform vec2 uScale;
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTex0;
out vec2 vTex1;
void main() {
  // Clip w = 1/rhw makes every varying perspective-correct. Direct3D puts pixel centres on
  // whole coordinates, OpenGL half a pixel further.
  float w = aPosition.w > 0.0 ? 1.0 / aPosition.w : 1.0;
  vec2 ndc = (aPosition.xy + 0.5) * uScale - 1.0;
  gl_Position = vec4(ndc * w, (2.0 * aPosition.z - 1.0) * w, w);
  vDiffuse = aDiffuse;
  vSpecular = aSpecular;
  vTex0 = aTex0;
  vTex1 = aTex1;
}
)";

// Operations and arguments as Direct3D numbers them. Each combination of stages, specular and
// alpha test gets a program of its own, compiled with the combination as constants (the
// preamble of ProgramSource): the compiler then drops every branch, texture read and input the
// combination does not use, which a software GL would otherwise run for every pixel.
constexpr const char* kFragmentShader = R"(
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTex0;
in vec2 vTex1;
uniform sampler2D uTexture0;
uniform sampler2D uTexture1;
uniform vec4 uFactor;
uniform float uAlphaRef;
out vec4 fragColor;
vec4 Argument(int a, vec4 current, vec4 texel) {
  int which = a & 15;
  vec4 r = current;
  if (which == 0) r = vDiffuse;
  else if (which == 2) r = texel;
  else if (which == 3) r = uFactor;
  else if (which == 4) r = vSpecular;
  if ((a & 16) != 0) r = vec4(1.0) - r;
  if ((a & 32) != 0) r = vec4(r.a);
  return r;
}
vec4 Operate(int op, vec4 a, vec4 b) {
  vec4 r = a * b;
  if (op == 2) r = a;
  else if (op == 3) r = b;
  else if (op == 5) r = a * b * 2.0;
  else if (op == 6) r = a * b * 4.0;
  else if (op == 7) r = a + b;
  else if (op == 8) r = a + b - 0.5;
  else if (op == 9) r = (a + b - 0.5) * 2.0;
  else if (op == 10) r = a - b;
  return clamp(r, 0.0, 1.0);
}
bool Passes(int f, float a, float ref) {
  if (f == 1) return false;
  if (f == 2) return a < ref;
  if (f == 3) return a == ref;
  if (f == 4) return a <= ref;
  if (f == 5) return a > ref;
  if (f == 6) return a != ref;
  if (f == 7) return a >= ref;
  return true;
}
// colour: operation, argument 1, argument 2; alpha: the same.
vec4 Stage(ivec3 color, ivec3 alpha, vec4 current, vec4 texel) {
  vec3 rgb = Operate(color.x, Argument(color.y, current, texel),
                     Argument(color.z, current, texel)).rgb;
  float a = current.a;
  if (alpha.x != 1)
    a = Operate(alpha.x, Argument(alpha.y, current, texel), Argument(alpha.z, current, texel)).a;
  return vec4(rgb, a);
}
void main() {
  vec4 current = vDiffuse;
#ifdef COLOR0
  current = Stage(COLOR0, ALPHA0, current, texture(uTexture0, COORD0 == 1 ? vTex1 : vTex0));
#endif
#ifdef COLOR1
  current = Stage(COLOR1, ALPHA1, current, texture(uTexture1, COORD1 == 1 ? vTex1 : vTex0));
#endif
  if (SPECULAR != 0) current.rgb = min(current.rgb + vSpecular.rgb, vec3(1.0));
  if (!Passes(ALPHA_FUNC, floor(current.a * 255.0 + 0.5), uAlphaRef)) discard;
  fragColor = current;
}
)";

// The corners come from gl_VertexID alone: 0 to 3 give (0,0), (1,0), (0,1) and (1,1). Corner y 0
// maps to +1, the top, so the first row of the image appears uppermost.
constexpr const char* kShowVertexShader = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  gl_Position = vec4(corner.x * 2.0 - 1.0, 1.0 - corner.y * 2.0, 0.0, 1.0);
  vUv = corner;
}
)";

// Alpha is written as one, whatever the image holds.
constexpr const char* kShowFragmentShader = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uImage;
out vec4 fragColor;
void main() { fragColor = vec4(texture(uImage, vUv).rgb, 1.0); }
)";

// The most draw programs kept; the oldest goes when a new one would pass it.
constexpr size_t kMostPrograms = 64;

// How one pixel layout is handed to GL: internal is the storage asked for, format and type
// describe the caller's memory, and bytes is the size of a pixel, used to turn a pitch into a row
// length.
struct FormatInfo {
  GLint internal;
  GLenum format;
  GLenum type;
  bool opaque;  // alpha reads as one
  int bytes;
};

FormatInfo Info(GlFormat format) {
  switch (format) {
    case GlFormat::A8R8G8B8:
      // BGRA with the REV type reads each pixel as one 32-bit word, 0xAARRGGBB, with blue in the
      // lowest byte.
      return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false, 4};
    case GlFormat::X8R8G8B8:
      return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true, 4};
    case GlFormat::R5G6B5:
      return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true, 2};
    case GlFormat::A4R4G4B4:
      return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false, 2};
    case GlFormat::A1R5G5B5:
      return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false, 2};
  }
  return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, false, 4};
}

FormatInfo Info(PresentFormat format) {
  // Anything but R5G6B5 is taken as 32 bits a pixel with the top byte ignored.
  return Info(format == PresentFormat::R5G6B5 ? GlFormat::R5G6B5 : GlFormat::X8R8G8B8);
}

GLenum BlendFactor(uint8_t d3d) {
  // Indexed by the Direct3D number, which starts at 1, so entry 0 is a filler: 5 gives
  // GL_SRC_ALPHA and 6 its complement. Numbers 12 and 13 lie past the end and are settled in Draw,
  // because they fix both factors.
  static constexpr GLenum kFactors[] = {GL_ZERO,
                                        GL_ZERO,
                                        GL_ONE,
                                        GL_SRC_COLOR,
                                        GL_ONE_MINUS_SRC_COLOR,
                                        GL_SRC_ALPHA,
                                        GL_ONE_MINUS_SRC_ALPHA,
                                        GL_DST_ALPHA,
                                        GL_ONE_MINUS_DST_ALPHA,
                                        GL_DST_COLOR,
                                        GL_ONE_MINUS_DST_COLOR,
                                        GL_SRC_ALPHA_SATURATE};
  return d3d < std::size(kFactors) ? kFactors[d3d] : GL_ONE;
}

GLenum AddressMode(uint8_t d3d) {
  switch (d3d) {
    case 2:
      return GL_MIRRORED_REPEAT;
    case 3:
      return GL_CLAMP_TO_EDGE;
    case 4:
      return GL_CLAMP_TO_BORDER;
    default:
      // Covers Direct3D's wrap mode, number 1, and any unknown number.
      return GL_REPEAT;
  }
}

// Returns a shader the caller must delete, or 0 with the GL's log in error, cut to 511 characters.
GLuint Compile(GLenum kind, const std::string& text, std::string& error) {
  const char* source = text.c_str();
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint Link(const std::string& vertex, const std::string& fragment, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  // The fragment shader is not tried once the vertex shader has failed, so error keeps the first
  // message.
  GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragment, error) : 0;
  if (!fs) {
    if (vs) glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; it goes when the program does, so a later
  // glDeleteProgram frees all three.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[512] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("program: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Read at the end of Setup, so a forced failure still leaves a fully built renderer for the
// destructor to take down.
bool g_failSetupForTest = false;

// The part of a draw state a draw program is made for: the texture stages up to the first
// disabled one, then specular and the alpha comparison.
std::array<uint8_t, 16> ProgramKey(const GlDrawState& state) {
  // Seven bytes a stage: the first stage fills 0 to 6 and the second 7 to 13, which leaves 14 and
  // 15 for the last two. A new value that the shader source depends on must join the key, or draws
  // that differ in it would share a program.
  std::array<uint8_t, 16> key{};
  size_t i = 0;
  for (const GlTextureStage& stage : state.stages) {
    // Operation 1 disables a stage and those after it. Their bytes stay zero, so states that
    // differ only in unused stages have equal keys.
    if (stage.colorOp == 1) break;
    for (uint8_t value : {stage.colorOp, stage.colorArg1, stage.colorArg2, stage.coordIndex,
                          stage.alphaOp, stage.alphaArg1, stage.alphaArg2})
      key[i++] = value;
  }
  key[14] = state.specular;
  // With the test off the function becomes 8, for which Passes returns true, so a leftover
  // alphaFunc does not cause another program.
  key[15] = state.alphaTest ? state.alphaFunc : 8;
  return key;
}

// The fragment shader's source for a key: its constants, then the shared body.
std::string ProgramSource(const std::array<uint8_t, 16>& key) {
  // The #version line must come first in a shader, so the constants are put between it and the
  // body, which has no version line of its own.
  std::string source = "#version 330 core\n";
  // Large enough for a stage whose seven values all have three digits: 91 characters and the
  // terminator. Longer preamble text needs a larger buffer.
  char line[96];
  // A zero operation marks the first stage ProgramKey left out. Without its COLOR define the body
  // skips the stage altogether.
  for (int s = 0; s < GlDrawState::kStages && key[s * 7] != 0; ++s) {
    // Bytes 4, 2, 0 at the start of stage 0 become COLOR0 ivec3(4, 2, 0): the texel multiplied by
    // the diffuse colour, since Operate multiplies unless another operation is named.
    const uint8_t* k = &key[s * 7];
    std::snprintf(line, sizeof line,
                  "#define COLOR%d ivec3(%d, %d, %d)\n#define COORD%d %d\n"
                  "#define ALPHA%d ivec3(%d, %d, %d)\n",
                  s, k[0], k[1], k[2], s, k[3], s, k[4], k[5], k[6]);
    source += line;
  }
  std::snprintf(line, sizeof line, "#define SPECULAR %d\n#define ALPHA_FUNC %d\n", key[14],
                key[15]);
  return source + line + kFragmentShader;
}

}  // namespace

void FailGlSetupForTest(bool fail) { g_failSetupForTest = fail; }

// Needs the context current. When Setup fails, the pointer destroys the partly built renderer, and
// error holds the reason.
std::shared_ptr<CGlRenderer> CGlRenderer::Create(std::string& error) {
  std::shared_ptr<CGlRenderer> renderer(new CGlRenderer());
  if (!renderer->Setup(error)) return nullptr;
  return renderer;
}

bool CGlRenderer::Setup(std::string& error) {
  // Errors raised earlier by other code are discarded, so that the check at the end speaks only of
  // this set-up.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  // Version 3.2 gives 32 and is refused; 3.3 gives 33 and 4.1 gives 41, which pass.
  if (major * 10 + minor < 33) {
    error = "OpenGL " + std::to_string(major) + "." + std::to_string(minor) + " below 3.3";
    return false;
  }
  if (const GLubyte* name = glGetString(GL_RENDERER)) m_name = reinterpret_cast<const char*>(name);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
  // The default state's program, made now so that a shader the GL refuses fails the set-up.
  if (!MakeProgram(ProgramKey(GlDrawState()), error)) return false;
  m_showProgram = Link(kShowVertexShader, kShowFragmentShader, error);
  if (!m_showProgram) return false;
  // glUniform1i acts on the program in use, hence the glUseProgram first. The image is read from
  // texture unit 0, where ShowImage binds it.
  glUseProgram(m_showProgram);
  glUniform1i(glGetUniformLocation(m_showProgram, "uImage"), 0);

  glGenVertexArrays(1, &m_vertexArray);
  // A core profile draws nothing without a vertex array bound; this one has no attributes, for
  // ShowImage, whose vertices need no buffer.
  glGenVertexArrays(1, &m_emptyArray);
  glGenBuffers(1, &m_vertexBuffer);
  glBindVertexArray(m_vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
  glEnableVertexAttribArray(0);
  // A vertex is x, y, z and 1/w as floats, then diffuse at byte 16, specular at 20 and two texture
  // coordinate pairs at 24 and 32, ending at byte 40. The attribute numbers match the locations in
  // kVertexShader.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, kVertexBytes, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  // GL_BGRA as the size makes GL swap the bytes of a little-endian 0xAARRGGBB colour into red,
  // green, blue, alpha; it is allowed only with normalised values.
  glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kVertexBytes,
                        reinterpret_cast<void*>(16));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, kVertexBytes,
                        reinterpret_cast<void*>(20));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, kVertexBytes, reinterpret_cast<void*>(24));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, kVertexBytes, reinterpret_cast<void*>(32));

  const uint32_t white = 0xFFFFFFFF;
  // Stands in for a stage without a texture: its texel is one in every channel, so multiplying by
  // it changes nothing.
  m_white = CreateTexture(1, 1, GlFormat::A8R8G8B8);
  UploadTexture(m_white, 1, 1, GlFormat::A8R8G8B8, &white, 4);
  glGenFramebuffers(1, &m_framebuffer);
  // Rows are packed to the byte from here on. Under GL's default of 4, a row of three 16-bit
  // pixels would be taken as 8 bytes instead of 6.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const GLenum problem = glGetError();
  if (problem != GL_NO_ERROR || g_failSetupForTest) {
    char text[64];
    std::snprintf(text, sizeof text, "GL error 0x%04X at set-up", problem);
    error = text;
    return false;
  }
  return true;
}

// The context must be current, which DropRenderer sees to. Names still zero are skipped, as Setup
// may have stopped before making them.
CGlRenderer::~CGlRenderer() {
  for (unsigned& sampler : m_samplers)
    if (sampler) glDeleteSamplers(1, &sampler);
  if (m_white) glDeleteTextures(1, &m_white);
  for (ShownImage& shown : m_shown)
    if (shown.texture) glDeleteTextures(1, &shown.texture);
  if (m_color) glDeleteTextures(1, &m_color);
  if (m_depth) glDeleteRenderbuffers(1, &m_depth);
  if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
  if (m_vertexBuffer) glDeleteBuffers(1, &m_vertexBuffer);
  if (m_vertexArray) glDeleteVertexArrays(1, &m_vertexArray);
  if (m_emptyArray) glDeleteVertexArrays(1, &m_emptyArray);
  for (const Program& program : m_programs) glDeleteProgram(program.name);
  if (m_showProgram) glDeleteProgram(m_showProgram);
}

// Drains the queue, since GL can hold several errors at once. Each code is reported once in the
// renderer's life, so a fault repeated on every draw gives one message, naming the check that
// first met it.
void CGlRenderer::Check(const char* where) {
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    if (!m_errorsSeen.insert(e).second) continue;
    char text[80];
    std::snprintf(text, sizeof text, "GL error 0x%04X (%s)", e, where);
    m_newErrors.push_back(text);
  }
}

// Hands out the oldest message first; call it until it returns false to empty the list.
bool CGlRenderer::TakeNewError(std::string& text) {
  if (m_newErrors.empty()) return false;
  text = m_newErrors.front();
  m_newErrors.erase(m_newErrors.begin());
  return true;
}

bool CGlRenderer::SetTarget(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // An unchanged size keeps the target with its contents. A new size gives fresh storage whose
  // pixels are undefined until cleared, written or drawn.
  if (width == m_targetWidth && height == m_targetHeight) return true;
  if (!m_color) glGenTextures(1, &m_color);
  if (!m_depth) glGenRenderbuffers(1, &m_depth);
  glBindTexture(GL_TEXTURE_2D, m_color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  Check("SetTarget");
  if (!complete) {
    // Zero marks the target as unusable: the drawing and copying methods then return early, and
    // the next SetTarget does not take the size for unchanged.
    m_targetWidth = m_targetHeight = 0;
    return false;
  }
  m_targetWidth = width;
  m_targetHeight = height;
  return true;
}

void CGlRenderer::WriteTarget(const void* pixels, int pitchBytes, PresentFormat format) {
  if (!m_targetWidth || !pixels) return;
  const FormatInfo info = Info(format);
  glBindTexture(GL_TEXTURE_2D, m_color);
  // GL counts the row length in pixels: a pitch of 1280 bytes at 2 bytes a pixel is 640. The pitch
  // must therefore be a whole number of pixels. It is set back to 0 below so that later uploads
  // are not read with this stride.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, pitchBytes / info.bytes);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_targetWidth, m_targetHeight, info.format, info.type,
                  pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  Check("WriteTarget");
}

void CGlRenderer::ReadTarget(void* pixels, int pitchBytes, PresentFormat format) {
  if (!m_targetWidth || !pixels) return;
  const FormatInfo info = Info(format);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ROW_LENGTH, pitchBytes / info.bytes);
  // Waits until the draws issued so far are done, then fills pixels with screen row 0 first. The
  // buffer must hold the pitch times the target's height, less any padding after the last row.
  glReadPixels(0, 0, m_targetWidth, m_targetHeight, info.format, info.type, pixels);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  Check("ReadTarget");
}

void CGlRenderer::Clear(int x0, int y0, int x1, int y1, bool color, bool depth, uint32_t argb,
                        float z) {
  // The rectangle excludes x1 and y1 and is cut to the target: with a width of 640, a span from
  // -10 to 700 becomes 0 to 640. Without a target the upper bounds are at most 0, so nothing is
  // left to clear.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, m_targetWidth);
  y1 = std::min(y1, m_targetHeight);
  if (x0 >= x1 || y0 >= y1 || (!color && !depth)) return;
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  // glClear ignores the viewport but obeys the scissor and the write masks. The masks are opened
  // because a draw with depthWrite off would otherwise leave the depth uncleared.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x0, y0, x1 - x0, y1 - y0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
               (argb & 0xFF) / 255.0f, (argb >> 24) / 255.0f);
  glClearDepth(z);
  glClear((color ? GL_COLOR_BUFFER_BIT : 0) | (depth ? GL_DEPTH_BUFFER_BIT : 0));
  Check("Clear");
}

// The pixels are undefined until UploadTexture fills them; the caller owns the name and gives it
// back through DeleteTexture.
unsigned CGlRenderer::CreateTexture(int width, int height, GlFormat format) {
  const FormatInfo info = Info(format);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, info.internal, width, height, 0, info.format, info.type, nullptr);
  // Only level 0 exists. Without the limit GL would expect a full chain of smaller levels under a
  // mipmap filter and treat the texture as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // X8R8G8B8 shares its storage with A8R8G8B8, so its unused top byte is stored as alpha; the
  // swizzle makes shaders read one instead.
  if (info.opaque) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  Check("CreateTexture");
  return texture;
}

void CGlRenderer::DeleteTexture(unsigned texture) {
  GLuint name = texture;
  if (name) glDeleteTextures(1, &name);
}

void CGlRenderer::UploadTexture(unsigned texture, int width, int height, GlFormat format,
                                const void* pixels, int pitchBytes) {
  if (!texture || !pixels) return;
  const FormatInfo info = Info(format);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, pitchBytes / info.bytes);
  // Replaces pixels from the top left corner and cannot enlarge the texture: a size beyond the one
  // given to CreateTexture is a GL error and uploads nothing.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, info.format, info.type, pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  Check("UploadTexture");
}

const CGlRenderer::Program* CGlRenderer::FindProgram(const std::array<uint8_t, 16>& key) {
  // The last program used is tried first, which spares the search when successive draws share a
  // state. The bounds check covers the empty list.
  if (m_lastProgram < m_programs.size() && m_programs[m_lastProgram].key == key)
    return &m_programs[m_lastProgram];
  for (size_t i = 0; i < m_programs.size(); ++i)
    if (m_programs[i].key == key) {
      m_lastProgram = i;
      return &m_programs[i];
    }
  return nullptr;
}

// The pointer returned here and by FindProgram points into m_programs and holds only until the
// next MakeProgram, which may move or erase entries.
const CGlRenderer::Program* CGlRenderer::MakeProgram(const std::array<uint8_t, 16>& key,
                                                     std::string& error) {
  const GLuint name = Link(kVertexShader, ProgramSource(key), error);
  if (!name) return nullptr;
  if (m_programs.size() >= kMostPrograms) {
    // The program made longest ago goes, even if it was used recently; a later draw that needs it
    // builds it again. The shift this causes in the indices is harmless because m_lastProgram is
    // set anew below.
    glDeleteProgram(m_programs.front().name);
    m_programs.erase(m_programs.begin());
  }
  Program program;
  program.key = key;
  program.name = name;
  program.scale = glGetUniformLocation(name, "uScale");
  program.factor = glGetUniformLocation(name, "uFactor");
  program.alphaRef = glGetUniformLocation(name, "uAlphaRef");
  glUseProgram(name);
  // Stage 0 samples unit 0 and stage 1 unit 1, as Draw binds them. A sampler the compiler dropped
  // has location -1, which GL ignores without an error.
  glUniform1i(glGetUniformLocation(name, "uTexture0"), 0);
  glUniform1i(glGetUniformLocation(name, "uTexture1"), 1);
  m_programs.push_back(program);
  m_lastProgram = m_programs.size() - 1;
  return &m_programs.back();
}

unsigned CGlRenderer::Sampler(const GlTextureStage& stage) {
  const int u = std::min<int>(stage.addressU, 4), v = std::min<int>(stage.addressV, 4);
  // Each mix of two filters and two address modes has its own slot: both filters linear with u 3
  // and v 1 gives (3 * 5 + 3) * 5 + 1 = 91. The sampler is made on first use and kept until the
  // renderer goes.
  const int key = ((stage.linearMag * 2 + stage.linearMin) * 5 + u) * 5 + v;
  unsigned& sampler = m_samplers[key];
  if (!sampler) {
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, stage.linearMag ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, stage.linearMin ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(stage.addressU));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(stage.addressV));
  }
  return sampler;
}

void CGlRenderer::Draw(const GlDrawState& state, const void* vertices, int count) {
  if (!m_targetWidth || !vertices || count < 3) return;
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glViewport(0, 0, m_targetWidth, m_targetHeight);
  // The four values are x, y, width and height. A width or height of zero means no scissor, not an
  // empty one.
  if (state.scissor[2] > 0 && state.scissor[3] > 0) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(state.scissor[0], state.scissor[1], state.scissor[2], state.scissor[3]);
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (state.depthTest) {
    glEnable(GL_DEPTH_TEST);
    // GL's eight comparisons are consecutive constants in Direct3D's order, so 1 is GL_NEVER, 4 is
    // GL_LEQUAL and 8 is GL_ALWAYS. Values outside 1 to 8 are clamped.
    glDepthFunc(GL_NEVER + std::clamp<int>(state.depthFunc, 1, 8) - 1);
  } else {
    glDisable(GL_DEPTH_TEST);  // which also leaves the depth unwritten, as Direct3D does
  }
  glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
  if (state.blend) {
    glEnable(GL_BLEND);
    GLenum src = BlendFactor(state.srcBlend), dest = BlendFactor(state.destBlend);
    // Source factors 12 and 13 decide the destination factor too, so destBlend is ignored for
    // them.
    if (state.srcBlend == 12) src = GL_SRC_ALPHA, dest = GL_ONE_MINUS_SRC_ALPHA;
    if (state.srcBlend == 13) src = GL_ONE_MINUS_SRC_ALPHA, dest = GL_SRC_ALPHA;
    glBlendFunc(src, dest);
  } else {
    glDisable(GL_BLEND);
  }
  // Screen rows run up the target, so a triangle clockwise on screen is counter-clockwise here.
  if (state.cull == 2 || state.cull == 3) {
    glEnable(GL_CULL_FACE);
    // The culled face stays GL_BACK and the front winding changes instead: for cull 2 clockwise is
    // the front, so triangles counter-clockwise in the target, which are clockwise on screen, are
    // dropped.
    glCullFace(GL_BACK);
    glFrontFace(state.cull == 2 ? GL_CW : GL_CCW);
  } else {
    glDisable(GL_CULL_FACE);
  }

  const std::array<uint8_t, 16> key = ProgramKey(state);
  const Program* program = FindProgram(key);
  if (!program) {
    std::string error;
    program = MakeProgram(key, error);
    if (!program) {
      // The draw is given up, and the compiler's text goes straight to the list because glGetError
      // does not report a failed compile.
      m_newErrors.push_back("Draw: " + error);
      return;
    }
  }
  glUseProgram(program->name);
  // Maps pixels to GL's range of -1 to 1. In a target 640 wide, x = 0 becomes 0.5 * 2 / 640 - 1 =
  // -0.9984375, the centre of the first column.
  glUniform2f(program->scale, 2.0f / m_targetWidth, 2.0f / m_targetHeight);
  for (int s = 0; s < GlDrawState::kStages; ++s) {
    const GlTextureStage& stage = state.stages[s];
    glActiveTexture(GL_TEXTURE0 + s);
    glBindTexture(GL_TEXTURE_2D, stage.texture ? stage.texture : m_white);
    // The sampler object overrides the texture's own filter and wrap settings, so one texture can
    // be drawn with different settings in different stages.
    glBindSampler(s, Sampler(stage));
  }
  glActiveTexture(GL_TEXTURE0);
  const uint32_t f = state.textureFactor;
  // The factor is 0xAARRGGBB and goes over as red, green, blue, alpha. Programs that do not use it
  // have location -1, and the call then does nothing.
  glUniform4f(program->factor, ((f >> 16) & 0xFF) / 255.0f, ((f >> 8) & 0xFF) / 255.0f,
              (f & 0xFF) / 255.0f, (f >> 24) / 255.0f);
  // The reference is on a scale of 0 to 255: the shader rounds alpha to that scale first, so 0.5
  // is compared as 128.
  glUniform1f(program->alphaRef, state.alphaRef);

  glBindVertexArray(m_vertexArray);
  glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
  // A fresh store of the draw's size each time: no wait on the previous draw.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * kVertexBytes, vertices,
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, count);
  Check("Draw");
}

void CGlRenderer::Finish() { glFinish(); }

// Null pixels show the slot's last image again without an upload; with no image yet the answer is
// false. With clear off the image is laid over what the window already holds, so two slots can be
// combined.
bool CGlRenderer::ShowImage(int slot, const void* pixels, int width, int height, int pitchBytes,
                            PresentFormat format, const int output[4], int windowWidth,
                            int windowHeight, bool clear) {
  if (slot < 0 || slot > 1) return false;
  ShownImage& shown = m_shown[slot];
  if (!pixels && !shown.texture) return false;
  glActiveTexture(GL_TEXTURE0);
  // Draw leaves its sampler on unit 0, where it would override the linear filter and edge clamping
  // set on the image's texture.
  glBindSampler(0, 0);
  if (pixels) {
    if (width <= 0 || height <= 0) return false;
    const FormatInfo info = Info(format);
    if (!shown.texture) glGenTextures(1, &shown.texture);
    glBindTexture(GL_TEXTURE_2D, shown.texture);
    // Storage is made again only when the size or format changes; otherwise the new pixels replace
    // the old ones in place.
    if (width != shown.width || height != shown.height || format != shown.format) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, info.format, info.type, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      shown.width = width;
      shown.height = height;
      shown.format = format;
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitchBytes / info.bytes);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, info.format, info.type, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  } else {
    glBindTexture(GL_TEXTURE_2D, shown.texture);
  }
  // From here on drawing goes to the window instead of the target. Clear and Draw bind their own
  // framebuffer again, so nothing needs restoring.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (clear) {
    glViewport(0, 0, windowWidth, windowHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The output rectangle is given from the window's top; GL counts rows from its bottom.
  glViewport(output[0], windowHeight - output[1] - output[3], output[2], output[3]);
  glUseProgram(m_showProgram);
  glBindVertexArray(m_emptyArray);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  Check("ShowImage");
  // True means the image was drawn into the back of the window, not that it is visible: buffers
  // are not swapped here, and GL errors are only reported through TakeNewError.
  return true;
}

}  // namespace host
