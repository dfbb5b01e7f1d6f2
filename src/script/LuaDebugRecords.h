// Commands and records of the remote script debugger link, shared by the server and the client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "host/ByteReader.h"

namespace Vorngen {

// Commands from the server to the client.
enum : uint32_t {
  kDebugToClientRecordAgain = 1,  // the variable record again, after 6
  kDebugToClientHello = 2,        // 4 bytes: the server's identifier
  kDebugToClientBye = 3,          // the script manager is destroyed
  kDebugToClientFile = 4,         // the upper-cased full path about to run, NUL-terminated
  kDebugToClientStopped = 5,      // a location record: stopped, waiting for 8, 9 or 10
  kDebugToClientVariable = 6,     // a variable record: the answer to 5 or 6
};

// Commands from the client to the server.
enum : uint32_t {
  kDebugAck = 1,
  kDebugConnectionLost = 2,
  kDebugAddBreakpoint = 3,
  kDebugIgnored = 4,
  kDebugReadVariable = 5,
  kDebugAssignVariable = 6,
  kDebugRemoveBreakpoint = 7,
  kDebugStepOver = 8,
  kDebugStepInto = 9,
  kDebugRun = 10,
};

// Location record: the path (NUL-terminated within its field) and the line.
constexpr size_t kDebugLocationSize = 264;
constexpr size_t kDebugPathField = 260;
constexpr size_t kDebugLineOffset = 260;

// Variable record.
constexpr size_t kDebugVariableSize = 4376;
constexpr size_t kDebugTypeOffset = 0;
constexpr size_t kDebugNameOffset = 4;
constexpr size_t kDebugNameField = 268;
constexpr size_t kDebugNameMax = 255;
constexpr size_t kDebugLengthOffset = 272;
constexpr size_t kDebugValueOffset = 276;
constexpr size_t kDebugValueField = 4096;

// Value types of a variable record.
constexpr int32_t kDebugTypeNumber = 4;
constexpr int32_t kDebugTypeString = 5;
constexpr int32_t kDebugTypeNil = 6;
constexpr int32_t kDebugTypeUserdata = 7;

// The biggest message either side accepts.
constexpr uint32_t kDebugMaxMessage = kDebugVariableSize;

inline int32_t DebugGetInt(const uint8_t* record, size_t offset) {
  return static_cast<int32_t>(host::Le32(record + offset));
}
inline void DebugPutInt(uint8_t* record, size_t offset, int32_t v) {
  std::memcpy(record + offset, &v, 4);
}

// The length of the NUL-terminated text in a field, or -1 when the field holds no terminator.
inline long DebugFieldLength(const uint8_t* field, size_t size) {
  const void* end = std::memchr(field, 0, size);
  return end ? static_cast<const uint8_t*>(end) - field : -1;
}

// The name of the socket the client listens on, in host::LocalSocketDirectory().
inline constexpr const char* kLuaDebugSocketName = "luadebug-client.sock";

}  // namespace Vorngen
