// Scene ambience: the ambient sounds of a decor or a scene, read from the level file, loaded into
// the decor's sound manager while their owner is shown and re-triggered at random; and the
// registry that tells, per sound name, which started ambience governs it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/files/FileManager.h"

namespace Vorngen {

class CSoundManagerEx;

struct AmbientSound {
  std::string name;  // lower case; also the file it is loaded from
  int32_t volume = 100;
  int32_t panning = 0;
  int32_t pitch = 0;
  int32_t chance = 100;   // percent
  int32_t period = 0;     // seconds to wait after the sound stopped
  int32_t lastTime = -1;  // ms when the wait began; -1 not waiting
  bool created = false;   // this ambience made the sound in the sound manager
};

class CSceneAmbience {
 public:
  CSceneAmbience() = default;
  // Leaves the registry when it is still started.
  virtual ~CSceneAmbience();
  CSceneAmbience(const CSceneAmbience&) = delete;
  CSceneAmbience& operator=(const CSceneAmbience&) = delete;

  // Reads an ambience block; false, with the ambience emptied, for a cut or damaged block.
  bool Read(FileHandle file);
  // Takes the sounds into use: registers this ambience for each and creates missing sounds.
  void Start(CSoundManagerEx* sounds);
  void Stop(CSoundManagerEx* sounds);
  // Plays the sounds this ambience governs whose wait is over and whose chance comes up.
  void Update(CSoundManagerEx* sounds, int32_t now);

  const std::map<int32_t, AmbientSound>& GetSounds() const { return m_sounds; }

 private:
  std::map<int32_t, AmbientSound> m_sounds;  // by index in the file
};

// Per sound name, the started ambiences that use it, most recent last.
class CAmbienceRegistry {
 public:
  static void Push(const std::string& name, const CSceneAmbience* owner);
  // Removes the most recent owner; the name goes when none is left.
  static void Pop(const std::string& name);
  static const CSceneAmbience* Top(const std::string& name);
  static bool Has(const std::string& name);
  static size_t Size();
  // Takes an ambience out of every stack (an ambience deleted while started).
  static void Forget(const CSceneAmbience* owner);
};

}  // namespace Vorngen
