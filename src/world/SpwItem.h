// Animated sprite item as scenes and decors use it: layer, sprite key, 3D frame, animations and
// the saved states. Until the sprites land it registers no loader and plays nothing; scenes file
// and drive it through these calls.
#pragma once

#include <cstdint>
#include <string>

#include "render3d/Frame.h"
#include "world/Item.h"

namespace Vorngen {

class CDecor;
struct SpwAnimation;

// Saved animation state of a sprite in its decor, under the sprite key.
struct SpriteState {
  std::string animation;
  int32_t frameOffset = 0;
  int32_t loopCounter = 0;
  int32_t phase = 0;
  bool visible = true;
};

class CSpwItem : public CItem {
 public:
  CSpwItem() : CItem(kItemSpw) {}

  static bool RegisterLoader() { return true; }
  // Enables or disables mouse handling of every animated sprite item.
  static void SetMouseEnabled(bool enabled) { s_mouseEnabled = enabled; }
  static bool IsMouseEnabled() { return s_mouseEnabled; }

  // 0: drawn into the panorama faces (".SPW"), 1: drawn over the screen.
  virtual int32_t GetLayer() const { return 0; }
  // The sprite key (two first characters and the fourth of the file's base name) and its
  // first part (the two first characters).
  virtual std::string GetKey() const { return std::string(); }
  virtual std::string GetKeyFirstPart() const { return GetKey().substr(0, 2); }
  virtual CFrame GetFrame() { return m_frame; }
  virtual void SetFrame(const CFrame& frame) { m_frame = frame; }
  virtual const SpwAnimation* FindAnim(const char* /*name*/) const { return nullptr; }
  virtual bool PlayAnim(const char* /*animation*/, int32_t /*start*/, bool /*restart*/) {
    return false;
  }
  virtual bool PlayAnimNoTimeReset(const char* /*animation*/, int32_t /*start*/, bool /*restart*/) {
    return false;
  }
  // The frame offset in the phase, or 0.
  virtual int32_t StopAnim() { return 0; }
  virtual void SetPaused(bool paused) { m_paused = paused; }
  bool IsPaused() const { return m_paused; }
  // Called by the scene when it is deactivated and activated.
  virtual bool SaveState(CDecor* /*decor*/) { return true; }
  virtual bool RestoreState(CDecor* /*decor*/) { return true; }

 protected:
  CFrame m_frame;
  bool m_paused = false;

 private:
  static inline bool s_mouseEnabled = true;
};

}  // namespace Vorngen
