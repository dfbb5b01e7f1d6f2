// Decor as the engine core uses it: the per-frame update, its sounds, the current scene and the
// scene camera frame. The world model fills in the rest.
#pragma once

#include <string>

#include "render3d/Frame.h"

namespace Vorngen {

class CItem;
class CScene;

class CDecor {
 public:
  CDecor() = default;
  explicit CDecor(std::string name) : m_name(std::move(name)) {}
  virtual ~CDecor() = default;
  CDecor(const CDecor&) = delete;
  CDecor& operator=(const CDecor&) = delete;

  // Updates the current scene when it is active, then the decor's sounds.
  virtual void Update(int /*ms*/) {}
  // Feeds the engine time to the decor's sounds and ambience.
  virtual void UpdateSounds() {}
  // The camera frame of the current scene for its background item.
  virtual CFrame GetCurSceneFrame(CItem* /*background*/) { return CFrame(); }
  // The current scene, or null when the decor has none.
  virtual CScene* GetCurScene() { return nullptr; }

  const std::string& GetName() const { return m_name; }

 protected:
  std::string m_name;
};

}  // namespace Vorngen
