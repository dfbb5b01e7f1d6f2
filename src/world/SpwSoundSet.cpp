// Sprite sound sets: the level-file block, registration, and the per-frame trigger.
#include "world/SpwSoundSet.h"

#include <iterator>

#include "host/Random.h"
#include "sound/SoundManagerEx.h"
#include "world/LevelFile.h"
#include "world/Scene.h"
#include "world/SpriteSound3D.h"

namespace Vorngen {

namespace {
constexpr int kSoundNameMinBytes = 4;
constexpr int32_t kPeriodEndlessRoll = -2;
constexpr int32_t kPeriodPlayOnce = -1;
}  // namespace

// Consumes the block in its stored order, so the calls must keep this sequence. On false, the
// fields and names read so far stay set.
bool CSpwSoundSet::Read(FileHandle file) {
  int32_t period = 0, count = 0;
  if (!LevelFile::Int32(file, m_volume) || !LevelFile::Int32(file, m_pitch) ||
      !LevelFile::Int32(file, m_chance) || !LevelFile::Float(file, m_minDistance) ||
      !LevelFile::Float(file, m_maxDistance) || !LevelFile::Int32(file, period) ||
      !LevelFile::Count(file, count, kSoundNameMinBytes, "sons"))
    return false;
  // Both special values become period 0 and differ only in the flags: -1 gives one attempt per
  // arming, -2 repeats but never as an endless loop. A period of 3 is kept as 3 seconds.
  m_period = period == kPeriodEndlessRoll || period == kPeriodPlayOnce ? 0 : period;
  m_playOnce = period == kPeriodPlayOnce;
  m_endlessAllowed = period != kPeriodEndlessRoll;
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    if (!LevelFile::String(file, name)) return false;
    // A repeated name is dropped by the map, so it gains no extra weight in the random pick.
    m_soundNames.emplace(std::move(name), 0);
  }
  return true;
}

void CSpwSoundSet::Register(CScene& scene, CSoundManagerEx& decorSounds) {
  for (const auto& entry : m_soundNames) {
    const char* name = entry.first.c_str();
    scene.SceneSoundNames()[entry.first] = entry.first;
    // Sets may share a sound name; only the first to register it creates the sound.
    if (!decorSounds.HasSound(name))
      decorSounds.CreateSound(name, name, kSoundCategory3D, false, true);
  }
}

// Uses the distances filled by Read, so it has to run after it.
void CSpwSoundSet::Init3D() {
  ISpriteSound3D& link = SpriteSound3D();
  link.Init3DParams(m_params);
  link.Set3DConeAngles(m_params, 0, 0);
  link.Set3DConeOrientation(m_params, 0.0f, 0.0f, -m_maxDistance);
  link.Set3DConeOutsideVolume(m_params, 100);
  link.Set3DMaxDistance(m_params, m_maxDistance);
  link.Set3DMinDistance(m_params, m_minDistance);
  link.Set3DPosition(m_params, 0.0f, 0.0f, 0.0f);
}

void CSpwSoundSet::Place(const C3DVector& position) {
  ISpriteSound3D& link = SpriteSound3D();
  link.Set3DPosition(m_params, position.x, position.y, position.z);
  link.Set3DMaxDistance(m_params, m_maxDistance);
  link.Set3DMinDistance(m_params, m_minDistance);
}

const std::string* CSpwSoundSet::Trigger(CSoundManagerEx& decorSounds, const C3DVector& position,
                                         uint32_t now) {
  // Unsigned: periods from the file may be any int32.
  const uint32_t periodMs = static_cast<uint32_t>(m_period) * 1000u;
  if (m_lastTime == kArmed) {
    // Backdates the last time so that the first call passes the wait: with period 3 and now 10000
    // it becomes 6999, and 3001 ms have elapsed.
    m_lastTime = static_cast<int32_t>(now - periodMs - 1u);
  } else {
    // Update calls here only while none of the set's sounds plays, so the period counts from the
    // end of the last sound, or from the call after a failed roll.
    if (m_lastTime == kTriggered) m_lastTime = static_cast<int32_t>(now);
    if (m_playOnce) return nullptr;
  }
  if (now - static_cast<uint32_t>(m_lastTime) < periodMs) return nullptr;
  // The roll is 0 to 100: chance 100 always passes, 30 passes on 31 of 101 values, and 0 still
  // passes on a roll of 0.
  if (host::Rand() % 101 > m_chance || m_soundNames.empty()) {
    m_lastTime = kTriggered;
    return nullptr;
  }
  auto picked = m_soundNames.begin();
  std::advance(picked, host::Rand() % static_cast<int>(m_soundNames.size()));
  const char* name = picked->first.c_str();
  Place(position);
  decorSounds.SetSoundVolume(name, m_volume);
  decorSounds.SetSoundPitch(name, m_pitch);
  const bool endless = m_period == 0 && m_chance == 100 && !m_playOnce && m_endlessAllowed;
  SpriteSound3D().PlaySound3D(decorSounds, name, m_params, endless ? -1 : 1, endless);
  m_lastTime = kTriggered;
  // Points at the map's own key, so it holds only while that entry exists.
  return &picked->first;
}

void CSpwSoundSet::Update(CSoundManagerEx& decorSounds, const C3DVector& position, uint32_t now) {
  const std::string* playing = nullptr;
  // The first playing name in map order is the one that follows the sprite; a new trigger waits
  // until none plays.
  for (const auto& entry : m_soundNames)
    if (decorSounds.IsSndPlaying(entry.first.c_str())) {
      playing = &entry.first;
      break;
    }
  if (!playing) playing = Trigger(decorSounds, position, now);
  if (!playing) return;
  Place(position);
  SpriteSound3D().Update3DInfo(decorSounds, playing->c_str(), m_params);
}

void CSpwSoundSet::StopSounds(CSoundManagerEx& decorSounds) {
  for (const auto& entry : m_soundNames)
    if (decorSounds.IsSndPlaying(entry.first.c_str())) decorSounds.StopSound(entry.first.c_str());
  Rearm();
}

}  // namespace Vorngen
