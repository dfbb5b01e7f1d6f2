// The font manager: the game's fonts and the text manager's runs for measuring, laying out,
// drawing and cutting texts into link rectangles.
#include "text/FontManager.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "display/DirectDrawSurface.h"
#include "host/TextEncoding.h"
#include "platform/DebugLog.h"
#include "text/RectList.h"
#include "text/TextGlyphPlacement.h"
#include "text/TextWordBreak.h"
#include "text/TextZoneList.h"

namespace Vorngen {

namespace {

// Creates the fonts and sets up one shared text manager for each operation on a text. The public
// operations follow one pattern: refuse bad input, set the box, the justification and the text,
// then let RunOn borrow the surface's device context and run. Measuring, line layout and zone
// cutting turn drawing off for the run and collect rectangles in a list, while DrawText paints.
// Because the box and the text stay in the shared manager, each operation sets them again before
// running.
constexpr int kUnboundedHeight = 0xFFFFFF;

// 0xAARRGGBB to GDI's 0x00BBGGRR.
uint32_t ToColorRef(const CColor& color) {
  // Red 0x11, green 0x22 and blue 0x33 give 0x332211.
  return color.Red() | color.Green() << 8 | color.Blue() << 16;
}

}  // namespace

CFontManager::CFontManager(GameSize gameSize) : m_gameSize(std::move(gameSize)) {}

CFontManager::~CFontManager() { DeleteFonts(); }

// Resets the text manager's settings, then replaces all fonts. A failed version check leaves the
// old fonts alone, but a refused count comes after DeleteFonts and leaves none.
bool CFontManager::Create(int count, const FontDescription* descriptions, int charset) {
  TextManager& tm = m_textManager;
  if (!tm.CheckVersion(kTextLibraryVersion)) return false;
  tm.leftMargin = tm.rightMargin = tm.topMargin = tm.bottomMargin = 0;
  tm.justifyH = kJustifyNatural;
  tm.justifyV = kJustifyTop;
  tm.lineSpacing = 100;
  tm.lineGap = 1;
  tm.splitLongWords = true;
  tm.fontContext.lineBreakMode = 2;
  tm.transparent = true;

  DeleteFonts();
  if (count < 0 || count > 255 || (count > 0 && !descriptions)) {
    LogMessage("Erreur( CFontManager \\ Create ) : %d descriptions de polices refusées !\n", count);
    return false;
  }
  // The slots start null and the count is set before any font is made, so after a failure part-way
  // GetFont returns null for the remaining indexes.
  m_fonts.resize(count);
  m_fontCount = static_cast<uint8_t>(count);
  m_charset = charset;
  TextFontContext& f = tm.fontContext;
  for (int i = 0; i < count; ++i) {
    const FontDescription& d = descriptions[i];
    f.height = d.height;
    f.width = 0;
    f.escapement = f.orientation = 0;
    f.weight = d.weight;
    f.italic = d.italic;
    f.underline = f.strikeOut = 0;
    f.charset = static_cast<uint8_t>(m_charset);
    f.outPrecision = f.clipPrecision = 0;
    f.quality = 4;         // antialiased
    f.pitchAndFamily = 2;  // variable pitch
    f.face = d.face;
    if (!d.face) return false;
    m_fonts[i] = f.CreateFont();
    if (!m_fonts[i]) return false;
  }
  return true;
}

void CFontManager::DeleteFonts() {
  // The text manager must not keep a font that is gone.
  m_textManager.fontContext.font = nullptr;
  m_textManager.fontContext.placement.reset();
  m_fonts.clear();
  m_fontCount = 0;
}

HFONT CFontManager::GetFont(uint8_t index) const {
  return index < m_fontCount ? m_fonts[index].get() : nullptr;
}

// Each operation calls this first, since RunOn and SetText use the surface, the font slot and the
// text without testing them.
bool CFontManager::Refused(const CDirectDrawSurface* surface, const char* text,
                           uint8_t font) const {
  // A creation that failed part-way leaves null slots behind the fonts it made.
  return !GetFont(font) || !text || !surface;
}

void CFontManager::SetText(const char* text) {
  m_textManager.text = text;
  // Counts bytes, not characters, so a double-byte character adds 2.
  m_textManager.textLength = static_cast<int>(std::strlen(text));
}

// Unlocks if asked, gets the device context, selects the font, runs, and releases the context.
// Measuring passes setBreakMode to force mode 2; drawing leaves the mode as it stands.
void CFontManager::RunOn(CDirectDrawSurface* surface, uint8_t font, bool relock, bool setBreakMode,
                         CRectList* lines, TextZoneList* zones) {
  if (relock) {
    surface->flags &= CImage::kUnlockMask;
    surface->Unlock();
  }
  // Locks again from its destructor, so this happens after ReleaseDC at the end of the function
  // and on any early exit.
  struct Relock {
    CDirectDrawSurface* surface;
    bool on;
    ~Relock() {
      if (!on) return;
      surface->flags |= CImage::kLockWrite;
      surface->Lock(0);
    }
  } relockAfter{surface, relock};
  HDC dc = surface->GetDC();
  m_textManager.SelectFont(dc, m_fonts[font].get());
  if (setBreakMode) m_textManager.fontContext.lineBreakMode = 2;
  // A failed run (an empty text, for one) is the text manager's: the frame still succeeds.
  m_textManager.Run(dc, lines, zones);
  surface->ReleaseDC(dc);
}

bool CFontManager::ComputeTextRect(int rect[4], CDirectDrawSurface* surface, const char* text,
                                   uint8_t font, int justifyH, int justifyV, bool relock) {
  if (Refused(surface, text, font) || !rect) return false;
  int gameWidth = 640, gameHeight = 480;
  if (m_gameSize) m_gameSize(gameWidth, gameHeight);
  TextManager& tm = m_textManager;
  tm.left = rect[0];
  tm.top = rect[1];
  // A width of -1, or one beyond the screen, puts the right edge at the screen's edge instead of x
  // + width: x 10 with width -1 ends at 640 on the default screen. The bottom works alike.
  tm.right = rect[2] == -1 || rect[2] > gameWidth ? gameWidth : rect[0] + rect[2];
  tm.bottom = rect[3] == -1 || rect[3] > gameHeight ? gameHeight : rect[1] + rect[3];
  tm.justifyH = justifyH;
  tm.justifyV = justifyV;
  SetText(text);

  const int codePage = GetFont(font)->CodePage();
  TextZoneList zones(codePage);
  // The zone list takes its length in characters, so the text is walked by the font's code page;
  // the single zone covers it whole.
  int characters = 0;
  const std::string_view whole(text, tm.textLength);
  for (size_t p = 0; p < whole.size(); p += host::CharLength(codePage, whole, p)) ++characters;
  zones.Add(text, characters, 0, text + tm.textLength);
  // Makes the run measure without painting. It is put back right after, as the manager is shared.
  tm.drawing = false;
  RunOn(surface, font, relock, true, nullptr, &zones);
  tm.drawing = true;

  for (const TextZoneList::Rect* r = zones.First(); r; r = zones.Next()) {
    rect[0] = rect[0] == -1 ? r->left : std::min(rect[0], r->left);
    rect[1] = rect[1] == -1 ? r->top : std::min(rect[1], r->top);
    rect[2] = rect[2] == -1 ? r->right : std::max(rect[2], r->right);
    rect[3] = rect[3] == -1 ? r->bottom : std::max(rect[3], r->bottom);
  }
  // The edges are inclusive, hence the added 1: from x 10 and width -1, a text reaching pixel 109
  // gives a width of 100.
  rect[2] = rect[2] - rect[0] + 1;
  rect[3] = rect[3] + 1 - rect[1];
  return true;
}

int CFontManager::LayoutLines(int width, CDirectDrawSurface* surface, const char* text,
                              uint8_t font, int justifyH, int justifyV, bool relock,
                              CRectList* lines) {
  if (Refused(surface, text, font)) return 0;
  TextManager& tm = m_textManager;
  tm.left = tm.top = 0;
  tm.right = width;
  // A bottom this far away keeps a long text from being limited by the height of a box.
  tm.bottom = kUnboundedHeight;
  tm.justifyH = justifyH;
  tm.justifyV = justifyV;
  SetText(text);
  CRectList temporary;
  // The count and the height below are taken over the whole list, so a list passed in should be
  // empty for them to describe this text alone.
  CRectList& list = lines ? *lines : temporary;
  tm.drawing = false;
  RunOn(surface, font, relock, true, &list, nullptr);
  tm.drawing = true;
  lineCount = static_cast<int>(list.GetCount());
  RECT first, last;
  // Rectangle 0 is asked for first, so that an empty list ends here before count - 1 is used as an
  // index.
  if (!list.GetRect(0, &first) || !list.GetRect(list.GetCount() - 1, &last)) return 0;
  return last.bottom - first.top;
}

bool CFontManager::DrawText(CDirectDrawSurface* surface, const char* text, uint8_t font,
                            const CColor* color, int x, int y, int width, int height, int justifyH,
                            int justifyV, bool relock) {
  if (Refused(surface, text, font)) return false;
  TextManager& tm = m_textManager;
  tm.left = x;
  tm.top = y;
  tm.right = x + width;
  tm.bottom = y + height;
  tm.justifyH = justifyH;
  tm.justifyV = justifyV;
  // Without a colour the one from the previous drawing stays.
  if (color) tm.textColor = ToColorRef(*color);
  SetText(text);
  int offset = 0;
  // Scrolls by starting the text later: with 100 bytes and a line offset of 57, the run gets the
  // last 43. If any test fails, the text is drawn from its beginning.
  if (firstLine > 0 && lineList && static_cast<unsigned>(firstLine) < lineList->GetCount() &&
      lineList->GetValue(static_cast<unsigned>(firstLine), &offset) && offset > 0 &&
      offset < tm.textLength) {
    // The line offsets belong to this text only while they lie inside it.
    SetText(text + offset);
  }
  tm.drawing = true;
  RunOn(surface, font, relock, false, nullptr, nullptr);
  return true;
}

bool CFontManager::ComputeZoneRects(int rect[4], CDirectDrawSurface* surface, const char* text,
                                    std::vector<TextZone>& zones, uint8_t font, int justifyH,
                                    int justifyV, bool relock) {
  if (Refused(surface, text, font) || !rect) return false;
  const size_t length = std::strlen(text);
  const int codePage = GetFont(font)->CodePage();
  TextZoneList list(codePage);
  // All zones are checked and copied into the list before anything else changes, so a refusal
  // leaves the caller's vector intact.
  for (const TextZone& zone : zones) {
    if (!zone.text || zone.text < text || zone.text > text + length ||
        !list.Add(zone.text, zone.length, zone.value, text + length))
      return false;
  }
  TextManager& tm = m_textManager;
  tm.left = rect[0];
  tm.top = rect[1];
  tm.right = rect[0] + rect[2];
  tm.bottom = rect[1] + rect[3];
  tm.justifyH = justifyH;
  tm.justifyV = justifyV;
  SetText(text);
  tm.drawing = false;
  RunOn(surface, font, relock, true, nullptr, &list);
  tm.drawing = true;

  // The input can go now: the list has the values, and each rectangle's source points into the
  // text. A zone that wraps over two lines comes back as two entries with the same value.
  zones.clear();
  const char* end = text + length;
  for (const TextZoneList::Rect* r = list.First(); r; r = list.Next()) {
    const std::string_view rest(r->source, end - r->source);
    size_t bytes = 0;
    // Turns the character count into bytes, stopping at the end of the text: 3 characters of which
    // one is double-byte make 4 bytes.
    for (int i = 0; i < r->count && bytes < rest.size(); ++i)
      bytes += host::CharLength(codePage, rest, bytes);
    const char* from = r->source;
    const char* to = from + bytes;
    TextZone out;
    out.value = list.Zones()[r->zone].value;
    out.length = static_cast<int>(to - from);
    out.owned = std::make_unique<char[]>(out.length + 1);
    std::memcpy(out.owned.get(), from, out.length);
    out.owned[out.length] = '\0';
    // Points into the heap copy, which keeps its address when the zone is moved into the vector,
    // so the pointer stays valid as long as owned does.
    out.text = out.owned.get();
    out.left = r->left;
    out.top = r->top;
    out.right = r->right;
    out.bottom = r->bottom;
    zones.push_back(std::move(out));
  }
  return true;
}

void CFontManager::ClearZones(std::vector<TextZone>& zones) { zones.clear(); }

}  // namespace Vorngen
