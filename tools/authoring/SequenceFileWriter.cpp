// Sequence file writer.
#include "authoring/SequenceFileWriter.h"

namespace authoring {

// Encodes each record into a fixed-size buffer and appends it, with no header, so record i starts
// at i * kInputRecordBytes.
std::vector<uint8_t> SequenceFileBytes(const std::vector<Vorngen::InputRecord>& records) {
  std::vector<uint8_t> bytes;
  bytes.reserve(records.size() * Vorngen::kInputRecordBytes);
  for (const Vorngen::InputRecord& r : records) {
    uint8_t b[Vorngen::kInputRecordBytes];
    Vorngen::CInputRecorder::EncodeRecord(r, b);
    bytes.insert(bytes.end(), b, b + sizeof b);
  }
  return bytes;
}

}  // namespace authoring
