// Engine core services: global items, ignored item names, the overlay mask, transitions, the
// sound-manager registry, message boxes, the menu, the print manager, work textures and Random.
#include <algorithm>
#include <bit>
#include <new>

#include "core/files/StringManager.h"
#include "core/print/PrintManager.h"
#include "core/print/PrintServices.h"
#include "core/screen/Transition.h"
#include "engine/Core.h"
#include "engine/CoreLinks.h"
#include "host/CodePage.h"
#include "host/Random.h"
#include "image/Color.h"
#include "platform/DebugLog.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "ui/Interface.h"
#include "ui/Menu.h"
#include "ui/MsgBox.h"
#include "world/Decor.h"
#include "world/Scene.h"
#include "world/TgaItem.h"

namespace Vorngen {

// ---- global items ----

bool CCore::AddItem(CItem* item) {
  // From here on the list owns the item, since the delete methods below destroy what they find.
  // Add an item once only: they remove a single entry. Null is not refused, which is why the loops
  // over the list test each entry.
  m_globalItems.push_back(item);
  return true;
}

bool CCore::DeleteItem(CItem* item) {
  auto it = std::find(m_globalItems.begin(), m_globalItems.end(), item);
  if (it == m_globalItems.end()) return false;
  // The entry leaves the list before the object is destroyed, so code run by the destructor cannot
  // find a half-destroyed item through FindItem.
  m_globalItems.erase(it);
  delete item;
  return true;
}

// Compares names exactly, whereas FindItem ignores case: "Key" can be found as "key" but must be
// deleted as "Key". Only the first match is removed.
bool CCore::DeleteItemByName(const char* name) {
  if (!name) return false;
  auto it = std::find_if(m_globalItems.begin(), m_globalItems.end(),
                         [name](CItem* item) { return item && item->GetName() == name; });
  if (it == m_globalItems.end()) return false;
  CItem* item = *it;
  m_globalItems.erase(it);
  delete item;
  return true;
}

// The first match in order of adding wins, so of two items with the same name the later one is not
// reached.
CItem* CCore::FindItem(const char* name) const {
  if (!name) return nullptr;
  for (CItem* item : m_globalItems)
    if (item && host::EqualsNoCase(item->GetName(), name)) return item;
  return nullptr;
}

// Global items come first and hide an item of the same name in the current scene. Null when there
// is no scene or neither place knows the name.
CItem* CCore::FindAnyItem(const char* name) {
  if (CItem* item = FindItem(name)) return item;
  CScene* scene = PeekCurScene();
  return scene ? scene->FindItem(name) : nullptr;
}

// Counterpart of OnRestoreDevice: the items stay in the list and give up only their surfaces,
// which Refresh is asked to bring back afterwards.
void CCore::OnReleaseDevice() {
  for (CItem* item : m_globalItems)
    if (item) item->ReleaseSurfaces();
}

void CCore::OnRestoreDevice() {
  for (CItem* item : m_globalItems)
    if (item) item->Refresh();
}

// ---- ignored names ----

bool CCore::IsIgnoredItem(const char* name) const {
  return name && m_ignoredNames.count(name) != 0;
}

// Does not raise m_ignoredNamesChanged, unlike the add and remove methods below.
void CCore::ResetIgnoredItems() { m_ignoredNames.clear(); }

void CCore::AddIgnoredItem(const char* name) {
  if (!name) return;
  m_ignoredNames.insert(name);
  CScene* scene = PeekCurScene();
  // The flag is raised only if the current scene holds the item at this moment, as only then does
  // the scene disagree with the new set.
  if (scene && scene->FindItem(name)) m_ignoredNamesChanged = true;
}

void CCore::RemoveIgnoredItem(const char* name) {
  if (!name) return;
  m_ignoredNames.erase(name);
  CScene* scene = PeekCurScene();
  // The mirror case of AddIgnoredItem: the scene lacks an item that is no longer ignored. The test
  // looks at the scene alone, so the flag rises even if the name was not in the set.
  if (scene && !scene->FindItem(name)) m_ignoredNamesChanged = true;
}

// Reading clears the flag, so a change is reported to one caller once. Several additions before
// the call count as one change.
bool CCore::TakeIgnoredNamesChanged() {
  bool changed = m_ignoredNamesChanged;
  m_ignoredNamesChanged = false;
  return changed;
}

// ---- mask ----

bool CCore::CreateMask(const char* file) {
  // The old mask goes first, as m_mask is about to be overwritten and is the pointer DestroyMask
  // deletes through.
  DestroyMask();
  m_mask = NewTgaItem();
  if (!m_mask) {
    LogMessage("Erreur( CCore \\ CreateMask ) : Erreur allocation tga !\n");
    return false;
  }
  // Full alpha, red and blue with no green: opaque magenta is the colour key of the mask picture.
  const CColor key(0xFFFF00FF);
  if (!m_mask->Create("Mask", file, m_window.get(), 0, 0, &key)) {
    LogMessage("Erreur( CCore \\ CreateMask ) : Erreur creation tga !\n");
    return false;
  }
  return true;
}

void CCore::DestroyMask() {
  if (!m_mask) return;
  // Release comes before delete, and clearing the pointer makes a second call harmless.
  m_mask->Release();
  delete m_mask;
  m_mask = nullptr;
}

// ---- transitions ----

void CCore::StartTransition(int kind) {
  m_transition = CreateTransition(kind);
  // A null from CreateTransition leaves no transition active, which EndTransition and
  // SetStateTransition both accept.
  if (m_transition) m_transition->Start();
}

void CCore::EndTransition() {
  if (!m_transition) return;
  CTransition* transition = m_transition;
  transition->Stop();
  // Cleared before the callback, so that a transition started inside OnTransitionDone stays in
  // m_transition. Clearing it afterwards would lose the new one.
  m_transition = nullptr;
  OnTransitionDone(transition);
}

// Any state other than 0 counts as true. The result is true even when no transition is active.
bool CCore::SetStateTransition(int state) {
  if (m_transition) m_transition->SetState(state != 0);
  return true;
}

// ---- sound managers ----

void CCore::RegisterSoundManager(CSoundManagerEx* manager) { m_soundManagers.emplace(manager, 0); }

bool CCore::UnRegisterSoundManager(CSoundManagerEx* manager) {
  if (m_soundManagers.erase(manager) == 0) {
    LogMessage("Erreur( CCore \\ UnRegisterSoundManager ) : Sound manager introuvable !\n");
    return false;
  }
  return true;
}

// Reaches only the managers registered at this moment; the volume is not stored here for those
// registered later. The other volume setters work the same way.
void CCore::SetVolumeSfx(float volume) {
  for (auto& entry : m_soundManagers) entry.first->SetSfxVolume(volume);
}

void CCore::SetVolumeVoice(float volume) {
  for (auto& entry : m_soundManagers) entry.first->SetVoiceVolume(volume);
}

void CCore::SetVolumeAmbient(float volume) {
  for (auto& entry : m_soundManagers) entry.first->SetAmbientVolume(volume);
}

void CCore::SetVolumeSfx3d(float volume) {
  for (auto& entry : m_soundManagers) entry.first->SetSfx3dVolume(volume);
}

bool CCore::StopAllSounds() {
  for (auto& entry : m_soundManagers) entry.first->StopAllSounds();
  return true;
}

// ---- message boxes ----

bool CCore::ShowMessageHBox(const char* background, int textId, bool flagA, bool flagB, int value) {
  // The background is set on the CMsgBox class before the interface is asked for the box, and it
  // is set even when there is no current interface.
  CMsgBox::SetBackgroundSprite(background);
  // The second argument is 1 only if both flags are set; one flag alone gives 0, the same as none.
  if (m_curInterface)
    m_curInterface->ShowMessageHBox(1, flagA && flagB ? 1 : 0, textId, 0.65f, 0.2f, nullptr, 0,
                                    value);
  return true;
}

bool CCore::ShowMessageTBox(const char* background, const char* text, bool flagA, bool flagB,
                            int value) {
  CMsgBox::SetBackgroundSprite(background);
  if (m_curInterface)
    m_curInterface->ShowMessageTBox(1, flagA && flagB ? 1 : 0, text, 0.65f, 0.2f, nullptr, 0,
                                    value);
  return true;
}

void CCore::CloseMessageBox() {
  if (m_curInterface) m_curInterface->CloseMessageBox();
}

// ---- menu ----

bool CCore::BuildMenu() {
  // Sounds stop and the transition starts before the menu is created, so both have happened even
  // when this method returns false.
  StopAllSounds();
  StartTransition(25);
  if (!m_menu) {
    m_menu = NewMenu();
    if (!m_menu) return false;
  }
  if (m_menu->Create("Menu", "scp\\BUILDMENU.scp", nullptr, 100.0f)) {
    // The script is initialised only after Create has succeeded, with the handle taken from the
    // created menu.
    m_scriptManager->InitializeScript(m_menu->GetScriptHandle());
    return true;
  }
  // A menu that could not be created is dropped, so m_menu is null and the next call starts from a
  // new one.
  delete m_menu;
  m_menu = nullptr;
  return false;
}

void CCore::CloseMenu() {
  // Only asks the menu to close; the object stays in m_menu.
  if (m_menu) m_menu->RequestClose();
}

// ---- print manager ----

bool CCore::BuildPrintManager() {
  // The old manager must go before m_printServices is replaced below, because it was given a raw
  // pointer to those services.
  DestroyPrintManager();
  m_printManager = new (std::nothrow) CPrintManager();
  if (!m_printManager) {
    LogMessage(
        "Erreur( CCore \\ BuildPrintManager ) : Erreur allocation gestionaire d'impression !\n");
    return false;
  }
  m_printServices = std::make_unique<CEnginePrintServices>(m_dataBase.get(), m_stringManager.get(),
                                                           m_fileManager.get(), m_codePage);
  // The services are handed over before Create, so they are already in place while it runs. The
  // core keeps ownership of them.
  m_printManager->SetServices(m_printServices.get());
  m_printManager->Create();
  return true;
}

void CCore::DestroyPrintManager() {
  delete m_printManager;
  m_printManager = nullptr;
}

// ---- other services ----

CTexture* CCore::GetTexture(unsigned size) {
  // Sides 256, 128, 64, 32, 16 in slots 0 to 4.
  switch (size) {
    case 16:
      return m_textures[4].get();
    case 32:
      return m_textures[3].get();
    case 64:
      return m_textures[2].get();
    case 128:
      return m_textures[1].get();
    // Side 256 lands here, and so does every size not listed: 100 gets slot 0 as well. The texture
    // remains owned by m_textures, so callers must not delete it.
    default:
      return m_textures[0].get();
  }
}

int CCore::Random(int n) {
  // rand() scaled by a constant just under 1/32767, so that 32767 maps below n.
  constexpr float kScale = std::bit_cast<float>(0x38000100u);  // 3.0518509e-05
  // With n = 6, a Rand of 16384 gives about 3.0001 and so 3, and 32767 gives just under 6 and so
  // 5.
  long double value = static_cast<long double>(host::Rand()) * static_cast<long double>(kScale) *
                      static_cast<long double>(n);
  int result = static_cast<int>(value);
  // Keeps the result below n if Rand goes above 32767. An n of 0 gives 0, and a negative n skips
  // this limit and gives zero or a negative number, as the cast cuts towards zero.
  if (n >= 1 && result >= n) result = n - 1;
  return result;
}

void CCore::OnScriptEvent(ScriptHandle /*handle*/, const char* /*item*/, const char* event,
                          void* /*data*/, int32_t value) {
  // Only this exact spelling is acted on; other events and a null event name are ignored.
  if (event && std::string_view(event) == "SetCursor") SetCursor(value);
}

}  // namespace Vorngen
