// A page of the menu: a background picture, the items its build script adds each time it is
// shown, and a persistent page script updated every frame.
#pragma once

#include <string>
#include <vector>

#include "script/LiveObjects.h"
#include "script/ScriptManager.h"

namespace Vorngen {

class CDirectDrawWindow;
class CItem;
class CMenu;

class CPage {
 public:
  CPage();
  virtual ~CPage();
  CPage(const CPage&) = delete;
  CPage& operator=(const CPage&) = delete;

  // Walks the items by index, stopping when a handler deleted the page or emptied its table.
  virtual void Update(int ms);
  virtual void Draw();
  virtual void Refresh();
  virtual void ReleaseResources();
  // Clear, then Create again with the stored values; inactive until the next Activate.
  virtual void Rebuild();

  bool Create(const char* name, const char* backgroundFile, CDirectDrawWindow* window,
              const char* buildScript, const char* scriptFile, CMenu* menu);
  // The background item, then the build script's Initialize makes the items.
  bool Activate();
  void Deactivate();
  // Appends the item (null too); false when an item has exactly that name.
  bool AddItem(const char* name, CItem* item);
  bool SupItem(const char* name);
  CItem* FindItemPtr(const char* name);
  ScriptHandle GetScriptHandle() const { return m_scriptHandle; }
  void SetScriptHandle(ScriptHandle handle) { m_scriptHandle = handle; }
  void ChangeScript(const char* scriptFile);
  void SendEscape();

  bool IsActive() const { return m_active; }
  const std::string& GetName() const { return m_name; }
  CItem* GetBackgroundItem() const { return m_background; }
  // The table in order: null for an entry added as null or whose item was deleted elsewhere.
  std::vector<CItem*> GetItems() const;

 private:
  void Clear();
  void DeleteItems();

  std::string m_backgroundFile;
  CItem* m_background = nullptr;
  // Borrowed: the items live in the core's global item list, and scripts may delete them.
  std::vector<CLiveItem> m_items;
  CMenu* m_menu = nullptr;
  std::string m_name;
  ScriptHandle m_scriptHandle = kNoScript;
  CScriptManager* m_scriptManager = nullptr;
  std::string m_buildScript;
  std::string m_scriptFile;
  bool m_active = false;
  CDirectDrawWindow* m_window = nullptr;
};

}  // namespace Vorngen
