// Script functions of 3D characters: bound with their full argument checks, they do nothing and
// answer neutral values, so that scripts written for characters run without effect.
#include "scriptapi/ScriptApiFamilies.h"
#include "scriptapi/ScriptWrapper.h"

namespace Vorngen {
namespace {

// These stubs exist for their signatures: ScriptRow takes the function as a template argument, so
// the parameter types listed here decide what a script must pass. Changing one changes which calls
// are accepted, even though the body ignores the values.
int32_t Distance(Vector3D, Vector3D) { return 0; }
Vector3D GetClic3D() { return {}; }
Vector3D GetPosition3D(const char*) { return {}; }
// The identity rotation, w being 1; an empty initialiser would give w 0, which is no rotation at
// all.
Quaternion3D GetRotation3D(const char*) { return {0.0f, 0.0f, 0.0f, 1.0f}; }
int32_t GetAngle3D(const char*, Vector3D) { return 0; }
// Nothing is stored: after SetPosition3D, GetPosition3D still answers 0, 0, 0.
void SetPosition3D(const char*, Vector3D) {}
void SetRotation3D(const char*, Quaternion3D) {}
void GotoPosition3D(const char*, Vector3D, const char*, const char*) {}
// Has a C++ name of its own, although scripts call it GotoPosition3D, so that each row can name
// one function without overload ambiguity.
void GotoPosition3DTurning(const char*, Vector3D, Quaternion3D, const char*, const char*) {}
void PlayAnim3D(const char*, const char*, int32_t) {}
void StopAnim3D(const char*) {}
void SetAnimSpeed3D(const char*, float) {}
// Answers 0 whatever SetAnimSpeed3D was given.
int32_t GetAnimSpeed3D(const char*) { return 0; }
void PauseAnim3D(const char*, bool) {}
void SetAnimEvent3D(const char*, const char*) {}
void SetAnimBehavior3D(const char*, const char*) {}
const char* GetAnim3D(const char*) { return nullptr; }
void ClearPath3D(const char*) {}
bool ComputePathNextPosition3D(const char*, float) { return false; }
Vector3D GetPathNextPosition3D(const char*) { return {}; }
Vector3D GetPathEndPosition3D(const char*) { return {}; }
void SteerTowardsPosition3D(const char*, Vector3D, float) {}
bool FinalizeInterpolation3D(const char*, float, float) { return false; }
void TriggerSwitchView(const char*) {}
void MoveCharacter(const char*, const char*) {}

// The first row must stay MoveCharacter: InstallScriptApi cuts the list after one row and has
// Vector3D and Quaternion3D declared between the two parts. A row put before it would move
// MoveCharacter behind the classes and take its place ahead of them.
const ScriptFunctionRegistration kCharacterFunctions[] = {
    ScriptRow<"MoveCharacter", MoveCharacter>(),
    ScriptRow<"Distance", Distance>(),
    ScriptRow<"GetClic3D", GetClic3D>(),
    ScriptRow<"GetPosition3D", GetPosition3D>(),
    ScriptRow<"GetRotation3D", GetRotation3D>(),
    ScriptRow<"GetAngle3D", GetAngle3D>(),
    ScriptRow<"SetPosition3D", SetPosition3D>(),
    ScriptRow<"SetRotation3D", SetRotation3D>(),
    // the four-argument form, then the five-argument one falling back to it
    ScriptRow<"GotoPosition3D", GotoPosition3D>(),
    ScriptRow<"GotoPosition3D", GotoPosition3DTurning>(),
    ScriptRow<"PlayAnim3D", PlayAnim3D>(),
    ScriptRow<"StopAnim3D", StopAnim3D>(),
    ScriptRow<"SetAnimSpeed3D", SetAnimSpeed3D>(),
    ScriptRow<"GetAnimSpeed3D", GetAnimSpeed3D>(),
    ScriptRow<"PauseAnim3D", PauseAnim3D>(),
    ScriptRow<"SetAnimEvent3D", SetAnimEvent3D>(),
    ScriptRow<"SetAnimBehavior3D", SetAnimBehavior3D>(),
    ScriptRow<"GetAnim3D", GetAnim3D>(),
    ScriptRow<"ClearPath3D", ClearPath3D>(),
    ScriptRow<"ComputePathNextPosition3D", ComputePathNextPosition3D>(),
    ScriptRow<"GetPathNextPosition3D", GetPathNextPosition3D>(),
    ScriptRow<"GetPathEndPosition3D", GetPathEndPosition3D>(),
    ScriptRow<"SteerTowardsPosition3D", SteerTowardsPosition3D>(),
    ScriptRow<"FinalizeInterpolation3D", FinalizeInterpolation3D>(),
    ScriptRow<"TriggerSwitchView", TriggerSwitchView>(),
};

}  // namespace

// The array has static storage, so a list that merely refers to it stays valid after the return,
// also for the parts InstallScriptApi cuts from it.
ScriptWrapperList CharacterScriptFunctions() { return kCharacterFunctions; }

}  // namespace Vorngen
