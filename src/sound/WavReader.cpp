// WAV reader: the RIFF walk to the format record and the data, and its reader callbacks.
#include "sound/WavReader.h"

#include <algorithm>
#include <cstring>

namespace Vorngen {

namespace {

constexpr uint32_t kMinFormatBytes = 16;
constexpr uint32_t kFormatBytes = 24;

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool ReadExactly(ISoundSource& source, void* buffer, int count) {
  return source.Read(buffer, count) == count;
}

// Finds the chunk `id` between the source's position and `end`, skipping others (with their
// pad byte); leaves the source at its data. The size is bounded by `end`.
bool FindChunk(ISoundSource& source, const char* id, int64_t end, uint32_t& size,
               uint32_t& declared) {
  for (;;) {
    const int at = source.Tell();
    if (at < 0 || at + 8 > end) return false;
    uint8_t header[8];
    if (!ReadExactly(source, header, 8)) return false;
    declared = Le32(header + 4);
    const int64_t dataAt = at + 8;
    size = static_cast<uint32_t>(std::min<int64_t>(declared, end - dataAt));
    if (std::memcmp(header, id, 4) == 0) return true;
    const int64_t next = dataAt + declared + (declared & 1);
    if (next >= end || !source.Seek(static_cast<int>(next), 0)) return false;
  }
}

WavReaderState* State(void* state) { return static_cast<WavReaderState*>(state); }

}  // namespace

bool ReadWavHeader(ISoundSource& source, WavInfo& info, const char* path) {
  info = WavInfo();
  const int fileSize = source.GetSize();
  uint8_t riff[12];
  if (fileSize < 12 || !source.Seek(0, 0) || !ReadExactly(source, riff, 12) ||
      std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
    LogSoundFileError("WavOpen", path, "pas un fichier RIFF WAVE");
    return false;
  }
  const int64_t riffEnd = std::min<int64_t>(fileSize, 8 + static_cast<int64_t>(Le32(riff + 4)));
  uint32_t size = 0, declared = 0;
  if (!FindChunk(source, "fmt ", riffEnd, size, declared)) {
    LogSoundFileError("WavOpen", path, "chunk \"fmt \" introuvable");
    return false;
  }
  const int formatAt = source.Tell();
  uint8_t record[kFormatBytes] = {};
  if (declared < kMinFormatBytes || size < declared ||
      !ReadExactly(source, record, static_cast<int>(std::min(declared, kFormatBytes)))) {
    LogSoundFileError("WavOpen", path, "chunk \"fmt \" trop court");
    return false;
  }
  info.formatSize = declared;
  WavFormatRecord& f = info.format;
  f.tag = Le16(record);
  f.channels = Le16(record + 2);
  f.rate = Le32(record + 4);
  f.byteRate = Le32(record + 8);
  f.blockAlign = Le16(record + 12);
  f.bits = Le16(record + 14);
  std::memcpy(f.extra, record + 16, sizeof f.extra);
  if (!IsPlayableFormat(f.channels, f.bits, f.rate)) {
    LogSoundFileError("WavOpen", path, "format non lisible (voies 1-2, 8 ou 16 bits, frequence)");
    return false;
  }
  // Out of "fmt ": past its data and its pad byte.
  const int64_t after = formatAt + static_cast<int64_t>(declared) + (declared & 1);
  if (after >= riffEnd || !source.Seek(static_cast<int>(after), 0) ||
      !FindChunk(source, "data", riffEnd, size, declared)) {
    LogSoundFileError("WavOpen", path, "chunk \"data\" introuvable");
    return false;
  }
  if (size == 0 || size > kSoundMaxPcmBytes) {
    LogSoundFileError("WavOpen", path, size ? "chunk \"data\" trop grand" : "chunk \"data\" vide");
    return false;
  }
  info.dataSize = size;
  info.dataStart = source.Tell();
  return info.dataStart >= 0;
}

int WavOpen(const char* path, uint32_t* pcmBytes, uint32_t* rate, uint32_t* bits,
            uint32_t* channels, void* state) {
  WavReaderState* s = State(state);
  if (!s || !pcmBytes || !rate || !bits || !channels) return 0;
  if (!s->file.Open(s->files, path)) return 0;
  if (!ReadWavHeader(s->file, s->info, path)) {
    s->file.Close();
    return 0;
  }
  *pcmBytes = s->info.dataSize;
  *rate = s->info.format.rate;
  *bits = s->info.format.bits;
  *channels = s->info.format.channels;
  return 1;
}

int WavRead(void* buffer, uint32_t count, void* state) {
  WavReaderState* s = State(state);
  if (!s || !buffer || count > kSoundMaxPcmBytes) return 0;
  return s->file.Read(buffer, static_cast<int>(count)) == static_cast<int>(count) ? 1 : 0;
}

int WavSeek(int offset, int origin, void* state) {
  WavReaderState* s = State(state);
  return s ? SeekReaderSource(s->file, offset, origin) : 0;
}

int WavClose(void* state) {
  WavReaderState* s = State(state);
  if (!s) return 0;
  s->file.Close();
  return 1;
}

}  // namespace Vorngen
