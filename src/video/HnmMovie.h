// The HNM movie: one movie player opened at 32 bits whose pictures arrive in two frame images
// handed over under the player's lock; Update waits for the next picture (never longer than two
// frame periods) and Draw converts it onto the screen surface.
#pragma once

#include <memory>
#include <vector>

#include "image/MipImage.h"
#include "video/Movie.h"

namespace host {
class CEvent;
}

namespace Vorngen {

class MoviePlayer;

class CHnmMovie : public CMovie {
 public:
  CHnmMovie();
  ~CHnmMovie() override;

  void SoundTrack(const char* file) override;
  // Clamped to 0..1 (NaN is 0); the player gets truncate(v x 100), which it refuses for 100.
  void SetVolume(float volume) override;
  CImage* GetImage() override { return m_images[0].get(); }
  // Throws CHnmMovieException when the player cannot open the file.
  void Open(const char* path) override;
  void Close() override;
  int Start() override;
  void Pause(bool on) override;
  void Stop() override;
  int Draw(CImage& surface, const CIntRect& rect, bool letterbox) override;
  void Update() override;

  // Without the player's threads or clock (tools, benchmarks): StartStepped, then each
  // StepFrame presents the next frame, which the following Update takes; false at the end or on
  // an error.
  int StartStepped();
  bool StepFrame();

  MoviePlayer* GetPlayer() { return m_player.get(); }
  // The index of the frame the last Draw converted (-1 before any).
  int GetDrawnFrame() const { return m_drawnFrame; }

 private:
  host::CEvent* m_frameEvent = nullptr;
  std::unique_ptr<MoviePlayer> m_player;
  std::unique_ptr<CMipImage> m_images[2];
  std::vector<uint8_t> m_sound;  // the sound target of stepped frames
  bool m_newFrame = false;
  int m_drawnFrame = -1;
};

}  // namespace Vorngen
