// Shooter mini-game: bullets, targets, hit notifications and explosions, stepped once a frame.
#include "game/Shooter.h"

#include <algorithm>
#include <cmath>

#include "engine/Core.h"
#include "render3d/Camera.h"
#include "render3d/Intersection.h"
#include "render3d/Quaternion.h"
#include "script/ScriptManager.h"
#include "world/Panorama.h"
#include "world/Scene.h"
#include "world/SpwItem.h"

namespace Vorngen {

namespace {

constexpr float kHundredth = 0.01f;
constexpr float kStillDistance = 1e-6f;

// Gives null both without a core and without a current scene, so callers need one test only. A
// non-null result also means that the core exists.
CScene* CurrentScene() {
  CCore* core = CCore::GetInstance();
  return core ? core->PeekCurScene() : nullptr;
}

// The scene's item of that name when it is an animated sprite.
CSpwItem* FindSpwItem(CScene& scene, const std::string& name) {
  CItem* item = scene.FindItem(name.c_str());
  // The kind is tested first because the static_cast checks nothing at run time. A missing item
  // and an item of another kind both give null.
  return item && item->GetKind() == kItemSpw ? static_cast<CSpwItem*>(item) : nullptr;
}

// Keeps each iterator at most once in a removal queue. The same entry can be asked for twice
// before the queue is emptied, and erasing one iterator twice is undefined behaviour.
template <typename Iterator>
void AddOnce(std::vector<Iterator>& pending, Iterator entry) {
  if (std::find(pending.begin(), pending.end(), entry) == pending.end()) pending.push_back(entry);
}

// An axis of the camera frame expressed in the root frame, of unit length.
C3DVector CameraAxis(CFrame& camera, CFrame& root, const C3DVector& axis) {
  // Both world rotations are read below, so both frames are brought up to date first.
  camera.UpdateWorld();
  root.UpdateWorld();
  // The axis goes from camera space to world space, then through the inverse root rotation into
  // root space, where TestHits does its geometry.
  const C3DVector v = RotateByInverseQuaternion(root.WorldRotation(),
                                                RotateByQuaternion(camera.WorldRotation(), axis));
  const float length = v.Length();
  // A zero vector is returned unchanged, which avoids a division by zero.
  return length > 0.0f ? v * (1.0f / length) : v;
}

}  // namespace

CShooter::CShooter() { Reset(); }

CShooter::~CShooter() = default;

void CShooter::AddTarget(const char* name, const char* sprite, int32_t halfWidth,
                         int32_t halfHeight, int32_t offsetX, int32_t offsetY) {
  // operator[] creates the entry or finds the existing one, and every field is then overwritten,
  // so adding a name again leaves nothing of the old target. A null name uses the empty key.
  Target& target = m_targets[name ? name : ""];
  target.sprite = sprite ? sprite : "";
  // Integer hundredths become units: a halfWidth of 150 is stored as 1.5, for a target 3 units
  // wide.
  target.halfWidth = static_cast<float>(halfWidth) * kHundredth;
  target.halfHeight = static_cast<float>(halfHeight) * kHundredth;
  target.offsetX = static_cast<float>(offsetX) * kHundredth;
  target.offsetY = static_cast<float>(offsetY) * kHundredth;
}

void CShooter::AddBullet(const char* name) {
  const std::string key = name ? name : "";
  Bullet& bullet = m_bullets[key];
  bullet.previous = C3DVector(0.0f, 0.0f, 0.0f);
  // Re-arming an existing bullet matters as much as creating one: its old position must not become
  // the start of a path that ends at the new place.
  bullet.firstFrame = true;
  if (CScene* scene = CurrentScene()) {
    const CFrame camera(Panorama().Camera().Frame());
    scene->SetSpriteFrame(key.c_str(), camera);
  }
}

void CShooter::RemoveBullet(const char* name) {
  // Only queued, because the call may come from a script notification while TestHits is iterating
  // over this map.
  auto it = m_bullets.find(name ? name : "");
  if (it != m_bullets.end()) AddOnce(m_bulletRemovals, it);
}

void CShooter::RemoveTarget(const char* name) {
  auto it = m_targets.find(name ? name : "");
  if (it != m_targets.end()) AddOnce(m_targetRemovals, it);
}

void CShooter::AddExplosion(const char* frameSprite, const char* item) {
  CScene* scene = CurrentScene();
  if (!scene) return;
  const std::string name = item ? item : "";
  CSpwItem* sprite = FindSpwItem(*scene, name);
  if (!sprite) return;
  sprite->SetVisible(true);
  // The animation has to be started here: UpdateExplosions takes an item without a current
  // animation as finished.
  sprite->PlayAnim(name.c_str(), -1, true);
  m_explosions.push_back(Explosion{name, scene->GetSpriteFrame(frameSprite ? frameSprite : "")});
}

void CShooter::RemoveExplosion(const char* item) {
  const std::string name = item ? item : "";
  for (auto it = m_explosions.begin(); it != m_explosions.end(); ++it)
    if (it->item == name) AddOnce(m_finishedExplosions, it);
}

void CShooter::Reset() {
  // The first reset during a walk swaps the maps, which keeps iterators and references to their
  // nodes valid. A second reset in the same walk finds only entries added since the first, so it
  // can clear them directly.
  if (m_walking && !m_resetInWalk) {
    // The walk holds iterators into these maps: keep their nodes alive until it ends.
    m_bullets.swap(m_retiredBullets);
    m_targets.swap(m_retiredTargets);
    m_resetInWalk = true;
  } else {
    m_bullets.clear();
    m_targets.clear();
  }
  // TestHits does not iterate over the explosions, so they can be cleared even during its walk.
  // The queues go too, since their iterators refer to entries that have been dropped.
  m_explosions.clear();
  m_bulletRemovals.clear();
  m_targetRemovals.clear();
  m_finishedExplosions.clear();
}

void CShooter::Update() {
  CScene* scene = CurrentScene();
  if (!scene) return;
  // Queued removals are applied before the walk starts, while no loop holds an iterator into the
  // maps.
  EraseRemovals();
  m_walking = true;
  TestHits(*scene);
  m_walking = false;
  if (m_resetInWalk) {
    m_retiredBullets.clear();
    m_retiredTargets.clear();
    m_resetInWalk = false;
  }
  // Runs after the hit tests, so an explosion added by a hit notification is placed on the screen
  // in the same frame.
  UpdateExplosions(*scene);
}

void CShooter::EraseRemovals() {
  for (auto it : m_bulletRemovals) m_bullets.erase(it);
  m_bulletRemovals.clear();
  for (auto it : m_targetRemovals) m_targets.erase(it);
  m_targetRemovals.clear();
}

void CShooter::TestHits(CScene& scene) {
  CCore* core = CCore::GetInstance();
  CFrame& camera = Panorama().Camera().Frame();
  CFrame& root = *CFrame::Root();
  const C3DVector axisX = CameraAxis(camera, root, C3DVector(1.0f, 0.0f, 0.0f));
  const C3DVector axisY = CameraAxis(camera, root, C3DVector(0.0f, 1.0f, 0.0f));
  for (auto& [bulletName, bullet] : m_bullets) {
    // Remembers whether the bullet was new before its tests, to tell that case from a bullet that
    // a notification re-arms during them.
    const bool armed = bullet.firstFrame;
    C3DVector point = bullet.previous;
    for (auto& [targetName, target] : m_targets) {
      CFrame moved(camera);
      moved.Move(&camera, -scene.GetSpritePosition(bulletName.c_str()));
      point = moved.GetPosition(&root);
      // A new bullet has no earlier position to draw a path from, and one that has hardly moved
      // gives no usable segment.
      if (bullet.firstFrame || (point - bullet.previous).Length() <= kStillDistance) continue;
      const C3DVector centre = scene.GetSpritePosition(target.sprite.c_str()) +
                               axisX * target.offsetX + axisY * target.offsetY;
      const C3DVector w = axisX * target.halfWidth, h = axisY * target.halfHeight;
      // The corners go round the rectangle, which is split along the k1-k3 diagonal into the two
      // triangles tested below. Both sides count, so the direction of the bullet does not matter.
      const C3DVector k1 = centre - w - h, k2 = centre - w + h, k3 = centre + w + h,
                      k4 = centre + w - h;
      const int sides = kContactFront | kContactBack;
      if (!IntersectSegmentTriangle(bullet.previous, point, k1, k2, k3, sides).code &&
          !IntersectSegmentTriangle(bullet.previous, point, k3, k4, k1, sides).code)
        continue;
      const ScriptHandle handle = scene.GetScriptHandle();
      if (handle == kNoScript) continue;
      // The script may add, remove or reset from here: removals wait for the next update, and
      // a reset keeps these nodes alive until the walk ends.
      CScriptManager& scripts = core->GetScriptManager();
      // The bullet is announced before the target. The reset is tested only after both calls, so
      // the target is still notified when the first call resets. The loop does not stop at a hit:
      // one path can cross several targets.
      scripts.ActionNotifyScript(handle, bulletName.c_str(), "ShooterBulletHit", nullptr, 0);
      scripts.ActionNotifyScript(handle, targetName.c_str(), "ShooterTargetHit", nullptr, 0);
      if (m_resetInWalk) return;
    }
    // Added again by its own hit notification: its next update records where it now is.
    if (bullet.firstFrame && !armed) continue;
    if (!m_targets.empty()) bullet.previous = point;
    bullet.firstFrame = false;
  }
}

void CShooter::UpdateExplosions(CScene& scene) {
  CCore* core = CCore::GetInstance();
  CCamera& camera = Panorama().Camera();
  const float width = core->GetGameWidth(), height = core->GetGameHeight();
  for (auto it = m_explosions.begin(); it != m_explosions.end(); ++it) {
    CSpwItem* sprite = FindSpwItem(scene, it->item);
    if (sprite && sprite->GetCurAnim()) {
      const C3DVector screen = camera.ProjectPoint(it->frame.GetPosition(&camera.Frame()));
      // Pixels become fractions of the game size: x = 200 on a width of 800 gives 0.25.
      sprite->SetPosition(screen.x / width, screen.y / height);
      continue;
    }
    if (sprite) sprite->SetVisible(false);
    // Erasing waits until the loop is over, as it would invalidate the iterator in use.
    // RemoveExplosion may already have queued this entry, hence AddOnce.
    AddOnce(m_finishedExplosions, it);
  }
  for (auto it : m_finishedExplosions) m_explosions.erase(it);
  m_finishedExplosions.clear();
}

}  // namespace Vorngen
