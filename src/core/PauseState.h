// Cursor-shown / input-active state of the core, with its per-frame "changed" mark.
#pragma once

namespace Vorngen {

class CPauseState {
 public:
  virtual ~CPauseState() = default;

  void SetActive(bool active) {
    m_changed = true;
    m_active = active;
  }
  void ClearChanged() { m_changed = false; }
  bool SetPaused(bool paused) { return m_paused = paused; }

  bool IsChanged() const { return m_changed; }
  bool IsActive() const { return m_active; }
  bool IsPaused() const { return m_paused; }

 private:
  bool m_changed = false;
  bool m_active = true;
  bool m_paused = false;
};

}  // namespace Vorngen
