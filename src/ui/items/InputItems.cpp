// The key queue and its callbacks, input items and the focus, the scroll-bar slider and the
// list box.
#include "ui/items/InputItems.h"

#include <algorithm>
#include <new>

#include "core/Engine.h"
#include "core/PauseState.h"
#include "display/DirectDrawWindow.h"
#include "display/KeyNames.h"
#include "text/FontManager.h"
#include "ui/items/GamePixels.h"

namespace Vorngen {

namespace {

// Turns key presses into a queue of codes that the focused input item reads, and builds a slider
// and a scrolling list on mouse and key state. The queue is one shared object hooked into
// InputState's callbacks; the first registered input item brings it up and the last one to
// unregister destroys it. Each update lets the focused item drain the queue, then the list updates
// its slider and copies the slider's value back as its top line. The slider's value and the list's
// top line are therefore tied together, and changes to the scroll position have to go through
// ScrollTo.
CKeyQueue* g_queue = nullptr;

// The callback ignores its argument and finds the queue through g_queue. The cast keeps characters
// above 127 positive: 0xE9 arrives as 233 rather than as a negative number where char is signed.
void OnQueueKeyDown(void*) {
  if (!g_queue) return;
  g_queue->KeyDown(KeyNumberOf(InputState.lastKey), static_cast<unsigned char>(GetLastKeyChar()));
}

void OnQueueKeyUp(void*) {
  if (g_queue) g_queue->KeyUp(KeyNumberOf(InputState.lastKey));
}

// The cast forces a floating division; in whole numbers 320 / 640 would be 0.
float MouseX() { return static_cast<float>(InputState.mouseX) / items::GameWidth(); }
float MouseY() { return static_cast<float>(InputState.mouseY) / items::GameHeight(); }

// Without a core there is no input, so callers can treat false as a reason to skip the mouse.
bool InputActive() {
  IEngine* core = PeekEngine();
  return core && core->GetInputState().IsActive();
}

}  // namespace

// Returns 0 for a key that has no editing meaning, and KeyDown then falls back on the key's
// character.
int EditCodeOf(int keyNumber) {
  static const struct {
    int key, code;
  } kCodes[] = {{14, kEditBackspace}, {117, kEditDelete},   {28, kEditEnter},   {108, kEditHome},
                {113, kEditEnd},      {102, kEditPadEnter}, {111, kEditLeft},   {112, kEditRight},
                {109, kEditUp},       {114, kEditDown},     {116, kEditInsert}, {110, kEditPageUp},
                {115, kEditPageDown}, {15, kEditTab},       {1, kEditEscape}};
  for (const auto& entry : kCodes)
    if (entry.key == keyNumber) return entry.code;
  return 0;
}

// ---- CKeyQueue ----

CKeyQueue* CKeyQueue::PeekInstance() { return g_queue; }

// Makes the queue at the first call and returns the same one afterwards. If the allocation fails
// the result is null and the callbacks stay untouched, which is why users of the queue test the
// pointer.
CKeyQueue* CKeyQueue::GetInstance() {
  if (g_queue) return g_queue;
  g_queue = new (std::nothrow) CKeyQueue();
  if (!g_queue) return nullptr;
  // The present callbacks must be saved before they are replaced; the other way round,
  // DestroyInstance would put the queue's own callbacks back. While the queue exists, its
  // callbacks do not pass keys on to the saved ones.
  g_queue->m_savedKeyDown = InputState.onKeyDown;
  g_queue->m_savedKeyUp = InputState.onKeyUp;
  InputState.onKeyDown = CInputCallbackPtr(&OnQueueKeyDown);
  InputState.onKeyUp = CInputCallbackPtr(&OnQueueKeyUp);
  g_queue->Clear();
  return g_queue;
}

void CKeyQueue::DestroyInstance() {
  if (!g_queue) return;
  // The saved callbacks live inside the queue, so they are restored before it is deleted.
  InputState.onKeyDown = g_queue->m_savedKeyDown;
  InputState.onKeyUp = g_queue->m_savedKeyUp;
  delete g_queue;
  // The null pointer lets a later GetInstance start afresh.
  g_queue = nullptr;
}

// The repeat state is dropped with the codes; otherwise a key still held down would go on filling
// the emptied queue.
void CKeyQueue::Clear() {
  m_count = m_read = 0;
  m_repeatCode = m_repeatKey = 0;
  m_repeatTimer = 0;
}

// An editing key wins over its character, so a key such as Enter arrives as its edit code even
// when it also carries a character. A key with neither is ignored and leaves a running repeat
// alone.
void CKeyQueue::KeyDown(int keyNumber, unsigned char character) {
  if (!m_enabled) return;
  int code = EditCodeOf(keyNumber);
  if (!code) {
    if (!character) return;
    code = character;
  }
  m_repeatKey = keyNumber;
  Push(code);
}

// Only the release of the key pressed last stops the repeat: with A held, then B pressed, letting
// go of A leaves B repeating.
void CKeyQueue::KeyUp(int keyNumber) {
  if (!m_enabled || keyNumber != m_repeatKey) return;
  m_repeatCode = 0;
  m_repeatKey = 0;
}

void CKeyQueue::Push(int code) {
  if (!code) return;
  // When the array is full, the unread codes slide to the front over those already read: with 3
  // read, the count drops by 3 and as many places become free. With nothing read there is no room
  // to gain and the new code is dropped.
  if (m_count == kSize) {
    if (m_read == 0) return;
    std::copy(m_entries + m_read, m_entries + m_count, m_entries);
    m_count -= m_read;
    m_read = 0;
  }
  m_entries[m_count++] = code;
  // Each code pushed becomes the one to repeat and restarts the wait, whether it came from a key
  // press or from Repeat itself.
  m_repeatCode = code;
  m_repeatTimer = 0;
}

// Zero means empty. Push refuses the code 0, so the two cannot be confused.
int CKeyQueue::Pop() {
  if (m_read == m_count) return 0;
  const int code = m_entries[m_read];
  m_entries[m_read++] = 0;
  // Once all is read, both indexes go back to the start and the whole array is free again.
  if (m_read == m_count) m_read = m_count = 0;
  return code;
}

// The argument is a clock reading, not a step; the step is its distance from the previous call.
// Readings of 1000 and then 1016 add 16 to the timer.
void CKeyQueue::Repeat(int ms) {
  if (!m_enabled) return;
  if (!m_timed) {
    // The first reading only sets the reference; without it the whole clock value would count as
    // elapsed time.
    m_timed = true;
    m_previousTime = ms;
  }
  if (m_repeatCode) {
    m_repeatTimer += ms - m_previousTime;
    // Push sets the timer back to 0, so the next repeat needs more than kRepeatMs again.
    if (m_repeatTimer > kRepeatMs) Push(m_repeatCode);
  }
  m_previousTime = ms;
}

// ---- CInputItem ----

CInputItem* CInputItem::s_focused = nullptr;
// Counts the registered items; going from 0 to 1 asks for the queue, and going back to 0 destroys
// it.
int CInputItem::s_count = 0;

CInputItem::~CInputItem() { Unregister(); }

// Each item takes the focus as it is set up, so the last one made holds it. The flag m_registered
// keeps a second Setup of the same item from being counted twice.
bool CInputItem::Setup(const char* name, float x, float y, float width, float height) {
  if (!CItem::Setup(name, x, y, width, height)) return false;
  SetFocus(true);
  if (!m_registered) {
    if (s_count == 0) CKeyQueue::GetInstance();
    ++s_count;
    m_registered = true;
  }
  return true;
}

// Clears s_focused when it points here, because SetFocus of another item writes through that
// pointer. The registered flag makes a second call harmless, as when Release is followed by the
// destructor.
void CInputItem::Unregister() {
  if (s_focused == this) s_focused = nullptr;
  m_focused = false;
  if (!m_registered) return;
  m_registered = false;
  if (--s_count == 0) CKeyQueue::DestroyInstance();
}

void CInputItem::Release() {
  CItem::Release();
  Unregister();
}

// Taking the focus removes it from the previous holder, so one item at a time reads the keys.
// Giving it up clears only the flag; s_focused may still point here, and Update goes by the flag.
void CInputItem::SetFocus(bool on) {
  if (!on) {
    m_focused = false;
    return;
  }
  if (s_focused && s_focused != this) s_focused->m_focused = false;
  s_focused = this;
  m_focused = true;
}

void CInputItem::Update(int32_t ms) {
  if (!m_enabled) return;
  CItem::Update(ms);
  if (m_focused) OnKeys(ms);
}

// The base version only keeps the repeat running and leaves the codes in the queue; an item that
// wants them overrides this and pops them.
void CInputItem::OnKeys(int32_t ms) {
  if (CKeyQueue* queue = CKeyQueue::PeekInstance()) queue->Repeat(ms);
}

// ---- CSliderItem ----

int32_t CSliderItem::s_lastTime = 0;

CSliderItem::~CSliderItem() { CSliderItem::Release(); }

// Makes the three parts in turn and stops at the first failure, leaving the later ones null; that
// is why the other methods test the parts. Animation is switched off because OnMouse picks the
// frames.
bool CSliderItem::Create(const char* name, float x, float y, float width, float height,
                         const char* upSprite, const char* downSprite, const char* thumbSprite) {
  if (!Setup(name, x, y, width, height)) return false;
  std::unique_ptr<CSprItem>* parts[3] = {&m_up, &m_down, &m_thumb};
  const char* files[3] = {upSprite, downSprite, thumbSprite};
  for (int i = 0; i < 3; ++i) {
    parts[i]->reset(new (std::nothrow) CSprItem());
    if (!*parts[i] || !(*parts[i])->Create(name, files[i], 1, 0, 0, 800, 600, true, false))
      return false;
    (*parts[i])->SetAnimated(false);
    (*parts[i])->m_curFrame = 0;
  }
  m_up->SetPosition(x, y);
  // The lower button is placed against the bottom edge: with y 0.1, a height of 0.5 and a button
  // 0.05 high it starts at 0.55.
  m_down->SetPosition(x, y + height - m_down->GetHeight());
  m_thumb->SetPosition(x, y + m_up->GetHeight());
  m_value = 0;
  return true;
}

float CSliderItem::GetRatio() const {
  // An empty range has no ratio, and the division below would be by zero. For a range of 0 to 20,
  // the value 5 gives 0.25.
  if (m_maximum == m_minimum) return 0.0f;
  return static_cast<float>(m_value) / static_cast<float>(m_maximum - m_minimum);
}

// A maximum below the minimum is raised to it, which makes the range empty. An empty range ends a
// drag in progress, and Draw then leaves the thumb out.
void CSliderItem::SetRange(int minimum, int maximum) {
  m_minimum = minimum;
  m_maximum = std::max(maximum, minimum);
  if (m_minimum == m_maximum) {
    m_dragging = false;
    if (m_thumb) m_thumb->m_curFrame = 0;
  }
}

// The thumb follows at once, so callers need not wait for the next update.
void CSliderItem::SetValue(int value) {
  m_value = std::clamp(value, m_minimum, m_maximum);
  UpdateThumb();
}

void CSliderItem::UpdateThumb() {
  if (m_minimum == m_maximum || !m_thumb || !m_up || !m_down) return;
  // The thumb's own height is left out of the track, so at ratio 1 its lower edge meets the lower
  // button. A height of 0.5 with buttons of 0.05 and a thumb of 0.1 gives a track of 0.3; ratio
  // 0.5 puts the thumb at m_y + 0.2.
  const float track = m_height - m_up->GetHeight() - m_down->GetHeight() - m_thumb->GetHeight();
  m_thumb->SetPosition(m_x, m_y + m_up->GetHeight() + GetRatio() * track);
}

void CSliderItem::OnMouse() {
  const bool held = (InputState.buttons & 1u) != 0;
  // Above the limit of 200 tested below, so the first press on an arrow acts immediately and only
  // the following steps have to wait.
  if (!held) m_repeatTimer = 201;
  if (!InputActive() || !m_thumb || !m_up || !m_down) return;
  const float mx = MouseX(), my = MouseY();
  // Shows a frame only if the sprite has it; parts with fewer frames keep the one they show.
  auto show = [](CSprItem& sprite, int frame) {
    if (sprite.m_frameCount > frame) sprite.m_curFrame = frame;
  };
  if (m_minimum != m_maximum) {
    if (m_dragging) {
      if (held) {
        const float span = m_height - m_up->GetHeight() - m_down->GetHeight();
        float u = span > 0 ? ((my + m_grabOffset) - (m_up->GetHeight() + m_y)) / span : 0.0f;
        u = std::clamp(u, 0.0f, 1.0f);
        // Adding 0.5 before the cut rounds to the nearest step: over 0 to 10, u of 0.36 gives 4.1
        // and so 4.
        m_value = m_minimum + static_cast<int>(u * (m_maximum - m_minimum) + 0.5f);
        UpdateThumb();
      } else {
        m_dragging = false;
      }
    } else if (m_thumb->HitTest(mx, my)) {
      if (held) {
        show(*m_thumb, 2);
        m_dragging = true;
        m_grabOffset = my - m_thumb->GetY();
      } else {
        show(*m_thumb, 1);
      }
    } else {
      show(*m_thumb, 0);
    }
  }
  // While the thumb is being dragged the arrows are not looked at, so crossing one does not step
  // the value.
  if (m_dragging) return;
  for (CSprItem* button : {m_up.get(), m_down.get()}) {
    if (!button->HitTest(mx, my)) {
      show(*button, 0);
      continue;
    }
    if (!held) {
      show(*button, 1);
      continue;
    }
    show(*button, 2);
    if (m_repeatTimer > 200) {
      m_repeatTimer = 0;
      // Each arrow stops at its end of the range, so the value needs no clamping here.
      if (button == m_up.get() && m_value > m_minimum) --m_value;
      if (button == m_down.get() && m_value < m_maximum) ++m_value;
      UpdateThumb();
    }
  }
}

void CSliderItem::Release() {
  CItem::Release();
  m_up.reset();
  m_down.reset();
  m_thumb.reset();
}

void CSliderItem::Draw() {
  if (m_up) m_up->Draw();
  if (m_down) m_down->Draw();
  if (m_thumb && m_minimum != m_maximum) m_thumb->Draw();
}

void CSliderItem::Update(int32_t ms) {
  if (!m_enabled) return;
  CItem::Update(ms);
  // The timer moves on before OnMouse reads it; like the queue's, the argument is a clock reading
  // and only the difference counts.
  m_repeatTimer += ms - s_lastTime;
  s_lastTime = ms;
  OnMouse();
}

// ---- CListBoxItem ----

CListBoxItem::~CListBoxItem() { CListBoxItem::Release(); }

bool CListBoxItem::Create(const char* name, float x, float y, float width, float height,
                          uint8_t font, float rowHeight, uint32_t selectedColor,
                          uint32_t normalColor, uint32_t disabledColor, int maximumLines,
                          uint32_t overColor) {
  // Under one pixel the click row and the visible rows would divide by zero.
  if (!(rowHeight * items::GameHeight() >= 1.0f)) return false;
  // Setup also registers the item, which is what makes the queue available further down.
  if (!CInputItem::Setup(name, x, y, width, height)) return false;
  m_font = font;
  m_rowHeight = rowHeight;
  m_selectedColor = selectedColor;
  m_normalColor = normalColor;
  m_disabledColor = disabledColor;
  m_overColor = overColor;
  m_maximumLines = maximumLines;
  // Needs m_rowHeight, which has to be stored before this call.
  Layout(true);
  // Drops codes typed before the list existed, so that they do not move its selection.
  if (CKeyQueue* queue = CKeyQueue::PeekInstance()) queue->Clear();
  return true;
}

// Recomputes the text area from the item's edges and margins. A plain move passes false, since the
// number of rows depends only on the size.
void CListBoxItem::Layout(bool rows) {
  m_areaLeft = m_left + m_margins[0];
  m_areaTop = m_top + m_margins[1];
  m_areaRight = m_right - m_margins[2];
  m_areaBottom = m_bottom - m_margins[3];
  if (!rows || m_rowHeight <= 0.0f) return;
  // Only whole rows count: an area 0.5 high with rows of 0.06 gives 8.
  m_visibleRows = static_cast<int>((m_areaBottom - m_areaTop) / m_rowHeight);
  UpdateRange();
}

// The slider's value is the top line, so 20 lines in 8 rows give a range of 0 to 12.
void CListBoxItem::UpdateRange() {
  if (m_scrollBar && m_lineCount > m_visibleRows)
    m_scrollBar->SetRange(0, m_lineCount - m_visibleRows);
}

// Returns the line count in either case, so a full list is recognised by an unchanged count. A
// negative maximum means no limit, an index out of range is moved to the nearest end, and null
// text becomes an empty line.
int CListBoxItem::Insert(int index, const char* text) {
  if (m_maximumLines >= 0 && m_lineCount >= m_maximumLines) return m_lineCount;
  index = std::clamp(index, 0, static_cast<int>(m_lines.size()));
  m_lines.insert(m_lines.begin() + index, text ? text : "");
  // Kept equal to the size of m_lines; GetString and Draw index the lines by this count.
  ++m_lineCount;
  UpdateRange();
  return m_lineCount;
}

int CListBoxItem::AddString(const char* text) { return Insert(m_lineCount, text); }
int CListBoxItem::InsertFirst(const char* text) { return Insert(0, text); }
int CListBoxItem::InsertAt(int index, const char* text) { return Insert(index, text); }

int CListBoxItem::AddStrings(int n, const char** texts) {
  // Each text goes in at the front, so the order is reversed: A, B, C ends up as C, B, A. A null
  // array adds nothing.
  for (int i = 0; texts && i < n; ++i) Insert(0, texts[i]);
  return m_lineCount;
}

void CListBoxItem::Clear() {
  m_lines.clear();
  // Must be zero before ScrollTo, which limits the top line by it.
  m_lineCount = 0;
  m_selection = 0;
  if (m_scrollBar) m_scrollBar->SetRange(0, 0);
  ScrollTo(0);
}

void CListBoxItem::ScrollTo(int top) {
  // The outer limit handles lists shorter than the window: 3 lines in 8 rows give -4, which
  // becomes 0.
  m_topLine = std::max(std::min(top, m_lineCount - m_visibleRows + 1), 0);
  if (m_scrollBar) m_scrollBar->SetValue(m_topLine);
}

void CListBoxItem::SetPos(int line) {
  m_selection = std::clamp(line, 0, std::max(m_lineCount - 1, 0));
  if (m_selection < m_topLine)
    ScrollTo(m_selection);
  else if (m_selection > m_topLine + m_visibleRows - 1)
    ScrollTo(m_selection - m_visibleRows + 1);
}

// The pointer leads into the stored line and lasts only until the list changes. An index out of
// range, such as the selection -1, gives an empty string.
const char* CListBoxItem::GetString(int line) const {
  return line >= 0 && line < m_lineCount ? m_lines[line].c_str() : "";
}

int CListBoxItem::FindString(const std::string& text) const {
  for (int i = 0; i < m_lineCount; ++i)
    if (m_lines[i] == text) return i;
  return -1;
}

// The list takes ownership and deletes the background it had before; null leaves it without one.
void CListBoxItem::SetBackground(CItem* background) {
  m_background.reset(background);
  if (m_background) m_background->SetPosition(m_x, m_y);
}

void CListBoxItem::FitBackground() {
  if (m_background) CItem::SetSize(m_background->GetWidth(), m_background->GetHeight());
}

void CListBoxItem::SetMargins(float left, float top, float right, float bottom) {
  m_margins[0] = left;
  m_margins[1] = top;
  m_margins[2] = right;
  m_margins[3] = bottom;
  Layout(true);
}

// Takes ownership of the slider and gives it the range for lines added earlier.
void CListBoxItem::SetScrollBar(CSliderItem* slider) {
  m_scrollBar.reset(slider);
  UpdateRange();
}

void CListBoxItem::SetSize(float width, float height) {
  CItem::SetSize(width, height);
  Layout(true);
}

// The offset is taken before the base call changes m_x and m_y, and Layout follows it because it
// reads the moved edges.
void CListBoxItem::SetPosition(float x, float y) {
  const float dx = x - m_x, dy = y - m_y;
  CItem::SetPosition(x, y);
  Layout(false);
  if (m_background) m_background->SetPosition(m_background->GetX() + dx, m_background->GetY() + dy);
  if (m_scrollBar) m_scrollBar->SetPosition(m_scrollBar->GetX() + dx, m_scrollBar->GetY() + dy);
}

void CListBoxItem::OnKeys(int32_t ms) {
  CKeyQueue* queue = CKeyQueue::PeekInstance();
  if (!queue) return;
  queue->Repeat(ms);
  const int last = m_lineCount - 1;
  // Reads until the queue returns 0, so several keys pressed between two updates are all handled
  // in order.
  for (int code = queue->Pop(); code; code = queue->Pop()) {
    switch (code) {
      case kEditHome:
        if (!m_lineCount) break;
        // Compared before the selection changes, so Clic is called only when the key really moves
        // it.
        if (m_selection != 0) Clic();
        m_selection = 0;
        ScrollTo(0);
        break;
      case kEditEnd:
        if (!m_lineCount) break;
        if (m_selection != last) Clic();
        m_selection = last;
        ScrollTo(m_lineCount - m_visibleRows);
        break;
      case kEditUp:
        if (m_selection < 1) break;
        Clic();
        SetPos(m_selection - 1);
        break;
      case kEditDown:
        if (m_selection >= last) break;
        Clic();
        SetPos(m_selection + 1);
        break;
      case kEditPageUp:
        if (!m_lineCount) break;
        if (m_selection != 0) Clic();
        m_selection = std::max(m_selection - m_visibleRows + 1, 0);
        ScrollTo(m_selection - m_visibleRows + 1);
        break;
      case kEditPageDown:
        if (!m_lineCount) break;
        if (m_selection != last) Clic();
        m_selection = std::min(m_selection + m_visibleRows - 1, last);
        ScrollTo(m_selection);
        break;
      case kEditEnter:
      case kEditPadEnter:
        Clic();
        if (m_select) m_select(m_selection, GetSelectedString());
        // Leaves right after the callback without touching the list again; codes still queued wait
        // for the next read.
        return;
      default:
        break;
    }
  }
}

void CListBoxItem::OnMouse() {
  IEngine* core = PeekEngine();
  if (!InputActive() || !core) return;
  const float mx = MouseX(), my = MouseY();
  if (mx < m_areaLeft || mx > m_areaRight || my < m_areaTop || my > m_areaBottom) return;
  // Acts only in the update where the button goes down, so holding it does not select again.
  if (!core->ButtonDown(0) || core->ButtonDownBefore(0)) return;
  Clic();
  if (!IsFocused()) {
    SetFocus(true);
    // Codes still waiting were typed for the item that had the focus before.
    if (CKeyQueue* queue = CKeyQueue::PeekInstance()) queue->Clear();
  }
  // Stays -1 when no line lies under the pointer, so a click below the last line removes the
  // selection.
  m_selection = -1;
  const int gh = items::GameHeight();
  // Cut to whole pixels exactly as in Draw, so the rows clicked are the rows seen. At 480 pixels a
  // row height of 0.045 gives 21, not 21.6; without the cut row 10 would be sought at 216 instead
  // of 210.
  const int rowPixels = static_cast<int>(gh * m_rowHeight);
  const int at = static_cast<int>(gh * (my - m_areaTop));
  for (int row = 0, line = m_topLine; row < m_visibleRows && line < m_lineCount; ++row, ++line)
    if (at >= row * rowPixels && at < (row + 1) * rowPixels) m_selection = line;
}

void CListBoxItem::Update(int32_t ms) {
  if (!m_enabled) return;
  // Keys come first: their ScrollTo writes the new top line into the slider before it is read back
  // below.
  CInputItem::Update(ms);
  if (m_background) m_background->Update(ms);
  if (m_scrollBar) {
    m_scrollBar->Update(ms);
    m_topLine = m_scrollBar->GetValue();
  }
  // While the thumb is dragged, the pointer may pass over the rows without selecting one.
  if (!m_scrollBar || !m_scrollBar->IsDragging()) OnMouse();
}

void CListBoxItem::Draw() {
  if (!m_visible) return;
  if (m_background) m_background->Draw();
  if (m_scrollBar) m_scrollBar->Draw();
  IEngine* core = PeekEngine();
  if (!core) return;
  CFontManager& fonts = core->GetFontManager();
  const int gw = items::GameWidth(), gh = items::GameHeight();
  const int rowPixels = static_cast<int>(gh * m_rowHeight);
  const int x = static_cast<int>(gw * m_areaLeft);
  const int width = static_cast<int>(gw * (m_areaRight - m_areaLeft));
  int rowTop = static_cast<int>(gh * m_areaTop);
  for (int line = m_topLine; line < m_topLine + m_visibleRows && line < m_lineCount;
       ++line, rowTop += rowPixels) {
    uint32_t color = m_normalColor;
    const bool over = InputState.mouseX >= x && InputState.mouseX <= x + width - 1 &&
                      InputState.mouseY >= rowTop && InputState.mouseY <= rowTop + rowPixels - 1;
    // The order sets the priority: disabled over selected, selected over pointed at, and the
    // normal colour last.
    if (!m_enabled)
      color = m_disabledColor;
    else if (line == m_selection)
      color = m_selectedColor;
    else if (over)
      color = m_overColor;
    if (line == m_selection && m_selectionSprite) {
      // The row's pixel position is turned back into a fraction for the sprite, which is drawn
      // before the text so that the line stays readable on top of it.
      m_selectionSprite->SetPosition(m_areaLeft, static_cast<float>(rowTop) / gh);
      m_selectionSprite->Draw();
    }
    fonts.firstLine = 0;
    fonts.lineList = nullptr;
    // The grey copy lies one pixel to the right and is drawn first, so the real text covers most
    // of it.
    if (m_shadow) {
      const CColor grey(0xFF808080);
      fonts.DrawText(&BackBufferSurface, m_lines[line].c_str(), m_font, &grey, x + 1, rowTop, width,
                     rowTop + rowPixels, 4, 0, true);
    }
    const CColor ink(color);
    fonts.DrawText(&BackBufferSurface, m_lines[line].c_str(), m_font, &ink, x, rowTop, width,
                   rowTop + rowPixels, 4, 0, true);
  }
}

// Unregisters first, which may destroy the queue, then drops the lines and the owned parts. The
// count is cleared together with the lines, so GetString still answers with an empty string
// afterwards.
void CListBoxItem::Release() {
  CInputItem::Release();
  m_lines.clear();
  m_lineCount = 0;
  m_background.reset();
  m_selectionSprite.reset();
  m_scrollBar.reset();
}

}  // namespace Vorngen
