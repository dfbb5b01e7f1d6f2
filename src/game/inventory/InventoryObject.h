// One held copy of a game object and its save record.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace Vorngen {
class CSaveInput;
class CSaveOutput;

struct CInventoryObject {
  static constexpr int32_t kNoSerial = -1;
  static constexpr uint32_t kNoTime = 0xFFFFFFFFu;

  std::string name;            // empty: no object
  int32_t serial = kNoSerial;  // ties a produced object to the combination that made it
  uint32_t time = kNoTime;     // millisecond clock when the copy was obtained

  CInventoryObject() = default;
  CInventoryObject(std::string objectName, int32_t objectSerial = kNoSerial,
                   uint32_t obtained = kNoTime)
      : name(std::move(objectName)), serial(objectSerial), time(obtained) {}

  // Name, age (now - time, wrapping) and serial. Read keeps the age: time becomes now - age.
  // Read leaves the object unchanged when the record is damaged or short.
  bool Write(CSaveOutput& file, uint32_t now) const;
  bool Read(CSaveInput& file, uint32_t now);

  bool operator==(const CInventoryObject&) const = default;
};

}  // namespace Vorngen
