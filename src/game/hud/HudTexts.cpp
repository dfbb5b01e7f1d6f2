// The HUD's texts, counters and gauges: the dialogue text areas and their timed texts, the info
// line, the money and QI counters with their delayed updates, the jump bar and the level gauges.
#include <algorithm>
#include <cstdio>
#include <new>

#include "core/files/StringManager.h"
#include "display/DirectDrawWindow.h"
#include "engine/Core.h"
#include "game/MainInterface.h"
#include "game/hud/HudCells.h"
#include "host/Clock.h"
#include "platform/DebugLog.h"
#include "render3d/IntRect.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/TxtItem.h"
#include "world/Scene.h"

namespace Vorngen {

namespace {

// Keeps the HUD's texts, counters and gauges up to date. The display methods put a text or a value
// in place at once, and the timed ones also note a start time, where -1 means that no timer runs.
// The update methods compare that start with the clock and clear the text, add the pending amount
// or end the counter's display. Because the plain display methods reset the timers, a timed
// variant must call the plain one first and set its own start afterwards. Gauges turn a level into
// pixel rows and clip or move their sprites accordingly.
constexpr uint32_t kEmptyColor = 0x00FFFFFFu;
// An amount added to a counter is held back for more than this time, so the old total is seen
// first; kCounterEndMs is counted from the same start, not from the moment of the addition.
constexpr int32_t kCounterStepMs = 1000;
constexpr int32_t kCounterEndMs = 2000;
constexpr int kJumpRows = 98;
constexpr int kBidonRows = 90;
constexpr int kSablierRows = 92;

// The multimedia clock in milliseconds, and the time since a start taken from it (wrap-safe).
int32_t Now() { return static_cast<int32_t>(host::TimeGetTime()); }
// Unsigned subtraction is defined across the wrap: from 0x7FFFFFF0 to 0x80000010 it gives 32 ms,
// where the signed one would overflow.
int32_t Since(int32_t start) {
  return static_cast<int32_t>(static_cast<uint32_t>(Now()) - static_cast<uint32_t>(start));
}

CCore& Core() { return *CCore::GetInstance(); }

// The sprite a cell holds, null when none.
CSprItem* SpriteOf(CLayoutCell* cell) {
  // An item of another type gives null too, so callers have one test to make.
  return cell ? dynamic_cast<CSprItem*>(cell->GetItem()) : nullptr;
}

// Writes the number's decimal digits on the digit sprites (frame = digit).
void ShowDigits(CLayoutCell* const* digits, int count, int value) {
  char text[8];
  // The zeros in front fill the places: 42 becomes "0042" on four digits and "042" on three. The
  // value must already lie between 0 and 9999 or 999, which the callers ensure by clamping; a
  // minus sign would not be a digit.
  std::snprintf(text, sizeof text, count == 4 ? "%04d" : "%03d", value);
  for (int i = 0; i < count; ++i) {
    CSprItem* sprite = SpriteOf(digits[i]);
    const int digit = text[i] - '0';
    // A sprite with too few frames keeps the one it has, so its frame number stays in range.
    if (sprite && digit < sprite->m_frameCount) sprite->m_curFrame = digit;
  }
}

}  // namespace

// ---- text areas ----

void CMainInterface::SelectTextArea(int kind) {
  // Choosing the present kind again changes nothing, so a timed text in that area goes on running.
  if (kind == m_textAreaKind) return;
  m_timedTextStart = -1;
  // A kind other than 1 or 2 uses area 0, but m_textAreaKind below keeps the number as given.
  const int selected = kind == 1 || kind == 2 ? kind : 0;
  m_activeTextArea = m_dialogue[selected];
  for (int i = 0; i < 3; ++i) SetActive(m_dialogue[i], i == selected && m_textAreaShown);
  m_textAreaKind = kind;
}

bool CMainInterface::DisplayTextString(const char* text, const CColor& color, int vertical) {
  // Area 2 holds links, so a plain text goes to area 0 instead.
  if (m_textAreaKind == 2) SelectTextArea(0);
  const bool empty = !text || !*text;
  SetActive(m_activeTextArea, !empty);
  // A new text ends the timer of the one before; DisplayTimedText starts its own after this call.
  m_timedTextStart = -1;
  auto* item = m_activeTextArea ? dynamic_cast<CTxtItem*>(m_activeTextArea->GetItem()) : nullptr;
  if (!item) return false;
  item->SetColor(color.value);
  item->SetJustification(2, vertical);
  // A null text is written as an empty one, which lets DisplayTextId pass on the result of a
  // failed lookup.
  return item->SetText(text ? text : "");
}

bool CMainInterface::DisplayTextId(int textId, const CColor& color, int vertical) {
  return DisplayTextString(Core().GetStringManager().GetString(textId), color, vertical);
}

void CMainInterface::DisplayTimedText(const char* text, int durationMs, const CColor& color) {
  DisplayTextString(text, color, 2);
  // Set after the text, because DisplayTextString has just put m_timedTextStart back to -1.
  m_timedTextStart = Now();
  m_timedTextDuration = durationMs;
}

void CMainInterface::DisplayTimedTextId(int textId, int durationMs, const CColor& color) {
  DisplayTimedText(Core().GetStringManager().GetString(textId), durationMs, color);
}

void CMainInterface::UpdateTimedText(int /*ms*/) {
  // The text goes once the time is exceeded: with 3000 ms it is still there at 3000 and cleared by
  // an update at 3001 or later.
  if (m_timedTextStart == -1 || Since(m_timedTextStart) <= m_timedTextDuration) return;
  m_timedTextStart = m_timedTextDuration = -1;
  DisplayTextString("", CColor(kEmptyColor), 2);
}

void CMainInterface::DisplayDialog(bool active) {
  SetActive(m_activeTextArea, active);
  m_textAreaShown = true;
}

void CMainInterface::DrawTextAreaBackground() {
  CCore* core = CCore::PeekInstance();
  if (!core || !m_activeTextArea) return;
  // Taken as double so that the fractions below scale to any game size. At 1024 by 768, area 1
  // gets the rectangle 110, 660 to 914, 760 and the others 131, 598 to 902, 756.
  const double w = core->GetGameWidth(), h = core->GetGameHeight();
  CIntRect rect;
  if (m_activeTextArea == m_dialogue[1])
    rect = CIntRect(static_cast<int>(w * 55 / 512), static_cast<int>(h * 55 / 64),
                    static_cast<int>(w * 457 / 512), static_cast<int>(h * 95 / 96));
  else
    rect = CIntRect(static_cast<int>(w * 131 / 1024), static_cast<int>(h * 299 / 384),
                    static_cast<int>(w * 451 / 512), static_cast<int>(h * 63 / 64));
  CCore::ShadeRect(BackBufferSurface, rect, kShadeColor);
}

// ---- info line ----

void CMainInterface::DisplayInfoText(const char* text, const CColor& color) {
  if (m_txtInfo && text && *text) {
    // The old item goes first; a new one is made for each text, because the cell's size and place
    // follow from the text's width.
    m_txtInfo->DeleteItem();
    auto* item = new (std::nothrow) CTxtItem();
    const uint32_t value = color.value;
    if (item && item->Create("TxtInfoArea", text, 1, &value, 0.0f, 0.0f, 4, 0, -1.0f, -1.0f)) {
      const float width = item->GetWidth(), height = item->GetHeight();
      // The width is known after Create, so the left edge can be worked out here: a longer text
      // starts further left.
      const float x = 1009.0f / kDesignWidth - width, y = 5.0f / kDesignHeight;
      m_txtInfo->SetPosition(x, y);
      m_txtInfo->SetSize(width + 10.0f / kDesignWidth, height + 5.0f / kDesignHeight);
      // The text ends at 1009/1024 of the screen, whatever its length.
      item->SetPosition(x, y);
      // The cell holds the item from here on, and the next text removes it through DeleteItem.
      m_txtInfo->SetItem(item);
      m_txtInfo->m_placement = 16;
      m_txtInfo->m_autoPlace = false;
      m_txtInfo->SetActive(true);
    } else {
      // Reached when the allocation or Create failed. Deleting a null pointer is allowed, so both
      // cases share this line.
      delete item;
      m_txtInfo->SetActive(false);
    }
  } else {
    SetActive(m_txtInfo, false);
  }
  // A plain text cancels both the timer and the link to the taken object. The two variants below
  // therefore set their own mark after calling this method.
  m_timedInfoStart = m_timedInfoDuration = -1;
  m_takenInfo = false;
}

void CMainInterface::DisplayInfoId(int textId, const CColor& color) {
  // An id of -1 is not looked up; it hides the line, and so does an id whose text is null.
  DisplayInfoText(textId == -1 ? nullptr : Core().GetStringManager().GetString(textId), color);
}

void CMainInterface::DisplayTimedInfoText(const char* text, int durationMs, const CColor& color) {
  DisplayInfoText(text, color);
  m_timedInfoStart = Now();
  m_timedInfoDuration = durationMs;
}

void CMainInterface::DisplayTakenInfoText(const char* text, const CColor& color) {
  DisplayInfoText(text, color);
  m_takenInfo = true;
}

void CMainInterface::UpdateTimedInfo() {
  if (m_timedInfoStart != -1 && Since(m_timedInfoStart) > m_timedInfoDuration) {
    m_timedInfoStart = m_timedInfoDuration = -1;
    // DisplayInfoText also clears m_takenInfo, so the test below does not hide the line a second
    // time.
    DisplayInfoText(nullptr, CColor(kEmptyColor));
  }
  // The taken object's line has no time limit: it lasts as long as the frame exists, is active and
  // holds an item.
  if (m_takenInfo && (!m_taken || !m_taken->m_active || !m_taken->GetItem())) {
    m_takenInfo = false;
    DisplayInfoText(nullptr, CColor(kEmptyColor));
  }
}

// In screen pixels throughout: the band starts where the text's cell is drawn at any game size
// and ends 5 pixels before the right edge.
void CMainInterface::DrawInfoBackground() {
  CCore* core = CCore::PeekInstance();
  if (!core || !m_txtInfo || !m_txtInfo->m_active) return;
  const float w = core->GetGameWidth(), h = core->GetGameHeight();
  const CIntRect rect(static_cast<int>(m_txtInfo->m_x * w), static_cast<int>(m_txtInfo->m_y * h),
                      static_cast<int>(w) - 5,
                      static_cast<int>((m_txtInfo->m_y + m_txtInfo->m_height) * h));
  CCore::ShadeRect(BackBufferSurface, rect, kShadeColor);
}

// ---- money ----

void CMainInterface::AddArgent(int amount) {
  // Amounts given in quick succession add up, and each restarts the clock: 50 and then 20 half a
  // second later come in as 70, more than a second after the second call.
  m_moneyPending += amount;
  m_moneyStart = Now();
  SetActive(m_argent, true);
}

void CMainInterface::UpdateArgentDigits() {
  // Clamping here, not in the callers, keeps m_money itself within what four digits can show: 9990
  // plus 50 is stored as 9999.
  m_money = std::clamp(m_money, 0, 9999);
  ShowDigits(m_argentDigits, 4, m_money);
}

void CMainInterface::UpdateArgentCounter() {
  if (m_moneyStart == -1) return;
  const int32_t t = Since(m_moneyStart);
  // The pending amount is added in one go. The return leaves the end of the display to a later
  // update, even if more than two seconds have passed already.
  if (t > kCounterStepMs && m_moneyPending != 0) {
    m_money += m_moneyPending;
    m_moneyPending = 0;
    UpdateArgentDigits();
    return;
  }
  if (t <= kCounterEndMs) return;
  m_moneyStart = -1;
  // AddArgent shows the counter even when it is meant to be hidden; here it goes back to the state
  // DisplayArgent last asked for.
  SetActive(m_argent, m_argentShown);
  // The scene's script hears of the change when the display ends, not when the amount is added.
  // Without a current scene nobody is told.
  if (CScene* scene = Core().PeekCurScene())
    Core().GetScriptManager().ActionNotifyScript(scene->GetScriptHandle(), "Argent", "Update",
                                                 nullptr, 1);
}

void CMainInterface::DisplayArgent(bool shown) {
  m_argentShown = shown;
  SetActive(m_argent, shown);
  if (m_moneyStart == -1 && m_moneyPending == 0) return;
  // A pending amount is added at once instead of being lost with the timer.
  m_money += m_moneyPending;
  m_moneyPending = 0;
  m_moneyStart = -1;
  UpdateArgentDigits();
}

void CMainInterface::SetArgent(int money) {
  m_money = money;
  UpdateArgentDigits();
  if (m_moneyStart == -1) return;
  // A set value is final: an amount still waiting is dropped, not added on top of it.
  m_moneyPending = 0;
  m_moneyStart = -1;
  SetActive(m_argent, m_argentShown);
}

// ---- QI ----

void CMainInterface::SetQIBlinking(bool on) {
  CSprItem* sprite = SpriteOf(m_qiCell);
  if (!sprite) return;
  if (on) {
    // The countdown is reset when the blinking starts, but not when it is already on, so repeated
    // calls do not disturb its rhythm.
    if (!sprite->m_animated) sprite->m_countdown = -1;
    sprite->SetAnimated(true);
  } else {
    sprite->SetAnimated(false);
    // Stopping returns to frame 0, so the sprite doesn't freeze in the middle of a blink.
    sprite->m_curFrame = 0;
  }
}

void CMainInterface::AddQI(int amount) {
  // The delay and the blinking are for a counter that can be seen; with the cell inactive the
  // amount is added at once.
  if (m_qiCell && m_qiCell->m_active) {
    m_qiPending += amount;
    m_qiStart = Now();
    SetQIBlinking(true);
    return;
  }
  m_qi += amount;
  UpdateQIDigits();
}

void CMainInterface::UpdateQIDigits() {
  m_qi = std::clamp(m_qi, 0, 999);
  ShowDigits(m_qiDigits, 3, m_qi);
}

void CMainInterface::UpdateQICounter() {
  if (m_qiStart == -1) return;
  const int32_t t = Since(m_qiStart);
  if (t > kCounterStepMs && m_qiPending != 0) {
    m_qi += m_qiPending;
    m_qiPending = 0;
    UpdateQIDigits();
    return;
  }
  if (t <= kCounterEndMs) return;
  m_qiStart = -1;
  // The blinking of an addition ends here, unless HighlightQI has asked for it to go on.
  if (!m_qiHighlight) SetQIBlinking(false);
}

void CMainInterface::DisplayQI(bool shown) {
  m_qiStart = -1;
  m_qiShown = shown;
  SetActive(m_qiCell, shown);
  if (m_qiCell) m_qiCell->SetVisible(shown);
}

void CMainInterface::SetQI(int qi) {
  m_qi = qi;
  UpdateQIDigits();
  if (m_qiStart == -1) return;
  m_qiPending = 0;
  m_qiStart = -1;
  SetQIBlinking(m_qiHighlight);
}

void CMainInterface::HighlightQI(bool on) {
  m_qiHighlight = on;
  SetQIBlinking(on);
}

// ---- jump gauge ----

void CMainInterface::SetJump(int low, int high, int period) {
  // -1 keeps the present bound, so a script can change one value and leave the others.
  if (low != -1) m_jumpLow = low;
  if (high != -1) m_jumpHigh = high;
  if (period != -1 && period <= 0)
    LogMessage("Erreur( CMainInterface \\ SetJump ) : période %d refusée !\n", period);
  else if (period != -1)
    m_jumpPeriod = period;
  if (CSprItem* bar = SpriteOf(m_jumpClic)) {
    const int top = static_cast<int>(m_jumpClic->m_y * kDesignHeight);
    // Bounds are percentages of the 98 rows, counted from the bottom. With the top at 312, a high
    // of 60 clips at 312 + 98 - 58 = 352 and a low of 40 at 312 + 98 - 39 = 371, which leaves the
    // band between them.
    bar->SetClipTop(top + kJumpRows - m_jumpHigh * kJumpRows / 100);
    bar->SetClipBottom(top + kJumpRows - m_jumpLow * kJumpRows / 100);
  }
  m_jumpUp = true;
  // Makes the next UpdateJumpGauge start again from the bottom, with the cursor rising.
  m_jumpValue = -1;
}

void CMainInterface::DisplayJump(bool shown) {
  m_jumpShown = shown;
  SetActive(m_jump, shown);
  SetActive(m_jumpClic, shown);
  if (m_jumpCursor) m_jumpCursor->SetVisible(shown);
}

// Moves the cursor up and down between rows 410 and 312 of the design height, one period for each
// way. The argument is used as a point in time, not as the time gone by since the last call.
void CMainInterface::UpdateJumpGauge(int ms) {
  const int32_t now = ms;
  double y = 410.0;
  if (m_jumpValue == -1) {
    m_jumpValue = 0;
    m_jumpPhaseStart = now;
  } else {
    // Whole periods gone by at once: each flips the direction.
    if (now >= m_jumpPhaseStart + m_jumpPeriod) {
      const int32_t periods = (now - m_jumpPhaseStart) / m_jumpPeriod;
      m_jumpPhaseStart += periods * m_jumpPeriod;
      // An even number of periods leaves the direction as it was. With a period of 1000 started at
      // 0 and rising, time 2500 gives two periods, a new start of 2000 and a value of 50, drawn at
      // 410 - 49 = 361.
      if (periods % 2) m_jumpUp = !m_jumpUp;
    }
    double f = static_cast<double>(now - m_jumpPhaseStart) * 100.0 / m_jumpPeriod;
    if (f > 100.0) f = 100.0;
    if (!m_jumpUp) f = 100.0 - f;
    m_jumpValue = static_cast<int32_t>(f);
    y = 410.0 - m_jumpValue * kJumpRows * 0.01;
  }
  if (m_jumpCursor)
    m_jumpCursor->SetPosition(m_jumpCursor->GetX(), static_cast<float>(y / kDesignHeight));
}

int CMainInterface::IsJumpOK() const {
  // Both bounds belong to the accepted band: with 40 and 60, the values 40 and 60 give 0, 39 gives
  // -1 and 61 gives 1.
  if (m_jumpValue < m_jumpLow) return -1;
  return m_jumpValue > m_jumpHigh ? 1 : 0;
}

// ---- level gauges ----

// The bar's top row on the screen is the cell's, placed in its gauge.
void CMainInterface::ClipLevelBar(CCompositeCell* gauge, CLayoutCell* bar, int level, int maximum,
                                  int rows) {
  CSprItem* sprite = SpriteOf(bar);
  if (!sprite || !gauge) return;
  // The child has to be placed first, as m_placedY is read from it on the next line.
  gauge->PlaceChild(bar);
  const int top = static_cast<int>(bar->m_placedY * kDesignHeight);
  const int filled =
      maximum > 0 ? static_cast<int>(static_cast<double>(level) / maximum * rows) : 0;
  // The bar fills from the bottom: level 30 of 120 on 90 rows gives 22 rows, so the clip starts 68
  // rows below the top. A maximum of 0 or less counts as empty and avoids the division.
  sprite->SetClipTop(top - filled + rows);
}

void CMainInterface::DisplayBidon(bool shown) {
  m_bidonShown = shown;
  SetActive(m_bidon, shown);
}

void CMainInterface::SetBidonLevel(int level) {
  // The level is kept as given, while the drawing uses it against the maximum known at this
  // moment.
  m_bidonLevelValue = level;
  ClipLevelBar(m_bidon, m_bidonLevel, level, m_bidonMax, kBidonRows);
}

void CMainInterface::DisplaySablier(bool shown) {
  m_sablierShown = shown;
  SetActive(m_sablier, shown);
}

void CMainInterface::SetSablierLevel(int level) {
  m_sablierLevelValue = level;
  ClipLevelBar(m_sablier, m_sablierLevel, level, m_sablierMax, kSablierRows);
}

void CMainInterface::DisplayAltimetre(bool shown) {
  m_altimetreShown = shown;
  SetActive(m_altimetre, shown);
}

void CMainInterface::SetAltimetreLevel(int level) {
  m_altimetreLevel = level;
  // The cursor rises 81 rows over 1000 units: level 500 lies at 355.5 and level 1000 at 315.
  // Levels outside 0 to 1000 stay at the ends of the scale, though the stored level is not
  // limited.
  const double y = std::clamp(396.0 - level * 81 * 0.001, 315.0, 396.0);
  if (CItem* cursor = m_altimetreCursor ? m_altimetreCursor->GetItem() : nullptr)
    cursor->SetPosition(cursor->GetX(), static_cast<float>(y / kDesignHeight));
}

void CMainInterface::DisplayCapsuleSpeed(bool shown) {
  m_capsuleSpeedShown = shown;
  SetActive(m_capsuleSpeed, shown);
}

// The speed is used directly as the number of the frame to show; nothing is scaled here.
void CMainInterface::SetCapsuleSpeed(int frame) { SetCellFrame(m_capsuleSpeedCursor, frame); }

}  // namespace Vorngen
