// Sound manager: named sounds (CSound) in four categories (0 effects, 1 voice, 2 ambient, 3 3D
// effects) played through the program's sound library, fades, category volumes, the per-frame
// update that repeats and ends sounds and moves the 3D listener, and the SoundNotify reports to
// scripts. The core and the world hold managers through these virtual operations only, and
// tests record them through subclasses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Sound3DParams;

namespace Vorngen {

class CScene;
class CSound;

// The 3D parameters of an animation of the scene's animated sprite of that key; null when there
// is none. The sprites install it (PlaySound3DEntity plays at nothing without it).
using SpriteSound3DFinder = const Sound3DParams* (*)(CScene& scene, const char* key,
                                                     const char* animation);
SpriteSound3DFinder SetSpriteSound3DFinder(SpriteSound3DFinder finder);

struct SoundFade {
  CSound* sound = nullptr;
  uint32_t target = 0;
  uint32_t start = 0;
  float rate = 0.0f;     // volume units a second: above 0 up, below 0 down, 0 never completes
  bool instant = false;  // a fade over 0 ms, complete at the next update
};

class CSoundManagerEx {
 public:
  CSoundManagerEx();
  virtual ~CSoundManagerEx();
  CSoundManagerEx(const CSoundManagerEx&) = delete;
  CSoundManagerEx& operator=(const CSoundManagerEx&) = delete;

  bool IsCreated() const { return true; }
  // Deletes every sound and fade and forgets the script handle; no notification.
  virtual void DestroyAllSounds();

  // A sample (loaded now or at its first play) or a stream of that name from the file; false
  // when the name exists or the sound cannot be made.
  virtual bool CreateSound(const char* name, const char* file, int category, bool autoDelete,
                           bool loadNow);
  virtual bool CreateStream(const char* name, const char* file, int category, bool autoDelete);
  virtual bool DestroySound(const char* name);
  virtual bool HasSound(const char* name);
  virtual bool IsSndPlaying(const char* name);

  // Plays count times (0 and 1 once, -1 endless); a non-zero flag lets the library loop an
  // endless sound itself. A fade running on the sound is dropped first.
  virtual bool PlaySound(const char* name, int count, int flag);
  virtual bool PlaySound3D(const char* name, const Sound3DParams& params, int count, bool loop);
  // At the current scene's animated sprite of that key, with that animation's 3D parameters.
  virtual bool PlaySound3DEntity(const char* name, int count, const char* spriteKey,
                                 const char* animation);
  // Stops, tells the scripts, and destroys an auto-delete sound.
  virtual bool StopSound(const char* name);
  virtual bool Update3DInfo(const char* name, const Sound3DParams& params);
  virtual bool PauseSound(const char* name);
  virtual bool ResumeSound(const char* name);

  virtual bool SetSoundVolume(const char* name, int volume);
  virtual bool SetSoundPanning(const char* name, int panning);
  virtual bool SetSoundPitch(const char* name, int steps);
  virtual bool SetSoundFrequency(const char* name, int hz);
  virtual bool SetPlayPositionSnd(const char* name, int ms);
  // -1 for an unknown name.
  virtual int GetSoundVolume(const char* name);
  virtual int GetSoundPitch(const char* name);
  virtual int GetSoundPanning(const char* name);

  // Fades from start to target over ms; FadeInSound plays the sound first.
  virtual bool FadeInSound(const char* name, int ms, int start, int target, int count);
  virtual bool FadeOutSound(const char* name, int ms, int start, int target);
  virtual bool SetFade(const char* name, int ms, uint32_t start, uint32_t target);

  // Category volumes 0..100, program-wide; each setter re-sends them to this manager's sounds.
  virtual void SetSfxVolume(float volume);
  virtual void SetVoiceVolume(float volume);
  virtual void SetAmbientVolume(float volume);
  virtual void SetSfx3dVolume(float volume);
  virtual float GetSfxVolume();
  virtual float GetVoiceVolume();
  virtual float GetAmbientVolume();
  virtual float GetSfx3dVolume();

  // The script that receives the manager's sound notifications (-1 none).
  virtual void SetScriptHandle(int32_t handle) { m_scriptHandle = handle; }
  int32_t GetScriptHandle() const { return m_scriptHandle; }

  virtual void StopAllSounds();
  // Releases and destroys the voice sounds, telling the scripts of each.
  virtual void DestroyVoiceSounds();
  // The per-frame step with the engine time in ms.
  virtual void Update(int ms);
  // The program losing or regaining the focus. While it is inactive no frame runs, so the sounds
  // this manager repeats itself (counted or endless ones the library does not loop, such as
  // streamed music) wait paused and go on with the focus; the others play on.
  virtual void OnAppActivate(bool active);

  // The sound of that name, or null (logged).
  CSound* GetNameSnd(const char* name);
  size_t GetSoundCount() const { return m_sounds.size(); }
  const std::vector<SoundFade>& GetFades() const { return m_fades; }

 protected:
  // SoundNotify(name, looped, ended, category) to this manager's script, then to the current
  // interface's when it is another.
  void NotifyScripts(const std::string& name, bool looped, bool ended, uint32_t category);
  void NotifyStopped(const std::string& name);

 private:
  bool CreateNamed(const char* name, const char* file, int category, bool autoDelete, bool loadNow,
                   bool stream, const char* operation);
  bool Play(const char* name, const Sound3DParams* params, int count, bool loop);
  void CancelFade(CSound* sound);
  void RemoveFade(CSound* sound);
  // Erases the entry of that name when it still holds that sound.
  void EraseSound(const std::string& name, CSound* sound);
  void SetCategory(uint32_t category, float volume, const char* operation);
  void UpdateSounds();
  void UpdateFades(int dt);
  void UpdateListener();
  std::vector<std::string> Names() const;

  std::vector<SoundFade> m_fades;
  std::map<std::string, std::unique_ptr<CSound>> m_sounds;
  std::vector<std::string> m_heldForFocus;  // paused by the focus loss, by name
  int32_t m_scriptHandle = -1;
  int m_lastUpdate = -1;
};

}  // namespace Vorngen
