// The sound manager: named sounds, fades, category volumes, the per-frame update and listener,
// and the notifications to scripts.
#include "sound/SoundManagerEx.h"

#include <cmath>

#include "core/Engine.h"
#include "platform/DebugLog.h"
#include "render3d/Frame.h"
#include "script/ScriptManager.h"
#include "sound/Sound.h"
#include "sound/SoundSystem.h"

namespace Vorngen {

namespace {

// Keeps the game's sounds in a map by name, which owns them, and drives them once per frame. Most
// calls look a sound up by name and pass the request to it; Update then restarts or ends finished
// plays, moves the fades and places the listener, in that order. Fades point to sounds without
// owning them, so a fade has to go before its sound is erased. Scripts are told of ends and
// repeats and may change the map while they run, so code that calls them finds its sound again by
// name afterwards.
SpriteSound3DFinder g_spriteSound3DFinder = nullptr;

// True means the caller has to give up; the operation name only serves the log line.
bool BadName(const char* name, const char* operation) {
  if (name) return false;
  LogMessage("Erreur( CSoundManagerEx \\ %s ) : Argument invalide !\n", operation);
  return true;
}

}  // namespace

// Hands back the finder used before, so a caller can put it back later. Null switches
// PlaySound3DEntity off.
SpriteSound3DFinder SetSpriteSound3DFinder(SpriteSound3DFinder finder) {
  SpriteSound3DFinder previous = g_spriteSound3DFinder;
  g_spriteSound3DFinder = finder;
  return previous;
}

CSoundManagerEx::CSoundManagerEx() = default;

CSoundManagerEx::~CSoundManagerEx() { DestroyAllSounds(); }

// The fades go first because they hold plain pointers to the sounds. Destroying a sound stops and
// unloads it, and no script is told.
void CSoundManagerEx::DestroyAllSounds() {
  m_fades.clear();
  m_sounds.clear();
  m_scriptHandle = -1;
}

// Logs an unknown name, so it suits calls that expect the sound to exist; HasSound asks the same
// without a log line.
CSound* CSoundManagerEx::GetNameSnd(const char* name) {
  if (!name) return nullptr;
  auto it = m_sounds.find(name);
  if (it == m_sounds.end()) {
    LogMessage("Erreur( CSoundManagerEx \\ GetNameSnd ) : Son introuvable : <%s> !\n", name);
    return nullptr;
  }
  return it->second.get();
}

bool CSoundManagerEx::HasSound(const char* name) { return name && m_sounds.count(name) != 0; }

// A copy, so that callers can stop or destroy sounds while they walk the list.
std::vector<std::string> CSoundManagerEx::Names() const {
  std::vector<std::string> names;
  names.reserve(m_sounds.size());
  for (const auto& entry : m_sounds) names.push_back(entry.first);
  return names;
}

// ---- creation and destruction ----

bool CSoundManagerEx::CreateNamed(const char* name, const char* file, int category, bool autoDelete,
                                  bool loadNow, bool stream, const char* operation) {
  if (!name || !file || (stream && !*file)) {
    LogMessage("Erreur( CSoundManagerEx \\ %s ) : Argument invalide !\n", operation);
    return false;
  }
  // A name in use is refused without a log line, and the existing sound stays untouched.
  if (m_sounds.count(name)) return false;
  std::unique_ptr<CSound> sound(new (std::nothrow) CSound());
  if (!sound) {
    LogMessage("Erreur( CSoundManagerEx \\ %s ) : Erreur d'allocation mémoire !\n", operation);
    return false;
  }
  const uint32_t kind = static_cast<uint32_t>(category);
  const bool made = stream ? sound->CreateStream(file, kind, autoDelete, &SoundLibrary())
                           : sound->Create(file, kind, autoDelete, loadNow, &SoundLibrary());
  // The sound enters the map only once it is complete. After a failure, such as a sample with
  // loadNow that does not load, the unique_ptr frees it and the name stays free.
  if (!made) return false;
  m_sounds[name] = std::move(sound);
  return true;
}

bool CSoundManagerEx::CreateSound(const char* name, const char* file, int category, bool autoDelete,
                                  bool loadNow) {
  return CreateNamed(name, file, category, autoDelete, loadNow, false, "CreateSound");
}

bool CSoundManagerEx::CreateStream(const char* name, const char* file, int category,
                                   bool autoDelete) {
  return CreateNamed(name, file, category, autoDelete, false, true, "CreateStream");
}

// Ends the sound without telling the scripts. The object's destructor does the stopping and
// unloading.
bool CSoundManagerEx::DestroySound(const char* name) {
  if (!name) {
    LogMessage("Erreur( CSoundManagerEx \\ DestroySound ) : Argument invalide( ptr ) !\n");
    return false;
  }
  if (!*name) {
    LogMessage("Erreur( CSoundManagerEx \\ DestroySound ) : Argument invalide( vide ) !\n");
    return false;
  }
  auto it = m_sounds.find(name);
  if (it == m_sounds.end()) return false;
  // Otherwise the next UpdateFades would use a pointer to a destroyed sound.
  RemoveFade(it->second.get());
  m_sounds.erase(it);
  return true;
}

// Erases only if the name still belongs to this very sound, since a script may have destroyed it
// and created another under the same name.
void CSoundManagerEx::EraseSound(const std::string& name, CSound* sound) {
  auto it = m_sounds.find(name);
  if (it == m_sounds.end() || it->second.get() != sound) return;
  RemoveFade(sound);
  m_sounds.erase(it);
}

// ---- fades ----

void CSoundManagerEx::RemoveFade(CSound* sound) {
  // A sound has at most one fade, because SetFade removes the old one before it adds another, so
  // the first match ends the search.
  for (auto it = m_fades.begin(); it != m_fades.end(); ++it) {
    if (it->sound == sound) {
      m_fades.erase(it);
      return;
    }
  }
}

void CSoundManagerEx::CancelFade(CSound* sound) {
  for (const SoundFade& fade : m_fades) {
    if (fade.sound != sound) continue;
    // A fade down that is broken off gives the sound its starting volume back: 80 to 0 cancelled
    // at 30 returns to 80. A fade up leaves the volume it has reached.
    if (fade.rate < 0.0f) sound->SetVolume(static_cast<float>(fade.start));
    break;
  }
  RemoveFade(sound);
}

bool CSoundManagerEx::SetFade(const char* name, int ms, uint32_t start, uint32_t target) {
  CSound* sound = GetNameSnd(name);
  if (!sound) return false;
  RemoveFade(sound);
  // The sound jumps to the start volume at once, whatever its volume was before.
  sound->SetVolume(static_cast<float>(start));
  // The rate is in volume units per second: 0 to 80 in 2000 ms gives 40. With 0 ms only its sign
  // counts, as it decides whether the sound stops at the end.
  SoundFade fade{sound, target, start, 0.0f, ms == 0};
  const float change = static_cast<float>(target) - static_cast<float>(start);
  if (ms != 0)
    fade.rate = change * 1000.0f / static_cast<float>(ms);
  else  // complete at the next update, as a fade down unless the target is above the start
    fade.rate = target > start ? 1.0f : -1.0f;
  m_fades.push_back(fade);
  return true;
}

bool CSoundManagerEx::FadeInSound(const char* name, int ms, int start, int target, int count) {
  if (target < start) {
    LogMessage(
        "Erreur( CSoundManagerEx \\ FadeInSound ) : Le volume initial doit être "
        "inférieur au volume final !\n");
    return false;
  }
  // Has to come before SetFade, because Play cancels the fade of the sound and would take the new
  // one away at once.
  if (!PlaySound(name, count, 0)) return false;
  return SetFade(name, ms, static_cast<uint32_t>(start), static_cast<uint32_t>(target));
}

// Does not start the sound. When the target is reached, UpdateFades also stops it.
bool CSoundManagerEx::FadeOutSound(const char* name, int ms, int start, int target) {
  if (start < target) {
    LogMessage(
        "Erreur( CSoundManagerEx \\ FadeInSound ) : Le volume initial doit être "
        "supérieur au volume final !\n");
    return false;
  }
  return SetFade(name, ms, static_cast<uint32_t>(start), static_cast<uint32_t>(target));
}

// ---- playing ----

bool CSoundManagerEx::Play(const char* name, const Sound3DParams* params, int count, bool loop) {
  if (BadName(name, "PlaySound")) return false;
  CSound* sound = GetNameSnd(name);
  if (!sound) return false;
  // A sound played again during its fade out thus starts at the volume the fade began with and not
  // at the faded one.
  CancelFade(sound);
  return params ? sound->Play3D(*params, count, loop) : sound->Play(count, loop);
}

bool CSoundManagerEx::PlaySound(const char* name, int count, int flag) {
  return Play(name, nullptr, count, flag != 0);
}

bool CSoundManagerEx::PlaySound3D(const char* name, const Sound3DParams& params, int count,
                                  bool loop) {
  return Play(name, &params, count, loop);
}

// The position comes from the installed finder, which looks in the current scene. Without an
// engine, a scene, a finder or a result nothing is played. Such a sound is never looped by the
// library.
bool CSoundManagerEx::PlaySound3DEntity(const char* name, int count, const char* spriteKey,
                                        const char* animation) {
  IEngine* core = PeekEngine();
  CScene* scene = core ? core->GetCurScenePtr() : nullptr;
  if (!scene || !g_spriteSound3DFinder) return false;
  const Sound3DParams* params = g_spriteSound3DFinder(*scene, spriteKey, animation);
  return params && PlaySound3D(name, *params, count, false);
}

bool CSoundManagerEx::StopSound(const char* name) {
  if (BadName(name, "StopSound")) return false;
  CSound* sound = GetNameSnd(name);
  if (!sound) return false;
  const std::string key = name;  // the caller's text may go with the sound
  // Without this the fade would go on after the stop, and the next play would begin at the
  // half-faded volume.
  CancelFade(sound);
  const bool stopped = sound->Stop();
  // Runs while the sound is still in the map, because the category for the message is read from
  // it.
  NotifyStopped(key);
  auto it = m_sounds.find(key);  // the scripts may have changed the map
  // The pointer is compared before it is used: if a handler has destroyed the sound, the test ends
  // before IsAutoDelete is called on it.
  if (it != m_sounds.end() && it->second.get() == sound && sound->IsAutoDelete())
    EraseSound(key, sound);
  return stopped;
}

// Asks the map directly, so an unknown name is simply not playing and is not logged. A paused
// sound counts as playing.
bool CSoundManagerEx::IsSndPlaying(const char* name) {
  if (BadName(name, "IsSndPlaying")) return false;
  auto it = m_sounds.find(name);
  return it != m_sounds.end() && it->second->IsPlaying();
}

bool CSoundManagerEx::Update3DInfo(const char* name, const Sound3DParams& params) {
  if (BadName(name, "Update3DInfo")) return false;
  CSound* sound = GetNameSnd(name);
  return sound && sound->Update3DInfo(params);
}

bool CSoundManagerEx::PauseSound(const char* name) {
  if (BadName(name, "PauseSound")) return false;
  CSound* sound = GetNameSnd(name);
  return sound && sound->Pause();
}

bool CSoundManagerEx::ResumeSound(const char* name) {
  if (BadName(name, "ResumeSound")) return false;
  CSound* sound = GetNameSnd(name);
  return sound && sound->Resume();
}

// ---- settings ----

bool CSoundManagerEx::SetSoundVolume(const char* name, int volume) {
  if (BadName(name, "SetSoundVolume")) return false;
  CSound* sound = GetNameSnd(name);
  // A negative volume becomes a huge unsigned number, which SetVolume refuses as above 100.
  return sound && sound->SetVolume(static_cast<float>(static_cast<unsigned>(volume)));
}

bool CSoundManagerEx::SetSoundPanning(const char* name, int panning) {
  if (BadName(name, "SetSoundPanning")) return false;
  CSound* sound = GetNameSnd(name);
  return sound && sound->SetPan(panning);
}

bool CSoundManagerEx::SetSoundPitch(const char* name, int steps) {
  if (BadName(name, "SetSoundPitch")) return false;
  CSound* sound = GetNameSnd(name);
  return sound && sound->SetPitch(steps);
}

bool CSoundManagerEx::SetSoundFrequency(const char* name, int hz) {
  if (BadName(name, "SetSoundPitch")) return false;
  CSound* sound = GetNameSnd(name);
  return sound && sound->SetFrequency(hz);
}

bool CSoundManagerEx::SetPlayPositionSnd(const char* name, int ms) {
  if (BadName(name, "SetPlayPositionSnd")) return false;
  CSound* sound = GetNameSnd(name);
  return sound && sound->SetPlayPosition(ms);
}

// -1 marks an unknown sound, as a real volume is never negative. Fractions picked up during a fade
// are dropped: 35.6 reads as 35.
int CSoundManagerEx::GetSoundVolume(const char* name) {
  if (BadName(name, "GetSoundVolume")) return -1;
  CSound* sound = GetNameSnd(name);
  return sound ? static_cast<int>(sound->GetVolume()) : -1;
}

// An unknown sound gives 0, the same as one with unchanged pitch; HasSound tells them apart.
int CSoundManagerEx::GetSoundPitch(const char* name) {
  if (BadName(name, "GetSoundPitch")) return 0;
  CSound* sound = GetNameSnd(name);
  return sound ? sound->GetPitch() : 0;
}

int CSoundManagerEx::GetSoundPanning(const char* name) {
  if (BadName(name, "GetSoundPanning")) return 0;
  CSound* sound = GetNameSnd(name);
  return sound ? sound->GetPan() : 0;
}

// ---- category volumes ----

void CSoundManagerEx::SetCategory(uint32_t category, float volume, const char* operation) {
  if (!(volume >= 0.0f && volume <= 100.0f)) {  // also refuses not a number
    LogMessage("Erreur( CSoundManagerEx \\ %s ) : Argument invalide !\n", operation);
    return;
  }
  // Callers use 0 to 100 and the sounds multiply by 0 to 1, so 50 is stored as 0.5. The getters
  // below turn it back.
  SetCategoryVolume(category, volume * 0.01f);
  // Setting each sound's own volume again makes it pick up the new factor. Idle sounds only store
  // the same value and get the factor at their next play.
  for (auto& entry : m_sounds)
    if (entry.second && entry.second->GetCategory() == category)
      entry.second->SetVolume(entry.second->GetVolume());
}

void CSoundManagerEx::SetSfxVolume(float volume) { SetCategory(kSoundSfx, volume, "SetSfxVolume"); }
void CSoundManagerEx::SetVoiceVolume(float volume) {
  SetCategory(kSoundVoice, volume, "SetVoiceVolume");
}
void CSoundManagerEx::SetAmbientVolume(float volume) {
  SetCategory(kSoundAmbient, volume, "SetAmbientVolume");
}
void CSoundManagerEx::SetSfx3dVolume(float volume) {
  SetCategory(kSoundSfx3d, volume, "SetSfx3dVolume");
}
float CSoundManagerEx::GetSfxVolume() { return GetCategoryVolume(kSoundSfx) * 100.0f; }
float CSoundManagerEx::GetVoiceVolume() { return GetCategoryVolume(kSoundVoice) * 100.0f; }
float CSoundManagerEx::GetAmbientVolume() { return GetCategoryVolume(kSoundAmbient) * 100.0f; }
float CSoundManagerEx::GetSfx3dVolume() { return GetCategoryVolume(kSoundSfx3d) * 100.0f; }

// ---- all sounds ----

void CSoundManagerEx::StopAllSounds() {
  // StopSound can erase the sound and run script handlers, so the walk uses a copy of the names
  // and checks that each one still exists.
  for (const std::string& name : Names())
    if (m_sounds.count(name)) StopSound(name.c_str());
}

void CSoundManagerEx::DestroyVoiceSounds() {
  for (const std::string& name : Names()) {
    auto it = m_sounds.find(name);
    if (it == m_sounds.end() || !it->second || it->second->GetCategory() != kSoundVoice) continue;
    it->second->Release();
    // Erased before the message goes out, so a handler already finds the name free and can create
    // a new voice under it.
    EraseSound(name, it->second.get());
    // Without a scene script handle nobody is told here, not even the interface script that
    // NotifyScripts would otherwise reach.
    if (m_scriptHandle != -1) NotifyScripts(name, false, true, kSoundVoice);
  }
}

// ---- notifications ----

void CSoundManagerEx::NotifyScripts(const std::string& name, bool looped, bool ended,
                                    uint32_t category) {
  IEngine* core = PeekEngine();
  if (!core) return;
  CScriptManager& scripts = core->GetScriptManager();
  const uint8_t kind = static_cast<uint8_t>(category);
  // The callers pass either looped, when a play has ended and the next has begun, or ended, when
  // the sound is over.
  if (m_scriptHandle != -1)
    scripts.SoundNotifyScript(m_scriptHandle, name.c_str(), looped, ended, kind);
  ScriptHandle ui = kNoScript;
  // The interface script hears of the sounds too, unless it is the same script, which would then
  // get each message twice.
  if (core->GetInterfaceScriptHandle(ui) && ui != m_scriptHandle)
    scripts.SoundNotifyScript(ui, name.c_str(), looped, ended, kind);
}

// Does nothing if the name has left the map, since the category could no longer be read.
void CSoundManagerEx::NotifyStopped(const std::string& name) {
  auto it = m_sounds.find(name);
  if (it == m_sounds.end() || !it->second) return;
  NotifyScripts(name, false, true, it->second->GetCategory());
}

// ---- the per-frame update ----

void CSoundManagerEx::Update(int ms) {
  UpdateSounds();
  // The first call has no earlier time to measure from, so it only notes the time; fades and
  // listener start with the second. Calls at 1000 and 1016 give a step of 16 ms.
  if (m_lastUpdate == -1) {
    m_lastUpdate = ms;
    return;
  }
  const int dt = ms - m_lastUpdate;
  m_lastUpdate = ms;
  UpdateFades(dt);
  UpdateListener();
}

void CSoundManagerEx::OnAppActivate(bool active) {
  if (!active) {
    for (auto& [name, sound] : m_sounds) {
      // Held are only sounds with further plays to come that UpdateSounds has to start. Single
      // plays and sounds looped by the library go on, and a sound already paused is left out so
      // that the return does not resume it.
      if (!sound || !sound->IsPlaying() || sound->IsPaused() || sound->IsLibraryLooping() ||
          sound->GetRepetitions() == 0)
        continue;
      // Names are kept and not pointers, because a sound may be destroyed before the program is
      // active again.
      if (sound->Pause()) m_heldForFocus.push_back(name);
    }
    return;
  }
  std::vector<std::string> held;
  // The swap empties the member list, so each hold is undone at most once.
  held.swap(m_heldForFocus);
  for (const std::string& name : held) {
    auto it = m_sounds.find(name);
    // A sound that was destroyed, stopped or resumed in the meantime is passed over.
    if (it != m_sounds.end() && it->second && it->second->IsPaused()) it->second->Resume();
  }
}

void CSoundManagerEx::UpdateSounds() {
  for (auto it = m_sounds.begin(); it != m_sounds.end();) {
    CSound* sound = it->second.get();
    if (!sound) {
      LogMessage("Erreur ( CSoundManagerEx \\ Update ) : Le son scanné est NULL !\n");
      ++it;
      continue;
    }
    // Paused sounds are left out before the library is asked, so a pause cannot be mistaken for
    // the end of a play.
    if (!sound->IsPlaying() || sound->IsPaused()) {
      ++it;
      continue;
    }
    if (sound->IsLibraryPlaying()) {
      sound->TrackVoicePosition();
      ++it;
      continue;
    }
    // The handlers told of the end may create, play, stop or destroy sounds: the walk goes on
    // after this name, found again.
    const std::string name = it->first;
    // Read before any handler runs, as the sound may be gone afterwards.
    const int left = sound->GetRepetitions();
    const uint32_t category = sound->GetCategory();
    if (left == 0) {
      // Stopped before the scripts hear of it, so a handler that plays the sound again is not
      // undone by this stop.
      sound->Stop();
      NotifyScripts(name, false, true, category);
      auto again = m_sounds.find(name);
      if (again != m_sounds.end() && again->second.get() == sound && sound->IsAutoDelete())
        EraseSound(name, sound);
    } else {
      // A count of 3 starts with 2 left. The first end plays with 2 and leaves 1, the second plays
      // with 1 and leaves 0, and the third takes the branch above: three plays in all.
      if (left > 0) {
        sound->Stop();
        sound->Play(left, false);  // leaves left - 1
      } else {
        // An endless sound that the library does not loop itself starts again here, so each round
        // reaches the scripts as a repeat.
        sound->Play(-1, false);
      }
      NotifyScripts(name, true, false, category);
    }
    // Finds the next greater name even if this one has been erased. Sounds created by a handler
    // are visited in this pass only if their names sort after it.
    it = m_sounds.upper_bound(name);
  }
}

void CSoundManagerEx::UpdateFades(int dt) {
  for (size_t i = 0; i < m_fades.size();) {
    // A copy, because the entry is erased below while its values are still needed.
    const SoundFade fade = m_fades[i];
    // A fade waits while its sound is paused. An instant one does not need time to have passed.
    if ((dt <= 0 && !fade.instant) || fade.sound->IsPaused()) {
      ++i;
      continue;
    }
    const float target = static_cast<float>(fade.target);
    bool complete = fade.instant;
    if (!complete) {
      // A fade from 80 to 0 in 2000 ms has the rate -40, so a step of 16 ms takes 0.64 off and
      // gives 79.36.
      const float v = static_cast<float>(dt) * fade.rate * 0.001f + fade.sound->GetVolume();
      complete = (fade.rate > 0.0f && v >= target) || (fade.rate < 0.0f && v <= target);
      if (!complete) {
        fade.sound->SetVolume(v);
        ++i;
        continue;
      }
    }
    // Sets the exact target, since the last step usually goes past it.
    fade.sound->SetVolume(target);
    // The index stays where it is, because the following fade moves into this place.
    m_fades.erase(m_fades.begin() + static_cast<std::ptrdiff_t>(i));
    // A fade down ends the sound even if its target is above 0. The scripts are not told, unlike
    // with StopSound.
    if (fade.rate < 0.0f) {
      fade.sound->Stop();
      if (fade.sound->IsAutoDelete())
        for (auto& entry : m_sounds)
          if (entry.second.get() == fade.sound) {
            m_sounds.erase(entry.first);
            break;
          }
    }
  }
}

void CSoundManagerEx::UpdateListener() {
  IEngine* core = PeekEngine();
  CFrame* camera = core ? core->GetSceneCameraFrame() : nullptr;
  CFrame* root = CFrame::Root();
  // Without a camera or a root frame the listener stays where it was last put.
  if (!camera || !root) return;
  CSoundManager& library = SoundLibrary();
  // Both world transforms are brought up to date before the position and the rotations are read
  // from them.
  camera->UpdateWorld();
  root->UpdateWorld();
  const C3DVector position = camera->GetPosition(root);
  library.SetListenerPosition(position.x, position.y, position.z);
  // Takes the camera's forward axis (0, 0, 1) into the world and from there into the space of the
  // root, so that the direction fits the position, which is also asked relative to the root.
  const C3DVector front = RotateByInverseQuaternion(
      root->WorldRotation(), RotateByQuaternion(camera->WorldRotation(), C3DVector(0, 0, 1)));
  // The up vector is fixed at (0, 1, 0), so rolling the camera does not turn the listener.
  library.SetListenerOrientation(front.x, front.y, front.z, 0.0f, 1.0f, 0.0f);
  library.CommitListener();
}

}  // namespace Vorngen
