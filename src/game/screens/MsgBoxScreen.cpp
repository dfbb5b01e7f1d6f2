// The message-box screen: its popup, text and buttons, the shade over the screen under it, the
// button sounds and the "Clic" told to the script under the box.
#include "game/screens/MsgBoxScreen.h"

#include <memory>

#include "core/files/StringManager.h"
#include "display/DirectDrawWindow.h"
#include "engine/Core.h"
#include "host/Clock.h"
#include "render3d/IntRect.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/LayoutCell.h"
#include "ui/SprItem.h"
#include "ui/items/ButtonItem.h"
#include "ui/items/TxtItem.h"

namespace Vorngen {

namespace {

constexpr uint32_t kShade = 0x78000000u;
// Release sleeps this long on the calling thread, so the whole game stands still for the time.
constexpr uint32_t kCloseWaitMs = 100;
constexpr int kTextFont = 9;

// The shared spec of the box's interface. The box runs a script of its own, beside the one it
// notifies under it.
const ScreenInterfaceSpec kMsgBoxInterfaceSpec = [] {
  ScreenInterfaceSpec spec;
  spec.worldSounds = true;
  spec.runsScript = true;
  return spec;
}();

}  // namespace

// With drawsPrevious the screen under the box remains part of the picture, and
// CMsgBoxInterface::Draw darkens it.
const ScreenModuleSpec CMsgBoxModule::kSpec = [] {
  ScreenModuleSpec spec{"MsgBox", "scp\\Interface\\MsgBox.scp",
                        "scp\\Interface\\MsgboxInterface.scp"};
  spec.drawsPrevious = true;
  spec.passesResources = true;
  return spec;
}();

// The cast holds because CScreenModuleOf is instantiated with CMsgBoxInterface. Both pointers have
// to be set before BuildScreen and the first event: without the module every text id reads as -1
// and the box gets neither buttons nor message, and without the previous interface a release on a
// button tells nobody.
void CMsgBoxModule::PrepareInterface(CScreenInterface& screen) {
  auto& box = static_cast<CMsgBoxInterface&>(screen);
  box.SetModule(this);
  box.SetPreviousInterface(m_previous);
}

CMsgBoxInterface::CMsgBoxInterface(int width, int height)
    : CScreenInterface(width, height, kMsgBoxInterfaceSpec) {}

// The qualified call names this class's own Release, since virtual dispatch in a destructor goes
// no further down anyway. After an earlier Release, m_built is false and the wait is not repeated.
CMsgBoxInterface::~CMsgBoxInterface() { CMsgBoxInterface::Release(); }

// The rect is the cell's area for the mouse, while bx and by place the button item apart from it.
// If the item cannot be created, the function returns before any cell exists, so nothing is left
// in the root cell.
CLayoutCell* CMsgBoxInterface::AddButton(const char* name, const float (&rect)[4], float bx,
                                         float by, const char* sprite, int textId) {
  // Item and cell have different names, "BT_MsgBox_Button1" and "MsgBox_Button1". The cell's name
  // is the one OnScreenEvent sends to the script, so changing it breaks the scripts that wait for
  // it.
  const std::string itemName = std::string("BT_") + name;
  const char* text = m_strings ? m_strings->GetString(textId) : nullptr;
  auto button = std::make_unique<CButtonItem2>();
  if (!button->Create(itemName.c_str(), bx, by, sprite, text ? text : "", 0, -1.0f, 4, 0, 0, false,
                      false, false))
    return nullptr;
  const uint32_t normal = 0xFF191919u, focus = 0xFFC4544Bu, disabled = 0xFF808080u;
  button->SetTextColors(&normal, &focus, &disabled);
  auto* cell = new CLayoutCell(name, rect[0], rect[1], rect[2], rect[3], 0, -1, true, false);
  // The cell takes the item over here, and the root cell takes the cell on the next line; the
  // returned pointer is only borrowed.
  cell->SetItem(button.release());
  m_rootCell->AddCell(cell);
  return cell;
}

// Builds the popup, then the buttons, then the message. A part that fails or has no text id is
// left out and its pointer stays null, yet the result is still true, so the other methods have to
// allow for missing cells.
bool CMsgBoxInterface::BuildScreen() {
  CCore* core = CCore::GetInstance();
  const int gw = core->GetGameWidth(), gh = core->GetGameHeight();
  auto popup = std::make_unique<CSprItem>();
  const float px = 0.2900390625f, py = 0.31119791f, pw = 0.4521484375f, ph = 0.30729166f;
  // The picture lands where its sprite file puts it, as the buttons' pictures do.
  if (popup->Create("SPR_MsgBox", "Spr\\I_popup_ecran.SPR", -1, 0.0f, 0.0f, gw, gh, true, false)) {
    m_popup = new CLayoutCell("MessageBox", px, py, pw, ph, 0, -1, true, false);
    m_popup->SetItem(popup.release());
    m_rootCell->AddCell(m_popup);
    // The popup starts hidden, as the message does below; the buttons are not hidden here.
    m_popup->SetVisible(false);
  }
  // Only the first and third ids are read, and -1 leaves the button out.
  const int b1 = m_module ? m_module->GetButton1Id() : -1;
  const int b3 = m_module ? m_module->GetButton3Id() : -1;
  const int message = m_module ? m_module->GetMessageId() : -1;
  // Places are fractions of the screen: 0.279296875 is 286/1024 and 0.5950521 is 457/768.
  static constexpr float kButton1[4] = {0.279296875f, 0.5950521f, 0.2109375f, 0.07421875f};
  static constexpr float kButton3[4] = {0.53125f, 0.5950521f, 0.2109375f, 0.075520836f};
  if (b1 != -1)
    m_button1 = AddButton("MsgBox_Button1", kButton1, 0.4052734375f, 0.638671875f,
                          "Spr\\I_popup_oui.SPR", b1);
  if (b3 != -1)
    m_button3 = AddButton("MsgBox_Button3", kButton3, 0.658203125f, 0.638671875f,
                          "Spr\\I_popup_non.SPR", b3);
  if (message != -1) {
    const char* text = m_strings ? m_strings->GetString(message) : nullptr;
    const uint32_t color = 0;
    const float tx = 0.3173828125f, ty = 0.33723959f, tw = 0.400390625f, th = 0.22916667f;
    auto item = std::make_unique<CTxtItem>();
    if (item->Create("TXT_MsgBox", text ? text : "", kTextFont, &color, tx, ty, 2, 0, tw, -1.0f)) {
      m_text = new CLayoutCell("MsgBox_Txt", tx, ty, tw, th, 0, -1, true, true);
      m_text->m_outline = false;
      m_text->SetItem(item.release());
      m_text->m_placement = 1;
      m_text->m_autoPlace = true;
      m_rootCell->AddCell(m_text);
      m_text->SetVisible(false);
    }
  }
  core->ForceCursor(true);  // the forced slot is 14, the menu's cursor
  core->ShowCursor(true);
  // The two names are the keys by which OnScreenEvent plays and Release destroys the sounds; keep
  // them the same in all three places.
  if (m_soundManager) {
    m_soundManager->CreateSound("Ouverture", "WAV\\ouverturemenu.wav", 0, false, false);
    m_soundManager->CreateSound("Choix", "WAV\\choixmenu.wav", 0, false, false);
  }
  // From here on Release has the forced cursor and the sounds to undo.
  m_built = true;
  return true;
}

template <typename Op>
void CMsgBoxInterface::ForEachBoxCell(Op op) const {
  // The popup comes first so that the buttons and the message are drawn over it.
  for (CLayoutCell* cell : {m_popup, m_button1, m_button2, m_button3, m_text})
    if (cell) op(*cell);
}

// The order matters: the shade covers everything drawn so far, and the box's cells are drawn after
// it so that they keep their full brightness.
void CMsgBoxInterface::Draw() {
  CInterface::Draw();
  CCore* core = CCore::GetInstance();
  CCore::ShadeRect(BackBufferSurface, CIntRect(0, 0, core->GetGameWidth(), core->GetGameHeight()),
                   kShade);
  ForEachBoxCell([](CLayoutCell& cell) { cell.Draw(); });
}

void CMsgBoxInterface::ReleaseResources() {
  CInterface::ReleaseResources();
  ForEachBoxCell([](CLayoutCell& cell) { cell.ReleaseResources(); });
}

void CMsgBoxInterface::Refresh() {
  CInterface::Refresh();
  ForEachBoxCell([](CLayoutCell& cell) { cell.Refresh(); });
}

// A press only plays the sound; the choice counts on the release. The notice is called "Clic"
// although a release causes it, and it goes to the script of the interface under the box. The box
// does not close itself here.
void CMsgBoxInterface::OnScreenEvent(CLayoutCell* cell, int code, intptr_t argument) {
  if (argument != 1 || (cell != m_button1 && cell != m_button3)) return;
  if (code == kItemEventClic && m_soundManager && m_soundManager->HasSound("Choix"))
    m_soundManager->PlaySound("Choix", 1, 0);
  if (code == kItemEventRelease && m_previous)
    CCore::GetInstance()->GetScriptManager().QueueActionNotify(
        m_previous->GetScriptHandle(), cell->m_name.c_str(), "Clic", nullptr, 0);
}

void CMsgBoxInterface::Release() {
  if (m_built) {
    // The pause comes while the sounds still exist, so a "Choix" started by the last press has
    // time to be heard before it is destroyed.
    host::Sleep(kCloseWaitMs);
    if (m_soundManager)
      for (const char* sound : {"Ouverture", "Choix"})
        if (m_soundManager->HasSound(sound)) m_soundManager->DestroySound(sound);
    // Cleared before the base class releases the cells, so that a second Release skips this branch
    // and no method reaches a deleted cell.
    m_built = false;
    // The cells go with the root cell.
    m_popup = m_button1 = m_button2 = m_button3 = m_text = nullptr;
    CScreenInterface::Release();
    // Undoes the ForceCursor(true) of BuildScreen. The core may already be gone at this point,
    // hence the check.
    if (CCore* core = CCore::PeekInstance()) core->ForceCursor(false);
    return;
  }
  CScreenInterface::Release();
}

}  // namespace Vorngen
