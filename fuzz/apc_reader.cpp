// Fuzz harness: the APC reader as a sample (whole file decoded) and as a stream (decoded per
// read, restarted after its last frame, rewound), with the header's sizes against the file.
// fuzz-libs: sound authoring
#include <cstdint>
#include <vector>

#include "SoundFuzz.h"
#include "authoring/ApcWriter.h"
#include "driver/FuzzSeeds.h"
#include "sound/ApcReader.h"
#include "sound/SoundFixtures.h"

using namespace Vorngen;

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  seeds.push_back(authoring::BuildApc(soundtest::Sine(3001, 1, 22050, 440, 0.5), 1, 22050));
  seeds.push_back(authoring::BuildApc(soundtest::Sine(2000, 2, 44100, 300, 0.9), 2, 44100));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AdpcmInit(kAdpcmLibraryVersion);
  CFileManager& files = soundfuzz::FilesWith(data, size);
  ApcSampleState sample;
  ApcStreamState stream;
  sample.files = stream.files = &files;
  soundfuzz::Exercise(*SampleReaders(kReaderApc), &sample, *StreamReaders(kReaderApc), &stream);
  return 0;
}
