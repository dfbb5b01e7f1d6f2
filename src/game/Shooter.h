// Shooter mini-game: bullets whose 3D sprites the scene's script moves, targets that face the
// panorama camera, a notification to the scene's script for every bullet path of a frame that
// crosses a target, and 2D explosions kept on the screen projection of a 3D point until their
// animation ends.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "render3d/3DVector.h"
#include "render3d/Frame.h"

namespace Vorngen {

class CScene;

class CShooter {
 public:
  struct Bullet {
    C3DVector previous{0.0f, 0.0f, 0.0f};
    bool firstFrame = true;  // the next update only records the position
  };
  struct Target {
    std::string sprite;  // key of the target's 3D sprite
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
  };
  struct Explosion {
    std::string item;  // an animated sprite item of the scene, placed in screen fractions
    CFrame frame;      // the 3D point it follows
  };
  // By name, byte-wise: the update visits them in this order.
  using BulletMap = std::map<std::string, Bullet>;
  using TargetMap = std::map<std::string, Target>;
  using ExplosionList = std::list<Explosion>;

  CShooter();
  virtual ~CShooter();

  // Creates or replaces the target; the four sizes are hundredths of a unit.
  void AddTarget(const char* name, const char* sprite, int32_t halfWidth, int32_t halfHeight,
                 int32_t offsetX, int32_t offsetY);
  // Creates or re-arms the bullet and places its sprite at the panorama camera.
  void AddBullet(const char* name);
  // Queued for the next update; unknown names are ignored.
  void RemoveBullet(const char* name);
  void RemoveTarget(const char* name);
  // Shows the item and plays its animation of its own name, following the sprite's 3D frame.
  void AddExplosion(const char* frameSprite, const char* item);
  // Queues every explosion of that item for removal at the next update.
  void RemoveExplosion(const char* item);
  // Empties everything. Asked from a hit notification, it ends the walk of the bullets: what
  // was there is dropped when the walk ends, and what is added after it is kept.
  void Reset();
  // The per-frame step; without a current scene it does nothing and the removals wait.
  void Update();

  const BulletMap& GetBullets() const { return m_bullets; }
  const TargetMap& GetTargets() const { return m_targets; }
  const ExplosionList& GetExplosions() const { return m_explosions; }
  size_t GetPendingCount() const {
    return m_bulletRemovals.size() + m_targetRemovals.size() + m_finishedExplosions.size();
  }

 private:
  void EraseRemovals();
  // Tests every bullet against every target; a reset from a notification ends the walk.
  void TestHits(CScene& scene);
  void UpdateExplosions(CScene& scene);

  BulletMap m_bullets;
  TargetMap m_targets;
  ExplosionList m_explosions;
  std::vector<BulletMap::iterator> m_bulletRemovals;
  std::vector<TargetMap::iterator> m_targetRemovals;
  std::vector<ExplosionList::iterator> m_finishedExplosions;
  // A reset asked while the maps are walked moves their content here until the walk ends.
  bool m_walking = false;
  bool m_resetInWalk = false;
  BulletMap m_retiredBullets;
  TargetMap m_retiredTargets;
  ExplosionList m_retiredExplosions;
};

}  // namespace Vorngen
