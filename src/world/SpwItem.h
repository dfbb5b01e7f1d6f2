// Animated sprite item: a character or animated object of a scene. It holds one sprite file
// (".SPW" painted into the panorama faces, any other drawn over the screen) and the named
// animations of its level-file record, steps the current animation in whole frame periods
// through its start, loop and end phases, tells the scene's script where phases end, chains to
// the default animation, lets idle animations interrupt endless loops, follows its 3D place,
// plays its animation's sounds there, and under the mouse chooses a cursor and takes the focus.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "items/Item.h"
#include "render3d/3DVector.h"
#include "render3d/Frame.h"
#include "render3d/KeyTrack.h"
#include "world/SpriteObject.h"
#include "world/SpwSprite.h"
#include "world/TicManager.h"

namespace Vorngen {

class CDecor;
class CSoundManagerEx;
class CSpwSoundSet;

enum AnimPhase : int32_t { kPhaseNone = 0, kPhaseStart = 1, kPhaseLoop = 2, kPhaseEnd = 3 };

// What the game does with a sprite, and the cursor each shows.
enum BehaviourFlags : int32_t {
  kBehaviourTakable = 1,
  kBehaviourExaminable = 2,
  kBehaviourActionable = 4,
  kBehaviourTalkable = 8,
  kBehaviourPointing = 16,
};

// One named animation: up to three phases of inclusive frame ranges, and its run-time state.
struct SpwAnimation {
  bool idle = false;  // a candidate of the default chaining
  bool start = false;
  bool loop = false;
  bool end = false;
  int32_t startFirst = 0, startLast = 0;
  int32_t loopFirst = 0, loopLast = 0;
  int32_t loopCount = 0;  // -1 endless
  int32_t endFirst = 0, endLast = 0;
  bool notifyStart = false;
  bool notifyLoop = false;
  bool notifyEnd = false;
  int32_t phase = kPhaseNone;
  int32_t frame = 0;
  int32_t loopCounter = 0;
  CSpwSoundSet* soundSet = nullptr;  // owned by the record
};

// The payload of a "CSpwItem" record; the level's item record owns it.
struct SpwRecord {
  std::string name;
  std::string spriteFile;
  std::map<std::string, SpwAnimation> animations;  // in byte order of the names
  std::string defaultAnimation;
  bool interactive = false;
  int32_t behaviourFlags = 0;
  std::vector<TicCandidate> ticCandidates;
};

// Saved animation state of a sprite in its decor, under the sprite key.
struct SpriteState {
  std::string animation;
  int32_t frameOffset = 0;
  int32_t loopCounter = 0;
  int32_t phase = 0;
  bool visible = true;
};

class CSpwItem : public CItem {
 public:
  static constexpr int32_t kPayloadSize = 88;
  using AnimationMap = std::map<std::string, SpwAnimation>;

  CSpwItem() : CItem(kItemSpw) {}
  ~CSpwItem() override;

  // ---- loader registry ----
  static bool RegisterLoader();
  static bool Loader(FileHandle file, void** payload);
  static CItem* Creator(void* payload, CScene* scene);
  // Deletes the sound sets and the record, and drops the idle animations of its candidates.
  static void FreeRecord(void* payload, CScene* scene);
  // The creator's work on an item made by the caller (a subclass, in tests); null, the item
  // deleted, on failure.
  static CSpwItem* Build(CSpwItem* item, SpwRecord* record, CScene* scene);

  // ---- statics shared by every animated sprite ----
  static void SetMouseEnabled(bool enabled) { s_mouseEnabled = enabled; }
  static bool IsMouseEnabled() { return s_mouseEnabled; }
  // Frames per second of every sprite created from now on; false, logged, for 0 or below.
  static bool SetFPS(int8_t fps);
  static int8_t GetFPS() { return s_fps; }
  // The frame period in ms at the current rate (66 at 15 frames per second).
  static int32_t FramePeriod();
  // The sprite key of a file name: the first two characters of its base name (no folder, no
  // extension) and its fourth; a shorter base name gives what it has.
  static std::string KeyOf(const std::string& file);
  static std::string BaseNameOf(const std::string& file);

  // ---- item operations ----
  void Release() override;
  void Draw() override;
  void Update(int32_t ms) override;
  void PreDraw() override;
  void SetPosition(float x, float y) override;
  void SetVisible(bool visible) override;
  size_t GetMemorySize() const override { return m_spwSprite.GetDataSize(); }
  virtual bool Create(const char* name, const char* file, int32_t period);
  virtual bool HitTestSprite(int x, int y);
  virtual void SetAnimPhase(const char* animation, int32_t phase);
  virtual bool SetAnimFrame(const char* animation, int32_t frame);

  // ---- animations ----
  virtual bool PlayAnim(const char* animation, int32_t start, bool restart);
  virtual bool PlayAnimNoTimeReset(const char* animation, int32_t start, bool restart);
  // The frame offset in the phase (or 0); the animation's notifications are sent first.
  virtual int32_t StopAnim();
  int32_t StopAnimQuiet();
  virtual void SetPaused(bool paused) { m_paused = paused; }
  bool IsPaused() const { return m_paused; }
  // The first frame of the one phase present; -1 when missing, without a phase, or (logged)
  // with several.
  int32_t GetAnimStartIndex(const char* animation) const;
  // Current frame minus the first frame of its phase; -1 without a current animation or phase.
  int32_t GetCurAnimFrame() const;
  // The phase's first frame (1 to 3), the animation's current frame for another phase, 0 when
  // the animation is missing.
  int32_t GetPhaseStartFrame(const char* animation, int32_t phase) const;
  // The sound names of the animation's sound set; null when it has none.
  const std::map<std::string, int32_t>* GetAnimSoundNames(const char* animation) const;
  virtual const SpwAnimation* FindAnim(const char* animation) const;
  // The current animation and its name (null and "" without one).
  const SpwAnimation* GetCurAnim() const;
  const std::string& GetCurAnimName() const;

  // ---- decor states ----
  virtual bool SaveState(CDecor* decor);
  virtual bool RestoreState(CDecor* decor);

  // ---- place, key and layer ----
  // 0: drawn into the panorama faces (".SPW"), 1: drawn over the screen.
  virtual int32_t GetLayer() const { return m_layer; }
  virtual std::string GetKey() const { return m_key; }
  virtual std::string GetKeyFirstPart() const { return GetKey().substr(0, 2); }
  void GetKeyParts(std::string& firstTwo, std::string& fourth) const;
  const std::string& GetBaseName() const { return m_baseName; }
  virtual CFrame GetFrame() { return m_frame; }
  // Takes the frame's placement; the next update samples the key track over it.
  virtual void SetFrame(const CFrame& frame) { m_frame = frame; }
  const C3DVector& GetPosition() const { return m_position; }
  std::vector<TicCandidate>* GetTicCandidates() const { return m_ticCandidates; }

  bool SetBackground(CItem* background);
  void SetScene(CScene* scene) { m_scene = scene; }
  CScene* GetScene() const { return m_scene; }
  int32_t GetFrameCount() const { return m_frameCount; }
  int32_t GetFramePeriod() const { return m_framePeriod; }
  void SetFramePeriod(int32_t ms) { m_framePeriod = ms; }
  int32_t GetBehaviourFlags() const { return m_behaviourFlags; }
  void SetBehaviourFlags(int32_t flags) { m_behaviourFlags = flags; }
  bool IsInteractive() const { return m_interactive; }
  const CSpwSprite& GetSpwSprite() const { return m_spwSprite; }
  CSpriteObject& GetSpriteObject() { return m_spriteObject; }

 protected:
  // Makes the named animation current with its first present phase; false when missing.
  bool SelectAnim(const std::string& name);
  // Places the frame on the key track at the current animation's frame.
  void SampleTrack();
  // Resets the 3D frame and finds its placement: a decor frame of the sprite key, or the key
  // track of "db\" + key + the decor's 3D file + ".db".
  bool Init3DPlacement();
  CSoundManagerEx* DecorSounds() const;
  void Notify(bool a, bool b, bool c);
  // One frame step of the current animation; false when the sprite stopped.
  bool Step(uint32_t now);
  bool EndOfAnimation(const SpwAnimation& ended, bool afterStart, uint32_t now);
  bool ChainDefault();
  void UpdateMouse();
  int ChooseCursor() const;
  void ClearCurrent() { m_hasCurrent = false; }

  std::vector<TicCandidate>* m_ticCandidates = nullptr;
  C3DVector m_position{0.0f, 0.0f, 0.0f};
  int32_t m_layer = 0;
  CSpwSprite m_spwSprite;
  CSpriteObject m_spriteObject;
  CItem* m_background = nullptr;  // when the scene's background is not a panorama
  int32_t m_frameCount = 0;
  int32_t m_framePeriod = 0;
  int32_t m_countdown = -1;
  bool m_interactive = false;
  bool m_paused = false;
  int32_t m_behaviourFlags = 0;
  bool m_firstStep = true;
  AnimationMap* m_animations = nullptr;
  AnimationMap::iterator m_current;
  bool m_hasCurrent = false;
  CFrame m_frame;
  KeyTrack m_keyTrack;
  CScene* m_scene = nullptr;
  bool m_explicitPosition = false;
  std::string m_fileName;
  std::string m_baseName;
  std::string m_key;
  std::string m_focusName;  // "SPW" + name

 private:
  static inline bool s_mouseEnabled = true;
  static inline int8_t s_fps = 15;
};

}  // namespace Vorngen
