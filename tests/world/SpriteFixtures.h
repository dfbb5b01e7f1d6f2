// Test doubles for the animated sprites: a sound link that records the 3D calls and plays into
// the recording sound manager, and a fixture with the animated sprite loader, the sprite library
// over the test core's files, a fake clock and an empty idle-animation table.
#pragma once

#include <cstdio>
#include <string>

#include "WorldFixtures.h"
#include "host/Random.h"
#include "sound/library/SoundManager.h"
#include "support/FakeClock.h"
#include "world/SpriteSound3D.h"
#include "world/SpwItem.h"
#include "world/SpwSoundSet.h"
#include "world/TicManager.h"

namespace worldtest {

// Keeps the record's place and distances in the record itself and writes the plays and the
// position updates to the journal; a played sound counts as playing in the recording manager.
class RecordingSound3D : public ISpriteSound3D {
 public:
  void Init3DParams(Sound3DParams& p) override {
    p = Sound3DParams();
    Note("init3d");
  }
  void Set3DConeAngles(Sound3DParams&, uint32_t inside, uint32_t outside) override {
    Note("cone " + std::to_string(inside) + " " + std::to_string(outside));
  }
  void Set3DConeOrientation(Sound3DParams& p, float x, float y, float z) override {
    p.params.vConeOrientation = {x, y, z};
  }
  void Set3DConeOutsideVolume(Sound3DParams& p, int volume) override {
    p.params.lConeOutsideVolume = volume;
  }
  void Set3DMaxDistance(Sound3DParams& p, float d) override { p.params.flMaxDistance = d; }
  void Set3DMinDistance(Sound3DParams& p, float d) override { p.params.flMinDistance = d; }
  void Set3DPosition(Sound3DParams& p, float x, float y, float z) override {
    p.params.vPosition = {x, y, z};
  }
  bool PlaySound3D(CSoundManagerEx& sounds, const char* name, const Sound3DParams& p, int loops,
                   bool flag) override {
    Note("play3d " + std::string(name) + " " + std::to_string(loops) + (flag ? " 1 " : " 0 ") +
         Where(p));
    static_cast<RecordingSounds&>(sounds).playing.insert(name);
    return true;
  }
  bool Update3DInfo(CSoundManagerEx&, const char* name, const Sound3DParams& p) override {
    Note("update3d " + std::string(name) + " " + Where(p));
    return true;
  }

  static std::string Where(const Sound3DParams& p) {
    char text[96];
    std::snprintf(text, sizeof text, "@%g,%g,%g [%g-%g]", p.params.vPosition.x,
                  p.params.vPosition.y, p.params.vPosition.z, p.params.flMinDistance,
                  p.params.flMaxDistance);
    return text;
  }
};

// A seed after which the next rand() % 101 is 0 (zero) or above 50 (not zero).
inline uint32_t SeedForRoll(bool zero) {
  for (uint32_t seed = 1;; ++seed) {
    CRandom r(seed);
    const int roll = r.Next() % 101;
    if (zero ? roll == 0 : roll > 50) return seed;
  }
}

}  // namespace worldtest
