// Byte streams of save data: a writer, a reader whose reads are bounded by what remains, their
// in-memory forms, and the little-endian integer and length-prefixed text codecs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/ByteReader.h"

namespace Vorngen {

// Destination of save data. Write either stores every byte or fails.
class CSaveOutput {
 public:
  virtual ~CSaveOutput() = default;
  virtual bool Write(const void* data, size_t size) = 0;
};

// Source of save data. Read either fills every byte or fails without moving; Remaining bounds
// every count and length read from the data; Peek gives the next byte without reading it.
class CSaveInput {
 public:
  virtual ~CSaveInput() = default;
  virtual bool Read(void* data, size_t size) = 0;
  virtual size_t Remaining() const = 0;
  virtual bool Peek(uint8_t& value) const = 0;
};

// Appends to a byte vector it owns.
class CMemorySaveOutput : public CSaveOutput {
 public:
  bool Write(const void* data, size_t size) override;
  // Overwrites four bytes already written at the offset; false when they do not all exist.
  bool PatchInt32(size_t offset, int32_t value);
  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  size_t Size() const { return m_bytes.size(); }

 private:
  std::vector<uint8_t> m_bytes;
};

// Reads a borrowed byte range. A read too long for what remains fails alone: it is refused
// before it reaches the byte reader, whose failure would stick.
class CMemorySaveInput : public CSaveInput {
 public:
  CMemorySaveInput(const uint8_t* data, size_t size) : m_bytes(data, size) {}
  explicit CMemorySaveInput(const std::vector<uint8_t>& bytes)
      : CMemorySaveInput(bytes.data(), bytes.size()) {}
  bool Read(void* data, size_t size) override;
  size_t Remaining() const override { return m_bytes.Remaining(); }
  bool Peek(uint8_t& value) const override;
  size_t Position() const { return m_bytes.Position(); }

 private:
  host::CByteReader m_bytes;
};

// Type byte that opens every record; 6, 7 and 8 belong to the game's own manager.
enum SaveRecordType : int {
  kSaveRecordNumber = 1,
  kSaveRecordString = 2,
  kSaveRecordBoolean = 3,
  kSaveRecordInventory = 4,
  kSaveRecordScriptBlock = 5,
};

// Longest name, description, date or string value a save holds.
constexpr size_t kMaxSaveTextLength = 255;

bool WriteSaveInt32(CSaveOutput& out, int32_t value);
bool ReadSaveInt32(CSaveInput& in, int32_t& value);
bool WriteSaveByte(CSaveOutput& out, uint8_t value);
bool ReadSaveByte(CSaveInput& in, uint8_t& value);

// A text: int32 length, then the bytes without terminator. An empty text is valid. Writing
// more than `maxLength` bytes fails; reading refuses a negative length, one above `maxLength`
// or one beyond the bytes left, with a logged error naming `what`.
bool WriteSaveText(CSaveOutput& out, std::string_view text, size_t maxLength = kMaxSaveTextLength);
bool ReadSaveText(CSaveInput& in, std::string& text, const char* what,
                  size_t maxLength = kMaxSaveTextLength);

// The optional user block after a save's date: "USR" and an int32 value. Without the tag the
// input stays where it was and present is false; false, logged, for a block cut short, also
// inside its tag (the data ends within "USR").
bool WriteSaveUserBlock(CSaveOutput& out, int32_t value);
bool ReadSaveUserBlock(CMemorySaveInput& in, bool& present, int32_t& value);

// The size that opens a thumbnail block: int32 width and height. False, logged, for a block cut
// short, a negative side, or more pixel bytes (4 a pixel, counted without wrapping) than remain.
bool ReadSaveThumbnailSize(CSaveInput& in, int32_t& width, int32_t& height);

// Tags of the values in a script block: a table start, a float32, an int32 length and its bytes.
constexpr uint8_t kScriptTagTable = 't';
constexpr uint8_t kScriptTagNumber = 'n';
constexpr uint8_t kScriptTagString = 's';

// A script block holds nothing but tagged values, so it ends at the first byte that is no tag
// (the next record's type) or at the end of the data. Copies its bytes; false, with a logged
// error, when a value is cut short or a string length is negative.
bool ReadScriptBlock(CSaveInput& in, std::vector<uint8_t>& bytes);

// Record types 1 to 5, which every save manager reads; the game's manager adds its own.
bool IsEngineRecordType(int type);

// A record as a save holds it.
struct SaveRecord {
  uint8_t type = 0;
  std::string name;            // types 1 to 4
  float number = 0.0f;         // type 1
  std::string text;            // type 2
  bool flag = false;           // type 3: the stored byte is 1
  std::vector<uint8_t> block;  // type 5: its tagged values
};

// Reads a record's type byte and, for the engine's types, the rest of it; a record of any other
// type is left with only its type byte read, for the reader that knows it. False, logged, for a
// record cut short or a length out of range.
bool ReadSaveRecord(CSaveInput& in, SaveRecord& record);

// The stream of the script block being written or read while the scripts run. The scripts get
// its handle and give it back to the script functions that write and read tagged values; those
// reach the stream only through the open scope, so a handle kept past it reaches nothing. The
// scope of a nested block hides the outer one until it closes.
class CScriptBlockScope {
 public:
  explicit CScriptBlockScope(CSaveOutput& out);
  explicit CScriptBlockScope(CSaveInput& in);
  ~CScriptBlockScope();
  CScriptBlockScope(const CScriptBlockScope&) = delete;
  CScriptBlockScope& operator=(const CScriptBlockScope&) = delete;

  // What the scripts are given.
  void* Handle() const;
  // Whether a write into the block failed: the block is then incomplete.
  bool WriteFailed() const { return m_writeFailed; }

  // The open block's stream when the handle is the open block's; null otherwise.
  static CSaveOutput* Output(const void* handle);
  static CSaveInput* Input(const void* handle);
  // Notes a failed write into the open block.
  static void NoteWriteFailed();

 private:
  CSaveOutput* m_out = nullptr;
  CSaveInput* m_in = nullptr;
  bool m_writeFailed = false;
  CScriptBlockScope* m_outer;
};

}  // namespace Vorngen
