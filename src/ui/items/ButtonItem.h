// Push buttons: a sprite item and a label that the button owns, three label colours, sprite
// frames for the mouse (0 normal, 1 over, 2 disabled, 3 pressed), "Focus" and "Clic", and a
// tooltip kept inside the screen. CButtonItem serves menu pages and message boxes, CButtonItem2
// the game's own screens.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/SprItem.h"
#include "ui/items/TxtItem.h"

namespace Vorngen {

// What both buttons share: children, colours, mouse feedback, events and the tooltip.
class CButtonBase : public CItem {
 public:
  ~CButtonBase() override;

  void SetTextColors(const uint32_t* normal, const uint32_t* focus, const uint32_t* disabled);
  // Sets, replaces or (null) removes the tooltip.
  bool AddTips(const char* text);

  void Release() override;
  void Draw() override;
  void Update(int32_t ms) override;
  void SetPosition(float x, float y) override;
  void ReleaseSurfaces() override;
  void Refresh() override;

  CSprItem* GetSprite() const { return m_sprite.get(); }
  CTxtItem* GetText() const { return m_text.get(); }
  CTxtItem* GetTooltip() const { return m_tooltip.get(); }
  bool IsTooltipShown() const { return m_showTooltip; }
  bool IsMouseOver() const { return m_mouseOver; }
  // Left, right, top, bottom around the tooltip.
  const float* GetTooltipBox() const { return m_tooltipBox; }

 protected:
  CButtonBase(ItemKind kind, const char* className) : CItem(kind), m_className(className) {}
  // The sprite's or the label's hit, whatever the button's rectangle.
  bool ChildHit(float x, float y);
  // Makes the sprite item; false (the child dropped) when its file cannot be loaded.
  bool MakeSprite(const char* file, float x, float y, int designWidth, int designHeight,
                  bool zoneRect);
  bool MakeText(const char* text, int font, float x, float y, int horizontal, int vertical,
                float width);
  void PlaceTooltip();
  // Whether the sprite moves with the button.
  virtual bool MovesSprite() const { return true; }

  std::unique_ptr<CSprItem> m_sprite;
  std::unique_ptr<CTxtItem> m_text;
  uint32_t m_normalColor = 0xFFFFFFFF;
  uint32_t m_focusColor = 0xFFC4544B;
  uint32_t m_disabledColor = 0xFFC0C0C0;
  bool m_hideTextWhenPressed = false;
  bool m_mouseOver = false;
  std::unique_ptr<CTxtItem> m_tooltip;
  bool m_showTooltip = false;
  float m_tooltipBox[4] = {0, 0, 0, 0};
  const char* m_className;
};

class CButtonItem : public CButtonBase {
 public:
  CButtonItem() : CButtonBase(kItemButton, "CButtonItem") {}

  // Sprite and label side by side (layout 3: label right of the sprite, 4: centred on it,
  // other: at x + gap); the button takes their size.
  bool Create(const char* name, const char* spriteFile, const char* text, int font, float gap,
              float x, float y, int designWidth, int designHeight, float textOffsetY, int layout);
  // A button of the given rectangle, sprite and label placed by alignments 0-6, 9 and 10.
  bool Create(const char* name, const char* spriteFile, int spriteAlignment, const char* text,
              int font, int textAlignment, float x, float y, float width, float height,
              bool pixelHitTest);
  bool HitTest(float x, float y) override;
};

class CButtonItem2 : public CButtonBase {
 public:
  CButtonItem2() : CButtonBase(kItemButton2, "CButtonItem2") {}

  // Layouts: 0 label right, 1 left, 2 above, 3 below, 4 centred on the sprite.
  bool Create(const char* name, float x, float y, const char* spriteFile, const char* text,
              int font, float textWidth, int layout, int alignment, float gap, bool pixelHitTest,
              bool hideTextWhenPressed, bool positioned);
  bool HitTest(float x, float y) override;
  bool IsPositioned() const { return m_positioned; }

 protected:
  bool MovesSprite() const override { return m_positioned; }

 private:
  bool m_positioned = false;
};

}  // namespace Vorngen
