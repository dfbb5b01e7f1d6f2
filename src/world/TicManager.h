// Idle animations: the candidates an animation of an animated sprite carries, and the global
// table of idle animations in progress, which brings each target back to the animation it left.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Vorngen {

class CSpwItem;

// One idle animation that an animation of a sprite may start.
struct TicCandidate {
  // The first character names the target in the owner's group (the fourth character of its
  // file's base name), the second is not used, the rest is the animation to play.
  std::string name;
  std::string ownerAnimation;  // the candidate applies while this animation is current
  int32_t percent = 0;
  int32_t delay = 0;      // ms since the candidate's last time
  int32_t lastTime = -1;  // -1: not considered yet
};

class CTicManager {
 public:
  struct Entry {
    TicCandidate* candidate = nullptr;
    std::string returnAnimation;
  };

  static CTicManager& Instance();

  // At the end of a pass of the source's endless loop: rolls its candidates and starts one on
  // its target; true when an idle animation started.
  bool TryStartTic(CSpwItem* source, uint32_t now);
  // When an animation of the target ends with nothing to follow: true when it was an idle
  // animation and the target went back to its return animation (or has no animation).
  bool EndTic(CSpwItem* target, int32_t now);
  // False while the sprite plays an idle animation whose return animation has the same name.
  bool IsAllowed(CSpwItem* sprite) const;
  void Clear() { m_entries.clear(); }
  // Drops the entries of these candidates (their sprite's record is being freed).
  void Forget(const std::vector<TicCandidate>& candidates);

  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool IsEnabled() const { return m_enabled; }
  const std::map<std::string, Entry>& Entries() const { return m_entries; }

 private:
  std::map<std::string, Entry> m_entries;
  std::vector<TicCandidate*> m_kept;  // reused by every roll
  mutable std::string m_key;          // reused by every lookup
  bool m_enabled = true;
};

}  // namespace Vorngen
