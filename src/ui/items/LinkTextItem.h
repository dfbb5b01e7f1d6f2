// A text with links to cards of the documentary database ("@12[Chapter two]", "_12[...]" for the
// second kind): laid out once into its own surface, links recoloured under the mouse, "Goto"
// raised with the card index when a link is clicked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/DirectDrawSurface.h"
#include "ui/items/TxtItem.h"

namespace Vorngen {

class CLinkTextItem : public CItem {
 public:
  enum LinkState { kLink = 1, kOver = 2, kSelected = 3, kSecondLink = 4 };
  // One rectangle of a link in the text surface (inclusive bounds).
  struct Link {
    std::string text;
    int card = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    int state = kLink;
    int restState = kLink;
    int zone = 0;  // which link of the text: the records of a wrapped link share it
  };

  CLinkTextItem();
  ~CLinkTextItem() override;

  bool Create(const char* name, const char* text, int font, float x, float y, float width,
              float height);
  bool BuildTextLink(const char* text, int horizontal, int vertical);
  bool SetText(const char* text, int horizontal, int vertical);
  bool SetLinkText(const char* text);
  void SetColors(const uint32_t* text, const uint32_t* link, const uint32_t* over,
                 uint32_t secondLink);
  uint32_t GetTextColor() const { return m_textColor; }
  uint32_t GetLinkColor() const { return m_linkColor; }
  uint32_t GetOverColor() const { return m_overColor; }
  uint32_t GetSecondLinkColor() const { return m_secondLinkColor; }
  void SetMemoSelection(bool on) { m_memoSelection = on; }
  bool IsMemoSelection() const { return m_memoSelection; }
  void SetShadow(bool on, uint32_t color) {
    m_shadow = on;
    m_shadowColor = color;
  }

  void Release() override;
  void Draw() override;
  void Update(int32_t ms) override;
  void ReleaseSurfaces() override;
  void Refresh() override;

  const std::vector<Link>& GetLinks() const { return m_links; }
  int GetTextHeight() const { return m_textHeight; }
  // The scroll level in percent and the text-surface rows scrolled out at the top.
  void SetScroll(float level, int offset) {
    m_scrollLevel = level;
    m_scrollOffset = offset;
  }
  float GetScrollLevel() const { return m_scrollLevel; }
  int GetScrollOffset() const { return m_scrollOffset; }
  bool IsSurfaceMade() const { return m_surfaceMade; }
  CDirectDrawSurface& GetTextSurface() { return m_surface; }
  CTxtItem& GetTextItem() { return m_textItem; }

 private:
  void DrawTextItem();

  std::vector<Link> m_links;
  CDirectDrawSurface m_surface;
  uint32_t m_textColor = 0xFFFFFFFF;
  uint32_t m_linkColor = 0xFF00FF00;
  uint32_t m_secondLinkColor = 0xFF008000;
  uint32_t m_overColor = 0xFF63CCDF;
  int m_font = 0;
  int m_textHeight = 0;
  float m_scrollLevel = 0.0f;
  int m_scrollOffset = 0;
  CTxtItem m_textItem;
  bool m_surfaceMade = false;
  bool m_memoSelection = false;
  bool m_redraw = false;
  bool m_shadow = false;
  uint32_t m_shadowColor = 0xFF000000;
  int m_surfaceWidth = 0;
  int m_surfaceHeight = 0;
  std::string m_sourceText;
};

}  // namespace Vorngen
