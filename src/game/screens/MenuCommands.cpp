// The main menu's commands: the table of names and token counts, and the buttons, lists,
// texts, pictures, save thumbnails and sprites they add as cells of the menu cell.
#include <strings.h>

#include <cstdlib>
#include <memory>

#include "core/files/StringManager.h"
#include "engine/Core.h"
#include "game/screens/MenuCell.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/ScreenSprites.h"
#include "ui/JpegItem.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"
#include "ui/items/InputItems.h"
#include "ui/items/SurfaceViewItem.h"
#include "ui/items/TxtItem.h"

namespace Vorngen {

namespace {

// Each script command arrives as a name and one argument string. OnCommand finds its row in the
// table, splits the string on spaces if the row asks for a token count, and calls the handler. The
// commands that add something create an item, prepare it and pass it to AddElement, which wraps it
// in a cell under m_menu; if Create fails, the unique_ptr frees the item and no cell is added.
// Later commands find such a cell again by its name and change its item. OnCommand refuses to run
// while m_menu is null, so the handlers use it without a check.
constexpr const char* kYes = "1";
constexpr const char* kNo = "0";
constexpr uint32_t kButtonText = 0xFF191919u, kButtonFocus = 0xFFC4544Bu,
                   kButtonDisabled = 0xFF808080u;
constexpr float kButtonTextWidth = 0.2099609375f, kButtonTextHeight = 0.041666668f;
constexpr float kListRow = 0.035f;
constexpr const char* kScrollBarFiles[] = {
    "Spr\\M_Save_SliderTop.spr", "Spr\\M_Save_SliderBottom.spr", "Spr\\M_Save_Slider.spr"};
constexpr uint32_t kShadowColor = 0xFF808080u;
constexpr int kNoHint = -1;

// Text that does not start with a number counts as 0, so a bad coordinate or id gives 0 and no
// error.
int Number(const std::string& token) { return std::atoi(token.c_str()); }

// Turns thousandths into a fraction: token "250" becomes 0.25.
float PerMille(const std::string& token) { return Number(token) * 0.001f; }

std::string Prefixed(const char* prefix, const std::string& name) { return prefix + name; }

void SetButtonColors(CButtonBase& button) {
  const uint32_t normal = kButtonText, focus = kButtonFocus, disabled = kButtonDisabled;
  button.SetTextColors(&normal, &focus, &disabled);
}

// Ignores a null sprite and a frame outside 0 to m_frameCount - 1, so callers may ask for a frame
// that a shorter sprite does not have.
void SetFrame(CSprItem* sprite, int frame) {
  if (sprite && frame >= 0 && frame < sprite->m_frameCount) sprite->m_curFrame = frame;
}

// The kind is checked before the cast because a cell can hold other items too. A null cell, an
// empty cell or another kind gives null.
CButtonBase* CellButton(CLayoutCell* cell) {
  CItem* item = cell ? cell->GetItem() : nullptr;
  if (!item || (item->GetKind() != kItemButton && item->GetKind() != kItemButton2)) return nullptr;
  return static_cast<CButtonBase*>(item);
}

// Accepts a null cell, so the result of FindDirect can be passed in unchecked.
CTxtItem* CellText(CLayoutCell* cell) {
  CItem* item = cell ? cell->GetItem() : nullptr;
  return item && item->GetKind() == kItemText ? static_cast<CTxtItem*>(item) : nullptr;
}

// The alignment named by the token (exact names), or -1.
int HorizontalAlignment(const std::string& name) {
  // HA_DEFAULT has the value 4 to itself, unlike VA_DEFAULT below, which shares 0 with VA_TOP.
  static const std::pair<const char*, int> kNames[] = {
      {"HA_DEFAULT", 4}, {"HA_LEFT", 0}, {"HA_RIGHT", 1}, {"HA_CENTER", 2}, {"HA_JUSTIFY", 3}};
  for (const auto& [text, value] : kNames)
    if (name == text) return value;
  return -1;
}

// The match is exact and case-sensitive, and -1 makes AddText add nothing.
int VerticalAlignment(const std::string& name) {
  static const std::pair<const char*, int> kNames[] = {
      {"VA_DEFAULT", 0}, {"VA_TOP", 0}, {"VA_BOTTOM", 1}, {"VA_CENTER", 2}, {"VA_JUSTIFY", 3}};
  for (const auto& [text, value] : kNames)
    if (name == text) return value;
  return -1;
}

// A value outside 0 to 255 becomes 255 on either side: both "300" and "-1" give 255. The result
// always fits the 8 bits that AddText shifts into place.
uint32_t Component(const std::string& token) {
  const int value = Number(token);
  return value > 255 || value < 0 ? 255u : static_cast<uint32_t>(value);
}

}  // namespace

// One command. Its function receives both forms of the arguments: rows with a count read the
// tokens, while rows with -1 get an empty token list and can use just the whole string.
struct CMenuInterface::CommandRow {
  const char* name;
  int tokens;  // -1: the whole argument string
  // The answer must outlive the call, which kYes and kNo do as literals; null means that the
  // command has no answer.
  const char* (*run)(CMenuInterface& menu, const char* whole, const Tokens& t);
};

// Each count is one more than the highest token index its handler reads: AddText reads up to t[10]
// and so asks for 11. A handler that reads a further token needs its count raised here too.
const CMenuInterface::CommandRow
    CMenuInterface::kCommands
        [] =
            {
                {"AddBouton", 11,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.AddBouton(t);
                   return nullptr;
                 }},
                {"AddBouton2", 10,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.AddBouton2(t);
                   return nullptr;
                 }},
                {"AddBouton3", 13,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.AddBouton3(t);
                   return nullptr;
                 }},
                {"ChgText", 2,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.ChgText(t);
                   return nullptr;
                 }},
                {"ChgTextButton", 2,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.ChgTextButton(t);
                   return nullptr;
                 }},
                {"ChgString", 2,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.ChgString(t);
                   return nullptr;
                 }},
                {"EnableItem", 2,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.EnableItem(t);
                   return nullptr;
                 }},
                {"SaveItem", 3,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.SaveItem(t);
                   return nullptr;
                 }},
                {"AddList", 7,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.AddList(t);
                   return nullptr;
                 }},
                {"AddList2", 6,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.AddList2(t);
                   return nullptr;
                 }},
                {"AddText", 11,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.AddText(t);
                   return nullptr;
                 }},
                {"AddImage", 4,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.AddImage(t);
                   return nullptr;
                 }},
                {"SetMenu", -1,
                 [](CMenuInterface& m, const char* whole, const Tokens&) -> const char* {
                   // This stores the number and does nothing else. StartMusic waits for page 1,
                   // and EndVolumeDrag writes the volume to the profile on kOptionsPage alone.
                   m.m_page = std::atoi(whole);
                   return nullptr;
                 }},
                {"SetBackGround", -1,
                 [](CMenuInterface& m, const char* whole, const Tokens&) -> const char* {
                   m.SetBackGround(whole);
                   return nullptr;
                 }},
                {"IsMenuReady", -1,
                 [](CMenuInterface& m, const char*, const Tokens&) -> const char* {
                   // The script gets "0" until ShowMenu sets m_shown at the end of the opening
                   // animation.
                   return m.m_shown ? kYes : kNo;
                 }},
                {"AddSprite", 9,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.AddSprite(t, false);
                   return nullptr;
                 }},
                {"AddSpritePlaced", 9,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.AddSprite(t, true);
                   return nullptr;
                 }},
                {"AddAnimSprite", 5,
                 [](CMenuInterface& m, const char*, const Tokens& t) -> const char* {
                   m.AddAnimSprite(t);
                   return nullptr;
                 }},
                {"PlayAnimSprite", -1,
                 [](CMenuInterface& m, const char* whole, const Tokens&) -> const char* {
                   m.PlaySpriteCell(whole);
                   return nullptr;
                 }},
                {"StopAnimSprite", -1,
                 [](CMenuInterface& m, const char* whole, const Tokens&) -> const char* {
                   m.StopSpriteCell(whole);
                   return nullptr;
                 }},
                {"IsAnimSpritePlaying", -1,
                 [](CMenuInterface& m, const char* whole, const Tokens&) -> const char* {
                   return m.IsSpriteCellPlaying(whole) ? kYes : kNo;
                 }},
                {"HighlightAvatar", -1,
                 [](CMenuInterface& m, const char* whole, const Tokens&) -> const char* {
                   m.HighlightAvatar(whole, false);
                   return nullptr;
                 }},
                {"HighlightAvatarBlockOthers", -1,
                 [](CMenuInterface& m, const char* whole, const Tokens&) -> const char* {
                   m.HighlightAvatar(whole, true);
                   return nullptr;
                 }},
                {"SelectAvatar", -1,
                 [](CMenuInterface& m, const char* whole, const Tokens&) -> const char* {
                   m.SelectAvatar(whole);
                   return nullptr;
                 }},
};

// A run of spaces separates once, but a leading or trailing space still makes an empty token: "a
// b" gives two tokens, "a " gives "a" and an empty one, and an empty string gives one empty token.
// OnCommand compares the count exactly, so a stray space at either end changes whether a command
// runs.
std::vector<std::string> CMenuInterface::SplitArguments(const char* arguments) {
  std::vector<std::string> tokens(1);
  for (const char* p = arguments ? arguments : ""; *p; ++p) {
    if (*p != ' ') {
      tokens.back() += *p;
      continue;
    }
    while (p[1] == ' ') ++p;
    tokens.emplace_back();
  }
  return tokens;
}

// Names compare without regard to case. An unknown name or a wrong token count returns null with
// nothing done, which looks to the caller the same as a command without an answer.
const char* CMenuInterface::OnCommand(const char* command, const char* arguments) {
  // The interface script's Initialize runs before the menu cell exists.
  if (!m_menu || !command) return nullptr;
  // Null arguments become an empty string here, because the handlers pass the pointer on to atoi
  // and std::string, which must not be given null.
  const std::string whole = arguments ? arguments : "";
  for (const CommandRow& row : kCommands) {
    if (strcasecmp(row.name, command) != 0) continue;
    if (row.tokens < 0) return row.run(*this, whole.c_str(), {});
    const Tokens tokens = SplitArguments(whole.c_str());
    // This exact match is what lets the handlers index their tokens without bounds checks.
    if (static_cast<int>(tokens.size()) != row.tokens) return nullptr;
    return row.run(*this, whole.c_str(), tokens);
  }
  return nullptr;
}

// ---- helpers ----

CMenuCell* CMenuInterface::AddElement(const std::string& name, CItem* item, float x, float y,
                                      float width, float height, int hintId, bool resizable,
                                      bool placesItem, bool hitTestable) {
  // Callers release their unique_ptr into this call, so from here on the cell holds the item, and
  // the menu cell holds the cell.
  auto* cell = new CMenuCell(name.c_str(), x, y, width, height, 0, hintId, resizable, false);
  cell->SetItem(item);
  cell->m_placement = 16;
  cell->m_autoPlace = placesItem;
  m_menu->AddCell(cell);
  // This acts on the cell and not on its item. Pictures, thumbnails and animated sprites always
  // come here with false; sprites, texts and the second and third button commands take the choice
  // from a token.
  if (!hitTestable) cell->SetVisible(false);
  return cell;
}

// Gives null without a menu, so that it can be nested directly inside CellText or CellButton.
CLayoutCell* CMenuInterface::FindDirect(const std::string& name) const {
  return m_menu ? m_menu->FindCell(name.c_str()) : nullptr;
}

// The lookup used by the animation commands; the commands that change texts, buttons and avatars
// go through FindDirect.
CLayoutCell* CMenuInterface::FindDeep(const char* name) const {
  return m_menu ? m_menu->FindByName(name) : nullptr;
}

// Never returns null: id -1, no string manager or an id without a text all give an empty string,
// so the result can go straight to Create or SetText.
const char* CMenuInterface::Text(int id) const {
  if (id == -1 || !m_strings) return "";
  const char* text = m_strings->GetString(id);
  return text ? text : "";
}

// Turns game pixels into a fraction of the game width: at a width of 1024, token "512" gives 0.5.
// The cast comes first to keep this a float division.
float CMenuInterface::PxX(const std::string& token) const {
  return static_cast<float>(Number(token)) / CCore::GetInstance()->GetGameWidth();
}

// The same for the height. Each fraction belongs to its own side, so x and y values cannot be
// exchanged.
float CMenuInterface::PxY(const std::string& token) const {
  return static_cast<float>(Number(token)) / CCore::GetInstance()->GetGameHeight();
}

// ---- buttons ----

void CMenuInterface::AddBouton(const Tokens& t) {
  // Positions for this command are in thousandths, whereas AddBouton2 and AddBouton3 take them in
  // pixels: t[3] of "250" is a quarter of the width here.
  auto button = std::make_unique<CButtonItem>();
  if (!button->Create(Prefixed("BT_", t[0]).c_str(), t[1].c_str(), Text(Number(t[2])), Number(t[5]),
                      PerMille(t[6]), 0, 0, Number(t[7]), Number(t[8]), PerMille(t[9]), 3))
    return;
  AddElement(t[0], button.release(), PerMille(t[3]), PerMille(t[4]), -1, -1, Number(t[10]), true,
             true, true);
}

void CMenuInterface::AddBouton2(const Tokens& t) {
  auto button = std::make_unique<CButtonItem2>();
  if (!button->Create(Prefixed("BT_", t[0]).c_str(), 0, 0, t[1].c_str(), Text(Number(t[2])),
                      Number(t[5]), -1.0f, 4, 0, 0, false, true, true))
    return;
  SetButtonColors(*button);
  CSprItem* sprite = button->GetSprite();
  if (CTxtItem* text = button->GetText(); sprite && text) {
    // The text box first takes the sprite's size and is then shifted from where Create put it:
    // t[8] of "10" moves it by 0.01 of the width.
    text->SetSize(sprite->GetWidth(), sprite->GetHeight());
    text->SetPosition(text->GetX() + PerMille(t[8]), text->GetY() + PerMille(t[9]));
  }
  // This button starts on frame 4, the frame at which the opening animation in AnimateButton
  // begins, provided that its sprite has one.
  if (t[0] == "Retour" && sprite && sprite->m_frameCount > 4) sprite->m_curFrame = 4;
  AddElement(t[0], button.release(), PxX(t[3]), PxY(t[4]), -1, -1, Number(t[7]), true, true,
             Number(t[6]) == 1);
}

void CMenuInterface::AddBouton3(const Tokens& t) {
  CCore* core = CCore::GetInstance();
  // The button is placed by its centre: left 100 and width 51 give 125.5 pixels, where 2.0f keeps
  // the half, and the division makes that a fraction of the width.
  const float x = (Number(t[2]) + Number(t[4]) / 2.0f) / core->GetGameWidth();
  const float y = (Number(t[3]) + Number(t[5]) / 2.0f) / core->GetGameHeight();
  auto button = std::make_unique<CButtonItem2>();
  if (!button->Create(Prefixed("BT_", t[0]).c_str(), x, y, t[1].c_str(), Text(Number(t[6])), 0,
                      -1.0f, 4, 0, 0, false, false, false))
    return;
  SetButtonColors(*button);
  if (CTxtItem* text = button->GetText(); text && button->GetSprite())
    text->SetSize(kButtonTextWidth, kButtonTextHeight);
  // The cell has its own rectangle, t[9] to t[12], apart from the button's t[2] to t[5], and
  // placesItem is false because the button already has its position from Create.
  AddElement(t[0], button.release(), PxX(t[9]), PxY(t[10]), PxX(t[11]), PxY(t[12]), Number(t[7]),
             false, false, !t[8].empty() && t[8][0] == '1');
}

// ---- texts ----

void CMenuInterface::ChgText(const Tokens& t) {
  // A name that leads to no text cell changes nothing, while an id without a text empties the one
  // found.
  if (CTxtItem* text = CellText(FindDirect(t[0]))) text->SetText(Text(Number(t[1])));
}

// Works on both button kinds. The fixed size is set along with the new text, so it also replaces
// the sprite-sized box that AddBouton2 gives its texts.
void CMenuInterface::ChgTextButton(const Tokens& t) {
  CButtonBase* button = CellButton(FindDirect(t[0]));
  if (CTxtItem* text = button ? button->GetText() : nullptr) {
    text->SetText(Text(Number(t[1])));
    text->SetSize(kButtonTextWidth, kButtonTextHeight);
  }
}

// The new text is a single token, so it cannot contain spaces: with one, the count is no longer
// two and OnCommand drops the command.
void CMenuInterface::ChgString(const Tokens& t) {
  if (CTxtItem* text = CellText(FindDirect(t[0]))) text->SetText(t[1].c_str());
}

void CMenuInterface::AddText(const Tokens& t) {
  const int horizontal = HorizontalAlignment(t[8]), vertical = VerticalAlignment(t[9]);
  // Checked before anything is created, so a misspelt alignment adds no text at all.
  if (horizontal < 0 || vertical < 0) return;
  // Opaque alpha, then red, green and blue: tokens 255, 128 and 0 give 0xFFFF8000.
  const uint32_t color =
      0xFF000000u | Component(t[5]) << 16 | Component(t[6]) << 8 | Component(t[7]);
  auto text = std::make_unique<CTxtItem>();
  if (!text->Create(Prefixed("TXT_", t[0]).c_str(), Text(Number(t[1])), Number(t[2]), &color, 0, 0,
                    horizontal, vertical, 0.29f, -1.0f))
    return;
  text->SetShadow(true, kShadowColor);
  AddElement(t[0], text.release(), PxX(t[3]), PxY(t[4]), -1, -1, kNoHint, true, true,
             Number(t[10]) == 1);
}

// ---- enabling ----

void CMenuInterface::EnableItem(const Tokens& t) {
  CLayoutCell* cell = FindDirect(t[0]);
  if (!cell) return;
  const int on = Number(t[1]);
  cell->SetVisible(on != 0);
  // Other cells are done at this point; this one also plays an animation, which UpdateShown
  // carries out.
  if (cell->m_name != "B3DDepth") return;
  // 0 stands for no animation, hence the offset: turning off gives 1, played backwards, and
  // turning on gives 2, played forwards.
  m_depthAnimation = on + 1;
  // The countdown, clock and sound flag of the opening are used again here, so all three must be
  // reset together; an old m_lastTime would take the whole time since the last animation off the
  // countdown in one step.
  m_countdown = kOpeningMs;
  m_lastTime = CCore::GetInstance()->GetFrameTime();
  m_openingSoundPlayed = false;
}

// ---- pictures, thumbnails, lists ----

void CMenuInterface::SaveItem(const Tokens& t) {
  auto thumbnail = std::make_unique<CSurfaceViewItem>();
  if (!thumbnail->Create(Prefixed("SAV_", t[0]).c_str(), 0, 0)) return;
  // The thumbnail is created at 0, 0 and gets its position from the cell.
  AddElement(t[0], thumbnail.release(), PxX(t[1]), PxY(t[2]), -1, -1, kNoHint, true, true, false);
}

// Besides sitting in a cell, a list is registered with the core. Release therefore has to take it
// out of its cell and delete it through the core before the menu cell goes.
void CMenuInterface::FinishList(CItem& list) {
  CCore* core = CCore::GetInstance();
  core->AddItem(&list);
  list.SetScriptHandle(m_scriptHandle);
  list.SetNotify(true, this);
}

void CMenuInterface::AddList(const Tokens& t) {
  auto list = std::make_unique<CListBoxItem>();
  if (!list->Create(Prefixed("LST_", t[0]).c_str(), 0, 0, PxX(t[5]), PxY(t[6]),
                    static_cast<uint8_t>(Number(t[2])), kListRow, 0xFFC4544Bu, 0xFF191919u,
                    0xFF808080u, -1, 0xFFFFFFFFu))
    return;
  auto selection = std::make_unique<CSprItem>();
  // The selection sprite and the scroll bar are optional: if either cannot be created, its
  // unique_ptr frees it and the list is added without it.
  if (selection->Create("lstspr", t[1].c_str(), 1, 0, 0, 1024, 768, true, false))
    list->SetSelectionSprite(selection.release());
  list->SetMargins(0.107421875f, 0.091264665f, 0.09765625f, 0.02607562f);
  auto bar = std::make_unique<CSliderItem>();
  if (bar->Create("ScrollBar", 0.325f, 0.05436767f, 0.009765625f, 0.5606258f, kScrollBarFiles[0],
                  kScrollBarFiles[1], kScrollBarFiles[2]))
    list->SetScrollBar(bar.release());
  // Must come before release(), which leaves the pointer empty.
  FinishList(*list);
  AddElement(t[0], list.release(), PxX(t[3]), PxY(t[4]), -1, -1, kNoHint, true, true, true);
}

void CMenuInterface::AddList2(const Tokens& t) {
  // The list and its cell share these four fractions and so cover the same rectangle, whereas
  // AddList gives its cell -1 for both sizes.
  const float x = PxX(t[2]), y = PxY(t[3]), w = PxX(t[4]), h = PxY(t[5]);
  auto list = std::make_unique<CListBoxItem>();
  if (!list->Create(Prefixed("LST_", t[0]).c_str(), x, y, w, h, static_cast<uint8_t>(Number(t[1])),
                    kListRow, 0xFFC4544Bu, 0xFF808080u, 0xFF404040u, -1, 0xFFB4B4B4u))
    return;
  list->SetMargins(0.009765625f, 0.013020833f, 0.009765625f, 0.013020833f);
  auto bar = std::make_unique<CSliderItem>();
  if (bar->Create("ScrollBar", 0.755859375f, 0.22786458f, 0.0283203125f, 0.46875f,
                  kScrollBarFiles[0], kScrollBarFiles[1], kScrollBarFiles[2]))
    list->SetScrollBar(bar.release());
  FinishList(*list);
  AddElement(t[0], list.release(), x, y, w, h, kNoHint, true, true, true);
}

void CMenuInterface::AddImage(const Tokens& t) {
  CCore* core = CCore::GetInstance();
  auto picture = std::make_unique<CJpegItem>();
  if (!picture->Create(Prefixed("JPG_", t[0]).c_str(), t[1].c_str(), &core->GetWindow(), 0, 0))
    return;
  CMenuCell* cell =
      AddElement(t[0], picture.release(), PxX(t[2]), PxY(t[3]), -1, -1, kNoHint, true, true, false);
  cell->m_active = true;
  cell->SetLeftEdge(true);
}

// The picture becomes the item of the menu cell itself, not of a new child cell.
void CMenuInterface::SetBackGround(const char* file) {
  CCore* core = CCore::GetInstance();
  auto picture = std::make_unique<CJpegItem>();
  if (!picture->Create("FondUsers", file, &core->GetWindow(), 0, 0)) return;
  picture->SetVisible(true);
  // The old picture is deleted only now that the new one has loaded, so a file that fails leaves
  // the present background in place.
  m_menu->DeleteItem();
  m_menu->SetItem(picture.release());
  m_menu->m_placement = 16;
  m_menu->m_autoPlace = true;
}

// ---- sprites ----

void CMenuInterface::AddSprite(const Tokens& t, bool placed) {
  auto sprite = std::make_unique<CSprItem>();
  if (!sprite->Create(Prefixed("SPR_", t[0]).c_str(), t[1].c_str(), Number(t[2]), 0, 0,
                      Number(t[5]), Number(t[6]), true, false))
    return;
  // A placed sprite gets a cell of t[5] by t[6] pixels that does not position its item; otherwise
  // the cell gets -1 for both sizes and does position it.
  const float w = placed ? PxX(t[5]) : -1.0f, h = placed ? PxY(t[6]) : -1.0f;
  CMenuCell* cell = AddElement(t[0], sprite.release(), PxX(t[3]), PxY(t[4]), w, h, Number(t[8]),
                               true, !placed, Number(t[7]) == 1);
  if (t[0] != "VolumeBT") return;
  // This sprite is the thumb of the volume slider. Its cell is narrowed to half the width, and its
  // x from t[3] is replaced by the place for the current volume; y stays as t[4] gave it.
  cell->SetSize(cell->m_width / 2, cell->m_height);
  PlaceVolumeThumb(*cell, m_volume);
}

void CMenuInterface::AddAnimSprite(const Tokens& t) {
  CCore* core = CCore::GetInstance();
  auto sprite = std::make_unique<CSprItem>();
  // Here the sprite itself gets the position, while its cell stays at 0, 0 with no size; the other
  // sprites are created at 0, 0.
  if (!sprite->Create(Prefixed("SPR_", t[0]).c_str(), t[1].c_str(), 60, PxX(t[2]), PxY(t[3]),
                      core->GetGameWidth(), core->GetGameHeight(), true, false))
    return;
  sprite->m_loop = Number(t[4]) == 1;
  AddElement(t[0], sprite.release(), 0, 0, 0, 0, kNoHint, true, true, false);
}

void CMenuInterface::PlaySpriteCell(const char* name) {
  CLayoutCell* cell = FindDeep(name);
  CSprItem* sprite = CellSprite(cell);
  if (!sprite) return;
  SetFrame(sprite, 0);
  // The frame countdown is reset just for a sprite that was standing still; one already playing
  // jumps to frame 0 and keeps its timing.
  if (!sprite->m_animated) sprite->m_countdown = -1;
  sprite->m_animated = true;
  cell->SetActive(true);
}

// Going back to frame 0 is also what makes IsSpriteCellPlaying answer no.
void CMenuInterface::StopSpriteCell(const char* name) {
  CLayoutCell* cell = FindDeep(name);
  CSprItem* sprite = CellSprite(cell);
  if (!sprite) return;
  sprite->m_animated = false;
  SetFrame(sprite, 0);
  cell->SetActive(false);
}

// Judged by the frame alone: of 10 frames, 1 to 8 count as playing, and the first and last do not.
// Right after PlaySpriteCell the answer is therefore still no.
bool CMenuInterface::IsSpriteCellPlaying(const char* name) {
  const CSprItem* sprite = CellSprite(FindDeep(name));
  return sprite && sprite->m_curFrame != 0 && sprite->m_curFrame != sprite->m_frameCount - 1;
}

// ---- avatars ----

void CMenuInterface::HighlightAvatar(const char* name, bool blockOthers) {
  // All five get the common look first and the chosen one is set apart afterwards; in the other
  // order the loop would overwrite it.
  for (char n = '1'; n <= '5'; ++n) {
    CLayoutCell* cell = FindDirect(std::string("Avatar") + n);
    if (!cell) continue;
    cell->SetVisible(!blockOthers);
    CSprItem* sprite = CellSprite(cell);
    if (!sprite) continue;
    // Blocked avatars show frame 3 and the others frame 2; a sprite with too few frames keeps the
    // one it has.
    if (blockOthers && sprite->m_frameCount > 3) sprite->m_curFrame = 3;
    if (!blockOthers && sprite->m_frameCount > 2) sprite->m_curFrame = 2;
  }
  const std::string chosen = name;
  CLayoutCell* cell = FindDirect(chosen);
  if (!cell) return;
  cell->SetVisible(true);
  // Frame 0 marks the chosen avatar: OnItemEvent leaves a sprite on that frame alone when the
  // mouse enters or leaves.
  SetFrame(CellSprite(cell), 0);
  // A name that is not one of the five avatars leaves the large one as it is.
  if (const int n = AvatarNumber(chosen)) SetFrame(CellSprite(FindDirect("AvatarZoom")), n - 1);
}

void CMenuInterface::SelectAvatar(const char* name) {
  const std::string chosen = name;
  // A name without a cell, or one outside Avatar1 to Avatar5, keeps the earlier selection.
  if (!FindDirect(chosen)) return;
  if (const int n = AvatarNumber(chosen)) m_selectedAvatar = n;
}

}  // namespace Vorngen
