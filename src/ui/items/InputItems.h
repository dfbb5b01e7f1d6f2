// Keyboard-driven widgets: the key queue fed by the engine's key callbacks while input items
// exist, the input item base (one focused at a time), the scroll-bar slider and the list box.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/InputState.h"
#include "ui/SprItem.h"

namespace Vorngen {

// Edit codes the key queue gives for the editing keys; other keys give their character.
enum EditCode : int {
  kEditBackspace = 1,
  kEditDelete,
  kEditEnter,
  kEditHome,
  kEditEnd,
  kEditPadEnter,
  kEditLeft,
  kEditRight,
  kEditUp,
  kEditDown,
  kEditInsert,
  kEditPageUp,
  kEditPageDown,
  kEditTab,
  kEditEscape,
};

// The edit code of a key number; 0 for a key that types a character.
int EditCodeOf(int keyNumber);

class CKeyQueue {
 public:
  static constexpr int kSize = 256;
  static constexpr int kRepeatMs = 200;

  // Made on first use, installing its key callbacks over the engine's.
  static CKeyQueue* GetInstance();
  static CKeyQueue* PeekInstance();
  // Restores the engine's callbacks and deletes the queue.
  static void DestroyInstance();

  void Clear();
  // Code 0 is ignored; a queue full of unread entries drops the code.
  void Push(int code);
  // 0 when empty.
  int Pop();
  void KeyUp(int keyNumber);
  // Pushes the held code again each time more than 200 ms passed.
  void Repeat(int ms);
  // What a key-down pushes: its edit code, else its character (1-255 as 32-255), 0 for none.
  void KeyDown(int keyNumber, unsigned char character);

  void SetEnabled(bool on) { m_enabled = on; }
  int GetCount() const { return m_count - m_read; }

 private:
  CKeyQueue() = default;

  bool m_enabled = true;
  int m_count = 0;
  int m_read = 0;
  int m_repeatCode = 0;
  int m_repeatKey = 0;
  int m_repeatTimer = 0;
  int m_previousTime = 0;
  bool m_timed = false;
  int m_entries[kSize] = {};
  CInputCallbackPtr m_savedKeyDown;
  CInputCallbackPtr m_savedKeyUp;
};

class CInputItem : public CItem {
 public:
  CInputItem() : CItem(kItemKeyboardReceiver) {}
  // The focus and the count are given back here too: items deleted without Release.
  ~CInputItem() override;

  // Takes the focus; the first input item makes the key queue.
  bool Setup(const char* name, float x, float y, float width, float height) override;
  void Release() override;
  void Update(int32_t ms) override;

  bool IsFocused() const { return m_focused; }
  void SetFocus(bool on);
  virtual void OnKeys(int32_t ms);

  static CInputItem* GetFocused() { return s_focused; }
  static int GetCount() { return s_count; }

 private:
  // Gives back the focus and the count once for a set-up item.
  void Unregister();

  bool m_focused = false;
  bool m_registered = false;
  static CInputItem* s_focused;
  static int s_count;
};

// A vertical scroll bar of three sprites (up, down, thumb) with an integer value in a range.
class CSliderItem : public CItem {
 public:
  CSliderItem() : CItem(kItemSlider) {}
  ~CSliderItem() override;

  bool Create(const char* name, float x, float y, float width, float height, const char* upSprite,
              const char* downSprite, const char* thumbSprite);
  // value / (maximum - minimum); 0 for an empty range.
  float GetRatio() const;
  int GetValue() const { return m_value; }
  void SetRange(int minimum, int maximum);
  void SetValue(int value);
  bool IsDragging() const { return m_dragging; }
  void OnMouse();
  void UpdateThumb();

  void Release() override;
  void Draw() override;
  void Update(int32_t ms) override;

  CSprItem* GetUp() const { return m_up.get(); }
  CSprItem* GetDown() const { return m_down.get(); }
  CSprItem* GetThumb() const { return m_thumb.get(); }

 private:
  int m_minimum = 0;
  int m_maximum = 0;
  int m_value = 0;
  int m_repeatTimer = 0;
  bool m_dragging = false;
  float m_grabOffset = 0.0f;
  std::unique_ptr<CSprItem> m_up, m_down, m_thumb;
  static int32_t s_lastTime;
};

class CListBoxItem : public CInputItem {
 public:
  using SelectCallback = void (*)(int line, const char* text);

  ~CListBoxItem() override;

  // False for a row height under one pixel.
  bool Create(const char* name, float x, float y, float width, float height, uint8_t font,
              float rowHeight, uint32_t selectedColor, uint32_t normalColor,
              uint32_t disabledColor, int maximumLines, uint32_t overColor);
  void SetSelectCallback(SelectCallback callback) { m_select = callback; }
  int AddString(const char* text);
  int InsertFirst(const char* text);
  int InsertAt(int index, const char* text);
  int AddStrings(int n, const char** texts);
  void Clear();
  void ScrollTo(int top);
  void SetPos(int line);
  const char* GetString(int line) const;
  const char* GetSelectedString() const { return GetString(m_selection); }
  int GetPos() const { return m_selection; }
  int GetCount() const { return m_lineCount; }
  int GetTopLine() const { return m_topLine; }
  int GetVisibleRows() const { return m_visibleRows; }
  int FindString(const std::string& text) const;
  void SetBackground(CItem* background);
  CItem* GetBackground() const { return m_background.get(); }
  // Takes the item drawn behind the selected line, at the line's left and top (null: none).
  void SetSelectionSprite(CItem* sprite) { m_selectionSprite.reset(sprite); }
  CItem* GetSelectionSprite() const { return m_selectionSprite.get(); }
  void FitBackground();
  void SetMargins(float left, float top, float right, float bottom);
  void SetScrollBar(CSliderItem* slider);
  CSliderItem* GetScrollBar() const { return m_scrollBar.get(); }
  void SetShadow(bool on) { m_shadow = on; }
  void OnMouse();

  void OnKeys(int32_t ms) override;
  void Release() override;
  void Draw() override;
  void Update(int32_t ms) override;
  void SetPosition(float x, float y) override;
  void SetSize(float width, float height) override;

 private:
  int Insert(int index, const char* text);
  void Layout(bool rows);
  void UpdateRange();
  void Clic() { SendScriptEvent("Clic", m_userData, 0); }

  SelectCallback m_select = nullptr;
  std::vector<std::string> m_lines;
  int m_lineCount = 0;
  int m_selection = 0;
  int m_topLine = 0;
  int m_maximumLines = -1;
  int m_visibleRows = 1;
  float m_rowHeight = 0.0f;
  float m_margins[4] = {0, 0, 0, 0};
  uint8_t m_font = 0;
  uint32_t m_selectedColor = 0xFFFFFFFF, m_normalColor = 0xFFFFFFFF;
  uint32_t m_disabledColor = 0xFFFFFFFF, m_overColor = 0xFFFFFFFF;
  float m_areaLeft = 0, m_areaRight = 0, m_areaTop = 0, m_areaBottom = 0;
  std::unique_ptr<CItem> m_background;
  std::unique_ptr<CItem> m_selectionSprite;
  std::unique_ptr<CSliderItem> m_scrollBar;
  bool m_shadow = false;
};

}  // namespace Vorngen
