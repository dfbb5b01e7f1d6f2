// WAV reader: RIFF "WAVE" files read through the file manager (loose or inside an archive),
// the "fmt " record and the "data" chunk found as mmio's descend finds them.
#pragma once

#include <cstdint>

#include "sound/SoundReader.h"
#include "sound/SoundSource.h"

namespace Vorngen {

// The first 16 bytes of the "fmt " chunk; a longer chunk keeps its first 24 bytes here.
struct WavFormatRecord {
  uint16_t tag = 0;  // not examined: the data is taken as PCM
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint32_t byteRate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
  uint8_t extra[8] = {};
};

struct WavInfo {
  WavFormatRecord format;
  uint32_t formatSize = 0;  // as the chunk declares it
  uint32_t dataSize = 0;    // bounded by the bytes the file holds after the chunk header
  int dataStart = 0;
};

// Walks the RIFF "WAVE" chunk to "fmt " (16 bytes or more, at most 24 read) and then to "data";
// leaves the source at the first data byte. False, logged under `path`, for a file that is not
// WAVE, lacks either chunk, has an empty data chunk or a format the engine cannot play.
bool ReadWavHeader(ISoundSource& source, WavInfo& info, const char* path);

struct WavReaderState {
  CFileManager* files = nullptr;  // set by the caller before the open
  CGameFileSource file;
  WavInfo info;
};

int WavOpen(const char* path, uint32_t* pcmBytes, uint32_t* rate, uint32_t* bits,
            uint32_t* channels, void* state);
int WavRead(void* buffer, uint32_t count, void* state);
int WavSeek(int offset, int origin, void* state);
int WavClose(void* state);

}  // namespace Vorngen
