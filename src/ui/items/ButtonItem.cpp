// Push buttons: creation and layout of the sprite and the label, mouse feedback, "Focus" and
// "Clic", and the tooltip.
#include "ui/items/ButtonItem.h"

#include <algorithm>
#include <new>

#include "core/Engine.h"
#include "core/PauseState.h"
#include "display/InputState.h"
#include "platform/DebugLog.h"
#include "ui/items/GamePixels.h"

namespace Vorngen {

namespace {
// Builds buttons out of a sprite item and text items that the button owns, then drives them from
// the mouse. A Create call makes the children first through MakeSprite and MakeText, places them
// against each other and hands the resulting rectangle to Setup, except where the caller gives the
// rectangle itself. After that, Update turns the pointer into screen fractions, asks the derived
// HitTest, picks the sprite frame and label colour and sends the script events. Draw only paints
// what Update decided, so the two are coupled through m_showTooltip and the children's own state.
constexpr uint32_t kTooltipColor = 0xFFFFFFFF;
}  // namespace

// The qualified call names this class's Release, the version a destructor can reach once the
// derived part is gone.
CButtonBase::~CButtonBase() { CButtonBase::Release(); }

// A null pointer keeps the colour already held. Set before Create, the normal colour is the one
// the label is made with; set later, a colour reaches the label at the next Update that recolours
// it.
void CButtonBase::SetTextColors(const uint32_t* normal, const uint32_t* focus,
                                const uint32_t* disabled) {
  if (normal) m_normalColor = *normal;
  if (focus) m_focusColor = *focus;
  if (disabled) m_disabledColor = *disabled;
}

// Any earlier sprite is dropped first. The child takes m_name, so callers that make children
// before Setup have to fill m_name themselves. Period 0 is passed because Update chooses the
// frames by hand.
bool CButtonBase::MakeSprite(const char* file, float x, float y, int designWidth, int designHeight,
                             bool zoneRect) {
  m_sprite.reset(new (std::nothrow) CSprItem());
  if (m_sprite &&
      m_sprite->Create(m_name.c_str(), file, 0, x, y, designWidth, designHeight, true, zoneRect))
    return true;
  m_sprite.reset();
  return false;
}

// The label starts in the normal colour; a width of -1 is passed on as given, and the height is -1
// for each label. A failed label is dropped, so a non-null m_text has been created successfully.
bool CButtonBase::MakeText(const char* text, int font, float x, float y, int horizontal,
                           int vertical, float width) {
  m_text.reset(new (std::nothrow) CTxtItem());
  if (m_text && m_text->Create(m_name.c_str(), text, font, &m_normalColor, x, y, horizontal,
                               vertical, width, -1.0f))
    return true;
  m_text.reset();
  return false;
}

// An existing tooltip only gets its text changed, a missing one is made. After a failure m_tooltip
// is null, and Draw tests the pointer as well as m_showTooltip.
bool CButtonBase::AddTips(const char* text) {
  if (!text) {
    m_tooltip.reset();
    return true;
  }
  if (m_tooltip) {
    m_tooltip->SetText(text);
  } else {
    m_tooltip.reset(new (std::nothrow) CTxtItem());
    // The kind only selects which class name the log message carries.
    const bool second = m_kind == kItemButton2;
    if (!m_tooltip) {
      LogMessage(second ? "Erreur( CButtonItem2 \\ AddTips ) : Erreur allocation tips !\n"
                        : "Erreur( CButtonItem \\ AddTips ) : Erreur allocation tips !\n");
      return false;
    }
    if (!m_tooltip->Create("ToolTips", text, 0, &kTooltipColor, 0.0f, 0.0f, 4, 0, -1.0f, -1.0f)) {
      m_tooltip.reset();
      LogMessage(second ? "Erreur( CButtonItem2 \\ AddTips ) : Erreur creations tooltip.\n"
                        : "Erreur( CButtonItem \\ AddTips ) : Erreur creations tips !\n");
      return false;
    }
  }
  // New text can change the tooltip's size, so both paths end by placing it again.
  PlaceTooltip();
  return true;
}

void CButtonBase::PlaceTooltip() {
  if (!m_tooltip) return;
  // Layout comes before the measuring, since the clamping below depends on the current width and
  // height; it runs again once the position is final.
  m_tooltip->ReCalcLayout(false);
  const float tw = m_tooltip->GetWidth(), th = m_tooltip->GetHeight();
  float left = m_x + m_width * 0.5f - tw * 0.5f;
  if (left < 0.0078125f)
    left = 0.0078125f;
  else if (left + tw > 0.95f)
    left = 0.95f - tw;
  float top = m_y - th * 0.5f;
  if (top < 0.001f)
    top = 0.001f;
  else if (top + th > 1.0f)
    top = 1.0f - th;
  m_tooltip->SetPosition(left, top);
  m_tooltip->ReCalcLayout(false);
  m_tooltipBox[0] = left - 0.003125f;
  m_tooltipBox[1] = left + tw + 0.003125f;
  m_tooltipBox[2] = top - 0.0041666f;
  m_tooltipBox[3] = top + th - 0.0041666f;
}

// The children go before the base part. Resetting an empty pointer does nothing, so a button that
// never got a sprite, label or tooltip passes through here too.
void CButtonBase::Release() {
  m_sprite.reset();
  m_text.reset();
  m_tooltip.reset();
  CItem::Release();
}

void CButtonBase::Draw() {
  if (!m_visible) return;
  if (m_sprite) m_sprite->Draw();
  if (m_text) m_text->Draw();
  // The tooltip is drawn 0.01 of the screen higher and then put back; without the restore it would
  // climb a little more with each frame.
  if (m_showTooltip && m_tooltip) {
    const float x = m_tooltip->GetX(), y = m_tooltip->GetY();
    m_tooltip->SetPosition(x, y - 0.01f);
    m_tooltip->Draw();
    m_tooltip->SetPosition(x, y);
  }
}

// Children are tested in order, and the label is not asked once the sprite is hit. A missing child
// counts as no hit.
bool CButtonBase::ChildHit(float x, float y) {
  return (m_sprite && m_sprite->HitTest(x, y)) || (m_text && m_text->HitTest(x, y));
}

// The elapsed time is not used: the state depends only on the pointer, the button and the flags at
// this moment. An invisible button returns at once and keeps its last state.
void CButtonBase::Update(int32_t /*ms*/) {
  if (!m_visible) return;
  IEngine* core = PeekEngine();
  const int frames = m_sprite ? m_sprite->m_frameCount : 0;
  // A disabled button sends no events and leaves m_mouseOver as it was. Frame 2 needs at least
  // three frames; a sprite with fewer keeps the frame it has.
  if (!m_enabled) {
    m_showTooltip = false;
    if (frames > 2) m_sprite->m_curFrame = 2;
    if (m_text) m_text->SetColor(m_disabledColor);
    return;
  }
  // Without active input the frame and colour stay as they are; only the tooltip is hidden.
  if (!core || !core->GetInputState().IsActive()) {
    m_showTooltip = false;
    return;
  }
  // Positions are fractions of the screen, so the mouse pixels are divided by the game size: pixel
  // 320 of 640 gives 0.5. HitTest is virtual, and the two button classes answer it differently.
  const bool hit = HitTest(static_cast<float>(InputState.mouseX) / items::GameWidth(),
                           static_cast<float>(InputState.mouseY) / items::GameHeight());
  bool focusChanged = false;
  if (hit) {
    if (!m_mouseOver) {
      m_mouseOver = true;
      focusChanged = true;
    }
    const bool down = core->ButtonDown(0);
    // Pressed is true only in the update where the button goes down, while down stays true as long
    // as it is held. Both are read before ClearButtonDown, so the clear does not alter the frame
    // or the label chosen below.
    const bool pressed = down && !core->ButtonDownBefore(0);
    m_showTooltip = !pressed;
    if (pressed) core->ClearButtonDown(0);
    // The frame falls back with the sprite's frame count: four or more show 3 while held, two or
    // three show 1, and a single-frame sprite stays unchanged.
    if (down && frames >= 4)
      m_sprite->m_curFrame = 3;
    else if (frames > 1)
      m_sprite->m_curFrame = 1;
    if (m_text) {
      m_text->SetColor(m_focusColor);
      if (m_hideTextWhenPressed) m_text->SetVisible(!down);
    }
    // On an update where the pointer arrives and presses at once, this event goes out before
    // "Focus".
    if (pressed) SendScriptEvent("Clic", m_userData, 0);
  } else {
    m_showTooltip = false;
    if (m_mouseOver) {
      m_mouseOver = false;
      focusChanged = true;
    }
    if (frames > 0) m_sprite->m_curFrame = 0;
    if (m_text) {
      m_text->SetColor(m_normalColor);
      if (m_hideTextWhenPressed) m_text->SetVisible(true);
    }
  }
  // Sent only when the pointer enters or leaves, with 1 for entering and 0 for leaving, not on
  // each update.
  if (focusChanged) SendScriptEvent("Focus", m_userData, m_mouseOver ? 1 : 0);
}

// The children move by the same distance as the button, which keeps the layout made by Create. The
// distance must be taken before the base call stores the new position.
void CButtonBase::SetPosition(float x, float y) {
  const float dx = x - m_x, dy = y - m_y;
  CItem::SetPosition(x, y);
  // MovesSprite is false for a CButtonItem2 that was not created as positioned; its sprite stays
  // put while the label follows.
  if (m_sprite && MovesSprite())
    m_sprite->SetPosition(m_sprite->GetX() + dx, m_sprite->GetY() + dy);
  if (m_text) m_text->SetPosition(m_text->GetX() + dx, m_text->GetY() + dy);
  if (m_showTooltip) PlaceTooltip();
}

void CButtonBase::ReleaseSurfaces() {
  if (m_sprite) m_sprite->ReleaseSurfaces();
  if (m_text) m_text->ReleaseSurfaces();
  CItem::ReleaseSurfaces();
}

void CButtonBase::Refresh() {
  if (m_sprite) m_sprite->Refresh();
  if (m_text) m_text->Refresh();
  CItem::Refresh();
}

// ---- CButtonItem ----

bool CButtonItem::Create(const char* name, const char* spriteFile, const char* text, int font,
                         float gap, float x, float y, int designWidth, int designHeight,
                         float textOffsetY, int layout) {
  // Only two null pointers are refused here. An empty string passes but makes no child below.
  if (!spriteFile && !text) {
    LogMessage(
        "Erreur( CButtonItem \\ Create ) : Erreur vous ne pouvez pas créer de bouton sans texte "
        "ni sprite !\n");
    return false;
  }
  // Stored ahead of Setup because MakeSprite and MakeText name the children with it.
  m_name = name ? name : "";
  float width = 0.0f, height = 0.0f;
  if (spriteFile && *spriteFile) {
    if (!MakeSprite(spriteFile, x, y, designWidth, designHeight, false)) {
      LogMessage("Erreur( CButtonItem \\ Create ) : Erreur creation du bouton !\n");
      return false;
    }
    width = m_sprite->GetWidth();
    height = m_sprite->GetHeight();
  }
  if (text && *text) {
    if (!MakeText(text, font, x, y + textOffsetY, 4, 0, -1.0f)) {
      LogMessage("Erreur( CButtonItem \\ Create ) : Erreur creation du bouton !\n");
      return false;
    }
    // The widths and the gap add up while the height is the larger of the two: a sprite 0.10 wide,
    // a label 0.20 wide and a gap of 0.01 give 0.31. A label without a sprite gets the gap added
    // as well.
    width += m_text->GetWidth() + gap;
    height = std::max(height, m_text->GetHeight());
  }
  if (m_sprite) {
    const float sw = m_sprite->GetWidth(), sh = m_sprite->GetHeight();
    // Centres the sprite in the button's height: with a height of 0.06 and a sprite 0.04 high it
    // starts 0.01 below y.
    m_sprite->SetPosition(x, y + height * 0.5f - sh * 0.5f);
    if (m_text) {
      const float tw = m_text->GetWidth(), th = m_text->GetHeight();
      if (layout == 3)
        m_text->SetPosition(x + sw + gap, y + textOffsetY);
      else if (layout == 4)
        m_text->SetPosition(x + gap + (sw - tw) * 0.5f, y + textOffsetY - (sh - th) * 0.5f);
      else
        m_text->SetPosition(x + gap, y + textOffsetY);
    }
  } else if (m_text) {
    // A label on its own sits exactly at x, y; the textOffsetY used when it was made does not
    // remain.
    m_text->SetPosition(x, y);
  }
  // Comes last because the size is known only once the children have been measured.
  if (!Setup(name, x, y, width, height)) {
    LogMessage("Erreur( CButtonItem \\ Create ) : Erreur appel fonction de base !\n");
    return false;
  }
  return true;
}

namespace {
// Sprite placement and label justification (horizontal, vertical) of an alignment; false for
// 7, 8 and above 10.
bool Alignment(int alignment, float* fx, float* fy, int* horizontal, int* vertical) {
  // x, y shares of the free space (-1: flush left/top, 0.5 centred, 1 flush right/bottom).
  static const struct {
    float x, y;
    int h, v;
  } kTable[11] = {{0.5f, 0.0f, 2, 0}, {0.5f, 1.0f, 2, 1}, {0.0f, 0.5f, 0, 2}, {1.0f, 0.5f, 1, 2},
                  {0.5f, 0.5f, 2, 2}, {1.0f, 0.0f, 1, 0}, {0.0f, 0.0f, 0, 0}, {0, 0, -1, -1},
                  {0, 0, -1, -1},     {0.0f, 1.0f, 0, 1}, {1.0f, 1.0f, 1, 1}};
  // The range test runs first so that the table is never read outside its rows; a negative h marks
  // the rows without an alignment. On false the outputs are left untouched.
  if (alignment < 0 || alignment > 10 || kTable[alignment].h < 0) return false;
  *fx = kTable[alignment].x;
  *fy = kTable[alignment].y;
  *horizontal = kTable[alignment].h;
  *vertical = kTable[alignment].v;
  return true;
}
}  // namespace

bool CButtonItem::Create(const char* name, const char* spriteFile, int spriteAlignment,
                         const char* text, int font, int textAlignment, float x, float y,
                         float width, float height, bool pixelHitTest) {
  // The rectangle is given, so it is set up before the children, which are then fitted into it.
  if (!Setup(name, x, y, width, height)) {
    LogMessage("Erreur( CButtonItem \\ Create ) : Erreur appel fonction de base !\n");
    return false;
  }
  if (!spriteFile && !text) {
    LogMessage(
        "Erreur( CButtonItem \\ Create ) : Erreur vous ne pouvez pas créer de bouton sans texte "
        "ni sprite !\n");
    return false;
  }
  float fx = 0, fy = 0;
  int horizontal = 0, vertical = 0;
  // The label is not attempted when the sprite fails. Sprite sizes are taken against a 640 by 480
  // screen, so a frame 64 pixels wide covers 0.1 of the width.
  if ((spriteFile && *spriteFile && !MakeSprite(spriteFile, x, y, 640, 480, false)) ||
      (text && *text && !MakeText(text, font, x, y, 4, 0, -1.0f))) {
    LogMessage("Erreur( CButtonItem \\ Create ) : Erreur creation du bouton !\n");
    return false;
  }
  if (m_sprite) {
    m_sprite->m_pixelHitTest = pixelHitTest;
    // An alignment is checked only for a child that exists. The sprite uses the shares fx and fy,
    // the label below uses only the justification values.
    if (!Alignment(spriteAlignment, &fx, &fy, &horizontal, &vertical)) {
      LogMessage("Erreur( CButtonItem \\ Create ) : Erreur creation du bouton !\n");
      return false;
    }
    const float sw = m_sprite->GetWidth(), sh = m_sprite->GetHeight();
    // The share splits the free space: in a width of 0.4, a sprite 0.1 wide with share 0.5 starts
    // at x + 0.15, with share 1 at x + 0.3.
    m_sprite->SetPosition(x + (width - sw) * fx, y + (height - sh) * fy);
  }
  if (m_text) {
    if (!Alignment(textAlignment, &fx, &fy, &horizontal, &vertical)) {
      LogMessage("Erreur( CButtonItem \\ Create ) : Erreur creation du bouton !\n");
      return false;
    }
    m_text->SetJustification(horizontal, vertical);
    // The label gets the button's whole size so that its justification works inside the full
    // rectangle. The qualified call runs the base version, whatever the text item defines.
    m_text->CItem::SetSize(width, height);
  }
  return true;
}

// Both tests must pass, so a point inside the rectangle but on neither child does not count.
bool CButtonItem::HitTest(float x, float y) { return CItem::HitTest(x, y) && ChildHit(x, y); }

// ---- CButtonItem2 ----

bool CButtonItem2::Create(const char* name, float x, float y, const char* spriteFile,
                          const char* text, int font, float textWidth, int layout, int alignment,
                          float gap, bool pixelHitTest, bool hideTextWhenPressed, bool positioned) {
  if (!spriteFile && !text) {
    LogMessage(
        "Erreur( CButtonItem2 \\ Create ) : Erreur, vous ne pouvez pas créer de bouton sans "
        "texte et sans sprite.\n");
    return false;
  }
  m_name = name ? name : "";
  m_hideTextWhenPressed = hideTextWhenPressed;
  m_positioned = positioned;
  const int gw = items::GameWidth(), gh = items::GameHeight();
  if (spriteFile && *spriteFile) {
    // The game's own size serves as design size, so one sprite pixel counts as one screen pixel:
    // on a screen 800 wide, 80 pixels are 0.1. A sprite that is not positioned is made at 0, 0.
    if (!MakeSprite(spriteFile, positioned ? x : 0.0f, positioned ? y : 0.0f, gw, gh, true)) {
      LogMessage("Erreur( CButtonItem2 \\ Create ) : Erreur creation du bouton.\n");
      return false;
    }
    m_sprite->m_pixelHitTest = pixelHitTest;
  }
  const float sw = m_sprite ? m_sprite->GetWidth() : 0.0f;
  const float sh = m_sprite ? m_sprite->GetHeight() : 0.0f;
  if (text && *text) {
    // The sprite's position is treated as its centre, so the label starts from the sprite's upper
    // left corner and the layout cases move it from there.
    const float tx = m_sprite ? x - sw * 0.5f : x, ty = m_sprite ? y - sh * 0.5f : y;
    if (!MakeText(text, font, tx, ty, 0, 0, textWidth)) {
      LogMessage("Erreur( CButtonItem2 \\ Create ) : Erreur creation du bouton.\n");
      return false;
    }
  }
  // The size of -1 goes to Setup unchanged when no branch sets one, as with a layout outside 0 to
  // 4.
  float left = x, top = y, width = -1.0f, height = -1.0f;
  if (m_sprite && m_text) {
    float tx = m_text->GetX(), ty = m_text->GetY();
    const float tw = m_text->GetWidth(), th = m_text->GetHeight();
    switch (layout) {
      case 0:
      case 1:
        // With x 0.5, a sprite 0.2 wide and a gap of 0.01, tx starts at 0.4; layout 0 moves it to
        // 0.61.
        tx = layout == 0 ? tx + sw + gap : tx - tw - gap;
        // Alignment 0 centres the label along the sprite's side, 2 lines up the far edges, and
        // other values keep the near edges level. For heights 0.10 and 0.04 the shifts are 0.03
        // and 0.06.
        if (alignment == 0) ty += (sh - th) * 0.5f;
        if (alignment == 2) ty += sh - th;
        width = tw + sw;
        height = std::max(sh, th);
        break;
      case 2:
      case 3:
        ty = layout == 2 ? ty - th - gap : ty + sh + gap;
        if (alignment == 0) tx += (sw - tw) * 0.5f;
        if (alignment == 2) tx += sw - tw;
        width = std::max(sw, tw);
        height = th + sh;
        break;
      case 4:
        tx += (sw - tw) * 0.5f;
        ty += (sh - th) * 0.5f;
        width = std::max(sw, tw);
        height = std::max(sh, th);
        break;
      default:
        break;
    }
    m_text->SetPosition(tx, ty);
    // The rectangle starts at whichever child reaches further left and further up, since a label
    // may lie before or above the sprite.
    left = std::min(m_sprite->GetX() - sw * 0.5f, tx);
    top = std::min(m_sprite->GetY() - sh * 0.5f, ty);
  } else if (m_sprite) {
    left = m_sprite->GetX() - sw * 0.5f;
    top = m_sprite->GetY() - sh * 0.5f;
    width = sw;
    height = sh;
  } else if (m_text) {
    width = m_text->GetWidth();
    height = m_text->GetHeight();
  }
  // Setup receives the corner, not the x, y of the call: a sprite 0.2 wide created at 0.5 gives a
  // left side of 0.4.
  if (!Setup(name, left, top, width, height)) {
    LogMessage("Erreur( CButtonItem2 \\ Create ) : Erreur appel fonction de base.\n");
    return false;
  }
  return true;
}

// A button that is not positioned ignores its rectangle, so only the children decide.
bool CButtonItem2::HitTest(float x, float y) {
  return (!m_positioned || CItem::HitTest(x, y)) && ChildHit(x, y);
}

}  // namespace Vorngen
