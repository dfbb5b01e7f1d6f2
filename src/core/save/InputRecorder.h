// Input recorder: records key and mouse input as timed records, replays them into the shared
// input state, and runs the delayed replay of the mouse; sequence files of 16-byte records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace Vorngen {

enum InputRecordType : uint8_t {
  kInputRecordEnd = 0,
  kInputRecordKey = 1,
  kInputRecordMouse = 2,
};

// One timed event; 16 bytes, little-endian, in a sequence file.
struct InputRecord {
  uint8_t type = kInputRecordEnd;
  uint8_t key = 0;     // key: engine key number; mouse: low byte of the button bits
  int32_t valueA = 0;  // key: new state (1 pressed, 0 released); mouse: horizontal movement
  int32_t valueB = 0;  // key: 0; mouse: vertical movement
  uint32_t time = 0;   // milliseconds since the recording started

  bool operator==(const InputRecord&) const = default;
};

constexpr size_t kInputRecordBytes = 16;

// Reads a game file for Play: at most maxBytes of the named file. The engine installs one that
// goes through the file manager.
using SequenceFileReader = bool (*)(const char* name, size_t maxBytes, std::vector<uint8_t>& bytes);

class CInputRecorder {
 public:
  // Longest sequence file read; what lies beyond is ignored.
  static constexpr size_t kMaxSequenceBytes = size_t{16} << 20;

  CInputRecorder() = default;
  virtual ~CInputRecorder() = default;
  CInputRecorder(const CInputRecorder&) = delete;
  CInputRecorder& operator=(const CInputRecorder&) = delete;

  static SequenceFileReader SetFileReader(SequenceFileReader reader);

  // The records of a sequence file: complete records up to and including the first end record,
  // with an end record added when the data has none.
  static void ParseSequence(const uint8_t* data, size_t size, std::vector<InputRecord>& records);
  static void EncodeRecord(const InputRecord& record, uint8_t out[kInputRecordBytes]);

  void StartRecording(bool recordMouse);
  void Play(const char* file);
  // Records the mouse and replays it `delay` ms later; 1 when already in that mode.
  int StartDelay(bool recordMouse, uint32_t delay, bool echo);
  void Update(int engineTime);
  // Ends recording (writing the records to the host path when one is given) and playing.
  void Stop(const char* file = nullptr);
  // While recording, adds the frame's mouse movement to the recorder's mouse position.
  void AddMouseDelta();

  bool IsPlaying() const { return m_playing != 0; }
  bool IsRecording() const { return m_recording != 0; }
  const std::deque<InputRecord>& Records() const { return m_records; }

 private:
  void Snapshot(bool recordMouse);
  void Append(uint8_t type, uint8_t key, int32_t a, int32_t b, uint32_t time);
  void Record(uint32_t now);
  void Replay(uint32_t now);
  void ReplayDelayed(uint32_t now);
  void ApplyMouse(const InputRecord& record);

  uint8_t m_playing = 0;
  uint8_t m_recording = 0;
  uint8_t m_recordMouse = 0;
  uint8_t m_echo = 0;
  uint8_t m_keys[256] = {};
  int32_t m_lastTime = 0;
  uint32_t m_startTime = 0;
  int32_t m_mouseX = 0;
  int32_t m_mouseY = 0;
  uint32_t m_savedX = 0;
  uint32_t m_savedY = 0;
  uint32_t m_buttons = 0;
  uint32_t m_replayButtons = 0;  // held while a sequence plays, whatever the device says
  size_t m_playIndex = 0;
  uint32_t m_delay = 0;
  std::deque<InputRecord> m_records;
};

}  // namespace Vorngen
