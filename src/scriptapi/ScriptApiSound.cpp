// Script functions of sound: the named sounds of the core's own sound manager, the category
// volumes of every registered sound manager, and the two sounds of the menu screen.
#include <cstdint>

#include "engine/Core.h"
#include "scriptapi/ScriptApiFamilies.h"
#include "scriptapi/ScriptWrapper.h"
#include "sound/SoundManagerEx.h"
#include "ui/Menu.h"

namespace Vorngen {
namespace {

// Checks what a script passes and forwards it to a sound manager, to the core or to the menu. The
// functions on named sounds that change something pass their argument checks and a lambda to
// OnSound, which turns every refusal into -1 and success into 0. The two getters for a single
// sound skip OnSound because they must return a value. Category volumes are set through the core
// but read from its own sound manager. No state is kept here, and Core() dereferences the
// singleton untested, so the core must exist first.
CCore& Core() { return *CCore::GetInstance(); }

// Volumes, pannings and fade levels: 0..100, a negative value read as unsigned and so above.
bool IsLevel(int32_t value) { return static_cast<uint32_t>(value) <= 100; }
// Play counts: -1 endless, 0 and 1 once, n times.
bool IsCount(int32_t count) { return count >= -1; }

// Runs the call on the core's sound manager with a named sound: -1 without a manager, for a
// nil name, when the arguments are refused or when the manager refuses.
template <class Call>
int OnSound(const char* name, bool accepted, Call call) {
  CSoundManagerEx* sounds = Core().GetSoundManager();
  // The lambda runs last, only once manager, name and arguments have passed, so the lambdas use
  // their pointers without testing them. PlaySnd("x", -2) fails IsCount and gives -1 without
  // reaching the manager.
  return sounds && name && accepted && call(*sounds) ? 0 : -1;
}

// ---- named sounds ----

int CreateSnd(const char* name, const char* file, int32_t autoDelete, int32_t category) {
  // An autoDelete other than 0 or 1 is refused, not read as true. The category goes to the manager
  // unchecked, unlike in CreateStream.
  return OnSound(name, file && (autoDelete == 0 || autoDelete == 1), [&](CSoundManagerEx& s) {
    // Capturing by reference is sound because OnSound runs the lambda before it returns and does
    // not store it.
    return s.CreateSound(name, file, category, autoDelete == 1, true);
  });
}

int CreateStream(const char* name, const char* file, int32_t autoDelete, int32_t category) {
  const bool accepted =
      file && (autoDelete == 0 || autoDelete == 1) && category >= 0 && category <= 2;
  // A category of 3 or -1 ends here with -1, before the manager is called.
  return OnSound(name, accepted, [&](CSoundManagerEx& s) {
    return s.CreateStream(name, file, category, autoDelete == 1);
  });
}

int DestroySnd(const char* name) {
  // The plain true means there is nothing to check beyond the name.
  return OnSound(name, true, [&](CSoundManagerEx& s) { return s.DestroySound(name); });
}

int PlaySnd(const char* name, int32_t count) {
  return OnSound(name, IsCount(count),
                 [&](CSoundManagerEx& s) { return s.PlaySound(name, count, 0); });
}

int PlaySnd3dEntity(const char* name, int32_t count, const char* sprite, const char* animation) {
  // Both sprite and animation must be given; one null pointer refuses the whole call.
  return OnSound(name, sprite && animation && IsCount(count), [&](CSoundManagerEx& s) {
    return s.PlaySound3DEntity(name, count, sprite, animation);
  });
}

int StopSnd(const char* name) {
  return OnSound(name, true, [&](CSoundManagerEx& s) { return s.StopSound(name); });
}

int PauseSound(const char* name) {
  return OnSound(name, true, [&](CSoundManagerEx& s) { return s.PauseSound(name); });
}

int ResumeSnd(const char* name) {
  return OnSound(name, true, [&](CSoundManagerEx& s) { return s.ResumeSound(name); });
}

int FadeInSnd(const char* name, int32_t ms, int32_t from, int32_t to, int32_t count) {
  // Both levels must lie in 0..100, but their order is free. The duration is not checked here, so
  // a negative one reaches the manager.
  return OnSound(name, IsLevel(from) && IsLevel(to) && IsCount(count),
                 [&](CSoundManagerEx& s) { return s.FadeInSound(name, ms, from, to, count); });
}

int FadeOutSnd(const char* name, int32_t ms, int32_t from, int32_t to) {
  return OnSound(name, IsLevel(from) && IsLevel(to),
                 [&](CSoundManagerEx& s) { return s.FadeOutSound(name, ms, from, to); });
}

int SetVolumeSnd(const char* name, int32_t volume) {
  return OnSound(name, IsLevel(volume),
                 [&](CSoundManagerEx& s) { return s.SetSoundVolume(name, volume); });
}

int SetFrequencySnd(const char* name, int32_t hz) {
  // Both ends are allowed: 1 and 44100 pass, 0 and 48000 give -1.
  return OnSound(name, hz >= 1 && hz <= 44100,
                 [&](CSoundManagerEx& s) { return s.SetSoundFrequency(name, hz); });
}

int SetPanSnd(const char* name, int32_t pan) {
  return OnSound(name, IsLevel(pan),
                 [&](CSoundManagerEx& s) { return s.SetSoundPanning(name, pan); });
}

// The manager's -1 for an unknown name reads as 4294967295; -1 itself for nil or no manager.
double GetVolumeSnd(const char* name) {
  CSoundManagerEx* sounds = Core().GetSoundManager();
  if (!sounds || !name) return -1;
  // The double return type holds 4294967295 exactly, where a float would round it to 4294967296. A
  // script testing for a negative result therefore catches only a nil name or a missing manager.
  return static_cast<uint32_t>(sounds->GetSoundVolume(name));
}

int32_t GetPanSnd(const char* name) {
  CSoundManagerEx* sounds = Core().GetSoundManager();
  // The value stays signed here, unlike in GetVolumeSnd, so a -1 from the manager reaches the
  // script as -1.
  return sounds && name ? sounds->GetSoundPanning(name) : -1;
}

// ---- category volumes ----

template <void (CCore::*Set)(float)>
int SetCategoryVolume(int32_t volume) {
  // The range test comes before the core is touched, so a refused volume changes nothing; whole
  // numbers up to 100 convert to float exactly.
  if (!IsLevel(volume)) return -1;
  (Core().*Set)(static_cast<float>(volume));
  return 0;
}

// With the getter as a template argument, each row gets its own plain function without parameters,
// the form the table's other rows use too.
template <float (CSoundManagerEx::*Get)()>
float GetCategoryVolume() {
  CSoundManagerEx* sounds = Core().GetSoundManager();
  return sounds ? (sounds->*Get)() : -1.0f;
}

// ---- the menu screen's sounds ----

int PauseSoundMenu(const char* name) {
  CMenu* menu = Core().GetMenu();
  if (!menu || !name) return -1;
  // 0 says only that there was a menu and a name; whether the menu knows the sound is not
  // reported.
  menu->PauseSound(name);
  return 0;
}

int ResumeSoundMenu(const char* name) {
  CMenu* menu = Core().GetMenu();
  if (!menu || !name) return -1;
  menu->ResumeSound(name);
  return 0;
}

// The category setters take members of CCore and the getters members of CSoundManagerEx; swapping
// the classes would not compile.
const ScriptFunctionRegistration kRows[] = {
    ScriptRow<"CreateSnd", CreateSnd>(),
    ScriptRow<"CreateStream", CreateStream>(),
    ScriptRow<"DestroySnd", DestroySnd>(),
    ScriptRow<"PlaySnd", PlaySnd>(),
    ScriptRow<"PlaySnd3dEntity", PlaySnd3dEntity>(),
    ScriptRow<"StopSnd", StopSnd>(),
    ScriptRow<"PauseSound", PauseSound>(),
    ScriptRow<"ResumeSnd", ResumeSnd>(),
    ScriptRow<"FadeInSnd", FadeInSnd>(),
    ScriptRow<"FadeOutSnd", FadeOutSnd>(),
    ScriptRow<"SetVolumeSnd", SetVolumeSnd>(),
    ScriptRow<"SetFrequencySnd", SetFrequencySnd>(),
    ScriptRow<"SetPanSnd", SetPanSnd>(),
    ScriptRow<"GetVolumeSnd", GetVolumeSnd>(),
    ScriptRow<"GetPanSnd", GetPanSnd>(),
    ScriptRow<"SetVolumeSfx", SetCategoryVolume<&CCore::SetVolumeSfx>>(),
    ScriptRow<"SetVolumeSfx3d", SetCategoryVolume<&CCore::SetVolumeSfx3d>>(),
    ScriptRow<"SetVolumeVoice", SetCategoryVolume<&CCore::SetVolumeVoice>>(),
    ScriptRow<"SetVolumeAmbient", SetCategoryVolume<&CCore::SetVolumeAmbient>>(),
    ScriptRow<"GetVolumeSfx", GetCategoryVolume<&CSoundManagerEx::GetSfxVolume>>(),
    ScriptRow<"GetVolumeSfx3d", GetCategoryVolume<&CSoundManagerEx::GetSfx3dVolume>>(),
    ScriptRow<"GetVolumeVoice", GetCategoryVolume<&CSoundManagerEx::GetVoiceVolume>>(),
    ScriptRow<"GetVolumeAmbient", GetCategoryVolume<&CSoundManagerEx::GetAmbientVolume>>(),
    ScriptRow<"PauseSoundMenu", PauseSoundMenu>(),
    ScriptRow<"ResumeSoundMenu", ResumeSoundMenu>(),
};

}  // namespace

// The table has static storage, so the returned list can refer to its rows for as long as the
// program runs.
ScriptWrapperList SoundScriptFunctions() { return kRows; }

}  // namespace Vorngen
