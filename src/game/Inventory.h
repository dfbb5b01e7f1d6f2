// The player's inventory: twelve tabs of 6 x 3 cells, the row of newly obtained objects, the
// object in hand and its dragged sprite, named flags, performed rule ids and objectives. One
// program-wide state shared by the in-game interface, the workshop and the game's saves.
#pragma once

#include <cstdint>
#include <string>

#include "game/InventoryObject.h"

namespace Vorngen {
class CInterface;
class CItem;
class CSaveInput;
class CSaveOutput;
}  // namespace Vorngen

constexpr int kInventoryTabs = 12;
constexpr int kInventoryColumns = 6;
constexpr int kInventoryRows = 3;

// Caches the core's string manager and main interface, and empties the inventory (objectives
// are kept).
void InitInventory();
// Drops the dragged item and the core's carried cursor item; the hand empties.
void ReleaseInventoryDrag();
// Puts the hand object back at the front of the newly obtained row.
void UndoInventoryDrag();
// The object in hand is gone.
void DiscardHandObject();

bool IsObjectOwned(const std::string& name, bool includePlacedOperands);
int CountOwnedObjects(const std::string& name);
// Pushes a newly obtained copy (serial -1 for none) and returns the global item of that name.
Vorngen::CItem* AddObjectToCaph(const std::string& name, int32_t serial);
CInventoryObject TakeFirstCaphObject();

int32_t GetInventoryFlag(const std::string& name);
void SetInventoryFlag(const std::string& name, int32_t value);
void SetObjectiveId(int32_t id);
void SetPriorityObjectiveId(int32_t id);
int32_t GetObjectiveId();
int32_t GetPriorityObjectiveId();
int32_t GetObjectNameTextId(const std::string& object);
int32_t GetObjectDescTextId(const std::string& object);

// Timed transformations of held objects; `workshop` is the workshop's interface when its cells
// must follow, else null.
void AgeInventoryObjects(uint32_t elapsedMs, Vorngen::CInterface* workshop);

// The inventory part of a save file's section 7. Load changes nothing when it fails.
bool SaveInventory(Vorngen::CSaveOutput& file);
bool LoadInventory(Vorngen::CSaveInput& file);
