// Menu page: creation with its persistent script, activation through its build script, the
// item table and the frame step over it.
#include "ui/Page.h"

#include <new>

#include "core/Engine.h"
#include "items/Item.h"
#include "platform/DebugLog.h"
#include "script/LiveObjects.h"
#include "ui/JpegItem.h"
#include "ui/Menu.h"

namespace Vorngen {

// Runs one menu page made of a background picture, a table of live item references and an optional
// persistent script. Create stores the names and starts the persistent script; Activate makes the
// background and runs a temporary build script. Deactivate deletes the background and the items
// but leaves the persistent script, which Clear destroys as well. Scripts and handlers may delete
// items or the page itself, so the table is read through live references, and Activate and Update
// check that the page still exists after running them.
CPage::CPage() { CLiveObjects::Add(this, LiveObjectKind::Page); }

CPage::~CPage() {
  Clear();
  CLiveObjects::Remove(this);
}

bool CPage::Create(const char* name, const char* backgroundFile, CDirectDrawWindow* window,
                   const char* buildScript, const char* scriptFile, CMenu* menu) {
  // Tested before Clear, so a refused call leaves the page as it was. The two script names may be
  // null and are stored as empty.
  if (!name || !backgroundFile || !window) return false;
  // Destroys an earlier persistent script while its handle is still known; the handle is
  // overwritten below.
  Clear();
  m_name = name;
  m_buildScript = buildScript ? buildScript : "";
  m_scriptFile = scriptFile ? scriptFile : "";
  m_menu = menu;
  m_backgroundFile = backgroundFile;
  m_window = window;
  IEngine* core = GetEngine();
  m_scriptManager = &core->GetScriptManager();
  if (m_scriptFile.empty()) {
    m_scriptHandle = kNoScript;
    return true;
  }
  m_scriptHandle = CScriptManager::NewScriptHandle();
  if (!m_scriptManager->CreateScript(menu, m_scriptHandle, m_scriptFile.c_str())) {
    LogMessage("Erreur( CPage \\ Create ) : Erreur creation script !");
    return false;
  }
  m_scriptManager->InitializeScript(m_scriptHandle);
  return true;
}

void CPage::Clear() {
  if (m_background) {
    m_background->Release();
    delete m_background;
    m_background = nullptr;
  }
  // Without an engine there is no script manager to ask, so the handle is left as it is.
  if (IEngine* core = PeekEngine()) {
    m_scriptManager = &core->GetScriptManager();
    if (m_scriptHandle != kNoScript) {
      m_scriptManager->DestroyScript(m_scriptHandle);
      m_scriptHandle = kNoScript;
    }
  }
  DeleteItems();
}

void CPage::DeleteItems() {
  std::vector<CLiveItem> items;
  // Emptied before the deletions, so code run by an item's deletion sees an empty table, not one
  // being walked.
  items.swap(m_items);
  IEngine* core = PeekEngine();
  for (const CLiveItem& entry : items)
    if (CItem* item = entry.Get(); item && core) core->DeleteItem(item);
}

std::vector<CItem*> CPage::GetItems() const {
  std::vector<CItem*> items;
  items.reserve(m_items.size());
  // An item deleted elsewhere gives a null entry, so positions match the table and callers must
  // test each pointer.
  for (const CLiveItem& entry : m_items) items.push_back(entry.Get());
  return items;
}

bool CPage::Activate() {
  // Stays false until the last step, so any failure below leaves the page inactive.
  m_active = false;
  delete m_background;
  m_background = nullptr;
  auto* background = NewJpegItem();
  if (!background) {
    LogMessage("Erreur( CPage \\ Create ) : Erreur allocation item !");
    return false;
  }
  // Stored before its Create call, so after a failure the page still owns it and deletes it on the
  // next Activate, Deactivate or Clear.
  m_background = background;
  IEngine* core = GetEngine();
  if (!background->Create("Background", m_backgroundFile.c_str(), &core->GetWindow(), 0, 0)) {
    LogMessage("Erreur( CPage \\ Create ) : Erreur création item !");
    return false;
  }
  // The build script gets a handle of its own, since the persistent script may be running under
  // m_scriptHandle.
  const ScriptHandle build = CScriptManager::NewScriptHandle();
  if (build == kNoScript) {
    LogMessage("Erreur( CPage \\ Create ) : Erreur handle de script invalide !");
    return false;
  }
  CScriptManager& scripts = core->GetScriptManager();
  if (!scripts.CreateScript(nullptr, build, m_buildScript.c_str())) {
    LogMessage("Erreur( CGame \\ CreateMainPage ) : Erreur création MainPage !");
    return false;
  }
  // Taken before the script runs, because the address alone cannot prove that this page survived:
  // another page could be allocated there. Until the check below, the code uses locals and the
  // engine's manager, not the page's members.
  const uint64_t self = CLiveObjects::Serial(this);
  scripts.InitializeScript(build);
  scripts.DestroyScript(build);
  if (!CLiveObjects::IsLive(this, self, LiveObjectKind::Page))
    return false;  // the build deleted it
  m_active = true;
  return true;
}

void CPage::Deactivate() {
  m_active = false;
  delete m_background;
  m_background = nullptr;
  // The items go too, so the next activation starts from an empty table.
  DeleteItems();
}

// The name serves for the duplicate test and is not stored: later lookups go by the item's own
// name. Entries whose item is dead do not block a name. When the result is false the caller keeps
// the item.
bool CPage::AddItem(const char* name, CItem* item) {
  const std::string key = name ? name : "";
  for (const CLiveItem& entry : m_items)
    if (CItem* existing = entry.Get(); existing && existing->GetName() == key) {
      LogMessage("Erreur( CPage \\ AddItem ) : Erreur item existant !");
      return false;
    }
  m_items.push_back(item);
  return true;
}

bool CPage::SupItem(const char* name) {
  for (auto it = m_items.begin(); it != m_items.end(); ++it)
    if (CItem* item = it->Get(); item && name && item->GetName() == name) {
      // The erase invalidates the iterator, which is why the function returns from inside the
      // loop. The entry leaves the table before the item is deleted.
      m_items.erase(it);
      if (IEngine* core = PeekEngine()) core->DeleteItem(item);
      return true;
    }
  LogMessage("Erreur( CPage \\ SupItem ) : Erreur item inexistant !");
  return false;
}

CItem* CPage::FindItemPtr(const char* name) {
  for (const CLiveItem& entry : m_items)
    if (CItem* item = entry.Get(); item && name && item->GetName() == name) return item;
  LogMessage("Erreur( CPage \\ FindItemPtr ) : Erreur item %s introuvable !", name ? name : "");
  return nullptr;
}

void CPage::Update(int ms) {
  // A handler run by an item's update may delete items, empty the table or delete this page.
  const uint64_t self = CLiveObjects::Serial(this);
  // Walks by index and reads the size again at each step, because a handler that changes the table
  // would invalidate iterators. An item appended meanwhile is updated in the same pass.
  for (size_t i = 0; i < m_items.size(); ++i) {
    CItem* item = m_items[i].Get();
    if (!item) continue;
    item->Update(ms);
    if (!CLiveObjects::IsLive(this, self, LiveObjectKind::Page)) return;
  }
  // The page's script runs after its items, and is not reached if one of them deleted the page.
  if (m_scriptManager && m_scriptHandle != kNoScript)
    m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(ms));
}

void CPage::Draw() {
  // Drawn first, so the items appear over it, later ones over earlier ones.
  if (m_background) m_background->Draw();
  for (const CLiveItem& entry : m_items)
    if (CItem* item = entry.Get()) item->Draw();
}

void CPage::Refresh() {
  if (m_background) m_background->Refresh();
  for (const CLiveItem& entry : m_items)
    if (CItem* item = entry.Get()) item->Refresh();
}

void CPage::ReleaseResources() {
  if (m_background) m_background->ReleaseSurfaces();
  for (const CLiveItem& entry : m_items)
    if (CItem* item = entry.Get()) item->ReleaseSurfaces();
}

void CPage::Rebuild() {
  Clear();
  // Copies, because Create assigns these members from the pointers it receives, which must not
  // point into the same strings.
  const std::string name = m_name, background = m_backgroundFile, build = m_buildScript,
                    script = m_scriptFile;
  // Create does not touch this flag. The background and the items are gone, so the page needs a
  // new Activate to show them.
  m_active = false;
  Create(name.c_str(), background.c_str(), m_window, build.c_str(), script.c_str(), m_menu);
}

void CPage::ChangeScript(const char* scriptFile) {
  m_scriptFile = scriptFile ? scriptFile : "";
  IEngine* core = GetEngine();
  m_scriptManager = &core->GetScriptManager();
  if (m_scriptFile.empty()) {
    if (m_scriptHandle != kNoScript) m_scriptManager->DestroyScript(m_scriptHandle);
    m_scriptHandle = kNoScript;
    return;
  }
  // The old script must leave the handle before the new one is created under it; the page keeps
  // the same handle across the change.
  m_scriptManager->DestroyScript(m_scriptHandle);
  // A page without a script takes a handle of its own rather than registering under -1.
  if (m_scriptHandle == kNoScript) m_scriptHandle = CScriptManager::NewScriptHandle();
  if (!m_scriptManager->CreateScript(m_menu, m_scriptHandle, m_scriptFile.c_str())) {
    LogMessage("Erreur( CPage \\ Create ) : Erreur creation script !");
    return;
  }
  m_scriptManager->InitializeScript(m_scriptHandle);
}

// Queues the key as a notification for the persistent script; a page without one ignores it.
void CPage::SendEscape() {
  if (m_scriptHandle == kNoScript) return;
  if (IEngine* core = PeekEngine())
    core->GetScriptManager().QueueActionNotify(m_scriptHandle, "Keyboard", "Esc", nullptr, 0);
}

}  // namespace Vorngen
