// What sprite sound sets need of the sound system besides the decor's sound manager: the sound
// library's 3D-parameter record operations and the manager's 3D plays. The default link goes to
// the sound library and the decor's manager; tests install a recording link.
#pragma once

#include <cstdint>

struct Sound3DParams;

namespace Vorngen {

class CScene;
class CSoundManagerEx;

class ISpriteSound3D {
 public:
  virtual ~ISpriteSound3D() = default;
  // ---- the 3D-parameter record ----
  virtual void Init3DParams(Sound3DParams& params) = 0;
  virtual void Set3DConeAngles(Sound3DParams& params, uint32_t inside, uint32_t outside) = 0;
  virtual void Set3DConeOrientation(Sound3DParams& params, float x, float y, float z) = 0;
  virtual void Set3DConeOutsideVolume(Sound3DParams& params, int volume) = 0;
  virtual void Set3DMaxDistance(Sound3DParams& params, float distance) = 0;
  virtual void Set3DMinDistance(Sound3DParams& params, float distance) = 0;
  virtual void Set3DPosition(Sound3DParams& params, float x, float y, float z) = 0;
  // ---- the manager's 3D sounds ----
  // Plays a named sound at the record's place (loops 1 once, -1 endless).
  virtual bool PlaySound3D(CSoundManagerEx& sounds, const char* name, const Sound3DParams& params,
                           int loops, bool flag) = 0;
  // Hands a playing sound its new place and distances.
  virtual bool Update3DInfo(CSoundManagerEx& sounds, const char* name,
                            const Sound3DParams& params) = 0;
};

// The installed link, or the default one.
ISpriteSound3D& SpriteSound3D();
// Installs a link (null puts the default back); returns the one installed before.
ISpriteSound3D* SetSpriteSound3D(ISpriteSound3D* link);

// PlaySound3DEntity's place: the record of the sound set of the animation of the scene's sprite
// of that key; null when it has none. The world link installs it for the sound manager.
const Sound3DParams* FindSpriteSoundParams(CScene& scene, const char* key, const char* animation);

}  // namespace Vorngen
