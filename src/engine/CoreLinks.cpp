// What the engine core gives the managers it owns.
#include "engine/CoreLinks.h"

#include "core/ItemFactory.h"
#include "core/SoundLink.h"
#include "core/WorldLink.h"
#include "core/files/StringManager.h"
#include "core/print/PrintServices.h"
#include "core/save/InputRecorder.h"
#include "core/save/SaveFile.h"
#include "core/screen/ScreenSettings.h"
#include "engine/Core.h"
#include "image/PixelFormat.h"
#include "platform/DebugLog.h"
#include "script/KeptGlobals.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "ui/Interface.h"

namespace Vorngen {

// ---- database ----

const char* CCoreDataBaseServices::GetString(int id) {
  // The pointer from the string manager is handed on as it is; no copy is made here.
  return m_core.GetStringManager().GetString(id);
}

// Called on the class, not on m_core's script manager, so the number does not depend on which core
// asks.
int CCoreDataBaseServices::NewScriptHandle() { return CScriptManager::NewScriptHandle(); }

// The caller picks the handle beforehand, and the same number names the script later in
// InitializeScript and DestroyScript.
bool CCoreDataBaseServices::CreateScript(int handle, const char* file) {
  return m_core.GetScriptManager().CreateScript(nullptr, handle, file);
}

void CCoreDataBaseServices::InitializeScript(int handle) {
  m_core.GetScriptManager().InitializeScript(handle);
}

bool CCoreDataBaseServices::DestroyScript(int handle) {
  return m_core.GetScriptManager().DestroyScript(handle);
}

// ---- saves ----

bool CCoreSaveServices::GetGlobalFloat(const char* name, float& value) {
  // The global getters and setters go through the static CScriptFunction, not through m_core.
  // InstallCoreLinks gives that class its script manager, so it has to run before these are used.
  return CScriptFunction::GetGlobalFloat(name, value);
}

bool CCoreSaveServices::GetGlobalString(const char* name, std::string& value) {
  return CScriptFunction::GetGlobalString(name, value);
}

bool CCoreSaveServices::GetGlobalBool(const char* name, bool& value) {
  return CScriptFunction::GetGlobalBool(name, value);
}

bool CCoreSaveServices::SetGlobalFloat(const char* name, float value) {
  return CScriptFunction::SetGlobalFloat(name, value);
}

bool CCoreSaveServices::SetGlobalString(const char* name, const char* value) {
  return CScriptFunction::SetGlobalString(name, value);
}

bool CCoreSaveServices::SetGlobalBool(const char* name, bool value) {
  return CScriptFunction::SetGlobalBool(name, value);
}

namespace {

// Fits a CKeptGlobals into the CLoadUndo interface: the state is taken in the constructor and
// Restore puts it back.
class CKeptScriptGlobals : public CLoadUndo {
 public:
  CKeptScriptGlobals(CScriptManager& scripts, const char* name) : m_globals(scripts, name) {}
  bool IsKept() const { return m_globals.IsKept(); }
  void Restore() override { m_globals.Restore(); }

 private:
  CKeptGlobals m_globals;
};

// The main interface's objects by name, as the object list gives them.
class CKeptInventory : public CLoadUndo {
 public:
  // Passing true restarts the interface's enumeration and false continues it until null. The names
  // are copied as strings rather than kept as item pointers, so an item deleted before Restore is
  // just not found instead of being reached through a dead pointer.
  explicit CKeptInventory(CCore& core) : m_core(core), m_main(core.GetMainInterface()) {
    if (m_main == nullptr) return;
    for (const char* name = m_main->EnumObjectNames(true); name != nullptr;
         name = m_main->EnumObjectNames(false)) {
      m_names.emplace_back(name);
    }
  }
  void Restore() override {
    // m_main is only compared here, not dereferenced, because the interface it pointed to may be
    // gone by now. If another one has become the main interface, the kept names are not forced on
    // it.
    if (m_main == nullptr || m_core.GetMainInterface() != m_main) return;
    std::vector<CItem*> items;
    // Each name is looked up again, and those without an item are dropped in order: with a, b and
    // c kept and b deleted since, the list becomes a, c.
    for (const std::string& name : m_names)
      if (CItem* item = m_core.FindItem(name.c_str())) items.push_back(item);
    // Restore has no result to return, so a refusal can only be logged.
    if (!m_main->ReplaceObjects(items)) {
      LogMessage("Erreur ( CSaveManager \\ Load ) : inventaire précédent non rétabli !");
    }
  }

 private:
  CCore& m_core;
  CInterface* m_main;
  std::vector<std::string> m_names;
};

}  // namespace

// Null tells the caller that nothing was kept under this name, so there is nothing to undo.
std::unique_ptr<CLoadUndo> CCoreSaveServices::KeepGlobals(const char* name) {
  auto kept = std::make_unique<CKeptScriptGlobals>(m_core.GetScriptManager(), name);
  if (kept->IsKept()) return kept;
  return nullptr;
}

// Gives an object even without a main interface; its Restore then does nothing.
std::unique_ptr<CLoadUndo> CCoreSaveServices::KeepInventory() {
  return std::make_unique<CKeptInventory>(m_core);
}

// Null marks the end of the names, and also the case where there is no main interface at all.
const char* CCoreSaveServices::EnumObjectNames(bool first) {
  CInterface* main = m_core.GetMainInterface();
  return main ? main->EnumObjectNames(first) : nullptr;
}

// Asks the core's global items, not the main interface's own list. ReplaceInventory resolves its
// names with the same FindItem, so a name accepted here is found there as long as the item still
// exists.
bool CCoreSaveServices::HasInventoryItem(const char* name) {
  return m_core.FindItem(name) != nullptr;
}

bool CCoreSaveServices::ReplaceInventory(const std::vector<std::string>& names) {
  CInterface* main = m_core.GetMainInterface();
  if (main == nullptr) {
    LogMessage("Erreur ( CSaveManager \\ Load ) : pas d'interface principale pour l'inventaire !");
    return false;
  }
  // All names are resolved before the interface is touched, so one unknown name returns false and
  // leaves the current inventory as it was. An empty list of names is passed on as an empty list
  // of items.
  std::vector<CItem*> items;
  items.reserve(names.size());
  for (const std::string& name : names) {
    CItem* item = m_core.FindItem(name.c_str());
    if (item == nullptr) {
      LogMessage("Erreur ( CSaveManager \\ Load ) : objet %s introuvable !", name.c_str());
      return false;
    }
    items.push_back(item);
  }
  if (!main->ReplaceObjects(items)) {
    LogMessage("Erreur ( CSaveManager \\ Load ) : l'interface principale refuse l'inventaire !");
    return false;
  }
  return true;
}

bool CCoreSaveServices::SaveGlobalArray(CSaveOutput& file, const char* name) {
  // The scope lends the script manager a handle for the length of this call.
  CScriptBlockScope block(file);
  // WriteFailed is asked after SaveGlobalArray has run, so a write error on the block turns an
  // apparent success into false.
  return m_core.GetScriptManager().SaveGlobalArray(block.Handle(), name) && !block.WriteFailed();
}

bool CCoreSaveServices::LoadGlobalArray(const std::vector<uint8_t>& block) {
  CMemorySaveInput in(block);
  // Declared after the input it reads from, so it is destroyed first, while that input still
  // exists.
  CScriptBlockScope open(in);
  return m_core.GetScriptManager().LoadGlobalArray(open.Handle());
}

std::string CCoreSaveServices::DataRoot() { return m_core.GetFileManager().GetRoot(); }

std::string CCoreSaveServices::InstallPath() { return m_core.GetInstallPath(); }

// ---- screen settings, sequence files and the script functions' script manager ----

namespace {
ScreenSettings CoreScreenSettings() {
  ScreenSettings settings;
  // Without a core the settings keep the defaults that ScreenSettings gives itself.
  if (CCore* core = CCore::PeekInstance()) {
    settings.gameWidth = core->GetGameWidth();
    settings.gameHeight = core->GetGameHeight();
    settings.screenFormat = core->GetScreenFormat();
    settings.hardware = core->IsHardware();
  }
  return settings;
}

// Gives false when there is no core; otherwise maxBytes goes to ReadGameFile as the limit on what
// is read.
bool ReadSequenceFile(const char* name, size_t maxBytes, std::vector<uint8_t>& bytes) {
  CCore* core = CCore::PeekInstance();
  return core && ReadGameFile(core->GetFileManager(), name, bytes, maxBytes);
}

CScriptManager* CoreScriptManager() {
  CCore* core = CCore::PeekInstance();
  return core != nullptr ? &core->GetScriptManager() : nullptr;
}
}  // namespace

// Only function pointers are installed. Each function asks for the core again when it is called
// and copes with null, so the order of this call and the core's creation does not matter to them.
void InstallCoreLinks() {
  SetScreenSettingsSource(&CoreScreenSettings);
  CInputRecorder::SetFileReader(&ReadSequenceFile);
  CScriptFunction::SetScriptManagerSource(&CoreScriptManager);
}

}  // namespace Vorngen
