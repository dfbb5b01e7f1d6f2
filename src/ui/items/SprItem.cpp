// Sprite item: creation, animation, SpriteNotify, hit tests, sizes, duplicates and the reload
// after a display reset; and the core's cursor-item factory.
#include "ui/SprItem.h"

#include <algorithm>
#include <new>

#include "core/Engine.h"
#include "display/DirectDrawWindow.h"
#include "display/InputState.h"
#include "platform/DebugLog.h"
#include "sprite/Spr.h"
#include "ui/items/GamePixels.h"

namespace Vorngen {

using items::GameHeight;
using items::GameWidth;
using items::Pixels;

// The qualified call names this class's Release outright, since a destructor does not dispatch to
// overrides in derived classes.
CSprItem::~CSprItem() { CSprItem::Release(); }

// Starts with Release, so an item can be created again over its old state. The sprite is loaded
// before Setup runs because the item's width and height come from its first frame.
bool CSprItem::Create(const char* name, const char* file, int period, float x, float y,
                      int designWidth, int designHeight, bool /*flag*/, bool zoneRect) {
  Release();
  m_sprite = std::shared_ptr<CSpriteObject>(new (std::nothrow) CSpriteObject());
  if (!m_sprite) return false;
  m_shared = false;
  if (!m_sprite->Load(file)) {
    LogMessage("Erreur( CSprItem \\ Create ) : Erreur creation sprite !\n");
    m_sprite.reset();
    return false;
  }
  m_fileName = file;
  // The clip limits live in the item, so those set before Create, or before a reload, are handed
  // to the new sprite object here.
  ApplyClip();
  m_designWidth = designWidth;
  m_designHeight = designHeight;
  m_frameCount = m_sprite->GetFrameCount();
  m_curFrame = 0;
  const float width = FrameSide(0, true), height = FrameSide(0, false);
  m_zoneRect = zoneRect;
  // A period below 1 or a single frame makes a still sprite. Its period becomes 0, which
  // SetAnimated and Update both read as "never animate".
  if (period < 1 || m_frameCount < 2) {
    m_framePeriod = 0;
    m_countdown = 0;
    m_animated = false;
  } else {
    m_framePeriod = period;
    // -1 means the countdown has not started: the first Update loads a full period instead of
    // subtracting the elapsed time. Update always leaves the countdown at 1 or more, so the mark
    // cannot come back by itself.
    m_countdown = -1;
    m_animated = true;
  }
  if (!Setup(name, x, y, width, height)) {
    LogMessage("Erreur( CSprItem \\ Create ) : Erreur appel createur de base !\n");
    return false;
  }
  if (m_zoneRect) SetRectFromZone();
  return true;
}

// A still sprite has a period of 0 and ignores the request.
void CSprItem::SetAnimated(bool on) {
  if (m_framePeriod) m_animated = on;
}

// The level is set on the sprite object, which duplicates share, so it shows on them too.
void CSprItem::SetAlpha(int level) {
  if (m_sprite) m_sprite->SetAlpha(level);
}

void CSprItem::SetClipTop(int row) {
  m_clipTop = row;
  ApplyClip();
}

void CSprItem::SetClipBottom(int row) {
  m_clipBottom = row;
  ApplyClip();
}

void CSprItem::SetClipRight(int column) {
  m_clipRight = column;
  ApplyClip();
}

// Passes all three stored limits to the sprite. As duplicates share that object, the last item to
// apply its limits decides for them all.
void CSprItem::ApplyClip() {
  if (!m_sprite) return;
  m_sprite->SetClipTop(m_clipTop);
  m_sprite->SetClipBottom(m_clipBottom);
  m_sprite->SetClipRight(m_clipRight);
}

// With keep false, every frame's offset call gets 0, 0. This alters the loaded sprite data itself,
// and so also what duplicates draw.
void CSprItem::UseExportCoordinate(bool keep) {
  if (!m_sprite) {
    LogMessage("Erreur( CSprItem \\ UseExportCoordinate ) : Erreur pointeur sprite invalide !\n");
    return;
  }
  if (keep || !m_sprite->GetData()) return;
  for (int frame = 0; frame < m_sprite->GetFrameCount(); ++frame)
    Spr_Modoff(m_sprite->GetData(), 0, 0, frame);
}

// Zone and collision queries need a surface even before a render target is set, so they fall back
// to the back buffer. Draw has no such fallback.
const CImage& CSprItem::Target() const {
  return m_renderTarget ? *m_renderTarget : BackBufferSurface;
}

SpriteZone CSprItem::GetZone() const {
  SpriteZone zone;
  if (m_sprite)
    m_sprite->GetZone(Target(), Pixels(GameWidth(), m_x), Pixels(GameHeight(), m_y), m_curFrame,
                      &zone);
  return zone;
}

// Turns the zone's pixels into screen fractions. On an 800-pixel-wide screen, a zone at x 200 with
// width 100 gives left 0.25 and right 0.375.
void CSprItem::SetRectFromZone() {
  const SpriteZone zone = GetZone();
  const float gw = static_cast<float>(GameWidth()), gh = static_cast<float>(GameHeight());
  m_left = zone.x / gw;
  m_right = m_left + zone.w / gw;
  m_top = zone.y / gh;
  m_bottom = m_top + zone.h / gh;
}

// The copy shares the loaded sprite but has its own frame, countdown and position, so both animate
// independently. The caller owns the returned item; null means the allocation failed.
CSprItem* CSprItem::Duplicate(const char* name, float x, float y) const {
  auto* copy = new (std::nothrow) CSprItem();
  if (!copy) {
    LogMessage("Erreur( CSprItem \\ Create ) : Erreur allocation sprite !\n");
    return nullptr;
  }
  copy->m_width = m_width;
  copy->m_height = m_height;
  copy->m_countdown = m_countdown;
  copy->m_animated = m_animated;
  copy->m_curFrame = m_curFrame;
  copy->m_framePeriod = m_framePeriod;
  copy->m_frameCount = m_frameCount;
  copy->m_lastUpdate = m_lastUpdate;
  copy->m_sprite = m_sprite;
  copy->m_shared = true;
  copy->m_left = m_left;
  copy->m_right = m_right;
  copy->m_top = m_top;
  copy->m_bottom = m_bottom;
  copy->m_visible = m_visible;
  copy->m_eventsOn = m_eventsOn;
  copy->m_scriptHandle = m_scriptHandle;
  copy->m_userData = m_userData;
  copy->m_elapsed = m_elapsed;
  copy->m_designWidth = m_designWidth;
  copy->m_designHeight = m_designHeight;
  copy->m_fileName = m_fileName;
  copy->m_mouseOver = m_mouseOver;
  copy->m_zoneRect = m_zoneRect;
  copy->m_renderTarget = m_renderTarget;
  for (int i = 0; i < 3; ++i) copy->m_descriptionIds[i] = m_descriptionIds[i];
  copy->m_reverse = m_reverse;
  copy->m_clipTop = m_clipTop;
  copy->m_clipBottom = m_clipBottom;
  copy->m_clipRight = m_clipRight;
  copy->m_name = name ? name : "";
  // Must stay after the copies above: with m_zoneRect set, it recomputes the rectangle from the
  // copied sprite, frame and render target.
  copy->SetPosition(x, y);
  return copy;
}

// Drops only this item's share; the sprite object lives on while a duplicate holds it.
void CSprItem::Release() {
  m_sprite.reset();
  CItem::Release();
}

// File name, frame and clip limits stay, as Refresh rebuilds the sprite from them.
void CSprItem::ReleaseSurfaces() { m_sprite.reset(); }

// Does nothing while a sprite is held. Otherwise the item loads an object of its own, so a former
// duplicate no longer shares one afterwards.
void CSprItem::Refresh() {
  if (m_sprite) return;
  m_sprite = std::shared_ptr<CSpriteObject>(new (std::nothrow) CSpriteObject());
  if (!m_sprite) {
    LogMessage("Erreur( CSprItem \\ Refresh ) : Erreur allocation sprite !\n");
    return;
  }
  m_shared = false;
  if (!m_sprite->Load(m_fileName.c_str()))
    LogMessage("Erreur( CSprItem \\ Refresh ) : Erreur creation sprite !\n");
  ApplyClip();
}

void CSprItem::Draw() {
  if (!m_visible || !m_sprite || !m_renderTarget) return;
  m_sprite->Draw(*m_renderTarget, Pixels(GameWidth(), m_x), Pixels(GameHeight(), m_y), m_curFrame,
                 false);
}

void CSprItem::Update(int32_t ms) {
  CItem::Update(ms);
  // A period of 0 (or no frame) would never leave the loop.
  if (m_animated && m_framePeriod > 0 && m_frameCount > 0) {
    // With period 100, countdown 30 and 250 ms elapsed, the countdown falls to -220. The loop then
    // adds 100 three times, ending at 80 and three frames further on, so a slow update skips
    // frames rather than slowing the animation.
    m_countdown = m_countdown == -1 ? m_framePeriod : m_countdown - m_elapsed;
    while (m_countdown < 1) {
      m_countdown += m_framePeriod;
      if (!m_reverse) {
        // Without looping, the animation holds its last frame, or frame 0 when running in reverse.
        if (++m_curFrame >= m_frameCount) m_curFrame = m_loop ? 0 : m_frameCount - 1;
      } else if (--m_curFrame < 0) {
        m_curFrame = m_loop ? m_frameCount - 1 : 0;
      }
    }
  }
  // Done after the frame step and before the hit test, since the zone depends on the current
  // frame.
  if (m_sprite) SetRectFromZone();
  if (m_scriptHandle == kNoScript || !m_eventsOn) return;
  IEngine* core = PeekEngine();
  if (!core) return;
  const bool hit = HitTest(static_cast<float>(InputState.mouseX) / GameWidth(),
                           static_cast<float>(InputState.mouseY) / GameHeight());
  CScriptManager& scripts = core->GetScriptManager();
  if (!hit) {
    // Leaving is reported once, on the change, whereas the hover notification below goes out on
    // every update under the mouse.
    if (m_mouseOver) {
      m_mouseOver = false;
      scripts.SpriteNotifyScript(m_scriptHandle, m_name.c_str(), false, false);
    }
    return;
  }
  m_mouseOver = true;
  // Only the change from up to down counts as a click, so a held button does not repeat it.
  const bool clicked = core->ButtonDown(0) && !core->ButtonDownBefore(0);
  scripts.SpriteNotifyScript(m_scriptHandle, m_name.c_str(), true, clicked);
  // Cleared only after the click has been worked out and reported.
  if (core->ButtonDown(0)) core->ClearButtonDown(0);
}

// The rectangle test comes first, so the per-pixel collision runs only for points inside it.
bool CSprItem::HitTest(float x, float y) {
  if (!CItem::HitTest(x, y) || !m_sprite) return false;
  if (!m_pixelHitTest) return true;
  const int gw = GameWidth(), gh = GameHeight();
  return m_sprite->Collision(Target(), Pixels(gw, x), Pixels(gh, y), Pixels(gw, m_x),
                             Pixels(gh, m_y), m_curFrame);
}

void CSprItem::SetPosition(float x, float y) {
  CItem::SetPosition(x, y);
  if (m_zoneRect) SetRectFromZone();
}

// A frame side as a fraction of the design size: 320 pixels at a design width of 640 give 0.5. A
// missing sprite, a frame out of range or a design size below 1 gives 0, which also avoids
// dividing by zero.
float CSprItem::FrameSide(int frame, bool width) const {
  const int design = width ? m_designWidth : m_designHeight;
  if (!m_sprite || !m_sprite->GetData() || design < 1 || frame < 0 ||
      frame >= m_sprite->GetFrameCount())
    return 0.0f;
  int32_t size[2] = {0, 0};
  Spr_Gett(m_sprite->GetData(), frame, size);
  return static_cast<float>(size[width ? 0 : 1]) / static_cast<float>(design);
}

// Frames may differ in size, so all are measured; without a sprite the result is 0.
float CSprItem::LargestSide(bool width) const {
  float largest = 0.0f;
  const int frames = m_sprite ? m_sprite->GetFrameCount() : 0;
  for (int frame = 0; frame < frames; ++frame) largest = std::max(largest, FrameSide(frame, width));
  return largest;
}

float CSprItem::GetWidth() const { return FrameSide(m_curFrame, true); }
float CSprItem::GetHeight() const { return FrameSide(m_curFrame, false); }
float CSprItem::GetMaxWidth() const { return LargestSide(true); }
float CSprItem::GetMaxHeight() const { return LargestSide(false); }

namespace {

// The file name doubles as the item name. The caller owns the cursor, and a failed Create deletes
// it and returns null.
CItem* MakeCursorItem(const char* file, int period, int designWidth, int designHeight) {
  auto* cursor = new (std::nothrow) CCursorItem();
  if (!cursor) return nullptr;
  if (!cursor->Create(file, file, period, 0.0f, 0.0f, designWidth, designHeight, true, false)) {
    delete cursor;
    return nullptr;
  }
  return cursor;
}

}  // namespace

// Hands the core a function pointer, so it can make cursor items without knowing their class.
void InstallCursorItemFactory() { SetCursorItemFactory(&MakeCursorItem); }

}  // namespace Vorngen
