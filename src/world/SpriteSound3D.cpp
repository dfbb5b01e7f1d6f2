// The default sprite sound link and the installed one.
#include "world/SpriteSound3D.h"

#include "sound/SoundManagerEx.h"
#include "sound/SoundSystem.h"
#include "world/Scene.h"
#include "world/SpwItem.h"
#include "world/SpwSoundSet.h"

namespace Vorngen {

namespace {
// The sound library's record operations and the decor manager's 3D sounds.
class CDefaultSound3D : public ISpriteSound3D {
 public:
  // The record operations pass the caller's own record by address and the link holds no state, so
  // one shared object can serve all callers.
  void Init3DParams(Sound3DParams& p) override { SoundLibrary().Init3DParams(&p); }
  void Set3DConeAngles(Sound3DParams& p, uint32_t inside, uint32_t outside) override {
    SoundLibrary().Set3DConeAngles(&p, inside, outside);
  }
  void Set3DConeOrientation(Sound3DParams& p, float x, float y, float z) override {
    SoundLibrary().Set3DConeOrientation(&p, x, y, z);
  }
  void Set3DConeOutsideVolume(Sound3DParams& p, int volume) override {
    SoundLibrary().Set3DConeOutsideVolume(&p, volume);
  }
  void Set3DMaxDistance(Sound3DParams& p, float d) override {
    SoundLibrary().Set3DMaxDistance(&p, d);
  }
  void Set3DMinDistance(Sound3DParams& p, float d) override {
    SoundLibrary().Set3DMinDistance(&p, d);
  }
  void Set3DPosition(Sound3DParams& p, float x, float y, float z) override {
    SoundLibrary().Set3DPosition(&p, x, y, z);
  }
  // Unlike the record operations, the plays go to the manager passed in, and its answer comes back
  // unchanged.
  bool PlaySound3D(CSoundManagerEx& sounds, const char* name, const Sound3DParams& params,
                   int loops, bool flag) override {
    return sounds.PlaySound3D(name, params, loops, flag);
  }
  bool Update3DInfo(CSoundManagerEx& sounds, const char* name,
                    const Sound3DParams& params) override {
    return sounds.Update3DInfo(name, params);
  }
};

CDefaultSound3D& DefaultLink() {
  // Built at the first call, so it is ready whatever the order in which globals are initialised.
  static CDefaultSound3D link;
  return link;
}

// Not owned; null stands for the default link. An installed link must live until it is replaced.
ISpriteSound3D* g_link = nullptr;
}  // namespace

// The result points into the animation's sound set and is valid no longer than that set.
const Sound3DParams* FindSpriteSoundParams(CScene& scene, const char* key, const char* animation) {
  const SpwAnimation* found = scene.FindSpriteAnim(key, animation);
  return found && found->soundSet ? &found->soundSet->GetParams() : nullptr;
}

ISpriteSound3D& SpriteSound3D() { return g_link ? *g_link : DefaultLink(); }

// The result is null when the default was in force, so handing it back later restores that too.
ISpriteSound3D* SetSpriteSound3D(ISpriteSound3D* link) {
  ISpriteSound3D* previous = g_link;
  g_link = link;
  return previous;
}

}  // namespace Vorngen
