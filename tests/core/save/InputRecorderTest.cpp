// Input recorder: recorded input replays to the same states, sequence files, clamping to the
// input rectangle, key numbers outside the key table, and the delayed mouse.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "authoring/SequenceFileWriter.h"
#include "core/save/InputRecorder.h"
#include "display/DirectInput.h"
#include "display/InputState.h"
#include "display/KeyNames.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace Vorngen {
namespace {

using authoring::SequenceFileBytes;

// Drives the input recorder with a fake clock and the global InputState. Recording tests change
// that state, step the recorder once a frame and compare the records it kept. Replay tests put
// sequence bytes in g_file, which Play reaches through an installed file reader, and then look at
// the state that Update leaves. Record times count from the start of recording or replay, so the
// clock is advanced before a step that should see new time. Because the input state, key mode and
// reader are shared by the whole program, the fixture sets them up and puts them back around each
// test.
constexpr int kKeyA = 30;         // engine number and scan code of "a"
constexpr int kKeyControl = 121;  // "control" shares scan code 29 with "leftControl"

// The reader is installed as a plain function with no object behind it, so the bytes it serves
// have to live at namespace scope.
std::vector<uint8_t> g_file;

// Knows a single name and fails for others, which is how the test of a file that cannot be read
// gets its failure. The copy is cut to maxBytes, as a bounded read would be.
bool ReadFakeFile(const char* name, size_t maxBytes, std::vector<uint8_t>& bytes) {
  if (std::string(name) != "scp/sequence.rec") return false;
  bytes.assign(g_file.begin(), g_file.begin() + std::min(maxBytes, g_file.size()));
  return true;
}

// The key number is narrowed to one byte, so 255 is the highest number a test can put in a record.
InputRecord Key(int key, int state, uint32_t time) {
  return {kInputRecordKey, static_cast<uint8_t>(key), state, 0, time};
}
// The buttons share the byte that holds the key number in a key record, and dx and dy are
// movements, not positions.
InputRecord Mouse(int buttons, int dx, int dy, uint32_t time) {
  return {kInputRecordMouse, static_cast<uint8_t>(buttons), dx, dy, time};
}
InputRecord End() { return {}; }

// The part of InputState that the replay test drives. The defaulted comparison covers each field,
// so a field added here is compared too.
struct Snapshot {
  int32_t x, y, dx, dy;
  uint32_t buttons;
  uint8_t a;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
  return {InputState.mouseX, InputState.mouseY,  InputState.deltaX,
          InputState.deltaY, InputState.buttons, InputState.keys[kKeyA]};
}

class InputRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInputForTest();
    SetKeyCodeMode(1);
    InputState.clamp = CIntRect(0, 0, 1023, 767);
    // The reader that was installed is kept, so TearDown can hand it back to the tests that run
    // afterwards.
    m_previousReader = CInputRecorder::SetFileReader(&ReadFakeFile);
    g_file.clear();
  }
  void TearDown() override {
    CInputRecorder::SetFileReader(m_previousReader);
    ResetInputForTest();
    SetKeyCodeMode(0);
  }
  // One frame: the input pass has left this state, then the recorder steps.
  void Frame(uint32_t ms, int dx = 0, int dy = 0) {
    // Time moves before the step, so a change made in this frame is recorded with the frame's end
    // time. The position follows the movement without any clamping here.
    clock.Advance(ms);
    InputState.deltaX = dx;
    InputState.deltaY = dy;
    InputState.mouseX += dx;
    InputState.mouseY += dy;
    recorder.Update(0);
  }
  std::vector<InputRecord> Recorded() const {
    return {recorder.Records().begin(), recorder.Records().end()};
  }

  testsupport::FakeClock clock;
  testsupport::TempDir dir;
  CInputRecorder recorder;

 private:
  SequenceFileReader m_previousReader = nullptr;
};

TEST_F(InputRecorderTest, RecordedSequenceReplaysToTheSameStates) {
  InputState.mouseX = 500;
  InputState.mouseY = 400;
  recorder.StartRecording(true);
  std::vector<Snapshot> live;
  const struct Step {
    uint32_t ms;
    int dx, dy;
    uint32_t buttons;
    int a;
  } steps[] = {{40, 5, -3, 0, 0}, {40, 0, 0, 1, 1}, {40, -12, 7, 1, 1}, {40, 0, 0, 0, 0}};
  for (const Step& s : steps) {
    InputState.buttons = s.buttons;
    InputState.keys[kKeyA] = static_cast<uint8_t>(s.a);
    Frame(s.ms, s.dx, s.dy);
    live.push_back(Take());
  }
  const std::string path = (dir.Path() / "sequence.rec").string();
  recorder.Stop(path.c_str());
  EXPECT_FALSE(recorder.IsRecording());
  // A record is made only for what changed: the first frame moves the mouse, the second presses
  // key and button, the third moves, the fourth releases both. Within one frame the key record
  // comes before the mouse record.
  EXPECT_EQ(Recorded(), (std::vector<InputRecord>{Mouse(0, 5, -3, 40), Key(kKeyA, 1, 80),
                                                  Mouse(1, 0, 0, 80), Mouse(1, -12, 7, 120),
                                                  Key(kKeyA, 0, 160), Mouse(0, 0, 0, 160), End()}));

  std::ifstream in(path, std::ios::binary);
  g_file.assign(std::istreambuf_iterator<char>(in), {});
  ASSERT_EQ(g_file.size(), 7 * kInputRecordBytes);

  ResetInputForTest();
  InputState.clamp = CIntRect(0, 0, 1023, 767);
  // Mouse records hold movements, so the replay must start from the recorded starting position for
  // the absolute positions in the snapshots to agree.
  InputState.mouseX = 500;
  InputState.mouseY = 400;
  recorder.Play("scp/sequence.rec");
  ASSERT_TRUE(recorder.IsPlaying());
  for (size_t i = 0; i < live.size(); ++i) {
    clock.Advance(40);
    recorder.Update(0);
    EXPECT_EQ(Take(), live[i]) << "frame " << i;
  }
  clock.Advance(1);
  recorder.Update(0);
  EXPECT_FALSE(recorder.IsPlaying());
}

TEST_F(InputRecorderTest, NothingTouchedGivesOnlyTheEndRecord) {
  recorder.StartRecording(true);
  // Records come from changes, not from frames, so five idle steps must add nothing.
  for (int i = 0; i < 5; ++i) Frame(20);
  recorder.Stop();
  EXPECT_EQ(Recorded(), std::vector<InputRecord>{End()});
}

TEST_F(InputRecorderTest, HeldKeyGivesTwoRecordsItsHoldApart) {
  recorder.StartRecording(false);
  Frame(100);
  InputState.keys[kKeyA] = 1;
  Frame(10);
  Frame(250, 4, 4);  // movement is not recorded without the mouse
  InputState.keys[kKeyA] = 0;
  Frame(250);
  recorder.Stop();
  // The press is seen at 100 + 10 = 110 and the release at 110 + 250 + 250 = 610. The frame
  // between them, with the key still down, adds no record.
  EXPECT_EQ(Recorded(), (std::vector<InputRecord>{Key(kKeyA, 1, 110), Key(kKeyA, 0, 610), End()}));
}

TEST_F(InputRecorderTest, KeysAreRecordedByEngineNumberAndSharedCodesFollowEachOther) {
  recorder.StartRecording(false);
  InputState.keys[29] = 1;  // left Control: engine keys 29 and 121
  Frame(5);
  recorder.Stop();
  // One pressed scan code gives a record for each engine key that shares it, in rising key number
  // and with the same time.
  EXPECT_EQ(Recorded(), (std::vector<InputRecord>{Key(29, 1, 5), Key(kKeyControl, 1, 5), End()}));

  // Key numbers the key table does not have are skipped on replay.
  ResetInputForTest();
  g_file =
      SequenceFileBytes({Key(124, 1, 0), Key(255, 1, 0), Key(0, 1, 0), Key(kKeyA, 1, 0), End()});
  recorder.Play("scp/sequence.rec");
  recorder.Update(0);
  EXPECT_EQ(InputState.keys[kKeyA], 1);
  int held = 0;
  // The values are summed over the whole table, so a key wrongly set by number 0, 124 or 255 would
  // raise the total above 1.
  for (uint8_t k : InputState.keys) held += k;
  EXPECT_EQ(held, 1);
}

TEST_F(InputRecorderTest, ReplayedMouseStaysInsideTheInputRectangle) {
  // In the last case 5 + INT32_MAX does not fit in 32 bits; the expected 799 shows that the sum
  // must stop at the edge and not wrap to a negative position.
  struct Case {
    int startX, startY, dx, dy;
    CIntRect clamp;
    int x, y;
  };
  const Case cases[] = {
      {10, 10, -30, 0, CIntRect(0, 0, 639, 479), 0, 10},
      {1000, 700, 100, 100, CIntRect(0, 0, 1279, 1023), 1100, 800},  // beyond 800x600 is fine
      {1000, 700, 500, 500, CIntRect(0, 0, 1279, 1023), 1279, 1023},
      {5, 5, INT32_MAX, INT32_MIN, CIntRect(0, 0, 799, 599), 799, 0},
  };
  for (const Case& c : cases) {
    ResetInputForTest();
    InputState.clamp = c.clamp;
    InputState.mouseX = c.startX;
    InputState.mouseY = c.startY;
    g_file = SequenceFileBytes({Mouse(2, c.dx, c.dy, 0), End()});
    recorder.Play("scp/sequence.rec");
    recorder.Update(0);
    EXPECT_EQ(InputState.mouseX, c.x) << c.dx;
    EXPECT_EQ(InputState.mouseY, c.y) << c.dy;
    // Only the position is clamped. The movement stays as recorded: from 10 with -30 the mouse
    // stops at 0, but deltaX is still -30.
    EXPECT_EQ(InputState.deltaX, c.dx);
    EXPECT_EQ(InputState.buttons, 2u);
    recorder.Update(0);
    EXPECT_FALSE(recorder.IsPlaying());
  }
}

TEST_F(InputRecorderTest, SequenceFilesEndAtTheirEndRecordOrLastCompleteRecord) {
  const std::vector<uint8_t> full =
      SequenceFileBytes({Key(kKeyA, 1, 0), Key(kKeyA, 0, 50), End(), Key(kKeyA, 1, 60)});
  struct Case {
    size_t size;
    std::vector<InputRecord> records;
  };
  // A record takes 16 bytes: 32 holds two, 40 holds two and a half, and 15 holds none. Whatever
  // the cut, the parsed list is closed by an end record.
  const Case cases[] = {
      {full.size(), {Key(kKeyA, 1, 0), Key(kKeyA, 0, 50), End()}},  // stops at the end record
      {32, {Key(kKeyA, 1, 0), Key(kKeyA, 0, 50), End()}},           // no end record
      {40, {Key(kKeyA, 1, 0), Key(kKeyA, 0, 50), End()}},           // cut inside a record
      {15, {End()}},
      {0, {End()}},
  };
  for (const Case& c : cases) {
    std::vector<InputRecord> records;
    CInputRecorder::ParseSequence(full.data(), c.size, records);
    EXPECT_EQ(records, c.records) << c.size;
  }

  // A cut file replays up to its last complete record, then replaying ends.
  g_file.assign(full.begin(), full.begin() + 24);
  // Here 24 bytes are one record and a half, so the press is applied, the release is lost, and the
  // same step ends the replay.
  recorder.Play("scp/sequence.rec");
  ASSERT_TRUE(recorder.IsPlaying());
  recorder.Update(0);
  EXPECT_EQ(InputState.keys[kKeyA], 1);
  EXPECT_FALSE(recorder.IsPlaying());

  testsupport::LogCapture log;
  recorder.Play("scp/missing.rec");
  EXPECT_FALSE(recorder.IsPlaying());
  recorder.Play(nullptr);
  EXPECT_FALSE(recorder.IsPlaying());
}

TEST_F(InputRecorderTest, ReplayWaitsForEachRecordsTime) {
  g_file = SequenceFileBytes({Key(kKeyA, 1, 100), Key(kKeyA, 0, 300), End()});
  recorder.Play("scp/sequence.rec");
  // The clock reaches 99, 100, 299 and 300 ms, so each record must take effect exactly at its time
  // and not a millisecond earlier.
  for (auto [ms, state] : {std::pair{99u, 0}, {1u, 1}, {199u, 1}, {1u, 0}}) {
    clock.Advance(ms);
    recorder.Update(0);
    EXPECT_EQ(InputState.keys[kKeyA], state);
  }
  EXPECT_FALSE(recorder.IsPlaying());
}

TEST_F(InputRecorderTest, DelayModeReplaysTheMouseLaterAndFreezesTheLiveOne) {
  InputState.mouseX = 300;
  InputState.mouseY = 200;
  ASSERT_EQ(recorder.StartDelay(true, 1000, false), 0);
  // A second start while the delay is running is turned down with 1 and leaves the first one in
  // force.
  EXPECT_EQ(recorder.StartDelay(true, 1000, false), 1);
  Frame(100, 20, -10);  // recorded at 100
  EXPECT_EQ(InputState.mouseX, 300);
  EXPECT_EQ(InputState.mouseY, 200);
  EXPECT_EQ(InputState.deltaX, 0);
  // This movement is recorded at 999 and so falls due at 1999.
  Frame(899, 5, 5);  // at 999: nothing due yet
  EXPECT_EQ(InputState.mouseX, 300);
  Frame(101);  // at 1100 the first movement is applied
  EXPECT_EQ(InputState.mouseX, 320);
  EXPECT_EQ(InputState.mouseY, 190);
  EXPECT_EQ(InputState.deltaX, 20);
  Frame(1000);  // at 2100 the second one (recorded at 999) has been applied too
  EXPECT_EQ(InputState.mouseX, 325);
  EXPECT_EQ(InputState.mouseY, 195);
  EXPECT_TRUE(recorder.Records().empty());
  recorder.Stop();
  EXPECT_FALSE(recorder.IsPlaying());
  EXPECT_FALSE(recorder.IsRecording());
}

TEST_F(InputRecorderTest, EchoLeavesTheLiveMouseAlone) {
  InputState.mouseX = 300;
  ASSERT_EQ(recorder.StartDelay(true, 500, true), 0);
  Frame(100, 10, 0);
  EXPECT_EQ(InputState.mouseX, 310);
  // The clock is at 700 and the echo fell due at 100 + 500 = 600. Frame has just set deltaX to 0,
  // so the 10 seen below comes from the echo.
  Frame(600);  // the echo of the movement replays from the recorder's own position
  EXPECT_EQ(InputState.mouseX, 310);
  EXPECT_EQ(InputState.deltaX, 10);
}

TEST_F(InputRecorderTest, StartsAndStopsFollowTheirStates) {
  // Stop with a path that cannot be opened still ends recording.
  recorder.StartRecording(true);
  {
    testsupport::LogCapture log;
    const std::string bad = (dir.Path() / "no" / "such" / "x.rec").string();
    recorder.Stop(bad.c_str());
    EXPECT_TRUE(log.Contains("CInputRecorder"));
  }
  EXPECT_FALSE(recorder.IsRecording());

  // Recording during replay turns the replay off; Play drops a recording.
  g_file = SequenceFileBytes({Key(kKeyA, 1, 1000), End()});
  // The record lies at 1000 ms and the clock does not move, so the replay can end only because
  // recording starts.
  recorder.Play("scp/sequence.rec");
  recorder.StartRecording(false);
  EXPECT_TRUE(recorder.IsRecording());
  EXPECT_FALSE(recorder.IsPlaying());
  recorder.Play("scp/sequence.rec");
  EXPECT_FALSE(recorder.IsRecording());
  EXPECT_TRUE(recorder.IsPlaying());
}

}  // namespace
}  // namespace Vorngen
