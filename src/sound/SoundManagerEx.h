// Sound manager as the engine core and the world model use it: named sounds in four categories
// (0 effects, 1 voice, 2 ambient, 3 3D effects), the per-frame update, category volumes and stop.
// Until the sound engine lands it holds no sound: every call on a named sound fails.
#pragma once

#include <cstdint>

namespace Vorngen {

class CSoundManagerEx {
 public:
  CSoundManagerEx() = default;
  virtual ~CSoundManagerEx() = default;
  CSoundManagerEx(const CSoundManagerEx&) = delete;
  CSoundManagerEx& operator=(const CSoundManagerEx&) = delete;

  virtual void Update(int /*ms*/) {}
  virtual void SetSfxVolume(int /*volume*/) {}
  virtual void SetVoiceVolume(int /*volume*/) {}
  virtual void SetAmbientVolume(int /*volume*/) {}
  virtual void SetSfx3dVolume(int /*volume*/) {}
  virtual void StopAllSounds() {}

  // A sample sound of that name from the file; false when the name exists or it cannot be made.
  virtual bool CreateSound(const char* /*name*/, const char* /*file*/, int /*category*/,
                           bool /*flagA*/, bool /*flagB*/) {
    return false;
  }
  virtual bool HasSound(const char* /*name*/) { return false; }
  // Plays count times (0 and 1 once, -1 endless).
  virtual bool PlaySound(const char* /*name*/, int /*count*/, int /*flag*/) { return false; }
  virtual bool IsSndPlaying(const char* /*name*/) { return false; }
  virtual bool StopSound(const char* /*name*/) { return false; }
  virtual bool DestroySound(const char* /*name*/) { return false; }
  virtual bool SetSoundVolume(const char* /*name*/, int /*volume*/) { return false; }
  virtual bool SetSoundPanning(const char* /*name*/, int /*panning*/) { return false; }
  virtual bool SetSoundPitch(const char* /*name*/, int /*steps*/) { return false; }
  // The script that receives the manager's sound notifications (-1 none).
  virtual void SetScriptHandle(int32_t /*handle*/) {}
};

}  // namespace Vorngen
