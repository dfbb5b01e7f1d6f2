// The links the world and the sound layer install for the engine object.
#include "core/ItemFactory.h"
#include "core/SoundLink.h"
#include "core/WorldLink.h"

namespace Vorngen {

// ---- the world ----

IWorldLink* GetWorldLink() { return CFactorySlot<IWorldLink*>::Get(); }
IWorldLink* SetWorldLink(IWorldLink* link) { return CFactorySlot<IWorldLink*>::Set(link); }

// ---- the sound layer ----

ISoundLink* GetSoundLink() { return CFactorySlot<ISoundLink*>::Get(); }
ISoundLink* SetSoundLink(ISoundLink* link) { return CFactorySlot<ISoundLink*>::Set(link); }

}  // namespace Vorngen
