// Scene as the engine core uses it: drawing, view turns, activation around a display reset,
// item lookup and the camera frame. The world model fills in the rest.
#pragma once

#include <string>

#include "core/ScriptedObject.h"

namespace Vorngen {

class CItem;
class CFrame;

class CScene : public CScriptedObject {
 public:
  // Turns to a view; true when the view exists.
  virtual bool View(const char* /*view*/, bool /*smooth*/) { return false; }
  // The view turn started by View has completed.
  virtual bool IsViewDone() const { return true; }
  // The scene's camera frame, placed relative to the given root frame; null without a camera.
  virtual CFrame* GetCameraFrame(CFrame* /*root*/) { return nullptr; }
  virtual void Activate() { m_active = true; }
  virtual void Deactivate() { m_active = false; }
  // Item by exact name, or null.
  virtual CItem* FindItem(const char* /*name*/) { return nullptr; }

  const std::string& GetName() const { return m_name; }
  int GetKind() const { return m_kind; }  // 0: panorama scene
  bool IsActive() const { return m_active; }
  CItem* GetBackground() const { return m_background; }

  bool Update(int /*ms*/) override { return true; }
  void Draw() override {}
  void Refresh() override {}
  void Rebuild() override {}
  bool PlayAnimSprite(const char*, const char*, int) override { return false; }
  bool StopAnimSprite(const char*) override { return false; }
  bool PauseAnimSprite(const char*, bool) override { return false; }

 protected:
  std::string m_name;
  int m_kind = 0;
  bool m_active = false;
  CItem* m_background = nullptr;
};

}  // namespace Vorngen
