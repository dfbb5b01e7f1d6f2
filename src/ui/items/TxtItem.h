// A block of text in one font and colour inside the item's rectangle, with justification, an
// optional shaded background and an optional one-pixel shadow.
#pragma once

#include <cstdint>

#include "items/Item.h"
#include "text/RectList.h"

namespace Vorngen {

class CDirectDrawSurface;
class CFontManager;

class CTxtItem : public CItem {
 public:
  CTxtItem() : CItem(kItemText) {}
  ~CTxtItem() override;

  // A width or height below 0 asks for the natural size of the text.
  bool Create(const char* name, const char* text, int font, const uint32_t* color, float x,
              float y, int horizontal, int vertical, float width, float height);
  bool Setup(const char* name, float x, float y, float width, float height) override;
  void Release() override;
  void Draw() override;

  // Keeps an owned copy; a null or empty text becomes " ".
  bool SetText(const char* text);
  // Shows the caller's string without copying it.
  void SetTextPtr(const char* text);
  // Takes the natural size of the text at the item's position.
  void ReCalcLayout(bool relock);
  // Sets the height to that of the text laid out at the item's width; returns it in pixels.
  int FitHeight(bool relock);
  int GetLineCount();

  // Where the item draws (the back buffer after Setup).
  void SetTarget(CDirectDrawSurface* target);
  CDirectDrawSurface* GetTarget() const { return m_target; }

  const char* GetText() const { return m_text; }
  int GetFont() const { return m_font; }
  void SetColor(uint32_t color) { m_color = color; }
  uint32_t GetColor() const { return m_color; }
  void SetJustification(int horizontal, int vertical) {
    m_justifyH = horizontal;
    m_justifyV = vertical;
  }
  int GetJustifyH() const { return m_justifyH; }
  int GetJustifyV() const { return m_justifyV; }
  void SetBackground(bool on, uint32_t color) {
    m_background = on;
    m_backgroundColor = color;
  }
  void SetShadow(bool on, uint32_t color) {
    m_shadow = on;
    m_shadowColor = color;
  }
  void SetFirstLine(int line) { m_firstLine = line; }
  int GetFirstLine() const { return m_firstLine; }
  CRectList& GetLineList() { return m_lineList; }

 private:
  void FreeText();
  // The core's font manager when none is kept yet; null without a core.
  CFontManager* FontManager();

  CFontManager* m_fontManager = nullptr;
  const char* m_text = nullptr;
  int m_font = 0;
  uint32_t m_color = 0;
  int m_justifyH = 0;
  int m_justifyV = 0;
  bool m_background = false;
  uint32_t m_backgroundColor = 0;
  bool m_shadow = false;
  uint32_t m_shadowColor = 0xFF000000;
  int m_firstLine = 0;
  int m_lineCount = -1;
  CRectList m_lineList;
  bool m_ownsText = false;
  CDirectDrawSurface* m_target = nullptr;
};

}  // namespace Vorngen
