// Idle animations: the candidates' rolls, the start on a target of the group, and the return.
#include "world/TicManager.h"

#include <functional>
#include <iterator>

#include "core/Engine.h"
#include "host/Random.h"
#include "script/ScriptManager.h"
#include "world/Scene.h"
#include "world/SpwItem.h"

namespace Vorngen {

namespace {
// The candidate's target character and animation; false for a name too short to hold them.
bool SplitCandidate(const std::string& name, char& target, std::string& animation) {
  // Three characters are the least that leave one for the animation: "B_wait" gives target B and
  // animation "wait".
  if (name.size() < 3) return false;
  target = name[0];
  animation = name.substr(2);
  return true;
}
}  // namespace

CTicManager& CTicManager::Instance() {
  static CTicManager manager;
  return manager;
}

bool CTicManager::TryStartTic(CSpwItem* source, uint32_t now) {
  std::vector<TicCandidate>* candidates = source ? source->GetTicCandidates() : nullptr;
  const SpwAnimation* current = source ? source->GetCurAnim() : nullptr;
  if (!m_enabled || !candidates || !current) return false;
  const std::string& currentName = source->GetCurAnimName();
  m_kept.clear();
  for (TicCandidate& candidate : *candidates) {
    if (candidate.ownerAnimation != currentName) continue;
    // The first look starts the candidate's clock, so a delay of 5000 keeps it back for 5000 ms
    // from now.
    if (candidate.lastTime == -1) candidate.lastTime = static_cast<int32_t>(now);
    // Unsigned subtraction gives the right elapsed time even after the millisecond counter wraps.
    // The roll is at most 100, so a percent of 100 passes every time.
    if (now - static_cast<uint32_t>(candidate.lastTime) >= static_cast<uint32_t>(candidate.delay) &&
        host::Rand() % 101 <= candidate.percent)
      m_kept.push_back(&candidate);
  }
  if (m_kept.empty()) return false;
  // Candidates that passed are picked with equal weight; percent has no further say.
  TicCandidate* picked = m_kept[static_cast<size_t>(host::Rand()) % m_kept.size()];
  char c = 0;
  std::string animation;
  if (!SplitCandidate(picked->name, c, animation)) return false;
  const std::string group = source->GetKeyFirstPart();
  IEngine* core = PeekEngine();
  CScene* scene = core ? core->GetCurScenePtr() : nullptr;
  if (!scene) return false;
  CSpwItem* target = nullptr;
  for (CSpwItem* sprite : scene->GetSprites()) {
    const std::string& base = sprite->GetBaseName();
    // With group "01" and target C, a base name such as "01_C" matches; the first such sprite that
    // also has the animation is taken.
    if (base.size() >= 4 && base.compare(0, 2, group) == 0 && base[3] == c &&
        sprite->FindAnim(animation.c_str())) {
      target = sprite;
      break;
    }
  }
  if (!target) return false;
  const std::string key = group + c;
  // EndTic looks the entry up by the target's GetKey followed by its current animation, so this
  // key must be built the same way, as in "01Cwait". An entry already under the key is
  // overwritten.
  Entry& entry = m_entries[key + animation];
  entry.candidate = picked;
  // Copied before the target is stopped: the target may be the source itself, whose current name
  // this refers to.
  entry.returnAnimation = currentName;
  target->StopAnimQuiet();
  target->PlayAnimNoTimeReset(animation.c_str(), -1, true);
  if (scene->GetScriptHandle() != kNoScript)
    core->GetScriptManager().ActionNotifyScript(
        scene->GetScriptHandle(), (key + " " + animation).c_str(), "StartTic", nullptr, 0);
  return true;
}

bool CTicManager::EndTic(CSpwItem* target, int32_t now) {
  if (!target || !target->GetCurAnim()) return true;
  auto it = m_entries.find(target->GetKey() + target->GetCurAnimName());
  if (it == m_entries.end()) return false;
  // The delay counts again from the end of the idle animation, not from its start.
  if (it->second.candidate) it->second.candidate->lastTime = now;
  // Copied out because the erase destroys the entry that holds the name.
  const std::string back = it->second.returnAnimation;
  m_entries.erase(it);
  target->StopAnimQuiet();
  target->PlayAnimNoTimeReset(back.c_str(), -1, false);
  return true;
}

bool CTicManager::IsAllowed(CSpwItem* sprite) const {
  // Every sprite asks every frame: the usual empty table answers without building a key.
  if (m_entries.empty() || !sprite || !sprite->GetCurAnim()) return true;
  const std::string& current = sprite->GetCurAnimName();
  m_key.assign(sprite->GetKey()).append(current);
  auto it = m_entries.find(m_key);
  return it == m_entries.end() || it->second.returnAnimation != current;
}

// Entries point into this vector, so call it before the vector is freed or its elements move.
void CTicManager::Forget(const std::vector<TicCandidate>& candidates) {
  if (candidates.empty()) return;
  // std::less orders pointers into unrelated arrays, which the plain operator does not guarantee.
  const std::less<const TicCandidate*> before;
  const TicCandidate* first = candidates.data();
  const TicCandidate* end = first + candidates.size();
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    const TicCandidate* candidate = it->second.candidate;
    it = !before(candidate, first) && before(candidate, end) ? m_entries.erase(it) : std::next(it);
  }
}

}  // namespace Vorngen
