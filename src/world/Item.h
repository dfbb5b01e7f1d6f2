// Item base as the engine core uses it: name, script handle and the per-frame and display
// operations. The world model fills in the rest.
#pragma once

#include <string>

#include "script/ScriptManager.h"

namespace Vorngen {

class CItem {
 public:
  CItem() = default;
  explicit CItem(std::string name) : m_name(std::move(name)) {}
  virtual ~CItem() = default;
  CItem(const CItem&) = delete;
  CItem& operator=(const CItem&) = delete;

  virtual void Release() {}
  virtual void Draw() {}
  virtual void Update(int /*ms*/) {}
  virtual void SetPosition(float x, float y) {
    m_x = x;
    m_y = y;
  }
  virtual void ReleaseSurfaces() {}
  virtual void Refresh() {}

  void SetScriptHandle(ScriptHandle handle) { m_scriptHandle = handle; }
  ScriptHandle GetScriptHandle() const { return m_scriptHandle; }
  const std::string& GetName() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  float GetX() const { return m_x; }
  float GetY() const { return m_y; }

 protected:
  std::string m_name;
  ScriptHandle m_scriptHandle = kNoScript;
  float m_x = 0.0f;
  float m_y = 0.0f;
};

}  // namespace Vorngen
