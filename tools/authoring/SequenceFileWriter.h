// Sequence file writer: input records as the bytes of a sequence file.
#pragma once

#include <cstdint>
#include <vector>

#include "core/save/InputRecorder.h"

namespace authoring {

// Every record in order, each as its 16-byte form; records after an end record are kept.
std::vector<uint8_t> SequenceFileBytes(const std::vector<Vorngen::InputRecord>& records);

}  // namespace authoring
