// Fuzz harness: the WAV reader's sample and stream callbacks on a game file (RIFF walk,
// "fmt " record, data size bounded by the file).
// fuzz-libs: sound authoring
#include <cstdint>
#include <vector>

#include "SoundFuzz.h"
#include "authoring/WavWriter.h"
#include "driver/FuzzSeeds.h"
#include "sound/SoundFixtures.h"
#include "sound/WavReader.h"

using namespace Vorngen;

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  authoring::WavFixture plain;
  plain.channels = 2;
  plain.pcm = soundtest::PcmBytes(soundtest::Sine(300, 2, 22050, 440, 0.5));
  authoring::WavFixture extended = plain;
  extended.channels = 1;
  extended.bitsPerSample = 8;
  extended.formatBytes = 40;
  extended.chunks = {{"LIST", "INFOabc"}};
  for (const auto& spec : {plain, extended}) {
    const std::string wav = authoring::BuildWav(spec);
    seeds.emplace_back(wav.begin(), wav.end());
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFileManager& files = soundfuzz::FilesWith(data, size);
  WavReaderState sample, stream;
  sample.files = stream.files = &files;
  soundfuzz::Exercise(*SampleReaders(kReaderWav), &sample, *StreamReaders(kReaderWav), &stream);
  return 0;
}
