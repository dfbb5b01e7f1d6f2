// Animated sprite item: its level-file record, creation, the phase machine, drawing, the mouse
// and the states saved in the decor.
#include "world/SpwItem.h"

#include <memory>
#include <new>

#include "core/Engine.h"
#include "core/PauseState.h"
#include "display/DirectDrawWindow.h"
#include "display/InputState.h"
#include "host/Clock.h"
#include "host/CodePage.h"
#include "platform/DebugLog.h"
#include "render3d/DbScene.h"
#include "script/ScriptManager.h"
#include "world/Decor.h"
#include "world/LevelFile.h"
#include "world/Panorama.h"
#include "world/PayloadStore.h"
#include "world/Scene.h"
#include "world/SpwSoundSet.h"
#include "world/ZoneItem.h"

namespace Vorngen {

namespace {
// Name, four flags, six frame numbers, the loop count, three flags, a sound set without names
// and the candidate count.
constexpr int kAnimationMinBytes = 71;
// Percent and delay take 4 bytes each, which leaves 4 for the shortest name.
constexpr int kCandidateMinBytes = 12;  // name, percent, delay
// The same number that ChooseCursor gives for an actionable item.
constexpr int kDragCursor = 12;

// Only a byte of 1 means true; 0 and 2 both give false without failing the read. When the read
// fails, value keeps what it had.
bool Flag(FileHandle file, bool& value) {
  uint8_t byte = 0;
  if (!LevelFile::Byte(file, byte)) return false;
  value = byte == 1;
  return true;
}

// Reads one animation, its sound set and its idle candidates. The tests follow the order of the
// fields in the file and stop at the first failed read, so reordering them would shift the fields
// that follow.
bool ReadAnimation(FileHandle file, SpwRecord& record) {
  std::string name;
  SpwAnimation a;
  if (!LevelFile::String(file, name) || !Flag(file, a.idle) || !Flag(file, a.start) ||
      !Flag(file, a.loop) || !Flag(file, a.end) || !LevelFile::Int32(file, a.startFirst) ||
      !LevelFile::Int32(file, a.startLast) || !LevelFile::Int32(file, a.loopFirst) ||
      !LevelFile::Int32(file, a.loopLast) || !LevelFile::Int32(file, a.loopCount) ||
      !LevelFile::Int32(file, a.endFirst) || !LevelFile::Int32(file, a.endLast) ||
      !Flag(file, a.notifyStart) || !Flag(file, a.notifyLoop) || !Flag(file, a.notifyEnd))
    return false;
  // The smart pointer frees the set when its read fails. Once released into the slot it belongs to
  // the record, and FreeRecord deletes it.
  std::unique_ptr<CSpwSoundSet> sounds(new (std::nothrow) CSpwSoundSet());
  if (!sounds || !sounds->Read(file)) return false;
  // A name read twice keeps the later animation.
  SpwAnimation& slot = record.animations[name];
  // The old set goes before the assignment below overwrites the record's pointer to it; otherwise
  // a repeated name would leak the first set.
  delete slot.soundSet;
  slot = a;
  slot.soundSet = sounds.release();
  int32_t count = 0;
  if (!LevelFile::Count(file, count, kCandidateMinBytes, "tics")) return false;
  for (int32_t i = 0; i < count; ++i) {
    TicCandidate candidate;
    // One list serves the whole record, so a candidate has to carry the name of the animation it
    // belongs to.
    candidate.ownerAnimation = name;
    if (!LevelFile::String(file, candidate.name) || !LevelFile::Int32(file, candidate.percent) ||
        !LevelFile::Int32(file, candidate.delay))
      return false;
    record.ticCandidates.push_back(std::move(candidate));
  }
  return true;
}

// The first present phase of an animation (0 when none).
int32_t FirstPhase(const SpwAnimation& a) {
  // An animation with a loop and an end but no start therefore begins in its loop.
  return a.start ? kPhaseStart : a.loop ? kPhaseLoop : a.end ? kPhaseEnd : kPhaseNone;
}

// The first frame of a phase; 0 for phase 0, so that a saved frame offset is the frame itself.
int32_t PhaseFirst(const SpwAnimation& a, int32_t phase) {
  switch (phase) {
    case kPhaseStart:
      return a.startFirst;
    case kPhaseLoop:
      return a.loopFirst;
    case kPhaseEnd:
      return a.endFirst;
    default:
      return 0;
  }
}

}  // namespace

// ---- loader registry ----

bool CSpwItem::RegisterLoader() {
  return CItem::AddLoader("CSpwItem", &Loader, &Creator, &FreeRecord, kPayloadSize);
}

bool CSpwItem::Loader(FileHandle file, void** payload) {
  // *payload is set before the first read, so even a false return leaves the caller a record,
  // perhaps half filled, that FreeRecord can take.
  auto* record = CPayloadStore::New<SpwRecord>();
  *payload = record;
  if (!record) return false;
  int32_t count = 0;
  if (!LevelFile::String(file, record->name) || !LevelFile::String(file, record->spriteFile) ||
      !LevelFile::Count(file, count, kAnimationMinBytes, "animations") ||
      !Flag(file, record->interactive) || !LevelFile::Int32(file, record->behaviourFlags))
    return false;
  for (int32_t i = 0; i < count; ++i)
    if (!ReadAnimation(file, *record)) {
      LogMessage("Erreur( CSpwItem \\ Loader ) : Erreur lecture animation %d de %s !\n", i,
                 record->name.c_str());
      return false;
    }
  return LevelFile::String(file, record->defaultAnimation);
}

void CSpwItem::FreeRecord(void* payload, CScene* /*scene*/) {
  // Items built from the record point into its animations and candidates, so they must not use
  // them after this. The tic manager is told first, while the candidates still exist, and the
  // sound sets are deleted by hand because the map holds plain pointers.
  auto* record = static_cast<SpwRecord*>(payload);
  if (!record) return;
  CTicManager::Instance().Forget(record->ticCandidates);
  for (auto& entry : record->animations) delete entry.second.soundSet;
  CPayloadStore::Delete<SpwRecord>(record);
}

CItem* CSpwItem::Creator(void* payload, CScene* scene) {
  if (!payload || !scene) return nullptr;
  return Build(new (std::nothrow) CSpwItem(), static_cast<SpwRecord*>(payload), scene);
}

// Takes ownership of the item at once: the failing paths delete it and return null, so the caller
// must not free it. The record and the scene are only borrowed.
CSpwItem* CSpwItem::Build(CSpwItem* item, SpwRecord* record, CScene* scene) {
  std::unique_ptr<CSpwItem> made(item);
  if (!made || !record || !scene || !scene->GetBackgroundItem()) return nullptr;
  made->SetBackground(scene->GetBackgroundItem());
  made->SetScene(scene);
  if (!made->Create(record->name.c_str(), record->spriteFile.c_str(), FramePeriod()))
    return nullptr;
  made->SetScriptHandle(scene->GetScriptHandle());
  // The record stays with the level; the item steps its animations' run-time fields.
  made->m_animations = &record->animations;
  made->m_ticCandidates = &record->ticCandidates;
  // SelectAnim looks the name up through m_animations, so it has to follow the assignments above.
  // An unknown default name leaves the item with no current animation.
  made->SelectAnim(record->defaultAnimation);
  made->m_interactive = record->interactive;
  made->m_behaviourFlags = record->behaviourFlags;
  if (CSoundManagerEx* sounds = made->DecorSounds())
    for (auto& entry : record->animations)
      if (CSpwSoundSet* set = entry.second.soundSet) {
        set->Register(*scene, *sounds);
        set->Init3D();
      }
  made->Init3DPlacement();
  if (made->m_behaviourFlags != 0) made->SetNotify(true, scene);
  // Comes after SelectAnim has set the frame and Init3DPlacement has filled the track, so the item
  // has its place before the first Update.
  made->SampleTrack();
  return made.release();
}

// ---- statics ----

bool CSpwItem::SetFPS(int8_t fps) {
  // FramePeriod divides by the rate, so 0 must not get in. Items already built keep their speed,
  // as Create stores the period it is given.
  if (fps <= 0) {
    LogMessage("Erreur( CSpwItem \\ SetFPS ) : nombre d'images par seconde invalide (%d) !\n",
               static_cast<int>(fps));
    return false;
  }
  s_fps = fps;
  return true;
}

int32_t CSpwItem::FramePeriod() {
  // Truncated to whole milliseconds: 15 frames per second give 66.
  return static_cast<int32_t>(1.0f / static_cast<float>(s_fps) * 1000.0f);
}

// Cuts the folders and the last extension only: "decor\AB1C.SPW" gives "AB1C" and "A.B.SPW" gives
// "A.B".
std::string CSpwItem::BaseNameOf(const std::string& file) {
  const size_t slash = file.find_last_of("\\/");
  std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos) base.erase(dot);
  return base;
}

// Joins the first two characters and the fourth: "AB1C" gives "ABC", and "AB1", which has no
// fourth, gives "AB". Files that differ only in the third character, or from the fifth on, share a
// key.
std::string CSpwItem::KeyOf(const std::string& file) {
  const std::string base = BaseNameOf(file);
  std::string key = base.substr(0, 2);
  if (base.size() >= 4) key += base[3];
  return key;
}

void CSpwItem::GetKeyParts(std::string& firstTwo, std::string& fourth) const {
  firstTwo = m_baseName.substr(0, 2);
  fourth = m_baseName.size() >= 4 ? m_baseName.substr(3, 1) : std::string();
}

// ---- creation and release ----

CSpwItem::~CSpwItem() { CSpwItem::Release(); }

bool CSpwItem::Create(const char* name, const char* file, int32_t period) {
  if (!file || !*file) return false;
  m_fileName = file;
  m_baseName = BaseNameOf(m_fileName);
  m_key = KeyOf(m_fileName);
  const size_t dot = m_fileName.rfind('.');
  // A dot followed by a slash belongs to a folder name and does not count as the extension.
  const bool spw = dot != std::string::npos &&
                   m_fileName.find_first_of("\\/", dot) == std::string::npos &&
                   host::EqualsNoCase(m_fileName.substr(dot), ".SPW");
  // The extension settles which sprite the item uses: .SPW goes to m_spwSprite as layer 0,
  // anything else to m_spriteObject as layer 1. Drawing and hit tests branch on this value.
  m_layer = spw ? 0 : 1;
  if (m_layer == 0) {
    if (!m_spwSprite.Load(file)) return false;
    m_frameCount = static_cast<int32_t>(m_spwSprite.GetFrameCount());
  } else {
    if (!m_spriteObject.Load(file)) return false;
    m_frameCount = m_spriteObject.GetFrameCount();
  }
  // -1 marks a countdown not yet begun; the next Update that steps the animation replaces it with
  // a full period.
  m_countdown = -1;
  // A sprite of one frame gets period 0, which keeps Update out of its stepping loop; adding a
  // period of 0 there would never bring the countdown above zero.
  m_framePeriod = period > 0 && m_frameCount > 1 ? period : 0;
  if (!Setup(name, m_x, m_y, m_width, m_height)) return false;
  m_focusName = "SPW" + m_name;
  return true;
}

void CSpwItem::Release() {
  CItem::Release();
  m_spwSprite.Release();
  m_spriteObject.Release();
}

bool CSpwItem::SetBackground(CItem* background) {
  if (!background) return false;
  if (Panorama().IsPanorama(background))
    m_spwSprite.SetBackground(background);
  else
    m_background = background;
  return true;
}

// Null when the item has no scene, the scene no decor or the decor no sound manager; the callers
// here test for it and go on without sound.
CSoundManagerEx* CSpwItem::DecorSounds() const {
  CDecor* decor = m_scene ? m_scene->GetDecor() : nullptr;
  return decor ? decor->GetSoundManager() : nullptr;
}

// Looks for the item's place under its key. A frame of the decor wins; failing that, the track is
// built from the first animation of the 3D file whose name is the key followed by the decor's 3D
// file name. Both members are reset first, so a false return leaves the default placement.
bool CSpwItem::Init3DPlacement() {
  m_frame = CFrame();
  m_keyTrack = KeyTrack();
  CDecor* decor = m_scene ? m_scene->GetDecor() : nullptr;
  if (!decor) return false;
  const std::string key = GetKey();
  CFrame frame;
  if (decor->FindFrame(key, frame)) {
    m_frame = frame;
    return true;
  }
  DbScene db;
  if (!LoadDbScene(key + decor->Get3DFileName(), db) || db.animations.empty()) return false;
  KeyTrack::BuildFromDb(db.animations.begin()->second, m_keyTrack);
  return true;
}

// Applies the key track at the current frame to m_frame, then reads the position back relative to
// the root. Update hands that position to the sound set, so sampling has to come before the
// sounds. Without a current animation frame 0 is used.
void CSpwItem::SampleTrack() {
  const int32_t frame = m_hasCurrent ? m_current->second.frame : 0;
  KeyTrack::ApplyToFrame(m_keyTrack, static_cast<float>(frame), m_frame,
                         kTrackRotation | kTrackPosition | kTrackScale);
  m_position = m_frame.GetPosition(CFrame::Root());
}

// ---- animations ----

const SpwAnimation* CSpwItem::FindAnim(const char* animation) const {
  if (!m_animations || !animation) return nullptr;
  auto it = m_animations->find(animation);
  return it == m_animations->end() ? nullptr : &it->second;
}

const SpwAnimation* CSpwItem::GetCurAnim() const {
  return m_hasCurrent ? &m_current->second : nullptr;
}

const std::string& CSpwItem::GetCurAnimName() const {
  // Static, so that the reference returned for "no animation" outlives the call.
  static const std::string kNone;
  return m_hasCurrent ? m_current->first : kNone;
}

// Makes an animation current without the side effects of PlayAnim: no sound is stopped, and the
// countdown, the loop counter and the first-step mark stay as they were. An unknown name leaves
// nothing current.
bool CSpwItem::SelectAnim(const std::string& name) {
  m_hasCurrent = false;
  if (!m_animations) return false;
  auto it = m_animations->find(name);
  if (it == m_animations->end()) return false;
  m_current = it;
  m_hasCurrent = true;
  SpwAnimation& a = it->second;
  a.phase = FirstPhase(a);
  a.frame = GetPhaseStartFrame(name.c_str(), a.phase);
  return true;
}

// Switches to an animation and starts its first present phase. The sounds of the old one stop only
// when the name changes, so replaying the same animation does not cut them. An unknown name still
// stops the old sounds and leaves nothing current.
bool CSpwItem::PlayAnim(const char* animation, int32_t start, bool restart) {
  if (!m_animations) return false;
  const std::string name = animation ? animation : "";
  if (m_hasCurrent && m_current->first != name)
    if (CSpwSoundSet* set = m_current->second.soundSet)
      if (CSoundManagerEx* sounds = DecorSounds()) set->StopSounds(*sounds);
  auto it = m_animations->find(name);
  m_hasCurrent = it != m_animations->end();
  if (!m_hasCurrent) return false;
  m_current = it;
  SpwAnimation& a = it->second;
  a.phase = FirstPhase(a);
  // An animation without phases stays current in phase 0, which Draw and the stepping in Update
  // skip.
  if (a.phase == kPhaseNone) return false;
  const int32_t first = PhaseFirst(a, a.phase);
  const int32_t last = a.phase == kPhaseStart  ? a.startLast
                       : a.phase == kPhaseLoop ? a.loopLast
                                               : a.endLast;
  // start is a frame of the sprite, not an offset: for a first phase of 10 to 20, 15 begins at 15,
  // while 25 and -1 begin at 10.
  a.frame = start >= 0 && first <= start && start <= last ? start : first;
  if (restart) a.loopCounter = 0;
  SampleTrack();
  if (a.soundSet && a.soundSet->IsPlayOnce()) a.soundSet->Rearm();
  m_countdown = -1;
  // Makes the next step show the starting frame itself instead of moving past it.
  m_firstStep = true;
  return true;
}

bool CSpwItem::PlayAnimNoTimeReset(const char* animation, int32_t start, bool restart) {
  // PlayAnim resets the countdown to -1; putting the old value back keeps the rhythm of the frames
  // across the switch. This happens even when the play fails.
  const int32_t countdown = m_countdown;
  const bool played = PlayAnim(animation, start, restart);
  m_countdown = countdown;
  m_firstStep = true;
  return played;
}

// In the calls here the first flag goes with notifyStart, the second with notifyLoop and the third
// with notifyEnd. A script may change the animation during the call, so callers must look at the
// current one again afterwards.
void CSpwItem::Notify(bool a, bool b, bool c) {
  IEngine* core = PeekEngine();
  if (!core) return;
  core->GetScriptManager().SpriteAnimNotifyScript(m_scriptHandle, m_name.c_str(),
                                                  GetCurAnimName().c_str(), a, b, c);
}

int32_t CSpwItem::StopAnim() {
  if (m_hasCurrent) {
    const SpwAnimation& a = m_current->second;
    if (a.soundSet)
      if (CSoundManagerEx* sounds = DecorSounds()) a.soundSet->StopSounds(*sounds);
    // Copied before the first call, so that the notifications follow the flags as they stood when
    // the stop began. Those asked for are all sent, whatever phase was reached.
    const bool start = a.notifyStart, loop = a.notifyLoop, end = a.notifyEnd;
    if (start) Notify(true, false, false);
    if (loop) Notify(false, true, false);
    if (end) Notify(false, false, true);
  }
  // Read after the notifications: 0 if a handler has left nothing current, otherwise the offset
  // within the phase, or -1 in phase 0.
  const int32_t offset = m_hasCurrent ? GetCurAnimFrame() : 0;
  m_hasCurrent = false;
  m_firstStep = true;
  return offset;
}

// The same stop without telling the script; SetVisible uses it to hide the item.
int32_t CSpwItem::StopAnimQuiet() {
  int32_t offset = 0;
  if (m_hasCurrent) {
    if (CSpwSoundSet* set = m_current->second.soundSet)
      if (CSoundManagerEx* sounds = DecorSounds()) set->StopSounds(*sounds);
    offset = GetCurAnimFrame();
  }
  m_hasCurrent = false;
  m_firstStep = true;
  return offset;
}

// Leaves the animation with the one phase given. Phase 0 marks it idle instead, which lets
// ChainDefault pick it; an unknown value leaves no phase present but is still stored. The flags
// are those of the level's record, so the change outlasts this item.
void CSpwItem::SetAnimPhase(const char* animation, int32_t phase) {
  if (!m_animations || !animation) return;
  auto it = m_animations->find(animation);
  if (it == m_animations->end()) return;
  SpwAnimation& a = it->second;
  a.start = a.loop = a.end = false;
  switch (phase) {
    case kPhaseNone:
      a.idle = true;
      break;
    case kPhaseStart:
      a.start = true;
      break;
    case kPhaseLoop:
      a.loop = true;
      break;
    case kPhaseEnd:
      a.end = true;
      break;
    default:
      break;
  }
  a.phase = phase;
}

bool CSpwItem::SetAnimFrame(const char* animation, int32_t frame) {
  // Only the sprite's frame count bounds the value, so a frame outside the current phase is
  // accepted.
  if (!m_animations || !animation || frame < 0 || frame >= m_frameCount) return false;
  auto it = m_animations->find(animation);
  if (it == m_animations->end()) return false;
  it->second.frame = frame;
  return true;
}

// Answers only for an animation with exactly one phase, as SetAnimPhase leaves it; with two or
// more there would be no single start, and -1 comes back.
int32_t CSpwItem::GetAnimStartIndex(const char* animation) const {
  const SpwAnimation* a = FindAnim(animation);
  if (!a) return -1;
  const int present = int(a->start) + int(a->loop) + int(a->end);
  if (present == 0) return -1;
  if (present > 1) {
    LogMessage("Problème dans GetAnimStartIndex() anim : plusieurs sequence actives sur %s",
               animation);
    return -1;
  }
  return PhaseFirst(*a, FirstPhase(*a));
}

int32_t CSpwItem::GetCurAnimFrame() const {
  if (!m_hasCurrent || m_current->second.phase == kPhaseNone) return -1;
  const SpwAnimation& a = m_current->second;
  // In a loop that begins at frame 10, frame 14 gives 4.
  return a.frame - PhaseFirst(a, a.phase);
}

int32_t CSpwItem::GetPhaseStartFrame(const char* animation, int32_t phase) const {
  const SpwAnimation* a = FindAnim(animation);
  if (!a) return 0;
  // Outside the three phases the animation's own frame is returned, so SelectAnim leaves the frame
  // of a phaseless animation unchanged.
  return phase >= kPhaseStart && phase <= kPhaseEnd ? PhaseFirst(*a, phase) : a->frame;
}

const std::map<std::string, int32_t>* CSpwItem::GetAnimSoundNames(const char* animation) const {
  const SpwAnimation* a = FindAnim(animation);
  return a && a->soundSet ? &a->soundSet->GetSoundNames() : nullptr;
}

// ---- the frame step ----

bool CSpwItem::ChainDefault() {
  // The first idle animation met wins, and whether its play succeeded is not passed on.
  for (auto& entry : *m_animations)
    if (entry.second.idle) {
      PlayAnim(entry.first.c_str(), -1, true);
      return true;
    }
  return false;
}

// Decides what follows an ended animation; the result is Step's, false dropping the current
// animation. An idle animation that the tic manager ends goes first. Otherwise, when the script
// asked to be notified, no default is chained, and without such a request an idle animation takes
// over.
bool CSpwItem::EndOfAnimation(const SpwAnimation& ended, bool afterStart, uint32_t now) {
  if (CTicManager::Instance().EndTic(this, static_cast<int32_t>(now))) {
    if (m_hasCurrent && m_current->second.notifyLoop) Notify(false, true, false);
    return m_hasCurrent;
  }
  if (afterStart ? ended.notifyStart || ended.notifyEnd : ended.notifyEnd) return false;
  return ChainDefault();
}

// Runs once the frame has moved and acts only when it has left its phase, going from start to loop
// to end and skipping absent phases. With startLast 9, frame 10 is replaced by the loop's first
// frame before it is drawn. True keeps an animation current; false makes Update drop it.
bool CSpwItem::Step(uint32_t now) {
  SpwAnimation& a = m_current->second;
  const SpwAnimation* const before = &a;
  // After a notification: false to stop, true to go on with the next step when a handler
  // changed the animation; otherwise the phase handling goes on.
  auto changed = [this, before]() { return !m_hasCurrent || &m_current->second != before; };
  switch (a.phase) {
    case kPhaseStart:
      // The second test ends a phase that reaches beyond the sprite: with 20 frames and a
      // startLast of 30, frame 20 ends it.
      if (a.frame <= a.startLast && a.frame < m_frameCount) return true;
      if (a.notifyStart) Notify(true, false, false);
      if (a.notifyEnd) Notify(false, false, true);
      // A handler may have started another animation; going on would move the phase of one that is
      // no longer current.
      if (changed()) return m_hasCurrent;
      if (a.loop) {
        a.loopCounter = 0;
        a.frame = a.loopFirst;
        a.phase = kPhaseLoop;
      } else if (a.end) {
        a.frame = a.endFirst;
        a.phase = kPhaseEnd;
      } else {
        return EndOfAnimation(a, true, now);
      }
      return true;
    case kPhaseLoop:
      if (a.frame <= a.loopLast && a.frame < m_frameCount) return true;
      // Only an endless loop tries to start an idle animation, and only when it comes round.
      if (a.loopCount == -1) {
        if (CTicManager::Instance().TryStartTic(this, now)) {
          // An idle animation on another sprite leaves this one looping: without the wrap its
          // frame would run past the loop and start the idle animation again at every step.
          if (!changed()) a.frame = a.loopFirst;
          return m_hasCurrent;
        }
        if (a.notifyLoop) Notify(false, true, false);
        if (changed()) return m_hasCurrent;
        a.frame = a.loopFirst;
        return true;
      }
      // Counts finished passes: a loopCount of 3 wraps twice and leaves after the third pass,
      // while 0 and 1 both play one pass.
      a.loopCounter += 1;
      if (a.loopCounter < a.loopCount) {
        // Wrapped before the notification, so that a frame or animation set by the handler is not
        // overwritten.
        a.frame = a.loopFirst;
        if (a.notifyLoop) Notify(false, true, false);
        return m_hasCurrent;
      }
      if (a.end) {
        a.frame = a.endFirst;
        a.phase = kPhaseEnd;
        return true;
      }
      return !a.notifyLoop && ChainDefault();
    case kPhaseEnd:
      if (a.frame <= a.endLast && a.frame < m_frameCount) return true;
      if (a.notifyEnd) Notify(false, false, true);
      if (changed()) return m_hasCurrent;
      return EndOfAnimation(a, false, now);
    default:
      return true;
  }
}

void CSpwItem::Update(int32_t ms) {
  CTicManager& tics = CTicManager::Instance();
  if (!tics.IsAllowed(this)) return;
  const uint32_t t0 = host::TimeGetTime();
  CItem::Update(ms);
  const int32_t elapsed = m_elapsed;
  // The time passed in plus what this update has used since, so that sounds and idle animations
  // begun late in a slow update get the current time.
  auto now = [ms, t0]() { return static_cast<uint32_t>(ms) + (host::TimeGetTime() - t0); };
  if (!m_animations) return;
  IEngine* core = GetEngine();
  const bool scripted = m_scriptHandle != kNoScript;
  // With the mouse switched off UpdateMouse returns early and could not tell the script that the
  // pointer left, so it is done here.
  if (!s_mouseEnabled && scripted && core->LastFocusName() == m_focusName) {
    core->GetScriptManager().SpriteNotifyScript(m_scriptHandle, m_name.c_str(), false, false);
    core->SetLastFocusName("");
  }
  if (!m_hasCurrent || m_current->second.phase == kPhaseNone || m_paused) return;
  m_countdown = m_countdown == -1 ? m_framePeriod : m_countdown - elapsed;
  // Remembers the animation last stepped, so that its sounds can still be stopped once nothing is
  // current.
  SpwAnimation* last = &m_current->second;
  // Catches up on missed frames. With a period of 66, a countdown of 10 and 150 ms elapsed, it
  // starts at -140 and goes to -74, -8 and 58: three steps. The tic manager is switched off for
  // the first two, which are behind time, and on for the third.
  while (m_countdown <= 0 && m_framePeriod != 0 && m_hasCurrent) {
    last = &m_current->second;
    m_countdown += m_framePeriod;
    tics.SetEnabled(m_countdown >= 0);
    if (m_firstStep)
      m_firstStep = false;
    else
      last->frame += 1;
    if (!Step(now())) {
      m_hasCurrent = false;
      break;
    }
  }
  // Sounds come after the stepping, so they follow the final frame's position. When the animation
  // has ended its sounds are stopped, except those of a play-once set, which may ring out.
  if (CSoundManagerEx* sounds = DecorSounds()) {
    if (m_hasCurrent) {
      SampleTrack();
      if (CSpwSoundSet* set = m_current->second.soundSet) set->Update(*sounds, m_position, now());
    } else if (last->soundSet && !last->soundSet->IsPlayOnce()) {
      last->soundSet->StopSounds(*sounds);
    }
  } else if (m_hasCurrent) {
    SampleTrack();
  }
  UpdateMouse();
}

// ---- mouse ----

int CSpwItem::ChooseCursor() const {
  IEngine* core = GetEngine();
  if (!core->GameDragCursor() && m_behaviourFlags != 0 && core->GetDraggedItem()) return kDragCursor;
  switch (m_behaviourFlags) {
    case kBehaviourTakable:
      return 10;
    case kBehaviourExaminable:
      return 11;
    case kBehaviourActionable:
      return 12;
    case kBehaviourTalkable:
      return 13;
    case kBehaviourPointing:
      return 9;
    default:
      return -1;
  }
}

// Of several sprites under the mouse, the first one updated claims the cursor and the focus and
// the later ones find them taken, so the order of updates decides which reacts.
void CSpwItem::UpdateMouse() {
  IEngine* core = GetEngine();
  if (!core->GetInputState().IsActive() || !s_mouseEnabled || !m_interactive) return;
  CScriptManager& scripts = core->GetScriptManager();
  const bool scripted = m_scriptHandle != kNoScript;
  const bool hovered =
      HitTestSprite(InputState.mouseX, InputState.mouseY) && m_visible && m_enabled;
  if (!hovered) {
    // Only the item that the core remembers as last focused sends the leave, and clearing the name
    // keeps it from being sent again.
    if (scripted && core->LastFocusName() == m_focusName) {
      scripts.SpriteNotifyScript(m_scriptHandle, m_name.c_str(), false, false);
      core->SetLastFocusName("");
    }
    return;
  }
  const bool down = core->ButtonDown(0);
  if (!core->IsCursorClaimed()) {
    const int cursor = ChooseCursor();
    if (cursor >= 0) {
      if (scripted)
        SendScriptEvent("SetCursor", nullptr, cursor);
      else
        core->SetCursor(cursor);
    }
    // Claimed even when no cursor was chosen, so a sprite without behaviour still hides the
    // cursors of items updated after it.
    core->ClaimCursor();
  }
  if (!core->FocusName().empty()) return;
  core->SetFocusName(m_focusName);
  // A click is the press itself, down now and not before. Clearing the button keeps items updated
  // later from taking the same press.
  if (down && !core->ButtonDownBefore(0) && m_behaviourFlags != 0) {
    if (scripted) scripts.SpriteNotifyScript(m_scriptHandle, m_name.c_str(), true, true);
    core->ClearButtonDown(0);
  }
  if (!scripted || core->LastFocusName() == m_focusName) return;
  // The item left is told before this one reports the pointer's arrival.
  CZoneItem::LeaveLastFocus(m_scriptHandle);
  scripts.SpriteNotifyScript(m_scriptHandle, m_name.c_str(), true, false);
}

bool CSpwItem::HitTestSprite(int x, int y) {
  if (!m_visible || !m_enabled || !m_animations || !m_hasCurrent) return false;
  const int32_t frame = m_current->second.frame;
  if (m_layer == 1) return m_spriteObject.Collision(BackBufferSurface, x, y, 0, 0, frame);
  return m_spwSprite.Collision(x, y, frame);
}

// ---- drawing ----

void CSpwItem::Draw() {
  if (!m_visible || !m_animations || !m_hasCurrent || m_current->second.phase == kPhaseNone) return;
  const int32_t frame = m_current->second.frame;
  if (m_layer == 0) {
    m_spwSprite.Draw(frame);
    return;
  }
  int x = 0, y = 0;
  // The coordinates are fractions of the game's size: 0.5 of a width of 640 gives 320. Without an
  // explicit position the frame is drawn at 0, 0.
  if (m_explicitPosition) {
    IEngine* core = GetEngine();
    x = static_cast<int>(static_cast<float>(core->GetGameWidth()) * m_x);
    y = static_cast<int>(static_cast<float>(core->GetGameHeight()) * m_y);
  }
  m_spriteObject.Draw(BackBufferSurface, x, y, frame, false);
}

void CSpwItem::PreDraw() {
  if (m_layer == 0 && m_hasCurrent && m_current->second.phase != kPhaseNone)
    m_spwSprite.MarkFaces(m_current->second.frame);
}

void CSpwItem::SetPosition(float x, float y) {
  CItem::SetPosition(x, y);
  // The pair -1, -1 means no position of its own; one other coordinate is enough to make it
  // explicit.
  m_explicitPosition = x != -1.0f || y != -1.0f;
}

// ---- visibility and decor states ----

void CSpwItem::SetVisible(bool visible) {
  m_visible = visible;
  CDecor* decor = m_scene ? m_scene->GetDecor() : nullptr;
  if (!visible) {
    // Saving has to come before the stop, which drops the current animation and with it the phase
    // and frame to be saved. m_visible is already set, as SaveState copies it.
    SaveState(decor);
    StopAnimQuiet();
    return;
  }
  if (RestoreState(decor)) return;
  m_hasCurrent = false;
  if (!m_animations) return;
  // Without a usable saved state the item shows its idle animation from the beginning; if it has
  // none, nothing is current and nothing is drawn.
  for (auto& entry : *m_animations)
    if (entry.second.idle) {
      SelectAnim(entry.first);
      return;
    }
}

bool CSpwItem::SaveState(CDecor* decor) {
  if (!decor) return false;
  auto& states = decor->SpriteStates();
  if (m_hasCurrent) {
    const SpwAnimation& a = m_current->second;
    SpriteState& state = states[GetKey()];
    state.animation = m_current->first;
    // Saved relative to the phase: frame 14 of a loop that begins at 10 is kept as 4, and
    // RestoreState adds the 10 back.
    state.frameOffset = a.frame - PhaseFirst(a, a.phase);
    state.loopCounter = a.loopCounter;
    state.phase = a.phase;
  }
  // Visibility is shared by the states whose key begins with this item's first part: with the part
  // "AB", both "ABC" and "ABD" are changed. This happens even when the item has no current
  // animation.
  const std::string group = GetKeyFirstPart();
  for (auto& entry : states)
    if (entry.first.compare(0, group.size(), group) == 0) entry.second.visible = m_visible;
  return true;
}

// The lookups come before the first change, so a false return leaves the item as it was and
// SetVisible can fall back on an idle animation.
bool CSpwItem::RestoreState(CDecor* decor) {
  if (!decor || !m_animations) return false;
  auto& states = decor->SpriteStates();
  auto found = states.find(GetKey());
  if (found == states.end()) return false;
  const SpriteState& state = found->second;
  auto it = m_animations->find(state.animation);
  if (it == m_animations->end()) return false;
  m_current = it;
  m_hasCurrent = true;
  SpwAnimation& a = it->second;
  a.loopCounter = state.loopCounter;
  a.phase = state.phase;
  m_visible = state.visible;
  // Needs the phase restored above, because the offset counts from that phase's first frame.
  a.frame = PhaseFirst(a, a.phase) + state.frameOffset;
  return true;
}

}  // namespace Vorngen
