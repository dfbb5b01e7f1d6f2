// APC reader: whole files decoded at once for samples, and decoded piece by piece from the
// file for streams.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/Adpcm.h"
#include "sound/SoundReader.h"
#include "sound/SoundSource.h"

namespace Vorngen {

struct ApcSampleState {
  CFileManager* files = nullptr;  // set by the caller before the open
  CGameFileSource file;
  std::vector<uint8_t> apc;  // the header and its data, read at the open
  int32_t pcmBytes = 0;
  int16_t bits = 16;
  int16_t channels = 0;
};

struct ApcStreamState {
  CFileManager* files = nullptr;  // set by the caller before the open
  CGameFileSource file;
  std::vector<uint8_t> work;  // 32 bytes of room for the header, then the bytes of one read
  int16_t bits = 16;
  int16_t channels = 0;
  int32_t frames = 0;  // the header's count
  AdpcmDecoderState decoder;
  uint8_t header[kApcHeaderSize] = {};
  bool needsInit = true;
};

// The header is checked (AdpcmReadHeader) and the file must hold every frame's data.
int ApcSampleOpen(const char* path, uint32_t* pcmBytes, uint32_t* rate, uint32_t* bits,
                  uint32_t* channels, void* state);
// `count` must be the whole PCM byte count.
int ApcSampleRead(void* buffer, uint32_t count, void* state);
int ApcSampleClose(void* state);

int ApcStreamOpen(const char* path, uint32_t* pcmBytes, uint32_t* rate, uint32_t* bits,
                  uint32_t* channels, void* state);
// count / 2 mono or count / 4 stereo frames from (count + 3) / 4 bytes at the file position;
// 0 when the file or the frames end first. After the last frame the next read starts again
// from the header's initial predictors.
int ApcStreamRead(void* buffer, uint32_t count, void* state);
int ApcStreamSeek(int offset, int origin, void* state);
int ApcStreamClose(void* state);

}  // namespace Vorngen
