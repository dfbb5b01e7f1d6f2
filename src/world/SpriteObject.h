// Sprite object: one ".SPR" file held in memory and its frames drawn, measured and hit-tested
// through the sprite library. The software path draws straight into a surface; on a hardware
// core the frame goes through the work textures and is put on screen by the render device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Vorngen {

class CImage;
struct CTexture;
struct SpriteTile;

// The bounds of a frame drawn somewhere, in pixels.
struct SpriteZone {
  int32_t x = 0, y = 0, w = 0, h = 0;
};

// Sprite files larger than this are refused before anything is allocated.
constexpr int32_t kMaxSpriteFileBytes = 64 << 20;

// What reading a sprite file came to: loaded; refused before anything was allocated (no such
// file, an empty one or one past the cap); or failed in the allocation or the library.
enum class SpriteFileResult { Loaded, Refused, Failed };

// The library's header stays out of this one: its SprZone would clash with the interface's
// under a using-directive.

// Reads a sprite file through the file manager and the library's loader: the file's length, a
// buffer of that length, then load(name, buffer, length) == 0. Only a loaded file fills data.
// The length read goes to *bytes when given.
SpriteFileResult LoadSpriteFile(const char* name, int (*load)(const char*, void*, int32_t),
                                std::unique_ptr<uint8_t[]>& data, size_t* bytes = nullptr);

class CSpriteObject {
 public:
  static constexpr int32_t kOpaque = 31;

  CSpriteObject() = default;
  virtual ~CSpriteObject() { CSpriteObject::Release(); }
  CSpriteObject(const CSpriteObject&) = delete;
  CSpriteObject& operator=(const CSpriteObject&) = delete;

  // Frees the data, forgets the path and the frame count.
  virtual void Release();
  bool Load(const char* path);

  int GetFrameCount() const { return m_frameCount; }
  // Levels 0 (faintest) to 31 (opaque); others are ignored.
  void SetAlpha(int level) {
    if (level >= 0 && level < 32) m_alpha = level;
  }
  int GetAlpha() const { return m_alpha; }
  // Rows and column of the target that bound drawing: rows above top, from bottom on and columns
  // from right on are not drawn; -1 is the target's own edge.
  void SetClipTop(int32_t row) { m_clip[3] = row; }
  void SetClipBottom(int32_t row) { m_clip[1] = row; }
  void SetClipRight(int32_t column) { m_clip[0] = column; }
  int32_t GetClipTop() const { return m_clip[3]; }
  int32_t GetClipBottom() const { return m_clip[1]; }
  int32_t GetClipRight() const { return m_clip[0]; }
  const std::string& GetPath() const { return m_path; }
  const uint8_t* GetData() const { return m_data.get(); }
  uint8_t* GetData() { return m_data.get(); }

  // The bounds of the frame drawn at (x, y), never clipped; nothing without data or frame.
  void GetZone(const CImage& target, int x, int y, int frame, SpriteZone* out) const;
  // Draws the frame at (x, y) within the clip: 0 without data, the frame count for a frame
  // index outside the frames, else the library's result. Locks the target unless told it is.
  // On a hardware core the position is taken in the interface camera's pixels (scaled from the
  // game size) and the frame is drawn through the render device over the screen, cut into
  // tiles of the work textures (one tile below 128 pixels, tiles of 128 above); the target
  // only gives the clip's edges.
  int Draw(CImage& target, int x, int y, int frame, bool surfaceLocked);
  void DrawCentered(CImage& target, int frame, bool surfaceLocked);
  // Draws on the back buffer in software, locking it, on a hardware core too.
  int DrawDirect(int x, int y, int frame);
  // The point (px, py) falls on an opaque pixel of the frame drawn at (x, y).
  bool Collision(const CImage& target, int px, int py, int x, int y, int frame) const;

 private:
  bool HasFrame(int frame) const { return m_data && frame >= 0 && frame < m_frameCount; }
  int DrawInSoftware(CImage& target, int x, int y, int frame, bool surfaceLocked);
  void DrawThroughDevice(const CImage& target, int x, int y, int frame);
  // Writes the tile's part of the frame drawn at (x, y) into the texture and puts it on screen.
  void DrawTile(int frame, CTexture& texture, const SpriteTile& tile, int x, int y);

  std::unique_ptr<uint8_t[]> m_data;
  std::string m_path;
  int32_t m_frameCount = 0;
  int32_t m_alpha = kOpaque;
  int32_t m_flag = 1;
  // Right, bottom, left, top; -1 is the target's own edge.
  int32_t m_clip[4] = {-1, -1, -1, -1};
};

}  // namespace Vorngen
