// Save record of a held object.
#include "game/inventory/InventoryObject.h"

#include "game/SaveStream.h"

namespace Vorngen {

// Records carry elapsed time, not a clock value: a copy obtained at 1000 and saved at 5000 stores
// 4000, and loading it at 9000 gives time 5000.
bool CInventoryObject::Write(CSaveOutput& file, uint32_t now) const {
  return WriteName(file, name) && WriteSaveUInt32(file, now - time) && WriteSaveInt32(file, serial);
}

bool CInventoryObject::Read(CSaveInput& file, uint32_t now) {
  std::string readName;
  uint32_t age;
  int32_t readSerial;
  if (!ReadName(file, readName) || !ReadSaveUInt32(file, age) || !ReadSaveInt32(file, readSerial))
    return false;
  // Fields change only after the whole record has been read.
  name = std::move(readName);
  time = now - age;
  serial = readSerial;
  return true;
}

}  // namespace Vorngen
