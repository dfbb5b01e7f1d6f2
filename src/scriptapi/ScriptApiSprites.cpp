// Script functions of sprites, inventory and dragging: the animations of a scene's animated
// sprites (through the calling script's owner or the current scene), the frames of interface
// sprite items, behaviour flags, the main interface's object list and the dragged object.
#include <cstdint>
#include <string>

#include "display/InputState.h"
#include "engine/Core.h"
#include "host/CodePage.h"
#include "platform/DebugLog.h"
#include "script/LiveObjects.h"
#include "script/Script.h"
#include "scriptapi/ScriptApiFamilies.h"
#include "scriptapi/ScriptWrapper.h"
#include "scriptapi/WorldScriptFunctions.h"
#include "ui/Interface.h"
#include "ui/SprItem.h"
#include "world/Scene.h"
#include "world/SpwItem.h"

namespace Vorngen {
namespace {

// Carries out script requests on scene sprites, interface sprite items, the inventory and the
// drag, holding no state of its own. Functions given a CScript reach its owner through LiveOwner,
// so a script whose owner is gone gets a failure instead of a stale pointer. The others start from
// the core's current scene, its item lookup, or its main or current interface. The table near the
// end binds script names to these functions, and the ScriptRow wrappers check the arguments and
// push the results.
CCore& Core() { return *CCore::GetInstance(); }

// The owner of the script while it lives, when it is listed under that kind.
void* LiveOwner(CScript* script, LiveObjectKind kind) {
  void* owner = script ? script->GetOwner() : nullptr;
  // The pointer is handed out only if the live list accepts pointer, serial and kind together. The
  // callers cast the void* without a further test, so the kind asked for must match the type they
  // cast to.
  return owner && CLiveObjects::IsLive(owner, script->GetOwnerSerial(), kind) ? owner : nullptr;
}

// The owner of the script when it is a scene.
CScene* OwnerScene(CScript* script) {
  return static_cast<CScene*>(LiveOwner(script, LiveObjectKind::Scene));
}

CSpwItem* SceneSprite(CScene* scene, const char* name) {
  // A null scene, a null name, an unknown name and an item of another class all end as null, so
  // callers can pass script arguments straight in.
  return scene && name ? dynamic_cast<CSpwItem*>(scene->FindItem(name)) : nullptr;
}

// ---- animations of scene sprites ----

// The start frame relative to the animation's active phase (-1 stays -1), for the owner's play.
template <bool (CScriptedObject::*Play)(const char*, const char*, int)>
int32_t PlayThroughOwner(const char* function, CScript* script, const char* sprite,
                         const char* animation, int32_t frame) {
  CScriptedObject* owner = WorldScript::ScriptOwner(script);
  if (!owner) {
    LogMessage("Erreur ( CScriptFunction \\ %s ) :  scene est invalide !", function);
    return -1;
  }
  if (!sprite || !animation) return -1;
  // -1 goes to the owner untouched and needs no sprite lookup here, so it also works for an owner
  // that is not a scene. An explicit frame needs the scene's sprite and fails without it.
  if (frame != -1) {
    CSpwItem* item = SceneSprite(OwnerScene(script), sprite);
    if (!item) return -1;
    // The script counts from the phase's first frame: frame 3 of a phase that starts at 10 is
    // played as 13.
    frame += item->GetAnimStartIndex(animation);
  }
  return (owner->*Play)(sprite, animation, frame) ? 0 : -1;
}

int32_t PlayAnimSprite(CScript* script, const char* sprite, const char* animation, int32_t frame) {
  return PlayThroughOwner<&CScriptedObject::PlayAnimSprite>("PlayAnimSprite", script, sprite,
                                                            animation, frame);
}

int32_t PlayAnimSpriteNoTimeReset(CScript* script, const char* sprite, const char* animation,
                                  int32_t frame) {
  return PlayThroughOwner<&CScriptedObject::PlayAnimSpriteNoTimeReset>(
      "PlayAnimSpriteNoTimeReset", script, sprite, animation, frame);
}

int32_t StopAnimSprite(CScript* script, const char* sprite) {
  CScriptedObject* owner = WorldScript::ScriptOwner(script);
  // The owner's own result is handed back as it is, unlike the play and pause calls, which turn a
  // bool into 0 or -1.
  return owner && sprite ? owner->StopAnimSprite(sprite) : -1;
}

int32_t PauseAnimSprite(CScript* script, const char* sprite, int32_t pause) {
  CScriptedObject* owner = WorldScript::ScriptOwner(script);
  return owner && sprite && owner->PauseAnimSprite(sprite, pause != 0) ? 0 : -1;
}

// Makes the phase the active one and plays the animation from its start.
template <int32_t Phase>
int32_t PlayPhase(CScript* script, const char* sprite, const char* animation) {
  CSpwItem* item = SceneSprite(OwnerScene(script), sprite);
  if (!item || !animation) return -1;
  // The phase has to be set before PlayAnim, which is given -1 instead of a frame and so relies on
  // the phase active at that moment.
  item->SetAnimPhase(animation, Phase);
  return item->PlayAnim(animation, -1, true) ? 0 : -1;
}

int32_t SetFPS(CScript* script, const char* sprite, int32_t fps) {
  CScriptedObject* owner = WorldScript::ScriptOwner(script);
  if (!owner) return -1;
  CSpwItem* item = SceneSprite(OwnerScene(script), sprite);
  // A missing sprite counts as done and gives 0; a missing owner or a refused rate gives -1.
  if (!item) return 0;
  // The low eight bits are read as signed: 25 stays 25, while 200 becomes -56 and is refused
  // below.
  const int8_t rate = static_cast<int8_t>(fps);
  // Refusing zero here also protects the division that follows.
  if (rate <= 0) {
    LogMessage("\nErreur ( CScriptFunction \\ SetFPS ) : nombre d'images par seconde invalide !\n");
    return -1;
  }
  // The period is in whole milliseconds, rounded down: 25 gives 40 and 30 gives 33. The highest
  // rate, 127, still gives 7, so the period cannot become 0.
  item->SetFramePeriod(1000 / rate);
  return 0;
}

// Calls a static of CSpwItem, so no script or sprite is involved. The low byte is passed on as a
// signed value.
void SetSpwFPS(int32_t fps) { CSpwItem::SetFPS(static_cast<int8_t>(static_cast<uint8_t>(fps))); }

// The current scene's sprite of that name; logs a missing scene as the function's error.
CSpwItem* CurrentSprite(const char* function, const char* name, bool logSprite = false) {
  CScene* scene = Core().GetCurScenePtr();
  if (!scene) {
    LogMessage("Erreur ( CScriptFunction \\ %s ) : la scene est invalide !", function);
    return nullptr;
  }
  CSpwItem* item = SceneSprite(scene, name);
  // The behaviour functions ask for this message; the animation getters leave a missing sprite
  // unlogged.
  if (!item && logSprite)
    LogMessage("Erreur ( CScriptFunction \\ %s ) : le sprite est invalide !", function);
  return item;
}

const char* GetEntityCurrentAnim(const char* sprite) {
  CSpwItem* item = CurrentSprite("GetEntityCurrentAnim", sprite);
  // "failed" stands for a missing scene, a missing sprite and a sprite with no current animation
  // alike, so the script gets a string and not nil.
  return item && item->GetCurAnim() ? item->GetCurAnimName().c_str() : "failed";
}

int32_t GetEntityCurrentAnimFrame(const char* sprite) {
  CSpwItem* item = CurrentSprite("GetEntityCurrentAnimFrame", sprite);
  return item ? item->GetCurAnimFrame() : -1;
}

int32_t IsMouseCollision(const char* sprite) {
  CScene* scene = Core().GetCurScenePtr();
  // The scene is taken directly and not through CurrentSprite, so a missing scene answers 0
  // without a log line.
  CSpwItem* item = SceneSprite(scene, sprite);
  return item && item->HitTestSprite(InputState.mouseX, InputState.mouseY) ? 1 : 0;
}

int32_t IsSpwInScene(const char* name) {
  CScene* scene = Core().GetCurScenePtr();
  if (!scene) return -1;
  // There is no cast to CSpwItem, so an item of another class counts as present too.
  return name && scene->FindItem(name) ? 1 : 0;
}

// ---- interface sprite items ----

CSprItem* SpriteItem(const char* name) {
  if (!name) return nullptr;
  CItem* item = Core().FindItem(name);
  // The wider lookup runs only when the first finds nothing. The class is tested afterwards, so a
  // first hit of another class gives null and is not searched further.
  if (!item) item = Core().FindAnyItem(name);
  return dynamic_cast<CSprItem*>(item);
}

int32_t AnimSprite(const char* name, int32_t on) {
  CSprItem* item = SpriteItem(name);
  if (!item) return -1;
  item->SetAnimated(on != 0);
  return 0;
}

int32_t AnimPos(const char* name, int32_t frame) {
  CSprItem* item = SpriteItem(name);
  if (!item) return -1;
  // A frame outside the range leaves the current one in place and the call still returns 0: with 8
  // frames, 7 is taken and 8 is ignored.
  if (frame >= 0 && frame < item->m_frameCount) item->m_curFrame = frame;
  return 0;
}

int32_t GetAnimPos(const char* name) {
  CSprItem* item = SpriteItem(name);
  return item ? item->m_curFrame : -1;
}

int32_t GetAnimNbFrames(const char* name) {
  CSprItem* item = SpriteItem(name);
  return item ? item->m_frameCount : -1;
}

// ---- behaviour flags ----

constexpr int32_t kTakable = 1, kExaminable = 2, kActionable = 4, kTalkable = 8;

// Replaces the whole flag word: a sprite with takable and talkable (9) has just 2 after
// SetExaminable, and 0 clears everything.
template <ScriptName Name, int32_t Word>
int32_t SetBehaviour(const char* sprite) {
  CSpwItem* item = CurrentSprite(Name.text, sprite, true);
  if (!item) return -1;
  item->SetBehaviourFlags(Word);
  return 0;
}

template <ScriptName Name, int32_t Bit>
int32_t SwitchBehaviour(const char* sprite, int32_t on) {
  CSpwItem* item = CurrentSprite(Name.text, sprite, true);
  if (!item) return -1;
  const int32_t flags = item->GetBehaviourFlags();
  // Touches one bit and keeps the rest: 9 with examinable switched on becomes 11, and switching
  // takable off then gives 10.
  item->SetBehaviourFlags(on != 0 ? flags | Bit : flags & ~Bit);
  return 0;
}

// ---- inventory ----

int32_t SupInventoryItem(const char* name) {
  CInterface* main = Core().GetMainInterface();
  return main && main->RemoveObject(name) ? 0 : -1;
}

int32_t IsItemInInventory(const char* name) {
  CInterface* main = Core().GetMainInterface();
  if (!main) return -1;
  // 0 means the object is not listed, while -1 means there was no main interface to ask.
  return main->FindObject(name) ? 1 : 0;
}

// ---- dragging ----

CItem* Dragged() {
  // Dragging belongs to the current interface, whereas the inventory functions use the main one.
  CInterface* interface = Core().GetCurInterface();
  return interface ? interface->GetDragged() : nullptr;
}

// An unknown name ends the drag, as RemDraggedItem does.
int32_t SetDraggedItem(const char* name) {
  CInterface* interface = Core().GetCurInterface();
  if (!interface) return -1;
  interface->SetDragged(name ? Core().FindItem(name) : nullptr);
  return 0;
}

// The name is ignored but stays in the signature, because the wrapper derives the expected
// arguments from it.
int32_t RemDraggedItem(const char*) {
  CInterface* interface = Core().GetCurInterface();
  if (!interface) return -1;
  interface->SetDragged(nullptr);
  return 0;
}

int32_t IsDraggedItem(const char* name) {
  // Tested separately because Dragged gives null both without an interface and without a drag.
  if (!Core().GetCurInterface()) return -1;
  CItem* dragged = Dragged();
  return dragged && name && host::EqualsNoCase(dragged->GetName(), name) ? 1 : 0;
}

const char* GetDraggedItemName() {
  CItem* dragged = Dragged();
  return dragged ? dragged->GetName().c_str() : nullptr;
}

// The behaviour rows give their name twice: the first is what scripts call, the second is what the
// error log prints, so both must be changed together. The PlayPhase numbers 1, 2 and 3 select the
// start, loop and end phases.
const ScriptFunctionRegistration kSpriteFunctions[] = {
    ScriptRow<"PlayAnimSprite", PlayAnimSprite>(),
    ScriptRow<"PlayAnimSpriteNoTimeReset", PlayAnimSpriteNoTimeReset>(),
    ScriptRow<"StopAnimSprite", StopAnimSprite>(),
    ScriptRow<"PauseAnimSprite", PauseAnimSprite>(),
    ScriptRow<"PlayAnimStart", PlayPhase<1>>(),
    ScriptRow<"PlayAnimLoop", PlayPhase<2>>(),
    ScriptRow<"PlayAnimEnd", PlayPhase<3>>(),
    ScriptRow<"SetFPS", SetFPS>(),
    ScriptRow<"SetSpwFPS", SetSpwFPS>(),
    ScriptRow<"GetEntityCurrentAnim", GetEntityCurrentAnim>(),
    ScriptRow<"GetEntityCurrentAnimFrame", GetEntityCurrentAnimFrame>(),
    ScriptRow<"IsMouseCollision", IsMouseCollision>(),
    ScriptRow<"IsSpwInScene", IsSpwInScene>(),
    ScriptRow<"AnimSprite", AnimSprite>(),
    ScriptRow<"AnimPos", AnimPos>(),
    ScriptRow<"GetAnimPos", GetAnimPos>(),
    ScriptRow<"GetAnimNbFrames", GetAnimNbFrames>(),
    ScriptRow<"SetNoBehaviour", SetBehaviour<"SetNoBehaviour", 0>>(),
    ScriptRow<"SetExaminable", SetBehaviour<"SetExaminable", kExaminable>>(),
    ScriptRow<"SetActionable", SetBehaviour<"SetActionable", kActionable>>(),
    ScriptRow<"TakableBehaviour", SwitchBehaviour<"TakableBehaviour", kTakable>>(),
    ScriptRow<"ExaminableBehaviour", SwitchBehaviour<"ExaminableBehaviour", kExaminable>>(),
    ScriptRow<"ActionableBehaviour", SwitchBehaviour<"ActionableBehaviour", kActionable>>(),
    ScriptRow<"TalkableBehaviour", SwitchBehaviour<"TalkableBehaviour", kTalkable>>(),
    ScriptRow<"AddInventoryItem", WorldScript::AddInventoryItem>(),
    ScriptRow<"SupInventoryItem", SupInventoryItem>(),
    ScriptRow<"IsItemInInventory", IsItemInInventory>(),
    ScriptRow<"SetDraggedItem", SetDraggedItem>(),
    ScriptRow<"RemDraggedItem", RemDraggedItem>(),
    ScriptRow<"IsDraggedItem", IsDraggedItem>(),
    ScriptRow<"HasDraggedItem", WorldScript::HasDraggedItem>(),
    ScriptRow<"GetDraggedItemName", GetDraggedItemName>(),
    ScriptRow<"UndoDrag", WorldScript::UndoDrag>(),
};

}  // namespace

namespace WorldScript {

CScriptedObject* ScriptOwner(CScript* script) {
  return static_cast<CScriptedObject*>(LiveOwner(script, LiveObjectKind::ScriptedObject));
}

int AddInventoryItem(const char* name) {
  CInterface* main = Core().GetMainInterface();
  if (!main) return -1;
  // An unknown name reaches AddObject as null, and its refusal becomes -1.
  return name && main->AddObject(Core().FindItem(name)) ? 0 : -1;
}

int32_t HasDraggedItem() {
  if (!Core().GetCurInterface()) return -1;
  return Dragged() ? 1 : 0;
}

void UndoDrag() {
  if (CInterface* interface = Core().GetCurInterface()) interface->UndoDrag();
}

}  // namespace WorldScript

ScriptWrapperList SpriteScriptFunctions() { return kSpriteFunctions; }

}  // namespace Vorngen
