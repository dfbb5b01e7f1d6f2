// Placeholder definitions until the inventory model lands.
#include "game/Inventory.h"

#include "game/SaveStream.h"

using Vorngen::CInterface;
using Vorngen::CItem;

// Keeps no state: the functions that change something do nothing, and the queries give one fixed
// answer whatever their arguments, namely not owned, 0, null, an empty object, or -1 for ids.
// Saving returns true without writing a byte, and loading returns false without reading one.
void InitInventory() {}
void ReleaseInventoryDrag() {}
void UndoInventoryDrag() {}
void DiscardHandObject() {}
bool IsObjectOwned(const std::string&, bool) { return false; }
int CountOwnedObjects(const std::string&) { return 0; }
CItem* AddObjectToCaph(const std::string&, int32_t) { return nullptr; }
CInventoryObject TakeFirstCaphObject() { return {}; }
int32_t GetInventoryFlag(const std::string&) { return 0; }
void SetInventoryFlag(const std::string&, int32_t) {}
void SetObjectiveId(int32_t) {}
void SetPriorityObjectiveId(int32_t) {}
int32_t GetObjectiveId() { return -1; }
int32_t GetPriorityObjectiveId() { return -1; }
int32_t GetObjectNameTextId(const std::string&) { return -1; }
int32_t GetObjectDescTextId(const std::string&) { return -1; }
void AgeInventoryObjects(uint32_t, CInterface*) {}
bool SaveInventory(CSaveOutput&) { return true; }
bool LoadInventory(CSaveInput&) { return false; }
