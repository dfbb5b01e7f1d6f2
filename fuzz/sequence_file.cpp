// Fuzz harness: input sequence files, parsed and replayed into the shared input state.
// fuzz-libs: authoring core display image render3d platform host
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "authoring/SequenceFileWriter.h"
#include "core/save/InputRecorder.h"
#include "driver/FuzzSeeds.h"
#include "host/Clock.h"
#include "display/InputState.h"
#include "display/KeyNames.h"

using namespace Vorngen;
using authoring::SequenceFileBytes;

namespace {

// The input is parsed directly to check the record list, then played through a recorder whose file
// reader and clock are replaced. Play gets the same bytes from ReadInput, and moving the clock
// forward lets a single Update replay the whole sequence into the global InputState. The replaced
// hooks and the global state are put back at the end, so that one input does not affect the next.
class StepClock : public host::IClockSource {
 public:
  uint64_t Nanoseconds() override { return now; }
  uint64_t now = 1'000'000'000ull;
};

const uint8_t* g_data = nullptr;
size_t g_size = 0;

bool ReadInput(const char*, size_t maxBytes, std::vector<uint8_t>& bytes) {
  // The name is ignored; the current input is returned, cut to maxBytes.
  bytes.assign(g_data, g_data + (g_size < maxBytes ? g_size : maxBytes));
  return true;
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  seeds.push_back(SequenceFileBytes({{}}));
  seeds.push_back(SequenceFileBytes({{kInputRecordKey, 30, 1, 0, 10},
                                     {kInputRecordMouse, 1, -40, 25, 20},
                                     {kInputRecordKey, 121, 0, 0, 30},
                                     {kInputRecordMouse, 0, 2000, -2000, 40},
                                     {}}));
  seeds.push_back(
      SequenceFileBytes({{kInputRecordMouse, 3, 5, 5, 0}, {kInputRecordKey, 200, 1, 0, 0}}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<InputRecord> records;
  CInputRecorder::ParseSequence(data, size, records);
  // Even an empty input must parse to one end record, which is why the count may exceed the whole
  // records in the input by one.
  if (records.empty() || records.back().type != kInputRecordEnd ||
      records.size() > size / kInputRecordBytes + 1) {
    std::abort();
  }

  StepClock clock;
  host::IClockSource* previous = host::SetClockSource(&clock);
  SequenceFileReader previousReader = CInputRecorder::SetFileReader(&ReadInput);
  SetKeyCodeMode(1);
  InputState = CInputState();
  InputState.clamp = CIntRect(0, 0, 639, 479);
  // ReadInput reads these during Play, so they are set first.
  g_data = data;
  g_size = size;

  CInputRecorder recorder;
  recorder.Play("scp/sequence.rec");
  if (!recorder.IsPlaying()) std::abort();
  // The latest a record can be due: every record, up to the end record, replays now.
  clock.now += uint64_t{0xFFFFFFFFu} * 1'000'000ull;
  recorder.Update(0);
  // However large the recorded moves, the pointer must stay inside the clamp rectangle.
  if (InputState.mouseX < 0 || InputState.mouseX > 639 || InputState.mouseY < 0 ||
      InputState.mouseY > 479) {
    std::abort();
  }
  if (recorder.IsPlaying()) std::abort();

  SetKeyCodeMode(0);
  CInputRecorder::SetFileReader(previousReader);
  host::SetClockSource(previous);
  InputState = CInputState();
  return 0;
}
