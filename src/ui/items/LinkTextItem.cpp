/*
 * Shows a text in which marked parts are links that can be clicked. BuildTextLink parses the
 * source into display text and zones, lays it out, makes an off-screen surface of that size and
 * stores a record for each zone rectangle. Update sets the records' states from the mouse and
 * sends "Goto" with the card index. Draw paints the full text once after a build, repaints the
 * links in the colours of their states on each call, then copies the part in view to the target.
 * Records and surface come from the same layout, so they have to be rebuilt together.
 */
#include "ui/items/LinkTextItem.h"

#include <climits>
#include <cstring>
#include <string_view>

#include "core/Engine.h"
#include "core/PauseState.h"
#include "display/DirectDrawWindow.h"
#include "display/InputState.h"
#include "host/TextEncoding.h"
#include "image/BlitRect.h"
#include "platform/DebugLog.h"
#include "text/FontManager.h"
#include "ui/items/GamePixels.h"

namespace Vorngen {

namespace {

// Fifteen digits fit in a long long, so the sum in ParseLinks cannot overflow before it is
// compared with INT_MAX.
constexpr int kMaxCardDigits = 15;

using items::GameHeight;
using items::GameWidth;
using items::Pixels;

void Fail(const char* what) {
  LogMessage("Erreur ( CLinkTextItem \\ BuildTextLink ) : %s\n", what);
}

// The display text with the markup taken out, and one zone per link ("@" or "_", digits, "[",
// the link text, "]"). False, logged, for a card index of more than 15 digits or past INT_MAX.
bool ParseLinks(int codePage, std::string_view text, std::string& display,
                std::vector<TextZone>& zones, std::vector<size_t>& starts, std::vector<int>& cards,
                std::vector<bool>& secondKind) {
  // "See @12[Home]." gives the display text "See Home." and one zone with start 4, length 4 and
  // card 12.
  bool inLink = false, inBrackets = false;
  bool second = false;
  std::string digits;
  int bracketLength = 0;
  size_t start = 0;
  for (size_t p = 0; p < text.size();) {
    // Text is taken a whole character at a time: a byte inside a multi-byte character may equal a
    // markup sign and must not be read as one.
    const size_t n = host::CharLength(codePage, text, p);
    const char c = text[p];
    if (n == 1 && (c == '@' || c == '_')) {
      // The sign is left out of the display text even when no link follows, and has no effect
      // inside a link already begun.
      if (!inLink && !inBrackets) {
        inLink = true;
        second = c == '_';
        digits.clear();
        start = display.size();
      }
    } else if (n == 1 && c >= '0' && c <= '9') {
      if (inBrackets) {
        display += c;
        ++bracketLength;
      } else if (inLink) {
        if (digits.size() == kMaxCardDigits) {
          Fail("Erreur parsing card index de fiche > 16 chiffres !");
          return false;
        }
        digits += c;
      } else {
        display += c;
      }
    } else if (n == 1 && c == '[') {
      if (inLink && !inBrackets) {
        long long value = 0;
        // With no digits after the sign the card index is 0.
        for (char d : digits) value = value * 10 + (d - '0');
        if (value > INT_MAX) {
          Fail("Erreur parsing card index de fiche hors limites !");
          return false;
        }
        cards.push_back(static_cast<int>(value));
        inBrackets = true;
        bracketLength = 0;
        // Taken again here, since other characters between the sign and the bracket go into the
        // display text and move the link's start.
        start = display.size();
      }
    } else if (n == 1 && c == ']') {
      if (inBrackets) {
        TextZone zone;
        // The link's number, used later to find its card and kind when the layout has split it
        // into several zones.
        zone.value = static_cast<int>(zones.size());
        zone.length = bracketLength;
        zones.push_back(std::move(zone));
        starts.push_back(start);
        secondKind.push_back(second);
        inBrackets = inLink = false;
      }
    } else {
      // Goes in whole, yet counts as one in bracketLength however many bytes it has.
      display.append(text.substr(p, n));
      if (inBrackets) ++bracketLength;
    }
    p += n;
  }
  // An unclosed link has its card index but no record.
  cards.resize(zones.size());
  return true;
}

}  // namespace

CLinkTextItem::CLinkTextItem() : CItem(kItemLinkText) {}

CLinkTextItem::~CLinkTextItem() { CLinkTextItem::Release(); }

bool CLinkTextItem::Create(const char* name, const char* text, int font, float x, float y,
                           float width, float height) {
  Release();
  if (!CItem::Setup(name, x, y, width, height)) return false;
  m_font = font;
  return BuildTextLink(text, 3, 0);
}

bool CLinkTextItem::SetText(const char* text, int horizontal, int vertical) {
  // Drops the records first, so a remembered selection is not carried into the new text.
  // SetLinkText keeps them, and the selection with them.
  m_links.clear();
  return BuildTextLink(text, horizontal, vertical);
}

bool CLinkTextItem::SetLinkText(const char* text) {
  if (!BuildTextLink(text, 3, 0)) return false;
  // A height of -1 means as tall as the text: 150 pixels in a 600-pixel game gives 0.25.
  if (m_height == -1.0f) SetSize(m_width, static_cast<float>(m_textHeight) / GameHeight());
  return true;
}

void CLinkTextItem::SetColors(const uint32_t* text, const uint32_t* link, const uint32_t* over,
                              uint32_t secondLink) {
  if (text) m_textColor = *text;
  if (link) m_linkColor = *link;
  if (over) m_overColor = *over;
  m_secondLinkColor = secondLink;
}

bool CLinkTextItem::BuildTextLink(const char* text, int horizontal, int vertical) {
  if (!text) text = "";
  // Refresh passes m_sourceText's own buffer, which needs no copying onto itself.
  if (text != m_sourceText.c_str()) m_sourceText = text;
  // The selection is remembered by link number, because the records themselves are replaced below.
  int selected = -1;
  if (m_memoSelection)
    for (const Link& link : m_links)
      if (link.state == kSelected) {
        selected = link.zone;
        break;
      }

  IEngine* core = PeekEngine();
  if (!core) return false;
  CFontManager& fonts = core->GetFontManager();
  const auto font = static_cast<uint8_t>(m_font);
  if (!fonts.GetFont(font)) {
    Fail("Erreur createur objet texte !");
    return false;
  }
  std::string display;
  std::vector<TextZone> zones;
  std::vector<size_t> starts;
  std::vector<int> cards;
  std::vector<bool> secondKind;
  if (!ParseLinks(fonts.GetFont(font)->CodePage(), m_sourceText, display, zones, starts, cards,
                  secondKind))
    return false;
  // Set only now: display may move its buffer while it grows, so parsing kept offsets. It must not
  // change again while the zones are in use.
  for (size_t i = 0; i < zones.size(); ++i) zones[i].text = display.c_str() + starts[i];

  const int gw = GameWidth(), gh = GameHeight();
  int widthPixels = Pixels(gw, m_width);
  m_textHeight = fonts.LayoutLines(widthPixels, &BackBufferSurface, display.c_str(), font,
                                   horizontal, vertical, false, nullptr);
  // The surface is at least as tall as the item, and taller when the text needs it; m_scrollOffset
  // then picks the part shown.
  if (gh * m_height > m_textHeight) m_textHeight = static_cast<int>(gh * m_height);

  m_textItem.SetShadow(false, m_shadowColor);
  if (!m_textItem.Create("Txt", display.c_str(), m_font, &m_textColor, 0, 0, horizontal, vertical,
                         m_width, static_cast<float>(m_textHeight) / gh)) {
    Fail("Erreur createur objet texte !");
    return false;
  }

  m_width = static_cast<float>(widthPixels) / gw;
  UpdateRect();
  m_surface.Destroy();
  m_surfaceWidth = widthPixels;
  m_surfaceHeight = m_textHeight;
  if (widthPixels > 0 && m_textHeight > 0)
    m_surface.Initialize(static_cast<unsigned>(widthPixels), static_cast<unsigned>(m_textHeight),
                         core->GetScreenFormat(), kSurfaceSystemMemory);
  m_surfaceMade = m_surface.GetSurface() != nullptr;
  if (!m_surfaceMade) {
    Fail("Erreur createur surface !");
    return false;
  }
  m_textItem.SetTarget(&m_surface);
  Clear(m_surface, CColor(0u));
  // The surface is new and cleared, so the next Draw has to paint the full text.
  m_redraw = true;

  int rect[4] = {0, 0, widthPixels, m_textHeight};
  m_links.clear();
  if (!zones.empty() && !fonts.ComputeZoneRects(rect, &m_surface, display.c_str(), zones, font,
                                                horizontal, vertical, false)) {
    CFontManager::ClearZones(zones);
    Fail("Erreur calcul des zones de link !");
    return false;
  }
  m_links.reserve(zones.size());
  for (const TextZone& zone : zones) {
    Link link;
    link.zone = zone.value;
    // Copied, since the zone's text belongs to this call and the record outlives it.
    link.text.assign(zone.text ? zone.text : "", zone.text ? static_cast<size_t>(zone.length) : 0);
    link.card = cards[zone.value];
    link.left = zone.left;
    link.top = zone.top;
    link.right = zone.right;
    link.bottom = zone.bottom;
    // restState is what the link goes back to when the mouse leaves or another link is selected.
    link.state = link.restState = secondKind[zone.value] ? kSecondLink : kLink;
    m_links.push_back(std::move(link));
  }
  CFontManager::ClearZones(zones);
  if (selected >= 0)
    for (Link& link : m_links)
      if (link.zone == selected) link.state = kSelected;
  return true;
}

void CLinkTextItem::Update(int32_t ms) {
  CItem::Update(ms);
  IEngine* core = PeekEngine();
  if (!core || !core->GetInputState().IsActive() || !m_enabled || !m_visible) return;
  const int gw = GameWidth(), gh = GameHeight();
  // Mouse to item pixels, rounded: at mouse 300 in an 800-pixel game with m_x 0.25, (0.375 - 0.25)
  // * 800 + 0.5 gives 100. The row also gets the scroll offset, as the records hold surface rows.
  const int px = static_cast<int>((static_cast<float>(InputState.mouseX) / gw - m_x) * gw + 0.5f);
  const int py = static_cast<int>((static_cast<float>(InputState.mouseY) / gh - m_y) * gh + 0.5f) +
                 m_scrollOffset;
  // The records of one link (a wrapped link has several) change state together.
  for (size_t first = 0; first < m_links.size();) {
    size_t end = first + 1;
    while (end < m_links.size() && m_links[end].zone == m_links[first].zone) ++end;
    bool inside = false;
    for (size_t i = first; i < end; ++i) {
      const Link& l = m_links[i];
      inside = inside || (px >= l.left && px <= l.right && py >= l.top && py <= l.bottom);
    }
    // With m_memoSelection on, a selected link ignores hovering until another one is pressed.
    const bool kept = m_memoSelection && m_links[first].state == kSelected;
    // True only on the update where the button goes down, so holding it does not send "Goto"
    // again.
    const bool pressed = inside && core->ButtonDown(0) && !core->ButtonDownBefore(0);
    if (pressed) {
      if (m_memoSelection && !kept)
        for (Link& link : m_links) link.state = link.restState;
      core->ClearButtonDown(0);
    }
    for (size_t i = first; i < end; ++i) {
      Link& link = m_links[i];
      if (pressed)
        link.state = kSelected;
      else if (!kept)
        link.state = inside ? kOver : link.restState;
    }
    if (pressed) SendScriptEvent("Goto", m_userData, m_links[first].card);
    first = end;
  }
}

// The shadow is the same text drawn first, about one pixel right and down in an 800 by 600 game.
// Colour and position are put back for the real text.
void CLinkTextItem::DrawTextItem() {
  if (m_shadow) {
    const uint32_t color = m_textItem.GetColor();
    const float x = m_textItem.GetX(), y = m_textItem.GetY();
    m_textItem.SetColor(m_shadowColor);
    m_textItem.SetPosition(x + 0.00125f, y + 0.0017f);
    m_textItem.Draw();
    m_textItem.SetColor(color);
    m_textItem.SetPosition(x, y);
  }
  m_textItem.Draw();
}

void CLinkTextItem::Draw() {
  if (!m_visible || !m_surfaceMade) return;
  const int gw = GameWidth(), gh = GameHeight();
  // The link loop leaves m_textItem holding the last link's text, so once links have been drawn,
  // setting m_redraw is not enough: BuildTextLink must restore the full text first.
  if (m_redraw) {
    m_redraw = false;
    DrawTextItem();
  }
  for (const Link& link : m_links) {
    uint32_t color;
    switch (link.state) {
      case kLink:
        color = m_linkColor;
        break;
      case kOver:
        color = m_overColor;
        break;
      case kSelected:
        color = m_textColor;
        break;
      case kSecondLink:
        color = m_secondLinkColor;
        break;
      default:
        continue;
    }
    // Wipes the link's old pixels, so that its last colour and shadow do not show around the new
    // ones.
    Clear(m_surface, CIntRect(link.left, link.top, link.right - 1, link.bottom - 1), CColor(0u));
    m_textItem.SetColor(color);
    m_textItem.SetText(link.text.c_str());
    m_textItem.SetJustification(4, 0);
    m_textItem.SetPosition(static_cast<float>(link.left) / gw, static_cast<float>(link.top) / gh);
    m_textItem.SetSize(static_cast<float>(link.right - link.left) / gw,
                       static_cast<float>(link.bottom - link.top) / gh);
    DrawTextItem();
  }
  if (!m_renderTarget) return;
  const int left = Pixels(gw, m_x), top = Pixels(gh, m_y);
  const CIntRect destination(left, top, Pixels(gw, m_x + m_width), Pixels(gh, m_y + m_height));
  const CIntRect source(0, m_scrollOffset, Pixels(gw, m_width),
                        m_scrollOffset + Pixels(gh, m_height));
  BlitImageRect(*m_renderTarget, destination, m_surface, source, CColor(0u));
}

void CLinkTextItem::Release() {
  m_surface.Destroy();
  m_surfaceMade = false;
  m_links.clear();
  m_redraw = false;
  CItem::Release();
}

// The source text and records stay, so Refresh can rebuild and keep a remembered selection. Until
// then m_surfaceMade stops Draw.
void CLinkTextItem::ReleaseSurfaces() {
  m_surface.Destroy();
  m_surfaceMade = false;
  m_textItem.ReleaseSurfaces();
}

void CLinkTextItem::Refresh() {
  BuildTextLink(m_sourceText.c_str(), 3, 0);
  CItem::Refresh();
  m_redraw = true;
}

}  // namespace Vorngen
