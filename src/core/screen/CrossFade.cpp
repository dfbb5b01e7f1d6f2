// Cross-fade: progress, finishing, the blend of the screen copies, straight into the back buffer
// or through the copies to and from it.
#include "core/screen/CrossFade.h"

#include <cmath>

#include "core/screen/ScreenSettings.h"
#include "display/DirectDrawWindow.h"
#include "image/FrameKernels.h"
#include "image/ImageCopy.h"

namespace Vorngen {

namespace {

// Fades a copy of the old screen into the picture of each new frame. Start copies the back buffer
// into m_oldScreen, Update turns the time into m_progress, and DrawBlend mixes by FadeFactor and
// reports the end. When the back buffer and both copies share size and format, the mix goes
// straight into the back buffer; otherwise it is made in m_target and copied out. Start comes
// before the first Update, which latches the start time. Draw releases the copies at the end, so
// Refresh has to make them again before another fade.
bool HasPixels(const CDirectDrawSurface& surface) { return surface.pitch != 0; }

template <typename Pixel, typename Kernel>
void BlendRows(Kernel kernel, const CImage& source, CImage& destination, int factor) {
  const int width = static_cast<int>(destination.width);
  const int height = static_cast<int>(destination.height);
  // The kernel takes a single pitch, counted in pixels. One call can cover the whole image only if
  // neither image has a gap between its rows; otherwise each row is its own call of height 1.
  if (source.pitch == width && destination.pitch == width) {
    kernel(reinterpret_cast<const Pixel*>(source.pixels),
           reinterpret_cast<Pixel*>(destination.pixels), factor, width, height, width);
    return;
  }
  for (int y = 0; y < height; ++y) {
    kernel(reinterpret_cast<const Pixel*>(source.Row(y)),
           reinterpret_cast<Pixel*>(destination.Row(y)), factor, width, 1, width);
  }
}

template <typename Pixel, typename Kernel>
void BlendRowsInto(Kernel kernel, const CImage& source, const CImage& base, CImage& out,
                   int factor) {
  for (int y = 0; y < static_cast<int>(out.height); ++y) {
    kernel(reinterpret_cast<const Pixel*>(source.Row(y)),
           reinterpret_cast<const Pixel*>(base.Row(y)), reinterpret_cast<Pixel*>(out.Row(y)),
           static_cast<int>(out.width), factor);
  }
}

bool SameGeometry(const CImage& a, const CImage& b) {
  return a.width == b.width && a.height == b.height && a.format == b.format;
}

}  // namespace

CCrossFade::CCrossFade() {
  CreateScreenSurface(m_oldScreen);
  CreateScreenSurface(m_target);
}

CCrossFade::~CCrossFade() = default;

void CCrossFade::CreateScreenSurface(CDirectDrawSurface& surface) {
  const ScreenSettings settings = CurrentScreenSettings();
  // Without a screen size the surface is left destroyed. Its pitch is then 0, which HasPixels and
  // HasSurfaces read as no copy.
  if (settings.gameWidth <= 0 || settings.gameHeight <= 0) {
    surface.Destroy();
    return;
  }
  surface.Initialize(static_cast<unsigned>(settings.gameWidth),
                     static_cast<unsigned>(settings.gameHeight), settings.screenFormat,
                     kSurfaceSystemMemory);
}

double CCrossFade::BlendProgress(float progress) {
  const double p = progress;
  // NaN fails both comparisons and so also gives 1.0.
  return p >= 0.0 && p <= 1.0 ? p : 1.0;  // only a finished transition meets other values
}

int CCrossFade::FadeFactor(float progress) {
  // Progress 0.5 gives 127.5, cut to 127, so the factor is 128; progress 1.0 gives 0.
  return 255 - static_cast<int>(std::trunc(BlendProgress(progress) * 255.0));
}

bool CCrossFade::BlendSurfaces(const CImage& source, CImage& destination, int factor) {
  // The source may be larger, because only the destination's width and height are walked; a
  // smaller one would be read past its end.
  if (source.pixels == nullptr || destination.pixels == nullptr ||
      source.width < destination.width || source.height < destination.height ||
      source.format.bitsPerPixel != destination.format.bitsPerPixel) {
    return false;
  }
  const uint32_t bits = destination.format.bitsPerPixel;
  // The green width tells 555 from 565, which have the same pixel size. The size check in each
  // case protects the cast to the pixel type.
  switch (MaskWidth(destination.format.greenMask)) {
    case 5:
      if (bits != 16) return false;
      BlendRows<uint16_t>(&BlendRows555, source, destination, factor);
      return true;
    case 6:
      if (bits != 16) return false;
      BlendRows<uint16_t>(&BlendRows565, source, destination, factor);
      return true;
    case 8:
      if (bits != 32) return false;
      BlendRows<uint32_t>(&BlendRows32, source, destination, factor);
      return true;
    default:
      return false;
  }
}

bool CCrossFade::BlendsFormat(const CPixelFormat& format) {
  // Has to accept just what the switches of the two blends accept: CFader::PrepareBase relies on
  // it to hand over a base that only a blend can use.
  const int green = MaskWidth(format.greenMask);
  return format.bitsPerPixel == 16 ? green == 5 || green == 6
                                   : format.bitsPerPixel == 32 && green == 8;
}

bool CCrossFade::BlendSurfacesInto(const CImage& source, const CImage& base, CImage& out,
                                   int factor) {
  if (source.pixels == nullptr || base.pixels == nullptr || out.pixels == nullptr ||
      !SameGeometry(source, out) || !SameGeometry(base, out)) {
    return false;
  }
  const uint32_t bits = out.format.bitsPerPixel;
  switch (MaskWidth(out.format.greenMask)) {
    case 5:
      if (bits != 16) return false;
      BlendRowsInto<uint16_t>(&BlendRowInto555, source, base, out, factor);
      return true;
    case 6:
      if (bits != 16) return false;
      BlendRowsInto<uint16_t>(&BlendRowInto565, source, base, out, factor);
      return true;
    case 8:
      if (bits != 32) return false;
      BlendRowsInto<uint32_t>(&BlendRowInto32, source, base, out, factor);
      return true;
    default:
      return false;
  }
}

bool CCrossFade::BlendsIntoBackBuffer() const {
  return HasSurfaces() && HasPixels(BackBufferSurface) &&
         SameGeometry(BackBufferSurface, m_oldScreen) && SameGeometry(BackBufferSurface, m_target);
}

// Returning the back buffer makes the blend run in place, so the live frame needs no copy.
CImage& CCrossFade::PrepareBase() { return BackBufferSurface; }

void CCrossFade::Start() {
  // -1 means that no time has been seen yet; the next Update takes its own time as the start.
  m_startTime = -1;
  if (HasPixels(m_oldScreen) && HasPixels(BackBufferSurface)) {
    Blit(m_oldScreen, BackBufferSurface, DDBLT_WAIT);
  }
  // Nothing is blended until the first Update sets the state to running.
  SetState(false);
  m_finished = false;
}

void CCrossFade::Stop() {
  if (m_finished) return;
  // Progress 1.0 gives factor 0, so the last frame shows the new picture without the old screen.
  m_progress = 1.0f;
  m_finished = true;
}

void CCrossFade::Update(int32_t time) {
  if (m_startTime == -1) {
    SetState(true);
    m_startTime = time;
  }
  // The 64-bit difference cannot overflow. Start 5000, time 5250 and duration 1000 give 0.25.
  m_progress =
      m_running ? static_cast<float>(int64_t{time} - m_startTime) / static_cast<float>(m_duration)
                : 0.0f;
}

void CCrossFade::SetParams(const int32_t* values, size_t count) {
  // A null or empty list keeps the duration set before.
  if (values != nullptr && count >= 1) m_duration = values[0];
}

void CCrossFade::ReleaseResources() {
  m_target.Destroy();
  m_oldScreen.Destroy();
}

void CCrossFade::Refresh() {
  CreateScreenSurface(m_oldScreen);
  CreateScreenSurface(m_target);
}

void CCrossFade::PrepareTarget() {
  if (HasPixels(m_target) && HasPixels(BackBufferSurface)) {
    Blit(m_target, BackBufferSurface, DDBLT_WAIT);
  }
}

bool CCrossFade::DrawBlend() {
  // Taken before Stop, which sets the progress to exactly 1.0, a value IsFinishing does not count
  // as the end. Progress 1.02 thus still returns true after being pulled back.
  const bool finishing = IsFinishing(m_progress);
  if (finishing && !m_finished) Stop();
  if (m_running && BlendsIntoBackBuffer()) {
    CImage& base = PrepareBase();
    CImageLockScope lock;
    lock.Add(BackBufferSurface, CImage::kLockReadWrite);
    lock.Add(base, CImage::kLockRead);
    lock.Add(m_oldScreen, CImage::kLockRead);
    // Without a kernel the base is shown unblended. When the base is the back buffer itself, it is
    // already in place.
    if (!BlendSurfacesInto(m_oldScreen, base, BackBufferSurface, FadeFactor(m_progress)) &&
        &base != &BackBufferSurface) {
      CopyImage(BackBufferSurface, base);
    }
  } else if (m_running) {
    PrepareTarget();
    if (HasSurfaces()) {
      {
        // The inner scope ends the locks before the blit below, as DirectDraw does not blit a
        // locked surface.
        CImageLockScope lock;
        lock.Add(m_target, CImage::kLockReadWrite);
        lock.Add(m_oldScreen, CImage::kLockReadWrite);
        BlendSurfaces(m_oldScreen, m_target, FadeFactor(m_progress));
      }
      if (HasPixels(BackBufferSurface)) Blit(BackBufferSurface, m_target, DDBLT_WAIT);
    }
  }
  return finishing;
}

bool CCrossFade::Draw() {
  const bool finishing = DrawBlend();
  // Released only after the last frame is drawn. Later calls then find no copies and leave the
  // back buffer alone.
  if (finishing) ReleaseResources();
  return finishing;
}

}  // namespace Vorngen
