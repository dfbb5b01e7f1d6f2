// Panorama sprite: one ".SPW" file held in memory whose frames the sprite library stores per
// cube face. In software it marks the tiles a frame covers on each face (so the scene can save
// and restore them) and paints the frame into the face images before the warp; on the hardware
// path each face's part goes into a work texture drawn as a polygon placed through the face
// cameras in the panorama camera's view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Vorngen {

class CItem;
struct CTexture;
struct SpriteTile;

class CSpwSprite {
 public:
  CSpwSprite() = default;
  virtual ~CSpwSprite() { CSpwSprite::Release(); }
  CSpwSprite(const CSpwSprite&) = delete;
  CSpwSprite& operator=(const CSpwSprite&) = delete;

  // Frees the data, forgets the file name, frame count 0.
  virtual void Release();
  bool Load(const char* name);
  // The panorama the sprite lives on; true when it is not null.
  bool SetBackground(CItem* panorama);
  // Marks the frame's zone on every face shown this frame (the item's pre-draw step).
  void MarkFaces(int frame);
  // Paints the frame into every face shown this frame, or draws it over the panorama through the
  // render device.
  void Draw(int frame);
  // The screen point falls on an opaque pixel of the frame on the face under it.
  bool Collision(int x, int y, int frame) const;
  // Drops the library's cache of decoded frames.
  static void FlushCache();

  bool HasData() const { return m_data != nullptr; }
  // Bytes of the file held in memory; 0 without data.
  size_t GetDataSize() const { return m_dataSize; }
  CItem* GetBackground() const { return m_background; }
  uint32_t GetFrameCount() const { return m_frameCount; }
  const std::string& GetFileName() const { return m_fileName; }
  int32_t GetFrame() const { return m_frame; }

 private:
  void DrawHardware(int frame);
  // One zone (or tile) of a face through the work texture; extra widens the clip by a pixel
  // for the texel past a tile.
  void DrawZone(int frame, int face, CTexture& texture, const SpriteTile& zone, int extra);

  CItem* m_background = nullptr;
  std::unique_ptr<uint8_t[]> m_data;
  size_t m_dataSize = 0;
  std::string m_fileName;
  uint32_t m_frameCount = 0;
  int32_t m_frame = 0;
};

}  // namespace Vorngen
