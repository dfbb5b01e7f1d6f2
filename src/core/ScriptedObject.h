// Scripted-object root: the script handle, script file, type name, value and design size shared
// by screen modules, interfaces, the menu and scenes, and the operations the core calls on them.
#pragma once

#include <cstdint>
#include <string>

#include "script/ScriptManager.h"

namespace Vorngen {

class CScriptManager;

class CScriptedObject {
 public:
  // Listed as a live scripted object, so that a script's owner can be told to be one.
  CScriptedObject();
  virtual ~CScriptedObject();
  CScriptedObject(const CScriptedObject&) = delete;
  CScriptedObject& operator=(const CScriptedObject&) = delete;

  // The module's own set-up, run when it becomes active; the root has none.
  virtual bool Create() { return false; }
  // Stores the names and value, takes the core's game size and script manager, and loads the
  // script file under a new handle when one is given.
  virtual bool Init(const char* typeName, const char* scriptFile, float value);
  // Destroys the script once and clears the close request.
  virtual void Release();
  virtual bool Update(int ms) = 0;
  virtual void Draw() = 0;
  // Display resources, released before a display reset and rebuilt by Refresh after it.
  virtual void ReleaseResources() {}
  virtual void Refresh() = 0;
  virtual void Rebuild() = 0;
  virtual bool PlayAnimSpriteNoTimeReset(const char* /*sprite*/, const char* /*anim*/,
                                         int /*start*/) {
    return false;
  }
  virtual bool PlayAnimSprite(const char* sprite, const char* anim, int start) = 0;
  // The sprite's stop result (a frame offset), -1 for an unknown sprite.
  virtual int StopAnimSprite(const char* sprite) = 0;
  virtual bool PauseAnimSprite(const char* sprite, bool pause) = 0;

  void RequestClose() { m_closeRequest = true; }
  bool IsCloseRequested() const { return m_closeRequest; }

  ScriptHandle GetScriptHandle() const { return m_scriptHandle; }
  const std::string& GetScriptFile() const { return m_scriptFile; }
  const std::string& GetTypeName() const { return m_typeName; }
  float GetValue() const { return m_value; }
  uint16_t GetDesignWidth() const { return m_designWidth; }
  uint16_t GetDesignHeight() const { return m_designHeight; }
  CScriptManager* GetScriptManager() const { return m_scriptManager; }

 protected:
  CScriptManager* m_scriptManager = nullptr;
  ScriptHandle m_scriptHandle = kNoScript;
  std::string m_scriptFile;
  bool m_closeRequest = false;
  std::string m_typeName;
  float m_value = 100.0f;
  void* m_extra = nullptr;
  uint16_t m_designWidth = 640;
  uint16_t m_designHeight = 480;
};

}  // namespace Vorngen
