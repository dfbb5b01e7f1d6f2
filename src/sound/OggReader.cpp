// Ogg Vorbis reader callbacks and the vorbisfile file callbacks over a sound source.
#include "sound/OggReader.h"

#include <algorithm>
#include <cerrno>
#include <climits>

namespace Vorngen {

namespace {

// A Vorbis packet of one byte can stand for at most half of the largest block (8192).
constexpr int64_t kMaxFramesPerByte = 4096;

OggReaderState* State(void* state) { return static_cast<OggReaderState*>(state); }

}  // namespace

// Follows fread: the result counts items of `size` bytes, not bytes. The request is capped at
// INT_MAX because the source takes an int, and vorbisfile asks again for the rest.
size_t OggFileRead(void* destination, size_t size, size_t count, void* source) {
  auto* s = static_cast<ISoundSource*>(source);
  const size_t n = size * count;
  int got = 0;
  if (n > 0 && destination && s)
    got = s->Read(destination, static_cast<int>(std::min<size_t>(n, INT_MAX)));
  if (got > 0) {
    errno = 0;
    // `size` cannot be 0 here, since `got` is above 0 only when size * count was.
    return static_cast<size_t>(got) / size;
  }
  // vorbisfile takes 0 with a non-zero error number as a read error, 0 alone as the end.
  errno = got < 0 || !s ? 1 : 0;
  return 0;
}

int OggFileSeek(void* source, ogg_int64_t offset, int origin) {
  auto* s = static_cast<ISoundSource*>(source);
  const int from = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? 1 : origin == SEEK_END ? 2 : -1;
  // The source takes an int offset, so one such as 3000000000 is refused instead of being cut to a
  // wrong position.
  if (!s || from < 0 || offset < INT_MIN || offset > INT_MAX) return -1;
  return s->Seek(static_cast<int>(offset), from) ? 0 : -1;
}

int OggFileClose(void* source) {
  if (auto* s = static_cast<ISoundSource*>(source)) s->Close();
  return 0;
}

long OggFileTell(void* source) {
  auto* s = static_cast<ISoundSource*>(source);
  return s ? s->Tell() : -1;
}

// Opens the decoder, then checks format and length before any output is written, so on failure the
// three outputs keep their values.
bool OpenOggDecoder(ISoundSource* source, OggVorbis_File* decoder, uint32_t& pcmBytes,
                    uint32_t& rate, uint32_t& channels, const char* path) {
  const ov_callbacks callbacks = {&OggFileRead, &OggFileSeek, &OggFileClose, &OggFileTell};
  const int fileSize = source->GetSize();
  // When ov_open_callbacks fails, vorbisfile has cleaned up the decoder itself and has not closed
  // the source, so no ov_clear is needed.
  if (fileSize <= 0 || ov_open_callbacks(source, decoder, nullptr, 0, callbacks) < 0) {
    LogSoundFileError("OggOpen", path, "pas un flux Ogg Vorbis");
    return false;
  }
  // The -1 asks for the total over all logical streams; the result is negative when vorbisfile
  // cannot tell the length.
  const ogg_int64_t frames = ov_pcm_total(decoder, -1);
  const vorbis_info* info = ov_info(decoder, -1);
  const uint32_t channelCount =
      info && info->channels > 0 ? static_cast<uint32_t>(info->channels) : 0;
  const uint32_t hz =
      info && info->rate > 0 && info->rate <= INT_MAX ? static_cast<uint32_t>(info->rate) : 0;
  const bool playable = IsPlayableFormat(channelCount, 16, hz);
  // The order matters. `playable` fails first when `info` is null, and the bound by file size
  // keeps the byte product well inside 64 bits. A file of 10000 bytes may claim at most 40960000
  // frames.
  const bool sized = playable && frames >= 0 && frames <= kMaxFramesPerByte * fileSize &&
                     frames * 2 * info->channels <= static_cast<ogg_int64_t>(kSoundMaxPcmBytes);
  if (!playable) LogUnplayableFormat("OggOpen", path, 1, channelCount, 16, hz);
  if (playable && !sized) LogSoundFileError("OggOpen", path, "longueur invalide");
  if (!sized) {
    // ov_clear calls the close callback only while a data source is set.
    decoder->datasource = nullptr;  // the caller keeps its source
    ov_clear(decoder);
    return false;
  }
  channels = static_cast<uint32_t>(info->channels);
  rate = static_cast<uint32_t>(info->rate);
  pcmBytes = static_cast<uint32_t>(frames * 2 * info->channels);
  return true;
}

// An open state is refused until OggClose. The decoder keeps a pointer to `s->file`, so the state
// must stay at its address while open.
int OggOpen(const char* path, uint32_t* pcmBytes, uint32_t* rate, uint32_t* bits,
            uint32_t* channels, void* state) {
  OggReaderState* s = State(state);
  if (!s || !pcmBytes || !rate || !bits || !channels || s->decoderOpen) return 0;
  if (!s->file.Open(s->files, path)) return 0;
  if (!OpenOggDecoder(&s->file, &s->decoder, *pcmBytes, *rate, *channels, path)) {
    s->file.Close();
    return 0;
  }
  s->decoderOpen = true;
  *bits = 16;
  return 1;
}

int OggRead(void* buffer, uint32_t count, void* state) {
  OggReaderState* s = State(state);
  if (!s || !buffer || !s->decoderOpen || count > kSoundMaxPcmBytes) return 0;
  char* out = static_cast<char*>(buffer);
  uint32_t done = 0;
  // ov_read hands out at most one decoded packet's worth per call, often far less than asked, so
  // it is called until the count is reached. A count of 0 succeeds at once.
  while (done < count) {
    int stream = 0;
    const long n =
        ov_read(&s->decoder, out + done, static_cast<int>(count - done), 0, 2, 1, &stream);
    // Both the end (0) and an error (negative) fail the whole read, although the start of the
    // buffer may already be filled.
    if (n <= 0) return 0;
    done += static_cast<uint32_t>(n);
  }
  return 1;
}

int OggSeek(int offset, int origin, void* state) {
  OggReaderState* s = State(state);
  if (!s) return 0;
  if (origin != 1) return -1;
  // The seek counts in compressed bytes, not PCM. A successful seek to 0 also answers 0.
  return s->decoderOpen && ov_raw_seek(&s->decoder, offset) == 0 ? offset : 0;
}

int OggClose(void* state) {
  OggReaderState* s = State(state);
  if (!s) return 0;
  if (s->decoderOpen) ov_clear(&s->decoder);  // closes the file through OggFileClose
  // Keeps the destructor and a second OggClose from clearing the decoder again, and lets OggOpen
  // accept the state once more.
  s->decoderOpen = false;
  s->file.Close();
  return 1;
}

}  // namespace Vorngen
