// Ogg Vorbis reader: vorbisfile decoding with its file callbacks over a sound source (a game
// file through the file manager, loose or inside an archive).
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstdint>

#include "sound/SoundReader.h"
#include "sound/SoundSource.h"

namespace Vorngen {

struct OggReaderState {
  OggReaderState() = default;
  ~OggReaderState() {
    if (decoderOpen) ov_clear(&decoder);
  }
  OggReaderState(const OggReaderState&) = delete;
  OggReaderState& operator=(const OggReaderState&) = delete;

  CFileManager* files = nullptr;  // set by the caller before the open
  CGameFileSource file;
  OggVorbis_File decoder{};
  bool decoderOpen = false;
};

int OggOpen(const char* path, uint32_t* pcmBytes, uint32_t* rate, uint32_t* bits,
            uint32_t* channels, void* state);
// Decodes 16-bit little-endian signed PCM until `count` bytes came; 0 when the sound ends or
// the decoder fails first.
int OggRead(void* buffer, uint32_t count, void* state);
// Origin 1: a raw seek to a byte of the compressed file (the offset, or 0 on failure); any
// other origin -1, so the position query of a stream answers -1.
int OggSeek(int offset, int origin, void* state);
int OggClose(void* state);

// vorbisfile's callbacks; the data source is an ISoundSource.
size_t OggFileRead(void* destination, size_t size, size_t count, void* source);
int OggFileSeek(void* source, ogg_int64_t offset, int origin);
int OggFileClose(void* source);
long OggFileTell(void* source);

// Opens `decoder` over the source; the total frames must fit the file (at most 4096 frames a
// byte) and the PCM limit, the first stream 1 or 2 channels at a rate above 0. On success the
// decoder closes the source when it is cleared; on failure the source stays open. Logged under
// `path`.
bool OpenOggDecoder(ISoundSource* source, OggVorbis_File* decoder, uint32_t& pcmBytes,
                    uint32_t& rate, uint32_t& channels, const char* path);

}  // namespace Vorngen
