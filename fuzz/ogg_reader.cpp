// Fuzz harness: the Ogg Vorbis reader (vorbisfile over the file manager) as a sample and as a
// stream, with the total length checked against the file.
// fuzz-libs: sound authoring
#include <cstdint>
#include <vector>

#include "SoundFuzz.h"
#include "authoring/OggWriter.h"
#include "driver/FuzzSeeds.h"
#include "sound/OggReader.h"
#include "sound/SoundFixtures.h"

using namespace Vorngen;

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  for (int channels : {1, 2}) {
    const std::string ogg = authoring::BuildOgg(soundtest::Sine(3000, channels, 22050, 440, 0.5),
                                                channels, 22050, 0.0f);
    seeds.emplace_back(ogg.begin(), ogg.end());
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFileManager& files = soundfuzz::FilesWith(data, size);
  OggReaderState sample, stream;
  sample.files = stream.files = &files;
  soundfuzz::Exercise(*SampleReaders(kReaderOgg), &sample, *StreamReaders(kReaderOgg), &stream);
  return 0;
}
