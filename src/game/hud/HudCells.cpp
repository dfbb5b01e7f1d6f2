// The HUD's cell classes: shading of the dialogue areas, the fades of the held-object frame, the
// gathered text, the text-and-picture window, the sprite marker and the multiple-choice item.
#include "game/hud/HudCells.h"

#include <cstdio>
#include <new>

#include "core/files/StringManager.h"
#include "engine/Core.h"
#include "game/MainInterface.h"
#include "platform/DebugLog.h"
#include "ui/JpegItem.h"
#include "ui/SprItem.h"
#include "ui/items/TxtItem.h"

namespace Vorngen {

// Puts sprites, texts and pictures into layout cells and adapts how those cells update and draw.
// The sprite helpers look for the file first and give null on failure, so the cells run without
// that sprite. The held-object frame works in three steps: Show starts a countdown, Update turns
// the time left into an alpha and empties the frame at the end, and Draw lends that alpha to the
// borrowed sprite and then restores it. The marker likewise changes its sprite's frame just for
// the draw.
bool HudFileExists(const char* file) {
  CCore* core = CCore::PeekInstance();
  FileHandle handle = 0;
  // No core, a null name and a failed open all count as no file; the handle is closed only after a
  // successful open.
  if (!core || !file || !core->GetFileManager().Open(handle, file, "rb")) return false;
  core->GetFileManager().Close(handle);
  return true;
}

CSprItem* NewHudSprite(const char* name, const char* file, int period, float x, float y) {
  if (!HudFileExists(file)) {
    LogMessage("Info( CMainInterface \\ Create ) : pas de sprite %s.\n", file);
    return nullptr;
  }
  auto* sprite = new (std::nothrow) CSprItem();
  if (!sprite) return nullptr;
  if (!sprite->Create(name, file, period, x, y, CMainInterface::kDesignWidth,
                      CMainInterface::kDesignHeight, true, false)) {
    delete sprite;
    return nullptr;
  }
  return sprite;
}

// ---- dialogue text area ----

void CHudItem::Draw() {
  // The shading goes first so that the cell's text lands on top of it.
  if (m_active)
    if (auto* hud = CMainInterface::Get()) hud->DrawTextAreaBackground();
  CLayoutCell::Draw();
}

void CHudItem::Update(int ms) {
  m_lastTime = ms;
  // A put-away area is not shown: its item (the last choices' links) takes no clicks.
  if (!m_active) return;
  if (CItem* item = GetItem()) item->Update(ms);
}

// ---- held-object frame ----

namespace {

// A background sprite of the frame, listed in the core's global items; null when its file is
// not in the data.
CItem* NewFrameBackground(const std::string& name, const char* file) {
  CCore* core = CCore::PeekInstance();
  CSprItem* sprite = NewHudSprite(name.c_str(), file, -1, 0.0f, 0.0f);
  if (!sprite) return nullptr;
  // A sprite the core does not take is deleted here; one it takes stays in its list until the
  // frame's destructor has the core delete it.
  if (!core || !core->AddItem(sprite)) {
    delete sprite;
    return nullptr;
  }
  return sprite;
}

// The item as a sprite item, null for any other item.
CSprItem* AsSprite(CItem* item) { return dynamic_cast<CSprItem*>(item); }

}  // namespace

CHeldObjectFrame::CHeldObjectFrame(const char* name, float x, float y, float width, float height,
                                   CellAnchor anchor, int hintId, bool resizable, bool outline)
    : CLayoutCell(name, x, y, width, height, anchor, hintId, resizable, outline) {
  m_holdBackground = NewFrameBackground(m_name + "FondHold", "spr\\A_Cadre_objet_tenu.SPR");
  m_takeBackground = NewFrameBackground(m_name + "FondTake", "spr\\A_prise_objet.SPR");
}

CHeldObjectFrame::~CHeldObjectFrame() {
  SetItem(nullptr);  // the object is borrowed
  CCore* core = CCore::PeekInstance();
  for (CLiveItem* background : {&m_holdBackground, &m_takeBackground})
    if (CItem* item = background->Get(); item && core) core->DeleteItem(item);
}

CSprItem* CHeldObjectFrame::GetHoldBackground() const { return AsSprite(m_holdBackground.Get()); }
CSprItem* CHeldObjectFrame::GetTakeBackground() const { return AsSprite(m_takeBackground.Get()); }

// Both modes start with the full 3000 ms, but only take mode spends them, so a held object stays
// until the next Show. Resetting m_cleared lets Update empty the frame once more.
void CHeldObjectFrame::Show(CItem* object, bool holdMode) {
  SetItem(object);
  m_placement = 16;
  m_autoPlace = true;
  m_showing = true;
  m_remaining = kShowMs;
  m_cleared = false;
  m_holdMode = holdMode;
}

// The argument is a clock reading, not a step: the time passed is its difference from m_lastTime.
void CHeldObjectFrame::Update(int ms) {
  const int32_t now = ms;
  // Zero means no earlier reading; starting from now makes the first step 0 instead of the whole
  // clock value.
  if (m_lastTime == 0) m_lastTime = now;
  if (m_remaining > 0) {
    if (m_holdMode) {
      m_alpha = kOpaque;
      if (!m_showing)
        if (CItem* object = GetItem()) object->Update(m_lastTime);
    } else {
      const int32_t elapsed = kShowMs - m_remaining;
      // The factor maps 0 to 999 ms onto alpha 0 to 30: 500 ms gives 15.5, cut to 15. From 1000 ms
      // elapsed down to 1000 ms left the alpha is the full 31, then 200 ms left gives 6.
      if (elapsed < kFadeMs)
        m_alpha = static_cast<int32_t>(elapsed * 0.031);
      else if (m_remaining < kFadeMs)
        m_alpha = static_cast<int32_t>(m_remaining * 0.031);
      else
        m_alpha = kOpaque;
      // Subtracted after the alpha is worked out, so the first update after Show draws from alpha
      // 0. A long step can take this below zero; the block below sets it back to 0 in the same
      // call.
      m_remaining -= now - m_lastTime;
    }
  }
  // m_cleared makes this run once per Show; a new frame starts out cleared, so it has nothing to
  // empty.
  if (m_remaining <= 0 && !m_cleared) {
    SetItem(nullptr);
    m_placement = 16;
    m_autoPlace = true;
    m_cleared = true;
    m_showing = false;
    m_remaining = 0;
    m_lastTime = 0;
    m_alpha = 0;
  }
  if (CItem* object = GetItem()) object->Update(now);
  m_lastTime = now;
}

// The object is borrowed and may be shown elsewhere, so its frame and alpha are saved here,
// changed for this draw and put back afterwards.
void CHeldObjectFrame::Draw() {
  CItem* object = GetItem();
  if (!m_active || !object) return;
  CSprItem* sprite = AsSprite(object);
  const int frame = sprite ? sprite->m_curFrame : 0;
  const int alpha =
      sprite && sprite->GetSprite() ? sprite->GetSprite()->GetAlpha() : CSpriteObject::kOpaque;
  CItem* background = m_holdMode ? m_holdBackground.Get() : m_takeBackground.Get();
  if (m_holdMode) {
    if (sprite) sprite->SetAlpha(kOpaque);
  } else {
    // A taken object is drawn with frame 2, its third, which exists only when the sprite has more
    // than two frames.
    if (sprite && sprite->m_frameCount > 2) sprite->m_curFrame = 2;
    if (sprite) sprite->SetAlpha(m_alpha);
  }
  // Drawn before the cell so that the object appears over its background.
  if (background) background->Draw();
  CLayoutCell::Draw();
  // The object may have gone meanwhile: it is looked at again.
  if (CSprItem* still = AsSprite(GetItem()); still == sprite && sprite) {
    // The saved frame is put back only if the sprite still has that many frames.
    if (frame < sprite->m_frameCount) sprite->m_curFrame = frame;
    sprite->SetAlpha(alpha);
  }
}

// ---- gathered text ----

CHudText::CHudText(const char* name, float x, float y, float width, float height, CellAnchor anchor,
                   int hintId, bool resizable, bool outline)
    : CLayoutCell(name, x, y, width, height, anchor, hintId, resizable, outline) {
  // When the item cannot be made the cell stays without one; AppendTextId then still gathers the
  // text but has nothing to show it in.
  auto* text = new (std::nothrow) CTxtItem();
  if (!text) return;
  const uint32_t color = m_color.value;
  if (!text->Create("Text", "", 1, &color, 0.0f, 0.0f, 4, 0, width, height)) {
    delete text;
    return;
  }
  SetItem(text);
}

CTxtItem* CHudText::GetTextItem() { return dynamic_cast<CTxtItem*>(GetItem()); }

void CHudText::AppendTextId(int textId, bool blankLine) {
  CCore* core = CCore::PeekInstance();
  // Appending "A" and then "B" with a blank line gives "A", an empty line and "B", since each text
  // already ends with its own line break.
  if (blankLine) m_text += "\r\n";
  if (core) m_text += core->GetStringManager().GetString(textId);
  m_text += "\r\n";
  if (CTxtItem* text = GetTextItem()) {
    // The item is given the whole gathered text each time, not just the new line, and its height
    // is fitted afterwards to match.
    text->SetText(m_text.c_str());
    text->FitHeight(false);
  }
}

// ---- text and picture window ----

CPictureWindow::CPictureWindow(const char* name, float x, float y, float width, float height,
                               CellAnchor anchor, int hintId, bool resizable, bool outline)
    : CCompositeCell(name, x, y, width, height, anchor, hintId, resizable, outline) {
  m_text = new CHudText("WText", 0.0f, 0.0f, 0.65f, 0.0f, 8, -1, true, false);
  m_picture = new CLayoutCell("WPicture", 0.0f, 0.0f, 0.65f, 0.0f, 0, -1, true, false);
  if (auto* picture = new (std::nothrow) CJpegItem()) {
    m_picture->SetItem(picture);
    m_picture->m_placement = 1;
    m_picture->m_autoPlace = true;
  }
  AddCell(m_text);
  AddCell(m_picture);
}

CJpegItem* CPictureWindow::GetPictureItem() const {
  return dynamic_cast<CJpegItem*>(m_picture->GetItem());
}

bool CPictureWindow::SetPicture(int pictureId) {
  CJpegItem* picture = GetPictureItem();
  CCore* core = CCore::PeekInstance();
  if (!picture || !core) return false;
  // The old picture is released before the new one loads, so after a failed load it does not come
  // back.
  picture->Release();
  if (!picture->CreateFromId("Picture", pictureId, &core->GetWindow())) return false;
  // The cell's size comes from the loaded picture's width, so it is set after the load and before
  // the children are arranged.
  m_picture->SetSize(2.0f * picture->GetWidth(), 1.0f);
  if (CTxtItem* text = m_text->GetTextItem()) text->SetJustification(4, 2);
  Arrange(0);
  Arrange(4);
  return true;
}

// ---- marker ----

void CHudMarker::Update(int ms) {
  m_lastTime = ms;
  // While off, the sprite gets no updates, so its animation does not advance.
  if (!m_on) return;
  if (CItem* item = GetItem()) item->Update(ms);
}

void CHudMarker::Draw() {
  CSprItem* sprite = AsSprite(GetItem());
  // Frame 3 exists only in a sprite of at least four frames; any other item, or a marker that is
  // on, is drawn as it stands.
  if (m_on || !sprite || sprite->m_frameCount <= 3) {
    CLayoutCell::Draw();
    return;
  }
  const int frame = sprite->m_curFrame;
  sprite->m_curFrame = 3;
  CLayoutCell::Draw();
  // Restoring the frame lets the animation go on from where it was once switched on; the
  // comparison skips this if the cell's item changed during the draw.
  if (AsSprite(GetItem()) == sprite) sprite->m_curFrame = frame;
}

// ---- multiple-choice item ----

bool CHudLinkTextItem::SetTextWithLinks(const char* text) {
  const bool built = BuildTextLink(text, 3, 0);
  CCore* core = CCore::PeekInstance();
  // A height of -1 means none is set. The text is built first because its pixel height is needed
  // here: 96 pixels on a game height of 768 gives 0.125. The size is taken even when building
  // reports failure.
  if (m_height == -1.0f && core && core->GetGameHeight() > 0)
    SetSize(m_width, static_cast<float>(GetTextHeight()) / core->GetGameHeight());
  return built;
}

}  // namespace Vorngen
