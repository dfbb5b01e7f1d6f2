// The abstract movie the video item plays without knowing the file format, and the movie
// exceptions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Exception.h"
#include "render3d/IntRect.h"

namespace Vorngen {

class CImage;

struct CMovieException : CException {
  explicit CMovieException(const char* message) : CException(message) {}
  ~CMovieException() override;
};

struct CHnmMovieException : CMovieException {
  explicit CHnmMovieException(const char* message) : CMovieException(message) {}
  ~CHnmMovieException() override;
};

class CMovie {
 public:
  enum State { kPaused = 0, kStopped = 1, kPlaying = 2 };

  CMovie() = default;
  virtual ~CMovie();
  CMovie(const CMovie&) = delete;
  CMovie& operator=(const CMovie&) = delete;

  virtual uint32_t GetFlags() { return m_flags; }
  virtual uint32_t OrFlags(uint32_t bits) {
    m_flags |= bits;
    return bits;
  }
  virtual void SoundTrack(const char* file) = 0;
  virtual const char* GetSoundTrack() { return m_soundTrack; }
  virtual float GetVolume() { return m_volume; }
  virtual void SetVolume(float volume) = 0;
  virtual int GetFrameCount() { return m_frameCount; }
  virtual int GetCurrentFrame() { return m_currentFrame; }
  // Seconds; 0 while the rate is 0 (no movie open).
  virtual float GetCurrentTime() { return m_rate > 0.0f ? float(m_currentFrame) / m_rate : 0.0f; }
  virtual float GetDuration() { return m_rate > 0.0f ? float(m_frameCount) / m_rate : 0.0f; }
  virtual float GetRate() { return m_rate; }
  virtual int GetHeight() { return m_height; }
  virtual int GetWidth() { return m_width; }
  virtual CImage* GetImage() = 0;
  // Left, top, right, bottom of the picture in a power-of-two texture.
  virtual const float* GetTextureExtent() { return m_textureExtent; }
  virtual void Open(const char* path) = 0;
  virtual void Close() = 0;
  virtual int Start() = 0;
  virtual void Pause(bool on) = 0;
  virtual int GetState() { return m_state; }
  virtual void Stop() = 0;
  // Draws the picture at the rectangle (screen pixels, inclusive bounds), clipped to the surface;
  // with letterbox the rest of the game screen is painted black. This form serves subclasses
  // whose frame image (GetImage) holds 32-bit pictures: once a frame has been delivered it draws
  // the image at every call; before that it returns the current frame. The bars reach the game
  // width and height.
  virtual int Draw(CImage& surface, const CIntRect& rect, bool letterbox);
  virtual void Update() = 0;

 protected:
  void ResetFields();
  // The picture (width x height pixels, rows `stride` bytes apart: 32-bit pixels, or 24-bit rows
  // when rows24) converted onto the surface at the rectangle's top-left, clipped to the surface
  // with the source moved by what was cut off. The converter goes by the surface's green mask
  // (8: 32-bit, 6: 565 dithered, 5: 555 dithered); other masks draw nothing. False when nothing
  // was drawn.
  bool DrawPicture(CImage& surface, const CIntRect& rect, const uint8_t* picture, int width,
                   int height, ptrdiff_t stride, bool rows24);
  // The game screen's size: the core's, or the surface's without a core.
  static void GameSize(const CImage& surface, int& width, int& height);

  float m_textureExtent[4] = {0, 0, 0, 0};
  const char* m_soundTrack = nullptr;
  int m_height = 0;
  int m_width = 0;
  uint32_t m_flags = 0;
  float m_rate = 0.0f;
  float m_volume = 1.0f;
  bool m_open = false;
  int m_frameCount = 0;
  int m_currentFrame = 0;
  int m_state = kStopped;

 private:
  std::vector<uint8_t> m_drawRows;  // clipped source rows, packed for the converters
};

// Fills the game screen outside rect (inclusive) with opaque black, as four rectangles whose far
// bounds are farRight and farBottom; bars of no height or width are not drawn.
void FillLetterbox(CImage& surface, const CIntRect& rect, int farRight, int farBottom);

}  // namespace Vorngen
