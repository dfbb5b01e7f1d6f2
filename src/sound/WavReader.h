// WAV reader: RIFF "WAVE" files read through mmio and the "FAST" I/O procedure, which reads
// them through the file manager (loose or inside an archive); the "fmt " record and the "data"
// chunk found as mmio's descend finds them.
#pragma once

#include <cstdint>
#include <string>

#include "host/Winmm.h"
#include "sound/SoundReader.h"
#include "sound/SoundSource.h"

namespace Vorngen {

constexpr host::FOURCC kFastIOCode = host::mmioFOURCC('F', 'A', 'S', 'T');

// A program-wide use count: the first use installs FastIOProc for "FAST", the last one gone
// removes it.
void InstallFastIOProc();
void RemoveFastIOProc();
int GetFastIOUseCount();

// The "FAST" procedure. Open: the info's object is the file manager, the name dir\name.FAST+ext
// (the file dir\name.ext, opened "rb"); the object becomes the open file. Read, seek (origins 0
// start, 1 current, 2 end) and close keep the info's disk offset at the file position. Write,
// flush and other messages: -1.
int32_t FastIOProc(host::MMIOINFO* info, uint32_t message, void* data, int32_t value1,
                   int32_t value2);

// One use of the procedure for the object's life.
class CFastIOUse {
 public:
  CFastIOUse() { InstallFastIOProc(); }
  ~CFastIOUse() { RemoveFastIOProc(); }
  CFastIOUse(const CFastIOUse&) = delete;
  CFastIOUse& operator=(const CFastIOUse&) = delete;
};

// A game file through mmio and the "FAST" procedure; holds a use of the procedure while open.
class CFastFileSource : public ISoundSource {
 public:
  CFastFileSource() = default;
  ~CFastFileSource() override { Close(); }
  CFastFileSource(const CFastFileSource&) = delete;
  CFastFileSource& operator=(const CFastFileSource&) = delete;
  bool Open(CFileManager* files, const char* path);
  bool IsOpen() const { return m_file != nullptr; }

  int Read(void* buffer, int count) override;
  bool Seek(int offset, int origin) override;
  int Tell() override;
  int GetSize() override;
  void Close() override;

 private:
  host::HMMIO m_file = nullptr;
};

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
// leaves the source at the first data byte. False, logged under `path` (and told in English in
// `why` when given), for a file that is not WAVE, lacks either chunk, has an empty data chunk or
// a format the engine cannot play.
bool ReadWavHeader(ISoundSource& source, WavInfo& info, const char* path,
                   std::string* why = nullptr);

struct WavReaderState {
  CFileManager* files = nullptr;  // set by the caller before the open
  CFastFileSource file;
  WavInfo info;
};

int WavOpen(const char* path, uint32_t* pcmBytes, uint32_t* rate, uint32_t* bits,
            uint32_t* channels, void* state);
int WavRead(void* buffer, uint32_t count, void* state);
int WavSeek(int offset, int origin, void* state);
int WavClose(void* state);

}  // namespace Vorngen
