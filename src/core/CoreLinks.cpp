// What the engine core gives the managers it owns.
#include "core/CoreLinks.h"

#include "core/Core.h"
#include "core/SoundLink.h"
#include "core/WorldLink.h"
#include "core/files/StringManager.h"
#include "core/print/PrintServices.h"
#include "core/save/InputRecorder.h"
#include "core/save/SaveFile.h"
#include "core/screen/ScreenSettings.h"
#include "image/PixelFormat.h"
#include "platform/DebugLog.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "ui/Interface.h"
#include "world/ItemFactory.h"

namespace Vorngen {

// ---- database ----

const char* CCoreDataBaseServices::GetString(int id) {
  return m_core.GetStringManager().GetString(id);
}

// No core is needed for a handle, as it comes from a static function. CDataBase::Create passes the
// same handle to CreateScript, InitializeScript and DestroyScript, in that order.
int CCoreDataBaseServices::NewScriptHandle() { return CScriptManager::NewScriptHandle(); }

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
  // The global accessors from here to SetGlobalBool call static functions of CScriptFunction and
  // leave m_core alone; InstallCoreLinks is what gives CScriptFunction its script manager.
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

const char* CCoreSaveServices::EnumObjectNames(bool first) {
  CInterface* main = m_core.GetMainInterface();
  return main ? main->EnumObjectNames(first) : nullptr;
}

bool CCoreSaveServices::HasInventoryItem(const char* name) {
  // The test is whether the core's FindItem resolves the name. ReplaceInventory uses the same
  // lookup, so a name refused here would make it fail too.
  return m_core.FindItem(name) != nullptr;
}

bool CCoreSaveServices::ReplaceInventory(const std::vector<std::string>& names) {
  CInterface* main = m_core.GetMainInterface();
  if (main == nullptr) {
    LogMessage("Erreur ( CSaveManager \\ Load ) : pas d'interface principale pour l'inventaire !");
    return false;
  }
  std::vector<CItem*> items;
  items.reserve(names.size());
  // Every name is resolved before the interface is touched, so one unknown item fails the load
  // with the old inventory still in place. A name given twice puts the same pointer in the list
  // twice.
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
  CScriptBlockScope block(file);
  // The order of the operands matters: the array is written through the block's handle first, and
  // only then can WriteFailed tell whether those writes went through.
  return m_core.GetScriptManager().SaveGlobalArray(block.Handle(), name) && !block.WriteFailed();
}

bool CCoreSaveServices::ReadGlobalArray(CSaveInput& file, std::function<bool()>& apply) {
  std::vector<uint8_t> block;
  if (!ReadScriptBlock(file, block)) return false;
  CScriptManager& scripts = m_core.GetScriptManager();
  // Loading the array waits until the caller runs apply, so the closure owns the block's bytes and
  // no longer needs the file. The script manager is held by reference, so apply must run while the
  // core is alive. If ReadScriptBlock fails, apply is left as it was.
  apply = [&scripts, block = std::move(block)] {
    CMemorySaveInput in(block);
    CScriptBlockScope open(in);
    return scripts.LoadGlobalArray(open.Handle());
  };
  return true;
}

std::string CCoreSaveServices::DataRoot() { return m_core.GetFileManager().GetRoot(); }

std::string CCoreSaveServices::InstallPath() { return m_core.GetInstallPath(); }

// ---- the world ----

IWorldLink* GetWorldLink() { return CFactorySlot<IWorldLink*>::Get(); }
IWorldLink* SetWorldLink(IWorldLink* link) { return CFactorySlot<IWorldLink*>::Set(link); }

// ---- the sound layer ----

ISoundLink* GetSoundLink() { return CFactorySlot<ISoundLink*>::Get(); }
ISoundLink* SetSoundLink(ISoundLink* link) { return CFactorySlot<ISoundLink*>::Set(link); }

// ---- screen settings, sequence files and the script functions' script manager ----

namespace {
ScreenSettings CoreScreenSettings() {
  ScreenSettings settings;
  // Without a core the caller gets the defaults of ScreenSettings.
  if (CCore* core = CCore::PeekInstance()) {
    settings.gameWidth = core->GetGameWidth();
    settings.gameHeight = core->GetGameHeight();
    settings.screenFormat = core->GetScreenFormat();
    settings.hardware = core->IsHardware();
  }
  return settings;
}

bool ReadSequenceFile(const char* name, size_t maxBytes, std::vector<uint8_t>& bytes) {
  CCore* core = CCore::PeekInstance();
  return core && ReadGameFile(core->GetFileManager(), name, bytes, maxBytes);
}

CScriptManager* CoreScriptManager() {
  CCore* core = CCore::PeekInstance();
  return core != nullptr ? &core->GetScriptManager() : nullptr;
}
}  // namespace

// The installed functions look the core up at each call and handle its absence, so this can run
// before a core exists and no pointer to one is kept.
void InstallCoreLinks() {
  SetScreenSettingsSource(&CoreScreenSettings);
  CInputRecorder::SetFileReader(&ReadSequenceFile);
  CScriptFunction::SetScriptManagerSource(&CoreScriptManager);
}

}  // namespace Vorngen
