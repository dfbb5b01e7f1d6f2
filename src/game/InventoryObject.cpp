// Save record of a held object.
#include "game/InventoryObject.h"

#include "game/SaveStream.h"

// Stores a held object as name, age and serial: one stamped 2000 and saved at 5000 stores 3000,
// and when read back at 10000 it gets time 7000.
bool CInventoryObject::Write(CSaveWriter& file, uint32_t now) const {
  return WriteName(file, name) && WriteUInt32(file, now - time) && WriteInt32(file, serial);
}

bool CInventoryObject::Read(CSaveReader& file, uint32_t now) {
  std::string readName;
  uint32_t age;
  int32_t readSerial;
  if (!ReadName(file, readName) || !ReadUInt32(file, age) || !ReadInt32(file, readSerial))
    return false;
  // The members change after all three reads have succeeded, so a failed read leaves the object as
  // it was.
  name = std::move(readName);
  time = now - age;
  serial = readSerial;
  return true;
}
