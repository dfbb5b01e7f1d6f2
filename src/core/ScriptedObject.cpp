// Scripted-object root: script creation at Init and its single destruction at Release.
#include "core/ScriptedObject.h"

#include "core/Engine.h"
#include "script/LiveObjects.h"
#include "script/ScriptManager.h"

namespace Vorngen {

// Ties a script's lifetime to its owner: Init takes the engine's game size and script manager and
// creates the script under a new handle, and Release destroys it.
CScriptedObject::CScriptedObject() { CLiveObjects::Add(this, LiveObjectKind::ScriptedObject); }

CScriptedObject::~CScriptedObject() {
  // Derived parts are already gone in a base destructor, so this class's own Release is named
  // outright.
  CScriptedObject::Release();
  CLiveObjects::Remove(this);
}

bool CScriptedObject::Init(const char* typeName, const char* scriptFile, float value) {
  if (scriptFile) m_scriptFile = scriptFile;
  m_typeName = typeName ? typeName : "";
  m_value = value;
  IEngine* core = GetEngine();
  if (core) {
    m_designWidth = core->GetGameWidth();
    m_designHeight = core->GetGameHeight();
    m_scriptManager = &core->GetScriptManager();
  }
  if (m_scriptFile.empty()) {
    m_scriptHandle = kNoScript;
    return true;
  }
  m_scriptHandle = CScriptManager::NewScriptHandle();
  if (!m_scriptManager) return false;
  return m_scriptManager->CreateScript(this, m_scriptHandle, m_scriptFile.c_str());
}

void CScriptedObject::Release() {
  if (m_scriptManager && m_scriptHandle != kNoScript) {
    m_scriptManager->DestroyScript(m_scriptHandle);
    // The null manager is what makes a second Release skip DestroyScript; the handle keeps its
    // value.
    m_scriptManager = nullptr;
  }
  m_closeRequest = false;
}

}  // namespace Vorngen
