// The menu screen and the menu: creation with its sound manager, the page table and the current
// page's frame step.
#include "ui/Menu.h"

#include <new>

#include "core/Engine.h"
#include "platform/DebugLog.h"
#include "script/LiveObjects.h"
#include "sound/Sound.h"
#include "sound/SoundManagerEx.h"
#include "ui/Page.h"

namespace Vorngen {

// Builds a scripted screen with its own sound manager, and runs a menu that maps names to the
// pages it owns, one of them current. Creation registers the sound manager with the engine before
// the base initialisation, then starts the music. Drawing, refresh and resource calls go to the
// current page, reached through a live reference, so a page deleted elsewhere counts as no page.
// Switching pages deactivates the old one, moves the reference, then activates the new one.
// Release stops the sounds, deletes the pages and ends with the scripted base.
bool CScreen::Create(const char* name, const char* scriptFile, const char* music, float value) {
  IEngine* core = GetEngine();
  m_soundManager = new (std::nothrow) CSoundManagerEx();
  if (!m_soundManager) return false;
  core->RegisterSoundManager(m_soundManager);
  if (!Init(name, scriptFile, value)) {
    LogMessage("Erreur( CScreen \\ Create ) : Erreur appel fonction de base invalide !");
    return false;
  }
  // Music is optional: a null or empty file name is a success, with no stream created.
  if (!music || !*music) return true;
  if (!m_soundManager->CreateStream(kMusicName, music, kSoundAmbient, false)) {
    LogMessage("Erreur( CHorse \\ Create ) : Erreur creation bkgnd !");
    return false;
  }
  // Endless; the fade's outcome does not change the screen's.
  m_soundManager->FadeInSound(kMusicName, kMusicFadeInMs, 0, 100, -1);
  return true;
}

// The pause is a stop, and ResumeSound starts the sound with a new play call; names the manager
// does not hold are ignored.
void CScreen::PauseSound(const char* name) {
  if (m_soundManager && m_soundManager->HasSound(name)) m_soundManager->StopSound(name);
}

void CScreen::ResumeSound(const char* name) {
  if (!m_soundManager || !m_soundManager->HasSound(name)) return;
  m_soundManager->SetSoundVolume(name, 100);
  m_soundManager->PlaySound(name, -1, 0);
}

CMenu::CMenu() { CLiveObjects::Add(this, LiveObjectKind::Menu); }

CMenu::~CMenu() {
  // The registry entry goes after the release, so the menu still counts as live while its pages
  // are being deleted.
  CMenu::Release();
  CLiveObjects::Remove(this);
}

CMenu* NewGameMenu() { return new (std::nothrow) CMenu(); }

void CMenu::Release() {
  if (m_soundManager) {
    m_soundManager->StopAllSounds();
    // Unregistered before the delete, or the engine would keep a pointer to a freed manager.
    if (IEngine* core = PeekEngine()) core->UnRegisterSoundManager(m_soundManager);
    delete m_soundManager;
    m_soundManager = nullptr;
  }
  // Taken out of the table first: a page's release may run scripts that look pages up.
  std::map<std::string, CPage*> pages;
  pages.swap(m_pages);
  // Cleared before the pages go, so a script run by their deletion finds no current page.
  m_currentPage = nullptr;
  for (auto& entry : pages) delete entry.second;
  CScriptedObject::Release();
}

CPage* CMenu::GetCurrentPage() {
  CPage* page = m_currentPage.Get();
  if (!page) m_currentPage = nullptr;
  return page;
}

bool CMenu::Update(int ms) {
  // Sounds advance even when no page is current.
  if (m_soundManager) m_soundManager->Update(ms);
  if (CPage* page = GetCurrentPage()) page->Update(ms);
  return true;
}

void CMenu::Draw() {
  if (CPage* page = GetCurrentPage()) page->Draw();
}

void CMenu::ReleaseResources() {
  if (CPage* page = GetCurrentPage()) page->ReleaseResources();
}

void CMenu::Refresh() {
  if (CPage* page = GetCurrentPage()) page->Refresh();
}

void CMenu::Rebuild() {
  if (CPage* page = GetCurrentPage()) page->Rebuild();
}

// A null name is stored under the empty key. When the name is taken the page is not stored, so the
// caller still owns it.
bool CMenu::AddPage(const char* name, CPage* page) {
  const std::string key = name ? name : "";
  if (m_pages.count(key)) {
    LogMessage("Erreur( CMenu \\ AddPage ) : Erreur page existant !");
    return false;
  }
  m_pages[key] = page;
  return true;
}

bool CMenu::SupPage(const char* name) {
  auto it = m_pages.find(name ? name : "");
  if (it == m_pages.end()) {
    LogMessage("Erreur( CMenu \\ SupPage ) : Erreur page inexistant !");
    return false;
  }
  CPage* page = it->second;
  // Out of the table before the delete, so a lookup made during the page's destruction cannot
  // return it.
  m_pages.erase(it);
  if (page == m_currentPage.Get()) m_currentPage = nullptr;
  delete page;
  return true;
}

bool CMenu::ActivePage(const char* name) {
  if (IEngine* core = PeekEngine()) core->StartTransition(30);
  auto it = m_pages.find(name ? name : "");
  if (it == m_pages.end()) {
    LogMessage("Erreur( CMenu \\ ActivePage ) : Erreur page inexistant !");
    return false;
  }
  // Naming the page that is already current and active restarts it: it is deactivated here and,
  // being inactive, activated again below.
  if (CPage* current = GetCurrentPage(); current && current->IsActive()) current->Deactivate();
  // Moved before the activation, whose build script may ask for the current page and must get the
  // new one.
  m_currentPage = it->second;
  if (!it->second->IsActive()) it->second->Activate();
  return true;
}

CPage* CMenu::FindPagePtr(const char* name) {
  auto it = m_pages.find(name ? name : "");
  if (it != m_pages.end()) return it->second;
  LogMessage("Erreur( CMenu \\ FindPagePtr ) : Erreur page %s inexistant !", name ? name : "");
  return nullptr;
}

void CMenu::ChangeScriptPage(const char* name, const char* scriptFile) {
  auto it = m_pages.find(name ? name : "");
  if (it == m_pages.end()) {
    LogMessage("Erreur( CMenu \\ ChangeScriptPage ) : Erreur page inexistant !");
    return;
  }
  it->second->ChangeScript(scriptFile);
}

bool CMenu::ActivateCurrentPage() {
  if (CPage* page = GetCurrentPage()) page->Activate();
  return true;
}

void CMenu::DeactivateCurrentPage() {
  if (CPage* page = GetCurrentPage(); page && page->IsActive()) page->Deactivate();
}

void CMenu::SendEscape() {
  if (CPage* page = GetCurrentPage()) page->SendEscape();
}

}  // namespace Vorngen
