// Sound manager as the engine core uses it: the per-frame update, category volumes and stop.
#pragma once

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
};

}  // namespace Vorngen
