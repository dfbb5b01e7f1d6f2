// Cross-fade: the screen as it was when the transition started, blended into the live picture of
// every new frame; the base of the screen cross-fade and of the fade to black.
#pragma once

#include <cstdint>

#include "core/screen/Transition.h"
#include "display/DirectDrawSurface.h"

namespace Vorngen {

class CCrossFade : public CTransition {
 public:
  CCrossFade();
  ~CCrossFade() override;

  void Start() override;
  void Stop() override;
  void Update(int32_t time) override;
  bool Draw() override;
  void SetState(bool running) override { m_running = running; }
  void SetParams(const int32_t* values, size_t count) override;
  void ReleaseResources() override;
  void Refresh() override;
  // Fills the target for the frame: the live back buffer.
  virtual void PrepareTarget();

  int32_t GetDuration() const { return m_duration; }
  float GetProgress() const { return m_progress; }
  int32_t GetStartTime() const { return m_startTime; }
  bool IsFinished() const { return m_finished; }
  bool IsRunning() const { return m_running; }
  CDirectDrawSurface& OldScreen() { return m_oldScreen; }
  CDirectDrawSurface& Target() { return m_target; }

  // Whether a progress ends the transition: above 1.0, negative or NaN.
  static bool IsFinishing(float progress) { return progress > 1.0f || !(progress >= 0.0f); }
  // Weight of the old screen in a cross-fade frame: 255 at the start, 0 at the end.
  static int FadeFactor(float progress);
  // Blends source into destination (same size and format) by factor / 256 with the kernel of
  // the screen format; each surface is stepped by its own pitch. False when the format has no
  // kernel (green mask width other than 5, 6 or 8, or a pixel size that does not match).
  static bool BlendSurfaces(const CImage& source, CImage& destination, int factor);
  // The same blend from base into out (base may be out), row by row with each image's pitch: the
  // pairs of each row are blended, an odd last pixel is base's. False, writing nothing, when the
  // format has no kernel or the images do not match out.
  static bool BlendSurfacesInto(const CImage& source, const CImage& base, CImage& out, int factor);
  // The formats the blends take: 555 and 565 in 16 bits, 8-bit channels in 32.
  static bool BlendsFormat(const CPixelFormat& format);

 protected:
  // The progress a blend uses: outside 0..1 (or NaN) it is the end.
  static double BlendProgress(float progress);
  // The copies are usable: made and not released.
  bool HasSurfaces() const { return m_oldScreen.pitch != 0 && m_target.pitch != 0; }
  // Makes one screen-size system-memory copy.
  static void CreateScreenSurface(CDirectDrawSurface& surface);
  // The cross-fade frame shared with the fade to black: finishing test, blend, copy out.
  bool DrawBlend();
  // The back buffer has the copies' size and format, so a frame can blend straight into it: the
  // copies through the back buffer are then plain copies, and leaving them out changes no pixel
  // of the frame.
  bool BlendsIntoBackBuffer() const;
  // Readies the picture the old screen fades into and returns it, for a blend straight into the
  // back buffer: the live frame, which is the back buffer itself (the fader: its black target).
  virtual CImage& PrepareBase();

  int32_t m_duration = 1000;
  float m_progress = 0.0f;
  int32_t m_startTime = -1;
  bool m_finished = true;
  bool m_running = true;
  int32_t m_captureCount = 0;
  CDirectDrawSurface m_oldScreen;
  CDirectDrawSurface m_target;
};

}  // namespace Vorngen
