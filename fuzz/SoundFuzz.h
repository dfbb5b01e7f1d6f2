// Shared by the sound reader harnesses: the input written as a loose game file of a
// development-mode file manager, and the reads a library would make of it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/FileManager.h"
#include "driver/FuzzTempFile.h"
#include "sound/SoundReader.h"

namespace soundfuzz {

struct DevOwner : Vorngen::IFileManagerOwner {
  bool IsDevelopmentMode() const override { return true; }
  void SetGameVersion(int, int, int) override {}
};

// The file manager whose "input.snd" holds the bytes given.
inline Vorngen::CFileManager& FilesWith(const uint8_t* data, size_t size) {
  static DevOwner owner;
  static Vorngen::CFileManager* files = nullptr;
  if (!files) {
    files = new Vorngen::CFileManager();
    files->SetOwner(&owner);
    files->SetRoot(fuzzdriver::TempRoot("snd", "cmn/Cmn"));
    files->ReadInstallList(nullptr);
  }
  FILE* f = std::fopen(
      (std::string(fuzzdriver::TempRoot("snd", "cmn/Cmn")) + "/cmn/Cmn/input.snd").c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return *files;
}

constexpr uint32_t kWholeReadLimit = 1 << 22;  // larger sounds are read as a stream only

// A sample load (one read of everything, when not too large for the harness), then a stream
// of small reads with the seeks the library makes.
inline void Exercise(const Vorngen::SoundReaderSet& sample, void* sampleState,
                     const Vorngen::SoundReaderSet& stream, void* streamState) {
  uint32_t bytes = 0, rate = 0, bits = 0, channels = 0;
  if (sample.open("input.snd", &bytes, &rate, &bits, &channels, sampleState)) {
    if (bytes <= kWholeReadLimit) {
      std::vector<uint8_t> pcm(bytes + 1);
      sample.read(pcm.data(), bytes, sampleState);
    }
    sample.close(sampleState);
  }
  if (stream.open("input.snd", &bytes, &rate, &bits, &channels, streamState)) {
    const int start = stream.seek(0, 2, streamState);
    std::vector<uint8_t> part(4096);
    for (int i = 0; i < 64 && stream.read(part.data(), 4096, streamState); ++i) {
    }
    if (start >= 0) stream.seek(start, 1, streamState);
    stream.read(part.data(), 1000, streamState);
    stream.close(streamState);
  }
}

}  // namespace soundfuzz
