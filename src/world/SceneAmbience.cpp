// Scene ambience and its registry.
#include "world/SceneAmbience.h"

#include <algorithm>

#include "host/CodePage.h"
#include "host/Random.h"
#include "platform/DebugLog.h"
#include "sound/SoundManagerEx.h"
#include "world/LevelFile.h"

namespace Vorngen {

namespace {
constexpr int kSoundRecordMinBytes = 24;  // an empty name and five numbers
constexpr int kAmbientCategory = 2;

// One stack of owners per sound name, shared by all ambiences. The map is allocated on first use
// and not deleted, so ambiences destroyed at program exit can still call Forget.
std::map<std::string, std::vector<const CSceneAmbience*>>& Stacks() {
  static auto* stacks = new std::map<std::string, std::vector<const CSceneAmbience*>>();
  return *stacks;
}

std::string Lower1252(std::string text) {
  for (char& c : text) c = host::ToLower1252(c);
  return text;
}
}  // namespace

// ---- registry ----

void CAmbienceRegistry::Push(const std::string& name, const CSceneAmbience* owner) {
  Stacks()[name].push_back(owner);
}

// Removes the newest owner, whoever it is, so pushes and pops must be paired. Emptied stacks are
// erased at once, which is what lets Top call back() without testing for an empty vector.
void CAmbienceRegistry::Pop(const std::string& name) {
  auto it = Stacks().find(name);
  if (it == Stacks().end()) return;
  it->second.pop_back();
  if (it->second.empty()) Stacks().erase(it);
}

const CSceneAmbience* CAmbienceRegistry::Top(const std::string& name) {
  auto it = Stacks().find(name);
  return it == Stacks().end() ? nullptr : it->second.back();
}

bool CAmbienceRegistry::Has(const std::string& name) { return Stacks().count(name) != 0; }

size_t CAmbienceRegistry::Size() { return Stacks().size(); }

// Takes out every entry of a dying ambience, wherever it stands in the stacks, so that Top cannot
// return a dangling pointer.
void CAmbienceRegistry::Forget(const CSceneAmbience* owner) {
  for (auto it = Stacks().begin(); it != Stacks().end();) {
    auto& stack = it->second;
    stack.erase(std::remove(stack.begin(), stack.end(), owner), stack.end());
    it = stack.empty() ? Stacks().erase(it) : std::next(it);
  }
}

// ---- ambience ----

CSceneAmbience::~CSceneAmbience() { CAmbienceRegistry::Forget(this); }

bool CSceneAmbience::Read(FileHandle file) {
  m_sounds.clear();
  int32_t count = 0;
  // The minimum record size lets the count be checked against the file before the loop trusts it.
  if (!LevelFile::Count(file, count, kSoundRecordMinBytes, "sons d'ambiance")) return false;
  for (int32_t i = 0; i < count; ++i) {
    AmbientSound sound;
    if (!LevelFile::String(file, sound.name) || !LevelFile::Int32(file, sound.volume) ||
        !LevelFile::Int32(file, sound.panning) || !LevelFile::Int32(file, sound.pitch) ||
        !LevelFile::Int32(file, sound.chance) || !LevelFile::Int32(file, sound.period)) {
      LogMessage("Erreur( CSceneAmbience \\ Read ) : Erreur lecture son d'ambiance %d !\n", i);
      m_sounds.clear();
      return false;
    }
    // Registry and sound manager are both addressed by this lowered name, so names differing only
    // in case share one stack.
    sound.name = Lower1252(sound.name);
    m_sounds[i] = sound;
  }
  return true;
}

void CSceneAmbience::Start(CSoundManagerEx* sounds) {
  if (!sounds) return;
  for (auto& [index, sound] : m_sounds) {
    CAmbienceRegistry::Push(sound.name, this);
    const char* name = sound.name.c_str();
    if (!sounds->HasSound(name)) {
      sounds->CreateSound(name, name, kAmbientCategory, false, true);
      // Remembers who created the sound: Stop destroys only those made here and leaves sounds that
      // already existed.
      sound.created = true;
    } else {
      sound.created = false;
    }
    sounds->SetSoundVolume(name, sound.volume);
    sounds->SetSoundPanning(name, sound.panning);
    sounds->SetSoundPitch(name, sound.pitch);
    sound.lastTime = -1;
  }
}

void CSceneAmbience::Update(CSoundManagerEx* sounds, int32_t now) {
  if (!sounds) return;
  for (auto& [index, sound] : m_sounds) {
    // When several ambiences hold the same sound, only the newest plays it; the others resume once
    // it is popped.
    if (CAmbienceRegistry::Top(sound.name) != this) continue;
    const char* name = sound.name.c_str();
    if (sounds->IsSndPlaying(name)) continue;
    // The wait starts at the first update that finds the sound silent, so the period is a gap
    // after its end. With period 5 and a start at 10000, the draw takes place from 15000 on.
    if (sound.lastTime == -1) sound.lastTime = now;
    // The wait is taken unsigned, as the millisecond clock wraps; a negative period never ends.
    const uint32_t waited = static_cast<uint32_t>(now) - static_cast<uint32_t>(sound.lastTime);
    const int64_t period = static_cast<int64_t>(sound.period) * 1000;
    if (period < 0 || waited < period) continue;
    // The remainder runs from 0 to 100, so chance 100 always plays and chance 0 still plays on a
    // draw of 0.
    if (host::Rand() % 101 <= sound.chance) {
      if (sound.chance == 100 && sound.period == 0)
        sounds->PlaySound(name, -1, 1);
      else
        sounds->PlaySound(name, 1, 0);
    }
    // Reset after a lost draw too, so another full period passes before the next attempt.
    sound.lastTime = -1;
  }
}

// Undoes Start: gives up the registry entries, then destroys the sounds this ambience created.
void CSceneAmbience::Stop(CSoundManagerEx* sounds) {
  if (!sounds) return;
  for (auto& [index, sound] : m_sounds) {
    if (CAmbienceRegistry::Has(sound.name)) CAmbienceRegistry::Pop(sound.name);
    if (sound.created) sounds->DestroySound(sound.name.c_str());
  }
}

}  // namespace Vorngen
