// Sound set of an animated sprite's animation: sound names of which one, picked at random, plays
// in 3D at the sprite's place once per arming, after a period and a chance roll, or looping
// without end; the playing sound follows the sprite.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/files/FileManager.h"
#include "render3d/3DVector.h"
#include "sound/library/SoundManager.h"

namespace Vorngen {

class CScene;
class CSoundManagerEx;

class CSpwSoundSet {
 public:
  static constexpr int kSoundCategory3D = 3;
  static constexpr int32_t kArmed = -2;
  static constexpr int32_t kTriggered = -1;

  CSpwSoundSet() = default;
  virtual ~CSpwSoundSet() = default;

  // Reads the block at the file's position; false on a cut block or a name count that the file
  // cannot hold.
  bool Read(FileHandle file);
  // Records the names among the scene's sound names and creates the sounds the manager lacks.
  void Register(CScene& scene, CSoundManagerEx& decorSounds);
  // Fills the 3D-parameter record: no cone, the distances, at the origin.
  void Init3D();
  // Plays, rolls and follows the sprite (position in world space, now in ms).
  void Update(CSoundManagerEx& decorSounds, const C3DVector& position, uint32_t now);
  // Stops the set's playing sounds and arms it.
  void StopSounds(CSoundManagerEx& decorSounds);
  void Rearm() { m_lastTime = kArmed; }
  bool IsPlayOnce() const { return m_playOnce; }

  // The sound names, in name order (each value stays 0).
  const std::map<std::string, int32_t>& GetSoundNames() const { return m_soundNames; }
  int32_t GetLastTime() const { return m_lastTime; }
  int32_t GetPeriod() const { return m_period; }
  bool IsEndlessAllowed() const { return m_endlessAllowed; }
  const Sound3DParams& GetParams() const { return m_params; }

 private:
  // Places the record at the sprite with the set's distances.
  void Place(const C3DVector& position);
  // With no sound of the set playing: rolls and plays when due; the name that plays, or null.
  const std::string* Trigger(CSoundManagerEx& decorSounds, const C3DVector& position, uint32_t now);

  std::map<std::string, int32_t> m_soundNames;
  Sound3DParams m_params;
  int32_t m_volume = 100;
  int32_t m_pitch = 0;
  int32_t m_chance = 100;
  float m_minDistance = 100.0f;
  float m_maxDistance = 1000.0f;
  int32_t m_period = 0;  // seconds
  int32_t m_lastTime = kArmed;
  bool m_playOnce = false;
  bool m_endlessAllowed = true;
};

}  // namespace Vorngen
