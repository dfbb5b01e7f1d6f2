// The default sprite sound link and the installed one.
#include "world/SpriteSound3D.h"

#include "sound/SoundManagerEx.h"

namespace Vorngen {

namespace {
class CDefaultSound3D : public ISpriteSound3D {
 public:
  void Init3DParams(Sound3DParams&) override {}
  void Set3DConeAngles(Sound3DParams&, uint32_t, uint32_t) override {}
  void Set3DConeOrientation(Sound3DParams&, float, float, float) override {}
  void Set3DConeOutsideVolume(Sound3DParams&, int) override {}
  void Set3DMaxDistance(Sound3DParams&, float) override {}
  void Set3DMinDistance(Sound3DParams&, float) override {}
  void Set3DPosition(Sound3DParams&, float, float, float) override {}
  bool PlaySound3D(CSoundManagerEx& sounds, const char* name, const Sound3DParams&, int loops,
                   bool flag) override {
    return sounds.PlaySound(name, loops, flag ? 1 : 0);
  }
  bool Update3DInfo(CSoundManagerEx&, const char*, const Sound3DParams&) override { return false; }
};

CDefaultSound3D& DefaultLink() {
  static CDefaultSound3D link;
  return link;
}

ISpriteSound3D* g_link = nullptr;
}  // namespace

ISpriteSound3D& SpriteSound3D() { return g_link ? *g_link : DefaultLink(); }

ISpriteSound3D* SetSpriteSound3D(ISpriteSound3D* link) {
  ISpriteSound3D* previous = g_link;
  g_link = link;
  return previous;
}

}  // namespace Vorngen
