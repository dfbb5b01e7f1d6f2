// Fuzz harness: the sound library's WAV reader on whole files, loaded as a sound and played,
// and opened as a stream whose ring is refilled from the file.
// fuzz-libs: soundlib authoring
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "authoring/WavWriter.h"
#include "driver/FuzzSeeds.h"
#include "driver/FuzzTempFile.h"
#include "host/Audio.h"
#include "host/MemoryDisplay.h"
#include "sound/library/SoundManager.h"

namespace {

std::vector<uint8_t> Bytes(const authoring::WavFixture& f) {
  std::string s = authoring::BuildWav(f);
  return std::vector<uint8_t>(s.begin(), s.end());
}

// One manager on a stepped device for the whole run.
struct Library {
  Library() {
    auto device = std::make_unique<host::CSteppedAudio>();
    audio = device.get();
    host::SetAudio(std::move(device));
    manager.Initialize(kSoundLibraryVersion, false);
    manager.Open(&window, manager.GetDevice(0), kSoundOpen2D | kSoundOpenNoCueThreads);
  }
  host::CSteppedAudio* audio;
  host::CMemoryDisplay window;
  CSoundManager manager;
};

Library& Shared() {
  static Library* library = new Library();  // left to the end of the process
  return *library;
}

}  // namespace

void FuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  authoring::WavFixture mono;
  mono.pcm = authoring::SineS16(22050, 1, 300, 440, 0.5);
  seeds.push_back(Bytes(mono));
  authoring::WavFixture stereo8;
  stereo8.channels = 2;
  stereo8.bitsPerSample = 8;
  stereo8.formatBytes = 18;
  stereo8.lists = {"ISFTx"};
  stereo8.pcm = authoring::SineU8(11025, 2, 201, 300, 0.5);
  seeds.push_back(Bytes(stereo8));
  authoring::WavFixture ring;  // longer than a ring of 11025 Hz mono: a stream with refills
  ring.samplesPerSec = 11025;
  ring.pcm = authoring::SineS16(11025, 1, 12000, 200, 0.5);
  seeds.push_back(Bytes(ring));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* path = fuzzdriver::WriteTempFile(data, size);
  Library& library = Shared();
  CSoundManager& manager = library.manager;

  SoundData sound;
  if (manager.LoadSoundFile(path, &sound, 0)) {
    manager.PlaySound2D(&sound, 0);
    library.audio->Step(256);
    manager.UnloadSound(&sound);
  }
  SoundStream* stream = nullptr;
  if (manager.OpenStreamFile(path, 0, &stream)) {
    for (int i = 0; i < 40; ++i) {
      library.audio->Step(512);
      if (stream->ring) manager.PollCues(stream->ring);
    }
    manager.CloseStream(stream);
  }
  return 0;
}
