// Screen cross-fade: the old screen blended into one snapshot of the first new frame.
#pragma once

#include "core/screen/CrossFade.h"

namespace Vorngen {

class CScreenCrossFade : public CCrossFade {
 public:
  CScreenCrossFade();
  ~CScreenCrossFade() override;

  void Start() override;
  bool Draw() override;
  void ReleaseResources() override;
  void Refresh() override;
  // Copies the back buffer into the old screen and the saved screen.
  virtual void CaptureOldScreen();

  // Weight of the snapshot in a frame: 0 at the start, 255 at the end.
  static int SnapshotFactor(float progress);
  int32_t GetCaptureCount() const { return m_captureCount; }

 private:
  CDirectDrawSurface m_savedScreen;
};

}  // namespace Vorngen
