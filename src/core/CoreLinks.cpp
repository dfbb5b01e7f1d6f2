// What the engine core gives the managers it owns.
#include "core/CoreLinks.h"

#include "core/Core.h"
#include "core/save/InputRecorder.h"
#include "core/print/PrintServices.h"
#include "core/screen/ScreenSettings.h"
#include "core/files/StringManager.h"
#include "image/PixelFormat.h"
#include "script/ScriptFunction.h"
#include "script/ScriptManager.h"
#include "ui/Interface.h"

namespace Vorngen {

// ---- database ----

const char* CCoreDataBaseServices::GetString(int id) {
  return m_core.GetStringManager().GetString(id);
}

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

float CCoreSaveServices::GetGlobalFloat(const char* name) {
  float value = 0.0f;
  CScriptFunction::GetGlobalFloat(name, value);
  return value;
}

std::string CCoreSaveServices::GetGlobalString(const char* name) {
  std::string value;
  CScriptFunction::GetGlobalString(name, value);
  return value;
}

bool CCoreSaveServices::GetGlobalBool(const char* name) {
  bool value = false;
  CScriptFunction::GetGlobalBool(name, value);
  return value;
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

void CCoreSaveServices::ClearObjects() {
  if (CInterface* main = m_core.GetMainInterface()) main->ClearObjects();
}

bool CCoreSaveServices::HasInventoryItem(const char* name) {
  return m_core.FindItem(name) != nullptr;
}

int CCoreSaveServices::AddInventoryItem(const char* name) {
  return CScriptFunction::AddInventoryItem(name);
}

bool CCoreSaveServices::SaveGlobalArray(CSaveOutput& file, const char* name) {
  return m_core.GetScriptManager().SaveGlobalArray(&file, name);
}

bool CCoreSaveServices::ReadGlobalArray(CSaveInput& file, std::function<bool()>& apply) {
  bool read = m_core.GetScriptManager().LoadGlobalArray(&file);
  apply = [] { return true; };
  return read;
}

std::string CCoreSaveServices::DataRoot() { return m_core.GetFileManager().GetRoot(); }

std::string CCoreSaveServices::InstallPath() { return m_core.GetInstallPath(); }

// ---- screen settings and sequence files ----

namespace {
ScreenSettings CoreScreenSettings() {
  ScreenSettings settings;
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
}  // namespace

void InstallCoreLinks() {
  SetScreenSettingsSource(&CoreScreenSettings);
  CInputRecorder::SetFileReader(&ReadSequenceFile);
}

}  // namespace Vorngen
