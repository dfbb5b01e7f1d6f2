// The menu screen: a scripted screen with its sound manager and music, and the menu that holds
// the pages of the game's menu by name and runs the current one.
#pragma once

#include <map>
#include <string>

#include "core/ScriptedObject.h"
#include "script/LiveObjects.h"

namespace Vorngen {

class CPage;
class CSoundManagerEx;

class CScreen : public CScriptedObject {
 public:
  // Its sound manager, its script and, with a music file, the "Music" stream fading in.
  virtual bool Create(const char* name, const char* scriptFile, const char* music, float value);
  using CScriptedObject::Create;
  virtual void PauseSound(const char* name);
  virtual void ResumeSound(const char* name);

  CSoundManagerEx* GetOwnSoundManager() const { return m_soundManager; }

  // The screen's music: the ambient stream of that name, faded in over that time.
  static constexpr const char* kMusicName = "Music";
  static constexpr int kMusicFadeInMs = 1000;

 protected:
  CSoundManagerEx* m_soundManager = nullptr;
};

class CMenu : public CScreen {
 public:
  CMenu();
  ~CMenu() override;

  void Release() override;
  bool Update(int ms) override;
  void Draw() override;
  void ReleaseResources() override;
  void Refresh() override;
  void Rebuild() override;
  bool PlayAnimSprite(const char*, const char*, int) override { return false; }
  int StopAnimSprite(const char*) override { return 0; }
  bool PauseAnimSprite(const char*, bool) override { return false; }

  // The menu owns the page from then on; false when the name is taken.
  bool AddPage(const char* name, CPage* page);
  // Deletes the page; the current page is forgotten when it is that one.
  bool SupPage(const char* name);
  bool ActivePage(const char* name);
  CPage* FindPagePtr(const char* name);
  void ChangeScriptPage(const char* name, const char* scriptFile);
  bool ActivateCurrentPage();
  void DeactivateCurrentPage();
  void SendEscape();

  // The current page while it lives (a page deleted meanwhile is forgotten).
  CPage* GetCurrentPage();
  size_t GetPageCount() const { return m_pages.size(); }

 private:
  std::map<std::string, CPage*> m_pages;
  CLiveRef<CPage, LiveObjectKind::Page> m_currentPage;
};

// How the core makes its menu: the factory the game installs at start-up, null until then.
using MenuFactory = CMenu* (*)();
inline MenuFactory g_menuFactory = nullptr;

// Returns the factory installed before.
inline MenuFactory SetMenuFactory(MenuFactory factory) {
  const MenuFactory previous = g_menuFactory;
  g_menuFactory = factory;
  return previous;
}

// A new menu, null without a factory or when allocation fails.
inline CMenu* NewMenu() { return g_menuFactory ? g_menuFactory() : nullptr; }

// The factory of the menu above.
CMenu* NewGameMenu();

}  // namespace Vorngen
