// The reader callback sets the sound library calls for PCM (open, read, seek, close, each with
// the reader state last), the formats they accept, and the choice of a reader by file name.
#pragma once

#include <cstdint>
#include <string>

#include "sound/Adpcm.h"

namespace Vorngen {

class CFileManager;

enum SoundReaderType { kReaderNone = 0, kReaderWav = 1, kReaderApc = 2, kReaderOgg = 3 };

// No reader reports more PCM than this (a damaged size is refused, not allocated).
constexpr uint32_t kSoundMaxPcmBytes = static_cast<uint32_t>(kApcMaxPcmBytes);

// Opens the source and leaves it at its first PCM byte; non-zero on success.
using SoundReaderOpen = int (*)(const char* path, uint32_t* pcmBytes, uint32_t* rate,
                                uint32_t* bits, uint32_t* channels, void* state);
// Non-zero when exactly `count` PCM bytes were delivered.
using SoundReaderRead = int (*)(void* buffer, uint32_t count, void* state);
// Origin 1 from the start, 2 from the current position, 4 from the end; the new position or -1.
using SoundReaderSeek = int (*)(int offset, int origin, void* state);
using SoundReaderClose = int (*)(void* state);

struct SoundReaderSet {
  SoundReaderOpen open;
  SoundReaderRead read;
  SoundReaderSeek seek;  // null in the sample sets
  SoundReaderClose close;
};

// The sets by reader type; null for kReaderNone and unknown types. The state handed with them
// is a WavReaderState, ApcSampleState / ApcStreamState or OggReaderState (with its file
// manager set).
const SoundReaderSet* SampleReaders(int type);
const SoundReaderSet* StreamReaders(int type);

// PCM the engine plays, which is what the sound library plays: 1 or 2 channels of 8 or 16 bits
// at 100 to 100000 Hz.
bool IsPlayableFormat(uint32_t channels, uint32_t bits, uint32_t rate);
// A format refused by a reader: logged under `reader` and `path` with what plays.
void LogUnplayableFormat(const char* reader, const char* path, uint16_t tag, uint32_t channels,
                         uint32_t bits, uint32_t rate);

// The type from the extension of the file part (".wav", ".apc", ".ogg", any letter case).
int ReaderTypeFromName(const char* name);
// "ogg\<base name>.ogg": folder and drive dropped, so wav\voix\a12.wav gives ogg\a12.ogg.
std::string OggFallbackName(const std::string& name);
// The reader type of a sound file; a WAV that does not open is replaced in `name` by its Ogg
// fallback. kReaderNone for an unknown extension.
int ResolveSoundFile(CFileManager& files, std::string& name);

class ISoundSource;
// The reader seek: origin 1 from the start, 2 from the current position, 4 from the end; the
// new position, -1 for another origin or a failed seek.
int SeekReaderSource(ISoundSource& source, int offset, int origin);

// What a WAV, APC or Ogg Vorbis file in memory holds, as its reader would hand it on; false with
// the reason for another file or one its reader refuses.
struct SoundFileDescription {
  const char* format = "";  // "WAV", "APC" or "Ogg Vorbis"
  uint32_t channels = 0, rate = 0, bits = 0, pcmBytes = 0;
};
bool DescribeSoundFile(const char* path, const uint8_t* bytes, size_t size,
                       SoundFileDescription& info, std::string& why);

// Logs a damaged sound file: "Erreur( <reader> ) : <path> : <why>".
void LogSoundFileError(const char* reader, const char* path, const char* why);

}  // namespace Vorngen
