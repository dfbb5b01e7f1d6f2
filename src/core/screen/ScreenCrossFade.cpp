// Screen cross-fade: every frame blends the untouched old screen towards one snapshot, straight
// into the back buffer or in the old screen, restored from the saved screen after.
#include "core/screen/ScreenCrossFade.h"

#include <cmath>

#include "display/DirectDrawWindow.h"
#include "image/ImageCopy.h"

namespace Vorngen {

// Fades the old screen into one still snapshot instead of the live picture. Start captures the
// back buffer twice, and the first running Draw takes the snapshot into m_target, guarded by
// m_captureCount. Each frame then mixes the snapshot over the old screen with growing weight.
CScreenCrossFade::CScreenCrossFade() {
  CreateScreenSurface(m_savedScreen);
  m_captureCount = 0;
}

CScreenCrossFade::~CScreenCrossFade() = default;

int CScreenCrossFade::SnapshotFactor(float progress) {
  // Progress 0.25 gives 63.75, cut to 63; FadeFactor gives 192 for the same progress, and the two
  // sum to 255.
  return static_cast<int>(std::trunc(BlendProgress(progress) * 255.0));
}

void CScreenCrossFade::CaptureOldScreen() {
  if (BackBufferSurface.pitch == 0) return;
  if (m_oldScreen.pitch != 0) Blit(m_oldScreen, BackBufferSurface, DDBLT_WAIT);
  if (m_savedScreen.pitch != 0) Blit(m_savedScreen, BackBufferSurface, DDBLT_WAIT);
}

void CScreenCrossFade::Start() {
  m_startTime = -1;
  CaptureOldScreen();
  m_captureCount = 0;
  SetState(false);
  m_finished = false;
  // Keeps a Draw that comes before the first Update from seeing the final progress of an earlier
  // run.
  m_progress = 0.0f;
}

bool CScreenCrossFade::Draw() {
  const bool finishing = IsFinishing(m_progress);
  if (finishing && !m_finished) Stop();
  if (m_running) {
    // Must come before the blend, while the back buffer still holds the new picture.
    if (m_captureCount == 0) {
      PrepareTarget();
      ++m_captureCount;
    }
    const bool copies = HasSurfaces() && m_savedScreen.pitch != 0;
    if (copies && BlendsIntoBackBuffer()) {
      // The old screen stays untouched, so it needs no restoring from the saved screen.
      CImageLockScope lock;
      lock.Add(BackBufferSurface, CImage::kLockWrite);
      lock.Add(m_target, CImage::kLockRead);
      lock.Add(m_oldScreen, CImage::kLockRead);
      if (!BlendSurfacesInto(m_target, m_oldScreen, BackBufferSurface,
                             SnapshotFactor(m_progress))) {
        // Without a kernel the old screen is shown unchanged.
        CopyImage(BackBufferSurface, m_oldScreen);
      }
    } else if (copies) {
      {
        CImageLockScope lock;
        lock.Add(m_target, CImage::kLockReadWrite);
        lock.Add(m_oldScreen, CImage::kLockReadWrite);
        BlendSurfaces(m_target, m_oldScreen, SnapshotFactor(m_progress));
      }
      if (BackBufferSurface.pitch != 0) Blit(BackBufferSurface, m_oldScreen, DDBLT_WAIT);
      // The blend was made in the old screen itself. Without this restore the next frame would mix
      // into an already mixed picture and the fade would run ahead of its progress.
      Blit(m_oldScreen, m_savedScreen, DDBLT_WAIT);
    }
  }
  if (finishing) ReleaseResources();
  return finishing;
}

void CScreenCrossFade::ReleaseResources() {
  CCrossFade::ReleaseResources();
  m_savedScreen.Destroy();
}

void CScreenCrossFade::Refresh() {
  CCrossFade::Refresh();
  CreateScreenSurface(m_savedScreen);
}

}  // namespace Vorngen
