// Input recorder: recording, replay, delay mode and the sequence-file codec.
#include "core/save/InputRecorder.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "host/ByteReader.h"
#include "host/Clock.h"
#include "platform/DebugLog.h"
#include "display/InputState.h"
#include "display/KeyNames.h"

namespace Vorngen {

namespace {

// Turns changes in the shared InputState into timed records and feeds such records back into it.
// Update drives both directions once a call: Record compares the live input with the last known
// state and appends differences, while Replay or ReplayDelayed applies the records that have come
// due. The two flags choose the mode: recording alone captures, playing alone replays a parsed
// sequence, and both together run the delayed mouse mode, where the queue is filled and drained at
// the same time. Play needs a reader installed through SetFileReader beforehand.
SequenceFileReader g_reader = nullptr;

void WriteU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The key state a key number stands for; null for numbers outside the key table.
uint8_t* KeyState(int keyNumber) {
  // Number 0 is refused along with those past the table, so loops over key numbers may start at 1
  // without losing a key.
  if (keyNumber <= 0 || keyNumber >= kKeyNumberCount) return nullptr;
  const int code = KeyCodeOf(keyNumber);
  if (code < 0 || code >= kKeyCodeCount) return nullptr;
  return &InputState.keys[code];
}

int32_t Clamp(int64_t value, int32_t low, int32_t high) {
  // std::clamp is undefined when the bounds are reversed, so an inverted range collapses to its
  // low end: 10 to 5 yields 10.
  if (high < low) high = low;
  return static_cast<int32_t>(std::clamp<int64_t>(value, low, high));
}

}  // namespace

// The reader is shared by all recorders; the previous one is returned so that a caller can put it
// back.
SequenceFileReader CInputRecorder::SetFileReader(SequenceFileReader reader) {
  SequenceFileReader previous = g_reader;
  g_reader = reader;
  return previous;
}

void CInputRecorder::ParseSequence(const uint8_t* data, size_t size,
                                   std::vector<InputRecord>& records) {
  records.clear();
  // The offset advances only past a complete record, so the unsigned subtraction cannot wrap. With
  // 40 bytes and no end record, those at 0 and 16 are read and the last 8 bytes are dropped.
  for (size_t at = 0; size - at >= kInputRecordBytes; at += kInputRecordBytes) {
    const uint8_t* p = data + at;
    InputRecord r;
    r.type = p[0];
    r.key = p[1];
    r.valueA = static_cast<int32_t>(host::Le32(p + 4));
    r.valueB = static_cast<int32_t>(host::Le32(p + 8));
    r.time = host::Le32(p + 12);
    records.push_back(r);
    if (r.type == kInputRecordEnd) return;
  }
  // A default record is an end record with time 0, so Replay stops as soon as it reaches it.
  records.push_back(InputRecord{});
}

void CInputRecorder::EncodeRecord(const InputRecord& record, uint8_t out[kInputRecordBytes]) {
  out[0] = record.type;
  out[1] = record.key;
  out[2] = out[3] = 0;
  WriteU32(out + 4, static_cast<uint32_t>(record.valueA));
  WriteU32(out + 8, static_cast<uint32_t>(record.valueB));
  WriteU32(out + 12, record.time);
}

void CInputRecorder::Snapshot(bool recordMouse) {
  // Keys already down become the baseline, so Record logs a change for them only once they are
  // released.
  for (int k = 0; k < kKeyNumberCount; ++k) {
    const uint8_t* state = KeyState(k);
    m_keys[k] = state != nullptr && *state != 0 ? 1 : 0;
  }
  m_mouseX = InputState.mouseX;
  m_mouseY = InputState.mouseY;
  m_savedX = static_cast<uint32_t>(InputState.mouseX);
  m_savedY = static_cast<uint32_t>(InputState.mouseY);
  m_buttons = InputState.buttons;
  m_recordMouse = recordMouse ? 1 : 0;
  m_records.clear();
  m_startTime = TimeGetTime();
  m_lastTime = static_cast<int32_t>(m_startTime);
  m_recording = 1;
  m_playing = 0;
}

void CInputRecorder::StartRecording(bool recordMouse) {
  if (m_recording != 0) return;
  Snapshot(recordMouse);
}

int CInputRecorder::StartDelay(bool recordMouse, uint32_t delay, bool echo) {
  if (m_recording != 0 && m_playing != 0) return 1;
  Snapshot(recordMouse);
  m_playing = 1;
  m_echo = echo ? 1 : 0;
  m_delay = delay;
  m_playIndex = 0;
  return 0;
}

void CInputRecorder::Play(const char* file) {
  if (m_playing != 0) return;
  // Recording ends before the file is read, so it stays ended even when the file cannot be opened.
  m_recording = 0;
  m_playIndex = 0;
  m_mouseX = InputState.mouseX;
  m_mouseY = InputState.mouseY;
  m_replayButtons = InputState.buttons;
  std::vector<uint8_t> bytes;
  if (file == nullptr || g_reader == nullptr || !g_reader(file, kMaxSequenceBytes, bytes)) {
    LogMessage("Erreur ( CInputRecorder \\ Play ) : Erreur ouverture fichier %s !",
               file != nullptr ? file : "(null)");
    return;
  }
  std::vector<InputRecord> records;
  ParseSequence(bytes.data(), std::min(bytes.size(), kMaxSequenceBytes), records);
  m_records.assign(records.begin(), records.end());
  m_startTime = TimeGetTime();
  m_playing = 1;
}

void CInputRecorder::Append(uint8_t type, uint8_t key, int32_t a, int32_t b, uint32_t time) {
  InputRecord r;
  r.type = type;
  r.key = key;
  r.valueA = a;
  r.valueB = b;
  r.time = time;
  m_records.push_back(r);
  m_lastTime = static_cast<int32_t>(time);
}

void CInputRecorder::Record(uint32_t now) {
  // Unsigned subtraction stays right when the millisecond clock wraps: start 0xFFFFFFF0 and now
  // 0x10 give 32.
  const uint32_t time = now - m_startTime;
  for (int k = 1; k < kKeyNumberCount; ++k) {
    const uint8_t* state = KeyState(k);
    const uint8_t held = state != nullptr && *state != 0 ? 1 : 0;
    if (held == m_keys[k]) continue;
    m_keys[k] = held;
    Append(kInputRecordKey, static_cast<uint8_t>(k), held, 0, time);
  }
  const bool moved = InputState.deltaX != 0 || InputState.deltaY != 0;
  // A button change is recorded even with mouse recording off, and its record then carries the
  // frame's movement too.
  const bool due = (m_recordMouse != 0 && moved) || InputState.buttons != m_buttons;
  m_buttons = InputState.buttons;
  if (due) {
    Append(kInputRecordMouse, static_cast<uint8_t>(m_buttons), InputState.deltaX, InputState.deltaY,
           time);
  }
}

void CInputRecorder::ApplyMouse(const InputRecord& record) {
  const CIntRect& clamp = InputState.clamp;
  InputState.buttons = m_replayButtons = record.key;
  // The sum is formed in 64 bits so that a large movement from a file cannot overflow before it is
  // clamped.
  m_mouseX = Clamp(int64_t{m_mouseX} + record.valueA, clamp.left, clamp.right);
  m_mouseY = Clamp(int64_t{m_mouseY} + record.valueB, clamp.top, clamp.bottom);
  InputState.mouseX = m_mouseX;
  InputState.mouseY = m_mouseY;
  InputState.deltaX = record.valueA;
  InputState.deltaY = record.valueB;
}

void CInputRecorder::Replay(uint32_t now) {
  while (m_playIndex < m_records.size()) {
    const InputRecord& r = m_records[m_playIndex];
    // Records are taken in stored order and the first one not yet due ends the pass. After a slow
    // frame several are applied at once: positions add up, while the deltas left are those of the
    // last mouse record.
    if (now - m_startTime < r.time) return;
    if (r.type == kInputRecordEnd) {
      m_playing = 0;
      return;
    }
    if (r.type == kInputRecordKey) {
      if (uint8_t* state = KeyState(r.key)) *state = r.valueA != 0 ? 1 : 0;
    } else if (r.type == kInputRecordMouse) {
      ApplyMouse(r);
    }
    ++m_playIndex;
  }
  m_playing = 0;  // a sequence always ends with an end record; this only guards the index
}

void CInputRecorder::ReplayDelayed(uint32_t now) {
  // Without echo the live movement is hidden: the pointer is held at the last replayed position
  // until a delayed record moves it.
  if (m_echo == 0) {
    InputState.mouseX = static_cast<int32_t>(m_savedX);
    InputState.mouseY = static_cast<int32_t>(m_savedY);
    InputState.deltaX = 0;
    InputState.deltaY = 0;
  }
  while (!m_records.empty()) {
    const InputRecord& r = m_records.front();
    // The sum is 64-bit so that a long delay cannot wrap. With a delay of 500, a record made at
    // 1200 is applied once 1700 ms have passed.
    if (uint64_t{now - m_startTime} < uint64_t{m_delay} + r.time) return;
    if (r.type == kInputRecordMouse) {
      ApplyMouse(r);
      m_savedX = static_cast<uint32_t>(m_mouseX);
      m_savedY = static_cast<uint32_t>(m_mouseY);
    }
    // Key records are dropped here unapplied, since this mode delays the mouse alone. The
    // reference r is invalid after the pop.
    m_records.pop_front();
  }
}

void CInputRecorder::Update(int /*engineTime*/) {
  const uint32_t now = TimeGetTime();
  // Recording must come first: ReplayDelayed overwrites the mouse state, and Record would
  // otherwise capture replayed movement instead of the live one.
  if (m_recording != 0) Record(now);
  if (m_playing != 0) {
    if (m_recording != 0) {
      ReplayDelayed(now);
    } else {
      Replay(now);
      // The device is read again before every frame: the sequence's buttons stay held.
      if (m_playing != 0) InputState.buttons = m_replayButtons;
    }
  }
}

void CInputRecorder::Stop(const char* file) {
  if (m_recording != 0) {
    // The end record's time of 0 makes it due at once on replay, and it is also what stops the
    // writing loop below.
    Append(kInputRecordEnd, 0, 0, 0, 0);
    if (file != nullptr) {
      FILE* out = std::fopen(file, "wb");
      if (out != nullptr) {
        uint8_t bytes[kInputRecordBytes];
        for (const InputRecord& r : m_records) {
          EncodeRecord(r, bytes);
          std::fwrite(bytes, 1, sizeof bytes, out);
          if (r.type == kInputRecordEnd) break;
        }
        std::fclose(out);
      } else {
        LogMessage("Erreur ( CInputRecorder \\ Stop ) : Erreur ouverture fichier %s !", file);
      }
    }
    m_recording = 0;
  }
  m_playing = 0;
}

void CInputRecorder::AddMouseDelta() {
  if (m_recording == 0) return;
  m_mouseX = Clamp(int64_t{m_mouseX} + InputState.deltaX, INT32_MIN, INT32_MAX);
  m_mouseY = Clamp(int64_t{m_mouseY} + InputState.deltaY, INT32_MIN, INT32_MAX);
}

}  // namespace Vorngen
