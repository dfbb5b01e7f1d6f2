/*
 * Holds a block of text and has the core's font manager measure and draw it. Create copies the
 * string, measures it and stores the rectangle as screen fractions; Draw turns these back into
 * pixels and paints background, shadow and text in that order. ReCalcLayout and FitHeight measure
 * again and resize the item. The text is either an owned copy or a borrowed pointer, and
 * m_ownsText decides whether it is freed. GetLineCount fills the same line list that Draw lends to
 * the font manager.
 */
#include "ui/items/TxtItem.h"

#include <cstring>
#include <new>

#include "core/Engine.h"
#include "display/DirectDrawWindow.h"
#include "platform/DebugLog.h"
#include "text/FontManager.h"
#include "ui/items/GamePixels.h"

namespace Vorngen {

using items::GameHeight;
using items::GameWidth;
using items::Pixels;

CTxtItem::~CTxtItem() { FreeText(); }

// Fetched on first need and then kept, not owned. While there is no core it stays null, and the
// next call tries again.
CFontManager* CTxtItem::FontManager() {
  if (!m_fontManager) {
    IEngine* core = PeekEngine();
    if (core) m_fontManager = &core->GetFontManager();
  }
  return m_fontManager;
}

// Deletes only an owned copy, never a string given to SetTextPtr, and leaves the pointer null.
void CTxtItem::FreeText() {
  if (m_ownsText) delete[] m_text;
  m_text = nullptr;
  m_ownsText = false;
}

// Puts the target back to the back buffer. Create ends with this call, so another target has to be
// set after Create.
bool CTxtItem::Setup(const char* name, float x, float y, float width, float height) {
  if (!CItem::Setup(name, x, y, width, height)) return false;
  m_target = &BackBufferSurface;
  return true;
}

// Both pointers must name the same surface: m_target is used for text work here, m_renderTarget by
// the base item.
void CTxtItem::SetTarget(CDirectDrawSurface* target) {
  m_target = target;
  m_renderTarget = target;
}

void CTxtItem::Release() {
  CItem::Release();
  FreeText();
}

// When the allocation fails the item is left without text, and Draw then paints nothing.
bool CTxtItem::SetText(const char* text) {
  FreeText();
  if (!text || !*text) text = " ";
  const size_t length = std::strlen(text);
  char* copy = new (std::nothrow) char[length + 1];
  if (!copy) return false;
  std::memcpy(copy, text, length + 1);
  m_text = copy;
  m_ownsText = true;
  return true;
}

// The string must outlive its use here, until the text is replaced or released.
void CTxtItem::SetTextPtr(const char* text) {
  FreeText();
  m_text = text;
}

bool CTxtItem::Create(const char* name, const char* text, int font, const uint32_t* color, float x,
                      float y, int horizontal, int vertical, float width, float height) {
  if (!text) {
    LogMessage("Erreur ( CTxtItem \\ Create ) : Erreur argument invalide !\n");
    return false;
  }
  FontManager();
  if (!SetText(text)) {
    LogMessage("Erreur ( CTxtItem \\ Create ) : Erreur initialisation chaine !\n");
    return false;
  }
  m_font = font;
  if (color) m_color = *color;
  m_justifyH = horizontal;
  m_justifyV = vertical;
  const int gw = GameWidth(), gh = GameHeight();
  // The rectangle holds x, y, width and height in pixels; -1 leaves that side to the font manager.
  int rect[4] = {Pixels(gw, x), Pixels(gh, y), width > 0 ? Pixels(gw, width) : -1,
                 height > 0 ? Pixels(gh, height) : -1};
  if (!m_fontManager ||
      !m_fontManager->ComputeTextRect(rect, &BackBufferSurface, m_text, static_cast<uint8_t>(font),
                                      horizontal, vertical, false)) {
    LogMessage("Erreur ( CTxtItem \\ Create ) : Erreur calcule dimension texte !\n");
    return false;
  }
  // Only a negative side takes the measured value: 200 pixels on an 800-pixel-wide screen become
  // 0.25. A given size is kept.
  if (width < 0) width = static_cast<float>(rect[2]) / gw;
  if (height < 0) height = static_cast<float>(rect[3]) / gh;
  if (!Setup(name, x, y, width, height)) {
    LogMessage("Erreur ( CTxtItem \\ Create ) : Erreur appel createur de base !\n");
    return false;
  }
  return true;
}

// Both sides are passed as -1, so the present size does not limit the result. On failure that size
// stays.
void CTxtItem::ReCalcLayout(bool relock) {
  const int gw = GameWidth(), gh = GameHeight();
  int rect[4] = {Pixels(gw, m_x), Pixels(gh, m_y), -1, -1};
  if (!FontManager() || !m_target ||
      !m_fontManager->ComputeTextRect(rect, m_target, m_text, static_cast<uint8_t>(m_font),
                                      m_justifyH, m_justifyV, relock)) {
    LogMessage("Erreur ( CTxtItem \\ ReCalcLayout ) : Erreur calcule dimension texte !\n");
    return;
  }
  SetSize(static_cast<float>(rect[2]) / gw, static_cast<float>(rect[3]) / gh);
}

// Keeps the width and lets the lines decide the height. No line list is passed, as only the total
// is needed. Without a font manager or target it returns 0 and the size is unchanged.
int CTxtItem::FitHeight(bool relock) {
  if (!FontManager() || !m_target) return 0;
  const int height = m_fontManager->LayoutLines(Pixels(GameWidth(), m_width), m_target, m_text,
                                                static_cast<uint8_t>(m_font), m_justifyH,
                                                m_justifyV, relock, nullptr);
  SetSize(m_width, static_cast<float>(height) / GameHeight());
  return height;
}

int CTxtItem::GetLineCount() {
  // Without a layout the last count is returned, which is -1 before the first one.
  if (!FontManager() || !m_target) return m_lineCount;
  // Emptied first, so lines from an earlier layout are not counted again.
  m_lineList.Clear();
  m_fontManager->LayoutLines(Pixels(GameWidth(), m_width), m_target, m_text,
                             static_cast<uint8_t>(m_font), m_justifyH, m_justifyV, false,
                             &m_lineList);
  m_lineCount = static_cast<int>(m_lineList.GetCount());
  return m_lineCount;
}

void CTxtItem::Draw() {
  if (!m_visible || !m_target || !m_text) return;
  const int gw = GameWidth(), gh = GameHeight();
  const int left = Pixels(gw, m_x), top = Pixels(gh, m_y);
  const int width = Pixels(gw, m_width), height = Pixels(gh, m_height);
  // Text that begins with a space gets no background, which covers the " " that SetText stores for
  // empty text.
  if (m_background && m_text[0] != ' ')
    IEngine::ShadeRect(*m_target, CIntRect(left, top, left + width, top + height),
                     m_backgroundColor);
  if (!m_fontManager) {
    if (!FontManager())
      LogMessage("Erreur ( CTxtItem \\ OnPaint ) : Pointeur pFontManager invalide !\n");
    return;
  }
  // The first line and the line list reach DrawText through members of the shared font manager, so
  // they are set before each paint.
  m_fontManager->firstLine = m_firstLine;
  m_fontManager->lineList = &m_lineList;
  const auto font = static_cast<uint8_t>(m_font);
  // Drawn first and one pixel to the right, so the text itself covers all but its edge.
  if (m_shadow) {
    const CColor shadow(m_shadowColor);
    m_fontManager->DrawText(m_target, m_text, font, &shadow, left + 1, top, width, height,
                            m_justifyH, m_justifyV, false);
  }
  const CColor color(m_color);
  m_fontManager->DrawText(m_target, m_text, font, &color, left, top, width, height, m_justifyH,
                          m_justifyV, false);
  // Taken back so that other text drawn through the shared manager does not use this item's list.
  m_fontManager->lineList = nullptr;
}

}  // namespace Vorngen
