// APC reader callbacks over the file manager: samples decoded whole, streams decoded per read.
#include "sound/ApcReader.h"

#include <cstring>
#include <new>

namespace Vorngen {

namespace {

// Reads and checks the header at the start of the file; the outputs of both opens.
bool OpenHeader(CGameFileSource& file, const char* path, uint8_t* header, uint32_t* pcmBytes,
                uint32_t* rate, uint32_t* bits, uint32_t* channels, int16_t& channelCount) {
  int32_t bytes = 0, hz = 0, stereo = 0;
  // A file shorter than 32 bytes gets the same code as a header without the right magic, so both
  // failures are logged through the one branch below.
  const int code =
      file.Read(header, static_cast<int>(kApcHeaderSize)) == static_cast<int>(kApcHeaderSize)
          ? AdpcmReadHeader(header, &bytes, &hz, &stereo)
          : kAdpcmNotApc;
  if (code != kAdpcmOk) {
    std::string text;
    AdpcmGetErrorText(code, &text);
    LogSoundFileError("ApcOpen", path, text.c_str());
    return false;
  }
  channelCount = stereo ? 2 : 1;
  if (!IsPlayableFormat(static_cast<uint32_t>(channelCount), 16, static_cast<uint32_t>(hz))) {
    LogUnplayableFormat("ApcOpen", path, 1, static_cast<uint32_t>(channelCount), 16,
                        static_cast<uint32_t>(hz));
    return false;
  }
  *pcmBytes = static_cast<uint32_t>(bytes);
  *rate = static_cast<uint32_t>(hz);
  *bits = 16;
  *channels = static_cast<uint32_t>(channelCount);
  return true;
}

// The bytes the data of `pcmBytes` needs after the header, when the file holds them; else
// logged.
bool DataInFile(CGameFileSource& file, const char* path, uint32_t pcmBytes, int channels,
                size_t& data) {
  // Dividing by 2 bytes per sample and channel turns PCM bytes back into frames. 4000 stereo bytes
  // are 1000 frames and need 1000 data bytes; 4000 mono bytes are 2000 frames and also need 1000.
  data = ApcDataSize(static_cast<int32_t>(pcmBytes / (2 * channels)), channels == 2);
  const int fileSize = file.GetSize();
  // The size is compared with the header first, because the unsigned subtraction after it would
  // wrap for a shorter file. Extra bytes behind the data are accepted.
  if (fileSize >= static_cast<int>(kApcHeaderSize) &&
      static_cast<size_t>(fileSize) - kApcHeaderSize >= data)
    return true;
  LogSoundFileError("ApcOpen", path, "donnees plus courtes que l'en-tete ne l'annonce");
  return false;
}

bool OutputsValid(uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d) { return a && b && c && d; }

}  // namespace

// Loads the header and the coded data into `apc`, so that ApcSampleRead works from memory alone.
// Each failure after the file was opened closes it again; after a success it stays open until
// ApcSampleClose.
int ApcSampleOpen(const char* path, uint32_t* pcmBytes, uint32_t* rate, uint32_t* bits,
                  uint32_t* channels, void* state) {
  auto* s = static_cast<ApcSampleState*>(state);
  if (!s || !OutputsValid(pcmBytes, rate, bits, channels)) return 0;
  // Emptied before the file is tried, so that a read after a failed open finds no data of an
  // earlier sound and returns 0.
  s->apc.clear();
  if (!s->file.Open(s->files, path)) return 0;
  uint8_t header[kApcHeaderSize];
  if (!OpenHeader(s->file, path, header, pcmBytes, rate, bits, channels, s->channels)) {
    s->file.Close();
    return 0;
  }
  // Only the data the header announces is read: the file must hold it.
  size_t data = 0;
  if (!DataInFile(s->file, path, *pcmBytes, s->channels, data)) {
    s->file.Close();
    return 0;
  }
  try {
    s->apc.resize(kApcHeaderSize + data);
  } catch (const std::bad_alloc&) {
    s->file.Close();
    return 0;
  }
  // OpenHeader has already consumed these 32 bytes from the file. They go in front of the data
  // because AdpcmDecodeAll wants both in one block.
  std::memcpy(s->apc.data(), header, kApcHeaderSize);
  // A header with zero frames needs no data, so the read is skipped and the open still succeeds.
  if (data && s->file.Read(s->apc.data() + kApcHeaderSize, static_cast<int>(data)) !=
                  static_cast<int>(data)) {
    LogSoundFileError("ApcOpen", path, "lecture incomplete");
    s->apc.clear();
    s->file.Close();
    return 0;
  }
  s->pcmBytes = static_cast<int32_t>(*pcmBytes);
  s->bits = 16;
  return 1;
}

// Decodes the whole sound in one go. The exact count is required because AdpcmDecodeAll is not
// told the size of the buffer and writes as many bytes as the header announces.
int ApcSampleRead(void* buffer, uint32_t count, void* state) {
  auto* s = static_cast<ApcSampleState*>(state);
  if (!s || !buffer || s->apc.empty() || count != static_cast<uint32_t>(s->pcmBytes)) return 0;
  return AdpcmDecodeAll(s->apc.data(), s->apc.size(), static_cast<int16_t*>(buffer)) == kAdpcmOk
             ? 1
             : 0;
}

int ApcSampleClose(void* state) {
  auto* s = static_cast<ApcSampleState*>(state);
  if (!s) return 0;
  s->file.Close();
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<uint8_t>().swap(s->apc);
  return 1;
}

// Keeps only the header and leaves the data in the file; ApcStreamRead fetches it from the file
// position, which must then be just behind the header.
int ApcStreamOpen(const char* path, uint32_t* pcmBytes, uint32_t* rate, uint32_t* bits,
                  uint32_t* channels, void* state) {
  auto* s = static_cast<ApcStreamState*>(state);
  if (!s || !OutputsValid(pcmBytes, rate, bits, channels)) return 0;
  if (!s->file.Open(s->files, path)) return 0;
  if (!OpenHeader(s->file, path, s->header, pcmBytes, rate, bits, channels, s->channels)) {
    s->file.Close();
    return 0;
  }
  size_t data = 0;
  if (!DataInFile(s->file, path, *pcmBytes, s->channels, data)) {
    s->file.Close();
    return 0;
  }
  s->bits = 16;
  s->frames = static_cast<int32_t>(*pcmBytes / (2u * s->channels));
  // The decoder cannot be set up yet, since AdpcmInitDecoder takes the header together with data;
  // the first read does it.
  s->needsInit = true;
  return 1;
}

int ApcStreamRead(void* buffer, uint32_t count, void* state) {
  auto* s = static_cast<ApcStreamState*>(state);
  if (!s || !buffer || !s->file.IsOpen() || s->channels < 1) return 0;
  // With 16 bits the shift equals the channel count: 4096 bytes are 2048 mono frames (shift 1) or
  // 1024 stereo frames (shift 2).
  const int frames = static_cast<int>(count >> (s->bits / 8 + s->channels - 2));
  // A 16-bit sample is stored in 4 bits, so the data is a quarter of the PCM, rounded up: 6 mono
  // bytes are 3 samples, which take 2 bytes.
  const size_t bytes = (static_cast<size_t>(count) + 3) >> 2;
  // More frames than the sound has left fail anyway: refuse them before allocating.
  if (frames > (s->needsInit ? s->frames : s->decoder.framesLeft)) return 0;
  try {
    // The buffer only grows, so repeated reads of one size allocate once.
    if (s->work.size() < kApcHeaderSize + bytes) s->work.resize(kApcHeaderSize + bytes);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  uint8_t* data = s->work.data() + kApcHeaderSize;
  // A short read would decode bytes never read.
  if (s->file.Read(data, static_cast<int>(bytes)) != static_cast<int>(bytes)) return 0;
  if (s->needsInit) {
    std::memcpy(s->work.data(), s->header, kApcHeaderSize);
    // The size passed is that of this read, not of `work`, which may still hold bytes of a longer
    // earlier read.
    if (AdpcmInitDecoder(s->work.data(), kApcHeaderSize + bytes, &s->decoder) != kAdpcmOk) return 0;
    s->needsInit = false;
  } else {
    // Predictors and steps carry over from the last read, but decoding starts on a new byte.
    // Counts that are multiples of 4 end on a byte boundary and keep successive reads in step.
    AdpcmSetDecoderInput(&s->decoder, data, bytes);
  }
  int16_t* out = static_cast<int16_t*>(buffer);
  int shortfall = 0;
  if (AdpcmDecode(&out, &s->decoder, frames, &shortfall) != kAdpcmOk || shortfall) return 0;
  // Only the decoder starts over; the file is not rewound here, so a caller that repeats the sound
  // must seek back to the first data byte.
  if (s->decoder.framesLeft == 0) s->needsInit = true;
  return 1;
}

// Moves the file position alone. Predictors, frames left and `needsInit` stay as they were.
int ApcStreamSeek(int offset, int origin, void* state) {
  auto* s = static_cast<ApcStreamState*>(state);
  return s ? SeekReaderSource(s->file, offset, origin) : 0;
}

int ApcStreamClose(void* state) {
  auto* s = static_cast<ApcStreamState*>(state);
  if (!s) return 0;
  s->file.Close();
  std::vector<uint8_t>().swap(s->work);
  return 1;
}

}  // namespace Vorngen
