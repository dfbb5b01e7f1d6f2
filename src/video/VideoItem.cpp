// The video item: creation over the file manager's location of the movie, play and stop, the
// drawing of the movie and of the subtitle that belongs to the movie's time.
#include "video/VideoItem.h"

#include <new>

#include "engine/Core.h"
#include "host/Clock.h"
#include "host/Random.h"
#include "platform/DebugLog.h"
#include "ui/items/TxtItem.h"
#include "video/HnmMovie.h"
#include "video/SubtitleList.h"

namespace Vorngen {

namespace {

// Falls back to 640 x 480 while no core exists, so callers can divide by the result.
void GameSize(int& width, int& height) {
  const CCore* core = CCore::PeekInstance();
  width = core ? core->GetGameWidth() : 640;
  height = core ? core->GetGameHeight() : 480;
}

IVideoItem* NewItem() { return new (std::nothrow) CVideoItem(); }

}  // namespace

void InstallVideoItem() { CCore::SetVideoItemFactory(&NewItem); }

CVideoItem::CVideoItem() = default;

CVideoItem::~CVideoItem() {
  CVideoItem::Release();
  host::Srand(host::TimeGetTime());
}

void CVideoItem::Release() {
  m_movie.reset();
  ReleaseSubtitles();
}

void CVideoItem::ReleaseSubtitles() {
  // A list handed in by the caller is only forgotten here, never deleted.
  if (m_ownsSubtitles) delete m_subtitles;
  m_subtitles = nullptr;
  m_ownsSubtitles = false;
  m_subtitleText.reset();
}

bool CVideoItem::Create(const char* name, CDirectDrawWindow* window, const char* file, float x,
                        float y, float w, float h, bool showSubtitles, bool letterbox) {
  // Written as !(w > 0) so that NaN is refused too. The requested w and h are only checked: the
  // item's size comes from the movie.
  if (!window || !file || !(w > 0.0f) || !(h > 0.0f)) return false;
  m_created = false;
  m_letterbox = letterbox;
  // This also drops the subtitles, so LoadSubtitles has to follow Create.
  Release();
  m_file = file;
  m_window = window;
  auto movie = std::make_unique<CHnmMovie>();
  std::string path;
  CCore* core = CCore::PeekInstance();
  if (core && core->GetFileManager().Locate(path, file)) {
    try {
      movie->Open(path.c_str());
    } catch (const CHnmMovieException& e) {
      // Played as a missing movie: the first Draw ends it.
      LogMessage("Erreur( CVideoItem \\ Create ) : %s (%s)\n", e.what(), file);
    }
  }
  // Kept even when the file was not located or did not open, so Play and Draw still have a movie
  // object.
  m_movie = std::move(movie);
  int gameWidth, gameHeight;
  GameSize(gameWidth, gameHeight);
  // Sizes are fractions of the game screen: a movie 320 wide on a 640 screen gives 0.5, and x = -1
  // then centres it at 0.25.
  const float width = float(m_movie->GetWidth()) / float(gameWidth);
  const float height = float(m_movie->GetHeight()) / float(gameHeight);
  if (y == -1.0f) y = (1.0f - height) * 0.5f;
  if (x == -1.0f) x = (1.0f - width) * 0.5f;
  if (!CItem::Setup(name, x, y, width, height)) return false;
  m_created = true;
  m_showSubtitles = showSubtitles;
  m_state = kReady;
  return true;
}

bool CVideoItem::Play() {
  if (!m_movie) {
    m_state = kFinished;
    return false;
  }
  // The subtitle cursor only moves forward, so a replay has to start it again.
  if (m_subtitles) m_subtitles->Rewind();
  m_movie->Start();
  m_state = kPlaying;
  return true;
}

bool CVideoItem::Stop() {
  if (!m_movie) {
    m_state = kFinished;
    return false;
  }
  m_movie->Stop();
  m_state = kReady;
  return true;
}

void CVideoItem::Update(int32_t ms) {
  CItem::Update(ms);
  if (m_movie) m_movie->Update();
}

void CVideoItem::Draw() {
  if (!m_movie) return;
  if (m_movie->GetState() == CMovie::kStopped) {
    if (CCore* core = CCore::PeekInstance()) core->StartTransition(kEndTransition);
    m_state = kFinished;
    return;
  }
  int gameWidth, gameHeight;
  GameSize(gameWidth, gameHeight);
  // Left and top round to the nearest pixel; right and bottom name the last pixel inside. x = 0.25
  // and width 0.5 on 640 give 160 to 479, which is 320 pixels.
  const CIntRect rect(static_cast<int>(m_x * float(gameWidth) + 0.5f),
                      static_cast<int>(m_y * float(gameHeight) + 0.5f),
                      static_cast<int>((m_x + m_width) * float(gameWidth)) - 1,
                      static_cast<int>((m_y + m_height) * float(gameHeight)) - 1);
  if (m_renderTarget) m_movie->Draw(*m_renderTarget, rect, m_letterbox);
  m_state = kPlaying;
  if (m_showSubtitles && m_subtitles && m_subtitleText) {
    // TextAt can step the cursor, so it is asked once a Draw and its answer kept.
    const char* text = m_subtitles->TextAt(m_movie->GetCurrentTime());
    if (*text) {
      m_subtitleText->SetText(text);
      m_subtitleText->Draw();
    }
  }
}

// Without a list an SRT list is created and owned here. A list passed in stays the caller's and
// must live until ReleaseSubtitles lets go of it or another load replaces it.
bool CVideoItem::LoadSubtitles(const char* file, int font, CSubtitleList* list) {
  ReleaseSubtitles();
  if (list) {
    m_subtitles = list;
  } else {
    m_subtitles = new (std::nothrow) CSrtSubtitleList();
    if (!m_subtitles) return false;
    m_ownsSubtitles = true;
  }
  m_subtitleText.reset(new (std::nothrow) CTxtItem());
  if (!m_subtitleText) return false;
  const uint32_t white = 0xFFFFFFFFu;
  if (!m_subtitleText->Create("SubTitle", "", font, &white, 0.0f, 0.0f, 2, 1, 1.0f, 0.95f))
    return false;
  // Must come before Load, because the times are turned into seconds while the file is parsed.
  m_subtitles->SetTimeBase(m_subtitleTimeBase);
  return m_subtitles->Load(file);
}

}  // namespace Vorngen
