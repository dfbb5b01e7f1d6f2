// Script functions of the screen: the overlay mask, transitions and held-back flips, the cursor
// slots and their selection, full-screen videos, and the panorama's motion effects.
#include "engine/Core.h"
#include "engine/VideoLink.h"
#include "panorama/WarpItem.h"
#include "script/ScriptManager.h"
#include "scriptapi/ScriptApiFamilies.h"
#include "scriptapi/ScriptWrapper.h"
#include "scriptapi/WorldScriptFunctions.h"
#include "ui/Interface.h"

namespace Vorngen {
namespace {

// Forwards script calls to the core singleton and to the static motion effects of CWarpItem, then
// gathers the functions into one table that ScreenScriptFunctions hands out. No state is kept
// here; Core() fetches the singleton on each call and dereferences it untested, so the core must
// exist before a script reaches a function that uses it. ChangeCursor alone stands outside the
// unnamed namespace, and it notifies a script instead of acting on the cursor itself.
CCore& Core() { return *CCore::GetInstance(); }

// ---- overlay, transitions and flips ----

void CreateMask(const char* file) {
  // A null name is dropped silently, and with no return value the script cannot tell.
  if (file) Core().CreateMask(file);
}
void DestroyMask() { Core().DestroyMask(); }
// The color filter is driven by game commands.
void CreateColorFilter(int32_t, int32_t, int32_t) {}
void DestroyColorFilter() {}
void StartTransition(int32_t kind) { Core().StartTransition(kind); }

int32_t SetStateTransition(int32_t state) {
  // Exactly 1 means on; 2 or -1 counts as off.
  Core().SetStateTransition(state == 1);
  return 0;
}

int32_t IsTransitionRunning() { return Core().IsTransitionRunning() ? 1 : 0; }
void SkipFlips(int32_t count) { Core().SetFlipsToSkip(count); }

// ---- cursors ----

int32_t SetCursor(int32_t slot, const char* file) {
  // The null test comes first, so a missing file gives -1 before the core is asked; the slot is
  // passed on unchecked.
  return file && Core().Cursor(slot, file) ? 0 : -1;
}
void ReleaseCursor() { Core().ReleaseCursor(); }

int32_t ShowCursor(int32_t show) {
  // Any nonzero value shows the cursor, so 2 shows it here while CenterView(2) passes false.
  Core().ShowCursor(show != 0);
  return 0;
}

void CenterView(int32_t on) { Core().CenterView(on == 1); }

// ---- video ----

int32_t StartVideo(const char* file, const char* subtitles) {
  // Only the video file is required; a null subtitles pointer is handed on as it is.
  return file && Core().StartVideo(file, -1, -1, -1, -1, subtitles) ? 0 : -1;
}

int32_t IsVideoPlaying() {
  IVideoItem* video = Core().GetVideoItem();
  // 0 covers both no video item and an item in any state other than kPlaying.
  return video && video->GetState() == IVideoItem::kPlaying ? 1 : 0;
}

void SubTitleBaseTime(float time) { Core().SetSubtitleTimeBase(time); }
void EnableAmbianceDuringVideo() { Core().SetDecorSoundsDuringVideo(true); }
void DisableAmbianceDuringVideo() { Core().SetDecorSoundsDuringVideo(false); }

// ---- panorama motions ----

void StartShake(float amplitude, float period) { CWarpItem::StartShake(amplitude, period); }
void StopShake() { CWarpItem::StopShake(); }
void StartRool(float amplitude, float period) { CWarpItem::StartRool(amplitude, period); }
void StopRool() { CWarpItem::StopRool(); }
void StartSpaceMovement(int32_t k) { CWarpItem::StartSpaceMovement(k); }
void StopSpaceMovement() { CWarpItem::StopSpaceMovement(); }
// Delay and echo share one CWarpItem call and differ only in its flag, which is why one stop
// serves both.
void StartMouseDelay(int32_t delay) { CWarpItem::StartMouseDelay(delay, false); }
void StartMouseEcho(int32_t delay) { CWarpItem::StartMouseDelay(delay, true); }
// Either stops a delayed or echoed mouse.
void StopMouseDelay() { CWarpItem::StopMouseDelay(); }
void StopMouseEcho() { CWarpItem::StopMouseDelay(); }

// The quoted text is the name scripts call, so changing it breaks them, while the C++ function can
// be renamed freely.
const ScriptFunctionRegistration kScreenFunctions[] = {
    ScriptRow<"CreateMask", CreateMask>(),
    ScriptRow<"DestroyMask", DestroyMask>(),
    ScriptRow<"CreateColorFilter", CreateColorFilter>(),
    ScriptRow<"DestroyColorFilter", DestroyColorFilter>(),
    ScriptRow<"StartTransition", StartTransition>(),
    ScriptRow<"SetStateTransition", SetStateTransition>(),
    ScriptRow<"IsTransitionRunning", IsTransitionRunning>(),
    ScriptRow<"SkipFlips", SkipFlips>(),
    ScriptRow<"SetCursor", SetCursor>(),
    ScriptRow<"ReleaseCursor", ReleaseCursor>(),
    ScriptRow<"ChangeCursor", WorldScript::ChangeCursor>(),
    ScriptRow<"ShowCursor", ShowCursor>(),
    ScriptRow<"CenterView", CenterView>(),
    ScriptRow<"StartVideo", StartVideo>(),
    ScriptRow<"IsVideoPlaying", IsVideoPlaying>(),
    ScriptRow<"SubTitleBaseTime", SubTitleBaseTime>(),
    ScriptRow<"EnableAmbianceDuringVideo", EnableAmbianceDuringVideo>(),
    ScriptRow<"DisableAmbianceDuringVideo", DisableAmbianceDuringVideo>(),
    ScriptRow<"StartShake", StartShake>(),
    ScriptRow<"StopShake", StopShake>(),
    ScriptRow<"StartRool", StartRool>(),
    ScriptRow<"StopRool", StopRool>(),
    ScriptRow<"StartSpaceMovement", StartSpaceMovement>(),
    ScriptRow<"StopSpaceMovement", StopSpaceMovement>(),
    ScriptRow<"StartMouseDelay", StartMouseDelay>(),
    ScriptRow<"StartMouseEcho", StartMouseEcho>(),
    ScriptRow<"StopMouseDelay", StopMouseDelay>(),
    ScriptRow<"StopMouseEcho", StopMouseEcho>(),
};

}  // namespace

namespace WorldScript {

int32_t ChangeCursor(int32_t slot) {
  CCore& core = Core();
  // The current interface is only a precondition; the notification below goes to the main
  // interface's script, or to kNoScript without one.
  if (!core.GetCurInterface()) return -1;
  CInterface* main = core.GetMainInterface();
  core.GetScriptManager().QueueActionNotify(main ? main->GetScriptHandle() : kNoScript, "dummy",
                                            "SetCursor", nullptr, slot);
  // 0 says the notification was handed over, not that a cursor changed.
  return 0;
}

}  // namespace WorldScript

ScriptWrapperList ScreenScriptFunctions() { return kScreenFunctions; }

}  // namespace Vorngen
