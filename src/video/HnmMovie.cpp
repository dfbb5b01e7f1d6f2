// The movie base and the HNM movie over the movie player: open, start, the timed wait for each
// picture, and the clipped conversion of a picture onto the screen surface.
#include "video/HnmMovie.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Core.h"
#include "host/Clock.h"
#include "host/Sync.h"
#include "image/Draw.h"
#include "image/RowConverters.h"
#include "platform/DebugLog.h"
#include "video/player/MoviePlayer.h"

namespace Vorngen {

// Plays a movie by taking pictures from a MoviePlayer and converting them onto a 16-bit or 32-bit
// surface. Open creates the player and two images, and Start or StartStepped hands over the
// images' pixels. From then on Update waits for the frame event and sets m_newFrame, and Draw
// converts the picture held under the player's lock and clears the flag. Stop leaves the movie
// open, while Close drops the player before the images whose pixels it was given, then resets the
// fields.
CMovieException::~CMovieException() = default;
CHnmMovieException::~CHnmMovieException() = default;
CMovie::~CMovie() = default;

void CMovie::ResetFields() {
  std::fill(std::begin(m_textureExtent), std::end(m_textureExtent), 0.0f);
  m_soundTrack = nullptr;
  m_height = m_width = 0;
  m_flags = 0;
  m_rate = 0.0f;
  m_volume = 1.0f;
  m_open = false;
  m_frameCount = m_currentFrame = 0;
  m_state = kStopped;
}

// The top and bottom strips take the full width, the side strips just the rows between them. With
// limits of 640 by 480, a picture at rows 60 to 420 over the full width gets two strips and no
// side ones.
void FillLetterbox(CImage& surface, const CIntRect& r, int farRight, int farBottom) {
  const CColor black(0, 0, 0, 255);
  if (r.top > 0) FillRect(surface, CIntRect(0, 0, farRight, r.top), black);
  if (r.bottom < farBottom) FillRect(surface, CIntRect(0, r.bottom, farRight, farBottom), black);
  if (r.left > 0) FillRect(surface, CIntRect(0, r.top, r.left, r.bottom), black);
  if (r.right < farRight) FillRect(surface, CIntRect(r.right, r.top, farRight, r.bottom), black);
}

void CMovie::GameSize(const CImage& surface, int& width, int& height) {
  width = int(surface.width);
  height = int(surface.height);
  // Without a core the surface's own size stands.
  if (const CCore* core = CCore::PeekInstance()) {
    width = core->GetGameWidth();
    height = core->GetGameHeight();
  }
}

bool CMovie::DrawPicture(CImage& surface, const CIntRect& rect, const uint8_t* picture, int width,
                         int height, ptrdiff_t stride, bool rows24) {
  // Clips without scaling: just the left and top of rect are used, as the place of the picture's
  // first pixel. With left at -10, sx is 10, so a picture 640 wide has 630 columns left, cut to
  // 600 on a surface of that width.
  const int x0 = std::max(rect.left, 0), y0 = std::max(rect.top, 0);
  const int sx = x0 - rect.left, sy = y0 - rect.top;
  const int columns = std::min(width - sx, int(surface.width) - x0);
  const int rows = std::min(height - sy, int(surface.height) - y0);
  // The number of green bits identifies the target format: 5 for 555, 6 for 565, 8 for 32-bit
  // pixels. Any other count draws nothing.
  const int green = __builtin_popcount(surface.format.greenMask);
  if (!picture || columns <= 0 || rows <= 0 || (green != 5 && green != 6 && green != 8))
    return false;
  const size_t in = rows24 ? 3 : 4;
  const uint8_t* source = picture + ptrdiff_t(sy) * stride + ptrdiff_t(sx) * ptrdiff_t(in);
  // Tightly packed rows that need no column clipping are converted in place: 640 columns of 24-bit
  // pixels have to have a stride of 1920 for that.
  if (stride != ptrdiff_t(columns) * ptrdiff_t(in)) {
    // The converters read packed rows: gather the clipped ones.
    m_drawRows.resize(size_t(columns) * size_t(rows) * in);
    for (int y = 0; y < rows; ++y)
      std::memcpy(m_drawRows.data() + size_t(y) * columns * in, source + ptrdiff_t(y) * stride,
                  size_t(columns) * in);
    source = m_drawRows.data();
  }
  // A surface the caller has already locked stays locked on return.
  const bool lock = !surface.IsLocked();
  if (lock) surface.LockWithFlags(CImage::kLockWrite, 0);
  uint8_t* target = surface.Row(y0) + size_t(x0) * surface.BytesPerPixel();
  const int pitch = surface.pitch;
  auto* t16 = reinterpret_cast<uint16_t*>(target);
  auto* t32 = reinterpret_cast<uint32_t*>(target);
  if (rows24) {
    if (green == 5) Convert24To555Dither(source, t16, columns, rows, pitch);
    if (green == 6) Convert24To565Dither(source, t16, columns, rows, pitch);
    if (green == 8) Convert24To32(source, t32, columns, rows, pitch);
  } else {
    auto* s32 = reinterpret_cast<const uint32_t*>(source);
    if (green == 5) Convert32To555Dither(s32, t16, columns, rows, pitch);
    if (green == 6) Convert32To565Dither(s32, t16, columns, rows, pitch);
    if (green == 8) CopyRows32(s32, t32, columns, rows, pitch);
  }
  if (lock) {
    surface.flags &= CImage::kUnlockMask;
    surface.Unlock();
  }
  return true;
}

int CMovie::Draw(CImage& surface, const CIntRect& rect, bool letterbox) {
  CImage* image = GetImage();
  if (!image) return 0;
  if (m_currentFrame <= 0) return m_currentFrame;
  if (letterbox) {
    int gameWidth, gameHeight;
    GameSize(surface, gameWidth, gameHeight);
    FillLetterbox(surface, rect, gameWidth, gameHeight);
  }
  const bool lock = !image->IsLocked();
  if (lock) image->LockWithFlags(CImage::kLockRead, 0);
  DrawPicture(surface, rect, image->pixels, int(image->width), int(image->height),
              image->RowStride(), false);
  if (lock) {
    image->flags &= CImage::kUnlockMask;
    image->Unlock();
  }
  return 0;
}

namespace {

// 640 gives 1024 and 512 stays 512; the cap at 2^30 keeps the shift within an int.
int PowerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

}  // namespace

CHnmMovie::CHnmMovie() = default;

CHnmMovie::~CHnmMovie() { Close(); }

// Always throws, but the file is stored and the flags are masked first, so a caller that catches
// the exception finds both changed.
void CHnmMovie::SoundTrack(const char* file) {
  m_soundTrack = file;
  m_flags &= 4;
  throw CHnmMovieException("CHnmMovie::SoundTrack : not supported");
}

void CHnmMovie::SetVolume(float volume) {
  // NaN needs its own case: clamp would pass it through, and converting it to int below is
  // undefined.
  const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  m_volume = v;
  if (m_player) m_player->SetVolume(static_cast<int>(v * 100.0f));
}

void CHnmMovie::Open(const char* path) {
  if (m_open) Close();
  m_player = std::make_unique<MoviePlayer>();
  // "IX" pictures need an output depth; every codec then reaches Draw as 32-bit pixels or, for
  // "JP", as 24-bit rows.
  if (m_player->Open(path, 32) != kMovieOk) {
    m_player.reset();
    throw CHnmMovieException("CHnmMovie::Open : error opening Hnm file");
  }
  m_height = m_player->GetHeight();
  m_width = m_player->GetWidth();
  m_frameCount = m_player->GetFrameCount();
  m_rate = m_player->GetRate();
  for (auto& image : m_images) {
    image = std::make_unique<CMipImage>(uint32_t(m_width), uint32_t(m_height),
                                        CPixelFormat(kFormatA8R8G8B8));
    // m_open is still false here, so Close would return at once; the player and both images have
    // to be released by hand.
    if (!image->pixels) {
      m_player.reset();
      m_images[0].reset();
      m_images[1].reset();
      throw CHnmMovieException("CHnmMovie::Open : error opening Hnm file");
    }
    // Black until the first picture, and every page touched here rather than by the first
    // decodes.
    std::memset(image->pixels, 0, size_t(m_width) * size_t(m_height) * 4);
    // This lock is held for as long as the movie is open, since the player works with the raw
    // pixel pointers, and is given back in Close.
    image->LockWithFlags(CImage::kLockWrite, 0);
  }
  m_newFrame = false;
  m_open = true;
}

void CHnmMovie::Close() {
  if (!m_open) return;
  m_player.reset();  // closes it
  for (auto& image : m_images) {
    image->flags &= CImage::kUnlockMask;
    image->Unlock();
    image.reset();
  }
  m_frameEvent = nullptr;
  m_newFrame = false;
  m_drawnFrame = -1;
  // Also clears m_open, which makes a second Close, such as the destructor's, return at once.
  ResetFields();
}

int CHnmMovie::Start() {
  if (!m_open) return kMovieNotRunning;
  m_textureExtent[0] = m_textureExtent[1] = 0.0f;
  // The share of a power-of-two texture that the picture covers: 640 by 480 in 1024 by 512 gives
  // 0.625 and 0.9375.
  m_textureExtent[2] = float(m_width) / float(PowerOfTwoAtLeast(m_width));
  m_textureExtent[3] = float(m_height) / float(PowerOfTwoAtLeast(m_height));
  m_frameEvent = m_player->CreateFrameEvent();
  m_player->SetSpareTarget(m_images[1]->pixels);
  const int result = m_player->Start(m_images[0]->pixels, MoviePlayer::kModeBuffer, nullptr, 16);
  // Set whatever the result: if the player is not running, the next Update moves the state back to
  // stopped.
  m_state = kPlaying;
  return result;
}

int CHnmMovie::StartStepped() {
  if (!m_open) return kMovieNotRunning;
  m_frameEvent = m_player->CreateFrameEvent();
  m_player->SetSpareTarget(m_images[1]->pixels);
  const int result = m_player->StartInline(m_images[0]->pixels, 16);
  // Room for the largest step, the first one, which takes 32 blocks at once.
  m_sound.assign(m_player->BlockBytes() * 32, 0);
  m_state = kPlaying;
  return result;
}

bool CHnmMovie::StepFrame() {
  if (!m_player || !m_player->IsRunning()) return false;
  // The first step passes the whole buffer and later ones a single block: with blocks of 1000
  // bytes, 32000 and then 1000.
  const size_t length = m_player->GetCurrentFrame() == 0 ? m_sound.size() : m_player->BlockBytes();
  return m_player->PresentInline(m_sound.data(), length) == kMovieOk;
}

void CHnmMovie::Update() {
  // At 15 frames a second the wait is at most 133 ms. The clamp also bounds very low rates, to
  // 2000 ms.
  if (m_state == kPlaying && m_player) {
    // Two frame periods at most: a player that stops or fails also sets the event. The last
    // frame may come with the end of the movie.
    const uint32_t wait = m_player->IsRunning()
                              ? static_cast<uint32_t>(std::clamp(2000.0f / m_rate, 1.0f, 2000.0f))
                              : 0;
    // The flag is only ever raised here, so a picture that has not been drawn yet stays pending
    // over later calls.
    if (m_frameEvent && m_frameEvent->Wait(wait)) m_newFrame = true;
    m_currentFrame = m_player->GetCurrentFrame();
    // Comes after the event and the frame number are taken, so that the movie's last picture can
    // still be drawn.
    if (!m_player->IsRunning()) Stop();
  }
  host::Sleep(0);
}

void CHnmMovie::Stop() {
  if (m_state == kStopped) return;
  // The state changes before the player is told, and a repeated call returns above without
  // reaching it.
  m_state = kStopped;
  if (m_player) m_player->Stop();
}

// Update acts only in the playing state, so while paused it neither waits for a picture nor moves
// the current frame on.
void CHnmMovie::Pause(bool on) {
  if (!m_open) return;
  if (on) {
    m_player->Pause();
    m_state = kPaused;
  } else {
    m_player->Resume();
    m_state = kPlaying;
  }
}

int CHnmMovie::Draw(CImage& surface, const CIntRect& rect, bool letterbox) {
  if (!m_images[0]) return 0;
  if (m_currentFrame <= 0) return m_currentFrame;
  // No new picture means the surface is left untouched, letterbox included.
  if (!m_newFrame) return 0;
  if (letterbox) {
    int gameWidth, gameHeight;
    GameSize(surface, gameWidth, gameHeight);
    FillLetterbox(surface, rect, gameWidth - 1, gameHeight - 1);
  }
  MoviePicture kind;
  bool fresh;
  int frame = -1;
  // The pixels belong to the player, so the conversion has to finish before UnlockPicture. The
  // unlock is also made when no picture came back.
  const uint8_t* picture = static_cast<const uint8_t*>(m_player->LockPicture(kind, fresh, &frame));
  const bool rows24 = kind == MoviePicture::kRows24;
  if (picture && DrawPicture(surface, rect, picture, m_width, m_height,
                             ptrdiff_t(m_width) * (rows24 ? 3 : 4), rows24))
    m_drawnFrame = frame;
  m_player->UnlockPicture();
  // Cleared even if nothing was converted, whereas m_drawnFrame changes only after a successful
  // conversion.
  m_newFrame = false;
  return 0;
}

}  // namespace Vorngen
