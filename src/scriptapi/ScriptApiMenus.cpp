// Script functions of the menu screen, its pages and their items, the current interface's cells,
// message boxes and dialogue replies. A menu a script holds is checked against the live-object
// registry before use; functions that name the menu act only on the core's menu screen of that
// exact type name.
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "engine/Core.h"
#include "image/Color.h"
#include "script/LiveObjects.h"
#include "scriptapi/ScriptApiFamilies.h"
#include "scriptapi/ScriptColor.h"
#include "scriptapi/ScriptWrapper.h"
#include "sound/SoundManagerEx.h"
#include "ui/Interface.h"
#include "ui/JpegItem.h"
#include "ui/LayoutCell.h"
#include "ui/Menu.h"
#include "ui/Page.h"
#include "ui/items/LinkTextItem.h"
#include "ui/items/TxtItem.h"
#include "ui/items/VerticalSliderItem.h"
#include "world/Decor.h"
#include "world/Scene.h"

namespace Vorngen {
namespace {

CCore& Core() { return *CCore::GetInstance(); }

// The menu a script passed, null for nil or one deleted meanwhile (the handle of a deleted menu
// reads as nil; the registry then confirms the kind).
CMenu* LiveMenu(CMenu* menu) {
  return menu && CLiveObjects::IsLive(menu, CLiveObjects::Serial(menu), LiveObjectKind::Menu)
             ? menu
             : nullptr;
}

// The page of a live menu; the menu logs an unknown name.
CPage* FindPage(CMenu* menu, const char* page) {
  menu = LiveMenu(menu);
  return menu ? menu->FindPagePtr(page) : nullptr;
}

// The item of a menu's page as the given item class; null when any step fails (the page logs an
// unknown name).
template <class Item>
Item* FindPageItem(CMenu* menu, const char* page, const char* item) {
  CPage* found = FindPage(menu, page);
  return found ? dynamic_cast<Item*>(found->FindItemPtr(item)) : nullptr;
}

// The core's menu screen when its type name is exactly that name.
CMenu* NamedMenu(const char* name) {
  CMenu* menu = Core().GetMenu();
  return menu && name && menu->GetTypeName() == name ? menu : nullptr;
}

// The page item of the named menu.
template <class Item>
Item* NamedItem(const char* menu, const char* page, const char* item) {
  return FindPageItem<Item>(NamedMenu(menu), page, item);
}

// Runs the change on the item: -1 without one.
template <class Item, class Change>
int OnItem(Item* item, Change change) {
  if (!item) return -1;
  change(*item);
  return 0;
}

// ---- menu and pages ----

CMenu* GetMenuPtr() { return Core().GetMenu(); }

int DisplayMenu(int32_t show) {
  Core().DisplayMenu(show == 1);
  return 0;
}

CPage* CreatePageMenu(CMenu* menu, const char* name, const char* background,
                      const char* buildScript, const char* script) {
  menu = LiveMenu(menu);
  if (!menu) return nullptr;
  auto* page = new (std::nothrow) CPage();
  if (!page) return nullptr;
  // A page the menu refuses (its name taken) is not filed anywhere: it goes too.
  if (!page->Create(name, background, &Core().GetWindow(), buildScript, script, menu) ||
      !menu->AddPage(name, page)) {
    delete page;
    return nullptr;
  }
  return page;
}

int ActivatePage(CMenu* menu, const char* page) {
  menu = LiveMenu(menu);
  return menu && menu->ActivePage(page) ? 0 : -1;
}

int RefreshPage(CMenu* menu, const char* page) {
  return OnItem(FindPage(menu, page), [](CPage& p) { p.Rebuild(); });
}

int ChangeScriptPage(CMenu* menu, const char* page, const char* script) {
  menu = LiveMenu(menu);
  if (!menu) return -1;
  menu->ChangeScriptPage(page, script);
  return 0;
}

int32_t GetScriptPage(CMenu* menu, const char* page) {
  CPage* found = FindPage(menu, page);
  return found ? found->GetScriptHandle() : -1;
}

int AddItemMenu(CMenu* menu, const char* page, const char* item) {
  CPage* found = FindPage(menu, page);
  if (!found) return -1;
  CItem* global = item ? Core().FindItem(item) : nullptr;
  return found->AddItem(item, global) ? 0 : -1;
}

int SetTxtTxtItem(const char* menu, const char* page, const char* item, const char* text) {
  return OnItem(NamedItem<CTxtItem>(menu, page, item), [text](CTxtItem& t) { t.SetText(text); });
}

int SetLinkTxtItem(const char* menu, const char* page, const char* item, const char* text) {
  CLinkTextItem* link = NamedItem<CLinkTextItem>(menu, page, item);
  return link && link->SetText(text, 3, 0) ? 0 : -1;
}

int EnableItemMenu(const char* menu, const char* page, const char* item, int32_t on) {
  return OnItem(NamedItem<CItem>(menu, page, item), [on](CItem& i) { i.SetEnabled(on == 1); });
}

int ShowItemMenu(const char* menu, const char* page, const char* item, int32_t on) {
  return OnItem(NamedItem<CItem>(menu, page, item), [on](CItem& i) { i.SetVisible(on == 1); });
}

// The picture is made again in place, at the former position and size; a small one is the file
// whose four-character extension becomes "_S.jpg" (a shorter name is refused before anything
// changes).
int ChangeImageItem(const char* menu, const char* page, const char* item, const char* file,
                    int32_t small) {
  CJpegItem* picture = NamedItem<CJpegItem>(menu, page, item);
  if (!picture || !file) return -1;
  std::string path = file;
  if (small == 1) {
    if (path.size() < 4) return -1;
    path.replace(path.size() - 4, 4, "_S.jpg");
  }
  const std::string name = picture->GetName();
  const float x = picture->GetX(), y = picture->GetY();
  const float width = picture->GetWidth(), height = picture->GetHeight();
  picture->Release();
  return picture->Create(name.c_str(), path.c_str(), &Core().GetWindow(), x, y, width, height) ? 0
                                                                                               : -1;
}

int SetLinkTextLevel(CMenu* menu, const char* page, const char* item, int32_t percent) {
  auto* link = FindPageItem<CLinkTextItem>(menu, page, item);
  if (!link) return -1;
  const float span = static_cast<float>(link->GetTextHeight()) - link->GetHeight();
  link->SetScroll(static_cast<float>(percent), static_cast<int>(percent * span * 0.01f));
  return 0;
}

float GetSliderLevel(CMenu* menu, const char* page, const char* item) {
  auto* slider = FindPageItem<CVerticalSliderItem>(menu, page, item);
  return slider ? slider->GetLevel() : -1.0f;
}

int SetSliderLevel(CMenu* menu, const char* page, const char* item, float level) {
  auto* slider = FindPageItem<CVerticalSliderItem>(menu, page, item);
  if (!slider) return -1;
  if (level < slider->GetMinimum()) level = slider->GetMinimum();
  if (level > slider->GetMaximum()) level = slider->GetMaximum();
  slider->SetLevel(level);
  slider->SendScriptEvent("Scroll", slider->GetUserData(), 0);
  return 0;
}

void ShowItemGame() {}

// ---- interface cells ----

CCompositeCell* RootCell() {
  CInterface* ui = Core().GetCurInterface();
  return ui ? ui->GetRootCell() : nullptr;
}

// Only the root's direct children are searched, by exact name.
const char* GetWidgetItem(const char* cell) {
  CCompositeCell* root = RootCell();
  CLayoutCell* found = root ? root->FindCell(cell) : nullptr;
  CItem* item = found ? found->GetItem() : nullptr;
  return item ? item->GetName().c_str() : "";
}

// Any cell below the root, its name compared without regard to case.
int SetNotifyWidget(const char* cell, int32_t on) {
  CCompositeCell* root = RootCell();
  CLayoutCell* found = root ? root->FindByName(cell) : nullptr;
  if (!found) return -1;
  const bool visible = on == 1;
  if (found->m_visible != visible) {
    found->m_visible = visible;
    if (CItem* item = found->GetItem()) item->SetEnabled(visible);
  }
  return 0;
}

// ---- message boxes ----

int ShowMessageHBox(int32_t handle, const char* background, int32_t textId, int32_t button1,
                    int32_t button2) {
  if (handle == -1) return -1;
  return Core().ShowMessageHBox(background, textId, button1 != 0, button2 != 0, handle) ? 0 : -1;
}

int ShowMessageTBox(int32_t handle, const char* background, const char* text, int32_t button1,
                    int32_t button2) {
  if (handle == -1) return -1;
  return Core().ShowMessageTBox(background, text, button1 != 0, button2 != 0, handle) ? 0 : -1;
}

int CloseMessageBox() {
  CInterface* ui = Core().GetCurInterface();
  if (!ui) return -1;
  ui->CloseMessageBox();
  return 0;
}

// ---- dialogues ----

// The current scene's sound manager while that scene runs (no screen module, or one closing),
// else the current interface's; null when neither has one.
CSoundManagerEx* DialogSoundManager() {
  CCore& core = Core();
  CDecor* decor = core.GetCurDecorPtr();
  CScene* scene = decor ? decor->PeekCurScene() : nullptr;
  CScriptedObject* module = core.GetActiveModule();
  if (scene && scene->IsActive() && (!module || module->IsCloseRequested()) &&
      scene->GetSoundManager())
    return scene->GetSoundManager();
  CInterface* ui = core.GetCurInterface();
  return ui ? ui->GetOwnSoundManager() : nullptr;
}

// A negative reply plays nothing: the scripts hear of it as of a voice that ended.
int PlayDialog(const char* name, int32_t mode, int32_t reply, int32_t r, int32_t g, int32_t b) {
  CSoundManagerEx* sounds = DialogSoundManager();
  if (!sounds) return -1;
  CCore& core = Core();
  CInterface* ui = core.GetCurInterface();
  if (reply < 0) {
    const std::string text = std::to_string(reply);
    CScriptManager& scripts = core.GetScriptManager();
    const ScriptHandle own = sounds->GetScriptHandle();
    if (own != kNoScript) scripts.SoundNotifyScript(own, text.c_str(), false, true, 1);
    if (ui && ui->GetScriptHandle() != own)
      scripts.SoundNotifyScript(ui->GetScriptHandle(), text.c_str(), false, true, 1);
    return 0;
  }
  if (!ui) return -1;
  const CColor color(ScriptColor(r, g, b));
  return ui->PlayDialog(name, mode, reply, &color, sounds) ? 0 : -1;
}

int PlayMultipleChoiceDialog(const char* name, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                             int32_t a5, int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2,
                             int32_t b2) {
  CInterface* ui = Core().GetCurInterface();
  if (!ui) return -1;
  const CColor first(ScriptColor(r1, g1, b1)), second(ScriptColor(r2, g2, b2));
  return ui->ShowDialogChoices(name, a1, a2, a3, a4, a5, &first, &second) ? 0 : -1;
}

int StopDialog() {
  CInterface* ui = Core().GetCurInterface();
  if (!ui) return -1;
  ui->EndDialog();
  return 0;
}

const ScriptFunctionRegistration kRows[] = {
    ScriptRow<"GetMenuPtr", GetMenuPtr>(),
    ScriptRow<"DisplayMenu", DisplayMenu>(),
    ScriptRow<"CreatePageMenu", CreatePageMenu>(),
    ScriptRow<"ActivatePage", ActivatePage>(),
    ScriptRow<"RefreshPage", RefreshPage>(),
    ScriptRow<"ChangeScriptPage", ChangeScriptPage>(),
    ScriptRow<"GetScriptPage", GetScriptPage>(),
    ScriptRow<"AddItemMenu", AddItemMenu>(),
    ScriptRow<"SetTxtTxtItem", SetTxtTxtItem>(),
    ScriptRow<"SetLinkTxtItem", SetLinkTxtItem>(),
    ScriptRow<"EnableItemMenu", EnableItemMenu>(),
    ScriptRow<"ShowItemMenu", ShowItemMenu>(),
    ScriptRow<"ChangeImageItem", ChangeImageItem>(),
    ScriptRow<"SetLinkTextLevel", SetLinkTextLevel>(),
    ScriptRow<"GetSliderLevel", GetSliderLevel>(),
    ScriptRow<"SetSliderLevel", SetSliderLevel>(),
    ScriptRow<"ShowItemGame", ShowItemGame>(),
    ScriptRow<"GetWidgetItem", GetWidgetItem>(),
    ScriptRow<"SetNotifyWidget", SetNotifyWidget>(),
    ScriptRow<"ShowMessageHBox", ShowMessageHBox>(),
    ScriptRow<"ShowMessageTBox", ShowMessageTBox>(),
    ScriptRow<"CloseMessageBox", CloseMessageBox>(),
    ScriptRow<"PlayDialog", PlayDialog>(),
    ScriptRow<"PlayMultipleChoiceDialog", PlayMultipleChoiceDialog>(),
    ScriptRow<"StopDialog", StopDialog>(),
};

}  // namespace

ScriptWrapperList MenuScriptFunctions() { return kRows; }

}  // namespace Vorngen
